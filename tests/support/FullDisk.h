#pragma once
// A folder on a full disk: every file written into it fails with the
// system's "No space left on device", as on a user's disk that filled up. It
// is a small file system in memory mounted for the test, which needs root
// (as CI runs); Available() is false where it cannot be made, and such a
// test skips.
#include <string>

class FullDisk {
public:
    // With entries, the file system holds at most that many files and
    // folders (its own folder counts), and filling it takes those too: then
    // not even an empty file, a folder or a socket can be made, as on a disk
    // whose every block and entry is taken.
    explicit FullDisk(unsigned entries = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Available() const { return mounted_; }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Frees the space, as a user who deleted something: writes work again.
    void Free();
    // Takes all space again (done at the start).
    void Fill();

private:
    std::string path_;
    bool mounted_ = false;
    bool entriesLimited_ = false;
};
