#pragma once
// Report pages of elements of every drawn kind with their content in
// memory, for rendering tests and benchmarks.
#include "data/Messfeld.h"
#include "platform/StringList.h"
#include "reports/Page.h"

#include <QImage>

#include <memory>
#include <string>

// An element read from a line with its content in memory. The kinds with
// content get a small sample of it.
inline std::unique_ptr<CReportElement> SampleElement(const std::string& line)
{
    auto element = std::make_unique<CReportElement>();
    element->FromText(line, "", ReportChangeCallback());
    ReportContent content;
    switch (element->Kind) {
    case rekPlot2D: {
        auto* field = new CMessfeld;
        field->Init(0, 6, 4, 1, nullptr, false);
        field->Name = "wall";
        for (int c = 0; c < 6; ++c) {
            field->XRuler[c] = c * 50;
            for (int r = 0; r < 4; ++r) {
                field->YRuler[r] = r * 50;
                field->Values[c][r] = 5 + c * 3 + r * 2;
            }
        }
        field->SelectLayer(field->CurrentLayerIndex);
        // Blue for dry to red for wet (Windows colour values).
        field->ColorProfile.AutoScale(5, 30, 0xFF0000, 0x0000FF);
        if (field->CurrentLayer)
            field->CurrentLayer->ColorProfile.Assign(field->ColorProfile);
        content = ReportContent::OfField(std::unique_ptr<CMessfeld>(field));
        break;
    }
    case rekTable:
    case rekText:
    case rekLabel: {
        auto* lines = new TStringList;
        if (element->Kind == rekTable) {
            for (const char* line : {"Ort|Wert|Einheit", "A1|12.5|%", "B2|9.75|%", "C3|14.0|%"})
                lines->Add(line);
        } else {
            lines->Add("Die Wand ist im unteren Bereich feucht, oben trocken.");
            lines->Add("Messung nach dem Trocknen wiederholen.");
        }
        content = ReportContent::OfLines(std::unique_ptr<TStringList>(lines));
        break;
    }
    case rekPlot3D:
    case rekPicture:
    case rekDiagramSection: {
        auto* picture = new QImage(160, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                picture->setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 100, 120));
        content = ReportContent::OfPicture(std::unique_ptr<QImage>(picture));
        break;
    }
    case rekSignature:
        content = ReportContent::OfProperties(std::make_unique<CTextItemVector>(
            CTextItemVector{{"Name", "Wand Nord"}, {"Ort", "Halle 3"}, {"Datum", "14.12.2026"}, {"Firma", "Kelmo"}}));
        break;
    default:
        return element;
    }
    element->AdoptContent(std::move(content));
    element->DataLoaded = true;
    return element;
}

// The element lines of every drawn kind, placed on a page 1000 units wide.
inline const char* const* SampleElementLines()
{
    static const char* const lines[] = {
        "1|2D plot||20|20|480|360|0|31",
        "4|table||520|20|980|200|0|3",
        "8|3D plot||520|220|980|520|0|7",
        "16|picture||20|380|480|640|0|7",
        "32|text||20|660|480|900|0|3",
        "128|diagram section||520|540|980|800|0|3",
        "256|signature||520|820|980|1000|0|3|2",
        nullptr,
    };
    return lines;
}

// A page 1000 units wide holding count elements (the sample kinds in turn,
// moved down the page as they repeat); automatic positioning off.
inline void FillSamplePage(CPage& page, int count)
{
    page.Width = 1000;
    page.Flags = 0; // portrait, no raster, no margin: pictures are kept
    const char* const* lines = SampleElementLines();
    int kinds = 0;
    while (lines[kinds])
        ++kinds;
    for (int i = 0; i < count; ++i) {
        auto element = SampleElement(lines[i % kinds]);
        const int shift = (i / kinds) * 37;
        element->Rect.Top += shift;
        element->Rect.Bottom += shift;
        page.Elements.push_back(std::move(element));
    }
}
