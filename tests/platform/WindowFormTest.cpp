// A form with one of each kind of control the program's forms use, driven
// offscreen as a user would: values set and read, handlers fired, messages
// processed until a timer ticks, dialogs answered from a script, and the
// tagged controls walked for relabelling.
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DialogScript.h"
#include "platform/RadioGroup.h"
#include "platform/StringList.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// Built the way the program's forms are: each control created with its
// parent, in the order it appears, with its text id in the tag.
class TSampleForm : public QWidget {
public:
    // The creation order is part of the contract: the walk test expects the tags 100 to 103 and
    // then 1 to 9, just as they are assigned here. A control added or moved changes that sequence.
    explicit TSampleForm(QWidget* owner)
        : QWidget(owner)
    {
        auto* layout = new QVBoxLayout(this);
        MainMenu = new QMenuBar(this);
        layout->setMenuBar(MainMenu);
        // The form is the parent of this menu and the bar lists it as well, so the walk can reach
        // it two ways and must still report tag 100 once.
        FileMenu = new QMenu(this);
        SetTag(FileMenu, 100);
        MainMenu->addMenu(FileMenu);
        OpenItem = FileMenu->addAction(QString());
        SetTag(OpenItem, 101);
        ExportMenu = FileMenu->addMenu(QString());
        SetTag(ExportMenu, 102);
        ExportItem = ExportMenu->addAction(QString());
        SetTag(ExportItem, 103);

        Caption = new QLabel(this);
        SetTag(Caption, 1);
        // The input and the memo stay untagged, so relabelling by tag leaves their contents alone.
        Input = new QLineEdit(this);
        Memo = new QPlainTextEdit(this);
        Units = new QComboBox(this);
        SetTag(Units, 2);
        Smooth = new QCheckBox(this);
        SetTag(Smooth, 3);
        Mode = new TRadioGroup(this);
        SetTag(Mode, 4);
        Mode->SetItems({"a", "b", "c"});
        Grid = new QTableWidget(3, 2, this);
        Tree = new QTreeWidget(this);
        Pages = new QTabWidget(this);
        // The pages hold nested controls, so the walk has to go down several levels: page 5
        // contains the frame 6, which contains the label 7.
        auto* firstPage = new QWidget(Pages);
        SetTag(firstPage, 5);
        Pages->addTab(firstPage, QString());
        Frame = new QGroupBox(firstPage);
        SetTag(Frame, 6);
        Inner = new QLabel(Frame);
        SetTag(Inner, 7);
        auto* secondPage = new QWidget(Pages);
        SetTag(secondPage, 8);
        Pages->addTab(secondPage, QString());
        // The panel has no tag of its own; the walk must pass through it to find the button below.
        auto* panel = new QWidget(secondPage);
        Apply = new QPushButton(panel);
        SetTag(Apply, 9);
        Ticker = new QTimer(this);

        // The element type is spelled out because a plain braced list of different pointer types
        // has no common type to deduce.
        for (QWidget* w : std::vector<QWidget*>{Caption, Input, Memo, Units, Smooth, Mode, Grid, Tree, Pages})
            layout->addWidget(w);

        // With the form as context object, each connection ends when the form is destroyed, so no
        // handler runs on a dead form.
        connect(Apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
        connect(Smooth, &QCheckBox::toggled, this, [this](bool on) { SmoothChanges.push_back(on); });
        connect(Mode, &TRadioGroup::Clicked, this, [this](int index) { ModeClicks.push_back(index); });
        connect(Ticker, &QTimer::timeout, this, [this] { ++Ticks; });
    }

    // Asks before it applies, and where to, as the program's handlers do.
    void ApplyClick()
    {
        // The answer is stored before the early return, so a test can tell a No from a handler
        // that never ran.
        Answer = MessageBox("\xDC" "bernehmen?", "Frage", MsgButtons::YesNo, MsgIcon::Question);
        if (Answer != MsgAnswer::Yes)
            return;
        FolderRequest request;
        request.Caption = "Zielordner w\xE4hlen";
        request.Root = "/tmp";
        BrowseForFolder(request, Folder);
        SetCaption(Caption, "Ziel: " + Folder);
    }

    // Plain pointers suffice: each control belongs to its Qt parent and is deleted with the form.
    QMenuBar* MainMenu;
    QMenu* FileMenu;
    QAction* OpenItem;
    QMenu* ExportMenu;
    QAction* ExportItem;
    QLabel* Caption;
    QLineEdit* Input;
    QPlainTextEdit* Memo;
    QComboBox* Units;
    QCheckBox* Smooth;
    TRadioGroup* Mode;
    QTableWidget* Grid;
    QTreeWidget* Tree;
    QTabWidget* Pages;
    QGroupBox* Frame;
    QLabel* Inner;
    QPushButton* Apply;
    QTimer* Ticker;

    // Both lists record events in the order they arrive, so tests can check the sequence as well
    // as the number.
    std::vector<bool> SmoothChanges;
    std::vector<int> ModeClicks;
    int Ticks = 0;
    MsgAnswer Answer = MsgAnswer::None;
    std::string Folder;
};

class WindowForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fills the pointer with a new form; every test starts from a form of its own.
        Application->CreateForm(form);
        form->show();
        // Handles the events that showing the form has queued before a test touches its controls.
        Application->ProcessMessages();
    }
    // The form belongs to Application, so the fixture does not delete it itself.
    void TearDown() override { Application->DestroyForms(); }

    TSampleForm* form = nullptr;
};

TEST_F(WindowForm, ValuesGoInAndComeOutAs1252)
{
    const std::string text = "Ma\xDF 5 \x80 \xE4\xF6\xFC";
    SetText(form->Input, text);
    EXPECT_EQ(GetText(form->Input), text);

    SetText(form->Memo, "Zeile 1\r\nZeile \xB2\r\n");
    EXPECT_EQ(GetText(form->Memo), "Zeile 1\r\nZeile \xB2\r\n");
    // The break at the end leaves a third, empty line in the memo, whereas a string list given the
    // same text would hold two.
    EXPECT_EQ(GetLines(form->Memo).Count(), 3);

    AddItem(form->Units, "mm", 10);
    AddItem(form->Units, "\xB5m", 1);
    form->Units->setCurrentIndex(1);
    EXPECT_EQ(GetText(form->Units), "\xB5m");
    int value = 0;
    ASSERT_TRUE(ItemValue(form->Units, 1, value));
    EXPECT_EQ(value, 1);

    // Column 1, row 2: the grid has three rows and two columns, so the reverse order would fall
    // outside it.
    SetCell(form->Grid, 1, 2, "\xB0" "C");
    EXPECT_EQ(GetCell(form->Grid, 1, 2), "\xB0" "C");
    EXPECT_EQ(GetCell(form->Grid, 0, 2), "");

    QTreeWidgetItem* root = AddNode(form->Tree, "Projekte");
    QTreeWidgetItem* leaf = AddChildNode(root, "B\xFC" "ro.qel");
    EXPECT_EQ(GetNodeText(leaf), "B\xFC" "ro.qel");
    EXPECT_EQ(root->childCount(), 1);

    // The caption of a page goes to its tab. The literal is split because "\x842" would be read as
    // one hex escape.
    SetCaption(form->Pages->widget(1), "Seite \x84" "2\x93");
    EXPECT_EQ(form->Pages->tabText(1), QString::fromUtf8("Seite \xE2\x80\x9E" "2\xE2\x80\x9C"));
}

TEST_F(WindowForm, HandlersFireAsTheUserWouldTriggerThem)
{
    // Two clicks switch the box on and off again, and each must arrive as a change of its own.
    form->Smooth->click();
    form->Smooth->click();
    EXPECT_EQ(form->SmoothChanges, (std::vector<bool>{true, false}));

    form->Mode->Button(2)->click();
    EXPECT_EQ(form->ModeClicks, std::vector<int>{2});
    EXPECT_EQ(form->Mode->ItemIndex(), 2);
}

TEST_F(WindowForm, ProcessingMessagesLetsTheTimerTick)
{
    form->Ticker->start(10);
    // The timer needs about 20 ms for two ticks; the limit of five seconds keeps a timer that
    // never fires from hanging the test.
    const uint64_t deadline = TickMs() + 5000;
    while (form->Ticks < 2 && TickMs() < deadline)
        Application->ProcessMessages();
    EXPECT_GE(form->Ticks, 2);
}

TEST_F(WindowForm, HandlerGetsQueuedYesAndFolder)
{
    ScopedDialogScript script;
    // The answers are queued before the click, because the handler runs to its end inside click()
    // and asks for them there.
    script.AnswerButton(MsgAnswer::Yes);
    script.AnswerFolder("/tmp/messung");
    form->Apply->click();

    EXPECT_EQ(form->Answer, MsgAnswer::Yes);
    EXPECT_EQ(GetCaption(form->Caption), "Ziel: /tmp/messung");
    // The question must come first and the folder second, matching the order in the handler.
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].Kind, DialogKind::MessageBox);
    EXPECT_EQ(script.Asked()[0].Text, "\xDC" "bernehmen?");
    EXPECT_EQ(script.Asked()[0].Buttons, MsgButtons::YesNo);
    EXPECT_EQ(script.Asked()[1].Kind, DialogKind::Folder);
    EXPECT_EQ(script.Asked()[1].Folder.Caption, "Zielordner w\xE4hlen");
    EXPECT_EQ(script.Asked()[1].Folder.Root, "/tmp");
    EXPECT_TRUE(script.Problems().empty());
    // No answer may be left over: that would mean a dialog was skipped.
    EXPECT_EQ(script.PendingAnswers(), 0);
}

TEST_F(WindowForm, NoAnswerStopsTheHandlerBeforeTheFolder)
{
    ScopedDialogScript script;
    script.AnswerButton(MsgAnswer::No);
    form->Apply->click();
    EXPECT_EQ(form->Answer, MsgAnswer::No);
    // Only the question was asked. The handler returned before it reached the folder dialog, for
    // which no answer is queued.
    EXPECT_EQ(script.Asked().size(), 1u);
}

TEST_F(WindowForm, WalkFindsEveryTaggedControlInCreationOrder)
{
    std::vector<int> tags;
    WalkControls(form, [&](QObject* control) {
        if (GetTag(control) != 0)
            tags.push_back(GetTag(control));
    });
    EXPECT_EQ(tags, (std::vector<int>{100, 101, 102, 103, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(WindowForm, WalkRelabelsNestedControls)
{
    WalkControls(form, [](QObject* control) {
        // A tag of 0 counts as false, so untagged controls keep their text.
        if (int tag = GetTag(control))
            SetCaption(control, "T" + std::to_string(tag));
    });
    EXPECT_EQ(form->FileMenu->title(), "T100");
    EXPECT_EQ(form->ExportItem->text(), "T103");
    EXPECT_EQ(form->Frame->title(), "T6");
    EXPECT_EQ(form->Inner->text(), "T7");
    // Relabelling the page widget changes the text of its tab, as a page shows no caption itself.
    EXPECT_EQ(form->Pages->tabText(0), "T5");
    EXPECT_EQ(form->Apply->text(), "T9");
    EXPECT_EQ(form->Mode->title(), "T4");
}

} // namespace
