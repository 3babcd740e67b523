#pragma once
// The keeper of the communication vuz memo. After every change of the memo
// it either numbers the newest line (block size 0) or collapses a block of
// lines that repeats into one counter line (block size 1 to 10); it keeps the
// memo at most MaxLines long, saving the memo to a page file whenever a whole
// page of lines is about to scroll out, and it saves the memo on demand.
//
// Files, in the folder of FilePrefix:
//   page file    FilePrefix "_" page "x" MaxLines ".vuz"
//   saved memo   FilePrefix "_upto" lines received "x" MaxLines ".vuz"
// A page file never replaces an earlier file of the same name (left by a
// previous run or before a clear): it takes the first free name with "(2)",
// "(3)" ... before ".vuz". The saved memo replaces a file of its name; the
// user is warned of that when saving.
#include <string>

class QPlainTextEdit;

class CMemoProtocol {
public:
    CMemoProtocol(QPlainTextEdit* memo, const std::string& filePrefix, int maxLines, int blockSize);
    CMemoProtocol(const CMemoProtocol&) = delete;
    CMemoProtocol& operator=(const CMemoProtocol&) = delete;

    // Keeps the memo in shape after a change; the memo's change signal
    // calls it, also for the changes it makes itself (which return at once).
    void AddLines();
    // Saves the memo as the saved-memo file; false when it cannot be written
    // or the folder of the prefix does not exist, which is told then.
    bool SaveToFile();
    // Empties the memo; the line numbering starts again at 1.
    void Clear();

    // The names of the two kinds of file: a page's file, or with n > 0 the
    // name it takes when that one is taken ("(2)", "(3)", ... before the
    // extension).
    std::string PageFileName(int page, int n = 0) const;
    std::string SavedMemoFileName() const;

    int RemovedLines = 0;
    // After a page file could not be written: the line count at which the
    // next page is tried (0: none pending).
    int RetryPageAt = 0;
    int RepeatCount = 0;
    bool Busy = false;
    std::string FirstRepeatTime;
    int CounterPosition = 0;
    std::string FilePrefix;
    int MaxLines;
    int BlockSize;

private:
    int LineCount() const;
    std::string Line(int index) const;
    void AddLine(const std::string& line);
    void DeleteLastLines(int count);
    void DeleteFirstLine();
    void ReplaceLastLine(const std::string& line);
    // Whether the folder of the prefix is there; when not, the folder is
    // named with the reason, as a file that cannot be written is.
    bool PrefixFolderReady() const;
    // Writes the memo's lines to path; a failure is shown in the standard
    // error display with the file and the system's reason.
    bool WriteLines(const std::string& path) const;
    // Writes the memo's lines into a new file for the page, as WriteLines;
    // a missing folder is a page not written like any other.
    bool WritePage(int page) const;
    void TellNotWritten(const std::string& path, const std::string& reason) const;
    void AddCounterLine();

    QPlainTextEdit* memo_;
};
