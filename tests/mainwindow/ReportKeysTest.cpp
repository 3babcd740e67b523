// The report's element table, its element pool and the print view's sheet
// used by keys alone, in the main window: Tab reaches them, the arrows
// choose and move, the menu key and Shift+F10 open their menus, and the
// menus' entries are chosen with the arrows and Enter.
#include "tests/mainwindow/MainWindowFixture.h"

#include "modules/CControlBoxForm.h"
#include "platform/WidgetText.h"
#include "reports/Page.h"
#include "reports/PrintGeometry.h"
#include "reports/PrintView.h"
#include "reports/Report.h"
#include "reports/ReportElement.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

namespace {

class ReportKeys : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        reports_ = tmp_ / "reports";
        ForceDirectories(reports_);
        form_ = CreateAndShow();
        form_->resize(1024, 740);
        Optionen->ReportFolder = reports_;
        form_->Reports->FillReportsTree();
    }
    void TearDown() override
    {
        if (Part().CurrentReport)
            Part().CurrentReport->Modified = false;
        MainWindowTest::TearDown();
    }
    CReportPart& Part() { return *form_->Reports; }
    CPage& Page() { return *Part().CurrentReport->CurrentPage; }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (const auto& element : Page().Elements)
            captions.push_back(element->Caption);
        return captions;
    }

    // Opens a report of one page holding text blocks of these captions
    // (each at its own place), in report mode.
    void OpenTexts(const std::vector<std::string>& captions)
    {
        const std::string folder = reports_ + "/Report0001_a";
        ForceDirectories(folder);
        std::string root = "100|a|01.01.2020|x\r\n" + std::to_string(captions.size()) + "\r\n4096\r\n600\r\n";
        for (std::size_t i = 0; i < captions.size(); ++i) {
            const std::string resource = "resource000" + std::to_string(i + 1) + ".txt";
            const int top = 20 + 200 * static_cast<int>(i);
            root += "32|" + captions[i] + "|" + resource + "|50|" + std::to_string(top) + "|250|"
                    + std::to_string(top + 150) + "|16777215|3\r\n";
            WriteTestFile(folder + "/" + resource, captions[i] + "\r\n");
        }
        WriteTestFile(folder + "/root.rpt", root);
        UserClick(form_->ModeButton_Report);
        QApplication::processEvents();
        ASSERT_TRUE(Part().OpenReport(folder));
    }

    // The user presses Tab until target has the focus (at most a round of
    // the window's controls).
    void TabTo(QWidget* target)
    {
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != form_)
            FocusOn(form_);
        for (int i = 0; i < 120 && QApplication::focusWidget() != target; ++i)
            UserKey(form_, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target) << "Tab never reached " << target->objectName().toStdString();
    }
    // The menu popped up by a key: the arrows walk to item, Enter takes it.
    void Choose(QMenu* menu, QAction* item)
    {
        ASSERT_TRUE(menu->isVisible()) << "no menu";
        for (int i = 0; i <= menu->actions().size() && menu->activeAction() != item; ++i)
            UserKey(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item) << GetCaption(item) << " not reached";
        ASSERT_TRUE(item->isEnabled()) << GetCaption(item);
        UserKey(menu, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::string reports_;
    TMainForm* form_ = nullptr;
};

// The table of the page's elements by keys: Tab reaches it, Down makes the
// first element current (none was), the menu key and Shift+F10 open its menu
// at that row, which offers the element's commands: "weiter nach vorne",
// "Text Eigenschaften", "entnehmen" into the pool. On an empty page the menu
// key opens the menu too, and a text block is inserted from it.
TEST_F(ReportKeys, TheElementTableIsUsedByKeys)
{
    CReportPart& reports = Part();
    ASSERT_NO_FATAL_FAILURE(OpenTexts({"eins", "zwei"}));
    ClickTabOf(reports.PageReport);
    QTableWidget* table = reports.Table_OnPageElements;
    ASSERT_NO_FATAL_FAILURE(TabTo(table));
    ASSERT_EQ(Page().SelectedElement, nullptr);
    UserKey(table, Qt::Key_Down);
    ASSERT_EQ(table->currentRow(), 1);
    EXPECT_EQ(table->currentColumn(), 1);
    ASSERT_EQ(Page().SelectedElement, Page().Elements[0].get());

    UserKey(table, Qt::Key_Menu);
    ASSERT_NO_FATAL_FAILURE(Choose(reports.Menu_ReportElementTable, reports.Menu_ReportElementTable_ToFront));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"zwei", "eins"}));
    EXPECT_EQ(table->currentRow(), 2) << "the moved element stays the current one";

    UserKey(table, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(GetCaption(reports.Menu_ReportElementTable_Props), "Text Eigenschaften");
    ASSERT_NO_FATAL_FAILURE(Choose(reports.Menu_ReportElementTable, reports.Menu_ReportElementTable_Props));
    QMenu* options = reports.PrintView->Menu_ElementProperties;
    ASSERT_TRUE(options->isVisible());
    EXPECT_EQ(GetCaption(options->actions().front()), "Hintergrund l\xF6schen");
    UserKey(options, Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());

    // "entnehmen", "verschieben": into the pool under its caption.
    WhenShown move(ControlBox, [](QWidget* box) { UserClick(static_cast<TControlBox*>(box)->Button_Middle); });
    UserKey(table, Qt::Key_Menu);
    ASSERT_NO_FATAL_FAILURE(Choose(reports.Menu_ReportElementTable, reports.Menu_ReportElementTable_Remove));
    EXPECT_EQ(Captions(), std::vector<std::string>{"zwei"});
    ASSERT_EQ(reports.PoolElements().size(), 1u);
    EXPECT_EQ(reports.PoolElements()[0]->Caption, "eins");
}

TEST_F(ReportKeys, ATextBlockIsInsertedOnAnEmptyPageByKeys)
{
    CReportPart& reports = Part();
    ASSERT_NO_FATAL_FAILURE(OpenTexts({}));
    ClickTabOf(reports.PageReport);
    QTableWidget* table = reports.Table_OnPageElements;
    ASSERT_NO_FATAL_FAILURE(TabTo(table));
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Right})
        UserKey(table, key);
    EXPECT_FALSE(table->currentIndex().isValid()) << "no row to make current";
    EXPECT_EQ(QApplication::focusWidget(), table);

    WhenShown type(ControlBox, [](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        box->TextInput->setFocus();
        UserType(box->TextInput, "Hallo Wand");
        UserClick(box->Button_Left);
    });
    UserKey(table, Qt::Key_Menu);
    QMenu* menu = reports.Menu_ReportElementTable;
    QMenu* create = reports.Menu_ReportElementTable_createNewElements;
    ASSERT_NO_FATAL_FAILURE(Choose(menu, create->menuAction()));
    ASSERT_TRUE(create->isVisible()) << "Enter opens the sub-menu";
    ASSERT_NO_FATAL_FAILURE(Choose(create, reports.Menu_ReportElementTable_NewTextBlock));
    ASSERT_EQ(Page().Elements.size(), 1u);
    const TStringList* lines = Page().Elements[0]->Lines();
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Text(), "Hallo Wand\r\n");
    EXPECT_EQ(GetCell(table, 0, 1), "Text");
}

// The pool by keys: Tab reaches it, Down makes its first element current
// and chosen, and its menu copies that element onto the page ("auf Seite
// kopieren") and deletes it from the pool ("Element l\xF6schen").
TEST_F(ReportKeys, ThePoolIsUsedByKeys)
{
    CReportPart& reports = Part();
    ASSERT_NO_FATAL_FAILURE(OpenTexts({"eins", "zwei"}));
    ClickTabOf(reports.PageReport);
    // An element of the page goes into the pool by keys, as above.
    WhenShown move(ControlBox, [](QWidget* box) { UserClick(static_cast<TControlBox*>(box)->Button_Middle); });
    QTableWidget* table = reports.Table_OnPageElements;
    ASSERT_NO_FATAL_FAILURE(TabTo(table));
    UserKey(table, Qt::Key_End);
    ASSERT_EQ(Page().SelectedElement, Page().Elements[1].get());
    UserKey(table, Qt::Key_Menu);
    ASSERT_NO_FATAL_FAILURE(Choose(reports.Menu_ReportElementTable, reports.Menu_ReportElementTable_Remove));
    ASSERT_EQ(reports.PoolElements().size(), 1u);
    ASSERT_EQ(Captions(), std::vector<std::string>{"eins"});

    QTableWidget* pool = reports.Table_ElementPool;
    ASSERT_NO_FATAL_FAILURE(TabTo(pool));
    UserKey(pool, Qt::Key_Down);
    ASSERT_EQ(pool->currentRow(), 1);
    UserKey(pool, Qt::Key_Menu);
    ASSERT_NO_FATAL_FAILURE(Choose(reports.Menu_ReportElementPool, reports.Menue_movefrom_ReportElementPool));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"eins", "zwei"}));

    UserKey(pool, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(Choose(reports.Menu_ReportElementPool, reports.Menue_deletefrom_ReportElementPool));
    EXPECT_TRUE(reports.PoolElements().empty());
}

// The print view's sheet by keys: Tab reaches it; Space chooses the next
// element (Shift+Space the one before), which the element table follows;
// the arrows move it, Ctrl by a single page unit; Shift with the arrows
// moves its right and bottom edges; the menu key opens its menu, whose
// "weiter nach vorne" changes the order; Escape lets go of it, and the menu
// key then offers the new elements.
TEST_F(ReportKeys, ThePrintViewSheetIsUsedByKeys)
{
    CReportPart& reports = Part();
    ASSERT_NO_FATAL_FAILURE(OpenTexts({"eins", "zwei"}));
    CPrintView& view = *reports.PrintView;
    QWidget* sheet = view.PrintPageImage;
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_NO_FATAL_FAILURE(TabTo(sheet));
    CReportElement* eins = Page().Elements[0].get();
    CReportElement* zwei = Page().Elements[1].get();

    UserKey(sheet, Qt::Key_Space);
    ASSERT_EQ(Page().SelectedElement, eins);
    EXPECT_EQ(reports.Table_OnPageElements->currentRow(), 1);
    UserKey(sheet, Qt::Key_Space);
    EXPECT_EQ(Page().SelectedElement, zwei);
    UserKey(sheet, Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_EQ(Page().SelectedElement, eins);

    Part().CurrentReport->Modified = false;
    UserKey(sheet, Qt::Key_Right);
    UserKey(sheet, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(eins->Rect, (TRect{60, 21, 260, 171})) << "moved";
    UserKey(sheet, Qt::Key_Right, Qt::ShiftModifier);
    UserKey(sheet, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(eins->Rect, (TRect{60, 21, 270, 161})) << "resized by its right and bottom edges";
    EXPECT_TRUE(Part().CurrentReport->Modified);
    for (int i = 0; i < 100; ++i)
        UserKey(sheet, Qt::Key_Left);
    EXPECT_EQ(eins->Rect, (TRect{0, 21, 210, 161})) << "held at the page's border with its size";

    UserKey(sheet, Qt::Key_Menu);
    QMenu* menu = view.Menu_PrintElements;
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(view.Menu_PrintElements_NewTextBlock->isVisible());
    ASSERT_NO_FATAL_FAILURE(Choose(menu, view.Menu_PrintElements_ToFront));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"zwei", "eins"}));
    EXPECT_EQ(Page().SelectedElement, eins);
    EXPECT_EQ(QApplication::focusWidget(), sheet);

    UserKey(sheet, Qt::Key_Escape);
    EXPECT_EQ(Page().SelectedElement, nullptr);
    UserKey(sheet, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(view.Menu_PrintElements_NewTextBlock->isVisible());
    EXPECT_FALSE(view.Menu_PrintElements_ToFront->isVisible());
    UserKey(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
}

// At "max. Seitenbreite" the sheet is higher than its panel: the element the
// keys choose, in the element table or on the sheet, and the element the
// arrows move come into sight.
TEST_F(ReportKeys, ThePrintViewShowsTheElementTheKeysChoose)
{
    CReportPart& reports = Part();
    ASSERT_NO_FATAL_FAILURE(OpenTexts({"eins", "zwei", "drei", "vier"}));
    CPrintView& view = *reports.PrintView;
    ASSERT_NO_FATAL_FAILURE(TabTo(view.CB_PrintPageFormat));
    UserKey(view.CB_PrintPageFormat, Qt::Key_Down);
    ASSERT_EQ(view.CB_PrintPageFormat->currentIndex(), ppfPageWidth);
    QWidget* sheet = view.PrintPageImage;
    const QWidget* panel = view.PrintPageViewPanel;
    ASSERT_GT(sheet->height(), panel->height()) << "the sheet scrolls in its panel";
    const auto inSight = [&](const CReportElement* element) {
        const TRect r = ViewScale::Of(sheet->width(), Page().Width).ToView(element->Rect);
        return sheet->y() + r.Top >= 0 && sheet->y() + r.Bottom <= panel->height();
    };
    CReportElement* eins = Page().Elements[0].get();
    CReportElement* vier = Page().Elements[3].get();
    ASSERT_FALSE(inSight(vier)) << "the last element lies below the panel at first";

    QTableWidget* table = reports.Table_OnPageElements;
    ASSERT_NO_FATAL_FAILURE(TabTo(table));
    UserKey(table, Qt::Key_End);
    ASSERT_EQ(Page().SelectedElement, vier);
    EXPECT_TRUE(inSight(vier)) << "chosen in the element table";

    ASSERT_NO_FATAL_FAILURE(TabTo(sheet));
    UserKey(sheet, Qt::Key_Space);
    ASSERT_EQ(Page().SelectedElement, eins);
    EXPECT_TRUE(inSight(eins)) << "chosen on the sheet";
    for (int i = 0; i < 50; ++i)
        UserKey(sheet, Qt::Key_Down);
    ASSERT_GE(eins->Rect.Top, 500) << "moved down by the arrows";
    EXPECT_TRUE(inSight(eins)) << "moved by the arrows";
    UserKey(sheet, Qt::Key_Space, Qt::ShiftModifier);
    UserKey(sheet, Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_EQ(Page().SelectedElement, Page().Elements[2].get());
    UserKey(sheet, Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_EQ(Page().SelectedElement, Page().Elements[1].get());
    EXPECT_TRUE(inSight(Page().Elements[1].get())) << "chosen again above";
}

} // namespace

// A question the sheet's keys opened (a new text block from its menu, the
// block's text by Enter) gives the keys back to the sheet when it goes,
// whatever the window system does with the activation: the next keys
// choose, resize and move the block.
TEST_F(ReportKeys, AfterABoxTheSheetsKeysOpenedTheKeysGoOnOnTheSheet)
{
    CReportPart& reports = Part();
    ASSERT_NO_FATAL_FAILURE(OpenTexts({}));
    CPrintView& view = *reports.PrintView;
    QWidget* sheet = view.PrintPageImage;
    ASSERT_NO_FATAL_FAILURE(TabTo(sheet));
    const auto answer = [](const char* text) {
        return [text](QWidget* window) {
            auto* box = static_cast<TControlBox*>(window);
            box->TextInput->setFocus();
            UserKey(box->TextInput, Qt::Key_A, Qt::ControlModifier);
            UserType(box->TextInput, text);
            UserClick(box->Button_Left);
        };
    };
    {
        WhenShown type(ControlBox, answer("Hallo Wand"));
        UserKey(sheet, Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(view.Menu_PrintElements->isVisible());
        ASSERT_NO_FATAL_FAILURE(Choose(view.Menu_PrintElements, view.Menu_PrintElements_NewTextBlock));
    }
    ASSERT_EQ(Page().Elements.size(), 1u);
    CReportElement* block = Page().Elements[0].get();
    EXPECT_EQ(QApplication::focusWidget(), sheet) << "after the new block's text";
    UserKey(sheet, Qt::Key_Space);
    ASSERT_EQ(Page().SelectedElement, block);
    const TRect inserted = block->Rect;
    UserKey(sheet, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(block->Rect.Bottom, inserted.Bottom - 10) << "resized by its bottom edge";
    {
        WhenShown type(ControlBox, answer("Wand"));
        UserKey(sheet, Qt::Key_Return);
    }
    EXPECT_EQ(block->Lines()->Text(), "Wand\r\n");
    EXPECT_EQ(QApplication::focusWidget(), sheet) << "after the block's text was changed";
    // The default action lets go of the block, as a double click does.
    UserKey(sheet, Qt::Key_Space);
    ASSERT_EQ(Page().SelectedElement, block);
    UserKey(sheet, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(block->Rect.Top, inserted.Top + 1) << "moved";
}
