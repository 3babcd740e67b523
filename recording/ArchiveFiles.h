#pragma once
// The archive of a recording: a folder named after the start time and the
// material below the data folder, holding numbered project files of one
// measurement field each, grouped into sub-folders of 1000 files. Each file
// holds dim_x consecutive columns of the recording ring; three overlapping
// windows of the ring (starting at 0, RingMark1 and RingMark2) are written
// per ring pass, each once, when the acquisition has moved past them.
//
// The object keeps what one recording needs: the folder names, the three
// file-written flags of the current ring pass, and the header, profile and
// quantity texts prepared once at the start.
#include "recording/RecordingGeometry.h"
#include "recording/RecordingState.h"

#include <functional>
#include <string>
#include <vector>

class CDblVec;
class CRecordingHost;

// What the archive writer needs of the recording settings.
struct ArchiveFileSettings {
    std::string ProjectPath; // the data folder the archives go to
    std::string Material;
    std::string Location;
    std::string Firma;
    std::string Person;
    RecordingGeometry Geometry;
    bool Archiving = true; // enablearchiv = 1
};

// A settings text as it goes into a '|'-separated header line of a recorded
// field: a '|' or a line break (a settings file edited by hand) becomes a
// blank, so the line keeps its fields and the file reads back.
std::string RecordingHeaderText(std::string text);

// The colour of the next-file label: which window was written last.
enum class ArchiveLabelColour { Blue, Red, Teal, Black };

// Shows the name of the next archive file on the status page.
class CArchiveFileLabel {
public:
    virtual ~CArchiveFileLabel() = default;
    virtual void ShowNextArchiveFile(const std::string& text, ArchiveLabelColour colour) = 0;
};

// A quantity's catalogue text (field 1 name, 2 unit, 3 description) in the
// current language.
using ArchiveQuantityText = std::function<std::string(int quantity, int field)>;

class CArchiveFiles {
public:
    // The number of files per sub-folder.
    static constexpr int FilesPerFolder = 1000;

    CArchiveFiles(CRecordingState& state, CRecordingHost& host, CArchiveFileLabel& label,
                  const ArchiveFileSettings& settings, ArchiveQuantityText quantityText);

    // Whether files are written at all: archiving on, and not the table
    // (whose recording keeps no archive). Without a visualisation (0) the
    // files hold one 2D layer, as with the line view (1).
    bool Writes() const;

    // The start of a recording: file number 0, the folder name from the start
    // time, the folder made below the data folder, the label showing
    // 000000.qel. False (memo line 1227, StopRequested) when the folder cannot
    // be made. Does nothing (true) when no files are written or the start
    // was already refused (StopRequested).
    bool CreateFolder(double startTime);
    // The end of a recording that wrote no file: the folders its start made
    // are removed again while they are empty.
    void RemoveFolderIfEmpty();

    // The header texts, once per recording. channelNames and channelUnits are
    // the texts of the first min(dim_y, 8) channel panels (the diagram).
    void PrepareTexts(const std::vector<std::string>& channelNames, const std::vector<std::string>& channelUnits);
    // The profile line: the current colour profile as text (rebuilt at a resume).
    void SetProfileLine(const std::string& profileText) { profileLine_ = profileText; }

    // The three flags := not archiving (a new ring pass, a resume, the start).
    void ResetFlags();
    // Writes the files that became due in a cycle that began at ring index i0
    // and acquired n data sets. Writing a file while a pause is pending sets
    // PauseNow.
    void WriteDueFiles(int i0, int n);

    // The value lines of one file: dim_x ring columns from ring position start.
    std::string FormatRecordLine(int start) const;

    // One data set as a file holds it: its time stamp and its values.
    struct DataSetColumn {
        double time = 0;
        const CDblVec* values = nullptr;
    };
    // The end of a recording: the data sets received that no file holds
    // yet go into one more file of as many lines as there are of them (more
    // files of at most dim_x lines, sharing the overlap, when there are
    // more), so that a stop loses none. Nothing is written when there are
    // none, when no file is written at all, or after a file or folder could
    // not be written (that has been told already). False when a file cannot
    // be written (memo line).
    bool WriteRest(const std::vector<DataSetColumn>& columns);

    // The folder of the archive (no trailing delimiter).
    std::string FolderPath() const;
    // True when a file was written during this recording (the archive is
    // then linked at the end).
    bool AnyFileWritten() const { return filesWritten_ > 0; }
    // The ring position of the window written last since the start or since
    // ForgetLastWindow (-1: none): the data sets from the next window on are
    // not in a file yet.
    int LastWindowStart() const { return lastWindowStart_; }
    void ForgetLastWindow() { lastWindowStart_ = -1; }
    bool Flag(int window) const { return flags_[window]; }
    const std::string& FolderName() const { return folderName_; }
    // The name of file number (six digits, more from 1 000 000 on).
    static std::string FileNumberText(int number);
    // The archive folder's name for a start time and a material: the
    // material's path delimiters become '_'.
    static std::string MakeFolderName(double startTime, const std::string& material);

private:
    bool WriteFile(int window, int start);
    // Writes the next numbered file holding the given data sets.
    bool WriteFieldFile(const std::vector<DataSetColumn>& columns);
    // The dim_x ring columns from ring position start.
    std::vector<DataSetColumn> WindowColumns(int start) const;
    std::string FormatColumns(const std::vector<DataSetColumn>& columns) const;
    // The size line and the X and Y rulers of a 2D field of the given
    // number of columns (nothing for the diagram).
    std::string RulerLines(int columns) const;
    bool MakeFolders();
    std::string LayerTail(int layer) const;
    std::string QuantityLine() const;
    int LayerCount() const;
    int FileKind() const;

    CRecordingState& state_;
    CRecordingHost& host_;
    CArchiveFileLabel& label_;
    ArchiveFileSettings settings_;
    ArchiveQuantityText quantityText_;
    std::string folderName_;
    std::string subFolderName_;
    bool flags_[3] = {true, true, true};
    int filesWritten_ = 0;
    bool madeFolder_ = false;
    bool writeFailed_ = false;
    int lastWindowStart_ = -1;
    int quantity_ = 0;
    std::string firstPart_;
    std::string listTail_;
    std::string headerMiddle_;
    std::string headerEnd_;
    std::string profileLine_;
    // Name, unit and description of the quantity, '|'-separated.
    std::string quantityFields_;
};
