#pragma once
// The colour-profile dialog. Created once at start-up as the fourth form;
// the profile editor builds its controls.
#include <QDialog>

class TFarbOptionForm : public QDialog {
public:
    explicit TFarbOptionForm(QWidget* owner = nullptr);
    ~TFarbOptionForm() override;
};

extern TFarbOptionForm* FarbOptionForm;
