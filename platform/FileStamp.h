#pragma once
// What a file held when a program read or wrote it, to tell later whether
// another program has changed it since: its size, the times of its last
// write and of its last change of any kind, the file it is (device and
// inode), and a print of its bytes.
// The change time is the file system's own: no program can set it, so a
// write that puts the modification time back (and keeps the size) still
// shows in it. Any other change of the file (its permissions, a rename, a
// link) shows there too; the bytes then decide whether its content changed.
// The file system keeps the times in steps, so a write made within the
// same step as the stamp's change time does not show in the times: a write
// through the system gives the file the same modification and change time,
// and a stamp of such a file taken within a step of that time is racy (the
// bytes decide, until a check made once that step is over finds the same
// bytes). A file whose modification time differs from its change time (a
// save of this program marks the time it wrote, a copy keeps its source's
// time) is not: any later write changes its times to one and the same.
#include <cstdint>
#include <string>
#include <string_view>

struct FileStamp {
    bool Known = false;
    std::uint64_t Size = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t ModifiedNs = 0;
    // The file's change time (which every change of the file sets to the
    // time of the change). A check that finds another change time but the
    // same bytes takes it in.
    mutable std::int64_t ChangedNs = 0;
    // The file changed within the file system's time step before the stamp,
    // and no check has since found the same bytes after that step (a check
    // clears it; it changes nothing else the stamp says about the file).
    mutable bool Racy = false;
    std::uint64_t ContentPrint = 0;
    // Whether ContentPrint is the print of the bytes (a stamp taken without
    // them has none unless it is racy): without it, a change time that
    // moved tells a change.
    bool Printed = false;
    // The wall time of the stamp and the tick of the program's clock then
    // (platform/Clock.h): how far the wall time has moved since is told by
    // the clock.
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
// for the print only when the stamp is racy.
FileStamp StampFile(const std::string& path);
// Whether the file at path is no longer what stamp says: gone, another
// size, modification time or file, or (for a racy stamp, or a change time
// that moved) other bytes. A stamp that is not Known never differs. A racy
// stamp whose bytes are found the same once the time step after the file's
// change is over stops being racy; a moved change time found with the same
// bytes becomes the stamp's.
bool FileDiffersFrom(const std::string& path, const FileStamp& stamp);
