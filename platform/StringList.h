#pragma once
// Ordered list of 1252 text lines, each with an optional attached object.
// Indices count from 0. In sorted mode lines are kept in case-insensitive
// order and Add inserts at the sorted place. The object slot holds a pointer
// the list does not own.
#include <string>
#include <string_view>
#include <vector>

// Case-insensitive comparison of two 1252 texts (umlauts fold too).
int CompareTextCI(std::string_view a, std::string_view b);
bool SameTextCI(std::string_view a, std::string_view b);
char UpperCaseChar1252(char c);
char LowerCaseChar1252(char c);
std::string UpperCase1252(std::string_view s);
std::string LowerCase1252(std::string_view s);

// The lines of text as views into it, broken at CR LF, CR or LF; a line
// break at the very end adds no empty line. A big text takes a while: the
// work reports how far it is (platform/MessagePulse.h).
void SplitLines(std::string_view text, std::vector<std::string_view>& lines);

class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }

    const std::string& operator[](int i) const;
    const std::string& Strings(int i) const { return (*this)[i]; }
    // Replaces line i (the object stays). In sorted mode the list is re-sorted.
    void Put(int i, const std::string& s);

    void* Objects(int i) const;
    void PutObject(int i, void* object);

    int Add(const std::string& s) { return AddObject(s, nullptr); }
    int AddObject(const std::string& s, void* object);
    // Inserting at a position is refused in sorted mode (the list stays sorted).
    void Insert(int i, const std::string& s, void* object = nullptr);
    void Delete(int i);
    void Clear() { items_.clear(); }
    void Exchange(int i, int j);
    void Assign(const TStringList& other) { *this = other; }

    // First line equal to s (case-insensitive unless CaseSensitive), or -1.
    int IndexOf(std::string_view s) const;
    int IndexOfObject(const void* object) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    void Sort();
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

    // Every line followed by CR LF.
    std::string Text() const;
    // Replaces the lines by those of text (SplitLines).
    void SetText(std::string_view text);

    // Reads the file's bytes as lines (SetText); false when it cannot be read.
    bool LoadFromFile(const std::string& path);
    // Writes Text() byte for byte. The file is replaced only once the new
    // content is complete on disk; false when that failed, with the system's
    // reason in errorText when given.
    bool SaveToFile(const std::string& path, std::string* errorText = nullptr) const;

    std::vector<std::string> Lines() const;

private:
    struct Item {
        std::string text;
        void* object = nullptr;
    };
    int Compare(std::string_view a, std::string_view b) const;
    int SortedInsertPos(std::string_view s) const;
    void CheckIndex(int i) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};

// The lines of a text as views into it (SplitLines) or into the lines of a
// list, read by index as a TStringList is: an index outside them raises
// ERangeError. The text or list must outlive the views.
class TLineViews {
public:
    TLineViews() = default;
    explicit TLineViews(std::string_view text) { SplitLines(text, lines_); }
    explicit TLineViews(const TStringList& list);

    int Count() const { return static_cast<int>(lines_.size()); }
    std::string_view operator[](int i) const;

private:
    std::vector<std::string_view> lines_;
};
