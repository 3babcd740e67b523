#pragma once
// The recording settings dialog. Created once at start-up, after the main
// window; the options menu shows it without making it modal. The recording
// subsystem builds its setting controls.
#include <QDialog>

class QPushButton;

class TMonitorOptionForm : public QDialog {
public:
    explicit TMonitorOptionForm(QWidget* owner = nullptr);
    ~TMonitorOptionForm() override;

    // Copies the recording settings into the dialog's controls.
    void LoadFromOptions();

    // Closes the dialog without taking anything over.
    QPushButton* Button_Abbort = nullptr;
};

extern TMonitorOptionForm* MonitorOptionForm;
