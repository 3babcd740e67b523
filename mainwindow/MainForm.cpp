#include "mainwindow/MainForm.h"

#include "app/GeneralOptionForm.h"
#include "app/Optionen.h"
#include "app/SplashScreen.h"
#include "device/ComPortQEL2.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

TMainForm* MainForm = nullptr;

namespace {

constexpr int kProgramNameTextId = 1270;
constexpr int kLanguageErrorTextId = 1243;
// How much lower the general options dialog gets without its calibration pool.
constexpr int kCalibrationPoolHeight = 145;

std::vector<std::string> CommandLineArguments()
{
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(QStringToAnsi(all[i]));
    return arguments;
}

} // namespace

std::string ProjectFileFromCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return "";
    const std::string& last = arguments.back();
    if (last.find(".qel") == std::string::npos && last.find(".QEL") == std::string::npos)
        return "";
    std::string path;
    for (const std::string& argument : arguments) {
        if (!path.empty())
            path += ' ';
        path += argument;
    }
    return path;
}

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("MainForm");
    resize(1024, 700);

    CommandLineFile = ProjectFileFromCommandLine(CommandLineArguments());

    // The one settings object lives from the first main window to the end
    // of the process.
    if (!Optionen)
        Optionen = new COptionen();
    if (SplashScreen)
        SplashScreen->Timer1->start();
    SetCaption(this, Optionen->GetText(kProgramNameTextId));
    if (SplashScreen)
        SetCaption(SplashScreen->Splash_Progname, GetCaption(this));
    MainPort = new CComPortQEL2();
    SecondPort = new CComPortQEL2();

    if (!Optionen->Ready) {
        // The first run was aborted: say goodbye with the info view and end
        // before this window is ever shown; the next start tries again.
        setVisible(false);
        setWindowState(Qt::WindowMinimized);
        if (SplashScreen) {
            SplashScreen->hide();
            SplashScreen->PrepareInfoView();
            SplashScreen->exec();
        }
        Application->Terminate();
        return;
    }
    CurrentColorProfile = Optionen->ActiveColorProfile.get();
    BuildMenus();
}

TMainForm::~TMainForm()
{
    delete MainPort;
    delete SecondPort;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenus()
{
    OptionenMenue = menuBar()->addMenu(QString());
    SetTag(OptionenMenue->menuAction(), 1400);
    SpracheSubMenue = OptionenMenue->addMenu(QString());
    SetTag(SpracheSubMenue->menuAction(), 1010);
    for (int i = 0; i < 4; ++i) {
        SpracheSubMenue_x[i] = SpracheSubMenue->addAction(QString());
        SetCaption(SpracheSubMenue_x[i], Optionen->LanguageList[i]);
        Optionen->LanguageList.PutObject(i, SpracheSubMenue_x[i]);
        QAction* item = SpracheSubMenue_x[i];
        QObject::connect(item, &QAction::triggered, this, [this, item] { SpracheSubMenue_xClick(item); });
    }
    HilfeMenue = menuBar()->addMenu(QString());
    SetTag(HilfeMenue->menuAction(), 1008);
    Hilfe_SubMenue_Info = HilfeMenue->addAction(QString());
    SetTag(Hilfe_SubMenue_Info, 1403);
    QObject::connect(Hilfe_SubMenue_Info, &QAction::triggered, this, [this] { Hilfe_SubMenue_InfoClick(); });
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (firstPaintSeen_)
        return;
    firstPaintSeen_ = true;
    // The set-up may ask questions: run it after the paint, not inside it.
    if (Optionen && Optionen->Ready)
        QTimer::singleShot(0, this, [this] { FirstPaint(); });
}

void TMainForm::FirstPaint()
{
    if (TGeneralOptionForm* options = GeneralOptionForm) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 options->Label_CalibDataPool, options->Calibpool_TreeView, options->Button_CalibClear,
                 options->Label_Calibpool_load, options->Button_CalibFromFile, options->Button_CalibFromSensor,
                 options->Label_CalibFromSensorID, options->Edit_SensorID})
            control->hide();
        options->resize(options->width(), options->height() - kCalibrationPoolHeight);
    }
    const int language = Optionen->Language;
    if (language >= 0 && language < 4)
        SpracheSubMenue_xClick(SpracheSubMenue_x[language]);
    if (GeneralOptionForm)
        GeneralOptionForm->LoadOptions();
    // The project file named on the command line (CommandLineFile) is opened
    // here by the main window's general open routine once it exists.
}

bool TMainForm::RelabelWindows()
{
    bool fits = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        fits = Optionen->LocaliseControls(window) && fits;
    return fits;
}

void TMainForm::SpracheSubMenue_xClick(QObject* sender)
{
    int language = Optionen->LanguageList.IndexOfObject(sender);
    if (language < 0)
        return;
    if (language == 0)
        language = 2;
    Optionen->SetLanguage(language);
    if (!RelabelWindows()) {
        Optionen->SetLanguage(2);
        ShowMessage(Optionen->GetText(kLanguageErrorTextId));
        RelabelWindows();
    }
}

void TMainForm::Hilfe_SubMenue_InfoClick()
{
    if (!SplashScreen)
        return;
    SplashScreen->PrepareInfoView();
    SplashScreen->show();
    SplashScreen->repaint();
}
