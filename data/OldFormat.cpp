// The old project format 250, read only: a text part of simple fields and
// an optional binary part of field records. Every count, length and line end
// is checked against the data: a short or damaged file costs the fields it
// cannot give, never a read past the data.
#include "data/QelDatei.h"
#include "data/FieldTextRules.h"
#include "data/ReadFailure.h"

#include "modules/BasisDefs.h"
#include "platform/Errors.h"
#include "platform/FileIO.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Old files write reals with '.'.
double OldReal(std::string text)
{
    // StrToFloat expects the separator of the current locale: where that is ',', "21.5" has to
    // become "21,5" before it converts.
    std::replace(text.begin(), text.end(), '.', DecimalSeparator());
    return StrToFloat(text);
}

// One text line becomes one column: "1.5 2.25 3" gives three rows. Columns may differ in length
// until Shape evens them out.
CDoubleVector OldValues(const std::string& line)
{
    std::vector<std::string_view> pieces;
    SplitPieces(line, ' ', pieces);
    CDoubleVector column;
    column.reserve(pieces.size());
    for (std::string_view piece : pieces)
        column.push_back(OldReal(std::string(piece)));
    return column;
}

std::string LoadBytes(const std::string& fileName)
{
    std::string data;
    // errno is read straight after the failed call, before another library call can overwrite it.
    if (!ReadWholeFile(fileName, data))
        throw EUserReason(FileFailureText(errno));
    return data;
}

bool NextLine(const std::string& data, std::size_t& position, std::string& line)
{
    return ReadLine(line, data.data(), data.size(), position);
}

// The throwing counterpart of NextLine: the field reader cannot go on without the line, whereas
// the index scan takes a missing line as the end of what it can list.
std::string NeedLine(const std::string& data, std::size_t& position)
{
    std::string line;
    if (!NextLine(data, position, line))
        throw ERangeError("the file ends inside a field record");
    return line;
}

// Moves position only when all the bytes are there; on false it stays where it was.
bool Skip(const std::string& data, std::size_t& position, long long bytes)
{
    // The sign is tested before the cast, since a negative count would turn into a huge size_t.
    // Callers multiply in long long for the same reason: 40 * 100000000 is 4000000000, too large
    // for an int.
    if (bytes < 0 || !BufferHolds(data.size(), position, static_cast<std::size_t>(bytes)))
        return false;
    position += static_cast<std::size_t>(bytes);
    return true;
}

std::int32_t NeedInt32(const std::string& data, std::size_t& position)
{
    if (!BufferHolds(data.size(), position, 4))
        throw ERangeError("the file ends inside a field record");
    const std::int32_t v = GetLEInt32(data.data(), data.size(), position);
    position += 4;
    return v;
}

// Columns of equal length (MF_NO_VALUE fills the shorter ones), the counts
// and rulers of unset positions, one layer holding the values.
void Shape(CMessfeld* field)
{
    size_t rows = 0;
    for (const CDoubleVector& column : field->Values)
        rows = std::max(rows, column.size());
    // Columns of 3 and 2 values become a matrix of 2 columns and 3 rows, its last cell
    // MF_NO_VALUE.
    for (CDoubleVector& column : field->Values)
        column.resize(rows, MF_NO_VALUE);
    field->Columns = static_cast<int>(field->Values.size());
    field->Rows = static_cast<int>(rows);
    field->XRuler.assign(field->Values.size(), MF_UNDEF_INT);
    field->YRuler.assign(rows, MF_UNDEF_INT);
}

// Expects a field without layers: the new one goes to the back of the list, and index 0 matches it
// only if the list was empty. Layers owns the layer, CurrentLayer merely points to it. Call it
// before filling Values, which it clears.
void StartSingleLayer(CMessfeld* field)
{
    auto* layer = field->Layers.push_back(std::make_unique<CLayer>());
    field->CurrentLayer = layer;
    field->CurrentLayerIndex = 0;
    field->Type = MF_TYPE_2D;
    field->Values.clear();
}

void NotMeasuredExtras(CMessfeld* field)
{
    field->DryDensity = field->EquilibriumWaterContent = field->SaturationWaterContent = field->SurfaceTemperature =
        MF_NO_VALUE;
}

} // namespace

// Lists where each field begins, without reading its values. The result tells what starts holds:
// byte offsets into the file if true, zero-based line indexes if false. Binary records, where
// present, replace the text fields entirely.
bool CQelDatei::ReadOldIndex(const std::string& fileName, int& count, std::vector<std::size_t>& starts)
{
    const std::string data = LoadBytes(fileName);
    std::size_t position = 0;
    std::string line;
    NextLine(data, position, line);
    TStringList pieces;
    SplitString(line, ' ', pieces);
    const int textFields = pieces.Count() > 0 ? StrToIntDef(pieces[0], 0) : 0;
    std::size_t lineNumber = 1;

    starts.clear();
    bool complete = true;
    for (int f = 0; f < textFields && complete; ++f) {
        const std::size_t start = lineNumber;
        if (!NextLine(data, position, line)) {
            complete = false;
            break;
        }
        ++lineNumber;
        SplitString(line, ' ', pieces);
        const int m = StrToInt(pieces[2]);
        // Entered once the header is read, before its lines are counted off, so a field cut short
        // is still listed. In a shortened text part starts can therefore hold fewer entries than
        // count.
        starts.push_back(start);
        for (long long k = 0; k < 2LL * std::max(m, 0); ++k) {
            if (!NextLine(data, position, line)) {
                complete = false;
                break;
            }
            ++lineNumber;
        }
    }

    // The binary count follows the text part (a file that ends there reads 0).
    const std::int32_t records = complete ? GetLEInt32(data.data(), data.size(), position) : 0;
    position += 4;
    if (records >= 1) {
        BinaryValues = true;
        // The line indexes gathered so far must go: from here on the entries are byte offsets.
        starts.clear();
        count = 0;
        for (std::int32_t r = 0; r < records; ++r) {
            ++count;
            // Records carry no total length, so the next one can be found only by walking through
            // this one; after a break nothing further can be located.
            if (!SkipOldBinaryField(data, position, starts))
                break;
        }
    } else {
        BinaryValues = false;
        count = textFields;
    }
    return BinaryValues;
}

// Must step over the same layout that ReadOldBinaryField reads: 4 bytes, a name line, 24 bytes,
// the column count, the columns. The groups and the last 4 bytes matter only here, to reach the
// next record.
bool CQelDatei::SkipOldBinaryField(const std::string& data, std::size_t& position, std::vector<std::size_t>& starts)
{
    // Noted before any check, so starts and count stay equal even for a damaged last record. If
    // only its groups are cut, its values can still be read.
    starts.push_back(position);
    std::string line;
    if (!Skip(data, position, 4) || !NextLine(data, position, line) || !Skip(data, position, 24)
        || !BufferHolds(data.size(), position, 4))
        return false;
    const std::int32_t columns = GetLEInt32(data.data(), data.size(), position);
    position += 4;
    for (std::int32_t c = 0; c < columns; ++c) {
        // These 32 bytes are the 4 byte kind and the 28 bytes that ReadOldBinaryField takes
        // separately.
        if (!Skip(data, position, 32) || !NextLine(data, position, line))
            return false;
        int k;
        // A negative k ends the scan too, because Skip refuses negative lengths.
        if (!TryStrToInt(line, k) || !NextLine(data, position, line) || !Skip(data, position, 40LL * k))
            return false;
    }
    if (!BufferHolds(data.size(), position, 4))
        return false;
    const std::int32_t groups = GetLEInt32(data.data(), data.size(), position);
    position += 4;
    for (std::int32_t g = 0; g < groups; ++g) {
        if (!BufferHolds(data.size(), position, 4))
            return false;
        const std::int32_t entries = GetLEInt32(data.data(), data.size(), position);
        position += 4;
        if (!Skip(data, position, 12LL * entries))
            return false;
    }
    return Skip(data, position, 4);
}

bool CQelDatei::ReadOldField(CMessfeld* field, const TStringList& lines, int first)
{
    TStringList head;
    SplitString(lines[first], ' ', head);
    field->Name = head[0];
    field->Material = head[1];
    const int m = StrToInt(head[2]);
    field->SensorHeadId = SensorHeadIdFromText(head[3]);
    field->RoomTemperature = OldReal(head[5]);
    field->AirHumidity = MF_NO_VALUE;
    StartSingleLayer(field);
    for (int r = 1; r <= m; ++r)
        field->Values.push_back(OldValues(lines[first + 2 * r]));
    Shape(field);
    field->Consistent = false;
    NotMeasuredExtras(field);
    field->SelectLayer(0);
    // The field is marked 300 although it came from a 250 file; the binary reader does the same.
    field->Version = 300;
    return true;
}

// offset is a byte offset as ReadOldIndex lists it for binary records. Missing data throws here,
// and the field may by then be partly filled.
bool CQelDatei::ReadOldBinaryField(CMessfeld* field, const std::string& fileName, std::size_t offset)
{
    field->Material.clear();
    field->SensorHeadId = 0;
    field->Type = MF_TYPE_2D;
    field->RoomTemperature = field->AirHumidity = MF_NO_VALUE;

    const std::string data = LoadBytes(fileName);
    std::size_t position = offset;
    if (!Skip(data, position, 4))
        throw ERangeError("the file ends inside a field record");
    field->Name = NeedLine(data, position);
    if (!BufferHolds(data.size(), position, 24))
        throw ERangeError("the file ends inside a field record");
    double r[6];
    for (double& v : r) {
        v = GetLEFloat(data.data(), data.size(), position);
        position += 4;
    }
    // The extents are differences of the stored floats: r[0] = 10 and r[3] = 250.5 give a width of
    // 240.5. r[2] and r[5] are read only to move past them.
    const double width = r[3] - r[0];
    const double height = r[4] - r[1];

    StartSingleLayer(field);
    bool transposed = false;
    const std::int32_t columns = NeedInt32(data, position);
    for (std::int32_t c = 0; c < columns; ++c) {
        const std::int32_t kind = NeedInt32(data, position);
        // The first column's kind decides for the whole record; later kinds are read but have no
        // effect.
        if (c == 0 && kind == 2)
            transposed = true;
        if (!Skip(data, position, 28))
            throw ERangeError("the file ends inside a field record");
        // k only measures the 40 byte blocks behind the values. The column's length comes from the
        // values line itself.
        const int k = StrToInt(NeedLine(data, position));
        field->Values.push_back(OldValues(NeedLine(data, position)));
        if (!Skip(data, position, 40LL * k))
            throw ERangeError("the file ends inside a field record");
    }

    // The record may hold the field's rows as its columns: turn the matrix
    // first, so that the rulers are spread over the field's own columns and rows.
    if (transposed) {
        // Evens out the columns before the turn; the Shape call after it then sets Columns, Rows
        // and the ruler lengths for the turned matrix.
        Shape(field);
        field->TransposeValues();
    }
    Shape(field);
    int wholeWidth = 0, wholeHeight = 0;
    if (!TruncFits(width, wholeWidth) || !TruncFits(height, wholeHeight))
        throw EConvertError("field dimensions out of range");
    field->SetDimensions(wholeWidth, wholeHeight, 0, 0);
    field->Consistent = true;
    NotMeasuredExtras(field);
    // The scale spans the field's smallest to largest value, so it has to wait until all columns
    // are in.
    field->ColorProfile.AutoScale(field->GetMinValue(), field->GetMaxValue(), 0x00FFFF, 0xFF0000);
    field->SelectLayer(0);
    field->Version = 300;
    return true;
}
