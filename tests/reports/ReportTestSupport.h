#pragma once
// English texts for the report tests, and small elements and fields.
#include "app/Texts.h"
#include "data/Messfeld.h"
#include "platform/StringGrid.h"
#include "reports/ReportElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts_.Install();
        texts_.Language = CTexts::English;
    }

    CTexts texts_;
};

// An element read from a line; fails the test when the line is refused.
inline std::unique_ptr<CReportElement> ElementOf(const std::string& line, const std::string& base = "")
{
    auto element = std::make_unique<CReportElement>();
    EXPECT_TRUE(element->FromText(line, base, ReportChangeCallback())) << line;
    return element;
}

// A 2 x 2 field of one layer whose cells count up from start.
inline void MakeField(CMessfeld& field, double start = 1)
{
    field.Init(0, 2, 2, 1, nullptr, false);
    field.Name = "wall";
    for (int c = 0; c < 2; ++c) {
        field.XRuler[c] = c * 100;
        field.YRuler[c] = c * 100;
        for (int r = 0; r < 2; ++r)
            field.Values[c][r] = start + c * 2 + r;
    }
    field.SelectLayer(field.CurrentLayerIndex);
}

// A 5 x 6 grid with one fixed row and column; cell (c, r) reads "c.r";
// rows 3 to 4 and columns 2 to 3 selected.
inline void MakeExportGrid(TStringGrid& grid)
{
    grid.SetSize(5, 6);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 6; ++r)
            grid.SetCell(c, r, std::to_string(c) + "." + std::to_string(r));
    grid.SetSelection(TGridRect{2, 3, 3, 4});
}
