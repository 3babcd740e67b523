#include "device/ComPortQEL2.h"
#include "mainwindow/GeneralOptionLink.h"
#include "recording/MonitorPart.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include "platform/WidgetText.h"

#include <QLabel>

namespace {

TEST_F(MainWindowTest, GeneralOptionsReachTheMainPortAndTheRecordingPage)
{
    TMainForm* form = CreateAndShow();
    ASSERT_NE(GeneralOptionForm->Host, nullptr);
    // Loading the options at the first paint described the port on the recording page.
    EXPECT_EQ(GetCaption(static_cast<QObject*>(form->Monitor->Label_comportstring)), GeneralOptionForm->comportstring);
    EXPECT_FALSE(GeneralOptionForm->comportstring.empty());

    GeneralOptionHost& host = *GeneralOptionForm->Host;
    EXPECT_FALSE(host.MainPortConnected());
    host.SetMainPortTrafficVuz(true);
    EXPECT_TRUE(form->MainPort->VuzOn);
    host.SetMainPortTrafficVuz(false);
    EXPECT_FALSE(form->MainPort->VuzOn);
    host.SetMainPortDelayIfNoReceive(75);
    EXPECT_EQ(form->MainPort->GetDelayIfNoReceive(), 75);
    host.SetMainPortDelayIfNoReceive(-5);
    EXPECT_EQ(form->MainPort->GetDelayIfNoReceive(), 0);
}

} // namespace
