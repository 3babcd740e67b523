// The element pool: report elements kept in the settings outside any report,
// each with its content as a resource file directly in the report folder,
// listed in Table_ElementPool; copied onto pages, added from pages and
// deleted.
#include "reports/ReportPart.h"
#include "reports/ReportTextIds.h"
#include "reports/SystemReason.h"

#include "app/Optionen.h"
#include "modules/FolderHelpers.h"
#include "modules/TextLookup.h"
#include "platform/QuotedPiece.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/FileSteps.h"
#include "platform/MessagePulse.h"
#include "platform/StepProgress.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableWidget>

#include "data/QelDatei.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

std::string PoolFolder()
{
    return AddTrailingBackslash(Optionen ? Optionen->ReportFolder : std::string());
}

bool PoolPathTaken(const std::string& path)
{
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}

// Renames a pool resource file without ever replacing another file.
bool RenamePoolResource(const std::string& from, const std::string& to)
{
    return RenameWithoutReplacing(NativePath(from), NativePath(to)) == 0;
}

// Moves a pool resource file into another folder without replacing
// another file; across file systems it is copied and the original deleted.
bool MovePoolResource(const std::string& from, const std::string& to)
{
    if (RenamePoolResource(from, to))
        return true;
    if (PoolPathTaken(to) || !CopyFile(from, to, true))
        return false;
    if (DeleteFile(from))
        return true;
    // The original cannot go: the element stays with it and is named as
    // not moved, and the copy, which nothing names, goes again (where even
    // that fails it is a file of no element, which no pool line names).
    const int reason = GetLastOSError();
    static_cast<void>(DeleteFile(to));
    SetLastOSError(reason);
    return false;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat first, second;
    if (::stat(NativePath(a).c_str(), &first) != 0 || ::stat(NativePath(b).c_str(), &second) != 0)
        return AddTrailingBackslash(a) == AddTrailingBackslash(b);
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The first pool resource name from number on with extension that is free
// in folder and that no element of the pool but self uses; empty when every
// number is taken. Nothing is overwritten this way: a number whose name is
// still in use (a rename that failed, a file left behind) is passed over.
std::string FreePoolResourceName(const std::string& folder, const std::vector<CReportElement*>& pool,
                                 const CReportElement* self, int number, const std::string& extension,
                                 int* found = nullptr)
{
    auto taken = [&](const std::string& name) {
        if (PoolPathTaken(folder + name))
            return true;
        for (const CReportElement* other : pool)
            if (other != self && other->ResourceFile == name)
                return true;
        return false;
    };
    for (; number <= CReport::MaxElements; ++number)
        if (!taken(ResourceBaseName(number) + extension)) {
            if (found)
                *found = number;
            return ResourceBaseName(number) + extension;
        }
    return {};
}

// A folder of its own beside the pool's files, in which one element's
// resource is written before it takes its name in the pool: named as a
// file being written for that name ("<name>.tmp" and six letters or
// digits), and removed with what is left in it.
class PoolStaging {
public:
    explicit PoolStaging(const std::string& target) : native_(NativePath(target) + ".tmpXXXXXX")
    {
        if (disk::MakeTemporaryFolder(native_) != 0) {
            SetLastOSError(errno);
            native_.clear();
        }
    }
    ~PoolStaging()
    {
        std::error_code ignored;
        if (!native_.empty())
            std::filesystem::remove_all(native_, ignored);
    }
    PoolStaging(const PoolStaging&) = delete;
    PoolStaging& operator=(const PoolStaging&) = delete;
    // The folder with a trailing delimiter; empty when it could not be made.
    std::string Folder() const { return native_.empty() ? std::string() : AddTrailingBackslash(FileNameToAnsi(native_)); }

private:
    std::string native_;
};

} // namespace

std::vector<CReportElement*> CReportPart::PoolElements() const
{
    std::vector<CReportElement*> elements;
    if (!Optionen)
        return elements;
    for (const auto& entry : Optionen->ReportElementPool)
        if (auto* element = dynamic_cast<CReportElement*>(entry.get()))
            elements.push_back(element);
    return elements;
}

int CReportPart::FillElementPoolTable()
{
    ClearTableRows(Table_ElementPool);
    const std::vector<CReportElement*> pool = PoolElements();
    int selected = -1;
    const QSignalBlocker quiet(Table_ElementPool);
    if (Table_ElementPool->rowCount() < static_cast<int>(pool.size()) + 1)
        Table_ElementPool->setRowCount(static_cast<int>(pool.size()) + 1);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        SetCell(Table_ElementPool, 0, row, KindName(*pool[i]));
        SetCell(Table_ElementPool, 1, row, pool[i]->Caption);
        if (QTableWidgetItem* item = Table_ElementPool->item(row, 1))
            item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(pool[i])));
        if (pool[i] == SelectedPoolElement) {
            Table_ElementPool->setCurrentCell(row, 1);
            selected = static_cast<int>(i);
        }
    }
    FitElementTables();
    if (selected < 0)
        SelectedPoolElement = nullptr;
    return selected;
}

int CReportPart::GetSelectedPoolIndex()
{
    const std::vector<CReportElement*> pool = PoolElements();
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (SelectedPoolElement && pool[i] == SelectedPoolElement)
            return static_cast<int>(i);
    SelectedPoolElement = nullptr;
    return -1;
}

bool CReportPart::Table_ElementPoolSelectCell(int column, int row) const
{
    const int count = static_cast<int>(PoolElements().size());
    return count > 0 && column == 1 && row >= 1 && row <= count;
}

void CReportPart::ChooseCurrentPoolElement()
{
    const std::vector<CReportElement*> pool = PoolElements();
    const int row = Table_ElementPool->currentRow();
    if (row > 0 && Table_ElementPool->currentColumn() == 1 && row <= static_cast<int>(pool.size()))
        SelectedPoolElement = pool[row - 1];
}

void CReportPart::Table_ElementPoolMouseDown(Qt::MouseButton button, const QPoint& globalPos, int rowUnderMouse)
{
    if (button == Qt::LeftButton) {
        ChooseCurrentPoolElement();
    } else if (button == Qt::RightButton) {
        if (!SelectedPoolElement)
            ChooseCurrentPoolElement();
        const int index = GetSelectedPoolIndex();
        if (index >= 0 && rowUnderMouse == index + 1)
            Popup(Menu_ReportElementPool, globalPos);
    }
}

void CReportPart::Table_ElementPoolDblClick()
{
    const int row = Table_ElementPool->currentRow();
    if (!PoolElements().empty() && row > 0 && Table_ElementPool->currentColumn() == 1)
        copyToPagefrom_ReportElementPool();
}

void CReportPart::copyToPagefrom_ReportElementPool()
{
    if (GetSelectedPoolIndex() < 0)
        return;
    CReportElement& source = *SelectedPoolElement;
    // Reading a big element's file and copying its field take a while: a
    // step with progress.
    auto copyOnto = [&source](CReport& report) {
        const StepProgress step(GetText(ReportTextId::CopyToPage));
        return report.AddElementCopy(source);
    };
    if (!CurrentReport) {
        auto report = std::make_unique<CReport>([this](int) { return ReportElementChanged(); });
        if (!copyOnto(*report))
            return;
        CurrentReport = std::move(report);
        ShowReport(0);
        return;
    }
    if (!copyOnto(*CurrentReport))
        return;
    MarkModified();
    ShowReportPage(CB_ReportPageAkt->currentIndex());
}

void CReportPart::deletefrom_ReportElementPool()
{
    const int i = GetSelectedPoolIndex();
    if (i < 0)
        return;
    CReportElementVector& stored = Optionen->ReportElementPool;
    auto it = std::find_if(stored.begin(), stored.end(),
                           [this](const auto& entry) { return entry.get() == SelectedPoolElement; });
    if (it == stored.end())
        return;
    std::unique_ptr<ReportPoolElement> removed = std::move(*it);
    stored.erase(it);
    SelectedPoolElement = nullptr;
    auto* element = static_cast<CReportElement*>(removed.get());
    // Only a file the program named goes: a pool line cannot delete
    // anything else.
    const std::string folder = AddTrailingBackslash(element->BaseFolder);
    if (IsResourceFileName(element->ResourceFile, element->Kind) && FileExists(folder + element->ResourceFile)) {
        SetLastOSError(0);
        if (!DeleteFile(folder + element->ResourceFile)) {
            // The entry goes from the pool all the same; its file, which
            // the next element would otherwise be renamed over, is named.
            MessageBox(InterfaceText("Die Datei des Elements lie\xDF sich nicht l\xF6schen:",
                                     "The element's file could not be deleted:")
                           + "\r\n" + folder + element->ResourceFile + ReasonLine(),
                       Optionen->GetText(ReportTextId::ErrorCaption));
        }
    }
    removed.reset();

    // The elements that followed move up one number.
    const std::vector<CReportElement*> pool = PoolElements();
    std::vector<std::pair<CReportElement*, std::string>> renamed;
    for (std::size_t j = static_cast<std::size_t>(i); j < pool.size(); ++j) {
        CReportElement& next = *pool[j];
        if (!IsResourceFileName(next.ResourceFile, next.Kind))
            continue;
        const std::string base = AddTrailingBackslash(next.BaseFolder);
        const std::string name = ResourceBaseName(static_cast<int>(j) + 1) + ExtractFileExt(next.ResourceFile);
        if (name != next.ResourceFile && RenamePoolResource(base + next.ResourceFile, base + name)) {
            renamed.emplace_back(&next, next.ResourceFile);
            next.ResourceFile = name;
        }
    }
    // Settings that could not be stored still name the files by their
    // former numbers: the files take them back, so that no stored line
    // points at another element's file (the failure was named with the
    // settings file and its reason).
    if (!Optionen->Save())
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
            CReportElement& next = *it->first;
            const std::string base = AddTrailingBackslash(next.BaseFolder);
            if (RenamePoolResource(base + next.ResourceFile, base + it->second))
                next.ResourceFile = it->second;
        }
    FillElementPoolTable();
}

void CReportPart::TellPoolRefused() const
{
    // The text table has no line for this: German for the German
    // interface, English for every other.
    const bool german = GermanInterface();
    const std::string text = german ? "Das Element konnte nicht in die Ablage der Reportelemente \xFC"
                                      "bernommen werden; seine Datei lie\xDF sich im Reportordner nicht anlegen:"
                                    : "The element could not be added to the pool of report elements; its file "
                                      "could not be created in the report folder:";
    // With the system's reason the failed write left (NamePoolResource
    // clears it first).
    MessageBox(text + "\r\n" + PoolFolder() + ReasonLine(),
               Optionen ? Optionen->GetText(ReportTextId::ErrorCaption) : std::string());
}

bool CReportPart::NamePoolResource(std::unique_ptr<CReportElement>& element)
{
    SetLastOSError(0);
    if (!element || !Optionen)
        return false;
    // Writing the resource of a big element takes a while: a step with
    // progress, the window answering. Under the copy-to menu's step of the
    // same text it is a part of that step.
    const StepProgress step(GetText(ReportTextId::InsertIntoPool));
    const std::string folder = PoolFolder();
    const std::string extension = ResourceExtension(element->Kind);
    // The name of the element's position, or the next free one.
    int number = static_cast<int>(Optionen->ReportElementPool.size()) + 1;
    const std::vector<CReportElement*> pool = PoolElements();
    const std::string freeName = FreePoolResourceName(folder, pool, nullptr, number, extension, &number);
    if (freeName.empty())
        return false;
    const std::string baseName = freeName.substr(0, freeName.size() - extension.size());
    // The resource is written in full beside the pool's files first; then
    // it takes the first pool name no file holds: a file another program
    // made under the chosen name meanwhile stays its own, and the element
    // takes the next number.
    const PoolStaging staging(folder + freeName);
    const std::string staged = staging.Folder();
    if (staged.empty())
        return false;
    CQelDatei* project = nullptr;
    const std::string formerFile = element->ResourceFile, formerFolder = element->BaseFolder;
    std::string formerProjectFile;
    auto fail = [&] {
        element->ResourceFile = formerFile;
        element->BaseFolder = formerFolder;
        if (project)
            project->FileName = formerProjectFile;
        return false;
    };
    if (element->Kind == rekPlot2D && element->Content.Project)
        formerProjectFile = element->Content.Project->FileName;
    element->EdgeFlags = 0;

    if (element->ResourceFile.empty() || element->BaseFolder.empty()) {
        element->BaseFolder = folder;
        if (!element->ExportResource(staged, baseName))
            return fail();
    } else if (element->DataLoaded && element->Kind != rekDiagram) {
        // Content shown on a page may hold edits its file has not got yet
        // (a text or table edited since the last save): it is written from
        // memory, as a save would.
        if (extension.empty() || !element->ExportResource(staged, baseName))
            return fail();
    } else {
        const std::string source = AddTrailingBackslash(element->BaseFolder) + element->ResourceFile;
        // A big file's copy goes on beside the window, which keeps
        // answering.
        bool copied = false;
        if (!extension.empty())
            RunWhileAnswering([&] { copied = CopyFile(source, staged + baseName + extension, true); });
        if (!copied)
            return fail();
        element->ResourceFile = baseName + extension;
    }
    project = element->Kind == rekPlot2D ? element->Content.Project.get() : nullptr;
    if (project && project->FileName != staged + element->ResourceFile)
        project = nullptr;
    if (!element->ResourceFile.empty()) {
        const std::string written = staged + element->ResourceFile;
        for (std::string name = freeName;;) {
            const int error = RenameWithoutReplacing(NativePath(written), NativePath(folder + name));
            if (error == 0) {
                element->ResourceFile = name;
                break;
            }
            if (error == EEXIST)
                name = FreePoolResourceName(folder, pool, nullptr, number + 1, extension, &number);
            if (error != EEXIST || name.empty()) {
                SetLastOSError(error);
                return fail();
            }
        }
    }
    element->BaseFolder = folder;
    // A field the export wrote moved with its file: the same file under its
    // pool name.
    if (project) {
        project->FileName = folder + element->ResourceFile;
        project->FollowRename();
    }
    // In the pool the element reports to the settings, as the pool's
    // elements read at start do, not to the report it came from.
    auto formerCallback = element->ChangeCallback;
    element->ChangeCallback = [](int) {
        if (Optionen && Optionen->ReportElementChanged)
            Optionen->ReportElementChanged();
        return true;
    };
    Optionen->ReportElementPool.push_back(std::move(element));
    SetLastOSError(0);
    if (!Optionen->Save()) {
        // The pool holds the element only once the settings list it: a
        // file no settings line names would lie in the pool folder unseen.
        // The element goes back to the caller and its file goes again; the
        // settings' failure was named with its file and reason.
        const int reason = GetLastOSError() ? GetLastOSError() : EIO;
        element.reset(static_cast<CReportElement*>(Optionen->ReportElementPool.back().release()));
        Optionen->ReportElementPool.pop_back();
        element->ChangeCallback = std::move(formerCallback);
        if (!element->ResourceFile.empty())
            static_cast<void>(DeleteFile(folder + element->ResourceFile));
        SetLastOSError(reason);
        return fail();
    }
    FillElementPoolTable();
    return true;
}

std::vector<std::string> CReportPart::MovePoolResources(const std::string& folder)
{
    std::vector<std::string> notKept;
    const std::string target = AddTrailingBackslash(folder);
    const std::vector<CReportElement*> pool = PoolElements();
    for (std::size_t i = 0; i < pool.size(); ++i) {
        CReportElement& element = *pool[i];
        if (element.ResourceFile.empty())
            continue;
        const std::string source = AddTrailingBackslash(element.BaseFolder);
        if (SameFolder(source, target)) {
            element.BaseFolder = target;
            continue;
        }
        // Only a file the program named moves: a pool line cannot move
        // anything else.
        if (!IsResourceFileName(element.ResourceFile, element.Kind)) {
            notKept.push_back(element.Caption);
            continue;
        }
        if (!FileExists(source + element.ResourceFile)) {
            // Already in the new folder (copied there by hand): found there.
            if (FileExists(target + element.ResourceFile))
                element.BaseFolder = target;
            else
                notKept.push_back(element.Caption);
            continue;
        }
        std::string name = element.ResourceFile;
        if (PoolPathTaken(target + name))
            name = FreePoolResourceName(target, pool, &element, static_cast<int>(i) + 1,
                                        ExtractFileExt(element.ResourceFile));
        if (name.empty() || !MovePoolResource(source + element.ResourceFile, target + name)) {
            notKept.push_back(element.Caption);
            continue;
        }
        element.ResourceFile = name;
        element.BaseFolder = target;
    }
    return notKept;
}

void CReportPart::TellPoolNotKept(const std::vector<std::string>& captions) const
{
    if (captions.empty())
        return;
    // The text table has no line for this: German for the German
    // interface, English for every other.
    const bool german = GermanInterface();
    std::string text = german ? "Die Inhalte folgender Elemente der Ablage der Reportelemente lie\xDF"
                                "en sich nicht in den neuen Reportordner verschieben und wurden dort auch nicht "
                                "gefunden:"
                              : "The contents of the following elements of the pool of report elements could not be "
                                "moved into the new report folder and were not found there either:";
    for (const std::string& caption : captions)
        text += "\r\n" + QuotedPiece(caption);
    MessageBox(text, Optionen ? Optionen->GetText(ReportTextId::ErrorCaption) : std::string());
}
