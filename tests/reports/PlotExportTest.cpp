// The 2D plot branch: options, drawing flags, sizes and the properties text.
#include "platform/Locale.h"
#include "platform/StringList.h"
#include "reports/PlotExport.h"
#include "tests/reports/ReportTestSupport.h"

namespace {

using PlotExport = ReportTest;

} // namespace

TEST_F(PlotExport, OptionsFlagsAndSizesFromSettingsAndCheckBoxes)
{
    EXPECT_EQ(Plot2DElementOptions({true, true, true, true}), 62);
    EXPECT_EQ(Plot2DElementOptions({}), 4);
    EXPECT_EQ(Plot2DElementOptions({false, true, false, false}), 12);

    const struct {
        int Boxes;
        int Flags;
    } flags[] = {
        {2 | 8, 3 + 4 + 64},         // box 1 off, box 2 on, box 4 on
        {8, 3 + 4 + 8 + 64},         // box 2 off as well
        {1 | 2 | 4, 3 + 16},         // colour scale
        {0, 3 + 4 + 8},
    };
    for (const auto& f : flags)
        EXPECT_EQ(Plot2DExportFlags(f.Boxes), f.Flags) << f.Boxes;

    EXPECT_EQ(Plot2DPictureSize(16, {300, 200}), QSize(300, 200));
    EXPECT_EQ(Plot2DPictureSize(32, {300, 200}), QSize(640, 480));
    EXPECT_EQ(Plot2DPictureSize(64, {300, 200}), QSize(1024, 768));
    EXPECT_EQ(Plot2DPictureSize(128, {300, 200}), QSize(1280, 1024));
    EXPECT_EQ(Plot2DInitialBoxes({true, false, true, false}), 2 | 8 | 16); // rulers, values, original size
}

TEST_F(PlotExport, PropertiesTextLinesByVersionMaterialHeadAndMemo)
{
    SetFormatSettings(FormatSettings::English());
    CMessfeld field;
    MakeField(field);
    field.Material = "Brick";
    field.Version = 322;
    field.DryDensity = 1.5;
    field.Date = 41425; // 31/05/2013, no time part
    field.RoomTemperature = 21.5;
    field.Memo = "a[NL]b";
    const MaterialValues stored{9, 12.5, 0};
    TStringList lines;
    FieldPropertiesLines(field, 3, stored, lines);
    const std::vector<std::string> expected = {
        "name:\twall", "material:\tBrick", "density (dry material):\t1.5kg/dm\xB3",
        "equilibrium moisture:\t12.5%", "date / time:\t31/05/2013", "location:\t", "company:\t", "editor:\t",
        "room temperature:\t21.5\xB0" "C", "memo:\t a b"};
    ASSERT_EQ(lines.Count(), static_cast<int>(expected.size())) << lines.Text();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[static_cast<int>(i)], expected[i]);

    // No material lines for version 300, for the moisture index material or an unknown one.
    for (const auto& [version, material] : {std::pair{300, 3}, std::pair{322, 12}, std::pair{322, -1}}) {
        field.Version = version;
        FieldPropertiesLines(field, material, stored, lines);
        EXPECT_EQ(lines.Count(), static_cast<int>(expected.size()) - 2) << version << " " << material;
    }

    // A field without head id shows its layer's.
    field.CurrentLayer->SensorHeadId = 7;
    FieldPropertiesLines(field, -1, stored, lines);
    EXPECT_EQ(lines[1], "sensor head:\t7");

    EXPECT_EQ(JoinFieldMemo("plain"), "plain");
    EXPECT_EQ(JoinFieldMemo("a[NL]b[NL]c"), " a b c");
}
