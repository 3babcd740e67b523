#pragma once
// The report part with a report folder to open, change and save as the user
// does: typing into the report's name, clicking save, closing.
#include "tests/reports/ReportPartFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "reports/PrintView.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class ReportFolderGuard : public ReportPartTest {
protected:
    // A report of one text block whose lines are in resourceNNNN.txt.
    std::string WriteTextReport(const std::string& component, const std::string& resource = "resource0001.txt")
    {
        const std::string folder = WriteReport(component, {{"32|note|" + resource + "|0|0|100|150|16777215|3"}});
        WriteTestFile(folder + "/" + resource, "note line\r\n");
        return folder;
    }

    // A report of one 2D plot whose field (a cell 42) is in resource0001.qel.
    std::string WritePlotReport(const std::string& path)
    {
        const std::string folder = WriteReport(path, {{"1|plot|resource0001.qel|0|0|100|150|16777215|3"}});
        CMessfeld* field = new CMessfeld;
        field->Init(0, 2, 2, 1, nullptr, false);
        field->Values[1][1] = 42;
        field->SelectLayer(field->CurrentLayerIndex);
        CQelDatei project(folder + "/resource0001.qel");
        EXPECT_TRUE(project.AddField(field));
        return folder;
    }

    // The user opens the report, adds a letter to its name and clicks save.
    void OpenAndSave(const std::string& folder)
    {
        ASSERT_TRUE(Part->OpenReport(folder));
        TypeIntoNameAndSave();
    }
    void TypeIntoNameAndSave()
    {
        ShowSheet();
        FocusOn(Part->Edit_ReportName);
        KeyToFocus(Qt::Key_End);
        KeyToFocus(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        UserClick(Part->Button_SaveReport);
    }
    void ClickSave()
    {
        ShowSheet();
        UserClick(Part->Button_SaveReport);
    }
    void ShowSheet()
    {
        Part->Edit_ReportName->window()->resize(1200, 900);
        Part->Edit_ReportName->window()->show();
    }
    // The print view laid out as the window lays it out when it shows: the
    // elements of the page are drawn.
    void ShowPrintView()
    {
        ShowSheet();
        Part->PrintView->LayoutPrintView();
    }
    // The notices the print view shows (boxes left open on its window).
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (QMessageBox* box : Part->PagePrintView->window()->findChildren<QMessageBox*>())
            texts.push_back(QStringToAnsi(box->text()));
        return texts;
    }
    // Opens the report in folder and, with savedFirst, saves it once under
    // its name with an "x" added: the folder it is in afterwards.
    std::string OpenAndSaveFirst(std::string folder, bool savedFirst)
    {
        EXPECT_TRUE(Part->OpenReport(folder));
        ShowSheet();
        QApplication::processEvents();
        if (savedFirst) {
            TypeIntoNameAndSave();
            EXPECT_TRUE(Messages().empty()) << Messages().back();
            folder += "x";
            EXPECT_EQ(Part->CurrentReport->Folder, folder);
        }
        return folder;
    }
    // Leaves the report without saving.
    void CloseWithoutSaving()
    {
        if (Part->CurrentReport && Part->CurrentReport->Modified)
            Answer(2);
        UserClick(Part->Button_CloseReport);
        ASSERT_FALSE(Part->CurrentReport);
    }

    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};
