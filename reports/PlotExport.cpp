/*
 * Turns the 2D plot's display settings into bit values, and a field into text lines or a report
 * element. The settings go two ways: Plot2DInitialBoxes makes check box bits, which
 * Plot2DExportFlags and Plot2DPictureSize read, while Plot2DElementOptions numbers them
 * differently for a report element. Plot2DToElement puts that number beside a caption, attributes
 * and a copy of the field. The functions share no changing state.
 */
#include "reports/PlotExport.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "reports/AttributeList.h"
#include "reports/ReportElement.h"

#include <cmath>
#include <memory>

namespace {

constexpr int kMoistureIndexMaterial = 12;
constexpr int kFirstVersionWithMaterialValues = 320;

void AddPropertyLine(TStringList& lines, int labelText, const std::string& value)
{
    lines.Add(GetText(labelText) + ":\t" + value);
}

// A header value that was measured: neither no-value marker, nor a value
// that reads as no number.
bool Measured(double value)
{
    return IsDefinedValue(value) && std::isfinite(value);
}

} // namespace

int Plot2DElementOptions(const Plot2DViewOptions& options)
{
    // 62 is 2 + 4 + 8 + 16 + 32, so a switched-off option takes away its own bit and the 4 stays.
    // Rulers and grid off give 62 - 2 - 8 = 52.
    int value = 62;
    if (!options.Rulers)
        value -= 2;
    if (!options.Grid)
        value -= 8;
    if (!options.Values)
        value -= 16;
    if (!options.ColourScale)
        value -= 32;
    return value;
}

int Plot2DExportFlags(int boxes)
{
    // Boxes 1 and 2 add their flag when unchecked, boxes 3 and 4 when checked. Boxes 1 and 3 alone
    // (1 + 4 = 5) give 3 + 8 + 16 = 27.
    int flags = 3;
    if (!(boxes & 1))
        flags += 4;
    if (!(boxes & 2))
        flags += 8;
    if (boxes & 4)
        flags += 16;
    if (boxes & 8)
        flags += 64;
    return flags;
}

QSize Plot2DPictureSize(int boxes, QSize original)
{
    // The first match wins: 32 and 64 together give 640 x 480. Box 5 (16) ends in the fallback.
    if (boxes & 32)
        return {640, 480};
    if (boxes & 64)
        return {1024, 768};
    if (boxes & 128)
        return {1280, 1024};
    return original;
}

int Plot2DInitialBoxes(const Plot2DViewOptions& options)
{
    return (options.Grid ? 1 : 0) | (options.Rulers ? 2 : 0) | (options.ColourScale ? 4 : 0) |
        (options.Values ? 8 : 0) | 16;
}

std::string JoinFieldMemo(const std::string& memo)
{
    static const std::string marker = "[NL]";
    std::string joined;
    size_t start = 0;
    for (size_t at = memo.find(marker); at != std::string::npos; at = memo.find(marker, start)) {
        joined += " " + memo.substr(start, at - start);
        start = at + marker.size();
    }
    // The part after the last marker is kept apart from the one before it
    // too, so that the words of two lines are not glued together.
    if (start > 0)
        joined += ' ';
    // start may equal the memo's length, which substr allows: "a[NL]" becomes " a ".
    return joined + memo.substr(start);
}

void FieldPropertiesLines(const CMessfeld& field, int materialIndex, const MaterialValues& material,
    TStringList& lines)
{
    lines.Clear();
    AddPropertyLine(lines, 5001, field.Name);
    uint32_t head = field.SensorHeadId;
    // The current layer's head number stands in for a field without one; if that is 0 too, the
    // line is left out.
    if (head == 0 && field.CurrentLayer)
        head = field.CurrentLayer->SensorHeadId;
    if (head != 0)
        AddPropertyLine(lines, 5002, std::to_string(head));
    AddPropertyLine(lines, 5013, field.Material);
    if (field.Version >= kFirstVersionWithMaterialValues && materialIndex != -1 &&
        materialIndex != kMoistureIndexMaterial) {
        const struct {
            int Text;
            double Own;
            double Stored;
            const char* Unit;
        } values[] = {
            {5023, field.DryDensity, material.DryDensity, "kg/dm\xB3"},
            {5024, field.EquilibriumWaterContent, material.EquilibriumMoisture, "%"},
            {5025, field.SaturationWaterContent, material.SaturationMoisture, "%"},
        };
        // The field's own measured value goes first, the stored one counts only above 0. With
        // neither the line is left out, so the number of lines varies.
        for (const auto& value : values) {
            if (Measured(value.Own))
                AddPropertyLine(lines, value.Text, FloatToStr(value.Own) + value.Unit);
            else if (value.Stored > 0)
                AddPropertyLine(lines, value.Text, FloatToStr(value.Stored) + value.Unit);
        }
    }
    AddPropertyLine(lines, 5004, ReportDateText(field.Date));
    AddPropertyLine(lines, 5003, field.Location);
    AddPropertyLine(lines, 5005, field.Company);
    AddPropertyLine(lines, 5006, field.Editor);
    // The literal is split after \xB0 because C is a hex digit too and would be read as part of
    // the escape.
    if (Measured(field.RoomTemperature))
        AddPropertyLine(lines, 5007, FloatToStr(field.RoomTemperature) + "\xB0" "C");
    if (Measured(field.SurfaceTemperature))
        AddPropertyLine(lines, 5022, FloatToStr(field.SurfaceTemperature) + "\xB0" "C");
    if (Measured(field.AirHumidity))
        AddPropertyLine(lines, 5008, FloatToStr(field.AirHumidity) + "%");
    if (!field.Memo.empty())
        AddPropertyLine(lines, 4986, JoinFieldMemo(field.Memo));
}

std::string CaptionFilePart(const std::string& projectFile)
{
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept. Only the last extension is
    // cut: "dir/a.b.txt" becomes "a.b".
    std::string name = projectFile.substr(projectFile.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool Plot2DToElement(CMessfeld& shown, const CMessfeld& current, const std::string& projectFile,
    const Plot2DViewOptions& options, CReportElement& element)
{
    // The element keeps the field with the shown layer alone: only that
    // layer is copied.
    auto owner = std::make_unique<CQelDatei>("");
    std::unique_ptr<CMessfeld> copy = shown.CopyThroughText(shown.Version, true);
    copy->SelectLayer(0);
    // The element is still untouched here and copy still owns the field, so a refused field is
    // freed on return.
    if (!owner->AddField(copy.get()))
        return false;
    CMessfeld* field = copy.release();

    element.Kind = rekPlot2D;
    element.Caption = CaptionFilePart(projectFile) + "->" + current.Name + "->" +
        (current.CurrentLayer ? current.CurrentLayer->QuantityName : std::string());
    element.Rect.Left = 0;
    element.Rect.Top = 0;
    element.AttributeList = CAttributeList::FromMessfeld(current);
    element.Parameter1 = Plot2DElementOptions(options);
    element.Parameters.assign(1, std::to_string(element.Parameter1));
    element.AdoptContent(ReportContent::OfProject(std::move(owner), field));
    element.DataLoaded = true;
    return true;
}
