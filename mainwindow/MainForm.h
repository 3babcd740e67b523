#pragma once
// The main window of KelmoTools: the shell that the features plug into.
// What the start of the program relies on lives here: the constructor reads
// the command line, creates the one settings object, starts the splash
// screen's timer, sets the caption and creates the two device ports; when
// the settings did not become ready it shows the info view and ends the
// program before the window is ever shown. Its first paint applies the
// stored language and prepares the general options dialog.
#include <QMainWindow>

#include <string>
#include <vector>

class CComPortQEL2;
class CFarbProfil;
class QAction;
class QMenu;

// The project file named on the command line (arguments without the program
// itself): when the last argument contains ".qel" or ".QEL", all arguments
// joined with single blanks, since a path with blanks arrives as several
// arguments; otherwise empty.
std::string ProjectFileFromCommandLine(const std::vector<std::string>& arguments);

class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Switches to the language whose entry of the settings' language list
    // carries the menu item sender ("[default]" counts as German) and
    // relabels every window; falls back to German when a text does not fit.
    void SpracheSubMenue_xClick(QObject* sender);
    // Help, Info: the splash screen as info view.
    void Hilfe_SubMenue_InfoClick();

    // Opened after the first paint.
    std::string CommandLineFile;
    // The main and the second device port, owned from construction to the end.
    CComPortQEL2* MainPort = nullptr;
    CComPortQEL2* SecondPort = nullptr;
    // The program's current colour profile: the settings' active one.
    CFarbProfil* CurrentColorProfile = nullptr;

    QMenu* OptionenMenue = nullptr;
    QMenu* SpracheSubMenue = nullptr;
    QAction* SpracheSubMenue_x[4] = {};
    QMenu* HilfeMenue = nullptr;
    QAction* Hilfe_SubMenue_Info = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildMenus();
    void FirstPaint();
    // Relabels every top-level window; false when a text did not fit.
    bool RelabelWindows();

    bool firstPaintSeen_ = false;
};

extern TMainForm* MainForm;
