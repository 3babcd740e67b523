#pragma once
// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes.
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes bytes to a file, creating it; for fixtures.
void WriteTestFile(const std::string& path, const std::string& bytes);
std::string ReadTestFile(const std::string& path);
// Removes a file (or an empty folder) of a test where it is there; one
// that cannot be removed throws, which fails the test.
void RemoveTestFile(const std::string& path);
