#include "recording/MonitorOptionForm.h"

TMonitorOptionForm* MonitorOptionForm = nullptr;

TMonitorOptionForm::TMonitorOptionForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("MonitorOptionForm");
}

TMonitorOptionForm::~TMonitorOptionForm()
{
    if (MonitorOptionForm == this)
        MonitorOptionForm = nullptr;
}

void TMonitorOptionForm::LoadFromOptions()
{
    // The dialog's controls come with the recording settings dialog itself.
}
