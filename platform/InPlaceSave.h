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
// the system's temporary one. A folder that others may write too holds the
// user's things only in a folder of the user's alone inside it
// ("kelmotools-" and the user's number), which no other user can take.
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
// is returned. Another save of the same file that runs meanwhile (another
// copy of the program) makes it EBUSY.
int WriteIntoKeepingOld(const std::string& target, const std::string& data, bool& whole,
                        std::string* where = nullptr);

// One write into a file itself (WriteIntoKeepingOld) that is not done at
// once: the file stays locked against other saves, and its old content
// kept, until Done or Undo, so that writes that belong together are taken
// back together. Its lifetime ends a save: what Done did not remove stays
// for the next start.
class InPlaceWrite {
public:
    InPlaceWrite() = default;
    ~InPlaceWrite();
    InPlaceWrite(const InPlaceWrite&) = delete;
    InPlaceWrite& operator=(const InPlaceWrite&) = delete;
    // As WriteIntoKeepingOld; group (when given) ties the kept copy to the
    // SwapNote of its fellow files, so that a save cut short among them
    // takes this file back too.
    int Write(const std::string& target, const std::string& data, bool& whole, std::string* where = nullptr,
              const std::string& group = {});
    // Writes the old content back (a fellow file failed): 0, or the error
    // number with the copy left for the next start.
    int Undo();
    // The save stands (or was undone): the kept copy goes.
    void Done();

private:
    int fd_ = -1;   // the file, locked
    int note_ = -1; // the copy's identity, locked
    std::string notePath_, copyPath_, old_;
};
// A file about to be swapped into place with others (WriteFilesTogether,
// platform/FileIO.h): its name, the temporary name its new content waits
// under (and, once swapped, its old content lies under; empty for a file
// written into itself, whose old content its InPlaceWrite keeps), the new
// content, and whether no file held its name before (fresh).
struct SwappedFile {
    std::string target;
    std::string temporary;
    std::string_view data;
    bool fresh = false;
};

// A note of files put into place together, kept in the first of the
// user's KeepingFolders that takes it while they are put in place: a save
// cut short among them is found by RecoverInterruptedSaves, which swaps
// back every file already swapped and writes back every file written into
// itself (its copy tied to the note by Group), so that all of them keep
// their old content.
class SwapNote {
public:
    SwapNote() = default;
    ~SwapNote();
    SwapNote(const SwapNote&) = delete;
    SwapNote& operator=(const SwapNote&) = delete;
    // Writes and syncs the note before the first swap: 0, or the reason no
    // keeping folder took it.
    int Write(const std::vector<SwappedFile>& files);
    // The name that ties the files written into themselves to this note
    // (InPlaceWrite::Write); empty without a note.
    const std::string& Group() const { return group_; }
    // Every swap is done (or undone): the note goes.
    void Done();

private:
    std::string path_, group_;
    int fd_ = -1;
};

// A save into a file itself that was cut short, as the next start or
// opening found it.
struct InterruptedSave {
    std::string file; // the file written into (1252)
    std::string kept; // the copy of its old content (1252) where it stays
    int error = 0;    // why the copy could not go back (0: see changed)
    // The file was changed, moved or replaced since: nothing was written,
    // the copy (when kept names one) stays.
    bool changed = false;
    // The copy in kept is not whole and the file may be a mixture of old
    // and new content: nothing was written, the copy stays.
    bool damaged = false;
};

// Looks for what cut-short saves of this user left in the user's own
// keeping folders (a folder of the user's alone, or a folder of the user's
// inside a shared one; another user's file is never read): of every file
// (ansiFile empty), or of ansiFile only. Each copy names the exact file it
// belongs to (its device and inode; no link is followed) and the states the
// file may be in for the way back to apply: its old content, its new
// content, or a mixture of the two block by block as the save writes them.
// A file with its new content keeps it, one with its old content or a
// mixture gets the old content back, and the copy goes. A file in any other
// state (changed, moved or replaced since) is not written: the copy stays
// as a plain copy of the old content and both are named. Copies of a save
// still running (another copy of the program) are left alone. Notes of
// files saved together (SwapNote) come first: all of them get their old
// content back, or, where one is in another state, none is written and
// every old content is kept and named. The opening of one file also clears
// the temporary files that cut-short saves left beside it
// (RemoveLeftTemporaries, platform/FileIO.h). Returns what a user is to be
// told: every file that was put back or could not be.
std::vector<InterruptedSave> RecoverInterruptedSaves(const std::string& ansiFile = {});

// The message that tells a user about one such save, in the interface's
// language (1252).
std::string InterruptedSaveText(const InterruptedSave& save);
