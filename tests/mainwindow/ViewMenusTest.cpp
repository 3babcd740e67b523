// The view entries of the options menu: toggles, radio groups and the check
// marks that follow the stored settings.
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "devicesetup/DeviceSetupPart.h"
#include "platform/Cp1252.h"
#include "recording/MonitorOptionForm.h"
#include "views/FarbOptionForm.h"
#include "views/IsoBandPainter.h"
#include "views/ViewPages.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Triggers view entries of the options menu in a shown main window and compares the places that
// must agree: the value in Optionen, the entry's check mark and the saved settings text. SetUp
// writes the settings before it creates the window, so the first check marks come from them.
// QAction::trigger() runs the connected handlers before it returns, so results can be checked on
// the next line. Where a handler opens a box that waits for an answer, a timer set up beforehand
// has to give it from the event loop, or the trigger would not come back.
class ViewMenus : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        WriteSettings("");
        form = CreateAndShow();
    }
    // Searches the text as it is saved at the moment of the call, so a value changed only in
    // memory is not found.
    bool SettingsHold(const std::string& line) const { return ReadSettings().find(line) != std::string::npos; }

    TMainForm* form = nullptr;
};

TEST_F(ViewMenus, ADisplayToggleFlipsStoresAndRedraws)
{
    struct Case {
        QAction* entry;
        // Points at the live setting, so the loop sees what the handler wrote and not a copy from
        // before.
        int* setting;
        const char* key;
    };
    const Case cases[] = {
        {form->SubMenu_Zahlenanzeige, &Optionen->ValueView, "valueview"},
        {form->SubMenu_Linealanzeige, &Optionen->LinealView, "linealview"},
        {form->SubMenu_Rasteranzeige, &Optionen->RasterView, "rasterview"},
        {form->SubMenu_Colorprofileanzeige, &Optionen->ColorProfileView, "colorprofileview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.entry);
        const int first = *c.setting;
        EXPECT_EQ(c.entry->isChecked(), first > 0) << "the first paint shows the stored setting";
        c.entry->trigger();
        EXPECT_EQ(*c.setting, first > 0 ? 0 : 1);
        EXPECT_EQ(c.entry->isChecked(), *c.setting > 0);
        EXPECT_TRUE(SettingsHold(std::string(c.key) + "=" + std::to_string(*c.setting)));
        // The second trigger must restore both memory and file. With first = 1 the setting goes 1,
        // 0, 1; the way back to first holds only for 0 and 1, as the toggle writes no other value.
        c.entry->trigger();
        EXPECT_EQ(*c.setting, first);
        EXPECT_TRUE(SettingsHold(std::string(c.key) + "=" + std::to_string(first)));
    }
    // The legend follows its toggle.
    form->SubMenu_Colorprofileanzeige->trigger();
    EXPECT_EQ(form->Views->ImageFarbprofil->isHidden(), Optionen->ColorProfileView == 0);
}

TEST_F(ViewMenus, RadioGroupsStoreTheChosenItemAndFollowTheSettings)
{
    form->Startpoint[2]->trigger();
    EXPECT_EQ(Optionen->StartPoint, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->Startpoint[i]->isChecked(), i == 2);

    // The stored angle for each menu position, in menu order. The 0 comes last, so the file ends
    // the loop with startposition_3D=0, which the last check of this test relies on.
    const int positions[3] = {90, -90, 0};
    for (int i = 0; i < 3; ++i) {
        form->Start3d_Position[i]->trigger();
        EXPECT_EQ(Optionen->StartPosition3D, positions[i]);
        EXPECT_TRUE(SettingsHold("startposition_3D=" + std::to_string(positions[i])));
    }

    // From elsewhere: only the check marks, from the settings; an unknown
    // value leaves all unchecked.
    Optionen->StartPosition3D = 45;
    Optionen->StartPoint = 7;
    form->SyncViewMenus();
    for (QAction* entry : form->Start3d_Position)
        EXPECT_FALSE(entry->isChecked());
    for (QAction* entry : form->Startpoint)
        EXPECT_FALSE(entry->isChecked());
    // The 45 was set in memory only; the file still holds the 0 of the last triggered item, so
    // syncing the marks did not save.
    EXPECT_TRUE(SettingsHold("startposition_3D=0")) << "nothing saved";
}

TEST_F(ViewMenus, TheBaseAreaCaptionStandsAboveThe3DStartPositionsInBothLanguages)
{
    QMenu* menu = form->SubMenue_3DPlot;
    // German comes first, so the second pass has to replace a caption already set. The c after
    // \xE4 is written \x63 because a hex escape swallows every hex digit that follows: \xE4c would
    // be one number too large for a char.
    const struct {
        int language; // index of the language menu entry
        const char* caption;
    } cases[] = {{2, "Grundfl\xE4\x63henausrichtung:"}, {1, "base area orientation:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        form->SpracheSubMenue_xClick(form->SpracheSubMenue_x[c.language]);
        const QList<QAction*> entries = menu->actions();
        // The caption and the three positions; the index i + 1 below skips the caption.
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(entries[0]->objectName(), "Startausrichtung1");
        EXPECT_EQ(QStringToAnsi(entries[0]->text()), c.caption);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(entries[i + 1], form->Start3d_Position[i]);
        // The whole caption fits the menu as it opens.
        menu->popup(QPoint(0, 0));
        // popup() returns at once, unlike exec(), so the laid-out menu can be measured while it is
        // open.
        const QRect shown = menu->actionGeometry(entries[0]);
        EXPECT_GE(shown.width(), menu->fontMetrics().horizontalAdvance(entries[0]->text()));
        EXPECT_TRUE(menu->rect().contains(shown));
        menu->hide();
    }
    // The caption is no command: it changes and saves nothing.
    const int position = Optionen->StartPosition3D;
    const std::string before = ReadSettings();
    form->Startausrichtung1->trigger();
    EXPECT_EQ(Optionen->StartPosition3D, position);
    EXPECT_EQ(ReadSettings(), before);
}

TEST_F(ViewMenus, ShowOnlyChangeableWarnsOnlyWhileAParameterSetIsShown)
{
    TControlBox* box = ControlBox;
    std::vector<std::string> shown;
    QTimer answerer;
    answerer.setInterval(5);
    // The box holds up the trigger that opens it, so this timer answers from the event loop. Until
    // both box and middle button are visible a tick does nothing and the next one looks again. The
    // text is taken before the click closes the box.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (!box->isVisible() || !box->Button_Middle->isVisible())
            return;
        shown.push_back(QStringToAnsi(box->Message->toPlainText()));
        box->Button_Middle->click();
    });
    answerer.start();

    // Two triggers bring the setting back to first: 1 becomes 0 without a warning, then 1 again
    // with one. The expected answer text is therefore chosen by first.
    const int first = Optionen->ShowOnlyChangeable;
    form->MenuItem_showonlychangable->trigger();
    EXPECT_EQ(Optionen->ShowOnlyChangeable, first > 0 ? 0 : 1);
    EXPECT_TRUE(shown.empty()) << "no parameter set in device setup";

    // Any parameter set will do: the warning does not look into it.
    int parameterSet = 0;
    form->DeviceSetup->CurrentParaSet = reinterpret_cast<CParaSet*>(&parameterSet);
    form->MenuItem_showonlychangable->trigger();
    // Cleared before the checks, since a failed ASSERT leaves the test at once and the window
    // would keep a pointer to a local variable that is gone.
    form->DeviceSetup->CurrentParaSet = nullptr;
    EXPECT_EQ(Optionen->ShowOnlyChangeable, first);
    EXPECT_TRUE(SettingsHold("showonlychangable=" + std::to_string(first)));
    ASSERT_EQ(shown.size(), 1u);
    // The box shows lines; the message's line breaks are CR LF.
    const std::string answer = Optionen->GetText(first > 0 ? 5967 : 5968);
    EXPECT_EQ(shown[0], Optionen->GetText(5963) + ": " + answer + "\n\n" + Optionen->GetText(5966));
    EXPECT_FALSE(box->isVisible());
}

TEST_F(ViewMenus, TheColourScaleEditsThePoolModallyAndTheRecordingOptionsOpenBeside)
{
    Application->CreateForm(FarbOptionForm);
    Application->CreateForm(MonitorOptionForm);
    bool modal = false;
    // Queued before the trigger, this runs inside the dialog's own event loop; reject() ends that
    // loop and lets the trigger return. The flag stays false if the dialog never got that far.
    QTimer::singleShot(0, [&] {
        modal = FarbOptionForm->isModal() && FarbOptionForm->isVisible();
        FarbOptionForm->reject();
    });
    form->SubMenu_Farbskala->trigger();
    EXPECT_TRUE(modal);
    // Compares addresses: the dialog must work on the pool and active index in Optionen
    // themselves, so that its edits reach the settings.
    EXPECT_EQ(FarbOptionForm->Pool, &Optionen->ColorProfiles);
    EXPECT_EQ(FarbOptionForm->Profile, CurrentDrawProfile);
    EXPECT_EQ(FarbOptionForm->ActiveIndex, &Optionen->ActiveColorProfileIndex);
    EXPECT_EQ(FarbOptionForm->MinValue, 0.0);
    EXPECT_EQ(FarbOptionForm->MaxValue, 0.0);
    // A change redraws the 2D map.
    ASSERT_TRUE(FarbOptionForm->ChangeCallback);
    // Set past the menu, so the legend can only follow if the callback reads the setting again.
    Optionen->ColorProfileView = 0;
    FarbOptionForm->ChangeCallback(0);
    EXPECT_TRUE(form->Views->ImageFarbprofil->isHidden());

    form->SubMenue_Monitor->trigger();
    // No timer is needed here: the form is not modal, so the trigger returns while it is still
    // open.
    EXPECT_TRUE(MonitorOptionForm->isVisible());
    EXPECT_FALSE(MonitorOptionForm->isModal());
    MonitorOptionForm->Button_Abbort->click();
    EXPECT_FALSE(MonitorOptionForm->isVisible());
}

} // namespace
