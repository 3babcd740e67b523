#include "platform/FileStamp.h"

#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include "platform/MessagePulse.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The longest step of a change time that a stamp waits to pass (see
// Settled): a few ticks of the system's clock.
constexpr std::int64_t kLongestWaitNs = 20'000'000;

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

// The print of the bytes of the regular file at path, read a slice at a
// time (a big file is never held whole); false when it cannot be read.
bool PrintOfFile(const std::string& path, std::uint64_t& value)
{
    struct stat st {};
    const int fd = OpenRegularFile(path, st);
    if (fd < 0)
        return false;
    constexpr std::size_t kSlice = std::size_t(1) << 20;
    const std::unique_ptr<char[]> slice(new char[kSlice]);
    const std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    BytePrint print;
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, slice.get(), kSlice);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                return false;
            value = print.Value();
            return true;
        }
        print.Add(std::string_view(slice.get(), static_cast<std::size_t>(n)));
        done += static_cast<std::uint64_t>(n);
        PulseProgress(done, size);
    }
}

// The step in which the file system keeps the change time of this file, as
// far as its change time shows it: a time of whole seconds comes from one
// that keeps seconds (two, for the file systems that keep the times of
// writes in steps of two seconds, and for a server's clock a little apart
// from ours), one of whole hundredths from one that keeps hundredths, and
// so on; a time to the nanosecond from one whose steps are those of the
// system's clock that stamps changes (CLOCK_REALTIME_COARSE).
std::int64_t TimeStepOf(std::int64_t changedNs)
{
    std::int64_t step = 1;
    while (step < 1'000'000'000 && changedNs % (step * 10) == 0)
        step *= 10;
    return step == 1'000'000'000 ? 2 * step : step;
}

// Whether a stamp taken when the system's clock that stamps changes stood
// at stampedNs, of a file last changed at changedNs, is racy: the clock had
// not yet left the step of that change, so a write then (or later, on a
// file system whose clock runs ahead of ours) may have left the change time
// as it was, whatever it did to the modification time.
bool IsRacy(std::int64_t changedNs, std::int64_t stampedNs)
{
    return stampedNs < changedNs + TimeStepOf(changedNs);
}

// The time of the system's clock that stamps changes.
std::int64_t ChangeClockNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return Nanoseconds(now);
}

} // namespace

void BytePrint::AddWord(std::uint64_t word)
{
    value_ ^= word;
    value_ *= 0x9E3779B97F4A7C15ull;
    value_ ^= value_ >> 29;
}

void BytePrint::Add(char c)
{
    const unsigned shift = static_cast<unsigned>(length_ % 8) * 8;
    pending_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << shift;
    ++length_;
    if (length_ % 8 == 0) {
        AddWord(pending_);
        pending_ = 0;
    }
}

void BytePrint::Add(std::string_view bytes)
{
    std::size_t i = 0;
    // The bytes that complete a word begun before.
    for (; i < bytes.size() && length_ % 8 != 0; ++i)
        Add(bytes[i]);
    for (; i + 8 <= bytes.size(); i += 8) {
        // The eight bytes as one number, the first one lowest (as Add(char)
        // gathers them).
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
        } else {
            for (unsigned k = 0; k < 8; ++k)
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        }
        AddWord(word);
        length_ += 8;
    }
    for (; i < bytes.size(); ++i)
        Add(bytes[i]);
}

std::uint64_t BytePrint::Value() const
{
    // The bytes left over and the length, then every bit of the print
    // stirred into every other.
    std::uint64_t v = value_ ^ pending_;
    v *= 0x9E3779B97F4A7C15ull;
    v ^= length_;
    v ^= v >> 33;
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    v *= 0xC4CEB9FE1A85EC53ull;
    v ^= v >> 33;
    return v;
}

namespace {

// The stamp of what the file at path is now, without its print.
FileStamp StatStamp(const std::string& path)
{
    FileStamp stamp;
    struct stat st {};
    if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0)
        return stamp;
    stamp.Known = true;
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.ModifiedNs = Nanoseconds(st.st_mtim);
    stamp.ChangedNs = Nanoseconds(st.st_ctim);
    stamp.StampedNs = ChangeClockNs();
    stamp.StampedTick = TickMs();
    stamp.Racy = IsRacy(stamp.ChangedNs, stamp.StampedNs);
    return stamp;
}

// A racy stamp of a file system whose steps are short (those of the
// system's clock, or hundredths) waits for the step to pass, so that a check
// soon after the program's own save or read does not read the file again:
// the file the same then, the stamp is certain, but for a write within the
// very step of the change taken. A file system of seconds is not waited
// for: its stamp stays racy, and the bytes decide.
FileStamp Settled(const std::string& path, FileStamp stamp)
{
    if (!stamp.Known || !stamp.Racy || TimeStepOf(stamp.ChangedNs) > kLongestWaitNs)
        return stamp;
    // The bound keeps a clock that stands still from holding the program.
    for (int look = 0; look < 1000 && IsRacy(stamp.ChangedNs, ChangeClockNs()); ++look) {
        const struct timespec pause = {0, 100'000};
        ::nanosleep(&pause, nullptr);
    }
    const FileStamp again = StatStamp(path);
    if (again.Known && !again.Racy && again.Size == stamp.Size && again.Device == stamp.Device
        && again.Inode == stamp.Inode && again.ModifiedNs == stamp.ModifiedNs && again.ChangedNs == stamp.ChangedNs) {
        stamp.Racy = false;
        stamp.StampedNs = again.StampedNs;
        stamp.StampedTick = again.StampedTick;
    }
    return stamp;
}

} // namespace

FileStamp StampFile(const std::string& path, std::string_view content)
{
    return StampFileWithPrint(path, PrintOf(content));
}

FileStamp StampFileWithPrint(const std::string& path, std::uint64_t contentPrint)
{
    FileStamp stamp = Settled(path, StatStamp(path));
    if (stamp.Known) {
        stamp.ContentPrint = contentPrint;
        stamp.Printed = true;
    }
    return stamp;
}

FileStamp StampFile(const std::string& path)
{
    FileStamp stamp = Settled(path, StatStamp(path));
    if (stamp.Known)
        stamp.Printed = PrintOfFile(path, stamp.ContentPrint);
    return stamp;
}

bool FileDiffersFrom(const std::string& path, const FileStamp& stamp)
{
    if (!stamp.Known)
        return false;
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0)
        return true;
    // Other bytes for certain.
    if (static_cast<std::uint64_t>(st.st_size) != stamp.Size)
        return true;
    const std::int64_t modified = Nanoseconds(st.st_mtim), changed = Nanoseconds(st.st_ctim);
    if (!stamp.Racy && changed == stamp.ChangedNs && modified == stamp.ModifiedNs
        && static_cast<std::uint64_t>(st.st_dev) == stamp.Device && static_cast<std::uint64_t>(st.st_ino) == stamp.Inode)
        return false;
    // Something happened to the file since (or may have, unseen in its
    // times): its bytes tell whether that was a change of its content.
    if (!stamp.Printed)
        return true;
    // The wall time at least, when the bytes are read: a change made after
    // that gets a later time than the stamp's once the step is over.
    const std::uint64_t tick = TickMs();
    const std::int64_t elapsedNs =
        tick > stamp.StampedTick ? static_cast<std::int64_t>(tick - stamp.StampedTick) * 1'000'000 : 0;
    std::uint64_t print = 0;
    if (!PrintOfFile(path, print) || print != stamp.ContentPrint)
        return true;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.ModifiedNs = modified;
    stamp.ChangedNs = changed;
    stamp.Racy = IsRacy(changed, stamp.StampedNs + elapsedNs);
    return false;
}

std::string ChangedWhileAskedText()
{
    return InterfaceText("Ein anderes Programm hat die Datei ge\xE4ndert, w\xE4hrend die Frage offen war.",
                         "Another program changed the file while the question was open.");
}

bool DeleteAskedFiles(const std::vector<AskedFile>& files, std::vector<std::string>& left, std::string& reason)
{
    left.clear();
    reason.clear();
    for (const AskedFile& file : files) {
        struct stat st {};
        const bool there = ::lstat(NativePath(file.Path).c_str(), &st) == 0;
        if (there && (!file.Stamp.Known || FileDiffersFrom(file.Path, file.Stamp))) {
            left.push_back(file.Path);
            reason = ChangedWhileAskedText();
            return false;
        }
    }
    // Deleting big files takes the file system a while: it goes on beside
    // the window, which keeps answering.
    const bool german = GermanInterface();
    RunWhileAnswering([&] {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SetLastOSError(0);
            if (DeleteFile(files[i].Path) || GetLastOSError() == ENOENT)
                continue;
            if (reason.empty())
                reason = SystemReasonText(GetLastOSError(), german);
            left.push_back(files[i].Path);
            if (i == 0)
                break;
        }
    });
    return left.empty();
}
