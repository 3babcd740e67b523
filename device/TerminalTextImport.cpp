// A table of numbers given as text lines (a text file, the clipboard)
// becomes one measurement field: every line a row, every separated number a
// column. The separator (blank, tab or ';') is the one that comes first in
// the first line; both '.' and ',' are read as the decimal mark.
//
// Tables exported from spreadsheets and loggers run to hundreds of thousands
// of lines, so the lines are read in place (views into the text or the
// list), each line is split into views as it is converted, and the values go
// straight into the field's columns: beside the text, the import holds only
// the values. Every few milliseconds it shows how far it is and lets the
// window messages flow; a cancel then stops it without a result.
#include "device/TerminalConverter.h"

#include "device/TerminalImportSupport.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Memory.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// How long the import works between two looks at the window messages.
constexpr uint64_t MessageIntervalMs = 40;

// The field is a full matrix of columns x rows, however few cells the lines
// fill: one long line over many short ones would take memory far beyond
// what the text holds. The matrix may hold this many cells in any case, and
// beyond that four per byte of the text (each cell of the text takes at
// least a digit and a separator, so a full table stays well within it).
constexpr uint64_t FreeTableCells = uint64_t(1) << 22;
constexpr uint64_t TableCellsPerTextByte = 4;

// The separator that comes first in the line; 0 when it holds none.
char FindSeparator(std::string_view line)
{
    size_t best = std::string_view::npos;
    char separator = 0;
    for (char c : {' ', '\t', ';'}) {
        const size_t at = line.find(c);
        if (at < best) {
            best = at;
            separator = c;
        }
    }
    return separator;
}

std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The tokens of a line: two separators in a row give an empty token, a
// separator at the end of the line adds none, an empty line has none.
void SplitTokens(std::string_view line, char separator, std::vector<std::string_view>& tokens)
{
    tokens.clear();
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos) {
            if (start < line.size())
                tokens.push_back(line.substr(start));
            return;
        }
        tokens.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

// A token as a number: trimmed, every '.' and ',' read as the decimal mark.
bool TokenValue(std::string_view token, double& value)
{
    return TryStrToFloatAnySep(TrimBlanks(token), value);
}

// Why the first line gives no table, as the user can mend it: text saved as
// UTF-16 without its byte-order mark (a zero byte beside each character), no
// separator, cells in quotation marks, a number with the other decimal mark
// than the interface's, or a first cell that is no number at all.
std::string NoTableReason(std::string_view line, char separator, std::string_view first, char decimal)
{
    if (line.find('\0') != std::string_view::npos)
        return InterfaceText("Der Text ist als UTF-16 ohne Byte-Order-Mark gespeichert; bitte als UTF-8, ANSI oder "
                             "UTF-16 mit Byte-Order-Mark speichern.",
                             "The text is saved as UTF-16 without a byte-order mark; please save it as UTF-8, ANSI "
                             "or UTF-16 with a byte-order mark.");
    if (separator == 0)
        return terminal::Text(2045);
    const std::string_view cell = TrimBlanks(first);
    if (!cell.empty() && (cell.front() == '"' || cell.front() == '\''))
        return InterfaceText("Die Zellen der Tabelle stehen in Anf\xFChrungszeichen; bitte ohne Anf\xFChrungszeichen "
                             "speichern. Erste Zelle: ",
                             "The table's cells are in quotation marks; please save it without quotation marks. "
                             "First cell: ")
               + QuotedPiece(cell);
    double value = 0;
    const char other = decimal == ',' ? '.' : ',';
    if (cell.find(other) != std::string_view::npos && TokenValue(cell, value))
        return InterfaceText("Die erste Zahl hat das Dezimalzeichen '", "The first number has the decimal mark '")
               + std::string(1, other)
               + InterfaceText("', die Oberfl\xE4" "che verwendet '", "', the interface uses '") + std::string(1, decimal)
               + "': " + QuotedPiece(cell);
    return InterfaceText("Die erste Zelle der ersten Zeile ist keine Zahl: ",
                         "The first cell of the first line is not a number: ")
           + QuotedPiece(cell);
}

// Whether the lines hold nothing but blanks and tabs.
bool AllBlank(const std::vector<std::string_view>& lines)
{
    return std::all_of(lines.begin(), lines.end(),
                       [](std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; });
}

} // namespace

std::string EmptyTableText()
{
    return InterfaceText("Die Datei ist leer: sie enth\xE4lt keine Tabelle.", "The file is empty: it holds no table.");
}

bool CTerminalConverter::ImportTextTable(TStringList* lines)
{
    if (!lines || lines->Count() == 0) {
        Status = ConverterNothing;
        return false;
    }
    lines->Put(0, std::string(TrimBlanks((*lines)[0])));
    std::vector<std::string_view> views;
    views.reserve(static_cast<size_t>(lines->Count()));
    for (int r = 0; r < lines->Count(); ++r)
        views.push_back((*lines)[r]);
    return ImportTableLines(views);
}

bool CTerminalConverter::ImportText(std::string_view text)
{
    std::vector<std::string_view> lines;
    SplitLines(text, lines);
    PulseMessages(); // each step over a big table takes a while
    if (lines.empty()) {
        Status = ConverterNothing;
        return false;
    }
    lines[0] = TrimBlanks(lines[0]);
    return ImportTableLines(lines);
}

bool CTerminalConverter::ImportTableLines(const std::vector<std::string_view>& lines)
{
    const char separator = FindSeparator(lines[0]);
    const char decimal = DecimalSeparator();
    std::vector<std::string_view> tokens;
    if (separator)
        SplitTokens(lines[0], separator, tokens);
    // A text of blank lines holds no table: it is empty.
    if (AllBlank(lines)) {
        ProgressText.clear();
        Status = ConverterNothing;
        return false;
    }
    double probe = 0;
    if (separator == 0 || tokens.empty() || !TryStrToFloat(tokens[0], probe, decimal)) {
        ProgressText = NoTableReason(lines[0], separator, tokens.empty() ? lines[0] : tokens[0], decimal);
        Status = ConverterNoTable;
        return false;
    }

    ClearWorkingList();
    auto field = std::make_unique<CMessfeld>();
    auto* layer = field->Layers.push_back(std::make_unique<CLayer>());
    std::vector<CDoubleVector>& columns = layer->Values;
    const size_t rows = lines.size();
    uint64_t textBytes = 0;
    for (std::string_view line : lines)
        textBytes += line.size() + 1;
    const uint64_t cellLimit = std::max(FreeTableCells, TableCellsPerTextByte * textBytes);

    // Columns appear as the lines name them; a column that a later line
    // opens holds no value in the rows before.
    int valid = 0;
    uint64_t lastLook = TickMs();
    for (size_t r = 0; r < rows; ++r) {
        SplitTokens(lines[r], separator, tokens);
        if (tokens.size() > columns.size() && static_cast<uint64_t>(tokens.size()) * rows > cellLimit) {
            // Refused before the matrix grows: the size and the most it may be.
            ProgressText = terminal::Text(2048) + "(" + IntToStr(static_cast<long long>(tokens.size())) + "x"
                           + IntToStr(static_cast<long long>(rows)) + ") " + terminal::Text(971)
                           + IntToStr(static_cast<long long>(cellLimit));
            Status = ConverterNoTable;
            return false;
        }
        while (columns.size() < tokens.size()) {
            columns.emplace_back();
            columns.back().reserve(rows);
            PreferLargePages(columns.back().data(), rows * sizeof(double));
            columns.back().assign(r, MF_NO_VALUE);
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            double v = MF_NO_VALUE;
            if (c < tokens.size() && TokenValue(tokens[c], v))
                ++valid;
            else
                v = MF_NO_VALUE;
            columns[c].push_back(v);
        }
        if (r > 0 && (r & 1023) == 0 && TickMs() - lastLook >= MessageIntervalMs) {
            ProgressText = IntToStr(static_cast<long long>(r * 100 / rows)) + " %";
            terminal::ProcessMessages();
            lastLook = TickMs();
            if (cancelled_) {
                ProgressText.clear();
                Status = ConverterDeclined;
                return false;
            }
        }
    }
    const int columnCount = static_cast<int>(columns.size());
    const int rowCount = static_cast<int>(rows);

    field->Name = terminal::Text(2046);
    field->Type = MF_TYPE_UNFORMATTED;
    field->Version = 322;
    field->SensorHeadId = 0;
    field->RoomTemperature = field->AirHumidity = field->DryDensity = MF_NO_VALUE;
    field->EquilibriumWaterContent = field->SaturationWaterContent = field->SurfaceTemperature = MF_NO_VALUE;
    field->Width = field->Height = field->XOffset = field->YOffset = MF_UNDEF_INT;
    field->Columns = columnCount;
    field->Rows = rowCount;
    field->XRuler.assign(static_cast<size_t>(columnCount), MF_UNDEF_INT);
    field->YRuler.assign(rows, MF_UNDEF_INT);
    field->Consistent = false;

    // The field's smallest and largest values come from layer 0's matrix,
    // lent to the working matrix for the look: a copy of a big table there
    // would be thrown away by the load below.
    PulseMessages();
    field->Values.swap(layer->Values);
    const double lowest = field->GetMinValue();
    PulseMessages();
    const double highest = field->GetMaxValue();
    field->Values.swap(layer->Values);
    PulseMessages();
    layer->ColorProfile.AutoScale(lowest, highest, static_cast<int>(LowColour), static_cast<int>(HighColour));
    layer->TextItems.clear();
    layer->PairKeys.clear();
    layer->PairValues.clear();
    terminal::SetLayerQuantity(*layer, 0);
    // Written to the buffer file before anything shows it: the field goes
    // to the results in reserve, without a copy of its table.
    field->SelectLayerInReserve(0);
    PulseMessages();

    WorkingList.push_back(std::move(field));
    ProgressText = terminal::Text(2047) + " " + IntToStr(valid) + " " + terminal::Text(2048) + "(" +
                   IntToStr(columnCount) + "x" + IntToStr(rowCount) + ")";
    return CommitFields();
}
