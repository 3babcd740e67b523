// The pool entries the program entry plugs into the settings: report
// elements and calibration sets.
#include "devicesetup/CalibrationSet.h"
#include "reports/ReportElement.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two independent checks: a report element parsed from a bar-separated line and written back, with
// its change callback fired, and a calibration set created from a file on disk.
TEST(ReportElementLine, AcceptsEightFieldsOrMoreAndWritesTheLineBack)
{
    struct Case {
        const char* line;
        const char* written; // null: refused
    };
    // The second line has eight fields and comes back with a ninth, empty one; the third has eight
    // too but is refused, with "white" where the others hold a number; the fourth has only seven.
    const Case cases[] = {
        {"32|Text||0|0|100|150|16777215|3", "32|Text||0|0|100|150|16777215|3"},
        {"1|Plot|resource0001.qel|10|20|300|200|0", "1|Plot|resource0001.qel|10|20|300|200|0|"},
        {"1|a|b|1|2|3|4|white", nullptr},
        {"a|b|c|d|e|f|g", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        CReportElement element;
        int changes = 0;
        // The settings hand their pool elements a plain notification.
        const std::function<void()> changed = [&] { ++changes; };
        EXPECT_EQ(element.FromText(c.line, "/reports/", changed), c.written != nullptr) << c.line;
        // A null must not reach the string comparison below.
        if (!c.written)
            continue;
        EXPECT_EQ(element.ToText(), c.written);
        EXPECT_EQ(element.BaseFolder, "/reports/");
        EXPECT_TRUE(element.NotifyChanged());
        // Exactly one also shows that FromText itself did not notify.
        EXPECT_EQ(changes, 1);
    }
}

TEST(CalibrationSetFile, LoadsTheFileLinesIntoTheCallersList)
{
    TempDir folder;
    const std::string path = folder / "sensor.hex";
    WriteTestFile(path, "HEAD:0001\r\n00112233445566778899AABBCCDDEEFF\r\n");
    TStringList lines;
    // This entry must be gone after loading: the list is replaced, not appended to.
    lines.Add("old");
    std::unique_ptr<CCalibrationSet> set(CCalibrationSet::CreateFromFile(path, lines));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->FilePath, path);
    EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"HEAD:0001", "00112233445566778899AABBCCDDEEFF"}));
}

} // namespace
