#pragma once
// The recording loop of the table view: a device that keeps measurement
// data sets (type 9, bus id 1) is asked once per trigger period for its
// current records, and each record becomes a row of a table of a
// time-related field built from the device's channel layout. When the table
// is full, or when the user pauses, the save dialog stores the field in a
// project, clears it or goes on. A column layout of the table may ask for
// extra inputs after each row.
//
// Ownership: the loop owns the field and the table view until the save
// dialog deletes them (clear, save and clear); they outlive the loop
// otherwise, as the table the user then looks at. Records that arrive when
// the table is full wait for the next rows instead of being dropped: after a
// clear (with or without a save) they open the new field, after a save only
// they open a new table of the same layout, so none is written over another.
// At the end every table of rows no dialog took is offered for saving, the
// held records' table after the full one; rows entered without the user's
// line inputs (after a stop) hold no value for them.
#include "data/Messfeld.h"
#include "platform/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMonitorPart;
class CMessfeld;
class CMessfeldTable;
struct TableRowsChange;
class MG2AnsiString_Converter;

class CTableRecording {
public:
    explicit CTableRecording(CMonitorPart& part);
    ~CTableRecording();
    CTableRecording(const CTableRecording&) = delete;
    CTableRecording& operator=(const CTableRecording&) = delete;

    // Returns when the recording has ended.
    void Run();

    static constexpr int MaxChannels = 60;
    // The least time between a record's line inputs and the next record's.
    static constexpr int LineInputRestMs = 1000;

private:
    void Initialise();
    void ReadStructure();
    bool ReadCurves();
    bool BuildColumns();
    void BuildField();
    void RunCycle();
    // The working matrix's row the next record goes into, or -1 when the
    // table has no row left for it.
    int WriteMeasurement() const;
    // Each row shows the layer's line of the same place (a new field, a
    // save that took the table into the layer, an undo of every change).
    void RowsAsInLayer();
    void FollowRowsChange(const TableRowsChange& change);
    // Enters a record at the write position (nothing when the table has no
    // row for it); true when the user was asked for its line inputs (never
    // while askLineInputs is false).
    bool EnterRecord(const std::vector<const uint8_t*>& channels, bool askLineInputs = true);
    // The row's line-input items after its record: the texts the user
    // accepted, or, when nobody was asked, no value.
    void StoreLineInputs(int measurement, bool noValue);
    // A recorded row belongs to the field: its values and its text go into
    // the working matrix and into the layer it shows, so that taking back
    // the user's edits of the table returns to the rows as recorded.
    void KeepRecordedValue(CMessfeld& field, int measurement, size_t column, double value) const;
    void KeepRecordedText(CMessfeld& field, int measurement, const std::string& text) const;
    // The channel pointers into a record's bytes.
    std::vector<const uint8_t*> ChannelPointers(const std::vector<uint8_t>& record) const;
    // The table is full: the records from `from` on wait for the next
    // rows, which start at the first row again.
    void HoldRecords(const std::vector<std::vector<uint8_t>>& records, size_t from);
    // At the end: the records held back for the next table go into it,
    // without asking for their line inputs.
    void EnterHeldRecords();
    // At the end: the save dialog for rows not saved; false when none was
    // shown.
    bool OfferRowsAtEnd();
    // The prepared save dialog, shown; a clear frees the field and its
    // table. Returns the dialog's result.
    int ExecSaveDialog();
    // After a record's line inputs: the window is the user's for the trigger
    // period (at least LineInputRestMs) before the next record asks again,
    // so that stop and pause can be clicked between two records. Ends early
    // when either is.
    void RestAfterLineInputs();
    bool StopOrPauseRequested() const;
    // The text (and value) of a table column for a record.
    std::string ColumnText(size_t column, const uint8_t* const* record, double* value) const;
    // The record's text items joined by ';', one group per text-item channel.
    std::string ItemText(const uint8_t* const* record) const;
    void Pause();
    // The table between recording passes and after the end: the user's.
    static void OpenTable(CMessfeldTable& table);
    void StartEmptyTable();
    void End();
    // A failed read of the structure: the status table and the memo.
    void Failed(int error);
    void ClearConverters();

    CMonitorPart& part_;
    int period_ = -1;
    uint32_t serial_ = 0;
    std::vector<uint8_t> kinds_ = std::vector<uint8_t>(MaxChannels + 1, 0);
    int channelCount_ = 0;
    int recordWidth_ = 0;
    int timeChannel_ = -1;
    int curveChannel_ = -1;
    std::vector<int> itemChannels_;
    std::string textTemplate_;
    TStringList curveNames_;
    TStringList curveTexts_;
    std::vector<int32_t> divisors_;
    struct Column {
        int quantity;
        std::unique_ptr<MG2AnsiString_Converter> converter;
    };
    std::vector<Column> columns_;
    std::vector<std::unique_ptr<MG2AnsiString_Converter>> itemConverters_;
    int request_ = 0x40;
    // The records of the last answer taken, and the count of those the
    // device held behind them: a request that acknowledges them may not
    // have been heard, and the device then gives them again.
    std::vector<std::vector<uint8_t>> lastRecords_;
    long lastBehind_ = 0;
    // The write position is a row, not a count: each row of the working
    // matrix knows the line of the field's layer it shows (what undo all
    // returns to; -1 for a row the user inserted), and the next record goes
    // into the first row from the layer's line next_ on. Deleting, inserting
    // and restoring rows move these lines with their rows.
    std::vector<int> lines_;
    int next_ = 0;
    int firstCurve_ = -1;
    bool structureChanged_ = true;
    // Rows came in since the last save dialog (it shows once per pause).
    bool unsaved_ = false;
    // Rows of the table that no dialog saved or cleared: the end offers them.
    bool rowsNotSaved_ = false;
    int afterStructure_ = 1;
    // Records of a full table, kept for the next rows, and the channel kinds
    // they were read with.
    std::vector<std::vector<uint8_t>> pending_;
    std::vector<uint8_t> pendingKinds_;
    // The table filled up and no record came into it since: all its rows
    // are the full table's (a save empties it for the next rows).
    bool tableFull_ = false;
    uint64_t lastWaitEnd_ = 0;
};
