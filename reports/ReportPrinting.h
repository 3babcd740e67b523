#pragma once
// Printing a report: every page one print job in the page's orientation,
// the elements scaled from page units to printer pixels and painted
// straight onto the printer (without the screen's marks), and a thin frame
// one pixel inside the page. A PDF file takes every page in one document.
#include "reports/PrintQueue.h"

#include <functional>
#include <memory>
#include <string>

class CReport;
class QPainter;
class QPrinter;

// Where the pages go: a printer, a PDF file, or a test's recorder.
class ReportPrintTarget {
public:
    virtual ~ReportPrintTarget() = default;
    // The document name shown in the print queue.
    virtual void SetTitle(const std::string& title) = 0;
    // Turns the page; before the job of the page begins.
    virtual void SetLandscape(bool landscape) = 0;
    // The printable page in printer pixels, in the current orientation.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Begins the job of one page; null when it could not begin.
    virtual QPainter* BeginPage() = 0;
    // Ends the page's job (sends it); false when it did not reach the
    // printer.
    virtual bool EndPage() = 0;
    // Ends the whole print (a document of several pages is sent here);
    // false when it did not reach the printer.
    virtual bool Finish() { return true; }
    // What the printer said about a failure, where it says anything.
    virtual std::string FailureReason() const { return {}; }
    // What the printer's queue said: why it took no job (refusing, gone, its
    // server silent), or that it holds the jobs it took (stopped).
    virtual PrintQueueAnswer QueueAnswer() const { return {}; }
};

// A print that did not reach the printer: the page (from 1) whose print
// failed, 0 when the document as a whole failed at its end, and the
// printer's reason where it gave one. Queue, also for a print that did not
// fail, is what the printer's queue said (a stopped queue holds the pages it
// took).
struct PrintFailure {
    bool Failed = false;
    int Page = 0;
    std::string Reason;
    PrintQueueAnswer Queue;
};

// A Qt printer: one job per page, except for PDF output, which is one
// document with every page in its own orientation (jobs of their own would
// each overwrite the file).
std::unique_ptr<ReportPrintTarget> NewPrinterTarget(QPrinter& printer);

// The progress display while printing; Cancelled is asked before every page.
struct PrintProgress {
    std::function<void(const std::string&)> Show;
    std::function<bool()> Cancelled;
    std::function<void()> Finish;
};
// The prompt box as progress display with its one button "Abbrechen",
// which cancels before the next page (pending messages are processed
// between the pages so the button can be pressed).
PrintProgress PromptBoxProgress();

// Prints every page of the report; the number of pages sent. A page whose
// print cannot begin or end ends the print; failure (when given) then says
// so.
int PrintReport(CReport& report, ReportPrintTarget& target, const std::string& title, int lengthUnit,
                const PrintProgress& progress, PrintFailure* failure = nullptr);
