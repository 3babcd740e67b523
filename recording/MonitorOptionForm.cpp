/*
 * Builds the recording settings dialog, fills it from the global Optionen and tracks which inputs
 * hold invalid entries. The constructor lets BuildControls create the widgets and wire their
 * signals to the handlers; LoadFromOptions then copies the settings in, in numbered steps where
 * later ones read what earlier ones put into the controls. When the focus leaves an input,
 * eventFilter runs the check that fits it, while MarkInvalid and MarkValid keep the red font, the
 * hint line and ErrorCount in step. FillAbcTable fills the coefficient table and the three
 * coefficient vectors from the same texts. Loading also hands the layout request and the summary
 * line to Part.
 */
#include "recording/MonitorOptionForm.h"

#include "app/Optionen.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "views/FormControls.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

// The constructor does not set this pointer, so whoever creates the dialog assigns it; the
// destructor takes it back.
TMonitorOptionForm* MonitorOptionForm = nullptr;

namespace {

constexpr int kCaptionTextId = 1504;
// Both item lists are single texts whose entries are separated by '#', see AddListItems.
constexpr int kTriggerItemsTextId = 1523;
constexpr int kViewItemsTextId = 1561;

// Splits one text at '#' and appends a list entry for each part, so the order inside the text
// decides the index: "A#B#C" gives the entries 0, 1 and 2. LoadFromOptions selects stored values
// by that index, so a translated text has to keep the order and the number of its parts. The box
// is not cleared first.
void AddListItems(QComboBox* box, int textId)
{
    TStringList items;
    SplitString(GetText(textId), '#', items);
    for (int i = 0; i < items.Count(); ++i)
        AddItem(box, items[i]);
}

// A non-null fixed is shown as it stands and no text is looked up; the unit labels use this and
// pass 0 as their text id.
QLabel* NewLabel(QWidget* parent, const char* name, int textId, int x, int y, int width, const char* fixed = nullptr)
{
    auto* label = NewControl<QLabel>(parent, name, textId, x, y, width, 17);
    SetCaption(label, fixed ? std::string(fixed) : GetText(textId));
    return label;
}

template <class Box>
Box* NewCaptioned(QWidget* parent, const char* name, int textId, int x, int y, int width)
{
    // The id goes to NewControl as well as to the text lookup, so both must name the same text.
    // The class Box has to be one that NewControl can create and SetCaption accepts.
    auto* box = NewControl<Box>(parent, name, textId, x, y, width, 19);
    SetCaption(box, GetText(textId));
    return box;
}

} // namespace

// The control pointers have no initial value in the class, so nothing may use them before
// BuildControls has run. No setting is read here; the dialog shows stored values only after
// LoadFromOptions.
TMonitorOptionForm::TMonitorOptionForm(QWidget* owner)
    : TFormDialog(owner)
{
    setObjectName("MonitorOptionForm");
    // Stays above the main window while it is open beside it; fixed border.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetTag(this, kCaptionTextId);
    SetCaption(this, GetText(kCaptionTextId));
    // The controls are placed by fixed coordinates without a layout, so this size is the limit for
    // anything added. The lowest buttons end at 530 + 25 = 555 of 560.
    setFixedSize(640, 560);
    BuildControls();
}

// Clears the global pointer only if it names this object, so that the end of another instance does
// not cut off the one in use.
TMonitorOptionForm::~TMonitorOptionForm()
{
    if (MonitorOptionForm == this)
        MonitorOptionForm = nullptr;
}

// Creates the groups first and makes the connections last, because the widget lists in the
// connecting loops read the member pointers and need them assigned. Coordinates inside a group are
// relative to its group box, which is the parent of the controls in it.
void TMonitorOptionForm::BuildControls()
{
    // Data capture: trigger, sensors, method, geometry, view.
    auto* trigger = NewControl<QGroupBox>(this, "GroupBox_Messzyklus", 1517, 8, 8, 400, 70);
    trigger->setTitle(QString::fromLatin1(GetText(1517).c_str()));
    // The index of the entry is the trigger mode itself: LoadFromOptions selects the modes 0 to 3
    // directly.
    ComboBox_Trigger = NewControl<QComboBox>(trigger, "ComboBox_Trigger", kTriggerItemsTextId, 8, 20, 380, 22);
    AddListItems(ComboBox_Trigger, kTriggerItemsTextId);
    Edit_Triggervalue = NewControl<QLineEdit>(trigger, "Edit_Triggervalue", 0, 8, 45, 70, 20);
    NewLabel(trigger, "Label_ms", 0, 82, 47, 30, "[ms]");
    Label_Speed = NewLabel(trigger, "Label_Speed", 0, 120, 47, 120, "[???m/s]");

    GroupBox_Sensoren = NewControl<QGroupBox>(this, "GroupBox_Sensoren", 1524, 8, 84, 400, 95);
    GroupBox_Sensoren->setTitle(QString::fromLatin1(GetText(1524).c_str()));
    NewLabel(GroupBox_Sensoren, "Label_SensorID_MainSystem", 1509, 8, 20, 200);
    Edit_SensorIDfirst = NewControl<QLineEdit>(GroupBox_Sensoren, "Edit_SensorIDfirst", 0, 210, 18, 30, 20);
    NewLabel(GroupBox_Sensoren, "Label1", 1544, 244, 20, 25);
    Edit_SensorIDlast = NewControl<QLineEdit>(GroupBox_Sensoren, "Edit_SensorIDlast", 0, 272, 18, 30, 20);
    NewLabel(GroupBox_Sensoren, "Label_hex1", 0, 306, 20, 40, "(hex)");
    // The three captions of the sub-sensor row also go into subSensorLabels_, so that the row can
    // be handled as one.
    subSensorLabels_.push_back(NewLabel(GroupBox_Sensoren, "Label_SensorID_SubSystem", 1526, 8, 44, 200));
    Edit_SubSensorIDfirst = NewControl<QLineEdit>(GroupBox_Sensoren, "Edit_SubSensorIDfirst", 0, 210, 42, 30, 20);
    subSensorLabels_.push_back(NewLabel(GroupBox_Sensoren, "Label4", 1544, 244, 44, 25));
    Edit_SubSensorIDlast = NewControl<QLineEdit>(GroupBox_Sensoren, "Edit_SubSensorIDlast", 0, 272, 42, 30, 20);
    subSensorLabels_.push_back(NewLabel(GroupBox_Sensoren, "Label_hex2", 0, 306, 44, 40, "(hex)"));
    CB_Transmitiv = NewCaptioned<QCheckBox>(GroupBox_Sensoren, "CB_Transmitiv", 1560, 8, 68, 150);

    auto* method = NewControl<QGroupBox>(this, "GroupBox_Messmethode", 1525, 8, 184, 400, 70);
    method->setTitle(QString::fromLatin1(GetText(1525).c_str()));
    RB_direct_FI = NewCaptioned<QRadioButton>(method, "RB_direct_FI", 1527, 8, 18, 180);
    RB_calib_FI = NewCaptioned<QRadioButton>(method, "RB_calib_FI", 1531, 8, 44, 180);
    RB_Dataset_Multivalues = NewCaptioned<QRadioButton>(method, "RB_Dataset_Multivalues", 1563, 200, 44, 190);
    CB_adc0 = NewCaptioned<QCheckBox>(method, "CB_adc0", 1528, 190, 18, 68);
    CB_adc1 = NewCaptioned<QCheckBox>(method, "CB_adc1", 1529, 258, 18, 68);
    CB_adc2 = NewCaptioned<QCheckBox>(method, "CB_adc2", 1530, 326, 18, 68);

    auto* dimensions = NewControl<QGroupBox>(this, "GroupBox_Dimensions", 1534, 8, 260, 400, 100);
    dimensions->setTitle(QString::fromLatin1(GetText(1534).c_str()));
    NewLabel(dimensions, "Label6", 1535, 8, 20, 140);
    Edit_x = NewControl<QLineEdit>(dimensions, "Edit_x", 0, 150, 18, 50, 20);
    // Labels pushed into geometryLabels_ become part of what GeometryControls returns. Label6 is
    // left out because its input Edit_x does not belong to that set either.
    geometryLabels_.push_back(NewLabel(dimensions, "Label_x", 0, 204, 20, 10, "x"));
    Edit_RasterX = NewControl<QLineEdit>(dimensions, "Edit_RasterX", 0, 218, 18, 50, 20);
    geometryLabels_.push_back(NewLabel(dimensions, "Label_mm1", 0, 272, 20, 30, "[mm]"));
    geometryLabels_.push_back(NewLabel(dimensions, "Label7", 1536, 8, 44, 140));
    Edit_y = NewControl<QLineEdit>(dimensions, "Edit_y", 0, 150, 42, 50, 20);
    // For display: loading writes the sensor count worked out from the ID pair here, and
    // ShownCount reads it back as a number.
    Edit_y->setEnabled(false);
    Edit_RasterY = NewControl<QLineEdit>(dimensions, "Edit_RasterY", 0, 218, 42, 50, 20);
    geometryLabels_.push_back(NewLabel(dimensions, "Label_mm2", 0, 272, 44, 30, "[mm]"));
    geometryLabels_.push_back(NewLabel(dimensions, "Label8", 1537, 8, 68, 140));
    Edit_overlap = NewControl<QLineEdit>(dimensions, "Edit_overlap", 0, 150, 66, 50, 20);

    NewLabel(this, "Label10", 1600, 8, 368, 100);
    // As with the trigger, the index is the stored value, here Visualisation from 0 to 5.
    ComboBox_Visualisation = NewControl<QComboBox>(this, "ComboBox_Visualisation", kViewItemsTextId, 110, 366, 200, 22);
    AddListItems(ComboBox_Visualisation, kViewItemsTextId);

    // The a/b/c table.
    geometryLabels_.push_back(NewLabel(this, "Label_Abgleich", 1545, 416, 8, 210));
    // One row more than AbcRows, because row 0 holds the headings. The coefficients of sensor i,
    // counted from 0, therefore stand in row i + 1.
    Table_Abgleich = NewGrid(this, "Table_Abgleich", 4, AbcRows + 1, 416, 28, 216, 300);
    AllowCellTyping(Table_Abgleich);
    // ID, a, b and c share the table's width, all four in sight.
    Table_Abgleich->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Row 0 is the table's fixed header: it is neither chosen nor edited,
    // and the table starts on the first coefficient of the first sensor.
    for (int column = 0; column < 4; ++column) {
        auto* header = new QTableWidgetItem;
        header->setFlags(Qt::ItemIsEnabled);
        header->setBackground(Table_Abgleich->palette().button());
        Table_Abgleich->setItem(0, column, header);
    }
    Table_Abgleich->setCurrentCell(1, 1);
    Button_setABCdefaults = NewButton(this, "Button_setABCdefaults", 1571, 416, 332, 100, 25);
    Button_AutoCalibABC = NewButton(this, "Button_AutoCalibABC", 1572, 522, 332, 110, 25);
    Button_AutoCalibABC->setEnabled(false);

    // Data storage.
    auto* archive = NewControl<QGroupBox>(this, "Panel_Archiv", 1505, 8, 396, 624, 110);
    archive->setTitle(QString::fromLatin1(GetText(1505).c_str()));
    CB_Enable_Archiv = NewCaptioned<QCheckBox>(archive, "CB_Enable_Archiv", 1538, 8, 18, 200);
    CB_Enable_SingleFile = NewCaptioned<QCheckBox>(archive, "CB_Enable_SingleFile", 1590, 220, 18, 200);
    NewLabel(archive, "Label_Material", 1543, 8, 44, 140);
    Edit_Material = NewControl<QLineEdit>(archive, "Edit_Material", 0, 150, 42, 160, 20);
    NewLabel(archive, "Label_Ort", 1540, 320, 44, 130);
    Edit_Ort = NewControl<QLineEdit>(archive, "Edit_Ort", 0, 452, 42, 160, 20);
    NewLabel(archive, "Label_FA", 1541, 8, 70, 140);
    Edit_FA = NewControl<QLineEdit>(archive, "Edit_FA", 0, 150, 68, 160, 20);
    NewLabel(archive, "Label_Person", 1542, 320, 70, 130);
    Edit_Person = NewControl<QLineEdit>(archive, "Edit_Person", 0, 452, 68, 160, 20);

    Label_Hind = NewControl<QLabel>(this, "Label_Hind", 0, 8, 510, 624, 17);
    QPalette hint = Label_Hind->palette();
    // A QLabel paints its text with the WindowText role; the inputs marked by MarkInvalid use the
    // Text role instead.
    hint.setColor(QPalette::WindowText, Qt::red);
    Label_Hind->setPalette(hint);
    Button_Abbort = NewButton(this, "Button_Abbort", 1004, 160, 530, 100, 25);
    Button_Save = NewButton(this, "Button_Save", 1033, 380, 530, 100, 25);
    Button_Save->setEnabled(false);

    // Typing into an input offers saving; leaving it checks it. Merely
    // passing through an input changes nothing, so it offers nothing.
    for (QLineEdit* edit : {Edit_SensorIDfirst, Edit_SensorIDlast, Edit_SubSensorIDfirst, Edit_SubSensorIDlast,
                            Edit_Triggervalue, Edit_x, Edit_overlap, Edit_RasterX, Edit_RasterY, Edit_Material,
                            Edit_Ort, Edit_FA, Edit_Person}) {
        edit->installEventFilter(this);
        // textEdited is emitted when the user types and not when code sets the text, so filling
        // the inputs from the settings offers no saving.
        connect(edit, &QLineEdit::textEdited, this, [this] { enable_Save(); });
    }
    Table_Abgleich->installEventFilter(this);
    // A cell whose value the user changed in its editor offers saving; an
    // editor opened and closed without a change offers nothing, and the
    // table's own writes (loading, the check's marks) are no user change.
    connect(Table_Abgleich, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // A widget at the cell means that its editor is still open, which tells a change by the
        // user from one by code.
        if (Table_Abgleich->indexWidget(Table_Abgleich->model()->index(item->row(), item->column())))
            enable_Save();
    });
    // A cell the user has typed into is checked as it is committed (by
    // Enter, or by leaving the cell or the table while its editor is open).
    connect(Table_Abgleich->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        // What the check writes into the table would otherwise reach the itemChanged handler
        // above, and the open editor would make it look like typing. The view connected its own
        // slot to the delegate before this one, so the new value is already in the table when the
        // check reads it.
        const QSignalBlocker quiet(Table_Abgleich);
        Check_ABC(Table_Abgleich);
    });
    connect(Button_Abbort, &QPushButton::clicked, this, [this] { Button_AbbortClick(); });
    connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    // clicked comes from the user and not from setChecked, so loading does not set off these
    // handlers. Where loading needs their effect, LoadFromOptions calls them itself.
    for (QCheckBox* box : {CB_Enable_Archiv, CB_adc0, CB_adc1, CB_adc2})
        connect(box, &QCheckBox::clicked, this, [this] { enable_Save(); });
    connect(CB_Transmitiv, &QCheckBox::clicked, this, [this] { CB_TransmitivClick(); });
    for (QRadioButton* button : {RB_direct_FI, RB_calib_FI, RB_Dataset_Multivalues})
        connect(button, &QRadioButton::clicked, this, [this, button] { RB_methodeClick(button); });
    connect(Button_setABCdefaults, &QPushButton::clicked, this, [this] { Button_setABCdefaultsClick(); });
    connect(Button_AutoCalibABC, &QPushButton::clicked, this, [this] { Button_AutoCalibABCClick(); });
    // activated likewise reports a choice by the user and stays silent on setCurrentIndex, which
    // is why LoadFromOptions calls both combo box handlers directly.
    connect(ComboBox_Visualisation, &QComboBox::activated, this, [this] { ComboBox_VisualisationChange(); });
    connect(ComboBox_Trigger, &QComboBox::activated, this, [this] { ComboBox_TriggerChange(true); });
    connect(CB_Enable_SingleFile, &QCheckBox::clicked, this, [this] { CB_Enable_SingleFileClick(); });
}

// The base class is not called here, so closing is left to Button_AbbortClick. While
// AbortPromptOpen is set the request is dropped, which keeps a second Escape from asking the
// question twice.
void TMonitorOptionForm::reject()
{
    // While the cancel question waits, its answer decides.
    if (!AbortPromptOpen)
        Button_AbbortClick();
}

// Acts on the loss of focus alone and passes the event on in either case, so the widget still
// handles it after the check has run.
bool TMonitorOptionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Table_Abgleich) {
            // Leaving the table is checked; a cell editor that takes the
            // focus inside the table, or another window, is no leaving.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Qt changes the focus widget before it sends FocusOut, so this is already the widget
            // that gains the focus. Null, when none does, counts as outside the table.
            QWidget* next = QApplication::focusWidget();
            const bool inside = next && Table_Abgleich->isAncestorOf(next);
            if (!inside && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Check_ABC(Table_Abgleich);
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // The inputs are told apart by pointer: the four IDs are checked as hexadecimal, the
            // four archive texts as strings, and the rest as integers. A new input with the filter
            // installed is checked as an integer unless it is named here.
            if (edit == Edit_SensorIDfirst || edit == Edit_SensorIDlast || edit == Edit_SubSensorIDfirst
                || edit == Edit_SubSensorIDlast)
                CheckHex(edit);
            else if (edit == Edit_Material || edit == Edit_Ort || edit == Edit_FA || edit == Edit_Person)
                Check_String(edit);
            else
                CheckInteger(edit);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dynamic property is the real state and the red colour only follows it. A control that was
// not marked yet has no such property, and the empty value converts to false.
bool TMonitorOptionForm::IsRed(const QWidget* control)
{
    return control->property("invalid").toBool();
}

// ErrorCount rises only when a control turns from valid to invalid, so checking the same wrong
// input three times still counts it once. The hint is replaced on each call and shows the latest
// problem.
void TMonitorOptionForm::MarkInvalid(QWidget* control, int hintTextId)
{
    if (!IsRed(control)) {
        control->setProperty("invalid", true);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Text, Qt::red);
        control->setPalette(palette);
        ++ErrorCount;
    }
    SetCaption(Label_Hind, GetText(hintTextId));
}

// Returns at once for a control that is not marked, so that ErrorCount drops exactly once for a
// control that MarkInvalid counted.
void TMonitorOptionForm::MarkValid(QWidget* control)
{
    if (!IsRed(control))
        return;
    control->setProperty("invalid", false);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, Qt::black);
    control->setPalette(palette);
    --ErrorCount;
    SetCaption(Label_Hind, "");
}

// The channel boxes are only switched off here. On leaving the mode the caller has to enable them
// according to the method, as LoadFromOptions does.
void TMonitorOptionForm::SetSubSensorMode(bool on)
{
    SubSensorMode = on;
    Edit_SubSensorIDfirst->setEnabled(on);
    Edit_SubSensorIDlast->setEnabled(on);
    CB_Transmitiv->setEnabled(!on);
    if (on) {
        for (QCheckBox* box : {CB_adc0, CB_adc1, CB_adc2})
            box->setEnabled(false);
    }
}

// An empty text or one that is no number counts as 0 sensors.
int TMonitorOptionForm::ShownCount() const
{
    return StrToIntDef(GetText(Edit_y), 0);
}

// Without settings there is no folder either, so the result is true and the path is not touched.
bool TMonitorOptionForm::ProjectFolderMissing() const
{
    return !Optionen || !DirectoryExists(Optionen->ProjectPath);
}

// The list is built anew on each call. A widget that is to belong to the set is added here, or, if
// it is a label, pushed into geometryLabels_ by BuildControls.
std::vector<QWidget*> TMonitorOptionForm::GeometryControls() const
{
    std::vector<QWidget*> controls = {CB_adc0,      CB_adc1, CB_adc2,        CB_Transmitiv,        Edit_overlap,
                                      Edit_RasterX, Edit_RasterY, Edit_y, Table_Abgleich, Button_setABCdefaults};
    controls.insert(controls.end(), geometryLabels_.begin(), geometryLabels_.end());
    return controls;
}

// Writes the headings and the IDs from first to last in ascending order, leaving out those whose
// last hex digit is F. With first 0x1E and last 0x21 the rows show 1E, 20 and 21, and the others
// are emptied so that no ID of a longer range stays behind.
void TMonitorOptionForm::WriteIdColumn(int first, int last)
{
    SetCell(Table_Abgleich, 0, 0, "ID[hex]");
    SetCell(Table_Abgleich, 1, 0, "a");
    SetCell(Table_Abgleich, 2, 0, "b");
    SetCell(Table_Abgleich, 3, 0, "c");
    int id = first;
    for (int row = 1; row <= AbcRows; ++row) {
        while ((id & 0xF) == 0xF)
            ++id;
        SetCell(Table_Abgleich, 0, row, id <= last ? Long2HexString(id, 1) : "");
        ++id;
    }
}

// The order of the steps matters: the count needs the sub-sensor mode, the summary reads the texts
// already shown in the inputs, and the last step undoes what the handlers called on the way did to
// the Save button and the marks. Without settings the dialog is left as it is.
void TMonitorOptionForm::LoadFromOptions()
{
    if (!Optionen)
        return;
    const COptionen& o = *Optionen;
    // 1, 2: IDs, arrangement, method and channels.
    SetText(Edit_SensorIDfirst, Long2HexString(o.SensorIdFirst, 1));
    SetText(Edit_SensorIDlast, Long2HexString(o.SensorIdLast, 1));
    CB_Transmitiv->setChecked(o.Transmitiv > 0);
    // The bits are tested in this order, so 0x20 wins over 0x10 and that over 0x40. The low three
    // bits are the channels: 0x13 chooses RB_direct_FI and ticks CB_adc0 and CB_adc1.
    QRadioButton* chosen = (o.Methode & 0x20)   ? RB_calib_FI
                           : (o.Methode & 0x10) ? RB_direct_FI
                           : (o.Methode & 0x40) ? RB_Dataset_Multivalues
                                                : nullptr;
    for (QRadioButton* button : {RB_direct_FI, RB_calib_FI, RB_Dataset_Multivalues}) {
        // Qt refuses to uncheck the checked button of an exclusive group. Exclusivity is lifted
        // for the moment so that all three can end up unchecked when no method bit is set.
        button->setAutoExclusive(false);
        button->setChecked(button == chosen);
        button->setAutoExclusive(true);
    }
    // Called before the channel boxes are set, so the stored bits and not the handler have the
    // last word on them.
    if (chosen)
        RB_methodeClick(chosen);
    CB_adc0->setChecked(o.Methode & 1);
    CB_adc1->setChecked(o.Methode & 2);
    CB_adc2->setChecked(o.Methode & 4);
    // 3: sub-sensor mode.
    SetSubSensorMode(o.SensorIdFirst < 0x10);
    // A first ID below 0x10 means sub-sensor mode, where the channel boxes are already off.
    // Otherwise bit 0x10 enables them, and channel 0 needs CB_Transmitiv ticked as well: 0x11
    // without it enables CB_adc1 and CB_adc2 only.
    if (!SubSensorMode) {
        CB_adc0->setEnabled(CB_Transmitiv->isChecked() && (o.Methode & 0x10));
        CB_adc1->setEnabled(o.Methode & 0x10);
        CB_adc2->setEnabled(o.Methode & 0x10);
    }
    // 4: sub-sensor IDs and the count.
    SetText(Edit_SubSensorIDfirst, Long2HexString(o.SubSensorIdFirst, 1));
    SetText(Edit_SubSensorIDlast, Long2HexString(o.SubSensorIdLast, 1));
    // Only the ID pair that applies in the current mode is counted, so SubSensorMode must be set
    // by now.
    const int count = SubSensorMode ? CRecordingState::CountSubSensors(o.SubSensorIdFirst, o.SubSensorIdLast)
                                    : CRecordingState::CountIds(o.SensorIdFirst, o.SensorIdLast);
    SetText(Edit_y, IntToStr(count));
    // 5: the view, limited by the count.
    ComboBox_Visualisation->setCurrentIndex(o.Visualisation >= 0 && o.Visualisation <= 5 ? o.Visualisation : 0);
    // An index outside 0 to 5 has already fallen back to 0. The limit comes before the handler, so
    // that the handler works with the final choice.
    LimitVisualisationOnLoad(count);
    ComboBox_VisualisationChange();
    // 6: geometry and trigger.
    SetText(Edit_RasterX, IntToStr(o.RasterX));
    SetText(Edit_RasterY, IntToStr(o.RasterY));
    // Mode 2 is the one CB_Enable_SingleFile stands for. The placeholder in Edit_x is plain text,
    // which the summary below reads from the input like a number.
    if (o.EnableArchiv == 2) {
        SetText(Edit_x, "???");
        Edit_x->setEnabled(false);
    } else {
        SetText(Edit_x, IntToStr(o.DimX));
        Edit_x->setEnabled(true);
    }
    SetText(Edit_overlap, IntToStr(o.Overlap));
    SetText(Edit_Triggervalue, IntToStr(o.MonitorTriggerValue));
    // An unknown trigger mode is not replaced by a default: index -1 leaves the box without a
    // selection.
    ComboBox_Trigger->setCurrentIndex(o.MonitorTrigger >= 0 && o.MonitorTrigger <= 3 ? o.MonitorTrigger : -1);
    ComboBox_TriggerChange(false);
    // 7: the summary's sensors.
    SensorRange = o.SensorIdFirst != o.SensorIdLast;
    // First part of the summary line. IDs 10 and 13, 64 by 4 values, overlap 8, 100 ms and trigger
    // mode 0 give "Sensoren[10..13][64(8)x4]@100ms(async.)" at the end.
    MonitorString = SensorRange ? "Sensoren[" + GetText(Edit_SensorIDfirst) + ".." + GetText(Edit_SensorIDlast) + "]"
                                : "Sensor[" + GetText(Edit_SensorIDfirst) + "]";
    // 8: archiving and its texts.
    CB_Enable_Archiv->setChecked(o.EnableArchiv == 1);
    CB_Enable_SingleFile->setChecked(o.EnableArchiv == 2);
    if (CB_Enable_Archiv->isChecked())
        enable_Save();
    if (CB_Enable_SingleFile->isChecked())
        CB_Enable_SingleFileClick();
    SetText(Edit_Material, o.ArchivMaterial);
    SetText(Edit_Ort, o.ArchivLocation);
    SetText(Edit_FA, o.ArchivFirma);
    SetText(Edit_Person, o.ArchivPerson);
    // 9, 10: the recording page.
    if (Part)
        Part->LayoutDiagramPage();
    MonitorString += "[" + GetText(Edit_x);
    if (o.Overlap > 0)
        MonitorString += "(" + GetText(Edit_overlap) + ")";
    MonitorString += "x" + GetText(Edit_y) + "]@" + GetText(Edit_Triggervalue) + "ms(";
    // Mode 3 reads a stream, 0 and 1 are named asynchronous, and whatever is left, 2 as well as an
    // unknown value, is named synchronous.
    if (o.MonitorTrigger == 3)
        MonitorString += "stream read)";
    else if (o.MonitorTrigger == 0 || o.MonitorTrigger == 1)
        MonitorString += "async.)";
    else
        MonitorString += "sync.)";
    // Part may be null; MonitorString then still holds the summary.
    if (Part)
        SetCaption(Part->Label_Monitorstring, MonitorString);
    // 11: the table.
    FillAbcTable(o.Factor, o.Divisor, o.Offset);
    // The rows must list the same ID pair that the count was taken from.
    if (SubSensorMode)
        WriteIdColumn(o.SubSensorIdFirst, o.SubSensorIdLast);
    else
        WriteIdColumn(o.SensorIdFirst, o.SensorIdLast);
    // 12: nothing to save, nothing invalid.
    for (QWidget* control : std::initializer_list<QWidget*> {
             Edit_SensorIDfirst, Edit_SensorIDlast, Edit_SubSensorIDfirst, Edit_SubSensorIDlast, Edit_Triggervalue,
             Edit_x, Edit_overlap, Edit_RasterX, Edit_RasterY, Edit_Material, Edit_Ort, Edit_FA, Edit_Person,
             Table_Abgleich}) {
        // MarkValid lowers ErrorCount by one, so it is set to 1 beforehand and comes out as 0,
        // whatever the handlers left in it.
        if (IsRed(control)) {
            ErrorCount = 1;
            MarkValid(control);
        }
    }
    // Has to come this late because enable_Save may have been called further up.
    Button_Save->setEnabled(false);
    ErrorCount = 0;
    SetCaption(Label_Hind, "");
}

// The vectors take all items and at least AbcRows of them, while the table shows the first 32.
// Factors of "1.5 2" give 1.5, 2 and thirty times 1.0 in the vector, and the same as text in
// column a.
void TMonitorOptionForm::FillAbcTable(const std::string& factors, const std::string& divisors,
                                      const std::string& offsets)
{
    QPalette palette = Table_Abgleich->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Table_Abgleich->setPalette(palette);
    // Ties one text to its vector and its default. It holds references to the arguments and
    // members, so it is of use only within this call.
    struct Column {
        const std::string& text;
        CDblVec& vector;
        const char* missing;
        double missingValue;
    };
    Column columns[] = {{factors, Factors, "1", 1.0}, {divisors, Divisors, "1", 1.0}, {offsets, Offsets, "0", 0.0}};
    for (int c = 0; c < 3; ++c) {
        TStringList split;
        SplitString(columns[c].text, ' ', split);
        // A coefficient is never empty: an empty item is a second blank
        // between two (as older saves wrote a cell typed with a blank), and
        // would move every later coefficient one row down.
        TStringList items;
        for (int i = 0; i < split.Count(); ++i)
            if (!split[i].empty())
                items.Add(split[i]);
        CDblVec& vector = columns[c].vector;
        vector = CDblVec();
        const int count = std::max(items.Count(), static_cast<int>(AbcRows));
        for (int i = 0; i < count; ++i) {
            const bool given = i < items.Count();
            const std::string text = given ? items[i] : columns[c].missing;
            double value = columns[c].missingValue;
            // An item that is no number counts as 0.0 in the vector but is shown as it was
            // written. An absent item takes the default of its column instead.
            if (given && !TryStrToFloatAnySep(text, value))
                value = 0.0;
            vector.Add(value);
            if (i < AbcRows)
                SetCell(Table_Abgleich, c + 1, i + 1, text);
        }
    }
}
