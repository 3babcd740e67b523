#pragma once
// The print view sheet (PagePrintView): the current page of the open report
// on a white sheet in the proportions of the printer's page, with the page
// format choice, the page buttons and a scroll bar for the "max. page width"
// format. The report part creates it on its sheet and answers its hooks.
#include "reports/PageRender.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class CReport;
class QComboBox;
class QLabel;
class QObject;
class QPushButton;
class QScrollBar;
class QWidget;
class PrintSheetWidget;
class PrintPanelWidget;

// A printer error's message: "Ausgewählter Drucker erzeugt Fehler:", the
// error's class name, "->" and its text.
std::string PrinterErrorText(const std::exception& error);
// The page of a printer of the system, by name, turned as asked. False when
// there is no such printer.
bool SystemPrinterPage(const std::string& name, bool landscape, PrinterPage& page);

class CPrintView {
public:
    struct Hooks {
        // The open report, null when none.
        std::function<CReport*()> Report;
        // Set while the report part switches the current page.
        std::function<bool()> PageSwitching;
        // The page settings controls as the renderer reads them.
        std::function<PageRenderSettings()> Settings;
        // Writes an automatically chosen raster into the column and row
        // choices and stores it into the page they belong to.
        std::function<void(const RasterIndexes&)> StoreRaster;
        // The chosen printer's page; false when no printer is installed. A
        // printer error is thrown.
        std::function<bool(PrinterPage&)> Printer;
        // Opens the printer setup dialog (after the page size could not be read).
        std::function<void()> PrinterSetup;
        // CB_PrinterTyp, moved to another printer after a printer error.
        QComboBox* PrinterChoice = nullptr;
        // Tells that a page has more elements than raster cells; once per
        // page, without stopping the rendering. Empty: a modeless message box.
        std::function<void(const std::string&)> Notice;
    };

    CPrintView(QWidget* sheet, Hooks hooks);
    ~CPrintView();
    CPrintView(const CPrintView&) = delete;
    CPrintView& operator=(const CPrintView&) = delete;

    // Sizes and places the sheet in its panel, fits the sheet's font and
    // renders the page with every element repainted.
    void LayoutPrintView();
    // Draws the current page on the sheet.
    void RenderPrintPage(bool markAll);
    void DrawSelectionFrame(QPainter& canvas);

    // Handlers. A null sender only brings the scroll bar into line.
    void CB_PrintPageFormatChange(QObject* sender);
    void PrintPageViewPanelCanResize();
    void PrintPageViewPanelScrollBarChange();

    // The sheet's picture and font (what the elements are drawn with).
    const QImage& SheetImage() const { return sheet_; }
    const QFont& SheetFont() const { return sheetFont_; }
    CPageRenderer Renderer;
    PageRenderResult LastRendering;

    QWidget* PagePrintView;
    QWidget* PrintPageControlPanel;
    QComboBox* CB_PrintPageFormat;
    QPushButton* Button_PrintPageMinus;
    QPushButton* Button_PrintPagePlus;
    QLabel* Label_PrintPageActNumber;
    QWidget* PrintPageViewPanel;
    QWidget* PrintPageImage;
    QScrollBar* PrintPageViewPanelScrollBar;

private:
    PageRenderSettings CurrentSettings() const;
    CPage* CurrentPage() const;
    // The sheet's size with the printer, or false after a printer error.
    bool SheetFromPrinter(int format, int panelWidth, int panelHeight, SheetSize& sheet, double& digitHeight,
                          bool& hasPrinter);
    void TellOverflow(const CPage* page);

    Hooks hooks_;
    // The context of the controls' connections: they end with this object,
    // whichever of it and the sheet goes first.
    std::unique_ptr<QObject> context_;
    QPointer<PrintPanelWidget> panel_;
    QImage sheet_;
    QFont sheetFont_;
    const CPage* overflowTold_ = nullptr;
};
