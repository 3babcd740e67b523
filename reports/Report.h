#pragma once
// A report: its pages of elements, and the report folder it is stored in
// ("Report", four digits, "_" and the name) with the index "root.rpt" and
// one resource file per element. The report owns its pages; a page owns its
// elements.
//
// root.rpt (CR LF lines, Windows code page):
//   1  number|name|date|folder of the last save
//   2  the element count of every page, '|'-separated (one field per page)
//   3  the page flags, '|'-separated
//   4  the page widths, '|'-separated
//   5… one report element line per element, page by page
#include "platform/DateTime.h"
#include "platform/FileStamp.h"
#include "reports/Page.h"

#include <map>
#include <string>
#include <vector>

class CReport {
public:
    static constexpr const char* RootFileName = "root.rpt";
    static constexpr const char* BufferFolderName = "Report_Buffer";
    // Resource names have four digits: a report holds at most 9999 elements.
    static constexpr int MaxElements = 9999;

    // A new report: one empty page (the current one), number 100, dated now,
    // modified and not yet stored.
    explicit CReport(ReportChangeCallback changed = {});
    CReport(const CReport&) = delete;
    CReport& operator=(const CReport&) = delete;

    // Position of the current page; -1 when there is none.
    int GetCurrentPageIndex() const;
    // Puts an independent copy of the element onto the current page and
    // selects it; false (nothing changed) when it can't be copied.
    bool AddElementCopy(CReportElement& element);

    // Replaces the pages by those stored in the folder (a full path without
    // trailing delimiter). False when root.rpt is missing or malformed, or
    // an element line's colour is no number (the report stays as it was);
    // an element line cut short costs only its element.
    bool Load(const std::string& folder, const ReportChangeCallback& changed);
    // Writes the report into its folder, renaming the folder to the
    // report's name. The new state is written completely into a buffer
    // folder beside it first; the old state goes only once the new one has
    // taken its place, and of the old state only the files this report read
    // or wrote go. False, with the folder as it was, when the report has
    // no folder, holds more than 9999 elements, a folder of the new name
    // exists already or anything could not be written; Problem and
    // ProblemPath then say why (the system's reason is left in
    // GetLastOSError()).
    bool Save();
    // The folder a save writes into: Folder with the part after its first
    // "_" replaced by the name (empty without a folder).
    std::string SavedFolder() const;
    // The report's own files in a folder (root.rpt first, then the resource
    // files), stamped as they are: taken before the user is asked whether
    // the report is to be deleted.
    static std::vector<AskedFile> AskedFiles(const std::string& folder);
    // Deletes the report's own files the user was asked about (asked, from
    // AskedFiles) from a report folder, then the folder itself when nothing
    // else is left in it. Files of others and sub-folders stay. Nothing goes
    // where another program changed or added one of the report's files
    // while the question stood. root.rpt goes first: where it cannot, the
    // report stays whole. False when anything of the report stays: left
    // names what, reason says why (DeleteAskedFiles).
    static bool DeleteFolder(const std::string& folder, const std::vector<AskedFile>& asked,
                             std::vector<std::string>& left, std::string& reason);
    // What the look for saves that did not finish did and found.
    struct InterruptedSaves {
        // Report folders whose save was taken back: they hold their former
        // state again.
        std::vector<std::string> PutBack;
        // What of the program's own leftovers could not be removed or put
        // back, and the system's reason (errno).
        std::vector<std::string> Left;
        int Reason = 0;
        // What looks like a save's leftover but is not proved the program's
        // (its record names no folder that lies where and is what it says),
        // or belongs to a report changed since, whose newer state the way
        // back would destroy: left untouched, the record with the report.
        std::vector<std::string> Untouched;
    };
    // Puts right what saves that did not finish (the program ended or was
    // killed during them) left beside the report folders in parent: a
    // report folder whose files were being replaced gets its former state
    // back, one set aside gets its name back, and the rest of the
    // program's own leftovers goes. Only what the save's own record proves
    // its own is touched: the record names its buffer and the one report
    // folder it was written for by their names in parent and their
    // identities, and every file by its name in them with the state the
    // save found and left. A buffer that holds a complete new state stays
    // (it is a report of its own), as does a save another copy of the
    // program is running.
    static void FinishInterruptedSaves(const std::string& parent, InterruptedSaves& found);

    ReportChangeCallback ChangeCallback;
    CPageVector Pages;
    CPage* CurrentPage = nullptr;
    int Number = 100;
    std::string Name;
    TDateTime Date = 0;
    int PageCount = 1;
    bool Modified = true;
    std::string Folder;
    // After a failed Load: the system's reason (errno) why root.rpt could
    // not be read; 0 when it is missing or not a report's.
    int ReadError = 0;
    // After a Load: the resource files that are there but cannot be read
    // (a link, a pipe, a device, a folder, or no right to read); their
    // elements show no content.
    std::vector<std::string> UnreadResources;
    // After a Load: what the look for saves that did not finish beside the
    // folder did and found (FinishInterruptedSaves).
    InterruptedSaves Interrupted;
    // After a save: the former folder, kept because it still holds files
    // that are not the report's own or files that could not be deleted
    // (empty when none was kept).
    std::string KeptFolder;
    // After a save: what of the former state the save could not remove
    // (files of the report that could not be deleted, a former folder that
    // could not be removed though nothing of others kept it), and the
    // system's reason (errno).
    std::vector<std::string> LeftBehind;
    int LeftBehindReason = 0;

    // Why the last save failed. NotWritten with a path: that file or folder
    // could not be written, replaced or renamed; without one, the report's
    // folder. ChangedOnDisk: root.rpt or one of the report's resource files
    // is no longer what this report read or wrote (another program or copy
    // changed the folder since), so nothing is written over it.
    // FolderIsLink: the report folder is a symbolic link; a save would swap
    // the link for a folder and leave the folder it leads to behind, so
    // nothing is written. FolderGone: the folder this report read or wrote
    // was renamed or removed since and is not to be found (ProblemPath the
    // folder that went); nothing is written. FolderRenamed: that folder was
    // renamed since, and ProblemPath is where it lies now (the one folder
    // beside it of the same report number); nothing is written.
    // FolderRenamedToName:
    // that folder is gone and a report folder of the name this save wanted
    // stands in its place (another copy renamed the report to the same name);
    // ProblemPath is that folder, nothing is written. NotStored: the new
    // state could not be written completely (ProblemPath the folder it was
    // meant for); the report folder stays as it was. ResourceNotRead: a
    // resource file of an element (ProblemPath) could not be read (no plain
    // file, or no right to read it), so its content is not at hand and a
    // save would drop it; nothing is written.
    enum class SaveProblem {
        None,
        NotWritten,
        ChangedOnDisk,
        FolderIsLink,
        FolderGone,
        FolderRenamed,
        FolderRenamedToName,
        NotStored,
        ResourceNotRead
    };
    SaveProblem Problem = SaveProblem::None;
    std::string ProblemPath;

    // The folder as this report last read or wrote it: the folder, and the
    // report's own files it held then (root.rpt and the resource files),
    // each with its stamp.
    struct DiskState {
        std::string folder;
        std::map<std::string, FileStamp> files;
    };
    DiskState Known;
};
