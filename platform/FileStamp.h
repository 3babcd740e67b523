#pragma once
// What a file held when a program read or wrote it, to tell later whether
// another program has changed it since: its size, the time of its last
// change and the file it is (device and inode), and a print of its bytes.
// The file system keeps the time in coarse steps, so a change made within
// the same step as the stamp does not show in the time; for a stamp taken
// that close to the file's last change the bytes decide, until a check made
// once that step is over finds the same bytes: a change after it shows in
// the time, so later checks need not read the file (a save stamps the file
// it has just written, which is always that close).
#include <cstdint>
#include <string>
#include <string_view>

struct FileStamp {
    bool Known = false;
    std::uint64_t Size = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t ModifiedNs = 0;
    // The file changed within the file system's time step before the stamp,
    // and no check has since found the same bytes after that step (a check
    // clears it; it changes nothing else the stamp says about the file).
    mutable bool Racy = false;
    std::uint64_t ContentPrint = 0;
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
// Whether the file at path is no longer what stamp says: gone, another
// size, time or file, or (for a racy stamp) other bytes. A stamp that is not
// Known never differs. A racy stamp whose bytes are found the same once the
// time step after the file's change is over stops being racy.
bool FileDiffersFrom(const std::string& path, const FileStamp& stamp);
