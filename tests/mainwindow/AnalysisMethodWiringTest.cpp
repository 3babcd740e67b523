// Analysis methods inside the main window: a value-vector filter drawn into
// the chart of the channel panel it filters, and the patch-skip correction
// shown as the window's result field.
#include "tests/analysis/AnalysisFields.h"
#include "tests/analysis/PromptAnswers.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include "analysis/OfflineAnalysePart.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "recording/GraphControl.h"
#include "recording/MonitorPart.h"
#include "views/InputValue.h"

#include "platform/ChartSeries.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class AnalysisMethodWiring : public MainWindowTest {
protected:
    COfflineAnalysePart& Page() const { return *MainForm->Analyse; }
    // The project file of one field, made by make, open in the window.
    void OpenProjectField(const std::function<void(CMessfeld&)>& make)
    {
        auto project = std::make_unique<CQelDatei>("");
        project->FileName = projects_ + "/methoden.qel";
        auto* field = new CMessfeld();
        make(*field);
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        CQelDatei* file = MainForm->Workspace.AdoptProjectFile(std::move(project));
        MainForm->Workspace.SetCurrentProjectFile(file);
    }
    void ChooseAndStart(int method, const std::string& row1)
    {
        Page().OfflineAnalyse_ComboboxMethodes->setCurrentIndex(method);
        Page().OfflineAnalyse_ComboboxMethodesChange(Page().OfflineAnalyse_ComboboxMethodes);
        if (!row1.empty())
            Page().ParamEditors.at(1)->Combo->setEditText(QString::fromStdString(row1));
        // The window may relabel itself meanwhile (a table view is built
        // late): the values in the rows stay.
        Application->ProcessMessages();
        Page().Button_StartOfflineAnalyseClick(Page().Button_StartOfflineAnalyse);
    }
};

TEST_F(AnalysisMethodWiring, AChannelIsFilteredInItsPanelsChart)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    OpenProjectField([](CMessfeld& f) { MakeAnalysisVector(f, {6, 7, 1, 1}, 10); });
    SetActiveSheet(MainForm->Monitor->PageDiagram);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    const CChartSeries* curve = MainForm->Monitor->ChannelSeries(0);
    ASSERT_EQ(curve->Count(), 10) << "the channel's curve holds the vector's values";
    EXPECT_DOUBLE_EQ(curve->YValue(9), 92);

    ChooseAndStart(1, "3");
    ASSERT_NE(curve->ParentChart(), nullptr);
    EXPECT_EQ(Page().Series_MW->ParentChart(), curve->ParentChart());
    EXPECT_EQ(Page().Series_MW->Count(), 8);
    EXPECT_DOUBLE_EQ(Page().Series_MW->YValue(7), 82);
    const std::string name = GetText(MainForm->Monitor->GraphControls[0]->NameEdit);
    EXPECT_NE(GetText(Page().Label_Green).find("   " + name + ":"), std::string::npos) << GetText(Page().Label_Green);

    // A later run gives the page's chart its series back.
    ChooseAndStart(2, "4");
    EXPECT_EQ(Page().Series_MW->ParentChart(), curve->ParentChart());
    Page().Button_UnloadOfflineAnalyseClick(nullptr);
}

TEST_F(AnalysisMethodWiring, PatchSkipsShowTheirCorrectionAsTheResultField)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    OpenProjectField([](CMessfeld& f) {
        MakeAnalysisField(f, 4, 3, 2, [](int c, int r) { return c == 1 && r == 1 ? 65535.0 : 100 + 10 * c + r; });
    });
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    PromptAnswers answers({{1, ""}});
    ChooseAndStart(5, "");
    EXPECT_EQ(answers.Pending(), 0);
    ASSERT_NE(MainForm->AnalysisResultField, nullptr);
    EXPECT_EQ(MainForm->AnalysisResultField, Page().ResultField());
    ASSERT_EQ(MainForm->AnalysisResultField->Layers.size(), 1u);
    EXPECT_DOUBLE_EQ(MainForm->AnalysisResultField->Values[1][1], 111);
    EXPECT_EQ(MainForm->LastPlotMode(), 3) << "the field is on view again";
    EXPECT_DOUBLE_EQ(MainForm->CurrentMessfeld()->Values[1][1], 65535) << "cancel leaves the field";
}

} // namespace
