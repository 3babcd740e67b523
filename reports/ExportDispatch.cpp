/*
 * Sorts one export request twice: first by the kind of source the view handed over, then by
 * whether a report element is to be filled or a target written. The conversions themselves are
 * made by the functions called here, which share the in-and-out string target. The 2D plot has a
 * step of its own, because it depends on which field the plot shows at the moment. An exception
 * from any branch is caught at the entry point and ends as a message and false.
 */
#include "reports/ExportDispatch.h"

#include "data/Messfeld.h"
#include "data/ReadFailure.h"
#include "modules/TextLookup.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "reports/ExportTargets.h"
#include "reports/ReportSource.h"

#include <QImage>


namespace {

constexpr int kPlotOutdatedText = 5551;
constexpr int kDispatchNotWritableText = 718;

bool DispatchPlot2D(bool withSource, CReportElement* element, std::string& target, const ExportContext& context)
{
    // Checked ahead of both destinations, so the callback too runs without a source only for a
    // current field of type 0 or 2.
    if (!withSource && (!context.CurrentField || (context.CurrentField->Type != 0 && context.CurrentField->Type != 2)))
        return false;
    if (!element)
        return context.Plot2DExport && context.Plot2DExport(withSource, target);
    // PlotShows is tested by itself because two null pointers compare equal: with no plotted field
    // and no result field, the second comparison alone would count as a match.
    const bool showsOwn = context.HasPlot2D && context.PlotShows &&
        (context.PlotShows == context.CurrentField || context.PlotShows == context.ResultField);
    if (withSource && !showsOwn) {
        ShowMessage(GetText(kPlotOutdatedText));
        return false;
    }
    // Still needed for the canvas, which passes the check above when the plot shows the result
    // field while no current field is set; the call below dereferences both.
    if (!context.CurrentField)
        return false;
    CMessfeld* shown = withSource && context.ResultField && context.PlotShows == context.ResultField
        ? context.ResultField
        : context.CurrentField;
    return Plot2DToElement(*shown, *context.CurrentField, context.ProjectFile, context.ViewOptions, *element);
}

bool DispatchExport(CReportSource& source, CReportElement* element, std::string& target, const ExportContext& context)
{
    switch (source.Kind()) {
    case ReportSourceKind::PlotCanvas:
        return DispatchPlot2D(true, element, target, context);
    case ReportSourceKind::None:
        return DispatchPlot2D(false, element, target, context);
    case ReportSourceKind::TextList:
        if (element) {
            TextToElement(source.TakeTextList(), *element);
            return true;
        }
        return TextToTarget(*source.TextList(), target);
    case ReportSourceKind::Chart:
        if (element) {
            DiagramToElement(*source.Chart(), *element);
            return true;
        }
        if (target.empty())
            return DiagramToClipboard(*source.Chart(), context.Listed);
        // The folder goes in as a copy because target also receives the resulting path.
        return DiagramToFile(*source.Chart(), std::string(target), target);
    case ReportSourceKind::TableGrid:
        if (element)
            return TableToElement(*source.Grid(), context.CurrentField, context.ProjectFile, *element);
        return TableToTarget(*source.Grid(), target);
    case ReportSourceKind::GlPanel: {
        if (!context.PanelPicture)
            return false;
        // The picture is fetched once, before the destination is chosen, so both branches use the
        // same image.
        const QImage picture = context.PanelPicture(source.GlPanel());
        if (element) {
            PictureToElement(picture, context.CurrentField, context.ProjectFile, *element);
            return true;
        }
        return PictureToTarget(picture, "Export3DPlot", target);
    }
    case ReportSourceKind::Other:
        break;
    }
    return false;
}

} // namespace

bool ExportToReportElement(CReportSource& source, CReportElement* element, std::string& target,
    const ExportContext& context)
{
    try {
        return DispatchExport(source, element, target, context);
    } catch (...) {
        // Nothing was made: said with the reason, and for a file with its
        // name; an element copy (a big map) names only the reason.
        const std::string reason = CaughtFailureReason();
        ShowMessage(element ? reason : GetText(kDispatchNotWritableText) + "\r\n" + target + "\r\n" + reason);
        return false;
    }
}
