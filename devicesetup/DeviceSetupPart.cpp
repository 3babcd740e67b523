#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/CurvePage.h"
#include "views/FormControls.h"

#include "app/Optionen.h"
#include "platform/Cp1252.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kComputerTextId = 5807;
constexpr int kDisconnectedTextId = 5808;

} // namespace

CDeviceSetupPart::CDeviceSetupPart()
{
    PageDeviceSetupChoose = NewSheet("PageDeviceSetupChoose", 5800);
    Label_lastDeviceSetupDestination = new QLabel(PageDeviceSetupChoose);
    Label_lastDeviceSetupDestination->setObjectName("Label_lastDeviceSetupDestination");
    Label_lastDeviceSetupDestination->setGeometry(0, 0, 160, 16);
    DeviceSetup_TreeView = NewTree(PageDeviceSetupChoose, "DeviceSetup_TreeView");
    DeviceSetup_TreeView->setGeometry(0, 18, 160, 380);
    Button_DeviceSetupConnect = NewButton(PageDeviceSetupChoose, "Button_DeviceSetupConnect", 0, 0, 402);
    Button_DeviceSetupClose = NewButton(PageDeviceSetupChoose, "Button_DeviceSetupClose", 0, 0, 428);
    Button_DeviceSetupClose->setEnabled(false);

    PageDevSetupControl = NewSheet("PageDevSetupControl", 5801);

    PageDeviceSetupVisualisation = NewSheet("PageDeviceSetupVisualisation", 5802);
    DeviceSetupViewPages = new QTabWidget(PageDeviceSetupVisualisation);
    DeviceSetupViewPages->setObjectName("DeviceSetupViewPages");
    DeviceSetupViewPages->setGeometry(0, 0, 600, 400);
    DeviceSetupParaViewPageSheet = NewSheet("DeviceSetupParaViewPageSheet", 0);
    DeviceSetupCurveViewPage = NewSheet("DeviceSetupCurveViewPage", 0);
    DeviceSetupCurveGeneratorPage = NewSheet("DeviceSetupCurveGeneratorPage", 0);
    CurvePage = new CCurvePage(DeviceSetupCurveViewPage);
    (new QVBoxLayout(DeviceSetupCurveViewPage))->addWidget(CurvePage);
    DeviceSetupViewPages->addTab(DeviceSetupParaViewPageSheet, QString());
    DeviceSetupViewPages->addTab(DeviceSetupCurveViewPage, QString());
    DeviceSetupViewPages->addTab(DeviceSetupCurveGeneratorPage, QString());
    DeviceSetupViewPages->setTabVisible(1, false);
    DeviceSetupViewPages->setTabVisible(2, false);
    Label_DeviceSetupInfo = new QLabel(DeviceSetupParaViewPageSheet);
    Label_DeviceSetupInfo->setObjectName("Label_DeviceSetupInfo");
    Label_DeviceSetupInfo->setGeometry(4, 4, 400, 16);
    DeviceSetupButton_Write2File = NewButton(DeviceSetupParaViewPageSheet, "DeviceSetupButton_Write2File", 0, 4, 24);
    DeviceSetupButton_Write2File->hide();
    DeviceSetup_GroupBoxSimulation = new QGroupBox(DeviceSetupCurveGeneratorPage);
    DeviceSetup_GroupBoxSimulation->setObjectName("DeviceSetup_GroupBoxSimulation");
    DeviceSetup_GroupBoxSimulation->setGeometry(4, 4, 300, 80);
    DeviceSetup_GroupBoxSimulation->hide();
    CB_ResultWobbelMode = NewCombo(DeviceSetup_GroupBoxSimulation, "CB_ResultWobbelMode", 4, 20, {"1", "2"});
    CB_SimuWobbelRange = NewCombo(DeviceSetup_GroupBoxSimulation, "CB_SimuWobbelRange", 140, 20, {"1", "2", "3"});
    CB_ResultWobbelMode->setCurrentIndex(0);
    CB_SimuWobbelRange->setCurrentIndex(1);

    TimerDeviceSetupSimulation = new QTimer(PageDeviceSetupVisualisation);
    TimerDeviceSetupSimulation->setInterval(500);
}

void CDeviceSetupPart::ResetDeviceSetupPage()
{
    DeviceSetup_TreeView->clear();
    AddNode(DeviceSetup_TreeView, Optionen->GetText(kComputerTextId) + Optionen->GetText(kDisconnectedTextId));
    SetCaption(Label_lastDeviceSetupDestination, Optionen->LastConnectedDevice);
    SetCaption(Label_DeviceSetupInfo, "");
    Button_DeviceSetupConnect->setEnabled(true);
    Button_DeviceSetupClose->setEnabled(false);
    SelectedParaSet = nullptr;
}

void CDeviceSetupPart::DeviceSetupViewPagesChange(QObject*)
{
    // Each view page's info text comes with its page.
}

void CDeviceSetupPart::Prepare()
{
    CB_ResultWobbelMode->setCurrentIndex(0);
    CB_SimuWobbelRange->setCurrentIndex(1);
}

void CDeviceSetupPart::Start()
{
    DeviceSetupViewPages->setCurrentWidget(DeviceSetupParaViewPageSheet);
    DeviceSetupViewPagesChange(nullptr);
    DeviceSetupButton_Write2File->show();
    DeviceSetup_GroupBoxSimulation->show();
    ResetDeviceSetupPage();
}

void CDeviceSetupPart::ShowDisconnected()
{
    if (QTreeWidgetItem* root = DeviceSetup_TreeView->topLevelItem(0))
        root->setText(0, AnsiToQString(Optionen->GetText(kComputerTextId) + Optionen->GetText(kDisconnectedTextId)));
}
