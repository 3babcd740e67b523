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

#include <QComboBox>
#include <QCoreApplication>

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
        // A record that could not be read is not counted as the one before.
        if (VisitRecord(record) && currentField_)
            counter.AddRecord(currentField_->Values);
        QCoreApplication::processEvents();
    }
    const ObjectSizeSpikes spikes = MakeObjectSizeSpikes(counter.SortedSizes());
    CChartSeries& series = *Series_MW;
    series.SetStairs(false);
    series.SetMarksVisible(true);
    series.Clear();
    for (const ObjectSpikePoint& point : spikes.Points)
        series.AddXY(point.X, point.Y, point.Label, Qt::green);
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
    OfflineAnalyse_DiagramPanel->raise();
    MessageBox(ObjectCountMessage(counter.ObjectCount()), Optionen->GetText(kObjectCountCaptionTextId),
               MsgButtons::Ok);
}
