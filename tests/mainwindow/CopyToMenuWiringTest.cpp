// The main window's copy-to menu: its entries in order, and what the views
// hand to it reaching a report page or an export file.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/NameTaker.h"
#include "tests/support/UserInput.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/StepProgress.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"
#include "reports/Page.h"
#include "reports/Report.h"
#include "reports/ReportPart.h"
#include "views/Messfeld2DPlot.h"
#include "views/ViewPages.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

class CopyToWiring : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        exports = tmp_ / "exports";
        ForceDirectories(exports);
        WriteSettings("exportpath=" + exports + "\r\n");
        form = CreateAndShow();
        form->PopupMenu = [](QMenu*, QPoint) {};
        project = std::make_unique<CQelDatei>(projects_ + "/site.qel");
        auto* field = new CMessfeld();
        field->Init(MF_TYPE_2D, 3, 4, 1, nullptr, false);
        field->Name = "wall";
        field->SetDimensions(300, 400, 0, 0);
        unsigned code = 0;
        field->CheckConsistency(code);
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        form->Workspace.SetCurrentProjectFile(project.get());
        form->Workspace.SetCurrentMessfeld(field);
    }
    void TearDown() override
    {
        form->Workspace.SetCurrentMessfeld(nullptr);
        form->Workspace.SetCurrentProjectFile(nullptr);
        MainWindowTest::TearDown();
    }
    // The open field becomes a map of three layers of 60 x 40 readings,
    // each its own (with shares that have no short decimal form), a cell
    // without value and a marked one in each layer; layer 1 shown.
    CMessfeld& MakeAThreeLayerMap()
    {
        CMessfeld& field = *form->CurrentMessfeld();
        field.Init(MF_TYPE_2D_LAYERS, 60, 40, 3, nullptr, false);
        field.SetDimensions(5900, 3900, 0, 0);
        for (int l = 2; l >= 0; --l) {
            field.SelectLayer(l);
            for (size_t c = 0; c < field.Values.size(); ++c)
                for (size_t u = 0; u < field.Values[c].size(); ++u)
                    field.Values[c][u] = l * 1000 + static_cast<double>(c) + static_cast<double>(u) / 3.0;
            field.Values[1][2] = MF_NO_VALUE;
            field.Values[2][1] = MF_MARKED_NO_VALUE;
        }
        field.SelectLayer(1);
        unsigned code = 0;
        field.CheckConsistency(code);
        return field;
    }
    // The user's right click on the shown map and a click on the entry in
    // the menu that opens ("in Reportelementablage einfügen" by default).
    void CopyTheMapInto(QAction* entry = nullptr)
    {
        form->PopupMenu = {};
        QWidget* map = form->Views->SingleImage;
        const QRect inSight = map->visibleRegion().boundingRect();
        ASSERT_FALSE(inSight.isEmpty()) << "the map is not in sight";
        UserClick(map, inSight.center(), Qt::RightButton);
        QMenu* menu = form->Menu_AddReportElement;
        ASSERT_TRUE(menu->isVisible());
        UserClick(menu, menu->actionGeometry(entry ? entry : form->Menue_copyto_ReportElementPool).center());
    }
    // Shows the open field on a view sheet and lets the deferred rebuild run.
    void ShowOn(QWidget* sheet)
    {
        SetActiveSheet(sheet);
        form->LateRefeshTimerTimer();
    }

    TMainForm* form = nullptr;
    std::unique_ptr<CQelDatei> project;
    std::string exports;
};

TEST_F(CopyToWiring, TheEntriesInMenuOrderWithTheTemplateHidden)
{
    std::vector<std::pair<std::string, int>> entries;
    for (const QAction* entry : form->Menu_AddReportElement->actions())
        entries.emplace_back(entry->isSeparator() ? "-" : entry->objectName().toStdString(), GetTag(entry));
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{
                           {"Menue_copyto_activReportPage", 5552},
                           {"Menue_copyto_ReportElementPool", 5553},
                           {"Menue_copyto_extern_template", 5592},
                           {"Menue_copyto_Clipboard", 5554},
                           {"Menue_copyto_File", 5580},
                           {"-", 0},
                           {"Menue_PropsOfData", 2106},
                       }));
    EXPECT_FALSE(form->Menue_copyto_extern_template->isVisible());
    EXPECT_EQ(form->Menue_copyto_File->text(), AnsiToQString(Optionen->GetText(5580)));
}

TEST_F(CopyToWiring, TheTableGoesIntoAnExportFileAndOntoANewReportPage)
{
    ShowOn(form->Views->PageTable);
    ASSERT_NE(form->TableView, nullptr);
    TStringGrid* grid = form->Views->MainTable;
    ASSERT_EQ(form->ReportSourceControl.Control(), grid);
    const int c = grid->FixedCols(), r = grid->FixedRows();
    grid->SetSelection(TGridRect{c, r, c + 1, r});
    const std::string first = grid->Cell(c, r) + "\t" + grid->Cell(c + 1, r) + "\r\n";

    dialogs_.AnswerButton(MsgAnswer::No);
    form->Menue_copyto_File->trigger();
    ASSERT_EQ(dialogs_.Asked().size(), 2u);
    EXPECT_EQ(dialogs_.Asked()[1].Text.substr(dialogs_.Asked()[1].Text.find('\n') + 1),
              exports + "/ExportTable0001.txt");
    EXPECT_EQ(ReadTestFile(exports + "/ExportTable0001.txt"), first);

    dialogs_.Clear();
    dialogs_.AnswerButton(MsgAnswer::No);
    form->Menue_copyto_activReportPage->trigger();
    ASSERT_TRUE(form->Reports->CurrentReport);
    const CPage& page = *form->Reports->CurrentReport->Pages[0];
    ASSERT_EQ(page.Elements.size(), 1u);
    EXPECT_EQ(page.Elements[0]->Kind, rekTable);
    EXPECT_EQ(page.Elements[0]->Caption, "site->wall");
    EXPECT_TRUE(IsActiveSheet(form->Reports->PagePrintView));
    form->Reports->CurrentReport->Modified = false; // closing asks nothing
}

// A table just opened, before any click: its first data cell is the current
// cell, and the export takes it.
TEST_F(CopyToWiring, AFreshTableExportsItsCurrentCell)
{
    ShowOn(form->Views->PageTable);
    TStringGrid* grid = form->Views->MainTable;
    const int c = grid->FixedCols(), r = grid->FixedRows();
    EXPECT_EQ(grid->Selection(), (TGridRect{c, r, c, r}));
    dialogs_.AnswerButton(MsgAnswer::No);
    form->Menue_copyto_File->trigger();
    ASSERT_EQ(dialogs_.Asked().size(), 2u) << "the export did nothing";
    EXPECT_EQ(ReadTestFile(exports + "/ExportTable0001.txt"), grid->Cell(c, r) + "\r\n");
}

// A field with more values than a table shows: its table holds only the
// reason. The export button and the right click tell that reason and offer
// no copy that would hold nothing; clipboard and export folder stay as
// they were.
TEST_F(CopyToWiring, AFieldTooLargeForTheTableIsNotExportedWithoutAWord)
{
    form->PopupMenu = {};
    UserClick(form->ModeButton_Analyse);
    ASSERT_EQ(form->Mode, 2);
    CMessfeld& field = *form->CurrentMessfeld();
    field.Init(MF_TYPE_2D, 1001, 1000, 1, nullptr, false);
    field.SetDimensions(100000, 99900, 0, 0);
    unsigned code = 0;
    field.CheckConsistency(code);
    ShowOn(form->Views->PageTable);
    ASSERT_NE(form->TableView, nullptr);
    ASSERT_TRUE(form->TableView->Refused);
    QGuiApplication::clipboard()->setText("before");
    // The table's own reason, with the field's count and the limit.
    const std::string reason = form->Views->MainTable->Cell(0, 0);
    ASSERT_NE(reason.find("1001000"), std::string::npos) << reason;

    UserClick(form->Views->Button_Table_Export);
    EXPECT_FALSE(form->Menu_AddReportElement->isVisible());
    ASSERT_EQ(dialogs_.Asked().size(), 1u) << "the button did nothing and said nothing";
    EXPECT_NE(dialogs_.Last().Text.find(reason), std::string::npos) << dialogs_.Last().Text;

    dialogs_.Clear();
    TStringGrid* grid = form->Views->MainTable;
    UserClick(grid->viewport(), grid->CellRect(0, 0).center(), Qt::RightButton);
    EXPECT_FALSE(form->Menu_AddReportElement->isVisible());
    QMenu* own = form->TableView->TablePopup.get();
    ASSERT_TRUE(own->isVisible());
    ASSERT_TRUE(form->TableView->Item_CopyTable->isEnabled());
    UserClick(own, own->actionGeometry(form->TableView->Item_CopyTable).center());
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_NE(dialogs_.Last().Text.find(reason), std::string::npos) << dialogs_.Last().Text;

    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(exports), {}), 0);
}

// The table exported into a numbered file or taken into the pool of report
// elements, with their folder on a full disk: the message names the place
// and the system's reason in the interface's language and nothing is left
// there; once there is space the
// same entry writes the file.
TEST_F(CopyToWiring, ATableCopiedOntoAFullDiskNamesTheSystemsReasonAndLeavesNothing)
{
    ShowOn(form->Views->PageTable);
    TStringGrid* grid = form->Views->MainTable;
    const std::string cell = grid->Cell(grid->FixedCols(), grid->FixedRows()) + "\r\n";
    struct Case {
        const char* name;
        QAction* entry;
        std::string COptionen::*folder;
        const char* written;
        size_t askedWhenWritten;
    };
    const Case cases[] = {
        {"export file", form->Menue_copyto_File, &COptionen::ExportPath, "ExportTable0001.txt", 2},
        {"element pool", form->Menue_copyto_ReportElementPool, &COptionen::ReportFolder, "resource0001.txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        if (!disk.Available())
            GTEST_SKIP() << "needs root to mount a small file system";
        (*Optionen).*c.folder = disk.Path();
        dialogs_.Clear();
        dialogs_.AnswerButton(MsgAnswer::No);
        c.entry->trigger();
        ASSERT_EQ(dialogs_.Asked().size(), 2u);
        const std::string told = dialogs_.Last().Text;
        EXPECT_NE(told.find(c.askedWhenWritten == 2 ? disk / c.written : disk.Path()), std::string::npos) << told;
        // The system's reason in the interface's language (German here).
        EXPECT_NE(told.find("\r\nAuf dem Datentr\xE4ger ist kein Speicherplatz mehr frei\r\n"), std::string::npos) << told;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.Path()), {}), 1) << "only the filler";

        disk.Free();
        dialogs_.Clear();
        dialogs_.AnswerButton(MsgAnswer::No);
        c.entry->trigger();
        EXPECT_EQ(dialogs_.Asked().size(), c.askedWhenWritten);
        EXPECT_EQ(ReadTestFile(disk / c.written), cell);
    }
}

TEST_F(CopyToWiring, The2DPlotBecomesAPlotElementWithTheSettingsOptions)
{
    ShowOn(form->Views->Page2DPlot);
    ASSERT_NE(form->Plot2D, nullptr);
    form->Plot2D->ShowMenu(nullptr, Qt::RightButton);
    form->Menu_AddReportElement->hide();
    ASSERT_EQ(form->ReportSourceControl.Kind(), ReportSourceKind::PlotCanvas);
    form->Menue_copyto_activReportPage->trigger();
    ASSERT_TRUE(form->Reports->CurrentReport);
    const CPage& page = *form->Reports->CurrentReport->Pages[0];
    ASSERT_EQ(page.Elements.size(), 1u);
    EXPECT_EQ(page.Elements[0]->Kind, rekPlot2D);
    EXPECT_EQ(page.Elements[0]->Parameter1, 62); // every plot2D option on by default
    EXPECT_NE(page.Elements[0]->Field(), form->CurrentMessfeld()) << "the element keeps a copy";
    form->Reports->CurrentReport->Modified = false;
}

// "in Reportelementablage einfügen" and "auf Reportseite einfügen" of a map
// are steps: the status line shows the entry's name and how far it is,
// rising, while the window answers; a click on another mode meanwhile is
// refused.
TEST_F(CopyToWiring, TheMapGoesIntoThePoolOrOntoAPageAsAStepThatShowsHowFarItIs)
{
    Optionen->ReportFolder = tmp_ / "reports";
    ForceDirectories(Optionen->ReportFolder);
    MakeAThreeLayerMap();
    UserClick(form->ModeButton_Report);
    const int mode = form->Mode;
    std::vector<std::string> shown;
    StepProgress::SetDisplay([&](const std::string& what, int percent) {
        if (!what.empty())
            shown.push_back(what + " " + std::to_string(percent) + " %");
    });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    const struct {
        QAction* entry;
        int text;
    } cases[] = {{form->Menue_copyto_ReportElementPool, 5553}, {form->Menue_copyto_activReportPage, 5552}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ShowOn(form->Views->Page2DPlot);
        ASSERT_NE(form->Plot2D, nullptr);
        shown.clear();
        int turns = 0;
        QTimer meanwhile;
        QObject::connect(&meanwhile, &QTimer::timeout, [&] {
            if (StepProgress::Current() && turns++ == 0)
                UserClick(form->ModeButton_Analyse);
        });
        {
            meanwhile.start(0);
            LeapingClock clock;
            SetClockSource(&clock);
            CopyTheMapInto(c.entry);
            SetClockSource(nullptr);
            meanwhile.stop();
        }
        EXPECT_GT(turns, 0) << "the window did not answer during the copy";
        EXPECT_EQ(form->Mode, mode) << "the click on another mode during the copy was not refused";
        const std::string step = Optionen->GetText(c.text) + " ";
        std::vector<int> percents;
        for (const std::string& seen : shown)
            if (seen.rfind(step, 0) == 0)
                percents.push_back(std::stoi(seen.substr(step.size())));
        ASSERT_GE(percents.size(), 3u) << "texts seen: " << shown.size();
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_LT(percents.front(), 20);
        EXPECT_GE(percents.back(), 80);
    }
    EXPECT_EQ(form->Reports->PoolElements().size(), 1u);
    ASSERT_TRUE(form->Reports->CurrentReport);
    EXPECT_EQ(form->Reports->CurrentReport->Pages[0]->Elements.size(), 1u);
    form->Reports->CurrentReport->Modified = false; // closing asks nothing
}

// Into a pool that holds two maps already (layers 0 and 2 shown then), the
// map with layer 1 shown: the earlier elements' files and stored lines stay
// as they were, and the new element holds the field with exactly the shown
// layer's readings as its only layer, in memory and in its file.
TEST_F(CopyToWiring, AMapCopiedIntoThePoolLeavesTheEarlierElementsAndHoldsTheShownLayerAlone)
{
    Optionen->ReportFolder = tmp_ / "reports";
    ForceDirectories(Optionen->ReportFolder);
    CMessfeld& field = MakeAThreeLayerMap();
    const std::string folder = Optionen->ReportFolder + "/";
    UserClick(form->ModeButton_Analyse);
    for (int layer : {0, 2}) {
        field.SelectLayer(layer);
        ShowOn(form->Views->Page2DPlot);
        CopyTheMapInto();
    }
    ASSERT_EQ(form->Reports->PoolElements().size(), 2u);
    const std::string first = ReadTestFile(folder + "resource0001.qel");
    const std::string second = ReadTestFile(folder + "resource0002.qel");
    // The stored line of pool element n.
    auto poolLine = [this](int n) {
        const std::string settings = ReadSettings();
        const std::string key = "\nreportelement" + std::to_string(n) + "=";
        const size_t at = settings.find(key);
        return at == std::string::npos ? std::string() : settings.substr(at, settings.find('\r', at) - at);
    };
    const std::string lines[] = {poolLine(0), poolLine(1)};
    ASSERT_FALSE(lines[1].empty());

    field.SelectLayer(1);
    ShowOn(form->Views->Page2DPlot);
    CopyTheMapInto();
    const std::vector<CReportElement*> pool = form->Reports->PoolElements();
    ASSERT_EQ(pool.size(), 3u);
    EXPECT_EQ(ReadTestFile(folder + "resource0001.qel"), first);
    EXPECT_EQ(ReadTestFile(folder + "resource0002.qel"), second);
    EXPECT_EQ(poolLine(0), lines[0]);
    EXPECT_EQ(poolLine(1), lines[1]);
    EXPECT_EQ(poolLine(2).find("|resource0003.qel|"), lines[1].find("|resource0002.qel|"));

    // The readings as the field's project file holds them.
    ASSERT_TRUE(project->Save());
    int error = 0;
    const std::unique_ptr<CQelDatei> saved = CQelDatei::Open(project->FileName, error);
    ASSERT_TRUE(saved && saved->Fields.size() == 1u && saved->Fields[0]->Layers.size() == 3u);
    const CDoubleVectorVector& readings = saved->Fields[0]->Layers[1]->Values;
    const std::unique_ptr<CQelDatei> stored = CQelDatei::Open(folder + "resource0003.qel", error);
    ASSERT_TRUE(stored && stored->Fields.size() == 1u);
    for (const CMessfeld* copy : {static_cast<const CMessfeld*>(pool[2]->Field()),
                                  static_cast<const CMessfeld*>(stored->Fields[0])}) {
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->Layers.size(), 1u);
        EXPECT_EQ(copy->Name, field.Name);
        // Bit for bit, no-value markers included.
        EXPECT_TRUE(copy->Layers[0]->Values == readings);
    }
}

// A plot put on a new report page is saved each time the user clicks save,
// with the field in its resource file.
TEST_F(CopyToWiring, AReportWithAnInsertedPlotIsSavedAsOftenAsTheUserAsks)
{
    ShowOn(form->Views->Page2DPlot);
    ASSERT_NE(form->Plot2D, nullptr);
    form->Plot2D->ShowMenu(nullptr, Qt::RightButton);
    form->Menu_AddReportElement->hide();
    form->Menue_copyto_activReportPage->trigger();
    ASSERT_TRUE(form->Reports->CurrentReport);
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        UserClick(form->Reports->Button_SaveReport);
        ASSERT_TRUE(dialogs_.Asked().empty()) << dialogs_.Asked().back().Text;
        EXPECT_FALSE(form->Reports->CurrentReport->Modified);
        int error = 0;
        const auto saved = CQelDatei::Open(form->Reports->CurrentReport->Folder + "/resource0001.qel", error);
        ASSERT_TRUE(saved && saved->Fields.size() == 1u);
        EXPECT_EQ(saved->Fields[0]->Values.size(), 3u);
    }
}

// Another program creates the export file's name the moment the export
// begins to write it: the export takes the next number, the other
// program's file stays, and the message names the file written.
TEST_F(CopyToWiring, AnExportNeverTakesANameAnotherProgramTookWhileItWasWritten)
{
    form->PopupMenu = {};
    UserClick(form->ModeButton_Analyse);
    ASSERT_EQ(form->Mode, 2);
    ShowOn(form->Views->PageTable);
    ASSERT_TRUE(form->Views->MainTable->isVisible());
    TStringGrid* grid = form->Views->MainTable;
    const int c = grid->FixedCols(), r = grid->FixedRows();
    const std::string cell = grid->Cell(c, r) + "\r\n";
    const NameTaker other(exports, "theirs");
    UserClick(grid->viewport(), grid->CellRect(c, r).center());
    QPushButton* button = form->Views->Button_Table_Export;
    UserClick(button);
    QMenu* menu = form->Menu_AddReportElement;
    ASSERT_TRUE(menu->isVisible());
    dialogs_.AnswerButton(MsgAnswer::No);
    UserClick(menu, menu->actionGeometry(form->Menue_copyto_File).center());
    EXPECT_EQ(other.Taken(), 1);
    EXPECT_EQ(ReadTestFile(exports + "/ExportTable0001.txt"), "theirs");
    EXPECT_EQ(ReadTestFile(exports + "/ExportTable0002.txt"), cell);
    ASSERT_EQ(dialogs_.Asked().size(), 2u);
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(5581) + "\r\n" + exports + "/ExportTable0002.txt");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(exports), {}), 2) << "nothing left beside them";
}

} // namespace
