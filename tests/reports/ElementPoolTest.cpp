// The settings' element pool holds report elements, and no stored line is
// lost through them.
#include "reports/ReportElement.h"
#include "tests/app/SettingsTestSupport.h"

namespace {

using ElementPool = SettingsTest;

TEST_F(ElementPool, HoldsReportElementsAndKeepsLinesTheyCannotRead)
{
    // Set before Construct(), since the pool is already expected to hold CReportElement objects
    // once the settings object exists.
    SetReportElementFactory([] { return std::make_unique<CReportElement>(); });
    // The second line has "white" where the first has the number 16777215, so it can't be read.
    // The third is readable, though it lacks the closing bar.
    WriteNormalIni("", "[reports]\r\nreportfolder=/reports/\r\n[reportelementpool]\r\n"
                       "reportelement0=32|Notiz||0|0|100|150|16777215|3\r\n"
                       "reportelement1=32|broken||0|0|100|150|white|3\r\n"
                       "reportelement2=8|3D|resource0003.bmp|0|0|100|80|0\r\n");
    auto settings = Construct();
    ASSERT_EQ(settings->ReportElementPool.size(), 2u);
    // Index 1 holds the line stored as reportelement2, because the unreadable line takes no place
    // in the pool.
    auto* element = dynamic_cast<CReportElement*>(settings->ReportElementPool[1].get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Kind, rekPlot3D);
    EXPECT_EQ(element->BaseFolder, "/reports/");
    int changes = 0;
    settings->ReportElementChanged = [&] { ++changes; };
    EXPECT_TRUE(element->NotifyChanged());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(settings->Save(false));
    // Saving renumbers: the two pool elements come first as 0 and 1, the second now with a closing
    // bar, and the unreadable line follows word for word as 2.
    EXPECT_NE(ReadIni().find("reportelement0=32|Notiz||0|0|100|150|16777215|3\r\n"
                             "reportelement1=8|3D|resource0003.bmp|0|0|100|80|0|\r\n"
                             "reportelement2=32|broken||0|0|100|150|white|3\r\n"),
              std::string::npos)
        << ReadIni();
}

} // namespace
