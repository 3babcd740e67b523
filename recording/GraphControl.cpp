#include "recording/GraphControl.h"

#include <QFrame>

#include <string>

CGraphControl::CGraphControl(QWidget* sheet, int, int channel, QWidget* mainChart, int series,
                             std::function<bool(int)> changed)
    : Channel(channel), Series(series), Panel(new QFrame(sheet)), MainChart(mainChart), Changed(std::move(changed))
{
    Panel->setObjectName(QString::fromStdString("GraphPanel" + std::to_string(channel)));
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->hide();
}

void CGraphControl::Hide()
{
    Panel->hide();
}
