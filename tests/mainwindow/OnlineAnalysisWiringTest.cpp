// The main window's recording part builds the online analysis from the
// settings, saves its changes through them and follows the language switch.
#include "recording/MonitorPart.h"
#include "recording/OnlineAnalysis.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/ControlReach.h"
#include "tests/support/TextFit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

TEST_F(MainWindowTest, OnlineAnalysisComesFromTheSettingsAndSavesInThem)
{
    WriteTestFile(prog_ + "/KelmoToolsSettings.ini",
                  "[defaults]\r\nprojectpath=" + projects_
                      + "\r\nfirstrun=0\r\nlanguage=1\r\n[onlineanalyse_Diagram1]\r\nstep0=alarm|0|1|0|1|13|0\r\n");
    TMainForm* form = Create();
    COnlineAnalysis& online = *form->Monitor->OnlineAnalysis;
    ASSERT_EQ(online.OnlineSteps.size(), 1u);
    EXPECT_EQ(online.OnlineAnalyseMethode_Table->Cell(1, 1), "R0=X>0?->optical alarm");

    online.Button_AddOnlineAnalyseMethode->click();
    // The first operation chosen from the list.
    online.ComboBox_OnlineAnalyseParameter->setCurrentIndex(0);
    Q_EMIT online.ComboBox_OnlineAnalyseParameter->activated(0);
    EXPECT_NE(ReadSettings().find("step1=|0|1|0|1|0|0"), std::string::npos) << ReadSettings();
    online.Button_RemoveOnlineAnalyseMethode->click();
    EXPECT_EQ(ReadSettings().find("step1="), std::string::npos) << ReadSettings();
    EXPECT_NE(ReadSettings().find("step0=alarm|0|1|0|1|13|0"), std::string::npos);

    // The language switch renames the operations in the table and the steps.
    form->SpracheSubMenue_xClick(form->SpracheSubMenue_x[0]);
    EXPECT_EQ(online.OnlineAnalyseMethode_Table->Cell(1, 1), "R0=X>0?->optischer Alarm");
    ASSERT_EQ(online.OnlineSteps.size(), 1u);
    EXPECT_EQ(online.OnlineSteps[0]->Operations[9], "R0=X>0?->optischer Alarm");
    EXPECT_NE(ReadSettings().find("step0=alarm|0|1|0|1|13|0"), std::string::npos);
}

// The online-analysis sheet of the recording page: the group of the
// visualisation fills it (the diagram's holds the step table and its
// buttons), the label asks for a visualisation while none is chosen, and
// every text is whole and every control inside the sheet, in German and in
// English, at the window's size.
TEST_F(MainWindowTest, TheOnlineSheetShowsTheGroupOfTheVisualisationInBothLanguages)
{
    WriteSettings("[monitor]\r\nvisualisation=2\r\n");
    TMainForm* form = CreateAndShow();
    CMonitorPart& monitor = *form->Monitor;
    COnlineAnalysis& online = *monitor.OnlineAnalysis;
    for (QWidget* control : std::initializer_list<QWidget*>{online.OnlineAnalyseMethode_Table,
                                                            online.Button_AddOnlineAnalyseMethode,
                                                            online.Button_RemoveOnlineAnalyseMethode})
        EXPECT_EQ(control->parentWidget(), monitor.GroupBox_OnlineAnalyse_Diagram) << control->objectName().toStdString();
    form->SetMode(1);
    monitor.SubPagesMonitor->setCurrentWidget(monitor.PageSubMonitor_OnlineAnalyse);
    Application->ProcessMessages();
    QWidget* sheet = monitor.PageSubMonitor_OnlineAnalyse;
    EXPECT_TRUE(monitor.GroupBox_OnlineAnalyse_Diagram->isVisible()) << "the stored visualisation's group";

    QGroupBox* plot = monitor.GroupBox_OnlineAnalyse_2DPlot;
    QGroupBox* diagram = monitor.GroupBox_OnlineAnalyse_Diagram;
    QGroupBox* table = monitor.GroupBox_OnlineAnalyse_Table;
    const std::pair<int, QWidget*> shown[] = {{0, monitor.Label5}, {1, plot}, {2, diagram}, {3, table}, {4, plot}, {5, plot}};
    for (int language : {2, 1}) {
        form->SpracheSubMenue_xClick(form->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
        SCOPED_TRACE(language == 1 ? "English" : "German");
        EXPECT_EQ(plot->title().toStdString(), DisplayText(Optionen->GetText(2202)).toStdString());
        EXPECT_EQ(diagram->title().toStdString(), DisplayText(Optionen->GetText(2201)).toStdString());
        EXPECT_EQ(table->title().toStdString(), DisplayText(Optionen->GetText(2203)).toStdString());
        EXPECT_EQ(GetCaption(monitor.Label5), Optionen->GetText(2204));
        for (const auto& [visualisation, visible] : shown) {
            monitor.ShowOnlineAnalyseGroups(visualisation);
            Application->ProcessMessages();
            for (QWidget* w : std::initializer_list<QWidget*>{monitor.Label5, plot, diagram, table})
                EXPECT_EQ(w->isVisible(), w == visible) << visualisation << " " << w->objectName().toStdString();
            for (const std::string& cut : CutTexts(sheet))
                ADD_FAILURE() << "visualisation " << visualisation << ": " << cut;
            for (const std::string& outside : ControlsOutside(sheet))
                ADD_FAILURE() << "visualisation " << visualisation << ": " << outside;
        }
    }
    // The diagram's table shows a few steps at once.
    monitor.ShowOnlineAnalyseGroups(2);
    Application->ProcessMessages();
    EXPECT_GE(online.OnlineAnalyseMethode_Table->VisibleRowCount(), 3);
    form->SetMode(0);
}

} // namespace
