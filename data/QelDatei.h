#pragma once
// A project file (".qel"): an ordered list of measurement fields kept in one
// text file. Line 0 holds the format version and the number of fields, line
// 1 the index (each field's name and the line its block starts on), then the
// field blocks back to back; every line ends with CR LF. Files whose first
// number is below 300 are the old format 250, which is only read.
//
// The constructor reads the whole file; a field block that cannot be read
// costs only that field: the fields that could not be read are reported in
// one message (through DataServices::ShowMessage) and their lines are kept,
// so that a later save writes them back unchanged at their place instead of
// losing them. A file that was not fully understood (the old format, a first
// line that does not read, an index shorter than the count) is never written
// over by Save with an empty name.
//
// Another program may change the file while it is loaded. The object keeps
// the stamp of the file as it last read or wrote it, and each field the name
// and print of its block there. A save over the file that finds it changed
// first takes in what it holds now (QelDateiSync.cpp): fields changed or
// added there come from the file, fields gone from it go, and the changes
// made in memory (fields changed, renamed, added or deleted) are applied to
// that. Where both changed the same field, or the file is no longer there,
// the save writes nothing.
#include "data/Messfeld.h"
#include "platform/FileStamp.h"
#include "platform/StringList.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CQelDatei {
public:
    // Who tells the user about the fields that could not be read: the
    // reader, in one message at the end of reading (Show), or the caller,
    // from UnreadFieldsText (Keep).
    enum class UnreadReport { Show, Keep };

    // Reads fileName; a path that does not exist gives an empty project and
    // creates the file "322 0" there (nothing for an empty path). Throws
    // (EConvertError, ERangeError, Exception) when the first line or the
    // index line is malformed, the file cannot be read or a new file cannot
    // be written.
    explicit CQelDatei(const std::string& fileName, UnreadReport report = UnreadReport::Show);
    ~CQelDatei();
    CQelDatei(const CQelDatei&) = delete;
    CQelDatei& operator=(const CQelDatei&) = delete;

    // The constructor without exceptions: null and an error code (10048 for
    // a number that does not read or a line the structure needs that is
    // missing, 65535 otherwise; reason gets the detail).
    static std::unique_ptr<CQelDatei> Open(const std::string& fileName, int& errorCode, std::string* reason = nullptr,
                           UnreadReport report = UnreadReport::Show);

    // What reading found. FirstLineRead is false when line 0 does not start
    // with a number: then the file is no project file and was read as an
    // empty old one. CountInFile is the field count line 0 gives.
    bool FirstLineRead = true;
    long long CountInFile = 0;
    // The fields that could not be read, as ranges of positions counted from
    // 1 (first, last); and all of them in one text: "[2/3] ", text 1745 and
    // the path ("[1-2, 5/5] " for several). Empty when every field was read.
    std::vector<std::pair<long long, long long>> UnreadFields;
    std::string UnreadFieldsText() const;

    // Index of the first field named exactly so; -1 (and ErrorFlag) when none.
    int FindField(const std::string& name);
    // Appends the field (a new empty one when null) under a name unique in
    // the file ("new_field", then "(n)" up to 999) and saves the file. False
    // when no name is free or the file could not be written; the field is
    // then not taken (a field given keeps its name).
    bool AddField(CMessfeld* field = nullptr);
    // Deletes the named field and saves the file; false when no field has
    // the name or the file could not be written (the field then stays).
    bool DeleteField(const std::string& name);
    // The same for the field at index in Fields, whatever its name: a file
    // may hold several fields of one name.
    bool DeleteFieldAt(std::size_t index);
    std::string ToText();
    // Writes the file to fileName, or over FileName when fileName is empty.
    // False when there is no name, when the write failed (the previous file
    // stays whole), when writing over a file that was not fully read, or when
    // the file changed since it was read in a way the changes in memory
    // cannot be applied to (LastRefusal says which).
    bool Save(const std::string& fileName = "");
    // Writes the project as the file at fileName and makes that its file:
    // what was known of the file it had before says nothing about the new
    // one, so the next Save there compares with what this call wrote. On
    // failure the project keeps its former file name and stamp.
    bool SaveAs(const std::string& fileName);

    // Why the last Save wrote nothing; None after a write. A file this
    // object read or wrote that is no longer there is not written anew
    // (FileGone). A field named here (added or renamed) whose name the file
    // gained meanwhile takes the next free "(n)" of it; none left up to 999
    // refuses the save (NameTaken, the field in RefusedField).
    // AddField refuses a field no free name is left for (NoFreeName).
    enum class Refusal {
        None,
        NoName,
        NotFullyRead,
        WriteFailed,
        ChangedTooOnDisk,
        FileGone,
        FileUnreadable,
        NameTaken,
        NoFreeName
    };
    Refusal LastRefusal = Refusal::None;
    // The system's error number of a write that failed (WriteFailed), and
    // its reason as the file layer gives it (naming the folder it comes
    // from where that is not the file's own).
    int LastWriteError = 0;
    std::string LastWriteReason;
    // Why the last Save or AddField wrote nothing, in the interface's
    // language: every refusal has its reason, a write that failed the
    // system's. Empty after a write.
    std::string RefusalReason() const;
    // The field of a ChangedTooOnDisk refusal.
    std::string RefusedField;
    // The message for the user about a refusal because of what another
    // program did to the file (ChangedTooOnDisk, FileGone, FileUnreadable),
    // in the current language; empty for the other refusals.
    std::string RefusalText() const;
    static std::string FileGoneText(const std::string& fileName);
    // Whether the file now holds one of fields (fields of this project) other
    // than as it was read or written here: changed, renamed or gone. The
    // first such field's name goes to changed. False where the file went or
    // does not read whole (a save then says so).
    bool FieldsChangedOnDisk(const std::vector<CMessfeld*>& fields, std::string& changed) const;
    // Whether the file at FileName is no longer what this object last read
    // or wrote there (another program changed, replaced or removed it).
    bool ChangedOnDisk() const;
    // Brings the object to what its file holds now, where it changed: fields
    // the file holds as they were read keep their objects (with what was
    // changed in memory), the others come from the file, fields gone from it
    // go; a field changed in memory and there takes the file's (its name is
    // added to DiscardedChanges). False (nothing changed) when the file is
    // gone or does not read whole.
    bool Refresh();
    // Fields whose changes in memory Refresh gave up for the file's; the
    // owner tells the user and clears it.
    std::vector<std::string> DiscardedChanges;
    // Set whenever the fields were brought to what the file holds (by a save
    // or Refresh); the owner resets it once it has followed.
    bool TookFromFile = false;
    // The field objects that left the project then: kept alive, since views
    // may still show one, until the owner lets them go.
    OwningVector<CMessfeld> Retired;
    // FileName now names the same file under another name (a rename).
    void FollowRename();
    // Frees every field, read or retired, one by one: the window answers
    // between them (platform/MessagePulse.h), since a big project's fields
    // take much freeing. For a project no one else reaches any more (its
    // owner let it go, whatever showed its fields let go of them first).
    void LetFieldsGo();
    // Frees fields one by one, the window answering between them.
    static void LetFieldsGo(std::vector<std::unique_ptr<CMessfeld>> fields);

    // The old format 250 (read only).
    bool ReadOldIndex(const std::string& fileName, int& count, std::vector<std::size_t>& starts);
    static bool SkipOldBinaryField(const std::string& data, std::size_t& position, std::vector<std::size_t>& starts);
    bool ReadOldField(CMessfeld* field, const TStringList& lines, int first);
    bool ReadOldBinaryField(CMessfeld* field, const std::string& fileName, std::size_t offset);

    std::string FileName;
    int Version = 322;
    bool BinaryValues = false;
    bool ErrorFlag = false;
    OwningVector<CMessfeld> Fields;

    // What the file held but could not be read: the blocks of fields that
    // could not be read, each written back before the field that followed it
    // in the file (Before indexes Fields; at the end when beyond it), and
    // whether the file as a whole was not understood (then Save never writes
    // over it).
    struct UnreadBlock {
        std::string Name;
        std::vector<std::string> Lines;
        std::size_t Before = 0;
    };
    std::vector<UnreadBlock> UnreadBlocks;
    bool NotFullyRead = false;
    // Whether the file holds anything reading did not take in: a field that
    // did not read (kept as its block or not), or a file not understood as a
    // whole. Whatever would replace the file keeps a copy of it first.
    bool HoldsUnread() const { return NotFullyRead || !UnreadFields.empty() || !UnreadBlocks.empty(); }

private:
    // Whether a field just read keeps its values; one that does not keeps
    // only its header, names and print (what a comparison with the fields
    // in memory needs).
    using ValuesFilter = std::function<bool(const CMessfeld& read)>;
    // Reads fileName as the public constructor with UnreadReport::Keep does,
    // each field's values only where keepValues says so.
    CQelDatei(const std::string& fileName, const ValuesFilter& keepValues);
    // Reads the file; the fields read whose first layers are still to be
    // taken into their working matrices go to pending.
    void Read(std::vector<CMessfeld*>& pending, const ValuesFilter& keepValues = {});
    // The end of reading: the first layer of each pending field goes into
    // its working matrix.
    static void TakeUpWorkingMatrices(const std::vector<CMessfeld*>& pending);
    // The first of "base(n+1)" .. "base(999)" that taken does not hold for
    // name "base(n)" (or "name(1)" ..); empty when none is free.
    static std::string FreeNameFor(const std::string& name, const std::function<bool(const std::string&)>& taken);
    // The text of the file; prints (when given) gets each field's print as
    // this program writes it, also where the block goes back as it was read.
    std::string BuildText(std::vector<std::uint64_t>* prints);
    // Takes in what the file holds now; keepOwn: changes made in memory are
    // kept and a field changed in both refuses (false, nothing changed).
    bool TakeFromFile(bool keepOwn);
    // The print of a field block's text under name; line ends of any kind
    // count alike.
    static std::uint64_t PrintOfText(const std::string& name, std::string_view text);
    // The block print of a field as it would be written now; or as it would
    // be written with another version and name (a field read from the file
    // compared with one in memory, whose version may differ).
    static std::uint64_t PrintOfField(CMessfeld& field);
    static std::uint64_t PrintOfFieldAs(CMessfeld& field, int version, const std::string& name);
    void StampFrom(std::string_view content);
    // The file as last read or written, and the name it was then under.
    FileStamp stamp_;
    std::string stampPath_;
    // Fields the file held that were deleted in memory since: name and print.
    std::vector<std::pair<std::string, std::uint64_t>> deleted_;
    void NoteUnreadFields(long long first, long long last);
    bool SaveOrUndo();
    int VersionToWrite();
};
