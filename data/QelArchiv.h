#pragma once
// A recording archive: a folder named by the recording's start date and time
// ("yyyymmdd_hhnnss" and more), holding sub-folders numbered by multiples of
// 1000, each holding numbered project files. The object describes the folder
// without loading its fields: start and end time, the files in order, the
// header values of the first file, and a state that sums it up.
#include "platform/DateTime.h"
#include "platform/StringList.h"

#include <cstddef>
#include <string>
#include <vector>

class CQelDatei;

// Archive states (State); 1 .. 32767 is a valid archive (fields per file).
enum QelArchivState {
    ARCHIVE_EMPTY = 0,            // no archive file yet
    ARCHIVE_MISSING = -1,         // the folder does not exist
    ARCHIVE_BAD_NAME = -2,        // the folder's name is not a date and time
    ARCHIVE_BAD_SUBFOLDER = -3,   // a sub-folder's name is not a number
    ARCHIVE_BAD_FILE_NAME = -4,   // an archive file's name is not a number
    ARCHIVE_NO_DATA = -5,         // a file holds no readable measurement data
    ARCHIVE_VERSION_DIFFERS = -6,
    ARCHIVE_MATERIAL_DIFFERS = -7,
    ARCHIVE_TYPE_DIFFERS = -8,
    ARCHIVE_LOCATION_DIFFERS = -9,
    ARCHIVE_COMPANY_DIFFERS = -10,
    ARCHIVE_EDITOR_DIFFERS = -11,
    ARCHIVE_UNREADABLE = -12,     // an archive file cannot be read at all
};

// The text id that says what a negative state means (0 for a state of 0 or
// more): -1 .. -5 and an unreadable file have texts of their own, every
// disagreement between the files counts as inconsistent data.
int ArchiveStateTextId(int state);

class CQelArchiv {
public:
    // Scans the folder; never fails: problems end in a negative State.
    explicit CQelArchiv(const std::string& folderPath);
    ~CQelArchiv() = default;

    // Reads every file once: 0 when all agree with the first, else the code
    // (-5 .. -12) of the first file that does not. Fills the time lists; a
    // later call answers the same result without reading again. A file that
    // cannot be read or holds no record (another program's file among the
    // records, a damaged one) leaves Files for Skipped; the archive holds
    // the others, and fails only where none is left.
    int CheckFiles();
    // A file passed over as no record, and why (in the interface's
    // language).
    struct SkippedRecord {
        std::string File;
        std::string Cause;
        bool operator==(const SkippedRecord&) const = default;
    };
    // The files the scan and the check passed over, in the order found.
    std::vector<SkippedRecord> Skipped;
    // The message that names the files passed over since the last call,
    // each with its cause; empty when there are none. Every road that
    // opens the archive tells it.
    std::string UntoldSkippedText();

    std::string Caption;
    int State = 0;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    // Full paths of the archive files in the order of their numbers (the
    // sub-folder's, then the file's), whatever the number of digits.
    TStringList Files;
    std::vector<TDateTime> FileStartTimes;
    std::vector<TDateTime> FileEndTimes;
    std::string FolderPath;
    int Version = -1;
    int Type = -1;
    std::string Material;
    std::string Location;
    std::string Company;
    std::string Editor;
    // Written by the analysis page: the chosen record range (-1 not set),
    // the field of the record files analysed, and the record file shown
    // (owned by the analysis page).
    int SelectionStart = -1;
    int SelectionEnd = -1;
    int FieldIndex = 0;
    CQelDatei* LoadedFile = nullptr;

private:
    int CheckResult = 0;
    std::size_t skippedTold_ = 0;
    void Scan();
    void ReadFirstAndLast();
    // Passes over file i of Files, naming its cause.
    void Skip(int i, const std::string& cause);
};
