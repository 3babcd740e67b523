// Windows on the screen they open on: the main window keeps its own size
// and place where the screen's free area holds them and is otherwise made
// as large as that area; every dialog opens inside it; a dialog the user
// opens from a menu takes the keys; and the captions of the line settings
// read whole. The cases named OnTheScreen run once more on the screens of
// small laptops (tests/mainwindow/CMakeLists.txt).
#include "tests/mainwindow/MainWindowFixture.h"

#include "device/TerminalForm.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorOptionForm.h"
#include "views/FarbOptionForm.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/TextFit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTabWidget>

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
    if (area.contains(QRect(241, 128, 946, 800).adjusted(-frameWidth, -frameHeight, frameWidth, frameHeight)))
        EXPECT_EQ(form->geometry().topLeft(), QPoint(241, 128));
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

} // namespace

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
