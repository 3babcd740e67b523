// The edge page and the layer-transformation page of the format dialog: how
// they drive the edge and transformation functions, their confirmation,
// selections, range rules, the curve's table and chart, and applying.
#include "tests/data/EdgeFieldFixture.h"
#include "tests/views/FormatDialogTestSupport.h"

#include "views/FormatMessfeldForm.h"

#include "data/LayerTransformMap.h"

#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Numbers.h"
#include "platform/Clock.h"
#include "platform/DialogScript.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <deque>
#include <limits>

namespace {

// One layer of four columns and one row with the given values.
void TransformField(CMessfeld& f, std::vector<double> values)
{
    Make2D(f, static_cast<int>(values.size()), 1, [&](int c, int) { return values[static_cast<size_t>(c)]; });
    f.YRuler = {0};
    f.SelectLayer(f.CurrentLayerIndex);
    f.Width = (static_cast<int>(values.size()) - 1) * 100;
    f.Height = 0;
    f.XOffset = f.YOffset = 0;
    f.Version = 322;
    f.Name = "Schicht";
}

class LayerPagesDialog : public FormatDialogTest {
protected:
    TFormatMessfeldForm& OpenOn(CMessfeld& f, QWidget* TFormatMessfeldForm::*page)
    {
        OpenFormatMessfeldForm(nullptr, &f, [this](int flags) {
            saved.push_back(flags);
            return true;
        }, 1);
        TFormatMessfeldForm& d = *FormatMessfeldForm;
        d.WaitForPrompt = [this] {
            prompts.push_back(GetText(ControlBox->Message));
            return answer;
        };
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        d.FormatPages->setCurrentWidget(d.*page);
        QApplication::processEvents();
        return d;
    }

    // The transformation page on the values 0, 30, 60, 90 (the identity
    // over 0 .. 90) with the given number of inner support points.
    TFormatMessfeldForm& OpenOnLine(CMessfeld& f, int innerPoints)
    {
        TransformField(f, {0, 30, 60, 90});
        TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
        d.HelpPointsCount->setCurrentIndex(innerPoints);
        d.HelpPointsCountChange();
        return d;
    }

    // The dialog opened on its first page, then the transformation page's
    // tab clicked.
    static TFormatMessfeldForm& OpenAndClickTheTransformationTab(CMessfeld& f)
    {
        OpenFormatMessfeldForm(nullptr, &f, [](int) { return true; }, 1);
        TFormatMessfeldForm& d = *FormatMessfeldForm;
        d.show();
        QApplication::processEvents();
        QTabBar* tabs = d.FormatPages->tabBar();
        UserClick(tabs, tabs->tabRect(d.FormatPages->indexOf(d.LayerTransformPage)).center());
        return d;
    }

    static std::string Cell(QTableWidget* t, int col, int row)
    {
        const QTableWidgetItem* item = t->item(row, col);
        return item ? item->text().toStdString() : std::string();
    }
    static void SetCell(QTableWidget* t, int col, int row, const std::string& text)
    {
        t->item(row, col)->setText(QString::fromStdString(text));
    }
    static std::vector<std::string> Column(QTableWidget* t, int col)
    {
        std::vector<std::string> cells;
        for (int r = 1; r < t->rowCount(); ++r)
            cells.push_back(Cell(t, col, r));
        return cells;
    }

    // The transformation page on the values 10 .. 40 of a temperature layer,
    // with the curve doubling them and quantity item 1 chosen for the layer.
    TFormatMessfeldForm& OpenDoublingToAQuantity(CMessfeld& f)
    {
        TransformField(f, {10, 20, 30, 40});
        f.Layers[0]->Quantity = 8;
        TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
        SetText(d.Edit_To, "80");
        d.Edit_ToExit();
        d.ZielMG_CB->setCurrentIndex(1);
        return d;
    }

    // The message of every prompt the dialog showed.
    std::vector<std::string> prompts;
    int answer = 1;
    std::vector<int> saved;
    ScopedDialogScript dialogs;
    LocaleGuard locale{FormatSettings::German()};
};

// Two layers: column 2 has no full point; column 4 holds nothing.
const EdgeFieldLayers kPageLayers = {
    {". 1 . . .", "1 1 . . .", "1 1 1 . .", "1 1 1 1 ."},
    {". 1 . . .", ". 1 . . .", "1 1 . . .", "1 1 1 1 ."},
};

// --- edge page ------------------------------------------------------------------

TEST_F(LayerPagesDialog, EdgeGridsAndTheirLabelFollowTheField)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers, 2);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    EXPECT_EQ(d.StringGridUp->ColCount(), 5);
    EXPECT_EQ(d.StringGridUp->RowCount(), 4); // column 4 walks every row
    EXPECT_EQ(d.StringGridUp->Cell(0, 0), "0");
    EXPECT_EQ(d.StringGridUp->Cell(1, 0), "2");
    EXPECT_EQ(d.StringGridUp->Cell(1, 1), ""); // below the first full point
    EXPECT_EQ(d.StringGridDown->Cell(0, d.StringGridDown->RowCount() - 1), "2");
    EXPECT_EQ(d.EmptyColumnFlags, (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(GetText(d.LabelTabUp), ::GetText(5098)); // rows mirrored: the lower edge is on top
}

// The colour of a grid cell as painted, at its lower right pixel (the text
// stands at the upper left).
QColor EdgePaintedCell(TStringGrid* grid, int col, int row)
{
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    grid->PaintCells(painter);
    painter.end();
    const QRect rect = grid->CellRect(col, row);
    return image.pixelColor(rect.right() - 1, rect.bottom() - 1);
}

TEST_F(LayerPagesDialog, CellsArePaintedGreyAndTheMarkedGapsRed)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    TStringGrid* up = d.StringGridUp;
    d.StringGridUp->SetSelection({0, 0, 0, 0}); // a "0" cell, moving
    EXPECT_EQ(EdgePaintedCell(up, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(EdgePaintedCell(up, 2, 0), QColor(255, 255, 255)); // "0", not selected
    EXPECT_EQ(EdgePaintedCell(up, 0, 1), QColor(128, 128, 128)); // one of two layers
    EXPECT_EQ(EdgePaintedCell(up, 1, 1), QColor(1, 1, 1));       // empty below a full point

    d.RB_ClearEmptyLinesAndRows->click();
    d.StringGridUp->SetSelection({4, 0, 4, 0}); // becomes the whole flagged column
    EXPECT_EQ(up->Selection(), (TGridRect{4, 0, 4, up->RowCount() - 1}));
    EXPECT_EQ(EdgePaintedCell(up, 4, 2), QColor(255, 0, 0));
    d.StringGridUp->SetSelection({3, 0, 3, 0}); // "0" cells of a column not flagged
    EXPECT_EQ(EdgePaintedCell(up, 3, 0), QColor(255, 255, 255));
}

TEST_F(LayerPagesDialog, TheGridsScrollTogether)
{
    std::string row;
    for (int c = 0; c < 300; ++c)
        row += c ? " 1" : "1";
    CMessfeld f;
    BuildEdgeField(f, {{row, row}});
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    d.StringGridUp->SetLeftCol(120);
    ASSERT_EQ(d.StringGridUp->LeftCol(), 120);
    EXPECT_EQ(d.StringGridDown->LeftCol(), 120);
    d.StringGridDown->SetLeftCol(7);
    EXPECT_EQ(d.StringGridUp->LeftCol(), 7);
}

TEST_F(LayerPagesDialog, CancelledConfirmationChangesNothingAndClearsBothSelections)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    const std::vector<std::string> before = EdgeDisplayRows(f, 1);
    answer = 2;
    for (QRadioButton* function : {d.RB_MoveColumnContent, d.RB_ClearEmptyLinesAndRows, d.RB_AddEmptyLinesAndRows}) {
        function->setChecked(true);
        d.StringGridUp->SetSelection({2, 0, 2, 1});
        d.ButtonEdgeCalcClick();
        EXPECT_TRUE(d.StringGridUp->Selection().Empty());
        EXPECT_TRUE(d.StringGridDown->Selection().Empty());
    }
    EXPECT_EQ(EdgeDisplayRows(f, 1), before);
    EXPECT_EQ(f.Columns, 5);
    EXPECT_FALSE(d.EdgeChanged);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0], ::GetText(5099));
    EXPECT_EQ(GetCaption(ControlBox->Button_Left), ::GetText(1003));
    EXPECT_EQ(GetCaption(ControlBox->Button_Right), ::GetText(1004));
}

// A clock whose third sleep presses the prompt box's right button.
class EdgePromptClock : public ManualClock {
public:
    void SleepMs(uint32_t ms) override
    {
        ManualClock::SleepMs(ms);
        sleeps.push_back(ms);
        if (sleeps.size() == 3)
            ControlBox->Button_Right->click();
    }
    std::vector<uint32_t> sleeps;
};

TEST_F(LayerPagesDialog, TheConfirmationIsPolledEvery50Ms)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    d.WaitForPrompt = nullptr;
    EdgePromptClock clock;
    SetClockSource(&clock);
    d.RB_ClearEmptyLinesAndRows->setChecked(true);
    d.ButtonEdgeCalcClick();
    SetClockSource(nullptr);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{50, 50, 50}));
    EXPECT_FALSE(ControlBox->isVisible());
    EXPECT_EQ(GetText(ControlBox->Message), ::GetText(5099));
    EXPECT_EQ(ControlBox->windowTitle().toStdString(), ::GetText(1007));
    EXPECT_EQ(f.Columns, 5); // "Abbrechen": nothing trimmed
}

TEST_F(LayerPagesDialog, MovingUsesTheLowerGridWhenBothAreSelected)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    // A "0" at the top of column 2 would move it up; column 4 below is empty.
    d.StringGridUp->SetSelection({2, 0, 2, 0});
    const int last = d.StringGridDown->RowCount() - 1;
    EXPECT_EQ(d.StringGridDown->Cell(4, last), "0");
    d.StringGridDown->SetSelection({4, last - 1, 4, last});
    ASSERT_FALSE(d.StringGridUp->Selection().Empty());
    d.ButtonEdgeCalcClick();
    // The lower edge was used: column 2 kept its values.
    EXPECT_TRUE(d.EdgeChanged);
    EXPECT_EQ(EdgeDisplayRows(f, 0)[2], "1 1 1 . .");
    EXPECT_EQ(EdgeDisplayRows(f, 0)[3], "1 1 1 1 .");
    EXPECT_TRUE(d.Button_Save->isEnabled());
}

TEST_F(LayerPagesDialog, InsertingWithoutASideStillMarksTheFieldChangedAndRefills)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    d.RB_AddEmptyLinesAndRows->setChecked(true);
    d.CB_AddRowColumnAt->setCurrentIndex(-1);
    d.ButtonEdgeCalcClick();
    EXPECT_EQ(f.Columns, 5);
    EXPECT_TRUE(d.EdgeChanged);
    EXPECT_TRUE(d.Button_Save->isEnabled());

    d.CB_AddRowColumnAt->setCurrentIndex(2); // row at the upper edge
    d.ButtonEdgeCalcClick();
    EXPECT_EQ(f.Rows, 5);
    EXPECT_EQ(f.Values[0].size(), 5u);             // the working matrix is reloaded
    EXPECT_EQ(d.StringGridUp->Cell(0, 0), "0");    // the new empty row, shown at once
    EXPECT_EQ(d.StringGridUp->RowCount(), 5);
}

// The edge functions on a field that shows the same values in all four
// orientations: the line goes to (or goes from) the side the user sees, the
// rulers' positions stay with the shown lines, and the saved field shows the
// same after it is read back.
TEST_F(LayerPagesDialog, EdgeFunctionsWorkOnTheShownSidesInAllFourOrientations)
{
    struct Case {
        const char* name;
        bool insert; // else trim the empty edges
        int side;    // item of CB_AddRowColumnAt
        EdgeFieldLayers layers;
        std::vector<std::string> shown;
        std::vector<int> xRuler, yRuler;
    } cases[] = {
        {"column at right", true, 0, {{"1 2", "3 4"}}, {"1 2 .", "3 4 ."}, {0, 100, 200}, {50, 0}},
        {"column at left", true, 1, {{"1 2", "3 4"}}, {". 1 2", ". 3 4"}, {-100, 0, 100}, {50, 0}},
        {"row at upper", true, 2, {{"1 2", "3 4"}}, {". .", "1 2", "3 4"}, {0, 100}, {100, 50, 0}},
        {"row at down", true, 3, {{"1 2", "3 4"}}, {"1 2", "3 4", ". ."}, {0, 100}, {50, 0, -50}},
        {"empty right column", false, -1, {{"1 2 .", "3 4 ."}}, {"1 2", "3 4"}, {0, 100}, {50, 0}},
        {"empty left column", false, -1, {{". 1 2", ". 3 4"}}, {"1 2", "3 4"}, {100, 200}, {50, 0}},
        {"empty upper row", false, -1, {{". .", "1 2", "3 4"}}, {"1 2", "3 4"}, {0, 100}, {50, 0}},
        {"empty lower row", false, -1, {{"1 2", "3 4", ". ."}}, {"1 2", "3 4"}, {0, 100}, {100, 50}},
    };
    std::deque<CMessfeld> shownFields;
    for (const Case& c : cases) {
        for (unsigned flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE(std::string(c.name) + ", orientation " + std::to_string(flags));
            CMessfeld& f = shownFields.emplace_back();
            BuildEdgeField(f, c.layers, flags);
            TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
            if (c.insert) {
                d.RB_AddEmptyLinesAndRows->setChecked(true);
                d.CB_AddRowColumnAt->setCurrentIndex(c.side);
            } else {
                d.RB_ClearEmptyLinesAndRows->setChecked(true);
            }
            d.ButtonEdgeCalcClick();
            EXPECT_EQ(EdgeDisplayRows(f, 0), c.shown);
            EXPECT_EQ(f.XRuler, c.xRuler);
            EXPECT_EQ(f.YRuler, c.yRuler);

            saved.clear();
            d.Button_Save->click();
            ASSERT_EQ(saved.size(), 1u);
            CMessfeld back;
            ReadBack(f, back);
            EXPECT_EQ(EdgeDisplayRows(back, 0), c.shown);
            EXPECT_EQ(back.XRuler, c.xRuler);
            EXPECT_EQ(back.YRuler, c.yRuler);
            EXPECT_TRUE(back.Consistent);
        }
    }
}

TEST_F(LayerPagesDialog, AnInsertionTooLargeForMemoryIsSaidAndChangesNothing)
{
    CMessfeld f;
    BuildEdgeField(f, {{"1 2", "3 4"}});
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    // A damaged layer of 300 columns, the first far longer than the others:
    // its work array would need 300 x 2^20 cells.
    f.Layers[0]->Values.resize(300);
    f.Layers[0]->Values[0].resize(size_t{1} << 20, 0.0);
    d.RB_AddEmptyLinesAndRows->setChecked(true);
    d.CB_AddRowColumnAt->setCurrentIndex(0);
    d.ButtonEdgeCalcClick();
    ASSERT_FALSE(dialogs.Asked().empty());
    EXPECT_EQ(dialogs.Asked().back().Text,
              InterfaceText("Der Speicher reicht f\xFCr diese \xC4nderung nicht aus; das Messfeld bleibt, wie es war.",
                            "There is not enough memory for this change; the field stays as it was."));
    EXPECT_EQ(f.Columns, 2);
    EXPECT_EQ(f.Layers[0]->Values.size(), 300u);
    EXPECT_FALSE(d.EdgeChanged);
}

TEST_F(LayerPagesDialog, CancellingTheDialogPutsEdgeEditsBack)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    const std::vector<int> xRuler = f.XRuler;
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    d.RB_ClearEmptyLinesAndRows->setChecked(true);
    d.ButtonEdgeCalcClick(); // trims the empty column 4
    ASSERT_EQ(f.Columns, 4);
    answer = 2; // "Weiter" in the cancel question
    d.Button_CancelClick();
    EXPECT_EQ(f.Columns, 5);
    EXPECT_EQ(f.XRuler, xRuler);
    EXPECT_EQ(f.Layers[1]->Values.size(), 5u);
    EXPECT_EQ(f.Values.size(), 5u);
}

TEST_F(LayerPagesDialog, ClearModeSelectsWholeFlaggedColumnsInBothGrids)
{
    CMessfeld f;
    BuildEdgeField(f, kPageLayers);
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::EdgePage);
    d.RB_ClearEmptyLinesAndRows->click();
    EXPECT_FALSE(d.StringGridUp->RangeSelect);
    const QRect cell = d.StringGridUp->CellRect(4, 0);
    ASSERT_FALSE(cell.isEmpty());
    d.StringGridMouseDown(d.StringGridUp, Qt::LeftButton, cell.center().x(), cell.center().y());
    EXPECT_EQ(d.ColumnSelectAnchor, 4);
    d.StringGridMouseUp(d.StringGridUp, Qt::LeftButton, cell.center().x(), cell.center().y());
    EXPECT_EQ(d.StringGridUp->Selection(), (TGridRect{4, 0, 4, d.StringGridUp->RowCount() - 1}));
    EXPECT_EQ(d.StringGridDown->Selection(), (TGridRect{4, 0, 4, d.StringGridDown->RowCount() - 1}));
    EXPECT_EQ(d.ColumnSelectAnchor, -1);

    // A column that is not flagged selects nothing.
    const QRect other = d.StringGridUp->CellRect(1, 0);
    d.StringGridMouseDown(d.StringGridUp, Qt::LeftButton, other.center().x(), other.center().y());
    d.StringGridMouseUp(d.StringGridUp, Qt::LeftButton, other.center().x(), other.center().y());
    EXPECT_TRUE(d.StringGridUp->Selection().Empty());
    EXPECT_TRUE(d.StringGridDown->Selection().Empty());
}

// --- layer-transformation page ----------------------------------------------------

TEST_F(LayerPagesDialog, RangeFollowsTheLargestValueOrTheSaturationMoisture)
{
    struct Case {
        std::vector<double> values;
        double saturation;
        const char* from;
        const char* to;
    } cases[] = {
        {{2, 40, MF_NO_VALUE, 10}, 0, "0", "40"},
        {{2, 40, 5, 10}, 55, "0", "55"},
        {{2, 140, 5, 10}, 55, "0", "4000"},
        {{MF_NO_VALUE, MF_NO_VALUE, MF_NO_VALUE, MF_NO_VALUE}, 0, "0", "4000"},
        {{0, 0, 0, 0}, 0, "0", "1"},
    };
    for (const Case& c : cases) {
        CMessfeld f;
        TransformField(f, c.values);
        if (c.saturation > 0) {
            ASSERT_NE(Optionen->MaterialRecords.At(3), nullptr);
            Optionen->MaterialRecords.At(3)->SaturationContent = c.saturation;
            f.Layers[0]->Material = 3;
        }
        TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
        EXPECT_EQ(GetText(d.Edit_From), c.from);
        EXPECT_EQ(GetText(d.Edit_To), c.to) << c.values[1];
        EXPECT_EQ(d.StuetzstellenTabelle->rowCount(), 3);
        EXPECT_EQ(Cell(d.StuetzstellenTabelle, 0, 0), ::GetText(4994));
        EXPECT_EQ(Cell(d.StuetzstellenTabelle, 0, 2), c.to == std::string("1") ? "0" : c.to);
    }
}

TEST_F(LayerPagesDialog, TheValueChartShowsEachValueOnceInRisingOrderWhenItsTabIsClicked)
{
    CMessfeld f;
    TransformField(f, {60, 30, 30, 0, 90, 60});
    TFormatMessfeldForm& d = OpenAndClickTheTransformationTab(f);
    ASSERT_EQ(d.FormatPages->currentWidget(), d.LayerTransformPage);

    // Readings of one value are one point: the picture of six readings.
    CChartSeries* values = d.LayerValuesToTransformSeries;
    std::vector<double> xs, ys;
    for (int i = 0; i < values->Count(); ++i) {
        xs.push_back(values->XValue(i));
        ys.push_back(values->YValue(i));
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 30, 60, 90}));
    EXPECT_EQ(ys, xs);
    EXPECT_EQ(GetText(d.Edit_To), "90");
}

TEST_F(LayerPagesDialog, InnerPointsAreAddedOnTheLineAndDroppedFromTheEnd)
{
    CMessfeld f;
    TransformField(f, {0, 30, 60, 90});
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
    int paints = 0;
    d.LayerTransformChart->OnAfterDraw = [&paints] { ++paints; };
    d.HelpPointsCount->setCurrentIndex(2);
    d.HelpPointsCountChange();
    QApplication::processEvents();
    EXPECT_LE(paints, 1); // filled with the series off: one painting at the end
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 0), (std::vector<std::string>{"0", "30", "60", "90"}));
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), (std::vector<std::string>{"0", "30", "60", "90"}));
    EXPECT_EQ(d.LayerTransformSeries->Count(), 4);

    d.HelpPointsCount->setCurrentIndex(1);
    d.HelpPointsCountChange();
    // The former inner point in the last row becomes the end point.
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 0), (std::vector<std::string>{"0", "30", "90"}));
}

TEST_F(LayerPagesDialog, NarrowingSpreadsInnerPointsWideningMovesOnlyTheEnds)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenOnLine(f, 2);
    SetCell(d.StuetzstellenTabelle, 1, 2, "10"); // an inner point moved by hand
    d.StuetzstellenTabelleExit();
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), (std::vector<std::string>{"0", "10", "60", "90"}));

    SetText(d.Edit_To, "120");
    d.Edit_ToExit();
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), (std::vector<std::string>{"0", "10", "60", "120"}));

    SetText(d.Edit_To, "60");
    d.Edit_ToExit();
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), (std::vector<std::string>{"0", "20", "40", "60"}));
    EXPECT_EQ(GetText(d.Edit_To), "60");

    // A lower bound not at least 1 below the upper one is not taken, but the
    // inner points are spread evenly again.
    SetCell(d.StuetzstellenTabelle, 1, 2, "5");
    d.StuetzstellenTabelleExit();
    SetText(d.Edit_From, "59,5");
    d.Edit_FromExit();
    EXPECT_EQ(GetText(d.Edit_From), "0");
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), (std::vector<std::string>{"0", "20", "40", "60"}));
    // The first primary value comes back to 0 after an edit.
    SetCell(d.StuetzstellenTabelle, 0, 1, "5");
    d.StuetzstellenTabelleExit();
    EXPECT_EQ(Cell(d.StuetzstellenTabelle, 0, 1), "0");
}

TEST_F(LayerPagesDialog, LeavingOrEnterRunsTheExitOfAnEditAndOfTheTable)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenOnLine(f, 1);
    d.Edit_To->setFocus();
    SetText(d.Edit_To, "120");
    d.Button_Transform->setFocus(); // leaving the edit
    QApplication::processEvents();
    EXPECT_EQ(Cell(d.StuetzstellenTabelle, 1, 3), "120");

    SetText(d.Edit_To, "100");
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(d.Edit_To, &enter);
    EXPECT_EQ(Cell(d.StuetzstellenTabelle, 1, 3), "100");

    // A cell edited in the table's editor counts once the table is left.
    d.StuetzstellenTabelle->setFocus();
    d.StuetzstellenTabelle->setCurrentCell(2, 1);
    d.StuetzstellenTabelle->editItem(d.StuetzstellenTabelle->item(2, 1));
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("70");
    d.Button_Transform->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d.LayerTransformSeries->XValue(1), 70);
}

// The range edits left with the keys and the mouse, as the user leaves them,
// after an inner point was dragged: the value points stay on the dragged
// curve, the table keeps the point as it shows it, the layer stays.
TEST_F(LayerPagesDialog, LeavingTheRangeWithoutAChangeLeavesThePageAndTheLayerAsTheyWere)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenOnLine(f, 1);
    CChartSeries* curve = d.LayerTransformSeries;
    const CChart::Layout& layout = d.LayerTransformChart->ScreenLayout();
    const QPoint at(static_cast<int>(std::lround(layout.Axes[0].ToPixel(curve->XValue(1), true))),
                    static_cast<int>(std::lround(layout.Axes[1].ToPixel(curve->YValue(1), false))));
    UserDragAlong(d.LayerTransformChart, {at, at + QPoint(7, -5), at + QPoint(13, -9)});
    ASSERT_NE(Cell(d.StuetzstellenTabelle, 1, 2), "45");
    QApplication::processEvents();

    const CDoubleVectorVector layer = f.Layers[0]->Values;
    const std::vector<std::string> primary = Column(d.StuetzstellenTabelle, 0);
    const std::vector<std::string> destination = Column(d.StuetzstellenTabelle, 1);
    auto valuePoints = [&d] {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < d.LayerValuesToTransformSeries->Count(); ++i)
            points.emplace_back(d.LayerValuesToTransformSeries->XValue(i), d.LayerValuesToTransformSeries->YValue(i));
        return points;
    };
    const auto points = valuePoints();

    UserClick(d.Edit_To);
    UserKey(d.Edit_To, Qt::Key_Tab); // leaving the upper bound
    UserClick(d.Edit_From);
    UserKey(d.Edit_From, Qt::Key_Return);
    UserKey(d.Edit_From, Qt::Key_Tab);
    QApplication::processEvents();

    EXPECT_EQ(valuePoints(), points);
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 0), primary);
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), destination);
    EXPECT_EQ(GetText(d.Edit_From), "0");
    EXPECT_EQ(GetText(d.Edit_To), "90");
    EXPECT_EQ(f.Layers[0]->Values, layer);
    EXPECT_FALSE(d.Button_Save->isEnabled());
}

TEST_F(LayerPagesDialog, ATypedBoundMovesTheEndAndTheCurveTransformsAsBefore)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenOnLine(f, 1); // 0, 30, 60, 90; an inner point at 45
    UserClick(d.Edit_To);
    UserKey(d.Edit_To, Qt::Key_A, Qt::ControlModifier);
    UserType(d.Edit_To, "180");
    UserKey(d.Edit_To, Qt::Key_Tab);
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 1), (std::vector<std::string>{"0", "45", "180"}));
    EXPECT_EQ(Column(d.StuetzstellenTabelle, 0), (std::vector<std::string>{"0", "45", "90"}));
    EXPECT_EQ(GetText(d.Edit_To), "180");
    // The value points follow the new curve: 60 lies at 45 + 135 / 3.
    CChartSeries* values = d.LayerValuesToTransformSeries;
    std::vector<double> xs;
    for (int i = 0; i < values->Count(); ++i)
        xs.push_back(values->XValue(i));
    EXPECT_EQ(xs, (std::vector<double>{0, 30, 90, 180}));

    UserClick(d.Button_Transform);
    EXPECT_EQ(f.Layers[0]->Values, (CDoubleVectorVector{{0}, {30}, {90}, {180}}));
    EXPECT_TRUE(d.TransformPending);
}

// A bound typed at any magnitude is the bound: the box keeps it whole, the
// curve ends there, and the layer is mapped onto it, not onto a bound the
// chart put in its place.
TEST_F(LayerPagesDialog, ATypedBoundOfAnyMagnitudeIsTakenWholeAndApplied)
{
    const double largest = std::numeric_limits<double>::max();
    const struct {
        QLineEdit* TFormatMessfeldForm::*edit;
        double bound;
    } cases[] = {
        {&TFormatMessfeldForm::Edit_To, largest},
        {&TFormatMessfeldForm::Edit_To, 2.5e300},
        {&TFormatMessfeldForm::Edit_To, 1e300},
        {&TFormatMessfeldForm::Edit_To, 1e19},
        {&TFormatMessfeldForm::Edit_To, 9.2e18},
        {&TFormatMessfeldForm::Edit_To, 1e15},
        {&TFormatMessfeldForm::Edit_From, -largest},
        {&TFormatMessfeldForm::Edit_From, -1e300},
        {&TFormatMessfeldForm::Edit_From, -1e19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        CMessfeld f;
        TFormatMessfeldForm& d = OpenOnLine(f, 0); // the identity over 0 .. 90
        QLineEdit* edit = d.*c.edit;
        const std::string typed = FloatToStr(c.bound);
        UserClick(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserType(edit, typed);
        UserKey(edit, Qt::Key_Tab);
        EXPECT_EQ(GetText(edit), typed);
        const bool upper = c.edit == &TFormatMessfeldForm::Edit_To;
        EXPECT_EQ(Column(d.StuetzstellenTabelle, 1),
                  upper ? (std::vector<std::string>{"0", typed}) : (std::vector<std::string>{typed, "90"}));
        EXPECT_EQ(upper ? d.LayerTransformChart->BottomAxis().Maximum() : d.LayerTransformChart->BottomAxis().Minimum(),
                  c.bound);

        UserClick(d.Button_Transform);
        const double from = upper ? 0 : c.bound, to = upper ? c.bound : 90;
        const double values[] = {0, 30, 60, 90};
        for (int i = 0; i < 4; ++i) {
            // The line's far end is mapped onto its bound itself.
            const double expected = values[i] == 90 ? to : (from / 2 + values[i] / 90 * (to / 2 - from / 2)) * 2;
            ASSERT_TRUE(std::isfinite(f.Layers[0]->Values[static_cast<size_t>(i)][0])) << values[i];
            EXPECT_NEAR(f.Layers[0]->Values[static_cast<size_t>(i)][0], expected, std::fabs(expected) * 1e-14)
                << values[i];
        }
    }
}

// A field of 200,000 different values: the value chart holds as many points
// as it can show apart, the smallest and the largest value among them, and
// follows a typed bound.
TEST_F(LayerPagesDialog, TheValueChartOfALargeFieldHoldsWhatItCanShow)
{
    CMessfeld f;
    Make2D(f, 200, 1000, [](int c, int r) { return (c * 1000 + r) / 2000.0; });
    f.SelectLayer(f.CurrentLayerIndex);
    f.Width = 19900;
    f.Height = 49950;
    f.XOffset = f.YOffset = 0;
    f.Version = 322;
    TFormatMessfeldForm& d = OpenAndClickTheTransformationTab(f);
    ASSERT_EQ(d.FormatPages->currentWidget(), d.LayerTransformPage);
    EXPECT_EQ(GetText(d.Edit_To), "99,9995");

    CChartSeries* values = d.LayerValuesToTransformSeries;
    auto expectShown = [values](double lastX) {
        ASSERT_GT(values->Count(), 0);
        EXPECT_LE(values->Count(), 2 * kTransformPictureCells + 2);
        EXPECT_GE(values->Count(), kTransformPictureCells / 2);
        EXPECT_EQ(values->YValue(0), 0);
        EXPECT_EQ(values->XValue(0), 0);
        EXPECT_EQ(values->YValue(values->Count() - 1), 99.9995);
        EXPECT_DOUBLE_EQ(values->XValue(values->Count() - 1), lastX);
        for (int i = 1; i < values->Count(); ++i)
            ASSERT_LE(values->XValue(i - 1), values->XValue(i));
    };
    expectShown(99.9995);

    UserClick(d.Edit_To);
    UserKey(d.Edit_To, Qt::Key_A, Qt::ControlModifier);
    UserType(d.Edit_To, "200");
    UserKey(d.Edit_To, Qt::Key_Return);
    EXPECT_EQ(GetText(d.Edit_To), "200");
    expectShown(200);
}

TEST_F(LayerPagesDialog, DraggingKeepsTheCurveRising)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenOnLine(f, 1);
    CChart* chart = d.LayerTransformChart;
    CChartSeries* curve = d.LayerTransformSeries;
    ASSERT_EQ(curve->Count(), 3);
    const CChart::Layout& layout = chart->ScreenLayout();
    const QPointF at(layout.Axes[0].ToPixel(curve->XValue(1), true), layout.Axes[1].ToPixel(curve->YValue(1), false));
    auto send = [chart](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, chart->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(chart, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    ASSERT_EQ(d.DragPointIndex, 1);
    send(QEvent::MouseMove, at + QPointF(20, -20), Qt::LeftButton);
    const double x = curve->XValue(1);
    EXPECT_GT(x, 45);
    EXPECT_GT(curve->YValue(1), 45);
    EXPECT_EQ(Cell(d.StuetzstellenTabelle, 1, 2), TransformInnerText(x));
    // Far to the right: beyond the last point, so the point stays where it was.
    send(QEvent::MouseMove, at + QPointF(2020, -20), Qt::LeftButton);
    EXPECT_EQ(curve->XValue(1), x);
    send(QEvent::MouseButtonRelease, at + QPointF(2020, -20), Qt::NoButton);
    EXPECT_EQ(d.DragPointIndex, -1);
    for (int i = 1; i < curve->Count(); ++i) {
        EXPECT_GT(curve->XValue(i), curve->XValue(i - 1));
        EXPECT_GT(curve->YValue(i), curve->YValue(i - 1));
    }
}

TEST_F(LayerPagesDialog, ADraggedPointStaysAboveItsLowerAndBelowItsUpperNeighbour)
{
    // The point starts where the table puts it; a move by no pixels is
    // taken (and written back rounded) only inside the margins 0.01 above
    // the lower neighbour (0) and 0.001 below the upper one (90).
    struct Case {
        const char* start;
        bool taken;
    } cases[] = {{"89,9995", false}, {"89,9984", true}, {"0,0099", false}, {"0,0101", true}};
    for (int col : {0, 1}) {
        for (const Case& c : cases) {
            CMessfeld f;
            TFormatMessfeldForm& d = OpenOnLine(f, 1);
            SetCell(d.StuetzstellenTabelle, col, 2, c.start);
            d.StuetzstellenTabelleExit();
            d.DragPointIndex = 1;
            d.DragLastX = d.DragLastY = 100;
            d.LayerTransformChartMouseMove(QPoint(100, 100));
            double start = 0;
            ASSERT_TRUE(ReadTransformNumber(c.start, start));
            EXPECT_EQ(Cell(d.StuetzstellenTabelle, col, 2), c.taken ? TransformInnerText(start) : c.start)
                << "column " << col << " from " << c.start;
        }
    }
}

TEST_F(LayerPagesDialog, ApplyRewritesTheLayerAndMayGiveItAQuantity)
{
    CMessfeld f;
    TransformField(f, {-5, 20, 50, 100});
    f.Layers[0]->Quantity = 8;
    f.Layers[0]->QuantityName = "Temperatur";
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
    SetText(d.Edit_To, "200");
    d.Edit_ToExit(); // the identity becomes doubling
    d.ZielMG_CB->setCurrentIndex(0);
    d.Button_TransformClick();
    EXPECT_EQ(f.Layers[0]->Values, (CDoubleVectorVector{{-5}, {40}, {100}, {200}})); // the negative one stays
    EXPECT_EQ(f.Layers[0]->Quantity, 8);
    EXPECT_EQ(f.Layers[0]->QuantityName, "Temperatur");
    EXPECT_TRUE(d.TransformPending);
    EXPECT_TRUE(d.Button_Save->isEnabled());
    // Re-initialised from the new values: the identity over 0 .. 4000.
    EXPECT_EQ(GetText(d.Edit_To), "4000");

    d.ZielMG_CB->setCurrentIndex(1);
    int quantity = 0;
    ASSERT_TRUE(ItemValue(d.ZielMG_CB, 1, quantity));
    d.Button_TransformClick();
    EXPECT_EQ(f.Layers[0]->Quantity, quantity);
    EXPECT_EQ(f.Layers[0]->QuantityName, ItemText(d.ZielMG_CB, 1));
    EXPECT_EQ(d.ZielMG_CB->currentIndex(), 0); // the first fill chose item 0 again
}

TEST_F(LayerPagesDialog, AnAppliedTransformationStaysSavableThroughTheRefills)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenDoublingToAQuantity(f);
    int quantity = 0;
    ASSERT_TRUE(ItemValue(d.ZielMG_CB, 1, quantity));
    d.Button_Transform->click(); // a new quantity: the dialog fills anew
    d.RadioButton_2DPlot->click(); // another view: the dialog refills
    // A box checked and unchecked again asks for the Save button's state anew.
    d.CheckBox_eintraege_uebernehmen->click();
    d.CheckBox_eintraege_uebernehmen->click();
    ASSERT_TRUE(d.Button_Save->isEnabled());
    d.Button_Save->click();
    EXPECT_EQ(saved, std::vector<int>{1});
    // A later cancel keeps what was saved.
    d.Button_Cancel->click();
    EXPECT_EQ(f.Layers[0]->Values[3][0], 80);
    EXPECT_EQ(f.Layers[0]->Quantity, quantity);
}

// Applying a transformation shows at once in the formatting page's table;
// a cell corrected there afterwards is saved with the transformed values
// around it, never with the values from before the transformation.
TEST_F(LayerPagesDialog, ACellCorrectedAfterAnAppliedTransformationKeepsTheTransformation)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenOnLine(f, 0); // the identity over 0 .. 90
    SetText(d.Edit_To, "45");
    d.Edit_ToExit(); // halving
    d.ZielMG_CB->setCurrentIndex(0);
    UserClick(d.Button_Transform);
    ASSERT_EQ(f.Layers[0]->Values, (CDoubleVectorVector{{0}, {15}, {30}, {45}}));

    QTabBar* tabs = d.FormatPages->tabBar();
    UserClick(tabs, tabs->tabRect(d.FormatPages->indexOf(d.DataFormatPage)).center());
    ASSERT_TRUE(d.RadioButton_Table->isChecked());
    TStringGrid* grid = d.LayerValueTable;
    const int fc = grid->FixedCols(), fr = grid->FixedRows();
    std::string shown;
    for (int c = fc; c < grid->ColCount(); ++c)
        shown += (c > fc ? " " : "") + grid->Cell(c, fr);
    EXPECT_EQ(shown, "0 15 30 45") << "the table shows the transformed layer";

    CMessfeldTable& table = *d.TablePreview;
    UserDoubleClick(grid->viewport(), grid->CellRect(fc + 3, fr).center());
    ASSERT_TRUE(table.ValueEdit->isVisible());
    UserKey(table.ValueEdit, Qt::Key_A, Qt::ControlModifier);
    UserType(table.ValueEdit, "44");
    UserKey(table.ValueEdit, Qt::Key_Return);
    ASSERT_TRUE(d.Button_Save->isEnabled());
    UserClick(d.Button_Save);
    EXPECT_EQ(saved, std::vector<int>{1});
    EXPECT_EQ(f.Layers[0]->Values, (CDoubleVectorVector{{0}, {15}, {30}, {44}}));
}

TEST_F(LayerPagesDialog, CancellingTheDialogDropsAnAppliedTransformation)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenDoublingToAQuantity(f);
    d.Button_TransformClick();
    ASSERT_EQ(f.Layers[0]->Values[3][0], 80);
    ASSERT_NE(f.Layers[0]->Quantity, 8);
    answer = 2;
    d.Button_CancelClick();
    EXPECT_EQ(f.Layers[0]->Values, (CDoubleVectorVector{{10}, {20}, {30}, {40}}));
    EXPECT_EQ(f.Values[3][0], 40);
    EXPECT_EQ(f.Layers[0]->Quantity, 8);
}

// A change of layer after an applied transformation asks with the text that
// the changes will be lost; OK drops the transformation, so that a later
// save of another layer's edit writes the first layer as it was.
TEST_F(LayerPagesDialog, AChangeOfLayerAfterAnAppliedTransformationDropsIt)
{
    CMessfeld f;
    f.Init(MF_TYPE_2D_LAYERS, 4, 2, 2, nullptr, false);
    f.XRuler = {0, 100, 200, 300};
    f.YRuler = {0, 50};
    const CDoubleVectorVector first = {{10, 10}, {20, 20}, {30, 30}, {40, 40}};
    f.SelectLayer(1);
    f.Values = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    f.SelectLayer(0);
    f.Values = first;
    f.SelectLayer(0);
    f.SetDimensions(300, 50, 0, 0);
    f.Version = 322;
    f.Name = "Schichten";
    unsigned code = 0;
    f.Consistent = f.CheckConsistency(code);
    ASSERT_TRUE(f.Consistent) << code;
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
    SetText(d.Edit_To, "80");
    d.Edit_ToExit(); // the identity becomes doubling
    UserClick(d.Button_Transform);
    ASSERT_EQ(f.Layers[0]->Values, (CDoubleVectorVector{{20, 20}, {40, 40}, {60, 60}, {80, 80}}));

    dialogs.AnswerButton(MsgAnswer::Ok);
    FocusOn(d.ComboBox_Layerwahl);
    UserKey(d.ComboBox_Layerwahl, Qt::Key_Down);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, ::GetText(5076));
    ASSERT_EQ(f.CurrentLayerIndex, 1);
    EXPECT_EQ(f.Layers[0]->Values, first);
    EXPECT_FALSE(d.TransformPending);

    auto* tabs = d.FormatPages->findChild<QTabBar*>();
    UserClick(tabs, tabs->tabRect(d.FormatPages->indexOf(d.DataFormatPage)).center());
    TStringGrid* grid = d.LayerValueTable;
    ASSERT_TRUE(grid->isVisible());
    UserDoubleClick(grid->viewport(), grid->CellRect(2, 2).center());
    ASSERT_TRUE(d.TablePreview->ValueEdit->isVisible());
    UserKey(d.TablePreview->ValueEdit, Qt::Key_7);
    UserKey(d.TablePreview->ValueEdit, Qt::Key_Return);
    ASSERT_TRUE(d.Button_Save->isEnabled());
    UserClick(d.Button_Save);
    ASSERT_EQ(saved, std::vector<int>{1});
    CMessfeld back;
    ReadBack(f, back);
    ASSERT_EQ(back.Layers.size(), 2u);
    EXPECT_EQ(back.Layers[0]->Values, first);
    EXPECT_EQ(back.Layers[1]->Values, (CDoubleVectorVector{{7, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

TEST_F(LayerPagesDialog, AFlatCurveWritesNoNaN)
{
    CMessfeld f;
    TransformField(f, {0, 0, 0, 0});
    TFormatMessfeldForm& d = OpenOn(f, &TFormatMessfeldForm::LayerTransformPage);
    // All values 0: the curve runs from (0, 0) to (1, 0), a segment without width.
    EXPECT_EQ(Cell(d.StuetzstellenTabelle, 0, 2), "0");
    d.Button_TransformClick();
    for (const CDoubleVector& column : f.Layers[0]->Values)
        for (double v : column)
            EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(f.Layers[0]->Values[0][0], 0);
}

} // namespace
