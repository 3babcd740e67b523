/*
 * Turns a chart into tab-separated text or an enlarged picture and hands the result to the
 * clipboard, a report element or a bitmap file. The element and file paths share one route:
 * BuildDiagramPrintCopy makes a separate chart and DiagramPicture paints it. The clipboard picture
 * is taken from the source chart itself. The text path selects the listed series, copies their
 * points, merges them by x into rows and then formats the rows. Each of the three entry points
 * opens a StepProgress around its long work, and the clipboard path opens it after the user has
 * answered.
 */
#include "reports/DiagramExport.h"

#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
#include "platform/MessagePulse.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/Numbers.h"
#include "reports/ExportNumbering.h"
#include "reports/ReportElement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kDiagramDetailViewText = 5550;
// Applies to width and height alike, so the picture has nine times the pixels of the plot area.
constexpr int kDiagramScale = 3;
constexpr int kDiagramClipboardQuestion = 5588;
constexpr int kDiagramAsPicture = 5589;
constexpr int kDiagramAsValueList = 5590;
constexpr int kDiagramExportTitle = 5591;

std::string DiagramCell(double value)
{
    // NaN marks a missing point in the merged rows, so this test is what turns it into an empty
    // cell; infinite values come out empty too.
    return std::isfinite(value) ? FloatToStr(value) : std::string();
}

bool DiagramSeriesListed(const CChartSeries* series, const DiagramListSeries& listed)
{
    return series == listed.Mean || std::find(listed.Channels.begin(), listed.Channels.end(), series) != listed.Channels.end();
}

// The export of a diagram, long for a long series, is a step with progress.
std::string ExportStepText()
{
    return InterfaceText("Diagramm wird exportiert", "Exporting the diagram");
}

QImage DiagramPicture(const DiagramPrintCopy& copy)
{
    QImage image(copy.Rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    copy.Chart->Draw(painter, copy.Rect);
    return image;
}

} // namespace

bool DiagramHasValues(const CChart& chart)
{
    // Only series 0 is asked: a chart whose first series shows nothing answers false even if a
    // later one has points.
    return chart.SeriesCount() > 0 && chart.Series(0)->FirstValueIndex() >= 0;
}

std::string DiagramValueList(const CChart& chart, const DiagramListSeries& listed)
{
    std::vector<const CChartSeries*> taken;
    for (int s = 0; s < chart.SeriesCount(); ++s) {
        const CChartSeries* series = chart.Series(s);
        if (series->Active() && DiagramSeriesListed(series, listed))
            taken.push_back(series);
    }
    // The first taken series need not be series 0, so a chart that passes DiagramHasValues can
    // still give an empty list here.
    if (taken.empty() || taken.front()->FirstValueIndex() < 0)
        return {};
    const CChartSeries& first = *taken.front();
    const bool dateTime = first.XValues().DateTime();

    // A row is a point in time. A channel has no point where its record
    // held no value, so the channels are walked side by side by their x:
    // each row takes the next point of every channel at the row's x, and a
    // channel without one leaves its cell empty. The mean series is not
    // walked: it is aligned with the end of the rows.
    std::vector<const CChartSeries*> walked;
    for (const CChartSeries* series : taken)
        if (series != listed.Mean)
            walked.push_back(series);
    // With the mean as the only taken series there is no channel to set the rows, so the mean is
    // walked itself and the alignment below is switched off.
    if (walked.empty())
        walked.push_back(&first);
    // The points the list reads, copied: the list is written on a thread of
    // its own while the window answers.
    struct Points {
        std::vector<double> X, Y;
    };
    std::vector<Points> points(walked.size());
    for (std::size_t k = 0; k < walked.size(); ++k) {
        // A channel without a visible point has nothing to walk.
        const int firstIndex = walked[k]->FirstValueIndex();
        if (firstIndex < 0)
            continue;
        const int lastIndex = walked[k]->LastValueIndex();
        // The clamp keeps a last index below the first from becoming a huge unsigned count;
        // indices 5 to 9 give 5.
        const std::size_t count = static_cast<std::size_t>(std::max(lastIndex - firstIndex + 1, 0));
        points[k].X.reserve(count);
        points[k].Y.reserve(count);
        for (int i = firstIndex; i <= lastIndex; ++i) {
            points[k].X.push_back(walked[k]->XValue(i));
            points[k].Y.push_back(walked[k]->YValue(i));
        }
    }
    std::vector<double> mean;
    int meanLast = -1;
    const bool meanAligned = listed.Mean && std::find(taken.begin(), taken.end(), listed.Mean) != taken.end()
                             && std::find(walked.begin(), walked.end(), listed.Mean) == walked.end();
    if (meanAligned) {
        meanLast = listed.Mean->LastValueIndex();
        // Copied from index 0, not from the first visible point, so that a position in this vector
        // equals the index in the series, as meanLast expects.
        for (int i = 0; i < listed.Mean->Count(); ++i)
            mean.push_back(listed.Mean->YValue(i));
    }
    const int firstRow = first.FirstValueIndex();

    std::string text;
    RunWhileAnswering([&] {
        // The rows: x, then a cell per walked channel (NaN: none).
        const std::size_t width = walked.size() + 1;
        std::vector<double> rows;
        std::vector<std::size_t> next(walked.size(), 0);
        const double none = std::numeric_limits<double>::quiet_NaN();
        // Merges the channels by x. With A at x 1, 2, 4 and B at 1, 3 the rows are 1, 2, 3, 4; B
        // is empty at 2 and 4, A at 3. The loop ends when every channel is used up.
        for (;;) {
            int lead = -1;
            for (std::size_t k = 0; k < walked.size(); ++k)
                if (next[k] < points[k].X.size()
                    && (lead < 0 || points[k].X[next[k]] < points[lead].X[next[static_cast<std::size_t>(lead)]]))
                    lead = static_cast<int>(k);
            if (lead < 0)
                break;
            const double x = points[static_cast<std::size_t>(lead)].X[next[static_cast<std::size_t>(lead)]];
            rows.push_back(x);
            for (std::size_t k = 0; k < walked.size(); ++k) {
                // The match is exact, so nearly equal x values get separate rows. The lead is
                // exempt from the comparison because a NaN x does not equal itself; without that
                // no channel would advance and the loop would not end.
                if (next[k] >= points[k].X.size() || (static_cast<int>(k) != lead && !(points[k].X[next[k]] == x))) {
                    rows.push_back(none);
                    continue;
                }
                rows.push_back(points[k].Y[next[k]]);
                // One point per channel and row: a channel with the same x twice fills two rows.
                ++next[k];
            }
        }
        const std::size_t rowCount = rows.size() / width;
        const int lastRow = firstRow + static_cast<int>(rowCount) - 1;
        // Maps the last row to the mean's last visible point. With firstRow 0, 10 rows and
        // meanLast 6 the shift is 3: rows 0 to 2 stay empty, row 3 takes mean 0 and row 9 takes
        // mean 6.
        const int shift = lastRow - meanLast;
        for (std::size_t r = 0; r < rowCount; ++r) {
            if (r % 4096 == 0)
                PulseProgress(r, rowCount);
            const double* row = &rows[r * width];
            const int i = firstRow + static_cast<int>(r);
            if (r > 0)
                text += "\r\n";
            const double x = row[0];
            if (dateTime)
                text += DateToStr(x) + "\t" + TimeToStr(x) + "\t";
            text += DiagramCell(x);
            for (const CChartSeries* series : taken) {
                text += '\t';
                const auto at = std::find(walked.begin(), walked.end(), series);
                if (at == walked.end()) {
                    // The mean, aligned with the end of the rows.
                    const int m = i - shift;
                    if (!(shift > 0 && i < shift) && m >= 0 && m < static_cast<int>(mean.size()))
                        text += DiagramCell(mean[static_cast<std::size_t>(m)]);
                } else {
                    text += DiagramCell(row[1 + static_cast<std::size_t>(at - walked.begin())]);
                }
            }
        }
    });
    return text;
}

DiagramPrintCopy BuildDiagramPrintCopy(const CChart& source)
{
    DiagramPrintCopy copy;
    copy.Chart = std::make_unique<CChart>();
    copy.Chart->hide();
    copy.Chart->Assign(source);
    const QRect area = source.ScreenLayout().Plot;
    // A plot area of 400 by 250 gives 1200 by 750, with the origin moved to 0, 0.
    copy.Rect = QRect(0, 0, kDiagramScale * area.width(), kDiagramScale * area.height());
    copy.Chart->resize(copy.Rect.size());
    uint64_t points = 0, copied = 0;
    // The total counts series of other kinds as well, which are skipped below, so the progress can
    // end short of it.
    for (int s = 0; s < source.SeriesCount(); ++s)
        points += static_cast<uint64_t>(source.Series(s)->Count());
    for (int s = 0; s < source.SeriesCount(); ++s) {
        const CChartSeries& original = *source.Series(s);
        if (original.Kind() != SeriesKind::Line && original.Kind() != SeriesKind::Bar)
            continue;
        auto series = std::make_unique<CChartSeries>(original.Kind());
        series->AssignLook(original);
        // A long series is copied in pieces: the window answers between them.
        constexpr int kPiece = 16384;
        // 40000 points go in pieces of 16384, 16384 and 7232.
        for (int from = 0; from < original.Count(); from += kPiece) {
            series->AppendPoints(original, from, from + kPiece);
            copied += static_cast<uint64_t>(std::min(kPiece, original.Count() - from));
            PulseProgress(copied, std::max<uint64_t>(points, 1));
        }
        CChartSeries::Marks marks = series->TextMarks();
        marks.FontColor = Qt::black;
        // A QFont holds its size in points or in pixels and answers -1 for the other, so the one
        // that is set gets doubled.
        if (marks.Font.pointSizeF() > 0)
            marks.Font.setPointSizeF(marks.Font.pointSizeF() * 2);
        else if (marks.Font.pixelSize() > 0)
            marks.Font.setPixelSize(marks.Font.pixelSize() * 2);
        series->SetTextMarks(marks);
        copy.Caption = original.Kind() == SeriesKind::Line ? "Liniendiagram" : "Balkendiagram";
        copy.Chart->AdoptSeries(std::move(series));
    }
    copy.Chart->SetBackColor(Qt::white);
    for (int s = 0; s < copy.Chart->SeriesCount(); ++s) {
        CChartSeries* series = copy.Chart->Series(s);
        // Runs after the back colour is white, on which a white series would vanish.
        if (series->SeriesColor() == QColor(Qt::white))
            series->SetSeriesColor(Qt::black);
    }
    return copy;
}

void DiagramToElement(const CChart& source, CReportElement& element)
{
    const StepProgress step(ExportStepText());
    DiagramPrintCopy copy = BuildDiagramPrintCopy(source);
    element.Rect = TRect{0, 0, copy.Rect.width(), copy.Rect.height()};
    element.Parameter1 = 0;
    element.Parameters.push_back("0");
    // Must be set before AdoptContent, which records the current Kind as that of the content;
    // Picture() answers null if the recorded kind is no picture kind.
    element.Kind = rekDiagramSection;
    element.Caption = copy.Caption + " " + GetText(kDiagramDetailViewText);
    element.AdoptContent(ReportContent::OfPicture(std::make_unique<QImage>(DiagramPicture(copy))));
    // Keeps ReadData from looking for a resource file and lets ExportResource write this picture
    // instead of copying a stored file.
    element.DataLoaded = true;
}

bool DiagramToFile(const CChart& source, const std::string& folder, std::string& path)
{
    const StepProgress step(ExportStepText());
    const DiagramPrintCopy copy = BuildDiagramPrintCopy(source);
    return WriteExportBitmap(folder, "ExportDiagram", DiagramPicture(copy), path);
}

bool DiagramToClipboard(const CChart& chart, const DiagramListSeries& listed)
{
    if (!DiagramHasValues(chart) || !ControlBox)
        return false;
    ControlBox->SetTitle(GetText(kDiagramExportTitle));
    ControlBox->SetTwoButtons(GetText(kDiagramAsPicture), GetText(kDiagramAsValueList), true, true);
    ControlBox->ShowText(GetText(kDiagramClipboardQuestion));
    // Any answer other than 1 leads to the value list.
    const bool picture = ControlBox->WaitForResult() == 1;
    const StepProgress step(ExportStepText());
    if (picture) {
        chart.CopyToClipboardBitmap();
    } else {
        const std::string list = DiagramValueList(chart, listed);
        // A list of millions of rows takes a while to convert as well.
        QString text;
        RunWhileAnswering([&] { text = AnsiToQString(list); });
        // Set after the conversion has returned, outside the work passed to RunWhileAnswering,
        // since Qt's clipboard belongs to the GUI thread.
        QGuiApplication::clipboard()->setText(text);
    }
    return true;
}
