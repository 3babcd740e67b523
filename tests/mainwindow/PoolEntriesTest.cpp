// The pool entries the program entry plugs into the settings: report
// elements and calibration sets.
#include "devicesetup/CalibrationSet.h"
#include "reports/ReportElement.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ReportElementLine, AcceptsEightFieldsOrMoreAndWritesTheLineBack)
{
    struct Case {
        const char* line;
        bool accepted;
    };
    const Case cases[] = {
        {"1|Text|10|20|300|200|0|resource0001.txt", true},
        {"1||||||||", true},
        {"a|b|c|d|e|f|g", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CReportElement element;
        int changes = 0;
        EXPECT_EQ(element.FromText(c.line, "/reports/", [&] { ++changes; }), c.accepted) << c.line;
        if (!c.accepted)
            continue;
        EXPECT_EQ(element.ToText(), c.line);
        EXPECT_EQ(element.BaseFolder, "/reports/");
        element.Changed();
        EXPECT_EQ(changes, 1);
    }
}

TEST(CalibrationSetFile, LoadsTheFileLinesIntoTheCallersList)
{
    TempDir folder;
    const std::string path = folder / "sensor.hex";
    WriteTestFile(path, "HEAD:0001\r\n00112233445566778899AABBCCDDEEFF\r\n");
    TStringList lines;
    lines.Add("old");
    std::unique_ptr<CCalibrationSet> set(CCalibrationSet::CreateFromFile(path, lines));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->FilePath, path);
    EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"HEAD:0001", "00112233445566778899AABBCCDDEEFF"}));
}

} // namespace
