// Fuzz target: any bytes as clipboard text offered to the curve page's
// import. The check either refuses the text or lets the import change only
// the selected inner points; the committed curve keeps its point count and
// every value inside a 16-bit word. Any bytes as an import caption parse or
// are refused.
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveEditModel.h"

#include <cstdint>
#include <string>

namespace {

class FuzzClipboardHost : public CurveEditHost {
public:
    std::string text;
    std::string ClipboardText() override { return text; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int fields = 0;
    int lines = 0;
    ParseImportCaption(text, fields, lines);

    CCalibrationSet set;
    auto* curve = new CCalibrationCurve(1);
    curve->PrimaryValues = {0, 800, 1600, 2400, 3200, 4095};
    curve->SecondaryValues = {0, 10, 20, 30, 40, 50};
    curve->PointCount = 6;
    set.AddCurve(curve);
    FuzzClipboardHost host;
    host.text = text;
    CCurveEditModel model(&host);
    model.Show(&set, nullptr, 1);
    model.SelectRows(2, 4);
    const CurveMenuState menu = model.MenuState(text);
    if (!menu.Import)
        return 0;
    model.Change(CurveSender::MenuItem, CurveOp::Import);
    if (curve->PointCount != 6 || curve->PrimaryValues.size() != 6 || curve->SecondaryValues.size() != 6)
        __builtin_trap();
    if (curve->PrimaryValues.front() != 0 || curve->PrimaryValues.back() != 4095)
        __builtin_trap();
    for (int j = 0; j < 6; ++j) {
        const int p = curve->PrimaryValues[static_cast<size_t>(j)];
        const int s = curve->SecondaryValues[static_cast<size_t>(j)];
        if (p < 0 || p > 65535 || s < 0 || s > 65535)
            __builtin_trap();
    }
    return 0;
}
