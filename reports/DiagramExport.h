#pragma once
// The diagram branch of the export: a chart as a value list for the
// clipboard, or rebuilt at three times its plot area with print colours as
// a picture element (kind 128) or a numbered picture file.
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class CChart;
class CChartSeries;
class CReportElement;

// The series a value list takes: the channel series of the diagram page and
// the mean series of the analysis page; every other series is left out.
struct DiagramListSeries {
    std::vector<const CChartSeries*> Channels;
    const CChartSeries* Mean = nullptr;
};

// The clipboard has something to take: a series whose first one shows a value.
bool DiagramHasValues(const CChart& chart);

// Rows over the visible range of the first active listed series: its x
// (date TAB time TAB first when its x values are date-times), then a TAB and
// the y value of every active listed series in chart order. The mean series
// is aligned to the end of the rows (empty cells before it starts). Rows are
// separated by CR LF, with no break after the last one; a value a series
// does not have gives an empty cell.
std::string DiagramValueList(const CChart& chart, const DiagramListSeries& listed);

// The chart rebuilt for printing: the source's settings, a copy of every
// line and bar series (marks black at double size), white back colour,
// white series drawn black; Rect is three times the plot area the source
// drew last. Caption names the last series copied ("Liniendiagram" or
// "Balkendiagram"; "" with none).
struct DiagramPrintCopy {
    std::unique_ptr<CChart> Chart;
    std::string Caption;
    QRect Rect;
};
DiagramPrintCopy BuildDiagramPrintCopy(const CChart& source);

// Fills a new element for the page or the pool: a picture of the chart
// (kind 128). A page element holds the picture too, also where the chart's
// axes would let it keep the chart itself: an element holding a chart is
// neither drawn, printed nor stored with the report, so the diagram would
// be lost from the page the user put it on.
void DiagramToElement(const CChart& source, CReportElement& element);
// Writes the picture into the next free "ExportDiagram" file; path gets its
// full path. A failure shows a message and answers false.
bool DiagramToFile(const CChart& source, const std::string& folder, std::string& path);

// The clipboard: false for a chart without values; otherwise the prompt box
// asks for a picture (left) or the value list (right) and puts it there.
bool DiagramToClipboard(const CChart& chart, const DiagramListSeries& listed);
