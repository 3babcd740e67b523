// The colour profile editor offscreen: its three setups, the editing of the
// colour bar, the pool, cancelling, the range and the animation. Dialogs are
// answered through the dialog provider.
#include "views/FarbOptionForm.h"

#include "app/Texts.h"
#include "data/FarbProfil.h"
#include "platform/DialogScript.h"
#include "platform/Numbers.h"
#include "platform/Dialogs.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <vector>

namespace {

CFarbProfil ProfileOf(std::initializer_list<double> thresholds)
{
    CFarbProfil p;
    p.SetEntryColor(0, 0x0000FF);
    int colour = 0x000000;
    for (double t : thresholds)
        p.InsertThreshold(t, colour += 0x100010);
    return p;
}

class FarbOptionFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.Install();
        for (int i = 0; i < 25; ++i) {
            auto p = std::make_unique<CFarbProfil>(ProfileOf({0, 100.0 * (i + 1)}));
            p->PoolKey = "pool" + std::to_string(i);
            pool.push_back(std::move(p));
        }
        profile = ProfileOf({0, 10, 20});
        form.ScreenHeight = 1024;
    }
    std::function<void(int)> Recorder()
    {
        return [this](int code) { calls.push_back(code); };
    }
    void SetupPool() { form.SetupForProfilePool(&pool, &profile, 0, 0, Recorder(), &active); }
    void SetupTemporary(double min, double max) { form.SetupForTemporaryChange(&pool, &profile, min, max, Recorder()); }
    std::vector<double> Thresholds() const
    {
        std::vector<double> t;
        for (size_t k = 1; k < profile.Entries.size(); ++k)
            t.push_back(profile.Entries[k].Threshold);
        return t;
    }
    // A click on the colour bar at entry k: x 10 labels, 30 gap, 60 colour
    // boxes, 100 arrows.
    void ClickBar(int x, int k)
    {
        // A label stands on the lower edge of its entry's row.
        const int y = (form.LastIndex() - k) * form.RowHeight + (x < 20 ? form.RowHeight - 1 : form.RowHeight / 2);
        form.ImageFarbenMouseDown(Qt::LeftButton, x, y);
    }

    CTexts texts;
    ScopedDialogScript dialogs;
    TFarbOptionForm form;
    std::vector<std::unique_ptr<CFarbProfil>> pool;
    CFarbProfil profile;
    int active = 99;
    std::vector<int> calls;
};

TEST_F(FarbOptionFormTest, TheThreeSetupsPrepareTheirButtons)
{
    const std::string caption = GetText(800);
    SetupPool();
    EXPECT_EQ(GetCaption(&form), caption + GetText(832));
    EXPECT_EQ(GetTag(form.ProfilSpeichern), 819);
    EXPECT_FALSE(form.ProfilSpeichern->isHidden());
    EXPECT_FALSE(form.ProfilLoeschen->isHidden());
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 822);
    EXPECT_TRUE(form.CB_animate->isHidden());
    EXPECT_EQ(form.FarbProfilListBox->count(), 25);
    // An active index out of the pool is corrected to 0, and that profile is loaded.
    EXPECT_EQ(active, 0);
    EXPECT_EQ(form.FarbProfilListBox->currentRow(), 0);
    EXPECT_EQ(profile.PoolKey, "pool0");
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 100}));
    EXPECT_EQ(calls, std::vector<int>{1});

    form.SetupForMessfeld(&pool, &profile, 3, 40);
    EXPECT_EQ(GetCaption(&form), caption + GetText(833));
    EXPECT_EQ(GetTag(form.ProfilSpeichern), 830);
    EXPECT_EQ(GetCaption(form.ProfilSpeichern), GetText(830));
    EXPECT_FALSE(form.ProfilSpeichern->isHidden());
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 834);
    EXPECT_TRUE(form.CB_animate->isHidden());
    EXPECT_EQ(form.FarbProfilListBox->currentRow(), -1);
    EXPECT_EQ(form.MinValue, 3);
    EXPECT_EQ(form.MaxValue, 40);
    EXPECT_FALSE(form.ChangeCallback);

    SetupTemporary(1, 80);
    EXPECT_EQ(GetCaption(&form), caption + GetText(835));
    EXPECT_TRUE(form.ProfilSpeichern->isHidden());
    EXPECT_TRUE(form.ProfilLoeschen->isHidden());
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 831);
    EXPECT_FALSE(form.CB_animate->isHidden());
    EXPECT_FALSE(form.CB_animate->isChecked());
    EXPECT_EQ(form.Setup(), TFarbOptionForm::SetupKind::Temporary);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FarbOptionFormTest, IntermediateValuesAndColourBarRows)
{
    form.SetupForMessfeld(&pool, &profile, 0, 0);
    form.ZwischenwerteClick();
    EXPECT_EQ(profile.Count, 6u);
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 5, 10, 15, 20}));
    // Each midpoint takes the mixture of its neighbours' colours.
    EXPECT_EQ(profile.Entries[2].Colour, 0x180018);
    EXPECT_TRUE(form.Changed);

    CFarbProfil forty;
    for (int i = 0; i < 39; ++i)
        forty.InsertThreshold(i, 0);
    form.SetupForMessfeld(&pool, &forty, 0, 0);
    EXPECT_EQ(form.RowHeight, 12);
    CFarbProfil ten = ProfileOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    form.SetupForMessfeld(&pool, &ten, 0, 0);
    EXPECT_EQ(form.RowHeight, 16);
    EXPECT_EQ(form.ImageFarben->pixmap().height(), 160);
    EXPECT_EQ(ColorBarRowHeight(1024, 39), 12);
    EXPECT_EQ(ColorBarRowHeight(1024, 9), 16);
}

TEST_F(FarbOptionFormTest, BarClicksMarkColourAndMoveTheArrows)
{
    profile = ProfileOf({0, 10, 20, 30});
    SetupTemporary(0, 0);
    ASSERT_EQ(form.LastIndex(), 4);
    // Equally far from both arrows: the last-entry arrow moves.
    ClickBar(100, 2);
    EXPECT_EQ(form.FirstMarker, 0);
    EXPECT_EQ(form.LastMarker, 2);
    ClickBar(100, 4);
    EXPECT_EQ(form.LastMarker, 4);
    ClickBar(100, 1);
    EXPECT_EQ(form.FirstMarker, 1);

    dialogs.AnswerColour(0x123456);
    ClickBar(60, 3);
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Colour);
    EXPECT_EQ(dialogs.Last().Colour, 0x300030);
    EXPECT_EQ(profile.Entries[3].Colour, 0x123456);
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_TRUE(form.Button_tempAnwenden->isEnabled());

    // A label click marks its threshold for deletion.
    ClickBar(10, 2);
    EXPECT_EQ(form.SelectedEntry, 2);
    EXPECT_FALSE(form.Panel_markierung->isHidden());
    EXPECT_TRUE(form.ButtonWertLoeschen->isEnabled());
    form.ButtonWertLoeschenClick();
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 20, 30}));
    EXPECT_FALSE(form.ButtonWertLoeschen->isEnabled());
    ClickBar(30, 1);
    EXPECT_TRUE(form.Panel_markierung->isHidden());

    // With two entries left nothing is deleted.
    profile = ProfileOf({0});
    SetupTemporary(0, 0);
    ClickBar(10, 1);
    form.ButtonWertLoeschenClick();
    EXPECT_EQ(profile.Count, 2u);
}

TEST_F(FarbOptionFormTest, AClickOnAThresholdLabelMarksThatThreshold)
{
    // The labels as drawn: the runs of dark pixels left of the colour
    // boxes, from the top (the highest threshold) down. A press anywhere on
    // a label's text marks the threshold it shows.
    profile = ProfileOf({0, 10, 20, 30});
    SetupTemporary(0, 0);
    const QImage bar = form.ImageFarben->pixmap().toImage();
    std::vector<std::pair<int, int>> runs; // first and last pixel row of each label
    for (int y = 0; y < bar.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < 20 && !dark; ++x)
            dark = qGray(bar.pixel(x, y)) < 128;
        if (!dark)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    ASSERT_EQ(runs.size(), 4u) << "one label per threshold";
    for (size_t i = 0; i < runs.size(); ++i) {
        const int k = form.LastIndex() - static_cast<int>(i);
        for (const int y : {runs[i].first, runs[i].second}) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, y), form.ImageFarben->mapToGlobal(QPointF(5, y)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.ImageFarben, &press);
            EXPECT_EQ(form.SelectedEntry, k) << "label " << i << " at y " << y;
        }
    }
}

// Thresholds of ten and of thirty digits, as spreading over values up to
// 1e30 gives them: every label ends before the colour boxes.
TEST_F(FarbOptionFormTest, LongThresholdLabelsEndBeforeTheColourBoxes)
{
    for (const double top : {2147483647.0, 1e30}) {
        SCOPED_TRACE(top);
        profile = ProfileOf({-top, 0, top});
        SetupTemporary(0, 0);
        const QImage bar = form.ImageFarben->pixmap().toImage();
        // The two columns between the labels' room and the boxes.
        int dark = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 48; x < 50; ++x)
                dark += qGray(bar.pixel(x, y)) < 100;
        EXPECT_EQ(dark, 0);
    }
}

TEST_F(FarbOptionFormTest, ArrowKeysInThePoolListChooseTheProfileTheyMoveTo)
{
    // The list's own keys move its selection, and the profile follows it
    // as after a click: no list line stands selected beside another
    // profile being edited.
    SetupPool();
    form.show();
    form.activateWindow();
    form.FarbProfilListBox->setFocus();
    calls.clear();
    UserKey(form.FarbProfilListBox, Qt::Key_Down);
    EXPECT_EQ(form.FarbProfilListBox->currentRow(), 1);
    EXPECT_EQ(profile.PoolKey, "pool1");
    EXPECT_EQ(active, 1);
    EXPECT_EQ(calls, std::vector<int>{1});
    // With unsaved changes the question comes first; No keeps the edits.
    form.ZwischenwerteClick();
    calls.clear();
    dialogs.AnswerButton(MsgAnswer::No);
    UserKey(form.FarbProfilListBox, Qt::Key_Down);
    EXPECT_EQ(dialogs.Last().Text, GetText(823));
    EXPECT_EQ(profile.PoolKey, "pool1");
    EXPECT_TRUE(form.Changed);
    EXPECT_TRUE(calls.empty());
    // Escape in the list is still the dialog's cancel: asked again, Yes
    // drops the edits and closes.
    dialogs.AnswerButton(MsgAnswer::Yes);
    UserKey(form.FarbProfilListBox, Qt::Key_Escape);
    EXPECT_EQ(dialogs.Last().Text, GetText(823));
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Changed);
}

TEST_F(FarbOptionFormTest, NewValuesAndNamesAreChecked)
{
    SetupPool();
    dialogs.AnswerInput("12x");
    form.ButtonNeuerWertClick();
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    EXPECT_EQ(dialogs.Last().Text, "'12x' ist kein g\xFCltiger Flie\xDFkommawert");
    EXPECT_EQ(profile.Count, 3u);
    dialogs.AnswerInput("55");
    form.ButtonNeuerWertClick();
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 55, 100}));
    EXPECT_TRUE(form.ProfilSpeichern->isEnabled());

    // Saving into the pool: a name with '=' is refused and asked again.
    dialogs.Clear();
    dialogs.AnswerInput("a=b");
    dialogs.AnswerInput("Mine");
    form.ProfilSpeichernClick();
    const auto& asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Value, "0..100 (4steps) ");
    EXPECT_EQ(asked[1].Text, GetText(826));
    EXPECT_EQ(asked[1].Text, "Der Name darf kein '=' enthalten!");
    EXPECT_EQ(asked[1].Caption, GetText(827));
    EXPECT_EQ(asked[2].Value, "0..100 (4steps) ");
    ASSERT_EQ(pool.size(), 26u);
    EXPECT_EQ(pool.back()->PoolKey, "Mine");
    EXPECT_EQ(active, 25);
    EXPECT_FALSE(form.Changed);
    EXPECT_TRUE(form.ProfilLoeschen->isEnabled());

    // A cancelled name saves nothing.
    dialogs.AnswerCancel();
    form.ProfilSpeichernClick();
    EXPECT_EQ(pool.size(), 26u);
}

TEST_F(FarbOptionFormTest, OnlyPoolProfilesAfterTheBuiltInOnesAreDeleted)
{
    SetupPool();
    for (int row : {0, 22}) {
        form.FarbProfilListBox->setCurrentRow(row);
        form.FarbProfilListBoxClick(form.FarbProfilListBox);
        EXPECT_FALSE(form.ProfilLoeschen->isEnabled()) << row;
        form.ProfilLoeschenClick();
        EXPECT_EQ(pool.size(), 25u) << row;
    }
    form.FarbProfilListBox->setCurrentRow(23);
    form.FarbProfilListBoxClick(form.FarbProfilListBox);
    EXPECT_TRUE(form.ProfilLoeschen->isEnabled());
    form.ProfilLoeschenClick();
    ASSERT_EQ(pool.size(), 24u);
    EXPECT_EQ(pool[23]->PoolKey, "pool24");
    EXPECT_EQ(form.FarbProfilListBox->count(), 24);
    EXPECT_EQ(form.FarbProfilListBox->currentRow(), 0);
    EXPECT_EQ(active, 0);
}

TEST_F(FarbOptionFormTest, CancellingFollowsTheSetup)
{
    // Pool: the question; No keeps the edits, Yes restores the backup.
    SetupPool();
    form.FormActivate();
    form.ZwischenwerteClick();
    calls.clear();
    dialogs.AnswerButton(MsgAnswer::No);
    form.AbbrechenClick();
    EXPECT_EQ(dialogs.Last().Text, GetText(823));
    EXPECT_EQ(profile.Count, 4u);
    EXPECT_TRUE(calls.empty());
    dialogs.AnswerButton(MsgAnswer::Yes);
    form.AbbrechenClick();
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 100}));
    EXPECT_EQ(calls, std::vector<int>{0});
    EXPECT_FALSE(form.Changed);

    // Field: the backup comes back without a question.
    profile = ProfileOf({0, 10, 20});
    form.SetupForMessfeld(&pool, &profile, 0, 0);
    form.FormActivate();
    form.ZwischenwerteClick();
    form.AbbrechenClick();
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 10, 20}));
    EXPECT_FALSE(form.Changed);

    // Temporary: the edits stay in the drawing profile.
    calls.clear();
    SetupTemporary(0, 0);
    form.FormActivate();
    form.ZwischenwerteClick();
    form.AbbrechenClick();
    EXPECT_EQ(profile.Count, 6u);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
}

TEST_F(FarbOptionFormTest, CancellingEditsOfAChosenPoolProfileKeepsTheChoice)
{
    // Choosing a pool profile is kept at once (the active index goes to the
    // settings); cancelling later edits brings back that profile as it was
    // chosen, so the profile drawn and the one a restart takes agree.
    SetupPool();
    form.show();
    QListWidget* list = form.FarbProfilListBox;
    UserClick(list->viewport(), list->visualItemRect(list->item(3)).center());
    ASSERT_EQ(active, 3);
    UserClick(form.Zwischenwerte);
    dialogs.AnswerButton(MsgAnswer::Yes);
    UserClick(form.Abbrechen);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 400}));
    EXPECT_EQ(profile.PoolKey, "pool3");
    EXPECT_EQ(active, 3);
}

TEST_F(FarbOptionFormTest, CallbackCodesOfChoiceTrialAndTakeOver)
{
    SetupTemporary(0, 0);
    form.FarbProfilListBox->setCurrentRow(3);
    form.FarbProfilListBoxClick(form.FarbProfilListBox);
    EXPECT_EQ(profile.PoolKey, "pool3");
    EXPECT_EQ(calls, std::vector<int>{2});
    EXPECT_FALSE(form.Changed);
    form.ZwischenwerteClick();
    // Another choice with unsaved changes asks; No keeps the profile.
    dialogs.AnswerButton(MsgAnswer::No);
    form.FarbProfilListBox->setCurrentRow(4);
    form.FarbProfilListBoxClick(form.FarbProfilListBox);
    EXPECT_EQ(profile.PoolKey, "pool3");
    form.Button_tempAnwendenClick();
    EXPECT_EQ(calls, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(form.Changed);
    EXPECT_FALSE(form.Button_tempAnwenden->isEnabled());
    EXPECT_EQ(form.FarbProfilListBox->currentRow(), -1);

    // The field setup's take-over closes with Changed set for its caller.
    form.SetupForMessfeld(&pool, &profile, 0, 0);
    form.ZwischenwerteClick();
    form.ProfilSpeichernClick();
    EXPECT_TRUE(form.Changed);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(FarbOptionFormTest, RangeAndDistributionOnTheDialog)
{
    LocaleGuard dot(FormatSettings::English());
    form.SetupForMessfeld(&pool, &profile, 0, 0);
    form.SetRange(0, 25);
    EXPECT_EQ(form.ValueFormat, "0.0#");
    EXPECT_EQ(form.Scale, 100);
    EXPECT_EQ(form.Bereichsmitte->value(), 1250);
    EXPECT_EQ(form.Bereichsmitte->minimum(), 125);
    EXPECT_EQ(form.Bereichsmitte->maximum(), 2375);
    EXPECT_EQ(form.Bereichsgroesse->value(), 2500);
    EXPECT_EQ(form.Bereichsgroesse->minimum(), 250);
    EXPECT_EQ(form.Bereichsgroesse->maximum(), 2500);
    EXPECT_EQ(GetCaption(form.BereichsmitteValue), "12.5");
    EXPECT_EQ(GetCaption(form.BereichsgroesseValue), "+/- 12.5");
    EXPECT_EQ(GetText(form.fromValue), "0");
    EXPECT_EQ(GetText(form.toValue), "25");

    const struct {
        const char *from, *to;
        std::string low, high;
    } typed[] = { // no number: the thresholds' range, which the last case left
{"30", "20", "0", "20"}, {"10", "60000", "10", "50000"}, {"x", "15", "10", "50000"}};
    for (const auto& t : typed) {
        SetText(form.fromValue, t.from);
        SetText(form.toValue, t.to);
        form.fromToValuesChanged(form.fromToButton);
        EXPECT_EQ(GetText(form.fromValue), t.low) << t.from << " .. " << t.to;
        EXPECT_EQ(GetText(form.toValue), t.high) << t.from << " .. " << t.to;
    }

    // From the measured values; the threshold search follows at once.
    profile = ProfileOf({0, 10, 20, 30, 40, 50});
    form.SetupForMessfeld(&pool, &profile, 0, 100);
    form.MesswertButtonClick();
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(profile.FindLevel(45), 3);
    EXPECT_EQ(profile.GetColor(65), profile.Entries[4].Colour);
    form.exact4smalButton->setChecked(true);
    form.exact4smalButtonClick();
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 6.7, 20, 40, 66.7, 100}));
    EXPECT_TRUE(form.Changed);
    // Releasing the button only forgets the mode.
    form.exact4smalButton->setChecked(false);
    form.exact4smalButtonClick();
    EXPECT_EQ(form.DistributionMode, 0);
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 6.7, 20, 40, 66.7, 100}));
}

TEST_F(FarbOptionFormTest, AnimationSweepsTheDetailRangeTickByTick)
{
    LocaleGuard dot(FormatSettings::English());
    profile = ProfileOf({0, 5, 10, 15, 20, 25});
    SetupTemporary(0, 80);
    form.CB_animate->setChecked(true);
    form.CB_animateClick();
    EXPECT_EQ(GetText(form.fromValue), "0");
    EXPECT_EQ(GetText(form.toValue), "25");
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 837);
    EXPECT_EQ(GetTag(form.ProfilSpeichern), 840);
    EXPECT_FALSE(form.ProfilSpeichern->isEnabled());

    // A small detail range in the middle of 0 .. 25 (scale 100).
    form.Bereichsgroesse->setValue(502);
    EXPECT_EQ(form.Bereichsmitte->value(), 1250);
    form.Button_tempAnwendenClick();
    EXPECT_TRUE(form.AnimateTimer->isActive());
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 838);
    EXPECT_FALSE(form.fromValue->isEnabled());
    form.AnimateTimer->stop(); // the test drives the ticks

    calls.clear();
    form.AnimateTimerTimer();
    // 1 % of the centre's travel 251 .. 2249, towards the farther end (up).
    EXPECT_EQ(form.AnimationStep, 19);
    EXPECT_EQ(form.Bereichsmitte->value(), 1269);
    EXPECT_EQ(calls, std::vector<int>{0});
    EXPECT_TRUE(form.AnimateTimer->isActive());
    // The thresholds follow the detail range 10.18 .. 15.2, and so does the search.
    ASSERT_EQ(profile.Count, 7u);
    EXPECT_DOUBLE_EQ(profile.Entries[2].Threshold, 10.18);
    EXPECT_DOUBLE_EQ(profile.Entries[5].Threshold, 15.2);
    EXPECT_EQ(profile.FindLevel(15.19), 4);
    int ticks = 1;
    while (form.AnimateTimer->isActive() && ticks < 200) {
        form.AnimateTimer->stop();
        form.AnimateTimerTimer();
        ++ticks;
    }
    // The step that would pass the top end of the travel ends the sweep there.
    EXPECT_EQ(ticks, 53);
    EXPECT_EQ(form.Bereichsmitte->value(), 2249);
    EXPECT_EQ(form.AnimationStep, 0);
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 837);
    EXPECT_TRUE(form.fromValue->isEnabled());
    EXPECT_EQ(calls.size(), 52u);

    // Started again from the top, it sweeps down; a step landing exactly
    // on the end turns back instead of ending.
    form.Bereichsgroesse->setValue(500);
    form.Button_tempAnwendenClick();
    form.AnimateTimer->stop();
    form.AnimateTimerTimer();
    EXPECT_EQ(form.AnimationStep, -20);

    // "temporär ->Pool" keeps one animated profile in the pool.
    form.ProfilSpeichernClick();
    form.ProfilSpeichernClick();
    int animated = 0;
    for (const auto& p : pool)
        animated += p->PoolKey == "animated_color" ? 1 : 0;
    EXPECT_EQ(animated, 1);

    // The stop button ends the running sweep.
    EXPECT_TRUE(form.AnimateTimer->isActive());
    form.Button_tempAnwendenClick();
    EXPECT_FALSE(form.AnimateTimer->isActive());
    EXPECT_EQ(GetTag(form.Button_tempAnwenden), 837);
}

// The editor on the settings' own pool, with the settings saved and read
// again as at a restart.
class ProfilePoolAcrossRestarts : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        texts.Install();
        form.ScreenHeight = 1024;
        // A store in the form "key=text", as a fresh installation writes it.
        WriteNormalIni("", "[colorprofiles]\r\ngruen=65280 100 255 \r\nblau=16711680 \r\n");
    }
    void SetupPool(COptionen& settings)
    {
        form.SetupForProfilePool(&settings.ColorProfiles, settings.ActiveColorProfile.get(), 0, 0, [](int) {},
                                 &settings.ActiveColorProfileIndex);
    }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < form.FarbProfilListBox->count(); ++i)
            items.push_back(form.FarbProfilListBox->item(i)->text().toStdString());
        return items;
    }
    static std::vector<std::string> Names(const COptionen& settings)
    {
        std::vector<std::string> names;
        for (const auto& p : settings.ColorProfiles) {
            EXPECT_EQ(p->PoolKey, p->Name);
            names.push_back(p->Name);
        }
        return names;
    }

    // One run of the program in which the animated profile is saved into
    // the pool from the temporary setup, and the settings stored.
    void RunSavingTheAnimatedProfile()
    {
        auto settings = Construct();
        form.SetupForTemporaryChange(&settings->ColorProfiles, settings->ActiveColorProfile.get(), 0, 400,
                                     [](int) {});
        form.CB_animate->setChecked(true);
        form.ProfilSpeichernClick();
        form.CB_animate->setChecked(false);
        ASSERT_TRUE(settings->Save(false));
    }

    CTexts texts;
    TFarbOptionForm form;
};

TEST_F(ProfilePoolAcrossRestarts, EveryProfileIsListedByItsNameFromTheFirstStart)
{
    auto settings = Construct();
    SetupPool(*settings);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"gruen", "blau"}));
}

TEST_F(ProfilePoolAcrossRestarts, AProfileSavedUnderANewNameKeepsItAfterARestart)
{
    {
        auto settings = Construct();
        SetupPool(*settings);
        Dialogs.AnswerInput("50");
        form.ButtonNeuerWert->click();
        ASSERT_TRUE(form.ProfilSpeichern->isEnabled());
        Dialogs.AnswerInput("Mine");
        form.ProfilSpeichern->click();
        ASSERT_TRUE(settings->Save(false));
    }
    auto settings = Construct();
    EXPECT_EQ(Names(*settings), (std::vector<std::string>{"gruen", "blau", "Mine"}));
    ASSERT_EQ(settings->ColorProfiles.size(), 3u);
    EXPECT_EQ(settings->ColorProfiles[2]->Entries.size(), 3u) << "the edited profile, with its new threshold";
    EXPECT_EQ(settings->ActiveColorProfile->Name, "Mine");
    SetupPool(*settings);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"gruen", "blau", "Mine"}));
    EXPECT_EQ(form.FarbProfilListBox->currentRow(), 2);
}

TEST_F(ProfilePoolAcrossRestarts, TheAnimatedProfileStaysOneAfterRestarts)
{
    for (int start = 0; start < 3; ++start)
        RunSavingTheAnimatedProfile();
    auto settings = Construct();
    EXPECT_EQ(Names(*settings), (std::vector<std::string>{"gruen", "blau", "animated_color"}));
}

TEST_F(ProfilePoolAcrossRestarts, SavingTheAnimatedProfileLeavesTheActiveProfileAsItIs)
{
    // The animated profile is replaced where it stands: the profiles after
    // it keep their places, so the stored active index still names the
    // profile the user chose.
    WriteNormalIni("", "[colorprofiles]\r\ngruen=65280 100 255 \r\nanimated_color=255 \r\nblau=16711680 \r\n"
                       "[plot2D]\r\nactivfarbprofilindex=2\r\n");
    RunSavingTheAnimatedProfile();
    auto settings = Construct();
    EXPECT_EQ(Names(*settings), (std::vector<std::string>{"gruen", "animated_color", "blau"}));
    EXPECT_EQ(settings->ActiveColorProfile->Name, "blau");
}

// A profile's name is kept in the settings' 1252 text: a name typed with a
// character 1252 lacks is refused with a message naming it and asked again
// with the typed name, instead of being saved with a "?" in its place.
TEST_F(FarbOptionFormTest, AProfileNameBeyondWindows1252IsAskedAgainNotChanged)
{
    SetupPool();
    dialogs.AnswerInput("55");
    form.ButtonNeuerWertClick();
    ASSERT_TRUE(form.ProfilSpeichern->isEnabled());
    form.show();
    DialogProvider* script = SetDialogProvider(nullptr);
    // The user answers each window as it comes up: the name with a Czech
    // letter, the message, then the name corrected.
    const QString czech = QStringLiteral("Profil \u0159");
    QString told;
    QString askedAgainWith;
    int names = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = box->text();
            UserKey(box, Qt::Key_Return);
        } else if (auto* query = qobject_cast<QInputDialog*>(modal)) {
            QLineEdit* name = query->findChild<QLineEdit*>();
            if (names++ == 1)
                askedAgainWith = name->text();
            UserKey(name, Qt::Key_A, Qt::ControlModifier);
            UserTypeText(name, names == 1 ? czech : QStringLiteral("Profil r"));
            UserKey(name, Qt::Key_Return);
        }
    });
    user.start(5);
    UserClick(form.ProfilSpeichern);
    user.stop();
    SetDialogProvider(script);
    EXPECT_EQ(names, 2);
    EXPECT_TRUE(told.contains(QStringLiteral("\u0159"))) << told.toStdString();
    EXPECT_EQ(askedAgainWith, czech);
    ASSERT_EQ(pool.size(), 26u);
    EXPECT_EQ(pool.back()->PoolKey, "Profil r");
}

} // namespace

namespace {

// The keys the user gives the window that holds the dialog: to the control
// with the focus.
void Keys(QWidget* window, std::initializer_list<Qt::Key> keys)
{
    for (const Qt::Key key : keys)
        UserKey(window, key);
}

} // namespace

// Passing through "von" and "bis" with Tab on the way to the buttons
// leaves the profile as it is; a value typed there is taken on leaving.
TEST_F(FarbOptionFormTest, TheRangeFieldsChangeTheProfileOnlyWhenEdited)
{
    LocaleGuard dot(FormatSettings::English());
    SetupPool();
    form.show();
    const std::vector<double> chosen = Thresholds();
    UserClick(form.fromValue);
    Keys(&form, {Qt::Key_Tab, Qt::Key_Tab});
    EXPECT_FALSE(form.fromValue->hasFocus());
    EXPECT_FALSE(form.toValue->hasFocus());
    EXPECT_EQ(Thresholds(), chosen);
    EXPECT_FALSE(form.Changed);
    EXPECT_FALSE(form.ProfilSpeichern->isEnabled());

    // A threshold added stays when the fields are passed.
    dialogs.AnswerInput("45");
    UserClick(form.ButtonNeuerWert);
    UserClick(form.fromValue);
    Keys(&form, {Qt::Key_Tab, Qt::Key_Tab});
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 45, 100}));

    // Typed into "bis", the value is taken when the field is left.
    UserClick(form.toValue);
    UserKey(form.toValue, Qt::Key_A, Qt::ControlModifier);
    UserType(form.toValue, "50");
    UserKey(form.toValue, Qt::Key_Tab);
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 25, 50}));

    // Cancelling an untouched profile asks nothing.
    SetupPool();
    const size_t asked = dialogs.Asked().size();
    UserClick(form.fromValue);
    Keys(&form, {Qt::Key_Tab, Qt::Key_Tab});
    UserClick(form.Abbrechen);
    EXPECT_EQ(dialogs.Asked().size(), asked);
    EXPECT_FALSE(form.isVisible());
}

// "Autoskalieren" of a field whose values span more than a scroll bar's
// whole numbers: the detail range is the whole range and the thresholds
// cover it evenly.
TEST_F(FarbOptionFormTest, AutoscaleOfAWideRangeSpreadsTheThresholdsOverIt)
{
    LocaleGuard dot(FormatSettings::English());
    const struct {
        double min, max;
        const char *centre, *size;
    } fields[] = {{0, 9.5e9, "4750000000", "+/- 4750000000"}, {-3e7, 50, "-14999975.0", "+/- 15000025.0"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.max);
        profile = ProfileOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        ASSERT_EQ(profile.Count, 18u);
        SetupTemporary(f.min, f.max);
        form.show();
        UserClick(form.MesswertButton);
        EXPECT_EQ(GetCaption(form.BereichsmitteValue), f.centre);
        EXPECT_EQ(GetCaption(form.BereichsgroesseValue), f.size);
        const std::vector<double> t = Thresholds();
        ASSERT_EQ(t.size(), 17u);
        const double step = (f.max - f.min) / 16;
        for (size_t k = 0; k < t.size(); ++k)
            EXPECT_NEAR(t[k], f.min + static_cast<double>(k) * step, 0.01) << "t[" << k + 1 << "]";
        // The map colours by them: one band per step.
        EXPECT_EQ(profile.FindLevel(f.min + 1.5 * step), 2);
        EXPECT_EQ(profile.FindLevel(f.max - 0.5 * step), 16);
        form.hide();
    }
}

// "Autoskalieren", then "temp. Übernehmen", on a field whose values reach
// the ends of the range of reals: the thresholds stay finite and in order,
// and the copy through the profile's text reads back.
TEST_F(FarbOptionFormTest, AutoscaleAndTryOfAFieldAtTheEndsOfTheRange)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (const EndRange r : EndRanges()) {
            SCOPED_TRACE(testing::Message() << r.Low << " .. " << r.High);
            profile = ProfileOf({0, 1, 2, 3, 4, 5, 6, 7});
            SetupTemporary(r.Low, r.High);
            form.show();
            {
                HangGuard hang("Autoskalieren and temp. \xDC" "bernehmen");
                UserClick(form.MesswertButton);
                ASSERT_TRUE(form.Button_tempAnwenden->isEnabled());
                UserClick(form.Button_tempAnwenden);
            }
            const std::vector<double> t = Thresholds();
            ASSERT_EQ(t.size(), 8u);
            for (size_t k = 0; k < t.size(); ++k) {
                ASSERT_TRUE(std::isfinite(t[k])) << k;
                if (k > 0) {
                    EXPECT_LE(t[k - 1], t[k]) << k;
                }
            }
            form.hide();
        }
    }
}

// "Autoskalieren" on a field of -1.7976931348623157e308 to
// 1.7976931348623157e308, under either separator: the bar's threshold
// labels keep a font whose digits read, the detail range's texts are
// whole, and the "von" and "bis" fields show their numbers from the start.
TEST_F(FarbOptionFormTest, AutoscaleOverTheWholeRangeKeepsEveryCaptionReadable)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        profile = ProfileOf({0, 1, 2, 3, 4, 5, 6, 7});
        SetupTemporary(-kLargest, kLargest);
        form.show();
        UserClick(form.MesswertButton);
        const std::vector<int> lines = DarkTextLineHeights(form.ImageFarben, 0, 48);
        EXPECT_EQ(static_cast<int>(lines.size()), form.LastIndex()) << "one label per threshold";
        for (const int height : lines)
            EXPECT_GE(height, kReadableDigitHeight);
        for (QLabel* value : {form.BereichsgroesseValue, form.BereichsmitteValue})
            EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->width())
                << value->text().toStdString();
        for (QLineEdit* edit : {form.fromValue, form.toValue}) {
            EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString() << " shows its text's end";
            double back = 0;
            EXPECT_TRUE(TryStrToFloat(GetText(edit), back) && std::fabs(back) == kLargest) << GetText(edit);
        }
        form.hide();
    }
}

namespace {

// Tab (or Shift+Tab) until control has the dialog's focus; false when it
// never gets it.
bool TabTo(QWidget* dialog, QWidget* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int i = 0; i < 40 && dialog->focusWidget() != control; ++i)
        UserKey(dialog, Qt::Key_Tab, modifiers);
    return dialog->focusWidget() == control;
}

} // namespace

// A command that greys out its own button leaves the focus where a second
// press does nothing unasked: no intermediate values after "l\xF6schen", no
// cancel after a trial.
TEST_F(FarbOptionFormTest, ASecondSpaceAfterACommandDoesNothingUnasked)
{
    profile = ProfileOf({0, 10, 20, 30});
    SetupTemporary(0, 0);
    form.show();
    ASSERT_TRUE(TabTo(&form, form.ImageFarben));
    Keys(&form, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space});
    ASSERT_TRUE(TabTo(&form, form.ButtonWertLoeschen));
    UserKey(&form, Qt::Key_Space);
    ASSERT_EQ(Thresholds(), (std::vector<double>{0, 20, 30}));
    UserKey(&form, Qt::Key_Space);
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 20, 30}));
    EXPECT_EQ(profile.Entries.size(), 4u);

    ASSERT_TRUE(form.Button_tempAnwenden->isEnabled());
    ASSERT_TRUE(TabTo(&form, form.Button_tempAnwenden));
    calls.clear();
    UserKey(&form, Qt::Key_Space);
    ASSERT_FALSE(calls.empty()) << "the trial ran";
    const std::vector<int> tried = calls;
    UserKey(&form, Qt::Key_Space);
    EXPECT_TRUE(form.isVisible()) << "not cancelled";
    EXPECT_EQ(calls, tried);
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 20, 30}));
}

// The colour bar by keys: Tab reaches it, the arrows move its cursor over
// the entries and columns, Space acts as a click there.
TEST_F(FarbOptionFormTest, TheColourBarWorksByKeys)
{
    profile = ProfileOf({0, 10, 20, 30});
    SetupTemporary(0, 0);
    form.show();
    ASSERT_TRUE(TabTo(&form, form.ImageFarben));
    // From the top entry down to threshold 10, marked for deletion.
    Keys(&form, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space});
    EXPECT_EQ(form.SelectedEntry, 2);
    EXPECT_FALSE(form.Panel_markierung->isHidden());
    ASSERT_TRUE(TabTo(&form, form.ButtonWertLoeschen));
    UserKey(&form, Qt::Key_Space);
    EXPECT_EQ(Thresholds(), (std::vector<double>{0, 20, 30}));

    // Its colour: the column of the colour boxes, Space opens the choice.
    ASSERT_TRUE(TabTo(&form, form.ImageFarben, Qt::ShiftModifier));
    dialogs.AnswerColour(0x123456);
    Keys(&form, {Qt::Key_Right, Qt::Key_Space});
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Colour);
    EXPECT_EQ(profile.Entries[2].Colour, 0x123456);

    // The arrows: the nearer one moves to the entry (the upper one when
    // both are as near).
    Keys(&form, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Space});
    EXPECT_EQ(form.FirstMarker, 1);
    EXPECT_EQ(form.LastMarker, 3);
    Keys(&form, {Qt::Key_Home, Qt::Key_Down, Qt::Key_Space});
    EXPECT_EQ(form.FirstMarker, 1);
    EXPECT_EQ(form.LastMarker, 2);
    EXPECT_EQ(form.ImageFarben, form.focusWidget());

    // The bars of the detail range take the keys too, left and page down
    // towards smaller values; the thresholds follow.
    ASSERT_TRUE(TabTo(&form, form.Bereichsgroesse));
    UserKey(&form, Qt::Key_Left);
    EXPECT_EQ(form.Detail.SizePosition, 2999);
    ASSERT_TRUE(TabTo(&form, form.Bereichsmitte));
    UserKey(&form, Qt::Key_PageUp);
    EXPECT_EQ(form.Detail.CentrePosition, 1510);
    EXPECT_EQ(form.Detail.SizePosition, 2980);
    EXPECT_DOUBLE_EQ(profile.Entries[2].Threshold, 15.1);

    // The pool list: Space takes the line the list's cursor stands on as it
    // gets the focus (no arrow moved it), after the question about the
    // changes made.
    calls.clear();
    dialogs.AnswerButton(MsgAnswer::Yes);
    ASSERT_TRUE(TabTo(&form, form.FarbProfilListBox, Qt::ShiftModifier));
    UserKey(&form, Qt::Key_Space);
    EXPECT_EQ(dialogs.Last().Text, GetText(823));
    EXPECT_EQ(profile.PoolKey, "pool0");
    EXPECT_EQ(calls, std::vector<int>{2});
}
