// A report element whose resource file is damaged: the print view names the
// element, the file and why it does not read, once; the element stays empty.
#include "tests/reports/ReportFolderFixture.h"

#include "app/Optionen.h"
#include "platform/Cp1252.h"

#include <QMessageBox>

#include <filesystem>

namespace {

// Spoils the resource file of a stored plot report, opens the report and reads the message boxes
// the print view leaves open. Each way of spoiling must give one notice naming element and file,
// followed by a reason, while the element stays unloaded. The damage is done before OpenReport.
TEST_F(ReportFolderGuard, AResourceThatDoesNotReadIsNamedWithItsElementAndWhy)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"cut short",
         [](const std::string& path) {
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
         }},
        {"no project", [](const std::string& path) { WriteTestFile(path, "garbage\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the case name picks the folder, so each case spoils its own report.
        const std::string folder = WritePlotReport(std::string("Report0001_") + (c.name[0] == 'c' ? "cut" : "bad"));
        const std::string resource = folder + "/resource0001.qel";
        c.spoil(resource);
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowPrintView();
        // Searches the window afresh on each call, so the count after the second layout would
        // include a new box.
        auto notices = [this] {
            std::vector<std::string> texts;
            for (QMessageBox* box : Part->PagePrintView->window()->findChildren<QMessageBox*>())
                texts.push_back(QStringToAnsi(box->text()));
            return texts;
        };
        ASSERT_EQ(notices().size(), 1u);
        const std::string lead = Optionen->GetText(6262) + "\r\nplot: " + resource + "\r\n";
        // rfind from position 0 finds the lead only at the very start of the text.
        EXPECT_EQ(notices().front().rfind(lead, 0), 0u) << notices().front();
        EXPECT_GT(notices().front().size(), lead.size()) << "the reason follows";
        EXPECT_FALSE(Part->CurrentReport->Pages[0]->Elements[0]->DataLoaded);
        Part->PrintView->LayoutPrintView();
        EXPECT_EQ(notices().size(), 1u) << "named once";
        // Boxes left over would be counted in the next case. findChildren returns a list of its
        // own, so deleting while walking it does not disturb the loop.
        for (QMessageBox* box : Part->PagePrintView->window()->findChildren<QMessageBox*>())
            delete box;
        CloseWithoutSaving();
    }
}

} // namespace
