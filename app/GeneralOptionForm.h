#pragma once
// The general options dialog, as far as the start of the program needs it:
// the form, created once at start-up, with its calibration-pool section
// (which the main window hides at its first paint) and its two bottom
// buttons. The settings it edits are filled in by LoadOptions.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TGeneralOptionForm : public QDialog {
public:
    static constexpr int ClientWidth = 509;
    static constexpr int ClientHeight = 416;
    // Distance of the bottom buttons' top from the lower edge.
    static constexpr int ButtonsFromBottom = 32;

    explicit TGeneralOptionForm(QWidget* owner = nullptr);
    ~TGeneralOptionForm() override;

    // Copies the settings into the dialog's controls.
    void LoadOptions();

    // The calibration-pool section.
    QLabel* Label_CalibDataPool;
    QTreeWidget* Calibpool_TreeView;
    QPushButton* Button_CalibClear;
    QLabel* Label_Calibpool_load;
    QPushButton* Button_CalibFromFile;
    QPushButton* Button_CalibFromSensor;
    QLabel* Label_CalibFromSensorID;
    QLineEdit* Edit_SensorID;

    QPushButton* Button_Abbort;
    QPushButton* Button_Save;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

extern TGeneralOptionForm* GeneralOptionForm;
