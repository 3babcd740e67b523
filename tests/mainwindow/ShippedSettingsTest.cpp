// The first run of an installation from the built program's folder, with
// the settings file the build puts beside the program: the analysis offers
// its standard spatial filters, the colour editor its pool of profiles, and
// a profile the user saves into the pool can be deleted again.
#include "tests/analysis/AnalysisFields.h"
#include "tests/app/FirstRunTestSupport.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/UserInput.h"

#include "analysis/Filter.h"
#include "analysis/OfflineAnalysePart.h"
#include "app/FirstRun.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/TreeNodes.h"
#include "views/FarbOptionForm.h"
#include "views/InputValue.h"
#include "views/ViewPages.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class ShippedSettings : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"XDG_DESKTOP_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? value : ""});
        }
        ForceDirectories(tmp_ / "Desktop");
        ::setenv("XDG_DESKTOP_DIR", (tmp_ / "Desktop").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (tmp_ / "Documents").c_str(), 1);
        SetProgramLauncher([](const std::string&, const std::vector<std::string>&) { return true; });
        SetDriveTypeHook([](const std::string&) { return DRIVE_FIXED; });
        // The program as built, in its own folder, on its first start: no
        // store of its own yet, only the file shipped beside it.
        SetProgramFilePath(std::string(KELMO_PROGRAM_DIR) + "/KelmoTools");
        InstallFirstRun();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetDriveTypeHook({});
        SetProgramLauncher({});
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        EXPECT_EQ(prompts_.Problems, std::vector<std::string>{});
    }

    // The first run as a user goes through it, keeping the program folder.
    void RunFirstStart()
    {
        prompts_.Press(1); // early offer: continue
        prompts_.Press(1); // keep the program folder
        dialogs_.AnswerFolder(projects_);
        prompts_.Press(2); // accept the project folder
        prompts_.Press(1); // desktop link
        prompts_.Press(1); // association
        CreateAndShow();
        ASSERT_TRUE(Optionen && Optionen->Ready);
        ASSERT_EQ(Optionen->FirstRun, 0);
    }

    // The user takes the combo box and steps to item index with the keys.
    static void ChooseItem(QComboBox* combo, int index)
    {
        UserStepComboTo(combo, index);
        ASSERT_EQ(combo->currentIndex(), index);
    }

    PromptScript prompts_;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ShippedSettings, TheFirstRunFindsTheStandardFiltersInTheAnalysis)
{
    ASSERT_NO_FATAL_FAILURE(RunFirstStart());
    const std::vector<std::string> names = {
        "Mittelwert_3x3", "Mittelwert_5x5", "Gauss_3x3", "Gauss_5x5", "Median_3x3", "Median_5x5",
        "Kreuzmedian_3x3", "Abweichung_vom_Median_3x3", "Abweichung_vom_Median_5x5", "Median_minus_Mittelwert_3x3",
        "Laplace_3x3", "Laplace_5x5", "Sobel_Gradient_3x3", "Sobel_Gradient_5x5", "Prewitt_Gradient_3x3",
        "Kanten_x_3x3"};
    EXPECT_EQ(Optionen->FixedFilterCount, 16);

    // A field of a project loaded for the analysis, the method "spatial
    // filter" chosen with the keys.
    auto project = std::make_unique<CQelDatei>("");
    project->FileName = projects_ + "/feld.qel";
    auto* field = new CMessfeld();
    MakeAnalysisField(*field, 5, 4, 1, [](int c, int r) { return c * 10.0 + r; });
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    CQelDatei* file = MainForm->Workspace.AdoptProjectFile(std::move(project));
    ASSERT_TRUE(file->Save(file->FileName));
    MainForm->Workspace.SetCurrentProjectFile(file);
    QTreeWidget tree;
    CTreeNode* node = AddTreeNode(&tree, nullptr, "Feld", TreeNodeKind::Field, TreeNodeState::Open);
    AddTreeNode(&tree, node, "layer 0", TreeNodeKind::Layer, TreeNodeState::Open);
    MainForm->Workspace.SetCurrentFieldNode(node);
    SetActiveSheet(MainForm->Views->Page2DPlot);
    COfflineAnalysePart& page = *MainForm->Analyse;
    ASSERT_TRUE(page.LoadOfflineAnalyse(0, 0));
    ASSERT_NO_FATAL_FAILURE(ChooseItem(page.OfflineAnalyse_ComboboxMethodes, 4));
    ASSERT_FALSE(page.ParamEditors.empty());
    QComboBox* filters = page.ParamEditors[0]->Combo;
    std::vector<std::string> offered;
    for (int i = 0; i < filters->count(); ++i)
        offered.push_back(filters->itemText(i).toStdString());
    EXPECT_EQ(offered, names);

    // Each can be chosen; being a standard filter, none can be deleted.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        ASSERT_NO_FATAL_FAILURE(ChooseItem(filters, i));
        ASSERT_NE(page.CurrentFilter, nullptr) << names[static_cast<std::size_t>(i)];
        EXPECT_EQ(page.CurrentFilter->GetName(), names[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(page.Button_SaveNewAlgo->isEnabled()) << names[static_cast<std::size_t>(i)];
    }
    page.Button_UnloadOfflineAnalyseClick(nullptr);
}

TEST_F(ShippedSettings, TheFirstRunFindsThePoolProfilesAndAProfileTheUserSavesCanBeDeleted)
{
    ASSERT_NO_FATAL_FAILURE(RunFirstStart());
    ASSERT_EQ(Optionen->ColorProfiles.size(), 23u);
    EXPECT_EQ(Optionen->ColorProfiles[0]->PoolKey, "0..4000 (250) blau");
    EXPECT_EQ(Optionen->ActiveColorProfile->Name, "0..4000 (250) blau");

    Application->CreateForm(FarbOptionForm);
    std::vector<std::string> listed;
    std::vector<bool> deletable;
    int poolAfterSave = 0;
    bool deletableAfterSave = false;
    QTimer::singleShot(0, [&] {
        TFarbOptionForm* editor = FarbOptionForm;
        QListWidget* list = editor->FarbProfilListBox;
        for (int row = 0; row < list->count(); ++row) {
            listed.push_back(list->item(row)->text().toStdString());
            list->setCurrentRow(row);
            UserClick(list->viewport(), list->visualItemRect(list->item(row)).center());
            deletable.push_back(editor->ProfilLoeschen->isEnabled());
        }
        // A new threshold, then the profile saved into the pool under a name.
        dialogs_.AnswerInput("50");
        UserClick(editor->ButtonNeuerWert);
        dialogs_.AnswerInput("Meine Estrichkarte");
        UserClick(editor->ProfilSpeichern);
        poolAfterSave = static_cast<int>(Optionen->ColorProfiles.size());
        deletableAfterSave = editor->ProfilLoeschen->isEnabled();
        UserClick(editor->ProfilLoeschen);
        editor->reject();
    });
    MainForm->SubMenu_Farbskala->trigger();

    ASSERT_EQ(listed.size(), 23u);
    EXPECT_EQ(listed[0], "0..4000 (250) blau");
    for (std::size_t row = 0; row < deletable.size(); ++row)
        EXPECT_FALSE(deletable[row]) << "pool profile " << row << " is one of the fixed ones";
    EXPECT_EQ(poolAfterSave, 24);
    EXPECT_TRUE(deletableAfterSave) << "a profile the user saved can be deleted";
    ASSERT_EQ(Optionen->ColorProfiles.size(), 23u);
    for (const auto& profile : Optionen->ColorProfiles)
        EXPECT_NE(profile->PoolKey, "Meine Estrichkarte");
}

} // namespace
