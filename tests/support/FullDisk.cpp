/*
 * Mounts a 64 KiB tmpfs on a fresh temporary folder and writes filler files until the system
 * refuses more. The constructor mounts and fills, Free deletes the fillers, Fill can take the
 * space again, and the destructor unmounts before it removes the folder.
 */
#include "tests/support/FullDisk.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const char* const kFiller = "/.filler";
}

FullDisk::FullDisk(unsigned entries) : entriesLimited_(entries > 0)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-full-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    // Set before the mount is tried, so the destructor removes the folder even when mounting
    // fails.
    path_ = pattern;
    std::string options = "size=64k,mode=0777";
    if (entriesLimited_)
        options += ",nr_inodes=" + std::to_string(entries);
    if (::geteuid() != 0 || ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return;
    mounted_ = true;
    Fill();
}

void FullDisk::Fill()
{
    // Every block taken, so that the next byte written anywhere fails.
    const int fd = ::open((path_ + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, '\0');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Single bytes use up whatever room a 4096-byte write could not get.
    char one = 0;
    while (::write(fd, &one, 1) > 0) {
    }
    ::close(fd);
    // Every entry taken too, where their number is limited.
    for (int i = 0; entriesLimited_; ++i) {
        // With entries 10, the root folder and the first filler leave eight, numbered 0 to 7;
        // creating number 8 fails and ends the loop.
        const int entry = ::open((path_ + kFiller + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (entry < 0)
            break;
        ::close(entry);
    }
}

FullDisk::~FullDisk()
{
    // MNT_DETACH lets the unmount succeed while files there are still open.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void FullDisk::Free()
{
    ::unlink((path_ + kFiller).c_str());
    // Fill numbers its files without gaps from 0, so the first missing one marks the end.
    for (int i = 0; entriesLimited_ && ::unlink((path_ + kFiller + std::to_string(i)).c_str()) == 0; ++i) {
    }
}
