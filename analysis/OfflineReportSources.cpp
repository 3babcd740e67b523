// What the analysis page offers to the report-element menu: its chart on a
// right click (for a field of a project), and the texts of its info panel
// as five lines on a right click on the panel or any of its labels.
#include "analysis/OfflineAnalysePart.h"

#include "app/Optionen.h"
#include "platform/Chart.h"
#include "platform/WidgetText.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// Any mouse button going down on the info panel or one of its labels.
class InfoPanelMouse : public QObject {
public:
    InfoPanelMouse(QObject* parent, COfflineAnalysePart& page) : QObject(parent), page_(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            page_.OfflineAnalyse_InfoPanelMouseDown(watched, mouse->button(), mouse->globalPosition().toPoint());
        }
        return false;
    }

private:
    COfflineAnalysePart& page_;
};

} // namespace

void COfflineAnalysePart::ConnectReportSources()
{
    auto* mouse = new InfoPanelMouse(OfflineAnalyse_InfoPanel, *this);
    OfflineAnalyse_InfoPanel->installEventFilter(mouse);
    for (QLabel* label : OfflineAnalyse_InfoPanel->findChildren<QLabel*>())
        label->installEventFilter(mouse);
    OfflineAnalyse_Chart->OnMouseDown = [this](const ChartMouse& mouse) {
        OfflineAnalyse_ChartMouseDown(OfflineAnalyse_Chart, mouse.Button,
                                      OfflineAnalyse_Chart->mapToGlobal(mouse.Pos));
    };
}

bool COfflineAnalysePart::OffersText(const QWidget* source) const
{
    return source && source == OfflineAnalyse_InfoPanel;
}

TStringList COfflineAnalysePart::InfoPanelLines() const
{
    const std::string legend = GetCaption(Label_Diagramlegende);
    TStringList lines;
    lines.Add(GetCaption(Label_AttribBez) + GetCaption(Label_ArchivAttributes));
    lines.Add(GetCaption(Label_LocBez) + GetCaption(Label_ArchivLocation));
    lines.Add(Optionen->GetText(5557) + "-" + legend + GetCaption(Label_Blue));
    lines.Add(Optionen->GetText(5556) + "-" + legend + GetCaption(Label_Red));
    lines.Add(Optionen->GetText(5558) + "-" + legend + GetCaption(Label_Green));
    return lines;
}

void COfflineAnalysePart::OfflineAnalyse_InfoPanelMouseDown(QObject*, Qt::MouseButton button, QPoint at)
{
    if (button != Qt::RightButton)
        return;
    ReportText = InfoPanelLines();
    host_.OfferAnalysisSource(OfflineAnalyse_InfoPanel, at);
}

void COfflineAnalysePart::OfflineAnalyse_ChartMouseDown(QObject*, Qt::MouseButton button, QPoint at)
{
    if (button != Qt::RightButton || !host_.HasFieldNode())
        return;
    host_.OfferAnalysisSource(OfflineAnalyse_Chart, at);
}
