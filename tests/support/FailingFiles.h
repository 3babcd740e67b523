#pragma once
// The system's file layer with a fault at a chosen step, for the files and
// folders below one folder: every operation that changes them (create or
// open to write, write, sync, truncate, rename, link, remove, make or
// remove a folder) is counted, and the Nth fails with the reason given, as
// a disk that fills or a file system that refuses at that step; or, with
// EndAfter, the process ends at once after the Nth, as a program that is
// killed there. A test walks N = 1, 2, ... until the work goes through
// without reaching N: every step of it has failed once.
//
// The layer stands in front of the C library's calls of this process (this
// file's definitions take their place in the test binary), so the program
// runs its own code unchanged on the way to the disk. Operations outside
// the folder, and all of them while no FailingFiles lives, pass through.
#include <cerrno>
#include <string>

class FailingFiles {
public:
    explicit FailingFiles(const std::string& folder);
    ~FailingFiles();
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;

    // Starts counting anew: the nth operation from now fails with error
    // (0: none fails, the operations are only counted).
    void FailAt(long nth, int error = EIO);
    // Starts counting anew: the process ends (exit status 137, as a kill
    // leaves) right after the nth operation from now was done.
    void EndAfter(long nth);
    // The operations counted since the count began.
    long Count() const;
    // Whether the chosen operation was reached (and failed).
    bool Reached() const;
    // The operation that failed ("create", "write", "sync", "truncate",
    // "rename", "link", "remove", "mkdir", "rmdir") and its path.
    std::string FailedOperation() const;
    std::string FailedPath() const;
};
