#pragma once
// The steps the file layer (platform/FileIO.h, platform/InPlaceSave.h, the
// copy of platform/Files.h) takes on the disk while it writes a file:
// creating or opening it to write, writing, syncing, renaming and removing,
// and making or removing a folder.
// Every save of the program goes through these calls and no other, so that
// a test can make the nth step of a save fail as a full disk, a failing
// device or a kill would, and so walk every point at which a save can be
// cut short.
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

// Counts the steps from now on; the nth (from 1) fails with error, or, with
// error 0, ends this process there as a kill would. n 0: none fails.
void FailFileStep(unsigned long n, int error);
// Counts the steps from now on; meanwhile runs before the nth, which then
// goes on: what another program does at that point of a save.
void BeforeFileStep(unsigned long n, std::function<void()> meanwhile);
// The steps taken since the last FailFileStep.
unsigned long FileStepsTaken();

namespace disk {
// The system's calls of the same names, each one step.
int CreateTemporary(std::string& pattern, int flags); // mkostemp
int Open(const std::string& path, int flags, mode_t mode = 0);
ssize_t Write(int fd, const void* data, std::size_t size);
ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t at);
int Allocate(int fd, off_t size); // fallocate, the size kept
int Truncate(int fd, off_t size);
int Sync(int fd);
int Rename(const std::string& from, const std::string& to);
int RenameNoReplace(const std::string& from, const std::string& to); // renameat2
int Exchange(const std::string& one, const std::string& other); // renameat2, both names kept
int Link(const std::string& from, const std::string& to);
int Remove(const std::string& path);
int MakeFolder(const std::string& path, mode_t mode); // mkdir
int MakeTemporaryFolder(std::string& pattern); // mkdtemp, 0 or -1
int RemoveFolder(const std::string& path); // rmdir
} // namespace disk
