// A degree of moisture run on a project field, driven as the user drives the
// analysis page: the result map keeps its own colour scale when the window
// is resized, and a saved result layer keeps its tree picture when the page
// lets the field go.
#include "tests/analysis/AnalysisFields.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/UserInput.h"

#include "analysis/OfflineAnalysePart.h"
#include "data/FarbProfil.h"
#include "data/QelDatei.h"
#include "modules/CControlBoxForm.h"
#include "platform/DialogScript.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/TreeNodes.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "views/InputValue.h"
#include "views/Messfeld2DPlot.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Windows colour values (red in the low byte).
constexpr int kWinRed = 0x0000FF;
constexpr int kWinBlue = 0xFF0000;

class AnalysisResults : public MainWindowTest {
protected:
    // The window shown; a project field of two layers of moisture values
    // 0, 2 and 4 (a degree of 0, 10 and 20 percent of a saturation of 20),
    // drawn from red to blue over 0 to 4, loaded on the 2D sheet as the
    // project tree loads it; the method "degree of moisture" chosen.
    // With columns 1 the field is a record of one line, as the last file of
    // an archive may be, read from its file as the project tree reads it.
    void LoadMoistureField(int columns = 3)
    {
        CreateAndShow();
        MainForm->resize(1000, 760);
        auto project = std::make_unique<CQelDatei>("");
        project->FileName = projects_ + "/feuchte.qel";
        field_ = new CMessfeld();
        MakeAnalysisField(*field_, columns, 2, 2, [](int c, int) { return c * 2.0; }, 3);
        for (CLayer* layer : field_->Layers)
            layer->ColorProfile.AutoScale(0, 4, kWinRed, kWinBlue);
        field_->SelectLayer(-1);
        field_->SaturationWaterContent = 20;
        field_->SetDimensions(200, 50, 0, 0);
        unsigned error = 0;
        field_->Consistent = field_->CheckConsistency(error);
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field_));
        if (columns == 1) {
            ASSERT_TRUE(project->Save(project->FileName));
            int failure = 0;
            project = CQelDatei::Open(project->FileName, failure);
            ASSERT_TRUE(project) << failure;
            field_ = project->Fields[0];
        }
        file_ = MainForm->Workspace.AdoptProjectFile(std::move(project));
        ASSERT_TRUE(file_->Save(file_->FileName));
        MainForm->Workspace.SetCurrentProjectFile(file_);
        node_ = AddTreeNode(&tree_, nullptr, "Feld", TreeNodeKind::Field, TreeNodeState::Open);
        AddTreeNode(&tree_, node_, "layer 0", TreeNodeKind::Layer, TreeNodeState::Open);
        AddTreeNode(&tree_, node_, "layer 1", TreeNodeKind::Layer);
        MainForm->Workspace.SetCurrentFieldNode(node_);
        SetActiveSheet(MainForm->Views->Page2DPlot);
        ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
        ChooseItem(Page().OfflineAnalyse_ComboboxMethodes, 3);
        ASSERT_EQ(Page().ParamEditors.size(), 2u) << "saturation and the save row";
        RunDueRebuild();
    }
    // The deferred rebuild of the views, when a resize armed it, comes due.
    void RunDueRebuild()
    {
        Application->ProcessMessages();
        if (!MainForm->LateRefeshTimer->isActive())
            return;
        MainForm->LateRefeshTimer->stop();
        MainForm->LateRefeshTimerTimer();
    }
    // The user takes the combo box and steps to item index with the keys.
    static void ChooseItem(QComboBox* combo, int index)
    {
        UserStepComboTo(combo, index);
        ASSERT_EQ(combo->currentIndex(), index);
    }
    COfflineAnalysePart& Page() const { return *MainForm->Analyse; }

    CMessfeld* field_ = nullptr;
    CQelDatei* file_ = nullptr;
    QTreeWidget tree_;
    CTreeNode* node_ = nullptr;
};

// Pixels of the 2D map in the red-to-blue drawing of the analysed field, and
// in the green-to-red drawing of a degree of moisture.
struct MapColours {
    int Blue = 0;
    int Green = 0;
};

MapColours CountMapColours(const QLabel* image)
{
    MapColours counts;
    const QImage picture = image->pixmap().toImage();
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++counts.Blue;
            if (c.green() > 100 && c.red() < 100 && c.blue() < 100)
                ++counts.Green;
        }
    return counts;
}

TEST_F(AnalysisResults, TheResultMapKeepsItsColourScaleWhenTheWindowIsResized)
{
    ASSERT_NO_FATAL_FAILURE(LoadMoistureField());
    UserClick(Page().Button_StartOfflineAnalyse);
    ASSERT_NE(Page().ResultField(), nullptr);
    ASSERT_NE(MainForm->Plot2D, nullptr);
    ASSERT_EQ(MainForm->Plot2D->Field, Page().ResultField());
    const MapColours afterRun = CountMapColours(MainForm->Views->SingleImage);
    EXPECT_GT(afterRun.Green, 0);
    EXPECT_EQ(afterRun.Blue, 0);

    for (const QSize size : {QSize(1200, 900), QSize(900, 700)}) {
        MainForm->resize(size);
        // The window system hands the new size over.
        for (int i = 0; i < 50 && !MainForm->LateRefeshTimer->isActive(); ++i)
            Application->ProcessMessages();
        ASSERT_TRUE(MainForm->LateRefeshTimer->isActive());
        RunDueRebuild();
        ASSERT_NE(MainForm->Plot2D, nullptr);
        EXPECT_EQ(MainForm->Plot2D->Field, Page().ResultField());
        const MapColours resized = CountMapColours(MainForm->Views->SingleImage);
        EXPECT_GT(resized.Green, 0) << size.width();
        EXPECT_EQ(resized.Blue, 0) << size.width();
    }
}

TEST_F(AnalysisResults, ASavedResultLayerKeepsItsTreePictureWhenThePageLetsTheFieldGo)
{
    ASSERT_NO_FATAL_FAILURE(LoadMoistureField());
    ChooseItem(Page().ParamEditors[1]->Combo, 1);
    UserClick(Page().Button_StartOfflineAnalyse);
    ASSERT_EQ(node_->childCount(), 3);
    EXPECT_EQ(NodeImage(node_->child(2)), IMG_LAYER);

    UserClick(Page().Button_UnloadOfflineAnalyse);
    EXPECT_EQ(MainForm->CurrentFieldNode(), nullptr);
    EXPECT_EQ(NodeImage(node_->child(2)), IMG_LAYER) << "the saved layer holds values";
    EXPECT_EQ(NodeImage(node_->child(0)), IMG_LAYER);
    CQelDatei reread(file_->FileName);
    ASSERT_EQ(reread.Fields.size(), 1u);
    ASSERT_EQ(reread.Fields[0]->Layers.size(), 3u);
    EXPECT_FALSE(reread.Fields[0]->Layers[2]->NoValue);
}

// The same method saved twice under the name it offers: the second layer
// is numbered, in the file and in the tree, so that the two can be told
// apart.
TEST_F(AnalysisResults, ASecondResultSavedUnderTheSameNameIsNumbered)
{
    ASSERT_NO_FATAL_FAILURE(LoadMoistureField());
    ChooseItem(Page().ParamEditors[1]->Combo, 1);
    const std::string name = ItemText(Page().ParamEditors[1]->Combo, 1);
    UserClick(Page().Button_StartOfflineAnalyse);
    ChooseItem(Page().ParamEditors[1]->Combo, 1);
    UserClick(Page().Button_StartOfflineAnalyse);

    CQelDatei reread(file_->FileName);
    ASSERT_EQ(reread.Fields.size(), 1u);
    ASSERT_EQ(reread.Fields[0]->Layers.size(), 4u);
    EXPECT_EQ(reread.Fields[0]->Layers[2]->QuantityName, name);
    EXPECT_EQ(reread.Fields[0]->Layers[3]->QuantityName, name + "(1)");
    ASSERT_EQ(node_->childCount(), 4);
    EXPECT_EQ(GetNodeText(node_->child(2)), name);
    EXPECT_EQ(GetNodeText(node_->child(3)), name + "(1)");
}

// The field under analysis changed by another program while a run goes:
// the patch-skip question open, or before a spatial filter saves its
// layer. The save is refused with its reason, and when the run has ended
// the analysis closes and asks the user to open the field again: nothing
// runs on in a field the project no longer holds, and no later save
// reports a result it did not write.
TEST_F(AnalysisResults, AfterASaveRefusedOverAnotherProgramsChangeTheAnalysisAsksToOpenTheFieldAgain)
{
    struct Case {
        const char* name;
        int method;
        bool changeWhileAsked;
    };
    for (const Case c : {Case{"patch skips", 5, true}, Case{"spatial filter", 4, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadMoistureField());
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 "
                                     "1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000");
        // A skip beside two usable neighbours, saved.
        field_->Values[1][0] = 70000;
        field_->SelectLayer(0);
        ASSERT_TRUE(file_->Save(""));
        const std::string path = file_->FileName;
        // Another program writes its own change into the same field.
        const auto changeFromOutside = [&path] {
            CQelDatei other(path);
            ASSERT_EQ(other.Fields.size(), 1u);
            other.Fields[0]->Location = "Dach";
            ASSERT_TRUE(other.Save());
        };
        ChooseItem(Page().OfflineAnalyse_ComboboxMethodes, c.method);
        if (c.method == 4) {
            ChooseItem(Page().ParamEditors[0]->Combo, 0); // the filter
            ChooseItem(Page().ParamEditors[1]->Combo, 1); // saved as a layer
        }
        int asked = 0;
        QTimer answer;
        // The box that asks (a question lends the global one to others).
        TControlBox* box = ControlBox;
        if (c.changeWhileAsked) {
            answer.setInterval(1);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (!box->isVisible() || box->ResultCode != 0 || asked > 0)
                    return;
                ++asked;
                changeFromOutside();
                box->Button_Right->click(); // "Speichern"
            });
            answer.start();
        } else {
            changeFromOutside();
        }
        dialogs_.Clear();
        UserClick(Page().Button_StartOfflineAnalyse);
        answer.stop();
        EXPECT_EQ(asked, c.changeWhileAsked ? 1 : 0);

        std::vector<std::string> told;
        for (const DialogRecord& record : dialogs_.Asked())
            told.push_back(record.Text);
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.front().find("Ein anderes Programm hat die Projektdatei ge"), std::string::npos) << told.front();
        EXPECT_EQ(told.back(), Optionen->GetText(1262) + "\r\n" + path) << "asked to open the field again";
        EXPECT_FALSE(Page().Loaded()) << "the analysis closed";
        EXPECT_FALSE(Page().Button_StartOfflineAnalyse->isEnabled());
        EXPECT_EQ(MainForm->CurrentMessfeld(), nullptr);

        // The file holds the other program's change and nothing of the run.
        CQelDatei reread(path);
        ASSERT_EQ(reread.Fields.size(), 1u);
        EXPECT_EQ(reread.Fields[0]->Location, "Dach");
        EXPECT_EQ(reread.Fields[0]->Layers.size(), 2u);
        reread.Fields[0]->SelectLayer(0);
        EXPECT_EQ(reread.Fields[0]->Values[1][0], 70000);
        Application->DestroyForms();
        node_ = nullptr;
        tree_.clear();
    }
}

// The user closes the 2D sheet while the run walks the field: the field
// closes once the run has ended, as the user asked, and no message blames
// another program's change.
TEST_F(AnalysisResults, TheUsersOwnCloseDuringARunClosesWithoutBlamingAnotherProgram)
{
    ASSERT_NO_FATAL_FAILURE(LoadMoistureField());
    int clicked = 0;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!Page().Running || clicked > 0)
            return;
        ++clicked;
        UserClick(MainForm->Views->Button_Close_2DPlot);
    });
    during.start();
    dialogs_.Clear();
    UserClick(Page().Button_StartOfflineAnalyse);
    during.stop();
    ASSERT_EQ(clicked, 1) << "the run let the click through";
    for (const DialogRecord& record : dialogs_.Asked())
        EXPECT_EQ(record.Text.find(Optionen->GetText(1262)), std::string::npos) << record.Text;
    EXPECT_FALSE(Page().Loaded()) << "the analysis closed";
    EXPECT_EQ(MainForm->CurrentMessfeld(), nullptr);
}

// A record of one line (the last file of an archive stopped with one data
// set left over) reads back with a second, unset column, so that the views
// have two positions to draw. A result saved as a layer writes the field
// again: as it was measured, one line per layer, never that column.
TEST_F(AnalysisResults, AResultLayerOverARecordOfOneLineKeepsItToWhatWasMeasured)
{
    ASSERT_NO_FATAL_FAILURE(LoadMoistureField(1));
    ASSERT_EQ(field_->Columns, 2) << "padded for the views";
    ChooseItem(Page().ParamEditors[1]->Combo, 1);
    UserClick(Page().Button_StartOfflineAnalyse);
    ASSERT_EQ(node_->childCount(), 3);

    TStringList lines;
    ASSERT_TRUE(lines.LoadFromFile(file_->FileName));
    ASSERT_GE(lines.Count(), 6);
    EXPECT_EQ(lines[4], "0 ") << "the x ruler of the one line";
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(lines[i].find(std::to_string(MF_UNDEF_INT)), std::string::npos) << "line " << i << ": " << lines[i];
    CQelDatei reread(file_->FileName);
    ASSERT_EQ(reread.Fields.size(), 1u);
    const CMessfeld& field = *reread.Fields[0];
    ASSERT_EQ(field.Layers.size(), 3u);
    EXPECT_EQ(field.XRuler, (std::vector<int> {0, MF_UNDEF_INT})) << "one line, padded again for the views";
    for (const CLayer* layer : field.Layers) {
        ASSERT_EQ(layer->Values.size(), 2u);
        EXPECT_EQ(layer->Values[1], CDoubleVector(2, MF_NO_VALUE));
    }
    EXPECT_EQ(field.Layers[0]->Values[0], CDoubleVector(2, 0.0)) << "the measured line";
}

} // namespace
