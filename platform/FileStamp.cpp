#include "platform/FileStamp.h"

#include "platform/Clock.h"
#include "platform/FileIO.h"

#include <sys/stat.h>
#include <time.h>

namespace {

// Longer than any step in which file systems keep the time of a change.
constexpr std::int64_t kTimeStepNs = 2'000'000'000;

std::int64_t Nanoseconds(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::uint64_t PrintOf(std::string_view bytes)
{
    BytePrint print;
    print.Add(bytes);
    return print.Value();
}

} // namespace

void BytePrint::Add(std::string_view bytes)
{
    for (const char c : bytes)
        Add(c);
}

void BytePrint::Add(char c)
{
    value_ ^= static_cast<unsigned char>(c);
    value_ *= 1099511628211ull;
}

FileStamp StampFile(const std::string& path, std::string_view content)
{
    FileStamp stamp;
    struct stat st {};
    if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0)
        return stamp;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    stamp.Known = true;
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.ModifiedNs = Nanoseconds(st.st_mtim);
    stamp.StampedNs = Nanoseconds(now);
    stamp.StampedTick = TickMs();
    stamp.Racy = stamp.StampedNs - stamp.ModifiedNs < kTimeStepNs;
    stamp.ContentPrint = PrintOf(content);
    return stamp;
}

bool FileDiffersFrom(const std::string& path, const FileStamp& stamp)
{
    if (!stamp.Known)
        return false;
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0)
        return true;
    if (static_cast<std::uint64_t>(st.st_size) != stamp.Size || static_cast<std::uint64_t>(st.st_dev) != stamp.Device
        || static_cast<std::uint64_t>(st.st_ino) != stamp.Inode || Nanoseconds(st.st_mtim) != stamp.ModifiedNs)
        return true;
    if (!stamp.Racy)
        return false;
    // The wall time at least, when the bytes are read: a change made after
    // that gets a later time than the stamp's once the step is over.
    const std::uint64_t tick = TickMs();
    const std::int64_t elapsedNs =
        tick > stamp.StampedTick ? static_cast<std::int64_t>(tick - stamp.StampedTick) * 1'000'000 : 0;
    const bool stepOver = stamp.StampedNs + elapsedNs - stamp.ModifiedNs >= kTimeStepNs;
    std::string data;
    if (!ReadWholeFile(path, data) || PrintOf(data) != stamp.ContentPrint)
        return true;
    if (stepOver)
        stamp.Racy = false;
    return false;
}
