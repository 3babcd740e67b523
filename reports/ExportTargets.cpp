/*
 * Carries tables, text lists and 3D pictures to one of three destinations. For an element, the
 * functions set its kind, hand over the content and mark it as loaded, then complete caption and
 * parameters. For a target, an empty string leads to the clipboard and any other is taken as the
 * folder for a numbered file. Tables are the one source that can stop early, since their text must
 * be produced first.
 */
#include "reports/ExportTargets.h"

#include "data/Messfeld.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/StringList.h"
#include "reports/AttributeList.h"
#include "reports/ExportNumbering.h"
#include "reports/PlotExport.h"
#include "reports/ReportElement.h"
#include "reports/TableExport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

constexpr int kTableFallbackCaption = 1614;
constexpr int kPlot3DFallbackCaption = 1615;
constexpr int kTextElementCaption = 5555;

void ExportTargetParameter(CReportElement& element, int parameter1)
{
    element.Parameter1 = parameter1;
    // Put in front because the attribute text may already have been appended: a list holding only
    // that text becomes "3", then the text.
    element.Parameters.insert(element.Parameters.begin(), std::to_string(parameter1));
}

} // namespace

void SetFieldCaption(CReportElement& element, const CMessfeld* current, const std::string& projectFile,
    int fallbackText)
{
    // Without a field the element gets neither attribute list nor attribute text, so its
    // parameters gain just the number added by the caller.
    if (!current) {
        element.Caption = GetText(fallbackText);
        return;
    }
    element.Caption = CaptionFilePart(projectFile) + "->" + current->Name;
    element.AttributeList = CAttributeList::FromMessfeld(*current);
    element.Parameters.push_back(element.AttributeList->ToText(char(30), char(31)));
}

bool TableToElement(const TStringGrid& grid, const CMessfeld* current, const std::string& projectFile,
    CReportElement& element)
{
    std::string text;
    // Runs before the element is touched, so a refusal leaves it as it was.
    if (!TableExportText(grid, TableTarget::Element, text))
        return false;
    element.Kind = rekTable;
    element.AdoptContent(ReportContent::OfLines(TableElementLines(text)));
    element.DataLoaded = true;
    SetFieldCaption(element, current, projectFile, kTableFallbackCaption);
    ExportTargetParameter(element, 3);
    return true;
}

bool TableToTarget(const TStringGrid& grid, std::string& target)
{
    std::string text;
    if (!TableExportText(grid, target.empty() ? TableTarget::Clipboard : TableTarget::File, text))
        return false;
    // WriteExportText reads the folder by reference while it builds names and writes the path into
    // its last argument. The copy keeps the two apart; otherwise a second attempt could build its
    // name on the path of the first.
    if (!target.empty())
        return WriteExportText(std::string(target), "ExportTable", text, target);
    QGuiApplication::clipboard()->setText(AnsiToQString(text));
    return true;
}

void TextToElement(std::unique_ptr<TStringList> list, CReportElement& element)
{
    element.Kind = rekText;
    element.Caption = GetText(kTextElementCaption);
    element.AdoptContent(ReportContent::OfLines(std::move(list)));
    element.DataLoaded = true;
    ExportTargetParameter(element, 3);
}

bool TextToTarget(const TStringList& list, std::string& target, std::string_view base)
{
    if (!target.empty())
        return WriteExportText(std::string(target), base, list.Text(), target);
    QGuiApplication::clipboard()->setText(AnsiToQString(list.Text()));
    return true;
}

void PictureToElement(const QImage& picture, const CMessfeld* current, const std::string& projectFile,
    CReportElement& element)
{
    element.Kind = rekPlot3D;
    // The rectangle starts at the origin: a picture of 640 by 480 gives {0, 0, 640, 480}.
    element.Rect = TRect{0, 0, picture.width(), picture.height()};
    // Copying a QImage shares its pixels until one of the copies is changed, so this costs little
    // even for a large picture.
    element.AdoptContent(ReportContent::OfPicture(std::make_unique<QImage>(picture)));
    element.DataLoaded = true;
    SetFieldCaption(element, current, projectFile, kPlot3DFallbackCaption);
    ExportTargetParameter(element, 7);
}

bool PictureToTarget(const QImage& picture, std::string_view base, std::string& target)
{
    if (!target.empty())
        return WriteExportBitmap(std::string(target), base, picture, target);
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}
