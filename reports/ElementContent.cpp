// The content of a report element: loading it from its resource file,
// copying it into another element, writing it as a resource and releasing
// it.
#include "reports/ReportElement.h"

#include "data/QelDatei.h"
#include "modules/FolderHelpers.h"
#include "platform/Chart.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "reports/BitmapFile.h"

#include <QImage>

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

CMessfeld* CReportElement::Field() const
{
    return contentKind_ == rekPlot2D ? static_cast<CMessfeld*>(Data) : nullptr;
}

TStringList* CReportElement::Lines() const
{
    return IsLinesKind(contentKind_) ? static_cast<TStringList*>(Data) : nullptr;
}

QImage* CReportElement::Picture() const
{
    return IsPictureKind(contentKind_) ? static_cast<QImage*>(Data) : nullptr;
}

CTextItemVector* CReportElement::Properties() const
{
    return contentKind_ == rekSignature ? static_cast<CTextItemVector*>(Data) : nullptr;
}

void CReportElement::ReleaseContent()
{
    switch (contentKind_) {
    case rekPlot2D:
        if (DataOwner)
            delete static_cast<CQelDatei*>(DataOwner); // holds the field
        else
            delete static_cast<CMessfeld*>(Data);
        break;
    case rekDiagram:
        delete static_cast<CChart*>(DataOwner ? DataOwner : Data);
        break;
    case rekTable:
    case rekText:
    case rekLabel:
        delete static_cast<TStringList*>(DataOwner ? DataOwner : Data);
        break;
    case rekPlot3D:
    case rekPicture:
    case rekDiagramSection:
        delete static_cast<QImage*>(DataOwner ? DataOwner : Data);
        break;
    case rekSignature:
        delete static_cast<CTextItemVector*>(Data);
        delete static_cast<TStringList*>(DataOwner);
        break;
    default:
        break;
    }
    Data = nullptr;
    DataOwner = nullptr;
    DataLoaded = false;
    contentKind_ = 0;
}

bool CReportElement::LoadData()
{
    if (!IsResourceFileName(ResourceFile, Kind))
        return false;
    const std::string path = AddTrailingBackslash(BaseFolder) + ResourceFile;
    if (!FileExists(path))
        return false;
    ReleaseContent();
    contentKind_ = Kind;
    if (Kind == rekPlot2D) {
        int error = 0;
        CQelDatei* project = CQelDatei::Open(path, error, nullptr, CQelDatei::UnreadReport::Keep).release();
        if (!project)
            return false;
        DataOwner = project;
        if (project->Fields.empty())
            return false;
        Data = project->Fields[0];
        return true;
    }
    if (Kind == rekDiagram)
        return true;
    if (IsLinesKind(Kind)) {
        auto lines = std::make_unique<TStringList>();
        if (!lines->LoadFromFile(path))
            return false;
        Data = DataOwner = lines.release();
        return true;
    }
    if (IsPictureKind(Kind)) {
        auto picture = std::make_unique<QImage>();
        if (!ReadBitmapFile(path, *picture))
            return false;
        Data = DataOwner = picture.release();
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
    DataOwner = raw.release();
    Data = properties.release();
    return true;
}

bool CReportElement::CopyTo(CReportElement& target)
{
    if (Kind == rekDiagram || ResourceExtension(Kind).empty())
        return false;
    if (!DataLoaded) {
        DataLoaded = LoadData();
        if (!DataLoaded)
            return false;
    }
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
        auto field = std::make_unique<CMessfeld>();
        int lineCount = 0;
        TStringList lines;
        lines.SetText(source->WriteToText(lineCount));
        try {
            copied = field->ReadFromText(lines, 0, lines.Count() - 1, 322);
        } catch (const std::exception&) {
            copied = false;
        }
        if (copied)
            target.Data = field.release();
    } else if (IsLinesKind(Kind)) {
        if (TStringList* lines = Lines()) {
            target.Data = target.DataOwner = new TStringList(*lines);
            copied = true;
        }
    } else if (IsPictureKind(Kind)) {
        if (QImage* picture = Picture()) {
            target.Data = target.DataOwner = new QImage(picture->copy());
            copied = true;
        }
    } else if (Kind == rekSignature) {
        if (CTextItemVector* properties = Properties()) {
            auto* copy = new CTextItemVector(*properties);
            target.Data = copy;
            copied = copy->size() == properties->size();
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
    // (the element then can't load its content), a failing copy of an
    // existing one is a failed write.
    auto copySource = [&] {
        if (!IsResourceFileName(ResourceFile, Kind) || !FileExists(source))
            return true;
        return CopyFile(source, target, false);
    };

    bool written = true;
    if (!DataLoaded || (Kind == rekDiagram)) {
        written = copySource();
    } else if (Kind == rekPlot2D) {
        if (DataOwner) {
            auto* project = static_cast<CQelDatei*>(DataOwner);
            project->FileName = target;
            written = project->Save();
        } else if (Data) {
            int error = 0;
            CQelDatei* project = CQelDatei::Open(target, error, nullptr, CQelDatei::UnreadReport::Keep).release();
            written = project && project->AddField(static_cast<CMessfeld*>(Data));
            if (written)
                DataOwner = project;
            else
                delete project;
        }
    } else if (IsLinesKind(Kind)) {
        if (!DataOwner)
            DataOwner = Data;
        written = !DataOwner || static_cast<TStringList*>(DataOwner)->SaveToFile(target);
    } else if (IsPictureKind(Kind)) {
        QImage* picture = static_cast<QImage*>(DataOwner ? DataOwner : Data);
        written = !picture || WriteBitmapFile(*picture, target);
    } else if (Kind == rekSignature) {
        if (!DataOwner)
            DataOwner = new TStringList();
        auto* raw = static_cast<TStringList*>(DataOwner);
        raw->Clear();
        if (CTextItemVector* properties = Properties())
            for (const CTextItem& item : *properties)
                raw->Add(OneLine(item.Text, true) + "|" + OneLine(item.Object, false));
        written = raw->SaveToFile(target);
    }
    if (written)
        ResourceFile = baseName + extension;
    return written;
}
