#pragma once
// The import dialog for data stored in devices, data files and clipboard
// tables. Created once at start-up as the last form (its constructor may
// read the settings, which exist by then); the import builds its controls.
#include <QDialog>

class TTerminalForm : public QDialog {
public:
    explicit TTerminalForm(QWidget* owner = nullptr);
    ~TTerminalForm() override;
};

extern TTerminalForm* TerminalForm;
