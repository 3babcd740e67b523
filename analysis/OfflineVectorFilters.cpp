// The value-vector filters within a run: the curve of one diagram channel
// is filtered, the start-up phase and the filtered curve are drawn into the
// channel's chart when the channel is shown, and the label summarises the
// filtered values (or says that there are too few values).
#include "analysis/OfflineAnalysePart.h"
#include "analysis/VectorFilters.h"
#include "views/InputValue.h"

#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Dialogs.h"
#include "platform/MessagePulse.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLabel>

#include <optional>

namespace {

// The label's text colour follows the channel.
void SetVectorLabelColour(QLabel* label, const QColor& colour)
{
    label->setStyleSheet(QString("color: %1").arg(colour.name()));
}

} // namespace

void COfflineAnalysePart::RunVectorFilter(int method)
{
    if (ParamEditors.size() < 2)
        return;
    // The chosen item is the channel by its position, also when the
    // measurand's name reads as a number.
    QComboBox* choice = ParamEditors[0]->Combo;
    int channel = choice->currentIndex();
    if ((channel < 0 || ItemText(choice, channel) != GetText(choice)) && !ParamEditors[0]->GetInt(channel))
        return;
    if (channel < 0)
        return;
    DiagramChannelView view;
    std::string modeText;
    VectorFilterResult result;
    {
        // A long vector's channel is read, filtered and drawn as a step the
        // window answers through; the filter works on a thread of its own
        // meanwhile.
        std::optional<StepProgress> step;
        if (currentField_ && currentField_->Columns >= LongVectorRecords)
            step.emplace(InterfaceText("Filter wird berechnet", "Computing the filter"));
        if (!host_.ReadDiagramChannel(channel, view))
            return;
        int parameter = 0;
        if (!ParamEditors[1]->GetInt(parameter))
            return;
        int mode = 0;
        if (method == VectorPba) {
            if (ParamEditors.size() < 3 || !ParamEditors[2]->GetInt(mode))
                return;
            ParamEditors[2]->GetString(modeText);
        } else if (method != VectorFloatingAverage && method != VectorFloatingMedian) {
            return;
        }
        {
            const ProgressSpan filtering(0, 80);
            RunWhileAnswering([&] {
                if (method == VectorFloatingAverage)
                    result = FloatingAverage(view.X, view.Y, parameter);
                else if (method == VectorFloatingMedian)
                    result = FloatingMedian(view.X, view.Y, parameter);
                else
                    result = PbaFilter(view.X, view.Y, parameter, mode);
            });
        }
        if (!result.Valid)
            return;
        if (view.Shown && view.Chart) {
            const ProgressSpan drawing(80, 100);
            Series_MW->SetStairs(false);
            Series_MW->SetXDateTime(true);
            Series_MIN->SetXDateTime(true);
            Series_MIN->SetStairs(false);
            Series_MAX->SetXDateTime(true);
            // The points go in while the series belong to no chart: a chart
            // shown meanwhile would be drawn anew at every pause of the step.
            Series_MW->SetParentChart(nullptr);
            Series_MIN->SetParentChart(nullptr);
            const QColor buttonFace = QColor::fromRgb(clBtnFace);
            const uint64_t points = result.StartUp.size() + result.Filtered.size();
            uint64_t done = 0;
            const auto added = [&done, points] {
                if (++done % 8192 == 0)
                    PulseProgress(done, points);
            };
            for (const VectorFilterPoint& point : result.StartUp) {
                Series_MIN->AddXY(point.X, point.Y, {}, point.WindowCount % 2 == 1 ? view.Colour : buttonFace);
                added();
            }
            for (const VectorFilterPoint& point : result.Filtered) {
                Series_MW->AddXY(point.X, point.Y, {}, view.Colour);
                added();
            }
            view.Chart->AddSeries(Series_MW.get());
            view.Chart->AddSeries(Series_MIN.get());
        }
    }
    SetVectorLabelColour(Label_Green, view.Colour);
    const int valueCount = static_cast<int>(view.Y.size());
    // The line is written again in another language: the method's and the
    // mode's items give their names then.
    VectorFilterResult figures = result;
    figures.StartUp.clear();
    figures.Filtered.clear();
    const int modeItem = method == VectorPba && ParamEditors.size() > 2 ? ParamEditors[2]->Combo->currentIndex() : -1;
    const std::string channelName = view.Name;
    const auto label = [this, method, figures, valueCount, channelName, modeText, modeItem] {
        const std::string mode = modeItem >= 0 && ParamEditors.size() > 2 && modeItem < ParamEditors[2]->Combo->count()
                                     ? ItemText(ParamEditors[2]->Combo, modeItem)
                                     : modeText;
        return VectorFilterLabel(method, ItemText(OfflineAnalyse_ComboboxMethodes, method), figures, valueCount,
                                 channelName, mode);
    };
    if (!VectorFilterEnoughValues(result.Period, valueCount))
        ShowMessage(label());
    ResultTexts = [this, label] { SetCaption(Label_Green, label()); };
    ResultTexts();
    OfflineAnalyse_InfoPanel->raise();
}
