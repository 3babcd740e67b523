// The program entry of KelmoTools: the application object, the services of
// the subsystems above the settings plugged into them, then the start-up in
// its fixed order (splash screen, prompt box, the six forms with the main
// window first) and the message loop.
#include "app/FirstRun.h"
#include "app/GeneralOptionForm.h"
#include "app/OneCopyStart.h"
#include "app/ProgramIcon.h"
#include "app/SettingsPools.h"
#include "app/StartUp.h"
#include "device/TerminalForm.h"
#include "devicesetup/CalibrationSet.h"
#include "mainwindow/MainForm.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/SingleInstance.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorOptionForm.h"
#include "reports/ReportElement.h"
#include "views/FarbOptionForm.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char** argv)
{
    // File names that are no UTF-8 show as the user's locale spells them;
    // read before the application object settles on its own locale.
    InitFileNameEncoding();
    TApplication application(argc, argv);

    // One running copy per user, whatever the login: a second start hands
    // its command line to the running copy, which opens it and comes to the
    // front, and ends before it reads or writes any setting.
    // The arguments and the working folder go over as the system's bytes.
    std::unique_ptr<SingleInstance> instance;
    if (const std::optional<int> exitCode =
            ClaimOneCopy(application.Arguments(), GetCurrentDir(), HandOverWaitMs, instance))
        return *exitCode;

    // Every window of the program, the splash screen and the dialogs too,
    // shows the program's picture.
    QApplication::setWindowIcon(ProgramIcon());
    LoadSystemFormatSettings();

    // The settings keep pool entries of subsystems above them; these must be
    // in place before the main window creates the settings.
    SetReportElementFactory([] { return std::make_unique<CReportElement>(); });
    SetCalibrationSetReader([](const std::string& path, TStringList& lines) {
        return std::unique_ptr<CalibrationPoolSet>(ReadWholeCalibrationSet(path, lines));
    });
    // The guided set-up of the first start runs inside the settings'
    // construction.
    InstallFirstRun();

    return RunStartUp({
        [&instance] {
            Application->CreateForm(MainForm);
            if (instance && MainForm)
                instance->SetReceiver(MainForm);
        },
        [] { Application->CreateForm(MonitorOptionForm); },
        [] { Application->CreateForm(GeneralOptionForm); },
        [] { Application->CreateForm(FarbOptionForm); },
        [] { Application->CreateForm(MonitorControlForm); },
        [] { Application->CreateForm(TerminalForm); },
    });
}
