// The external template: which one, and that only a copy of a document opens.
#include "platform/DialogScript.h"
#include "platform/Shell.h"
#include "platform/StringGrid.h"
#include "reports/TemplateExport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Stands in for both the dialogs and the program launcher, so that no window opens and no program
// starts; a test reads from the two records what would have happened.
struct TemplateExport : ReportTest {
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above folder.
    std::string folder = dir.path().toStdString();
    DialogScript script;
    std::vector<std::vector<std::string>> launched;
    void SetUp() override
    {
        ReportTest::SetUp();
        SetDialogProvider(&script);
        // Each call is kept as one list, the program first and its arguments after it. Returning
        // true reports a successful start.
        SetProgramLauncher([this](const std::string& program, const std::vector<std::string>& arguments) {
            std::vector<std::string> call{program};
            call.insert(call.end(), arguments.begin(), arguments.end());
            launched.push_back(call);
            return true;
        });
        std::ofstream(folder + "/letter.odt") << "template";
    }
    void TearDown() override
    {
        // The launcher captures this fixture and the provider points into it, so both are unset
        // before it is destroyed.
        SetProgramLauncher({});
        SetDialogProvider(nullptr);
    }
};

} // namespace

TEST_F(TemplateExport, OnlyASingleExistingTemplateCountsRelativeNamesBelowTheProgramFolder)
{
    EXPECT_EQ(ExportTemplatePath({}, folder), "");
    // Two entries give no template even when they are equal, and nothing is asked about it.
    EXPECT_EQ(ExportTemplatePath({"letter.odt", "letter.odt"}, folder), "");
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(ExportTemplatePath({"letter.odt"}, folder), folder + "/letter.odt");
    // An absolute path is used as it stands, whatever the program folder.
    EXPECT_EQ(ExportTemplatePath({folder + "/letter.odt"}, "/elsewhere"), folder + "/letter.odt");
    EXPECT_EQ(ExportTemplatePath({"gone.odt"}, folder), "");
    ASSERT_EQ(script.Asked().size(), 1u);
    // Only the missing file leads to a message, which shows the full path that was looked for.
    EXPECT_NE(script.Asked()[0].Text.find(folder + "/gone.odt"), std::string::npos);
}

TEST_F(TemplateExport, ACopyOfTheDocumentOpensAndAProgramIsNeverStarted)
{
    TStringGrid grid;
    grid.SetSize(3, 3);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetCell(0, 0, "h");
    grid.SetCell(2, 0, "x");
    grid.SetCell(0, 2, "r2");
    grid.SetCell(2, 2, "v");
    grid.SetSelection(TGridRect{2, 2, 2, 2});
    ASSERT_TRUE(PassToExportTemplate(grid, folder + "/letter.odt"));
    // Only cell (2, 2) is selected; the fixed cells "h", "x" and "r2" come along unasked, and rows
    // end in a CR alone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "h\tx\rr2\tv\r");
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_EQ(launched[0].size(), 2u);
    EXPECT_EQ(launched[0][0], "xdg-open");
    const std::string copy = launched[0][1];
    EXPECT_NE(copy, folder + "/letter.odt");
    // The copy keeps the extension, by which the desktop can pick the program to open it.
    EXPECT_EQ(copy.substr(copy.size() - 4), ".odt");
    QFile::remove(QString::fromStdString(copy));

    const std::string program = folder + "/run.odt";
    std::ofstream(program) << "#!/bin/sh\n";
    // The name ends in .odt like a document's, but the file may be executed. It must be refused
    // with a message naming it, and the number of launches stays at one.
    QFile::setPermissions(QString::fromStdString(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(PassToExportTemplate(grid, program));
    EXPECT_EQ(launched.size(), 1u);
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_NE(script.Asked()[0].Text.find(program), std::string::npos);
}
