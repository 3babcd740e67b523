// The field block: the text of one measurement field with its layers inside a
// project file, and its reader.
#include "data/DataServices.h"
#include "data/FieldTextRules.h"
#include "data/Messfeld.h"

#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/Memory.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/SharedWork.h"
#include "platform/StoredDate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

// ---------------------------------------------------------------- text rules

namespace {

std::string Cleaned(std::string_view text, const char* lineBreak)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += lineBreak;
        } else if (c == '|') {
            out += '\xA6';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string PieceText(std::string_view text)
{
    return Cleaned(text, " ");
}

std::string MemoText(std::string_view text)
{
    return Cleaned(text, "[NL]");
}

void SplitPieces(std::string_view line, char separator, std::vector<std::string_view>& pieces)
{
    pieces.clear();
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == separator) {
            pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < line.size())
        pieces.push_back(line.substr(start));
}

void SplitPieces(std::string_view line, char separator, TStringList& pieces)
{
    std::vector<std::string_view> views;
    SplitPieces(line, separator, views);
    pieces.Clear();
    for (std::string_view v : views)
        pieces.Add(std::string(v));
}

// ------------------------------------------------------------------- writing

namespace {

void AppendReal(std::string& out, double v)
{
    out += FloatToStr(v);
}

// Whether the text the writer puts for v reads back as a number: every
// finite value's does, not NaN's nor the infinities'. A piece that does not
// read costs a header its whole field, so such values are never written.
bool ReadsBack(double v)
{
    return std::isfinite(v);
}

// Dates of the years 1 to 9999 are written as date and time; any other value
// of those rows has no date, and a number there would not be found as a
// values line: it is written as no value.
bool IsCalendarDate(double v)
{
    return v >= -693593.0 && v < 2958466.0;
}

// v, or the stand-in its reader takes for "none" when v would not read back.
double Readable(double v, double none)
{
    return ReadsBack(v) ? v : none;
}

void AppendInt(std::string& out, long long v)
{
    out += IntToStr(v);
}

// Pieces of a '|'-separated line, the separator between them.
class BarLine {
public:
    explicit BarLine(std::string& out) : out_(out) {}
    BarLine& Text(std::string_view text)
    {
        Separate();
        out_ += PieceText(text);
        return *this;
    }
    BarLine& Int(long long value)
    {
        Separate();
        AppendInt(out_, value);
        return *this;
    }
    BarLine& Real(double value)
    {
        Separate();
        AppendReal(out_, value);
        return *this;
    }

private:
    void Separate()
    {
        if (!first_)
            out_ += '|';
        first_ = false;
    }
    std::string& out_;
    bool first_ = true;
};

void EndLine(std::string& out, int& lineCount)
{
    out += "\r\n";
    ++lineCount;
}

// Text handed to a drain in pieces of about this size: a line of a big
// field (a column of its values, a ruler of its rows) runs to megabytes.
constexpr std::size_t DrainSize = std::size_t(1) << 20;
using Drain = const std::function<void(std::string&)>*;

void DrainWhenFull(std::string& out, Drain drain)
{
    if (drain && out.size() >= DrainSize)
        (*drain)(out);
}

void AppendRuler(std::string& out, const std::vector<int>& ruler, long long offset = 0, size_t count = SIZE_MAX,
                 Drain drain = nullptr)
{
    for (size_t i = 0; i < ruler.size() && i < count; ++i) {
        AppendInt(out, ruler[i] - offset);
        out += ' ';
        if ((i & 1023) == 1023)
            DrainWhenFull(out, drain);
    }
}

// Whether the position reading added to a plane ruler of one (padded) is
// still as it was added: the last of two, unset, without a value in any
// layer (a column when column is set, else a row).
bool PaddingUntouched(bool padded, const std::vector<int>& ruler, const CLayerVector& layers, bool column)
{
    if (!padded || ruler.size() != 2 || ruler.back() != MF_UNDEF_INT)
        return false;
    for (const CLayer* layer : layers) {
        if (column) {
            if (layer->Values.size() != 2)
                return false;
            for (double v : layer->Values.back())
                if (v != MF_NO_VALUE)
                    return false;
        } else {
            for (const CDoubleVector& cells : layer->Values)
                if (cells.size() != 2 || cells.back() != MF_NO_VALUE)
                    return false;
        }
    }
    return true;
}

void AppendJoined(std::string& out, const TStringList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0)
            out += '|';
        out += PieceText(list[i]);
    }
}

// The text of cells that are plain values (no date or time row), each
// followed by a blank: a marked cell 's', one without a value (or with one
// that would not read back) 'd', any other its number. Composed in a block
// of its own that goes into the text whenever it is nearly full: millions of
// short appends would cost more than the numbers.
void AppendPlainCells(std::string& out, std::span<const double> cells, char separator)
{
    char block[8192];
    char* at = block;
    char* const full = block + sizeof block - FloatCharsMax - 1;
    for (const double v : cells) {
        if (at > full) {
            out.append(block, at);
            at = block;
        }
        if (v == MF_MARKED_NO_VALUE)
            *at++ = 's';
        else if (v == MF_NO_VALUE || !ReadsBack(v))
            *at++ = 'd';
        else
            at = FloatToChars(at, v, separator);
        *at++ = ' ';
    }
    out.append(block, at);
}

// A run of columns of plain values whose text is composed by several
// threads at once, each a share of their cells (formatting numbers is most
// of what writing a big field costs), and then put into the text in order.
class PlainColumnsText {
public:
    // Cells a share holds at least, and a run of columns at most: a run's
    // text is held whole until it goes into the field's text.
    static constexpr std::size_t kShareCells = std::size_t(1) << 15;
    static constexpr std::size_t kRunCells = std::size_t(1) << 18;

    // Threads a run is composed by (1: by the calling thread alone).
    static std::size_t Threads() { return WorkThreads(); }

    // Composes the texts of columns [first, last) of values: of each its
    // cells from row skip to row rows.
    void Compose(const std::vector<CDoubleVector>& values, std::size_t first, std::size_t last, std::size_t rows,
                 std::size_t skip, char separator)
    {
        shares_.clear();
        at_ = 0;
        values_ = &values;
        rows_ = rows;
        skip_ = skip;
        separator_ = separator;
        std::size_t total = 0;
        for (std::size_t c = first; c < last; ++c)
            total += Cells(c).size();
        // A run without two shares' worth of cells is written straight into
        // the text as it is put, by the calling thread.
        direct_ = Threads() < 2 || total < 2 * kShareCells;
        if (direct_)
            return;
        for (std::size_t c = first; c < last; ++c) {
            const std::span<const double> cells = Cells(c);
            const std::size_t parts = std::max<std::size_t>(1, cells.size() / kShareCells);
            for (std::size_t k = 0; k < parts; ++k) {
                const std::size_t from = cells.size() * k / parts, to = cells.size() * (k + 1) / parts;
                shares_.push_back({c, cells.subspan(from, to - from), {}});
            }
        }

        // Helpers only where there is a share's worth of cells for each.
        ShareWork(shares_.size(), std::min(Threads(), total / kShareCells), [this, separator](std::size_t k) {
            Share& share = shares_[k];
            share.Text.reserve(share.Cells.size() * 10);
            AppendPlainCells(share.Text, share.Cells, separator);
        });
    }

    // Puts column c's text into out, a drain taking it in pieces of about
    // its size (the first share of the next column follows c's last).
    void Put(std::size_t c, std::string& out, Drain drain)
    {
        if (direct_) {
            AppendPlainCells(out, Cells(c), separator_);
            DrainWhenFull(out, drain);
            return;
        }
        for (; at_ < shares_.size() && shares_[at_].Column == c; ++at_) {
            const std::string_view text(shares_[at_].Text);
            // In steps, so that a drain takes pieces of about its size.
            constexpr std::size_t step = std::size_t(1) << 16;
            for (std::size_t from = 0; from < text.size(); from += step) {
                out.append(text.substr(from, step));
                DrainWhenFull(out, drain);
            }
            std::string().swap(shares_[at_].Text);
        }
    }

private:
    // Column c's cells that are written as plain values.
    std::span<const double> Cells(std::size_t c) const
    {
        const CDoubleVector& column = (*values_)[c];
        const std::size_t end = std::min(column.size(), rows_), begin = std::min(skip_, end);
        return std::span<const double>(column).subspan(begin, end - begin);
    }

    struct Share {
        std::size_t Column;
        std::span<const double> Cells;
        std::string Text;
    };
    std::vector<Share> shares_;
    std::size_t at_ = 0;
    bool direct_ = true;
    const std::vector<CDoubleVector>* values_ = nullptr;
    std::size_t rows_ = 0, skip_ = 0;
    char separator_ = '.';
};

} // namespace

void CLayer::AppendValuesText(std::string& out, int& lineCount, const std::function<void(std::string&)>* drain,
                              std::size_t columns, std::size_t rows) const
{
    // A cell of the date or time row of a list, but for the -1 some writers
    // put there for "none".
    const bool measurandSet = Quantity == QUANTITY_MEASURAND_SET;
    auto dateRow = [measurandSet](size_t u, double v) { return measurandSet && u < 2 && v != -1.0; };
    const char separator = DecimalSeparator();
    // A date or time piece that did not read is written back as it was.
    const bool keepsUnread = measurandSet && !UnreadDatePieces.empty() && UnreadDateColumns == Values.size();
    auto UnreadPiece = [&](size_t c, size_t u, double v) -> const std::string* {
        if (!keepsUnread || u >= 2 || v != MF_NO_VALUE)
            return nullptr;
        const auto found = UnreadDatePieces.find({c, u});
        return found == UnreadDatePieces.end() ? nullptr : &found->second;
    };
    // A list's date and time rows are written here, cell by cell; the
    // other cells are plain values.
    const size_t headRows = measurandSet ? 2 : 0;
    auto writeHeadCell = [&](size_t c, size_t u, double v) {
        if (v == MF_MARKED_NO_VALUE) {
            out += 's';
        } else if (const std::string* unread = UnreadPiece(c, u, v)) {
            out += *unread;
        } else if (v == MF_NO_VALUE || !ReadsBack(v) || (dateRow(u, v) && !IsCalendarDate(v))) {
            out += 'd';
        } else if (dateRow(u, v)) {
            out += u == 0 ? StoredDateToStr(v) : StoredTimeToStr(v);
        } else {
            char number[FloatCharsMax + 1];
            out.append(number, FloatToChars(number, v, separator));
        }
        out += ' ';
    };
    const size_t columnCount = std::min(Values.size(), columns);
    PlainColumnsText run;
    for (size_t c = 0, runEnd = 0; c < columnCount; ++c) {
        PulseProgress(c, columnCount); // a big field takes a while: the window answers between columns
        if (c == runEnd) {
            size_t cells = 0;
            while (runEnd < columnCount && (runEnd == c || cells < PlainColumnsText::kRunCells)) {
                cells += std::min(Values[runEnd].size(), rows);
                ++runEnd;
            }
            run.Compose(Values, c, runEnd, rows, headRows, separator);
        }
        const CDoubleVector& column = Values[c];
        for (size_t u = 0; u < std::min({headRows, column.size(), rows}); ++u)
            writeHeadCell(c, u, column[u]);
        run.Put(c, out, drain);
        // A '|' would end the values lines for the reader: the text gets
        // the broken bar for it, as every text of a field block.
        if (static_cast<int>(c) < ColumnTexts.Count())
            out += PieceText(ColumnTexts[static_cast<int>(c)]);
        EndLine(out, lineCount);
    }
}

std::string CLayer::ValuesToText(int& lineCount) const
{
    std::string out;
    AppendValuesText(out, lineCount);
    return out;
}

namespace {

// Room for the lines after a layer's values, of a few kilobytes.
constexpr std::size_t LayerTailSize = 4096;

// The lines of a layer after its values: the colour profile, the quantity
// with its conditions and the text items.
void AppendLayerTail(const CLayer& layer, std::string& out, int& lineCount)
{
    out += layer.ColorProfile.ToText();
    EndLine(out, lineCount);

    BarLine(out)
        .Int(layer.Quantity)
        .Text(layer.QuantityName)
        .Text(layer.QuantityUnit)
        .Text(layer.QuantityDescription)
        .Int(layer.SensorHeadId)
        .Int(layer.Reserved)
        .Int(layer.Material)
        .Real(Readable(layer.Time, MF_NO_VALUE))
        .Int(layer.DerivedFrom);
    for (const CMeasuringCondition* condition : layer.Conditions) {
        out += "|3#6#";
        AppendInt(out, condition->Id);
        out += "|2#6#";
        AppendReal(out, Readable(condition->Value, MF_NO_VALUE));
        if (!condition->Text.empty()) {
            out += "|1#6#" + PieceText(condition->Text);
            if (!condition->Text2.empty())
                out += "|1#6#" + PieceText(condition->Text2);
        }
    }
    EndLine(out, lineCount);

    AppendInt(out, static_cast<long long>(layer.TextItems.size()));
    for (const std::string& item : layer.TextItems)
        out += "|" + PieceText(item);
    EndLine(out, lineCount);
    for (size_t k = 0; k < layer.TextItems.size(); ++k) {
        out += PieceText(k < layer.PairKeys.size() ? layer.PairKeys[k] : std::string());
        out += '|';
        out += PieceText(k < layer.PairValues.size() ? layer.PairValues[k] : std::string());
        EndLine(out, lineCount);
    }
}

// The length of the values' text of a layer, from about SampledCells of its
// cells (evenly spread) formatted as the writer formats them, each with its
// blank; a cell that is no number takes one character. A sample that came
// out short is made up for by a thirty-second more.
std::size_t ValuesTextSize(const std::vector<CDoubleVector>& values)
{
    constexpr std::size_t SampledCells = 4096;
    std::size_t cells = 0;
    for (const CDoubleVector& column : values)
        cells += column.size();
    const std::size_t lineEnds = values.size() * 2;
    if (cells == 0)
        return lineEnds;
    const std::size_t step = std::max<std::size_t>(1, cells / SampledCells);
    const char separator = DecimalSeparator();
    char digits[FloatCharsMax + 1];
    std::size_t sampled = 0, chars = 0;
    for (const CDoubleVector& column : values)
        for (std::size_t u = 0; u < column.size(); u += step, ++sampled) {
            const double v = column[u];
            const bool number = v != MF_NO_VALUE && v != MF_MARKED_NO_VALUE && ReadsBack(v);
            chars += 1 + (number ? static_cast<std::size_t>(FloatToChars(digits, v, separator) - digits) : 1);
        }
    const std::size_t size = cells * chars / sampled + lineEnds;
    return size + size / 32;
}

} // namespace

std::string CLayer::WriteToText(int& lineCount) const
{
    // Room for the text up front: a layer of millions of values would be
    // copied at every growth of its text.
    std::string out;
    out.reserve(ValuesTextSize(Values) + LayerTailSize);
    AppendValuesText(out, lineCount);
    AppendLayerTail(*this, out, lineCount);
    return out;
}

std::size_t CMessfeld::TextSizeEstimate(bool shownLayerOnly) const
{
    // Rulers at the longest a number of theirs takes with its blank, the
    // head lines at a few kilobytes.
    constexpr std::size_t RulerChars = 12;
    std::size_t size = (XRuler.size() + YRuler.size() + ZRuler.size()) * RulerChars + 4096;
    for (const CLayer* layer : Layers)
        if (!shownLayerOnly || layer == CurrentLayer)
            size += ValuesTextSize(layer == CurrentLayer ? Values : layer->Values) + LayerTailSize;
    return size;
}

std::string CMessfeld::WriteToText(int& lineCount, bool shownLayerOnly)
{
    // Room for the text up front, as for a layer's text: a field of
    // millions of values would be copied at every growth of its text.
    std::string out;
    out.reserve(TextSizeEstimate(shownLayerOnly));
    lineCount = 0;
    AppendTextDraining(out, lineCount, nullptr, shownLayerOnly);
    return out;
}

std::string CMessfeld::HeadToText(int& lineCount)
{
    std::string out;
    lineCount = 0;
    AppendTextDraining(out, lineCount, nullptr, false, false);
    return out;
}

bool CMessfeld::WritesTaggedHeader() const
{
    return Version > 321 || Flags != 0 || !Memo.empty();
}

void CMessfeld::AppendText(std::string& out, int& lineCount)
{
    AppendTextDraining(out, lineCount, nullptr);
}

void CMessfeld::StreamText(const std::function<void(std::string&)>& drain)
{
    std::string piece;
    piece.reserve(DrainSize + (DrainSize >> 4));
    int lineCount = 0;
    AppendTextDraining(piece, lineCount, &drain);
    drain(piece);
}

void CMessfeld::AppendTextDraining(std::string& out, int& lineCount, const std::function<void(std::string&)>* drain,
                                   bool shownLayerOnly, bool withLayers)
{
    SelectLayer(CurrentLayerIndex);

    BarLine header(out);
    // A date that would not read becomes 0, the date of a new field; a header
    // real that would not read becomes "not measured".
    header.Text(Name).Text(Material).Int(Type).Int(SensorHeadId).Text(Location).Real(Readable(Date, 0))
        .Text(Company).Text(Editor);
    for (double v : {RoomTemperature, AirHumidity, SurfaceTemperature, DryDensity, EquilibriumWaterContent,
                     SaturationWaterContent})
        header.Real(Readable(v, MF_NO_VALUE));
    if (WritesTaggedHeader()) {
        out += "|3#6#";
        AppendInt(out, Flags);
        out += "|1#6#" + MemoText(Memo);
    }
    EndLine(out, lineCount);

    size_t columns = SIZE_MAX;
    size_t rows = SIZE_MAX;
    switch (Type) {
    case MF_TYPE_UNFORMATTED:
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS: {
        AppendInt(out, Width);
        out += ' ';
        AppendInt(out, Height);
        out += ' ';
        AppendInt(out, XOffset);
        out += ' ';
        AppendInt(out, YOffset);
        EndLine(out, lineCount);
        // Version 300 keeps the rulers relative to the offsets. A position
        // that reading added to a ruler of one is not written back.
        const bool relative = Version == 300;
        columns = PaddingUntouched(PaddedColumn, XRuler, Layers, true) ? 1 : SIZE_MAX;
        rows = PaddingUntouched(PaddedRow, YRuler, Layers, false) ? 1 : SIZE_MAX;
        AppendRuler(out, XRuler, relative ? XOffset : 0, columns, drain);
        EndLine(out, lineCount);
        AppendRuler(out, YRuler, relative ? YOffset : 0, rows, drain);
        EndLine(out, lineCount);
        break;
    }
    case MF_TYPE_3D_POINTS: {
        AppendRuler(out, ZRuler, 0, SIZE_MAX, drain);
        EndLine(out, lineCount);
        AppendRuler(out, XRuler, 0, SIZE_MAX, drain);
        EndLine(out, lineCount);
        const size_t nx = XRuler.size();
        for (size_t r = 0; r < YRuler.size(); ++r) {
            if (r == nx) {
                AppendInt(out, Width);
                out += ' ';
            } else if (r == nx + 1) {
                AppendInt(out, Height);
            } else {
                AppendInt(out, YRuler[r]);
                out += ' ';
            }
        }
        if (YRuler.size() == nx) {
            AppendInt(out, Width);
            out += ' ';
            AppendInt(out, Height);
        }
        EndLine(out, lineCount);
        break;
    }
    case MF_TYPE_TIME_VECTOR:
        AppendJoined(out, RowNames);
        EndLine(out, lineCount);
        AppendJoined(out, RowUnits);
        EndLine(out, lineCount);
        for (size_t i = 0; i < RowQuantities.size(); ++i) {
            if (i > 0)
                out += '|';
            AppendInt(out, RowQuantities[i]);
        }
        EndLine(out, lineCount);
        break;
    case MF_TYPE_3D_LAYERED:
        for (const int v : {XUnit, Width, XOffset}) {
            AppendInt(out, v);
            out += ' ';
        }
        AppendRuler(out, XRuler, 0, SIZE_MAX, drain);
        EndLine(out, lineCount);
        for (const int v : {YUnit, Height, YOffset}) {
            AppendInt(out, v);
            out += ' ';
        }
        AppendRuler(out, YRuler, 0, SIZE_MAX, drain);
        EndLine(out, lineCount);
        for (const int v : {ZUnit, Depth, ZOffset}) {
            AppendInt(out, v);
            out += ' ';
        }
        AppendRuler(out, ZRuler, 0, SIZE_MAX, drain);
        EndLine(out, lineCount);
        break;
    default:
        break;
    }

    if (!withLayers)
        return;
    // Each layer straight into the field's text, without a text of its own
    // (the working matrix was stored into its layer at the start).
    for (const CLayer* layer : Layers) {
        if (shownLayerOnly && layer != CurrentLayer)
            continue;
        layer->AppendValuesText(out, lineCount, drain, columns, rows);
        AppendLayerTail(*layer, out, lineCount);
    }
}

// ------------------------------------------------------------------- reading

namespace {

// Texts written at or below this count as "not measured".
constexpr double NotMeasuredLimit = -2147483000.0;

TStringList Split(std::string_view text, char separator)
{
    TStringList pieces;
    SplitPieces(text, separator, pieces);
    return pieces;
}

// The pieces of a blank-separated line, trimmed, in order: every blank ends
// a piece, two blanks in a row give an empty piece, a blank at the end none.
// Views into the line; each goes to take, which returns false to stop.
template <class Take>
void ForEachBlankPiece(std::string_view line, Take take)
{
    size_t b = 0, e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ')
        --e;
    size_t start = b;
    while (start < e) {
        const size_t blank = line.find(' ', start);
        const size_t end = blank < e ? blank : e;
        if (!take(line.substr(start, end - start)))
            return;
        start = end + 1;
    }
}

// The same pieces in a list.
void SplitBlanks(std::string_view line, std::vector<std::string_view>& pieces)
{
    pieces.clear();
    ForEachBlankPiece(line, [&pieces](std::string_view piece) {
        pieces.push_back(piece);
        return true;
    });
}

int NarrowToInt(long long v)
{
    if (v < -2147483648LL || v > 2147483647LL)
        throw EConvertError(IntToStr(v) + " is out of range");
    return static_cast<int>(v);
}

double HeaderReal(const std::string& piece)
{
    const double v = StrToFloatAnySep(piece);
    return v <= NotMeasuredLimit ? MF_NO_VALUE : v;
}

// The value of a tagged piece ("t#6#value"): everything after the second '#'
// (a '#' inside the value belongs to it). False when there is no value.
bool TagValue(const std::string& piece, std::string& value)
{
    const auto first = piece.find('#');
    if (first == std::string::npos)
        return false;
    const auto second = piece.find('#', first + 1);
    if (second == std::string::npos || second + 1 >= piece.size())
        return false;
    value = piece.substr(second + 1);
    return true;
}

// An unsigned member written as unsigned decimal; fallback when not a number.
unsigned UnsignedOr(const std::string& text, unsigned fallback)
{
    long long v;
    if (!TryStrToInt64(text, v) || v < -2147483648LL || v > 4294967295LL)
        return fallback;
    return static_cast<unsigned>(v);
}

// Integers of a blank-separated ruler or dimension line.
std::vector<int> IntegerPieces(std::string_view line)
{
    std::vector<std::string_view> pieces;
    SplitPieces(line, ' ', pieces);
    std::vector<int> out;
    out.reserve(pieces.size());
    for (std::string_view piece : pieces) {
        if ((out.size() & 65535) == 65535)
            PulseMessages(); // the ruler of a long field takes a while
        out.push_back(StrToInt(piece));
    }
    return out;
}

// A ruler line of a plane field: its values, plus a positive offset when the
// file keeps them relative to it (pass 0 otherwise). A ruler of one value
// gets a second, unset entry so that the field has two positions on that
// axis; returns whether that entry was added.
bool ReadPlaneRuler(std::string_view line, int offset, std::vector<int>& ruler, int& count)
{
    ruler = IntegerPieces(line);
    if (offset >= 1 && offset != MF_UNDEF_INT)
        for (int& v : ruler)
            v = NarrowToInt(static_cast<long long>(v) + offset);
    count = static_cast<int>(ruler.size());
    if (count != 1)
        return false;
    ruler.push_back(MF_UNDEF_INT);
    count = 2;
    return true;
}

// A type-3 date or time as the program stores it, or as it wrote it before
// under the user's conventions of any system; a number (such as the -1 the
// writer puts for "none") stays a number.
bool ReadDatePiece(const std::string& piece, bool time, DayMonthOrder order, double& value)
{
    if (time ? TryStoredStrToTime(piece, value) : TryStoredStrToDate(piece, value, order))
        return true;
    return TryStrToFloatAnySep(piece, value);
}

// The day and month order that the dates of a block show (see
// DateOrderShown): the first piece of each values line that settles it.
// Unknown when none does, or when the block shows both.
DayMonthOrder BlockDateOrder(const TLineViews& lines, int from, int last)
{
    DayMonthOrder order = DayMonthOrder::Unknown;
    for (int k = from; k <= last; ++k) {
        const std::string_view line = lines[k];
        if (line.find('|') != std::string::npos)
            continue;
        const auto start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        const auto end = line.find(' ', start);
        const DayMonthOrder shown = DateOrderShown(std::string_view(line).substr(start, end - start));
        if (shown == DayMonthOrder::Unknown)
            continue;
        if (order != DayMonthOrder::Unknown && order != shown)
            return DayMonthOrder::Unknown;
        order = shown;
    }
    return order;
}

// A piece of the date row (time: of the time row) as the writer puts it: a
// mark ("s", "d", "-", "-1") or a date (time) in a stored form.
bool IsDateOrTimePiece(std::string_view piece, bool time)
{
    if (piece == "s" || piece == "d" || piece == "-" || piece == "-1")
        return true;
    double v;
    return time ? TryStoredStrToTime(piece, v) : TryStoredStrToDate(piece, v);
}

// A values line of a time-related field: one that holds a time, a repeat mark
// or a no-value mark, or whose first pieces are a date and a time piece, so
// that a column whose date and time are both marks, or whose time is written
// with a separator other than ':', still counts. The lines that follow the
// values never count: a colour-profile line starts with a colour number or
// with its name and a '|' (a name such as "Standard" or "Boden: 10:20" holds
// the very marks of a values line), the layer header and text-item lines
// are '|'-separated, and no values line holds a '|' (the writer puts the
// broken bar for it in column texts).
bool IsTimeVectorValuesLine(std::string_view line, int rows, std::vector<std::string_view>& pieces)
{
    if (line.find('|') != std::string::npos)
        return false;
    if (line.find("- - ") != std::string::npos || line.find(':') != std::string::npos
        || line.find('d') != std::string::npos)
        return true;
    SplitBlanks(line, pieces);
    const size_t needed = rows >= 2 ? 2 : 1;
    if (pieces.size() < needed)
        return false;
    for (size_t u = 0; u < needed; ++u) {
        if (!IsDateOrTimePiece(pieces[u], u == 1))
            return false;
    }
    return true;
}

std::string FormatQuestion(std::string text, int column, int cell)
{
    for (int v : {column, cell}) {
        const auto at = text.find("%d");
        if (at == std::string::npos) {
            text += " (" + IntToStr(v) + ")";
        } else {
            text.replace(at, 2, IntToStr(v));
        }
    }
    return text;
}

} // namespace

uint32_t SensorHeadIdFromText(const std::string& text)
{
    long long whole = 0;
    if (!TruncFits(StrToFloat(text), whole) || whole < INT32_MIN || whole > UINT32_MAX)
        throw EConvertError("'" + QuotedPiece(text) + "' is not a sensor head id");
    return static_cast<uint32_t>(whole < 0 ? whole + 4294967296LL : whole);
}

bool CMessfeld::ReadFromText(const TStringList& lines, int first, int last, int version)
{
    ReadFromTextKeepingLayers(TLineViews(lines), first, last, version);
    if (!Layers.empty())
        SelectLayer(0);
    return true;
}

std::unique_ptr<CMessfeld> CMessfeld::CopyThroughText(int version, bool shownLayerOnly)
{
    auto copy = std::make_unique<CMessfeld>();
    {
        int lineCount = 0;
        std::string text;
        {
            const ProgressSpan writing(0, 50);
            text = WriteToText(lineCount, shownLayerOnly);
        }
        const ProgressSpan reading(50, 100);
        const TLineViews lines(text);
        copy->ReadFromTextKeepingLayers(lines, 0, lines.Count() - 1, version);
    }
    if (!copy->Layers.empty())
        copy->SelectLayer(0);
    return copy;
}

bool CMessfeld::ReadFromTextKeepingLayers(const TLineViews& lines, int first, int last, int version)
{
    if (first < 0 || first >= lines.Count() || last >= lines.Count())
        throw ERangeError("field block outside the file");
    Version = version;

    // Header line.
    const TStringList head = Split(lines[first], '|');
    const int pieces = head.Count();
    if (pieces < 10 || (pieces > 10 && pieces < 14))
        throw EConvertError("field header with " + IntToStr(pieces) + " pieces");
    Name = head[0];
    Material = head[1];
    Type = StrToInt(head[2]);
    SensorHeadId = SensorHeadIdFromText(head[3]);
    Location = head[4];
    Date = StrToFloatAnySep(head[5]);
    Company = head[6];
    Editor = head[7];
    RoomTemperature = HeaderReal(head[8]);
    AirHumidity = HeaderReal(head[9]);
    SurfaceTemperature = DryDensity = EquilibriumWaterContent = SaturationWaterContent = MF_NO_VALUE;
    if (pieces > 10) {
        SurfaceTemperature = HeaderReal(head[10]);
        DryDensity = HeaderReal(head[11]);
        EquilibriumWaterContent = HeaderReal(head[12]);
        SaturationWaterContent = HeaderReal(head[13]);
    }
    Flags = 0;
    Memo.clear();
    std::string tagged;
    if (pieces > 14 && TagValue(head[14], tagged))
        Flags = UnsignedOr(tagged, 0);
    if (pieces > 15 && TagValue(head[15], tagged))
        Memo = tagged;

    // Type lines.
    Rows = Columns = Steps = Width = Height = Depth = 0;
    bool addedColumn = false, addedRow = false;
    const int typeLine = first + 1;
    DayMonthOrder dateOrder = DayMonthOrder::Unknown; // type 3: the order its '/'-dates were written in
    switch (Type) {
    case MF_TYPE_UNFORMATTED:
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS: {
        const TStringList dims = Split(lines[typeLine], ' ');
        Width = StrToInt(dims[0]);
        Height = StrToInt(dims[1]);
        XOffset = StrToInt(dims[2]);
        YOffset = StrToInt(dims[3]);
        Consistent = Width != MF_UNDEF_INT && Height != MF_UNDEF_INT;
        const bool relative = Version == 300;
        addedColumn = ReadPlaneRuler(lines[typeLine + 1], relative ? XOffset : 0, XRuler, Columns);
        XUnit = QUANTITY_MILLIMETRE;
        addedRow = ReadPlaneRuler(lines[typeLine + 2], relative ? YOffset : 0, YRuler, Rows);
        YUnit = QUANTITY_MILLIMETRE;
        break;
    }
    case MF_TYPE_3D_POINTS: {
        XOffset = YOffset = 0;
        ZRuler = IntegerPieces(lines[typeLine]);
        Steps = static_cast<int>(ZRuler.size());
        long long lo = 0, hi = 0;
        for (size_t i = 0; i < ZRuler.size(); ++i) {
            lo = i == 0 ? ZRuler[i] : std::min<long long>(lo, ZRuler[i]);
            hi = std::max<long long>(hi, ZRuler[i]);
        }
        ZOffset = static_cast<int>(lo);
        Depth = NarrowToInt(hi - lo);
        ZUnit = QUANTITY_MILLIMETRE;
        XRuler = IntegerPieces(lines[typeLine + 1]);
        Columns = static_cast<int>(XRuler.size());
        Width = 0;
        for (int v : XRuler)
            Width = std::max(Width, v);
        XUnit = QUANTITY_MILLIMETRE;
        const std::vector<int> third = IntegerPieces(lines[typeLine + 2]);
        Rows = static_cast<int>(third.size());
        YRuler.assign(static_cast<size_t>(Columns), MF_UNDEF_INT);
        Height = 0;
        for (int h = 0; h < Rows; ++h) {
            const int v = third[static_cast<size_t>(h)];
            if (h == Columns) {
                Width = v;
            } else if (h == Columns + 1) {
                Height = v;
                Rows = Columns;
            } else {
                YRuler[static_cast<size_t>(h)] = v;
                Height = std::max(Height, v);
            }
        }
        YUnit = QUANTITY_MILLIMETRE;
        break;
    }
    case MF_TYPE_TIME_VECTOR: {
        Width = Height = 1;
        XOffset = YOffset = 0;
        Consistent = true;
        SplitPieces(lines[typeLine], '|', RowNames);
        SplitPieces(lines[typeLine + 1], '|', RowUnits);
        Rows = RowNames.Count();
        const TStringList quantities = Split(lines[typeLine + 2], '|');
        if (quantities.Count() < Rows)
            throw EConvertError("fewer row quantities than row names");
        RowQuantities.assign(static_cast<size_t>(Rows), 0);
        for (int m = 0; m < Rows; ++m)
            RowQuantities[static_cast<size_t>(m)] = StrToIntDef(quantities[m], 0);
        int end = typeLine + 3;
        std::vector<std::string_view> pieces;
        while (end <= last && IsTimeVectorValuesLine(lines[end], Rows, pieces))
            ++end;
        Columns = end - (typeLine + 3);
        dateOrder = BlockDateOrder(lines, typeLine + 3, last);
        break;
    }
    case MF_TYPE_3D_LAYERED: {
        for (int axis = 0; axis < 3; ++axis) {
            const std::vector<int> v = IntegerPieces(lines[typeLine + axis]);
            if (v.size() < 3)
                throw EConvertError("axis line with fewer than three numbers");
            std::vector<int> ruler(v.begin() + 3, v.end());
            const int count = static_cast<int>(ruler.size());
            if (axis == 0) {
                XUnit = v[0], Width = v[1], XOffset = v[2], Columns = count, XRuler = std::move(ruler);
            } else if (axis == 1) {
                YUnit = v[0], Height = v[1], YOffset = v[2], Rows = count, YRuler = std::move(ruler);
            } else {
                ZUnit = v[0], Depth = v[1], ZOffset = v[2], Steps = count, ZRuler = std::move(ruler);
            }
        }
        break;
    }
    default:
        break;
    }
    int pos = (Type >= MF_TYPE_UNFORMATTED && Type <= MF_TYPE_3D_LAYERED) ? first + 4 : first + 2;

    PaddedColumn = addedColumn;
    PaddedRow = addedRow;

    // Layers.
    DeleteLayers();
    const int c = addedColumn ? Columns - 1 : Columns;
    const int r = addedRow ? Rows - 1 : Rows;
    const bool textRow = Type == MF_TYPE_TIME_VECTOR && LastRowIsText();
    const DataServices& env = DataEnv();
    std::vector<std::string_view> cells;
    while (pos < last && c > 0 && r > 0 && pos + c <= last) {
        auto* layer = Layers.push_back(std::make_unique<CLayer>());
        CurrentLayer = layer;
        layer->Values.resize(static_cast<size_t>(Columns));
        layer->UnreadDateColumns = static_cast<size_t>(Columns);
        layer->NoValue = true;

        double date = 0, time = 0; // type 3: carried from column to column
        for (int col = 0; col < c; ++col, ++pos) {
            PulseProgress(static_cast<uint64_t>(pos), static_cast<uint64_t>(lines.Count()));
            CDoubleVector& column = layer->Values[static_cast<size_t>(col)];
            switch (Type) {
            case MF_TYPE_3D_POINTS:
                SplitBlanks(lines[pos], cells);
                column.resize(cells.size());
                for (size_t u = 0; u < cells.size(); ++u) {
                    const std::string_view p = cells[u];
                    double v;
                    if (p == "d") {
                        column[u] = MF_NO_VALUE;
                    } else if (p == "s") {
                        column[u] = MF_MARKED_NO_VALUE;
                    } else if (TryStrToFloatAnySep(p, v)) {
                        column[u] = v;
                        layer->NoValue = false;
                    } else if (env.AskYesNo(FormatQuestion(GetText(2922), col, static_cast<int>(u)), GetText(2923))) {
                        column[u] = MF_NO_VALUE;
                    } else {
                        throw Exception("reading of the field was cancelled");
                    }
                }
                break;
            case MF_TYPE_TIME_VECTOR: {
                SplitBlanks(lines[pos], cells);
                const int t = textRow ? 1 : 0;
                column.assign(static_cast<size_t>(std::max(Rows - t, 0)), MF_NO_VALUE);
                for (int u = 0; u < Rows; ++u) {
                    if (textRow && u == Rows - 1) {
                        std::string text;
                        for (size_t k = static_cast<size_t>(u); k < cells.size(); ++k) {
                            if (k > static_cast<size_t>(u))
                                text += ' ';
                            text += cells[k];
                        }
                        layer->ColumnTexts.Add(text);
                        continue;
                    }
                    if (static_cast<size_t>(u) >= cells.size())
                        continue;
                    const std::string piece(cells[static_cast<size_t>(u)]);
                    double v;
                    if (piece == "d") {
                        continue;
                    } else if (piece == "s") {
                        column[static_cast<size_t>(u)] = MF_MARKED_NO_VALUE;
                        continue;
                    } else if (u == 0 || u == 1) {
                        double& remembered = u == 0 ? date : time;
                        if (piece != "-") {
                            if (!ReadDatePiece(piece, u == 1, dateOrder, v)) {
                                layer->UnreadDatePieces[{static_cast<size_t>(col), static_cast<size_t>(u)}] = piece;
                                continue;
                            }
                            remembered = v;
                        }
                        column[static_cast<size_t>(u)] = remembered;
                    } else if (TryStrToFloatAnySep(piece, v)) {
                        column[static_cast<size_t>(u)] = v;
                    } else {
                        continue;
                    }
                    if (IsDefinedValue(column[static_cast<size_t>(u)]))
                        layer->NoValue = false;
                }
                break;
            }
            default: {
                // A cell that is not a number has no value; it never becomes a
                // reading of 0. The cells are taken one by one as the line
                // gives them (SplitBlanks' pieces): a column may run to
                // hundreds of thousands of cells.
                column.reserve(static_cast<size_t>(std::max(Rows, 0)));
                PreferLargePages(column.data(), column.capacity() * sizeof(double));
                column.assign(static_cast<size_t>(std::max(Rows, 0)), MF_NO_VALUE);
                int u = 0;
                ForEachBlankPiece(lines[pos], [&](std::string_view p) {
                    if (u >= r)
                        return false;
                    double v;
                    if (p == "d") {
                    } else if (p == "s") {
                        column[static_cast<size_t>(u)] = MF_MARKED_NO_VALUE;
                    } else if (TryStrToFloatAnySep(p, v)) {
                        column[static_cast<size_t>(u)] = v;
                        layer->NoValue = false;
                    }
                    ++u;
                    return true;
                });
                break;
            }
            }
        }
        // The column added for a ruler of one value holds no values.
        for (size_t col = static_cast<size_t>(c); col < layer->Values.size(); ++col)
            layer->Values[col].assign(static_cast<size_t>(std::max(Rows, 0)), MF_NO_VALUE);

        if (pos <= last)
            layer->ColorProfile.FromText(std::string(lines[pos]));
        ++pos;

        if (Version > 300 || pos < last) {
            if (pos <= last) {
                const TStringList lh = Split(lines[pos], '|');
                const int n = lh.Count();
                layer->Quantity = n > 0 ? StrToIntDef(lh[0], 0) : 0;
                if (n > 1)
                    layer->QuantityName = lh[1];
                if (n > 2)
                    layer->QuantityUnit = lh[2];
                if (n > 3)
                    layer->QuantityDescription = lh[3];
                layer->SensorHeadId = n > 4 ? SensorHeadIdFromText(lh[4]) : SensorHeadId;
                if (n > 5)
                    layer->Reserved = StrToIntDef(lh[5], -1);
                if (n > 6)
                    layer->Material = UnsignedOr(lh[6], 0);
                if (n > 7) {
                    double t;
                    if (TryStrToFloatAnySep(lh[7], t))
                        layer->Time = t;
                } else {
                    layer->Time = MF_NO_VALUE;
                }
                if (n > 8)
                    layer->DerivedFrom = UnsignedOr(lh[8], 0);

                layer->ClearConditions();
                int k = 2;
                while (n > k + 8) {
                    std::string idText, valueText;
                    if (!TagValue(lh[k + 7], idText) || !TagValue(NormalizeDecimal(lh[k + 8]), valueText))
                        break;
                    auto* condition = layer->Conditions.push_back(std::make_unique<CMeasuringCondition>(StrToIntDef(idText, 0), MF_NO_VALUE));
                    condition->Value = StrToFloat(valueText);
                    std::string text;
                    if (n > k + 9 && lh[k + 9].rfind("1#", 0) == 0) {
                        ++k;
                        if (TagValue(lh[k + 8], text))
                            condition->Text = text;
                        if (n > k + 9 && lh[k + 9].rfind("1#", 0) == 0) {
                            ++k;
                            if (TagValue(lh[k + 8], text))
                                condition->Text2 = text;
                        }
                    }
                    k += 2;
                }
            }
            ++pos;

            if (pos <= last) {
                const std::string_view line = lines[pos];
                const TStringList items = Split(line, '|');
                const int n = items.Count() > 0 ? StrToIntDef(items[0], 0) : 0;
                ++pos;
                if (n < 0 || n > last - pos + 1)
                    throw ERangeError("text-item count beyond the block");
                // Every item stands behind a '|' of its own; only an empty
                // last item leaves no piece behind its bar.
                if (n > static_cast<int>(std::count(line.begin(), line.end(), '|')))
                    throw EConvertError("text-item count larger than the items of its line");
                for (int i = 1; i <= n; ++i)
                    layer->TextItems.push_back(i < items.Count() ? items[i] : std::string());
                for (int i = 0; i < n; ++i, ++pos) {
                    const TStringList pair = Split(lines[pos], '|');
                    layer->PairKeys.push_back(pair.Count() > 0 ? pair[0] : std::string());
                    layer->PairValues.push_back(pair.Count() > 1 ? pair[1] : std::string());
                }
            }
        }

        if (Version == 300 && env.FindMaterial(Material) == 12)
            layer->Quantity = 1;
        if (layer->Quantity >= 0) {
            if (layer->QuantityName.empty())
                layer->QuantityName = env.QuantityText(layer->Quantity, 1);
            if (layer->QuantityUnit.empty())
                layer->QuantityUnit = env.QuantityText(layer->Quantity, 2);
            if (layer->QuantityDescription.empty())
                layer->QuantityDescription = env.QuantityText(layer->Quantity, 3);
        }
    }

    CurrentLayer = nullptr;
    CurrentLayerIndex = -1;
    Consistent = CheckConsistency(ConsistencyError);
    return true;
}
