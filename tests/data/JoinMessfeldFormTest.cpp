// The join dialog offscreen: picking fields, placing them with the mouse,
// the preview, the name and the joined field in the project file.
#include "data/JoinMessfeldForm.h"
#include "tests/support/UnwritableFolder.h"

#include "data/QelDatei.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"
#include "platform/DialogScript.h"
#include "platform/WidgetText.h"
#include "tests/data/DataTestSupport.h"
#include "tests/data/JoinTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace {

class JoinFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateControlBox());
        path = dir / "project.qel";
        project = std::make_unique<CQelDatei>(path);
    }
    void TearDown() override
    {
        form.reset();
        project.reset();
        delete ControlBox;
        ControlBox = nullptr;
    }

    // A field of 10 x 5 cells on a 100 mm grid holding value in every cell.
    void AddField(const std::string& name, double value, int columns = 10, int rows = 5, int step = 100)
    {
        auto* field = new CMessfeld;
        MakeFlatField(*field, columns, rows, value, 2, step);
        field->Name = name;
        ASSERT_TRUE(project->AddField(field));
    }
    TJoinMessfeldForm& Open()
    {
        form = std::make_unique<TJoinMessfeldForm>(nullptr, project.get(), 10);
        form->show();
        return *form;
    }
    void CheckRow(int row)
    {
        form->SourceFields_CheckListBox->item(row)->setCheckState(Qt::Checked);
    }
    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < form->SourceFields_CheckListBox->count(); ++i)
            texts.push_back(QStringToAnsi(form->SourceFields_CheckListBox->item(i)->text()));
        return texts;
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at(x, y);
        QMouseEvent event(type, at, form->JoinFieldImage->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->JoinFieldImage, &event);
    }
    void Drag(int x, int y, int toX, int toY)
    {
        Mouse(QEvent::MouseButtonPress, x, y);
        Mouse(QEvent::MouseMove, toX, toY);
        Mouse(QEvent::MouseButtonRelease, toX, toY);
    }
    static std::string Caption(const QObject* control) { return GetCaption(control); }

    TempDir dir;
    std::string path;
    std::unique_ptr<CQelDatei> project;
    std::unique_ptr<TJoinMessfeldForm> form;
    PromptAnswers prompts;
    ScriptedServices services;
};

TEST_F(JoinFormTest, OpensWithTheFieldsAndNothingChosen)
{
    AddField("A", 1);
    AddField("B", 2);
    TJoinMessfeldForm& f = Open();
    EXPECT_EQ(Caption(&f), GetText(TXT_JOIN_CAPTION));
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(GetText(f.MFJoin_Memo), GetText(TXT_JOIN_HINT_START));
    EXPECT_EQ(Caption(f.Label_Size_Item), "???");
    EXPECT_EQ(Caption(f.Label_Size_Result), "???");
    EXPECT_EQ(Caption(f.Button_CreateJoinField), GetText(TXT_JOIN_CREATE));
    EXPECT_EQ(Caption(f.RB_ru_Orientation), GetText(TXT_JOIN_LOWER_RIGHT));
    EXPECT_FALSE(f.Button_CreateJoinField->isEnabled());
    EXPECT_FALSE(f.Button_TurnItem->isEnabled());
    EXPECT_TRUE(f.RB_lo_Orientation->isChecked());
    EXPECT_EQ(f.Corner(), JOIN_UPPER_LEFT);
}

TEST_F(JoinFormTest, PickingRefusesUnfitFieldsWithAMessage)
{
    AddField("A", 1);
    AddField("B", 2);
    AddField("C", 3, 4, 4);
    project->Fields[1]->XRuler[3] = 333; // B: uneven X ruler
    project->Fields[2]->YRuler = {0, 50, 100, 150}; // C: another Y step
    TJoinMessfeldForm& f = Open();

    CheckRow(1); // B as base: refused
    ASSERT_EQ(prompts.Asked.size(), 1u);
    EXPECT_EQ(prompts.Asked[0].Message, GetText(TXT_JOIN_REFUSED) + "\r\n" + GetText(TXT_JOIN_UNEVEN_X) + "\r\n");
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(f.Join.BaseChosen);

    CheckRow(0); // A as base: C leaves
    ASSERT_EQ(prompts.Asked.size(), 2u);
    EXPECT_EQ(prompts.Asked[1].Title, GetText(TXT_JOIN_UNFIT_TITLE));
    EXPECT_NE(prompts.Asked[1].Message.find("A  <->  C )"), std::string::npos);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{GetText(TXT_JOIN_BASE) + "A"}));
    EXPECT_EQ(GetText(f.MFJoin_Memo), GetText(TXT_JOIN_HINT_PLACE));
    EXPECT_TRUE(f.Button_CreateJoinField->isEnabled());
    EXPECT_EQ(Caption(f.Label_Size_Result), "(10x5) (900x400)mm");
    EXPECT_EQ(Caption(f.Button_TurnItem), GetText(TXT_JOIN_TURN) + "0\xB0");
    // The fields stay in the project.
    EXPECT_EQ(project->Fields.size(), 3u);

    // The base cannot be unchecked.
    f.SourceFields_CheckListBox->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.SourceFields_CheckListBox->item(0)->checkState(), Qt::Checked);
    EXPECT_NE(f.Join.Entries[0].Item, nullptr);
}

TEST_F(JoinFormTest, PreviewShowsCellsSelectionAndSizes)
{
    AddField("A", 1);
    auto* holes = new CMessfeld;
    MakeJoinField(*holes, 10, 5, 2, 100, 100, [](int c, int, int) { return c == 0 ? MF_NO_VALUE : 5.0; });
    holes->Name = "H";
    ASSERT_TRUE(project->AddField(holes));
    TJoinMessfeldForm& f = Open();
    CheckRow(0);
    CheckRow(1);
    const MFJoinItem& base = *f.Join.Entries[0].Item;
    const MFJoinItem& second = *f.Join.Entries[1].Item;
    ASSERT_EQ(f.Join.SelectedItem, &second);
    EXPECT_EQ(second.X, 0);
    const QImage& image = f.Image();
    const QColor background = f.Image_ScrollBox->palette().color(QPalette::Window);
    // The base: a dot per cell; the selected item: no dot in its empty
    // column, a red frame, and the circle on its first cell.
    EXPECT_EQ(image.pixelColor(base.X + 4, base.Y + 4), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(base.X + 5, base.Y + 2), background);
    EXPECT_EQ(image.pixelColor(second.X + 4 + 3, second.Y + 4 + 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(second.X + 1, second.Y + 4), background);
    EXPECT_EQ(image.pixelColor(second.X + 30, second.Y + 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(second.X + 1, second.Y + 3), QColor(Qt::black)); // circle outline
    EXPECT_EQ(Caption(f.Label_Size_Item), "(10x5) (900x400)mm");
    EXPECT_TRUE(f.Button_TurnItem->isEnabled());

    f.Button_TurnItem->click();
    EXPECT_EQ(second.Rotation, 90);
    EXPECT_EQ(Caption(f.Label_Size_Item), "(5x10) (400x900)mm");
    EXPECT_EQ(Caption(f.Button_TurnItem), GetText(TXT_JOIN_TURN) + "90\xB0");

    // Clicking the base in the list selects it; a click beside every item
    // clears the selection.
    f.SourceFields_CheckListBox->setCurrentRow(0);
    EXPECT_EQ(f.Join.SelectedItem, &base);
    Mouse(QEvent::MouseButtonPress, f.Join.ImageWidth - 1, f.Join.ImageHeight - 1);
    Mouse(QEvent::MouseButtonRelease, f.Join.ImageWidth - 1, f.Join.ImageHeight - 1);
    EXPECT_EQ(f.Join.SelectedItem, nullptr);
    EXPECT_FALSE(f.Button_TurnItem->isEnabled());
    EXPECT_EQ(Caption(f.Button_TurnItem), GetText(TXT_JOIN_TURN) + "??");
    EXPECT_EQ(Caption(f.Label_Size_Item), "???");
}

// A slow drag of many small moves keeps the field under the pointer: what a
// move brings short of a whole cell counts toward the next one.
TEST_F(JoinFormTest, ASlowDragKeepsTheFieldUnderThePointer)
{
    AddField("A", 2);
    AddField("B", 4);
    TJoinMessfeldForm& f = Open();
    CheckRow(0);
    CheckRow(1);
    MFJoinItem& second = *f.Join.Entries[1].Item;
    const int x0 = second.X;
    const int y0 = second.Y;
    const QPoint start(x0 + 1, y0 + 1);
    const QPoint way(264, 273);
    std::vector<QPoint> path{start};
    for (int i = 1; i <= 60; ++i)
        path.push_back(start + QPoint(way.x() * i / 60, way.y() * i / 60));
    UserDragAlong(f.JoinFieldImage, path);
    EXPECT_FALSE(f.Join.Dragging());
    EXPECT_LT(std::abs(second.X - x0 - way.x()), JoinCellPixels) << second.X - x0;
    EXPECT_LT(std::abs(second.Y - y0 - way.y()), JoinCellPixels) << second.Y - y0;
    EXPECT_EQ(second.X % JoinCellPixels, 0);
    EXPECT_EQ(second.Y % JoinCellPixels, 0);
}

TEST_F(JoinFormTest, PlacedWithTheMouseAndAddedToTheProject)
{
    AddField("A", 2);
    AddField("B", 4);
    TJoinMessfeldForm& f = Open();
    CheckRow(0);
    CheckRow(1);
    MFJoinItem& base = *f.Join.Entries[0].Item;
    MFJoinItem& second = *f.Join.Entries[1].Item;
    // Dragged from the image's corner to one cell right of the base.
    const int targetX = base.X + 30 + 3;
    const int targetY = base.Y;
    Mouse(QEvent::MouseButtonPress, 1, 1);
    Mouse(QEvent::MouseMove, 1 + targetX, 1 + targetY);
    EXPECT_TRUE(f.Join.Dragging());
    EXPECT_FALSE(f.Button_CreateJoinField->isEnabled());
    Mouse(QEvent::MouseButtonRelease, 1 + targetX, 1 + targetY);
    EXPECT_FALSE(f.Join.Dragging());
    EXPECT_EQ(second.X, targetX);
    EXPECT_EQ(second.Y, targetY);
    EXPECT_EQ(Caption(f.Label_Size_Result), "(21x5) (2000x400)mm");
    EXPECT_TRUE(f.Button_CreateJoinField->isEnabled());

    f.RB_ru_Orientation->setChecked(true);
    prompts.Type("Wand|Nord");
    prompts.Type("Wand Nord");
    f.Button_CreateJoinField->click();
    ASSERT_EQ(prompts.Asked.size(), 2u);
    EXPECT_EQ(prompts.Asked[0].Message, GetText(TXT_JOIN_NAME_PROMPT));
    EXPECT_EQ(prompts.Asked[0].Input, GetText(TXT_JOIN_NAME_PROPOSAL) + "(21x5)");
    EXPECT_EQ(prompts.Asked[1].Message, GetText(TXT_JOIN_NAME_PROMPT) + "\r\n\r\n" + GetText(TXT_JOIN_NAME_RULE));
    EXPECT_EQ(prompts.Asked[1].Input, "Wand|Nord");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(project->Fields.size(), 3u);
    EXPECT_EQ(f.ResultField, project->Fields[2]);

    // The file holds the joined field: lower right origin, B's values at
    // column 0, the gap without values, A's at the far end.
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 3u);
    const CMessfeld& joined = *reread.Fields[2];
    EXPECT_EQ(joined.Name, "Wand Nord");
    EXPECT_EQ(joined.Flags, 3u);
    EXPECT_EQ(joined.Columns, 21);
    EXPECT_EQ(joined.Layers.size(), 2u);
    EXPECT_EQ(joined.Layers[1]->Values[0][0], 4.0);
    EXPECT_EQ(joined.Layers[1]->Values[10][4], MF_NO_VALUE);
    EXPECT_EQ(joined.Layers[0]->Values[20][4], 2.0);
    EXPECT_TRUE(joined.Consistent) << joined.ConsistencyError;
    EXPECT_TRUE(services.messages.empty());
}

// The name asked for is typed as soon as the question shows: the keys go
// into the name's input, and Enter takes it.
TEST_F(JoinFormTest, TheNameTypedAtTheQuestionNamesTheJoinedField)
{
    AddField("A", 2);
    AddField("B", 4);
    TJoinMessfeldForm& f = Open();
    CheckRow(0);
    prompts.TypeKeys("wand sued");
    f.Button_CreateJoinField->click();
    ASSERT_EQ(prompts.Asked.size(), 1u);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[2]->Name, "wand sued");
}

// The project file keeps names as Windows-1252: a name typed with characters
// it cannot hold is refused with a message naming them and asked again
// holding what was typed, instead of being stored with "?".
TEST_F(JoinFormTest, ANameBeyondWindows1252IsAskedAgainNotChanged)
{
    AddField("A", 2);
    AddField("B", 4);
    TJoinMessfeldForm& f = Open();
    CheckRow(0);
    ScopedDialogScript dialogs;
    const QString czech = QString::fromUtf8("Wand \xC5\x91 \xC4\x8C");
    prompts.TypeText(czech);
    prompts.TypeKeys("wand sued");
    UserClick(f.Button_CreateJoinField);
    ASSERT_EQ(prompts.Asked.size(), 2u);
    ASSERT_TRUE(prompts.Asked[1].Input);
    EXPECT_EQ(*prompts.Asked[1].Input, QStringToFileName(czech)) << "asked again with what was typed";
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC5\x91\xC4\x8C"))), std::string::npos)
        << dialogs.Last().Text;
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[2]->Name, "wand sued");
}

// Another program appends a field "wall" to the file before the user names
// the joined field "wall": the joined field takes the next free name beside
// it, so the file never holds two fields of one name.
TEST_F(JoinFormTest, TheJoinedFieldNeverTakesANameTheFileGainedMeanwhile)
{
    AddField("A", 2);
    AddField("B", 4);
    TJoinMessfeldForm& f = Open();
    CheckRow(0);
    {
        CQelDatei other(path);
        auto* appended = new CMessfeld;
        MakeFlatField(*appended, 10, 5, 8, 2);
        appended->Name = "wall";
        ASSERT_TRUE(other.AddField(appended));
    }
    prompts.TypeKeys("wall");
    UserClick(f.Button_CreateJoinField);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    std::vector<std::string> names;
    for (const CMessfeld* field : CQelDatei(path).Fields)
        names.push_back(field->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "wall", "wall(1)"}));
    ASSERT_EQ(project->Fields.size(), 4u);
    EXPECT_EQ(project->Fields[3]->Name, "wall(1)");
}

// When the joined field cannot be added, the user is told, the project
// stays as it was and the dialog stays open for another try.
TEST_F(JoinFormTest, AFieldThatCannotBeAddedKeepsTheDialogOpen)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    std::string kept;
    std::unique_ptr<UnwritableFolder> shut;
    const Case cases[] = {
        // A project folder made read-only: the system's reason.
        {"read-only folder",
         [this, &shut] {
             shut = std::make_unique<UnwritableFolder>(dir / "sub");
         },
         [&shut] {
             shut.reset();
         }},
        {"no free name",
         [this] {
             for (int k = 1; k <= 999; ++k) {
                 auto* taken = new CMessfeld;
                 taken->Name = "J(" + std::to_string(k) + ")";
                 project->Fields.push_back(std::unique_ptr<CMessfeld>(taken));
             }
         },
         [this] {
             project->Fields.pop_back();
         }},
        // Gone with its folder, then put back as it was.
        {"file gone",
         [this, &kept] {
             kept = ReadTestFile(path);
             std::filesystem::remove_all(dir / "sub");
         },
         [this, &kept] {
             std::filesystem::create_directories(dir / "sub");
             WriteTestFile(path, kept);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        form.reset();
        std::filesystem::create_directories(dir / "sub");
        path = dir / ("sub/" + std::string(k.what) + ".qel");
        project = std::make_unique<CQelDatei>(path);
        AddField("J", 1);
        TJoinMessfeldForm& f = Open();
        CheckRow(0);
        k.spoil();
        const size_t fields = project->Fields.size();
        services.messages.clear();
        prompts.Type("J");
        f.Button_CreateJoinField->click();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].rfind(GetText(TXT_JOIN_REFUSED), 0), 0u);
        EXPECT_NE(services.messages[0].find(path), std::string::npos);
        // The reason follows the file's name.
        const std::string reasons[] = {SystemReasonPhrase(::geteuid() == 0 ? EROFS : EACCES),
                                       "(999)",
                                       CQelDatei::FileGoneText(path)};
        EXPECT_NE(services.messages[0].find(reasons[&k - cases]), std::string::npos) << services.messages[0];
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.ResultField, nullptr);
        EXPECT_EQ(project->Fields.size(), fields);
        EXPECT_TRUE(f.Button_CreateJoinField->isEnabled());
        EXPECT_EQ(Caption(f.Button_CreateJoinField), GetText(TXT_JOIN_CREATE));

        k.mend();
        prompts.Type("J");
        f.Button_CreateJoinField->click();
        EXPECT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(project->Fields.back(), f.ResultField);
        EXPECT_EQ(project->Fields.back()->Name.substr(0, 2), "J(");
    }
}

// The project tree's entry: modal, true only when a field was added.
TEST_F(JoinFormTest, EntryPointReportsWhetherAFieldWasAdded)
{
    AddField("A", 1);
    AddField("B", 2);
    const auto drive = [](bool create) {
        QTimer::singleShot(0, [create] {
            auto* dialog = dynamic_cast<TJoinMessfeldForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->SourceFields_CheckListBox->item(1)->setCheckState(Qt::Checked);
            (create ? dialog->Button_CreateJoinField : dialog->Button_Abort)->click();
        });
    };
    drive(false);
    EXPECT_FALSE(JoinFieldsOfProject(*project, nullptr, 100));
    EXPECT_EQ(project->Fields.size(), 2u);

    drive(true);
    prompts.Type("AB");
    EXPECT_TRUE(JoinFieldsOfProject(*project, nullptr, 100));
    ASSERT_EQ(project->Fields.size(), 3u);
    EXPECT_EQ(project->Fields[2]->Name, "AB");
    EXPECT_EQ(project->Fields[2]->Layers[0]->Values[0][0], 2.0);
}

} // namespace

namespace {

// Another program changes a field's values in the file while the dialog is
// open: a joined field is made only from fields the file still holds as they
// were read; otherwise nothing is written, the user is told and the dialog
// closes with the project showing what the file holds.
TEST_F(JoinFormTest, AJoinedFieldIsNeverMadeFromFieldsAnotherProgramChangedMeanwhile)
{
    struct Case {
        const char* changed;
        bool joined;
    };
    for (const Case& k : {Case{"A", false}, Case{"C", true}}) {
        SCOPED_TRACE(k.changed);
        form.reset();
        path = dir / (std::string(k.changed) + ".qel");
        project = std::make_unique<CQelDatei>(path);
        AddField("A", 2);
        AddField("B", 4);
        AddField("C", 6);
        TJoinMessfeldForm& f = Open();
        CheckRow(0);
        CheckRow(1);
        {
            CQelDatei other(path);
            const int at = other.FindField(k.changed);
            ASSERT_GE(at, 0);
            CMessfeld& changed = *other.Fields[static_cast<std::size_t>(at)];
            changed.SelectLayer(0);
            changed.Values[0][0] = 9;
            changed.SelectLayer(0);
            ASSERT_TRUE(other.Save());
        }
        const std::string written = ReadTestFile(path);
        services.messages.clear();
        prompts.Type("AB");
        UserClick(f.Button_CreateJoinField);
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible());

        CQelDatei reread(path);
        const int changed = reread.FindField(k.changed);
        ASSERT_GE(changed, 0);
        reread.Fields[static_cast<std::size_t>(changed)]->SelectLayer(0);
        EXPECT_EQ(reread.Fields[static_cast<std::size_t>(changed)]->Values[0][0], 9.0);
        if (k.joined) {
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_TRUE(services.messages.empty());
            ASSERT_EQ(reread.Fields.size(), 4u);
            EXPECT_EQ(reread.Fields[3]->Name, "AB");
            continue;
        }
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(f.ResultField, nullptr);
        EXPECT_EQ(ReadTestFile(path), written);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_NE(services.messages[0].find("\"A\""), std::string::npos) << services.messages[0];
        EXPECT_NE(services.messages[0].find(path), std::string::npos) << services.messages[0];
        EXPECT_EQ(project->LastRefusal, CQelDatei::Refusal::ChangedTooOnDisk);
        ASSERT_EQ(project->Fields.size(), 3u);
        project->Fields[0]->SelectLayer(0);
        EXPECT_EQ(project->Fields[0]->Values[0][0], 9.0);
    }
}

} // namespace

namespace {

// Tab until control has the dialog's focus; false when it never gets it.
bool TabTo(QWidget* dialog, QWidget* control)
{
    for (int i = 0; i < 30 && dialog->focusWidget() != control; ++i)
        UserKey(dialog, Qt::Key_Tab);
    return dialog->focusWidget() == control;
}

// Tab to the create button and press it with Space; true when the dialog
// closes with the joined field made.
bool CreateByKeys(TJoinMessfeldForm& form)
{
    if (!TabTo(&form, form.Button_CreateJoinField))
        return false;
    UserKey(&form, Qt::Key_Space);
    return form.result() == QDialog::Accepted;
}

} // namespace

// The whole join by keys: the fields checked in the list, the second placed
// directly beside the base on the image with the arrows (ten cells a key,
// one with Ctrl), the joined field created.
TEST_F(JoinFormTest, AFieldIsPlacedBesideTheBaseByKeys)
{
    AddField("A", 2);
    AddField("B", 4);
    TJoinMessfeldForm& f = Open();
    QListWidget* list = f.SourceFields_CheckListBox;
    ASSERT_TRUE(TabTo(&f, list));
    UserKey(&f, Qt::Key_Space);
    UserKey(&f, Qt::Key_Down);
    UserKey(&f, Qt::Key_Space);
    ASSERT_NE(f.Join.Entries[1].Item, nullptr) << "the second field checked";
    const MFJoinItem& base = *f.Join.Entries[0].Item;
    const MFJoinItem& second = *f.Join.Entries[1].Item;
    ASSERT_EQ(f.Join.SelectedItem, &second);

    ASSERT_TRUE(TabTo(&f, f.JoinFieldImage));
    const int columns = (base.X + base.DisplayedWidth() - second.X) / JoinCellPixels;
    const int rows = (base.Y - second.Y) / JoinCellPixels;
    for (const auto& [count, key] : {std::pair{columns, Qt::Key_Right}, std::pair{rows, Qt::Key_Down}}) {
        for (int i = 0; i < count / 10; ++i)
            UserKey(&f, key);
        for (int i = 0; i < count % 10; ++i)
            UserKey(&f, key, Qt::ControlModifier);
    }
    EXPECT_EQ(second.X, base.X + base.DisplayedWidth());
    EXPECT_EQ(second.Y, base.Y);
    EXPECT_EQ(Caption(f.Label_Size_Result), "(20x5) (1900x400)mm");
    // Space selects the other field, and the arrows move that one.
    UserKey(&f, Qt::Key_Space);
    EXPECT_EQ(f.Join.SelectedItem, &base);
    EXPECT_EQ(list->currentRow(), 0);
    // Enter steps through the corner pairs whose distance is shown.
    UserKey(&f, Qt::Key_Return);
    EXPECT_EQ(f.Join.CornerPairIndex, 1);
    EXPECT_TRUE(f.isVisible());

    prompts.Type("Wand");
    ASSERT_TRUE(CreateByKeys(f));
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[2]->Columns, 20);
    EXPECT_EQ(reread.Fields[2]->Layers[0]->Values[19][4], 4.0);
}

// Two fields whose rulers reach far, placed side by side by keys: a joined
// field wider than a ruler reaches is refused with its size and the reach,
// nothing is asked or added and the dialog stays open; a step less and it
// is made up to the last millimetre a ruler holds.
TEST_F(JoinFormTest, AJoinedFieldBeyondWhatARulerHoldsIsRefusedWithItsSize)
{
    for (const auto& [step, taken] : {std::pair{1000000000, false}, std::pair{MF_RULER_LIMIT / 5, true}}) {
        SCOPED_TRACE(step);
        form.reset();
        path = dir / ("wide" + std::to_string(step) + ".qel");
        project = std::make_unique<CQelDatei>(path);
        AddField("A", 1, 3, 3, step);
        AddField("B", 2, 3, 3, step);
        TJoinMessfeldForm& f = Open();
        ASSERT_TRUE(TabTo(&f, f.SourceFields_CheckListBox));
        UserKey(&f, Qt::Key_Space);
        UserKey(&f, Qt::Key_Down);
        UserKey(&f, Qt::Key_Space);
        ASSERT_NE(f.Join.Entries[1].Item, nullptr);
        const MFJoinItem& base = *f.Join.Entries[0].Item;
        const MFJoinItem& second = *f.Join.Entries[1].Item;
        ASSERT_TRUE(TabTo(&f, f.JoinFieldImage));
        for (const auto& [count, key] : {std::pair{(base.X + base.DisplayedWidth() - second.X) / JoinCellPixels, Qt::Key_Right},
                                         std::pair{(base.Y - second.Y) / JoinCellPixels, Qt::Key_Down}})
            for (int i = 0; i < count; ++i)
                UserKey(&f, key, Qt::ControlModifier);
        ASSERT_EQ(second.X, base.X + base.DisplayedWidth());
        const std::string width = std::to_string(5LL * step), height = std::to_string(2LL * step);
        EXPECT_EQ(Caption(f.Label_Size_Result), "(6x3) (" + width + "x" + height + ")mm");
        prompts.Type("Weit");
        services.messages.clear();
        EXPECT_EQ(CreateByKeys(f), taken);
        CQelDatei reread(path);
        if (taken) {
            ASSERT_EQ(reread.Fields.size(), 3u);
            EXPECT_EQ(reread.Fields[2]->XRuler, (std::vector<int>{0, step, 2 * step, 3 * step, 4 * step, 5 * step}));
            EXPECT_EQ(reread.Fields[2]->Width, 5 * step);
            EXPECT_TRUE(reread.Fields[2]->Consistent);
            EXPECT_TRUE(services.messages.empty());
        } else {
            EXPECT_EQ(reread.Fields.size(), 2u);
            EXPECT_TRUE(prompts.Asked.empty()) << "no name asked";
            EXPECT_TRUE(f.isVisible());
            ASSERT_EQ(services.messages.size(), 1u);
            const std::string& message = services.messages[0];
            EXPECT_EQ(message.rfind(GetText(TXT_JOIN_REFUSED), 0), 0u) << message;
            EXPECT_NE(message.find(width + " x " + height + " mm"), std::string::npos) << message;
            EXPECT_NE(message.find(std::to_string(MF_RULER_LIMIT) + " mm"), std::string::npos) << message;
        }
    }
}

// Fields laid on top of each other by keys join into the mean of their
// cells, also where their sum leaves the range of reals, or where only what
// the sum's rounding kept aside does: the file holds the mean, never a cell
// without a value.
TEST_F(JoinFormTest, OverlappingValuesAtTheEndsOfTheRangeJoinIntoTheirMean)
{
    std::vector<std::vector<double>> cases{{kLargest, 9e291, 9e291}};
    for (double v : {kSmallest, 1e-300, 1e19, 1e308, kLargest})
        for (const std::vector<double>& c :
             std::initializer_list<std::vector<double>>{{v, v}, {-v, -v}, {v, -v}, {kLargest, v}})
            cases.push_back(c);
    int run = 0;
    for (const std::vector<double>& values : cases) {
        long double exact = 0;
        std::string trace;
        for (const double v : values) {
            exact += static_cast<long double>(v) / values.size();
            trace += FloatToStr(v) + " ";
        }
        const double mean = static_cast<double>(exact);
        SCOPED_TRACE(trace);
        form.reset();
        path = dir / ("overlap" + std::to_string(++run) + ".qel");
        project = std::make_unique<CQelDatei>(path);
        for (std::size_t k = 0; k < values.size(); ++k)
            AddField(std::string(1, static_cast<char>('A' + k)), values[k], 3, 3);
        TJoinMessfeldForm& f = Open();
        ASSERT_TRUE(TabTo(&f, f.SourceFields_CheckListBox));
        UserKey(&f, Qt::Key_Space);
        // Each further field checked, then moved onto the base.
        for (std::size_t k = 1; k < values.size(); ++k) {
            ASSERT_TRUE(TabTo(&f, f.SourceFields_CheckListBox));
            UserKey(&f, Qt::Key_Down);
            UserKey(&f, Qt::Key_Space);
            ASSERT_NE(f.Join.Entries[k].Item, nullptr);
            const MFJoinItem& base = *f.Join.Entries[0].Item;
            const MFJoinItem& placed = *f.Join.Entries[k].Item;
            ASSERT_TRUE(TabTo(&f, f.JoinFieldImage));
            for (const auto& [count, key] : {std::pair{(base.X - placed.X) / JoinCellPixels, Qt::Key_Right},
                                             std::pair{(base.Y - placed.Y) / JoinCellPixels, Qt::Key_Down}})
                for (int i = 0; i < count; ++i)
                    UserKey(&f, key, Qt::ControlModifier);
            ASSERT_EQ(placed.X, base.X);
            ASSERT_EQ(placed.Y, base.Y);
        }
        prompts.Type("Joined");
        ASSERT_TRUE(CreateByKeys(f));

        CQelDatei reread(path);
        ASSERT_EQ(reread.Fields.size(), values.size() + 1);
        const CMessfeld& joined = *reread.Fields.back();
        ASSERT_EQ(joined.Columns, 3);
        ASSERT_EQ(joined.Rows, 3);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                // The file's numbers carry fifteen digits.
                EXPECT_NEAR(joined.Layers[0]->Values[static_cast<size_t>(c)][static_cast<size_t>(r)], mean,
                            1e-14 * std::fabs(mean))
                    << c << "," << r;
        EXPECT_TRUE(services.messages.empty());
    }
}

namespace {

// Every cell of a placed field on the preview: the dot in the middle of its
// three by three pixels is black exactly where the join takes a value from
// the field at that spot, and the rest of the cell shows the background
// (unhighlighted the items beneath would show; the highlight's brush is the
// background too). Left out: the cell whose dot the origin's circle covers,
// the outline along the field's edge, and what lies near the ends of the
// line to the previous field.
void ExpectPreviewShowsField(TJoinMessfeldForm& f, const MFJoinItem& item, const std::vector<QPoint>& lineEnds)
{
    const QImage& image = f.Image();
    const QColor background = f.Image_ScrollBox->palette().color(QPalette::Window);
    int dc0 = 0, dr0 = 0;
    item.DisplayedCell(0, 0, dc0, dr0);
    for (int dc = 0; dc < item.DisplayedColumns(); ++dc) {
        for (int dr = 0; dr < item.DisplayedRows(); ++dr) {
            const QPoint dot(item.X + JoinCellPixels * dc + 1, item.Y + JoinCellPixels * dr + 1);
            if (std::any_of(lineEnds.begin(), lineEnds.end(), [&](QPoint end) { return (end - dot).manhattanLength() <= 6; }))
                continue;
            SCOPED_TRACE("displayed cell " + std::to_string(dc) + "," + std::to_string(dr) + " turned by "
                         + std::to_string(item.Rotation));
            if (dc == dc0 && dr == dr0) {
                EXPECT_EQ(image.pixelColor(dot), QColor(Qt::white)); // inside the circle
                continue;
            }
            bool held = false;
            for (int layer = 0; layer < static_cast<int>(item.Field->Layers.size()); ++layer) {
                double value = 0;
                held = (item.SourceValue(dot.x(), dot.y(), layer, value) && IsDefinedValue(value)) || held;
            }
            EXPECT_EQ(image.pixelColor(dot), held ? QColor(Qt::black) : background);
            // Beside the dot, away from the outline and the circle.
            const bool inner = dc > 0 && dr > 0 && dc + 1 < item.DisplayedColumns() && dr + 1 < item.DisplayedRows();
            if (inner && std::abs(dc - dc0) > 1 && std::abs(dr - dr0) > 1) {
                for (const QPoint beside : {QPoint(-1, -1), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    EXPECT_EQ(image.pixelColor(dot + beside), background);
            }
        }
    }
}

} // namespace

// The preview of each placed field shows its cells as they are, cell for
// cell, after ticking and after each turn, whatever the field's orientation
// and whether it starts turned: a dot where any layer holds a value, none
// where no layer does (also where a cell is only marked), the highlight
// around the selected field.
TEST_F(JoinFormTest, ThePreviewShowsEachFieldCellForCellWhenTickedAndTurned)
{
    struct Case {
        int baseDx, baseDy; // the base's grid steps
        int dx, dy;         // the second field's steps: swapped, it starts turned
        unsigned flags;     // the second field's orientation
    };
    const Case cases[] = {{100, 100, 100, 100, 0}, {100, 100, 100, 100, 1}, {100, 100, 100, 100, 2},
                          {100, 100, 100, 100, 3}, {100, 50, 50, 100, 0},   {100, 50, 50, 100, 3}};
    // Layer 0 leaves a pattern of holes, some of them marked; layer 1 fills
    // a few of them.
    const auto value = [](int c, int r, int layer) {
        if (layer == 1)
            return c == r ? 7.0 : MF_NO_VALUE;
        return (c + 2 * r) % 3 != 0 ? 1.0 + c : (c % 2 ? MF_MARKED_NO_VALUE : MF_NO_VALUE);
    };
    int run = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE("case " + std::to_string(run));
        form.reset();
        project = std::make_unique<CQelDatei>(dir / ("preview" + std::to_string(++run) + ".qel"));
        auto* base = new CMessfeld;
        MakeJoinField(*base, 6, 5, 2, k.baseDx, k.baseDy, value);
        base->Name = "A";
        ASSERT_TRUE(project->AddField(base));
        auto* second = new CMessfeld;
        MakeJoinField(*second, 7, 4, 2, k.dx, k.dy, value);
        second->Flags = k.flags;
        second->Name = "B";
        ASSERT_TRUE(project->AddField(second));

        TJoinMessfeldForm& f = Open();
        ASSERT_TRUE(TabTo(&f, f.SourceFields_CheckListBox));
        UserKey(&f, Qt::Key_Space);
        ASSERT_NE(f.Join.Entries[0].Item, nullptr);
        const MFJoinItem& baseItem = *f.Join.Entries[0].Item;
        ExpectPreviewShowsField(f, baseItem, {});
        UserKey(&f, Qt::Key_Down);
        UserKey(&f, Qt::Key_Space);
        ASSERT_NE(f.Join.Entries[1].Item, nullptr);
        const MFJoinItem& item = *f.Join.Entries[1].Item;
        ASSERT_EQ(f.Join.SelectedItem, &item);

        for (int turn = 0; turn <= 4; ++turn) {
            if (turn > 0)
                UserClick(f.Button_TurnItem);
            SCOPED_TRACE("turns " + std::to_string(turn));
            // The line between the nearest corners of the two fields.
            const JoinCornerPair pair = f.Join.CurrentCornerPair();
            QPoint from, to;
            JoinCornerPoint(baseItem, pair.PreviousCorner, from.rx(), from.ry());
            JoinCornerPoint(item, pair.SelectedCorner, to.rx(), to.ry());
            ExpectPreviewShowsField(f, baseItem, {from, to});
            ExpectPreviewShowsField(f, item, {from, to});
            // The highlight's red frame just right of and below the selected
            // field (it lies at the image's upper left corner).
            const QImage& image = f.Image();
            const int right = item.X + item.DisplayedWidth();
            const int bottom = item.Y + item.DisplayedHeight();
            for (const QPoint frame : {QPoint(right, item.Y + 2), QPoint(right, bottom), QPoint(item.X + 2, bottom)})
                EXPECT_EQ(image.pixelColor(frame), QColor(Qt::red));
        }
    }
}
