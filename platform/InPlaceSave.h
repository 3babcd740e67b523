#pragma once
// Saves written into a file itself, where no complete new file can take its
// place (its folder takes no new file from this user, or a new file could
// not keep the old one's owner, group or access list), and the way back
// from such a save that was cut short. The file's old content is kept whole
// in a folder of the user's until the new content is whole in the file; a
// kept copy that a save leaves (the program ended meanwhile, or even the
// way back failed) is found at the next start or opening of the file, put
// back and named.
#include <string>
#include <string_view>
#include <vector>

// The folders, the user's first, where a save keeps what cannot lie beside
// the file it writes: $XDG_CACHE_HOME, ~/.cache, /var/tmp, $TMPDIR, /tmp.
// Folders that keep their files over a restart of the machine come before
// the system's temporary one.
std::vector<std::string> KeepingFolders();

// Writes data into the file at target (a file-system name, a regular file)
// itself, so that its owner, group, permissions, access list and links
// stay. Its old content goes first into a copy of the user's, in the first
// of the KeepingFolders that takes it whole (one whose disk fills or fails
// is left, its partial copy removed, and the next one tried), and goes back
// into the file when the new content could not be written whole. 0, or the
// error number; whole tells whether the file holds its old or its new
// content whole (false only where even the way back failed: the copy then
// stays, for RecoverInterruptedSaves). Where no folder takes the copy, the
// file is not touched, and where (when given) names the folder whose reason
// is returned.
int WriteIntoKeepingOld(const std::string& target, const std::string& data, bool& whole,
                        std::string* where = nullptr);

// A file about to be swapped into place with others (WriteFilesTogether,
// platform/FileIO.h): its name, the temporary name its new content waits
// under (and, once swapped, its old content lies under), the new content,
// and whether no file held its name before (fresh).
struct SwappedFile {
    std::string target;
    std::string temporary;
    std::string_view data;
    bool fresh = false;
};

// A note of files swapped into place together, kept in the first of the
// KeepingFolders that takes it while the swaps run: a save cut short among
// them is found by RecoverInterruptedSaves, which swaps back every file
// already swapped, so that all of them keep their old content.
class SwapNote {
public:
    SwapNote() = default;
    ~SwapNote();
    SwapNote(const SwapNote&) = delete;
    SwapNote& operator=(const SwapNote&) = delete;
    // Writes and syncs the note before the first swap: 0, or the reason no
    // keeping folder took it.
    int Write(const std::vector<SwappedFile>& files);
    // Every swap is done (or undone): the note goes.
    void Done();

private:
    std::string path_;
    int fd_ = -1;
};

// A save into a file itself that was cut short, as the next start or
// opening found it.
struct InterruptedSave {
    std::string file; // the file written into (1252)
    std::string kept; // the copy of its old content (1252) where it stays
    int error = 0;    // 0: the file holds its old content again; else why the copy could not go back
};

// Looks for the copies that cut-short saves left in the KeepingFolders:
// of every file (ansiFile empty), or of ansiFile only. A copy whose file
// holds the new content whole goes, and so does one that was never whole
// (its save had not touched the file yet). Otherwise the old content is
// put back into the file and the copy goes; where it cannot be, the copy
// stays. Copies of a save still running (another copy of the program) are
// left alone. Notes of files swapped together (SwapNote) come first: every
// file of a note whose swaps were cut short gets its old content back. The
// opening of one file also clears the temporary files that cut-short saves
// left beside it (RemoveLeftTemporaries, platform/FileIO.h). Returns what a
// user is to be told: every file that was put back or could not be.
std::vector<InterruptedSave> RecoverInterruptedSaves(const std::string& ansiFile = {});

// The message that tells a user about one such save, in the interface's
// language (1252).
std::string InterruptedSaveText(const InterruptedSave& save);
