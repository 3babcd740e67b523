#include "recording/MonitorControlForm.h"

TMonitorControlForm* MonitorControlForm = nullptr;

TMonitorControlForm::TMonitorControlForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("MonitorControlForm");
}

TMonitorControlForm::~TMonitorControlForm()
{
    if (MonitorControlForm == this)
        MonitorControlForm = nullptr;
}
