#pragma once
// The properties and format dialog of one measurement field. It shows the
// field's summary and header inputs (PropertyPage), the values of one layer
// as a table or a 2D colour map (DataFormatPage), and the pages of the
// editing across layers (EdgePage, LayerTransformPage). The dialog edits the
// field in place; only the save action writes the inputs back into it and
// hands the result to the caller's save callback, which stores the project
// file. The main window makes a new dialog for every use through
// OpenFormatMessfeldForm, which frees the dialog of the previous use first.
//
// Cancel puts back what opening the dialog wrote into the field (the sensor
// head and quantity of an old single-layer field, material constants taken
// from a material record, a chosen type), so that a cancelled dialog leaves
// nothing behind that a later save of the project file would keep.
#include "views/Messfeld2DPlot.h"
#include "views/MessfeldTable.h"

#include "data/EdgeEdit.h"
#include "platform/StringGrid.h"

#include "platform/FormDialog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CChart;
class CChartSeries;
class CMessfeld;
class QPainter;
class QSplitter;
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

class TFormatMessfeldForm : public TFormDialog {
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
    // Escape and the close button cancel as Button_Cancel does.
    void reject() override;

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

    // Edge page (FormatEdgePage.cpp).
    void FillEdgeGrids();
    void EdgeGridDrawCell(TStringGrid* grid, QPainter& painter, int col, int row, const QRect& rect,
                          TGridDrawState state);
    void ButtonEdgeCalcClick();
    void InsertEmptyEdgeLine();
    void RB_EdgeFunctionClick(QRadioButton* sender);
    void StringGridSelectCell(TStringGrid* grid);
    void StringGridMouseDown(TStringGrid* grid, Qt::MouseButton button, int x, int y);
    void StringGridMouseMove(TStringGrid* grid, int x, int y);
    void StringGridMouseUp(TStringGrid* grid, Qt::MouseButton button, int x, int y);
    void StringGridTopLeftChanged(TStringGrid* grid);
    void SplitterUperLowerTabelMoved();
    void CB_AddRowColumnAtClick();

    // Layer-transformation page (FormatTransformPage.cpp). sender: the
    // control whose change runs the call, or null. A refill (no sender, not
    // applying) while another page is shown is owed until the page is shown.
    void TransformLayer(QWidget* sender, int mode, bool apply);
    void Edit_FromExit();
    void Edit_ToExit();
    void StuetzstellenTabelleExit();
    void ReferenceTableExit();
    void HelpPointsCountChange();
    void LayerTransformChartClickSeries(CChartSeries* series, int index, QPoint pos);
    void LayerTransformChartMouseMove(QPoint pos);
    void LayerTransformChartMouseUp();
    void Button_TransformClick();

    CMessfeld* Messfeld;
    char FormatMode;
    std::function<bool(int)> SaveCallback;
    std::unique_ptr<CMessfeldTable> TablePreview;
    std::unique_ptr<CMessfeld2DPlot> PlotPreview;
    bool HeaderChanged = false;
    bool ColorProfileChanged = false;
    bool EdgeChanged = false;
    bool TransformPending = false;
    // The last save reached the field but its caller could not write it
    // (a full disk): Save stays offered until a save goes through.
    bool SaveUnwritten = false;
    // Set by the save callback when the field left its project (another
    // program changed it in the file, and the user was told): the dialog
    // then closes, as nothing of it can be saved any more.
    bool FieldLeft = false;
    // The field goes (its project file is released or replaced) while the
    // dialog shows it: the previews let go of it and the dialog closes as
    // with FieldLeft; the command that showed it then frees the dialog.
    void LetGoOfField();
    int ErrorCount = 0;
    int MaterialIndex = -1;
    // Edge page: per display column 1 when it holds only MF_NO_VALUE in
    // every layer; the column where a mouse column selection started.
    std::vector<int> EmptyColumnFlags;
    int ColumnSelectAnchor = -1;
    // Transformation page: the support point being dragged (-1: none) and
    // the last mouse position of the drag.
    int DragPointIndex = -1;
    int DragLastX = 0;
    int DragLastY = 0;
    // The primary values of the curve's first and last support point; one
    // pair for the whole program, set afresh by every initialising call.
    static double PrimaryMin;
    static double PrimaryMax;
    // The change callbacks the previews get; the main window may put its
    // own in place (they must reach UpdateSaveButton through FormatMessfeldForm).
    TableChangeCallback TableCallback;
    PlotChangeCallback PlotCallback;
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

    // Edge page.
    QSplitter* SplitterUperLowerTabel;
    QWidget* Panel1;
    QWidget* Panel2;
    QRadioButton* RB_MoveColumnContent;
    QRadioButton* RB_ClearEmptyLinesAndRows;
    QRadioButton* RB_AddEmptyLinesAndRows;
    QComboBox* CB_AddRowColumnAt;
    QLabel* Label25;
    QPushButton* ButtonEdgeCalc;
    QLabel* Label26;
    QLabel* LabelTabUp;
    TStringGrid* StringGridUp;
    TStringGrid* StringGridDown;

    // Layer-transformation page.
    CChart* LayerTransformChart;
    // The chart owns its three series.
    CChartSeries* LayerTransformSeries;
    CChartSeries* LayerValuesToTransformSeries;
    CChartSeries* Series1;
    QTableWidget* StuetzstellenTabelle;
    QTableWidget* ReferenceTable;
    QLabel* Label27;
    QLabel* Label28;
    QLabel* Label29;
    QLabel* Label30;
    QLabel* Label32;
    QLineEdit* Edit_From;
    QLineEdit* Edit_To;
    QComboBox* HelpPointsCount;
    QComboBox* ZielMG_CB;
    QPushButton* Button_Transform;

    // The six number inputs with their not-measured / not-known boxes, in
    // the order room temperature, surface temperature, air humidity, dry
    // density, equilibrium moisture, saturation moisture.
    struct NumberPair {
        QLineEdit* Edit;
        QCheckBox* Box;
    };
    NumberPair Pairs[6];

    // What the header inputs (texts, memo, material, numbers) showed when
    // they were last filled: leaving an input is a change of the header only
    // when its text differs, and typing a difference is one at once.
    std::map<const QWidget*, std::string> filledTexts_;
    void KeepFilledTexts();
    bool ChangedSinceFill(const QWidget* input) const;
    void HeaderInputEdited(const QWidget* input);

    // A faulty input shows a red font.
    static bool IsRed(const QWidget* input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What opening the dialog may write into the field, and the counts and
    // record texts that the table's commands change in the field at once,
    // put back by Cancel.
    struct FieldSnapshot {
        int Type = 0;
        uint32_t SensorHeadId = 0;
        bool HasLayer = false;
        uint32_t LayerSensorHeadId = 0;
        int LayerQuantity = 0;
        std::string QuantityName, QuantityUnit, QuantityDescription;
        double DryDensity = 0, Equilibrium = 0, Saturation = 0;
        int Columns = 0, Rows = 0, Steps = 0;
        TStringList ColumnTexts;
    };
    // The current layer before the first applied transformation since the
    // last save or change of layer: a change of layer drops the
    // transformation, as its question says.
    struct TransformedLayer {
        bool Taken = false;
        int Layer = -1;
        CDoubleVectorVector Values;
        int Quantity = 0;
        std::string QuantityName, QuantityUnit;
    };
    void TakeTransformedLayer();
    // Puts the transformed layer back; the working matrix is reloaded after.
    void RestoreTransformedLayer();
    void TakeSnapshot();
    void RestoreSnapshot();

    void BuildFrame();
    void BuildPropertyPage();
    void BuildDataFormatPage();
    void BuildEdgePage();
    void BuildTransformPage();
    // Helpers of the page builders: a bold caption, and the items of a
    // combo box from a '#'-list text.
    static void MakeBold(QWidget* control);
    static void SetItemsFromText(QComboBox* box, int textId);
    // The targets of the transformation page's quantity choice.
    void FillTransformTargets(bool firstFill);
    // The edge page's grid beside the given one.
    TStringGrid* OtherEdgeGrid(const TStringGrid* grid) const;
    // Shows the edge confirmation and waits for the pressed button.
    int AskEdgeConfirmation();
    // After an edge function: reload, refill and update Save.
    void EdgeFunctionDone();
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
    FieldSnapshot snapshot_;
    // The layers, counts and rulers before the first edge function or
    // applied transformation since the last save, put back by Cancel.
    FieldEditSnapshot editSnapshot_;
    TransformedLayer transformedLayer_;
    // The edge grids as last filled.
    EdgeGrids edgeGrids_;
    // Runs the transformation page's exit handlers on focus changes; cut
    // first when the dialog goes, before its controls do.
    QMetaObject::Connection transformFocusExits_;
    // Refills of the transformation page owed while another page is shown:
    // the first fill (mode 0) and the pass through the curve (mode 1), run in
    // that order when the page is shown.
    bool transformFirstFillOwed_ = false;
    bool transformPassOwed_ = false;
    void FillTransformPage(QWidget* sender, int mode, bool apply);
    void FillOwedTransformPage();
    // The page shown before the latest page change (or the one ShowPage
    // made active): where a declined change to the edge page goes back to.
    QWidget* pageShown_ = nullptr;
    // The view choice the data format page shows since its last fill.
    QRadioButton* viewShown_ = nullptr;
    // The cancel question waits for its answer.
    bool cancelPromptOpen_ = false;
    bool edgeSelecting_ = false;
    bool edgeLeftDown_ = false;
    bool filling_ = false;
};

// The dialog of the latest use, or null. It belongs to OpenFormatMessfeldForm
// and CloseFormatMessfeldForm (or, once made, to its owner window, which may
// free it with itself); the dialog clears this pointer as it goes.
extern TFormatMessfeldForm* FormatMessfeldForm;
// Frees the dialog of the latest use, then makes the dialog of a new use and
// keeps it in FormatMessfeldForm.
TFormatMessfeldForm& OpenFormatMessfeldForm(QWidget* owner, CMessfeld* field, std::function<bool(int)> saveCallback,
                                            char mode);
// Closes and frees the dialog of the latest use, if there is one.
void CloseFormatMessfeldForm();
// The page that was active after the last page change (any dialog).
extern QWidget* PreviousPage;

// The change callbacks of the previews when no one else is given: they tell
// the dialog while it is shown and active, and answer whether they did.
bool FormatDialogTableChanged(int code);
bool FormatDialogPlotChanged(int code);
