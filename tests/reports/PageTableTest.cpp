// Paging, the page settings a page brings, the element table and its menu.
#include "tests/reports/ReportPartFixture.h"
#include "tests/support/UserInput.h"
#include "tests/support/FocusKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollBar>

namespace {

class PageTable : public ReportPartTest {
protected:
    // Opens a report of pages holding texts named by their page and place.
    void OpenPages(int pages, int elements = 0, const std::string& flags = "")
    {
        std::vector<std::vector<std::string>> content(pages);
        for (int p = 0; p < pages; ++p)
            for (int e = 0; e < elements; ++e)
                content[p].push_back(ElementLine(32, "p" + IntToStr(p + 1) + "e" + IntToStr(e + 1)));
        ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", content, flags)));
    }
    CPage& Current() { return *Part->CurrentReport->CurrentPage; }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (const auto& element : Current().Elements)
            captions.push_back(element->Caption);
        return captions;
    }
    // Selects element k of the current page as a left click on its row.
    void Pick(int k)
    {
        Part->Table_OnPageElements->setCurrentCell(k + 1, 1);
        Part->Table_OnPageElementsMouseDown(Qt::LeftButton, QPoint(), k + 1);
    }
    // Opens a report whose one element is a text block holding "alt",
    // loaded and picked in the element table; the report's folder.
    std::string OpenOneTextBlock()
    {
        const std::string folder = WriteReport("Report0001_a", {{"32|t|resource0001.txt|0|0|100|150|16777215|3"}});
        WriteTestFile(folder + "/resource0001.txt", "alt\r\n");
        EXPECT_TRUE(Part->OpenReport(folder));
        CReportElement& text = *Current().Elements[0];
        text.DataLoaded = text.LoadData();
        EXPECT_TRUE(text.DataLoaded);
        Pick(0);
        return folder;
    }
    // The enabled states of ToBack, ToFront, Remove, Props after a right
    // click on a row.
    std::string RightClick(int row)
    {
        Part->Table_OnPageElementsMouseDown(Qt::RightButton, QPoint(), row);
        std::string s;
        for (QAction* a : {Part->Menu_ReportElementTable_ToBack, Part->Menu_ReportElementTable_ToFront,
                           Part->Menu_ReportElementTable_Remove, Part->Menu_ReportElementTable_Props})
            s += a->isEnabled() ? '+' : '-';
        return s;
    }
};

// The tool row's page buttons read "-" and "+" and page back and forth.
TEST_F(PageTable, TheToolRowPagesWithItsMinusAndPlusButtons)
{
    OpenPages(2);
    EXPECT_EQ(GetCaption(Part->Button_PrintPageMinus), "-");
    EXPECT_EQ(GetCaption(Part->Button_PrintPagePlus), "+");
    Part->Button_PrintPagePlus->click();
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "2/2");
    Part->Button_PrintPageMinus->click();
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "1/2");
}

// Paging on by keys: the "+" button pressed once keeps the focus, so that
// Space pages on until the last page, where it greys.
TEST_F(PageTable, ThePlusButtonKeepsTheKeysWhilePagingOn)
{
    OpenPages(3);
    QWidget* window = Part->Button_PrintPagePlus->window();
    window->resize(1200, 900);
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(Part->Button_PrintPagePlus->isVisible());
    UserClick(Part->Button_PrintPagePlus);
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "2/3");
    ASSERT_EQ(QApplication::focusWidget(), Part->Button_PrintPagePlus);
    UserKey(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "3/3");
    EXPECT_FALSE(Part->Button_PrintPagePlus->isEnabled());
}

TEST_F(PageTable, PagingKeepsTheModifiedFlagAndBringsThePageSettings)
{
    OpenPages(2, 0, "4098");
    Part->CurrentReport->Pages[1]->Flags = 1 | (3 << 4) | (2 << 8) | (3 << 12); // landscape, manual
    for (bool modified : {false, true}) {
        Part->CurrentReport->Modified = modified;
        Part->Button_PrintPagePlusClick();
        EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "2/2");
        EXPECT_EQ(Part->CB_ReportPageOrientation->currentIndex(), 1);
        EXPECT_TRUE(Part->PrinterLandscape) << "the printer turns with the page";
        EXPECT_EQ(Part->CB_ReportPageColumns->currentIndex(), 3);
        EXPECT_EQ(Part->CB_ReportPageRows->currentIndex(), 2);
        EXPECT_FALSE(Part->CB_autoPosition->isChecked());
        EXPECT_TRUE(Part->CB_ReportPageColumns->isEnabled());
        EXPECT_EQ(Part->CB_ReportPageMargin->currentIndex(), 3);
        Part->Button_PrintPageMinusClick();
        // Flags 4098: portrait, columns and rows item 0, automatic, "5%".
        EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "1/2");
        EXPECT_EQ(Part->CB_ReportPageOrientation->currentIndex(), 0);
        EXPECT_EQ(Part->CB_ReportPageColumns->currentIndex(), 0);
        EXPECT_EQ(Part->CB_ReportPageRows->currentIndex(), 0);
        EXPECT_TRUE(Part->CB_autoPosition->isChecked());
        EXPECT_FALSE(Part->CB_ReportPageColumns->isEnabled());
        EXPECT_FALSE(Part->CB_ReportPageRows->isEnabled());
        EXPECT_EQ(ItemText(Part->CB_ReportPageMargin, Part->CB_ReportPageMargin->currentIndex()), "5%");
        EXPECT_EQ(Part->CurrentReport->Modified, modified);
        EXPECT_FALSE(Part->PageSwitching);
    }
    EXPECT_EQ(Part->CurrentReport->Pages[0]->Flags, 4098);
    Part->CurrentReport->Modified = false;
}

TEST_F(PageTable, InsertingAsksOnlyOnTheFirstPageAndDeletingShowsTheNext)
{
    OpenPages(1, 1);
    Dialogs.AnswerButton(MsgAnswer::Yes);
    ASSERT_TRUE(Part->InsertReportPage());
    EXPECT_EQ(Dialogs.Last().Text, Text(5537));
    EXPECT_EQ(Part->CurrentReport->GetCurrentPageIndex(), 0);
    EXPECT_TRUE(Current().Elements.empty()) << "the new page comes before";
    Dialogs.AnswerButton(MsgAnswer::No);
    ASSERT_TRUE(Part->InsertReportPage());
    EXPECT_EQ(Part->CurrentReport->GetCurrentPageIndex(), 1);
    EXPECT_EQ(Part->CB_ReportPageAkt->count(), 3);
    EXPECT_EQ(Part->CurrentReport->PageCount, 3);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    Part->CurrentReport->Modified = false;

    // Page 3 of 5: the new page becomes page 4, without a question.
    OpenPages(5, 1);
    Part->CB_ReportPageAkt->setCurrentIndex(2);
    Part->CB_ReportPageAktChange();
    const std::size_t asked = Dialogs.Asked().size();
    ASSERT_TRUE(Part->InsertReportPage());
    EXPECT_EQ(Dialogs.Asked().size(), asked);
    EXPECT_EQ(Part->CurrentReport->GetCurrentPageIndex(), 3);
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "4/6");

    // Deleting page 1 of 3 shows the former page 2; Cancel deletes nothing.
    Part->CurrentReport->Modified = false;
    OpenPages(3, 1);
    Dialogs.AnswerButton(MsgAnswer::Cancel);
    EXPECT_FALSE(Part->DeleteReportPage());
    EXPECT_EQ(Part->CurrentReport->Pages.size(), 3u);
    Dialogs.AnswerButton(MsgAnswer::Ok);
    ASSERT_TRUE(Part->DeleteReportPage());
    EXPECT_EQ(Part->CurrentReport->PageCount, 2);
    EXPECT_EQ(Captions(), std::vector<std::string>{"p2e1"});
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "1/2");
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 1, 1), "p2e1");
    Part->CurrentReport->Modified = false;
}

TEST_F(PageTable, OrderChangesAtTheEndsChangeAndMarkNothing)
{
    OpenPages(1, 3);
    Pick(0);
    EXPECT_FALSE(Part->MoveReportElementBack());
    Pick(2);
    EXPECT_FALSE(Part->MoveReportElement());
    EXPECT_FALSE(Part->CurrentReport->Modified);
    EXPECT_TRUE(Part->MoveReportElementBack());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"p1e1", "p1e3", "p1e2"}));
    EXPECT_EQ(Current().SelectedElement->Caption, "p1e3") << "the selection stays on the moved element";
    EXPECT_EQ(Part->Table_OnPageElements->currentRow(), 2);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    Part->CurrentReport->Modified = false;
}

TEST_F(PageTable, RightClickEnablesWhatTheRowAndThePageAllow)
{
    OpenPages(1, 0);
    Current().Elements.clear();
    for (const std::string& line : {ElementLine(1, "plot"), ElementLine(32, "text"), ElementLine(16, "picture")}) {
        auto element = std::make_unique<CReportElement>();
        ASSERT_TRUE(element->FromText(line, "", ReportChangeCallback()));
        Current().Elements.push_back(std::move(element));
    }
    Part->ShowReportPage(0);
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 0, 1), "2D plot");
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 0, 2), "text");
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 0, 3), "picture");
    EXPECT_FALSE(Part->Table_OnPageElementsSelectCell(0, 1));
    EXPECT_FALSE(Part->Table_OnPageElementsSelectCell(1, 4));
    EXPECT_TRUE(Part->Table_OnPageElementsSelectCell(1, 3));

    Part->ElementPropertyCount = [](CReportElement& e) { return e.Kind == rekPicture ? 2 : 0; };
    QApplication::clipboard()->setText("clip");
    const struct {
        int pick;
        int row;
        const char* states;
    } cases[] = {
        {-1, 1, "----"}, // nothing selected
        {0, 2, "----"},  // not the selected element's row
        {0, 1, "-++-"},  // the first: no further back; no property actions
        {1, 2, "+++-"},
        {2, 3, "+-++"},  // the last: no further forward; properties offered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.pick >= 0)
            Pick(c.pick);
        EXPECT_EQ(RightClick(c.row), c.states);
    }
    EXPECT_EQ(GetCaption(Part->Menu_ReportElementTable_Props), "picture " + Text(5527));
    EXPECT_TRUE(Part->Menu_ReportElementTable_NewMultiSignature->isEnabled()) << "a 2D plot on the page";
    EXPECT_TRUE(Part->Menu_ReportElementTable_TextFromClipboard->isEnabled());
    EXPECT_FALSE(Part->Menu_ReportElementTable_PictFromClipboard->isEnabled());
    EXPECT_FALSE(Part->Menu_ReportElementTable_DeletePage->isEnabled()) << "the only page";
    EXPECT_FALSE(Part->Menu_ReportElementTable_Undo->isEnabled()) << "nothing changed";
    EXPECT_EQ(Popped.size(), 5u);
}

TEST_F(PageTable, TakingOffDeletesMovesToThePoolOrCancels)
{
    OpenPages(1, 3);
    Pick(2);
    Answer(1);
    ASSERT_TRUE(Part->RemoveReportElement());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"p1e1", "p1e2"}));
    EXPECT_EQ(Current().SelectedElement, Current().Elements[1].get()) << "the one now last is selected";
    EXPECT_TRUE(Part->CurrentReport->Modified);

    Pick(0);
    Answer(3);
    EXPECT_FALSE(Part->RemoveReportElement());
    EXPECT_EQ(Current().Elements.size(), 2u);

    // Moved with a name holding '|': the caption stays, the pool takes it.
    Current().Elements[0]->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    Current().Elements[0]->DataLoaded = true;
    Answer(2, [] { SetText(ControlBox->StringInput, "a|b"); });
    ASSERT_TRUE(Part->RemoveReportElement());
    EXPECT_EQ(Captions(), std::vector<std::string>{"p1e2"});
    EXPECT_EQ(Current().SelectedElement, nullptr) << "the first of several taken off: no selection";
    ASSERT_EQ(Part->PoolElements().size(), 1u);
    EXPECT_EQ(Part->PoolElements()[0]->Caption, "p1e1");
    EXPECT_EQ(GetCell(Part->Table_ElementPool, 1, 1), "p1e1");

    // A caption edit drops the '|'.
    Pick(0);
    Part->Table_OnPageElementsSetEditText(1, 1, "x|y");
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 1, 1), "xy");
    EXPECT_EQ(Current().Elements[0]->Caption, "xy");
    EXPECT_EQ(Messages().back(), Text(1263));
    Part->CurrentReport->Modified = false;
}

// The taking-off question opens with the focus in the name for the pool:
// Enter typed there moves the element, a key never deletes it; Escape
// keeps it where it is. Each key on a box at its first showing, as the
// window system activates it.
class TakingOffByKey : public PageTable, public ::testing::WithParamInterface<int> {};

TEST_P(TakingOffByKey, EnterInTheNameMovesTheElementToThePoolAndEscapeKeepsIt)
{
    const bool enter = GetParam() == Qt::Key_Return;
    OpenPages(1, 2);
    Current().Elements[0]->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    Current().Elements[0]->DataLoaded = true;
    Pick(0);
    Answers.push_back([] {
        QWidget* name = ControlBox->StringInput;
        FocusOn(name);
        EXPECT_EQ(QApplication::focusWidget(), name);
        UserKey(name, Qt::Key_End);
        UserType(name, " pooled");
        UserKey(name, static_cast<Qt::Key>(GetParam()));
        const int answer = ControlBox->TakeResult();
        ControlBox->hide();
        return answer;
    });
    Part->RemoveReportElement();
    const std::vector<std::string> left = enter ? std::vector<std::string>{"p1e2"}
                                               : std::vector<std::string>{"p1e1", "p1e2"};
    EXPECT_EQ(Captions(), left);
    ASSERT_EQ(Part->PoolElements().size(), enter ? 1u : 0u);
    if (enter) {
        EXPECT_EQ(Part->PoolElements()[0]->Caption, "p1e1 pooled");
    }
    Part->CurrentReport->Modified = false;
}

INSTANTIATE_TEST_SUITE_P(Keys, TakingOffByKey, ::testing::Values(Qt::Key_Return, Qt::Key_Escape),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == Qt::Key_Return ? "Enter" : "Escape";
                         });

// The caption cell's own editor, typed into key by key or pasted into, and
// committed with Return: every '|' leaves the cell and the caption.
TEST_F(PageTable, EveryBarLeavesATypedOrPastedCaption)
{
    const struct {
        bool Paste;
        const char* Text;
        const char* Kept;
    } cases[] = {
        {false, "x|y", "xy"},
        {false, "a|b|c", "abc"},
        {true, "|Heft 2|Nord|", "Heft 2Nord"},
        {true, "||", ""},
    };
    OpenPages(1, 2);
    QTableWidget* table = Part->Table_OnPageElements;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Pick(1);
        table->editItem(table->item(2, 1));
        auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->model()->index(2, 1)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        if (c.Paste) {
            QApplication::clipboard()->setText(c.Text);
            editor->paste();
        } else {
            for (const char ch : std::string(c.Text)) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
                QApplication::sendEvent(editor, &key);
            }
        }
        const std::size_t told = Messages().size();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        // The editor hands its text over once the event loop runs.
        QApplication::processEvents();
        EXPECT_EQ(GetCell(table, 1, 2), c.Kept);
        EXPECT_EQ(Current().Elements[1]->Caption, c.Kept);
        EXPECT_EQ(Captions()[0], "p1e1");
        ASSERT_EQ(Messages().size(), told + 1);
        EXPECT_EQ(Messages().back(), Text(1263));
    }
    Part->CurrentReport->Modified = false;
}

TEST_F(PageTable, ACaptionWithAHashIsOfferedAsALineOnTakingOff)
{
    // '#' separates the items of a choice list in the prompt box: "Heft#2"
    // must not become a choice of "Heft" with the value 2.
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{ElementLine(32, "Heft#2"), ElementLine(32, "x")}})));
    Current().Elements[0]->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    Current().Elements[0]->DataLoaded = true;
    Pick(0);
    bool offeredAsLine = false;
    std::string offered;
    Answer(2, [&] {
        offeredAsLine = !ControlBox->StringInput->isHidden() && ControlBox->AuswahlInput->isHidden();
        offered = GetText(ControlBox->StringInput);
    });
    ASSERT_TRUE(Part->RemoveReportElement());
    EXPECT_TRUE(offeredAsLine);
    EXPECT_EQ(offered, "Heft#2");
    ASSERT_EQ(Part->PoolElements().size(), 1u);
    EXPECT_EQ(Part->PoolElements()[0]->Caption, "Heft#2");

    // Renamed on the way, to a name with '#' again.
    Current().Elements[0]->Caption = "x#1";
    Current().Elements[0]->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    Current().Elements[0]->DataLoaded = true;
    Pick(0);
    Answer(2, [] { SetText(ControlBox->StringInput, "Heft#3"); });
    ASSERT_TRUE(Part->RemoveReportElement());
    ASSERT_EQ(Part->PoolElements().size(), 2u);
    EXPECT_EQ(Part->PoolElements()[1]->Caption, "Heft#3");
    Part->CurrentReport->Modified = false;
}

// A click on "next page" that arrives while the page chosen in the page box
// is brought up is refused: the page shown is the one chosen, and no other
// page takes its settings.
TEST_F(PageTable, AClickWhileAPageIsBroughtUpSwitchesNothingUnderIt)
{
    OpenPages(3, 0, "4098");
    Part->CurrentReport->Pages[2]->Flags = 0;
    FocusOn(Part->CB_ReportPageAkt);
    ClickWhileBusy(Part->Button_PrintPagePlus);
    KeyToFocus(Qt::Key_Down);
    EXPECT_EQ(Part->CB_ReportPageAkt->currentIndex(), 1);
    EXPECT_EQ(Part->CurrentReport->GetCurrentPageIndex(), 1);
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "2/3");
    EXPECT_EQ(Part->CurrentReport->Pages[2]->Flags, 0);
    EXPECT_FALSE(Part->CurrentReport->Modified);
}

// A row reached with the arrow keys and typed into renames its own element,
// not the one a click selected before.
TEST_F(PageTable, ACaptionTypedIntoARowReachedByKeyRenamesThatRowsElement)
{
    OpenPages(1, 2);
    QTableWidget* table = Part->Table_OnPageElements;
    Pick(0);
    FocusOn(table);
    KeyToFocus(Qt::Key_Down);
    ASSERT_EQ(table->currentRow(), 2);
    TypeKeys("neu");
    EnterKey();
    EXPECT_EQ(GetCell(table, 1, 2), "neu");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"p1e1", "neu"}));
    Part->CurrentReport->Modified = false;
}

// A text edited on the page and then moved into the pool goes there as
// edited, not as its report file last held it.
TEST_F(PageTable, ATextEditedOnThePageGoesIntoThePoolAsEdited)
{
    const std::string folder = OpenOneTextBlock();
    ASSERT_FALSE(HasFailure());
    CReportElement& text = *Current().Elements[0];
    TControlBox* box = ControlBox;
    auto user = std::make_unique<WhenShown>(box, [box](QWidget*) {
        box->TextInput->setPlainText("neu");
        UserClick(box->Button_Left);
    });
    text.DefaultAction();
    user.reset();
    Answer(2);
    ASSERT_TRUE(Part->RemoveReportElement());
    ASSERT_EQ(Part->PoolElements().size(), 1u);
    const CReportElement& pooled = *Part->PoolElements()[0];
    EXPECT_EQ(ReadTestFile(AddTrailingBackslash(pooled.BaseFolder) + pooled.ResourceFile), "neu\r\n");
    EXPECT_EQ(ReadTestFile(folder + "/resource0001.txt"), "alt\r\n");
    Part->CurrentReport->Modified = false;
}

// A text typed into a text block with characters its Windows-1252 file
// cannot hold is refused with a message naming them, and the box asks again
// with what was typed; the text as accepted then is what the file holds.
TEST_F(PageTable, ATextBlockRefusesCharactersItsFileCannotHoldAndAsksAgain)
{
    OpenOneTextBlock();
    ASSERT_FALSE(HasFailure());
    CReportElement& text = *Current().Elements[0];
    TControlBox* box = ControlBox;
    int showings = 0;
    std::string shownAgain;
    auto user = std::make_unique<WhenShown>(box, [&](QWidget*) {
        ++showings;
        if (showings == 1) {
            box->TextInput->selectAll();
            UserTypeText(box->TextInput, QString::fromUtf8("Pr\xC3\xBC" "fung \xC4\x9F \xC4\xB0 \xC4\xB1 2,5"));
        } else {
            shownAgain = box->TextInput->toPlainText().toStdString();
            box->TextInput->selectAll();
            UserTypeText(box->TextInput, QString::fromUtf8("Pr\xC3\xBC" "fung 2,5"));
        }
        UserClick(box->Button_Left);
    });
    Dialogs.Clear();
    text.DefaultAction();
    user.reset();
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(shownAgain, "Pr\xC3\xBC" "fung \xC4\x9F \xC4\xB0 \xC4\xB1 2,5") << "asked again with what was typed";
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    const std::string& told = Dialogs.Last().Text;
    EXPECT_TRUE(told.find("nicht \xFC" "bernommen") != std::string::npos || told.find("not taken") != std::string::npos)
        << told;
    ASSERT_NE(text.Lines(), nullptr);
    EXPECT_EQ(text.Lines()->Text(), "Pr\xFC" "fung 2,5\r\n");
    Part->CurrentReport->Modified = false;
}

} // namespace

// The caption column is as wide as the screen: walking the element table
// with the arrow keys keeps the kinds and the captions' starts in sight,
// not the far, blank end of that column.
TEST_F(PageTable, ArrowKeysInTheElementTableKeepKindAndCaptionInSight)
{
    Part->PreparePrinterControls();
    QTableWidget* table = Part->Table_OnPageElements;
    Part->PageReport->resize(900, 200);
    Part->PageReport->show();
    OpenPages(1, 4);
    QApplication::processEvents();
    ASSERT_GT(table->columnWidth(1), table->viewport()->width());
    UserClick(table->viewport(), QPoint(table->columnViewportPosition(1) + 20, table->rowViewportPosition(1) + 5));
    for (int row = 2; row <= 4; ++row) {
        UserKey(table, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_EQ(table->currentRow(), row);
        EXPECT_EQ(table->columnViewportPosition(0), 0) << "row " << row;
        const QRect cell = table->visualItemRect(table->item(row, 0));
        EXPECT_TRUE(table->viewport()->rect().contains(cell.center())) << "row " << row;
    }
}

// A row reached with the arrow keys is the chosen element: the menu key
// then offers its commands ("entnehmen", "weiter nach vorn/hinten") as a
// click on the row does.
TEST_F(PageTable, ARowReachedByTheArrowsIsTheChosenElementForTheMenuKey)
{
    Part->PreparePrinterControls();
    QTableWidget* table = Part->Table_OnPageElements;
    Part->PageReport->resize(900, 300);
    Part->PageReport->show();
    OpenPages(1, 3);
    QApplication::processEvents();
    FocusOn(table);
    table->setCurrentCell(1, 1);
    KeyToFocus(Qt::Key_Down);
    ASSERT_EQ(table->currentRow(), 2);
    EXPECT_EQ(Current().SelectedElement, Current().Elements[1].get());
    const size_t before = Popped.size();
    UserKey(table, Qt::Key_Menu);
    QApplication::processEvents();
    ASSERT_EQ(Popped.size(), before + 1) << "no menu";
    for (QAction* a : {Part->Menu_ReportElementTable_ToBack, Part->Menu_ReportElementTable_ToFront,
                       Part->Menu_ReportElementTable_Remove})
        EXPECT_TRUE(a->isEnabled()) << GetCaption(a);
}
