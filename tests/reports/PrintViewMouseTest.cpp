// Mouse editing on the print view with synthetic mouse events offscreen:
// selecting the topmost element, dragging and dropping, resizing by an
// edge, the print elements menu and the double click; the resize and drop
// rules as tables.
#include "modules/CControlBoxForm.h"
#include "platform/DialogScript.h"
#include "platform/WidgetText.h"
#include "reports/ElementMenu.h"
#include "reports/PrintView.h"
#include "reports/Report.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/reports/SamplePage.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

TEST(PrintViewRules, ResizingKeepsTenUnitsAndThePage)
{
    struct Case {
        TRect r;
        int dx, dy, flags;
        TRect resized;
    };
    const Case cases[] = {
        {{0, 0, 100, 150}, 0, 145, 1, {0, 140, 100, 150}},     // top: at most bottom - 10
        {{0, 0, 100, 150}, 0, -20, 1, {0, 0, 100, 150}},       // top: not above the page
        {{0, 0, 300, 150}, 500, 0, 2, {0, 0, 600, 150}},       // right: not beyond the page
        {{0, 0, 300, 150}, -295, 0, 2, {0, 0, 10, 150}},       // right: at least left + 10
        {{0, 1200, 100, 1300}, 0, 200, 4, {0, 1200, 100, 1414}}, // bottom: not below the page
        {{0, 1200, 100, 1300}, 0, -95, 4, {0, 1200, 100, 1210}},
        {{50, 50, 100, 100}, 45, 0, 8, {90, 50, 100, 100}},    // left: at most right - 10
        {{50, 50, 100, 100}, -60, -10, 9, {0, 40, 100, 100}},  // a corner moves both edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedRect(c.r, c.dx, c.dy, c.flags, 600, 1414.2), c.resized) << c.flags << " " << c.dx << c.dy;
}

TEST(PrintViewRules, DropsStayOnTheSheetWithTheirSize)
{
    const ViewScale half = ViewScale::Of(500, 1000);
    struct Case {
        int dx, dy;
        TRect dropped;
    };
    const Case cases[] = {
        {10, 20, {120, 240, 320, 440}},
        {-100, 0, {0, 200, 200, 400}},   // beyond the left edge: at 0, width kept
        {400, 0, {800, 200, 1000, 400}}, // beyond the right edge: at the right border
        {0, 600, {100, 1000, 300, 1200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DroppedRect({100, 200, 300, 400}, c.dx, c.dy, half, 500, 600), c.dropped) << c.dx << "," << c.dy;
}

class PrintViewMouse : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        report = std::make_unique<CReport>();
        report->Modified = false;
        page = report->CurrentPage;
        page->Width = 346; // one unit per pixel of the sheet
        page->Flags = 0;
        sheet = std::make_unique<QWidget>();
        view = std::make_unique<CPrintView>(sheet.get(), host);
        view->PrintPageViewPanel->resize(716, 500);
        view->LayoutPrintView();
        ASSERT_EQ(view->SheetImage().width(), 346);
    }
    CReportElement& Add(const std::string& line)
    {
        page->Elements.push_back(SampleElement(line));
        page->Elements.back()->ChangeCallback = [this](int) { return ++changes, true; };
        return *page->Elements.back();
    }
    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(x, y), view->PrintPageImage->mapToGlobal(QPointF(x, y)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->PrintPageImage, &event);
    }
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonPress, x, y, button, button);
    }
    void Move(int x, int y, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, x, y, Qt::NoButton, buttons);
    }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
    }

    std::unique_ptr<CReport> report;
    CPage* page = nullptr;
    // The report part as the view sees it: the report, the element table's
    // row and its commands.
    struct Host : CPrintViewHost {
        explicit Host(PrintViewMouse& test) : Test(test) {}
        CReport* OpenReport() const override { return Test.report.get(); }
        void ShowElementRow(int row) override { Test.tableRow = row; }
        void RunElementCommand(QAction* item) override { Test.commands.push_back(item->objectName().toStdString()); }
        PrintViewMouse& Test;
    } host {*this};
    std::unique_ptr<QWidget> sheet;
    std::unique_ptr<CPrintView> view;
    int tableRow = -1;
    int changes = 0;
    std::vector<std::string> commands;
};

TEST_F(PrintViewMouse, PressSelectsTheTopmostAndDragMovesIt)
{
    Add("4|a||10|10|110|110|0|3");
    CReportElement& b = Add("4|b||50|50|150|150|0|3");
    Press(60, 60);
    Release(60, 60);
    EXPECT_EQ(page->SelectedElement, &b);
    EXPECT_EQ(tableRow, 2);
    // Inside: the picture is dragged along and dropped.
    Press(100, 100);
    EXPECT_EQ(b.EdgeFlags, 31);
    EXPECT_TRUE(view->ElementDragImage->isVisibleTo(view->PrintPageViewPanel));
    EXPECT_EQ(view->ElementDragImage->size(), QSize(100, 100));
    Move(120, 130);
    EXPECT_TRUE(report->Modified);
    EXPECT_EQ(view->ElementDragImage->pos() - view->PrintPageImage->pos(), QPoint(70, 80));
    Release(120, 130);
    EXPECT_EQ(b.EdgeFlags, 0);
    EXPECT_FALSE(view->ElementDragImage->isVisibleTo(view->PrintPageViewPanel));
    EXPECT_EQ(b.Rect, (TRect{70, 80, 170, 180}));
    // Dropped beyond the left edge: at 0 with its width.
    Press(100, 100);
    Release(-200, 100);
    EXPECT_EQ(b.Rect, (TRect{0, 80, 100, 180}));
    // A press outside clears the selection and selects what lies there.
    Press(20, 20);
    EXPECT_EQ(page->SelectedElement, page->Elements[0].get());
    Press(300, 400);
    EXPECT_EQ(page->SelectedElement, nullptr);
}

TEST_F(PrintViewMouse, EdgeResizesWithAnOutline)
{
    CReportElement& e = Add("4|a||50|50|150|150|0|3");
    page->SelectElement(&e);
    Press(149, 100); // the right band
    EXPECT_EQ(e.EdgeFlags, 2);
    Move(179, 100);
    // The dotted outline is drawn at the new right edge.
    int blue = 0;
    for (int y = 50; y < 150; ++y)
        blue += view->SheetImage().pixel(179, y) == QColor(Qt::blue).rgb();
    EXPECT_GT(blue, 20);
    EXPECT_EQ(e.Rect, (TRect{50, 50, 150, 150}));
    Release(179, 100);
    EXPECT_EQ(e.Rect, (TRect{50, 50, 180, 150}));
    EXPECT_EQ(e.EdgeFlags, 0);
    // A move without the button held ends a resize that lost its release.
    Press(50, 100);
    EXPECT_EQ(e.EdgeFlags, 8);
    Move(30, 100, Qt::NoButton);
    EXPECT_EQ(e.EdgeFlags, 0);
}

TEST_F(PrintViewMouse, RightClickMenusAndDoubleClick)
{
    CReportElement& text = Add("32|t||10|10|110|110|0|3");
    Add("64|l||200|200|300|300|0|3");
    page->SelectElement(&text);
    Press(50, 50, Qt::RightButton);
    EXPECT_TRUE(view->Menu_PrintElements->isVisible());
    EXPECT_EQ(GetCaption(view->Menu_PrintElements_Props), "text properties");
    EXPECT_TRUE(view->Menu_PrintElements_Props->isEnabled());
    EXPECT_FALSE(view->Menu_PrintElements_ToBack->isEnabled());
    EXPECT_TRUE(view->Menu_PrintElements_ToFront->isEnabled());
    EXPECT_FALSE(view->Menu_PrintElements_NewTextBlock->isVisible());
    EXPECT_FALSE(view->Menu_PrintElements_NewSingleSignature->isVisible());
    EXPECT_EQ(page->DragOriginX, 50);
    view->Menu_PrintElements_Props->trigger();
    EXPECT_EQ(view->Menu_ElementProperties->actions().size(), 3);
    view->Menu_PrintElements_ToFront->trigger();
    EXPECT_EQ(commands, std::vector<std::string>{"Menu_PrintElements_ToFront"});
    view->Menu_PrintElements->hide();
    view->Menu_ElementProperties->hide();

    // A double click runs the default action and clears the selection.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->PrintPageImage, &click);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(text.ChangedByMenu);
    EXPECT_EQ(page->SelectedElement, nullptr);

    // On an empty place: the new elements, the clipboard's by what it holds.
    QApplication::clipboard()->setText("from the clipboard");
    Press(300, 450, Qt::RightButton);
    EXPECT_FALSE(view->Menu_PrintElements_Props->isVisible());
    EXPECT_TRUE(view->Menu_PrintElements_NewTextBlock->isVisible());
    EXPECT_TRUE(view->Menu_PrintElements_NewMultiSignature->isVisible());
    EXPECT_TRUE(view->Menu_PrintElements_TextFromClipboard->isEnabled());
    EXPECT_FALSE(view->Menu_PrintElements_PictFromClipboard->isEnabled());
    view->Menu_PrintElements_NewTextBlock->trigger();
    EXPECT_EQ(commands.back(), "Menu_PrintElements_NewTextBlock");
    EXPECT_EQ(page->DragOriginY, 450);
    view->Menu_PrintElements->hide();
    // A label has no options: Props disabled with the plain caption.
    page->SelectElement(page->Elements[1].get());
    Press(250, 250, Qt::RightButton);
    EXPECT_EQ(GetCaption(view->Menu_PrintElements_Props), "properties");
    EXPECT_FALSE(view->Menu_PrintElements_Props->isEnabled());
    view->Menu_PrintElements->hide();
}

// A title block's column count typed far beyond what a block can draw is
// taken down to the most it takes, and the user is told; painting draws no
// more columns than that.
TEST_F(PrintViewMouse, ATitleBlockTakesNoMoreColumnsThanItCanDraw)
{
    ASSERT_TRUE(CreateControlBox());
    ScopedDialogScript dialogs;
    CReportElement& block = Add("256|s||10|10|300|110|0|3|2");
    block.AdoptContent(ReportContent::OfProperties(std::make_unique<CTextItemVector>(
        CTextItemVector {{"Ort", "Halle"}, {"Datum", "1.2.2026"}})));
    block.DataLoaded = true;
    sheet->resize(800, 600);
    sheet->show();
    UserClick(view->PrintPageImage, QPoint(50, 50));
    ASSERT_EQ(page->SelectedElement, &block);
    UserClick(view->PrintPageImage, QPoint(50, 50), Qt::RightButton);
    ASSERT_TRUE(view->Menu_PrintElements->isVisible());
    UserClick(view->Menu_PrintElements, view->Menu_PrintElements->actionGeometry(view->Menu_PrintElements_Props).center());
    ASSERT_TRUE(view->Menu_ElementProperties->isVisible());
    ASSERT_GE(block.MenuItems.size(), 5u);
    WhenShown typing(ControlBox, [](QWidget* shown) {
        auto* box = static_cast<TControlBox*>(shown);
        UserClick(box->StringInput);
        UserKey(box->StringInput, Qt::Key_A, Qt::ControlModifier);
        for (Qt::Key digit : {Qt::Key_2, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0,
                              Qt::Key_0, Qt::Key_0})
            UserKey(box->StringInput, digit);
        UserClick(box->Button_Left);
    });
    UserClick(view->Menu_ElementProperties, view->Menu_ElementProperties->actionGeometry(block.MenuItems[4]).center());
    EXPECT_EQ(block.ExtraParameters, std::vector<int>{100});
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, "The maximum value for this entry is 100");
    EXPECT_NE(block.ToText().find("|100"), std::string::npos) << block.ToText();

    // Read from a report file, and painted: bounded the same.
    auto read = ElementOf("256|s||10|10|300|110|0|3|2000000000");
    EXPECT_EQ(read->ExtraParameters, std::vector<int>{100});
    read->ExtraParameters[0] = 100000;
    read->AdoptContent(ReportContent::OfProperties(std::make_unique<CTextItemVector>(CTextItemVector {{"a", "b"}})));
    read->DataLoaded = true;
    QImage canvas(300, 100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    read->Rect = {0, 0, 300, 100};
    read->Paint(painter, 1, 0, 0);
    EXPECT_EQ(read->ExtraParameters[0], 100);
    delete ControlBox;
    ControlBox = nullptr;
}

} // namespace
