#include "reports/ReportPrinting.h"

#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/FileSteps.h"
#include "platform/Fonts.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "reports/PrintGeometry.h"
#include "reports/PrintQueue.h"
#include "reports/Report.h"

#include "platform/FileIO.h"
#include "platform/SystemReason.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCancelTextId = 5505;
constexpr int kStartTextId = 5585;
constexpr int kPageTextId = 5586;
constexpr int kToPrinterTextId = 5587;

// Why the file named as the printer's output cannot take the pages: the
// system's reason in the interface's language, empty when it can. Only a
// regular file is written: a named pipe would hold the print (and the
// window) until another program reads it, a device would take the pages.
// A file that is not there yet is made and removed again.
std::string OutputFileRefusal(const QString& file)
{
    const std::string native = QFile::encodeName(file).toStdString();
    struct stat st {};
    int fd = OpenRegularFileToWrite(native, st);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        fd = disk::Open(native, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        made = fd >= 0;
    }
    if (fd < 0)
        return SystemReasonPhrase(errno);
    ::close(fd);
    if (made)
        disk::Remove(native);
    return {};
}

class QtPrinterTarget : public ReportPrintTarget {
public:
    explicit QtPrinterTarget(QPrinter& printer) : printer_(printer) {}
    ~QtPrinterTarget() override
    {
        if (painter_)
            painter_->end();
    }

    void SetTitle(const std::string& title) override { printer_.setDocName(AnsiToQString(title)); }
    void SetLandscape(bool landscape) override
    {
        printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    int PageWidth() const override { return PageRect().width(); }
    int PageHeight() const override { return PageRect().height(); }

    QPainter* BeginPage() override
    {
        if (OneDocument() && painter_) {
            if (!printer_.newPage())
                return nullptr;
            return painter_.get();
        }
        // A queue of the print server that takes no jobs is handed none; one
        // that holds them is remembered, to be told once the pages are sent.
        if (ToQueue()) {
            const PrintQueueAnswer queue = AskPrintQueue(QueueName());
            if (!queue.TakesJobs() || queue.State == PrintQueueState::Stopped)
                answer_ = queue;
            if (!queue.TakesJobs())
                return nullptr;
        }
        // A file as the output is looked at before the print writes it.
        if (const QString file = printer_.outputFileName(); !file.isEmpty()) {
            fileRefusal_ = OutputFileRefusal(file);
            if (!fileRefusal_.empty())
                return nullptr;
        }
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            painter_.reset();
            return nullptr;
        }
        return painter_.get();
    }
    bool EndPage() override
    {
        if (!OneDocument() && painter_) {
            // Ending the painter hands the job to the print server.
            const bool ended = painter_->end();
            painter_.reset();
            if (ToQueue())
                if (const PrintQueueAnswer job = JobAnswer(QueueName()); job.State != PrintQueueState::Takes)
                    answer_ = job;
            return ended && !Refused();
        }
        return !Refused();
    }
    bool Finish() override
    {
        if (!painter_)
            return !Refused();
        const bool ended = painter_->end();
        painter_.reset();
        return ended && !Refused();
    }
    std::string FailureReason() const override
    {
        if (!answer_.TakesJobs())
            return answer_.State == PrintQueueState::Refuses ? answer_.Reason : std::string();
        // A file as the printer's output names the system's reason it could
        // not be written for; a printer of the system tells Qt none.
        if (!fileRefusal_.empty())
            return fileRefusal_;
        const QString file = printer_.outputFileName();
        return file.isEmpty() ? std::string() : OutputFileRefusal(file);
    }
    PrintQueueAnswer QueueAnswer() const override { return answer_; }

private:
    bool OneDocument() const { return printer_.outputFormat() == QPrinter::PdfFormat; }
    // Qt's printing through the print server does not set the state for a
    // job the server refused; the server's own answer says so.
    bool Refused() const
    {
        return !answer_.TakesJobs() || printer_.printerState() == QPrinter::Error
            || printer_.printerState() == QPrinter::Aborted;
    }
    std::string QueueName() const { return QStringToAnsi(printer_.printerName()); }
    // Pages go to a queue of the system's print server.
    bool ToQueue() const
    {
        return printer_.outputFormat() == QPrinter::NativeFormat && printer_.outputFileName().isEmpty();
    }
    QRect PageRect() const { return printer_.pageLayout().paintRectPixels(printer_.resolution()); }

    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    PrintQueueAnswer answer_;
    std::string fileRefusal_; // why the output file could not take the pages
};

} // namespace

std::unique_ptr<ReportPrintTarget> NewPrinterTarget(QPrinter& printer)
{
    return std::make_unique<QtPrinterTarget>(printer);
}

PrintProgress PromptBoxProgress()
{
    PrintProgress progress;
    TControlBox* box = ControlBox;
    if (!box)
        return progress;
    box->ShowOneButton(GetText(kCancelTextId));
    box->ShowText(GetText(kStartTextId));
    box->show();
    progress.Show = [box](const std::string& text) { box->ShowText(text); };
    progress.Cancelled = [box] {
        if (Application)
            Application->ProcessMessages();
        return box->TakeResult() != 0;
    };
    progress.Finish = [box] { box->hide(); };
    return progress;
}

int PrintReport(CReport& report, ReportPrintTarget& target, const std::string& title, int lengthUnit,
                const PrintProgress& progress, PrintFailure* failure)
{
    PrintFailure failed;
    target.SetTitle(title);
    int sent = 0;
    // A page of big maps takes a while: the window answers while an element
    // is drawn (the prompt is painted, its cancel button takes the click),
    // and the click is heeded after each element.
    const MessagePulse answering;
    bool cancelled = false;
    for (std::size_t i = 0; i < report.Pages.size() && !cancelled; ++i) {
        if (progress.Show)
            progress.Show(GetText(kPageTextId) + IntToStr(static_cast<long long>(i) + 1) + GetText(kToPrinterTextId));
        if (progress.Cancelled && progress.Cancelled())
            break;
        CPage* page = report.Pages[i].get();
        if (!page)
            continue;
        target.SetLandscape(page->Landscape());
        const int width = target.PageWidth(), height = target.PageHeight();
        // Printer pixels per page unit; a page without a width (damaged) is
        // printed at one pixel per unit instead of an endless scale.
        const ViewScale scale = ViewScale::Of(width, page->Width);
        QPainter* canvas = target.BeginPage();
        if (!canvas) {
            failed = {true, static_cast<int>(i) + 1, target.FailureReason(), {}};
            break;
        }
        canvas->setFont(MakeFont("Arial", 10));
        for (auto& element : page->Elements) {
            const TRect kept = element->Rect;
            element->Rect = scale.ToView(kept);
            element->PaintDirect = true;
            element->Paint(*canvas, 1.0, lengthUnit, page->GetMarginIndex());
            element->PaintDirect = false;
            element->Rect = kept;
            cancelled = progress.Cancelled && progress.Cancelled();
            if (cancelled)
                break;
        }
        canvas->setBrush(Qt::NoBrush);
        canvas->setPen(QPen(Qt::black, 0));
        // The system's rectangle from (1, 1) to (width - 1, height - 1).
        if (width > 3 && height > 3)
            canvas->drawRect(QRect(1, 1, width - 3, height - 3));
        if (!target.EndPage()) {
            failed = {true, static_cast<int>(i) + 1, target.FailureReason(), {}};
            break;
        }
        ++sent;
    }
    if (!target.Finish() && !failed.Failed) {
        failed = {true, 0, target.FailureReason(), {}};
        sent = 0;
    }
    failed.Queue = target.QueueAnswer();
    if (progress.Finish)
        progress.Finish();
    if (failure)
        *failure = failed;
    return sent;
}
