#pragma once
// The report part on its own, with settings whose report folder is a
// private temporary folder, the prompt box answered from a queue, popup
// menus recorded instead of shown, and English texts.
#include "app/Optionen.h"
#include "modules/CControlBoxForm.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "modules/FolderHelpers.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "reports/ReportPart.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/support/UserInput.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ReportPartTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        SetReportElementFactory([] { return std::make_unique<CReportElement>(); });
        Reports = Tmp / "reports";
        ForceDirectories(Reports);
        WriteNormalIni("", "[reports]\r\nreportfolder=" + Reports + "\r\n");
        delete Optionen;
        Optionen = Construct().release();
        Optionen->SetLanguage(CTexts::English);
        ASSERT_TRUE(CreateControlBox());
        MakePart();
    }
    // The part as the program makes it when it starts.
    void MakePart()
    {
        Part = std::make_unique<CReportPart>(Host, Host);
        Part->WaitForPrompt = [this] {
            Prompts.push_back(GetText(ControlBox->Message));
            if (Answers.empty()) {
                ADD_FAILURE() << "prompt nobody answered: " << Prompts.back();
                return 3;
            }
            auto answer = Answers.front();
            Answers.pop_front();
            return answer();
        };
        Part->PopupMenu = [this](QMenu* menu, const QPoint&) { Popped.push_back(menu); };
        Part->LayoutPrintView = [this] { ++Layouts; };
        Part->LanguageChanged();
        Part->FillReportsTree();
    }
    void TearDown() override
    {
        // The part's sheets have no parent here: shown ones are hidden, so
        // none paints after the part is gone.
        if (Part)
            for (QWidget* sheet : {Part->PageReport, Part->PagePrintView, Part->PageReportChoose})
                sheet->hide();
        Part.reset();
        delete ControlBox;
        ControlBox = nullptr;
        delete Optionen;
        Optionen = nullptr;
        SettingsTest::TearDown();
        EXPECT_TRUE(Answers.empty()) << "prompt answers left over";
        EXPECT_TRUE(Dialogs.Problems().empty()) << Dialogs.Problems().front();
    }

    // A report folder below the report folder (or anywhere, given a full
    // path) with one page per entry of pages, each a list of element lines.
    std::string WriteReport(const std::string& nameOrPath, const std::vector<std::vector<std::string>>& pages,
                            const std::string& flags = "")
    {
        const std::string folder = nameOrPath.find('/') == std::string::npos ? Reports + "/" + nameOrPath : nameOrPath;
        ForceDirectories(folder);
        std::string counts, flagLine, widths, elements;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            counts += (p ? "|" : "") + IntToStr(static_cast<int>(pages[p].size()));
            flagLine += (p ? "|" : "") + (flags.empty() ? std::string("4098") : flags);
            widths += std::string(p ? "|" : "") + "600";
            for (const std::string& line : pages[p])
                elements += line + "\r\n";
        }
        WriteTestFile(folder + "/root.rpt", "100|name|" + DateTimeToStr(Now()) + "|" + folder + "\r\n" + counts + "\r\n"
                                                + flagLine + "\r\n" + widths + "\r\n" + elements);
        if (Part)
            Part->FillReportsTree();
        return folder;
    }

    // Answers the next prompt with a button, after an optional action on
    // the box (typing into its input).
    void Answer(int button, std::function<void()> before = {})
    {
        Answers.push_back([button, before] {
            if (before)
                before();
            return button;
        });
    }

    // A click on widget that arrives while the next handler runs: it is
    // delivered by the first loop of pending messages that handler lets run.
    void ClickWhileBusy(QWidget* widget)
    {
        QWidget* window = widget->window();
        window->resize(1200, 900);
        window->show();
        QTimer::singleShot(0, widget, [widget] { UserClick(widget); });
    }

    std::vector<std::string> ChildTexts() const
    {
        std::vector<std::string> texts;
        const QTreeWidgetItem* root = Part->Reports_TreeView->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            texts.push_back(GetNodeText(root->child(i)));
        return texts;
    }
    QTreeWidgetItem* Node(const std::string& text) const
    {
        const QTreeWidgetItem* root = Part->Reports_TreeView->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (GetNodeText(root->child(i)) == text)
                return root->child(i);
        return nullptr;
    }
    // Selects a report's node (or the root for "") as a click would.
    void Select(const std::string& text)
    {
        Part->Reports_TreeView->setCurrentItem(text.empty() ? Part->Reports_TreeView->topLevelItem(0) : Node(text));
        Part->Reports_TreeViewClick();
    }
    // The texts of the message boxes asked so far.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const DialogRecord& record : Dialogs.Asked())
            texts.push_back(record.Text);
        return texts;
    }
    std::string Text(int id) const { return Optionen->GetText(id); }

    // The main window as the part sees it: the mode, and how often the
    // print view and the report chooser were brought up.
    struct FakeHost : CModeHost, CViewHost {
        explicit FakeHost(ReportPartTest& test) : Test(test) {}
        int WindowMode() const override { return Test.Mode; }
        void EnterMode(int mode) override { Test.Mode = mode; }
        void ShowSheet(FeatureSheet sheet) override
        {
            if (sheet == FeatureSheet::PrintView)
                ++Test.PrintViewShown;
        }
        void ChooseSheet(FeatureSheet sheet) override
        {
            if (sheet == FeatureSheet::ReportChoose)
                ++Test.ChooserShown;
        }
        ReportPartTest& Test;
    };

    std::string Reports;
    FakeHost Host {*this};
    std::unique_ptr<CReportPart> Part;
    int Mode = 0;
    int ChooserShown = 0;
    int PrintViewShown = 0;
    int Layouts = 0;
    std::deque<std::function<int()>> Answers;
    std::vector<std::string> Prompts;
    std::vector<QMenu*> Popped;
};

// An element line of a kind with a caption and no resource.
inline std::string ElementLine(int kind, const std::string& caption)
{
    return IntToStr(kind) + "|" + caption + "||0|0|100|150|16777215|3";
}
