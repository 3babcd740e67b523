// The save and line-input dialog of the table recording offscreen, against
// project files in a temporary folder: new and existing projects, the
// measured conditions, refused inputs that keep the dialog open, clearing,
// and the line inputs with their ranges, rows and focus order.
#include "tests/app/FirstRunTestSupport.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include "app/Texts.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "modules/FolderHelpers.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"
#include "recording/MonitorControlForm.h"
#include "views/MessfeldTable.h"
#include "views/TablePatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

namespace {

class SaveDialog : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        Optionen->ProjectPath = folder.Path();
        Optionen->ProjectFileList.Clear();
        form = std::make_unique<TMonitorControlForm>();
    }
    void TearDown() override
    {
        form.reset();
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    // A recorded field of two measurements of one channel; the fixture owns
    // it (the dialog only lets go of it when it clears).
    CMessfeld* NewField(const std::string& name)
    {
        CMessfeld* field = fields_.emplace_back(std::make_unique<CMessfeld>()).get();
        CFarbProfil profile;
        field->Init(3, 2, 3, 1, &profile, false);
        field->Name = name;
        field->RowQuantities = {6, 7, 9};
        field->RowNames.Clear();
        for (const char* row : {"Datum", "Zeit", "Wert"})
            field->RowNames.Add(row);
        field->RowUnits.Clear();
        for (int i = 0; i < 3; ++i)
            field->RowUnits.Add("");
        return field;
    }
    void Prepare(CMessfeld* field, bool archiving = true)
    {
        form->FillSaveDialog(archiving, field, nullptr, 4711, nullptr);
        SetText(form->Edit_name, field ? field->Name : "");
    }
    void Type(const std::string& project, const std::string& where)
    {
        SetText(form->CB_Project, project);
        SetText(form->Edit_Ablageort, where);
    }

    TempDir folder;
    std::vector<std::unique_ptr<CMessfeld>> fields_;
    std::unique_ptr<TMonitorControlForm> form;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(SaveDialog, ATypedNameBecomesALinkedProjectFile)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field);
    Type("Hall 3", folder.Path());
    form->Button_save_onlyClick();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    const std::string path = folder / "Hall 3.qel";
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(GetText(form->CB_Project), "Hall 3.qel");
    EXPECT_GE(Optionen->ProjectFileList.IndexOf(path), 0);
    {
        CQelDatei project(path, CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        EXPECT_EQ(project.Fields[0]->Name, "Feld");
        EXPECT_EQ(project.Fields[0]->SensorHeadId, 4711);
    }
    // After saving only the field is still the caller's, and a second save
    // into the same project gets a name of its own.
    EXPECT_EQ(form->Field, field);
    form->Button_save_onlyClick();
    CQelDatei project(path, CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 2u);
    EXPECT_EQ(project.Fields[1]->Name, "Feld(1)");
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 1) << "linked once";
}

// Two linked projects of one name in two folders: the one the user picks
// in the list gets the field, whichever comes first.
TEST_F(SaveDialog, TheChosenOfTwoProjectsOfOneNameGetsTheField)
{
    const std::string first = folder / "a";
    const std::string second = folder / "b";
    TStringList paths;
    for (const std::string& where : {first, second}) {
        ASSERT_TRUE(ForceDirectories(where));
        CQelDatei created(where + "/1.qel", CQelDatei::UnreadReport::Keep);
        ASSERT_TRUE(FileExists(where + "/1.qel"));
        paths.Add(where + "/1.qel");
    }
    CMessfeld* field = NewField("Feld");
    form->FillSaveDialog(true, field, nullptr, 4711, &paths);
    SetText(form->Edit_name, "Feld");
    FocusOn(form->CB_Project);
    KeyToFocus(Qt::Key_Down);
    KeyToFocus(Qt::Key_Down);
    ASSERT_EQ(form->CB_Project->currentIndex(), 1);
    EXPECT_EQ(AddTrailingBackslash(GetText(form->Edit_Ablageort)), AddTrailingBackslash(second));
    form->Button_save_only->click();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    EXPECT_EQ(CQelDatei(first + "/1.qel", CQelDatei::UnreadReport::Keep).Fields.size(), 0u);
    CQelDatei chosen(second + "/1.qel", CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(chosen.Fields.size(), 1u);
    EXPECT_EQ(chosen.Fields[0]->Name, "Feld");
}

// A project name typed and confirmed with Enter stays a typed name: it
// gets its extension and is linked, as without the key.
TEST_F(SaveDialog, ATypedNameConfirmedWithEnterStaysANewProject)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field);
    SetText(form->Edit_Ablageort, folder.Path());
    form->setModal(true);
    FocusOn(form->CB_Project);
    form->CB_Project->lineEdit()->selectAll();
    for (const char c : std::string("Hall 5"))
        KeyToFocus(0, Qt::NoModifier, QString(QChar(c)));
    ASSERT_EQ(GetText(form->CB_Project), "Hall 5");
    ASSERT_TRUE(EnterKey());
    EXPECT_EQ(form->CB_Project->count(), 0) << "no list entry made of it";
    form->Button_save_only->click();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    const std::string path = folder / "Hall 5.qel";
    EXPECT_TRUE(FileExists(path));
    EXPECT_GE(Optionen->ProjectFileList.IndexOf(path), 0);
}

TEST_F(SaveDialog, AnUpperCaseExtensionIsKept)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field);
    Type("Hall 4.QEL", folder.Path());
    form->Button_save_onlyClick();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    EXPECT_TRUE(FileExists(folder / "Hall 4.QEL"));
    EXPECT_FALSE(FileExists(folder / "Hall 4.QEL.qel"));
}

TEST_F(SaveDialog, RefusedInputsKeepTheDialogOpenAndWriteNothing)
{
    CMessfeld* field = NewField("Feld");
    const std::string missing = folder / "nowhere";
    const std::pair<std::string, std::string> inputs[] = {{"P", ""}, {"P", missing}, {"", folder.Path()}, {"??", folder.Path()}};
    for (const auto& [project, where] : inputs) {
        SCOPED_TRACE(project + " in " + where);
        Prepare(field);
        Type(project, where);
        form->Button_saveandclearClick();
        EXPECT_EQ(form->LastResult, 0);
        EXPECT_EQ(form->Field, field) << "not deleted";
    }
    EXPECT_EQ(GetText(form->CB_Project), "??");
    // A measured condition that is no number, a header text with a bar.
    Prepare(field);
    Type("P", folder.Path());
    form->CheckBox_temperatur_nicht_gemessen->setChecked(false);
    SetText(form->Edit_temperatur, "warm");
    form->Button_save_onlyClick();
    EXPECT_EQ(form->LastResult, 0);
    EXPECT_EQ(form->Edit_temperatur->palette().color(QPalette::Text), QColor(Qt::red));
    SetText(form->Edit_temperatur, "21,5");
    SetText(form->Edit_ort, "Halle|3");
    form->Button_save_onlyClick();
    EXPECT_EQ(form->LastResult, 0);
    EXPECT_TRUE(Optionen->ProjectFileList.Empty());
    EXPECT_FALSE(FileExists(folder / "P.qel"));
    form->CheckBox_temperatur_nicht_gemessen->setChecked(true);
}

// The field's header texts go into the project file and the settings as
// Windows-1252: one typed with characters they cannot hold is refused with a
// message naming them, the dialog stays open with the input as typed and
// nothing is written; corrected, the field is saved with them.
TEST_F(SaveDialog, HeaderTextsBeyondWindows1252AreRefusedAndNothingIsWritten)
{
    CMessfeld* field = NewField("Feld");
    const QString typed = QString::fromUtf8("Halle \xC5\x91");
    Prepare(field);
    Type("P", folder.Path());
    for (QLineEdit* edit : {form->Edit_ort, form->Edit_firma, form->Edit_bearbeiter, form->Edit_name}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        Dialogs.Clear();
        FocusOn(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(edit, typed);
        UserClick(form->Button_save_only);
        EXPECT_EQ(form->LastResult, 0);
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC5\x91"))), std::string::npos)
            << Dialogs.Last().Text;
        EXPECT_EQ(edit->text(), typed);
        EXPECT_EQ(QApplication::focusWidget(), edit) << "the input to correct has the keys";
        EXPECT_FALSE(FileExists(folder / "P.qel"));
        EXPECT_EQ(field->Name, "Feld");
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(edit, QStringLiteral("Halle o"));
    }
    UserClick(form->Button_save_only);
    ASSERT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    CQelDatei project(folder / "P.qel", CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 1u);
    const CMessfeld& saved = *project.Fields[0];
    EXPECT_EQ(saved.Location, "Halle o");
    EXPECT_EQ(saved.Company, "Halle o");
    EXPECT_EQ(saved.Editor, "Halle o");
    EXPECT_EQ(saved.Name, "Halle o");
}

// A text chosen or typed into a line input goes into the field's record
// texts: typed with characters they cannot hold, the accept is refused with
// a message naming them and the input keeps what was typed.
TEST_F(SaveDialog, ALineInputTextBeyondWindows1252IsRefused)
{
    CTablePatcher layout("1|A|[10..100]|20#-2|B||#3|C|[x/y/z]|y", "6|7|9");
    form->ShowLineInputs(nullptr, &layout);
    auto* choice = qobject_cast<QComboBox*>(form->InputControls[0]);
    ASSERT_NE(choice, nullptr);
    const QString typed = QString::fromUtf8("\xC4\x9F");
    FocusOn(choice);
    UserKey(choice, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(choice, typed);
    Dialogs.Clear();
    UserClick(form->Button_AceptInput);
    EXPECT_EQ(form->LastResult, 0);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(typed)), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(choice->currentText(), typed);
    UserKey(choice, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(choice, QStringLiteral("z"));
    UserClick(form->Button_AceptInput);
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSavedAndCleared);
    EXPECT_EQ(form->LineInputTexts, (std::vector<std::string>{"z", "20"}));
}

// Typing into a choice box keeps the keys there; a choice from its list
// moves on to the next input. A ';' in an input would split the row's texts
// and shift every later item: the accept is refused with the reason and the
// input keeps what was typed for a correction.
TEST_F(SaveDialog, ChoiceBoxesTakeTypedTextAndRefuseTheItemSeparator)
{
    CTablePatcher layout("1|A|[10..100]|20#-2|B||#3|C|[x/y/z]|y", "6|7|9");
    form->ShowLineInputs(nullptr, &layout);
    auto* choice = qobject_cast<QComboBox*>(form->InputControls[0]);
    auto* edit = qobject_cast<QLineEdit*>(form->InputControls[1]);
    ASSERT_TRUE(choice && edit);
    FocusOn(choice);
    UserKey(choice, Qt::Key_A, Qt::ControlModifier);
    UserType(choice, "links");
    EXPECT_EQ(GetText(choice), "links");
    EXPECT_EQ(GetText(edit), "20");
    EXPECT_EQ(QApplication::focusWidget(), choice) << "typing keeps the keys in the box";

    struct Case {
        QWidget* input;
        std::string typed;
    };
    const Case refused[] = {{choice, "nass;oben"}, {edit, "2;5"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        FocusOn(c.input);
        UserKey(c.input, Qt::Key_A, Qt::ControlModifier);
        UserType(c.input, c.typed);
        Dialogs.Clear();
        UserClick(form->Button_AceptInput);
        EXPECT_EQ(form->LastResult, 0);
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_NE(Dialogs.Last().Text.find("\";\""), std::string::npos) << Dialogs.Last().Text;
        EXPECT_EQ(GetText(c.input), c.typed);
        EXPECT_EQ(QApplication::focusWidget(), c.input) << "the input to correct has the keys";
        UserKey(c.input, Qt::Key_A, Qt::ControlModifier);
        UserType(c.input, c.input == edit ? "25" : "nass oben");
    }
    // A choice from the list moves on to the edit.
    FocusOn(choice);
    UserKey(choice, Qt::Key_A, Qt::ControlModifier);
    UserType(choice, "x");
    UserKey(choice, Qt::Key_Down);
    EXPECT_EQ(GetText(choice), "x");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    Dialogs.Clear();
    UserClick(form->Button_AceptInput);
    EXPECT_TRUE(Dialogs.Asked().empty());
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSavedAndCleared);
    EXPECT_EQ(form->LineInputTexts, (std::vector<std::string>{"x", "25"}));
}

// A file of plain text chosen as the project is named as no valid file,
// not as a project of an old format, and stays as it was.
TEST_F(SaveDialog, AFileThatIsNoProjectIsRefusedAsSuch)
{
    const std::string path = folder / "Notiz.qel";
    std::ofstream(path, std::ios::binary) << "Einkauf\r\nMilch\r\n";
    Prepare(NewField("Feld"));
    Type("Notiz.qel", folder.Path());
    Dialogs.Clear();
    UserClick(form->Button_save_only);
    EXPECT_EQ(form->LastResult, 0);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    const std::string& text = Dialogs.Last().Text;
    EXPECT_NE(text.find(Optionen->GetText(1246)), std::string::npos) << text;
    EXPECT_EQ(text.find("250"), std::string::npos) << text;
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path, kept));
    EXPECT_EQ(kept, "Einkauf\r\nMilch\r\n");
}

TEST_F(SaveDialog, ConditionsAreMeasuredOrNot)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field);
    Type("P", folder.Path());
    form->CheckBox_oberflaechentemperatur_nicht_gemessen->setChecked(false);
    form->CheckBox_luftfeuchte_nicht_gemessen->setChecked(false);
    SetText(form->Edit_oftemperatur, "18,5");
    SetText(form->Edit_luftfeuchte, "55.5");
    SetText(form->Edit_ort, "Halle 3");
    form->Button_save_onlyClick();
    ASSERT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    EXPECT_EQ(field->RoomTemperature, MF_NO_VALUE);
    EXPECT_DOUBLE_EQ(field->SurfaceTemperature, 18.5);
    EXPECT_DOUBLE_EQ(field->AirHumidity, 55.5);
    EXPECT_EQ(Optionen->ArchivLocation, "Halle 3") << "the next recording starts with it";
}

TEST_F(SaveDialog, SaveAndClearDeletesTheFieldOnlyOnceItIsSaved)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field);
    // A damaged project file cannot take the field: nothing is deleted.
    WriteTestFile(folder / "bad.qel", "322 1\r\nx|9|\r\n");
    Optionen->ProjectFileList.Add(folder / "bad.qel");
    form->FillSaveDialog(true, field, nullptr, 0, nullptr);
    Type("bad.qel", folder.Path());
    form->Button_saveandclearClick();
    EXPECT_EQ(form->LastResult, 0);
    EXPECT_EQ(form->Field, field);
    ASSERT_FALSE(Dialogs.Asked().empty());

    Type("Good", folder.Path());
    form->Button_saveandclearClick();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSavedAndCleared);
    EXPECT_EQ(form->Field, nullptr);
    CQelDatei project(folder / "Good.qel", CQelDatei::UnreadReport::Keep);
    EXPECT_EQ(project.Fields.size(), 1u);
}

TEST_F(SaveDialog, WithoutArchivingOnlyClearAndAbortWork)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field, false);
    for (QWidget* input : std::initializer_list<QWidget*> {form->Edit_ort, form->Edit_name, form->Edit_temperatur,
                                                           form->CheckBox_temperatur_nicht_gemessen, form->Edit_Ablageort})
        EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    form->Button_abort->click();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultAborted);
    EXPECT_EQ(form->Field, field);
    form->Button_clear_only->click();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultCleared);
    EXPECT_EQ(form->Field, nullptr);
}

// At the end of a recording the abort button is disabled: the user must
// choose, so Escape closes nothing; Enter in the name clicks no button (the
// folder chooser least of all). With abort enabled, Escape aborts.
TEST_F(SaveDialog, EscapeAbortsOnlyWhereAbortIsOfferedAndEnterClicksNothing)
{
    CMessfeld* field = NewField("Feld");
    Prepare(field);
    form->Button_save_only->setEnabled(false);
    form->Button_abort->setEnabled(false);
    form->setModal(true);
    FocusOn(form->Edit_name);
    ASSERT_TRUE(EnterKey());
    ASSERT_TRUE(EscapeKey());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->LastResult, 0);
    EXPECT_EQ(form->Field, field);
    EXPECT_TRUE(Dialogs.Asked().empty()) << "a button answered Enter";

    form->Button_abort->setEnabled(true);
    ASSERT_TRUE(EscapeKey());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultAborted);
    EXPECT_EQ(form->result(), TMonitorControlForm::ResultAborted);
    EXPECT_EQ(form->Field, field);
}

// The recording table holds a date cell that is no date ("morgen"): it
// cannot be written back, so the save is refused before anything is
// written, with the conversion error's message, and the dialog stays open.
TEST_F(SaveDialog, AHeaderCellTheTableCannotTakeRefusesTheSaveAndWritesNothing)
{
    CMessfeld* field = NewField("Feld");
    const double day = EncodeDate(2026, 12, 14);
    for (std::vector<double>& record : field->Values)
        record = {day, EncodeTime(9, 0, 0, 0), 5};
    QWidget page;
    auto* grid = new TStringGrid(&page);
    CMessfeldTable table(&page, &page, grid, field);
    table.SetViewOptions(5, clBtnFace, nullptr, 0);
    const int row = grid->FixedRows();
    grid->SetCell(0, row, "morgen");

    form->FillSaveDialog(true, field, &table, 4711, nullptr);
    SetText(form->Edit_name, "Feld");
    SetText(form->Edit_ort, "Halle 7");
    Type("P", folder.Path());
    const std::size_t asked = Dialogs.Asked().size();
    for (QPushButton* button : {form->Button_save_only, form->Button_saveandclear}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->click();
        EXPECT_EQ(form->LastResult, 0) << "the dialog stays open";
        EXPECT_EQ(form->Field, field) << "nothing cleared";
    }
    ASSERT_EQ(Dialogs.Asked().size(), asked + 2) << "the reason is shown each time";
    EXPECT_NE(Dialogs.Asked().back().Text.find("morgen"), std::string::npos) << Dialogs.Asked().back().Text;
    EXPECT_FALSE(FileExists(folder / "P.qel"));
    EXPECT_TRUE(Optionen->ProjectFileList.Empty());
    EXPECT_NE(Optionen->ArchivLocation, "Halle 7") << "the settings keep what they had";
    EXPECT_EQ(field->Values[0][0], day);
    EXPECT_EQ(field->SensorHeadId, 0);

    // Corrected, the same save goes through with the new date.
    grid->SetCell(0, row, DateToStr(day + 1));
    form->Button_save_only->click();
    ASSERT_EQ(form->LastResult, TMonitorControlForm::ResultSaved);
    CQelDatei project(folder / "P.qel", CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 1u);
    EXPECT_EQ(project.Fields[0]->Values[0][0], day + 1);
}

// The refusal of a header cell that is no date says so in the interface's
// language, never in the conversion library's English.
TEST_F(SaveDialog, AHeaderCellThatIsNoDateIsRefusedInTheInterfacesLanguage)
{
    const struct {
        int language;
        const char* told;
    } cases[] = {
        {CTexts::German, "\"morgen\" ist kein g\xFCltiges Datum und keine g\xFCltige Uhrzeit."},
        {CTexts::English, "\"morgen\" is not a valid date or time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(Optionen->SetLanguage(c.language));
        CMessfeld* field = NewField("Feld");
        for (std::vector<double>& record : field->Values)
            record = {EncodeDate(2026, 12, 14), EncodeTime(9, 0, 0, 0), 5};
        QWidget page;
        auto* grid = new TStringGrid(&page);
        CMessfeldTable table(&page, &page, grid, field);
        table.SetViewOptions(5, clBtnFace, nullptr, 0);
        grid->SetCell(0, grid->FixedRows(), "morgen");
        form->FillSaveDialog(true, field, &table, 4711, nullptr);
        SetText(form->Edit_name, "Feld");
        Type("P", folder.Path());
        form->show();
        const std::size_t asked = Dialogs.Asked().size();
        UserClick(form->Button_save_only);
        ASSERT_EQ(Dialogs.Asked().size(), asked + 1);
        EXPECT_EQ(Dialogs.Asked().back().Text, c.told);
        EXPECT_EQ(form->LastResult, 0);
        form->hide();
    }
}

TEST_F(SaveDialog, LineInputsKeepToTheirRangesRowsAndOrder)
{
    CTablePatcher layout("1|A|[10..100]|20#-2|B||#3|C|[x/y/z]|y", "6|7|9");
    form->ShowLineInputs(nullptr, &layout);
    EXPECT_TRUE(form->GB_MF_Line_Inputs->isVisibleTo(form.get()));
    EXPECT_FALSE(form->GB_MF_Props->isVisibleTo(form.get()));
    ASSERT_EQ(form->InputControls.size(), 2u);
    auto* choice = qobject_cast<QComboBox*>(form->InputControls[0]);
    auto* edit = qobject_cast<QLineEdit*>(form->InputControls[1]);
    ASSERT_TRUE(choice && edit);
    EXPECT_EQ(GetText(choice), "y");
    EXPECT_EQ(GetText(edit), "20");
    const int step = edit->height() + 30;
    EXPECT_EQ(choice->y(), 40) << "row 0: the last record";
    EXPECT_EQ(edit->y(), 2 * step + 40) << "row 2: the read-only record keeps row 1 empty";
    EXPECT_EQ(GetCaption(form->InputLabels[1]), "A [10..100]");

    // The range applies to the finished input, not to each keystroke on
    // the way to it.
    const std::pair<std::string, std::string> typed[] = {{"5", "10"}, {"250", "100"}, {"?/?", "?/?"}, {"55", "55"}};
    for (const auto& [in, out] : typed) {
        SetText(edit, in);
        EXPECT_EQ(GetText(edit), in) << "while typing";
        form->LineInputFinished(edit);
        EXPECT_EQ(GetText(edit), out) << in;
    }
    SetText(edit, "abc");
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(GetText(edit), "abc");

    // A choice and Enter move on; after the last input the accept button
    // takes over.
    form->show();
    QApplication::setActiveWindow(form.get());
    form->LineInputChange(choice);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_TRUE(form->LineInputKeyDown(edit, 13));
    EXPECT_EQ(QApplication::focusWidget(), form->Button_AceptInput);
    EXPECT_FALSE(form->LineInputKeyDown(edit, 65));
    form->Button_AceptInput->click();
    EXPECT_EQ(form->LastResult, TMonitorControlForm::ResultSavedAndCleared);

    // A second layout replaces the inputs.
    CTablePatcher other("1|A|[0..1]|0", "6");
    form->ShowLineInputs(nullptr, &other);
    EXPECT_EQ(form->InputControls.size(), 1u);
    EXPECT_EQ(form->InputLabels.size(), 1u);
}

} // namespace
