#include "reports/DiagramExport.h"

#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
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
constexpr int kDiagramScale = 3;
constexpr int kDiagramClipboardQuestion = 5588;
constexpr int kDiagramAsPicture = 5589;
constexpr int kDiagramAsValueList = 5590;
constexpr int kDiagramExportTitle = 5591;

std::string DiagramCell(double value)
{
    return std::isfinite(value) ? FloatToStr(value) : std::string();
}

bool DiagramSeriesListed(const CChartSeries* series, const DiagramListSeries& listed)
{
    return series == listed.Mean || std::find(listed.Channels.begin(), listed.Channels.end(), series) != listed.Channels.end();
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
    if (walked.empty())
        walked.push_back(&first);
    std::vector<int> next(walked.size()), end(walked.size());
    for (std::size_t k = 0; k < walked.size(); ++k) {
        // A channel without a visible point has nothing to walk.
        const int firstIndex = walked[k]->FirstValueIndex();
        next[k] = std::max(firstIndex, 0);
        end[k] = firstIndex < 0 ? -1 : walked[k]->LastValueIndex();
    }
    struct Row {
        double X = 0;
        std::vector<double> Cells;
    };
    std::vector<Row> rows;
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (;;) {
        int lead = -1;
        for (std::size_t k = 0; k < walked.size(); ++k)
            if (next[k] <= end[k] && (lead < 0 || walked[k]->XValue(next[k]) < walked[lead]->XValue(next[lead])))
                lead = static_cast<int>(k);
        if (lead < 0)
            break;
        Row row;
        row.X = walked[lead]->XValue(next[lead]);
        row.Cells.assign(walked.size(), none);
        for (std::size_t k = 0; k < walked.size(); ++k) {
            if (next[k] > end[k] || (static_cast<int>(k) != lead && !(walked[k]->XValue(next[k]) == row.X)))
                continue;
            row.Cells[k] = walked[k]->YValue(next[k]);
            ++next[k];
        }
        rows.push_back(std::move(row));
    }

    const int firstRow = first.FirstValueIndex();
    const int lastRow = firstRow + static_cast<int>(rows.size()) - 1;
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int i = firstRow + static_cast<int>(r);
        if (r > 0)
            text += "\r\n";
        const double x = rows[r].X;
        if (dateTime)
            text += DateToStr(x) + "\t" + TimeToStr(x) + "\t";
        text += DiagramCell(x);
        for (const CChartSeries* series : taken) {
            text += '\t';
            const auto at = std::find(walked.begin(), walked.end(), series);
            if (series == listed.Mean && at == walked.end()) {
                const int shift = lastRow - series->LastValueIndex();
                if (!(shift > 0 && i < shift))
                    text += DiagramCell(series->YValue(i - shift));
            } else {
                text += DiagramCell(rows[r].Cells[static_cast<std::size_t>(at - walked.begin())]);
            }
        }
    }
    return text;
}

DiagramPrintCopy BuildDiagramPrintCopy(const CChart& source)
{
    DiagramPrintCopy copy;
    copy.Chart = std::make_unique<CChart>();
    copy.Chart->hide();
    copy.Chart->Assign(source);
    const QRect area = source.ScreenLayout().Plot;
    copy.Rect = QRect(0, 0, kDiagramScale * area.width(), kDiagramScale * area.height());
    copy.Chart->resize(copy.Rect.size());
    for (int s = 0; s < source.SeriesCount(); ++s) {
        const CChartSeries& original = *source.Series(s);
        if (original.Kind() != SeriesKind::Line && original.Kind() != SeriesKind::Bar)
            continue;
        auto series = std::make_unique<CChartSeries>(original.Kind());
        series->Assign(original);
        CChartSeries::Marks marks = series->TextMarks();
        marks.FontColor = Qt::black;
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
        if (series->SeriesColor() == QColor(Qt::white))
            series->SetSeriesColor(Qt::black);
    }
    return copy;
}

void DiagramToElement(const CChart& source, CReportElement& element)
{
    DiagramPrintCopy copy = BuildDiagramPrintCopy(source);
    element.Rect = TRect{0, 0, copy.Rect.width(), copy.Rect.height()};
    element.Parameter1 = 0;
    element.Parameters.push_back("0");
    element.Kind = rekDiagramSection;
    element.Caption = copy.Caption + " " + GetText(kDiagramDetailViewText);
    element.AdoptContent(ReportContent::OfPicture(std::make_unique<QImage>(DiagramPicture(copy))));
    element.DataLoaded = true;
}

bool DiagramToFile(const CChart& source, const std::string& folder, std::string& path)
{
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
    if (ControlBox->WaitForResult() == 1)
        chart.CopyToClipboardBitmap();
    else
        QGuiApplication::clipboard()->setText(AnsiToQString(DiagramValueList(chart, listed)));
    return true;
}
