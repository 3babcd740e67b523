// The deferred rebuild of the open field's views and the display of a field
// of the open project file on the active view sheet.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/LowMemory.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "mainwindow/FieldDisplay.h"
#include "mainwindow/PageControls.h"
#include "modules/DblVec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "recording/GraphControl.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "reports/DiagramExport.h"
#include "reports/ReportPart.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitUntil.h"
#include "views/ViewObjects.h"
#include "views/IsoBandPainter.h"
#include "views/FieldImageSizing.h"
#include "views/ViewPages.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <memory>

namespace {

// The user's click on a sheet's tab.
void ClickTab(QWidget* sheet)
{
    QTabWidget* pages = PageControlOf(sheet);
    ASSERT_NE(pages, nullptr);
    const int index = pages->indexOf(sheet);
    ASSERT_GE(index, 0);
    UserClick(pages->tabBar(), pages->tabBar()->tabRect(index).center());
    ASSERT_TRUE(IsActiveSheet(sheet));
}

class FieldDisplay : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
        WaitForRebuild();
        form->PopupMenu = [this](QMenu* menu, QPoint) { popups.push_back(menu); };
    }
    void TearDown() override
    {
        form->Workspace.SetCurrentMessfeld(nullptr);
        form->Workspace.SetCurrentProjectFile(nullptr);
        MainWindowTest::TearDown();
    }
    // A project file with a field of each given type, each with one layer.
    void MakeProject(std::initializer_list<int> types)
    {
        project = std::make_unique<CQelDatei>(projects_ + "/p.qel");
        for (int type : types) {
            auto* field = new CMessfeld();
            field->Init(type, 3, 4, 1, nullptr, false);
            // As a project file's reader leaves it: checked.
            field->SetDimensions(300, 400, 0, 0);
            unsigned code = 0;
            field->CheckConsistency(code);
            project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        }
        form->Workspace.SetCurrentProjectFile(project.get());
    }
    void WaitForRebuild()
    {
        ASSERT_TRUE(WaitUntil([&] { return !form->LateRefeshTimer->isActive(); }));
        // The layouts the rebuild asked for (a scroll box's bars) are posted.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // A project of one 2D field, shown on the given sheet of the analysis
    // mode, both chosen as the user chooses them.
    void ShowInTheAnalysisMode(QWidget* sheet)
    {
        MakeProject({MF_TYPE_2D});
        UserClick(form->ModeButton_Analyse);
        ASSERT_EQ(form->Mode, 2);
        ClickTab(sheet);
        WaitForRebuild();
    }
    // The project of the map "Wand 2" and more, linked and loaded in the
    // project tree of the mode a mode button chooses, as the user does it;
    // its node.
    void LoadInMode(const std::string& path, std::unique_ptr<CMessfeld> more, QAbstractButton* mode,
                    QTreeWidgetItem*& projectNode)
    {
        ASSERT_NO_FATAL_FAILURE(LinkWallProject(path, std::move(more)));
        UserClick(mode);
        ASSERT_EQ(form->Mode, mode == form->ModeButton_Report ? 3 : 2);
        ClickTab(form->PageFileChoose);
        QTreeWidget* tree = form->QELFiles_TreeView;
        ASSERT_TRUE(tree->isVisible());
        projectNode = tree->topLevelItem(0)->child(0);
        SelectNode(tree, projectNode);
        ASSERT_TRUE(form->ProjectTree->LoadSelectedProjectFile(tree));
        ASSERT_EQ(projectNode->childCount(), 2);
    }
    // The user's double click on the first layer of field (its index in the
    // project) in the project tree.
    void OpenFirstLayer(QTreeWidgetItem* projectNode, int field)
    {
        QTreeWidget* tree = form->QELFiles_TreeView;
        QTreeWidgetItem* fieldNode = projectNode->child(field);
        tree->expandItem(projectNode);
        tree->expandItem(fieldNode);
        QApplication::processEvents();
        ASSERT_GT(fieldNode->childCount(), 0);
        OpenNode(fieldNode->child(0));
    }
    // The user's double click on a node of the project tree.
    void OpenNode(QTreeWidgetItem* node)
    {
        QTreeWidget* tree = form->QELFiles_TreeView;
        tree->scrollToItem(node);
        QApplication::processEvents();
        // Handed to the tree itself: in the test's window the tab bar of the
        // view sheets lies over the tree's nodes.
        const QPointF at = tree->visualItemRect(node).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &event);
        }
        WaitForRebuild();
    }
    // A project file of the map "Wand 2" and the given fields, linked in
    // the project tree.
    void LinkWallProject(const std::string& path, std::unique_ptr<CMessfeld> more = nullptr)
    {
        {
            CQelDatei file(path);
            auto* wall = new CMessfeld();
            wall->Init(MF_TYPE_2D, 3, 4, 1, nullptr, false);
            wall->SetDimensions(300, 400, 0, 0);
            wall->Name = "Wand 2";
            ASSERT_TRUE(file.AddField(wall));
            if (more) {
                ASSERT_TRUE(file.AddField(more.get()));
                (void)more.release();
            }
        }
        Optionen->ProjectFileList.Add(path);
        form->FillProjectTree(nullptr);
    }
    // The user's double click on the project's first field in the tree
    // opens it.
    void OpenTheFirstField()
    {
        form->Workspace.SetSelectedProjectFile(project.get());
        form->Workspace.SetSelectedMessfeld(project->Fields[0]);
        form->ProjectTree->MMFD_OeffnenClick();
    }

    TMainForm* form = nullptr;
    std::unique_ptr<CQelDatei> project;
    std::vector<QMenu*> popups;
};

TEST_F(FieldDisplay, ABurstOfResizesGivesOneRebuild)
{
    MakeProject({MF_TYPE_2D});
    form->Workspace.SetCurrentMessfeld(project->Fields[0]);
    SetActiveSheet(form->Views->PageTable);
    const int before = form->RebuildCount;
    for (int i = 0; i < 10; ++i)
        form->FormResize();
    EXPECT_TRUE(form->Views->MainTable->isHidden()) << "the table hides until the rebuild";
    WaitForRebuild();
    EXPECT_EQ(form->RebuildCount, before + 1);
    ASSERT_NE(form->TableView, nullptr);
    EXPECT_EQ(form->TableView->Field, project->Fields[0]);
    EXPECT_EQ(form->TableOptions, 12);
    EXPECT_FALSE(form->Views->MainTable->isHidden());
}

TEST_F(FieldDisplay, TheTableAndTheMapFollowTheWindowsSize)
{
    // 50 columns: 15 pixels a cell need 750 pixels, more than the map had
    // before the window grew.
    project = std::make_unique<CQelDatei>(projects_ + "/p.qel");
    auto* field = new CMessfeld();
    field->Init(MF_TYPE_2D, 50, 20, 1, nullptr, false);
    field->SetDimensions(5000, 2000, 0, 0);
    unsigned code = 0;
    field->CheckConsistency(code);
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    form->Workspace.SetCurrentProjectFile(project.get());
    form->Workspace.SetCurrentMessfeld(field);
    CViewPages& views = *form->Views;
    // The report mode shows the views of the open field.
    UserClick(form->ModeButton_Report);
    ASSERT_EQ(form->Mode, 3);
    ClickTab(views.Page2DPlot);
    WaitForRebuild();

    // The map's box takes the sheet but for the legend at its right and the
    // file-mark strip under it; the table takes its sheet below the buttons.
    auto expectMapFills = [&](const char* size) {
        QWidget* sheet = views.Page2DPlot;
        const QRect box = views.BigImageScrollBox->geometry();
        EXPECT_EQ(box.topLeft(), QPoint(0, 30)) << size;
        EXPECT_EQ(views.ImageFarbprofil->geometry().right(), sheet->width() - 1) << size;
        EXPECT_LT(box.right(), views.ImageFarbprofil->x()) << size;
        EXPECT_GE(box.right(), views.ImageFarbprofil->x() - 11) << size;
        EXPECT_GT(views.ImageFileSize->y(), box.bottom()) << size;
        EXPECT_EQ(views.ImageFileSize->geometry().bottom(), sheet->height() - 3) << size;
    };
    auto expectTableFills = [&](const char* size) {
        EXPECT_EQ(views.MainTable->geometry(), QRect(0, 30, views.PageTable->width(), views.PageTable->height() - 30))
            << size;
    };

    // Larger: the 50 columns fit with 15 pixels each, nothing scrolls and
    // full view is not offered; the picture fills the box.
    form->resize(1250, 1000);
    WaitForRebuild();
    ASSERT_GT(views.Page2DPlot->width(), 900);
    expectMapFills("larger");
    const QSize viewport = views.BigImageScrollBox->viewport()->size();
    EXPECT_GE(viewport.width(), 750);
    EXPECT_EQ(views.SingleImage->size(), viewport);
    EXPECT_EQ(views.SingleImage->pixmap().size(), viewport);
    EXPECT_FALSE(views.CB_Vollbild->isVisible());
    EXPECT_FALSE(views.BigImageScrollBox->horizontalScrollBar()->isVisible());
    // The table's sheet was resized behind the map: shown, it fills it.
    ClickTab(views.PageTable);
    expectTableFills("larger");

    // Smaller: everything stays inside the sheets, and the map scrolls.
    ClickTab(views.Page2DPlot);
    form->resize(760, 520);
    WaitForRebuild();
    expectMapFills("smaller");
    EXPECT_TRUE(views.CB_Vollbild->isVisible());
    EXPECT_EQ(views.SingleImage->width(), 750);
    EXPECT_TRUE(views.BigImageScrollBox->horizontalScrollBar()->isVisible());
    ClickTab(views.PageTable);
    expectTableFills("smaller");
}

// A field of 400 x 400 points (or of columns x rows, 10 cm apart) open in
// the report mode with the 2D sheet in front: 15 pixels a cell would make a
// picture of 6000 x 6000.
void OpenLargeFieldOnThe2DSheet(TMainForm* form, std::unique_ptr<CQelDatei>& project, const std::string& folder,
                                int columns = 400, int rows = 400)
{
    project = std::make_unique<CQelDatei>(folder + "/p.qel");
    auto* field = new CMessfeld();
    field->Init(MF_TYPE_2D, columns, rows, 1, nullptr, false);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            field->Values[c][r] = (c + r) % 100;
    field->SetDimensions(columns * 100, rows * 100, 0, 0);
    unsigned code = 0;
    field->CheckConsistency(code);
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    form->Workspace.SetCurrentProjectFile(project.get());
    form->Workspace.SetCurrentMessfeld(field);
    UserClick(form->ModeButton_Report);
    ClickTab(form->Views->Page2DPlot);
}

TEST_F(FieldDisplay, AVeryLargeFieldGetsAPictureTheWindowCanHoldAndGivesItBackOnClose)
{
    OpenLargeFieldOnThe2DSheet(form, project, projects_);
    CViewPages& views = *form->Views;
    form->resize(1000, 800);
    WaitForRebuild();

    // The picture scrolls, within what the page may hold, and the part in
    // sight is drawn: no more is held.
    ASSERT_NE(form->Plot2D, nullptr);
    const QSize viewport = views.BigImageScrollBox->viewport()->size();
    const QSize whole = views.SingleImage->size();
    EXPECT_GT(whole.width(), viewport.width());
    EXPECT_GT(whole.height(), viewport.height());
    EXPECT_LE(static_cast<double>(whole.width()) * whole.height(), kMaxFieldImagePixels);
    const QPixmap picture = views.SingleImage->pixmap();
    EXPECT_TRUE(form->Plot2D->PictureInHand().contains(QRect(-views.SingleImage->pos(), viewport)));
    EXPECT_EQ(picture.size(), form->Plot2D->PictureInHand().size());
    EXPECT_LT(picture.width(), whole.width());
    EXPECT_LT(picture.height(), whole.height());
    EXPECT_TRUE(views.CB_Vollbild->isVisible());
    const QImage drawn = picture.toImage();
    const QColor page = views.Page2DPlot->palette().color(QPalette::Window);
    EXPECT_NE(drawn.pixelColor(drawn.width() / 2 + 3, drawn.height() / 2 + 3), page) << "cells are painted";

    // Closed, the page keeps no more picture than its box shows.
    UserClick(views.Button_Close_2DPlot);
    WaitForRebuild();
    EXPECT_EQ(form->Plot2D, nullptr);
    const QSize box = views.BigImageScrollBox->viewport()->size();
    EXPECT_LE(views.SingleImage->width(), box.width());
    EXPECT_LE(views.SingleImage->height(), box.height());
    EXPECT_LE(views.SingleImage->pixmap().width(), box.width());
    EXPECT_LE(views.SingleImage->pixmap().height(), box.height());
}

// A field of 200 x 2000 points 10 cm apart: 15 pixels a cell would make a
// picture of 3000 x 30000, more than the page holds. The picture is made
// smaller as much across as down, so the map, drawn to scale, fills it.
TEST_F(FieldDisplay, ATallFieldsPictureKeepsTheFieldsProportionsWhereItIsMadeSmaller)
{
    OpenLargeFieldOnThe2DSheet(form, project, projects_, 200, 2000);
    form->resize(1000, 800);
    WaitForRebuild();
    ASSERT_NE(form->Plot2D, nullptr);
    const QSize whole = form->Views->SingleImage->size();
    EXPECT_LE(std::max(whole.width(), whole.height()), kMaxFieldImageSide);
    EXPECT_NEAR(static_cast<double>(whole.width()) / whole.height(), 0.1, 0.005) << whole.width() << " x " << whole.height();
    const QRect map = form->Plot2D->PlotRect;
    EXPECT_GT(map.width(), whole.width() * 3 / 4) << "the map fills the picture, with room for its rulers";
}

// The user scrolls a large map, with its grid and the values at its points,
// down and across: the box shows, pixel for pixel, the same part of the
// map as the whole picture holds there.
TEST_F(FieldDisplay, AScrolledMapShowsItsPartOfTheWholePicture)
{
    OpenLargeFieldOnThe2DSheet(form, project, projects_);
    form->resize(1000, 800);
    WaitForRebuild();
    ASSERT_NE(form->Plot2D, nullptr);
    QLabel* image = form->Views->SingleImage;
    QScrollArea* box = form->Views->BigImageScrollBox;
    const QImage whole = form->Plot2D->WholePicture();
    ASSERT_EQ(whole.size(), image->size());
    const QPixmap first = image->pixmap();
    auto expectSeenAsWhole = [&](const char* where) {
        Application->ProcessMessages();
        const QRect seen = QRect(-image->pos(), box->viewport()->size()) & image->rect();
        ASSERT_FALSE(seen.isEmpty()) << where;
        const QImage shown = image->grab(seen).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = whole.copy(seen).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == expected) << where << ": the box shows another picture at " << seen.x() << ", "
                                       << seen.y();
    };
    expectSeenAsWhole("at first");
    UserWheel(box->viewport(), -15);
    expectSeenAsWhole("scrolled down");
    EXPECT_GT(box->verticalScrollBar()->value(), 0);
    UserWheel(box->horizontalScrollBar(), -40);
    expectSeenAsWhole("scrolled across");
    EXPECT_GT(box->horizontalScrollBar()->value(), 0);
    EXPECT_NE(image->pixmap().cacheKey(), first.cacheKey()) << "the part that came into sight was drawn";
    EXPECT_LT(image->pixmap().width() * image->pixmap().height(), whole.width() * whole.height() / 4);
}

TEST_F(FieldDisplay, WithAFewMegabytesLeftTheMapIsDrawnWhereTheBoxShowsIt)
{
    if (kUnderAllocatingSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process itself when memory runs out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A machine with a few megabytes left, in which the whole picture of
    // 64 MB could not be made: the sheet shows the field and the window's
    // new size rebuilds the map. Only the part the box shows is drawn, which
    // fits, and nobody is told of a lack of memory.
    auto rebuildWithLittleMemory = [&] {
        if (!LeaveOnlyMemory(24u << 20))
            std::_Exit(3);
        OpenLargeFieldOnThe2DSheet(form, project, projects_);
        form->resize(1000, 800);
        WaitForRebuild();
        int told = 0;
        for (const DialogRecord& asked : dialogs_.Asked())
            if (asked.Kind == DialogKind::Message && asked.Text.find("Nicht gen\xFCgend Arbeitsspeicher") != std::string::npos)
                ++told;
        QLabel* image = form->Views->SingleImage;
        const QSize box = form->Views->BigImageScrollBox->viewport()->size();
        const QImage seen = image->grab(QRect(-image->pos(), box) & image->rect()).toImage();
        const QColor page = form->Views->Page2DPlot->palette().color(QPalette::Window);
        const bool drawn = form->Plot2D && seen.pixelColor(seen.width() / 2, seen.height() / 2) != page;
        if (told != 0 || !drawn)
            std::fprintf(stderr, "told %d times, picture %s\n", told, drawn ? "drawn" : "empty");
        std::_Exit(told == 0 && drawn ? 0 : 1);
    };
    EXPECT_EXIT(rebuildWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FieldDisplay, TheTablePageShowsTheOpenFieldReadOnly)
{
    MakeProject({MF_TYPE_2D});
    CMessfeld* field = project->Fields[0];
    field->Values[2][1] = 12.5;
    form->Workspace.SetCurrentMessfeld(field);
    SetActiveSheet(form->Views->PageTable);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->TableView, nullptr);
    EXPECT_FALSE(form->TableView->EditValues);
    EXPECT_FALSE(form->TableView->EditRulers);
    EXPECT_TRUE(form->TableView->AllowExport);
    EXPECT_TRUE(form->TableView->ColouredCells);
    TStringGrid* grid = form->Views->MainTable;
    EXPECT_EQ(grid->ColCount(), 3 + 2);
    EXPECT_EQ(grid->RowCount(), 4 + 2);
    EXPECT_EQ(grid->Cell(4, 3), FormatFloat("0.###", 12.5));
    EXPECT_EQ(grid->Cell(2, 2), "?/?");
    EXPECT_EQ(form->ReportSourceControl.Control(), grid);
}

// A field opened on the table sheet in the analysis mode gets rows that
// fill the sheet's height, as its columns fill its width, at each size of the
// window.
TEST_F(FieldDisplay, TheTableOfAFieldOpenedInTheAnalysisModeFillsItsSheet)
{
    ASSERT_NO_FATAL_FAILURE(ShowInTheAnalysisMode(form->Views->PageTable));
    TStringGrid* grid = form->Views->MainTable;
    auto expectRowsFill = [&](const char* size) {
        QApplication::processEvents();
        ASSERT_NE(form->TableView, nullptr) << size;
        const int rows = grid->RowCount();
        ASSERT_EQ(rows, 4 + 2) << size;
        EXPECT_EQ(grid->DefaultRowHeight(), std::max((grid->ClientHeight() - rows - 2) / rows, 18)) << size;
        EXPECT_GT(grid->DefaultRowHeight(), 18) << size;
    };
    OpenTheFirstField();
    WaitForRebuild();
    expectRowsFill("default");
    form->resize(1250, 1000);
    WaitForRebuild();
    expectRowsFill("larger");
}

// Likewise the map of a field opened on the 2D sheet covers the sheet's box.
TEST_F(FieldDisplay, TheMapOfAFieldOpenedInTheAnalysisModeFillsItsSheet)
{
    ASSERT_NO_FATAL_FAILURE(ShowInTheAnalysisMode(form->Views->Page2DPlot));
    CViewPages& views = *form->Views;
    auto expectMapFills = [&](const char* size) {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            WaitForRebuild();
        }
        ASSERT_NE(form->Plot2D, nullptr) << size;
        EXPECT_EQ(views.SingleImage->size(), views.BigImageScrollBox->viewport()->size()) << size;
        EXPECT_EQ(views.SingleImage->pixmap().size(), views.SingleImage->size()) << size;
    };
    OpenTheFirstField();
    expectMapFills("default");
    form->resize(1250, 1000);
    expectMapFills("larger");
}

// A field of 2000 by 3 points in the full view puts its columns less than a
// pixel apart: the map still shows its colours, not a block of grid lines,
// and the grid keeps its outline.
TEST_F(FieldDisplay, TheFullViewOfAFieldOfThousandsOfColumnsShowsItsColours)
{
    MakeProject({});
    auto* field = new CMessfeld();
    field->Init(MF_TYPE_2D, 2000, 3, 1, nullptr, false);
    for (auto& column : field->Values)
        std::fill(column.begin(), column.end(), 2000.0);
    field->SelectLayer(field->CurrentLayerIndex);
    field->SetDimensions(19990, 10000, 0, 0);
    unsigned code = 0;
    ASSERT_TRUE(field->CheckConsistency(code));
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    UserClick(form->ModeButton_Analyse);
    ASSERT_EQ(form->Mode, 2);
    ClickTab(form->Views->Page2DPlot);
    WaitForRebuild();
    OpenTheFirstField();
    WaitForRebuild();
    QCheckBox* fullView = form->Views->CB_Vollbild;
    ASSERT_TRUE(fullView->isVisible());
    UserClick(fullView);
    ASSERT_TRUE(fullView->isChecked());
    WaitForRebuild();

    ASSERT_NE(form->Plot2D, nullptr);
    const QRect map = form->Plot2D->PlotRect;
    ASSERT_GT(map.width(), 100);
    ASSERT_LT(map.width(), 2000) << "more columns than pixels";
    const QImage shown = form->Views->SingleImage->pixmap().toImage();
    const int colour = Optionen->ActiveColorProfile->GetColor(2000.0);
    const QRgb cell = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QRgb grid = QColor(Qt::gray).rgb();
    long cells = 0, lines = 0, all = 0;
    for (int y = map.top() + 1; y < map.bottom(); ++y)
        for (int x = map.left() + 1; x < map.right(); ++x) {
            const QRgb at = shown.pixel(x, y) | 0xFF000000;
            cells += at == cell;
            lines += at == grid;
            ++all;
        }
    EXPECT_GT(cells, all * 2 / 3) << "the cells' colour shows";
    EXPECT_GT(lines, 0) << "a thinned grid is there";
    // The outline stays.
    EXPECT_EQ(shown.pixel(map.left(), map.center().y()) | 0xFF000000, grid);
}

// A switch of the language from its menu gives the table's header cells
// the new language at once, not only at the next rebuild.
TEST_F(FieldDisplay, TheTablesHeaderFollowsASwitchOfTheLanguage)
{
    MakeProject({MF_TYPE_2D});
    form->Workspace.SetCurrentMessfeld(project->Fields[0]);
    SetActiveSheet(form->Views->PageTable);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->TableView, nullptr);
    TStringGrid* grid = form->Views->MainTable;
    for (int language : {1, 2}) { // English, then German again
        form->SpracheSubMenue_x[language]->trigger();
        ASSERT_EQ(Optionen->Language, language);
        EXPECT_EQ(grid->Cell(0, 1), Optionen->GetText(5115)) << language;
        EXPECT_EQ(grid->Cell(1, 0), Optionen->GetText(5116)) << language;
        EXPECT_EQ(grid->Cell(1, 1), Optionen->GetText(5123)) << language;
    }
}

TEST_F(FieldDisplay, TheTableExportButtonHandsTheGridToTheReportMenu)
{
    form->Button_Table_ExportClick(); // no table view: nothing happens
    EXPECT_FALSE(form->Menu_AddReportElement->isVisible());

    MakeProject({MF_TYPE_2D});
    form->Workspace.SetCurrentMessfeld(project->Fields[0]);
    SetActiveSheet(form->Views->PageTable);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->TableView, nullptr);
    form->ReportSourceControl.Clear();
    QPushButton* button = form->Views->Button_Table_Export;
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(form->ReportSourceControl.Control(), form->Views->MainTable);
    EXPECT_TRUE(form->Menu_AddReportElement->isVisible());
    form->Menu_AddReportElement->hide();

    // A table whose export entry is off hands nothing over.
    form->ReportSourceControl.Clear();
    form->TableView->Item_CopyTable->setEnabled(false);
    form->Button_Table_ExportClick();
    EXPECT_EQ(form->ReportSourceControl.Control(), nullptr);
    EXPECT_FALSE(form->Menu_AddReportElement->isVisible());
}

TEST_F(FieldDisplay, TheTablePageReportsItsChangesToTheMainWindow)
{
    // The table sheet shows the selected field of the project file. The
    // main window's table is read-only; a table with a device layout that
    // closes with values never written reports code 1, and the main window
    // then writes the project file.
    MakeProject({MF_TYPE_2D});
    CMessfeld* field = project->Fields[0];
    field->Name = "Kept";
    form->Workspace.SetCurrentMessfeld(field);
    form->Workspace.SetSelectedMessfeld(field);
    SetActiveSheet(form->Views->PageTable);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->TableView, nullptr);
    ASSERT_NE(form->TableView->ChangeCallback, nullptr) << "the table's changes reach nobody";
    const std::string before = ReadTestFile(projects_ + "/p.qel");

    EXPECT_FALSE(form->TableView->ChangeCallback(0)) << "no format dialog to follow the change";
    EXPECT_EQ(ReadTestFile(projects_ + "/p.qel"), before);
    field->Modified = true;
    EXPECT_TRUE(form->TableView->ChangeCallback(1));

    EXPECT_FALSE(field->Modified) << "the values went into the project file";
    ASSERT_TRUE(FileExists(projects_ + "/p.qel"));
    CQelDatei reread(projects_ + "/p.qel");
    ASSERT_EQ(reread.Fields.size(), 1u);
    EXPECT_EQ(reread.Fields[0]->Name, "Kept");
}

TEST_F(FieldDisplay, OnlyTheTableAnd2DAnd3DSheetsArmTheTimer)
{
    MakeProject({MF_TYPE_2D});
    form->Workspace.SetCurrentMessfeld(project->Fields[0]);
    const struct {
        QWidget* sheet;
        bool arms;
    } cases[] = {
        {form->PageMemo, false},          {form->Monitor->PageDiagram, false}, {form->Reports->PagePrintView, false},
        {form->Views->PageTable, true},   {form->Views->Page2DPlot, true},    {form->Views->Page3DPlot, true},
    };
    form->SetMode(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet->objectName().toStdString());
        form->Pages_Visualisation->blockSignals(true);
        SetActiveSheet(c.sheet);
        form->Pages_Visualisation->blockSignals(false);
        form->LateRefeshTimer->stop();
        form->FormResize();
        EXPECT_EQ(form->LateRefeshTimer->isActive(), c.arms);
        form->LateRefeshTimer->stop();
    }
}

TEST_F(FieldDisplay, DuringARecordingTheRebuildDrawsTheRecordingImageAgain)
{
    // Ten lines of eight values in view, every value 5; the recording pauses,
    // so no new line would draw the picture.
    Optionen->DimX = 10;
    Optionen->DimY = 8;
    Optionen->Overlap = 2;
    Optionen->Visualisation = 1;
    Optionen->RasterView = 0;
    Optionen->ValueView = 0;
    CRecordingState& state = *form->Recording;
    state.SetRingGeometry(10, 2);
    state.PrepareColumns(24, 8);
    for (int slot = 0; slot < 24; ++slot)
        for (int j = 0; j < 8; ++j)
            state.RingColumns[slot]->Set(j, 5);
    state.RingIndex = 12;
    state.MonitorState.Current = state.MonitorState.Requested = CRecordingState::StatePaused;
    form->SetMode(1);
    SetActiveSheet(form->Views->Page2DPlot);
    WaitForRebuild();

    form->FormResize();
    EXPECT_TRUE(form->Views->SingleImage->isHidden()) << "the picture hides until the rebuild";
    WaitForRebuild();
    QLabel* image = form->Views->SingleImage;
    EXPECT_TRUE(image->isVisibleTo(form->Views->Page2DPlot));
    const QImage picture = image->pixmap().toImage();
    ASSERT_GT(picture.width(), 10);
    ASSERT_GT(picture.height(), 10);
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2),
              WindowsColour(CurrentDrawProfile->GetColor(5)))
        << "the recording image, not a blank page";
    EXPECT_EQ(form->Plot2D, nullptr) << "no map of a field during a recording";
    state.MonitorState.Current = state.MonitorState.Requested = CRecordingState::StateStopped;
    form->SetMode(0);
}

TEST_F(FieldDisplay, AnotherFieldReplacesTheViewsAndStaysOpen)
{
    MakeProject({MF_TYPE_2D, MF_TYPE_2D});
    form->Workspace.SetCurrentMessfeld(project->Fields[0]);
    SetActiveSheet(form->Views->Page2DPlot);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->Plot2D, nullptr);
    EXPECT_EQ(form->Plot2D->Field, project->Fields[0]);
    EXPECT_EQ(form->Plot2DFlags & 3, 3);

    form->Workspace.SetCurrentMessfeld(project->Fields[1]);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->Plot2D, nullptr);
    EXPECT_EQ(form->Plot2D->Field, project->Fields[1]);
    EXPECT_EQ(form->CurrentMessfeld(), project->Fields[1]);
    EXPECT_EQ(form->CurrentProjectFile(), project.get());
}

TEST_F(FieldDisplay, WithoutAFieldTheRebuildClosesTheViews)
{
    // In report display without a report the window returns to mode 0.
    form->SetMode(3);
    form->Workspace.SetCurrentMessfeld(nullptr);
    form->LateRefeshTimerTimer();
    EXPECT_EQ(form->Mode, 0);
    EXPECT_EQ(form->Views->MainTable->RowCount(), 1);
    EXPECT_EQ(form->Views->MainTable->ColCount(), 1);

    // Device setup: only the pictures and the table come back.
    MakeProject({MF_TYPE_2D});
    form->SetMode(4);
    form->Workspace.SetCurrentMessfeld(project->Fields[0]);
    form->Views->SingleImage->hide();
    form->Views->MainTable->hide();
    form->LateRefeshTimerTimer();
    EXPECT_EQ(form->Plot2D, nullptr);
    EXPECT_EQ(form->TableView, nullptr);
    EXPECT_TRUE(form->Views->SingleImage->isVisibleTo(form->Views->Page2DPlot));
    EXPECT_TRUE(form->Views->MainTable->isVisibleTo(form->Views->PageTable));
}

TEST_F(FieldDisplay, ClosingTheFieldByModeAndSender)
{
    MakeProject({MF_TYPE_2D});
    CMessfeld* field = project->Fields[0];
    ASSERT_FALSE(form->Monitor->GraphControls.empty());
    CGraphControl& channel = *form->Monitor->GraphControls[0];
    struct Case {
        int mode;
        QObject* sender;
        const char* closed; // 2D, table, 3D, diagram
        int modeAfter;
    };
    const Case cases[] = {
        {0, form->Messfeld_Submenu_Schliessen, "++++", 0},
        {0, nullptr, "++++", 0},
        {0, form->Reports->Button_CloseReport, "++++", 0},
        {0, form->Views->Button_Close_2DPlot, "+---", 0},
        {0, form->Views->Button_Close_TableView, "-+--", 0},
        {0, form->Views->Button_Close_3DPlot, "--+-", 0},
        {0, form->Monitor->Button_Close_Diagram, "---+", 0},
        {3, form->Views->Button_Close_2DPlot, "+---", 0}, // no report open: back to the start
        {2, form->Views->Button_Close_TableView, "++++", 2},
        {1, form->Messfeld_Submenu_Schliessen, "----", 1},
        {4, nullptr, "----", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + (c.sender ? c.sender->objectName().toStdString() : "null"));
        form->SetMode(c.mode);
        form->Workspace.SetCurrentProjectFile(project.get());
        form->Workspace.SetCurrentMessfeld(field);
        form->Plot2D.reset(new CMessfeld2DPlot(form->Views->Page2DPlot, field));
        form->TableView.reset(new CMessfeldTable(form, form->Views->PageTable, form->Views->MainTable, field));
        form->Plot3D.reset(new CMessfeld3DPlot(form, form->Views->Page3DPlot, field));
        channel.Sum.Add(5);
        form->Messfeld_Submenu_SchliessenClick(c.sender);
        const std::string closed = {form->Plot2D ? '-' : '+', form->TableView ? '-' : '+', form->Plot3D ? '-' : '+',
                                    channel.Sum.Count() == 0 ? '+' : '-'};
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(form->CurrentMessfeld(), nullptr);
        EXPECT_EQ(form->CurrentProjectFile(), nullptr);
        EXPECT_EQ(form->CurrentFieldNode(), nullptr);
        EXPECT_EQ(form->Mode, c.modeAfter);
        // Whatever stayed open goes now.
        form->SetMode(0);
        form->Messfeld_Submenu_SchliessenClick(nullptr);
    }
    // The views' own buttons are bound to the close command.
    form->Workspace.SetCurrentMessfeld(field);
    form->Plot2D.reset(new CMessfeld2DPlot(form->Views->Page2DPlot, field));
    form->TableView.reset(new CMessfeldTable(form, form->Views->PageTable, form->Views->MainTable, field));
    form->Views->Button_Close_2DPlot->click();
    EXPECT_EQ(form->Plot2D, nullptr);
    EXPECT_NE(form->TableView, nullptr);
    form->Views->Button_Close_TableView->click();
    EXPECT_EQ(form->TableView, nullptr);
}

TEST_F(FieldDisplay, ClosingTheFieldRedrawsByMode)
{
    MakeProject({MF_TYPE_2D});
    CMessfeld* field = project->Fields[0];
    const struct {
        int mode;
        int redraw;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 1}, {4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        form->SetMode(c.mode);
        form->Workspace.SetCurrentProjectFile(project.get());
        form->Workspace.SetCurrentMessfeld(field);
        form->Messfeld_Submenu_SchliessenClick(form->Messfeld_Submenu_Schliessen);
        EXPECT_EQ(form->LastPlotMode(), c.redraw);
        form->SetMode(0);
    }
    // A field opened after a close in the recording mode gets its map with
    // the report menu from the next rebuild.
    form->Workspace.SetCurrentProjectFile(project.get());
    form->Workspace.SetCurrentMessfeld(field);
    SetActiveSheet(form->Views->Page2DPlot);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->Plot2D, nullptr);
    EXPECT_EQ(form->Plot2D->ReportMenu, form->Menu_AddReportElement);
    EXPECT_TRUE(form->Views->Button_2DPlot_Export->isEnabled());
}

TEST_F(FieldDisplay, AProjectFileThatGoesAwayClosesTheViewsOfItsOpenFieldFirst)
{
    // The workspace owns the loaded file, as when the project tree loaded it.
    auto owned = std::make_unique<CQelDatei>(projects_ + "/gone.qel");
    for (int i = 0; i < 2; ++i) {
        auto* field = new CMessfeld();
        field->Init(MF_TYPE_2D, 3, 4, 1, nullptr, false);
        field->SetDimensions(300, 400, 0, 0);
        unsigned code = 0;
        field->CheckConsistency(code);
        owned->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    }
    CQelDatei* gone = form->Workspace.AdoptProjectFile(std::move(owned));
    form->Workspace.SetCurrentProjectFile(gone);
    form->Workspace.SetCurrentMessfeld(gone->Fields[1]);
    SetActiveSheet(form->Views->Page2DPlot);
    form->LateRefeshTimerTimer();
    ASSERT_NE(form->Plot2D, nullptr);

    // Told after the main window: by then no view shows the field, which
    // is still whole.
    bool viewsClosedWhileFieldAlive = false;
    form->Workspace.Subscribe([&](const CWorkspace::Event& event) {
        if (event.What == CWorkspace::Change::FieldClosing)
            viewsClosedWhileFieldAlive = !form->Plot2D && !form->TableView && !form->Plot3D && gone->Fields.size() == 2;
    });
    form->Workspace.ReleaseProjectFile(gone);

    EXPECT_TRUE(viewsClosedWhileFieldAlive);
    EXPECT_EQ(form->CurrentMessfeld(), nullptr);
    EXPECT_EQ(form->CurrentProjectFile(), nullptr);
    EXPECT_FALSE(form->Workspace.OwnsProjectFile(gone));
    // A later rebuild finds nothing to draw.
    form->LateRefeshTimerTimer();
    EXPECT_EQ(form->Plot2D, nullptr);
}

TEST_F(FieldDisplay, ShowingAFieldOfTheProjectFile)
{
    MakeProject({MF_TYPE_2D, MF_TYPE_3D_POINTS});

    // An index beyond the fields: message, nothing changes.
    form->ShowDeviceFileField(2, 0);
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1246));
    EXPECT_EQ(form->CurrentMessfeld(), nullptr);

    // A whole 2D field on the 2D sheet offers the report elements.
    SetActiveSheet(form->Views->Page2DPlot);
    form->ShowDeviceFileField(0, -1);
    EXPECT_EQ(form->CurrentMessfeld(), project->Fields[0]);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], form->Menu_AddReportElement);
    EXPECT_TRUE(form->Menue_copyto_Clipboard->isEnabled());
    EXPECT_EQ(form->Plot2D, nullptr);

    // One of its layers is drawn.
    CMessfeld* shown = project->Fields[0];
    shown->ColorProfile.InsertThreshold(1, 0x0000FF); // red from 1
    for (auto& column : shown->Values)
        std::fill(column.begin(), column.end(), 2.0);
    form->ShowDeviceFileField(0, 0);
    ASSERT_NE(form->Plot2D, nullptr);
    EXPECT_EQ(form->Plot2D->Field, shown);
    // ... through the 2D map on the page's picture, the cells in the profile's colours.
    EXPECT_EQ(form->Plot2D->Image, form->Views->SingleImage);
    ASSERT_EQ(form->Plot2D->ColumnPixels.size(), 3u);
    const QImage picture = form->Views->SingleImage->pixmap().toImage();
    EXPECT_EQ(picture.pixel(form->Plot2D->ColumnPixels[1] + 2, form->Plot2D->RowPixels[1] + 2), qRgb(255, 0, 0));

    // A 3D point field moves to the 3D sheet.
    form->ShowDeviceFileField(1, -1);
    EXPECT_TRUE(IsActiveSheet(form->Views->Page3DPlot));
    ASSERT_NE(form->Plot3D, nullptr);
    EXPECT_EQ(form->Plot3D->Field, project->Fields[1]);
}

// The 3D sheet's buttons show their whole texts in both languages, with the
// animation switched on and off.
TEST_F(FieldDisplay, TheThreeDSheetsButtonTextsFitInBothLanguages)
{
    MakeProject({MF_TYPE_3D_POINTS});
    UserClick(form->ModeButton_Report);
    ASSERT_EQ(form->Mode, 3);
    ClickTab(form->Views->Page3DPlot);
    form->ShowDeviceFileField(0, -1);
    WaitForRebuild();
    ASSERT_TRUE(IsActiveSheet(form->Views->Page3DPlot));
    ASSERT_NE(form->Plot3D, nullptr);
    QPushButton* turn = form->Views->Button_3DPlot_ChangeView;
    for (int language : {1, 2}) { // English, then German again
        form->SpracheSubMenue_x[language]->trigger();
        ASSERT_EQ(Optionen->Language, language);
        for (const char* state : {"off", "on", "off again"}) {
            QApplication::processEvents();
            for (const std::string& cut : CutTexts(form->Views->Page3DPlot))
                ADD_FAILURE() << "language " << language << ", animation " << state << ": " << cut;
            UserClick(turn);
        }
        UserClick(turn); // back to off
    }
}

std::unique_ptr<CMessfeld> TimeVector(int rows, int columns, bool timeRow, bool textRow)
{
    auto made = std::make_unique<CMessfeld>();
    CMessfeld& field = *made;
    field.Init(MF_TYPE_TIME_VECTOR, columns, rows, 1, nullptr, false);
    field.Rows = rows;
    field.RowQuantities.assign(rows, 0);
    if (timeRow)
        field.RowQuantities[2] = QUANTITY_TIME_STAMP;
    if (textRow)
        field.RowQuantities[rows - 1] = QUANTITY_INFO_TEXT;
    field.Values.assign(columns, std::vector<double>(rows, 0.0));
    field.RowNames.Clear();
    field.RowUnits.Clear();
    for (int r = 0; r < rows; ++r) {
        field.RowNames.Add("row" + std::to_string(r));
        field.RowUnits.Add("u" + std::to_string(r));
    }
    for (int c = 0; c < columns; ++c) {
        field.Values[c][0] = 100 + c;
        field.Values[c][1] = 0.5;
        for (int r = 2; r < rows; ++r)
            field.Values[c][r] = r * 10 + c;
    }
    return made;
}

// In the report mode a time series opened from the tree while the map of
// another field is in front comes up on a sheet that shows it: the diagram,
// filled; and its table, once the user chooses it, holds its records and
// offers "Export & Druck".
TEST_F(FieldDisplay, ATimeSeriesOpenedWhileTheMapIsInFrontComesUpOnAFilledSheet)
{
    std::unique_ptr<CMessfeld> series = TimeVector(4, 5, false, false);
    series->Name = "Einzelwerte";
    QTreeWidgetItem* projectNode = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadInMode(projects_ + "/Report.qel", std::move(series), form->ModeButton_Report, projectNode));
    auto openLayer = [&](int field) { OpenFirstLayer(projectNode, field); };
    ClickTab(form->Views->Page2DPlot);
    ASSERT_NO_FATAL_FAILURE(openLayer(0));
    ASSERT_NE(form->CurrentMessfeld(), nullptr);
    ASSERT_EQ(form->CurrentMessfeld()->Name, "Wand 2");
    ASSERT_TRUE(IsActiveSheet(form->Views->Page2DPlot));

    ASSERT_NO_FATAL_FAILURE(openLayer(1));
    ASSERT_NE(form->CurrentMessfeld(), nullptr);
    EXPECT_EQ(form->CurrentMessfeld()->Name, "Einzelwerte");
    EXPECT_TRUE(IsActiveSheet(form->SheetOf(FeatureSheet::Diagram)));
    ASSERT_NE(form->Monitor, nullptr);
    EXPECT_EQ(form->Monitor->ChannelSeries(0)->Count(), 5) << "the diagram shows the field";

    ClickTab(form->Views->PageTable);
    WaitForRebuild();
    ASSERT_NE(form->TableView, nullptr);
    EXPECT_EQ(form->TableView->Field, form->CurrentMessfeld());
    EXPECT_EQ(form->Views->MainTable->RowCount(), form->Views->MainTable->FixedRows() + 5);
    EXPECT_TRUE(form->Views->Button_Table_Export->isEnabled());
}

// A click on the map's tab draws the map of a large field once, also after
// the window was resized while another sheet was in front: the rebuild that
// the map sheet's layout at its showing arms finds the map already drawn as
// it would draw it, and leaves it.
TEST_F(FieldDisplay, TheMapsTabDrawsTheMapOnce)
{
    auto large = std::make_unique<CMessfeld>();
    large->Init(MF_TYPE_2D, 300, 200, 1, nullptr, false);
    large->SetDimensions(3000, 2000, 0, 0);
    for (int c = 0; c < 300; ++c)
        for (int r = 0; r < 200; ++r)
            large->Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = (c * 7 + r * 3) % 100;
    large->Name = "Halle";
    QTreeWidgetItem* projectNode = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadInMode(projects_ + "/Halle.qel", std::move(large), form->ModeButton_Analyse, projectNode));
    ASSERT_NO_FATAL_FAILURE(OpenFirstLayer(projectNode, 1));
    ASSERT_NE(form->CurrentMessfeld(), nullptr);
    ASSERT_EQ(form->CurrentMessfeld()->Name, "Halle");
    // The window is made larger while the table is in front.
    ClickTab(form->Views->PageTable);
    WaitForRebuild();
    form->resize(1250, 1000);
    WaitForRebuild();

    // The picture the tab's change drew, seen right after the window's own
    // handling of the change.
    QLabel* picture = form->Views->SingleImage;
    qint64 drawn = 0;
    QTabWidget* pages = PageControlOf(form->Views->Page2DPlot);
    const QMetaObject::Connection seen =
        QObject::connect(pages, &QTabWidget::currentChanged, [&] { drawn = picture->pixmap().cacheKey(); });
    ClickTab(form->Views->Page2DPlot);
    QObject::disconnect(seen);
    WaitForRebuild();
    ASSERT_NE(form->Plot2D, nullptr);
    EXPECT_EQ(picture->pixmap().cacheKey(), drawn) << "the map was drawn again";
    const QRect inSight = QRect(-picture->pos(), form->Views->BigImageScrollBox->viewport()->size()) & picture->rect();
    EXPECT_TRUE(form->Plot2D->PictureInHand().contains(inSight)) << "the part in sight is drawn";
    EXPECT_GT(picture->width(), form->Views->BigImageScrollBox->viewport()->width()) << "the map scrolls";
}

// Back on the start page after the report mode, a double click on a field
// in the project tree shows the field's views as it does before the report
// mode was ever entered: no report is started behind the user's back.
TEST_F(FieldDisplay, AFieldOpenedAfterLeavingTheReportModeShowsItsViewsAndStartsNoReport)
{
    ASSERT_NO_FATAL_FAILURE(LinkWallProject(projects_ + "/Wand.qel"));
    UserClick(form->ModeButton_Report);
    ASSERT_EQ(form->Mode, 3);
    ASSERT_TRUE(IsActiveSheet(form->SheetOf(FeatureSheet::PrintView)));
    form->Report_Submenu_ModusBeenden->trigger();
    ASSERT_EQ(form->Mode, 0);

    QTreeWidget* tree = form->QELFiles_TreeView;
    ASSERT_TRUE(tree->isVisible());
    QTreeWidgetItem* projectNode = tree->topLevelItem(0)->child(0);
    SelectNode(tree, projectNode);
    ASSERT_TRUE(form->ProjectTree->LoadSelectedProjectFile(tree));
    ASSERT_EQ(projectNode->childCount(), 1);
    QTreeWidgetItem* fieldNode = projectNode->child(0);
    tree->expandItem(projectNode);
    tree->scrollToItem(fieldNode);
    QApplication::processEvents();
    // On the node's caption: the start page's tree is narrower than its
    // column.
    const QRect node = tree->visualItemRect(fieldNode);
    const QPoint at(std::min(node.center().x(), tree->viewport()->width() - 10), node.center().y());
    UserDoubleClick(tree->viewport(), at);
    WaitForRebuild();

    EXPECT_EQ(form->Reports->CurrentReport, nullptr) << "no report was made";
    ASSERT_NE(form->CurrentMessfeld(), nullptr);
    EXPECT_EQ(form->CurrentMessfeld()->Name, "Wand 2");
    EXPECT_TRUE(IsActiveSheet(form->Views->Page2DPlot));
}

// The diagram page lays itself out at its own size: after the window was
// made larger or smaller while another page was in front, the chart reaches
// the page's right and bottom edges once the user brings the diagram to front.
TEST_F(FieldDisplay, TheDiagramFollowsAWindowResizedWhileItWasBehind)
{
    // The recording mode shows the view pages with the diagram.
    UserClick(form->ModeButton_Monitor);
    Application->ProcessMessages();
    ASSERT_EQ(form->Mode, 1);
    QTabWidget* pages = form->Pages_Visualisation;
    QWidget* diagram = form->Monitor->PageDiagram;
    auto bringToFront = [&](QWidget* page) {
        const int index = pages->indexOf(page);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(pages->isTabVisible(index));
        UserClick(pages->tabBar(), pages->tabBar()->tabRect(index).center());
        Application->ProcessMessages();
        ASSERT_EQ(pages->currentWidget(), page);
    };
    const QSize first = form->size();
    for (const QSize& size : {first + QSize(400, 300), first - QSize(100, 80)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        bringToFront(diagram);
        bringToFront(form->PageMemo);
        form->resize(size);
        Application->ProcessMessages();
        bringToFront(diagram);
        const QRect chart = form->Monitor->MainChart->geometry();
        EXPECT_EQ(chart.right() + 1, diagram->width());
        EXPECT_EQ(chart.bottom() + 1, diagram->height());
    }
}

// The captions over the diagram's channel inputs read whole at the window's
// default size, in German and in English.
TEST_F(FieldDisplay, TheDiagramsChannelCaptionsReadWholeInBothLanguages)
{
    UserClick(form->ModeButton_Monitor);
    Application->ProcessMessages();
    ASSERT_EQ(form->Mode, 1);
    QTabWidget* pages = form->Pages_Visualisation;
    QWidget* diagram = form->Monitor->PageDiagram;
    const int index = pages->indexOf(diagram);
    ASSERT_GE(index, 0);
    UserClick(pages->tabBar(), pages->tabBar()->tabRect(index).center());
    Application->ProcessMessages();
    ASSERT_EQ(pages->currentWidget(), diagram);
    for (int language : {1, 2}) { // English, then German again
        SCOPED_TRACE(language);
        form->SpracheSubMenue_x[language]->trigger();
        ASSERT_EQ(Optionen->Language, language);
        Application->ProcessMessages();
        ASSERT_TRUE(form->Monitor->GraphControls.front()->QuantityCaption->isVisible());
        EXPECT_EQ(CutTexts(diagram), std::vector<std::string>{});
    }
}

TEST_F(FieldDisplay, TheDiagramsValueListKeepsEachValueOnItsRecordsRow)
{
    LocaleGuard english(FormatSettings::English());
    // Two channels over four records; channel 0 has no value in record 1.
    project = std::make_unique<CQelDatei>(projects_ + "/p.qel");
    auto field = TimeVector(4, 4, false, false);
    field->Values[1][2] = MF_NO_VALUE;
    project->Fields.push_back(std::move(field));
    form->Workspace.SetCurrentProjectFile(project.get());
    SetActiveSheet(form->SheetOf(FeatureSheet::Diagram));
    form->ShowDeviceFileField(0, -1);
    ASSERT_NE(form->Monitor, nullptr);
    ASSERT_EQ(form->Monitor->ChannelSeries(0)->Count(), 3) << "the diagram page shows the field";
    const std::string list = DiagramValueList(*form->Monitor->MainChart, form->CurrentExportContext().Listed);
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find("\r\n", start);
        lines.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    // Each line: the time, then the cells of the channels (the channels in
    // use beyond the field's two are empty).
    const std::vector<std::vector<std::string>> cells = {{"20", "30"}, {"", "31"}, {"22", "32"}, {"23", "33"}};
    ASSERT_EQ(lines.size(), cells.size()) << list;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = lines[r].find('\t', start);
            fields.push_back(lines[r].substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        const auto x = std::find(fields.begin(), fields.end(), FloatToStr(100.5 + static_cast<double>(r)));
        ASSERT_NE(x, fields.end()) << lines[r];
        ASSERT_GE(fields.end() - x, 3) << lines[r];
        EXPECT_EQ(std::vector<std::string>(x + 1, x + 3), cells[r]) << lines[r];
        EXPECT_TRUE(std::all_of(x + 3, fields.end(), [](const std::string& cell) { return cell.empty(); }))
            << lines[r];
    }
}

// A time series of one record: its reading shows in the diagram as a mark,
// and the channel panels show it as measured value and mean, whether the
// report mode or the analysis mode shows it.
class OneRecordSeries : public FieldDisplay {
protected:
    // The project of the map and the series of one record (5 and 7),
    // linked and loaded in the project tree of a mode; its node.
    void LinkAndLoad(QAbstractButton* mode, QTreeWidgetItem*& projectNode)
    {
        std::unique_ptr<CMessfeld> series = TimeVector(4, 1, false, false);
        series->Values[0][2] = 5;
        series->Values[0][3] = 7;
        series->Name = "Einzelwert";
        LoadInMode(projects_ + "/Einzeln.qel", std::move(series), mode, projectNode);
    }
    void ExpectTheRecordShown()
    {
        ASSERT_NE(form->CurrentMessfeld(), nullptr);
        ASSERT_EQ(form->CurrentMessfeld()->Name, "Einzelwert");
        ASSERT_TRUE(IsActiveSheet(form->SheetOf(FeatureSheet::Diagram)));
        CChart& chart = *form->Monitor->MainChart;
        const QImage picture = chart.ToImage(chart.size());
        const QRect plot = chart.ChartRect();
        const double values[] = {5, 7};
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const QColor colour = form->Monitor->ChannelSeries(channel)->SeriesColor();
            int marked = 0;
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                for (int x = plot.left(); x <= plot.right(); ++x)
                    marked += QColor(picture.pixel(x, y)) == colour ? 1 : 0;
            EXPECT_GT(marked, 4) << "the record's mark in the diagram";
            const CGraphControl& panel = *form->Monitor->GraphControls[static_cast<size_t>(channel)];
            EXPECT_EQ(GetCaption(panel.ValueLabel), FormatFloat("0000.0", values[channel]));
            EXPECT_EQ(GetCaption(panel.MeanLabel), FormatFloat("0000.0", values[channel]));
        }
    }
    LocaleGuard english{FormatSettings::English()};
};

TEST_F(OneRecordSeries, IsShownFromTheReportMode)
{
    QTreeWidgetItem* projectNode = nullptr;
    ASSERT_NO_FATAL_FAILURE(LinkAndLoad(form->ModeButton_Report, projectNode));
    ASSERT_NO_FATAL_FAILURE(OpenFirstLayer(projectNode, 1));
    ExpectTheRecordShown();
}

TEST_F(OneRecordSeries, IsShownFromTheAnalysisMode)
{
    QTreeWidgetItem* projectNode = nullptr;
    ASSERT_NO_FATAL_FAILURE(LinkAndLoad(form->ModeButton_Analyse, projectNode));
    form->QELFiles_TreeView->expandItem(projectNode);
    OpenNode(projectNode->child(1));
    ClickTab(form->SheetOf(FeatureSheet::Diagram));
    WaitForRebuild();
    ExpectTheRecordShown();
}

TEST(TimeVectorDiagram, ChannelsRowsAndEmptyCells)
{
    // Twelve data rows feed only eight channels; x is date plus time.
    auto wide = TimeVector(14, 2, false, false);
    auto channels = TimeVectorDiagram(*wide);
    ASSERT_EQ(channels.size(), 8u);
    EXPECT_EQ(channels[0].Name, "row2");
    EXPECT_EQ(channels[0].Unit, "u2");
    ASSERT_EQ(channels[0].Points.size(), 2u);
    EXPECT_DOUBLE_EQ(channels[0].Points[1].first, 101.5);
    EXPECT_DOUBLE_EQ(channels[0].Points[1].second, 21);

    // Row 2 a point in time: data from row 3, x from row 2; an information
    // last row gives no points.
    auto timed = TimeVector(5, 2, true, true);
    channels = TimeVectorDiagram(*timed);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].Name, "row3");
    EXPECT_DOUBLE_EQ(channels[0].Points[0].first, 20);
    EXPECT_TRUE(channels[1].Points.empty());

    // Empty and marked-empty cells are no readings.
    auto gaps = TimeVector(4, 4, false, false);
    gaps->Values[0][0] = MF_NO_VALUE;
    gaps->Values[1][2] = MF_NO_VALUE;
    gaps->Values[2][2] = MF_MARKED_NO_VALUE;
    channels = TimeVectorDiagram(*gaps);
    EXPECT_EQ(channels[0].Points.size(), 1u);
    EXPECT_EQ(channels[1].Points.size(), 3u);
}

TEST(Plot2DDrawFlags, FromThePlotSettings)
{
    EXPECT_EQ(Plot2DDrawFlags(0, 1, 1), 3);
    EXPECT_EQ(Plot2DDrawFlags(1, 0, 0), 3 | 4 | 8 | 64);
}

} // namespace
