#pragma once
// The colour profile editor "Schwellwerte und Farben". Created once at
// start-up as the fourth form and shown modally; before each showing a caller
// prepares it with one of three setups:
//   pool       the drawing profile, chosen from and saved into the settings'
//              pool (colour-scale menu, the 2D legend without a field);
//   field      a field's own profile, taken over with "Übernehmen" (format
//              dialog); the caller reads Changed after the dialog closed;
//   temporary  the drawing profile for the open field, tried on the plot at
//              once, with an animation that sweeps the detail range through
//              the values (2D legend with a field open).
// The dialog edits the caller's profile in place and keeps a backup for
// cancelling. It never writes the settings; the change callback does:
// 0 after a cancel, a trial or take-over and at every animation step; 1 after
// every change (and a pool choice in the pool setup); 2 after a pool choice
// in the temporary setup.
//
// FarbOptionForm.cpp holds the setups, the colour bar and the editing;
// FarbOptionRange.cpp the range, the threshold distribution and the
// animation (arithmetic in ThresholdDistribution.h).
#include "platform/FormDialog.h"
#include "views/ThresholdDistribution.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFarbProfil;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRect;
class QScrollBar;
class QTimer;
class QToolButton;

using FarbProfilPool = std::vector<std::unique_ptr<CFarbProfil>>;

// Pixel height of one entry in the colour bar: at most 16, and the whole bar
// within half the screen.
int ColorBarRowHeight(int screenHeight, int lastIndex);
// The proposal for a new pool profile's name: "first..last (n steps) ".
std::string ProfileNameProposal(const CFarbProfil& profile);
// The entry a click on the colour bar at (x, y) means, or -1: the row under
// the click, but left of the colour boxes (labels) the nearest label line.
int ColorBarEntryAt(int x, int y, int rowHeight, int lastIndex);

class TFarbOptionForm : public TFormDialog {
public:
    explicit TFarbOptionForm(QWidget* owner = nullptr);
    ~TFarbOptionForm() override;

    enum class SetupKind { Pool, Field, Temporary };

    // The three setups. The value range is the field's (0, 0 for the pool).
    void SetupForProfilePool(FarbProfilPool* pool, CFarbProfil* profile, double minValue, double maxValue,
                             std::function<void(int)> changeCallback, int* activeIndex);
    void SetupForMessfeld(FarbProfilPool* pool, CFarbProfil* profile, double minValue, double maxValue);
    void SetupForTemporaryChange(FarbProfilPool* pool, CFarbProfil* profile, double minValue, double maxValue,
                                 std::function<void(int)> changeCallback);
    SetupKind Setup() const;
    // Closing the window or Escape is the cancel button.
    void reject() override;

    // --- editing (FarbOptionForm.cpp)
    void FormActivate();
    void FarbProfilListBoxClick(QObject* sender);
    void ImageFarbenMouseDown(Qt::MouseButton button, int x, int y);
    // The columns of the colour bar, left to right: the threshold labels,
    // the gap before the colour boxes, the colour boxes, the arrows.
    enum class BarColumn { Labels, Gap, Colours, Arrows };
    // What a click on the bar does at entry k in column: mark the threshold
    // (labels), drop the mark (gap), choose the entry's colour (colours),
    // move the nearer arrow to the entry (arrows).
    void ColorBarAction(BarColumn column, int k);
    // A key on the colour bar (FarbOptionBar.cpp): the arrow keys move the
    // bar's cursor over the entries (up and down) and its columns (left and
    // right, labels, colours, arrows), Home and End to the top and bottom
    // entry; Space or Enter act there as a click. False for other keys.
    bool ColorBarKey(int key, Qt::KeyboardModifiers modifiers);
    // The bar's cursor entry (-1 before the first key, the top one then).
    int BarCursorEntry() const;
    void ButtonNeuerWertClick();
    void ButtonWertLoeschenClick();
    void ZwischenwerteClick();
    void FarbverlaufClick();
    void ProfilSpeichernClick();
    void ProfilLoeschenClick();
    void Button_tempAnwendenClick();
    void AbbrechenClick();
    void InitRanges();
    void DrawColorBar();
    void ProfileChanged();

    // --- range, distribution, animation (FarbOptionRange.cpp)
    void SetRange(double low, double high);
    void DistributeThresholds();
    void fromToValuesChanged(QObject* sender);
    void BereichsmitteScroll();
    void BereichsgroesseScroll();
    void linarButtonClick();
    void exact4bigButtonClick();
    void exact4smalButtonClick();
    void MesswertButtonClick();
    void CB_animateClick();
    void AnimateTimerTimer();

    // The last entry index N of the edited profile and its thresholds.
    int LastIndex() const;
    double Threshold(int k) const;
    // t[1], or for a profile of one entry 0 (its only threshold is the
    // lowest double, which is no range end).
    double FirstThreshold() const;

    std::function<void(int)> ChangeCallback;
    FarbProfilPool* Pool = nullptr;
    CFarbProfil* Profile = nullptr;
    int* ActiveIndex = nullptr;
    std::unique_ptr<CFarbProfil> Backup;
    int SelectedEntry = -1;
    int FirstMarker = 0;
    int LastMarker = 0;
    int RowHeight = 16;
    std::string LabelFormat = "%0.0lf";
    int RangeSource = 1;
    int DistributionMode = 0;
    bool Changed = false;
    // The pool gained, replaced or lost a profile during this showing; the
    // caller then has the settings written, so that the pool is the same at
    // the next start.
    bool PoolChanged = false;
    int Scale = 1;
    std::string ValueFormat = "0";
    double MinValue = 0.0;
    double MaxValue = 0.0;
    // The detail range in units of 1 / Scale, the scroll bars' positions
    // exactly, and the units one step of the bars stands for (more than 1
    // only where a range is too wide for a bar's whole numbers).
    DetailUnits Detail;
    double BarStep = 1;
    // Units per animation tick (0: not started) and the range it sweeps, in
    // units; kept from tick to tick and run to run.
    double AnimationStep = 0;
    double AnimationLow = 0;
    double AnimationHigh = 0;
    // The screen height the colour bar fits into; 0 takes the screen's.
    int ScreenHeight = 0;

    // --- controls
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* FarbProfilListBox = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* ImageFarben = nullptr;
    QPushButton* Panel_markierung = nullptr;
    QPushButton* ButtonNeuerWert = nullptr;
    QPushButton* ButtonWertLoeschen = nullptr;
    QPushButton* Zwischenwerte = nullptr;
    QPushButton* Farbverlauf = nullptr;
    QGroupBox* Bereichbox = nullptr;
    QToolButton* MesswertButton = nullptr;
    QToolButton* fromToButton = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* fromValue = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* toValue = nullptr;
    QLabel* Label5 = nullptr;
    QScrollBar* Bereichsgroesse = nullptr;
    QLabel* BereichsgroesseValue = nullptr;
    QLabel* Label6 = nullptr;
    QScrollBar* Bereichsmitte = nullptr;
    QLabel* BereichsmitteValue = nullptr;
    QCheckBox* CB_animate = nullptr;
    QGroupBox* GroupBox_Schwellwertverteilung = nullptr;
    QToolButton* linarButton = nullptr;
    QToolButton* exact4bigButton = nullptr;
    QToolButton* exact4smalButton = nullptr;
    QPushButton* ProfilSpeichern = nullptr;
    QPushButton* ProfilLoeschen = nullptr;
    QPushButton* Button_tempAnwenden = nullptr;
    QPushButton* Abbrechen = nullptr;
    QTimer* AnimateTimer = nullptr;
    QWidget* TopPanel = nullptr;
    QWidget* BottomPanel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PrepareSetup(FarbProfilPool* pool, CFarbProfil* profile, double minValue, double maxValue,
                      std::function<void(int)> changeCallback, int* activeIndex, int suffixTextId);
    // Asks for a pool name and appends a copy of the profile under it;
    // false when the user cancelled.
    bool AskNameAndAppend();
    // The trial: the profile re-copied onto itself and drawn (callback 0).
    void TryProfile();
    void SetButtonText(QPushButton* button, int textId);
    void SetSelectedRow(int row);
    // The range in the from/to fields, or the first and last threshold when
    // either is no number.
    void ReadFromTo(double& low, double& high) const;
    void ShowDetailLabels();
    // The two scroll bars show the detail range (Detail).
    void ShowDetailBars();
    // The detail centre moves to centre (units); the size stays.
    void MoveDetailCentre(double centre);
    void EndAnimation(double centre);
    // The client height the screen leaves the dialog below its frame
    // (screenHeight: the height the colour bar's rows were fitted to).
    int AvailableClientHeight(int screenHeight) const;
    // Moves a showing dialog up so far that its lower edge is on the screen.
    void KeepOnScreen();
    // Set while the program moves the scroll bars, whose handlers answer
    // the user only.
    bool settingBars_ = false;
    // The cell of the bar's cursor in the bar's pixels; the cursor drawn
    // over the bar while it has the focus.
    QRect BarCursorRect() const;
    void PaintBarCursor();
    int barEntry_ = -1;
    BarColumn barColumn_ = BarColumn::Labels;
};

extern TFarbOptionForm* FarbOptionForm;
