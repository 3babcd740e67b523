// A loaded project and the file another program changed under it: telling
// the change, and taking in what the file holds now with the changes made
// in memory applied to it.
#include "data/QelDatei.h"

#include "data/BlockPrint.h"
#include "data/DataServices.h"
#include "data/ReadFailure.h"
#include "modules/TextLookup.h"
#include "platform/QuotedPiece.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {
// The system's text for a chosen file that is no valid file.
constexpr int kNoValidFileTextId = 1246;
} // namespace

std::string CQelDatei::FileGoneText(const std::string& fileName)
{
    return InterfaceText("Die Projektdatei ist nicht mehr da (von einem anderen Programm entfernt oder umbenannt); es wurde nichts gespeichert:",
                    "The project file is no longer there (removed or renamed by another program); nothing was saved:")
           + "\r\n" + fileName;
}

std::string CQelDatei::RefusalReason() const
{
    switch (LastRefusal) {
    case Refusal::NotFullyRead:
        // A file whose first line is no number is no project file at all.
        if (!FirstLineRead)
            return GetText(kNoValidFileTextId) + "\r\n" + FileName;
        return (Version < 300 // the old format 250 and before
                    ? InterfaceText("Die Projektdatei hat das alte Format 250; sie wird nur gelesen und nie \xFC" "berschrieben:",
                                    "The project file has the old format 250; it is only read and never written over:")
                    : InterfaceText("Die Projektdatei wurde nicht vollst\xE4ndig gelesen; \xDC" "berschreiben lie\xDF" "e "
                                    "Daten verloren gehen. Sie bleibt unver\xE4ndert:",
                                    "The project file was not read completely; writing over it would lose data. It "
                                    "stays as it is:"))
               + "\r\n" + FileName;
    case Refusal::WriteFailed:
        // The system's reason, in the interface's language.
        if (LastWriteError != 0)
            return LastWriteReason.empty() ? SystemReasonPhrase(LastWriteError) : LastWriteReason;
        return FileFailureReason(0);
    case Refusal::NoFreeName:
        return InterfaceText("Im Projekt ist kein freier Name (bis (999)) f\xFCr das Messfeld mehr \xFC" "brig.",
                             "No free name (up to (999)) is left for the field in the project.");
    default: return RefusalText();
    }
}

std::string CQelDatei::RefusalText() const
{
    switch (LastRefusal) {
    case Refusal::ChangedTooOnDisk:
        return InterfaceText("Ein anderes Programm hat die Projektdatei ge\xE4ndert, auch das Messfeld \"",
                        "Another program changed the project file, the field \"")
               + QuotedPiece(RefusedField)
               + InterfaceText("\". Ihre \xC4nderung wurde nicht gespeichert; das Projekt zeigt, was die Datei jetzt enth\xE4lt:",
                          "\" as well. Your change was not saved; the project shows what the file holds now:")
               + "\r\n" + FileName;
    case Refusal::FileGone:
        return FileGoneText(FileName);
    case Refusal::NameTaken:
        return InterfaceText("Ein anderes Programm hat der Projektdatei Messfelder hinzugef\xFCgt; f\xFCr das Messfeld \"",
                        "Another program added fields to the project file; no free name is left for the field \"")
               + QuotedPiece(RefusedField)
               + InterfaceText("\" ist kein freier Name (bis (999)) mehr \xFC" "brig. Es wurde nichts gespeichert:",
                          "\" (up to (999)). Nothing was saved:")
               + "\r\n" + FileName;
    case Refusal::FileUnreadable:
        return InterfaceText("Ein anderes Programm hat die Projektdatei so ge\xE4ndert, dass sie nicht mehr vollst\xE4ndig lesbar ist; es wurde nichts gespeichert:",
                        "Another program changed the project file so that it no longer reads completely; nothing was saved:")
               + "\r\n" + FileName;
    default:
        return {};
    }
}

bool CQelDatei::FieldsChangedOnDisk(const std::vector<CMessfeld*>& fields, std::string& changed) const
{
    if (!ChangedOnDisk())
        return false;
    // A file that went: a save says so.
    if (!FileExists(FileName))
        return false;
    int error = 0;
    const std::unique_ptr<CQelDatei> stored = Open(FileName, error, nullptr, UnreadReport::Keep);
    if (!stored || !stored->FirstLineRead || stored->HoldsUnread())
        return false;
    for (CMessfeld* field : fields) {
        // A field only memory holds is this program's own.
        if (!field || field->StoredName.empty())
            continue;
        const auto there = std::find_if(stored->Fields.begin(), stored->Fields.end(), [&](const CMessfeld* onDisk) {
            return onDisk->StoredName == field->StoredName;
        });
        // Unchanged there, or there as it is here (another writer may only
        // have put the block into its own form).
        if (there == stored->Fields.end()
            || ((*there)->StoredPrint != field->StoredPrint
                && PrintOfField(*field) != PrintOfFieldAs(**there, field->Version, field->Name))) {
            changed = field->Name;
            return true;
        }
    }
    return false;
}

std::uint64_t CQelDatei::PrintOfText(const std::string& name, std::string_view text)
{
    // Slice by slice: the text of a big field takes a while.
    constexpr std::size_t slice = std::size_t(4) << 20;
    BlockPrint print(name);
    for (std::size_t at = 0; at < text.size(); at += slice) {
        PulseMessages();
        print.Add(text.substr(at, slice));
    }
    return print.Value();
}

std::uint64_t CQelDatei::PrintOfField(CMessfeld& field)
{
    // Printed piece by piece as the field writes its text.
    BlockPrint print(field.Name);
    field.StreamText([&print](std::string& piece) {
        print.Add(piece);
        piece.clear();
    });
    return print.Value();
}

std::uint64_t CQelDatei::PrintOfFieldAs(CMessfeld& field, int version, const std::string& name)
{
    const int ownVersion = std::exchange(field.Version, version);
    std::string ownName = std::exchange(field.Name, name);
    const std::uint64_t print = PrintOfField(field);
    field.Version = ownVersion;
    field.Name = std::move(ownName);
    return print;
}

void CQelDatei::StampFrom(std::string_view content)
{
    stamp_ = StampFile(FileName, content);
    stampPath_ = FileName;
}

bool CQelDatei::ChangedOnDisk() const
{
    // A name this object never read or wrote (a copy saved elsewhere, a
    // project built in memory) has nothing to compare with.
    if (FileName.empty() || stampPath_ != FileName)
        return false;
    return FileDiffersFrom(FileName, stamp_);
}

void CQelDatei::FollowRename()
{
    stampPath_ = FileName;
}

void CQelDatei::LetFieldsGo()
{
    LetFieldsGo(Fields.ReleaseAll());
    LetFieldsGo(Retired.ReleaseAll());
}

void CQelDatei::LetFieldsGo(std::vector<std::unique_ptr<CMessfeld>> fields)
{
    for (std::unique_ptr<CMessfeld>& field : fields) {
        PulseMessages();
        field.reset();
    }
}

bool CQelDatei::Refresh()
{
    if (!ChangedOnDisk())
        return true;
    return TakeFromFile(false);
}

bool CQelDatei::TakeFromFile(bool keepOwn)
{
    if (!FileExists(FileName)) {
        LastRefusal = Refusal::FileGone;
        return false;
    }
    // The fields in memory by the name the file held them under, in order:
    // each field of the file takes the first of its name not yet taken.
    auto namesInMemory = [this] {
        std::unordered_map<std::string, std::deque<std::size_t>> byStoredName;
        for (std::size_t i = 0; i < Fields.size(); ++i)
            if (!Fields[i]->StoredName.empty())
                byStoredName[Fields[i]->StoredName].push_back(i);
        return byStoredName;
    };
    // A field the file holds as it held it when memory took it needs no
    // values from the file: memory keeps its own. So a big project whose file
    // another program changed in a few fields holds only those twice.
    std::unique_ptr<CQelDatei> stored;
    {
        auto byStoredName = namesInMemory();
        const ValuesFilter keepValues = [&](const CMessfeld& read) {
            const auto named = byStoredName.find(read.StoredName);
            if (named == byStoredName.end() || named->second.empty())
                return true;
            const std::size_t i = named->second.front();
            named->second.pop_front();
            return Fields[i]->StoredPrint != read.StoredPrint;
        };
        try {
            stored.reset(new CQelDatei(FileName, keepValues));
        } catch (const std::exception&) {
            stored.reset();
        }
    }
    // A file that does not read whole gives nothing to apply changes to.
    if (!stored || !stored->FirstLineRead || stored->HoldsUnread()) {
        LastRefusal = Refusal::FileUnreadable;
        return false;
    }
    // A field's block as it would be written now, and whether the field
    // was changed in memory since the file held it.
    std::vector<std::optional<std::uint64_t>> current(Fields.size());
    auto printNow = [&](std::size_t i) {
        if (!current[i])
            current[i] = PrintOfField(*Fields[i]);
        return *current[i];
    };
    auto ownChange = [&](std::size_t i) {
        const CMessfeld* field = Fields[i];
        return field->StoredName.empty() || field->Name != field->StoredName || printNow(i) != field->StoredPrint;
    };
    auto refuse = [&](const std::string& name) {
        LastRefusal = Refusal::ChangedTooOnDisk;
        RefusedField = name;
        return false;
    };
    std::vector<std::string> discarded;
    // The plan first, so that a refusal leaves everything as it was: for
    // each field of the file, the object in memory that stays (or none: the
    // file's), then the fields only memory holds.
    struct Entry {
        bool FromFile;
        std::size_t Index;
        // The file's block print of a field kept from memory (a field only
        // memory holds: none).
        std::optional<std::uint64_t> OnDisk;
    };
    std::vector<Entry> plan;
    std::vector<bool> used(Fields.size(), false);
    std::vector<bool> deletedUsed(deleted_.size(), false);
    auto byStoredName = namesInMemory();
    for (std::size_t d = 0; d < stored->Fields.size(); ++d) {
        const CMessfeld* onDisk = stored->Fields[d];
        std::size_t i = Fields.size();
        if (const auto named = byStoredName.find(onDisk->StoredName);
            named != byStoredName.end() && !named->second.empty()) {
            i = named->second.front();
            named->second.pop_front();
        }
        if (i == Fields.size()) {
            // Deleted here: it stays deleted where the file kept it as it was.
            std::size_t k = 0;
            while (k < deleted_.size() && (deletedUsed[k] || deleted_[k].first != onDisk->StoredName))
                ++k;
            if (k < deleted_.size()) {
                deletedUsed[k] = true;
                if (deleted_[k].second == onDisk->StoredPrint)
                    continue;
                if (keepOwn)
                    return refuse(onDisk->StoredName);
            }
            plan.push_back({true, d, {}});
            continue;
        }
        used[i] = true;
        // Unchanged there, or there as it is here (another writer may only
        // have put the block into its own form, or made the same change).
        if (Fields[i]->StoredPrint == onDisk->StoredPrint
            || printNow(i) == PrintOfFieldAs(*stored->Fields[d], Fields[i]->Version, Fields[i]->Name)) {
            plan.push_back({false, i, onDisk->StoredPrint});
            continue;
        }
        if (ownChange(i)) {
            if (keepOwn)
                return refuse(Fields[i]->Name);
            discarded.push_back(Fields[i]->Name);
        }
        plan.push_back({true, d, {}});
    }
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        if (used[i])
            continue;
        if (Fields[i]->StoredName.empty()) {
            plan.push_back({false, i, {}}); // added here
        } else if (ownChange(i)) {
            // Changed here, gone from the file.
            if (keepOwn)
                return refuse(Fields[i]->Name);
            discarded.push_back(Fields[i]->Name);
        }
    }
    // Names given here (fields added or renamed in memory) stay unique beside
    // the names the file gained meanwhile: such a field takes the next free
    // "(n)" of its name, as it would have taken had the file's field been
    // known when it was named.
    std::vector<std::string> names;
    for (const Entry& entry : plan)
        names.push_back(entry.FromFile ? stored->Fields[entry.Index]->Name : Fields[entry.Index]->Name);
    std::vector<bool> renamed(plan.size(), false);
    for (std::size_t p = 0; p < plan.size(); ++p) {
        if (plan[p].FromFile)
            continue;
        const CMessfeld* field = Fields[plan[p].Index];
        if (!field->StoredName.empty() && field->Name == field->StoredName)
            continue;
        auto taken = [&](const std::string& name) {
            for (std::size_t q = 0; q < names.size(); ++q)
                if (q != p && names[q] == name)
                    return true;
            return false;
        };
        if (!taken(names[p]))
            continue;
        std::string free = FreeNameFor(names[p], taken);
        if (free.empty()) {
            if (!keepOwn)
                continue;
            LastRefusal = Refusal::NameTaken;
            RefusedField = names[p];
            return false;
        }
        names[p] = std::move(free);
        renamed[p] = true;
    }
    // Carry it out: objects that stay keep their place in the file's order.
    std::vector<std::unique_ptr<CMessfeld>> mine = Fields.ReleaseAll();
    std::vector<std::unique_ptr<CMessfeld>> theirs = stored->Fields.ReleaseAll();
    for (const Entry& entry : plan) {
        std::unique_ptr<CMessfeld>& from = entry.FromFile ? theirs[entry.Index] : mine[entry.Index];
        if (entry.OnDisk)
            from->StoredPrint = *entry.OnDisk;
        Fields.push_back(std::move(from));
        if (renamed[Fields.size() - 1])
            Fields.back()->Name = names[Fields.size() - 1];
    }
    for (std::unique_ptr<CMessfeld>& left : mine)
        if (left)
            Retired.push_back(std::move(left));
    // The file's fields that were not taken go.
    LetFieldsGo(std::move(theirs));
    Version = stored->Version;
    BinaryValues = stored->BinaryValues;
    CountInFile = stored->CountInFile;
    UnreadBlocks.clear();
    UnreadFields.clear();
    deleted_.clear();
    DiscardedChanges.insert(DiscardedChanges.end(), discarded.begin(), discarded.end());
    stamp_ = stored->stamp_;
    stampPath_ = FileName;
    TookFromFile = true;
    return true;
}
