#pragma once
// Measurement fields: one measuring job's readings with the circumstances of
// the measurement (header), kept in one or more layers of values.
//
// `Values` is a working copy of the current layer's matrix: every writer
// changes `Values` and commits it with SelectLayer(CurrentLayerIndex);
// SelectLayer(-1) throws the changes away; WriteToText commits first.
#include "data/FarbProfil.h"
#include "modules/OwningVector.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A cell (or header real) without a value, shown "?/?".
constexpr double MF_NO_VALUE = 2147483649.0;
// The second no-value marker of a cell, shown "?/!".
constexpr double MF_MARKED_NO_VALUE = 2147483650.0;
// A ruler position, dimension or integer setting that is not set.
constexpr int MF_UNDEF_INT = -2147483647;
// The farthest from 0 a ruler position lies: whole millimetres in an int,
// the marker of an undefined position and its mirror left out.
constexpr int MF_RULER_LIMIT = 2147483646;
// A position in millimetres as a ruler holds it, rounded to the nearest whole
// millimetre; false (position unchanged) beyond MF_RULER_LIMIT, for NaN and
// for the infinities.
bool RulerPosition(double millimetres, int& position);

// A cell holds a value when it is neither marker; every computation skips both.
inline bool IsDefinedValue(double v)
{
    return v != MF_NO_VALUE && v != MF_MARKED_NO_VALUE;
}

// A computed cell as a layer keeps it: a value beyond the largest real (an
// infinity, or NaN, which two of them give) is no value, and leftRange counts
// it, so that the user can be told how many cells left the range.
inline double KeptInRange(double v, std::size_t& leftRange)
{
    if (std::isfinite(v))
        return v;
    ++leftRange;
    return MF_NO_VALUE;
}

// What the user is told once after a computation in which cells left the
// range: their number, and that they hold no value.
std::string LeftRangeText(std::size_t cells);

// Field types.
enum MessfeldType {
    MF_TYPE_UNFORMATTED = -1,
    MF_TYPE_2D = 0,          // 2D single-layer field
    MF_TYPE_3D_POINTS = 1,   // points times depth steps
    MF_TYPE_2D_LAYERS = 2,   // 2D multi-layer field
    MF_TYPE_TIME_VECTOR = 3, // time-related vector of measurands
    MF_TYPE_3D_LAYERED = 4,  // one layer per depth step
};

// Quantity ids the data model itself interprets.
constexpr int QUANTITY_MEASURAND_SET = 9;  // a type-3 layer
constexpr int QUANTITY_TIME_STAMP = 10;
constexpr int QUANTITY_MILLIMETRE = 14;
constexpr int QUANTITY_INFO_TEXT = 25;     // last list row holds column texts

using CDoubleVector = std::vector<double>;
// Outer index: column (point, time point); inner index: row (depth step, list row).
using CDoubleVectorVector = std::vector<CDoubleVector>;
using CAnsiStringVector = std::vector<std::string>;
// target becomes a copy of source, column by column, the window answering in
// between (PulseMessages): a column without room enough lets go of its old
// cells first and takes fresh room, in large pages when it is big.
void CopyValueColumns(const CDoubleVectorVector& source, CDoubleVectorVector& target);

class CMessfeld;

class CMeasuringCondition {
public:
    CMeasuringCondition(int id = 0, double value = MF_NO_VALUE, std::string text = {}, std::string text2 = {})
        : Id(id), Value(value), Text(std::move(text)), Text2(std::move(text2))
    {
    }
    int Id;
    double Value;
    std::string Text;
    std::string Text2;
};
using CMeasuringConditionVector = OwningVector<CMeasuringCondition>;

class CLayer {
public:
    // The default layer: no cells, default profile, Time = now.
    CLayer();
    // A layer shaped for field: every cell MF_NO_VALUE, a copy of profile
    // (the default profile when null), the quantity's catalogue texts in
    // language (0 and 2 German, 1 English).
    CLayer(const CMessfeld* field, const CFarbProfil* profile, int quantity, int language, int derivedFrom);
    ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Statistics of the defined cells; returns their number. mean and stdDev
    // may be null; median, classCounts, groupCounts, minimum and maximum must
    // be given. The median is computed only when *median is not 0 on entry.
    // classCounts gets one count per profile entry; groupCounts 2K entries of
    // which the first K hold the shares of the 2x2 cell groups per class.
    int ComputeStatistics(double* mean, double* median, std::vector<double>* classCounts,
                          std::vector<double>* groupCounts, double* stdDev, double* minimum, double* maximum);

    // The figures ComputeStatistics gives, counted without changing the
    // layer, so that a large layer may be counted on a thread of its own
    // while nothing changes it; KeepFigures then keeps on the layer's own
    // thread what the layer keeps of a counting (ComputeStatistics is both).
    struct Figures {
        int Count = 0;
        double Mean = 0;
        double Median = 0;
        double StdDev = -1;
        double Minimum = MF_NO_VALUE;
        double Maximum = MF_NO_VALUE;
        std::vector<double> ClassCounts;
        std::vector<double> GroupCounts;
        size_t MedianTaken = 0;
    };
    Figures CountFigures(bool withMedian) const;
    void KeepFigures(const Figures& figures);

    // Text form inside a field block; each adds its lines to lineCount.
    // A drain given takes what out holds (and empties it) whenever it has
    // grown big, also within a line.
    std::string WriteToText(int& lineCount) const;
    std::string ValuesToText(int& lineCount) const;
    // columns and rows (when given) limit the text to the first ones.
    void AppendValuesText(std::string& out, int& lineCount,
                          const std::function<void(std::string&)>* drain = nullptr,
                          std::size_t columns = SIZE_MAX, std::size_t rows = SIZE_MAX) const;

    void ClearConditions();

    // The defined cells' values in ascending order, as the last
    // ComputeStatistics leaves them: without the lower half that a median
    // takes (Values unchanged since). Sorted when asked for, so that the
    // statistics of a large layer cost no sort of every value.
    std::vector<double> SortedValues() const;

    CDoubleVectorVector Values;
    CFarbProfil ColorProfile;
    int Quantity = 0;
    std::string QuantityName;
    std::string QuantityUnit;
    std::string QuantityDescription;
    uint32_t SensorHeadId = 0; // serial number of the sensor head, unsigned 32-bit
    int Reserved = 0;
    unsigned Material = 0;
    TDateTime Time = 0;
    unsigned DerivedFrom = 0;
    CMeasuringConditionVector Conditions;
    CAnsiStringVector TextItems;
    CAnsiStringVector PairKeys;
    CAnsiStringVector PairValues;
    TStringList ColumnTexts;
    bool NoValue = true;
    // Pieces of the date and time rows of a list that did not read as a
    // date or time, by column and row: their cells hold no value, and the
    // writer puts the pieces back as they were while the layer still has
    // the columns it was read with.
    std::map<std::pair<size_t, size_t>, std::string> UnreadDatePieces;
    size_t UnreadDateColumns = 0;

private:
    // The values below the median that the last ComputeStatistics took from
    // the front of the sorted values.
    size_t medianTaken_ = 0;
};
using CLayerVector = OwningVector<CLayer>;

// A sensor head id as a field file holds it: unsigned decimal from 0 to
// 4294967295; files written with a signed id hold the ids from 2^31 on as
// negative numbers, which read as the same 32 bits. Anything else raises
// EConvertError.
uint32_t SensorHeadIdFromText(const std::string& text);

class CMessfeld {
public:
    CMessfeld();
    ~CMessfeld();
    CMessfeld(const CMessfeld&) = delete;
    CMessfeld& operator=(const CMessfeld&) = delete;

    // Formats the field afresh: type, columns, rows (type 1: depth steps),
    // layerCount layers of MF_NO_VALUE cells with copies of profile; layer 0
    // becomes current. Always true.
    bool Init(int type, int columns, int rows, int layerCount, const CFarbProfil* profile, bool lastRowIsText);
    // Stores Values into the current layer, then makes layer index current
    // and loads it. An index equal to CurrentLayerIndex or beyond the layers
    // only stores; -1 only reloads (discarding changes); below -1 nothing.
    void SelectLayer(int index);
    // Spreads XRuler from 0 to width and YRuler from height down to 0.
    void SetDimensions(int width, int height, int xOffset, int yOffset);

    // Field block text (see MessfeldText.cpp). WriteToText stores the working
    // matrix first and sets lineCount to the block's number of lines; with
    // shownLayerOnly the block holds the current layer alone.
    std::string WriteToText(int& lineCount, bool shownLayerOnly = false);
    // The block's head alone (header, extent and rulers), the lines before
    // the first layer's values.
    std::string HeadToText(int& lineCount);
    void AppendText(std::string& out, int& lineCount);
    // About the length of the block text, from a sample of the values
    // formatted as they are written; a little more rather than less.
    std::size_t TextSizeEstimate(bool shownLayerOnly = false) const;
    // The same text as AppendText, handed to drain in pieces (each taken
    // whole and emptied by it), so that the text of a big field is never
    // held at once.
    void StreamText(const std::function<void(std::string&)>& drain);
    // A copy of this field through its own block text, read as a project
    // file of the given version reads it, with its first layer current; with
    // shownLayerOnly the copy holds the current layer alone. The text is read
    // where it lies, line by line, and let go before the copy takes up its
    // first layer. Throws as ReadFromText for a text it cannot read.
    std::unique_ptr<CMessfeld> CopyThroughText(int version, bool shownLayerOnly = false);
    // Reads lines first .. last into this field. Throws (EConvertError,
    // ERangeError, Exception) for a block it cannot read.
    bool ReadFromText(const TStringList& lines, int first, int last, int version);
    // The same without taking the first layer into the working matrix yet: a
    // reader of a big file lets go of its lines first and then calls
    // SelectLayer(0), so the lines and both copies of a table are never held
    // at once.
    bool ReadFromTextKeepingLayers(const TLineViews& lines, int first, int last, int version);
    // Whether the header line carries the tagged origin corner (Flags) and
    // memo: from version 322 on, and in any field that holds either, so that
    // a field of an older format keeps them (readers take the tags whatever
    // the version; older readers skip them).
    bool WritesTaggedHeader() const;

    // A field that is only kept in reserve (an import's results once they are
    // written) lets go of its working matrix after committing it to the
    // current layer; TakeUpWorkingMatrix loads it again from that layer.
    // While it is let go, commits leave the layer as it is.
    void ReleaseWorkingMatrix();
    void TakeUpWorkingMatrix();
    // Makes layer index current for a field kept in reserve from the start
    // (an import's result, written before anything shows it): as SelectLayer
    // and ReleaseWorkingMatrix together, without ever copying the layer.
    void SelectLayerInReserve(int index);
    // A field in reserve whose values live on elsewhere now (an import's
    // result once the file it was written to is read back) lets go of its
    // layers' tables as well; taken up again, it holds no values.
    void ReleaseValues();

    // Figures and editing operations on the working matrix.
    double GetMinValue() const;
    double GetMaxValue() const;
    int CountValuesInColumn(int column) const;
    int CountValues() const;
    void CopySignature(const CMessfeld* source);
    void DeleteColumn(int index);
    bool DeleteLayer(int index);
    void DeleteRow(int index);
    void InsertColumn(int index);
    void InsertRow(int index);
    void TransposeValues();
    // True when layers, rulers and dimensions agree; errorCode 0 or 10020 ..
    // 10043. Also sets Columns, Rows and Steps from the layers.
    bool CheckConsistency(unsigned& errorCode);

    int Version = 0;
    CDoubleVectorVector Values;
    TStringList ColumnTexts;
    int Columns = 0;
    int Rows = 0;
    int Width = 0;
    int Height = 0;
    int XOffset = 0;
    int YOffset = 0;
    std::vector<int> XRuler;
    std::vector<int> YRuler;
    std::vector<int> ZRuler;
    // Reading gave a plane field's ruler of one position a second, unset
    // one, so that the field has two positions on that axis (one of x, one
    // of y). Nothing was measured there: writing leaves that position out
    // again while it is still unset and holds no value in any layer.
    bool PaddedColumn = false;
    bool PaddedRow = false;
    int Depth = 0;
    int Steps = 0;
    int ZOffset = 0;
    bool Consistent = false;
    unsigned ConsistencyError = 0;
    bool Modified = false;
    int Type = 0;
    std::string Name;
    // The name and the print of the block under which the field's project
    // file held it when the field was last read from it or written to it;
    // an empty name for a field that file never held (see CQelDatei).
    // The print is of the block as this program writes the field (whatever
    // form the file's writer gave it), so that a print of the field now tells
    // whether it changed.
    std::string StoredName;
    std::uint64_t StoredPrint = 0;
    std::string Material;
    uint32_t SensorHeadId = 0; // serial number of the sensor head, unsigned 32-bit
    double RoomTemperature = MF_NO_VALUE;
    double AirHumidity = MF_NO_VALUE;
    std::string Location;
    TDateTime Date = 0;
    std::string Company;
    std::string Editor;
    std::string Memo;
    CFarbProfil ColorProfile;
    double DryDensity = MF_NO_VALUE;
    double EquilibriumWaterContent = MF_NO_VALUE;
    double SaturationWaterContent = MF_NO_VALUE;
    double SurfaceTemperature = MF_NO_VALUE;
    int CurrentLayerIndex = -1;
    CLayer* CurrentLayer = nullptr;
    CLayerVector Layers;
    TStringList RowNames;
    TStringList RowUnits;
    std::vector<int> RowQuantities;
    unsigned Flags = 0;
    int XUnit = 0;
    int YUnit = 0;
    int ZUnit = 0;

    // The block a project file held for this field, kept where the field
    // written afresh reads differently (a ruler of one position that reading
    // padded, a quantity text filled in from the catalogue, numbers written
    // under another locale). While the field writes exactly what it wrote
    // right after reading (the size and hash of that text), nobody changed
    // it, and the project file writes the block back as it was read.
    struct BlockAsRead {
        // The lines, each with its CR LF: a view into Store, which may be
        // the whole text of the file as read (shared by the blocks of many
        // fields) or a copy of this block alone.
        std::shared_ptr<const std::string> Store;
        std::string_view Text;
        int Lines = 0;
        std::size_t WrittenSize = 0;
        std::uint64_t WrittenPrint = 0; // BytePrint of the text written
    };
    std::unique_ptr<BlockAsRead> ReadBlock;

private:
    bool workingMatrixReleased_ = false;
    void DeleteLayers();
    bool LastRowIsText() const { return !RowQuantities.empty() && RowQuantities.back() == QUANTITY_INFO_TEXT; }
    void StoreWorkingMatrix();
    void LoadLayer(int index);
    void AppendTextDraining(std::string& out, int& lineCount, const std::function<void(std::string&)>* drain,
                            bool shownLayerOnly = false,
                            bool withLayers = true);
};
