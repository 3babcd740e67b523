#pragma once
// The recording settings dialog: which sensors are read (sensor IDs, or a
// controller ID with the IDs of its sub-sensors), by which method and ADC
// channels, in which arrangement, when (trigger mode and period), the
// geometry of the recorded field, the live view, the archiving mode with
// its texts, and the coefficients a, b, c of every sensor row. It edits the
// sections monitor and archiv of the settings and writes the store only
// when the user saves.
//
// Created once at start-up, after the main window; the options menu shows it
// beside the main window (not modal). Besides the settings it keeps what the
// recording loops read directly: the coefficient vectors and the flag that a
// sensor range is set. The recording page it reports to (summary line,
// pause button, online-analysis groups, diagram layout) and the recording
// state it calibrates from are handed in by the main window.
#include "modules/DblVec.h"

#include "platform/FormDialog.h"

#include <string>
#include <vector>

class CMonitorPart;
class CRecordingState;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TMonitorOptionForm : public TFormDialog {
public:
    static constexpr int AbcRows = 32;

    explicit TMonitorOptionForm(QWidget* owner = nullptr);
    ~TMonitorOptionForm() override;

    // Copies the settings into the controls; Save is disabled afterwards.
    void LoadFromOptions();
    // Fills columns a, b, c of the table and the three vectors from the
    // blank-separated texts; missing items are a = 1, b = 1, c = 0.
    void FillAbcTable(const std::string& factors, const std::string& divisors, const std::string& offsets);
    // Validates the table; without a sender it also stores the three
    // coefficient texts into the settings (written by the next save).
    bool Check_ABC(QObject* sender);

    // Handlers.
    void Button_AbbortClick();
    // Escape and the close button cancel as Button_Abbort does.
    void reject() override;
    void Button_SaveClick();
    void enable_Save();
    void CheckHex(QLineEdit* edit);
    void CheckInteger(QLineEdit* edit);
    void Check_String(QLineEdit* edit);
    void CB_TransmitivClick();
    void RB_methodeClick(QRadioButton* button);
    void Button_setABCdefaultsClick();
    void Button_AutoCalibABCClick();
    void ComboBox_VisualisationChange();
    // byControl: the user chose the mode (not a load).
    void ComboBox_TriggerChange(bool byControl = true);
    void CB_Enable_SingleFileClick();

    // Whether an input is marked invalid (red font).
    static bool IsRed(const QWidget* control);

    // What the main window hands in.
    CMonitorPart* Part = nullptr;
    CRecordingState* Recording = nullptr;

    int ErrorCount = 0;
    bool AbortPromptOpen = false;
    bool SubSensorMode = false;
    bool SensorRange = false;
    std::string MonitorString;
    CDblVec Factors;
    CDblVec Divisors;
    CDblVec Offsets;

    QGroupBox* GroupBox_Sensoren;
    QLineEdit* Edit_SensorIDfirst;
    QLineEdit* Edit_SensorIDlast;
    QLineEdit* Edit_SubSensorIDfirst;
    QLineEdit* Edit_SubSensorIDlast;
    QCheckBox* CB_Transmitiv;
    QRadioButton* RB_direct_FI;
    QRadioButton* RB_calib_FI;
    QRadioButton* RB_Dataset_Multivalues;
    QCheckBox* CB_adc0;
    QCheckBox* CB_adc1;
    QCheckBox* CB_adc2;
    QComboBox* ComboBox_Trigger;
    QLineEdit* Edit_Triggervalue;
    QLabel* Label_Speed;
    QLineEdit* Edit_x;
    QLineEdit* Edit_y;
    QLineEdit* Edit_overlap;
    QLineEdit* Edit_RasterX;
    QLineEdit* Edit_RasterY;
    QComboBox* ComboBox_Visualisation;
    QTableWidget* Table_Abgleich;
    QPushButton* Button_setABCdefaults;
    QPushButton* Button_AutoCalibABC;
    QCheckBox* CB_Enable_Archiv;
    QCheckBox* CB_Enable_SingleFile;
    QLineEdit* Edit_Material;
    QLineEdit* Edit_Ort;
    QLineEdit* Edit_FA;
    QLineEdit* Edit_Person;
    QLabel* Label_Hind;
    QPushButton* Button_Abbort;
    QPushButton* Button_Save;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // Marks a control invalid (red) or valid again, keeping ErrorCount.
    void MarkInvalid(QWidget* control, int hintTextId);
    void MarkValid(QWidget* control);
    void SetSubSensorMode(bool on);
    // The sensor count of the relevant ID pair as Edit_y shows it.
    int ShownCount() const;
    void LimitVisualisationOnLoad(int count);
    void LimitVisualisationOnIdChange(int count);
    void WriteIdColumn(int first, int last);
    void ShowSpeed(QLineEdit* edit);
    // The material speed shown for a trigger period in ms and the raster x.
    std::string SpeedText(double period) const;
    bool ProjectFolderMissing() const;
    std::string SelectedTrigger() const;
    // The widgets the multi-value method hides.
    std::vector<QWidget*> GeometryControls() const;
    std::vector<QWidget*> geometryLabels_;
    std::vector<QWidget*> subSensorLabels_;
};

extern TMonitorOptionForm* MonitorOptionForm;
