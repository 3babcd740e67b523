/*
 * One dialog serves two tasks, each with its own set of controls: filing a field with its
 * properties in a project file, and asking for the additional texts of a table row. FillSaveDialog
 * or ShowLineInputs chooses the face and sets the state; the button handlers then check the
 * inputs, hand over the values and end through Finish, which leaves the outcome in LastResult.
 * Refused input leaves the dialog open for a correction. Field, Table and LinePatcher are borrowed
 * pointers, so LetGo has to be called before those objects go away.
 */
#include "recording/MonitorControlForm.h"

#include "app/Optionen.h"
#include "modules/TextLookup.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "modules/FolderHelpers.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "views/MessfeldTable.h"
#include "views/TablePatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

TMonitorControlForm* MonitorControlForm = nullptr;

namespace {
constexpr int kControlCaptionTextId = 5310;
constexpr int kControlFolderTextId = 5300;
constexpr int kControlNotSavedTextId = 6212;
// Stands in an input whose value is missing. ProjectPath and CB_ProjectChange compare against it,
// so it is never accepted as a project name.
constexpr const char* kControlUnknown = "??";
constexpr int kControlFileVersion = 322;
constexpr char kLineItemSeparator = ';';

// The colour doubles as the mark of a check: red for refused input, black for accepted. Three
// palette roles are set because different widget kinds draw their text with different ones.
void ControlFontColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// With a textId of 0 no caption is set here.
QLabel* ControlLabel(QWidget* parent, const char* name, int textId, int left, int top, int width = 120)
{
    auto* label = NewControl<QLabel>(parent, name, textId, left, top, width, 16);
    if (textId)
        SetCaption(label, GetText(textId));
    return label;
}

// A header text of a field: no '|' (the field separator) and no '#' (the
// list separator).
bool ControlHeaderTextOk(const std::string& text)
{
    return text.find('|') == std::string::npos && text.find('#') == std::string::npos;
}

// A copy of the field through its own project-file text, so that the copy
// the project file keeps is whole and the caller's field stays the caller's.
std::unique_ptr<CMessfeld> ControlFieldCopy(CMessfeld& field)
{
    // Versions below 300 are written in the current format instead: a field of version 250 goes
    // through text of version 322, one of version 310 stays at 310. The copy then gets the same
    // number, so that its Version agrees with the text it was read from.
    auto copy = field.CopyThroughText(field.Version >= 300 ? field.Version : kControlFileVersion);
    copy->Version = field.Version >= 300 ? field.Version : kControlFileVersion;
    return copy;
}
} // namespace

TMonitorControlForm::TMonitorControlForm(QWidget* owner) : TFormDialog(owner)
{
    setObjectName("MonitorControlForm");
    // CustomizeWindowHint with only a title hint gives a title bar without a close button, so the
    // dialog is left through its own buttons or the Escape key, see reject.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetTag(this, kControlCaptionTextId);
    SetCaption(this, GetText(kControlCaptionTextId));
    setFixedSize(420, 470);

    GB_MF_Props = NewControl<QGroupBox>(this, "GB_MF_Props", 5308, 8, 8, 404, 250);
    QFont bold = GB_MF_Props->font();
    bold.setBold(true);
    GB_MF_Props->setFont(bold);
    // One row of controls per measured condition. The slots are addresses of the form's own
    // pointer members, which lets the loop below create the controls and store them in one go.
    struct Condition {
        const char* label;
        int textId;
        const char* edit;
        const char* box;
        QLineEdit** editSlot;
        QCheckBox** boxSlot;
    };
    const Condition conditions[] = {
        {"Label8", 5007, "Edit_temperatur", "CheckBox_temperatur_nicht_gemessen", &Edit_temperatur,
         &CheckBox_temperatur_nicht_gemessen},
        {"Label21", 5022, "Edit_oftemperatur", "CheckBox_oberflaechentemperatur_nicht_gemessen", &Edit_oftemperatur,
         &CheckBox_oberflaechentemperatur_nicht_gemessen},
        {"Label9", 5008, "Edit_luftfeuchte", "CheckBox_luftfeuchte_nicht_gemessen", &Edit_luftfeuchte,
         &CheckBox_luftfeuchte_nicht_gemessen},
    };
    // The rows follow each other in steps of 26: the conditions at 20, 46 and 72, then 98 to 202
    // for the five inputs after them. The last one ends at 223, inside the group's height of 250;
    // a further row would need a taller group.
    int top = 20;
    for (const Condition& c : conditions) {
        ControlLabel(GB_MF_Props, c.label, c.textId, 8, top + 3);
        *c.editSlot = NewControl<QLineEdit>(GB_MF_Props, c.edit, 0, 140, top, 80, 21);
        *c.boxSlot = NewControl<QCheckBox>(GB_MF_Props, c.box, 5019, 230, top, 160, 21);
        // The box is ticked before its handler is connected, so building the form triggers
        // nothing; FillSaveDialog brings the edit into line.
        SetCaption(*c.boxSlot, GetText(5019));
        (*c.boxSlot)->setChecked(true);
        QLineEdit* edit = *c.editSlot;
        QCheckBox* box = *c.boxSlot;
        // Ticking the box replaces a typed value with the marker. Unticking leaves the marker
        // standing for the user to overwrite. The box's own enabled state counts too, so an edit
        // is not opened while archiving is off.
        QObject::connect(box, &QCheckBox::toggled, this, [edit, box] {
            edit->setEnabled(!box->isChecked() && box->isEnabled());
            if (box->isChecked())
                SetText(edit, kControlUnknown);
        });
        top += 26;
    }
    ControlLabel(GB_MF_Props, "Label1", 5003, 8, top + 3);
    Edit_ort = NewControl<QLineEdit>(GB_MF_Props, "Edit_ort", 0, 140, top, 250, 21);
    top += 26;
    ControlLabel(GB_MF_Props, "Label2", 5004, 8, top + 3);
    DatePicker = NewControl<QDateEdit>(GB_MF_Props, "DatePicker", 0, 140, top, 130, 21);
    DatePicker->setDisplayFormat("dddd, d. MMMM yyyy");
    TimePicker = NewControl<QTimeEdit>(GB_MF_Props, "TimePicker", 0, 280, top, 110, 21);
    top += 26;
    ControlLabel(GB_MF_Props, "Label3", 5005, 8, top + 3);
    Edit_firma = NewControl<QLineEdit>(GB_MF_Props, "Edit_firma", 0, 140, top, 250, 21);
    top += 26;
    ControlLabel(GB_MF_Props, "Label4", 5006, 8, top + 3);
    Edit_bearbeiter = NewControl<QLineEdit>(GB_MF_Props, "Edit_bearbeiter", 0, 140, top, 250, 21);
    top += 26;
    ControlLabel(GB_MF_Props, "Name", 5001, 8, top + 3);
    Edit_name = NewControl<QLineEdit>(GB_MF_Props, "Edit_name", 0, 140, top, 250, 21);

    GB_Prj_Choose = NewControl<QGroupBox>(this, "GB_Prj_Choose", 5305, 8, 264, 404, 90);
    GB_Prj_Choose->setFont(bold);
    ControlLabel(GB_Prj_Choose, "Label5", 5306, 8, 23);
    CB_Project = NewControl<QComboBox>(GB_Prj_Choose, "CB_Project", 0, 140, 20, 250, 21);
    // A name typed and confirmed with Enter stays a typed name (a new
    // project), never an entry of the list of linked ones.
    MakeTypedEntry(CB_Project);
    ControlLabel(GB_Prj_Choose, "Ablageort", 5307, 8, 53);
    Edit_Ablageort = NewControl<QLineEdit>(GB_Prj_Choose, "Edit_Ablageort", 0, 140, 50, 220, 21);
    Button_choose_Folder = NewControl<QPushButton>(GB_Prj_Choose, "Button_choose_Folder", 0, 364, 50, 26, 21);
    SetCaption(Button_choose_Folder, "...");
    // One choice can raise both this signal and the next. That does no harm, because
    // CB_ProjectChange works everything out from the current state and a second run gives the same
    // result.
    QObject::connect(CB_Project, &QComboBox::currentTextChanged, this, [this] { CB_ProjectChange(); });
    // Projects of one name in two folders: choosing the other one changes
    // the item, not the text.
    QObject::connect(CB_Project, &QComboBox::currentIndexChanged, this, [this] { CB_ProjectChange(); });
    QObject::connect(Button_choose_Folder, &QPushButton::clicked, this, [this] { Button_choose_FolderClick(); });

    GB_Save_MF = NewControl<QWidget>(this, "GB_Save_MF", 0, 8, 420, 404, 40);
    Button_clear_only = NewControl<QPushButton>(GB_Save_MF, "Button_clear_only", 5301, 0, 8, 95, 25);
    Button_save_only = NewControl<QPushButton>(GB_Save_MF, "Button_save_only", 5302, 100, 8, 95, 25);
    Button_saveandclear = NewControl<QPushButton>(GB_Save_MF, "Button_saveandclear", 5303, 200, 8, 110, 25);
    Button_abort = NewControl<QPushButton>(GB_Save_MF, "Button_abort", 5304, 315, 8, 89, 25);
    QObject::connect(Button_clear_only, &QPushButton::clicked, this, [this] { Button_clear_onlyClick(); });
    QObject::connect(Button_save_only, &QPushButton::clicked, this, [this] { Button_save_onlyClick(); });
    QObject::connect(Button_saveandclear, &QPushButton::clicked, this, [this] { Button_saveandclearClick(); });
    QObject::connect(Button_abort, &QPushButton::clicked, this, [this] { Finish(ResultAborted); });

    // These two groups lie on the same area as the save controls above, so just one set may be
    // visible at a time; ShowSaveFace switches between them.
    GB_MF_Line_Inputs = NewControl<QGroupBox>(this, "GB_MF_Line_Inputs", 5312, 8, 8, 404, 400);
    GB_MF_Line_Inputs->setFont(bold);
    GB_Save_Line_Inputs = NewControl<QWidget>(this, "GB_Save_Line_Inputs", 0, 8, 420, 404, 40);
    Button_AceptInput = NewControl<QPushButton>(GB_Save_Line_Inputs, "Button_AceptInput", 5311, 100, 8, 95, 25);
    Button2 = NewControl<QPushButton>(GB_Save_Line_Inputs, "Button2", 5304, 200, 8, 95, 25);
    QObject::connect(Button_AceptInput, &QPushButton::clicked, this, [this] { Button_AceptInputClick(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Finish(ResultAborted); });
    // The text ids handed to NewControl are read back as tags, which keeps each id in one place.
    for (QPushButton* button : {Button_clear_only, Button_save_only, Button_saveandclear, Button_abort,
                                Button_AceptInput, Button2})
        SetCaption(button, GetText(GetTag(button)));
    for (QGroupBox* box : {GB_MF_Props, GB_Prj_Choose, GB_MF_Line_Inputs})
        box->setTitle(DisplayText(GetText(GetTag(box))));

    // Begins on the save face with no field or table attached. A later call of FillSaveDialog or
    // ShowLineInputs sets the state for the actual task.
    if (Optionen)
        FillSaveDialog(Optionen->EnableArchiv != 0, nullptr, nullptr, 0, nullptr);
}

// The global pointer is cleared only if it refers to this instance, so destroying another instance
// leaves it intact.
TMonitorControlForm::~TMonitorControlForm()
{
    if (MonitorControlForm == this)
        MonitorControlForm = nullptr;
}

// The order is fixed: room temperature, surface temperature, humidity. ReadBackFieldProperties
// assigns its values by these positions, so a change here must be made there as well.
std::array<std::pair<QLineEdit*, QCheckBox*>, 3> TMonitorControlForm::ConditionInputs() const
{
    return {{{Edit_temperatur, CheckBox_temperatur_nicht_gemessen},
             {Edit_oftemperatur, CheckBox_oberflaechentemperatur_nicht_gemessen},
             {Edit_luftfeuchte, CheckBox_luftfeuchte_nicht_gemessen}}};
}

// A result of 0 is just noted and leaves the dialog open; other values close it. LastResult is set
// first, so it can still be read after the dialog has closed.
void TMonitorControlForm::Finish(int result)
{
    LastResult = result;
    if (result != 0)
        done(result);
}

// Escape takes the way of the visible face's abort button, so both end with the same result. If
// that button is hidden or disabled, nothing happens and the dialog stays open.
void TMonitorControlForm::reject()
{
    QPushButton* abort = GB_Save_MF->isVisibleTo(this) ? Button_abort : Button2;
    if (abort->isVisibleTo(this) && abort->isEnabled())
        abort->click();
}

void TMonitorControlForm::ShowSaveFace(bool on)
{
    GB_MF_Props->setVisible(on);
    GB_Prj_Choose->setVisible(on);
    GB_Save_MF->setVisible(on);
    GB_MF_Line_Inputs->setVisible(!on);
    GB_Save_Line_Inputs->setVisible(!on);
}

// Prepares the save face and may be called repeatedly. Place, company and person are taken anew
// from the settings and date and time from the clock, while the condition inputs, the name, a
// typed project and a non-empty folder survive from the previous use. With archiving off the
// property inputs are disabled. A null projectPaths means the list in the settings.
void TMonitorControlForm::FillSaveDialog(bool archiving, CMessfeld* field, CMessfeldTable* table, uint32_t headId,
                                         const TStringList* projectPaths)
{
    ShowSaveFace(true);
    Table = table;
    Field = field;
    HeadId = headId;
    LinePatcher = nullptr;
    LastResult = 0;
    const auto conditions = ConditionInputs();
    // The toggled handler runs only when a box changes, so the state is applied directly here for
    // boxes that keep theirs.
    for (const auto& [edit, box] : conditions) {
        box->setEnabled(archiving);
        edit->setEnabled(archiving && !box->isChecked());
        if (box->isChecked())
            SetText(edit, kControlUnknown);
    }
    for (QWidget* input : std::initializer_list<QWidget*> {Edit_ort, DatePicker, TimePicker, Edit_firma,
                                                           Edit_bearbeiter, Edit_name, Edit_Ablageort})
        input->setEnabled(archiving);
    if (Optionen) {
        SetText(Edit_ort, Optionen->ArchivLocation);
        SetText(Edit_firma, Optionen->ArchivFirma);
        SetText(Edit_bearbeiter, Optionen->ArchivPerson);
    }
    int year, month, day, hour, minute, second, ms;
    // Date and time come from a single reading of the clock; two readings could fall on either
    // side of midnight and be a day apart.
    const TDateTime now = Now();
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, ms);
    DatePicker->setDate(QDate(year, month, day));
    TimePicker->setTime(QTime(hour, minute, second));

    // These lists run in parallel with the items of CB_Project: index i means the same project in
    // all three. An entry skipped in one must therefore be skipped in the others, as happens below
    // for files that no longer exist.
    ProjectNames.Clear();
    ProjectFolders.Clear();
    const TStringList* paths = projectPaths ? projectPaths : (Optionen ? &Optionen->ProjectFileList : nullptr);
    if (paths) {
        for (int i = 0; i < paths->Count(); ++i) {
            const std::string& path = (*paths)[i];
            if (!FileExists(path) || ExtractFileName(path).empty())
                continue;
            ProjectNames.Add(ExtractFileName(path));
            ProjectFolders.Add(AddTrailingBackslash(ExtractFilePath(path)));
        }
    }
    // Refilling the list would lose what the user typed, so the text is kept and put back. The
    // chosen index is not kept: afterwards the text alone decides, and among equal names
    // ChosenProject finds the first.
    const std::string typed = GetText(CB_Project);
    {
        // CB_ProjectChange must not react to the half-filled list; it is called once at the end,
        // when list, text and folder are complete.
        const QSignalBlocker quiet(CB_Project);
        SetItems(CB_Project, ProjectNames);
        CB_Project->setCurrentIndex(-1);
        SetText(CB_Project, typed);
    }
    // With no project given yet, the field's name is proposed as the name of a new one.
    if (GetText(CB_Project).empty())
        SetText(CB_Project, GetText(Edit_name));
    if (GetText(Edit_Ablageort).empty() && Optionen)
        SetText(Edit_Ablageort, Optionen->ProjectPath);
    CB_ProjectChange();
}

// Drops the references to a field or table that is about to go away. The field is only compared by
// address, but the table is read for its Layout, so it must still exist during this call.
void TMonitorControlForm::LetGo(const CMessfeld* field, const CMessfeldTable* table)
{
    if (field && Field == field)
        Field = nullptr;
    if (table && Table == table)
        Table = nullptr;
    if (table && table->Layout && LinePatcher == table->Layout.get())
        LinePatcher = nullptr;
}

// A listed project brings its own folder, which is shown and locked. A name that is not in the
// list frees the folder for input; the state of Edit_name tells here whether archiving is on.
void TMonitorControlForm::CB_ProjectChange()
{
    const std::string text = GetText(CB_Project);
    if (!text.empty() && text != kControlUnknown)
        ControlFontColour(CB_Project, Qt::black);
    const int index = ChosenProject();
    Button_choose_Folder->setEnabled(index < 0);
    Edit_Ablageort->setEnabled(index < 0 && GB_Prj_Choose->isEnabled() && Edit_name->isEnabled());
    if (index >= 0 && index < ProjectFolders.Count())
        SetText(Edit_Ablageort, ProjectFolders[index]);
}

void TMonitorControlForm::Button_choose_FolderClick()
{
    FolderRequest request;
    request.Caption = GetText(kControlFolderTextId);
    request.InitialDir = GetText(Edit_Ablageort);
    std::string folder;
    // After a cancelled choice the previous folder and its colour stay.
    if (!BrowseForFolder(request, folder))
        return;
    SetText(Edit_Ablageort, folder);
    ControlFontColour(Edit_Ablageort, Qt::black);
}

// Returns false if an input was refused. Without a Field it only reports whether the inputs are
// acceptable and stores nothing.
bool TMonitorControlForm::ReadBackFieldProperties()
{
    // Every input is checked before anything is copied: a refused save
    // changes neither the field nor the settings.
    bool ok = true;
    double values[3] = {MF_NO_VALUE, MF_NO_VALUE, MF_NO_VALUE};
    const auto conditions = ConditionInputs();
    // The loop goes on after a bad value, so all wrong inputs turn red in one pass. A ticked box
    // skips the check and leaves MF_NO_VALUE as the value for "not measured".
    for (int i = 0; i < 3; ++i) {
        const auto& [edit, box] = conditions[static_cast<size_t>(i)];
        if (box->isChecked())
            continue;
        if (TryStrToFloatAnySep(GetText(edit), values[i])) {
            ControlFontColour(edit, Qt::black);
        } else {
            ControlFontColour(edit, Qt::red);
            ok = false;
        }
    }
    for (QLineEdit* edit : {Edit_ort, Edit_firma, Edit_bearbeiter, Edit_name}) {
        const bool fits = ControlHeaderTextOk(GetText(edit));
        ControlFontColour(edit, fits ? Qt::black : Qt::red);
        ok = ok && fits;
    }
    if (!ok || !Field)
        return ok;
    // The texts are kept in the project file and the settings as 1252 text:
    // characters it lacks are refused, naming them, before anything is copied.
    std::string location, company, editor, name;
    if (!TakeTexts({{Edit_ort, &location}, {Edit_firma, &company}, {Edit_bearbeiter, &editor}, {Edit_name, &name}}))
        return false;
    Field->SensorHeadId = HeadId;
    Field->RoomTemperature = values[0];
    Field->SurfaceTemperature = values[1];
    Field->AirHumidity = values[2];
    Field->Location = location;
    Field->Company = company;
    Field->Editor = editor;
    const QDate date = DatePicker->date();
    const QTime time = TimePicker->time();
    Field->Date = EncodeDate(date.year(), date.month(), date.day())
                  + EncodeTime(time.hour(), time.minute(), time.second(), 0);
    Field->Name = name;
    if (Optionen) {
        // The texts just saved become the defaults that the next FillSaveDialog offers.
        Optionen->ArchivLocation = Field->Location;
        Optionen->ArchivFirma = Field->Company;
        Optionen->ArchivPerson = Field->Editor;
        Optionen->Save(false);
    }
    return true;
}

// Returns -1 if the text matches no item. With "a.qel", "b.qel" and a second "a.qel" listed,
// choosing the last gives 2, while typing "a.qel" with no item selected gives 0.
int TMonitorControlForm::ChosenProject() const
{
    // The item the user chose, also where another item has the same name;
    // a typed name that matches an item takes the first of that name.
    const int current = CB_Project->currentIndex();
    if (current >= 0 && CB_Project->itemText(current) == CB_Project->currentText())
        return current;
    return CB_Project->findText(CB_Project->currentText(), Qt::MatchExactly);
}

// Builds the full path of the target project; on false the input at fault is marked red and path
// must not be used. For a listed project the folder input already holds its folder, put there by
// CB_ProjectChange, so the checks below concern typed names only.
bool TMonitorControlForm::ProjectPath(std::string& path)
{
    const std::string name = GetText(CB_Project);
    const std::string folder = GetText(Edit_Ablageort);
    if (ChosenProject() >= 0) {
        path = AddTrailingBackslash(folder) + name;
        return true;
    }
    if (folder.empty() || !DirectoryExists(folder)) {
        if (folder.empty())
            SetText(Edit_Ablageort, kControlUnknown);
        ControlFontColour(Edit_Ablageort, Qt::red);
        return false;
    }
    if (name.empty() || name == kControlUnknown) {
        SetText(CB_Project, kControlUnknown);
        ControlFontColour(CB_Project, Qt::red);
        return false;
    }
    ControlFontColour(CB_Project, Qt::black);
    path = AddTrailingBackslash(folder) + name;
    // An existing file is taken under the name as typed, whatever its extension. Otherwise ".qel"
    // is added if missing: "Halle" becomes "Halle.qel" and "Halle.v2" becomes "Halle.v2.qel",
    // while "Halle.QEL" stays.
    if (!FileExists(path)) {
        std::string extension = ExtractFileExt(path);
        // The parameter is unsigned because tolower is undefined for negative values, which
        // characters such as umlauts can have as plain char.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".qel") {
            path += ".qel";
            // Without the blocker, a listed project that happens to have the completed name would
            // make CB_ProjectChange replace the folder input after the path has been built.
            const QSignalBlocker quiet(CB_Project);
            SetText(CB_Project, name + ".qel");
        }
    }
    return true;
}

void TMonitorControlForm::Button_save_onlyClick()
{
    // Each early return below leaves this 0 in place, which is how Button_saveandclearClick
    // recognises a save that did not happen.
    LastResult = 0;
    // Header cells the ruler write-back cannot take (a date typed as a
    // word) refuse the save before anything is written: the field, the
    // settings and the project stay as they were, the table keeps the
    // cells for a correction.
    // The table's message says which cell holds what it cannot take.
    if (Table && Field && !Table->RulersStorable()) {
        ShowError(Table->StoreError);
        return;
    }
    if (!ReadBackFieldProperties())
        return;
    // Takes back the red of an earlier attempt; ProjectPath sets it again if the folder is still
    // wrong.
    ControlFontColour(Edit_Ablageort, Qt::black);
    // The recording and the table's edits keep the values in the field;
    // only the header cells (dates and times as typed) are read here.
    if (Table && Field)
        Table->StoreRulersToField();
    // Must be asked before ProjectPath: that call may add ".qel" to the typed name, and the longer
    // name could then match a listed project of another folder.
    const bool typed = ChosenProject() < 0;
    std::string path;
    if (!ProjectPath(path))
        return;
    if (Field) {
        // The project file gets a copy: the caller's field stays the caller's
        // (it may go on recording into it), and nothing is freed twice.
        bool added = false;
        std::string reason;
        // A project that cannot be made or read says why, in the
        // interface's language.
        int error = 0;
        if (std::unique_ptr<CQelDatei> project = CQelDatei::Open(path, error, &reason, CQelDatei::UnreadReport::Keep)) {
            std::unique_ptr<CMessfeld> copy = ControlFieldCopy(*Field);
            // Clears an older system error code, so that one found after AddField does not stem
            // from an earlier call.
            SetLastOSError(0);
            if (project->AddField(copy.get())) {
                // AddField has taken over the copy, so the pointer gives it up without freeing it.
                // After a refusal the copy still belongs here and is freed at the end of the
                // block.
                copy.release();
                added = true;
            } else {
                reason = project->RefusalReason();
            }
        }
        if (!added) {
            // Nothing was written: the dialog stays open and the field stays.
            ShowMessage(GetText(kControlNotSavedTextId) + path + (reason.empty() ? "" : "\r\n\r\n" + reason));
            return;
        }
    }
    // A newly named project joins the list once, with its full path, and can be chosen from it
    // next time.
    if (typed && Optionen && Optionen->ProjectFileList.IndexOf(path) < 0) {
        Optionen->ProjectFileList.Add(path);
        Optionen->Save(false);
    }
    Finish(ResultSaved);
}

// Saving comes first, and clearing follows only if it succeeded. Both steps call Finish with their
// own result; the last call replaces these, so LastResult ends as ResultSavedAndCleared.
// ResultSaved must not be 0, or a successful save would look like a refused one.
void TMonitorControlForm::Button_saveandclearClick()
{
    Button_save_onlyClick();
    if (LastResult == 0)
        return;
    Button_clear_onlyClick();
    Finish(ResultSavedAndCleared);
}

// Only the dialog's own references are dropped. The field and the table are not touched here; the
// result tells the caller that clearing was chosen.
void TMonitorControlForm::Button_clear_onlyClick()
{
    Field = nullptr;
    Table = nullptr;
    Finish(ResultCleared);
}

// Removes the inputs of the previous use together with the texts taken from them, so that an
// aborted dialog leaves no texts of an earlier row behind.
void TMonitorControlForm::ClearLineInputs()
{
    // The newest first, the controls before their labels.
    while (!InputControls.empty())
        InputControls.pop_back();
    while (!InputLabels.empty())
        InputLabels.pop_back();
    LineInputTexts.clear();
}

// Builds one input for each of the last ShownCount records that has a rule, starting with the
// highest record: of 10 records with 3 shown, 9, 8 and 7 are visited. The field parameter is not
// used. A null layout leaves the face without inputs.
void TMonitorControlForm::ShowLineInputs(CMessfeld*, CTablePatcher* layout)
{
    ShowSaveFace(false);
    LinePatcher = nullptr; // no change handler while the inputs are built
    LastResult = 0;
    ClearLineInputs();
    if (!layout)
        return;
    const int records = static_cast<int>(layout->ColumnIndex.size());
    // Limiting the count to the existing records keeps k from falling below 0.
    const int shown = std::min(layout->ShownCount, records);
    const int width = GB_MF_Line_Inputs->width() - 20;
    int row = 0;
    for (int k = records - 1; k >= records - shown; --k) {
        // Such a record leaves an empty row on the face and gets no entry in InputControls.
        if (layout->ColumnIndex[static_cast<size_t>(k)] < 1) {
            ++row;
            continue;
        }
        // ConstraintRules may be shorter than ColumnIndex; a record beyond its end gets a default
        // rule instead of a read past the vector.
        const CTableConstraint rule = k < static_cast<int>(layout->ConstraintRules.size())
                                          ? layout->ConstraintRules[static_cast<size_t>(k)]
                                          : CTableConstraint {};
        QWidget* input = nullptr;
        // A range takes precedence: a rule that has both a range and choices gets the edit.
        if (rule.HasRange) {
            auto* edit = NewControl<QLineEdit>(GB_MF_Line_Inputs, "LineInputEdit", 0);
            edit->setFrame(false);
            // The default is set before the signals are connected, so it is not treated as user
            // input.
            SetText(edit, layout->Default(k));
            QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] { LineInputChange(edit); });
            QObject::connect(edit, &QLineEdit::editingFinished, this, [this, edit] { LineInputFinished(edit); });
            edit->installEventFilter(this);
            input = edit;
        } else if (!rule.Choices.empty()) {
            auto* box = NewControl<QComboBox>(GB_MF_Line_Inputs, "LineInputChoice", 0);
            MakeTypedEntry(box);
            for (const std::string& choice : rule.Choices)
                AddItem(box, choice);
            box->setCurrentIndex(-1);
            SetText(box, layout->Default(k));
            // A choice from the list moves on; typing into the box does not.
            QObject::connect(box, &QComboBox::activated, this, [this, box] { LineInputChange(box); });
            input = box;
        } else {
            // The null entry keeps the record's place, so its text in LineInputTexts is empty and
            // the later ones do not move up. The row is not advanced, so no gap shows on the face.
            InputControls.push_back(nullptr);
            continue;
        }
        // The record number travels with the control; LineInputRule uses it to find the matching
        // rule.
        SetTag(input, k);
        const int height = input->sizeHint().height();
        // Each row holds the label and, 20 below its top, the input. With a height of 21 the rows
        // are 51 apart: label and input stand at 20 and 40 in the first row, at 71 and 91 in the
        // second.
        input->setGeometry(10, (height + 30) * row + 40, width, height);
        // Children added to a parent that is already visible stay hidden until they are shown
        // explicitly.
        input->show();
        InputControls.push_back(std::unique_ptr<QWidget>(input));
        auto* label = NewControl<QLabel>(GB_MF_Line_Inputs, "LineInputLabel", 0);
        SetCaption(label, layout->Title(k) + " " + layout->Constraint(k));
        label->setGeometry(10, (height + 30) * row + 20, width, 16);
        label->show();
        InputLabels.push_back(std::unique_ptr<QLabel>(label));
        ++row;
    }
    // Set last: from here on the change handlers find the rules and act on user input.
    LinePatcher = layout;
}

// Focus goes to the first input once the dialog appears. The first entry can be null, when its
// record has no rule; the focus is then left as it is.
void TMonitorControlForm::showEvent(QShowEvent* event)
{
    TFormDialog::showEvent(event);
    if (GB_MF_Line_Inputs->isVisibleTo(this) && !InputControls.empty() && InputControls.front())
        InputControls.front()->setFocus();
}

// Return and Enter move on to the next input. Reporting the key as handled keeps it from the
// dialog, where it would press the default button. The edit does not see the key either; its
// editingFinished, and with it the range check, comes from losing the focus.
bool TMonitorControlForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && LineInputKeyDown(static_cast<QWidget*>(watched), 13))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Null entries are passed over, and after the last input the accept button gets the focus, so
// repeated Enter leads through the whole face. A widget that is not in the list changes nothing.
void TMonitorControlForm::MoveFocusAfter(QWidget* input)
{
    auto it = std::find(InputControls.begin(), InputControls.end(), input);
    if (it == InputControls.end())
        return;
    for (++it; it != InputControls.end(); ++it) {
        if (*it) {
            (*it)->setFocus();
            return;
        }
    }
    Button_AceptInput->setFocus();
}

// Returns null without a layout, for an edit on the hidden face and for a tag outside the rules.
// The pointer leads into the layout's own vector, so it should be used at once and not kept.
const CTableConstraint* TMonitorControlForm::LineInputRule(QLineEdit* edit) const
{
    if (!LinePatcher || !edit || !edit->isVisibleTo(this))
        return nullptr;
    const int record = GetTag(edit);
    if (record < 0 || record >= static_cast<int>(LinePatcher->ConstraintRules.size()))
        return nullptr;
    return &LinePatcher->ConstraintRules[static_cast<size_t>(record)];
}

namespace {
// The marker texts a line input keeps as typed.
bool IsLineInputMarker(const std::string& text)
{
    // An empty text counts as a marker too, so an input may be left blank without being coloured
    // or corrected.
    return text == "?/?" || text.empty() || text == "?/!";
}
} // namespace

// Edits are only coloured here; a choice from a list is complete at once and moves the focus on.
void TMonitorControlForm::LineInputChange(QWidget* input)
{
    if (!LinePatcher || !input)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        // Each keystroke only shows whether the text reads as a number: "2"
        // on the way to "25" is no input of its own, so the range waits for
        // the finished input.
        if (!LineInputRule(edit))
            return;
        const std::string text = GetText(edit);
        if (IsLineInputMarker(text))
            return;
        double value = 0;
        ControlFontColour(edit, TryStrToFloatAnySep(text, value) ? Qt::black : Qt::red);
        return;
    }
    if (qobject_cast<QComboBox*>(input))
        MoveFocusAfter(input);
}

// Brings a finished number into the allowed range. With limits 5 and 40, "2" becomes "5" and "55"
// becomes "40", while "25" stays exactly as typed. Markers and texts that are not numbers are left
// alone.
void TMonitorControlForm::LineInputFinished(QLineEdit* edit)
{
    const CTableConstraint* rule = LineInputRule(edit);
    if (!rule || !rule->HasRange)
        return;
    const std::string text = GetText(edit);
    double value = 0;
    if (IsLineInputMarker(text) || !TryStrToFloatAnySep(text, value))
        return;
    if (value < rule->Low)
        SetText(edit, FormatFloat("0.###", rule->Low));
    else if (value > rule->High)
        SetText(edit, FormatFloat("0.###", rule->High));
}

// Key 13 is the carriage return that eventFilter passes for both Return and Enter. True means the
// key is used up.
bool TMonitorControlForm::LineInputKeyDown(QWidget* input, int key)
{
    if (key != 13)
        return false;
    MoveFocusAfter(input);
    return true;
}

// For example, the inputs "a;b" and "c" would be kept as "a;b;c;" and read back as three items
// instead of two.
bool TMonitorControlForm::LineInputSeparatorFree(QWidget* input)
{
    // The row keeps its texts as one text, item after item, each ended by
    // ';': a ';' in an input would split it and move every later item into
    // the next one's place. The input keeps what was typed for a correction.
    if (GetText(input).find(kLineItemSeparator) == std::string::npos)
        return true;
    // The literal is split after \xFC because the following "be" would otherwise be read as
    // further hex digits of the escape.
    ShowMessage(InterfaceText("Die Eingabe wurde nicht \xFC" "bernommen: das Zeichen \";\" trennt die Texte einer Zeile "
                              "und kann in einer Zusatzeingabe nicht stehen.",
                              "The input was not taken: the character \";\" separates the texts of a row and cannot "
                              "stand in an additional input."));
    input->setFocus(Qt::OtherFocusReason);
    return false;
}

// Range correction comes before the texts are read, so the limits and not the typed outliers are
// taken over.
void TMonitorControlForm::Button_AceptInputClick()
{
    // Accept finishes every input, also one the focus never left.
    for (QWidget* input : InputControls)
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            LineInputFinished(edit);
    // The texts go into the field as 1252 text: characters it lacks are
    // refused, naming them, and the input keeps what was typed.
    std::vector<std::string> texts(InputControls.size());
    // Texts are gathered in a local list first: one refused input ends the call with
    // LineInputTexts unchanged. Null entries leave an empty text, so position n means the same
    // record in both lists, counted from the highest shown record down.
    for (size_t n = 0; n < InputControls.size(); ++n)
        if (InputControls[n] && (!TakeText(InputControls[n], texts[n]) || !LineInputSeparatorFree(InputControls[n])))
            return;
    LineInputTexts = std::move(texts);
    // The accept button shares this result code with save and clear; on this face it means that
    // LineInputTexts holds the accepted texts.
    Finish(ResultSavedAndCleared);
}
