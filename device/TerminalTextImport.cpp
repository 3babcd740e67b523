// A table of numbers given as text lines (a text file, the clipboard)
// becomes one measurement field: every line a row, every separated number a
// column. The separator (blank, tab or ';') is the one that comes first in
// the first line; both '.' and ',' are read as the decimal mark.
#include "device/TerminalConverter.h"

#include "device/TerminalImportSupport.h"
#include "modules/BasisDefs.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <memory>

namespace {

// The separator that comes first in the line; 0 when it holds none.
char FindSeparator(const std::string& line)
{
    size_t best = std::string::npos;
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

} // namespace

bool CTerminalConverter::ImportTextTable(TStringList* lines)
{
    if (!lines || lines->Count() == 0) {
        Status = ConverterNothing;
        return false;
    }
    lines->Put(0, terminal::TrimBlanks((*lines)[0]));
    const std::string& first = (*lines)[0];
    const char separator = FindSeparator(first);
    const char decimal = DecimalSeparator();

    std::vector<TStringList> tokens(static_cast<size_t>(lines->Count()));
    for (int r = 0; r < lines->Count(); ++r)
        SplitString((*lines)[r], separator ? separator : ' ', tokens[static_cast<size_t>(r)]);
    double probe = 0;
    if (separator == 0 || tokens[0].Count() == 0 || !TryStrToFloat(tokens[0][0], probe, decimal)) {
        ProgressText = terminal::Text(2045);
        Status = ConverterNoTable;
        return false;
    }
    int columns = 0;
    for (const TStringList& row : tokens)
        columns = std::max(columns, row.Count());
    const int rows = lines->Count();

    ClearWorkingList();
    auto field = std::make_unique<CMessfeld>();
    auto* layer = new CLayer();
    field->Layers.push_back(layer);
    field->Name = terminal::Text(2046);
    field->Type = MF_TYPE_UNFORMATTED;
    field->Version = 322;
    field->SensorHeadId = 0;
    field->RoomTemperature = field->AirHumidity = field->DryDensity = MF_NO_VALUE;
    field->EquilibriumWaterContent = field->SaturationWaterContent = field->SurfaceTemperature = MF_NO_VALUE;
    field->Width = field->Height = field->XOffset = field->YOffset = MF_UNDEF_INT;
    field->Columns = columns;
    field->Rows = rows;
    field->XRuler.assign(static_cast<size_t>(columns), MF_UNDEF_INT);
    field->YRuler.assign(static_cast<size_t>(rows), MF_UNDEF_INT);
    field->Consistent = false;

    int valid = 0;
    layer->Values.assign(static_cast<size_t>(columns), CDoubleVector());
    for (int c = 0; c < columns; ++c) {
        CDoubleVector& column = layer->Values[static_cast<size_t>(c)];
        column.reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            const TStringList& row = tokens[static_cast<size_t>(r)];
            double v = MF_NO_VALUE;
            if (c < row.Count()) {
                std::string token = terminal::TrimBlanks(row[c]);
                std::replace(token.begin(), token.end(), '.', decimal);
                std::replace(token.begin(), token.end(), ',', decimal);
                double number = 0;
                if (TryStrToFloat(token, number, decimal)) {
                    v = number;
                    ++valid;
                }
            }
            column.push_back(v);
        }
    }

    field->SelectLayer(0);
    layer->ColorProfile.AutoScale(field->GetMinValue(), field->GetMaxValue(), static_cast<int>(LowColour),
                                  static_cast<int>(HighColour));
    layer->TextItems.clear();
    layer->PairKeys.clear();
    layer->PairValues.clear();
    terminal::SetLayerQuantity(*layer, 0);
    field->CurrentLayerIndex = -1;
    field->CurrentLayer = nullptr;
    field->SelectLayer(0);

    WorkingList.push_back(field.release());
    ProgressText = terminal::Text(2047) + " " + IntToStr(valid) + " " + terminal::Text(2048) + "(" + IntToStr(columns)
                   + "x" + IntToStr(rows) + ")";
    return CommitFields();
}
