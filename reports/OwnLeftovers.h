#pragma once
// What the program leaves on disk while a step of several writes runs (a
// report save's buffer, the element pool's staging folder) carries a record
// that proves it the program's own: the record names the very folder it
// lies in by its name and identity (device and inode), so that a copy of
// the folder, one received from elsewhere or one made by hand is never
// taken for it. A copy of the program running such a step holds its folder
// (HeldFolder); another copy passes over a held one.
#include <string>
#include <vector>

// The identity of the file or folder at path ("device:inode"), never of
// what a link there leads to; empty when nothing is there (or, with
// folderOnly, no folder). A renamed file or folder keeps it; a copy, or
// another file put under the name, has another.
std::string IdentityOf(const std::string& path, bool folderOnly = false);

// The identity of the plain file at path (no link followed) together with
// its size and the time it was last written: a file written anew under the
// name, even one the system gives the freed number again, has another.
// Empty when no plain file is there.
std::string FileStateOf(const std::string& path);

// A name of one entry of a folder: no separator, no control character, not
// "." or "..".
bool SingleName(const std::string& name);

// Writes a list of lines (CR LF) into a new file, which appears whole or not
// at all: false with the system's reason.
bool WriteListFile(const std::string& path, const std::vector<std::string>& lines);

// Reads the lines of a list file that is a plain file (no link) of at most
// 1 MiB: false otherwise.
bool ReadListFile(const std::string& path, std::vector<std::string>& lines);

// The name a temporary file or folder was made for: "<name>.tmp" and six
// letters or digits, as the file layer makes them while it writes a file
// of that name. Empty for any other name.
std::string TemporaryTarget(const std::string& name);

// Whether the folder holds nothing but what a write of the record of that
// name left when the program ended before the record was whole (its
// temporary files, "<record>.tmp" and six letters or digits), or nothing at
// all: a folder of a step that ended before it had begun.
bool HoldsNoRecordYet(const std::string& folder, const std::string& record);

// The first line of a record: the name of the folder it lies in and that
// folder's identity.
std::string RecordHead(const std::string& folder);
// Whether the record's first line names the folder it lies in (at path, of
// that name) by its name and identity. Folder names may hold '|': the
// identity follows the last one.
bool RecordNames(const std::string& head, const std::string& path, const std::string& name);

// A folder held by a step while it runs: another copy of the program that
// looks for what interrupted steps left passes over it.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};
