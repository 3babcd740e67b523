// The element pool: report elements kept in the settings outside any report,
// each with its content as a resource file directly in the report folder,
// listed in Table_ElementPool; copied onto pages, added from pages and
// deleted.
#include "reports/ReportPart.h"
#include "reports/OwnLeftovers.h"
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

// Renames a pool resource file without ever replacing another file; a
// failure leaves the system's reason.
bool RenamePoolResource(const std::string& from, const std::string& to)
{
    const int error = RenameWithoutReplacing(NativePath(from), NativePath(to));
    if (error)
        SetLastOSError(error);
    return error == 0;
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

// The file in a pool step's folder that proves it the program's: it names
// the folder (RecordHead) and the step ("add" or "delete"), with what the
// step needs to be taken back after the program ended during it.
constexpr const char* PoolRecordName = "pool.lst";
// A new element's record of its file, written just before the file takes
// its name in the pool: the file's identity and state (FileStateOf).
constexpr const char* PlacedRecordName = "placed.lst";

// A folder of its own beside the pool's files, in which one element's
// resource is written before it takes its name in the pool, or into which
// a deleted element's file moves until the settings no longer list it. It
// carries its record and is held while the step runs; it goes, with what
// is left in it, when the step is done.
class PoolStaging {
public:
    PoolStaging(const std::string& target, const std::vector<std::string>& record)
        : native_(NativePath(target) + ".tmpXXXXXX")
    {
        if (disk::MakeTemporaryFolder(native_) != 0) {
            SetLastOSError(errno);
            native_.clear();
            return;
        }
        held_ = std::make_unique<HeldFolder>(FileNameToAnsi(native_));
        std::vector<std::string> lines = {RecordHead(FileNameToAnsi(native_))};
        lines.insert(lines.end(), record.begin(), record.end());
        if (!WriteListFile(Folder() + PoolRecordName, lines)) {
            const int reason = GetLastOSError();
            Remove();
            SetLastOSError(reason);
        }
    }
    ~PoolStaging() { Remove(); }
    PoolStaging(const PoolStaging&) = delete;
    PoolStaging& operator=(const PoolStaging&) = delete;
    // The folder with a trailing delimiter; empty when it could not be made.
    std::string Folder() const { return native_.empty() ? std::string() : AddTrailingBackslash(FileNameToAnsi(native_)); }

private:
    void Remove()
    {
        std::error_code ignored;
        if (!native_.empty())
            std::filesystem::remove_all(native_, ignored);
        native_.clear();
        held_.reset();
    }
    std::string native_;
    std::unique_ptr<HeldFolder> held_;
};

// The pool's resource names in order, as one record line ("-" for an
// element without one): what the settings list.
std::string PoolNames(const std::vector<CReportElement*>& pool)
{
    std::string line;
    for (std::size_t i = 0; i < pool.size(); ++i)
        line += (i ? "|" : "") + (pool[i]->ResourceFile.empty() ? std::string("-") : pool[i]->ResourceFile);
    return line;
}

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
    // step with progress. An element whose file cannot be read (gone, or
    // moved by another program) adds nothing, and says which file.
    auto copyOnto = [this, &source](CReport& report) {
        SetLastOSError(0);
        bool copied = false;
        {
            const StepProgress step(GetText(ReportTextId::CopyToPage));
            copied = report.AddElementCopy(source);
        }
        if (!copied)
            MessageBox(InterfaceText("Das Element lie\xDF sich nicht auf die Seite kopieren; seine Datei lie\xDF "
                                     "sich nicht lesen:",
                                     "The element could not be copied onto the page; its file could not be read:")
                           + "\r\n" + AddTrailingBackslash(source.BaseFolder) + source.ResourceFile + ReasonLine(),
                       Optionen->GetText(ReportTextId::ErrorCaption));
        return copied;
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
    const std::size_t position = static_cast<std::size_t>(it - stored.begin());
    auto* element = static_cast<CReportElement*>(it->get());
    const std::vector<CReportElement*> before = PoolElements();
    // Only a file the program named goes: a pool line cannot delete
    // anything else.
    const std::string folder = AddTrailingBackslash(element->BaseFolder);
    const std::string file = element->ResourceFile;
    const bool hasFile = IsResourceFileName(file, element->Kind) && PlainFileExists(folder + file);

    // The elements that follow move up one number, where that name is free.
    struct Renamed {
        CReportElement* element;
        std::string from, to;
    };
    std::vector<Renamed> renames;
    std::vector<CReportElement*> after;
    std::vector<std::string> afterNames;
    for (std::size_t j = 0; j < before.size(); ++j) {
        if (before[j] == element)
            continue;
        CReportElement& next = *before[j];
        const std::string name = ResourceBaseName(static_cast<int>(after.size()) + 1) + ExtractFileExt(next.ResourceFile);
        const bool moves = j > static_cast<std::size_t>(i) && IsResourceFileName(next.ResourceFile, next.Kind)
                           && name != next.ResourceFile;
        if (moves)
            renames.push_back({&next, next.ResourceFile, name});
        after.push_back(&next);
        afterNames.push_back(moves ? name : next.ResourceFile);
    }
    // The file, the renames and the settings are one step: the file waits
    // in a folder of its own, recorded there with the pool's names before
    // and after, until the settings no longer list it; should the settings
    // not take the change, everything goes back.
    std::string afterLine;
    for (std::size_t j = 0; j < afterNames.size(); ++j)
        afterLine += (j ? "|" : "") + (afterNames[j].empty() ? std::string("-") : afterNames[j]);
    std::vector<std::string> record = {"delete", file + "|" + (hasFile ? FileStateOf(folder + file) : std::string()),
                                       PoolNames(before), afterLine};
    for (const Renamed& r : renames)
        record.push_back(r.from + "|" + r.to + "|" + FileStateOf(AddTrailingBackslash(r.element->BaseFolder) + r.from));
    std::unique_ptr<PoolStaging> staging;
    auto notDeleted = [&](const std::string& path) {
        MessageBox(InterfaceText("Das Element lie\xDF sich nicht aus der Ablage l\xF6schen:",
                                 "The element could not be deleted from the pool:")
                       + "\r\n" + path + ReasonLine(),
                   Optionen->GetText(ReportTextId::ErrorCaption));
    };
    SetLastOSError(0);
    if (hasFile) {
        staging = std::make_unique<PoolStaging>(folder + file, record);
        if (staging->Folder().empty()) {
            notDeleted(folder);
            return;
        }
        if (!RenamePoolResource(folder + file, staging->Folder() + file)) {
            notDeleted(folder + file);
            return;
        }
    }
    std::unique_ptr<ReportPoolElement> removed = std::move(stored[position]);
    stored.erase(stored.begin() + static_cast<long>(position));
    SelectedPoolElement = nullptr;
    std::vector<const Renamed*> done;
    for (const Renamed& r : renames) {
        const std::string base = AddTrailingBackslash(r.element->BaseFolder);
        if (RenamePoolResource(base + r.from, base + r.to)) {
            r.element->ResourceFile = r.to;
            done.push_back(&r);
        }
    }
    if (!Optionen->Save(false, true)) {
        // The settings still list the element and the former numbers: the
        // files take them back, the element its place and its file.
        for (auto back = done.rbegin(); back != done.rend(); ++back) {
            const std::string base = AddTrailingBackslash((*back)->element->BaseFolder);
            if (RenamePoolResource(base + (*back)->to, base + (*back)->from))
                (*back)->element->ResourceFile = (*back)->from;
        }
        if (hasFile)
            static_cast<void>(RenamePoolResource(staging->Folder() + file, folder + file));
        stored.insert(stored.begin() + static_cast<long>(position), std::move(removed));
        TellPoolSettingsNotSaved(InterfaceText("Das Element wurde nicht aus der Ablage der Reportelemente gel\xF6"
                                               "scht, denn die Einstellungen, die sie auff\xFChren, lie\xDF"
                                               "en sich nicht speichern.",
                                               "The element was not deleted from the pool of report elements, "
                                               "since the settings that list the pool could not be saved."));
    }
    // Done: the file goes with its folder.
    staging.reset();
    removed.reset();
    FillElementPoolTable();
}

void CReportPart::TellPoolSettingsNotSaved(const std::string& what) const
{
    MessageBox(what + "\r\n" + Optionen->LastSaveError, Optionen->GetText(ReportTextId::ErrorCaption));
}

void CReportPart::TellPoolRefused() const
{
    if (poolSettingsRefused_) {
        TellPoolSettingsNotSaved(InterfaceText("Das Element wurde nicht in die Ablage der Reportelemente \xFC"
                                               "bernommen, denn die Einstellungen, die sie auff\xFChren, lie\xDF"
                                               "en sich nicht speichern.",
                                               "The element was not added to the pool of report elements, since "
                                               "the settings that list the pool could not be saved."));
        return;
    }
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
    const PoolStaging staging(folder + freeName, {"add"});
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
        // The file's identity is recorded before it takes its pool name:
        // should the program end before the settings list it, the next
        // start finds it by that and removes it.
        if (!WriteListFile(staged + PlacedRecordName, {FileStateOf(written)}))
            return fail();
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
    poolSettingsRefused_ = false;
    if (!Optionen->Save(false, true)) {
        // The pool holds the element only once the settings list it: a
        // file no settings line names would lie in the pool folder unseen.
        // The element goes back to the caller and its file goes again; the
        // caller tells the settings' failure with its file and reason.
        poolSettingsRefused_ = true;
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

void CReportPart::ChangeReportFolder(const std::string& folder)
{
    std::vector<std::string> notKept;
    const auto notSaved = [this] {
        TellPoolSettingsNotSaved(InterfaceText("Der Reportordner wurde nicht ge\xE4ndert, denn die Einstellungen, "
                                               "die ihn nennen, lie\xDF" "en sich nicht speichern.",
                                               "The report folder was not changed, since the settings that name it "
                                               "could not be saved."));
    };
    const std::string former = Optionen->ReportFolder;
    const std::string source = AddTrailingBackslash(former), target = AddTrailingBackslash(folder);
    const std::vector<CReportElement*> pool = PoolElements();
    auto saveFolder = [&](const std::string& named, const std::string& other) {
        Optionen->ReportFolder = named;
        Optionen->ReportFolderChange = other;
        return Optionen->Save(false, true);
    };
    if (SameFolder(source, target)) {
        for (CReportElement* element : pool)
            element->BaseFolder = target;
        if (!saveFolder(folder, "")) {
            Optionen->ReportFolder = former;
            notSaved();
        }
        return;
    }
    // The settings name the new folder as the other one of a change under
    // way before anything is written there: the next start after an ended
    // change looks there.
    if (!saveFolder(former, folder)) {
        Optionen->ReportFolderChange.clear();
        notSaved();
        return;
    }
    // The pool's files are copied into the new folder and go from the
    // former one only once the settings name the new one. A step folder in
    // each records the files: in the new folder the copies placed there, in
    // the former one the originals copied, each by its identity.
    struct Copied {
        CReportElement* element;
        std::string from, to, formerFolder;
    };
    std::vector<Copied> copies;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        CReportElement& element = *pool[i];
        if (element.ResourceFile.empty())
            continue;
        // Only a file the program named is copied: a pool line cannot move
        // anything else.
        if (!IsResourceFileName(element.ResourceFile, element.Kind)) {
            notKept.push_back(element.Caption);
            continue;
        }
        const std::string from = AddTrailingBackslash(element.BaseFolder) + element.ResourceFile;
        if (!PlainFileExists(from)) {
            // Already in the new folder (copied there by hand): found there.
            if (FileExists(target + element.ResourceFile))
                copies.push_back({&element, element.ResourceFile, element.ResourceFile, element.BaseFolder});
            else
                notKept.push_back(element.Caption);
            continue;
        }
        copies.push_back({&element, element.ResourceFile, std::string(), element.BaseFolder});
    }
    auto into = std::make_unique<PoolStaging>(target + "pool", std::vector<std::string> {"into"});
    const std::string staged = into->Folder();
    auto restore = [&] {
        for (const Copied& copy : copies) {
            copy.element->ResourceFile = copy.from;
            copy.element->BaseFolder = copy.formerFolder;
        }
        Optionen->ReportFolder = former;
        Optionen->ReportFolderChange.clear();
    };
    const auto notChanged = [&](const std::string& path) {
        restore();
        MessageBox(InterfaceText("Der Reportordner wurde nicht ge\xE4ndert:", "The report folder was not changed:")
                       + "\r\n" + path + ReasonLine(),
                   Optionen->GetText(ReportTextId::ErrorCaption));
    };
    SetLastOSError(0);
    if (staged.empty())
        return notChanged(folder);
    // Each copy is made in the step folder, recorded there and then takes
    // its pool name in the new folder (another free number where its name
    // is taken there); nothing there is ever replaced.
    std::vector<std::string> placed, originals = {"outof"};
    for (Copied& copy : copies) {
        if (!copy.to.empty())
            continue;
        const std::string from = AddTrailingBackslash(copy.formerFolder) + copy.from;
        const std::string id = FileStateOf(from);
        // A file that cannot be copied leaves the change undone: the
        // element would otherwise name a file of its name in the new
        // folder that is not its own.
        if (!CopyFile(from, staged + copy.from, true))
            return notChanged(from);
        placed.push_back(copy.from + "|" + FileStateOf(staged + copy.from));
        if (SameFolder(copy.formerFolder, source))
            originals.push_back(copy.from + "|" + id);
    }
    if (!WriteListFile(staged + PlacedRecordName, placed))
        return notChanged(folder);
    // While the settings name the former folder, whose files are all
    // there, the copies placed in the new one go again.
    const auto takeBack = [&] {
        for (const std::string& line : placed) {
            const std::size_t bar = line.rfind('|');
            for (const Copied& copy : copies)
                if (copy.from == line.substr(0, bar) && !copy.to.empty()
                    && FileStateOf(target + copy.to) == line.substr(bar + 1))
                    static_cast<void>(DeleteFile(target + copy.to));
        }
    };
    for (std::size_t i = 0; i < copies.size(); ++i) {
        Copied& copy = copies[i];
        if (!copy.to.empty()) {
            copy.element->BaseFolder = target;
            continue;
        }
        std::string name = copy.from;
        if (PoolPathTaken(target + name))
            name = FreePoolResourceName(target, pool, copy.element, static_cast<int>(i) + 1, ExtractFileExt(name));
        const int error =
            name.empty() ? 0 : RenameWithoutReplacing(NativePath(staged + copy.from), NativePath(target + name));
        if (name.empty() || error) {
            takeBack();
            SetLastOSError(error);
            return notChanged(target + (name.empty() ? copy.from : name));
        }
        copy.to = name;
        copy.element->ResourceFile = name;
        copy.element->BaseFolder = target;
    }
    // Every copy took its place: the originals are recorded to go.
    auto outOf = std::make_unique<PoolStaging>(source + "pool", originals);
    if (outOf->Folder().empty()) {
        takeBack();
        return notChanged(former);
    }
    if (!saveFolder(folder, former)) {
        takeBack();
        restore();
        notSaved();
        return;
    }
    // The settings name the new folder: the originals go, each only where
    // it is still the file the step copied; one that cannot go is named.
    std::string left;
    for (std::size_t n = 1; n < originals.size(); ++n) {
        const std::size_t bar = originals[n].rfind('|');
        const std::string original = source + originals[n].substr(0, bar);
        if (FileStateOf(original) == originals[n].substr(bar + 1) && !DeleteFile(original))
            left += "\r\n" + original + ReasonLine();
    }
    if (!left.empty())
        MessageBox(InterfaceText("Der Reportordner wurde ge\xE4ndert; diese Dateien des vorigen Reportordners lie\xDF"
                                 "en sich nicht entfernen:",
                                 "The report folder was changed; these files of the former report folder could not "
                                 "be removed:")
                       + left,
                   Optionen->GetText(ReportTextId::ErrorCaption));
    // The change is done: its step folders go, and then the settings no
    // longer name the former folder; where they cannot say so, the next
    // start finds nothing left of the change there.
    into.reset();
    outOf.reset();
    Optionen->ReportFolderChange.clear();
    static_cast<void>(Optionen->Save(false, true));
    TellPoolNotKept(notKept);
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

std::vector<std::string> CReportPart::FinishInterruptedPoolSteps(const std::string& folder,
                                                                 CReport::InterruptedSaves& found,
                                                                 std::vector<std::string>& completed)
{
    std::vector<std::string> undone;
    // The pool lies in the report folder the settings name; a change of
    // the report folder under way also left its step in the other folder
    // the settings name for it.
    if (!Optionen || folder.empty())
        return undone;
    const bool named = SameFolder(folder, Optionen->ReportFolder);
    if (!named && (Optionen->ReportFolderChange.empty() || !SameFolder(folder, Optionen->ReportFolderChange)))
        return undone;
    const std::string base = AddTrailingBackslash(folder);
    const std::vector<CReportElement*> pool = PoolElements();
    auto listed = [&](const std::string& name) {
        return std::any_of(pool.begin(), pool.end(), [&](const CReportElement* element) {
            return element->ResourceFile == name && SameFolder(element->BaseFolder, folder);
        });
    };
    auto leave = [&](const std::string& path) {
        found.Reason = found.Reason ? found.Reason : GetLastOSError();
        found.Left.push_back(path);
    };
    // A step's folder goes with the files left in it; what cannot go is
    // named, the folder itself where nothing in it is.
    auto removeStep = [&](const std::string& path) {
        const std::string inside = AddTrailingBackslash(path);
        const std::size_t named = found.Left.size();
        std::error_code ignored;
        for (std::filesystem::directory_iterator file(NativePath(path), ignored), end; !ignored && file != end;
             file.increment(ignored))
            if (!std::filesystem::is_directory(file->symlink_status(ignored))
                && !DeleteFile(inside + FileNameToAnsi(file->path().filename().string())))
                leave(inside + FileNameToAnsi(file->path().filename().string()));
        if (!RemoveDir(path) && PoolPathTaken(path) && found.Left.size() == named)
            leave(path);
    };
    std::error_code ec;
    for (std::filesystem::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = FileNameToAnsi(it->path().filename().string());
        const std::string path = base + name;
        const std::string staged = AddTrailingBackslash(path);
        if (!std::filesystem::is_directory(it->symlink_status(ec)))
            continue;
        if (!PoolPathTaken(staged + PoolRecordName)) {
            // A step's folder ("<name>.tmp" and six letters or digits)
            // left before its record was whole.
            if (name.size() > 10 && name.compare(name.size() - 10, 4, ".tmp") == 0
                && HoldsNoRecordYet(path, PoolRecordName)) {
                const HeldFolder held(path);
                if (held.Held())
                    removeStep(path);
            }
            continue;
        }
        // A step still running holds its folder.
        const HeldFolder held(path);
        if (!held.Held())
            continue;
        // Only a folder whose record names it is the program's.
        std::vector<std::string> record;
        if (!ReadListFile(staged + PoolRecordName, record) || record.size() < 2 || !RecordNames(record[0], path, name)) {
            found.Untouched.push_back(path);
            continue;
        }
        // A record's identity lines: "name|identity".
        auto fields = [](const std::string& line, std::string& name, std::string& id) {
            const std::size_t bar = line.rfind('|');
            name = bar == std::string::npos ? std::string() : line.substr(0, bar);
            id = bar == std::string::npos ? std::string() : line.substr(bar + 1);
            return SingleName(name) && !id.empty();
        };
        if (record[1] == "into" && !named) {
            // The new folder of a change of the report folder that the
            // settings do not name: the change did not take, and the
            // copies it placed there, found by their identity, go.
            std::vector<std::string> placed;
            if (ReadListFile(staged + PlacedRecordName, placed))
                for (std::filesystem::directory_iterator file(NativePath(folder), ec); !ec && file != end;
                     file.increment(ec)) {
                    const std::string fileName = FileNameToAnsi(file->path().filename().string());
                    const std::string id = FileStateOf(base + fileName);
                    std::string placedName, placedId;
                    if (!std::filesystem::is_regular_file(file->symlink_status(ec))
                        || std::none_of(placed.begin(), placed.end(), [&](const std::string& line) {
                               return fields(line, placedName, placedId) && placedId == id;
                           }))
                        continue;
                    if (DeleteFile(base + fileName))
                        undone.push_back(base + fileName);
                    else
                        leave(base + fileName);
                }
        } else if (record[1] == "outof" && !named) {
            // The former folder of a change of the report folder that the
            // settings name no longer: the change took, and the originals
            // it copied go where each is still the file it copied.
            for (std::size_t n = 2; n < record.size(); ++n) {
                std::string file, id;
                if (!fields(record[n], file, id))
                    continue;
                // Another file under the name since: left, and named.
                if (FileStateOf(base + file) != id) {
                    if (PoolPathTaken(base + file))
                        found.Untouched.push_back(base + file);
                    continue;
                }
                if (DeleteFile(base + file))
                    completed.push_back(base + file);
                else
                    leave(base + file);
            }
        } else if (record[1] == "into" || record[1] == "outof") {
            // The change's step in the folder the settings name: nothing
            // of the pool's files is touched, only the step folder goes.
        } else if (!named) {
            // A step of the pool in a folder the settings do not name is
            // taken up once they do.
            continue;
        } else if (record[1] == "add") {
            // The element's file took its pool name: where the settings do
            // not list it, the program ended before they did, and the file,
            // which no element names, goes.
            std::vector<std::string> placed;
            if (ReadListFile(staged + PlacedRecordName, placed) && placed.size() == 1 && !placed[0].empty())
                for (std::filesystem::directory_iterator file(NativePath(folder), ec); !ec && file != end;
                     file.increment(ec)) {
                    const std::string fileName = FileNameToAnsi(file->path().filename().string());
                    if (!std::filesystem::is_regular_file(file->symlink_status(ec))
                        || FileStateOf(base + fileName) != placed[0] || listed(fileName))
                        continue;
                    if (DeleteFile(base + fileName))
                        undone.push_back(base + fileName);
                    else
                        leave(base + fileName);
                    break;
                }
        } else if (record[1] == "delete" && record.size() >= 4) {
            const std::size_t bar = record[2].rfind('|');
            const std::string file = bar == std::string::npos ? std::string() : record[2].substr(0, bar);
            const std::string id = bar == std::string::npos ? std::string() : record[2].substr(bar + 1);
            const std::string now = PoolNames(pool);
            if (now == record[3]) {
                // The settings still list the element as before: the
                // renamed files take their names back, the file its own.
                for (std::size_t n = record.size(); n-- > 4;) {
                    TStringList fields;
                    SplitString(record[n], '|', fields);
                    if (fields.Count() == 3 && SingleName(fields[0]) && SingleName(fields[1])
                        && FileStateOf(base + fields[1]) == fields[2] && !fields[2].empty())
                        static_cast<void>(RenamePoolResource(base + fields[1], base + fields[0]));
                }
                if (SingleName(file) && !id.empty() && FileStateOf(staged + file) == id) {
                    if (RenamePoolResource(staged + file, base + file))
                        undone.push_back(base + file);
                    else
                        leave(staged + file);
                }
            } else if (now != (record.size() > 4 ? record[4] : std::string())) {
                // The pool changed otherwise since: the file stays, named.
                found.Untouched.push_back(path);
                continue;
            }
        } else {
            found.Untouched.push_back(path);
            continue;
        }
        removeStep(path);
    }
    return undone;
}
