#include "recording/MonitorOptionForm.h"

TMonitorOptionForm* MonitorOptionForm = nullptr;

TMonitorOptionForm::TMonitorOptionForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("MonitorOptionForm");
}
