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
#include "data/Messfeld.h"
#include "platform/StringList.h"

#include <cstddef>
#include <memory>
#include <string>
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
    std::string ToText();
    // Writes the file to fileName, or over FileName when fileName is empty.
    // False when there is no name, when the write failed (the previous file
    // stays whole) or when writing over a file that was not fully read.
    bool Save(const std::string& fileName = "");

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

private:
    void Read();
    void NoteUnreadFields(long long first, long long last);
    bool SaveOrUndo();
    int VersionToWrite();
};
