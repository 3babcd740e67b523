// The layer-transformation page of the format dialog: a curve of support
// points (primary value to destination value) in a chart and a table, the
// values of the current layer as points on it, reference pairs, and the
// apply action that rewrites the layer through the curve. The mapping and
// the table arithmetic are in data/LayerTransformMap; this page keeps the
// chart, the tables and the range in step and drives them.
#include "views/FormatMessfeldForm.h"

#include "app/Optionen.h"
#include "data/LayerTransformMap.h"
#include "data/Messfeld.h"
#include "modules/QuantityCatalogue.h"
#include "modules/TextLookup.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "views/FormControls.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <utility>

// Lets the user shape a curve over the current layer's readings and rewrites the layer through it.
// User actions end in TransformLayer, and work nobody can see yet is noted as owed there instead
// of being done. FillTransformPage reads the curve from the chart series, brings axis, range edits
// and table into line, then rebuilds the series from the table; after a change to the curve it
// calls itself once to place the value points. In the series x is the destination value and y the
// primary value, while table column 0 is primary and column 1 destination. Before a first apply
// the layer is copied, so that RestoreTransformedLayer can put it back.
double TFormatMessfeldForm::PrimaryMin = MF_NO_VALUE;
// Both bounds are static, so every instance of the form shares one primary range. The value pass
// receives them by reference; they are set to MF_NO_VALUE before the range of the readings is
// taken afresh.
double TFormatMessfeldForm::PrimaryMax = MF_NO_VALUE;

namespace {

// Colour numbers with red in the lowest byte: 255 is full red, and 32768 is 128 in the second
// byte, a medium green.
constexpr int kTransformRed = 255;
constexpr int kTransformGreen = 32768;
// The quantities a layer can take when the curve is applied, in list order.
constexpr int kTransformTargets[] = {54, 55, 56, 57, 14, 44, 8};

// Takes the column before the row, the reverse of QTableWidget::item. A row outside the table
// reads as empty text, so callers may ask for an end row computed from the combo box while the
// table still has another length.
std::string TransformCellText(const QTableWidget* table, int col, int row)
{
    return row >= 0 && row < table->rowCount() ? GetCell(table, col, row) : std::string();
}

// Writes outside the table are dropped. A cell without an item gets one here, and this is the only
// moment at which row 0 receives its header look and loses its editable flag; later writes change
// just the text.
void SetTransformCellText(QTableWidget* table, int col, int row, const std::string& text)
{
    if (row < 0 || row >= table->rowCount() || col < 0 || col >= table->columnCount())
        return;
    QTableWidgetItem* item = table->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        if (row == 0) {
            item->setFlags(Qt::ItemIsEnabled); // the header row is not edited
            item->setBackground(WinColour(clBtnFace));
        }
        table->setItem(row, col, item);
    }
    item->setText(AnsiToQString(text));
}

// Rows that are added get an item in each cell at once, with empty text. Rows that are cut off
// lose their items and texts, so an end point must be written again after the table shrinks.
void SetTransformRowCount(QTableWidget* table, int rows)
{
    const int before = table->rowCount();
    table->setRowCount(rows);
    for (int r = before; r < rows; ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            SetTransformCellText(table, c, r, std::string());
}

QColor TransformColour(int windowsColour) { return WinColour(windowsColour); }

// Element r is the text of row r, the header included, so an index means the same in the vector
// and in the table.
std::vector<std::string> TransformTableColumn(const QTableWidget* table, int col)
{
    std::vector<std::string> column;
    for (int r = 0; r < table->rowCount(); ++r)
        column.push_back(TransformCellText(table, col, r));
    return column;
}

// Starts at row 1: element 0 is the header text that TransformTableColumn read along, and it stays
// as it is.
void SetTransformTableColumn(QTableWidget* table, int col, const std::vector<std::string>& column)
{
    for (int r = 1; r < static_cast<int>(column.size()); ++r)
        SetTransformCellText(table, col, r, column[static_cast<size_t>(r)]);
}

// Row counts include the header row. The support table starts with 3 rows, the header and two end
// points; the reference table has 5, the header and four pairs.
QTableWidget* NewTransformTable(QWidget* parent, const char* name, int left, int top, int width, int height, int rows)
{
    QTableWidget* table = NewGrid(parent, name, 2, 0, left, top, width, height);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(21);
    SetTransformRowCount(table, rows);
    return table;
}

// The saturation moisture of the layer's material, or MF_NO_VALUE.
double TransformSaturation(const CMessfeld& field)
{
    // The layer's own material number goes before the field's material name. A layer with a number
    // that has no record gives MF_NO_VALUE; the name is not tried in that case.
    if (!Optionen)
        return MF_NO_VALUE;
    int index = -1;
    if (field.CurrentLayer && field.CurrentLayer->Material > 0)
        index = static_cast<int>(field.CurrentLayer->Material);
    else if (!field.Material.empty() && Optionen->FindMaterial(field.Material) > 0)
        index = Optionen->FindMaterial(field.Material);
    const CCalData* record = index > 0 ? Optionen->MaterialRecords.At(index) : nullptr;
    return record ? record->SaturationContent : MF_NO_VALUE;
}

// Field 1 is used on this page as the quantity's name and field 2 as its unit. Without loaded
// settings the text comes from the general lookup.
std::string TransformQuantityText(int quantity, int field)
{
    return Optionen ? Optionen->GetQuantityText(quantity, field) : LookupQuantityText(quantity, field, 0);
}

// Forwards Enter (its key coming up) to the page's exit handler of a control.
class TransformEnterFilter : public QObject {
public:
    TransformEnterFilter(QObject* parent, std::function<void()> exit) : QObject(parent), exit_(std::move(exit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the release, since the press is what a cell editor or line edit takes as the end
        // of input. The event is passed on to the base class, so the control still handles the key
        // itself.
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                exit_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> exit_;
};

// True for the control itself and for any widget inside it, so moving from a table into its own
// cell editor does not count as leaving. A null widget, as when the application loses focus, lies
// within nothing and does count as leaving.
bool TransformWithin(const QWidget* control, const QWidget* widget)
{
    return widget && (widget == control || control->isAncestorOf(widget));
}

// Whether the end points of the support table (rows 1 and idx + 2 of its
// destination column) hold the texts of the range's edits.
bool RangeEditsInTable(const QLineEdit* from, const QLineEdit* to, const QTableWidget* table, int idx)
{
    // idx is the number of inner points, so the last end point is in row idx + 2: with 2 inner
    // points the rows are header 0, first 1, inner 2 and 3, last 4. The comparison is by text, so
    // 5 and 5.0 differ.
    return idx >= 0 && GetText(from) == TransformCellText(table, 1, 1)
           && GetText(to) == TransformCellText(table, 1, idx + 2);
}

} // namespace

void TFormatMessfeldForm::BuildTransformPage()
{
    QWidget* p = LayerTransformPage;
    Label30 = NewControl<QLabel>(p, "Label30", 4990, 8, 36, 200, 16);
    MakeBold(Label30);
    LayerTransformChart = NewControl<CChart>(p, "LayerTransformChart", 0, 8, 54, 500, 400);
    LayerTransformChart->SetMargins(0, 0, 0, 0);
    LayerTransformChart->BottomAxis().SetAutomatic(false);
    // A provisional range; the first fill replaces it with one taken from the layer's values.
    LayerTransformChart->BottomAxis().SetMinMax(0, 25);
    LayerTransformChart->LeftAxis().SetAutomatic(true);
    Label29 = NewControl<QLabel>(p, "Label29", 4991, 308, 482, 200, 16);
    MakeBold(Label29);
    Label29->setAlignment(Qt::AlignRight);
    Edit_From = NewControl<QLineEdit>(p, "Edit_From", 0, 8, 460, 80, 21);
    Edit_To = NewControl<QLineEdit>(p, "Edit_To", 0, 428, 460, 80, 21);

    // In drawing order: the layer's values, the curve, the reference values.
    LayerValuesToTransformSeries = LayerTransformChart->AdoptSeries(
        std::make_unique<CChartSeries>(SeriesKind::Line, Qt::yellow));
    LayerValuesToTransformSeries->SetOrdered(true);
    LayerValuesToTransformSeries->SetLineVisible(false);
    LayerValuesToTransformSeries->SetPointers({true, PointerStyle::Square, 1, 1, QColor()});
    LayerTransformSeries = LayerTransformChart->AdoptSeries(
        std::make_unique<CChartSeries>(SeriesKind::Line, TransformColour(kTransformRed)));
    LayerTransformSeries->SetOrdered(true);
    LayerTransformSeries->SetPointers({true, PointerStyle::Square, 3, 3, QColor()});
    Series1 = LayerTransformChart->AdoptSeries(std::make_unique<CChartSeries>(SeriesKind::Point,
                                                                               TransformColour(kTransformGreen)));
    Series1->SetTitle("ReferenceValues");
    Series1->SetOrdered(true);

    Label28 = NewControl<QLabel>(p, "Label28", 4989, 530, 36, 240, 16);
    HelpPointsCount = NewControl<QComboBox>(p, "HelpPointsCount", 4996, 530, 54, 170, 21);
    HelpPointsCount->setMaxVisibleItems(10);
    SetItemsFromText(HelpPointsCount, 4996);
    StuetzstellenTabelle = NewTransformTable(p, "StuetzstellenTabelle", 530, 84, 170, 240, 3);
    StuetzstellenTabelle->setColumnWidth(0, 78);
    StuetzstellenTabelle->setColumnWidth(1, 78);
    Label32 = NewControl<QLabel>(p, "Label32", 4985, 530, 332, 200, 16);
    ReferenceTable = NewTransformTable(p, "ReferenceTable", 530, 350, 170, 120, 5);
    ReferenceTable->setColumnWidth(0, 79);
    ReferenceTable->setColumnWidth(1, 77);
    Label27 = NewControl<QLabel>(p, "Label27", 4992, 530, 476, 240, 16);
    ZielMG_CB = NewControl<QComboBox>(p, "ZielMG_CB", 0, 530, 494, 160, 21);
    Button_Transform = NewControl<QPushButton>(p, "Button_Transform", 4993, 696, 492, 80, 25);

    // Leaving a control (a table together with its cell editor, whose edit
    // is committed by then) runs its exit handler, and so does Enter in it.
    const std::pair<QWidget*, void (TFormatMessfeldForm::*)()> exits[] = {
        {Edit_From, &TFormatMessfeldForm::Edit_FromExit},
        {Edit_To, &TFormatMessfeldForm::Edit_ToExit},
        {StuetzstellenTabelle, &TFormatMessfeldForm::StuetzstellenTabelleExit},
        {ReferenceTable, &TFormatMessfeldForm::ReferenceTableExit},
    };
    for (const auto& [control, handler] : exits)
        control->installEventFilter(new TransformEnterFilter(control, [this, h = handler] { (this->*h)(); }));
    // The signal comes from the application and reports every focus change in it, so each one is
    // checked against the four controls. A handler runs only when focus was inside its control and
    // is now outside.
    transformFocusExits_ = QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this, exits = std::vector(std::begin(exits), std::end(exits))](QWidget* old, QWidget* now) {
                         for (const auto& [control, handler] : exits)
                             if (TransformWithin(control, old) && !TransformWithin(control, now))
                                 (this->*handler)();
                     });
    QObject::connect(HelpPointsCount, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { HelpPointsCountChange(); });
    QObject::connect(Button_Transform, &QPushButton::clicked, this, [this] { Button_TransformClick(); });
    LayerTransformChart->OnClickSeries = [this](CChartSeries* series, int index, Qt::MouseButton,
                                                Qt::KeyboardModifiers, QPoint pos) {
        LayerTransformChartClickSeries(series, index, pos);
    };
    LayerTransformChart->OnMouseMove = [this](const ChartMouse& m) { LayerTransformChartMouseMove(m.Pos); };
    LayerTransformChart->OnMouseUp = [this](const ChartMouse&) { LayerTransformChartMouseUp(); };
}

// Entry 0 has the value -1 and stands for keeping the layer's quantity, which is why the apply
// action acts only on an index above 0. The entries have a fixed order, so on a refill the old
// position still means the same quantity, even if its text has changed.
void TFormatMessfeldForm::FillTransformTargets(bool firstFill)
{
    const int chosen = ZielMG_CB->currentIndex();
    const QSignalBlocker block(ZielMG_CB);
    ZielMG_CB->clear();
    AddItem(ZielMG_CB, ::GetText(4987), -1);
    for (int quantity : kTransformTargets)
        AddItem(ZielMG_CB, TransformQuantityText(quantity, 1) + " " + TransformQuantityText(quantity, 2), quantity);
    ZielMG_CB->setCurrentIndex(firstFill || chosen < 0 ? 0 : chosen);
}

// --- the page's state ------------------------------------------------------------

void TFormatMessfeldForm::TransformLayer(QWidget* sender, int mode, bool apply)
{
    if (!Messfeld)
        return;
    // The chart walks every reading of the layer: on a large field that is
    // seconds, spent only when the page is there to be seen.
    if (!sender && !apply && FormatPages->currentWidget() != LayerTransformPage) {
        if (mode == 0) {
            transformFirstFillOwed_ = true;
            // A first fill resets range, table and curve, so a pass owed from before it is void. A
            // pass requested after it is still owed and runs second.
            transformPassOwed_ = false;
        } else {
            transformPassOwed_ = true;
        }
        return;
    }
    // Owed work goes first, because an owed first fill resets the curve. Done later, it would wipe
    // out what the present call sets up, and an apply would go through a curve belonging to an
    // earlier state of the layer.
    FillOwedTransformPage();
    FillTransformPage(sender, mode, apply);
}

void TFormatMessfeldForm::FillOwedTransformPage()
{
    // Both flags are cleared before any filling, so that a nested call finds nothing owed and does
    // not repeat the work.
    const bool firstFill = std::exchange(transformFirstFillOwed_, false);
    const bool pass = std::exchange(transformPassOwed_, false);
    if (firstFill)
        FillTransformPage(nullptr, 0, false);
    if (pass)
        FillTransformPage(nullptr, 1, false);
}

// Mode 0 starts afresh from the layer's values with a straight line; mode 1 keeps the curve and
// updates what depends on it. The sender tells which control was edited and so which side wins
// where edits, axis and table disagree. Apply first rewrites the working matrix, then goes on as
// mode 0. Messfeld must be set, which TransformLayer checks.
void TFormatMessfeldForm::FillTransformPage(QWidget* sender, int mode, bool apply)
{
    CChartAxis& bottom = LayerTransformChart->BottomAxis();
    QTableWidget* table = StuetzstellenTabelle;

    // Nothing is painted until the series are filled.
    LayerValuesToTransformSeries->SetActive(false);
    LayerTransformSeries->SetActive(false);
    LayerTransformChart->setUpdatesEnabled(false);
    LayerValuesToTransformSeries->Clear();
    Series1->Clear();

    if (mode == 0) {
        SetTransformCellText(table, 0, 0, ::GetText(4994));
        SetTransformCellText(table, 1, 0, ::GetText(4995));
        SetTransformCellText(ReferenceTable, 0, 0, ::GetText(4983));
        SetTransformCellText(ReferenceTable, 1, 0, ::GetText(4984));
        PrimaryMin = PrimaryMax = MF_NO_VALUE;
    }

    // The value pass goes through the curve as the chart holds it now.
    TransformCurve curve;
    for (int i = 0; i < LayerTransformSeries->Count(); ++i)
        curve.push_back({LayerTransformSeries->XValue(i), LayerTransformSeries->YValue(i)});
    // The curve is used up by this pass: the matrix now holds destination values. Switching to
    // mode 0 takes their range anew and later lays a fresh straight line, so that a second apply
    // without further edits does not bend the values again.
    if (apply) {
        TransformValuePass(Messfeld->Values, &curve, true, nullptr, PrimaryMin, PrimaryMax);
        PrimaryMin = PrimaryMax = MF_NO_VALUE;
        mode = 0;
    }
    if (mode == 0)
        TransformValuePass(Messfeld->Values, nullptr, false, nullptr, PrimaryMin, PrimaryMax);
    // The values' own range (mode 0) or the curve's primary range holds
    // every value point's y.
    double lowest = PrimaryMin, highest = PrimaryMax;
    if (mode != 0 && !curve.empty()) {
        const auto [low, high] = std::minmax_element(curve.begin(), curve.end(), [](const auto& a, const auto& b) {
            return a.Primary < b.Primary;
        });
        lowest = low->Primary;
        highest = high->Primary;
    }

    PrimaryMin = 0;
    PrimaryMax = TransformPrimaryRangeMax(PrimaryMax, TransformSaturation(*Messfeld));
    // A new start uses the same range for both directions. With a maximum of 25 the end points
    // become (0, 0) and (25, 25), a curve that leaves values unchanged. A range of no width would
    // leave the axis without extent, so it becomes 0 to 1.
    if (mode == 0) {
        if (PrimaryMin != PrimaryMax)
            bottom.SetMinMax(PrimaryMin, PrimaryMax);
        else
            bottom.SetMinMax(0, 1);
        SetText(Edit_From, FloatToStr(bottom.Minimum()));
        SetText(Edit_To, FloatToStr(bottom.Maximum()));
    }
    LayerValuesToTransformSeries->SetActive(true);

    // The list index is the number of inner points, so the table needs idx + 3 rows: header, two
    // ends and idx between them. The state records what the edit did to the curve and decides
    // below whether inner points are filled in and whether a second call follows.
    const int idx = HelpPointsCount->currentIndex();
    enum { Kept = 0, Added = 1, Narrowed = 2, Follow = 3 } state = Kept;
    auto number = [](const std::string& text, double& v) { return ReadTransformNumber(text, v); };
    if (sender == Edit_From || sender == Edit_To) {
        double from = 0, to = 0, first = 0, last = 0;
        // The table still holds the old end points here, which is what makes the comparison
        // possible. Moving from 0 to 5, or to from 25 to 20, narrows the range and could leave
        // inner points outside it, so they are spread again. A wider range leaves them where they
        // are.
        const bool narrowed =
            (number(GetText(Edit_From), from) && number(TransformCellText(table, 1, 1), first) && from > first)
            || (number(GetText(Edit_To), to) && number(TransformCellText(table, 1, idx + 2), last) && to < last);
        if (narrowed) {
            state = Narrowed;
        } else {
            SetTransformCellText(table, 1, 1, GetText(Edit_From));
            SetTransformCellText(table, 1, idx + 2, GetText(Edit_To));
            state = Follow;
        }
    } else if (sender == HelpPointsCount) {
        // When points are added, the old last row becomes an inner row and its end values must go.
        // From 1 to 3 inner points the table grows from 4 to 6 rows: row 3 is emptied, row 4
        // arrives empty, and both are filled in once the end point is in row 5.
        if (idx + 3 > table->rowCount()) {
            SetTransformCellText(table, 0, table->rowCount() - 1, {});
            SetTransformCellText(table, 1, table->rowCount() - 1, {});
            state = Added;
        } else {
            for (int r = idx + 3; r < table->rowCount(); ++r) {
                SetTransformCellText(table, 0, r, {});
                SetTransformCellText(table, 1, r, {});
            }
            state = Follow;
        }
        SetTransformRowCount(table, idx + 3);
    } else if (sender == table) {
        // Each end point edit is taken over on its own; an unreadable cell
        // shows the value it was compared with again.
        auto take = [&](int col, int row, double current, auto set) {
            const std::string text = TransformCellText(table, col, row);
            if (text == FloatToStr(current))
                return;
            double v = 0;
            if (number(text, v))
                set(v);
            else
                SetTransformCellText(table, col, row, FloatToStr(current));
        };
        take(0, idx + 2, PrimaryMax, [](double v) { PrimaryMax = v; });
        take(0, 1, PrimaryMin, [](double v) { PrimaryMin = v; });
        take(1, idx + 2, bottom.Maximum(), [&bottom](double v) { bottom.SetMaximum(v); });
        take(1, 1, bottom.Minimum(), [&bottom](double v) { bottom.SetMinimum(v); });
        state = Follow;
    }

    // The value points, once the curve is final: a call that changes the
    // curve follows it with a call of its own. A large field gives as many
    // points as the chart can show apart, each reading of one value at most
    // one, all added in rising x at the series' end.
    const QColor red = TransformColour(kTransformRed);
    // In any other state the curve copied above is out of date, and points placed by it would be
    // wrong. The follow-up call has no sender, so its state is Kept, and it does this step with
    // the rebuilt curve.
    if (state == Kept) {
        // In mode 0 no curve is passed. After an apply the values have already been through it,
        // and using it here would bend them twice.
        const std::vector<TransformValuePoint> points = TransformPicturePoints(
            Messfeld->Values, mode == 0 ? nullptr : &curve, bottom.Minimum(), bottom.Maximum(), lowest, highest);
        for (const TransformValuePoint& point : points)
            LayerValuesToTransformSeries->AddXY(point.X, point.Y, {}, red);
    }

    // Reference pairs.
    for (int r = 1; r <= 4; ++r) {
        double oldValue = 0, newValue = 0;
        if (mode == 0) {
            // After an apply the layer holds the new values, so each pair's new value becomes its
            // old one. A pair of 10 and 12 turns into 12 and 12 and is drawn at (12, 12), on the
            // straight line. An empty new value clears the old one too.
            SetTransformCellText(ReferenceTable, 0, r, TransformCellText(ReferenceTable, 1, r));
            if (number(TransformCellText(ReferenceTable, 1, r), newValue))
                Series1->AddXY(newValue, newValue, {}, TransformColour(kTransformGreen));
        } else if (number(TransformCellText(ReferenceTable, 0, r), oldValue)
                   && number(TransformCellText(ReferenceTable, 1, r), newValue)) {
            Series1->AddXY(newValue, oldValue, {}, TransformColour(kTransformGreen));
        }
    }
    // The axis has the last word: a bound that was typed but not taken over is replaced here by
    // the one in force.
    SetText(Edit_From, FloatToStr(bottom.Minimum()));
    SetText(Edit_To, FloatToStr(bottom.Maximum()));

    int last = idx;
    // A new start drops all inner points. Without a selection, idx is -1 and idx + 2 would address
    // the first end point instead of the last, so that case falls back to two end points as well.
    if (mode == 0 || idx < 0) {
        const QSignalBlocker block(HelpPointsCount);
        HelpPointsCount->setCurrentIndex(0);
        SetTransformRowCount(table, 3);
        last = 0;
    }
    // The end points must be in the table before the inner ones are computed, since those are
    // worked out from the column as it stands, ends included.
    SetTransformCellText(table, 0, 1, FloatToStr(PrimaryMin));
    SetTransformCellText(table, 1, 1, FloatToStr(bottom.Minimum()));
    SetTransformCellText(table, 0, last + 2, FloatToStr(PrimaryMax));
    SetTransformCellText(table, 1, last + 2, FloatToStr(bottom.Maximum()));

    if (state == Added || state == Narrowed) {
        for (int col : {0, 1}) {
            std::vector<std::string> column = TransformTableColumn(table, col);
            if (state == Added)
                FillAddedInnerPoints(column);
            else
                SpreadInnerPoints(column);
            SetTransformTableColumn(table, col, column);
        }
        state = Follow;
    }

    // The curve from the table.
    LayerTransformSeries->Clear();
    double x = 0, y = 0;
    // A cell that cannot be read takes over the value of the row above, or 0 in the first row. The
    // series thus has one point per table row below the header, and point i always belongs to row
    // i + 1, which dragging relies on.
    for (int r = 1; r < table->rowCount(); ++r) {
        double v = 0;
        if (number(TransformCellText(table, 1, r), v))
            x = v;
        if (number(TransformCellText(table, 0, r), v))
            y = v;
        LayerTransformSeries->AddXY(x, y, {}, red);
    }
    LayerTransformSeries->SetActive(true);
    LayerTransformChart->setUpdatesEnabled(true);
    LayerTransformChart->update();

    // The second call repeats neither the range pass nor the edit handling: it has mode 1 and no
    // sender. It cannot lead to a third.
    if (state == Follow)
        FillTransformPage(nullptr, 1, false);
}

// --- event handlers --------------------------------------------------------------

// Leaving a range edit with its bound as it was, while the table's end points
// show both edits' texts, changes nothing on the page: the curve, the table
// and the value points stay, and no pass over the layer runs.
void TFormatMessfeldForm::Edit_FromExit()
{
    CChartAxis& bottom = LayerTransformChart->BottomAxis();
    const double before = bottom.Minimum();
    double v = 0;
    // The range keeps a width of at least 1. With an upper bound of 25, typing 24 is accepted,
    // 24.5 leaves the old bound, and text that is no number sets 24.
    if (ReadTransformNumber(GetText(Edit_From), v)) {
        if (v <= bottom.Maximum() - 1)
            bottom.SetMinimum(v);
    } else {
        bottom.SetMinimum(bottom.Maximum() - 1);
        SetText(Edit_From, FloatToStr(bottom.Minimum()));
    }
    // An unchanged bound alone is not enough to stop here: after a refused 24.5 the edit differs
    // from the table, and the pass has to run to put the valid bound back into the edit.
    if (bottom.Minimum() == before && RangeEditsInTable(Edit_From, Edit_To, StuetzstellenTabelle,
                                                         HelpPointsCount->currentIndex()))
        return;
    TransformLayer(Edit_From, 1, false);
}

void TFormatMessfeldForm::Edit_ToExit()
{
    CChartAxis& bottom = LayerTransformChart->BottomAxis();
    const double before = bottom.Maximum();
    double v = 0;
    // The mirror of the lower bound: with a minimum of 0, typing 1 is accepted, 0.5 leaves the old
    // bound, and unreadable text sets 1.
    if (ReadTransformNumber(GetText(Edit_To), v)) {
        if (v >= bottom.Minimum() + 1)
            bottom.SetMaximum(v);
    } else {
        bottom.SetMaximum(bottom.Minimum() + 1);
        SetText(Edit_To, FloatToStr(bottom.Maximum()));
    }
    if (bottom.Maximum() == before && RangeEditsInTable(Edit_From, Edit_To, StuetzstellenTabelle,
                                                        HelpPointsCount->currentIndex()))
        return;
    TransformLayer(Edit_To, 1, false);
}

void TFormatMessfeldForm::StuetzstellenTabelleExit() { TransformLayer(StuetzstellenTabelle, 1, false); }

void TFormatMessfeldForm::ReferenceTableExit() { TransformLayer(ReferenceTable, 1, false); }

void TFormatMessfeldForm::HelpPointsCountChange() { TransformLayer(HelpPointsCount, 1, false); }

void TFormatMessfeldForm::LayerTransformChartClickSeries(CChartSeries* series, int index, QPoint pos)
{
    // Only inner points can be dragged. The two ends belong to the range and are set through the
    // edits or the table.
    if (series != LayerTransformSeries || index <= 0 || index >= series->Count() - 1)
        return;
    DragPointIndex = index;
    LayerTransformChart->setCursor(Qt::SizeAllCursor);
    DragLastX = pos.x();
    DragLastY = pos.y();
    // Puts the curve one place lower in the drawing order for the length of the drag; the mouse
    // release undoes this by moving the value series down again.
    const int at = LayerTransformChart->SeriesIndex(series);
    if (at > 0)
        LayerTransformChart->ExchangeSeries(at, at - 1);
}

void TFormatMessfeldForm::LayerTransformChartMouseMove(QPoint pos)
{
    const int i = DragPointIndex;
    CChartSeries* curve = LayerTransformSeries;
    // Also ends every move without a drag, when the index is -1.
    if (i <= 0 || i >= curve->Count() - 1)
        return;
    const QRect plot = LayerTransformChart->ChartRect();
    CChartAxis& bottom = LayerTransformChart->BottomAxis();
    CChartAxis& left = LayerTransformChart->LeftAxis();
    if (plot.width() > 0) {
        // Turns the pixels moved into axis units: 10 pixels in a plot 500 wide on an axis from 0
        // to 25 are 0.5. The new x is taken only strictly between the neighbours, with a small gap
        // on both sides, so that the curve keeps rising. x and y are tested separately, so a point
        // blocked in one direction can still move in the other.
        const double x = curve->XValue(i) + (pos.x() - DragLastX) * (bottom.Maximum() - bottom.Minimum()) / plot.width();
        if (curve->XValue(i - 1) + 0.01 < x && x < curve->XValue(i + 1) - 0.001) {
            curve->SetXValue(i, x);
            // The table has to follow at once, because the next page pass rebuilds the curve from
            // it and would otherwise put the point back.
            SetTransformCellText(StuetzstellenTabelle, 1, i + 1, TransformInnerText(x));
        }
    }
    if (plot.height() > 0) {
        // Screen y grows downwards, so the difference is taken the other way round than for x.
        const double y = curve->YValue(i) + (DragLastY - pos.y()) * (left.Maximum() - left.Minimum()) / plot.height();
        if (curve->YValue(i - 1) + 0.01 < y && y < curve->YValue(i + 1) - 0.001) {
            curve->SetYValue(i, y);
            SetTransformCellText(StuetzstellenTabelle, 0, i + 1, TransformInnerText(y));
        }
    }
    LayerTransformChart->update();
    DragLastX = pos.x();
    DragLastY = pos.y();
}

void TFormatMessfeldForm::LayerTransformChartMouseUp()
{
    if (DragPointIndex >= 0) {
        DragPointIndex = -1;
        const int at = LayerTransformChart->SeriesIndex(LayerValuesToTransformSeries);
        if (at > 0)
            LayerTransformChart->ExchangeSeries(at, at - 1);
        LayerTransformChart->update();
        // While dragging, only the curve and the table change. The value points are recomputed
        // once, here, since that walks the layer's readings.
        TransformLayer(nullptr, 1, false);
    }
    LayerTransformChart->unsetCursor();
}

void TFormatMessfeldForm::Button_TransformClick()
{
    if (!Messfeld)
        return;
    // Copies of the layer and passes over it: on a large field a step of its
    // own, the window answering between its columns.
    const StepProgress step(InterfaceText("Schicht wird transformiert", "Transforming the layer"));
    // Applying changes the layer at once; Cancel promises to drop that.
    if (!editSnapshot_.Taken)
        editSnapshot_ = TakeFieldEditSnapshot(*Messfeld);
    // Taken only for the first of several applies, so that what is kept is the layer before any of
    // them and not an intermediate result.
    if (!TransformPending)
        TakeTransformedLayer();
    // Mode 1 leaves the primary range and the curve as they are until the values have passed
    // through; FillTransformPage itself changes to mode 0 after that.
    TransformLayer(nullptr, 1, true);
    TransformPending = true;
    UpdateSaveButton(0);
    const int item = ZielMG_CB->currentIndex();
    int quantity = -1;
    const bool newQuantity = item > 0 && ItemValue(ZielMG_CB, item, quantity) && Messfeld->CurrentLayer;
    if (newQuantity) {
        CLayer& layer = *Messfeld->CurrentLayer;
        layer.Quantity = quantity;
        layer.QuantityName = ItemText(ZielMG_CB, item);
        layer.QuantityUnit = TransformQuantityText(quantity, 2);
    }
    // The apply rewrote the working matrix, and selecting the layer is the step by which the layer
    // takes it over, as in the save. The new quantity is already in place by then.
    Messfeld->SelectLayer(ComboBox_Layerwahl->currentIndex());
    if (newQuantity) {
        FillFromMessfeld(false);
        UpdateSaveButton(0);
    }
    // The formatting page's table shows the transformed layer (in the new
    // quantity, if one was chosen), so that an edit there goes on from the
    // values the layer now holds.
    if (TablePreview) {
        if (newQuantity)
            TablePreview->FillValues();
        else
            TablePreview->ShowFieldValues();
    }
    if (PlotPreview && !TableViewChecked())
        PlotPreview->Draw(Optionen && Optionen->ValueView ? kPlotValues : 0, PlotCallback);
}

void TFormatMessfeldForm::TakeTransformedLayer()
{
    // Clears first, so that without a current layer nothing older remains to be restored. The copy
    // comes from the layer's stored values, not from the working matrix, and therefore has to be
    // taken before the matrix is handed back to the layer.
    transformedLayer_ = {};
    const CLayer* layer = Messfeld->CurrentLayer;
    if (!layer)
        return;
    transformedLayer_.Taken = true;
    transformedLayer_.Layer = Messfeld->CurrentLayerIndex;
    CopyValueColumns(layer->Values, transformedLayer_.Values);
    transformedLayer_.Quantity = layer->Quantity;
    transformedLayer_.QuantityName = layer->QuantityName;
    transformedLayer_.QuantityUnit = layer->QuantityUnit;
}

void TFormatMessfeldForm::RestoreTransformedLayer()
{
    TransformedLayer kept = std::move(transformedLayer_);
    // Moving empties the value columns but leaves plain members such as Taken set, so the member
    // is reset explicitly. The copy serves for one restore; a second call does nothing.
    transformedLayer_ = {};
    if (!kept.Taken || kept.Layer < 0 || kept.Layer >= static_cast<int>(Messfeld->Layers.size()))
        return;
    // Restores the layer by its stored index, whichever layer is current now. The working matrix
    // is not touched, so a caller who goes on showing the field has to load it from the layer
    // again.
    CLayer& layer = *Messfeld->Layers[static_cast<std::size_t>(kept.Layer)];
    layer.Values = std::move(kept.Values);
    layer.Quantity = kept.Quantity;
    layer.QuantityName = kept.QuantityName;
    layer.QuantityUnit = kept.QuantityUnit;
}
