// The copy-to menu of the views: what a view handed over goes onto the
// current report page, into the element pool, onto the clipboard, into a
// numbered export file or to the configured export template.
#include "reports/ReportPart.h"

#include "app/Optionen.h"
#include "modules/TextLookup.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StepProgress.h"
#include "reports/ExportDispatch.h"
#include "reports/ReportSource.h"
#include "reports/ReportTextIds.h"
#include "reports/TemplateExport.h"

#include <QComboBox>

#include <memory>
#include <string>

namespace {

constexpr int kCopyNewElementSide = 400;
constexpr int kCopyFileWritten = 5581;
constexpr int kCopyFileCaption = 5582;
constexpr int kCopyFolderMissingBefore = 5583;
constexpr int kCopyFolderMissingAfter = 5584;

std::unique_ptr<CReportElement> NewCopyElement(int side)
{
    auto element = std::make_unique<CReportElement>();
    element->Rect = TRect{0, 0, side, side};
    return element;
}

} // namespace

int CReportPart::NewCopyElementSide() const
{
    const CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    if (!page || page->Width < 0)
        return kCopyNewElementSide;
    return page->Landscape() ? page->Width * 3 / 5 : page->Width;
}

void CReportPart::Menue_copyto_activReportPageClick(CReportSource& source, const ExportContext& context)
{
    std::unique_ptr<CReportElement> element = NewCopyElement(NewCopyElementSide());
    std::string target;
    {
        // The copy of a big map takes a while: a step with progress.
        const StepProgress step(GetText(ReportTextId::InsertIntoPage));
        if (!ExportToReportElement(source, element.get(), target, context))
            return;
    }
    modes_.ShowSheet(FeatureSheet::PrintView);
    const ReportChangeCallback changed = [this](int) { return ReportElementChanged(); };
    element->ChangeCallback = changed;
    if (CurrentReport && CurrentReport->CurrentPage) {
        CurrentReport->CurrentPage->AddElement(std::move(element));
        CurrentReport->Modified = true;
        const int shown = CB_ReportPageAkt->currentIndex();
        ShowReportPage(shown >= 0 ? shown : CurrentReport->GetCurrentPageIndex());
        return;
    }
    CurrentReport = std::make_unique<CReport>(changed);
    CurrentReport->CurrentPage->AddElement(std::move(element));
    ShowReport(0);
}

void CReportPart::Menue_copyto_ReportElementPoolClick(CReportSource& source, const ExportContext& context)
{
    std::unique_ptr<CReportElement> element = NewCopyElement(kCopyNewElementSide);
    std::string target = source.Kind() == ReportSourceKind::Chart ? ExportPoolTarget : "";
    bool pooled = false;
    {
        // The copy of a big map and the writing of its file take a while:
        // one step, whose second half is the pool's own step of writing.
        const StepProgress step(GetText(ReportTextId::InsertIntoPool));
        {
            const ProgressSpan copying(0, 50);
            if (!ExportToReportElement(source, element.get(), target, context))
                return;
        }
        const ProgressSpan writing(50, 100);
        pooled = NamePoolResource(element);
    }
    // On failure the element stays here and goes with the handler.
    if (!pooled)
        TellPoolRefused();
}

void CReportPart::Menue_copyto_ClipboardClick(CReportSource& source, const ExportContext& context, bool toFile)
{
    std::string target;
    if (toFile) {
        const std::string folder = Optionen ? Optionen->ExportPath : std::string();
        if (!folder.empty() && DirectoryExists(folder)) {
            target = folder;
            if (ExportToReportElement(source, nullptr, target, context))
                MessageBox(GetText(kCopyFileWritten) + "\r\n" + target, GetText(kCopyFileCaption));
            return;
        }
        MessageBox(GetText(kCopyFolderMissingBefore) + folder + GetText(kCopyFolderMissingAfter),
                   GetText(kCopyFileCaption));
    }
    ExportToReportElement(source, nullptr, target, context);
}

void CReportPart::Menue_copyto_extern_templateClick(const CReportSource& source)
{
    const TStringGrid* grid = source.Grid();
    const std::string path = Optionen ? ExportTemplatePath(Optionen->ExportTemplates.Lines(), Optionen->ProgPath)
                                      : std::string();
    if (grid && !path.empty())
        PassToExportTemplate(*grid, path);
}
