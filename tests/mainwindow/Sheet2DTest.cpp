// The main window's 2D sheet as the user drives it: the export button, the
// colour button and the legend with the colour profile editor, and the
// captions of the views' buttons in both languages.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitUntil.h"

#include "app/Optionen.h"
#include "app/Texts.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "mainwindow/PageControls.h"
#include "platform/Cp1252.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "views/FarbOptionForm.h"
#include "views/IsoBandPainter.h"
#include "views/Messfeld2DPlot.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class Sheet2D : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
        // The first paint arms the deferred view rebuild; on a busy machine
        // it would fire during the test and close the mode the user chose,
        // which in real use it never does that late.
        for (int i = 0; i < 50 && form->LateRefeshTimer->isActive(); ++i) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Application->CreateForm(FarbOptionForm);
        FarbOptionForm->ScreenHeight = 1024;
        field.Init(MF_TYPE_2D, 3, 2, 1, nullptr, false);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                field.Values[c][r] = 10 + 10 * (c * 2 + r); // 10 .. 60
        field.SelectLayer(field.CurrentLayerIndex);
        field.SetDimensions(300, 400, 0, 0);
        unsigned code = 0;
        field.Consistent = field.CheckConsistency(code);
    }
    void TearDown() override
    {
        form->Workspace.SetCurrentFieldNode(nullptr);
        form->Workspace.SetCurrentMessfeld(nullptr);
        MainWindowTest::TearDown();
    }
    // The field open in the tree and drawn on the 2D sheet with the report menu.
    void OpenField()
    {
        form->Workspace.SetCurrentMessfeld(&field);
        form->Workspace.SetCurrentFieldNode(&node);
        ASSERT_TRUE(form->Refresh2DPlot(0));
        ASSERT_NE(form->Plot2D, nullptr);
    }
    // While the editor shows modally: whether it does, then the user's action.
    void WhileShown(std::function<void(TFarbOptionForm&)> action)
    {
        shownModal = false;
        QTimer::singleShot(0, FarbOptionForm, [this, action] {
            shownModal = FarbOptionForm->isVisible() && FarbOptionForm->isModal();
            caption = GetCaption(FarbOptionForm);
            action(*FarbOptionForm);
        });
    }
    void ClickLegend()
    {
        QLabel* legend = form->Views->ImageFarbprofil;
        const QPoint at(5, 5);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), legend->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(legend, &event);
        }
    }

    TMainForm* form = nullptr;
    CMessfeld field;
    QTreeWidgetItem node;
    bool shownModal = false;
    std::string caption;
};

TEST_F(Sheet2D, TheExportButtonOpensTheReportMenuUnderIt)
{
    QPushButton* button = form->Views->Button_2DPlot_Export;
    QMenu* menu = form->Menu_AddReportElement;
    form->Button_2DPlot_ExportClick(button); // no plot: nothing
    EXPECT_FALSE(menu->isVisible());

    OpenField();
    ASSERT_TRUE(button->isEnabled());
    form->ReportSourceControl.Clear();
    button->click();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_EQ(form->ReportSourceControl.Control(), form->Views->SingleImage);
    menu->hide();

    // A plot without the report menu (the analysis view) hands nothing over.
    ASSERT_TRUE(form->Refresh2DPlot(2));
    form->ReportSourceControl.Clear();
    form->Button_2DPlot_ExportClick(button);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(form->ReportSourceControl.Control(), nullptr);
}

// The map's box, where Tab stops on the 2D sheet, opens the report menu by
// the menu key and by Shift+F10 over the map's part in sight, as the right
// button does on the map.
TEST_F(Sheet2D, TheMapOpensTheReportMenuByTheMenuKey)
{
    form->Workspace.SetCurrentMessfeld(&field);
    form->Workspace.SetCurrentFieldNode(&node);
    UserClick(form->ModeButton_Report);
    ClickTabOf(form->Views->Page2DPlot);
    ASSERT_TRUE(WaitUntil([&] { return !form->LateRefeshTimer->isActive(); }));
    ASSERT_NE(form->Plot2D, nullptr);
    QMenu* menu = form->Menu_AddReportElement;
    QScrollArea* box = form->Views->BigImageScrollBox;
    ASSERT_TRUE(box->isVisible());
    UserClick(form->Views->Button_Close_2DPlot->parentWidget(), QPoint(1, 1));
    for (int i = 0; i < 80 && QApplication::focusWidget() != box; ++i)
        UserKey(form, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box) << "Tab never reached the map";
    const QRect shown(box->mapToGlobal(QPoint(0, 0)), box->size());
    for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        form->ReportSourceControl.Clear();
        UserKey(box, modifiers == Qt::NoModifier ? Qt::Key_Menu : Qt::Key_F10, modifiers);
        ASSERT_TRUE(menu->isVisible()) << "modifiers " << modifiers;
        EXPECT_TRUE(shown.contains(menu->pos())) << "opens over the map";
        EXPECT_EQ(form->ReportSourceControl.Control(), form->Views->SingleImage);
        UserKey(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST_F(Sheet2D, TheColourButtonTriesTheDrawingProfileOnTheOpenFieldAndAnimatesIt)
{
    OpenField();
    ASSERT_TRUE(form->Refresh2DPlot(3));
    bool startedAndTicked = false;
    bool redrawn = false;
    WhileShown([&](TFarbOptionForm& editor) {
        // The animation: ticked, started, one tick of its timer.
        editor.CB_animate->click();
        EXPECT_EQ(GetTag(editor.Button_tempAnwenden), 837);
        editor.Button_tempAnwenden->click();
        startedAndTicked = editor.AnimateTimer->isActive();
        editor.AnimateTimerTimer();
        startedAndTicked = startedAndTicked && editor.AnimateTimer->isActive();
        // Each step redraws the map with the moved thresholds.
        redrawn = form->LastPlotMode() == 0;
        editor.Button_tempAnwenden->click(); // "Stop"
        EXPECT_FALSE(editor.AnimateTimer->isActive());
        editor.Abbrechen->click();
    });
    form->Views->Button_2DFarbprofil->click();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(caption, Optionen->GetText(800) + Optionen->GetText(835));
    EXPECT_EQ(FarbOptionForm->Setup(), TFarbOptionForm::SetupKind::Temporary);
    EXPECT_EQ(FarbOptionForm->Profile, CurrentDrawProfile);
    EXPECT_EQ(FarbOptionForm->MinValue, 10.0);
    EXPECT_EQ(FarbOptionForm->MaxValue, 60.0);
    EXPECT_TRUE(startedAndTicked);
    EXPECT_TRUE(redrawn);
    EXPECT_FALSE(FarbOptionForm->AnimateTimer->isActive());

    // The legend opens the same editor.
    FarbOptionForm->Profile = nullptr;
    WhileShown([](TFarbOptionForm& editor) { editor.Abbrechen->click(); });
    ASSERT_FALSE(form->Views->ImageFarbprofil->isHidden());
    ClickLegend();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(FarbOptionForm->Setup(), TFarbOptionForm::SetupKind::Temporary);
    EXPECT_EQ(FarbOptionForm->Profile, CurrentDrawProfile);
}

// The drawing profile with thresholds of thirty digits, as one spread over
// values of -1e30 to 1e30 has: the legend beside the map writes them in a
// form that keeps clear of its colour boxes.
TEST_F(Sheet2D, TheLegendOfThresholdsOfThirtyDigitsKeepsItsLabelsBesideTheBoxes)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            field.Values[c][r] = (c + r) % 2 ? 1e30 : -1e30;
    field.SelectLayer(field.CurrentLayerIndex);
    Optionen->ActiveColorProfile->FromText("255 -1E30 65280 -5E29 16711680 0 65535 5E29 16776960 1E30 16711935 ");
    // The map of the open field in the report mode.
    UserClick(form->ModeButton_Report);
    ASSERT_EQ(form->Mode, 3);
    SetActiveSheet(form->Views->Page2DPlot);
    OpenField();
    ASSERT_TRUE(form->Refresh2DPlot(3));
    ASSERT_EQ(CurrentDrawProfile->Entries.size(), 6u);

    QLabel* legend = form->Views->ImageFarbprofil;
    ASSERT_TRUE(legend->isVisible());
    const QImage shown = legend->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The boxes fill the right edge; just left of them only the page's
    // colour and the grey lines at the band boundaries, no letter.
    const QRgb box = shown.pixel(shown.width() - 1, shown.height() - 2);
    int boxLeft = shown.width() - 1;
    while (boxLeft > 0 && shown.pixel(boxLeft - 1, shown.height() - 2) == box)
        --boxLeft;
    ASSERT_GT(boxLeft, shown.width() / 2);
    const QColor page = legend->window()->palette().color(QPalette::Window);
    int letters = 0;
    for (int x = boxLeft - 3; x < boxLeft; ++x)
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb at = shown.pixel(x, y);
            letters += at != page.rgb() && at != QColor(Qt::gray).rgb();
        }
    EXPECT_EQ(letters, 0);
}

// A field of -1.7976931348623157e308 and 1.7976931348623157e308 in the
// analysis mode: "Autoskalieren" and "temp. \xDCbernehmen" from the legend,
// in either language, leave a legend whose threshold labels keep a font
// that reads.
TEST_F(Sheet2D, TheLegendOfAFieldOverTheWholeRangeReadsInBothLanguages)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            field.Values[c][r] = (c + r) % 2 ? DBL_MAX : -DBL_MAX;
    field.SelectLayer(field.CurrentLayerIndex);
    const std::string profile = "255 10 65280 20 16711680 30 65535 40 16776960 50 16711935 ";
    for (int language : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        UserClick(form->ModeButton_Analyse);
        ASSERT_EQ(form->Mode, 2);
        SetActiveSheet(form->Views->Page2DPlot);
        OpenField();
        // The view rebuild the mode's change armed has drawn the field with
        // its own profile before the user turns to the legend.
        ASSERT_TRUE(WaitUntil([&] { return !form->LateRefeshTimer->isActive(); }));
        Optionen->ActiveColorProfile->FromText(profile);
        QLabel* legend = form->Views->ImageFarbprofil;
        ASSERT_TRUE(legend->isVisible());
        std::vector<int> lines;
        std::vector<double> thresholds;
        WhileShown([&](TFarbOptionForm& editor) {
            UserClick(editor.MesswertButton);
            UserClick(editor.Button_tempAnwenden);
            for (const CFarbProfilEintrag& entry : editor.Profile->Entries)
                thresholds.push_back(entry.Threshold);
            lines = DarkTextLineHeights(legend, 0, legend->width() / 2);
            UserClick(editor.Abbrechen);
        });
        ClickLegend();
        ASSERT_TRUE(shownModal);
        ASSERT_GT(thresholds.back(), 1e307) << language;
        EXPECT_EQ(lines.size() + 1, thresholds.size()) << language << ": one label per threshold";
        for (const int height : lines)
            EXPECT_GE(height, kReadableDigitHeight) << language;
    }
}

TEST_F(Sheet2D, TheColourEditorKeepsItsButtonsOnTheScreenAlsoWhenItsBarGrows)
{
    // The screen the platform has, not the height the other tests fit the bar to.
    FarbOptionForm->ScreenHeight = 0;
    std::vector<bool> onScreen;
    bool closed = false;
    // Closing asks whether the changes may go: yes.
    dialogs_.AnswerButton(MsgAnswer::Yes);
    WhileShown([&](TFarbOptionForm& editor) {
        auto reachable = [&editor] {
            const QRect button(editor.Abbrechen->mapToGlobal(QPoint(0, 0)), editor.Abbrechen->size());
            return editor.screen()->availableGeometry().contains(button);
        };
        onScreen.push_back(reachable());
        // Intermediate values, twice: four times the rows.
        UserClick(editor.Zwischenwerte);
        UserClick(editor.Zwischenwerte);
        onScreen.push_back(reachable());
        UserClick(editor.Abbrechen);
        closed = !editor.isVisible();
        if (editor.isVisible())
            editor.done(0);
    });
    form->SubMenu_Farbskala->trigger();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(FarbOptionForm->Setup(), TFarbOptionForm::SetupKind::Pool);
    ASSERT_EQ(onScreen.size(), 2u);
    EXPECT_TRUE(onScreen[0]);
    EXPECT_TRUE(onScreen[1]);
    EXPECT_TRUE(closed);
}

TEST_F(Sheet2D, AnAnimatedProfilePutIntoThePoolIsThereAtTheNextStart)
{
    // The map of the open field in the report mode.
    UserClick(form->ModeButton_Report);
    ASSERT_EQ(form->Mode, 3);
    SetActiveSheet(form->Views->Page2DPlot);
    OpenField();
    ASSERT_TRUE(form->Refresh2DPlot(3));
    ASSERT_TRUE(form->Views->ImageFarbprofil->isVisible());
    ASSERT_EQ(ReadSettings().find("animated_color"), std::string::npos);
    bool saved = false;
    WhileShown([&](TFarbOptionForm& editor) {
        // Animate, start, stop, then "temporär ->Pool" and close.
        UserClick(editor.CB_animate);
        UserClick(editor.Button_tempAnwenden);
        UserClick(editor.Button_tempAnwenden);
        ASSERT_TRUE(editor.ProfilSpeichern->isEnabled());
        UserClick(editor.ProfilSpeichern);
        saved = editor.ProfilSpeichern->isHidden();
        UserClick(editor.Abbrechen);
    });
    UserClick(form->Views->ImageFarbprofil, QPoint(5, 5));
    ASSERT_TRUE(shownModal);
    EXPECT_TRUE(saved);
    // The settings file the next start reads holds the pool's new profile.
    const std::string stored = ReadSettings();
    const auto section = stored.find("[colorprofiles]");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(stored.find("\nanimated_color=", section), std::string::npos) << stored.substr(section);
}

TEST_F(Sheet2D, WithoutAFieldTheLegendEditsThePoolAndWhileRecordingNothing)
{
    WhileShown([](TFarbOptionForm& editor) { editor.Abbrechen->click(); });
    form->Views->ImageFarbprofil->show();
    ClickLegend();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(caption, Optionen->GetText(800) + Optionen->GetText(832));
    EXPECT_EQ(FarbOptionForm->Setup(), TFarbOptionForm::SetupKind::Pool);
    EXPECT_EQ(FarbOptionForm->Profile, CurrentDrawProfile);
    EXPECT_EQ(FarbOptionForm->ActiveIndex, &Optionen->ActiveColorProfileIndex);

    // A field without its tree node is no open field either.
    form->Workspace.SetCurrentMessfeld(&field);
    WhileShown([](TFarbOptionForm& editor) { editor.Abbrechen->click(); });
    form->Views->Button_2DFarbprofil->click();
    EXPECT_EQ(FarbOptionForm->Setup(), TFarbOptionForm::SetupKind::Pool);

    form->Mode = 1;
    FarbOptionForm->Profile = nullptr;
    form->ImageFarbprofilClick();
    EXPECT_EQ(FarbOptionForm->Profile, nullptr);
    form->Mode = 0;
}

// A field four times as wide as it is high, in inches: the map fills the
// picture's width, and the long numbers of its y ruler ("2942.91") and the
// unit are written whole inside the picture (also at a screen scale of 1.5,
// where the case runs again).
TEST_F(Sheet2D, TheRulerNumbersAndTheUnitOfTheMapStandWholeInThePicture)
{
    Optionen->LengthUnit = 254;
    field.Init(MF_TYPE_2D, 13, 5, 1, nullptr, false);
    for (int c = 0; c < 13; ++c)
        for (int r = 0; r < 5; ++r)
            field.Values[c][r] = 10 + 4 * c + r;
    field.SelectLayer(field.CurrentLayerIndex);
    field.SetDimensions(299000, 74750, 0, 0);
    unsigned code = 0;
    field.Consistent = field.CheckConsistency(code);
    ASSERT_TRUE(field.Consistent);
    OpenField();
    const CMessfeld2DPlot& plot = *form->Plot2D;
    const QRect picture(QPoint(0, 0), form->Views->SingleImage->size());
    ASSERT_FALSE(plot.UnitTextRect.isEmpty());
    EXPECT_TRUE(picture.contains(plot.UnitTextRect));
    ASSERT_FALSE(plot.RulerTextRects.empty());
    for (const QRect& number : plot.RulerTextRects)
        EXPECT_TRUE(picture.contains(number)) << number.x() << "," << number.y() << " " << number.width();
}

class ViewButtonTexts : public MainWindowTest {};

TEST_F(ViewButtonTexts, ExportAndColourButtonsRelabelWithTheLanguageAndFit)
{
    TMainForm* form = CreateAndShow();
    const struct {
        QPushButton* button;
        int textId;
    } cases[] = {
        {form->Views->Button_Table_Export, 5121},
        {form->Views->Button_2DPlot_Export, 5700},
        {form->Views->Button_3DPlot_Export, 5215},
        {form->Views->Button_2DFarbprofil, 5701},
    };
    for (int language : {2, 1}) {
        form->SpracheSubMenue_xClick(form->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
        // The 2D sheet of each language for a look by eye.
        if (const char* folder = std::getenv("KELMO_SCREENSHOT_DIR"); folder && *folder) {
            // The recording mode shows the sheet without a field.
            form->SetMode(1);
            SetActiveSheet(form->Views->Page2DPlot);
            Application->ProcessMessages();
            form->Views->Button_2DPlot_Export->setEnabled(true);
            form->grab().save(QString::fromStdString(std::string(folder) + "/Sheet2D"
                                                     + (language == 1 ? "_en" : "_de") + ".png"));
            form->SetMode(0);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button->objectName().toStdString() + ", language " + std::to_string(language));
            EXPECT_EQ(GetTag(c.button), c.textId);
            EXPECT_EQ(GetCaption(c.button), Optionen->GetText(c.textId));
            ASSERT_FALSE(c.button->text().isEmpty());
            // Shown whole: "&&" shows as one ampersand.
            QString shown = c.button->text();
            shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
            EXPECT_LE(c.button->fontMetrics().horizontalAdvance(shown) + 8, c.button->width());
        }
    }
    EXPECT_EQ(GetCaption(form->Views->Button_2DPlot_Export), "export && print");
}

} // namespace
