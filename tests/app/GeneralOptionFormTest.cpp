// The general options dialog offscreen: its lists and the port description,
// Save enabled only by a change, what Save stores and pushes to the open
// port, the line controls while the port is open, the cancel question and
// the folder choice with its write test.
#include "app/GeneralOptionForm.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "tests/app/FirstRunTestSupport.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace {

// Drives the general options dialog through its widgets and click handlers and checks what it
// shows, what the options object and the ini file hold afterwards, and which calls reach the host.
// The fake host stands in for the main window and its port and records the calls it gets. The
// fixture puts fresh settings behind the global Optionen and loads the form from them, so each
// test begins with an unedited dialog. Answers to questions and folder choosers are queued before
// the action that opens them, because the handler returns only once they are answered.
class OptionsFakeHost : public GeneralOptionHost {
public:
    // The test sets the field directly. The dialog reads it in FormActivate to lock or free the
    // line controls.
    bool MainPortConnected() const override { return Connected; }
    // Calls are appended, not overwritten, so comparing the whole vector also proves that nothing
    // was pushed twice.
    void SetMainPortTrafficVuz(bool on) override { TrafficVuz.push_back(on); }
    void SetMainPortDelayIfNoReceive(int ms) override { Delays.push_back(ms); }
    void ShowComPortString(const std::string& text) override { Label = text; }
    void ApplyLanguageItem(QObject* item) override { Applied.push_back(item); }

    bool Connected = false;
    std::vector<bool> TrafficVuz;
    std::vector<int> Delays;
    std::string Label;
    std::vector<QObject*> Applied;
};

class GeneralOptionFormTest : public DesktopSettingsTest {
protected:
    // Optionen must point to live settings and Host must be set before LoadOptions, because
    // loading reads the settings and reports the port description to the host.
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        Form = new TGeneralOptionForm();
        Form->Host = &Host;
        Form->LoadOptions();
    }
    // The form goes while Optionen is still valid, and Optionen is cleared before the settings it
    // points to are destroyed, so it does not dangle.
    void TearDown() override
    {
        delete Form;
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    // The store as written.
    std::string Stored(const std::string& key) const { return IniStore(IniPath()).ReadString("defaults", key, "<none>"); }
    // A text typed by the user.
    static void Type(QLineEdit* edit, const std::string& text)
    {
        SetText(edit, text);
        // Qt emits textEdited for a user's typing but not for setText, so it is raised by hand; a
        // handler connected to it would otherwise miss the change.
        Q_EMIT edit->textEdited(edit->text());
    }
    std::string T(int id) const { return Optionen->GetText(id); }

    OptionsFakeHost Host;
    TGeneralOptionForm* Form = nullptr;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(GeneralOptionFormTest, ListsCarryTheirCodes)
{
    struct ListCase {
        QComboBox* box;
        std::vector<std::string> items;
        std::vector<int> codes; // empty: none
    };
    // A code is not the position in the list: COM1 sits at index 0 with code 1, and the single
    // protocol sits at index 0 with code 2. Baud rates carry no code at all. Taking the index for
    // the code would fail here.
    const ListCase cases[] = {
        {Form->ComboBox_Port, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {Form->ComboBox_Baud, {"4800", "9600", "19200", "38400", "57600", "115200"}, {}},
        {Form->ComboBox_handshake, {"default", "SW-handshake", "HW-handshake", "RTS-toggle"}, {0, 1, 2, 3}},
        {Form->ComboBox_Protocol, {"QEL V2.0"}, {2}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        EXPECT_FALSE(c.box->isEditable());
        ASSERT_EQ(c.box->count(), static_cast<int>(c.items.size()));
        for (int i = 0; i < c.box->count(); ++i) {
            EXPECT_EQ(ItemText(c.box, i), c.items[i]);
            int code = -1;
            EXPECT_EQ(ItemValue(c.box, i, code), !c.codes.empty());
            if (!c.codes.empty()) {
                EXPECT_EQ(code, c.codes[i]);
            }
        }
    }
}

TEST_F(GeneralOptionFormTest, TheLoadedSettingsAreDescribedInTheMainWindow)
{
    struct PortCase {
        int port, baud, handshake, protocol;
        const char* described;
    };
    // The numbers are list indexes counted from 0: port 2 is COM3, baud 4 is 57600 and handshake 3
    // is RTS-toggle. In the last row 12, -1, 7 and 3 all lie outside their lists.
    const PortCase cases[] = {
        {2, 4, 3, 0, "COM3/57600baud [RTS-toggle] @ QEL V2.0"},
        {0, 1, 0, 0, "COM1/9600baud [default] @ QEL V2.0"},
        {7, 5, 2, 0, "COM8/115200baud [HW-handshake] @ QEL V2.0"},
        // Stored indexes outside their lists select the first item.
        {12, -1, 7, 3, "COM1/4800baud [default] @ QEL V2.0"},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.described);
        Optionen->PortIndex = c.port;
        Optionen->BaudIndex = c.baud;
        Optionen->HandshakeIndex = c.handshake;
        Optionen->ProtocolIndex = c.protocol;
        Form->LoadOptions();
        EXPECT_EQ(Form->comportstring, c.described);
        EXPECT_EQ(Host.Label, c.described);
        for (QComboBox* box : {Form->ComboBox_Port, Form->ComboBox_Baud, Form->ComboBox_handshake, Form->ComboBox_Protocol})
            EXPECT_GE(box->currentIndex(), 0);
        // Loading moves the selections too, but that must not count as the user's change.
        EXPECT_FALSE(Form->Button_Save->isEnabled());
    }
}

TEST_F(GeneralOptionFormTest, OnlyAChangeEnablesSave)
{
    // Each change has to differ from the loaded value: setCurrentIndex with the current index
    // emits no signal, and Save would stay disabled. The boxes start at index 0, so 3, 2 and 1 are
    // real changes.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"port", [this] { Form->ComboBox_Port->setCurrentIndex(3); }},
        {"baud", [this] { Form->ComboBox_Baud->setCurrentIndex(2); }},
        {"handshake", [this] { Form->ComboBox_handshake->setCurrentIndex(1); }},
        {"pause", [this] { Type(Form->Edit_delay_ifnoreceive, "50"); }},
        {"vuz", [this] { Form->CheckBox_commonitor->click(); }},
        {"typed project folder", [this] { Type(Form->Edit_projectpath, ProjectDir + "/sub"); }},
        {"typed export folder", [this] { Type(Form->Edit_exportpath, ProjectDir); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Reloading drops the change of the previous round and disables Save, so each entry is
        // tested alone.
        Form->LoadOptions();
        EXPECT_FALSE(Form->Button_Save->isEnabled());
        change();
        EXPECT_TRUE(Form->Button_Save->isEnabled());
    }
}

TEST_F(GeneralOptionFormTest, SaveStoresEverythingAndPushesVuzAndPauseToThePort)
{
    Host.Connected = true;
    Form->show();
    Type(Form->Edit_exportpath, ProjectDir);
    // The open port may lock this box and the check box below, but setCurrentIndex and setChecked
    // work on disabled widgets, while click() would do nothing.
    Form->ComboBox_Baud->setCurrentIndex(4);
    Form->CheckBox_commonitor->setChecked(true);
    Type(Form->Edit_delay_ifnoreceive, "35");
    Form->Button_Save->click();

    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->Button_Save->isEnabled());
    EXPECT_EQ(Host.TrafficVuz, std::vector<bool>{true});
    EXPECT_EQ(Host.Delays, std::vector<int>{35});
    // Index 4 is 57600, so the description is sent again with the new rate.
    EXPECT_EQ(Host.Label, "COM1/57600baud [default] @ QEL V2.0");
    EXPECT_EQ(Optionen->ExportPath, ProjectDir);
    EXPECT_EQ(Optionen->BaudIndex, 4);
    EXPECT_TRUE(Optionen->ComMonitor);
    EXPECT_EQ(Stored("exportpath"), ProjectDir);
    EXPECT_EQ(Stored("baudindex"), "4");
    EXPECT_EQ(Stored("commonitor"), "1");
    EXPECT_EQ(Stored("delay_ifnoreceive"), "35");
}

TEST_F(GeneralOptionFormTest, APauseThatIsNoWholeNonNegativeNumberIsStoredAs20)
{
    // -5 is a whole number but negative, and 1.5 is not cut to 1: both become 20. A typed 0 is a
    // valid pause and must not be mistaken for a failed conversion.
    const std::pair<const char*, int> cases[] = {{"abc", 20}, {"", 20}, {"-5", 20}, {"1.5", 20}, {"0", 0}, {"250", 250}};
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        Type(Form->Edit_delay_ifnoreceive, typed);
        Form->Button_SaveClick();
        EXPECT_EQ(Optionen->DelayIfNoReceive, stored);
        // The pause is pushed although Connected is false here.
        EXPECT_EQ(Host.Delays.back(), stored);
        EXPECT_EQ(GetText(Form->Edit_delay_ifnoreceive), IntToStr(stored));
    }
}

// The port sleeps the pause on the window thread after every send that
// expects no answer: a pause longer than a line can need is refused with the
// maximum, and nothing is saved or pushed to the port.
TEST_F(GeneralOptionFormTest, APauseLongerThanALineCanNeedIsRefusedWithTheMaximum)
{
    struct Case {
        const char* typed;
        bool refused;
    };
    // 2001 and 2000 mark the limit from both sides. 99999999999 does not fit a 32-bit int and must
    // still be refused as too long, not stored as 20 like a text that is no number. The accepted
    // value comes last because saving hides the dialog that the other rounds click in.
    const Case cases[] = {{"2000000000", true}, {"99999999999", true}, {"2001", true}, {"2000", false}};
    Form->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs.Clear();
        Host.Delays.clear();
        const int before = Optionen->DelayIfNoReceive;
        UserClick(Form->Edit_delay_ifnoreceive);
        UserKey(Form->Edit_delay_ifnoreceive, Qt::Key_A, Qt::ControlModifier);
        // The Qt key codes of the digits equal their ASCII codes, so the character '2' converts
        // straight to Key_2. The cases therefore hold digits only.
        for (const char* key = c.typed; *key; ++key)
            UserKey(Form->Edit_delay_ifnoreceive, static_cast<Qt::Key>(*key));
        ASSERT_EQ(GetText(Form->Edit_delay_ifnoreceive), c.typed);
        UserClick(Form->Button_Save);
        if (c.refused) {
            ASSERT_EQ(Dialogs.Asked().size(), 1u);
            EXPECT_EQ(Dialogs.Asked()[0].Text, T(971) + "2000");
            EXPECT_TRUE(Form->isVisible());
            EXPECT_EQ(Optionen->DelayIfNoReceive, before);
            EXPECT_TRUE(Host.Delays.empty());
            EXPECT_EQ(GetText(Form->Edit_delay_ifnoreceive), c.typed) << "kept for the user to correct";
        } else {
            EXPECT_TRUE(Dialogs.Asked().empty());
            EXPECT_EQ(Optionen->DelayIfNoReceive, 2000);
            EXPECT_EQ(Host.Delays, std::vector<int> {2000});
            EXPECT_EQ(Stored("delay_ifnoreceive"), "2000");
        }
    }
}

TEST_F(GeneralOptionFormTest, ATypedFolderThatCannotBeWrittenIsNotSaved)
{
    Form->show();
    const std::string before = Optionen->ProjectPath;
    Type(Form->Edit_projectpath, Tmp / "missing");
    Form->Button_SaveClick();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Optionen->ProjectPath, before);
    EXPECT_EQ(WatchedStore::Updates, 1); // the one save of the start
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    // rfind from position 0 gives 0 just when the message begins with text 1201; more may follow
    // it.
    EXPECT_EQ(Dialogs.Asked()[0].Text.rfind(T(1201), 0), 0u);
}

TEST_F(GeneralOptionFormTest, TheLineSettingsAreLockedWhileThePortIsOpen)
{
    for (bool connected : {true, false, true}) {
        SCOPED_TRACE(connected);
        Host.Connected = connected;
        // The port state is read on activation, so the handler has to run after Connected changes.
        Form->FormActivate();
        for (QWidget* control : std::initializer_list<QWidget*>{Form->ComboBox_Port, Form->ComboBox_Baud,
                 Form->ComboBox_handshake, Form->ComboBox_Protocol, Form->CheckBox_commonitor})
            EXPECT_EQ(control->isEnabled(), !connected) << control->objectName().toStdString();
        // The pause stays open to editing because Save pushes it to the running port.
        EXPECT_TRUE(Form->Edit_delay_ifnoreceive->isEnabled());
    }
}

TEST_F(GeneralOptionFormTest, CancelAsksOnlyAfterAChange)
{
    Form->show();
    Form->Button_AbbortClick();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Prompts.Seen.empty());

    // "cancel" in the question keeps the dialog and its edits.
    Form->show();
    Form->ComboBox_Port->setCurrentIndex(5);
    // Buttons are pressed by number from 1: here 1 is text 1004, which cancels, and 2 is text
    // 1034, which continues.
    Prompts.Press(1);
    Form->Button_AbbortClick();
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Seen[0].Message, T(1210));
    EXPECT_EQ(Prompts.Seen[0].Buttons, (std::vector<std::string>{T(1004), T(1034)}));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->ComboBox_Port->currentIndex(), 5);
    EXPECT_TRUE(Form->Button_Save->isEnabled());
    EXPECT_FALSE(Form->PromptActive);

    // "continue" discards them.
    Prompts.Press(2);
    Form->Button_AbbortClick();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->ComboBox_Port->currentIndex(), 0);
    EXPECT_FALSE(Form->Button_Save->isEnabled());
    EXPECT_EQ(Optionen->PortIndex, 0);
}

// Enter in an edit opens no folder chooser; Escape asks as cancel does and
// reloads the settings.
TEST_F(GeneralOptionFormTest, EnterClicksNoButtonAndEscapeCancels)
{
    const std::string stored = GetText(Form->Edit_delay_ifnoreceive);
    FocusOn(Form->Edit_delay_ifnoreceive);
    TypeKeys("7");
    ASSERT_TRUE(EnterKey());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Dialogs.Asked().empty()) << "a button answered Enter";
    EXPECT_TRUE(Form->Button_Save->isEnabled());

    // A question before this one left its own title on the prompt box.
    ControlBox->SetTitle(T(1007));
    Prompts.Press(2);
    ASSERT_TRUE(EscapeKey());
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Seen[0].Message, T(1210));
    // The dialog must set its own title for the question, or the 1007 set above would still be
    // there.
    EXPECT_EQ(Prompts.Seen[0].Title, T(991));
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(GetText(Form->Edit_delay_ifnoreceive), stored);
    EXPECT_FALSE(Form->Button_Save->isEnabled());
}

// Escape in the question answers "Abbrechen", its left button: the dialog
// and its edits stay.
TEST_F(GeneralOptionFormTest, EscapeInTheQuestionKeepsTheEdits)
{
    FocusOn(Form->Edit_delay_ifnoreceive);
    TypeKeys("7");
    const std::string typed = GetText(Form->Edit_delay_ifnoreceive);
    Prompts.PressKey(Qt::Key_Escape);
    ASSERT_TRUE(EscapeKey());
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Problems, std::vector<std::string>{});
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(GetText(Form->Edit_delay_ifnoreceive), typed);
    EXPECT_TRUE(Form->Button_Save->isEnabled());
}

// The window frame's close only hides the dialog: no question, nothing
// saved, and the edits are there again when it is shown next.
TEST_F(GeneralOptionFormTest, TheFramesCloseHidesAndKeepsTheEdits)
{
    Form->show();
    const int stored = Optionen->DelayIfNoReceive;
    FocusOn(Form->Edit_delay_ifnoreceive);
    TypeKeys("7");
    const std::string typed = GetText(Form->Edit_delay_ifnoreceive);
    ASSERT_TRUE(Form->Button_Save->isEnabled());
    UserCloseWindow(Form);
    EXPECT_FALSE(Form->isVisible());
    // The message is evaluated only on failure, when the list has a front element.
    EXPECT_TRUE(Prompts.Seen.empty()) << Prompts.Seen.front().Message;
    // Showing the dialog again does not reload the settings, or the typed text would be lost.
    Form->show();
    EXPECT_EQ(GetText(Form->Edit_delay_ifnoreceive), typed);
    EXPECT_TRUE(Form->Button_Save->isEnabled());
    EXPECT_EQ(Optionen->DelayIfNoReceive, stored);
}

TEST_F(GeneralOptionFormTest, HidingTheDialogEndsTheOpenQuestion)
{
    Form->show();
    Form->ComboBox_Baud->setCurrentIndex(2);
    // Runs while the question is open, inside the Button_AbbortClick call below; if hiding did not
    // end the question, that call would not return.
    Prompts.Act([this] { Form->hide(); });
    Form->Button_AbbortClick();
    EXPECT_FALSE(Form->PromptActive);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(ControlBox->isVisible());
    // The ended question counts as continue: index 2 is dropped and the stored 0 is back.
    EXPECT_EQ(Form->ComboBox_Baud->currentIndex(), 0);
}

TEST_F(GeneralOptionFormTest, AChosenFolderMustPassTheWriteTest)
{
    const std::string before = GetText(Form->Edit_exportpath);
    // The first answer fails the write test, so the chooser opens again and takes the second.
    Dialogs.AnswerFolder(Tmp / "missing");
    Dialogs.AnswerFolder(ProjectDir);
    Form->Button_exportpathClick();
    ASSERT_EQ(Dialogs.Asked().size(), 3u);
    EXPECT_EQ(Dialogs.Asked()[0].Folder.Caption, T(1035));
    EXPECT_EQ(Dialogs.Asked()[0].Folder.Root, "/");
    EXPECT_EQ(Dialogs.Asked()[1].Text, T(1201));
    EXPECT_EQ(GetText(Form->Edit_exportpath), ProjectDir);
    EXPECT_TRUE(Form->Button_Save->isEnabled());

    // Cancelled: nothing changes.
    Form->LoadOptions();
    Dialogs.AnswerCancel();
    Form->Button_Change_projectpathClick();
    EXPECT_EQ(Dialogs.Asked().back().Folder.Caption, T(1031));
    EXPECT_EQ(GetText(Form->Edit_projectpath), Optionen->ProjectPath);
    EXPECT_FALSE(Form->Button_Save->isEnabled());
    EXPECT_EQ(before, "");
}

// With no export folder yet, its choice starts in the project folder shown
// above it; once one is chosen, there.
TEST_F(GeneralOptionFormTest, TheExportFolderChoiceStartsInTheProjectFolderUntilOneIsChosen)
{
    Form->show();
    ASSERT_EQ(GetText(Form->Edit_exportpath), "");
    ForceDirectories(ProjectDir + "/export");
    Dialogs.AnswerCancel();
    UserClick(Form->Button_exportpath);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Asked()[0].Folder.InitialDir, GetText(Form->Edit_projectpath));
    EXPECT_EQ(GetText(Form->Edit_exportpath), "") << "a cancelled choice changes nothing";
    EXPECT_FALSE(Form->Button_Save->isEnabled());

    Dialogs.AnswerFolder(ProjectDir + "/export");
    UserClick(Form->Button_exportpath);
    EXPECT_EQ(GetText(Form->Edit_exportpath), ProjectDir + "/export");
    Dialogs.AnswerCancel();
    UserClick(Form->Button_exportpath);
    // Nothing was saved in between, so the start folder comes from the field and not from the
    // stored option.
    EXPECT_EQ(Dialogs.Asked().back().Folder.InitialDir, ProjectDir + "/export");
}

TEST_F(GeneralOptionFormTest, ANewLanguageFileIsShownAndAppliedWhenInUse)
{
    const std::string file = Tmp / "own.language";
    WriteTestFile(file, "\r\nline\r\n");
    QObject externalItem;
    // The last entry of the list is the one for a language file; the object attached to it is what
    // the host must receive.
    Optionen->LanguageList.PutObject(Optionen->LanguageList.Count() - 1, &externalItem);

    Dialogs.AnswerFile(file);
    Form->Button_ExternLanguageClick();
    EXPECT_EQ(GetText(Form->Edit_externLanguage), file);
    EXPECT_FALSE(Form->Button_Save->isEnabled());
    // Another language is in use, so the chosen file is noted without being applied.
    EXPECT_TRUE(Host.Applied.empty());

    Optionen->Language = Optionen->LanguageList.Count() - 1;
    Dialogs.AnswerFile(file);
    Form->Button_ExternLanguageClick();
    EXPECT_EQ(Host.Applied, std::vector<QObject*>{&externalItem});
    Optionen->Language = 2;
}

// Folders whose names hold characters beyond Windows-1252 (a Hungarian
// "ő") show in the path fields as the system names them, and a chosen one
// is saved as the folder it is, to be found again.
TEST_F(GeneralOptionFormTest, FolderNamesBeyondWindows1252ShowAndStayAsTheSystemNamesThem)
{
    // Ä exists in Windows-1252 and ő does not, so one name covers both kinds of character.
    const std::string root = Tmp / "Proj \xC3\x84rger \xC5\x91";   // UTF-8 on disk
    const std::string exports = Tmp / "Export \xC5\x91";
    ASSERT_TRUE(std::filesystem::create_directories(root));
    ASSERT_TRUE(std::filesystem::create_directories(exports));
    // The options and the dialog script take names in the form FileNameToAnsi gives, not as the
    // UTF-8 bytes on disk.
    Optionen->ProjectPath = FileNameToAnsi(root);
    Form->LoadOptions();
    Form->show();
    EXPECT_EQ(Form->Edit_projectpath->text(), QString::fromUtf8(root));

    Dialogs.AnswerFolder(FileNameToAnsi(exports));
    UserClick(Form->Button_exportpath);
    EXPECT_EQ(Form->Edit_exportpath->text(), QString::fromUtf8(exports));
    UserClick(Form->Button_Save);
    EXPECT_EQ(Optionen->ExportPath, FileNameToAnsi(exports));
    EXPECT_EQ(Optionen->ProjectPath, FileNameToAnsi(root)) << "the shown folder is read back as it was";
    // The stored name must lead back to the folder on disk.
    EXPECT_TRUE(DirectoryExists(Optionen->ExportPath));
}

} // namespace
