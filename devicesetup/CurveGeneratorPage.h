#pragma once
// The curve-generator page of the device-setup view: probes of a material
// measured with the sensor of the current parameter set, each with a
// laboratory reference value, turned into a new calibration curve or into
// validation points of an existing curve.
//
// The page keeps no state of its own beyond its controls: the refresh
// (refresh_NewCurveControls) rebuilds everything from CurrentParaSet, its
// probe file and its current probe set. Probe sets, probe files, the
// reference text, the new curve's numerics and its words are free functions
// (ProbeSet.h, ProbeFile.h, ProbeRows.h, NewCurve.h, CurveAssembly.h); the
// page asks the questions through the prompt box and draws the results.
//
// Ownership: CurrentParaSet owns its probe file, and the current probe set
// while it is in no file (the file owns the sets it holds). The probe
// buttons and the probe-set list live on the probe-buttons panel the page
// is given; the panel owns them.
#include "devicesetup/NewCurve.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCalibrationCurve;
class CChart;
class CChartSeries;
class CLayer;
class CParaSet;
class CProbeMeasurement;
class ProbeMeasurementView;
class CTrackBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;
class TStringGrid;
struct ProbeSetHeader;

class CCurveGeneratorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int SweepSeriesCount = 20;
    // The least size the rows, the chart and the track bar are laid out in.
    static constexpr int LeastWidth = 760;
    static constexpr int LeastHeight = 520;

    CCurveGeneratorPage(QWidget* parent, QWidget* probeButtonsPanel);
    ~CCurveGeneratorPage() override;

    // --- the page
    // Rebuilds the page; sender is the control whose change asks for it
    // (nullptr for the probe operations and the tree).
    void refresh_NewCurveControls(QObject* sender);
    // A click in the probe list at the grid's pixel, or at a cell.
    void ProbeListMouseUp(int x, int y);
    void ProbeListCellClick(int col, int row);
    void NewCurve_BeamDestinationChange(QObject* sender);
    void NewCurve_BeamActionClick();
    void CB_NoWobbelClick();

    // Fills the page's own lists (result mode, divisor) and captions in the
    // current language, keeping what is chosen; run when the texts are
    // loaded or the language changes.
    void LanguageChanged();

    // --- probe sets
    void ProbeSet_CreateProbeClick(QObject* sender);
    void ProbeSet_ClearProbeClick();
    void ProbeSet_SetReferenceClick();
    // Row -2 edits the label of the remembered row; any other row is
    // remembered (-1 none).
    void EditProbe(int row);
    void ProbeListDblClick();
    void NewCurve_FrequenceTrackBarChange(QObject* sender);
    void NewCurveChartResize();

    // --- measuring, the probe file and the new curve
    void ProbeSet_ProbeMeasurementClick();
    void Button_ProbeFileClick();
    void ComboBox_ProbeMaterialChange();
    void NewCurve_AddToCalibSetClick();

    // Evaluates the stored sweeps of a probe without measuring: redraws its
    // sweep series and gives the variance index, -1 when the probe has
    // nothing valid.
    double EvaluateProbe(CLayer* probe, int row, int mode);
    // Builds the new curve from the usable swept probes (NewCurve.h) and
    // draws it; x selects the method.
    bool BuildNewCurve(double x);

    // Whether a control shows an invalid entry (drawn red).
    static bool IsMarkedInvalid(const QWidget* control);

    CParaSet* CurrentParaSet = nullptr;

    // What the device-setup page does for the generator: the curves' branch
    // shows a new curve and the write buttons follow; a curve node is shown
    // in the curve view, whose validation-point series is returned.
    std::function<void(CParaSet&)> OnCurveAdded;
    std::function<CChartSeries*(QTreeWidgetItem* curveNode)> OnShowCurveNode;
    // Whether another command stream (the measurement simulation's sweeps)
    // holds the port; a probe measurement is refused meanwhile.
    std::function<bool()> PortBusy;

    // Page controls.
    TStringGrid* ProbeList;
    // The headings of the list's five columns, above it (the list has no
    // fixed row): probe, variance index, reference value, usable, head
    // temperature.
    std::array<QLabel*, 5> ProbeListHeads {};
    QLineEdit* NewCurve_From;
    QLineEdit* NewCurve_To;
    QComboBox* NewCurve_Divisor;
    // The captions in front of the new curve's boxes: the measuring range's
    // two edits and the divisor (entered before any probe is added), the
    // curve's name (one the calibration set does not hold, before the curve
    // is added) and the curve it goes to.
    static constexpr size_t BoxCaptionCount = 5;
    std::array<QLabel*, BoxCaptionCount> BoxCaptions {};
    QLineEdit* NewCurve_Unit;
    QComboBox* CB_ResultWobbelMode;
    QLabel* Label_Wobbelmodus;
    QCheckBox* CB_NoWobbel;
    QCheckBox* CB_UseFilterIfNoWobbel;
    CChart* NewCurveChart;
    CChartSeries* NewCalibCurveWobbelMax;
    CChartSeries* NewCalibCurveWobbelMin;
    CChartSeries* NewCalibCurveWobbelPoints;
    CChartSeries* NewCalibCurvePoints;
    CChartSeries* NewCalibCurve;
    std::array<CChartSeries*, SweepSeriesCount> SweepSeries {};
    CTrackBar* NewCurve_FrequenceTrackBar;
    QLabel* NewCurve_FrequenceLabel;
    QRadioButton* NewCurve_FixFreqMethode;
    QRadioButton* NewCurve_Minimummethode;
    QRadioButton* NewCurve_MinimumFreqMethode;
    QCheckBox* NewCurve_AutomaticFreq;
    QComboBox* NewCurve_Name;
    QPushButton* NewCurve_AddToCalibSet;
    QLabel* NewCurve_Quality;
    QLabel* NewCurve_RiseOverall;
    // Why the probes give no curve (the method and the condition that
    // fails); empty while a curve is built or nothing is to be built.
    QLabel* NewCurve_NoCurveCause;
    QComboBox* NewCurve_BeamDestination;
    QPushButton* NewCurve_BeamAction;

    // On the probe-buttons panel.
    QWidget* DeviceSetup_ProbeButtonsPanel;
    QPushButton* Button_ProbeFile;
    QComboBox* ComboBox_ProbeMaterial;
    QPushButton* ProbeSet_CreateProbe;
    QPushButton* ProbeSet_ClearProbe;
    QPushButton* ProbeSet_ProbeMeasurement;
    QPushButton* ProbeSet_SetReference;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Lays the probe buttons out again when their panel changes its width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What follows the texts of the mode, quality and slope labels, kept so
    // that a language switch shows the same state in the new language.
    std::string sweepModeValue_;
    std::string qualityValue_;
    std::string riseValue_;
    // The slope figures of the curve built, none without one, and why no
    // curve was built.
    void ShowCurveFigures(const std::string& quality, const std::string& rise,
                          NewCurveFault fault = NewCurveFault::None);
    NewCurveFault fault_ = NewCurveFault::None;
    int faultFrequency_ = 0;
    // The caption of the chosen method, with the automatic choice named.
    std::string MethodCaption() const;
    // Every control is made (the language can relayout the page).
    bool built_ = false;

    void BuildControls();
    void BuildChart();
    void Connect();
    void LayoutControls();
    void LayoutProbeButtons();

    // The destination item (-1 for none or "[none]") and its curve.
    int DestinationIndex() const;
    CCalibrationCurve* DestinationCurve() const;
    // The curve nodes of the current set's calibration branch, in tree
    // order: item i of the destination list stands for node i.
    std::vector<QTreeWidgetItem*> DestinationNodes() const;

    // Refresh steps.
    bool RefreshProbeFile();
    void RefreshRangeAndDivisor(QObject* sender);
    void RefreshProbeRows(int& usable, int& fast);
    void RefreshNewCurvePoints(bool destination, int usable, int fast);
    void RefreshCurveNameList();
    void RefreshCurveName();
    // Whether the measuring range's end, under the divisor the new curve
    // takes, passes the set's full scale.
    bool RangeBeyondFullScale() const;
    void ResetSweepSeries();
    bool AskDuplicateReference(int earlierRow, int row);

    // Creating a probe set: its header from the prompts; false when the
    // user gave no usable answer.
    bool AskProbeSetHeader(ProbeSetHeader& header);
    bool AskSweepRange(ProbeSetHeader& header);
    // The probe file's name prompt; false for Cancel.
    bool AskProbeFileName(bool fileOpen, std::string& name);
    // Saves the probe data into the probe file (naming it when needed) and
    // closes an open file; false when the user cancelled or nothing could
    // be written (then everything stays as it was).
    bool SaveProbeData();
    // Whether the set's probe file may be written: one that did not read
    // whole only after the user agreed (asked once).
    bool MayWriteProbeFile(CParaSet& set);
    // The probe-set list filled from the probe file with item index chosen.
    void SelectProbeSetItem(int index);
    // The probe-set list: the sets of the probe file, then the item that
    // creates a new set; the caller chooses the item.
    void FillProbeSetList();
    void MeasureCurrentProbe();
    static void SetButtonText(QPushButton* button, int textId);

    std::unique_ptr<ProbeMeasurementView> measurementView_;
    std::unique_ptr<CProbeMeasurement> measurement_;
    int editRow_ = -2;
    // While the page fills its own controls their change events are not the
    // user's.
    int filling_ = 0;
};
