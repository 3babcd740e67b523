// The recording settings dialog's checks, its save and cancel, the method,
// view, trigger and archiving choices and the a/b/c table's helpers.
#include "recording/LiveViewKinds.h"
#include "recording/MonitorOptionForm.h"

#include "app/Optionen.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"
#include "recording/Acquisition.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "platform/StorableText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr int kNotInterpretableTextId = 1214;
constexpr int kFirstAboveLastTextId = 1215;
constexpr int kSubSensorBelow10TextId = 1216;
constexpr int kNoChannelTextId = 1217;
constexpr int kControllerAbove0ETextId = 1218;
constexpr int kSubSensorAboveEETextId = 1219;
constexpr int kNoRecordingMethodTextId = 1223;
constexpr int kMaximumTextId = 1222;
constexpr int kMinimumTextId = 972;
constexpr int kTextSeparatorTextId = 1224;
constexpr int kAbcInvalidTextId = 1225;
constexpr int kRootFolderTextId = 1256;
constexpr int kTooFewValuesTextId = 1573;
constexpr int kPromptBoxTitleTextId = 991;
constexpr int kLoseChangesTextId = 1210;
constexpr int kCancelTextId = 1004;
constexpr int kContinueTextId = 1034;
// Check_ABC puts this in front of a refused cell's text. What the user typed stays readable behind
// it, and the marked text is no number, so the row is refused again until the cell is corrected.
constexpr const char* kInvalidCellMark = "[???]";


// A cell's text without the blanks and tabs before and after it.
std::string WithoutBlanksAround(const std::string& text)
{
    // Text made of blanks alone gives an empty string. Once a first character is found, the search
    // for the last one must succeed too, so the length below is at least 1.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// False means the text is no number. The callers use value only after true.
bool ReadNumber(const QLineEdit* edit, double& value)
{
    return TryStrToFloat(GetText(edit), value);
}

// The hint for a typed number that the settings cannot hold as a whole
// number (the real truncated to an int): the bound it passes. Empty when
// the number fits.
std::string IntegerRangeHint(double number)
{
    // Only the sign decides which bound is named: 3000000000 passes the largest int and gives the
    // maximum text with 2147483647, while -3000000000 gives the minimum text with -2147483648. The
    // callers also use the empty result as the sign that the number fits.
    int whole = 0;
    if (TruncFits(number, whole))
        return {};
    if (number > 0)
        return GetText(kMaximumTextId) + " " + IntToStr(std::numeric_limits<int>::max());
    return WithoutBlanksAround(GetText(kMinimumTextId)) + " " + IntToStr(std::numeric_limits<int>::min());
}

// Turns the conversion's exception into a plain false, so that each caller can mark its own input.
// The ids are typed in hexadecimal without a prefix: "1E" is 30.
bool ReadHex(const QLineEdit* edit, int& value)
{
    try {
        value = hexstring2long(GetText(edit));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

// --- the view, the trigger and the method -----------------------------------

void TMonitorOptionForm::LimitVisualisationOnLoad(int count)
{
    // Corrects a view only where it doesn't suit the count. With single values, one sensor leaves
    // just the diagram and locks the box; from 9 sensors a diagram or table becomes one layer, so
    // 12 sensors with kDiagram end at kOneLayer. With 2 to 8 sensors the table falls back to no
    // view.
    const bool multi = RB_Dataset_Multivalues->isChecked();
    const int view = ComboBox_Visualisation->currentIndex();
    if (count == 1 && !multi) {
        ComboBox_Visualisation->setCurrentIndex(kDiagram);
        ComboBox_Visualisation->setEnabled(false);
    } else if (count >= 9 && !multi) {
        if (view == kDiagram || view == kTable)
            ComboBox_Visualisation->setCurrentIndex(kOneLayer);
    } else {
        ComboBox_Visualisation->setEnabled(true);
        if (view == kNoView || view == kTable) {
            // The table belongs to the multi-value method: there a missing view becomes the table
            // and the box is locked, otherwise a stored table becomes no view.
            ComboBox_Visualisation->setCurrentIndex(multi ? kTable : kNoView);
            if (multi)
                ComboBox_Visualisation->setEnabled(false);
        }
    }
}

// Called by CheckHex after each change of an id. Unlike LimitVisualisationOnLoad it puts any view
// back to one layer from 9 sensors on, even two or three layers that were chosen before. Below 9
// the view stays and only the box is freed.
void TMonitorOptionForm::LimitVisualisationOnIdChange(int count)
{
    const int view = ComboBox_Visualisation->currentIndex();
    if (RB_Dataset_Multivalues->isChecked()) {
        if (view == kNoView || view == kOneLayer)
            ComboBox_Visualisation->setCurrentIndex(kTable);
    } else if (count == 1) {
        ComboBox_Visualisation->setCurrentIndex(kDiagram);
        ComboBox_Visualisation->setEnabled(false);
    } else if (count < 9) {
        ComboBox_Visualisation->setEnabled(true);
    } else {
        ComboBox_Visualisation->setCurrentIndex(kOneLayer);
    }
}

// Takes the user's choice, replaces it when the method or the sensor count cannot fill it, and
// writes the corrected view back into the box before the pause caption follows it.
void TMonitorOptionForm::ComboBox_VisualisationChange()
{
    const bool multi = RB_Dataset_Multivalues->isChecked();
    int view = ComboBox_Visualisation->currentIndex();
    Button_Save->setEnabled(true);
    const int count = ShownCount();
    if (multi) {
        // Of the views tested here none suits several values per sensor, so each turns into the
        // table; a diagram passes unchanged.
        if (view == kNoView || view == kOneLayer || view == kTwoLayers || view == kThreeLayers)
            view = kTable;
    } else if (view == kTwoLayers && (count % 2 != 0 || count < 4)) {
        // Layers share the sensors evenly, with at least two in each. 8 sensors can make two
        // layers but not three, 9 can make three but not two, 6 can make either; a choice that
        // doesn't divide falls back to one layer.
        view = kOneLayer;
    } else if (view == kThreeLayers && (count % 3 != 0 || count < 6)) {
        view = kOneLayer;
    }
    ComboBox_Visualisation->setCurrentIndex(view);
    if (Part)
        Part->SetPauseCaption(view);
}

// byControl tells a choice made in the box from a call that only brings the inputs in line with
// it; the latter must not enable Save, because Button_AbbortClick reads an enabled Save as unsaved
// changes.
void TMonitorOptionForm::ComboBox_TriggerChange(bool byControl)
{
    if (byControl)
        Button_Save->setEnabled(true);
    // A value typed but not saved is lost when the trigger changes: the edit is filled from the
    // settings again, or with -1 when there are none.
    const int stored = Optionen ? Optionen->MonitorTriggerValue : -1;
    switch (ComboBox_Trigger->currentIndex()) {
    case 0:
    case 3:
        Edit_Triggervalue->setEnabled(false);
        // The edit is locked but must still hold a number, since Button_SaveClick reads it in
        // every trigger mode and would refuse a text. The -1 is then what gets stored.
        SetText(Edit_Triggervalue, "-1");
        SetCaption(Label_Speed, "[?? m/s ]");
        break;
    case 1:
        Edit_Triggervalue->setEnabled(true);
        SetText(Edit_Triggervalue, IntToStr(stored));
        SetCaption(Label_Speed, "[?? m/s ]");
        break;
    case 2:
        Edit_Triggervalue->setEnabled(true);
        SetText(Edit_Triggervalue, IntToStr(stored));
        // Only with this trigger is the value a period in ms, so only here can a speed be worked
        // out from it.
        SetCaption(Label_Speed, "[" + SpeedText(stored) + " m/s]");
        break;
    default: break;
    }
}

// First undoes what an earlier method hid or locked and then narrows the inputs for the new one,
// so the result doesn't depend on the order in which the methods were tried.
void TMonitorOptionForm::RB_methodeClick(QRadioButton* button)
{
    Button_Save->setEnabled(true);
    for (QWidget* control : GeometryControls()) {
        control->setVisible(true);
        // Edit_y stays locked because its number is not typed: CheckHex derives it from the ids.
        control->setEnabled(control != Edit_y);
    }
    for (QWidget* label : subSensorLabels_)
        label->setVisible(true);
    for (QLineEdit* edit : {Edit_SensorIDfirst, Edit_SensorIDlast, Edit_SubSensorIDfirst, Edit_SubSensorIDlast})
        edit->setVisible(true);
    Edit_SensorIDfirst->setEnabled(true);
    Edit_SensorIDlast->setEnabled(true);
    Edit_SubSensorIDfirst->setEnabled(SubSensorMode);
    Edit_SubSensorIDlast->setEnabled(SubSensorMode);
    GroupBox_Sensoren->setEnabled(true);
    ComboBox_Visualisation->setEnabled(true);
    if (button == RB_Dataset_Multivalues) {
        // This method works with one fixed controller and a preset range of sub sensors. All four
        // ids must be in place before CheckHex below, which reads them to count the rows and to
        // choose the mode.
        SetText(Edit_SensorIDfirst, "01");
        SetText(Edit_SensorIDlast, "01");
        Edit_SensorIDfirst->setEnabled(false);
        Edit_SensorIDlast->setEnabled(false);
        SetText(Edit_SubSensorIDfirst, "10");
        SetText(Edit_SubSensorIDlast, "1E");
        CheckHex(Edit_SensorIDfirst);
        // Has to follow CheckHex, which enables the view box again at its start; locked earlier,
        // the box would end up open.
        ComboBox_Visualisation->setCurrentIndex(kTable);
        ComboBox_Visualisation->setEnabled(false);
        for (QWidget* control : GeometryControls())
            control->setVisible(false);
    } else if (button == RB_direct_FI) {
        if (SubSensorMode) {
            // With sub sensors the channels are preset and locked. adc2 keeps the tick it had,
            // which still counts when Button_SaveClick builds the method.
            CB_adc0->setChecked(true);
            CB_adc1->setChecked(true);
            for (QCheckBox* box : {CB_adc0, CB_adc1, CB_adc2})
                box->setEnabled(false);
        } else {
            CB_adc0->setEnabled(CB_Transmitiv->isChecked());
            CB_adc1->setEnabled(true);
            CB_adc2->setEnabled(true);
        }
    } else if (button == RB_calib_FI) {
        GroupBox_Sensoren->setEnabled(true);
        // Only the boxes are locked. Their ticks stay and are still added to the method number on
        // saving.
        for (QCheckBox* box : {CB_adc0, CB_adc1, CB_adc2})
            box->setEnabled(false);
    }
}

void TMonitorOptionForm::CB_TransmitivClick()
{
    // Channel adc0 can be chosen only while CB_Transmitiv is ticked, the same rule that
    // RB_methodeClick and CheckHex apply outside the sub-sensor mode.
    CB_adc0->setEnabled(CB_Transmitiv->isChecked());
    Button_Save->setEnabled(true);
}

// --- checks of single inputs -------------------------------------------------

void TMonitorOptionForm::CheckHex(QLineEdit* edit)
{
    // Freed first, because LimitVisualisationOnIdChange at the end may lock it again for the new
    // count. An id that cannot be read returns before that and leaves the count and the id column
    // as they were.
    ComboBox_Visualisation->setEnabled(true);
    int value = 0;
    if (!ReadHex(edit, value)) {
        MarkInvalid(edit, kNotInterpretableTextId);
        return;
    }
    MarkValid(edit);
    if (edit == Edit_SensorIDfirst) {
        // The first sensor id alone decides the mode: up to 0F it addresses a controller whose sub
        // sensors are recorded, from 10 on the sensors themselves. "0A" switches the sub-sensor
        // inputs on, "10" switches them off and frees the channel boxes.
        if (value > 0x0F) {
            SetSubSensorMode(false);
            CB_adc0->setEnabled(CB_Transmitiv->isChecked());
            CB_adc1->setEnabled(true);
            CB_adc2->setEnabled(true);
        } else {
            SetSubSensorMode(true);
        }
    }
    // The pair that gives the rows depends on the mode just set, which is why it is picked only
    // now. In sub-sensor mode a changed controller id therefore recounts the sub sensors.
    QLineEdit* firstEdit = SubSensorMode ? Edit_SubSensorIDfirst : Edit_SensorIDfirst;
    QLineEdit* lastEdit = SubSensorMode ? Edit_SubSensorIDlast : Edit_SensorIDlast;
    // The edit just checked may be valid while its partner is still red; no count is made from
    // half a range. Whether first lies above last is not compared here but in Button_SaveClick.
    if (IsRed(firstEdit) || IsRed(lastEdit))
        return;
    int first = 0;
    int last = 0;
    if (!ReadHex(firstEdit, first) || !ReadHex(lastEdit, last))
        return;
    const int count =
        SubSensorMode ? CRecordingState::CountSubSensors(first, last) : CRecordingState::CountIds(first, last);
    SetText(Edit_y, IntToStr(count));
    LimitVisualisationOnIdChange(count);
    WriteIdColumn(first, last);
}

void TMonitorOptionForm::CheckInteger(QLineEdit* edit)
{
    // A locked edit is not checked, as its content was set by the dialog, but the speed is still
    // brought up to date. Fractions pass: 2.7 is accepted and becomes 2 on saving.
    if (edit->isEnabled()) {
        double value = 0;
        if (!ReadNumber(edit, value)) {
            MarkInvalid(edit, kNotInterpretableTextId);
            return;
        }
        const std::string range = IntegerRangeHint(value);
        if (!range.empty()) {
            MarkInvalid(edit, kMaximumTextId);
            // Set after MarkInvalid, so that the hint with the actual bound is the one that
            // remains.
            SetCaption(Label_Hind, range);
            return;
        }
        MarkValid(edit);
    }
    ShowSpeed(edit);
}

std::string TMonitorOptionForm::SpeedText(double period) const
{
    // The material moves one raster step (mm) per trigger period (ms): mm per
    // ms is m/s. A period of 0 or less has no speed.
    double raster = 0;
    if (period <= 0 || !ReadNumber(Edit_RasterX, raster))
        return "??";
    // The text is cut to four characters, not rounded: a raster of 5 mm and a period of 3 ms show
    // 1.66.
    return FloatToStr(raster / period).substr(0, 4);
}

void TMonitorOptionForm::ShowSpeed(QLineEdit* edit)
{
    std::string speed = "??";
    // The edit passed in has already been through CheckInteger, so only its partner has to be
    // tested for red. The speed needs both, whichever of them changed.
    const bool fromPeriod = edit == Edit_Triggervalue && !IsRed(Edit_RasterX);
    const bool fromRaster = edit == Edit_RasterX && !IsRed(Edit_Triggervalue);
    double raster = 0;
    double period = 0;
    // A period of 0 has no speed.
    if (ComboBox_Trigger->currentIndex() == 2 && (fromPeriod || fromRaster) && ReadNumber(Edit_RasterX, raster)
        && ReadNumber(Edit_Triggervalue, period) && period != 0) {
        speed = FloatToStr(raster / period).substr(0, 4);
    }
    SetCaption(Label_Speed, "[" + speed + " m/s ]");
}

void TMonitorOptionForm::Check_String(QLineEdit* edit)
{
    // '|' separates the fields of the recording files these texts go into,
    // '#' marks their tagged additions.
    const std::string text = GetText(edit);
    if (text.find_first_of("|#") != std::string::npos)
        MarkInvalid(edit, kTextSeparatorTextId);
    else
        MarkValid(edit);
}

// Checks the table row by row and stops at the first bad cell. With a null sender the accepted
// texts also go into the settings in memory, which Button_AutoCalibABCClick and Button_SaveClick
// rely on; with a sender the call only checks.
bool TMonitorOptionForm::Check_ABC(QObject* sender)
{
    // Locked on every check, passed or not; Button_setABCdefaultsClick opens it again.
    Button_AutoCalibABC->setEnabled(false);
    auto refuse = [this](int column, int row, const std::string& text) {
        // The mark is added once only, so checking the same bad cell repeatedly doesn't pile up
        // marks.
        if (text.rfind(kInvalidCellMark, 0) != 0)
            SetCell(Table_Abgleich, column, row, kInvalidCellMark + text);
        MarkInvalid(Table_Abgleich, kAbcInvalidTextId);
        return false;
    };
    for (int row = 1; row <= AbcRows; ++row) {
        double coefficients[4] = {}; // a, b, c by their columns
        for (int column : {3, 2, 1}) {
            const std::string text = GetCell(Table_Abgleich, column, row);
            double& value = coefficients[column];
            // Column 1 is the factor, 2 the divisor and 3 the offset. The divisor must not be 0;
            // the other two may be at this point.
            if (!TryStrToFloatAnySep(text, value) || (column == 2 && value == 0))
                return refuse(column, row, text);
        }
        // A factor so large or a divisor so small that a reading of one count,
        // the smallest a sensor gives, is recorded beyond the largest real
        // leaves no reading a value: the factor is refused.
        if (!AbcCoefficients::Recorded(coefficients[1], coefficients[2], coefficients[3], 1.0))
            return refuse(1, row, GetCell(Table_Abgleich, 1, row));
    }
    MarkValid(Table_Abgleich);
    if (!sender && Optionen) {
        // The order must match columns 1 to 3. Each target gets one text for its whole column,
        // with the rows from top to bottom: cells "1", " 2 " and "3" become "1 2 3" and so on.
        std::string* targets[] = {&Optionen->Factor, &Optionen->Divisor, &Optionen->Offset};
        for (int column = 1; column <= 3; ++column) {
            // Each cell's number without the blanks typed around it: the
            // texts are split at single blanks when they are read back.
            std::string joined;
            for (int row = 1; row <= AbcRows; ++row)
                joined += (row > 1 ? " " : "") + WithoutBlanksAround(GetCell(Table_Abgleich, column, row));
            *targets[column - 1] = joined;
        }
    }
    return true;
}

// --- archiving ------------------------------------------------------------------

void TMonitorOptionForm::enable_Save()
{
    // Archive and single file exclude each other, so ticking one unticks the other.
    // Button_SaveClick stores the archive as 1, the single file as 2 and neither as 0.
    if (CB_Enable_Archiv->isChecked()) {
        if (ProjectFolderMissing()) {
            CB_Enable_Archiv->setChecked(false);
            ShowMessage(GetText(kRootFolderTextId));
        } else {
            CB_Enable_SingleFile->setChecked(false);
            // The length comes back from the single files' "???"; a length
            // the user typed stays until Save or Cancel.
            if (!Edit_x->isEnabled()) {
                Edit_x->setEnabled(true);
                SetText(Edit_x, IntToStr(Optionen->DimX));
            }
        }
    }
    Button_Save->setEnabled(true);
}

void TMonitorOptionForm::CB_Enable_SingleFileClick()
{
    if (CB_Enable_SingleFile->isChecked()) {
        if (ProjectFolderMissing()) {
            CB_Enable_SingleFile->setChecked(false);
            ShowMessage(GetText(kRootFolderTextId));
        } else {
            CB_Enable_Archiv->setChecked(false);
            Edit_x->setEnabled(false);
            SetText(Edit_x, "???");
        }
    }
    // Asked again instead of an else, because the branch above may just have unticked the box for
    // want of a project folder; the length must then come back as well.
    if (!CB_Enable_SingleFile->isChecked()) {
        Edit_x->setEnabled(true);
        SetText(Edit_x, IntToStr(Optionen ? Optionen->DimX : 10));
    }
    Button_Save->setEnabled(true);
}

// --- the a/b/c table's buttons ------------------------------------------------

void TMonitorOptionForm::Button_setABCdefaultsClick()
{
    FillAbcTable("", "", "");
    Button_Save->setEnabled(true);
    Button_AutoCalibABC->setEnabled(true);
}

void TMonitorOptionForm::Button_AutoCalibABCClick()
{
    // Missing settings give 0 here, which the test below turns into the message instead of a
    // calculation.
    const int dimX = Optionen ? Optionen->DimX : 0;
    const int dimY = Optionen ? Optionen->DimY : 0;
    // The ring holds three fields without their overlaps: a length of 20 with an overlap of 5
    // gives 3 * 15 = 45 lines. The same length has to be used when LineSlot looks up a line.
    const int ringLength = Optionen ? 3 * (dimX - Optionen->Overlap) : 0;
    // Recording is tested before its members are read. At least one full field must have arrived,
    // otherwise the loop below would reach back before the first line.
    if (!Recording || !Recording->AcquisitionRunning || Recording->RingIndex < dimX || dimX < 1 || ringLength < 1) {
        ShowMessage(GetText(kTooFewValuesTextId));
        return;
    }
    // The mean of each row's readings over the newest dim_x lines; a
    // reading that failed (the no-value mark) is left out, and a row
    // without any reading keeps its offset.
    std::vector<FiniteSum> rows(static_cast<size_t>(std::max(dimY, 0)));
    for (int i = 1; i <= dimX; ++i) {
        const int slot = CRecordingState::LineSlot(Recording->RingIndex, i, ringLength);
        // The slot is compared with the array's size before it is used as an index.
        const CDblVec* column = slot >= 0 && slot < CRecordingState::RingSlots
                                    ? Recording->RingColumns[static_cast<size_t>(slot)].get()
                                    : nullptr;
        for (int k = 0; k < dimY; ++k) {
            const double value = column ? column->Get(static_cast<unsigned>(k)) : 0.0;
            if (!IsDefinedValue(value))
                continue;
            rows[static_cast<size_t>(k)].Add(value);
        }
    }
    // The recording may have more rows than the table, so both ends are tested; rows beyond the
    // table are averaged but get no offset.
    for (int k = 0; k < dimY && k < AbcRows; ++k) {
        const FiniteSum& row = rows[static_cast<size_t>(k)];
        if (row.Count() == 0)
            continue;
        // Whole numbers as the check of the table reads them; an offset
        // beyond what it takes is written as it is and marked there.
        SetCell(Table_Abgleich, 3, k + 1, FormatFloat("0", std::trunc(Recording->LiveFieldMean - row.Mean())));
    }
    // The null sender puts the new offsets into the settings in memory at once if the table
    // passes, without waiting for Save.
    Check_ABC(nullptr);
}

// --- save and cancel --------------------------------------------------------------

void TMonitorOptionForm::Button_SaveClick()
{
    if (ErrorCount > 0 || !Optionen)
        return;
    COptionen& o = *Optionen;
    // Everything is checked before anything is taken over, so that a save
    // that stops leaves the settings the recording reads as they were.
    int first = 0;
    int last = 0;
    if (!ReadHex(Edit_SensorIDfirst, first)) {
        MarkInvalid(Edit_SensorIDfirst, kNotInterpretableTextId);
        return;
    }
    if (!ReadHex(Edit_SensorIDlast, last)) {
        MarkInvalid(Edit_SensorIDlast, kNotInterpretableTextId);
        return;
    }
    if (last < first) {
        MarkInvalid(Edit_SensorIDfirst, kFirstAboveLastTextId);
        MarkInvalid(Edit_SensorIDlast, kFirstAboveLastTextId);
        // Both ends of the range are red now, and Save stays refused as long as this count is
        // above 0.
        ErrorCount = 2;
        return;
    }
    // A range that starts with a controller must also end with one, at 0E at the latest: 01 to 0E
    // passes, 01 to 0F and 01 to 20 are refused.
    if (first < 0x10 && last > 0x0E) {
        MarkInvalid(Edit_SensorIDlast, kControllerAbove0ETextId);
        return;
    }
    int subFirst = 0;
    int subLast = 0;
    if (first < 0x10) {
        SetSubSensorMode(true);
        if (!ReadHex(Edit_SubSensorIDfirst, subFirst)) {
            MarkInvalid(Edit_SubSensorIDfirst, kNotInterpretableTextId);
            return;
        }
        if (!ReadHex(Edit_SubSensorIDlast, subLast)) {
            MarkInvalid(Edit_SubSensorIDlast, kNotInterpretableTextId);
            return;
        }
        if (subLast < subFirst) {
            MarkInvalid(Edit_SubSensorIDfirst, kFirstAboveLastTextId);
            MarkInvalid(Edit_SubSensorIDlast, kFirstAboveLastTextId);
            ErrorCount = 2;
            return;
        }
        if (subFirst < 0x10 || subLast < 0x10) {
            // Each end is tested by itself so that every bad input turns red: 05 to 20 marks only
            // the first, 05 to 0A marks both.
            if (subFirst < 0x10)
                MarkInvalid(Edit_SubSensorIDfirst, kSubSensorBelow10TextId);
            if (subLast < 0x10)
                MarkInvalid(Edit_SubSensorIDlast, kSubSensorBelow10TextId);
            return;
        }
        if (subLast > 0xEE) {
            MarkInvalid(Edit_SubSensorIDlast, kSubSensorAboveEETextId);
            return;
        }
    } else {
        SubSensorMode = false;
    }
    // Counted afresh from the checked ids, not read from Edit_y, so the stored row count always
    // matches the stored range.
    const int dimY = first < 0x10 ? CRecordingState::CountSubSensors(subFirst, subLast)
                                  : CRecordingState::CountIds(first, last);
    const int view = ComboBox_Visualisation->currentIndex();
    // The stored length stays in force when Edit_x is locked for single files; the overlap below
    // is then measured against it.
    int dimX = o.DimX;
    if (Edit_x->isEnabled()) {
        double value = 0;
        if (!ReadNumber(Edit_x, value)) {
            MarkInvalid(Edit_x, kNotInterpretableTextId);
            return;
        }
        // The table view allows longer fields: 250 lines pass there, while any other view refuses
        // them with the hint 100.
        const int limit = view == kTable ? 1000 : 100;
        const bool whole = TruncFits(value, dimX);
        // A number too large for an int has no usable dimX, so its sign decides: 5000000000 is
        // above the maximum, while a huge negative number goes on to the next test. 0.5 is cut to
        // 0 and is refused there too.
        if (whole ? dimX > limit : value > 0) {
            MarkInvalid(Edit_x, kMaximumTextId);
            SetCaption(Label_Hind, GetText(kMaximumTextId) + " " + IntToStr(limit));
            return;
        }
        // A field needs a line at least; the ring's length follows from it.
        if (!whole || dimX < 1) {
            MarkInvalid(Edit_x, kNotInterpretableTextId);
            return;
        }
    }
    double number = 0;
    if (!ReadNumber(Edit_overlap, number)) {
        MarkInvalid(Edit_overlap, kNotInterpretableTextId);
        return;
    }
    int overlap = 0;
    const bool wholeOverlap = TruncFits(number, overlap);
    // Half the new length, rounded down, is the most: 25 lines allow 12. This also keeps the ring
    // length 3 * (DimX - Overlap) above 0, as even a length of 1 leaves an overlap of 0.
    if (wholeOverlap ? overlap > dimX / 2 : number > 0) {
        MarkInvalid(Edit_overlap, kMaximumTextId);
        SetCaption(Label_Hind, GetText(kMaximumTextId) + " " + IntToStr(dimX / 2));
        return;
    }
    // Lines shared with the next field cannot be fewer than none.
    if (!wholeOverlap || overlap < 0) {
        MarkInvalid(Edit_overlap, kNotInterpretableTextId);
        return;
    }
    int integers[3] = {};
    // The order fixes which result goes where in the assignments below: raster x, raster y,
    // trigger value. Zero and negative numbers pass, which the -1 of triggers without a value
    // needs.
    QLineEdit* integerEdits[3] = {Edit_RasterX, Edit_RasterY, Edit_Triggervalue};
    for (int i = 0; i < 3; ++i) {
        if (!ReadNumber(integerEdits[i], number)) {
            MarkInvalid(integerEdits[i], kNotInterpretableTextId);
            return;
        }
        // Beyond an int the number is refused with the bound it passes.
        if (!TruncFits(number, integers[i])) {
            MarkInvalid(integerEdits[i], kMaximumTextId);
            SetCaption(Label_Hind, IntegerRangeHint(number));
            return;
        }
    }
    if (Part)
        Part->ShowOnlineAnalyseGroups(view);
    int methode = RB_direct_FI->isChecked()            ? 0x10
                  : RB_calib_FI->isChecked()            ? 0x20
                  : RB_Dataset_Multivalues->isChecked() ? 0x40
                                                        : 0;
    // The method sits in the upper digit and the channels in the lowest three bits: RB_direct_FI
    // with adc1 and adc2 gives 0x10 + 2 + 4 = 0x16.
    methode += (CB_adc0->isChecked() ? 1 : 0) + (CB_adc1->isChecked() ? 2 : 0) + (CB_adc2->isChecked() ? 4 : 0);
    // Only RB_direct_FI needs a channel. Just the hint is shown and no input is marked, so ticking
    // a channel is enough for the next try.
    if (methode == 0x10) {
        SetCaption(Label_Hind, GetText(kNoChannelTextId));
        return;
    }
    // The same condition a recording's start checks, so that what is saved
    // here also starts.
    if (SeveralChannelsPerPolledSensor(methode, ComboBox_Trigger->currentIndex(), first, first != last,
                                       CB_Transmitiv->isChecked())) {
        SetCaption(Label_Hind, GetText(kNoRecordingMethodTextId));
        return;
    }
    // When this passes, factor, divisor and offset are already in the settings, which is why they
    // don't appear among the assignments below.
    if (!Check_ABC(nullptr))
        return;
    // The names go into the settings and into every archive file (and the
    // material into the archive folder's name): a character those cannot
    // hold is refused before anything is taken.
    std::string material, location, firm, person;
    if (!TakeTexts({{Edit_Material, &material}, {Edit_Ort, &location}, {Edit_FA, &firm}, {Edit_Person, &person}}))
        return;

    // Nothing from here on stops the save, so these values enter the settings together.
    o.SensorIdFirst = first;
    o.SensorIdLast = last;
    // Without a controller there are no sub sensors, and 0 is stored for both ends whatever the
    // locked inputs still show.
    o.SubSensorIdFirst = first < 0x10 ? subFirst : 0;
    o.SubSensorIdLast = first < 0x10 ? subLast : 0;
    o.DimY = dimY;
    o.DimX = dimX;
    o.Overlap = overlap;
    o.RasterX = integers[0];
    o.RasterY = integers[1];
    o.Visualisation = view;
    o.MonitorTriggerValue = integers[2];
    o.MonitorTrigger = ComboBox_Trigger->currentIndex();
    o.Methode = methode;
    o.Transmitiv = CB_Transmitiv->isChecked() ? 1 : 0;
    o.EnableArchiv = CB_Enable_Archiv->isChecked() ? 1 : CB_Enable_SingleFile->isChecked() ? 2 : 0;
    o.ArchivMaterial = material;
    o.ArchivLocation = location;
    o.ArchivFirma = firm;
    o.ArchivPerson = person;
    o.Save();
    hide();
    LoadFromOptions();
}

void TMonitorOptionForm::Button_AbbortClick()
{
    // An enabled Save button stands for unsaved changes; without them, or without a box to ask
    // with, the dialog closes at once.
    if (Button_Save->isEnabled() && ControlBox) {
        TControlBox* box = ControlBox;
        // The box's own title: the one an earlier question set is not this one's.
        box->SetTitle(GetText(kPromptBoxTitleTextId));
        box->ShowText(GetText(kLoseChangesTextId));
        box->ShowTwoButtons(GetText(kCancelTextId), GetText(kContinueTextId));
        box->SetSafeChoice(box->Button_Left);
        box->show();
        box->raise();
        AbortPromptOpen = true;
        int result = 0;
        // Waits here while the program goes on handling events, since the box is not modal by
        // itself. 0 means no answer yet. Clearing AbortPromptOpen from elsewhere also ends the
        // wait, with result 0, and the changes are then dropped.
        while (AbortPromptOpen && (result = box->TakeResult()) == 0) {
            QCoreApplication::processEvents();
            // The short pause keeps the waiting loop from using a whole processor core.
            SleepMs(10);
        }
        box->hide();
        AbortPromptOpen = false;
        // 1 is the answer that cancels the closing: the dialog stays open with everything typed so
        // far.
        if (result == 1)
            return;
    }
    hide();
    // Fills the inputs from the settings again, so that dropped changes don't reappear when the
    // dialog is next shown.
    LoadFromOptions();
}
