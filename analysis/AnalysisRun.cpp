#include "analysis/AnalysisRun.h"

#include "analysis/OfflineAnalysePart.h"
#include "analysis/RecordStatistics.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "platform/BusyControl.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kTooFewValuesTextId = 1251;
constexpr int kMinimumTextId = 1828;
constexpr int kAverageTextId = 1829;
constexpr int kMaximumTextId = 1830;
constexpr int kValueDistributionTextId = 1832;
constexpr int kValuesTextId = 1833;
constexpr int kStdDevTextId = 1845;
constexpr int kNotAvailableTextId = 5039;

void ProcessPendingMessages()
{
    QCoreApplication::processEvents();
}

// While a run adds points record by record, its chart is painted at most
// every so often on the program's clock, with messages running after each
// record meanwhile. A painting draws every point so far: painting after
// each record would cost the square of the records. The pause after a
// painting is a multiple of what the painting took, so that painting keeps
// a bounded share of the run however many points the chart holds.
class PacedChartPainting {
public:
    explicit PacedChartPainting(CChart& chart) : chart_(chart), due_(TickMs() + kLeastPauseMs)
    {
        chart_.setUpdatesEnabled(false);
    }
    ~PacedChartPainting() { chart_.setUpdatesEnabled(true); }
    PacedChartPainting(const PacedChartPainting&) = delete;
    PacedChartPainting& operator=(const PacedChartPainting&) = delete;

    // After a record: messages run, and the chart is painted when due.
    void Step()
    {
        const uint64_t start = TickMs();
        if (start < due_) {
            ProcessPendingMessages();
            return;
        }
        chart_.setUpdatesEnabled(true); // asks for a painting of the whole chart
        ProcessPendingMessages();
        chart_.setUpdatesEnabled(false);
        const uint64_t end = TickMs();
        due_ = end + std::max<uint64_t>(kLeastPauseMs, kPauseFactor * (end - start));
    }

private:
    static constexpr uint64_t kLeastPauseMs = 250;
    static constexpr uint64_t kPauseFactor = 4;
    CChart& chart_;
    uint64_t due_;
};

// While a method runs, its parameter rows, the step table with its cell
// editor and the filter button take no input: a choice there would replace
// the filter or the steps that the run is working with. Each control gets
// back the state it had.
class HeldControls {
public:
    explicit HeldControls(std::initializer_list<QWidget*> controls)
    {
        for (QWidget* control : controls) {
            if (!control)
                continue;
            held_.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
            control->setEnabled(false);
        }
    }
    ~HeldControls()
    {
        for (const auto& [control, enabled] : held_)
            if (control)
                control->setEnabled(enabled);
    }
    HeldControls(const HeldControls&) = delete;
    HeldControls& operator=(const HeldControls&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> held_;
};

std::string RunText(int id)
{
    return Optionen->GetText(id);
}

std::string Two(double value)
{
    return FormatFloat("0.00", value);
}


} // namespace

void CAnalysisRun::KeepMarkLabelsInChart(CChart& chart, const CChartSeries& labelled, int rows)
{
    CChartAxis& axis = chart.LeftAxis();
    const double low = axis.Minimum();
    const double high = axis.Maximum();
    const int plot = chart.ChartRect().height();
    // At most half the plot goes to labels.
    const int row = QFontMetrics(labelled.TextMarks().Font).height() + 4;
    const int room = std::min(rows, plot / 2 / row) * row;
    if (!(high > low) || room <= 0)
        return;
    // The share of the plot's height that the label takes.
    const double share = static_cast<double>(room) / plot;
    axis.SetMinMax(low, (high - share * low) / (1 - share));
}

void CAnalysisRun::LabelMarksClearOfEachOther(CChart& chart, const std::vector<MarkLabel>& labels)
{
    const auto valid = [](const MarkLabel& label) {
        return label.Series && label.Index >= 0 && label.Index < label.Series->Count();
    };
    // Every label in full first, every moving point at its own height and
    // every label right above its point: the chart lays itself out anew
    // for the size it has now.
    for (const MarkLabel& label : labels)
        if (valid(label)) {
            label.Series->SetLabel(label.Index, label.Text);
            label.Series->SetLabelLift(label.Index, 0);
            if (label.OnClash == Clash::Moves)
                label.Series->SetYValue(label.Index, label.Height);
        }
    const QRect plot = chart.ChartRect();
    std::vector<QRect> written;
    const auto free = [&](const QRect& place) {
        return place.top() >= plot.top() && place.bottom() <= plot.bottom()
               && std::none_of(written.begin(), written.end(),
                               [&place](const QRect& other) { return other.intersects(place); });
    };
    // The place where the chart writes each label, as it draws it; a
    // label moved or lifted by d pixels stands d pixels higher.
    for (const MarkLabel& label : labels) {
        if (!valid(label))
            continue;
        const QRect place = chart.MarkTextRect(*label.Series, label.Index);
        if (place.isEmpty())
            continue;
        // A gap of half a digit to each side keeps neighbours apart.
        const int gap = std::max(1, QFontMetrics(label.Series->TextMarks().Font).horizontalAdvance(QLatin1Char('0')) / 2);
        const QRect spaced = place.adjusted(-gap, 0, gap, 0);
        int shift = 0;
        bool found = free(spaced);
        if (!found && label.OnClash != Clash::LeftOut) {
            // The nearest free height within the plot, in steps of a pixel:
            // above or below for a moving point, above for a lifted label.
            for (int step = 1; step < plot.height() && !found; ++step)
                for (const int d : {step, -step}) {
                    if (d < 0 && label.OnClash != Clash::Moves)
                        continue;
                    if (free(spaced.translated(0, -d))) {
                        shift = d;
                        found = true;
                        break;
                    }
                }
        }
        if (!found) {
            label.Series->SetLabel(label.Index, " ");
            continue;
        }
        if (shift != 0 && label.OnClash == Clash::Moves) {
            const int y = chart.LeftAxis().CalcPosValue(label.Series->YValue(label.Index)) - shift;
            label.Series->SetYValue(label.Index, chart.LeftAxis().CalcPosPoint(y));
        } else if (shift != 0) {
            label.Series->SetLabelLift(label.Index, shift);
        }
        // Where the chart now writes it (a moved point lands on a whole pixel).
        const QRect now = chart.MarkTextRect(*label.Series, label.Index);
        written.push_back(now.isEmpty() ? spaced.translated(0, -shift) : now.adjusted(-gap, 0, gap, 0));
    }
}

void CAnalysisRun::RecordRange(int files, int rangeStart, int rangeEnd, bool archive, int& first, int& last)
{
    if (!archive) {
        first = last = 0;
    } else if (rangeStart == -1 && rangeEnd == -1) {
        first = 0;
        last = files - 1;
    } else {
        first = rangeStart;
        last = rangeEnd;
    }
}

void CAnalysisRun::Run()
{
    CMessfeld* field = page_.CurrentField();
    if (!field || (field->Columns <= 1 && field->Rows <= 1)) {
        ShowMessage(RunText(kTooFewValuesTextId));
        return;
    }
    // What the run works from stays as it was at its start: the parameters
    // and the layer shown of each record it visits.
    const HeldControls held {page_.OfflineAnalyse_MethodParams, page_.Button_SaveNewAlgo, page_.ComboBox_ShowLayer};
    Prepare();
    const int method = page_.OfflineAnalyse_ComboboxMethodes->currentIndex();
    const int kind = page_.OfflineDataKind;
    const bool twoD = kind == MF_TYPE_2D || kind == MF_TYPE_2D_LAYERS;
    if (page_.ActiveViewSheet() == COfflineAnalysePart::ViewSheet::Plot3D) {
        if (twoD)
            CompareLayers(method);
    } else if (twoD) {
        CQelArchiv* archive = page_.Archive();
        int first = 0, last = 0;
        RecordRange(archive ? archive->Files.Count() : 0, archive ? archive->SelectionStart : -1,
                    archive ? archive->SelectionEnd : -1, archive != nullptr, first, last);
        if (method == 1)
            AverageVariance(first, last);
        else if (method == 2)
            Histogram(first, last, method);
        else if (method == 3)
            DegreeOfMoisture(first, last);
        else if (method == 4)
            SpatialFilter();
        else if (method == 5)
            page_.RunPatchSkips();
        else if (method == 6)
            Sequence();
        else if (method == 7)
            page_.RunObjectCounter(first, last);
    } else if (kind == MF_TYPE_TIME_VECTOR) {
        page_.RunVectorFilter(method);
    }
    if (leftRange_ > 0)
        ShowMessage(LeftRangeText(leftRange_));
    Finish();
}

void CAnalysisRun::Prepare()
{
    COfflineAnalysePart& p = page_;
    GreyWhileBusy(p.Button_StartOfflineAnalyse);
    p.ClearInfoLabels();
    for (CChartSeries* series : {p.Series_MW.get(), p.Series_MIN.get(), p.Series_MAX.get()}) {
        series->Clear();
        series->SetStairs(true);
        series->SetInvertedStairs(false);
        series->SetMarksVisible(false);
        series->SetXDateTime(false);
        series->SetPenWidth(2);
    }
    p.Series_MIN->SetPenStyle(Qt::SolidLine);
    p.Series10->Clear();
    CChart& chart = *p.OfflineAnalyse_Chart;
    chart.RemoveAllSeries();
    for (CChartSeries* series : {p.Series_MAX.get(), p.Series_MIN.get(), p.Series_MW.get()})
        chart.AddSeries(series);
    // The chart keeps the size the page gave it, whatever it shows.
    chart.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chart.LeftAxis().SetVisible(true);
    // The value axis follows the points again (the histogram fixes it).
    chart.LeftAxis().SetAutomatic(true);
    // Only the object counter names its bottom axis.
    chart.BottomAxis().SetTitle("");
    chart.BottomAxis().SetMinMax(p.OfflineAnalyse_TrackBar->Min(), p.OfflineAnalyse_TrackBar->Max());
    for (QWidget* control : {static_cast<QWidget*>(p.OfflineAnalyse_ComboboxMethodes),
                             static_cast<QWidget*>(p.OfflineAnalyse_TrackBar),
                             static_cast<QWidget*>(p.Button_UnloadOfflineAnalyse),
                             static_cast<QWidget*>(p.Button_ChooseOfflineAnalyse),
                             static_cast<QWidget*>(p.Button_RangeOfflineAnalyse),
                             static_cast<QWidget*>(p.Button_StartOfflineAnalyse),
                             static_cast<QWidget*>(p.Button_ChooseOfflineAnalysePlus),
                             static_cast<QWidget*>(p.Button_ChooseOfflineAnalyseMinus)})
        control->setEnabled(false);
    ProcessPendingMessages();
}

void CAnalysisRun::Finish()
{
    COfflineAnalysePart& p = page_;
    ProcessPendingMessages();
    p.Button_UnloadOfflineAnalyse->setEnabled(true);
    if (CQelArchiv* archive = p.Archive()) {
        const bool noRange = archive->SelectionStart == -1 && archive->SelectionEnd == -1;
        p.Button_ChooseOfflineAnalyse->setEnabled(noRange);
        p.OfflineAnalyse_TrackBar->setEnabled(noRange);
        p.Button_RangeOfflineAnalyse->setEnabled(true);
    } else {
        p.Button_RangeOfflineAnalyse->setEnabled(false);
    }
    p.OfflineAnalyse_ComboboxMethodes->setEnabled(true);
    p.OfflineAnalyse_TrackBarChange(nullptr);
    p.Button_StartOfflineAnalyse->setEnabled(true);
}

void CAnalysisRun::AverageVariance(int first, int last)
{
    COfflineAnalysePart& p = page_;
    p.OfflineAnalyse_Chart->AddSeries(p.Series_Marker.get());
    // A record without values has no minimum, mean or maximum: it gives no
    // points and stays out of the sums.
    RecordSeriesSummary summary;
    COfflineAnalysePart::Statistics lastWithValues;
    {
        PacedChartPainting painting(*p.OfflineAnalyse_Chart);
        for (int r = first; r <= last; ++r) {
            // Reading a large record and counting its layer is long work of
            // its own: the window answers within it and shows how far it is.
            const StepProgress step(RecordWorkText());
            // A record that could not be read does not count as the one before.
            if (!p.VisitRecord(r))
                continue;
            const COfflineAnalysePart::Statistics& s = p.LayerStatistics;
            if (s.Count <= 0)
                continue;
            lastWithValues = s;
            summary.Add(s.Minimum, s.Mean, s.Maximum);
            if (first != last) {
                p.Series_MW->AddXY(r, s.Mean, {}, Qt::green);
                p.Series_MIN->AddXY(r, s.Minimum, {}, Qt::blue);
                p.Series_MAX->AddXY(r, s.Maximum, {}, Qt::red);
                painting.Step();
            }
        }
    }
    summary.Finish();
    const bool values = summary.Records > 0;
    if (first == last) {
        const COfflineAnalysePart::Statistics s = p.LayerStatistics;
        p.OfflineAnalyse_InfoPanel->raise();
        p.ResultTexts = [&p, s, values] {
            const std::string none = RunText(kNotAvailableTextId);
            SetCaption(p.Label_Blue, RunText(kMinimumTextId) + ": " + (values ? Two(s.Minimum) : none));
            SetCaption(p.Label_Red, RunText(kMaximumTextId) + ": " + (values ? Two(s.Maximum) : none));
            SetCaption(p.Label_Green,
                       RunText(kAverageTextId) + ": "
                           + (values ? Two(s.Mean) + " (" + RunText(kStdDevTextId) + ":" + Two(s.StdDev) + ")" : none));
        };
    } else {
        // A closing point gives the last stair its width.
        if (values) {
            p.Series_MW->AddXY(last + 1, lastWithValues.Mean, {}, Qt::green);
            p.Series_MIN->AddXY(last + 1, lastWithValues.Minimum, {}, Qt::blue);
            p.Series_MAX->AddXY(last + 1, lastWithValues.Maximum, {}, Qt::red);
        }
        // The record axis reaches the closing point, so that the last
        // record's stair shows whole.
        CChartAxis& axis = p.OfflineAnalyse_Chart->BottomAxis();
        axis.SetMinMax(std::min<double>(axis.Minimum(), first), std::max<double>(axis.Maximum(), last + 1));
        p.OfflineAnalyse_DiagramPanel->raise();
        p.ResultTexts = [&p, summary, values] {
            const std::string none = RunText(kNotAvailableTextId);
            SetCaption(p.Label_Blue, RunText(kMinimumTextId) + ": " + (values ? SummaryRange(summary.Minimum) : none));
            SetCaption(p.Label_Red, RunText(kMaximumTextId) + ": " + (values ? SummaryRange(summary.Maximum) : none));
            SetCaption(p.Label_Green, RunText(kAverageTextId) + ": " + (values ? SummaryRange(summary.Mean) : none));
        };
    }
    p.ResultTexts();
    ProcessPendingMessages();
}

void CAnalysisRun::Histogram(int first, int last, int method)
{
    COfflineAnalysePart& p = page_;
    p.Series_MAX->SetStairs(false);
    p.Series_MAX->SetMarksVisible(true);
    p.Series_MW->SetStairs(false);
    p.Series_MW->SetMarksVisible(true);
    p.Series_MIN->SetPenWidth(10);
    CChart& chart = *p.OfflineAnalyse_Chart;
    chart.RemoveAllSeries();
    for (CChartSeries* series : {p.Series_MAX.get(), p.Series_MIN.get(), p.Series_MW.get()})
        chart.AddSeries(series);

    std::vector<double> sums;
    double minimum = 0, maximum = 0, cells = 0;
    FiniteSum means;
    // Minimum, mean and maximum come from the records that hold values.
    int withValues = 0;
    for (int r = first; r <= last; ++r) {
        const StepProgress step(RecordWorkText());
        if (!p.VisitRecord(r))
            continue;
        const COfflineAnalysePart::Statistics& s = p.LayerStatistics;
        if (s.Count > 0) {
            minimum = withValues == 0 ? s.Minimum : std::min(minimum, s.Minimum);
            maximum = withValues == 0 ? s.Maximum : std::max(maximum, s.Maximum);
            means.Add(s.Mean);
            ++withValues;
        }
        AddClassCounts(sums, s.ClassCounts);
        if (const CMessfeld* field = p.CurrentField())
            cells += static_cast<double>(field->Columns) * field->Rows;
        ProcessPendingMessages();
    }
    const double mean = means.Mean();
    double total = 0, largest = 0;
    for (double count : sums) {
        total += count;
        largest = std::max(largest, count);
    }
    p.LayerStatistics.ClassCounts = sums;

    const CFarbProfil& profile = *Optionen->ActiveColorProfile;
    const int n = static_cast<int>(profile.Entries.size());
    chart.BottomAxis().SetMinMax(0, n + 1);
    // The colour strip lies 10 pixels below zero.
    const int height = std::max(1, chart.ChartRect().height());
    const double strip = -10.0 * largest / height;
    const auto colour = [&profile](int k) { return WinColour(profile.Entries[static_cast<size_t>(k)].Colour); };
    p.Series_MIN->AddXY(0, strip, {}, colour(0));
    for (int k = 0; k < n; ++k)
        p.Series_MIN->AddXY(k + 1, strip, {}, colour(k));
    // The labels other than the three marks, in order: the class limits at
    // their places, then every bar's count, a bar of more values before one
    // of fewer, each rising above its bar where it would meet one before.
    std::vector<MarkLabel> labels;
    for (int k = 0; k + 1 < n; ++k) {
        const std::string limit = TruncatedText(profile.Entries[static_cast<size_t>(k) + 1].Threshold);
        labels.push_back({p.Series_MW.get(), p.Series_MW->AddXY(k + 1, 0.2 * strip, limit, Qt::green), limit});
    }
    std::vector<size_t> bars(sums.size());
    for (size_t k = 0; k < sums.size(); ++k) {
        bars[k] = k;
        p.Series_MAX->AddXY(k + 0.5, sums[k], HistogramBarLabel(sums[k], total), Qt::red);
    }
    std::stable_sort(bars.begin(), bars.end(), [&sums](size_t a, size_t b) { return sums[a] > sums[b]; });
    for (size_t k : bars)
        labels.push_back(
            {p.Series_MAX.get(), static_cast<int>(k), HistogramBarLabel(sums[k], total), Clash::Lifted});
    const std::array<double, 3> values = {minimum, mean, maximum};
    // The marks of minimum, mean and maximum: their points of the mean series.
    std::array<int, 3> marks = {-1, -1, -1};
    std::array<double, 3> markHeights = {0, 0, 0};
    if (withValues > 0)
        for (size_t j = 0; j < 3; ++j) {
            const double place = HistogramMarkerPlace(profile, values[j]);
            p.Series_MW->AddXY(place - 0.001, 0.2 * strip, " ", Qt::green);
            markHeights[j] = (static_cast<double>(j) + 1) * largest / 3;
            marks[j] = p.Series_MW->AddXY(place, markHeights[j], {}, Qt::green);
            p.Series_MW->AddXY(place + 0.001, 0.2 * strip, " ", Qt::green);
        }
    // Room for two rows of labels above the tallest bar: a count that
    // would meet its neighbour's rises by a row.
    KeepMarkLabelsInChart(chart, *p.Series_MW, 2);
    CChartSeries* markSeries = p.Series_MW.get();
    CChart* shownChart = &chart;
    p.ResultTexts = [&p, shownChart, markSeries, method, total, cells, withValues, values, marks, markHeights, labels] {
        const std::string methodText = ItemText(p.OfflineAnalyse_ComboboxMethodes, method);
        SetCaption(p.Label_Red, methodText + "->" + RunText(kValueDistributionTextId) + "  (100% = "
                                    + TruncatedText(total) + RunText(kValuesTextId) + ")/(" + TruncatedText(cells)
                                    + ")");
        std::string markers = methodText + "->";
        // Every bar keeps its count: the three marks, which name the run's
        // result, come after and move up or down their lines to a free place.
        std::vector<MarkLabel> ordered = labels;
        for (size_t j = 0; j < 3; ++j) {
            const std::string text = RunText(kMinimumTextId + static_cast<int>(j)) + "("
                                     + (withValues > 0 ? Two(values[j]) : RunText(kNotAvailableTextId)) + ")";
            if (marks[j] >= 0)
                ordered.push_back({markSeries, marks[j], text, Clash::Moves, markHeights[j]});
            markers += text + (j < 2 ? " / " : "");
        }
        LabelMarksClearOfEachOther(*shownChart, ordered);
        SetCaption(p.Label_Green, markers);
    };
    p.ResultTexts();
    p.OfflineAnalyse_DiagramPanel->raise();
}

void CAnalysisRun::CompareLayers(int method)
{
    COfflineAnalysePart& p = page_;
    CChart& chart = *p.OfflineAnalyse_Chart;
    chart.RemoveAllSeries();
    chart.AddSeries(p.Series10.get());
    CMessfeld* field = p.CurrentField();
    field->SelectLayer(field->CurrentLayerIndex);
    // One bar per layer at 0 .. n - 1, each whole: the bottom axis spans
    // the layers, not the records the run prepared it for.
    chart.BottomAxis().SetMinMax(-0.5, static_cast<double>(field->Layers.size()) - 0.5);
    COfflineAnalysePart::Statistics& s = p.LayerStatistics;
    // The layers of a large field take a while: the window answers within
    // each, and shows how many are done.
    const StepProgress step(RecordWorkText());
    const std::size_t layers = field->Layers.size();
    for (std::size_t k = 0; k < layers; ++k) {
        const ProgressSpan counting(100.0 * k / layers, 100.0 * (k + 1) / layers);
        CLayer* layer = field->Layers[k];
        double median = 0;
        s.Count = layer->ComputeStatistics(&s.Mean, &median, &s.ClassCounts, &s.GroupCounts, &s.StdDev, &s.Minimum,
                                           &s.Maximum);
        if (method == 1 || method == 2) {
            const double value = method == 1 ? s.StdDev : s.Mean;
            p.Series10->AddXY(p.Series10->Count(), value, LayerComparisonLabel(value, layer->QuantityName), Qt::green);
        }
    }
    // Each bar names its value and layer above it; a label that would meet
    // a neighbour's rises above it.
    std::vector<MarkLabel> labels;
    for (int k = 0; k < p.Series10->Count(); ++k)
        labels.push_back({p.Series10.get(), k, p.Series10->Label(k), Clash::Lifted});
    p.Series10->SetMarksVisible(!labels.empty());
    // As many rows above the tallest bar as the widest label spans bars.
    const QFontMetrics metrics(p.Series10->TextMarks().Font);
    int widest = 0;
    for (const MarkLabel& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(AnsiToQString(label.Text)) + 2 * metrics.horizontalAdvance(QLatin1Char('0')));
    const double spacing = static_cast<double>(std::max(1, chart.ChartRect().width())) / std::max<std::size_t>(1, layers);
    KeepMarkLabelsInChart(chart, *p.Series10, std::max(1, static_cast<int>(std::ceil(widest / spacing))));
    p.ResultTexts = [&chart, labels] { LabelMarksClearOfEachOther(chart, labels); };
    p.ResultTexts();
    p.OfflineAnalyse_DiagramPanel->raise();
    ProcessPendingMessages();
}
