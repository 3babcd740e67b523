#pragma once
// The colour-profile dialog. Created once at start-up as the fourth form.
// Before each modal showing a caller prepares it for what it edits; the
// profile editor builds its controls.
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CFarbProfil;
class QDialogButtonBox;

class TFarbOptionForm : public QDialog {
public:
    explicit TFarbOptionForm(QWidget* owner = nullptr);
    ~TFarbOptionForm() override;

    // Prepares the dialog for the settings' profile pool: the pool, the
    // current drawing profile (edited in place), the value range, the
    // callback told of every change (so that the caller can redraw) and the
    // setting that holds the index of the active pool profile. The caller
    // then shows the dialog modally.
    void SetupForProfilePool(std::vector<std::unique_ptr<CFarbProfil>>* pool, CFarbProfil* profile, double minValue,
                             double maxValue, std::function<void(int)> changeCallback, int* activeIndex);

    std::vector<std::unique_ptr<CFarbProfil>>* Pool = nullptr;
    CFarbProfil* Profile = nullptr;
    std::function<void(int)> ChangeCallback;
    int* ActiveIndex = nullptr;
    double MinValue = 0.0;
    double MaxValue = 0.0;

    QDialogButtonBox* Buttons = nullptr;
};

extern TFarbOptionForm* FarbOptionForm;
