#include "data/QelArchiv.h"
#include "data/FieldTextRules.h"
#include "data/ReadFailure.h"

#include "modules/BasisDefs.h"
#include "platform/Errors.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

namespace {

constexpr int MaxFieldsState = 32767;
constexpr int UnreadableFileTextId = 1808;

// Digits only; false for anything else or a piece cut short.
bool ReadDigits(const std::string& text, size_t from, size_t count, int& value)
{
    if (from + count > text.size())
        return false;
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool NameIsNumber(const std::string& name, double& value)
{
    return !name.empty() && TryStrToFloat(name, value);
}

// The first lines of an archive file: the start-up and the check of the
// records read lines 0 to 5 of a file, never a whole file (an archive file
// can be large, or damaged into gigabytes without a line break).
bool LoadHeadLines(const std::string& path, TStringList& lines)
{
    constexpr size_t kHeadLines = 6;
    constexpr size_t kHeadBytes = size_t(64) << 20;
    std::string text;
    if (!ReadFileHead(path, text, kHeadBytes, kHeadLines))
        return false;
    lines.SetText(text);
    return true;
}

std::string TooShortCause()
{
    return InterfaceText("Sie hat weniger als 6 Zeilen.", "It has fewer than 6 lines.");
}

std::string HeaderCause()
{
    return InterfaceText("Die Kopfzeile ihres ersten Feldes ist nicht lesbar.",
                         "The header line of its first field does not read.");
}

TStringList Pieces(const std::string& line, char separator)
{
    TStringList pieces;
    SplitPieces(line, separator, pieces);
    return pieces;
}

// Line 2 of an archive file: its first field's header, at least 8 pieces.
TStringList FieldHeader(const TStringList& lines)
{
    TStringList head = Pieces(lines[2], '|');
    if (head.Count() < 8)
        throw EConvertError("field header with " + IntToStr(head.Count()) + " pieces");
    return head;
}

// A numbered name (a sub-folder or an archive file) with the number it
// reads as. Numbers order the archive: from 1 000 000 on the recording
// writes seven digits, which text order would put before "999000".
struct NumberedName {
    double Number = 0;
    std::string Name;
};

void SortByNumber(std::vector<NumberedName>& names)
{
    std::stable_sort(names.begin(), names.end(), [](const NumberedName& a, const NumberedName& b) {
        if (a.Number != b.Number)
            return a.Number < b.Number;
        return CompareTextCI(a.Name, b.Name) < 0;
    });
}

} // namespace

int ArchiveStateTextId(int state)
{
    if (state >= 0)
        return 0;
    if (state == ARCHIVE_UNREADABLE)
        return UnreadableFileTextId;
    if (state >= ARCHIVE_NO_DATA)
        return 1811 - state;
    return 1817;
}

CQelArchiv::CQelArchiv(const std::string& folderPath) : FolderPath(folderPath)
{
    const auto slash = folderPath.find_last_of('/');
    Caption = slash == std::string::npos ? folderPath : folderPath.substr(slash + 1);
    const std::string name = Caption;

    int year, month, day, hour, minute, second;
    TDateTime date, time;
    if (ReadDigits(name, 0, 4, year) && ReadDigits(name, 4, 2, month) && ReadDigits(name, 6, 2, day)
        && name.size() >= 9 && ReadDigits(name, 9, 2, hour) && ReadDigits(name, 11, 2, minute)
        && ReadDigits(name, 13, 2, second) && TryEncodeDate(year, month, day, date)
        && TryEncodeTime(hour, minute, second, 0, time)) {
        StartTime = date + time;
    } else {
        State = ARCHIVE_BAD_NAME;
    }
    EndTime = StartTime;

    if (State == 0) {
        if (DirectoryExists(folderPath))
            Scan();
        else
            State = ARCHIVE_MISSING;
    }
    if (State == 0 && Files.Count() > 0)
        ReadFirstAndLast();

    if (State > 0) {
        Caption = Material + "/" + Location + "/" + Company + "/" + Editor + "[" + name + " x "
                  + IntToStr(Files.Count()) + "]";
    } else if (State == 0) {
        Caption = "(" + name + ")[0]";
    } else if (State == ARCHIVE_MISSING) {
        Caption = "(" + name + ")";
    } else {
        Caption = "(" + (name.empty() ? folderPath : name) + ")[" + IntToStr(State) + "]";
    }
}

void CQelArchiv::Scan()
{
    std::vector<NumberedName> subFolders;
    TSearchRec rec;
    for (int found = FindFirst(FolderPath + "/*.*", faAnyFile, rec); found == 0; found = FindNext(rec)) {
        // A link is no sub-folder of the archive: it may lead anywhere.
        if ((rec.Attr & faDirectory) == 0 || IsSymbolicLink(FolderPath + "/" + rec.Name))
            continue;
        double number;
        int whole = 0;
        if (!NameIsNumber(rec.Name, number) || !TruncFits(number, whole)) {
            State = ARCHIVE_BAD_SUBFOLDER;
            continue;
        }
        if (whole % 1000 == 0)
            subFolders.push_back({number, rec.Name});
    }
    FindClose(rec);
    SortByNumber(subFolders);

    for (const NumberedName& sub : subFolders) {
        const std::string folder = FolderPath + "/" + sub.Name;
        std::vector<NumberedName> files;
        TSearchRec file;
        for (int found = FindFirst(folder + "/*.qel", faReadOnly | faHidden, file); found == 0;
             found = FindNext(file)) {
            // Records are the folder's own files; a link, wherever it
            // leads, is none. (Anything else not regular still counts, and
            // reads as unreadable.)
            if ((file.Attr & faDirectory) || IsSymbolicLink(folder + "/" + file.Name))
                continue;
            double number = 0;
            if (file.Name.size() < 4 || !NameIsNumber(file.Name.substr(0, file.Name.size() - 4), number))
                State = ARCHIVE_BAD_FILE_NAME;
            files.push_back({number, file.Name});
        }
        FindClose(file);
        SortByNumber(files);
        for (const NumberedName& f : files)
            Files.Add(folder + "/" + f.Name);
    }
}

void CQelArchiv::Skip(int i, const std::string& cause)
{
    Skipped.push_back({Files[i], cause});
    Files.Delete(i);
}

std::string CQelArchiv::UntoldSkippedText()
{
    if (skippedTold_ >= Skipped.size())
        return {};
    std::string text = InterfaceText("Diese Dateien im Archiv sind keine lesbaren Datens\xE4tze und bleiben "
                                     "au\xDF" "en vor:",
                                     "These files in the archive are no readable records and are left out:");
    for (; skippedTold_ < Skipped.size(); ++skippedTold_)
        text += "\r\n" + Skipped[skippedTold_].File + ": " + Skipped[skippedTold_].Cause;
    return text;
}

void CQelArchiv::ReadFirstAndLast()
{
    // The first record that reads gives the header values, the last that
    // reads the end time: a record that does not read, at either end, is
    // passed over and named as one between them is (CheckFiles). Only an
    // archive without a readable record is unusable; it never stops the
    // caller (the settings build their archives at start-up).
    State = MaxFieldsState;
    int firstFailure = 0;
    const auto skip = [&](int i, int why, const std::string& cause) {
        Skip(i, cause);
        if (!firstFailure)
            firstFailure = why;
    };
    // The first record's lines stay: where it is also the last one that
    // reads, its end time comes from them without a second read.
    int first = -1;
    TStringList firstLines;
    for (int i = 0; i < Files.Count() && first < 0;) {
        if (!LoadHeadLines(Files[i], firstLines)) {
            skip(i, ARCHIVE_UNREADABLE, FileFailureReason(errno));
            continue;
        }
        try {
            if (firstLines.Count() > 5) {
                const TStringList head0 = Pieces(firstLines[0], ' ');
                const TStringList head = FieldHeader(firstLines);
                const int type = StrToInt(head[2]);
                Version = StrToIntDef(head0[0], -1);
                State = std::min(State, StrToIntDef(head0[1], MaxFieldsState));
                Material = head[1];
                Type = type;
                Location = head[4];
                Company = head[6];
                Editor = head[7];
            }
            first = i;
        } catch (const std::exception&) {
            skip(i, ARCHIVE_NO_DATA, HeaderCause());
        }
    }
    if (first < 0) {
        State = firstFailure;
        return;
    }
    for (int i = Files.Count() - 1; i > first; --i) {
        TStringList lines;
        if (!LoadHeadLines(Files[i], lines)) {
            skip(i, ARCHIVE_UNREADABLE, FileFailureReason(errno));
            continue;
        }
        try {
            if (lines.Count() > 5)
                EndTime = StrToFloatAnySep(FieldHeader(lines)[5]);
            return;
        } catch (const std::exception&) {
            skip(i, ARCHIVE_NO_DATA, HeaderCause());
        }
    }
    // The first record is the last one that reads.
    try {
        if (firstLines.Count() > 5)
            EndTime = StrToFloatAnySep(FieldHeader(firstLines)[5]);
    } catch (const std::exception&) {
        EndTime = StartTime;
    }
}

int CQelArchiv::CheckFiles()
{
    if (Files.Count() == 0 || !FileStartTimes.empty() || !FileEndTimes.empty())
        return CheckResult;
    int code = 0;
    // A file that is no record is passed over and named; the records
    // around it are the archive.
    int skippedCode = 0;
    const auto skip = [&](int i, int why, const std::string& cause) {
        Skip(i, cause);
        if (!skippedCode)
            skippedCode = why;
    };
    for (int i = 0; i < Files.Count() && code == 0; ++i) {
        try {
            TStringList lines;
            PulseProgress(static_cast<uint64_t>(i), static_cast<uint64_t>(Files.Count()));
            if (!LoadHeadLines(Files[i], lines)) {
                skip(i--, ARCHIVE_UNREADABLE, FileFailureReason(errno));
                continue;
            }
            if (lines.Count() < 6) {
                skip(i--, ARCHIVE_NO_DATA, TooShortCause());
                continue;
            }
            // Every piece is read first: a record whose head does not read
            // is passed over whole, before it counts for anything.
            const TStringList head0 = Pieces(lines[0], ' ');
            const int version = StrToIntDef(head0[0], -1);
            const int fields = StrToIntDef(head0[1], MaxFieldsState);
            const TStringList head = FieldHeader(lines);
            const int type = StrToInt(head[2]);
            const TDateTime end = StrToFloatAnySep(head[5]);
            if (Version == -1)
                Version = version;
            if (version != Version)
                code = ARCHIVE_VERSION_DIFFERS;
            if (State >= 0)
                State = std::min(State, fields);
            if (State >= 0) {
                auto compareText = [&](std::string& member, const std::string& piece, int differs) {
                    if (member.empty())
                        member = piece;
                    if (piece != member)
                        code = differs;
                };
                compareText(Material, head[1], ARCHIVE_MATERIAL_DIFFERS);
                if (Type == -1)
                    Type = type;
                if (type != Type)
                    code = ARCHIVE_TYPE_DIFFERS;
                compareText(Location, head[4], ARCHIVE_LOCATION_DIFFERS);
                compareText(Company, head[6], ARCHIVE_COMPANY_DIFFERS);
                compareText(Editor, head[7], ARCHIVE_EDITOR_DIFFERS);
            }
            FileStartTimes.push_back(FileEndTimes.empty() ? StartTime : FileEndTimes.back());
            FileEndTimes.push_back(end);
        } catch (const std::exception&) {
            skip(i--, ARCHIVE_NO_DATA, HeaderCause());
        }
    }
    if (code == 0 && Files.Count() == 0)
        code = skippedCode;
    CheckResult = code;
    return code;
}
