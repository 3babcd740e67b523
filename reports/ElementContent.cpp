// The content of a report element: loading it from its resource file,
// copying it into another element, writing it as a resource and releasing
// it.
#include "reports/ReportElement.h"

#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "modules/FolderHelpers.h"
#include "platform/Chart.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/StepProgress.h"
#include "platform/StringList.h"
#include "reports/BitmapFile.h"

#include <QImage>

#include <cerrno>
#include <new>
#include <optional>
#include <sys/stat.h>

namespace {

bool IsLinesKind(int kind) { return kind == rekTable || kind == rekText || kind == rekLabel; }
bool IsPictureKind(int kind) { return kind == rekPlot3D || kind == rekPicture || kind == rekDiagramSection; }

// Keeps one field of a resource line: the "caption|value" form has no room
// for a '|' in the caption or a line break anywhere.
std::string OneLine(std::string text, bool noBar)
{
    for (char& c : text)
        if (c == '\r' || c == '\n' || (noBar && c == '|'))
            c = ' ';
    return text;
}

} // namespace

ReportContent::ReportContent() = default;
ReportContent::~ReportContent() = default;
ReportContent::ReportContent(ReportContent&&) noexcept = default;
ReportContent& ReportContent::operator=(ReportContent&&) noexcept = default;

namespace {

// Content holding one item in the given slot.
template <class T>
ReportContent Holding(std::unique_ptr<T> ReportContent::*slot, std::unique_ptr<T> item)
{
    ReportContent content;
    content.*slot = std::move(item);
    return content;
}

} // namespace

ReportContent ReportContent::OfField(std::unique_ptr<CMessfeld> field)
{
    CMessfeld* shown = field.get();
    ReportContent content = Holding(&ReportContent::OwnField, std::move(field));
    content.Field = shown;
    return content;
}

ReportContent ReportContent::OfProject(std::unique_ptr<CQelDatei> project, CMessfeld* field)
{
    ReportContent content = Holding(&ReportContent::Project, std::move(project));
    content.Field = field;
    return content;
}

ReportContent ReportContent::OfChart(std::unique_ptr<CChart> chart)
{
    return Holding(&ReportContent::Chart, std::move(chart));
}

ReportContent ReportContent::OfLines(std::unique_ptr<TStringList> lines)
{
    return Holding(&ReportContent::Lines, std::move(lines));
}

ReportContent ReportContent::OfPicture(std::unique_ptr<QImage> picture)
{
    return Holding(&ReportContent::Picture, std::move(picture));
}

ReportContent ReportContent::OfProperties(std::unique_ptr<CTextItemVector> properties, std::unique_ptr<TStringList> raw)
{
    ReportContent content = Holding(&ReportContent::Properties, std::move(properties));
    content.Lines = std::move(raw);
    return content;
}

bool ReportContent::Empty() const
{
    return !Field && !OwnField && !Project && !Chart && !Lines && !Picture && !Properties;
}

CMessfeld* CReportElement::Field() const
{
    return contentKind_ == rekPlot2D ? Content.Field : nullptr;
}

TStringList* CReportElement::Lines() const
{
    return IsLinesKind(contentKind_) ? Content.Lines.get() : nullptr;
}

QImage* CReportElement::Picture() const
{
    return IsPictureKind(contentKind_) ? Content.Picture.get() : nullptr;
}

CTextItemVector* CReportElement::Properties() const
{
    return contentKind_ == rekSignature ? Content.Properties.get() : nullptr;
}

CChart* CReportElement::Chart() const
{
    return contentKind_ == rekDiagram ? Content.Chart.get() : nullptr;
}

CQelDatei* CReportElement::Project() const
{
    return contentKind_ == rekPlot2D ? Content.Project.get() : nullptr;
}

void CReportElement::AdoptContent(ReportContent content)
{
    Content = std::move(content);
    contentKind_ = Kind;
}

void CReportElement::ReleaseContent()
{
    Content = ReportContent();
    DataLoaded = false;
    contentKind_ = 0;
}

std::uint64_t CReportElement::MaxResourceBytes(int kind)
{
    if (IsPictureKind(kind))
        return static_cast<std::uint64_t>(MaxBitmapPixels) * 4 + (1u << 16);
    if (kind == rekPlot2D)
        return std::uint64_t(256) << 20;
    return std::uint64_t(16) << 20;
}

bool CReportElement::LoadData()
{
    if (!IsResourceFileName(ResourceFile, Kind))
        return false;
    const std::string path = AddTrailingBackslash(BaseFolder) + ResourceFile;
    // Only a file that lies in the report folder itself is read: a link of
    // that name (or a folder, a pipe) counts as a missing resource and is
    // never followed out of the folder.
    struct stat st {};
    if (!PlainFileExists(path) || ::stat(NativePath(path).c_str(), &st) != 0)
        return false;
    // A file too large to show is not read: the user is told (by the print
    // view) instead of the window standing still or the memory running out.
    if (Kind != rekDiagram && static_cast<std::uint64_t>(st.st_size) > MaxResourceBytes(Kind))
        return Refuse(path, std::string());
    // A large file (the map of a big field) is read as a step of its own:
    // the window answers meanwhile and shows how far the reading is.
    std::optional<StepProgress> step;
    if (st.st_size > (8 << 20))
        step.emplace(ReadingStepText(path));
    // A file that does not read is refused with the loader's reason, for
    // the print view to name.
    std::string reason;
    errno = 0;
    try {
        if (LoadFrom(path, reason)) {
            RefusedResource.clear();
            RefusalReason.clear();
            ResourceRefusalTold = false;
            return true;
        }
    } catch (const std::bad_alloc&) {
        return Refuse(path, std::string());
    } catch (...) {
        reason = CaughtFailureReason();
    }
    ReleaseContent();
    return Refuse(path, reason.empty() ? FileFailureText(errno) : reason);
}

bool CReportElement::ReadData()
{
    if (DataLoaded || ReadingData)
        return DataLoaded;
    ReadingData = true;
    DataLoaded = LoadData();
    ReadingData = false;
    return DataLoaded;
}

bool CReportElement::Refuse(const std::string& path, const std::string& reason)
{
    ReleaseContent();
    if (RefusedResource != path || RefusalReason != reason)
        ResourceRefusalTold = false;
    RefusedResource = path;
    RefusalReason = reason;
    return false;
}

bool CReportElement::LoadFrom(const std::string& path, std::string& reason)
{
    ReleaseContent();
    contentKind_ = Kind;
    if (Kind == rekPlot2D) {
        int error = 0;
        CQelDatei* project = CQelDatei::Open(path, error, &reason, CQelDatei::UnreadReport::Keep).release();
        if (!project)
            return false;
        Content.Project.reset(project);
        if (project->Fields.empty()) {
            // The fields that did not read, with the file's name, or a file
            // that holds none.
            reason = project->UnreadFieldsText();
            if (reason.empty())
                reason = FileFailureText(0);
            return false;
        }
        Content.Field = project->Fields[0];
        return true;
    }
    if (Kind == rekDiagram)
        return true;
    if (IsLinesKind(Kind)) {
        auto lines = std::make_unique<TStringList>();
        if (!lines->LoadFromFile(path))
            return false;
        Content.Lines = std::move(lines);
        return true;
    }
    if (IsPictureKind(Kind)) {
        auto picture = std::make_unique<QImage>();
        if (!ReadBitmapFile(path, *picture))
            return false;
        Content.Picture = std::move(picture);
        return true;
    }
    // Field properties: a line per property, caption and value split at the
    // first '|'; a line without one is a value without caption.
    auto raw = std::make_unique<TStringList>();
    if (!raw->LoadFromFile(path))
        return false;
    auto properties = std::make_unique<CTextItemVector>();
    for (int i = 0; i < raw->Count(); ++i) {
        const std::string& line = (*raw)[i];
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos)
            properties->push_back({std::string(), line});
        else
            properties->push_back({line.substr(0, bar), line.substr(bar + 1)});
    }
    Content.Lines = std::move(raw);
    Content.Properties = std::move(properties);
    return true;
}

bool CReportElement::CopyTo(CReportElement& target)
{
    if (Kind == rekDiagram || ResourceExtension(Kind).empty())
        return false;
    if (!ReadData())
        return false;
    target.ReleaseContent();
    target.FromText(ToText(), std::string(), ChangeCallback);
    target.ResourceFile.clear();
    target.BaseFolder.clear();
    target.contentKind_ = target.Kind;

    bool copied = false;
    if (Kind == rekPlot2D) {
        CMessfeld* source = Field();
        if (!source)
            return false;
        try {
            target.Content = ReportContent::OfField(source->CopyThroughText(322));
            copied = true;
        } catch (const std::exception&) {
            copied = false;
        }
    } else if (IsLinesKind(Kind)) {
        if (TStringList* lines = Lines()) {
            target.Content = ReportContent::OfLines(std::make_unique<TStringList>(*lines));
            copied = true;
        }
    } else if (IsPictureKind(Kind)) {
        if (QImage* picture = Picture()) {
            target.Content = ReportContent::OfPicture(std::make_unique<QImage>(picture->copy()));
            copied = true;
        }
    } else if (Kind == rekSignature) {
        if (CTextItemVector* properties = Properties()) {
            auto copy = std::make_unique<CTextItemVector>(*properties);
            copied = copy->size() == properties->size();
            target.Content = ReportContent::OfProperties(std::move(copy));
        }
    }
    if (copied)
        target.DataLoaded = true;
    return copied;
}

bool CReportElement::ExportResource(const std::string& folder, const std::string& baseName)
{
    const std::string extension = ResourceExtension(Kind);
    if (extension.empty())
        return false;
    const std::string target = AddTrailingBackslash(folder) + baseName + extension;
    const std::string source = AddTrailingBackslash(BaseFolder) + ResourceFile;
    // A copy of the stored file: a missing source leaves the resource out
    // (the element then names no resource and can't load its content), a
    // failing copy of an existing one is a failed write. A link of the
    // resource's name is no resource: what it leads to is never copied into
    // the report.
    bool sourceMissing = false;
    auto copySource = [&] {
        if (!IsResourceFileName(ResourceFile, Kind) || !PlainFileExists(source)) {
            sourceMissing = true;
            return true;
        }
        // A big file's copy, and the wait for the disk at its end, go on
        // beside the window, which keeps answering.
        bool copied = false;
        RunWhileAnswering([&] { copied = CopyFile(source, target, false); });
        return copied;
    };

    bool written = true;
    if (!DataLoaded || (Kind == rekDiagram)) {
        written = copySource();
    } else if (Kind == rekPlot2D) {
        if (CQelDatei* project = Content.Project.get()) {
            written = project->SaveAs(target);
        } else if (Content.Field) {
            int error = 0;
            std::unique_ptr<CQelDatei> opened = CQelDatei::Open(target, error, nullptr, CQelDatei::UnreadReport::Keep);
            written = opened && opened->AddField(Content.Field);
            if (written) {
                // The project holds the field from now on.
                (void)Content.OwnField.release();
                Content.Project = std::move(opened);
            }
        }
    } else if (IsLinesKind(Kind)) {
        written = !Content.Lines || Content.Lines->SaveToFile(target);
    } else if (IsPictureKind(Kind)) {
        written = !Content.Picture || WriteBitmapFile(*Content.Picture, target);
    } else if (Kind == rekSignature) {
        if (!Content.Lines)
            Content.Lines = std::make_unique<TStringList>();
        TStringList* raw = Content.Lines.get();
        raw->Clear();
        if (CTextItemVector* properties = Properties())
            for (const CTextItem& item : *properties)
                raw->Add(OneLine(item.Text, true) + "|" + OneLine(item.Object, false));
        written = raw->SaveToFile(target);
    }
    // An element whose resource is missing keeps no name: the new name
    // would be another file's, and the old one may be taken by another
    // element's resource in the folder written now.
    if (written)
        ResourceFile = sourceMissing ? std::string() : baseName + extension;
    return written;
}
