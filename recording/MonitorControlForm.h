#pragma once
// The recording control dialog. Created once at start-up, after the main
// window (and so after the settings, which it reads); the recording
// subsystem builds its controls.
#include <QDialog>

class TMonitorControlForm : public QDialog {
public:
    explicit TMonitorControlForm(QWidget* owner = nullptr);
    ~TMonitorControlForm() override;
};

extern TMonitorControlForm* MonitorControlForm;
