#pragma once
// What the file trees (project tree, device-data tree, archive tree) ask of
// the main window. The main window implements it; a tree's test implements
// what it watches (every call does without unless overridden: no mode means
// mode 0, nothing loads, nothing is open).
#include <QPoint>

#include <string>

class CQelDatei;
class QTreeWidget;
class TTerminalForm;

class CTreeHost {
public:
    // The control sheet of the main window that is active; opening a field
    // acts by it.
    enum ControlSheet { SheetOther, SheetMonitor, SheetOfflineAnalyse, SheetReport };

    // The main window's mode (0 start, 1 record, 2 analyse, 3 report,
    // 4 device setup).
    virtual int WindowMode() const { return 0; }
    // Adds a line to the communication vuz.
    virtual void Vuz(const std::string& line) {}
    virtual ControlSheet ActiveControlSheet() const { return SheetOther; }
    // Whether the view page control shows the report print view.
    virtual bool PrintViewActive() const { return false; }
    // Loads the archive (or the current project file) into the offline
    // analysis; false when it was not loaded.
    virtual bool LoadOfflineAnalyse(int recordIndex, int fieldIndex) { return false; }
    // Shows a field of the current project file for a report.
    virtual void ShowFieldForReport(int fieldIndex, int layerIndex) {}
    // Shows the tabs of the 2D, 3D, table and diagram sheets exactly when
    // they can show the current field.
    virtual void ShowFieldSheets() {}
    // Closes the open field and its views.
    virtual void CloseOpenField() {}
    // The import dialog (null before it exists), its loaded device file
    // (null when none), whether the user agrees to remove from it, and the
    // device-data tree's rebuild.
    virtual TTerminalForm* ImportDialog() const { return nullptr; }
    virtual CQelDatei* ImportedDeviceFile() const { return nullptr; }
    virtual bool AskClearDevice() { return true; }
    virtual void RefillDeviceDataTree() {}
    // Shows the join dialog for the project modally.
    virtual void RunJoinDialog(CQelDatei& project) {}
    // The device-data tree asks the project tree: resolves the tree's
    // selected node into the workspace's selected project file and node
    // path, and the project tree's field commands on that selection.
    virtual bool LoadSelectedProjectFile(QTreeWidget* tree) { return false; }
    virtual void OpenSelectedField() {}
    virtual void FormatSelectedField() {}
    // The import menu's text-file and clipboard imports.
    virtual void ImportFromFile() {}
    virtual void ImportFromClipboard() {}

protected:
    ~CTreeHost() = default;
};
