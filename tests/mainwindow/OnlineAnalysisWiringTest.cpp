// The main window's recording part builds the online analysis from the
// settings, saves its changes through them and follows the language switch.
#include "recording/MonitorPart.h"
#include "recording/OnlineAnalysis.h"
#include "platform/StringGrid.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QComboBox>
#include <QPushButton>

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
    online.ComboBox_OnlineAnalyseParameter->setCurrentIndex(0);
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

} // namespace
