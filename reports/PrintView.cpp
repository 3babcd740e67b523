// The print view sheet: sizing and placing the sheet in its panel, fitting
// its font and drawing the current page on it.
#include "reports/PrintView.h"

#include "modules/BasisDefs.h"
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/KeyCanvas.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "reports/PageSettings.h"
#include "reports/Report.h"
#include "reports/SystemReason.h"
#include "views/FormControls.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// The text of this id holds the names of the page formats, separated by '#'; the id is also the
// tag of the choice that lists them.
constexpr int kPageFormatTextId = 5403;
constexpr int kOverflowTextId = 5407;
// "These files of report elements could not be read; the elements stay
// empty:"
constexpr int kUnreadResourceTextId = 6262;
constexpr int kControlPanelHeight = 57;
constexpr int kScrollBarWidth = 16;
// The face of the printer's canvas, which the sheet's text takes.
constexpr const char* kPrinterFontFace = "Arial";

} // namespace

// The sheet: shows the picture the renderer draws. It takes the focus by
// Tab or a click, shows it by a focus frame, and passes its keys on.
class PrintSheetWidget : public TKeyCanvas {
public:
    explicit PrintSheetWidget(QWidget* parent) : TKeyCanvas(parent)
    {
        // Moves are reported with no button held too, so that the cursor can follow what lies
        // under the mouse before a press.
        setMouseTracking(true);
        // The answer tells whether the key was used; without a view no key is.
        OnKey = [this](int key, Qt::KeyboardModifiers modifiers) {
            return View && View->PrintPageImageKey(key, modifiers);
        };
    }
    // Points at the view's own image member, so a layout that assigns a new image there needs no
    // change here.
    const QImage* Picture = nullptr;
    CPrintView* View = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (View)
            View->PrintPageImageMouseDown(event->button(), event->position().toPoint().x(),
                                          event->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The buttons held during the move are passed, not the one that caused the event: the view
        // uses them to notice that the left button was let go elsewhere.
        if (View)
            View->PrintPageImageMouseMove(event->buttons(), event->position().toPoint().x(),
                                          event->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (View)
            View->PrintPageImageMouseUp(event->button(), event->position().toPoint().x(),
                                        event->position().toPoint().y());
    }
    // Qt sends one more release after a double click. By then the view has let go of the element,
    // so that release finds nothing to move.
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (View)
            View->PrintPageImageDblClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!Picture)
            return;
        QPainter painter(this);
        // Drawn unscaled from the corner: the layout gives the widget the size of the picture, so
        // a mouse position on the widget is also a pixel of the sheet.
        painter.drawImage(0, 0, *Picture);
        // The focus as a frame along the part in sight, the page itself
        // untouched.
        PaintFocus(painter);
    }
};

// The panel around the sheet; a change of its size lays the view out again.
class PrintPanelWidget : public QWidget {
public:
    explicit PrintPanelWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
    std::function<void()> Resized;
    // Called for moves over the panel beside the sheet, with or without a button held.
    std::function<void()> MouseMoved;
    // The wheel over the panel or the sheet; false leaves it to the parent.
    std::function<bool(int)> Wheeled;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // Qt gives the angle in eighths of a degree, 120 for a usual notch. An ignored event goes
        // on to the parent widget, so an outer view can still scroll.
        if (Wheeled && Wheeled(event->angleDelta().y()))
            event->accept();
        else
            event->ignore();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QWidget::mouseMoveEvent(event);
        if (MouseMoved)
            MouseMoved();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (Resized)
            Resized();
    }
};

// Turns a copy of the printer's layout and takes the area inside the margins, in pixels at the
// printer's resolution; the printer itself keeps its orientation. The page is filled in even when
// the answer is false.
bool PrinterPageFrom(const QPrinter& printer, bool landscape, PrinterPage& page)
{
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRect paper = layout.paintRectPixels(printer.resolution());
    page.Width = paper.width();
    page.Height = paper.height();
    page.PixelsPerInch = printer.resolution();
    page.Landscape = landscape;
    return page.Width > 0 && page.Height > 0;
}

// Builds the controls first and connects them last, so that setting their first values runs no
// handler. The context must exist before CreateMenus, which ties the menu items to it. Nothing is
// laid out here: the first layout comes with the panel's first change of size or a call from
// outside.
CPrintView::CPrintView(QWidget* sheet, CPrintViewHost& host)
    : PagePrintView(sheet), host_(host), context_(std::make_unique<QObject>())
{
    Renderer.StoreRaster = [this](const RasterIndexes& raster) { host_.StoreRaster(raster); };
    auto* layout = new QVBoxLayout(PagePrintView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PrintPageControlPanel = NewControl<QWidget>(PagePrintView, "PrintPageControlPanel");
    PrintPageControlPanel->setFixedHeight(kControlPanelHeight);
    layout->addWidget(PrintPageControlPanel);
    CB_PrintPageFormat = NewCombo(PrintPageControlPanel, "CB_PrintPageFormat", 120, 4, {});
    SetTag(CB_PrintPageFormat, kPageFormatTextId);
    TStringList formats;
    SplitString(GetText(kPageFormatTextId), '#', formats);
    // Two entries are added even when the text has fewer parts, so that the format indexes keep
    // their places; a missing name shows as an empty entry.
    for (int i = 0; i < 2; ++i)
        AddItem(CB_PrintPageFormat, i < formats.Count() ? formats[i] : std::string());
    CB_PrintPageFormat->setCurrentIndex(ppfWholePage);

    panel_ = NewControl<PrintPanelWidget>(PagePrintView, "PrintPageViewPanel");
    PrintPageViewPanel = panel_;
    layout->addWidget(PrintPageViewPanel, 1);
    auto* image = NewControl<PrintSheetWidget>(PrintPageViewPanel, "PrintPageImage");
    image->Picture = &sheet_;
    image->View = this;
    image_ = image;
    PrintPageImage = image;
    panel_->MouseMoved = [this] { PrintPageViewPanelMouseMove(); };
    panel_->Wheeled = [this](int angleDelta) { return ScrollByWheel(angleDelta); };
    ElementDragImage = NewControl<QLabel>(PrintPageViewPanel, "ElementDragImage");
    // The picture follows the mouse while dragging, so it must let mouse events through to the
    // widgets beneath it.
    ElementDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    ElementDragImage->hide();
    CreateMenus();
    PrintPageViewPanelScrollBar = NewControl<QScrollBar>(PrintPageViewPanel, "PrintPageViewPanelScrollBar");
    PrintPageViewPanelScrollBar->setOrientation(Qt::Vertical);
    // The bar counts in hundredths of the hidden part of the sheet, not in pixels, so its range
    // stays the same whatever the sheet's size.
    PrintPageViewPanelScrollBar->setRange(0, 100);
    PrintPageViewPanelScrollBar->hide();
    // The panel has no layout of its own, so the bar is put along its right edge by hand. This
    // happens even while the page is being switched, when the sheet's layout is skipped.
    panel_->Resized = [this] {
        PrintPageViewPanelScrollBar->setGeometry(PrintPageViewPanel->width() - kScrollBarWidth, 0, kScrollBarWidth,
                                                 PrintPageViewPanel->height());
        PrintPageViewPanelCanResize();
    };

    QObject::connect(CB_PrintPageFormat, &QComboBox::currentIndexChanged, context_.get(),
                     [this] { CB_PrintPageFormatChange(CB_PrintPageFormat); });
    QObject::connect(PrintPageViewPanelScrollBar, &QScrollBar::valueChanged, context_.get(),
                     [this] { PrintPageViewPanelScrollBarChange(); });
    sheetFont_ = MakeFont(kPrinterFontFace, 12);
}

CPrintView::~CPrintView()
{
    // The panel outlives this object inside its sheet: it must not call back.
    panel_->Resized = nullptr;
    panel_->Wheeled = nullptr;
    QObject::disconnect(CB_PrintPageFormat, nullptr, CB_PrintPageFormat, nullptr);
    QObject::disconnect(PrintPageViewPanelScrollBar, nullptr, PrintPageViewPanelScrollBar, nullptr);
}

// Null without a report, without pages, or when the report has no current page; callers must
// check.
CPage* CPrintView::CurrentPage() const
{
    CReport* report = host_.OpenReport();
    if (!report || report->Pages.empty())
        return nullptr;
    return report->CurrentPage;
}

// The host's controls come first, then the current page's flags, and without a page the defaults
// of PageRenderSettings.
PageRenderSettings CPrintView::CurrentSettings() const
{
    PageRenderSettings settings;
    if (host_.ReadSettings(settings))
        return settings;
    if (const CPage* page = CurrentPage()) {
        settings.Portrait = !page->Landscape();
        // One page flag decides both the automatic position and the automatic raster.
        settings.AutoPosition = settings.AutoRaster = PageAutoPosition(page->Flags);
        settings.Raster = PageRaster(page->Flags);
    }
    return settings;
}

void CPrintView::CB_PrintPageFormatChange(QObject* sender)
{
    const bool pageWidth = CB_PrintPageFormat->currentIndex() == ppfPageWidth;
    PrintPageViewPanelScrollBar->setVisible(pageWidth);
    // Starts at the top of the sheet. The layout that follows reads the bar's value, so the bar
    // must be set before it.
    if (pageWidth)
        PrintPageViewPanelScrollBar->setValue(0);
    if (sender)
        LayoutPrintView();
}

void CPrintView::PrintPageViewPanelCanResize()
{
    if (!host_.SwitchingPage())
        LayoutPrintView();
}

// Only the widget moves, and only up or down; its picture holds the whole sheet, so nothing is
// drawn anew.
void CPrintView::PrintPageViewPanelScrollBarChange()
{
    PrintPageImage->move(PrintPageImage->x(),
                         ScrolledSheetTop(PrintPageImage->height(), PrintPageViewPanel->height(),
                                          PrintPageViewPanelScrollBar->value()));
}

bool CPrintView::ScrollByWheel(int angleDelta)
{
    QScrollBar* bar = PrintPageViewPanelScrollBar;
    // isHidden asks for the bar's own state, not whether the window is on screen. In the whole
    // page format the bar is hidden, and when the sheet fits it is disabled; the wheel is then
    // left to the parent.
    if (angleDelta == 0 || bar->isHidden() || !bar->isEnabled())
        return false;
    // The bar counts in hundredths of the part of the sheet below the panel;
    // a notch moves the sheet as far as other views move their content:
    // the system's lines per notch, 20 pixels each.
    const int hidden = std::max(1, PrintPageImage->height() - PrintPageViewPanel->height());
    // A positive angle means the wheel was turned away from the user and moves towards the top.
    // With 3 lines per notch, 120 gives -60 pixels; if 1000 pixels are hidden, that is a step of
    // -6 on the bar.
    const double pixels = -angleDelta / 120.0 * QApplication::wheelScrollLines() * 20.0;
    int step = static_cast<int>(std::lround(pixels * (bar->maximum() - bar->minimum()) / hidden));
    // A fine wheel or touchpad may send angles that round to no step at all; they still move the
    // bar by one. An angle of 8 in the example above gives -0.4, which becomes -1.
    if (step == 0)
        step = angleDelta > 0 ? -1 : 1;
    // The bar holds the value within its range. At either end the wheel still counts as used, so
    // the view around the panel does not start to scroll.
    bar->setValue(bar->value() + step);
    return true;
}

void CPrintView::ShowChosenElement()
{
    QScrollBar* bar = PrintPageViewPanelScrollBar;
    const CPage* page = CurrentPage();
    const CReportElement* chosen = page ? page->SelectedElement : nullptr;
    if (!chosen || bar->isHidden() || !bar->isEnabled() || sheet_.isNull())
        return;
    // The element lies in page units, the scroll position is worked out in sheet pixels. Setting
    // the bar moves the sheet through its valueChanged handler.
    const TRect r = ViewScale::Of(sheet_.width(), page->Width).ToView(chosen->Rect);
    bar->setValue(
        ScrollPositionShowing(PrintPageImage->height(), PrintPageViewPanel->height(), bar->value(), r.Top, r.Bottom));
}

// Has three outcomes: true with hasPrinter set when the sheet was sized by the printer, true
// without it when no printer is installed, and false after a printer error. hasPrinter is set
// last, so an exception on the way leaves it false and the caller sizes the sheet without a
// printer.
bool CPrintView::SheetFromPrinter(int format, int panelWidth, int panelHeight, SheetSize& sheet,
                                  double& digitHeight, bool& hasPrinter)
{
    hasPrinter = false;
    try {
        PrinterPage printer;
        bool found = false;
        try {
            found = host_.ReadPrinterPage(printer);
        } catch (const std::exception&) {
            // The page size could not be read: let the user set the printer
            // up, then read it again.
            host_.SetUpPrinter();
            // A second failure is not caught here but by the outer handler, which tells the user
            // and moves the choice.
            found = host_.ReadPrinterPage(printer);
        }
        if (!found)
            return true;
        sheet = SheetWithPrinter(format, printer, panelWidth, panelHeight);
        // A 10-point font's height as the printer reports it.
        const int fontHeight = -(10 * printer.PixelsPerInch + 36) / 72;
        // The + 36 rounds to the nearest pixel: at 600 pixels per inch (6000 + 36) / 72 gives 83,
        // passed as -83.
        digitHeight = SheetDigitHeight(sheet.Height, printer, fontHeight);
        hasPrinter = true;
        return true;
    } catch (const std::exception&) {
        ShowMessage(InterfaceText("Der ausgew\xE4hlte Drucker kann nicht benutzt werden.",
                                  "The selected printer cannot be used."));
        if (QComboBox* choice = host_.PrinterChoice(); choice && choice->count() > 0) {
            // Only the choice moves; the printer in use stays.
            const QSignalBlocker quiet(choice);
            // The choice goes to the first printer, or to the second when the first was the one
            // chosen. With a single printer it stays where it is. The blocked signals keep this
            // from running the choice's handlers.
            if (choice->currentIndex() != 0)
                choice->setCurrentIndex(0);
            else if (choice->count() >= 2)
                choice->setCurrentIndex(1);
        }
        return false;
    }
}

// Runs in a fixed order: the sheet's size, its font, its place in the panel, then a new picture
// and the drawing. The font needs the digit height that comes with the size, and the drawing needs
// all of them.
void CPrintView::LayoutPrintView()
{
    // A combo box without a current entry gives -1, which is treated as the first format.
    const int format = std::max(0, CB_PrintPageFormat->currentIndex());
    const int panelWidth = PrintPageViewPanel->width(), panelHeight = PrintPageViewPanel->height();
    SheetSize size;
    double digitHeight = 12;
    bool hasPrinter = false;
    const bool printerRead = SheetFromPrinter(format, panelWidth, panelHeight, size, digitHeight, hasPrinter);
    if (!hasPrinter) {
        size = SheetWithoutPrinter(format, CurrentSettings().Portrait, panelWidth, panelHeight);
        digitHeight = 12;
    }
    if (hasPrinter || !printerRead)
        sheetFont_ = MakeFont(kPrinterFontFace, 12);
    // An image with a side of 0 is null and cannot be painted on, so a tiny panel still gets a
    // sheet of one pixel.
    size.Width = std::max(1, size.Width);
    size.Height = std::max(1, size.Height);

    // The sheet's font: a digit as high, relative to the sheet, as the
    // printer prints it.
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        QFont font = sheetFont_;
        // The fit starts from 12 each time, not from the size the last layout found, so that
        // repeated resizing does not build on earlier results.
        SetFontSize(font, 12);
        painter.setFont(font);
        PainterFontCanvas canvas(painter);
        CFontSizer sizer(canvas);
        sizer.FitText("0", 100, std::abs(static_cast<int>(digitHeight)));
        // The sizer works through the canvas on this painter, so the fitted font is read back from
        // the painter.
        sheetFont_ = painter.font();
    }

    const SheetPlace place =
        PlaceSheet(format, panelWidth, panelHeight, size, PrintPageViewPanelScrollBar->value());
    if (format == ppfPageWidth) {
        PrintPageViewPanelScrollBar->setEnabled(place.ScrollEnabled);
        if (!place.ScrollEnabled) {
            // The place is already worked out and the widget still has its old size; the bar's
            // signal would move the sheet by outdated measures.
            const QSignalBlocker quiet(PrintPageViewPanelScrollBar);
            PrintPageViewPanelScrollBar->setValue(0);
        }
    }
    // A new QImage has undefined pixels until it is drawn. If element files are being read just
    // now, the RenderPrintPage call below returns at once and the drawing that waits for them
    // fills this image instead.
    sheet_ = QImage(size.Width, size.Height, QImage::Format_RGB32);
    PrintPageImage->setGeometry(place.Left, place.Top, size.Width, size.Height);
    RenderPrintPage(true);
}

void CPrintView::RenderPrintPage(bool markAll)
{
    if (sheet_.isNull() || readingData_)
        return;
    // The elements' files are read before the page is drawn: a large one
    // lets the window answer while it is read, and a drawing asked for
    // meanwhile (the window resized) waits for this one, which draws the
    // sheet as it is then.
    if (CPage* reading = CurrentPage()) {
        readingData_ = true;
        // The index and the size are checked anew in each round, as the window can answer during
        // ReadData and the list may change, which would invalidate an iterator.
        for (std::size_t k = 0; k < reading->Elements.size(); ++k)
            reading->Elements[k]->ReadData();
        readingData_ = false;
        if (sheet_.isNull())
            return;
    }
    // Asked for again, since the user may have gone to another page while the files were read.
    CPage* page = CurrentPage();
    {
        // The painter ends with this block, before the notices and before anything else paints on
        // the sheet.
        QPainter canvas(&sheet_);
        canvas.setFont(sheetFont_);
        LastRendering = Renderer.Render(canvas, sheet_.width(), sheet_.height(), page, CurrentSettings(), markAll);
    }
    // Passing null when nothing overflows clears the memory of the page told last.
    TellOverflow(LastRendering.Overflow ? page : nullptr);
    TellRefusedResources(page);
    PrintPageImage->update();
}

void CPrintView::TellRefusedResources(CPage* page)
{
    if (!page)
        return;
    std::string large, unread;
    for (const auto& element : page->Elements) {
        if (element->RefusedResource.empty() || element->ResourceRefusalTold)
            continue;
        // Marked before the notice is shown, so that a drawing started meanwhile does not name the
        // file again.
        element->ResourceRefusalTold = true;
        // A refusal without a reason means the file was too large; one with a reason means it
        // could not be read. Each kind is gathered into a single notice.
        if (element->RefusalReason.empty())
            large += "\r\n" + element->RefusedResource;
        else
            unread += "\r\n" + (element->Caption.empty() ? std::string() : element->Caption + ": ")
                      + element->RefusedResource + "\r\n" + element->RefusalReason;
    }
    if (!large.empty())
        TellNotice(InterfaceText("Diese Datei ist zu gro\xDF, um in einem Reportelement gezeigt zu werden, und wird "
                                "nicht gelesen:",
                                "This file is too large to be shown in a report element and is not read:")
                   + large);
    if (!unread.empty())
        TellNotice(GetText(kUnreadResourceTextId) + unread);
}

void CPrintView::DrawSelectionFrame(QPainter& canvas)
{
    ::DrawSelectionFrame(canvas, sheet_.width(), CurrentPage());
}

// Remembers only the page told last and compares the pointer without using what it points to.
// Drawing the same page again stays silent; after a page without overflow has been drawn, the
// first one is told again.
void CPrintView::TellOverflow(const CPage* page)
{
    if (!page) {
        overflowTold_ = nullptr;
        return;
    }
    if (page == overflowTold_)
        return;
    overflowTold_ = page;
    TellNotice(GetText(kOverflowTextId));
}

void CPrintView::TellNotice(const std::string& text)
{
    if (host_.TellNotice(text))
        return;
    // Told without a modal loop: rendering runs on every resize and mouse
    // edit and must not wait for the user, nor render again inside a box.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), FileNameToQString(text), QMessageBox::Ok,
                                PagePrintView->window());
    // The box outlives this call and deletes itself when closed, or goes with the window that is
    // its parent.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
