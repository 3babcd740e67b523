#pragma once
// What the recording part asks of the main window besides its mode and
// sheets (CModeHost). The main window implements it; a test implements what
// it watches (every call does nothing unless overridden).
#include <QPoint>

#include <string>

class CMessfeld;
class CMessfeldTable;
class QWidget;

// The serial line the connect button opens, as the general options choose
// it.
struct CPortChoice {
    int Port = 1;
    int Protocol = 2;
    int Handshake = 0;
    int Baud = 57600;
};

class CMonitorHost {
public:
    // A line for the communication memo.
    virtual void Vuz(const std::string& line) {}
    virtual CPortChoice ChosenPort() const { return {}; }
    // The main window's open field (or none).
    virtual const CMessfeld* CurrentField() const { return nullptr; }
    // source becomes the report-element menu's source and the menu opens at
    // a global screen position.
    virtual void OfferForReport(QWidget* source, QPoint at) {}
    // Adds a finished archive folder to the linked archives.
    virtual void LinkArchive(const std::string& folder) {}
    // The recording saved a field into a project file: the project tree
    // shows the new file or field, also in a project it has loaded.
    virtual void UpdateProjectTreeNode() {}
    // Leaving the recording mode is locked while a recording runs.
    virtual void EnableLeaveMode(bool enabled) {}

    // The views as the recording loops use them: the recording image of
    // the 2D sheet sized for the settings, and drawn after new lines (0, 1,
    // 2: layers), -2 while paused, -3 at the end.
    virtual void SizeFieldImage() {}
    virtual void DrawLiveFieldImage(int code) {}
    // Shows the visualisation page: 0 the memo, 1 the 2D page, 2 the
    // diagram, 3 the table.
    virtual void ShowVisualisationPage(int page) {}
    // Enables the 2D plot and diagram menu entries (while paused).
    virtual void EnableViewMenus(bool enabled) {}
    // A table view of the recorded field on the table sheet (null: none);
    // the caller owns it.
    virtual CMessfeldTable* NewTableView(CMessfeld* field) { return nullptr; }

protected:
    ~CMonitorHost() = default;
};
