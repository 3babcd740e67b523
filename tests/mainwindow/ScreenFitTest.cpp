// Windows on the screen they open on: the main window keeps its own size
// and place where the screen's free area holds them and is otherwise made
// as large as that area; every dialog opens inside it; a dialog the user
// opens from a menu takes the keys; and the captions of the line settings
// read whole. The cases named OnTheScreen run once more on the screens of
// small laptops (tests/mainwindow/CMakeLists.txt).
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/SimulatedCom.h"

#include "data/JoinMessfeldForm.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalForm.h"
#include "reports/ReportPart.h"
#include "reports/ReportTextIds.h"
#include "modules/CControlBoxForm.h"
#include "platform/Cp1252.h"
#include "platform/WidgetText.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorOptionForm.h"
#include "recording/MonitorPart.h"
#include "devicesetup/DeviceSetupPart.h"
#include "views/FarbOptionForm.h"
#include "views/FormatMessfeldForm.h"
#include "tests/device/PortTestClock.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at (" + std::to_string(r.x()) + ", "
           + std::to_string(r.y()) + ")";
}

class ScreenFit : public MainWindowTest {
protected:
    void TearDown() override
    {
        TTerminalForm::SetPortListReader({});
        MainWindowTest::TearDown();
    }
    // The main window and the forms the program creates at its start.
    TMainForm* CreateAllForms()
    {
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
        Create();
        Application->CreateForm(MonitorOptionForm);
        Application->CreateForm(FarbOptionForm);
        Application->CreateForm(MonitorControlForm);
        Application->CreateForm(TerminalForm);
        Show();
        return MainForm;
    }
    static QRect FreeArea(const QWidget* window) { return window->screen()->availableGeometry(); }
};

TEST_F(ScreenFit, TheMainWindowOpensOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    const QRect area = FreeArea(form);
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << Describe(frame) << " on " << Describe(area);
    const int frameWidth = frame.width() - form->width();
    const int frameHeight = frame.height() - form->height();
    // The window's own size, 946 x 800 at (241, 128), where it fits.
    if (area.width() >= 946 + frameWidth)
        EXPECT_EQ(form->width(), 946);
    else
        EXPECT_EQ(frame.width(), area.width());
    if (area.height() >= 800 + frameHeight)
        EXPECT_EQ(form->height(), 800);
    else
        EXPECT_EQ(frame.height(), area.height());
    if (area.contains(QRect(241, 128, 946, 800).adjusted(-frameWidth, -frameHeight, frameWidth, frameHeight))) {
        EXPECT_EQ(form->geometry().topLeft(), QPoint(241, 128));
    }
}

TEST_F(ScreenFit, EveryDialogOpensOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    const QRect area = FreeArea(form);
    for (QWidget* dialog : std::vector<QWidget*>{GeneralOptionForm, MonitorOptionForm, FarbOptionForm,
                                                 MonitorControlForm, TerminalForm, ControlBox}) {
        ASSERT_NE(dialog, nullptr);
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(dialog->frameGeometry()))
            << Describe(dialog->frameGeometry()) << " on " << Describe(area);
        dialog->hide();
    }
}

// Two monitors side by side (the run named ..._screen1280x1024+1280x1024):
// with the main window moved onto the right-hand one, the dialogs the user
// opens from it (a menu's, a button's, the prompt box) open there too,
// inside that screen's free area.
TEST_F(ScreenFit, DialogsOpenBesideTheMainWindowOnTheSecondScreen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen";
    TMainForm* form = CreateAllForms();
    QScreen* second = screens[1];
    const QRect area = second->availableGeometry();
    // The user drags the main window onto the right-hand monitor.
    form->move(area.topLeft() + QPoint(60, 40));
    QApplication::processEvents();
    ASSERT_EQ(form->screen(), second);

    std::vector<std::string> misplaced;
    const auto where = [&](QWidget* dialog) {
        const QRect frame = dialog->frameGeometry();
        if (dialog->screen() != second || !area.contains(frame))
            misplaced.push_back(dialog->objectName().toStdString() + " " + Describe(frame) + " on "
                                + (dialog->screen() ? dialog->screen()->name().toStdString() : "no screen"));
    };
    // "Allgemeine Optionen" from the options menu.
    form->SubMenue_General->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(GeneralOptionForm->isVisible());
    where(GeneralOptionForm);
    EscapeKey();
    ASSERT_FALSE(GeneralOptionForm->isVisible());
    // "Datenimport" by its button.
    {
        WhenShown user(TerminalForm, [&](QWidget* dialog) {
            where(dialog);
            UserKey(dialog, Qt::Key_Escape);
        });
        UserClick(form->Button_ReadDevice);
        for (int i = 0; i < 400 && TerminalForm->isVisible(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(TerminalForm->isVisible());
    }
    // A prompt box: the device search's first question in device-setup mode.
    {
        bool asked = false;
        WhenShown user(ControlBox, [&](QWidget* box) {
            if (asked)
                return;
            asked = true;
            where(box);
            UserKey(box, Qt::Key_Escape);
        });
        UserClick(form->ModeButton_Setup);
        QApplication::processEvents();
        UserClick(form->DeviceSetup->Button_DeviceSetupConnect);
        QApplication::processEvents();
        ASSERT_TRUE(asked);
    }
    EXPECT_EQ(misplaced, std::vector<std::string>{});
}

// Where each window of the program comes up: the user looks at each
// showing of a window that is looked for, notes its place and monitor, and
// closes it by Escape.
class WindowsComingUp : public QObject {
public:
    struct Seen {
        QRect frame;
        const QScreen* screen = nullptr;
    };
    explicit WindowsComingUp(std::function<bool(QWidget*)> lookedFor) : lookedFor_(std::move(lookedFor))
    {
        QApplication::instance()->installEventFilter(this);
    }
    std::vector<Seen> seen;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !lookedFor_(window))
            return false;
        QPointer<QWidget> shown(window);
        QTimer::singleShot(0, this, [this, shown] {
            if (!shown || !shown->isVisible())
                return;
            seen.push_back({shown->frameGeometry(), shown->screen()});
            UserKey(shown, Qt::Key_Escape);
        });
        return false;
    }

private:
    std::function<bool(QWidget*)> lookedFor_;
};

// Two monitors side by side (the run named ..._screen1280x1024+1280x1024):
// each dialog opens on the main window's monitor, centred on the main window,
// at its first opening and at the next: with the main window on the first
// monitor and the pointer resting on the second, and with the main window on
// the second monitor and the pointer resting on the first.
TEST_F(ScreenFit, DialogsOpenCentredOnTheMainWindowOnTheSecondScreen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen";
    TMainForm* form = CreateAllForms();
    CMessfeld field;
    field.Init(MF_TYPE_2D, 3, 2, 1, nullptr, false);
    field.Name = "Wand";
    struct Case {
        const char* name;
        std::function<bool(QWidget*)> isIt;
        std::function<void()> open;
    };
    const std::vector<Case> cases{
        {"import dialog", [](QWidget* w) { return w == TerminalForm; },
         [&] {
             ClickTabOf(form->PageFileChoose);
             UserClick(form->Button_ReadDevice);
         }},
        {"Monitoroptionen", [](QWidget* w) { return w == MonitorOptionForm; },
         [&] { form->SubMenue_Monitor->trigger(); }},
        {"Allgemeine Einstellungen", [](QWidget* w) { return w == GeneralOptionForm; },
         [&] { form->SubMenue_General->trigger(); }},
        {"colour profiles", [](QWidget* w) { return w == FarbOptionForm; },
         [&] { form->SubMenu_Farbskala->trigger(); }},
        {"format dialog", [](QWidget* w) { return dynamic_cast<TFormatMessfeldForm*>(w) != nullptr; },
         [&] {
             // As the field menu opens it, with the main window as owner.
             OpenFormatMessfeldForm(form, &field, [](int) { return true; }, 1).exec();
             CloseFormatMessfeldForm();
         }},
        {"archive's folder chooser", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
         [&] {
             ClickTabOf(form->PageArchiveChoose);
             UserClick(form->Button_LinkArchive);
         }},
    };
    // The Qt dialogs themselves, the folder chooser among them, for this
    // test only.
    struct QtDialogsHere {
        DialogProvider* script = SetDialogProvider(nullptr);
        ~QtDialogsHere() { SetDialogProvider(script); }
    } qtDialogs;
    struct Layout {
        const char* name;
        QScreen* main;
        QScreen* pointer;
    };
    for (const Layout& layout : {Layout{"main window on the first monitor", screens[0], screens[1]},
                                 Layout{"main window on the second monitor", screens[1], screens[0]}}) {
        SCOPED_TRACE(layout.name);
        // The user drags the main window onto its monitor and leaves the
        // pointer on the other.
        const QRect area = layout.main->availableGeometry();
        form->move(area.topLeft() + QPoint(60, 40));
        QApplication::processEvents();
        ASSERT_EQ(form->screen(), layout.main);
        UserRestPointer(layout.pointer->geometry().center());
        ASSERT_EQ(QGuiApplication::screenAt(QCursor::pos()), layout.pointer);
        const QPoint centre = form->frameGeometry().center();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            WindowsComingUp user(c.isIt);
            for (int opening = 0; opening < 2; ++opening) {
                c.open();
                for (int i = 0; i < 400 && user.seen.size() <= static_cast<size_t>(opening); ++i)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                for (int i = 0; i < 100 && QApplication::activeModalWidget(); ++i)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                ASSERT_EQ(user.seen.size(), static_cast<size_t>(opening + 1)) << "opening " << opening;
                const WindowsComingUp::Seen& seen = user.seen.back();
                EXPECT_EQ(seen.screen, layout.main)
                    << "opening " << opening << ": " << Describe(seen.frame) << " on "
                    << (seen.screen ? seen.screen->name().toStdString() : "no screen");
                EXPECT_TRUE(area.contains(seen.frame)) << "opening " << opening << ": " << Describe(seen.frame);
                const QPoint off = seen.frame.center() - centre;
                EXPECT_LE(off.manhattanLength(), 2)
                    << "opening " << opening << ": " << Describe(seen.frame) << ", the main window "
                    << Describe(form->frameGeometry());
            }
        }
    }
}

// Before the main window shows (the first run), the folder chooser opens
// where the question asked before it stood: centred on it while it stands,
// else centred on its monitor; never on the monitor under the pointer.
TEST_F(ScreenFit, TheFolderChooserOfTheFirstRunOpensWhereItsQuestionStoodNotOnTheSecondScreen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen";
    Create();
    ASSERT_FALSE(MainForm->isVisible());
    struct QtDialogsHere {
        DialogProvider* script = SetDialogProvider(nullptr);
        ~QtDialogsHere() { SetDialogProvider(script); }
    } qtDialogs;
    for (const bool questionStands : {true, false}) {
        SCOPED_TRACE(questionStands ? "the question stands" : "the question was answered");
        ControlBox->SetTitle("Frage");
        ControlBox->ShowOneButton("OK");
        ControlBox->ShowText("Projektverzeichnis");
        ControlBox->move(screens[0]->availableGeometry().center() - QPoint(ControlBox->width() / 2, ControlBox->height() / 2)
                         + QPoint(40, 30));
        // Answered, the question leaves no window of the program active (the
        // window system gives the focus back to the desktop): it never took
        // the focus here.
        ControlBox->setAttribute(Qt::WA_ShowWithoutActivating, !questionStands);
        ControlBox->show();
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::screenAt(ControlBox->frameGeometry().center()), screens[0]);
        if (!questionStands)
            ControlBox->hide();
        UserRestPointer(screens[1]->geometry().center());
        WindowsComingUp user([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; });
        FolderRequest request;
        request.Caption = "Projekt- bzw. Rootverzeichnis w\xE4hlen ...";
        request.Root = "/";
        std::string chosen;
        EXPECT_FALSE(BrowseForFolder(request, chosen));
        ASSERT_EQ(user.seen.size(), 1u);
        EXPECT_EQ(user.seen[0].screen, screens[0]) << Describe(user.seen[0].frame);
        // Centred on the question that stands, else on its monitor.
        const QPoint centre = questionStands ? ControlBox->frameGeometry().center()
                                             : screens[0]->availableGeometry().center();
        EXPECT_LE((user.seen[0].frame.center() - centre).manhattanLength(), 2) << Describe(user.seen[0].frame);
        ControlBox->hide();
        ControlBox->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

// The dialogs that keep their size, on a screen too small for them (the run
// drawn at a scale of 1.5 on 1366 x 768): each opens inside the screen's
// free area, the keys reach its cancel button at the bottom and bring it into
// view, and the pointer then takes it.
TEST_F(ScreenFit, TheButtonsAtTheBottomOfTheLargeDialogsAreReachableOnTheScreen)
{
    CreateAllForms();
    CMessfeld field;
    field.Init(MF_TYPE_2D, 3, 2, 1, nullptr, false);
    field.Name = "Wand";
    field.Version = 322;
    CQelDatei project(tmp_.Path() + "/Joined.qel");
    ASSERT_TRUE(project.AddField());
    ASSERT_TRUE(project.AddField());
    std::unique_ptr<TJoinMessfeldForm> join;
    struct Case {
        const char* name;
        std::function<QDialog*()> open;
        std::function<QPushButton*()> cancel;
    };
    const std::vector<Case> cases{
        {"format",
         [&]() -> QDialog* {
             OpenFormatMessfeldForm(nullptr, &field, [](int) { return true; }, 1);
             return FormatMessfeldForm;
         },
         [] { return FormatMessfeldForm->Button_Cancel; }},
        {"join",
         [&]() -> QDialog* {
             join = std::make_unique<TJoinMessfeldForm>(nullptr, &project, 10);
             return join.get();
         },
         [&] { return join->Button_Abort; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        QApplication::processEvents();
        const QRect area = FreeArea(dialog);
        EXPECT_TRUE(area.contains(dialog->frameGeometry()))
            << Describe(dialog->frameGeometry()) << " on " << Describe(area);
        QPushButton* cancel = c.cancel();
        for (int i = 0; i < 200 && QApplication::focusWidget() != cancel; ++i)
            UserKey(dialog, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), cancel);
        QApplication::processEvents();
        const QRect shown(cancel->mapTo(dialog, QPoint(0, 0)), cancel->size());
        EXPECT_TRUE(dialog->rect().contains(shown)) << Describe(shown) << " in " << Describe(dialog->rect());
        const QRect onScreen(cancel->mapToGlobal(QPoint(0, 0)), cancel->size());
        EXPECT_TRUE(area.contains(onScreen)) << Describe(onScreen) << " on " << Describe(area);
        UserClick(cancel);
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
        dialog->hide();
    }
    CloseFormatMessfeldForm();
}

// The join dialog on a screen lower than the dialog keeps its Tab order:
// from the list of fields the Tab key goes to the placement image, where
// the arrows place the field.
TEST_F(ScreenFit, TheJoinsPlacementImageFollowsItsFieldListByTabOnTheScreen)
{
    CreateAllForms();
    CQelDatei project(tmp_.Path() + "/Joined.qel");
    for (const char* name : {"A", "B"}) {
        auto* field = new CMessfeld();
        field->Init(MF_TYPE_2D, 3, 2, 1, nullptr, false);
        field->SetDimensions(200, 100, 0, 0);
        field->Name = name;
        ASSERT_TRUE(project.AddField(field));
    }
    TJoinMessfeldForm join(nullptr, &project, 10);
    join.show();
    QApplication::processEvents();
    QWidget* const list = join.SourceFields_CheckListBox;
    for (int i = 0; i < 40 && QApplication::focusWidget() != list; ++i)
        UserKey(&join, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    UserKey(&join, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), join.JoinFieldImage);
    UserKey(&join, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// The recording settings from the options menu on a screen lower than the
// dialog (a laptop's at a screen scale of 1.5, the run named
// ..._scale1.5_screen1366x768): the dialog stays inside the screen's free
// area, the cancel button that takes the keys is in sight, and the wheel
// brings the save button into sight.
TEST_F(ScreenFit, TheRecordingSettingsButtonsAreReachedOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    const QRect area = FreeArea(form);
    form->SubMenue_Monitor->trigger();
    QApplication::processEvents();
    TMonitorOptionForm* dialog = MonitorOptionForm;
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(area.contains(dialog->frameGeometry()))
        << Describe(dialog->frameGeometry()) << " on " << Describe(area);
    const auto inSight = [&](QWidget* button) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        return area.contains(onScreen) && button->visibleRegion().boundingRect() == button->rect();
    };
    EXPECT_EQ(QApplication::focusWidget(), dialog->Button_Abbort);
    EXPECT_TRUE(inSight(dialog->Button_Abbort));
    // The wheel over an empty spot of the sensors' group.
    QWidget* group = dialog->GroupBox_Sensoren;
    for (int i = 0; i < 20 && !inSight(dialog->Button_Save) && group->visibleRegion().contains(QPoint(380, 88)); ++i) {
        UserWheel(group, -2, QPoint(380, 88));
        QApplication::processEvents();
    }
    EXPECT_TRUE(inSight(dialog->Button_Save));
    EXPECT_TRUE(area.contains(dialog->frameGeometry()));
    UserKey(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

// Opened from the options menu, each dialog is the active window: Escape
// goes to it and closes it, not to the main window behind.
TEST_F(ScreenFit, ADialogOpenedFromTheMenuTakesTheKeys)
{
    TMainForm* form = CreateAllForms();
    for (const auto& [entry, dialog] : std::vector<std::pair<QAction*, QWidget*>>{
             {form->SubMenue_General, GeneralOptionForm}, {form->SubMenue_Monitor, MonitorOptionForm}}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        FocusOn(form->QELFiles_TreeView);
        entry->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), dialog);
        // The keys start on the dialog's cancel button.
        EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton*>("Button_Abbort"))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nobody");
        EscapeKey();
        EXPECT_FALSE(dialog->isVisible()) << "Escape went to "
                                          << (QApplication::focusWidget()
                                                  ? QApplication::focusWidget()->objectName().toStdString()
                                                  : std::string("nobody"));
        dialog->hide();
    }
}

// The line settings of the general options in both languages: every
// choice of the port, baud rate, handshake and protocol reads whole.
TEST_F(ScreenFit, TheLineSettingsReadWholeOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        form->SpracheSubMenue_x[language]->trigger();
        form->SubMenue_General->trigger();
        QApplication::processEvents();
        EXPECT_EQ(CutComboItems(GeneralOptionForm), std::vector<std::string>{});
        EXPECT_EQ(CutTexts(GeneralOptionForm), std::vector<std::string>{});
        GeneralOptionForm->hide();
    }
}

// The headings of the report sheet's element pool and of the page's
// elements read whole in both languages, without a report (the pool alone),
// with one open (both tables) and after it was closed.
TEST_F(ScreenFit, TheReportTableHeadingsReadWholeOnTheScreen)
{
    TMainForm* form = CreateAndShow();
    UserClick(form->ModeButton_Report);
    QApplication::processEvents();
    CReportPart& part = *form->Reports;
    const auto cutHeadings = [&] {
        std::vector<std::string> cut;
        for (QTableWidget* grid : {part.Table_ElementPool, part.Table_OnPageElements}) {
            if (!grid->isVisible())
                continue;
            for (int column = 0; column < 2; ++column) {
                const QTableWidgetItem* item = grid->item(0, column);
                const QString text = item ? item->text() : QString();
                const QRect need = grid->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), 0, text);
                const int left = grid->columnViewportPosition(column);
                const int right = std::min(grid->viewport()->width(), left + grid->columnWidth(column));
                if (left + need.width() + 6 > right || need.height() + 2 > grid->rowHeight(0))
                    cut.push_back(grid->objectName().toStdString() + " \"" + text.toStdString() + "\" needs "
                                  + std::to_string(need.width()) + "x" + std::to_string(need.height()) + ", has "
                                  + std::to_string(right - left) + "x" + std::to_string(grid->rowHeight(0)));
            }
            if (grid->geometry().right() >= part.PageReport->width())
                cut.push_back(grid->objectName().toStdString() + " reaches past the sheet");
        }
        return cut;
    };
    const auto inBothLanguages = [&](const char* shown) {
        for (int language : {1, 2}) {
            SCOPED_TRACE(language);
            form->SpracheSubMenue_x[language]->trigger();
            QApplication::processEvents();
            EXPECT_EQ(cutHeadings(), std::vector<std::string>{})
                << shown << ", " << form->width() << "x" << form->height() << " sheet " << part.PageReport->width();
        }
    };
    inBothLanguages("no report");
    // A new report made on the chooser's report sheet opens on its print
    // view; the report sheet then shows the page's elements beside the pool.
    ClickTabOf(part.PageReportChoose);
    UserClick(part.Button_NewDeleteReport);
    QApplication::processEvents();
    ASSERT_TRUE(part.CurrentReport);
    ClickTabOf(part.PageReport);
    ASSERT_TRUE(part.Table_OnPageElements->isVisible());
    inBothLanguages("a report open");
    // Closed again, the pool takes the width back.
    // Asked whether to save it, the user dismisses it.
    WhenShown user(ControlBox, [&](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        for (QPushButton* button : {box->Button_Left, box->Button_Right})
            if (button->text() == AnsiToQString(Optionen->GetText(ReportTextId::Dismiss)))
                UserClick(button);
    });
    UserClick(part.Button_CloseReport);
    QApplication::processEvents();
    ASSERT_FALSE(part.CurrentReport);
    ASSERT_FALSE(part.Table_OnPageElements->isVisible());
    EXPECT_GT(part.Table_ElementPool->width(), part.PageReport->width() / 2);
    inBothLanguages("the report closed");
}

// A start of a recording and the text memo in both languages: the state
// change the start shows ("stopped -> initialising") and the memo's captions
// over its inputs read whole.
TEST_F(ScreenFit, TheRecordingStateAndTheMemoReadWholeOnTheScreen)
{
    PortTestClock clock;
    SimulatedCom com(5);
    com.sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    TMainForm* form = CreateAllForms();
    COptionen& o = *Optionen;
    o.EnableArchiv = 0;
    o.MonitorTrigger = 2;
    o.MonitorTriggerValue = 0;
    o.Visualisation = 1;
    o.SensorIdFirst = o.SensorIdLast = 0x01;
    o.Methode = 32;
    o.DimX = 4;
    o.DimY = 1;
    o.Overlap = 0;
    o.DelayIfNoReceive = 0;
    CMonitorPart& monitor = *form->Monitor;
    UserClick(form->ModeButton_Monitor);
    // The simulator's port chosen in the general options.
    QComboBox* ports = GeneralOptionForm->ComboBox_Port;
    ASSERT_GE(ports->findData(5), 0);
    UserStepComboTo(ports, ports->findData(5));
    // Connected for a streaming trigger, the sensors' tuning list is not read.
    o.MonitorTrigger = 3;
    UserClick(monitor.Button_MonitorConnect);
    ASSERT_TRUE(form->MainPort->Connected) << form->MainPort->ConnectErrorText();
    o.MonitorTrigger = 2;
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        form->SpracheSubMenue_x[language]->trigger();
        std::string shown;
        std::vector<std::string> cut;
        clock.When([&] { return GetCaption(monitor.Label_MonitorStatus).find(" -> ") != std::string::npos; },
                   [&] {
                       shown = GetCaption(monitor.Label_MonitorStatus);
                       EXPECT_TRUE(monitor.Label_MonitorStatus->isVisible());
                       cut = CutTexts(monitor.PageMonitor);
                       UserClick(monitor.Button_MonitorBreak);
                   });
        UserClick(monitor.Button_MonitorRun);
        clock.EndWatches();
        EXPECT_NE(shown, "");
        EXPECT_EQ(cut, std::vector<std::string>{}) << shown;

        UserClick(form->ModeButton_Monitor);
        QTabWidget* pages = form->Pages_Visualisation;
        UserClick(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(form->PageMemo)).center());
        ASSERT_TRUE(form->PageMemo->isVisible());
        EXPECT_EQ(CutTexts(form->PageMemo), std::vector<std::string>{});
    }
    form->MainPort->Disconnect();
}


// The closed combo boxes of every sheet in every mode, and of the recording
// settings, show each of their choices whole in both languages: the
// diagram's view choice among them.
TEST_F(ScreenFit, TheClosedCombosOfEverySheetReadWholeOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        form->SpracheSubMenue_x[language]->trigger();
        QApplication::processEvents();
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(mode);
            form->SetMode(mode);
            QApplication::processEvents();
            for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
                if (!tabs->isVisible())
                    continue;
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    for (const std::string& cut : CutComboItems(tabs->widget(i)))
                        ADD_FAILURE() << tabs->widget(i)->objectName().toStdString() << ": " << cut;
                }
                tabs->setCurrentIndex(shown);
            }
        }
        form->SetMode(0);
        MonitorOptionForm->show();
        QApplication::processEvents();
        EXPECT_EQ(CutComboItems(MonitorOptionForm), std::vector<std::string>{});
        MonitorOptionForm->hide();
    }
}

} // namespace
