#pragma once
// The print view sheet (PagePrintView): the current page of the open report
// on a white sheet in the proportions of the printer's page, with the page
// format choice, the page buttons and a scroll bar for the "max. page width"
// format. The report part creates it on its sheet, puts its page buttons
// into the tool row and answers what it asks (CPrintViewHost).
#include "reports/PageRender.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class CReport;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QObject;
class QPrinter;
class QPushButton;
class QScrollBar;
class QWidget;
class PrintSheetWidget;
class PrintPanelWidget;

// The printable page of a printer as it is set up (paper size and the
// margins it reports), turned as asked. False when the page is empty.
bool PrinterPageFrom(const QPrinter& printer, bool landscape, PrinterPage& page);

// What the print view asks of the report part; every call does nothing (or
// finds nothing) unless overridden.
class CPrintViewHost {
public:
    // The open report, null when none.
    virtual CReport* OpenReport() const { return nullptr; }
    // Set while the report part switches the current page.
    virtual bool SwitchingPage() const { return false; }
    // The page settings controls as the renderer reads them; false when
    // there are none (the view reads the current page's flags).
    virtual bool ReadSettings(PageRenderSettings& settings) const { return false; }
    // Writes an automatically chosen raster into the column and row choices
    // and stores it into the page they belong to.
    virtual void StoreRaster(const RasterIndexes& raster) {}
    // The chosen printer's page; false when no printer is installed. A
    // printer error is thrown.
    virtual bool ReadPrinterPage(PrinterPage& page) { return false; }
    // Opens the printer setup dialog (after the page size could not be read).
    virtual void SetUpPrinter() {}
    // CB_PrinterTyp, moved to another printer after a printer error.
    virtual QComboBox* PrinterChoice() const { return nullptr; }
    // Tells that a page has more elements than raster cells; once per page,
    // without stopping the rendering. False: not told here (the view shows
    // a modeless message box).
    virtual bool TellNotice(const std::string& text) { return false; }
    // Moves the element table's current cell to this row (the element's
    // position + 1), column 1.
    virtual void ShowElementRow(int row) {}
    // The element table's commands behind the print elements menu: element
    // order and removal, and the new elements (placed at the drag origin).
    virtual void RunElementCommand(QAction* item) {}

protected:
    ~CPrintViewHost() = default;
};

class CPrintView {
public:
    CPrintView(QWidget* sheet, CPrintViewHost& host);
    ~CPrintView();
    CPrintView(const CPrintView&) = delete;
    CPrintView& operator=(const CPrintView&) = delete;

    // Sizes and places the sheet in its panel, fits the sheet's font and
    // renders the page with every element repainted.
    void LayoutPrintView();
    // Draws the current page on the sheet.
    void RenderPrintPage(bool markAll);
    void DrawSelectionFrame(QPainter& canvas);

    // Mouse editing on the sheet (positions in sheet pixels): selecting,
    // moving by dragging the element's picture, resizing by its edges, the
    // print elements menu and the default action.
    void PrintPageImageMouseDown(Qt::MouseButton button, int x, int y);
    void PrintPageImageMouseMove(Qt::MouseButtons buttons, int x, int y);
    void PrintPageImageMouseUp(Qt::MouseButton button, int x, int y);
    void PrintPageImageDblClick();
    // A key on the sheet (PrintViewKeys.cpp): choosing, moving and resizing
    // an element, its default action and the print elements menu by keys.
    // False when the key does nothing here.
    bool PrintPageImageKey(int key, Qt::KeyboardModifiers modifiers);
    void PrintPageViewPanelMouseMove();
    // The element's rectangle after moving the edges of flags (0: its
    // EdgeFlags) by dx, dy page units; marks it resized, keeps its Rect.
    TRect ResizeElementRect(CReportElement& element, int dx, int dy, int flags) const;
    // The print elements menu's order, removal and properties items.
    void Menu_PrintElements_xxxClick(QAction* item);

    // Handlers. A null sender only brings the scroll bar into line.
    void CB_PrintPageFormatChange(QObject* sender);
    void PrintPageViewPanelCanResize();
    void PrintPageViewPanelScrollBarChange();
    // The wheel over the page: scrolls the sheet in "max. page width"; false
    // when there is nothing to scroll.
    bool ScrollByWheel(int angleDelta);
    // Scrolls the sheet in "max. page width" so that the chosen element lies
    // in the panel (its top when it is higher than the panel).
    void ShowChosenElement();

    // The sheet's picture and font (what the elements are drawn with).
    const QImage& SheetImage() const { return sheet_; }
    const QFont& SheetFont() const { return sheetFont_; }
    CPageRenderer Renderer;
    PageRenderResult LastRendering;

    QWidget* PagePrintView;
    QWidget* PrintPageControlPanel;
    QComboBox* CB_PrintPageFormat;
    QWidget* PrintPageViewPanel;
    QWidget* PrintPageImage;
    QScrollBar* PrintPageViewPanelScrollBar;
    QMenu* Menu_PrintElements;
    QAction* Menu_PrintElements_ToBack;
    QAction* Menu_PrintElements_ToFront;
    QAction* Menu_PrintElements_Remove;
    QAction* Menu_PrintElements_Props;
    QAction* Menu_PrintElements_NewTextBlock;
    QAction* Menu_PrintElements_TextFromClipboard;
    QAction* Menu_PrintElements_NewPicture;
    QAction* Menu_PrintElements_PictFromClipboard;
    QAction* Menu_PrintElements_NewSingleSignature;
    QAction* Menu_PrintElements_NewMultiSignature;
    // The element options menu (the element table's Props item uses it too).
    QMenu* Menu_ElementProperties;
    // The picture of an element being dragged, following the mouse.
    QLabel* ElementDragImage;
    // Where the last menu popped up; tests read it, the menu shows there.
    QPoint LastMenuPosition;

private:
    void CreateMenus();
    void SetSheetCursor(Qt::CursorShape cursor);
    // Begins dragging the selected element's picture from (x, y).
    bool BeginDrag(CReportElement& element, int x, int y);
    void EndDrag();
    // Pops the menu up at the sheet's point (x, y), where the right button
    // was pressed or the keys ask for it.
    void PopUp(QMenu* menu, int x, int y);
    // Where the keys open the print elements menu on the sheet: the chosen
    // element's middle, else the middle of the sheet's part in sight.
    QPoint KeyMenuPoint() const;
    CReport* OpenReport() const;
    // The selected element of the open report's current page; without one
    // the sheet shows the plain cursor.
    CReportElement* EditedElement();
    double Scale() const;

    PageRenderSettings CurrentSettings() const;
    CPage* CurrentPage() const;
    // The sheet's size with the printer, or false after a printer error.
    bool SheetFromPrinter(int format, int panelWidth, int panelHeight, SheetSize& sheet, double& digitHeight,
                          bool& hasPrinter);
    void TellOverflow(const CPage* page);
    // Names the resource files of the page that were too large to show, each
    // once.
    void TellRefusedResources(CPage* page);
    // A notice that does not wait for the user.
    void TellNotice(const std::string& text);

    CPrintViewHost& host_;
    // The context of the controls' connections: they end with this object,
    // whichever of it and the sheet goes first.
    std::unique_ptr<QObject> context_;
    QPointer<PrintPanelWidget> panel_;
    QPointer<PrintSheetWidget> image_;
    QPoint dragHotSpot_;
    // Keeps the resize outline from being drawn re-entrantly.
    bool drawingOutline_ = false;
    // The page's element files are being read before it is drawn.
    bool readingData_ = false;
    QImage sheet_;
    QFont sheetFont_;
    const CPage* overflowTold_ = nullptr;
};
