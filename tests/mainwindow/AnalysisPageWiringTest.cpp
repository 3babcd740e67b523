// The analysis page inside the main window: an archive, a project field of
// 3D single points and a value vector loaded as the trees load them, the
// sheets each shows (with a picture of the window for a person to look at),
// and unloading that gives the field's tree node its pictures back.
#include "tests/analysis/AnalysisFields.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include "analysis/Filter.h"
#include "analysis/OfflineAnalysePart.h"
#include "data/FarbProfil.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/TreeNodes.h"
#include "recording/MonitorPart.h"
#include "views/Messfeld2DPlot.h"
#include "views/FormatMessfeldForm.h"
#include "views/InputValue.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"
#include "modules/CControlBoxForm.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace {

class AnalysisWiring : public MainWindowTest {
protected:
    void SavePicture(const char* name)
    {
        const QString folder = QString::fromUtf8(KELMO_SCREENSHOT_FOLDER);
        ASSERT_TRUE(QDir().mkpath(folder));
        Application->ProcessMessages();
        const QPixmap picture = MainForm->grab();
        ASSERT_FALSE(picture.isNull());
        // Quality 89 is zlib's fastest level: the same pixels at a fraction
        // of the default level's time.
        ASSERT_TRUE(picture.save(folder + "/" + name, "PNG", 89));
    }
    // An archive of records files of one field each, made by make.
    std::string WriteArchive(int records, const std::function<void(CMessfeld&, int)>& make)
    {
        const std::string folder = projects_ + "/20130521_143005_Estrich";
        for (int i = 0; i < records; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/000000/%06d.qel", i);
            std::filesystem::create_directories(folder + "/000000");
            CQelDatei file("");
            auto* field = new CMessfeld();
            make(*field, i);
            field->Date = EncodeDate(2013, 5, 21) + EncodeTime(14 + (31 + i) / 60, (31 + i) % 60, 0, 0);
            file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
            EXPECT_TRUE(file.Save(folder + name));
        }
        return folder;
    }
    // The window shown, an archive of records of a 4x3 field loaded from
    // record 1 onto the 2D map, with the fixed 3x3 mean filter offered.
    // By default cell (c, r) of layer 0 of record i holds i * 100 + c * 10 + r
    // and layer 1 a thousand more.
    void LoadArchiveWithMeanFilter(int records, std::function<double(int, int, int)> value = nullptr)
    {
        CreateAndShow();
        if (!value)
            value = [](int i, int c, int r) { return i * 100 + c * 10 + r; };
        const std::string folder = WriteArchive(records, [&value](CMessfeld& f, int i) {
            MakeAnalysisField(f, 4, 3, 2, [&value, i](int c, int r) { return value(i, c, r); });
        });
        archive_ = std::make_unique<CQelArchiv>(folder);
        ASSERT_EQ(archive_->CheckFiles(), 0);
        MainForm->Workspace.SetOfflineArchive(archive_.get());
        SetActiveSheet(MainForm->Views->Page2DPlot);
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 1 1 1 1 1 1 1 1 1");
        Optionen->FixedFilterCount = 1;
        ASSERT_TRUE(Page().LoadOfflineAnalyse(1, 0));
    }
    void ChooseMeanFilterOn2DMap()
    {
        ASSERT_NO_FATAL_FAILURE(LoadArchiveWithMeanFilter(3));
        Page().OfflineAnalyse_ComboboxMethodes->setCurrentIndex(4);
        Page().OfflineAnalyse_ComboboxMethodesChange(Page().OfflineAnalyse_ComboboxMethodes);
        Page().ParamEditors.at(0)->Combo->setCurrentIndex(0);
        Page().OfflineParamEditChange(Page().ParamEditors[0]->Combo);
    }
    // Analysing, then a double click on the field of the linked project.
    void AnalyseField(const std::string& name);
    // The settings link the project messung.qel of one consistent 4x3 field
    // "Messung 1".
    void LinkMeasurementProject()
    {
        const std::string path = projects_ + "/messung.qel";
        CQelDatei file("");
        auto* field = new CMessfeld();
        MakeAnalysisField(*field, 4, 3, 1, [](int c, int r) { return c * 10.0 + r; });
        field->Name = "Messung 1";
        field->SetDimensions(300, 100, 0, 0);
        unsigned code = 0;
        ASSERT_TRUE(field->CheckConsistency(code)) << code;
        file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        ASSERT_TRUE(file.Save(path));
        WriteSettings("\r\n[filelocations]\r\nfile0=" + path + "\r\n");
    }
    // The window shown with an archive of three value-vector records as the
    // analysed archive.
    void ShowVectorArchive()
    {
        CreateAndShow();
        MainForm->resize(1000, 760);
        const std::string folder = WriteArchive(3, [](CMessfeld& f, int i) {
            MakeAnalysisVector(f, {6, 7, QUANTITY_TIME_STAMP, 1, 1, 1}, 30, i);
        });
        archive_ = std::make_unique<CQelArchiv>(folder);
        ASSERT_EQ(archive_->CheckFiles(), 0);
        MainForm->Workspace.SetOfflineArchive(archive_.get());
    }
    // The mean filter chosen with the keys, to be saved into every record
    // with the profile autoscaled.
    void ChooseSavedMeanFilter()
    {
        Application->ProcessMessages();
        UserStepComboTo(Page().OfflineAnalyse_ComboboxMethodes, 4);
        ASSERT_EQ(Page().OfflineAnalyse_ComboboxMethodes->currentIndex(), 4);
        UserStepComboTo(Page().ParamEditors.at(0)->Combo, 0);
        ASSERT_NE(Page().CurrentFilter, nullptr);
        ASSERT_TRUE(Page().RowShown(1));
        UserStepComboTo(Page().ParamEditors[1]->Combo, 1);
        ASSERT_EQ(Page().ParamEditors[2]->Combo->currentIndex(), 1) << "autoscaled";
        Application->ProcessMessages();
    }
    // Record i's file read back, when the run saved a layer into it (its
    // last layer then).
    std::unique_ptr<CQelDatei> SavedRecord(int i) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "/000000/%06d.qel", i);
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(archive_->FolderPath + name, error));
        if (!file || file->Fields.empty() || file->Fields[0]->Layers.size() < 3)
            return nullptr;
        return file;
    }
    COfflineAnalysePart& Page() const { return *MainForm->Analyse; }
    std::unique_ptr<CQelArchiv> archive_;
};

// The window closed while a run walks the record: the run goes on to its
// end, and then the window closes.
TEST_F(AnalysisWiring, AWindowClosedDuringARunClosesOnceTheRunHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(ChooseMeanFilterOn2DMap());
    ASSERT_TRUE(Page().Button_StartOfflineAnalyse->isEnabled());
    bool closedDuringTheRun = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        closedDuringTheRun = Page().Running;
        UserCloseWindow(MainForm);
    });
    UserClick(Page().Button_StartOfflineAnalyse);
    ASSERT_TRUE(closedDuringTheRun);
    EXPECT_FALSE(Page().Running);
    QApplication::processEvents();
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(AnalysisWiring, AnArchiveOf2DFieldsIsDrawnRecordByRecord)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    const std::string folder = WriteArchive(12, [](CMessfeld& f, int i) {
        MakeAnalysisField(f, 20, 12, 2, [i](int c, int r) { return 20 + i + c * 3 + r * 2; });
    });
    CQelArchiv archive(folder);
    ASSERT_EQ(archive.CheckFiles(), 0);
    MainForm->Workspace.SetOfflineArchive(&archive);
    SetActiveSheet(MainForm->Views->Page2DPlot);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(-1, 0));
    EXPECT_EQ(MainForm->Mode, 2);
    EXPECT_TRUE(IsActiveSheet(MainForm->Views->Page2DPlot));
    EXPECT_EQ(MainForm->CurrentMessfeld(), archive.LoadedFile->Fields[0]);
    EXPECT_EQ(MainForm->LastPlotMode(), 5) << "a record is drawn without the field properties";
    ASSERT_NE(MainForm->Plot2D, nullptr);
    EXPECT_EQ(MainForm->Plot2D->Field, MainForm->CurrentMessfeld());
    EXPECT_EQ(Page().OfflineAnalyse_TrackBar->Position(), 6);
    SavePicture("Analysis_archive2D.png");

    // The next record replaces the record file; the map follows it.
    Page().Button_ChooseOfflineAnalysePlusClick(Page().Button_ChooseOfflineAnalysePlus);
    EXPECT_EQ(archive.LoadedFile->FileName, archive.Files[7]);
    ASSERT_NE(MainForm->Plot2D, nullptr);
    EXPECT_EQ(MainForm->Plot2D->Field, MainForm->CurrentMessfeld());

    // The table sheet in mode 2 shows the record too.
    MainForm->Pages_Visualisation->setCurrentWidget(MainForm->Views->PageTable);
    ASSERT_NE(MainForm->TableView, nullptr);
    EXPECT_EQ(MainForm->TableView->Field, MainForm->CurrentMessfeld());
    EXPECT_EQ(MainForm->TableOptions, 12);

    // Leaving the analyse mode lets the archive go before it does.
    MainForm->Analyse_Submenu_ModusBeendenClick();
    EXPECT_EQ(MainForm->Mode, 0);
    EXPECT_EQ(MainForm->OfflineArchive(), nullptr);
    EXPECT_EQ(archive.LoadedFile, nullptr);
    EXPECT_EQ(MainForm->CurrentMessfeld(), nullptr);
}

TEST_F(AnalysisWiring, AProjectFieldOf3DPointsShowsItsTable)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    auto project = std::make_unique<CQelDatei>("");
    project->FileName = projects_ + "/punkte.qel";
    auto* points = new CMessfeld();
    points->Init(MF_TYPE_3D_POINTS, 3, 4, 1, nullptr, false);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            points->Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = 10 * c + r;
    project->Fields.push_back(std::unique_ptr<CMessfeld>(points));
    CQelDatei* file = MainForm->Workspace.AdoptProjectFile(std::move(project));
    MainForm->Workspace.SetCurrentProjectFile(file);
    MainForm->Pages_Visualisation->setCurrentWidget(MainForm->Views->PageTable);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    ASSERT_NE(MainForm->TableView, nullptr);
    EXPECT_EQ(MainForm->TableView->Field, points);
    EXPECT_TRUE(MainForm->Menue_PropsOfData->isVisible());
    EXPECT_FALSE(Page().OfflineAnalyse_ComboboxMethodes->isEnabled());
    SavePicture("Analysis_points3D_table.png");
}

TEST_F(AnalysisWiring, AValueVectorArchiveFillsTheDiagram)
{
    ASSERT_NO_FATAL_FAILURE(ShowVectorArchive());
    // The 2D sheet is none of a vector's: the diagram takes its place.
    SetActiveSheet(MainForm->Views->Page2DPlot);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    EXPECT_TRUE(IsActiveSheet(MainForm->Monitor->PageDiagram));
    ASSERT_GE(MainForm->DiagramChannels.size(), 3u);
    EXPECT_EQ(MainForm->DiagramChannels[0].Name, "name3");
    EXPECT_EQ(MainForm->DiagramChannels[0].Points.size(), 30u);
    EXPECT_EQ(Optionen->DiagramGraphs[2][0], "name5");
    SavePicture("Analysis_vector_diagram.png");
    MainForm->Workspace.SetOfflineArchive(nullptr);
    Page().Button_UnloadOfflineAnalyseClick(nullptr);
}

// A value vector long enough to take a while to draw: the user's click on
// the diagram's tab, back from the table, draws it as a step with
// progress, whole.
TEST_F(AnalysisWiring, ALongValueVectorsDiagramIsDrawnAsAStep)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    const int records = COfflineAnalysePart::LongVectorRecords;
    const std::string folder =
        WriteArchive(1, [records](CMessfeld& f, int) { MakeAnalysisVector(f, {6, 7, 1, 1}, records); });
    archive_ = std::make_unique<CQelArchiv>(folder);
    ASSERT_EQ(archive_->CheckFiles(), 0);
    UserClick(MainForm->ModeButton_Analyse);
    MainForm->Workspace.SetOfflineArchive(archive_.get());
    SetActiveSheet(MainForm->Views->Page2DPlot);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    QTabWidget* views = MainForm->Pages_Visualisation;
    const auto clickTab = [views](QWidget* sheet) { views->tabBar()->setCurrentIndex(views->indexOf(sheet)); };
    clickTab(MainForm->Views->PageTable);
    ASSERT_TRUE(IsActiveSheet(MainForm->Views->PageTable));
    std::vector<std::string> steps;
    StepProgress::SetDisplay([&steps](const std::string& what, int) {
        if (!what.empty() && (steps.empty() || steps.back() != what))
            steps.push_back(what);
    });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    clickTab(MainForm->Monitor->PageDiagram);
    EXPECT_TRUE(IsActiveSheet(MainForm->Monitor->PageDiagram));
    EXPECT_NE(std::find(steps.begin(), steps.end(), InterfaceText("Diagramm wird aufgebaut", "Building the diagram")),
              steps.end())
        << (steps.empty() ? std::string("no step") : steps.front());
    ASSERT_GE(MainForm->DiagramChannels.size(), 2u);
    EXPECT_EQ(MainForm->DiagramChannels[0].Points.size(), static_cast<size_t>(records));
    EXPECT_EQ(MainForm->Monitor->ChannelSeries(1)->Count(), records);
    MainForm->Workspace.SetOfflineArchive(nullptr);
    Page().Button_UnloadOfflineAnalyseClick(nullptr);
}

// A value-vector archive with a range set over all its records: the diagram
// draws the whole range at once, so both step buttons turn grey as the
// range is set, before the user could step inside it.
TEST_F(AnalysisWiring, AValueVectorRangeOffersNoStepInsideIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowVectorArchive());
    CQelArchiv& archive = *archive_;
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    UserClick(Page().Button_RangeOfflineAnalyse);
    Page().OfflineAnalyse_TrackBar->setFocus();
    UserKey(Page().OfflineAnalyse_TrackBar, Qt::Key_End);
    ASSERT_EQ(Page().OfflineAnalyse_TrackBar->Position(), 2);
    UserClick(Page().Button_RangeOfflineAnalyse);
    ASSERT_EQ(archive.SelectionStart, 0);
    ASSERT_EQ(archive.SelectionEnd, 2);
    EXPECT_FALSE(Page().Button_ChooseOfflineAnalysePlus->isEnabled());
    EXPECT_FALSE(Page().Button_ChooseOfflineAnalyseMinus->isEnabled());
    MainForm->Workspace.SetOfflineArchive(nullptr);
    Page().Button_UnloadOfflineAnalyseClick(nullptr);
}

TEST_F(AnalysisWiring, UnloadingGivesTheFieldNodeItsPicturesBack)
{
    CreateAndShow();
    auto project = std::make_unique<CQelDatei>("");
    project->FileName = projects_ + "/feld.qel";
    auto* field = new CMessfeld();
    MakeAnalysisField(*field, 5, 4, 2, [](int c, int r) { return c + r; });
    // Layer 1 holds no value.
    field->SelectLayer(1);
    for (auto& column : field->Values)
        for (double& cell : column)
            cell = MF_NO_VALUE;
    field->SelectLayer(0);
    field->Layers[1]->NoValue = true;
    field->Layers[0]->NoValue = false;
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    CQelDatei* file = MainForm->Workspace.AdoptProjectFile(std::move(project));
    MainForm->Workspace.SetCurrentProjectFile(file);
    QTreeWidget tree;
    CTreeNode* node = AddTreeNode(&tree, nullptr, "Feld", TreeNodeKind::Field, TreeNodeState::Open);
    CTreeNode* shown = AddTreeNode(&tree, node, "layer 0", TreeNodeKind::Layer, TreeNodeState::Open);
    CTreeNode* empty = AddTreeNode(&tree, node, "layer 1", TreeNodeKind::Layer);
    MainForm->Workspace.SetCurrentFieldNode(node);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    EXPECT_EQ(MainForm->CurrentMessfeld(), field);

    Page().Unload();
    EXPECT_EQ(MainForm->Mode, 2);
    EXPECT_EQ(NodeImage(node), IMG_FIELD);
    EXPECT_EQ(NodeImage(shown), IMG_LAYER);
    EXPECT_EQ(NodeImage(empty), IMG_EMPTY_LAYER);
    ASSERT_NE(empty->EmptySize, nullptr);
    EXPECT_EQ(empty->EmptySize->Columns, 5);
    EXPECT_EQ(empty->EmptySize->Rows, 4);
    EXPECT_EQ(shown->EmptySize, nullptr);
    EXPECT_EQ(MainForm->CurrentFieldNode(), nullptr);
    EXPECT_EQ(MainForm->CurrentMessfeld(), nullptr);
    EXPECT_EQ(MainForm->CurrentProjectFile(), file) << "the project file stays loaded";
}

TEST_F(AnalysisWiring, AFilterRunLocksTheWindowAndLeavesItsResultOnView)
{
    ASSERT_NO_FATAL_FAILURE(ChooseMeanFilterOn2DMap());
    ASSERT_NE(Page().CurrentFilter, nullptr);

    // A control disabled before the run stays so after it.
    MainForm->ModeButton_Report->setEnabled(false);
    const bool monitorButton = MainForm->ModeButton_Monitor->isEnabled();
    bool lockedDuring = false;
    QTimer::singleShot(0, [&] {
        lockedDuring = !MainForm->menuBar()->isEnabled() && !MainForm->Pages_FileChoose->isEnabled()
                       && !MainForm->Pages_Visualisation->tabBar()->isEnabled() && Page().Running;
    });
    Page().Button_StartOfflineAnalyseClick(Page().Button_StartOfflineAnalyse);
    EXPECT_TRUE(lockedDuring);
    EXPECT_TRUE(MainForm->menuBar()->isEnabled());
    EXPECT_TRUE(MainForm->Pages_FileChoose->isEnabled());
    EXPECT_FALSE(MainForm->ModeButton_Report->isEnabled());
    EXPECT_EQ(MainForm->ModeButton_Monitor->isEnabled(), monitorButton);

    ASSERT_NE(Page().ResultField(), nullptr);
    EXPECT_EQ(MainForm->AnalysisResultField, Page().ResultField());
    EXPECT_EQ(MainForm->LastPlotMode(), 4);
    ASSERT_NE(MainForm->Plot2D, nullptr);
    EXPECT_EQ(MainForm->Plot2D->Field, Page().ResultField());

    // Unloading takes the result off the view before it goes.
    Page().Unload();
    EXPECT_EQ(MainForm->AnalysisResultField, nullptr);
    EXPECT_TRUE(MainForm->Plot2D == nullptr || MainForm->Plot2D->Field != nullptr);
    MainForm->Workspace.SetOfflineArchive(nullptr);
}

TEST_F(AnalysisWiring, ASavedDegreeOfMoistureGetsALayerNodeAndItsFile)
{
    CreateAndShow();
    auto project = std::make_unique<CQelDatei>("");
    project->FileName = projects_ + "/feuchte.qel";
    auto* field = new CMessfeld();
    MakeAnalysisField(*field, 3, 2, 2, [](int c, int) { return c * 2.0; }, 3);
    field->SaturationWaterContent = 20;
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    CQelDatei* file = MainForm->Workspace.AdoptProjectFile(std::move(project));
    MainForm->Workspace.SetCurrentProjectFile(file);
    QTreeWidget tree;
    CTreeNode* node = AddTreeNode(&tree, nullptr, "Feld", TreeNodeKind::Field, TreeNodeState::Open);
    AddTreeNode(&tree, node, "layer 0", TreeNodeKind::Layer, TreeNodeState::Open);
    AddTreeNode(&tree, node, "layer 1", TreeNodeKind::Layer);
    MainForm->Workspace.SetCurrentFieldNode(node);
    SetActiveSheet(MainForm->Views->Page2DPlot);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    Page().OfflineAnalyse_ComboboxMethodes->setCurrentIndex(3);
    Page().OfflineAnalyse_ComboboxMethodesChange(Page().OfflineAnalyse_ComboboxMethodes);
    ASSERT_EQ(Page().ParamEditors.size(), 2u);
    SetText(Page().ParamEditors[1]->Combo, "Grad");
    Page().OfflineParamEditChange(Page().ParamEditors[1]->Combo);
    Page().Button_StartOfflineAnalyseClick(Page().Button_StartOfflineAnalyse);

    ASSERT_EQ(node->childCount(), 3);
    EXPECT_EQ(GetNodeText(node->child(2)), "Grad");
    EXPECT_EQ(NodeImage(node->child(2)), IMG_LAYER);
    CQelDatei reread(file->FileName);
    ASSERT_EQ(reread.Fields.size(), 1u);
    ASSERT_EQ(reread.Fields[0]->Layers.size(), 3u);
    EXPECT_EQ(reread.Fields[0]->Layers[2]->QuantityName, "Grad");
    EXPECT_NEAR(reread.Fields[0]->Layers[2]->Values[2][1], 20.0, 1e-9);
    EXPECT_EQ(MainForm->LastPlotMode(), 4);
}

void SendTreeMouse(QTreeWidget* tree, QEvent::Type type, QTreeWidgetItem* node)
{
    const QPointF at = tree->visualItemRect(node).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &event);
}

void DoubleClickNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
        SendTreeMouse(tree, type, node);
}

QTreeWidgetItem* NodeNamed(QTreeWidget* tree, const std::string& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (GetNodeText(*it) == text)
            return *it;
    return nullptr;
}

void AnalysisWiring::AnalyseField(const std::string& name)
{
    MainForm->ModeButton_Analyse->click();
    ASSERT_EQ(MainForm->Mode, 2);
    QTreeWidget* tree = MainForm->QELFiles_TreeView;
    tree->expandAll();
    Application->ProcessMessages();
    QTreeWidgetItem* node = NodeNamed(tree, name);
    ASSERT_NE(node, nullptr);
    DoubleClickNode(tree, node);
    Application->ProcessMessages();
    ASSERT_NE(MainForm->CurrentMessfeld(), nullptr);
}

TEST_F(AnalysisWiring, ARunLeavesTheMethodAndTheMenusAsTheUserLeftThem)
{
    // As a new user tries it: analysing, a double click on the field
    // "Messung 1", the 2D tab, "average variance", "... apply".
    ASSERT_NO_FATAL_FAILURE(LinkMeasurementProject());
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(AnalyseField("Messung 1"));
    QTabWidget* views = MainForm->Pages_Visualisation;
    views->tabBar()->setCurrentIndex(views->indexOf(MainForm->Views->Page2DPlot));
    Application->ProcessMessages();

    QComboBox* methods = Page().OfflineAnalyse_ComboboxMethodes;
    auto choose = [methods](int item) {
        methods->setCurrentIndex(item);
        Q_EMIT methods->activated(item);
    };
    // The menus of the other modes, which mode 2 turns off.
    const std::pair<const char*, QMenu*> otherModes[] = {{"monitoring", MainForm->MainMenue_Monitor},
                                                         {"report", MainForm->MainMenue_Report},
                                                         {"device setup", MainForm->MainMenue_DeviceSetup}};
    for (const auto& [name, menu] : otherModes)
        ASSERT_FALSE(menu->menuAction()->isEnabled()) << name << " before the run";

    struct Case {
        const char* What;
        int Method;
        // Rows typed before the start; a1 = a2 ends the method without result.
        std::vector<std::string> Rows;
    };
    const Case cases[] = {{"average variance", 1, {}},
                          {"a degree of moisture that ends early", 3, {"5", "5"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        choose(c.Method);
        for (size_t row = 0; row < c.Rows.size(); ++row) {
            SetText(Page().ParamEditors.at(row)->Combo, c.Rows[row]);
            Page().OfflineParamEditChange(Page().ParamEditors[row]->Combo);
        }
        ASSERT_TRUE(Page().Button_StartOfflineAnalyse->isEnabled());
        Page().Button_StartOfflineAnalyse->click();
        Application->ProcessMessages();
        EXPECT_EQ(methods->currentIndex(), c.Method);
        EXPECT_TRUE(methods->isEnabled());
        EXPECT_TRUE(Page().Button_StartOfflineAnalyse->isEnabled());
        EXPECT_EQ(MainForm->Mode, 2);
        for (const auto& [name, menu] : otherModes)
            EXPECT_FALSE(menu->menuAction()->isEnabled()) << name;
        EXPECT_TRUE(MainForm->MainMenue_Analyse->menuAction()->isEnabled());
        EXPECT_TRUE(MainForm->menuBar()->isEnabled());
    }
}

// A project in a folder whose name holds an umlaut and an emoji, analysed:
// the page's file location and the memo show its path as the system names
// it.
// A weight typed into the chosen filter, not saved, then "Messfeld >
// Eigensch./Formatieren" left with "Abbrechen": the dialog saved nothing, so
// the analysis page stays as the user left it, the edit and its save button
// with it.
TEST_F(AnalysisWiring, TheFormatDialogCancelledKeepsAnUnsavedFilterEdit)
{
    ASSERT_NO_FATAL_FAILURE(LinkMeasurementProject());
    CreateAndShow();
    Optionen->SpatialFilters.Clear();
    Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 1 1 1 1 1 1 1 1 1");
    Optionen->FixedFilterCount = 0;
    ASSERT_NO_FATAL_FAILURE(AnalyseField("Messung 1"));
    QTabWidget* views = MainForm->Pages_Visualisation;
    views->tabBar()->setCurrentIndex(views->indexOf(MainForm->Views->Page2DPlot));
    Application->ProcessMessages();
    UserStepComboTo(Page().OfflineAnalyse_ComboboxMethodes, 4);
    UserStepComboTo(Page().ParamEditors.at(0)->Combo, 0);
    ASSERT_NE(Page().CurrentFilter, nullptr);
    QComboBox* weight = Page().ParamEditors.at(6)->Combo;
    FocusOn(weight);
    UserKey(weight, Qt::Key_A, Qt::ControlModifier);
    UserType(weight, "2");
    UserKey(weight, Qt::Key_Tab);
    ASSERT_EQ(Page().CurrentFilter->Weights[0], 2.0);
    ASSERT_TRUE(Page().Button_SaveNewAlgo->isEnabled());

    QTimer::singleShot(0, [] {
        ASSERT_NE(FormatMessfeldForm, nullptr);
        UserClick(FormatMessfeldForm->Button_Cancel);
    });
    MainForm->Messfeld_Submenu_Formatieren->trigger();
    Application->ProcessMessages();
    EXPECT_EQ(Page().OfflineAnalyse_ComboboxMethodes->currentIndex(), 4);
    ASSERT_NE(Page().CurrentFilter, nullptr);
    EXPECT_EQ(Page().CurrentFilter->Weights[0], 2.0);
    EXPECT_EQ(GetText(Page().ParamEditors.at(6)->Combo), "2");
    EXPECT_TRUE(Page().Button_SaveNewAlgo->isEnabled());
    EXPECT_EQ(MainForm->CurrentMessfeld()->Name, "Messung 1");
}

TEST_F(AnalysisWiring, APathBeyond1252ShowsAsTheSystemNamesIt)
{
    const std::string folder = projects_ + "/home \xC3\x9C \xF0\x9F\x98\x80";
    std::filesystem::create_directories(folder);
    const std::string path = FileNameToAnsi(folder + "/messung.qel");
    {
        CQelDatei file("");
        auto* field = new CMessfeld();
        MakeAnalysisField(*field, 4, 3, 1, [](int c, int r) { return c * 10.0 + r; });
        field->Name = "Messung 1";
        field->SetDimensions(300, 100, 0, 0);
        file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        ASSERT_TRUE(file.Save(path));
    }
    WriteSettings("\r\n[filelocations]\r\nfile0=" + path + "\r\n");
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(AnalyseField("Messung 1"));

    const QString shown = QString::fromUtf8(folder.c_str()) + QStringLiteral("/messung.qel");
    EXPECT_EQ(Page().Label_ArchivLocation->text(), shown);
    EXPECT_TRUE(MainForm->Memo->toPlainText().contains(shown)) << MainForm->Memo->toPlainText().toStdString();
}

// While the question of the 2D map's picture waits, a click on the
// analysis' unload button does nothing: the result field the question is
// about stays, and the answer draws it.
TEST_F(AnalysisWiring, TheResultFieldStaysWhileTheMapsPictureQuestionWaits)
{
    ASSERT_NO_FATAL_FAILURE(ChooseMeanFilterOn2DMap());
    Page().Button_StartOfflineAnalyseClick(Page().Button_StartOfflineAnalyse);
    CMessfeld* result = Page().ResultField();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(MainForm->Plot2D, nullptr);
    ASSERT_EQ(MainForm->Plot2D->Field, result);
    Application->ProcessMessages();
    QPushButton* unload = Page().Button_UnloadOfflineAnalyse;
    ASSERT_TRUE(unload->isVisible() && unload->isEnabled());

    MainForm->Plot2D->ShowMenu(nullptr, Qt::RightButton);
    MainForm->Menu_AddReportElement->hide();
    QGuiApplication::clipboard()->clear();
    TControlBox* box = ControlBox;
    bool reached = true;
    auto user = std::make_unique<WhenShown>(box, [&](QWidget*) {
        UserClick(unload);
        UserClick(box->Button_Left);
        if (box->ResultCode == 0) {
            reached = false;
            box->Button_Click(box->Button_Left);
        }
    });
    MainForm->Menue_copyto_Clipboard->trigger();
    user.reset();
    EXPECT_TRUE(reached);
    EXPECT_EQ(Page().ResultField(), result);
    EXPECT_EQ(MainForm->AnalysisResultField, result);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());

    Page().Unload();
    MainForm->Workspace.SetOfflineArchive(nullptr);
}

// The records whose map the window painted while a run went on: the map's
// paintings, each with the record the track bar stood at.
class PaintedRecords : public QObject {
public:
    PaintedRecords(QWidget* map, COfflineAnalysePart& page) : map_(map), page_(page) { map_->installEventFilter(this); }
    ~PaintedRecords() override { map_->removeEventFilter(this); }
    std::set<int> Records;
    // Whether a step button to another record was offered while it ran.
    bool StepOffered = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == map_ && event->type() == QEvent::Paint && page_.Running) {
            Records.insert(page_.OfflineAnalyse_TrackBar->Position());
            StepOffered = StepOffered || page_.Button_ChooseOfflineAnalyseMinus->isEnabled()
                          || page_.Button_ChooseOfflineAnalysePlus->isEnabled();
        }
        return false;
    }

private:
    QWidget* map_;
    COfflineAnalysePart& page_;
};

// The spatial filter saved into every record of an archive, with the
// profile autoscaled over all records, chosen with the keys and started
// with a click: the window paints each record's map while the run goes on,
// and at its end the map shows the result, not the measured values.
TEST_F(AnalysisWiring, AFilterSavedIntoAnArchivePaintsEveryRecordAndEndsOnItsResult)
{
    constexpr int kRecords = 6;
    ASSERT_NO_FATAL_FAILURE(LoadArchiveWithMeanFilter(kRecords));
    ASSERT_NO_FATAL_FAILURE(ChooseSavedMeanFilter());

    PaintedRecords painted(MainForm->Views->SingleImage, Page());
    UserClick(Page().Button_StartOfflineAnalyse);
    std::set<int> all;
    for (int r = 0; r < kRecords; ++r)
        all.insert(r);
    EXPECT_EQ(painted.Records, all);
    EXPECT_FALSE(painted.StepOffered) << "the run steps through the records itself";
    EXPECT_TRUE(Page().Button_ChooseOfflineAnalyseMinus->isEnabled() || Page().Button_ChooseOfflineAnalysePlus->isEnabled())
        << "after the run the records can be stepped through again";

    ASSERT_NE(Page().ResultField(), nullptr);
    ASSERT_NE(MainForm->Plot2D, nullptr);
    EXPECT_EQ(MainForm->Plot2D->Field, Page().ResultField());
    EXPECT_EQ(MainForm->LastPlotMode(), 4);
    Page().Unload();
    MainForm->Workspace.SetOfflineArchive(nullptr);
}

// Saved into every record with "all records scaled alike": records whose
// results span very different ranges all get one colour profile, the same
// bands and colours, so that one value has one colour in every record.
TEST_F(AnalysisWiring, AllRecordsScaledAlikeShareOneProfile)
{
    const double scale[] = {1, 37, 500};
    ASSERT_NO_FATAL_FAILURE(
        LoadArchiveWithMeanFilter(3, [&scale](int i, int c, int r) { return (c * 10 + r) * scale[i]; }));
    ASSERT_NO_FATAL_FAILURE(ChooseSavedMeanFilter());
    UserClick(Page().Button_StartOfflineAnalyse);
    std::unique_ptr<CQelDatei> firstFile = SavedRecord(0);
    ASSERT_NE(firstFile, nullptr);
    const CFarbProfil& first = firstFile->Fields[0]->Layers.back()->ColorProfile;
    EXPECT_GT(first.Count, 2u);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<CQelDatei> file = SavedRecord(i);
        ASSERT_NE(file, nullptr);
        const CFarbProfil& saved = file->Fields[0]->Layers.back()->ColorProfile;
        EXPECT_EQ(saved.ToText(), first.ToText());
        for (double value : {10.0, 1000.0, 10000.0})
            EXPECT_EQ(saved.GetColor(value), first.GetColor(value)) << value;
    }
    Page().Unload();
    MainForm->Workspace.SetOfflineArchive(nullptr);
}

// While a run saves into every record, the layer box beside the record
// choice is grey: the user's choice of the second layer in the middle of
// the run changes nothing, and every record is filtered from the layer the
// run began with (layer 0 holds values below 1000, layer 1 above).
TEST_F(AnalysisWiring, TheLayerBoxStaysAsItWasWhileARunSaves)
{
    constexpr int kRecords = 5;
    ASSERT_NO_FATAL_FAILURE(LoadArchiveWithMeanFilter(kRecords));
    ASSERT_TRUE(Page().ComboBox_ShowLayer->isVisible());
    ASSERT_EQ(Page().ComboBox_ShowLayer->currentIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseSavedMeanFilter());
    bool tried = false;
    bool offered = true;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (tried || !Page().Running || Page().OfflineAnalyse_TrackBar->Position() < 1)
            return;
        tried = true;
        offered = Page().ComboBox_ShowLayer->isEnabled();
        UserStepComboTo(Page().ComboBox_ShowLayer, 1);
    });
    user.start(1);
    UserClick(Page().Button_StartOfflineAnalyse);
    user.stop();
    ASSERT_TRUE(tried) << "the run ended before the user could choose";
    EXPECT_FALSE(offered);
    EXPECT_TRUE(Page().ComboBox_ShowLayer->isEnabled()) << "offered again after the run";
    for (int i = 0; i < kRecords; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<CQelDatei> file = SavedRecord(i);
        ASSERT_NE(file, nullptr);
        for (const auto& column : file->Fields[0]->Layers.back()->Values)
            for (double v : column)
                EXPECT_LT(v, 1000) << "filtered from layer 1";
    }
    Page().Unload();
    MainForm->Workspace.SetOfflineArchive(nullptr);
}

// A clock that moves on by a step each time it is read, as real time does
// while the program works.
class SteppingClock : public ManualClock {
public:
    explicit SteppingClock(uint64_t step) : step_(step) {}
    uint64_t TickMs() override
    {
        const uint64_t now = ManualClock::TickMs();
        SleepMs(static_cast<uint32_t>(step_));
        return now;
    }

private:
    uint64_t step_;
};

// "Average variance" over every record of an archive, chosen and started
// with the keyboard and the mouse: the chart shows the minimum, mean and
// maximum of each record. Painting the chart after each record would cost
// the square of the records; it is painted at most every so often.
TEST_F(AnalysisWiring, AverageVarianceOverAnArchivePaintsTheChartAtAPace)
{
    constexpr int kRecords = 80;
    struct Case {
        // ms the clock moves on per reading; 0 holds it. Each record is read
        // as a step whose window pulses read the clock too: at 1 ms a reading
        // a record of this archive takes some 30 ms of the clock.
        uint64_t step;
        int mostPaintings; // of the chart while the run goes on
        bool paintedMeanwhile;
    };
    CreateAndShow();
    MainForm->resize(1000, 760);
    const std::string folder = WriteArchive(kRecords, [](CMessfeld& f, int i) {
        MakeAnalysisField(f, 4, 3, 1, [i](int c, int r) { return 20 + i % 7 + c * 3 + r * 2; });
    });
    CQelArchiv archive(folder);
    ASSERT_EQ(archive.CheckFiles(), 0);
    MainForm->Workspace.SetOfflineArchive(&archive);
    SetActiveSheet(MainForm->Views->Page2DPlot);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    Application->ProcessMessages();
    QComboBox* methods = Page().OfflineAnalyse_ComboboxMethodes;
    methods->setFocus();
    while (methods->currentIndex() < 1)
        UserKey(methods, Qt::Key_Down);
    ASSERT_EQ(methods->currentIndex(), 1);
    Application->ProcessMessages();

    CChart& chart = *Page().OfflineAnalyse_Chart;
    for (const Case& c : {Case{0, 3, false}, Case{1, kRecords / 4, true}}) {
        SCOPED_TRACE(c.step);
        std::unique_ptr<ManualClock> clock =
            c.step == 0 ? std::make_unique<ManualClock>() : std::make_unique<SteppingClock>(c.step);
        SetClockSource(clock.get());
        const long long paintings = chart.ScreenPaintings();
        const long long points = chart.ScreenPaintedPoints();
        long long paintingsMeanwhile = 0;
        bool partlyDrawn = false; // a painting showed some records, not all
        chart.OnAfterDraw = [&] {
            if (Page().Running) {
                ++paintingsMeanwhile;
                const int shown = Page().Series_MW->Count();
                partlyDrawn = partlyDrawn || (shown > 0 && shown < kRecords);
            }
        };
        ASSERT_TRUE(Page().Button_StartOfflineAnalyse->isVisible() && Page().Button_StartOfflineAnalyse->isEnabled());
        UserClick(Page().Button_StartOfflineAnalyse);
        Application->ProcessMessages();
        chart.OnAfterDraw = nullptr;
        SetClockSource(nullptr);

        ASSERT_EQ(Page().Series_MW->Count(), kRecords + 1) << "a stair per record and the closing point";
        EXPECT_LE(paintingsMeanwhile, c.mostPaintings);
        EXPECT_EQ(partlyDrawn, c.paintedMeanwhile) << "the chart grows on view while the run goes on";
        EXPECT_GT(chart.ScreenPaintings(), paintings) << "the finished chart is on view";
        // Each painting draws every point so far: a few paintings of the
        // whole chart, not one per record.
        const long long whole = 3 * (kRecords + 1) + 2;
        EXPECT_LE(chart.ScreenPaintedPoints() - points, (c.mostPaintings + 2) * whole);
    }
    Page().Unload();
    MainForm->Workspace.SetOfflineArchive(nullptr);
}

// A spatial filter saved as a layer of a linked project's field, another
// program renames the project's other field, and the filter is applied and
// saved again: the field's node lists each layer the file holds once, in
// the file's order.
TEST_F(AnalysisWiring, AResultSavedAfterAnotherProgramRenamedAFieldIsListedOnce)
{
    const std::string path = projects_ + "/messung.qel";
    {
        CQelDatei file("");
        for (const char* name : {"Messung 1", "Messung 2"}) {
            auto* field = new CMessfeld();
            MakeAnalysisField(*field, 4, 3, 2, [](int c, int r) { return c * 10.0 + r; });
            field->Name = name;
            field->SetDimensions(300, 100, 0, 0);
            unsigned code = 0;
            ASSERT_TRUE(field->CheckConsistency(code)) << code;
            file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        }
        ASSERT_TRUE(file.Save(path));
    }
    WriteSettings("\r\n[filelocations]\r\nfile0=" + path + "\r\n");
    CreateAndShow();
    Optionen->SpatialFilters.Clear();
    Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 1 1 1 1 1 1 1 1 1");
    Optionen->FixedFilterCount = 1;
    // Analysing, then a double click on the field's first layer.
    MainForm->ModeButton_Analyse->click();
    ASSERT_EQ(MainForm->Mode, 2);
    MainForm->QELFiles_TreeView->expandAll();
    Application->ProcessMessages();
    QTreeWidgetItem* field = NodeNamed(MainForm->QELFiles_TreeView, "Messung 1");
    ASSERT_NE(field, nullptr);
    // The first double click reads the project; its layers are listed then.
    DoubleClickNode(MainForm->QELFiles_TreeView, field);
    Application->ProcessMessages();
    field->setExpanded(true);
    ASSERT_GT(field->childCount(), 0) << "the tree lists the field's layers";
    DoubleClickNode(MainForm->QELFiles_TreeView, field->child(0));
    Application->ProcessMessages();
    ASSERT_NE(MainForm->CurrentMessfeld(), nullptr);
    QTabWidget* views = MainForm->Pages_Visualisation;
    views->tabBar()->setCurrentIndex(views->indexOf(MainForm->Views->Page2DPlot));
    Application->ProcessMessages();
    const auto applySaved = [this] {
        UserStepComboTo(Page().OfflineAnalyse_ComboboxMethodes, 4);
        UserStepComboTo(Page().ParamEditors.at(0)->Combo, 0);
        ASSERT_TRUE(Page().RowShown(1));
        UserStepComboTo(Page().ParamEditors[1]->Combo, 1);
        UserClick(Page().Button_StartOfflineAnalyse);
        Application->ProcessMessages();
    };
    ASSERT_NO_FATAL_FAILURE(applySaved());
    {
        CQelDatei other(path);
        ASSERT_EQ(other.Fields.size(), 2u);
        other.Fields[1]->Name = "Messung 3";
        ASSERT_TRUE(other.Save());
    }
    ASSERT_NO_FATAL_FAILURE(applySaved());

    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Name, "Messung 3");
    std::vector<std::string> inFile;
    for (const CLayer* layer : reread.Fields[0]->Layers)
        inFile.push_back(layer->QuantityName);
    EXPECT_EQ(inFile.size(), 4u);
    QTreeWidgetItem* node = MainForm->CurrentFieldNode();
    ASSERT_NE(node, nullptr);
    std::vector<std::string> inTree;
    for (int i = 0; i < node->childCount(); ++i)
        inTree.push_back(GetNodeText(node->child(i)));
    EXPECT_EQ(inTree, inFile);
    EXPECT_NE(NodeNamed(MainForm->QELFiles_TreeView, "Messung 3"), nullptr);
    Page().Unload();
}

} // namespace
