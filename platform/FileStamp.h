#pragma once
// What a file held when a program read or wrote it, to tell later whether
// another program has changed it since: its size, the times of its last
// write and of its last change of any kind, the file it is (device and
// inode), and a print of its bytes.
// The bytes alone decide whether its content changed: a change of the
// file's rights, owner, access list or links, a touch, or the same bytes
// put there anew (a restore, a sync tool) is no change of its content. The
// status only spares the reading where it proves that nothing happened: a
// file of the same size, file, modification and change time. The change
// time is the file system's own: no program can set it, so a write that
// puts the modification time back (and keeps the size) still shows in it,
// once the system's clock has left the step of the file's last change. The
// file system keeps that time in steps (whole seconds on some), so a write
// within the step of the file's last change does not show in it, whatever
// the modification time says: a stamp taken within that step is racy, and
// the bytes decide until a check made once that step is over finds the
// same bytes. Where the steps are short (the system clock's few
// milliseconds), a stamp waits for the step to pass instead.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FileStamp {
    bool Known = false;
    std::uint64_t Size = 0;
    mutable std::uint64_t Device = 0;
    mutable std::uint64_t Inode = 0;
    mutable std::int64_t ModifiedNs = 0;
    // The file's change time (which every change of the file sets to the
    // time of the change). A check that finds another status (file, times)
    // but the same bytes takes it in.
    mutable std::int64_t ChangedNs = 0;
    // The file changed within the file system's time step before the stamp,
    // and no check has since found the same bytes after that step (a check
    // clears it; it changes nothing else the stamp says about the file).
    mutable bool Racy = false;
    std::uint64_t ContentPrint = 0;
    // Whether ContentPrint is the print of the bytes (false only where they
    // could not be read): without it, any other status tells a change.
    bool Printed = false;
    // The time of the system's clock that stamps changes when the stamp was
    // taken, and the tick of the program's clock then (platform/Clock.h):
    // how far that time has moved since is told by the program's clock.
    std::int64_t StampedNs = 0;
    std::uint64_t StampedTick = 0;
};

// A 64-bit print of bytes, fed piece by piece: the same bytes give the same
// print however they are cut into pieces. It takes the bytes eight at a
// time, so that printing a file of many megabytes costs little beside
// reading it. Prints live in memory only; none is stored.
class BytePrint {
public:
    void Add(std::string_view bytes);
    void Add(char c);
    std::uint64_t Value() const;

private:
    void AddWord(std::uint64_t word);
    std::uint64_t value_ = 14695981039346656037ull;
    std::uint64_t length_ = 0;
    // The bytes after the last whole eight, lowest first.
    std::uint64_t pending_ = 0;
};

// The stamp of the file at path (followed through links), which holds
// content (as just read from it or written to it). Not Known when the file
// is not there.
FileStamp StampFile(const std::string& path, std::string_view content);
// The same with the print of that content taken before (a BytePrint of all
// its bytes), where the bytes are printed beside the window.
FileStamp StampFileWithPrint(const std::string& path, std::uint64_t contentPrint);
// The stamp of the file at path whose bytes are not at hand: they are read
// for the print.
FileStamp StampFile(const std::string& path);
// Whether the file at path no longer holds what stamp says: gone, another
// size, or other bytes (read where the status is not the stamp's, or the
// stamp is racy). A stamp that is not Known never differs. A racy stamp
// whose bytes are found the same once the time step after the file's
// change is over stops being racy; another status found with the same
// bytes becomes the stamp's.
bool FileDiffersFrom(const std::string& path, const FileStamp& stamp);

// A file the user was asked to delete, with its stamp taken before the
// question was shown: what the user saw and agreed to delete.
struct AskedFile {
    std::string Path;
    FileStamp Stamp;
};
// The one way a file the user was asked about is deleted. Nothing goes
// where one of the files is no longer what the user saw (another program
// wrote it, or made it, while the question stood): left names that file,
// reason says so. Otherwise the files go in order; where the first cannot
// go, the rest stay with it (it holds them together, as an index does),
// and a later one that cannot go is passed over. A file that is gone
// already counts as deleted. False when anything stays: left names what,
// reason gives the system's reason for the first of it, in the
// interface's language.
bool DeleteAskedFiles(const std::vector<AskedFile>& files, std::vector<std::string>& left, std::string& reason);
// The reason DeleteAskedFiles gives for a file written while the question
// stood.
std::string ChangedWhileAskedText();
