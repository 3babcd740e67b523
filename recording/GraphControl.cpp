/*
 * Runs the panel of one recording channel: the inputs for name, unit, averaging period and view,
 * the labels for the current reading and its running mean, and a small chart beside them. The
 * settings are the fields of the channel's entry in Optionen->DiagramGraphs; edits, mode changes
 * and label clicks write there, and Layout reads them back into the controls, the series and
 * MarkedValue. Layout has to run before readings are shown, since it shows the panel and puts the
 * series in its chart. ShowValue then takes a reading to the labels, the series and, in the value
 * modes, the text in the own chart. filling_ is set while the code itself changes an input, so
 * that the change handlers do not store it.
 */
#include "recording/GraphControl.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {
constexpr int kMargin = 2;
constexpr int kValueHeight = 21;
// How the value and mean labels write a reading.
constexpr const char* kValuePattern = "0000.0";
constexpr int kEditHeight = 21;
constexpr int kCaptionHeight = 13;
constexpr int kModeTextId = 1604;
// "The text must not contain the '|'-character!"
constexpr int kNoBarTextId = 1263;
// What the value label shows for a reading that failed.
constexpr const char* kMissingText = "?";
// A point of a curve without a value: the line breaks there.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
// The order of the items is fixed: the index in the box is stored as the mode and compared with
// the Mode constants, so a translated list has to keep it too.
constexpr const char* kDefaultModeItems = "keine#Hauptdiagram#Einzeldiagram#Hauptdiagram & Einzelwert#Einzelwert";
// The fields of a "graph" entry.
enum GraphField { FieldName = 0, FieldUnit = 1, FieldPeriod = 2, FieldMode = 3, FieldColour = 4, FieldMarked = 5 };

QColor GraphFaceColour()
{
    return QColor(clBtnFace & 0xFF, (clBtnFace >> 8) & 0xFF, (clBtnFace >> 16) & 0xFF);
}

// A Windows colour value (red in the low byte) and back.
int GraphTColor(const QColor& colour)
{
    // Pure blue gives 255 * 65536 = 16711680. The result is never negative, which leaves -1 free
    // to mean that no colour is stored.
    return colour.red() + colour.green() * 256 + colour.blue() * 65536;
}

QColor GraphQColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void GraphFontStyle(QLabel* label, bool bold, bool italic)
{
    QFont font = label->font();
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
}

// Sets two palette roles because line edits paint their background with Base, while labels and
// frames use Window. A label paints no background of its own unless autoFillBackground is on.
void GraphBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* GraphCaption(QWidget* parent, const char* name, int textId)
{
    auto* label = NewControl<QLabel>(parent, name, textId);
    if (Optionen)
        SetCaption(label, Optionen->GetText(textId));
    return label;
}
} // namespace

// Builds the controls without positions; Layout gives them their geometry at each call. The panel
// is a child of the sheet and the controls are made inside the panel, so hiding or moving the
// panel takes them along.
CGraphControl::CGraphControl(QWidget* sheet, int, int channel, CChart* mainChart, CChartSeries* series,
                             std::function<bool(int)> changed)
    : Sheet(sheet), Channel(channel), MainChart(mainChart), Series(series), OnChange(std::move(changed))
{
    Panel = new QFrame(sheet);
    Panel->setObjectName(QString::fromStdString("GraphPanel" + std::to_string(channel)));
    Panel->hide();
    Chart = new CChart(Panel);
    Chart->setObjectName("GraphChart");
    Chart->TopAxis().SetVisible(false);
    Chart->RightAxis().SetVisible(false);
    QFont chartFont = Chart->ChartFont();
    chartFont.setFamily("Arial");
    Chart->SetChartFont(chartFont);
    Chart->hide();

    NameCaption = GraphCaption(Panel, "NameCaption", 1605);
    QuantityCaption = GraphCaption(Panel, "QuantityCaption", 1606);
    UnitCaption = GraphCaption(Panel, "UnitCaption", 1607);
    PeriodCaption = GraphCaption(Panel, "PeriodCaption", 1608);
    MeanCaption = GraphCaption(Panel, "MeanCaption", 1609);
    ViewCaption = GraphCaption(Panel, "ViewCaption", 1610);
    NameEdit = NewControl<QLineEdit>(Panel, "NameEdit");
    UnitEdit = NewControl<QLineEdit>(Panel, "UnitEdit");
    PeriodEdit = NewControl<QLineEdit>(Panel, "PeriodEdit");
    ValueLabel = NewControl<QLabel>(Panel, "ValueLabel");
    MeanLabel = NewControl<QLabel>(Panel, "MeanLabel");
    SetCaption(ValueLabel, "??");
    SetCaption(MeanLabel, "??");
    ModeBox = NewControl<QComboBox>(Panel, "ModeBox", kModeTextId);
    TStringList items;
    std::string modes = Optionen ? Optionen->GetText(kModeTextId) : kDefaultModeItems;
    // A text without '#' cannot be the list of choices. Used as it is, it would give a box with
    // one item, and the stored modes above 0 would have nothing to select.
    if (modes.find('#') == std::string::npos)
        modes = kDefaultModeItems;
    // Cuts the text at each '#'. For "a#b#c" the loop adds "a" and "b", and the piece after the
    // last '#', here "c", is added behind the loop.
    size_t start = 0;
    for (size_t hash; (hash = modes.find('#', start)) != std::string::npos; start = hash + 1)
        items.Add(modes.substr(start, hash - start));
    items.Add(modes.substr(start));
    // Layout takes the width of the box from sizeHint() when the inputs stand in one row; with
    // this policy the hint follows the widest item.
    ModeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SetItems(ModeBox, items);
    // Comes before the signal is connected, so that this starting choice does not overwrite the
    // stored mode through ModeChange.
    ModeBox->setCurrentIndex(ModeMainChart);
    if (Series) {
        QPalette palette = ValueLabel->palette();
        palette.setColor(QPalette::WindowText, Series->SeriesColor());
        ValueLabel->setPalette(palette);
        MeanLabel->setPalette(palette);
    }

    QObject::connect(ModeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!filling_)
            ModeChange(true);
    });
    // textChanged also fires when the code sets the text, unlike textEdited. The filling_ check is
    // what keeps Layout and the corrections in EditChange from being stored as typed input.
    for (QLineEdit* edit : {NameEdit, UnitEdit, PeriodEdit})
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!filling_)
                EditChange(edit);
        });
    // A period left unfinished (emptied, or only its sign typed) goes back
    // to the stored one when the user confirms or leaves the input.
    QObject::connect(PeriodEdit, &QLineEdit::editingFinished, this, [this] {
        int period = 0;
        TStringList* entry = Entry();
        if (entry && !TryStrToInt(GetText(PeriodEdit), period)) {
            filling_ = true;
            SetText(PeriodEdit, (*entry)[FieldPeriod]);
            filling_ = false;
        }
    });
    // Labels have no click signal, so eventFilter catches the mouse presses on these four and
    // hands them to LabelClick.
    for (QLabel* label : {QuantityCaption, ValueLabel, MeanCaption, MeanLabel})
        label->installEventFilter(this);
}

CGraphControl::~CGraphControl() = default;

// Treats a press of any mouse button as a click and consumes it; other events go on to the label.
// The cast relies on isWidgetType having been checked first.
bool CGraphControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        LabelClick(static_cast<QWidget*>(watched));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Finds the channel's entry and creates what is missing, so a caller can use the six fields
// without checking the count. The pointer leads into the vector and is lost when the list grows:
// fetch it again in each method instead of keeping it.
TStringList* CGraphControl::Entry() const
{
    if (!Optionen || Channel < 0)
        return nullptr;
    std::vector<TStringList>& graphs = Optionen->DiagramGraphs;
    // With two entries stored, channel 3 makes the list four long. Entry 2 stays empty until its
    // own channel asks for it, which is why StoredMode accepts short entries.
    if (graphs.size() <= static_cast<size_t>(Channel))
        graphs.resize(static_cast<size_t>(Channel) + 1);
    TStringList& entry = graphs[static_cast<size_t>(Channel)];
    EnsureFields(entry);
    return &entry;
}

// Appends defaults for the missing fields at the end and leaves stored ones alone. The defaults
// stand in the order of GraphField, since the count picks the next one: an entry of three fields
// gets mode "1", colour "-1" (none chosen yet) and marked "1".
void CGraphControl::EnsureFields(TStringList& entry) const
{
    static const char* const defaults[] = {"???", "??", "0", "1", "-1", "1"};
    while (entry.Count() < 6)
        entry.Add(defaults[entry.Count()]);
}

void CGraphControl::WriteSettings() const
{
    if (Optionen)
        Optionen->Save(false);
}

// Reads the mode without changing the entry. A missing field, a text that is no number and a
// number outside the modes all count as ModeMainChart, so that Layout can also ask for channels
// whose entries are not filled yet.
int CGraphControl::StoredMode(const TStringList& entry)
{
    int mode = 1;
    if (entry.Count() <= FieldMode || !TryStrToInt(entry[FieldMode], mode) || mode < ModeNone || mode > ModeValue)
        return ModeMainChart;
    return mode;
}

int CGraphControl::DimX() const
{
    return Optionen ? Optionen->DimX : 10;
}

// An unreadable input, such as one just emptied, gives -1. ShowValue forms no mean for a period
// below 1, so a half-typed period does no harm to the readings arriving meanwhile.
int CGraphControl::Period() const
{
    int period = -1;
    return TryStrToInt(GetText(PeriodEdit), period) ? period : -1;
}

// Moves the one series between the main chart and the panel's own. In ModeNone and ModeValue it is
// only switched off and stays in the chart it was in last.
void CGraphControl::PlaceSeries(int mode)
{
    if (!Series)
        return;
    switch (mode) {
    case ModeMainChart:
    case ModeMainAndValue:
        // Back in the main chart the series keeps its colour.
        Series->SetParentChart(MainChart);
        Series->SetActive(true);
        break;
    case ModeSingleChart:
        Series->SetParentChart(Chart);
        Series->SetActive(true);
        break;
    default:
        Series->SetActive(false);
        break;
    }
}

// Lays the panel out at top and returns the height it takes, 0 when the channel is not shown or
// there are no settings. The height depends on the modes of the other shown panels too, so a
// change of one mode calls for a new layout of them all. The first check also makes sure that
// shown is at least 1 before it is used as a divisor.
int CGraphControl::Layout(int shown, int channel, int top)
{
    if (channel >= shown || channel < 0)
        return 0;
    TStringList* entry = Entry();
    if (!entry)
        return 0;
    const int W = Sheet->width();
    const int H = Sheet->height();
    // Stays set until the end of the layout: the texts and the mode put into the inputs below come
    // from the entry and must not be written back or reported as changes.
    filling_ = true;

    // Settings of this channel.
    if (WindowMode && WindowMode() == 2 && channel == 0) {
        // Single values make no sense for a stored field: the value modes
        // become the chart they stand beside.
        for (int c = 0; c < shown && c < static_cast<int>(Optionen->DiagramGraphs.size()); ++c) {
            // Without a Sibling function, or when it gives null, just the stored entry changes
            // here; that panel's box takes the mode over in its own Layout.
            CGraphControl* panel = c == Channel ? this : (Sibling ? Sibling(c) : nullptr);
            TStringList& other = Optionen->DiagramGraphs[static_cast<size_t>(c)];
            EnsureFields(other);
            int mode = StoredMode(other);
            if (mode == ModeMainAndValue || mode == ModeValue) {
                mode = mode == ModeMainAndValue ? ModeMainChart : ModeSingleChart;
                other.Put(FieldMode, std::to_string(mode));
            }
            if (panel && panel->ModeBox->currentIndex() != mode) {
                // filling_ belongs to this object and does not cover the sibling. Without the
                // blocker its ModeChange would call OnChange in the middle of this layout.
                const QSignalBlocker quiet(panel->ModeBox);
                panel->ModeBox->setCurrentIndex(mode);
            }
        }
        WriteSettings();
    }
    const int mode = StoredMode(*entry);
    if (ModeBox->currentIndex() != mode) {
        const QSignalBlocker quiet(ModeBox);
        ModeBox->setCurrentIndex(mode);
    }
    int colour = -1;
    if (!TryStrToInt((*entry)[FieldColour], colour))
        colour = -1;
    // A stored -1 means that no colour was chosen yet: the series' present colour is then put into
    // the entry, and later layouts apply it. A red series stores "255", which GraphQColor turns
    // back into red.
    if (Series) {
        if (colour == -1)
            entry->Put(FieldColour, std::to_string(GraphTColor(Series->SeriesColor())));
        else
            Series->SetSeriesColor(GraphQColor(colour));
    }
    MarkedValue = StrToIntDef((*entry)[FieldMarked], MarkedNone);

    // What the shown panels need, in order.
    int captionRows = 0, nonePanels = 0, mainPanels = 0, singlePanels = 0, valuePanels = 0;
    // Starts as if a panel with its own captions stood above, so that a compact first panel counts
    // as a caption row. The modes main, main, single, main give two caption rows, at the first and
    // the fourth panel.
    int previous = ModeSingleChart;
    int previousOfThis = ModeSingleChart;
    for (int c = 0; c < shown; ++c) {
        // A channel without an entry counts as ModeMainChart. Entry() is not used for it, as
        // growing the list here would leave the entry pointer above dangling.
        const int m = c < static_cast<int>(Optionen->DiagramGraphs.size())
                          ? StoredMode(Optionen->DiagramGraphs[static_cast<size_t>(c)])
                          : ModeMainChart;
        if (c == channel)
            previousOfThis = previous;
        switch (m) {
        case ModeNone:
        case ModeMainChart:
            ++(m == ModeNone ? nonePanels : mainPanels);
            if (previous > ModeMainChart)
                ++captionRows;
            break;
        case ModeSingleChart: ++singlePanels; break;
        case ModeMainAndValue:
            // Counted twice on purpose: the panel needs the height of a value panel, and its curve
            // needs the main chart, which keeps the single charts from taking the whole sheet.
            ++valuePanels;
            ++mainPanels;
            break;
        default: ++valuePanels; break;
        }
        previous = m;
    }
    // Half the sheet divided among the shown panels. At a height of 400 with 8 panels this is 400
    // / 16 = 25, which then limits the compact panels instead of the usual 27.
    const int compactHeight = H / (2 * shown);
    int singleHeight = 90;
    // Only when no curve is in the main chart do the single charts share the free height. On a
    // sheet of 600 with two single charts and one ModeNone panel in a caption row of its own, 600
    // - 13 - 27 = 560 is left, 280 for each chart; 90 is the least.
    if (mainPanels == 0 && singlePanels > 0) {
        const int free = H - kCaptionHeight * captionRows - std::min(27, compactHeight) * nonePanels - 90 * valuePanels;
        singleHeight = std::max(90, free / singlePanels);
    }
    int L = kCaptionHeight;
    int height = 90;
    if (mode == ModeNone || mode == ModeMainChart) {
        if (channel == 0) {
            height = 40;
        } else {
            // Consecutive compact panels share the captions of the first.
            L = previousOfThis >= ModeSingleChart ? kCaptionHeight : 0;
            height = std::min(27 + L, compactHeight);
        }
    } else if (mode == ModeSingleChart) {
        height = singleHeight;
    }
    PlaceSeries(mode);

    // The panel and its controls.
    Panel->setGeometry(0, top, W, height);
    GraphBackground(Panel, GraphFaceColour());
    const int m = kMargin;
    // The heights chosen above are either at most 40 or at least 90, so this and twoRows agree:
    // compact panels get one row of inputs, the others two. A new height between 40 and 90 has to
    // be checked against both limits.
    const bool twoRowsPeriod = height >= 70;
    const bool twoRows = height >= 72;
    const int secondRow = m + L + m + kEditHeight;
    // A caption height of 0 hides the caption but still gives it its left edge and width. The
    // columns further right are measured from these, also in panels that show no captions.
    auto place = [&](QLabel* caption, QWidget* input, int left, int width, int captionTop, int captionHeight,
                     int inputHeight, int inputWidth) {
        caption->setGeometry(left, captionTop, width, captionHeight);
        caption->setVisible(captionHeight > 0);
        input->setGeometry(left, captionTop + captionHeight + m, inputWidth, inputHeight);
        input->show();
    };
    // A column is as wide as its input or as the caption over it, whichever
    // is wider: the German caption of the quantity needs more room than the
    // value under it. In two rows a column holds the captions of both.
    const auto fit = [](const QLabel* caption, int width) {
        return std::max(width, caption->fontMetrics().horizontalAdvance(caption->text()));
    };
    const int nameColumn = twoRows ? std::max(fit(NameCaption, 120), fit(ViewCaption, 120)) : fit(NameCaption, 120);
    place(NameCaption, NameEdit, m, nameColumn, m, L, kEditHeight, 120);
    // The value and the mean hold the widest text their labels write, a
    // reading next to the largest real, also in the bold italic of a
    // marked mean that is still filling its period.
    QFont widestFont = ValueLabel->font();
    widestFont.setBold(true);
    widestFont.setItalic(true);
    const int valueWidth = std::max(
        50, QFontMetrics(widestFont).horizontalAdvance(DisplayText(FormatFloatLabel(kValuePattern, -DBL_MAX))) + 2);
    const int quantityLeft = m + nameColumn + 3 * m;
    const int quantityColumn = twoRows ? std::max(fit(QuantityCaption, valueWidth), fit(MeanCaption, valueWidth))
                                       : fit(QuantityCaption, valueWidth);
    place(QuantityCaption, ValueLabel, quantityLeft, quantityColumn, m, L, kValueHeight, valueWidth);
    const int unitLeft = quantityLeft + quantityColumn + 3 * m;
    const int unitColumn = twoRowsPeriod ? std::max(fit(UnitCaption, 50), fit(PeriodCaption, 70))
                                         : fit(UnitCaption, 50);
    place(UnitCaption, UnitEdit, unitLeft, unitColumn, m, L, kEditHeight, 50);
    int periodLeft = unitLeft + unitColumn + 3 * m;
    if (twoRowsPeriod)
        place(PeriodCaption, PeriodEdit, unitLeft, unitColumn, secondRow, kCaptionHeight, kEditHeight, 70);
    else
        place(PeriodCaption, PeriodEdit, periodLeft, fit(PeriodCaption, 70), m, L, kEditHeight, 70);
    // Reads the geometry that place has just given the period caption, so the period has to be
    // placed first. The view column in the one-row case depends on the mean caption in the same
    // way.
    const int meanLeft = PeriodCaption->x() + PeriodCaption->width() + 3 * m;
    if (twoRows)
        place(MeanCaption, MeanLabel, quantityLeft, quantityColumn, secondRow, kCaptionHeight, kValueHeight,
              valueWidth);
    else
        place(MeanCaption, MeanLabel, meanLeft, fit(MeanCaption, valueWidth), m, L, kValueHeight, valueWidth);
    if (twoRows) {
        place(ViewCaption, ModeBox, m, nameColumn, secondRow, kCaptionHeight, kEditHeight, 120);
    } else {
        // In one row the chart gives way: the box is as wide as its longest
        // choice, so the chosen one reads whole in either language.
        const int modeWidth = std::max(120, ModeBox->sizeHint().width());
        place(ViewCaption, ModeBox, MeanCaption->x() + MeanCaption->width() + 3 * m, fit(ViewCaption, 100), m, L,
              kEditHeight, modeWidth);
    }

    SetText(NameEdit, (*entry)[FieldName]);
    SetText(UnitEdit, (*entry)[FieldUnit]);
    SetText(PeriodEdit, (*entry)[FieldPeriod]);
    // A period of 0 means that there is no mean to mark, so the reading is marked whatever the
    // entry says. The stored mark itself is left as it is.
    if (GetText(PeriodEdit) == "0")
        MarkedValue = MarkedValueShown;
    GraphFontStyle(ValueLabel, MarkedValue == MarkedValueShown, false);
    // Keeps the italic as it stands: it tells that the mean is still filling its period, which
    // ShowValue decides and the layout does not know.
    GraphFontStyle(MeanLabel, MarkedValue == MarkedMean, MeanLabel->font().italic());

    // The own chart, right of the inputs.
    int inputsRight = 0;
    for (const QWidget* control : std::initializer_list<const QWidget*>{PeriodEdit, ModeBox, PeriodCaption, ViewCaption})
        inputsRight = std::max(inputsRight, control->geometry().right());
    // QRect::right() is the last pixel inside, hence the 1. With the inputs ending at pixel 199
    // the chart starts at 199 + 1 + 6 = 206.
    const int chartLeft = inputsRight + 1 + 3 * m;
    Chart->setGeometry(chartLeft, 1, std::max(0, W - chartLeft - 1), std::max(0, height - 2));
    Chart->SetTextHeight(std::max(1, height - 11));
    Chart->SetTextBackground(GraphFaceColour());
    Chart->SetBackColor(GraphFaceColour());
    // In the value modes the own chart serves as the area for the large text and has no axes. In
    // ModeNone and ModeMainChart it is hidden altogether.
    const bool axes = mode <= ModeSingleChart;
    Chart->LeftAxis().SetVisible(axes);
    Chart->BottomAxis().SetVisible(axes);
    Chart->setVisible(mode >= ModeSingleChart);
    // Comes after the series colour and the text background are set above, because a standing
    // alarm replaces them and would otherwise be lost at each layout.
    ShowMarks();
    Panel->show();
    filling_ = false;
    return height;
}

// Shows or takes back the alarm: the text colour and its background change places, and the name
// input turns red. The large text is not drawn again here; SetAlarm does that.
void CGraphControl::ShowMarks()
{
    if (!Series)
        return;
    Chart->SetTextColor(alarm_ ? GraphFaceColour() : Series->SeriesColor());
    Chart->SetTextBackground(alarm_ ? Series->SeriesColor() : GraphFaceColour());
    GraphBackground(NameEdit, alarm_ ? QColor(Qt::red) : GraphFaceColour());
}

// Clears the points of the curve as well. The readings kept for the mean stay until ResetMean.
void CGraphControl::Hide()
{
    Panel->hide();
    if (Series)
        Series->Clear();
}

void CGraphControl::ResetMean()
{
    Sum = {};
    recent_.clear();
}

// Writes the marked number with the unit directly behind it into the own chart, in the value modes
// only. The text is kept so that SetAlarm can draw it again in other colours.
void CGraphControl::DrawMarkedText(const std::string& text)
{
    const int mode = ModeBox->currentIndex();
    if (mode != ModeMainAndValue && mode != ModeValue)
        return;
    lastText_ = text + GetText(UnitEdit);
    Chart->TextOut(Chart->ChartRect().topLeft() + QPoint(1, 1), lastText_);
}

// The series carries either the readings or their mean, as MarkedValue says. The reading is
// therefore drawn before the period is looked at, and the mean at the end.
void CGraphControl::ShowValue(double v, double t, int k)
{
    (void)k;
    // A reading that failed is shown as missing, leaves a gap in the curve
    // (a point without a value breaks the line) and takes no part in the
    // mean.
    const bool measured = IsDefinedValue(v) && std::isfinite(v);
    const std::string valueText = measured ? FormatFloatLabel(kValuePattern, v) : kMissingText;
    SetCaption(ValueLabel, valueText);
    if (MarkedValue == MarkedValueShown) {
        if (Series)
            Series->AddXY(t, measured ? v : kGap);
        DrawMarkedText(valueText);
    }
    const int period = Period();
    if (period < 1) {
        SetCaption(MeanLabel, "??");
        GraphBackground(MeanLabel, GraphFaceColour());
        return;
    }
    // The readings of the last `period` calls make up the mean; a shorter
    // period than before drops the oldest ones.
    recent_.push_back(measured ? v : kGap);
    while (static_cast<int>(recent_.size()) > period)
        recent_.pop_front();
    // Summed anew from the kept readings at each call. With period 3 and the readings 10, failed,
    // 20 the failed one holds a place among the three but is skipped here, and the mean is 30 / 2
    // = 15.
    Sum = {};
    for (double value : recent_)
        if (!std::isnan(value))
            Sum.Add(value);
    // Italic tells that the mean covers fewer calls than the period, for example 4 readings at
    // period 10. Failed readings count towards filling it.
    const bool filling = static_cast<int>(recent_.size()) < period;
    if (MeanLabel->font().italic() != filling || MeanLabel->font().bold() != (MarkedValue == MarkedMean))
        GraphFontStyle(MeanLabel, MarkedValue == MarkedMean, filling);
    const double mean = Sum.Count() > 0 ? Sum.Mean() : kGap;
    const std::string meanText = Sum.Count() > 0 ? FormatFloatLabel(kValuePattern, mean) : "??";
    SetCaption(MeanLabel, meanText);
    if (MarkedValue == MarkedMean) {
        if (Series)
            Series->AddXY(t, mean);
        DrawMarkedText(meanText);
    }
}

// Sets the labels from stored values without drawing a curve. Failed values are dropped here
// instead of holding a place as in ShowValue: 1, 2, failed, 4 with period 2 keeps 2 and 4, so the
// value is 4 and the mean 3. With a period below 1 the mean covers all valid values.
void CGraphControl::ShowStoredValues(const std::vector<double>& values)
{
    ResetMean();
    for (const double value : values)
        if (IsDefinedValue(value) && std::isfinite(value))
            recent_.push_back(value);
    const int period = Period();
    // The check for at least 1 is needed: a period of -1 would keep the loop running on an empty
    // list, since 0 is greater than -1.
    while (period >= 1 && static_cast<int>(recent_.size()) > period)
        recent_.pop_front();
    for (const double value : recent_)
        Sum.Add(value);
    SetCaption(ValueLabel, recent_.empty() ? "??" : FormatFloatLabel(kValuePattern, recent_.back()));
    SetCaption(MeanLabel, Sum.Count() > 0 ? FormatFloatLabel(kValuePattern, Sum.Mean()) : "??");
    GraphFontStyle(MeanLabel, MarkedValue == MarkedMean, false);
}

// The colours have to be set before the text is drawn again, which then appears in them. Before
// the first reading there is no text to repeat.
void CGraphControl::SetAlarm(bool on)
{
    alarm_ = on;
    ShowMarks();
    const int mode = ModeBox->currentIndex();
    if ((mode == ModeMainAndValue || mode == ModeValue) && !lastText_.empty())
        Chart->TextOut(Chart->ChartRect().topLeft() + QPoint(1, 1), lastText_);
}

// Stores the mode before calling OnChange, so that a layout started from there already reads the
// new one. The callback gets 1 for a choice of the user and 0 otherwise.
void CGraphControl::ModeChange(bool byUser)
{
    if (byUser) {
        if (TStringList* entry = Entry())
            entry->Put(FieldMode, std::to_string(ModeBox->currentIndex()));
    }
    if (OnChange)
        OnChange(byUser ? 1 : 0);
}

// Runs at each change of the text, corrects the input where needed, and then stores and saves it.
// An unfinished period returns early and leaves the stored one in force.
void CGraphControl::EditChange(QLineEdit* edit)
{
    TStringList* entry = Entry();
    if (!entry)
        return;
    if (edit == NameEdit || edit == UnitEdit) {
        // The settings keep the entry as Windows-1252: the characters it
        // lacks are taken out at once and the user is told which.
        filling_ = true;
        std::string text = TakeTypedChange(edit);
        filling_ = false;
        // '|' separates the fields of the stored entry: it is taken out at
        // once, also from a pasted text that holds several.
        if (text.find('|') != std::string::npos) {
            std::erase(text, '|');
            // Typing '|' behind "ab" leaves the cursor at 3; one step back puts it at 2, the end
            // of the cleaned text. The limit below matters for pasted texts that lose several
            // characters.
            const int cursor = std::max(0, edit->cursorPosition() - 1);
            filling_ = true;
            SetText(edit, text);
            edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
            filling_ = false;
            ShowMessage(Optionen->GetText(kNoBarTextId));
        }
        entry->Put(edit == NameEdit ? FieldName : FieldUnit, text);
    } else if (edit == PeriodEdit) {
        const std::string typed = GetText(edit);
        // A whole number is typed one key at a time: an emptied input or a
        // lone sign is on its way to one and stays as typed, without being
        // stored, so that the user can type over the period and type a
        // negative one (no mean).
        if (typed.empty() || typed == "-" || typed == "+")
            return;
        filling_ = true;
        int period = 0;
        // A text that is no number falls back to the stored period: "12a" becomes "12" again. With
        // DimX at 500, a typed 1200 becomes 1000.
        if (!TryStrToInt(typed, period))
            SetText(edit, (*entry)[FieldPeriod]);
        else if (period > 2 * DimX())
            // The mean stays within what a recording keeps of the channel.
            SetText(edit, std::to_string(2 * DimX()));
        filling_ = false;
        // Reads the input again because it may have been corrected just above; storing typed would
        // keep the rejected text.
        entry->Put(FieldPeriod, GetText(edit));
        if (GetText(edit) == "0") {
            MarkedValue = MarkedValueShown;
            GraphFontStyle(ValueLabel, true, false);
        }
    } else {
        return;
    }
    WriteSettings();
}

void CGraphControl::LabelClick(QWidget* label)
{
    TStringList* entry = Entry();
    if (!entry)
        return;
    // A click on any of the four labels marks the mean, unless it is marked already; then a click
    // on the reading or its caption goes back to the reading. Layout reads the stored digit back
    // into MarkedValue.
    if (MarkedValue != MarkedMean || label == MeanCaption || label == MeanLabel) {
        MarkedValue = MarkedMean;
        entry->Put(FieldMarked, "2");
    } else {
        MarkedValue = MarkedValueShown;
        entry->Put(FieldMarked, "1");
    }
    GraphFontStyle(ValueLabel, MarkedValue == MarkedValueShown, false);
    GraphFontStyle(MeanLabel, MarkedValue == MarkedMean, MeanLabel->font().italic());
    WriteSettings();
}
