/*
 * Writes the recorded ring columns as numbered text files into a folder made for the recording.
 * CreateFolder has to run first, as it sets the folder names and the file number, and PrepareTexts
 * builds the header parts that all files of the recording share. During the recording
 * WriteDueFiles compares the ring position with the marks and has WriteFile save a window of DimX
 * columns; WriteRest saves columns handed to it in overlapping pieces. Both end in WriteFieldFile,
 * which alone advances the file number after a write. Failures to make a folder or write a file
 * set StopRequested and leave a memo line.
 */
#include "recording/ArchiveFiles.h"

#include "modules/DblVec.h"
#include "modules/TextLookup.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "recording/Acquisition.h"

#include <algorithm>
#include <cerrno>

namespace {
constexpr const char* kArchiveCrLf = "\r\n";
constexpr int kArchiveFieldNameTextId = 1562;
constexpr int kArchiveLayerTextId = 1810;
constexpr int kArchiveFolderFailedTextId = 1227;
constexpr int kArchiveFileFailedTextId = 6212;
constexpr int kArchiveFormatVersion = 322;
constexpr const char* kArchiveNotMeasured = "|2147483649";
// Same-named folders of recordings started in one second get a suffix.
constexpr int kArchiveFolderSuffixes = 99;

// Removes spaces and tabs at both ends; a text of nothing else becomes empty.
std::string ArchiveTrimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string ArchiveJoinWithDelimiter(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}
} // namespace

// The header separates its fields by | and its parts by line ends, so these characters in a user's
// text would shift the fields behind them. Each is replaced by one space, which keeps the length.
std::string RecordingHeaderText(std::string text)
{
    for (char& c : text)
        if (c == '|' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

CArchiveFiles::CArchiveFiles(CRecordingState& state, CRecordingHost& host, CArchiveFileLabel& label,
                             const ArchiveFileSettings& settings, ArchiveQuantityText quantityText)
    : state_(state), host_(host), label_(label), settings_(settings), quantityText_(std::move(quantityText))
{
    ResetFlags();
}

int CArchiveFiles::FileKind() const
{
    // A recording that shows nothing keeps its values as the line view
    // does: one 2D field of one layer per file.
    const int v = settings_.Geometry.Visualisation;
    return v == 0 ? 1 : v;
}

bool CArchiveFiles::Writes() const
{
    const int v = FileKind();
    // Kinds other than 1, 2, 4 and 5 have no file format here, so they write nothing even with
    // archiving on.
    return settings_.Archiving && (v == 1 || v == 2 || v == 4 || v == 5);
}

int CArchiveFiles::LayerCount() const
{
    // Kind 4 splits the rows of a column into two layers and kind 5 into three.
    return FileKind() == 4 ? 2 : FileKind() == 5 ? 3 : 1;
}

std::string CArchiveFiles::FileNumberText(int number)
{
    // Number 42 becomes 000042, so that names of up to six digits sort in the order of recording.
    const std::string digits = std::to_string(number);
    if (digits.size() >= 6)
        return digits; // from 1 000 000 on all digits, so no earlier file is overwritten
    return std::string(6 - digits.size(), '0') + digits;
}

std::string CArchiveFiles::MakeFolderName(double startTime, const std::string& material)
{
    std::string part = ArchiveTrimmed(material);
    // The material is a user's text: it must not lead out of the data folder.
    std::replace(part.begin(), part.end(), '/', '_');
    std::replace(part.begin(), part.end(), '\\', '_');
    // In this format nn stands for the minutes. The time comes first, so the folders sort by
    // start; a material a/b ends the name as a_b.
    return FormatDateTime("yyyymmdd\"_\"hhnnss", startTime) + "_" + part;
}

std::string CArchiveFiles::FolderPath() const
{
    // Put together anew on each call, because CreateFolder changes folderName_ while it looks for
    // a free name.
    return ArchiveJoinWithDelimiter(settings_.ProjectPath, folderName_);
}

void CArchiveFiles::ResetFlags()
{
    // A set flag means that the file of this window is done. Without archiving all flags start as
    // set, so WriteDueFiles finds nothing to write.
    const bool written = !Writes();
    std::fill(std::begin(flags_), std::end(flags_), written);
}

// Makes the folder of a new recording and resets the file number. It also returns true when there
// is nothing to write; madeFolder_ then stays false, which keeps WriteRest and RemoveFolderIfEmpty
// from doing anything.
bool CArchiveFiles::CreateFolder(double startTime)
{
    state_.ArchiveFileNumber = 0;
    ResetFlags();
    lastWindowStart_ = -1;
    madeFolder_ = false;
    writeFailed_ = false;
    // A start already refused (a sensor that did not answer its check)
    // leaves nothing on disk.
    if (!Writes() || state_.StopRequested)
        return true;
    label_.ShowNextArchiveFile(FileNumberText(0) + ".qel", ArchiveLabelColour::Blue);
    const std::string base = MakeFolderName(startTime, settings_.Material);
    folderName_ = base;
    subFolderName_ = FileNumberText(0);
    // A folder of that name holds another recording's files: never write into it.
    for (int k = 2; DirectoryExists(FolderPath()) && k <= kArchiveFolderSuffixes; ++k)
        folderName_ = base + "_" + std::to_string(k);
    // If the folder still exists here, the base name and the suffixes _2 to _99 are all taken, and
    // the recording is stopped rather than mixed with another one.
    if (DirectoryExists(FolderPath()) || !ForceDirectories(FolderPath())) {
        state_.StopRequested = true;
        host_.MemoLine(host_.DateTimeText() + GetText(kArchiveFolderFailedTextId));
        return false;
    }
    madeFolder_ = true;
    return true;
}

void CArchiveFiles::RemoveFolderIfEmpty()
{
    // A folder that this recording did not make, or that already holds one of its files, is left
    // alone.
    if (!madeFolder_ || filesWritten_ > 0)
        return;
    // Only empty folders go: a file someone put there stays with its folder.
    // An empty folder the system keeps is named, with its reason.
    for (const std::string& folder : {ArchiveJoinWithDelimiter(FolderPath(), subFolderName_), FolderPath()}) {
        // The sub folder is tried first, since the outer folder cannot go while it is inside. A
        // folder that is gone or has other content is passed over without a memo line.
        if (RemoveDir(folder) || !DirectoryExists(folder) || GetLastOSError() == ENOTEMPTY || GetLastOSError() == EEXIST)
            continue;
        host_.MemoLine(host_.DateTimeText()
                       + InterfaceText("Das leere Archivverzeichnis lie\xDF sich nicht entfernen: ",
                                       "The empty archive folder could not be removed: ")
                       + folder + " (" + SystemReasonPhrase(GetLastOSError()) + ")");
    }
    madeFolder_ = false;
}

// Closes a file of one layer or a diagram: the quantity number with its fields, then a line with 0
// that has no line end of its own.
std::string CArchiveFiles::QuantityLine() const
{
    return std::to_string(quantity_) + "|" + quantityFields_ + kArchiveCrLf + "0";
}

// Closes one layer of a layered file with its own profile line and a quantity whose name carries
// the layer number, counted from 1.
std::string CArchiveFiles::LayerTail(int layer) const
{
    return profileLine_ + kArchiveCrLf + std::to_string(quantity_) + "|" + GetText(kArchiveLayerTextId)
           + std::to_string(layer) + ":" + quantityFields_ + kArchiveCrLf + "0";
}

// Builds the parts of the file text that stay the same for the whole recording; WriteFieldFile
// puts the file number, the time, the rulers and the values between them.
void CArchiveFiles::PrepareTexts(const std::vector<std::string>& channelNames,
                                 const std::vector<std::string>& channelUnits)
{
    const int v = FileKind();
    const bool diagram = v == 2;
    quantity_ = diagram ? 9 : (v == 1 || v == 4 || v == 5) ? 1 : 0;
    // Once per recording, like the header: a language switched meanwhile
    // does not give the files of one archive quantities of other names.
    quantityFields_ = quantityText_(quantity_, 1) + "|" + quantityText_(quantity_, 2) + "|" + quantityText_(quantity_, 3);
    const std::string fieldName = GetText(kArchiveFieldNameTextId);
    // The file number belongs between these parts, twice: for file 7 the text runs 322 1, line
    // end, field name and 7, then |2|, line end, field name and 7 again, followed by
    // headerMiddle_.
    firstPart_ = std::to_string(kArchiveFormatVersion) + " 1" + kArchiveCrLf + fieldName;
    listTail_ = std::string("|2|") + kArchiveCrLf + fieldName;
    headerMiddle_ = "|" + RecordingHeaderText(settings_.Material) + "|" + (diagram ? "3" : "2") + "|0|"
                    + RecordingHeaderText(settings_.Location) + "|";
    std::string end = "|" + RecordingHeaderText(settings_.Firma) + "|" + RecordingHeaderText(settings_.Person);
    for (int i = 0; i < 6; ++i)
        end += kArchiveNotMeasured;
    end += kArchiveCrLf;
    if (diagram) {
        // A diagram lists at most eight channels behind its three fixed quantities 6, 7 and 10.
        const int channels = std::min(settings_.Geometry.DimY, 8);
        std::string names = quantityText_(6, 1) + "|" + quantityText_(7, 1) + "|" + quantityText_(10, 1);
        std::string units = quantityText_(6, 2) + "|" + quantityText_(7, 2) + "|" + quantityText_(10, 2);
        std::string ids = "6|7|10";
        for (int k = 0; k < channels; ++k) {
            // A channel without a name or unit gets an empty field, so the three lines keep the
            // same number of fields: with two channels the ids are 6|7|10|0|0.
            names += "|" + RecordingHeaderText(k < static_cast<int>(channelNames.size()) ? channelNames[static_cast<size_t>(k)] : "");
            units += "|" + RecordingHeaderText(k < static_cast<int>(channelUnits.size()) ? channelUnits[static_cast<size_t>(k)] : "");
            ids += "|0";
        }
        end += names + kArchiveCrLf + units + kArchiveCrLf + ids + kArchiveCrLf;
    }
    headerEnd_ = end;
}

// Gives the extent and the two rulers of a field; a diagram has none. Three columns with RasterX
// 10 and four rows with RasterY 5 give the extents 20 and 15, the x ruler 0, 10, 20 and the y
// ruler 15, 10, 5, 0.
std::string CArchiveFiles::RulerLines(int columns) const
{
    if (FileKind() == 2)
        return {};
    // The rows of one layer, not of the whole column, since the layers share one ruler.
    const int rows = settings_.Geometry.DimY / LayerCount();
    std::string text = std::to_string((columns - 1) * settings_.Geometry.RasterX) + " "
                       + std::to_string((rows - 1) * settings_.Geometry.RasterY) + " 0 0" + kArchiveCrLf;
    std::string ruler;
    for (int u = 0; u < columns; ++u)
        ruler += (u ? " " : "") + std::to_string(settings_.Geometry.RasterX * u);
    text += ruler + kArchiveCrLf;
    ruler.clear();
    for (int u = rows - 1; u >= 0; --u)
        ruler += (u != rows - 1 ? " " : "") + std::to_string(settings_.Geometry.RasterY * u);
    return text + ruler + kArchiveCrLf;
}

// Collects DimX columns from start on, going round at the end of the ring: length 100, start 98
// and DimX 4 give slots 98, 99, 0 and 1. The columns are pointers into the ring, so they must be
// used before those slots are filled again.
std::vector<CArchiveFiles::DataSetColumn> CArchiveFiles::WindowColumns(int start) const
{
    // A RingLength of 0 or less means the whole ring, and a larger one is cut to RingSlots, so
    // that the index stays inside the arrays.
    const int length = state_.RingLength > 0 ? std::min(state_.RingLength, CRecordingState::RingSlots)
                                             : CRecordingState::RingSlots;
    std::vector<DataSetColumn> columns;
    for (int k = 0; k < settings_.Geometry.DimX; ++k) {
        int slot = start + k;
        while (slot >= length)
            slot -= length;
        // Positions before slot 0 all read slot 0 instead of going round backwards.
        if (slot < 0)
            slot = 0;
        columns.push_back({state_.RingTimes[static_cast<size_t>(slot)], state_.RingColumns[static_cast<size_t>(slot)].get()});
    }
    return columns;
}

std::string CArchiveFiles::FormatRecordLine(int start) const
{
    return FormatColumns(WindowColumns(start));
}

std::string CArchiveFiles::FormatColumns(const std::vector<DataSetColumn>& columns) const
{
    const int v = FileKind();
    if (v != 1 && v != 2 && v != 4 && v != 5)
        return {};
    std::string text;
    if (v == 1 || v == 2) {
        for (const DataSetColumn& c : columns) {
            if (v == 2)
                text += FormatDateTime("dd\".\"mm\".\"yyyy\" \"hh\":\"nn\":\"ss\" \"", c.time) + FloatToStr(c.time) + " ";
            // A column without values still gives its line, so that the number of lines matches
            // the ruler.
            text += (c.values ? c.values->ToText() : std::string()) + kArchiveCrLf;
        }
        return text;
    }
    const int layers = LayerCount();
    const int dimY = settings_.Geometry.DimY;
    // Assigns a row to its layer: with DimY 6 and three layers, rows 0 and 1 go to layer 0, rows 2
    // and 3 to layer 1, rows 4 and 5 to layer 2.
    auto layerOf = [&](int r) {
        if (layers == 2)
            return r < dimY / 2 ? 0 : 1;
        if (r < dimY / 3)
            return 0;
        return r >= 2 * dimY / 3 ? 2 : 1;
    };
    std::vector<std::string> parts(static_cast<size_t>(layers));
    for (const DataSetColumn& c : columns) {
        const CDblVec* column = c.values;
        std::vector<std::string> lines(static_cast<size_t>(layers));
        // Stops at the shorter of column and DimY; a null column leaves an empty line in each
        // layer.
        for (int r = 0; column && r < column->Size() && r < dimY; ++r)
            lines[static_cast<size_t>(layerOf(r))] += FloatToStr(column->Get(static_cast<unsigned>(r))) + " ";
        for (int l = 0; l < layers; ++l)
            parts[static_cast<size_t>(l)] += ArchiveTrimmed(lines[static_cast<size_t>(l)]) + kArchiveCrLf;
    }
    for (int l = 0; l < layers; ++l) {
        // LayerTail ends without a line end, so this one closes its last line before the next
        // layer begins.
        if (l > 0)
            text += kArchiveCrLf;
        text += parts[static_cast<size_t>(l)] + LayerTail(l + 1);
    }
    return text;
}

// Called before every file, so that folders removed during the recording are made again. The outer
// folder comes first, because the sub folder is created inside it.
bool CArchiveFiles::MakeFolders()
{
    const std::string sub = ArchiveJoinWithDelimiter(FolderPath(), subFolderName_);
    if ((DirectoryExists(FolderPath()) || ForceDirectories(FolderPath()))
        && (DirectoryExists(sub) || CreateDir(sub)))
        return true;
    state_.StopRequested = true;
    host_.MemoLine(host_.DateTimeText() + GetText(kArchiveFolderFailedTextId));
    return false;
}

bool CArchiveFiles::WriteFieldFile(const std::vector<DataSetColumn>& columns)
{
    // A file of the archive's next number that the recording did not write
    // (another program put it into the folder) is never replaced: the
    // recording takes the next number no file holds.
    for (int taken = 0;; ++taken) {
        const int number = state_.ArchiveFileNumber;
        const std::string numberText = FileNumberText(number);
        // A sub folder is named after the first number it takes. The test runs again for each
        // number passed over, so a skip across the boundary changes the folder too.
        if (number % FilesPerFolder == 0)
            subFolderName_ = numberText;
        if (!MakeFolders()) {
            writeFailed_ = true;
            return false;
        }
        std::string text = firstPart_ + std::to_string(number) + listTail_ + std::to_string(number) + headerMiddle_
                           + FloatToStr(Now()) + headerEnd_ + RulerLines(static_cast<int>(columns.size()))
                           + FormatColumns(columns);
        // Layered files already carry these lines, added for each layer by FormatColumns.
        if (FileKind() < 4)
            text += profileLine_ + kArchiveCrLf + QuantityLine();
        TStringList lines;
        lines.SetText(text);
        const std::string path =
            ArchiveJoinWithDelimiter(ArchiveJoinWithDelimiter(FolderPath(), subFolderName_), numberText + ".qel");
        std::string reason;
        std::string written;
        // The name function offers the one path for n = 0 and an empty name for any other n, so
        // the number in the name stays the one in the header.
        if (WriteNewFile([&](int n) { return n == 0 ? path : std::string(); }, lines.Text(), written, &reason)) {
            state_.ArchiveFileNumber = number + 1;
            ++filesWritten_;
            return true;
        }
        // At most FilesPerFolder - 1 numbers are passed over in one call, which keeps the loop
        // from running on without end.
        if (written.empty() && taken + 1 < FilesPerFolder) {
            // Another program's file holds the number: the record goes to
            // the next, and the protocol names the file passed.
            host_.MemoLine(host_.DateTimeText()
                           + InterfaceText("Datei eines anderen Programms \xFC" "bersprungen: ",
                                           "Another program's file passed over: ")
                           + path);
            state_.ArchiveFileNumber = number + 1;
            continue;
        }
        // The folders are there: the file itself could not be written (or
        // other files hold every number of a folder's worth). The line names
        // it and the system's reason; the number stays for it.
        state_.StopRequested = true;
        // Makes WriteRest return at once later, instead of trying the same folder again.
        writeFailed_ = true;
        host_.MemoLine(host_.DateTimeText() + GetText(kArchiveFileFailedTextId) + path + " (" + reason + ")");
        return false;
    }
}

bool CArchiveFiles::WriteFile(int window, int start)
{
    if (!WriteFieldFile(WindowColumns(start)))
        return false;
    // Start and flag are set after the write has succeeded, so a failed window does not count as
    // written.
    lastWindowStart_ = start;
    flags_[window] = true;
    ArchiveLabelColour colour = window == 1 ? ArchiveLabelColour::Red
                                : window == 2 ? ArchiveLabelColour::Blue
                                              : ArchiveLabelColour::Teal;
    // A pause asked for during the recording takes effect here, once the file is complete.
    if (state_.PausePending) {
        colour = ArchiveLabelColour::Blue;
        state_.PauseNow = true;
    }
    // WriteFieldFile has already advanced the number, so the label shows the file that comes next.
    label_.ShowNextArchiveFile(FileNumberText(state_.ArchiveFileNumber) + ".qel", colour);
    return true;
}

bool CArchiveFiles::WriteRest(const std::vector<DataSetColumn>& columns)
{
    // Having nothing to write counts as success; after a failed write the rest is not tried
    // either.
    if (columns.empty() || !Writes() || !madeFolder_ || writeFailed_)
        return true;
    // A file holds at most dim_x lines and shares the overlap with the one
    // before, as every other file of the archive.
    const size_t most = static_cast<size_t>(std::max(settings_.Geometry.DimX, 1));
    // With DimX 10, Overlap 2 and 25 columns the files hold columns 0 to 9, 8 to 17 and 16 to 24.
    // The step is at least 1, so an overlap as large as DimX still moves on.
    const size_t step = static_cast<size_t>(std::max(settings_.Geometry.DimX - settings_.Geometry.Overlap, 1));
    for (size_t from = 0;; from += step) {
        const size_t to = std::min(from + most, columns.size());
        const std::vector<DataSetColumn> part(columns.begin() + static_cast<std::ptrdiff_t>(from),
                                              columns.begin() + static_cast<std::ptrdiff_t>(to));
        if (!WriteFieldFile(part))
            return false;
        if (to == columns.size())
            return true;
    }
}

// Decides after a cycle of n lines from slot i0 which windows are complete: window 1 starts at
// RingMark1, window 2 at RingMark2 and window 0 at slot 0. The flags keep a window from being
// written twice while the position stays in the same stretch.
void CArchiveFiles::WriteDueFiles(int i0, int n)
{
    const int end = i0 + n;
    const bool fresh = state_.FreshStart;
    const int mark1 = state_.RingMark1;
    const int mark2 = state_.RingMark2;
    const int wrapAt = state_.RingWrapAt;
    if ((i0 >= wrapAt && !flags_[1]) || (!fresh && !flags_[1] && (end >= wrapAt || end < mark1)))
        WriteFile(1, mark1);
    // Not on a fresh start, when the ring has not yet gone round and the end of this window holds
    // no new lines.
    if (!fresh && !flags_[2] && (i0 == mark1 || (n > 1 && mark1 < end && end < mark2)))
        WriteFile(2, mark2);
    // A block can jump over the mark, so equality is not enough: with mark2 20, wrapAt 30, i0 18
    // and n 5, the end 23 lies behind the mark and the window is due.
    if (!flags_[0] && (i0 == mark2 || (n > 1 && mark2 < end && end < wrapAt)))
        WriteFile(0, 0);
}
