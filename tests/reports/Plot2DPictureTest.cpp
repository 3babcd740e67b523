// The 2D plot's picture dialog: its check boxes, buttons and outputs, and
// the picture drawn afresh with cells without values white.
#include "data/FarbProfil.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/WidgetText.h"
#include "reports/Plot2DPicture.h"
#include "views/Messfeld2DPlot.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <set>

namespace {

// Runs the 2D plot's picture export against a real control box, with a script answering the
// message dialogs. SetUp draws a field into a label and puts the plot, its fields and the options
// into input, which a test may change before it exports. ExportAnswered plays the user while the
// export waits for the box; the result is then read from the clipboard, or from a file when target
// named a folder. The last two tests go past the box and check the pixels DrawPlot2DPicture
// returns.
class Plot2DPicture : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        SetDialogProvider(&script);
        ASSERT_TRUE(CreateControlBox());
        box = ControlBox;
        MakeField(current);
        MakeField(result, 10);
        MakeField(other, 20);
        // This is the plot's original size, which the caption of the fifth check box and the
        // unscaled pictures must show.
        image.resize(200, 150);
        plot = std::make_unique<CMessfeld2DPlot>(nullptr, &sheet, &image, &current);
        plot->Draw(3);
        input.Plot = plot.get();
        input.CurrentField = &current;
        input.ResultField = &result;
        input.Options.Grid = true;
        input.Options.Rulers = true;
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The plot draws into image, so it goes while the widgets still exist. ControlBox is
        // cleared after the delete, or it would go on pointing to the deleted box.
        plot.reset();
        delete box;
        ControlBox = nullptr;
        SetDialogProvider(nullptr);
    }

    // Runs the export while the box, once shown, is handled by act (which
    // reads the box and clicks a button).
    bool ExportAnswered(const std::function<void(TControlBox&)>& act, std::string& target, bool withSource = true)
    {
        // The export doesn't return while the box waits for an answer, so the timer has to run
        // beforehand and reach the box from the event loop inside that call.
        QTimer answer;
        answer.setInterval(1);
        bool acted = false;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // A ResultCode of 0 is taken as not answered yet. acted is set before act runs, so a
            // timeout that arrives while a click is being handled can't answer a second time.
            if (!acted && box->isVisible() && box->ResultCode == 0) {
                acted = true;
                act(*box);
            }
        });
        answer.start();
        return Plot2DPictureToTarget(input, withSource, target);
    }

    DialogScript script;
    TControlBox* box = nullptr;
    CMessfeld current, result, other;
    QWidget sheet;
    // Declared after sheet and so destroyed before it: the label leaves its parent in time, and
    // sheet never tries to delete a member.
    QLabel image{&sheet};
    std::unique_ptr<CMessfeld2DPlot> plot;
    Plot2DPictureInput input;
};

TEST_F(Plot2DPicture, TheBoxesStartFromTheSettingsAndChooseTheSize)
{
    // An empty target sends the picture to the clipboard; a folder makes the export write a
    // numbered file there and put the file's path into target.
    std::string target;
    std::vector<bool> checked;
    std::vector<std::string> captions;
    ASSERT_TRUE(ExportAnswered(
        [&](TControlBox& b) {
            // The starting states are noted before the clicks below change them, and are compared
            // once the export has returned.
            for (QCheckBox* c : b.CheckBoxes) {
                checked.push_back(c->isChecked());
                captions.push_back(GetText(c));
            }
            b.CheckBoxes[0]->click(); // grid off
            b.CheckBoxes[3]->click(); // values on
            b.CheckBoxes[5]->click(); // VGA: the original goes off
            EXPECT_FALSE(b.CheckBoxes[4]->isChecked());
            EXPECT_TRUE(b.Button_Middle->isVisible());
            b.Button_Left->click();
        },
        target));
    // Boxes 0 and 1 are on through Options.Grid and Options.Rulers, box 4 because the original
    // size is the starting choice.
    EXPECT_EQ(checked, (std::vector<bool>{true, true, false, false, true, false, false, false}));
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(captions[0], "show grid");
    EXPECT_EQ(captions[4], "Original (200x150");
    EXPECT_EQ(captions[7], "SXGA (1280x1024)");
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(640, 480));

    // Into a file with the original size.
    TempDir dir;
    target = dir.Path();
    // No check box is clicked this time. The VGA choice of the first run must not carry over, so
    // the file has 200x150 pixels.
    ASSERT_TRUE(ExportAnswered([](TControlBox& b) { b.Button_Left->click(); }, target));
    EXPECT_EQ(target, dir / "Export2DPlot0001.bmp");
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(target), "BMP"));
    EXPECT_EQ(saved.size(), QSize(200, 150));
}

TEST_F(Plot2DPicture, ButtonsByShownFieldPropertiesAndCancel)
{
    std::string target;
    ASSERT_TRUE(ExportAnswered([](TControlBox& b) { b.Button_Middle->click(); }, target));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("name:\twall\r\n"));
    // A field without a date says so.
    current.Date = MF_NO_VALUE;
    ASSERT_TRUE(ExportAnswered([](TControlBox& b) { b.Button_Middle->click(); }, target));
    // The clipboard holds Unicode, GetText bytes of the ANSI code page; the text is converted back
    // so that letters outside ASCII compare equal.
    const std::string properties = QStringToAnsi(QGuiApplication::clipboard()->text());
    EXPECT_NE(properties.find("\r\n" + GetText(5004) + ":\t" + GetText(5039) + "\r\n"), std::string::npos)
        << properties;
    EXPECT_TRUE(script.Asked().empty());

    TempDir dir;
    target = dir.Path();
    ASSERT_TRUE(ExportAnswered([](TControlBox& b) { b.Button_Middle->click(); }, target));
    EXPECT_EQ(target, dir / "ExportSignature0001.txt");

    // With an empty target any output would land on the clipboard, so clearing both lets the empty
    // text prove that cancelling wrote nothing there.
    target.clear();
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ExportAnswered([](TControlBox& b) { b.Button_Right->click(); }, target));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    // The result field shown: two buttons, the second cancels.
    plot->Messfeld = &result;
    // Starts as true so that the check below fails unless the handler has really seen the button
    // hidden.
    bool middle = true;
    EXPECT_FALSE(ExportAnswered(
        [&](TControlBox& b) {
            middle = b.Button_Middle->isVisible();
            b.Button_Right->click();
        },
        target));
    EXPECT_FALSE(middle);
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(Plot2DPicture, EveryCaptionOfTheBoxReadsWholeInBothLanguages)
{
    for (int language : {CTexts::German, CTexts::English}) {
        SCOPED_TRACE(language);
        // The box takes its own texts when it is made, as at start-up.
        delete box;
        ControlBox = nullptr;
        texts_.Language = language;
        ASSERT_TRUE(CreateControlBox());
        // The fixture's pointer must follow the new box: ExportAnswered watches it and TearDown
        // deletes it.
        box = ControlBox;
        std::vector<std::string> cut;
        std::string middle;
        std::string target;
        EXPECT_FALSE(ExportAnswered(
            [&](TControlBox& b) {
                // Measured while the box is on screen; a failure then prints the captions that
                // were cut. The right button cancels, so no picture is made.
                cut = CutTexts(&b);
                middle = GetText(b.Button_Middle);
                b.Button_Right->click();
            },
            target));
        EXPECT_EQ(middle, GetText(5593));
        EXPECT_EQ(cut, std::vector<std::string>());
    }
}

TEST_F(Plot2DPicture, AnotherFieldShownIsCopiedAsItIsAndNoPlotIsSaid)
{
    plot->Messfeld = &other;
    std::string target;
    // Called without ExportAnswered, as no box may appear for a field that is neither the current
    // nor the result field.
    ASSERT_TRUE(Plot2DPictureToTarget(input, true, target));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(200, 150));
    EXPECT_FALSE(box->isVisible());

    input.Plot = nullptr;
    EXPECT_FALSE(Plot2DPictureToTarget(input, true, target));
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].Text, "The view has to be recreated by selecting a measurement array!");
}

TEST_F(Plot2DPicture, CellsWithoutValuesAreWhiteTheLowestBandKeepsItsColourAndTheProfileIsRestored)
{
    CFarbProfil profile;
    // Colours keep red in the lowest byte: 0x0000FF is red, 0xFF0000 blue.
    profile.SetEntryColor(0, 0x0000FF); // red below the first threshold
    profile.InsertThreshold(100, 0xFF0000);
    profile.BackgroundColour = 0x808080; // the page's grey, as the 2D page sets it
    // Columns 0 and 1 hold values below 100, columns 2 and 3 none.
    CMessfeld field;
    field.Init(0, 4, 3, 1, nullptr, false);
    for (int c = 0; c < 4; ++c) {
        field.XRuler[c] = c * 100;
        for (int r = 0; r < 3; ++r) {
            field.YRuler[r] = r * 100;
            field.Values[c][r] = c < 2 ? 5 : MF_NO_VALUE;
        }
    }
    field.SelectLayer(field.CurrentLayerIndex);
    // 3 | 4 | 8 is also what Plot2DExportFlags gives when no box is checked.
    const QImage picture = DrawPlot2DPicture(field, 3 | 4 | 8, QSize(120, 90), profile, nullptr);
    ASSERT_EQ(picture.size(), QSize(120, 90));
    bool red = false, grey = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Every pixel is looked at, so the test needs no knowledge of where the cells lie. One
            // grey pixel is enough to show that the profile's background got into the picture.
            red = red || QColor(picture.pixel(x, y)) == QColor(Qt::red);
            grey = grey || QColor(picture.pixel(x, y)) == QColor(0x80, 0x80, 0x80);
        }
    EXPECT_TRUE(red) << "the band below the first threshold";
    EXPECT_FALSE(grey) << "cells without values";
    // The profile is passed in to be drawn with, and the caller must find its lowest colour and
    // its background as they were.
    EXPECT_EQ(profile.GetEntry(0).Colour, 0x0000FF);
    EXPECT_EQ(profile.BackgroundColour, 0x808080);
}

// The picture is drawn a band of rows at a time, with the values at the
// points or without: it is the picture the map draws in one piece, value
// texts and all, wherever a band's edge cuts through a stripe of texts (and
// no band draws a map of its own squeezed into its rows).
TEST_F(Plot2DPicture, AMapDrawnInBandsIsTheMapDrawnWholeWithAndWithoutItsValues)
{
    CFarbProfil profile;
    profile.InsertThreshold(100, 0xFF0000);
    profile.InsertThreshold(300, 0x00FF00);
    CMessfeld field;
    const int columns = 12, rows = 160;
    field.Init(0, columns, rows, 1, nullptr, false);
    for (int c = 0; c < columns; ++c)
        field.XRuler[c] = c * 100;
    for (int r = 0; r < rows; ++r)
        field.YRuler[r] = r * 20;
    // Values run from 0 to below 500 and so reach all three colour bands, with quarters for the
    // texts: column 3, row 5 gives 111 + 55 + 0.25 = 166.25, between the thresholds.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            field.Values[c][r] = (c * 37 + r * 11) % 500 + 0.25 * (r % 4);
    field.SelectLayer(field.CurrentLayerIndex);
    const QSize size(300, 900);
    for (const int flags : {3 | 4 | 8, 3 | 4 | 8 | kPlotValues}) {
        SCOPED_TRACE(flags);
        const QImage banded = DrawPlot2DPicture(field, flags, size, profile, nullptr);

        QImage whole(size, QImage::Format_RGB32);
        whole.fill(Qt::white);
        // The reference is drawn on white like the exported picture. The page's colour is put back
        // afterwards, so the second pass starts from the same profile.
        const int page = profile.BackgroundColour;
        profile.BackgroundColour = CFarbProfil::White;
        {
            // The inner block ends the painter before the pixels of whole are read, and destroys
            // the plot before the painter it draws with.
            QPainter painter(&whole);
            painter.setBrush(Qt::white);
            CMessfeld2DPlot plot(nullptr, &painter, &field);
            plot.Draw(flags, nullptr, &profile);
        }
        profile.BackgroundColour = page;
        ASSERT_EQ(banded.size(), whole.size());
        // Differences are counted, so a failure reports one number and not a message for each of
        // 270000 pixels.
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += banded.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
        // With its values the picture holds more than the bands' colours.
        std::set<QRgb> colours;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                colours.insert(banded.pixel(x, y));
        // Two blank pictures would also be equal. More than 2 colours shows that the three bands
        // were drawn, more than 6 that the texts added shades of their own.
        EXPECT_GT(colours.size(), flags & kPlotValues ? 6u : 2u);
    }
}

} // namespace
