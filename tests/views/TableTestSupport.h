#pragma once
// A table view on a grid of a page, with the settings object of a private
// program folder, and builders of small fields of each type.
#include "tests/support/NormalSettingsTest.h"
#include "tests/support/LocaleGuard.h"

#include "data/Messfeld.h"
#include "platform/DateTime.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "views/MessfeldTable.h"

#include <QWidget>

#include <deque>
#include <memory>

class TableTest : public NormalSettingsTest {
protected:
    void SetUp() override
    {
        NormalSettingsTest::SetUp();
        Optionen->NoSave = false;
        page.resize(800, 600);
        grid = new TStringGrid(&page);
        grid->setGeometry(0, 30, 600, 400);
        page.show();
    }

    void TearDown() override
    {
        table.reset();
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }

    CMessfeldTable& Open(CMessfeld& f, unsigned char flags = 12)
    {
        table.reset();
        table = std::make_unique<CMessfeldTable>(&page, &page, grid, &f);
        table->SetViewOptions(flags, clWindow, nullptr, 0);
        return *table;
    }

    std::string Cell(int col, int row) const { return grid->Cell(col, row); }

    // Fields that live as long as the test, as a project file's fields
    // outlive the table that shows them.
    std::deque<CMessfeld> fields;
    QWidget page;
    TStringGrid* grid = nullptr;
    std::unique_ptr<CMessfeldTable> table;
};

// A 2D field of columns x rows, cell (c, r) = value(c, r); X ruler c * 100 mm,
// Y ruler r * 50 mm.
template <class Value>
void Make2D(CMessfeld& f, int columns, int rows, Value value, int type = MF_TYPE_2D)
{
    f.Init(type, columns, rows, 1, nullptr, false);
    for (int c = 0; c < columns; ++c) {
        f.XRuler[c] = c * 100;
        for (int r = 0; r < rows; ++r)
            f.Values[c][r] = value(c, r);
    }
    for (int r = 0; r < rows; ++r)
        f.YRuler[r] = r * 50;
}

// A field as its project file keeps it: written and read back into another.
inline void ReadBack(CMessfeld& field, CMessfeld& back)
{
    int lines = 0;
    TStringList text;
    text.SetText(field.WriteToText(lines));
    back.ReadFromText(text, 0, text.Count() - 1, field.Version);
}

// A 3D single-point field of two points and three depth steps.
inline void MakePoints(CMessfeld& p)
{
    p.Init(MF_TYPE_3D_POINTS, 2, 3, 1, nullptr, false);
    p.XRuler = {5, 6};
    p.YRuler = {7, 8};
    p.ZRuler = {10, 20, 30};
}

// A time vector of records rows: date, time, [time point,] measurands, [text].
inline void MakeTimeVector(CMessfeld& f, const std::vector<int>& quantities, int records, bool texts)
{
    f.Init(MF_TYPE_TIME_VECTOR, records, static_cast<int>(quantities.size()), 1, nullptr, texts);
    f.RowQuantities = quantities;
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        f.RowNames.Put(static_cast<int>(i), "name" + std::to_string(i));
        f.RowUnits.Put(static_cast<int>(i), "unit" + std::to_string(i));
    }
    const int cells = texts ? static_cast<int>(quantities.size()) - 1 : static_cast<int>(quantities.size());
    f.Values.assign(records, CDoubleVector(cells, MF_NO_VALUE));
    f.ColumnTexts.Clear();
    for (int w = 0; w < records; ++w) {
        f.Values[w][0] = EncodeDate(2024, 3, 1 + w);
        f.Values[w][1] = EncodeTime(10, 20 + w, 30, 0);
        for (int a = 2; a < cells; ++a)
            f.Values[w][a] = quantities[a] == QUANTITY_TIME_STAMP ? f.Values[w][0] + f.Values[w][1] : w * 10 + a + 0.25;
        if (texts)
            f.ColumnTexts.Add("a" + std::to_string(w) + ";b" + std::to_string(w));
    }
}
