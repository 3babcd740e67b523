// The object counter within a run: the records of the range are labelled
// as one strip, the object sizes drawn as spikes on the page's chart and
// the number of objects told in a message. No data changes.
#include "analysis/AnalysisRun.h"
#include "analysis/ObjectCounter.h"
#include "analysis/OfflineAnalysePart.h"
#include "views/InputValue.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Dialogs.h"
#include "platform/StepProgress.h"

#include <QComboBox>
#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kObjectCountCaptionTextId = 1880;
// The bottom axis's title, in the program's own words.
const char* const kObjectSizeAxisTitle = "Objektgr\xF6\xDF" "e";

} // namespace

void COfflineAnalysePart::RunObjectCounter(int first, int last)
{
    if (last < first || ParamEditors.size() < 2)
        return;
    const int mode = ParamEditors[0]->Combo->currentIndex();
    double limit = 0;
    if (!ParamEditors[1]->GetFloat(limit))
        return;
    CObjectCounter counter(mode, limit);
    for (int record = first; record <= last; ++record) {
        // Reading and labelling a large record is long work: the window
        // answers within it and shows how far it is.
        const StepProgress step(CAnalysisRun::RecordWorkText());
        // A record that could not be read is not counted as the one before.
        if (VisitRecord(record) && currentField_) {
            const ProgressSpan labelling(0, 60);
            counter.AddRecord(currentField_->Values);
        }
        QCoreApplication::processEvents();
    }
    const ObjectSizeSpikes spikes = MakeObjectSizeSpikes(counter.SortedSizes());
    CChartSeries& series = *Series_MW;
    series.SetStairs(false);
    series.SetMarksVisible(true);
    series.Clear();
    // The labels of the spikes, the most frequent sizes first: each spike's
    // count ("Nx" at its top), then its size (at its foot).
    std::vector<std::pair<double, CAnalysisRun::MarkLabel>> spikeLabels;
    for (const ObjectSpikePoint& point : spikes.Points) {
        const int index = series.AddXY(point.X, point.Y, point.Label, Qt::green);
        if (point.Y > 0)
            spikeLabels.push_back({point.Y, {&series, index, point.Label}});
        else if (point.Label.find_first_not_of(' ') != std::string::npos && !spikeLabels.empty()
                 && spikeLabels.back().second.Index == index - 1)
            spikeLabels.push_back({spikeLabels.back().first, {&series, index, point.Label}});
    }
    std::stable_sort(spikeLabels.begin(), spikeLabels.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CAnalysisRun::MarkLabel> labels;
    for (const auto& [count, label] : spikeLabels)
        labels.push_back(label);
    CChart& chart = *OfflineAnalyse_Chart;
    if (spikes.HasAxis)
        chart.BottomAxis().SetMinMax(spikes.AxisMin, spikes.AxisMax);
    chart.RemoveAllSeries();
    chart.AddSeries(&series);
    chart.LeftAxis().SetVisible(false);
    chart.BottomAxis().SetVisible(true);
    chart.BottomAxis().SetTitle(kObjectSizeAxisTitle);
    // The value axis is hidden: the counts are read from the spikes' labels,
    // the tallest ones' too.
    CAnalysisRun::KeepMarkLabelsInChart(chart, series);
    // Labels that would run into a neighbour's are left out, chosen anew
    // when the chart changes its size.
    ResultTexts = [&chart, labels] { CAnalysisRun::LabelMarksClearOfEachOther(chart, labels); };
    ResultTexts();
    OfflineAnalyse_DiagramPanel->raise();
    MessageBox(ObjectCountMessage(counter.ObjectCount()), Optionen->GetText(kObjectCountCaptionTextId),
               MsgButtons::Ok);
}
