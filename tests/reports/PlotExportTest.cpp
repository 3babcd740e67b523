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

TEST_F(PlotExport, AnElementKeepsAPrivateCopyOfTheCurrentLayerOnly)
{
    CMessfeld field;
    ASSERT_TRUE(field.Init(0, 2, 2, 3, nullptr, false));
    field.Name = "wall";
    field.Version = 300; // written and read back in its own version
    for (int layer = 0; layer < 3; ++layer) {
        field.SelectLayer(layer);
        field.CurrentLayer->QuantityName = "q" + std::to_string(layer);
        field.Values[1][1] = 10 + layer;
    }
    field.SelectLayer(1);
    CReportElement element;
    element.Rect = TRect{5, 5, 400, 400};
    ASSERT_TRUE(Plot2DToElement(field, field, "/data/site/Hall.qel", {true, true, true, true}, element));
    EXPECT_EQ(element.Kind, rekPlot2D);
    EXPECT_EQ(element.Caption, "Hall->wall->q1");
    EXPECT_EQ(element.Rect, (TRect{0, 0, 400, 400}));
    EXPECT_EQ(element.Parameter1, 62);
    EXPECT_EQ(element.Parameters, std::vector<std::string>{"62"});
    ASSERT_NE(element.AttributeList, nullptr);
    CMessfeld* copy = element.Field();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &field);
    ASSERT_EQ(copy->Layers.size(), 1u);
    EXPECT_EQ(copy->CurrentLayerIndex, 0);
    EXPECT_EQ(copy->CurrentLayer->QuantityName, "q1");
    EXPECT_EQ(copy->Values[1][1], 11);
    EXPECT_EQ(field.Layers.size(), 3u); // the shown field keeps its layers

    CReportElement none;
    ASSERT_TRUE(Plot2DToElement(field, field, "", {}, none));
    EXPECT_EQ(none.Caption, "->wall->q1");
    EXPECT_EQ(none.Parameter1, 4);
}

// A header value holding the second no-value marker is no measurement: the
// properties text leaves its line out (the material's stored value stands
// in for an own material value), and the element's attribute list says
// "not available"; no marker reaches the user as a number.
TEST_F(PlotExport, MarkedHeaderValuesAreNotShownAsNumbers)
{
    SetFormatSettings(FormatSettings::English());
    CMessfeld field;
    MakeField(field);
    field.Version = 322;
    field.RoomTemperature = field.SurfaceTemperature = field.AirHumidity = MF_MARKED_NO_VALUE;
    field.DryDensity = MF_MARKED_NO_VALUE;
    TStringList lines;
    FieldPropertiesLines(field, 3, MaterialValues{9, 0, 0}, lines);
    EXPECT_EQ(lines.Text().find("2147483650"), std::string::npos) << lines.Text();
    EXPECT_NE(lines.Text().find("density (dry material):\t9kg/dm\xB3"), std::string::npos) << lines.Text();
    for (int label : {5007, 5022, 5008})
        EXPECT_EQ(lines.Text().find(GetText(label) + ":"), std::string::npos) << label;

    CReportElement element;
    ASSERT_TRUE(Plot2DToElement(field, field, "", {}, element));
    ASSERT_NE(element.AttributeList, nullptr);
    for (const CTextItem& item : element.AttributeList->Items) {
        EXPECT_EQ(item.Text.find("2147483650"), std::string::npos) << item.Object;
        if (item.Object == "5007" || item.Object == "5022" || item.Object == "5008") {
            EXPECT_EQ(item.Text, GetText(5039)) << item.Object;
        }
    }
}
