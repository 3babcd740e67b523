#pragma once
// What a file held when a program read or wrote it, to tell later whether
// another program has changed it since: its size, the time of its last
// change and the file it is (device and inode), and a print of its bytes.
// The file system keeps the time in coarse steps, so a change made within
// the same step as the stamp does not show in the time; for a stamp taken
// that close to the file's last change the bytes decide.
#include <cstdint>
#include <string>
#include <string_view>

struct FileStamp {
    bool Known = false;
    std::uint64_t Size = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t ModifiedNs = 0;
    // The file changed within the file system's time step before the stamp.
    bool Racy = false;
    std::uint64_t ContentPrint = 0;
};

// A 64-bit print of bytes (FNV-1a), fed piece by piece.
class BytePrint {
public:
    void Add(std::string_view bytes);
    void Add(char c);
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

// The stamp of the file at path (followed through links), which holds
// content (as just read from it or written to it). Not Known when the file
// is not there.
FileStamp StampFile(const std::string& path, std::string_view content);
// Whether the file at path is no longer what stamp says: gone, another
// size, time or file, or (for a racy stamp) other bytes. A stamp that is not
// Known never differs.
bool FileDiffersFrom(const std::string& path, const FileStamp& stamp);
