#pragma once
// The recording settings dialog. Created once at start-up, after the main
// window; the recording subsystem builds its controls.
#include <QDialog>

class TMonitorOptionForm : public QDialog {
public:
    explicit TMonitorOptionForm(QWidget* owner = nullptr);
    ~TMonitorOptionForm() override;

    // Copies the recording settings into the dialog's controls.
    void LoadFromOptions();
};

extern TMonitorOptionForm* MonitorOptionForm;
