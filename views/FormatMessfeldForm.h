#pragma once
// The properties and format dialog of one measurement field. It shows the
// field's summary and header inputs (PropertyPage), the values of one layer
// as a table or a 2D colour map (DataFormatPage), and the pages of the
// editing across layers (EdgePage, LayerTransformPage). The dialog edits the
// field in place; only the save action writes the inputs back into it and
// hands the result to the caller's save callback, which stores the project
// file. The main window makes a new dialog for every use, keeps it in
// FormatMessfeldForm and deletes it before it makes the next.
//
// Cancel puts back what opening the dialog wrote into the field (the sensor
// head and quantity of an old single-layer field, material constants taken
// from a material record, a chosen type), so that a cancelled dialog leaves
// nothing behind that a later save of the project file would keep.
#include "views/Messfeld2DPlot.h"
#include "views/MessfeldTable.h"

#include <QDialog>

#include <functional>
#include <string>

class CMessfeld;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class TStringGrid;

class TFormatMessfeldForm : public QDialog {
public:
    // mode: 1 format use (the colour profile can be edited), 0 properties use.
    TFormatMessfeldForm(QWidget* owner, CMessfeld* field, std::function<bool(int)> saveCallback, char mode);
    ~TFormatMessfeldForm() override;

    // Fills every page from the field; refill is false for the first fill
    // and after a type choice.
    void FillFromMessfeld(bool refill);
    // Makes a page active without running the page-change handler (the
    // handler answers the user's page changes).
    void ShowPage(QWidget* page);

    // Dialog frame.
    void FormatPagesChange();
    void Button_CancelClick();

    // Property page.
    void CheckString(QWidget* sender);
    void CheckDouble(QLineEdit* sender);
    bool SetUndefined(QLineEdit* edit, QCheckBox* checkBox, bool undefined);
    void change_undefined(QCheckBox* sender);
    void DatePickerChange();
    void Label_materialChange();
    void Button_ManageStoffdataClick();
    void ComboBox_Status0_choiceChange();

    // Data format page.
    void ComboBox_LayerwahlChange();
    void RadioButton_ChangeViewClick(QRadioButton* sender);
    void FarbProfilImageClick();

    // Saving.
    void Button_SaveClick();
    bool UpdateSaveButton(int code);
    void Enable_Save();

    // The edge page fills its grids here; it has no content yet.
    void FillEdgeGrids() {}

    CMessfeld* Messfeld;
    char FormatMode;
    std::function<bool(int)> SaveCallback;
    CMessfeldTable* TablePreview = nullptr;
    CMessfeld2DPlot* PlotPreview = nullptr;
    bool HeaderChanged = false;
    bool ColorProfileChanged = false;
    bool EdgeChanged = false;
    bool TransformPending = false;
    int ErrorCount = 0;
    int MaterialIndex = -1;
    // The change callbacks the previews get; the main window may put its
    // own in place (they must reach UpdateSaveButton through FormatMessfeldForm).
    TableChangeCallback TableCallback;
    PlotChangeCallback PlotCallback;
    // Edits the field's colour profile for the format use; true when the
    // profile changed. The default uses the colour-profile dialog.
    std::function<bool(TFormatMessfeldForm&)> EditColourProfile;
    // Shows the prompt box and waits for its answer (the pressed button's
    // number); the default uses ControlBox.
    std::function<int()> WaitForPrompt;

    // Frame.
    QTabWidget* FormatPages;
    QWidget* PropertyPage;
    QWidget* DataFormatPage;
    QWidget* EdgePage;
    QWidget* LayerTransformPage;
    QLabel* Error_Label;
    QPushButton* Button_Save;
    QPushButton* Button_Cancel;

    // Property page.
    QLabel* Label_name;
    QLabel* Label_abmessungen;
    QLabel* Label_messwerte;
    QLabel* Label_messkopf_id;
    QLabel* Label_Orientation;
    QLabel* Label_Messfeldtyp;
    QComboBox* ComboBox_Status0_choice;
    QLabel* Image_Messfeldtyp;
    QTableWidget* LayerTable;
    QTabWidget* FormatSubPages;
    QLineEdit* Edit_bearbeiter;
    QLineEdit* Edit_firma;
    QCheckBox* CheckBox_SetDefault;
    QLineEdit* Edit_ort;
    QDateEdit* DatePicker;
    QTimeEdit* TimePicker;
    QCheckBox* CheckBox_eintraege_uebernehmen;
    QPlainTextEdit* Edit_Memo;
    QLineEdit* Edit_temperatur;
    QCheckBox* CheckBox_temperatur_nicht_gemessen;
    QLineEdit* Edit_oftemperatur;
    QCheckBox* CheckBox_oberflaechentemperatur_nicht_gemessen;
    QLineEdit* Edit_luftfeuchte;
    QCheckBox* CheckBox_luftfeuchte_nicht_gemessen;
    QComboBox* Label_material;
    QPushButton* Button_ManageStoffdata;
    QLineEdit* Edit_trockendichte;
    QCheckBox* undefined_trockenrohdichte;
    QLineEdit* Edit_ausgleichsfeuchte;
    QCheckBox* undefiniert_ausgleichsfeuchte;
    QLineEdit* Edit_saetigungsfeuchte;
    QCheckBox* undefiniert_saettigungsfeuchte;

    // Data format page.
    QLabel* Label24;
    QComboBox* ComboBox_Layerwahl;
    QRadioButton* RadioButton_2DPlot;
    QRadioButton* RadioButton_Table;
    QRadioButton* RadioButton_TableMiniSquare;
    QPushButton* Button_FormatFarbprofil;
    QLabel* FarbProfilImage;
    QLabel* Image_FormatMF2DPlot;
    TStringGrid* LayerValueTable;

    // The six number inputs with their not-measured / not-known boxes, in
    // the order room temperature, surface temperature, air humidity, dry
    // density, equilibrium moisture, saturation moisture.
    struct NumberPair {
        QLineEdit* Edit;
        QCheckBox* Box;
    };
    NumberPair Pairs[6];

    // A faulty input shows a red font.
    static bool IsRed(const QWidget* input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What opening the dialog may write into the field, put back by Cancel.
    struct FieldSnapshot {
        int Type = 0;
        int SensorHeadId = 0;
        bool HasLayer = false;
        int LayerSensorHeadId = 0;
        int LayerQuantity = 0;
        std::string QuantityName, QuantityUnit, QuantityDescription;
        double DryDensity = 0, Equilibrium = 0, Saturation = 0;
    };
    void TakeSnapshot();
    void RestoreSnapshot();

    void BuildFrame();
    void BuildPropertyPage();
    void BuildDataFormatPage();
    // Steps of the fill.
    void FillSignature();
    void FillSummary();
    void FillConditionsAndMaterial();
    void FillLayerTable();
    void FillMaterialData();
    void FillViewChoices(bool refill);
    void FillPreviews();
    void FillLegend();
    // The size text of a layer as its table row and the layer choice show it.
    std::string LayerSizeText(int layerIndex) const;
    std::string DimensionsText() const;
    // Leading rows of a time vector: 3 with a time-point row, else 2.
    int LeadingRows() const;
    // Marks an input faulty or correct, keeping ErrorCount.
    void MarkFaulty(QWidget* input);
    void MarkCorrect(QWidget* input);
    // Every input black again, no error counted.
    void ClearFaults();
    bool TableViewChecked() const;
    // The layer-transformation page refreshes itself here; it has no content yet.
    void TransformLayer(bool /*refill*/) {}

    FieldSnapshot snapshot_;
    bool filling_ = false;
};

// The dialog of the latest use, or null.
extern TFormatMessfeldForm* FormatMessfeldForm;
// The page that was active after the last page change (any dialog).
extern QWidget* PreviousPage;

// The change callbacks of the previews when no one else is given: they tell
// the dialog while it is shown and active, and answer whether they did.
bool FormatDialogTableChanged(int code);
bool FormatDialogPlotChanged(int code);
