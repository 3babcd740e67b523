#include "recording/MonitorOptionForm.h"

#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/Tags.h"

#include <QPushButton>

TMonitorOptionForm* MonitorOptionForm = nullptr;

namespace {
constexpr int kCancelTextId = 1004;
}

TMonitorOptionForm::TMonitorOptionForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("MonitorOptionForm");
    // Stays above the main window while it is open beside it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(420, 420);
    Button_Abbort = new QPushButton(this);
    Button_Abbort->setObjectName("Button_Abbort");
    SetTag(Button_Abbort, kCancelTextId);
    Button_Abbort->setText(AnsiToQString(GetText(kCancelTextId)));
    Button_Abbort->setGeometry(160, 384, 75, 25);
    QObject::connect(Button_Abbort, &QPushButton::clicked, this, &QDialog::hide);
}

TMonitorOptionForm::~TMonitorOptionForm()
{
    if (MonitorOptionForm == this)
        MonitorOptionForm = nullptr;
}

void TMonitorOptionForm::LoadFromOptions()
{
    // The dialog's setting controls come with the recording settings dialog itself.
}
