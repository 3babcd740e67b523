/*
 * Builds the dialog for folders, serial port, language file and calibration data, and moves its
 * values between the controls and the global settings object. LoadOptions fills the controls from
 * the settings; Button_SaveClick checks the typed values, writes them back, hands the port values
 * to Host and loads again. The enabled state of Button_Save doubles as the mark for unsaved
 * changes, so LoadOptions clears it last and the cancel path reads it to decide whether to ask.
 * PromptActive is the state shared with the cancel question: hiding the form resets it, which ends
 * the waiting loop.
 */
#include "app/GeneralOptionForm.h"

#include "app/FirstRun.h"
#include "app/Optionen.h"
#include "modules/CControlBoxForm.h"
#include "modules/LineTiming.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TGeneralOptionForm* GeneralOptionForm = nullptr;

namespace {

// The item a stored index selects; an index outside the list selects the
// first item, so that a connection never reads a box without selection.
int ValidIndex(const QComboBox* box, int index)
{
    // With four items, 3 stays 3, while 4 or -1 becomes 0.
    return index >= 0 && index < box->count() ? index : 0;
}

std::string SelectedText(const QComboBox* box)
{
    return ItemText(box, box->currentIndex());
}

std::string Text(int id)
{
    // Without a settings object the texts are empty, so the callers need no test of their own.
    return Optionen ? Optionen->GetText(id) : std::string();
}

} // namespace

TGeneralOptionForm::TGeneralOptionForm(QWidget* owner)
    : TFormDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("GeneralOptionForm");
    setFont(MakeFont("MS Sans Serif", -11));
    SetTag(this, 1412);
    // The buttons that resizeEvent moves do not exist yet. Qt holds back the resize event of a
    // hidden widget until it is shown, and by then the constructor has made them.
    resize(ClientWidth, ClientHeight);

    Label1 = NewControl<QLabel>(this, "Label1", 1031, 8, 8, 393, 13);
    Edit_projectpath = NewControl<QLineEdit>(this, "Edit_projectpath", 0, 8, 24, 393, 21);
    Button_Change_projectpath = NewControl<QPushButton>(this, "Button_Change_projectpath", 1032, 408, 24, 97, 21);
    Label2 = NewControl<QLabel>(this, "Label2", 1035, 8, 56, 393, 13);
    Edit_exportpath = NewControl<QLineEdit>(this, "Edit_exportpath", 0, 8, 72, 393, 21);
    Button_exportpath = NewControl<QPushButton>(this, "Button_exportpath", 1032, 408, 72, 97, 21);
    Label_externLanguagepath = NewControl<QLabel>(this, "Label_externLanguagepath", 1036, 8, 104, 393, 13);
    Edit_externLanguage = NewControl<QLineEdit>(this, "Edit_externLanguage", 0, 8, 120, 393, 21);
    Button_ExternLanguage = NewControl<QPushButton>(this, "Button_ExternLanguage", 1032, 408, 120, 97, 21);

    Label3 = NewControl<QLabel>(this, "Label3", 1451, 8, 152, 81, 13);
    Label4 = NewControl<QLabel>(this, "Label4", 1452, 96, 152, 81, 13);
    Label5 = NewControl<QLabel>(this, "Label5", 1453, 184, 152, 105, 13);
    Label6 = NewControl<QLabel>(this, "Label6", 1454, 296, 152, 105, 13);
    Label7 = NewControl<QLabel>(this, "Label7", 1455, 408, 152, 97, 13);
    ComboBox_Port = NewControl<QComboBox>(this, "ComboBox_Port", 0, 8, 168, 81, 21);
    ComboBox_Baud = NewControl<QComboBox>(this, "ComboBox_Baud", 0, 96, 168, 81, 21);
    // Wide enough for "SW-handshake" and "HW-handshake"; the protocol
    // needs less.
    ComboBox_handshake = NewControl<QComboBox>(this, "ComboBox_handshake", 0, 184, 168, 105, 21);
    ComboBox_Protocol = NewControl<QComboBox>(this, "ComboBox_Protocol", 0, 296, 168, 105, 21);
    Edit_delay_ifnoreceive = NewControl<QLineEdit>(this, "Edit_delay_ifnoreceive", 0, 408, 168, 33, 21);
    Label8 = NewControl<QLabel>(this, "Label8", 0, 440, 170, 30, 13);
    SetCaption(Label8, "[ms]");
    CheckBox_commonitor = NewControl<QCheckBox>(this, "CheckBox_commonitor", 1212, 8, 192, 361, 17);

    Label_CalibDataPool = NewControl<QLabel>(this, "Label_CalibDataPool", 1456, 8, 224, 200, 13);
    Calibpool_TreeView = NewControl<QTreeWidget>(this, "Calibpool_TreeView", 0, 8, 240, 393, 97);
    Calibpool_TreeView->setHeaderHidden(true);
    Button_CalibClear = NewControl<QPushButton>(this, "Button_CalibClear", 1459, 408, 240, 97, 25);
    Label_Calibpool_load = NewControl<QLabel>(this, "Label_Calibpool_load", 1462, 8, 344, 150, 13);
    Button_CalibFromFile = NewControl<QPushButton>(this, "Button_CalibFromFile", 1460, 160, 340, 97, 25);
    Button_CalibFromSensor = NewControl<QPushButton>(this, "Button_CalibFromSensor", 1461, 264, 340, 97, 25);
    Label_CalibFromSensorID = NewControl<QLabel>(this, "Label_CalibFromSensorID", 1463, 368, 344, 80, 13);
    Edit_SensorID = NewControl<QLineEdit>(this, "Edit_SensorID", 0, 448, 340, 25, 21);
    SetText(Edit_SensorID, "10");

    Button_Abbort = NewControl<QPushButton>(this, "Button_Abbort", 1004, 160, ClientHeight - ButtonsFromBottom, 75, 25);
    Button_Save = NewControl<QPushButton>(this, "Button_Save", 1033, 264, ClientHeight - ButtonsFromBottom, 85, 25);
    Button_Save->setEnabled(false);
    PromptActive = false;

    // The settings keep list positions, not texts, so the order of the entries in these boxes is
    // part of what is stored: BaudIndex 2 means 19200. An entry put in the middle would shift the
    // meaning of stored settings; new ones belong at the end.
    for (int port = 1; port <= 8; ++port)
        AddItem(ComboBox_Port, "COM" + IntToStr(port), port);
    for (const char* baud : {"4800", "9600", "19200", "38400", "57600", "115200"})
        AddItem(ComboBox_Baud, baud);
    const char* handshakes[] = {"default", "SW-handshake", "HW-handshake", "RTS-toggle"};
    for (int kind = 0; kind < 4; ++kind)
        AddItem(ComboBox_handshake, handshakes[kind], kind);
    AddItem(ComboBox_Protocol, "QEL V2.0", 2);

    // Connected only after the lists are filled, because the first item added to an empty box
    // changes its index from -1 to 0 and would count as a change by the user.
    for (QComboBox* box : {ComboBox_Port, ComboBox_Baud, ComboBox_handshake, ComboBox_Protocol})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { SettingChanged(); });
    connect(Edit_delay_ifnoreceive, &QLineEdit::textChanged, this, [this] { SettingChanged(); });
    // clicked comes from the user's click and not from setChecked, so LoadOptions does not raise
    // it; textEdited below likewise ignores texts set by the program.
    connect(CheckBox_commonitor, &QCheckBox::clicked, this, [this] { SettingChanged(); });
    // A folder typed by hand is a change too; it is tested on Save.
    for (QLineEdit* edit : {Edit_projectpath, Edit_exportpath})
        connect(edit, &QLineEdit::textEdited, this, [this] { SettingChanged(); });

    connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    connect(Button_Abbort, &QPushButton::clicked, this, [this] { Button_AbbortClick(); });
    connect(Button_Change_projectpath, &QPushButton::clicked, this, [this] { Button_Change_projectpathClick(); });
    connect(Button_exportpath, &QPushButton::clicked, this, [this] { Button_exportpathClick(); });
    connect(Button_ExternLanguage, &QPushButton::clicked, this, [this] { Button_ExternLanguageClick(); });
    for (QLineEdit* edit : {Edit_projectpath, Edit_exportpath, Edit_externLanguage})
        edit->installEventFilter(this);

    EnablePortControls();
}

TGeneralOptionForm::~TGeneralOptionForm()
{
    // Cleared only when it names this object, so that destroying another instance leaves the
    // global pointer intact.
    if (GeneralOptionForm == this)
        GeneralOptionForm = nullptr;
}

void TGeneralOptionForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The two buttons are tied to the lower edge.
    for (QPushButton* button : {Button_Abbort, Button_Save})
        button->move(button->x(), height() - ButtonsFromBottom);
}

void TGeneralOptionForm::showEvent(QShowEvent* event)
{
    // An edit that still holds the path last shown has no entry of the user's in it, so it may
    // follow a language file changed elsewhere in the meantime. Any other text is kept for Save to
    // take over.
    if (Optionen && GetCaption(Edit_externLanguage) == shownLanguageFile_) {
        shownLanguageFile_ = Optionen->LanguageFilePath;
        SetCaption(Edit_externLanguage, shownLanguageFile_);
    }
    TFormDialog::showEvent(event);
    FormActivate();
}

void TGeneralOptionForm::closeEvent(QCloseEvent* event)
{
    // A spontaneous close comes from the window system, such as the title bar's close button. It
    // asks nothing and does not call LoadOptions, so changed controls keep their contents and
    // Button_Save its state. A close() from the program goes on to the base class.
    if (event->spontaneous()) {
        // Not the cancel road: the event is taken, so the window just hides.
        event->accept();
        return;
    }
    TFormDialog::closeEvent(event);
}

void TGeneralOptionForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Ends a cancel question still waiting, whichever way the form was hidden.
    FormHide();
}

bool TGeneralOptionForm::event(QEvent* event)
{
    // Coming back to an open form does not raise a show event, so the port state and a waiting
    // question are brought up to date here too.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

bool TGeneralOptionForm::eventFilter(QObject* watched, QEvent* event)
{
    // A click into a path edit opens its choice.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Edit_projectpath)
            Button_Change_projectpathClick();
        else if (watched == Edit_exportpath)
            Button_exportpathClick();
        else if (watched == Edit_externLanguage)
            Button_ExternLanguageClick();
    }
    // The click is passed on after the choice closes, so the edit still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void TGeneralOptionForm::EnablePortControls()
{
    // Without a Host no port counts as connected and the controls stay usable. The pause edit is
    // left out of the list: it can be changed on an open port, and Save hands it to Host at once.
    const bool free = !(Host && Host->MainPortConnected());
    for (QWidget* control : std::initializer_list<QWidget*>{ComboBox_Port, ComboBox_Baud, ComboBox_handshake,
                                                            ComboBox_Protocol, CheckBox_commonitor})
        control->setEnabled(free);
}

void TGeneralOptionForm::SettingChanged()
{
    // Nothing is compared with the stored values: a setting changed and then put back still counts
    // as a change until LoadOptions runs.
    Button_Save->setEnabled(true);
}

void TGeneralOptionForm::LoadOptions()
{
    if (!Optionen)
        return;
    const COptionen& settings = *Optionen;
    Label_externLanguagepath->setEnabled(true);
    Edit_externLanguage->setEnabled(true);
    Button_ExternLanguage->setEnabled(true);
    // Remembered as the reference by which showEvent and Save recognise a path changed in the
    // edit.
    shownLanguageFile_ = settings.LanguageFilePath;
    SetCaption(Edit_externLanguage, shownLanguageFile_);

    SetCaption(Edit_projectpath, settings.ProjectPath);
    SetCaption(Edit_exportpath, settings.ExportPath);

    ComboBox_Port->setCurrentIndex(ValidIndex(ComboBox_Port, settings.PortIndex));
    ComboBox_Baud->setCurrentIndex(ValidIndex(ComboBox_Baud, settings.BaudIndex));
    ComboBox_handshake->setCurrentIndex(ValidIndex(ComboBox_handshake, settings.HandshakeIndex));
    ComboBox_Protocol->setCurrentIndex(ValidIndex(ComboBox_Protocol, settings.ProtocolIndex));
    CheckBox_commonitor->setChecked(settings.ComMonitor);
    SetText(Edit_delay_ifnoreceive, IntToStr(settings.DelayIfNoReceive));

    // Built from the boxes rather than the stored indexes, so it names what ValidIndex really
    // selected. Positions 0, 1, 0 and 0 give "COM1/9600baud [default] @ QEL V2.0".
    comportstring = SelectedText(ComboBox_Port) + "/" + SelectedText(ComboBox_Baud) + "baud ["
                    + SelectedText(ComboBox_handshake) + "] @ " + SelectedText(ComboBox_Protocol);
    if (Host)
        Host->ShowComPortString(comportstring);

    // Last: filling the controls raised their change events.
    Button_Save->setEnabled(false);
}

bool TGeneralOptionForm::TypedFolderAccepted(QLineEdit* edit, const std::string& stored, bool mayBeEmpty)
{
    const std::string folder = GetCaption(edit);
    // An unchanged folder passes without the write test, so a stored folder that is out of reach
    // at the moment does not block saving the other settings. An empty text fails the write test,
    // so it passes only when mayBeEmpty is set or the stored folder is empty too.
    if (folder == stored || (mayBeEmpty && folder.empty()) || IsDirectoryWritable(folder))
        return true;
    MessageBox(Text(1201) + "\r\n\r\n" + folder, GetCaption(this), MsgButtons::Ok, MsgIcon::Warning);
    edit->setFocus();
    return false;
}

void TGeneralOptionForm::Button_SaveClick()
{
    if (!Optionen)
        return;
    COptionen& settings = *Optionen;
    // All checks come before the first assignment, so a refusal leaves the settings untouched. The
    // first one that fails ends the chain, and the user sees one message at a time.
    if (!TypedFolderAccepted(Edit_projectpath, settings.ProjectPath)
        || !TypedFolderAccepted(Edit_exportpath, settings.ExportPath, true) || !TypedPauseAccepted())
        return;

    settings.ProjectPath = GetCaption(Edit_projectpath);
    // An empty export folder is the setting of a new installation.
    settings.ExportPath = GetCaption(Edit_exportpath);
    // Written only when the edit differs from the path last shown; otherwise an old text could
    // overwrite a language file chosen elsewhere since then.
    if (GetCaption(Edit_externLanguage) != shownLanguageFile_)
        settings.LanguageFilePath = GetCaption(Edit_externLanguage);

    settings.PortIndex = ComboBox_Port->currentIndex();
    settings.BaudIndex = ComboBox_Baud->currentIndex();
    settings.HandshakeIndex = ComboBox_handshake->currentIndex();
    settings.ProtocolIndex = ComboBox_Protocol->currentIndex();

    settings.ComMonitor = CheckBox_commonitor->isChecked();
    if (Host)
        Host->SetMainPortTrafficVuz(settings.ComMonitor);

    // The port waits this long after every send without answer: a text
    // that is no whole number, or a negative one, gives the default.
    int delay = 0;
    // TypedPauseAccepted has already refused numbers that are too large. What arrives here as "",
    // "12a" or "-5" becomes the default.
    if (!TryStrToInt(GetText(Edit_delay_ifnoreceive), delay) || delay < 0)
        delay = DefaultDelayIfNoReceive;
    settings.DelayIfNoReceive = delay;
    if (Host)
        Host->SetMainPortDelayIfNoReceive(delay);

    settings.Save(false);
    hide();
    // Reads the saved values back, gives Host the new port text and disables Button_Save, so that
    // a later cancel does not ask about changes already stored.
    LoadOptions();
}

bool TGeneralOptionForm::TypedPauseAccepted()
{
    // The port sleeps the pause on the window thread after every send that
    // expects no answer: a pause longer than a line can need would freeze
    // the program. Such a number is refused, nothing is saved, and the edit
    // keeps it for the user to correct.
    // A text that is no whole number is stored as the default; digits
    // beyond the range of a number are too long as well.
    const std::string text = GetText(Edit_delay_ifnoreceive);
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    int delay = 0;
    // A failed conversion has two causes, which digitsOnly tells apart: "99999999999" overflows an
    // int and is refused, while "12a" is no number and passes, to be saved as the default. "-5"
    // converts, is not above the limit and passes as well.
    const bool tooLong = TryStrToInt(text, delay) ? delay > MaxDelayIfNoReceiveMs : digitsOnly;
    if (!tooLong)
        return true;
    MessageBox(Text(971) + IntToStr(MaxDelayIfNoReceiveMs), GetCaption(this), MsgButtons::Ok, MsgIcon::Warning);
    Edit_delay_ifnoreceive->setFocus();
    Edit_delay_ifnoreceive->selectAll();
    return false;
}

void TGeneralOptionForm::Button_AbbortClick()
{
    // With nothing changed there is nothing to ask, and without a prompt box nothing to ask with;
    // both cases drop the controls' contents and reload the settings.
    if (!Button_Save->isEnabled() || !ControlBox) {
        hide();
        LoadOptions();
        return;
    }
    TControlBox* box = ControlBox;
    // The box's own title: the one an earlier question set is not this one's.
    box->SetTitle(Text(991));
    box->ShowText(Text(1210));
    box->ShowTwoButtons(Text(1004), Text(1034));
    // The left button gives result 1, which returns to the form with the changes kept, so the safe
    // choice loses nothing.
    box->SetSafeChoice(box->Button_Left);
    box->show();
    box->raise();
    PromptActive = true;
    int result = 0;
    // The loop polls while the program's events go on, so the form can be hidden in the middle of
    // it. FormHide then clears PromptActive, which is tested first; result stays 0 and the changes
    // are discarded below, as with the right button.
    while (PromptActive && (result = box->TakeResult()) == 0) {
        Application->ProcessMessages();
        SleepMs(10);
    }
    box->hide();
    PromptActive = false;
    if (result == 1)
        return;
    hide();
    LoadOptions();
}

// QDialog calls this for Escape. The base version is not called: Button_AbbortClick hides the form
// itself, and only if the user does not choose to stay.
void TGeneralOptionForm::reject()
{
    // While the cancel question waits, its answer decides.
    if (!PromptActive)
        Button_AbbortClick();
}

void TGeneralOptionForm::FormActivate()
{
    // The form is a stay-on-top window and could cover the question it waits for, so the question
    // is brought back in front.
    if (PromptActive && ControlBox) {
        ControlBox->raise();
        ControlBox->activateWindow();
    }
    EnablePortControls();
}

void TGeneralOptionForm::FormHide()
{
    if (!PromptActive)
        return;
    if (ControlBox)
        ControlBox->hide();
    PromptActive = false;
}

bool TGeneralOptionForm::IsDirectoryWritable(const std::string& folder)
{
    // The leading :: picks the free function of the first-run set-up; without it the method would
    // call itself without end.
    return ::IsDirectoryWritable(folder);
}

bool TGeneralOptionForm::ChooseWritableDirectory(const std::string& caption, std::string& path)
{
    // The caller's path changes only on success. After a refused folder the browser opens again at
    // the same starting folder, until a writable one is chosen or the user cancels.
    const std::string original = path;
    for (;;) {
        FolderRequest request;
        request.Caption = caption;
        request.Root = "/";
        request.InitialDir = path;
        std::string chosen;
        if (!BrowseForFolder(request, chosen)) {
            path = original;
            return false;
        }
        if (IsDirectoryWritable(chosen)) {
            path = chosen;
            return true;
        }
        MessageBox(Text(1201), caption, MsgButtons::Ok, MsgIcon::Warning);
    }
}

void TGeneralOptionForm::ChooseFolderInto(QLineEdit* edit, int captionId, const std::string& startWhenEmpty)
{
    // The path fields show folders as the system names them (a name with a
    // character beyond 1252 too) and read back the same bytes.
    std::string path = GetCaption(edit);
    // No folder yet: the choice starts at the given one, not at the root.
    if (path.empty())
        path = startWhenEmpty;
    if (!ChooseWritableDirectory(Text(captionId), path))
        return;
    // SetCaption does not raise textEdited, the signal the path edits are connected to, so the
    // change has to be marked by enabling Button_Save directly.
    SetCaption(edit, path);
    Button_Save->setEnabled(true);
}

void TGeneralOptionForm::Button_Change_projectpathClick()
{
    ChooseFolderInto(Edit_projectpath, 1031);
}

void TGeneralOptionForm::Button_exportpathClick()
{
    // An empty export folder starts the choice at the project folder now in the form, even if that
    // one is not saved yet.
    ChooseFolderInto(Edit_exportpath, 1035, GetCaption(Edit_projectpath));
}

void TGeneralOptionForm::Button_ExternLanguageClick()
{
    // The choice goes straight into the settings object, not through Save: the path is read back
    // from there and becomes the new reference, and Button_Save keeps its state.
    if (!Optionen || !Optionen->ChooseLanguageFile())
        return;
    COptionen& settings = *Optionen;
    shownLanguageFile_ = settings.LanguageFilePath;
    SetCaption(Edit_externLanguage, shownLanguageFile_);
    // The last entry of the list is taken as the external language: with three entries it is index
    // 2. Host applies it again only when it is the language in use, since another language does
    // not depend on the file.
    const int external = settings.LanguageList.Count() - 1;
    if (settings.Language == external && Host)
        Host->ApplyLanguageItem(static_cast<QObject*>(settings.LanguageList.Objects(external)));
}
