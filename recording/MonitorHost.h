#pragma once
// What the recording part asks of the main window besides its mode and
// sheets (CModeHost). The main window implements it; a test implements what
// it watches (every call does nothing unless overridden).
#include <QPoint>

#include <string>

class CMessfeld;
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

protected:
    ~CMonitorHost() = default;
};
