// The device-setup sheets, the destination of the chooser page, its menu of
// stored destinations and the closing of the main port.
#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/CurveOrder.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/SweepSimulation.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/BusyControl.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/DragAssist.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/PageTabs.h"
#include "platform/Tags.h"
#include "platform/TreeKeys.h"
#include "platform/Clock.h"
#include "platform/WidgetText.h"
#include "views/FormControls.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PageComputerTextId = 5807;
constexpr int PageDisconnectedTextId = 5808;
constexpr int PageSearchTextId = 5806;
constexpr int PageParameterFileTextId = 5810;
constexpr int PageSearchButtonTextId = 5805;
constexpr int PageReadButtonTextId = 5804;
constexpr int PageChooseSourceTextId = 5860;
constexpr int PageMoreChoicesTextId = 5861;
constexpr int PageParaViewTextId = 5825;
constexpr int PageCurveViewTextId = 5830;
constexpr int PageCurveGeneratorTextId = 5900;
constexpr int PageSensorResetTextId = 6007;
constexpr int PageButtonRowHeight = 28;
// Four buttons of 100 pixels, 4 apart.
constexpr int PageButtonPanelWidth = 412;

// The rows of buttons below the memo take the height they need, as far as
// the sheet has room for them beside the memo's least height; beyond that
// they scroll. Follows the rows (the probe buttons wrap into more rows on a
// narrow sheet) and the sheet's size.
class ButtonRowsFit : public QObject {
public:
    ButtonRowsFit(QScrollArea* scroll, QWidget* sheet, int reserved)
        : QObject(scroll), scroll_(scroll), rows_(scroll->widget()), sheet_(sheet), reserved_(reserved)
    {
        rows_->installEventFilter(this);
        sheet->installEventFilter(this);
    }

    void Fit()
    {
        QWidget* rows = rows_;
        if (rows->layout())
            rows->layout()->activate();
        const QSize least = rows->minimumSizeHint();
        int wanted = least.height();
        // Rows wider than the sheet scroll sideways, below a bar of their own.
        if (least.width() > scroll_->width())
            wanted += scroll_->horizontalScrollBar()->sizeHint().height();
        const int room = std::max(0, sheet_->height() - reserved_);
        scroll_->setFixedHeight(std::min(wanted, room));
        if (!sheet_->isVisible()) {
            // A sheet not shown yet lays its controls out now, so that they
            // stand where it shows them (a hidden widget's layouts and scroll
            // areas wait for the showing otherwise).
            if (sheet_->layout())
                sheet_->layout()->activate();
            rows->resize(rows->size().expandedTo(least).expandedTo(scroll_->viewport()->size()));
            if (rows->layout())
                rows->layout()->activate();
            return;
        }
        // The rows' page takes its new least size at once, not only at the
        // scroll area's next resize.
        scroll_->setWidgetResizable(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the two events it follows, told apart by the watched object
        // alone: the scroll area is not asked while widgets are torn down.
        if ((event->type() == QEvent::LayoutRequest && watched == rows_)
            || (event->type() == QEvent::Resize && watched == sheet_))
            Fit();
        return false;
    }

private:
    QScrollArea* scroll_;
    QWidget* rows_;
    QWidget* sheet_;
    int reserved_;
};

// The tree's mouse and drag events, handed to the part's handlers.
class PageSetupTreeEvents : public QObject {
public:
    PageSetupTreeEvents(CDeviceSetupPart& part, QTreeWidget* tree) : QObject(tree), part_(part), tree_(tree) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            part_.DeviceSetup_TreeViewMouseDown(tree_, mouse->button(), at.x(), at.y());
            // The handler selects the node itself; the tree still tracks the
            // press for a drag.
            return false;
        }
        case QEvent::DragEnter: {
            // A drag begins over the dragged curve, which takes nothing, and
            // Qt sends no move or drop of a drag whose enter was refused:
            // the enter of the tree's own drags is taken, each move decides.
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (drag->source() == tree_)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragMove: {
            // Refused here: the pointer shows that nothing can be dropped.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            QTreeWidgetItem* target = tree_->itemAt(drag->position().toPoint());
            if (drag->source() == tree_ && part_.DeviceSetup_TreeViewDragOver(tree_, target))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* target = tree_->itemAt(drop->position().toPoint());
            if (drop->source() == tree_)
                part_.DeviceSetup_TreeViewDragDrop(tree_, target, tree_->currentItem());
            // The tree must not move the node itself.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true;
        }
        default: return false;
        }
    }

private:
    CDeviceSetupPart& part_;
    QTreeWidget* tree_;
};

} // namespace

CDeviceSetupPart::CDeviceSetupPart() : CDeviceSetupPart(nullptr) {}

CDeviceSetupPart::CDeviceSetupPart(CModeHost& host) : CDeviceSetupPart(&host) {}

CDeviceSetupPart::CDeviceSetupPart(CModeHost* host) : host_(host)
{
    BuildControls();
    Connect();
}

CDeviceSetupPart::~CDeviceSetupPart()
{
    // The sets and editors go before the widgets that show them.
    FreeParaEditors(ShownDeviceSetupNode);
    PendingParaEditor.reset();
    ClearTree();
}

void CDeviceSetupPart::BuildControls()
{
    PageDeviceSetupChoose = NewSheet("PageDeviceSetupChoose", 5800);
    Label_lastDeviceSetupDestination =
        NewControl<QLabel>(PageDeviceSetupChoose, "Label_lastDeviceSetupDestination", 0, 0, 0, 160, 16);
    DeviceSetup_TreeView = NewTree(PageDeviceSetupChoose, "DeviceSetup_TreeView");
    DeviceSetup_TreeView->setGeometry(0, 18, 160, 380);
    // A device description or a file path: wrapped rather than cut by the
    // narrow chooser.
    Label_lastDeviceSetupDestination->setWordWrap(true);
    DeviceSetup_TreeView->setDragEnabled(true);
    DeviceSetup_TreeView->setAcceptDrops(true);
    DeviceSetup_TreeView->setDragDropMode(QAbstractItemView::DragDrop);
    Button_DeviceSetupConnect = NewButton(PageDeviceSetupChoose, "Button_DeviceSetupConnect", 0, 0, 402);
    Button_DeviceSetupClose = NewButton(PageDeviceSetupChoose, "Button_DeviceSetupClose", 0, 104, 402, 40);
    SetCaption(Button_DeviceSetupClose, ">>");
    DeviceSetupDestinationsMenu = NewControl<QMenu>(PageDeviceSetupChoose, "DeviceSetupDestinationsMenu");

    PageDevSetupControl = NewSheet("PageDevSetupControl", 5801);
    DeviceSetup_InfoMemo = NewControl<QPlainTextEdit>(PageDevSetupControl, "DeviceSetup_InfoMemo", 0, 4, 4, 300, 160);
    DeviceSetup_InfoMemo->setReadOnly(true);
    DeviceSetup_ButtonPanel = NewControl<QWidget>(PageDevSetupControl, "DeviceSetup_ButtonPanel", 0, 4, 168, 420, 28);
    DeviceSetupButton_ReadNew = NewButton(DeviceSetup_ButtonPanel, "DeviceSetupButton_ReadNew", 5870, 0, 0);
    DeviceSetupButton_Delete = NewButton(DeviceSetup_ButtonPanel, "DeviceSetupButton_Delete", 5873, 104, 0);
    DEviceSetupButton_Write2Device = NewButton(DeviceSetup_ButtonPanel, "DEviceSetupButton_Write2Device", 5871, 208, 0);
    DeviceSetupButton_Write2File = NewButton(DeviceSetup_ButtonPanel, "DeviceSetupButton_Write2File", 5872, 312, 0);
    for (QPushButton* button : {DeviceSetupButton_ReadNew, DeviceSetupButton_Delete, DEviceSetupButton_Write2Device,
                                DeviceSetupButton_Write2File})
        SetControlEnabled(button, false);
    DeviceSetup_ProbeButtonsPanel =
        NewControl<QWidget>(PageDevSetupControl, "DeviceSetup_ProbeButtonsPanel", 0, 4, 168, 420, 28);
    DeviceSetup_ProbeButtonsPanel->hide();
    Button_SensorReset = NewButton(PageDevSetupControl, "Button_SensorReset", PageSensorResetTextId, 4, 200);
    Button_SensorReset->hide();

    PageDeviceSetupVisualisation = NewSheet("PageDeviceSetupVisualisation", 5802);
    DeviceSetupViewPages = NewControl<QTabWidget>(PageDeviceSetupVisualisation, "DeviceSetupViewPages", 0, 0, 0, 600, 400);
    DeviceSetupParaViewPageSheet = NewSheet("DeviceSetupParaViewPageSheet", PageParaViewTextId);
    DeviceSetupCurveViewPage = NewSheet("DeviceSetupCurveViewPage", PageCurveViewTextId);
    DeviceSetupCurveGeneratorPage = NewSheet("DeviceSetupCurveGeneratorPage", PageCurveGeneratorTextId);
    CurvePage = new CCurvePage(DeviceSetupCurveViewPage);
    (new QVBoxLayout(DeviceSetupCurveViewPage))->addWidget(CurvePage);
    // The generator's rows and chart need a least size; in a smaller window
    // the page scrolls instead of cutting them off.
    auto* generatorScroll = NewControl<QScrollArea>(DeviceSetupCurveGeneratorPage, "DeviceSetupCurveGeneratorScroll");
    generatorScroll->setWidgetResizable(true);
    generatorScroll->setFrameShape(QFrame::NoFrame);
    CurveGenerator = new CCurveGeneratorPage(generatorScroll, DeviceSetup_ProbeButtonsPanel);
    CurveGenerator->setMinimumSize(CCurveGeneratorPage::LeastWidth, CCurveGeneratorPage::LeastHeight);
    generatorScroll->setWidget(CurveGenerator);
    auto* generatorLayout = new QVBoxLayout(DeviceSetupCurveGeneratorPage);
    generatorLayout->setContentsMargins(0, 0, 0, 0);
    generatorLayout->addWidget(generatorScroll);
    // The tree's popup menu is the curve page's move menu with one more item.
    DeviceSetupCalibCurveMoveMenu = CurvePage->DeviceSetupCalibCurveMoveMenu;
    CalibCurveUp = CurvePage->CalibCurveUp;
    CalibCuveDown = CurvePage->CalibCuveDown;
    CalibCurveClear = CurvePage->CalibCurveClear;
    DeviceSetupCloseCOMPort = new QAction(DeviceSetupCalibCurveMoveMenu);
    DeviceSetupCloseCOMPort->setObjectName("DeviceSetupCloseCOMPort");
    SetTag(DeviceSetupCloseCOMPort, 5950);
    SetCaption(DeviceSetupCloseCOMPort, Optionen ? Optionen->GetText(5950) : std::string());
    DeviceSetupCalibCurveMoveMenu->addAction(DeviceSetupCloseCOMPort);
    DeviceSetupViewPages->addTab(DeviceSetupParaViewPageSheet, QString());
    DeviceSetupViewPages->addTab(DeviceSetupCurveViewPage, QString());
    DeviceSetupViewPages->addTab(DeviceSetupCurveGeneratorPage, QString());
    ShowTab(DeviceSetupViewPages, 1, false);
    ShowTab(DeviceSetupViewPages, 2, false);
    DeviceSetupParaViewScroll =
        NewControl<QScrollArea>(DeviceSetupParaViewPageSheet, "DeviceSetupParaViewScroll", 0, 0, 0, 596, 370);
    DeviceSetupParaViewPage = NewControl<QWidget>(nullptr, "DeviceSetupParaViewPage");
    DeviceSetupParaViewPage->resize(580, 360);
    DeviceSetupParaViewScroll->setWidget(DeviceSetupParaViewPage);
    DeviceSetupParaViewScroll->setWidgetResizable(false);

    CB_ResultWobbelMode = CurveGenerator->CB_ResultWobbelMode;
    CB_ResultWobbelMode->setCurrentIndex(0);

    // The measurement simulation sits on the control sheet beside the memo;
    // it gets its width while the curve page shows a device's set.
    Simulation = new CSweepSimulation(
        PageDevSetupControl, CurvePage, DeviceSetup_InfoMemo,
        CSweepSimulation::Host {[this] { return CurrentParaSet; }, [this](bool running) { LockForSimulation(running); },
                                [this](const std::string& text) { CurvePage->SetClipboardText(text); }});
    DeviceSetup_GroupBoxSimulation = Simulation->DeviceSetup_GroupBoxSimulation;
    DeviceSetup_GroupBoxSimulation->hide();
    DeviceSetup_SimulationButton = Simulation->DeviceSetup_SimulationButton;
    CB_SimuWobbelRange = Simulation->CB_SimuWobbelRange;
    TimerDeviceSetupSimulation = Simulation->TimerDeviceSetupSimulation;
    CurveGenerator->PortBusy = [this] { return Simulation->Running(); };

    LayOutSheets();
    ShowTexts();
}

void CDeviceSetupPart::LayOutSheets()
{
    // The chooser: destination, tree, then the connect and ">>" buttons.
    auto* choose = new QVBoxLayout(PageDeviceSetupChoose);
    choose->setContentsMargins(0, 0, 0, 0);
    choose->setSpacing(2);
    choose->addWidget(Label_lastDeviceSetupDestination);
    choose->addWidget(DeviceSetup_TreeView, 1);
    auto* connectRow = new QHBoxLayout;
    connectRow->setSpacing(2);
    connectRow->addWidget(Button_DeviceSetupConnect, 1);
    // ">>" needs little room; the connect caption ("Auslesen von ...") the more.
    Button_DeviceSetupClose->setFixedWidth(Button_DeviceSetupClose->fontMetrics().horizontalAdvance(">>") + 14);
    connectRow->addWidget(Button_DeviceSetupClose);
    choose->addLayout(connectRow);

    // The control sheet: the memo over the row of buttons, the simulation
    // box beside them; the memo gives up height so that the buttons stay
    // in sight in the low control panel.
    for (QWidget* panel : {DeviceSetup_ButtonPanel, DeviceSetup_ProbeButtonsPanel})
        panel->setFixedHeight(PageButtonRowHeight);
    DeviceSetup_ButtonPanel->setMinimumWidth(PageButtonPanelWidth);
    DeviceSetup_GroupBoxSimulation->setMinimumSize(DeviceSetup_GroupBoxSimulation->size());
    auto* control = new QGridLayout(PageDevSetupControl);
    control->setContentsMargins(4, 4, 4, 4);
    control->setSpacing(4);
    DeviceSetup_InfoMemo->setMinimumHeight(40);
    control->addWidget(DeviceSetup_InfoMemo, 0, 0);
    // The rows of buttons below the memo. On a narrow sheet the probe
    // buttons go on in further rows; where the sheet is too low for all of
    // them the rows scroll, so that none lies over another.
    auto* rowsPage = new QWidget;
    rowsPage->setObjectName("DeviceSetup_ButtonRows");
    auto* rows = new QVBoxLayout(rowsPage);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(DeviceSetup_ButtonPanel);
    buttonRow->addWidget(DeviceSetup_ProbeButtonsPanel, 1);
    buttonRow->addStretch();
    rows->addLayout(buttonRow);
    // The reset stands in a row of its own below the others: beside them it
    // would lie over the write buttons once a wide tree narrows the sheet.
    Button_SensorReset->setFixedHeight(PageButtonRowHeight);
    rows->addWidget(Button_SensorReset, 0, Qt::AlignLeft);
    rows->addStretch();
    auto* rowsScroll = NewControl<QScrollArea>(PageDevSetupControl, "DeviceSetup_ButtonRowsScroll");
    rowsScroll->setFrameShape(QFrame::NoFrame);
    rowsScroll->setWidgetResizable(true);
    rowsScroll->setWidget(rowsPage);
    // Margins, spacing and the memo's least height stay the memo's.
    auto* rowsFit = new ButtonRowsFit(rowsScroll, PageDevSetupControl, 4 + 4 + 4 + DeviceSetup_InfoMemo->minimumHeight());
    control->addWidget(rowsScroll, 1, 0);
    control->addWidget(DeviceSetup_GroupBoxSimulation, 0, 1, 2, 1, Qt::AlignTop);
    control->setRowStretch(0, 1);
    control->setColumnStretch(0, 1);
    rowsFit->Fit();

    // The view sheet: the page control filling it, the parameter editors'
    // scroll box filling its page.
    auto* view = new QVBoxLayout(PageDeviceSetupVisualisation);
    view->setContentsMargins(0, 0, 0, 0);
    view->addWidget(DeviceSetupViewPages);
    auto* para = new QVBoxLayout(DeviceSetupParaViewPageSheet);
    para->setContentsMargins(0, 0, 0, 0);
    para->addWidget(DeviceSetupParaViewScroll);
}

void CDeviceSetupPart::ShowTexts()
{
    if (!Optionen)
        return;
    for (QWidget* page : {DeviceSetupParaViewPageSheet, DeviceSetupCurveViewPage, DeviceSetupCurveGeneratorPage})
        DeviceSetupViewPages->setTabText(DeviceSetupViewPages->indexOf(page),
                                         AnsiToQString(Optionen->GetText(GetTag(page))));
    SetCaption(Button_SensorReset, Optionen->GetText(PageSensorResetTextId));
    SetCaption(DeviceSetupCloseCOMPort, Optionen->GetText(5950));
    SetCaption(Button_DeviceSetupClose, ">>");
}

void CDeviceSetupPart::LockForSimulation(bool running)
{
    if (host_)
        host_->EnableFileChoice(!running);
    ShowTab(DeviceSetupViewPages, DeviceSetupViewPages->indexOf(DeviceSetupParaViewPageSheet), !running);
    SetControlEnabled(DeviceSetup_ButtonPanel, !running);
    // The reset would meet the port busy with the sweeps.
    SetControlEnabled(Button_SensorReset, !running);
    if (!running && ShownDeviceSetupNode) {
        // The page shows the node's branch again as a click on it would.
        DeviceSetup_TreeView->setCurrentItem(ShownDeviceSetupNode);
        DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
    }
}

void CDeviceSetupPart::ModeEntered(int mode)
{
    // The simulation is offered from user level 2 on; the page shows it
    // while the curve page shows a device's set.
    if (mode == 4 && Optionen) {
        Simulation->Offered = Optionen->UserLevel >= 2;
        if (!Simulation->Offered)
            DeviceSetup_GroupBoxSimulation->hide();
        // The port may have closed while the window was elsewhere
        // ("Gerätedatenmodus beenden").
        else
            ShowSimulationOffer();
    }
}

void CDeviceSetupPart::Connect()
{
    QObject::connect(Button_DeviceSetupConnect, &QPushButton::clicked, Button_DeviceSetupConnect,
                     [this] { Button_DeviceSetupConnectClick(Button_DeviceSetupConnect); });
    QObject::connect(Button_DeviceSetupClose, &QPushButton::clicked, Button_DeviceSetupClose,
                     [this] { Button_DeviceSetupDestClick(); });
    QObject::connect(DeviceSetupCloseCOMPort, &QAction::triggered, DeviceSetupCloseCOMPort,
                     [this] { DeviceSetupCloseCOMPortClick(DeviceSetupCloseCOMPort); });
    QObject::connect(DeviceSetupButton_ReadNew, &QPushButton::clicked, DeviceSetupButton_ReadNew,
                     [this] { DeviceSetupButton_ReadNewClick(DeviceSetupButton_ReadNew); });
    QObject::connect(DeviceSetupButton_Delete, &QPushButton::clicked, DeviceSetupButton_Delete,
                     [this] { DeviceSetupButton_DeleteClick(DeviceSetupButton_Delete); });
    QObject::connect(DEviceSetupButton_Write2Device, &QPushButton::clicked, DEviceSetupButton_Write2Device,
                     [this] { DEviceSetupButton_Write2DeviceClick(DEviceSetupButton_Write2Device); });
    QObject::connect(DeviceSetupButton_Write2File, &QPushButton::clicked, DeviceSetupButton_Write2File,
                     [this] { DeviceSetupButton_Write2FileClick(DeviceSetupButton_Write2File); });
    QObject::connect(DeviceSetupViewPages, &QTabWidget::currentChanged, DeviceSetupViewPages,
                     [this] { DeviceSetupViewPagesChange(DeviceSetupViewPages); });
    QObject::connect(DeviceSetup_TreeView, &QTreeWidget::itemDoubleClicked, DeviceSetup_TreeView,
                     [this] { DeviceSetup_TreeViewDblClick(DeviceSetup_TreeView); });
    DeviceSetup_TreeView->viewport()->installEventFilter(new PageSetupTreeEvents(*this, DeviceSetup_TreeView));
    // A curve dragged towards the tree's edge scrolls it.
    new CDragAssist(DeviceSetup_TreeView, nullptr);
    // A node reached by the keys shows as a click shows it, but the keys
    // stay with the tree: a click puts the focus into the editor of the
    // clicked parameter, where the next arrow key would change its value
    // instead of moving on. Enter on a parameter goes into its editor.
    FollowTreeKeys(DeviceSetup_TreeView,
                   {[this](QPoint at) {
                        DeviceSetup_TreeViewMouseDown(DeviceSetup_TreeView, Qt::LeftButton, at.x(), at.y());
                        KeepKeysInTree();
                    },
                    [this](QPoint) {
                        if (!FocusCurrentParaEditor()) {
                            DeviceSetup_TreeViewDblClick(DeviceSetup_TreeView);
                            KeepKeysInTree();
                        }
                    },
                    [this](QPoint at) { DeviceSetup_TreeViewMouseDown(DeviceSetup_TreeView, Qt::RightButton, at.x(), at.y()); }});

    // The curve page tells when the tree, the write buttons and the curves'
    // branch follow.
    // The reset acts on the set chosen in the tree, whichever node of it shows.
    QObject::connect(Button_SensorReset, &QPushButton::clicked, Button_SensorReset, [this] {
        if (CurrentParaSet)
            ResetSensor(*CurrentParaSet, *CurvePage);
    });
    CurvePage->OnTreeEnabled = [this](bool enabled) { SetControlEnabled(DeviceSetup_TreeView, enabled); };
    CurvePage->OnEnableWriteButtons = [this](bool) { EnableWriteButtons(CurvePage->CurrentParaSet); };
    CurveGenerator->OnCurveAdded = [this](CParaSet& set) {
        EnableWriteButtons(&set);
        RebuildCurvesBranch(set);
    };
    CurveGenerator->OnShowCurveNode = [this](QTreeWidgetItem* node) -> CChartSeries* {
        DeviceSetup_TreeView->setCurrentItem(node);
        DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
        ProcessPendingMessages();
        DeviceSetupViewPages->setCurrentWidget(DeviceSetupCurveViewPage);
        return CurvePage->CalibCurve_RefPoints;
    };
    CurvePage->OnRebuildCalibrationNode = [this](CParaSet& set, int select) {
        RebuildCurvesBranch(set);
        if (!set.CalibrationNode)
            return;
        QTreeWidgetItem* node = set.CalibrationNode->child(select >= 1 ? set.SetParaNodeCount + select : 0);
        if (node) {
            DeviceSetup_TreeView->setCurrentItem(node);
            DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
        }
    };
}

void CDeviceSetupPart::EnableWriteButtons(const CParaSet* set)
{
    // The buttons act on the current set: a change of another set lights
    // none of them.
    if (!set || set != CurrentParaSet)
        return;
    if (!set->FromFile)
        SetControlEnabled(DEviceSetupButton_Write2Device, true);
    SetControlEnabled(DeviceSetupButton_Write2File, true);
}

void CDeviceSetupPart::MakeSetCurrent(CParaSet* set)
{
    if (set == CurrentParaSet)
        return;
    RemoveParaEditorControls(DeviceSetupParaViewPage);
    FreeParaEditors(ShownDeviceSetupNode);
    ShownDeviceSetupNode = nullptr;
    ForgetShownCurve();
    // The pages of the set shown so far go with it; the parameter page
    // stays, empty until a node of the new set is chosen.
    DeviceSetupViewPages->setCurrentWidget(DeviceSetupParaViewPageSheet);
    ShowTab(DeviceSetupViewPages, DeviceSetupViewPages->indexOf(DeviceSetupCurveViewPage), false);
    ShowTab(DeviceSetupViewPages, DeviceSetupViewPages->indexOf(DeviceSetupCurveGeneratorPage), false);
    CurrentParaSet = set;
    // The write buttons are the new set's: lit only for a change of its own.
    UpdateWriteButtons();
}

void CDeviceSetupPart::RebuildCurvesBranch(CParaSet& set)
{
    RemoveParaEditorControls(DeviceSetupParaViewPage);
    FreeParaEditors(set.RootNode);
    ShownDeviceSetupNode = nullptr;
    set.RebuildCalibrationNode();
}

void CDeviceSetupPart::Info(const std::string& line)
{
    AddLine(DeviceSetup_InfoMemo, line);
}

void CDeviceSetupPart::Info(const TStringList& lines)
{
    AddLines(DeviceSetup_InfoMemo, lines);
}

void CDeviceSetupPart::InfoLines(const std::vector<int>& textIds)
{
    DeviceSetup_InfoMemo->clear();
    for (int id : textIds)
        Info(Optionen->GetText(id));
    infoTextIds_ = textIds;
    infoShown_ = DeviceSetup_InfoMemo->toPlainText().toStdU16String();
}

int CDeviceSetupPart::Ask(int titleId, const std::string& message, const std::vector<std::string>& buttons)
{
    TControlBox* box = ControlBox;
    if (!box)
        return 0;
    box->SetTitle(Optionen->GetText(titleId));
    box->ShowText(message);
    if (buttons.size() == 1)
        box->ShowOneButton(buttons[0]);
    else if (buttons.size() == 2)
        box->ShowTwoButtons(buttons[0], buttons[1]);
    else
        box->ShowThreeButtons(buttons[0], buttons[1], buttons[2]);
    box->SetSafeChoice(buttons.size() == 1 ? box->Button_Middle : box->Button_Left);
    return box->WaitForResult();
}

QTreeWidgetItem* CDeviceSetupPart::ComputerNode() const
{
    return DeviceSetup_TreeView->topLevelItemCount() > 0 ? DeviceSetup_TreeView->topLevelItem(0) : nullptr;
}

void CDeviceSetupPart::ShowDisconnected()
{
    if (QTreeWidgetItem* root = ComputerNode())
        SetNodeText(root, Optionen->GetText(PageComputerTextId) + Optionen->GetText(PageDisconnectedTextId));
}

void CDeviceSetupPart::ShowPortOnComputerNode(int port, const std::string& baud)
{
    if (QTreeWidgetItem* root = ComputerNode())
        SetNodeText(root, Optionen->GetText(PageComputerTextId) + " @ COM" + IntToStr(port) + "/" + baud + "baud");
}

void CDeviceSetupPart::ForgetShownCurve()
{
    if (CurveGenerator)
        CurveGenerator->CurrentParaSet = nullptr;
    if (CurvePage)
        CurvePage->ShowCalibrationCurve(nullptr, nullptr, -1);
}

void CDeviceSetupPart::ClearTree()
{
    ForgetShownCurve();
    FreeParaEditors(ShownDeviceSetupNode);
    ShownDeviceSetupNode = nullptr;
    CurrentParaSet = nullptr;
    for (QTreeWidgetItem* node : SetOwnerNodes())
        TakeNodeParaSet(node).reset();
    DeviceSetup_TreeView->clear();
}

std::vector<QTreeWidgetItem*> CDeviceSetupPart::SetOwnerNodes() const
{
    std::vector<QTreeWidgetItem*> owners;
    for (int i = 0; i < DeviceSetup_TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = DeviceSetup_TreeView->topLevelItem(i);
        owners.push_back(node);
        if (i == 0)
            for (int k = 0; k < node->childCount(); ++k)
                owners.push_back(node->child(k));
    }
    return owners;
}

bool CDeviceSetupPart::ResetDeviceSetupPage()
{
    // Outside device setup the page starts again with an empty tree, once
    // the user lets the sets' unsaved work go; else the sets stay in it.
    const bool outside = !host_ || host_->WindowMode() != 4;
    if (outside && MayDropUnsavedWork()) {
        ClearTree();
        QTreeWidgetItem* root = AddNode(DeviceSetup_TreeView, "");
        SetNodePicture(root, 0);
        ShowDisconnected();
        if (MainPort && MainPort->Connected)
            ShowPortOnComputerNode(MainPort->PortNumber(), IntToStr(MainPort->BaudRate()));
        InfoLines({PageChooseSourceTextId, PageMoreChoicesTextId});
    }
    ShownDeviceSetupNode = nullptr;

    const std::string& destination = Optionen->LastConnectedDevice;
    DestinationFile.clear();
    int number = 0;
    if (destination.empty()) {
        SetCaption(Label_lastDeviceSetupDestination, Optionen->GetText(PageSearchTextId));
        SetTag(Label_lastDeviceSetupDestination, PageSearchTextId);
    } else if (TryStrToInt(destination, number)) {
        SetCaption(Label_lastDeviceSetupDestination, Optionen->GetText(number));
        SetTag(Label_lastDeviceSetupDestination, number);
    } else {
        // On this system a path has a '/' in it or names a parameter file;
        // a device description has neither.
        const bool path = FileExists(destination) || destination.find('/') != std::string::npos
                          || (destination.size() > 4 && destination.compare(destination.size() - 4, 4, ".mkp") == 0);
        SetTag(Label_lastDeviceSetupDestination, path ? PageParameterFileTextId : 0);
        SetCaption(Label_lastDeviceSetupDestination, destination);
        if (path)
            DestinationFile = destination;
    }
    if (GetTag(Label_lastDeviceSetupDestination) == PageSearchTextId) {
        SetCaption(Button_DeviceSetupConnect, Optionen->GetText(PageSearchButtonTextId));
        SetTag(Button_DeviceSetupConnect, PageSearchButtonTextId);
    } else {
        SetCaption(Button_DeviceSetupConnect, Optionen->GetText(PageReadButtonTextId));
        SetTag(Button_DeviceSetupConnect, PageReadButtonTextId);
    }

    DeviceSetupDestinationsMenu->clear();
    auto* group = new QActionGroup(DeviceSetupDestinationsMenu);
    for (int i = 0; i < Optionen->ConnectedDevices.Count(); ++i) {
        const std::string& entry = Optionen->ConnectedDevices[i];
        auto* item = new QAction(DeviceSetupDestinationsMenu);
        item->setCheckable(true);
        group->addAction(item);
        int id = 0;
        if (TryStrToInt(entry, id)) {
            SetCaption(item, Optionen->GetText(id));
            SetTag(item, id);
            item->setChecked(IntToStr(id) == destination);
        } else {
            SetCaption(item, entry);
            SetTag(item, 0);
            item->setChecked(entry == destination);
        }
        QObject::connect(item, &QAction::triggered, item, [this, item] { ChooseDeviceSetupDestination(item); });
        DeviceSetupDestinationsMenu->addAction(item);
    }
    SetControlEnabled(Button_DeviceSetupClose, true);
    SetCaption(Button_DeviceSetupClose, ">>");
    return true;
}

void CDeviceSetupPart::ChooseDeviceSetupDestination(QAction* item)
{
    if (!item)
        return;
    const int tag = GetTag(item);
    Optionen->LastConnectedDevice = tag > 0 ? IntToStr(tag) : GetCaption(item);
    Optionen->Save();
    ResetDeviceSetupPage();
    Button_DeviceSetupConnectClick(item);
}

void CDeviceSetupPart::Button_DeviceSetupDestClick()
{
    // Below the button, as a drop-down: pressed by the keyboard, the mouse
    // pointer may rest anywhere on the screen.
    QPushButton* button = Button_DeviceSetupClose;
    DeviceSetupDestinationsMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void CDeviceSetupPart::MainMenue_DeviceSetupClick()
{
    if (host_)
        host_->ChooseSheet(FeatureSheet::DeviceSetupControl);
}

bool CDeviceSetupPart::EndSimulation(std::function<void()> leave)
{
    return !Simulation || Simulation->EndBeforeLeaving(std::move(leave));
}

void CDeviceSetupPart::DeviceSetupCloseCOMPortClick(QObject*)
{
    if (!MainPort || !MainPort->Connected)
        return;
    MainPort->Disconnect();
    ProcessPendingMessages();
    SleepMs(100);
    ShowDisconnected();
    // The measurement simulation is offered no more.
    ShowSimulationOffer();
    ProcessPendingMessages();
}

void CDeviceSetupPart::PlaceSheets(CSheetHost& host)
{
    host.PlaceSheet(FeatureSheet::DeviceSetupControl, PageDevSetupControl);
    host.PlaceSheet(FeatureSheet::DeviceSetupVisualisation, PageDeviceSetupVisualisation);
    host.PlaceSheet(FeatureSheet::DeviceSetupChoose, PageDeviceSetupChoose);
}

void CDeviceSetupPart::Prepare()
{
    CB_ResultWobbelMode->setCurrentIndex(0);
    CB_SimuWobbelRange->setCurrentIndex(1);
}

void CDeviceSetupPart::Start()
{
    FreeParaEditors(ShownDeviceSetupNode);
    ShownDeviceSetupNode = nullptr;
    CurrentParaSet = nullptr;
    DeviceSetupViewPages->setCurrentWidget(DeviceSetupParaViewPageSheet);
    DeviceSetupViewPagesChange(nullptr);
    ResetDeviceSetupPage();
}

void CDeviceSetupPart::LanguageChanged()
{
    ShowTexts();
    // A memo that still shows texts of the table shows them again in the
    // new language; lines of a write or a read stay as they were logged.
    if (!infoTextIds_.empty() && DeviceSetup_InfoMemo->toPlainText().toStdU16String() == infoShown_)
        InfoLines(infoTextIds_);
    Simulation->LanguageChanged();
    CurveGenerator->LanguageChanged();
    CurvePage->LanguageChanged();
    // The sets' nodes, and the editors shown, in the new language.
    for (const QTreeWidgetItem* node : SetOwnerNodes())
        if (CParaSet* set = NodeParaSet(node))
            set->RelabelTree();
    if (CurrentParaSet && ShownDeviceSetupNode) {
        RemoveParaEditorControls(DeviceSetupParaViewPage);
        FreeParaEditors(CurrentParaSet->RootNode);
        int top = 5;
        BuildParaEditors(DeviceSetupParaViewPage, ShownDeviceSetupNode, 0, top, nullptr);
    }
    if (GetTag(Label_lastDeviceSetupDestination) == PageParameterFileTextId && !DestinationFile.empty())
        SetCaption(Label_lastDeviceSetupDestination, DestinationFile);
    if (!(MainPort && MainPort->Connected))
        ShowDisconnected();
    else
        ShowPortOnComputerNode(MainPort->PortNumber(), IntToStr(MainPort->BaudRate()));
}
