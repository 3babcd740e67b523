// The controls of the main window: the file chooser on the left, the start
// screen with its mode buttons, the control and view panels with their page
// controls on the right, the communication vuz page, and the menus. The
// sheets of the features come from their parts; their order in the page
// controls is fixed here.
#include "mainwindow/MainForm.h"

#include "analysis/OfflineAnalysePart.h"
#include "devicesetup/DeviceSetupPart.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "views/FormControls.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sizes of the form.
constexpr int kFormLeft = 241;
constexpr int kFormTop = 128;
constexpr int kFormWidth = 946;
// Also serves as the total for the right splitter's first sizes: the view panel starts with 800 -
// 240 = 560.
constexpr int kFormHeight = 800;
// A starting width, not a limit: the right side begins with 946 - 170 = 776, and the user can drag
// the handle down to kSplitterMinSize on either side.
constexpr int kChooserWidth = 170;
// High enough for the recording page: its buttons, its summary line and
// below them its sub-pages of 150 pixels.
constexpr int kControlPanelHeight = 240;
constexpr int kModeButtonLeft = 8;
constexpr int kModeButtonWidth = 313;
constexpr int kModeButtonHeight = 35;
// Top of the mode button column. It reaches PlaceModeButtons through the position of
// ModeButton_Terminal, so a change here moves the whole column.
constexpr int kFirstModeButtonTop = 40;

// Makes an empty page control. Without tabsLeft the tabs stay at Qt's default place on top.
QTabWidget* NewPageControl(QWidget* parent, const char* name, bool tabsLeft)
{
    auto* pages = NewControl<QTabWidget>(parent, name);
    if (tabsLeft)
        pages->setTabPosition(QTabWidget::West);
    return pages;
}

// Puts content into a fresh layout that covers container with a margin of 2. The container must
// not have a layout yet, because Qt refuses to install a second one. The layout makes content a
// child of container.
void FillWith(QWidget* container, QWidget* content)
{
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
}

// The menu starts without a caption; its text id is kept as a tag on menuAction(), the action that
// stands for the menu in the bar. The menu and that action get the same object name.
QMenu* NewMenu(QMenuBar* bar, const char* name, int textId)
{
    QMenu* menu = bar->addMenu(QString());
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    SetTag(menu->menuAction(), textId);
    return menu;
}

// Same scheme as NewMenu, one level down. To hide a submenu, hide its menuAction(), as BuildMenus
// does: the visibility of the QMenu itself concerns the opened popup, not its line in the parent
// menu.
QMenu* NewSubMenu(QMenu* parent, const char* name, int textId)
{
    QMenu* menu = parent->addMenu(QString());
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    SetTag(menu->menuAction(), textId);
    return menu;
}

// Appends an entry at the end of menu, so the order of the calls is the order on screen. Nothing
// is connected here; the caller has to wire triggered itself.
QAction* NewEntry(QMenu* menu, const char* name, int textId, bool visible = true)
{
    QAction* entry = menu->addAction(QString());
    entry->setObjectName(name);
    SetTag(entry, textId);
    entry->setVisible(visible);
    return entry;
}

} // namespace

// Writes the name of a running step and its percentage into the status line. An empty name ends
// the display: the label is cleared and percent is ignored.
void TMainForm::ShowStep(const std::string& what, int percent)
{
    // The label comes from BuildControls; with a null pointer a progress report is dropped.
    if (!Label_Step)
        return;
    if (what.empty()) {
        Label_Step->clear();
        return;
    }
    // A long name gives way in its middle: the percentage always shows.
    const QString tail = QStringLiteral(" %1 %").arg(percent);
    const QFontMetrics metrics = Label_Step->fontMetrics();
    // Width left for the name: the larger of the label's own width and the status bar's width less
    // 40, minus the percentage. With a label of 100, a bar of 946 and a tail of 50 this gives
    // max(100, 906) - 50 = 856.
    const int room = std::max(Label_Step->contentsRect().width(), statusBar()->width() - 40)
                     - metrics.horizontalAdvance(tail);
    // Only the name is elided; the tail is appended afterwards and so is never shortened. In a
    // very narrow window room can be negative, hence the floor of 0.
    Label_Step->setText(metrics.elidedText(FileNameToQString(what), Qt::ElideMiddle, std::max(room, 0)) + tail);
}

// Builds the window from the outside in, and the order matters: the page controls must exist
// before sheets are added to them, the parts must place their sheets before SheetOf is asked for
// them, and the first pages are chosen before the tab signals are connected. FeatureParts may
// contain null entries, which are skipped.
void TMainForm::BuildControls()
{
    setGeometry(kFormLeft, kFormTop, kFormWidth, kFormHeight);
    // The smallest size FormCanResize accepts.
    setMinimumSize(kSplitterMinSize + 471, 2 * kSplitterMinSize + 51);

    // Qt::Horizontal sets the panes side by side; the handle between them is what runs vertically.
    SplitterMainVert = new QSplitter(Qt::Horizontal, this);
    SplitterMainVert->setObjectName("SplitterMainVert");
    SplitterMainVert->setHandleWidth(5);
    // Without this a pane dragged below its minimum width would snap shut to zero instead of
    // stopping there.
    SplitterMainVert->setChildrenCollapsible(false);
    setCentralWidget(SplitterMainVert);

    // The status line across the window's foot: what a long step does and
    // how far it is, readable in full whatever the width of the trees.
    Label_Step = new QLabel(statusBar());
    Label_Step->setObjectName("Label_Step");
    statusBar()->addWidget(Label_Step, 1);

    FileChoosePanel = NewControl<QGroupBox>(SplitterMainVert, "FileChoosePanel", 1700);
    FileChoosePanel->setMinimumWidth(kSplitterMinSize);
    // Tabs at the side: the five choosers' captions are wider together than
    // the panel, and tabs on top would be cut or scrolled.
    Pages_FileChoose = NewPageControl(FileChoosePanel, "Pages_FileChoose", true);
    FillWith(FileChoosePanel, Pages_FileChoose);
    // Needs Pages_FileChoose, to which it adds the first two tabs; the report and device setup
    // choosers follow further down.
    BuildFileChooser();

    RightPanel = new QWidget(SplitterMainVert);
    RightPanel->setObjectName("RightPanel");
    // The splitter's least size holds on both of its sides: dragged to the
    // window's edge, it leaves the right side (controls and views) in view.
    RightPanel->setMinimumWidth(kSplitterMinSize);
    // RightPanel has no layout, because the start screen and the splitter overlap in it.
    // eventFilter therefore watches its resize events and fits SplitterRightHoriz by hand.
    RightPanel->installEventFilter(this);
    // Fixes the order of the panes: chooser at index 0, right side at index 1. The stretch factors
    // and sizes below count on these indexes.
    SplitterMainVert->addWidget(FileChoosePanel);
    SplitterMainVert->addWidget(RightPanel);
    // Factor 0 against 1: when the window grows, the chooser keeps its width and the right side
    // takes the gain.
    SplitterMainVert->setStretchFactor(0, 0);
    SplitterMainVert->setStretchFactor(1, 1);
    SplitterMainVert->setSizes({kChooserWidth, kFormWidth - kChooserWidth});

    Label_ModusQuestion = new QLabel(RightPanel);
    Label_ModusQuestion->setObjectName("Label_ModusQuestion");
    SetTag(Label_ModusQuestion, 1439);
    Label_ModusQuestion->setGeometry(kModeButtonLeft, 12, kModeButtonWidth, 20);
    QFont question = Label_ModusQuestion->font();
    question.setBold(true);
    Label_ModusQuestion->setFont(question);

    // The mode buttons stand in the form in an order of their own; the
    // constructor lines them up (PlaceModeButtons).
    struct ModeButtonDef {
        // Address of the form's member pointer, through which the loop below stores the new
        // button.
        QToolButton** button;
        const char* name;
        int textId;
        // A first position only. PlaceModeButtons moves the buttons it gets from ModeButtons and
        // reads just the top of ModeButton_Terminal.
        int top;
    };
    const ModeButtonDef buttons[] = {
        {&ModeButton_Terminal, "ModeButton_Terminal", 1438, kFirstModeButtonTop},
        {&ModeButton_Analyse, "ModeButton_Analyse", 1433, 300},
        {&ModeButton_Monitor, "ModeButton_Monitor", 1435, 345},
        {&ModeButton_Setup, "ModeButton_Setup", 1437, 390},
        {&ModeButton_Report, "ModeButton_Report", 1436, 435},
    };
    for (const ModeButtonDef& def : buttons) {
        auto* button = new QToolButton(RightPanel);
        button->setObjectName(def.name);
        SetTag(button, def.textId);
        button->setCheckable(true);
        button->setGeometry(kModeButtonLeft, def.top, kModeButtonWidth, kModeButtonHeight);
        // Stays hidden until PlaceModeButtons shows it, so a mode button that ModeButtons does not
        // list is not shown there.
        button->hide();
        // The lambda copies the button pointer. It must not refer to def, since the table is gone
        // once BuildControls returns.
        QObject::connect(button, &QToolButton::clicked, this, [this, button] { ModeButton_Click(button); });
        *def.button = button;
    }
    Label_ModulHelp = new QLabel(RightPanel);
    Label_ModulHelp->setObjectName("Label_ModulHelp");
    Label_ModulHelp->setWordWrap(true);
    Label_ModulHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTag(Label_ModulHelp, 1446);
    // The height of 120 is what lasts; PlaceModeButtons keeps it and sets a new top below the last
    // button.
    Label_ModulHelp->setGeometry(kModeButtonLeft, 480, kModeButtonWidth, 120);

    // Made after the question, the mode buttons and the help text, which puts it above these
    // siblings in RightPanel. Created earlier, it would lie beneath them and could not cover the
    // start screen.
    SplitterRightHoriz = new QSplitter(Qt::Vertical, RightPanel);
    SplitterRightHoriz->setObjectName("SplitterRightHoriz");
    SplitterRightHoriz->setHandleWidth(4);
    SplitterRightHoriz->setChildrenCollapsible(false);
    // The panels cover the start screen in the modes that show them.
    SplitterRightHoriz->setAutoFillBackground(true);
    ControlPanel = NewControl<QGroupBox>(SplitterRightHoriz, "ControlPanel", 1500);
    ControlPanel->setMinimumHeight(kSplitterMinSize);
    Pages_Control = NewPageControl(ControlPanel, "Pages_Control", true);
    FillWith(ControlPanel, Pages_Control);
    VisualisazionPanel = NewControl<QGroupBox>(SplitterRightHoriz, "VisualisazionPanel", 1600);
    VisualisazionPanel->setMinimumHeight(kSplitterMinSize);
    Pages_Visualisation = NewPageControl(VisualisazionPanel, "Pages_Visualisation", true);
    FillWith(VisualisazionPanel, Pages_Visualisation);
    SplitterRightHoriz->addWidget(ControlPanel);
    SplitterRightHoriz->addWidget(VisualisazionPanel);
    SplitterRightHoriz->setStretchFactor(0, 0);
    SplitterRightHoriz->setStretchFactor(1, 1);
    // Starts with 240 for the controls and 560 for the views. QSplitter scales these numbers to
    // the height it really has, so they act as proportions.
    SplitterRightHoriz->setSizes({kControlPanelHeight, kFormHeight - kControlPanelHeight});

    // The parts hand over their sheets; they go into the page controls in
    // a fixed order. Control sheets:
    for (CFeaturePart* part : FeatureParts())
        if (part)
            part->PlaceSheets(*this);
    // The list gives the tab indexes: Monitor 0, OfflineAnalyse 1, Report 2, DeviceSetupControl 3.
    // The tabs are added without captions.
    for (FeatureSheet sheet : {FeatureSheet::Monitor, FeatureSheet::OfflineAnalyse, FeatureSheet::Report,
                               FeatureSheet::DeviceSetupControl})
        Pages_Control->addTab(SheetOf(sheet), QString());
    // View sheets, with the memo between the print view and the device's.
    BuildMemoPage();
    // Tab indexes run from Table at 0 to PrintView at 4, then the memo at 5 and the device setup
    // view at 6. PageMemo is read while this list is built, so BuildMemoPage has to run first.
    for (QWidget* sheet : {SheetOf(FeatureSheet::Table), SheetOf(FeatureSheet::Plot2D), SheetOf(FeatureSheet::Plot3D),
                           SheetOf(FeatureSheet::Diagram), SheetOf(FeatureSheet::PrintView), PageMemo,
                           SheetOf(FeatureSheet::DeviceSetupVisualisation)})
        Pages_Visualisation->addTab(sheet, QString());
    // Chooser sheets after the two of the file trees.
    Pages_FileChoose->addTab(SheetOf(FeatureSheet::ReportChoose), QString());
    Pages_FileChoose->addTab(SheetOf(FeatureSheet::DeviceSetupChoose), QString());

    // These choices come before currentChanged is connected; otherwise they would call
    // ActivFeatureChange while the timer and the menus do not exist yet.
    Pages_Control->setCurrentWidget(SheetOf(FeatureSheet::Report));
    Pages_Visualisation->setCurrentWidget(SheetOf(FeatureSheet::Table));
    Pages_FileChoose->setCurrentWidget(PageFileChoose);
    // The page controls report the user's tab changes; sheet changes made
    // in code block these signals and call ActivFeatureChange themselves.
    for (QTabWidget* pages : {Pages_Control, Pages_Visualisation, Pages_FileChoose})
        QObject::connect(pages, &QTabWidget::currentChanged, this, [this, pages] { ActivFeatureChange(pages); });
    // Dragging either handle changes the panel sizes without resizing the window, so FormResize
    // has to be called from here too.
    QObject::connect(SplitterMainVert, &QSplitter::splitterMoved, this, [this] { FormResize(); });
    QObject::connect(SplitterRightHoriz, &QSplitter::splitterMoved, this, [this] { FormResize(); });

    // Starting a single-shot timer that is already running restarts it. Several starts in quick
    // succession thus end in one LateRefeshTimerTimer call, 50 ms after the last of them. It is
    // not started here.
    LateRefeshTimer = new QTimer(this);
    LateRefeshTimer->setObjectName("LateRefeshTimer");
    LateRefeshTimer->setSingleShot(true);
    LateRefeshTimer->setInterval(50);
    QObject::connect(LateRefeshTimer, &QTimer::timeout, this, [this] { LateRefeshTimerTimer(); });

    BuildMenus();
}

// Builds the sheet with the device and file trees and the sheet with the archive tree.
// Pages_FileChoose must already exist. The click handlers of the buttons are not connected here.
void TMainForm::BuildFileChooser()
{
    PageFileChoose = NewSheet("PageFileChoose", 1701);
    FileChoose_Splitter = new QSplitter(Qt::Vertical, PageFileChoose);
    FileChoose_Splitter->setObjectName("FileChoose_Splitter");
    FillWith(PageFileChoose, FileChoose_Splitter);

    FileChoose_TerminalPanel = new QFrame(FileChoose_Splitter);
    FileChoose_TerminalPanel->setObjectName("FileChoose_TerminalPanel");
    // An explicit hide() holds when the window is shown; a child that was merely not shown yet
    // would appear together with its parent. The panel needs its own show() later, as does the
    // file panel below.
    FileChoose_TerminalPanel->hide();
    Terminal_TreeView = NewTree(FileChoose_TerminalPanel, "Terminal_TreeView");
    Button_ReadDevice = NewButton(FileChoose_TerminalPanel, "Button_ReadDevice", 1438);
    auto* terminalLayout = new QVBoxLayout(FileChoose_TerminalPanel);
    terminalLayout->setContentsMargins(0, 0, 0, 0);
    terminalLayout->addWidget(Terminal_TreeView);
    terminalLayout->addWidget(Button_ReadDevice);

    FileChoose_FilePanel = new QFrame(FileChoose_Splitter);
    FileChoose_FilePanel->setObjectName("FileChoose_FilePanel");
    FileChoose_FilePanel->hide();
    QELFiles_TreeView = NewTree(FileChoose_FilePanel, "QELFiles_TreeView");
    Button_LinkFile = NewButton(FileChoose_FilePanel, "Button_LinkFile", 1707);
    Button_LinkFolder = NewButton(FileChoose_FilePanel, "Button_LinkFolder", 1704);
    Button_UnlinkOrNewFileOrFolder = NewButton(FileChoose_FilePanel, "Button_UnlinkOrNewFileOrFolder", 1711);
    Button_CloseAllNodes = NewButton(FileChoose_FilePanel, "Button_CloseAllNodes", 1706);
    auto* fileLayout = new QVBoxLayout(FileChoose_FilePanel);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(QELFiles_TreeView);
    for (QPushButton* button : {Button_LinkFile, Button_LinkFolder, Button_UnlinkOrNewFileOrFolder, Button_CloseAllNodes})
        fileLayout->addWidget(button);
    // Sets the order in the vertical splitter: the device tree above, the file tree below.
    FileChoose_Splitter->addWidget(FileChoose_TerminalPanel);
    FileChoose_Splitter->addWidget(FileChoose_FilePanel);

    PageArchiveChoose = NewSheet("PageArchiveChoose", 1702);
    Button_LinkArchive = NewButton(PageArchiveChoose, "Button_LinkArchive", 1707);
    Button_UnlinkArchiv = NewButton(PageArchiveChoose, "Button_UnlinkArchiv", 1705);
    Button_CloseAllArchivNodes = NewButton(PageArchiveChoose, "Button_CloseAllArchivNodes", 1706);
    // Made after the buttons but added to the layout first, so it stands above them: the layout's
    // order decides the place, not the order of creation.
    Archive_TreeView = NewTree(PageArchiveChoose, "Archive_TreeView");
    auto* archiveLayout = new QVBoxLayout(PageArchiveChoose);
    archiveLayout->setContentsMargins(2, 2, 2, 2);
    archiveLayout->addWidget(Archive_TreeView);
    for (QPushButton* button : {Button_LinkArchive, Button_UnlinkArchiv, Button_CloseAllArchivNodes})
        archiveLayout->addWidget(button);

    // These take the tab indexes 0 and 1, which holds only because BuildControls calls this method
    // before it adds the other choosers.
    Pages_FileChoose->addTab(PageFileChoose, QString());
    Pages_FileChoose->addTab(PageArchiveChoose, QString());
}

// Builds the memo sheet but does not add it to a page control; BuildControls puts PageMemo in its
// place among the views.
void TMainForm::BuildMemoPage()
{
    PageMemo = NewSheet("PageMemo", 1603);
    Label_Fileprefix = NewControl<QLabel>(PageMemo, "Label_Fileprefix", 1550);
    Label_deltaModeLines = NewControl<QLabel>(PageMemo, "Label_deltaModeLines", 1551);
    Label_maxLines = NewControl<QLabel>(PageMemo, "Label_maxLines", 1552);
    Edit_Logfilename = new QLineEdit(PageMemo);
    Edit_Logfilename->setObjectName("Edit_Logfilename");
    SetText(Edit_Logfilename, "TextMemo");
    Edit_Logfilename->setMinimumWidth(140);
    // Each item's index equals its number of lines, from 0 for off up to 10, so an item inserted
    // in front would shift the meaning of the index.
    CB_scannedLines = new QComboBox(PageMemo);
    CB_scannedLines->setObjectName("CB_scannedLines");
    SetTag(CB_scannedLines, 1549);
    // Eleven items: off and 1 to 10 lines; their texts come with the tag.
    for (int i = 0; i <= 10; ++i)
        AddItem(CB_scannedLines, std::to_string(i));
    CB_scannedLines->setMinimumWidth(170);
    Edit_MaxMemoLines = new QLineEdit(PageMemo);
    Edit_MaxMemoLines->setObjectName("Edit_MaxMemoLines");
    SetText(Edit_MaxMemoLines, "1000");
    Edit_MaxMemoLines->setFixedWidth(70);
    Button_MemoSave = NewButton(PageMemo, "Button_MemoSave", 1011);
    Button_MemoClear = NewButton(PageMemo, "Button_MemoClear", 1013);
    Memo = NewMemo(PageMemo, "Memo");
    // Long lines run on to the right and are scrolled, so a line of text stays one line on screen.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each caption over its input, as wide as its text in the language
    // shown; the memo fills the rest of the sheet.
    auto* sheet = new QVBoxLayout(PageMemo);
    sheet->setContentsMargins(4, 4, 4, 4);
    sheet->setSpacing(4);
    // Made without a parent; sheet->addLayout below takes ownership of it.
    auto* inputs = new QGridLayout;
    inputs->setHorizontalSpacing(6);
    inputs->setVerticalSpacing(2);
    // One grid column per pair, caption in row 0 and input in row 1. The buttons have a null
    // label, which leaves row 0 empty above them and keeps them level with the inputs.
    const std::pair<QLabel*, QWidget*> columns[] = {
        {Label_Fileprefix, Edit_Logfilename}, {Label_deltaModeLines, CB_scannedLines}, {Label_maxLines, Edit_MaxMemoLines},
        {nullptr, Button_MemoSave},           {nullptr, Button_MemoClear}};
    int column = 0;
    for (const auto& [label, input] : columns) {
        if (label)
            inputs->addWidget(label, 0, column, Qt::AlignLeft | Qt::AlignBottom);
        inputs->addWidget(input, 1, column, Qt::AlignLeft);
        ++column;
    }
    for (QPushButton* button : {Button_MemoSave, Button_MemoClear})
        button->setMinimumWidth(90);
    // After the loop column is 5, one past the last button. This empty column takes all the spare
    // width, so columns 0 to 4 stay together on the left.
    inputs->setColumnStretch(column, 1);
    sheet->addLayout(inputs);
    sheet->addWidget(Memo, 1);

    // textChanged is also emitted for changes made in code, so MemoChange runs for lines appended
    // by the program as well as for typing.
    QObject::connect(Memo, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
    QObject::connect(Button_MemoSave, &QPushButton::clicked, this, [this] { Button_MemoSaveClick(); });
    QObject::connect(Button_MemoClear, &QPushButton::clicked, this, [this] { Button_MemoClearClick(); });
    // editingFinished comes with Enter or when the field loses the focus, not with each key, so a
    // half-typed name does not reach the handler.
    QObject::connect(Edit_Logfilename, &QLineEdit::editingFinished, this, [this] { Edit_LogfilenameExit(); });
    QObject::connect(Edit_MaxMemoLines, &QLineEdit::editingFinished, this, [this] { Edit_MaxMemoLinesExit(); });
    // activated reports choices made by the user; setting the index in code does not call the
    // handler.
    QObject::connect(CB_scannedLines, &QComboBox::activated, this, [this] { CB_scannedLinesChange(); });
}

// Builds the menu bar and two popup menus. Entries that depend on the mode are created here too,
// but hidden, so their pointers are valid from the start and other code merely has to switch their
// visibility. Menus appear in the order in which they are created.
void TMainForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    MainMenue_Project = NewMenu(bar, "MainMenue_Project", 1420);
    Projekt_Submenu_PRJ_aus_Terminal = NewEntry(MainMenue_Project, "Projekt_Submenu_PRJ_aus_Terminal", 2133, false);
    Projekt_Submenu_PRJ_emptyMF = NewEntry(MainMenue_Project, "Projekt_Submenu_PRJ_emptyMF", 2134);
    MainMenue_Project->addSeparator();
    Projekt_Submenu_Beenden = NewEntry(MainMenue_Project, "Projekt_Submenu_Beenden", 1421);

    MainMenue_Archiv = NewMenu(bar, "MainMenue_Archiv", 1422);
    // With nothing in front of it this separator is not drawn, since Qt collapses leading
    // separators in a menu. It shows once a visible entry is inserted before it.
    Archiv_Submenu_Splitter1 = MainMenue_Archiv->addSeparator();
    Archiv_Submenu_Beenden = NewEntry(MainMenue_Archiv, "Archiv_Submenu_Beenden", 1421);

    MainMenue_TML = NewMenu(bar, "MainMenue_TML", 1423);
    Terminal_Submenu_Splitter1 = MainMenue_TML->addSeparator();
    Terminal_Submenu_Beenden = NewEntry(MainMenue_TML, "Terminal_Submenu_Beenden", 1421);

    MainMenue_Messfeld = NewMenu(bar, "MainMenue_Messfeld", 1425);

    // A plain action used as a divider in the bar. Being disabled it cannot be chosen, and having
    // no menu it is passed over by the F10 search below. This one starts hidden, MainMenu_Space2
    // starts visible.
    MainMenu_Space1 = bar->addAction("|");
    MainMenu_Space1->setObjectName("MainMenu_Space1");
    MainMenu_Space1->setEnabled(false);
    MainMenu_Space1->setVisible(false);

    MainMenue_Monitor = NewMenu(bar, "MainMenue_Monitor", 1430);
    Monitor_Submenu_ModusBeenden = NewEntry(MainMenue_Monitor, "Monitor_Submenu_ModusBeenden", 1444, false);
    MainMenue_Analyse = NewMenu(bar, "MainMenue_Analyse", 1431);
    Analyse_Submenu_Archiv = NewEntry(MainMenue_Analyse, "Analyse_Submenu_Archiv", 1850, false);
    Analyse_Submenu_File = NewEntry(MainMenue_Analyse, "Analyse_Submenu_File", 1851, false);
    Analyse_Submenu_ModusBeenden = NewEntry(MainMenue_Analyse, "Analyse_Submenu_ModusBeenden", 1442, false);
    MainMenue_Report = NewMenu(bar, "MainMenue_Report", 1432);
    Report_Submenu_ModusBeenden = NewEntry(MainMenue_Report, "Report_Submenu_ModusBeenden", 1445, false);
    MainMenue_DeviceSetup = NewMenu(bar, "MainMenue_DeviceSetup", 5800);
    DeviceSetup_Submenu_Beenden = NewEntry(MainMenue_DeviceSetup, "DeviceSetup_Submenu_Beenden", 5809);
    DeviceSetup_Submenu_ModusBeenden = NewEntry(MainMenue_DeviceSetup, "DeviceSetup_Submenu_ModusBeenden", 1443, false);

    MainMenu_Space2 = bar->addAction("|");
    MainMenu_Space2->setObjectName("MainMenu_Space2");
    MainMenu_Space2->setEnabled(false);

    MainMenue_Optionen = NewMenu(bar, "MainMenue_Optionen", 1400);
    SubMenue_General = NewEntry(MainMenue_Optionen, "SubMenue_General", 1412);
    SubMenu_Sprache = NewSubMenu(MainMenue_Optionen, "SubMenu_Sprache", 1010);
    // Unlike the entries from NewEntry, these get neither a caption nor a text id here. All four
    // share one handler, which receives the clicked item.
    for (int i = 0; i < 4; ++i) {
        SpracheSubMenue_x[i] = SubMenu_Sprache->addAction(QString());
        SpracheSubMenue_x[i]->setObjectName(QString("SpracheSubMenue_%1").arg(i));
        // A local copy of the pointer, so that the lambda captures the action itself and not the
        // loop index.
        QAction* item = SpracheSubMenue_x[i];
        QObject::connect(item, &QAction::triggered, this, [this, item] { SpracheSubMenue_xClick(item); });
    }
    SubMenue_Monitor = NewEntry(MainMenue_Optionen, "SubMenue_Monitor", 1501, false);
    SubMenue_OfflineAnalyse = NewEntry(MainMenue_Optionen, "SubMenue_OfflineAnalyse", 1502);
    SubMenue_Diagram = NewSubMenu(MainMenue_Optionen, "SubMenue_Diagram", 1601);
    SubMenue_Diagram->menuAction()->setVisible(false);
    SubMenue_2DPlot = NewSubMenu(MainMenue_Optionen, "SubMenue_2DPlot", 1602);
    SubMenue_2DPlot->menuAction()->setVisible(false);
    SubMenu_Ausrichtung = NewSubMenu(SubMenue_2DPlot, "SubMenu_Ausrichtung", 1554);
    SubMenu_Ausrichtung->menuAction()->setVisible(false);
    for (int i = 0; i < 4; ++i) {
        // The text ids run from 1556 for i = 0 to 1559 for i = 3. The common name passed here is
        // replaced at once by Startpoint0 to Startpoint3.
        Startpoint[i] = NewEntry(SubMenu_Ausrichtung, "Startpoint", 1556 + i, false);
        Startpoint[i]->setObjectName(QString("Startpoint%1").arg(i));
        // No QActionGroup is set up here, so checking one start point does not by itself uncheck
        // the other three.
        Startpoint[i]->setCheckable(true);
    }
    SubMenue_Terminal = NewEntry(MainMenue_Optionen, "SubMenue_Terminal", 1703, false);
    SubMenue_Report = NewEntry(MainMenue_Optionen, "SubMenue_Report", 1612, false);
    SubMenue_3DPlot = NewSubMenu(MainMenue_Optionen, "SubMenue_3DPlot", 1615);
    SubMenue_3DPlot->menuAction()->setVisible(false);
    SubMenu_DeviceSetup = NewSubMenu(MainMenue_Optionen, "SubMenu_DeviceSetup", 5962);
    SubMenu_DeviceSetup->menuAction()->setVisible(false);

    MainMenue_Hilfe = NewMenu(bar, "MainMenue_Hilfe", 1008);
    Hilfe_SubMenu_Themen = NewSubMenu(MainMenue_Hilfe, "Hilfe_SubMenu_Themen", 1404);
    // Object name and text id of each help topic. The name is also the key for HelpTopic, so
    // renaming one means changing its callers.
    const std::pair<const char*, int> topics[] = {
        {"Hilfethemen_Overview", 1406}, {"Hilfethemen_General", 1405}, {"Hilfethemen_monitor", 1501},
        {"Hilfethemen_Viewer", 1611}, {"Hilfethemen_offlineanalyse", 1502}, {"Hilfethemen_onlineanalyse", 2200},
        {"Hilfethemen_Report", 1612}, {"Hilfethemen_Diagram", 1601}, {"Hilfethemen_2DPlot", 1602},
        {"Hilfethemen_3DPlot", 1615}, {"Hilfethemen_Table", 1614}, {"Hilfethemen_PrintView", 1613},
        {"Hilfethemen_TextMemo", 1603}, {"Hilfethemen_Terminal", 1703}, {"Hilfethemen_CHOOSE_FILE", 1709},
        {"Hilfethemen_CHOOSE_ACHIVE", 1710}, {"Hilfethemen_DeviceSetupChoice", 5800},
        {"Hilfethemen_DeviceSetupView", 5802}, {"Hilfethemen_DeviceSetupControl", 5801},
    };
    for (const auto& [name, textId] : topics) {
        // Overview and general stand in the form; the feature topics are
        // shown by the constructor.
        const bool always = textId == 1406 || textId == 1405;
        // Keeps the pairs in table order for HelpTopic. The list is only appended to, so a second
        // run of BuildMenus would enter each topic twice.
        helpTopics_.emplace_back(name, NewEntry(Hilfe_SubMenu_Themen, name, textId, always));
    }
    Hilfe_SubMenue_Info = NewEntry(MainMenue_Hilfe, "Hilfe_SubMenue_Info", 1403);
    QObject::connect(Hilfe_SubMenue_Info, &QAction::triggered, this, [this] { Hilfe_SubMenue_InfoClick(); });

    // The four entries share a handler that is given the entry it was called from.
    for (QAction* exit : {Projekt_Submenu_Beenden, Archiv_Submenu_Beenden, Terminal_Submenu_Beenden,
                          DeviceSetup_Submenu_Beenden})
        QObject::connect(exit, &QAction::triggered, this, [this, exit] { xxx_Submenu_BeendenClick(exit); });

    // F10 opens the first menu the mode shows; the arrow keys go on from there.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, bar, [bar] {
        // The actions come in the order of the bar. If the first three menus are hidden and
        // MainMenue_Messfeld is visible and enabled, that one is opened; if no menu qualifies, the
        // key does nothing.
        const QList<QAction*> entries = bar->actions();
        const auto first = std::find_if(entries.begin(), entries.end(), [](QAction* entry) {
            return entry->menu() && entry->isVisible() && entry->isEnabled();
        });
        if (first != entries.end())
            bar->setActiveAction(*first);
    });

    // Popup menus of the device-data tree and of the views' report export.
    TerminalMenue = new QMenu(this);
    TerminalMenue->setObjectName("TerminalMenue");
    // Same text ids as the two entries in the project menu, but separate actions: showing or
    // hiding one of them leaves its counterpart unchanged.
    PRJ_aus_Terminal = NewEntry(TerminalMenue, "PRJ_aus_Terminal", 2133, false);
    PRJ_emptyMF = NewEntry(TerminalMenue, "PRJ_emptyMF", 2134, false);
    Menu_AddReportElement = new QMenu(this);
    Menu_AddReportElement->setObjectName("Menu_AddReportElement");
    Menue_copyto_activReportPage = NewEntry(Menu_AddReportElement, "Menue_copyto_activReportPage", 5552, false);
    Menue_copyto_ReportElementPool = NewEntry(Menu_AddReportElement, "Menue_copyto_ReportElementPool", 5553, false);
    Menue_copyto_extern_template = NewEntry(Menu_AddReportElement, "Menue_copyto_extern_template", 5592, false);
    Menue_copyto_Clipboard = NewEntry(Menu_AddReportElement, "Menue_copyto_Clipboard", 5554);
    Menue_copyto_File = NewEntry(Menu_AddReportElement, "Menue_copyto_File", 5580);
    Menu_AddReportElement->addSeparator()->setObjectName("N1");
    Menue_PropsOfData = NewEntry(Menu_AddReportElement, "Menue_PropsOfData", 2106);
    QObject::connect(Menue_copyto_activReportPage, &QAction::triggered, this,
                     [this] { Menue_copyto_activReportPageClick(); });
    QObject::connect(Menue_copyto_ReportElementPool, &QAction::triggered, this,
                     [this] { Menue_copyto_ReportElementPoolClick(); });
    QObject::connect(Menue_copyto_extern_template, &QAction::triggered, this,
                     [this] { Menue_copyto_extern_templateClick(); });
    QObject::connect(Menue_PropsOfData, &QAction::triggered, this, [this] { Menue_PropsOfDataClick(); });
    // Both entries lead to the same handler; the entry passed along is what tells clipboard and
    // file apart.
    for (QAction* entry : {Menue_copyto_Clipboard, Menue_copyto_File})
        QObject::connect(entry, &QAction::triggered, this, [this, entry] { Menue_copyto_ClipboardClick(entry); });
}

// Looks a topic up by its exact name, case included: "Hilfethemen_monitor" is found,
// "Hilfethemen_Monitor" is not. An unknown name gives null, which the caller has to expect.
QAction* TMainForm::HelpTopic(const std::string& name) const
{
    for (const auto& [topic, entry] : helpTopics_)
        if (topic == name)
            return entry;
    return nullptr;
}

// Stacks the buttons from ModeButtons in one column, in the order of that list, and makes them
// visible. BuildControls must have run, since the buttons, their heights and the help text are
// taken from there.
void TMainForm::PlaceModeButtons()
{
    // Read before the loop, because the loop may move this very button. As built it is 40.
    int top = ModeButton_Terminal->y();
    QToolButton* before = nullptr;
    for (QToolButton* button : ModeButtons()) {
        button->move(kModeButtonLeft, top);
        button->show();
        button->setChecked(false);
        // Height 35 plus a gap of 10 puts the tops at 40, 85, 130 and so on.
        top += button->height() + 10;
        // Tab and the arrow keys go from button to button in the order they
        // stand, not in the order the form made them.
        if (before)
            QWidget::setTabOrder(before, button);
        before = button;
        // Sends the button's key presses through eventFilter, which handles the arrow keys.
        button->installEventFilter(this);
    }
    // After the loop top is already one gap below the last button: 40 + 5 * 45 = 265 for five
    // buttons, 175 for three.
    Label_ModulHelp->setGeometry(kModeButtonLeft, top, kModeButtonWidth, Label_ModulHelp->height());
    SetTag(Label_ModulHelp, 1446);
    // The caption is set right away from the text table, so Optionen must exist when this method
    // is called.
    SetCaption(Label_ModulHelp, Optionen->GetText(1446));
}

// Serves two kinds of watched objects: the mode buttons, for moving the focus with the arrow keys,
// and RightPanel, for keeping the splitter at its size. Only a handled arrow key is swallowed;
// everything else goes on to QMainWindow.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const std::vector<QToolButton*> buttons = ModeButtons();
        // For RightPanel or a button that is not in the current list the search gives end(), and
        // the key press passes through unchanged.
        const auto at = std::find(buttons.begin(), buttons.end(), watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can arrive with the keypad modifier set, so that one is masked out. With
        // Shift, Ctrl or Alt held the key is left to Qt.
        if (at != buttons.end() && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Up and Left go to the button above, Down and Right to the one
            // below; the focus stays on the first and the last.
            int step = 0;
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
                step = -1;
            else if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
                step = 1;
            if (step != 0) {
                // Signed on purpose: Up on the first button gives -1, which the check below
                // rejects, while an unsigned index would wrap round. Down on the last of five
                // gives 5, which is rejected as well.
                const long index = (at - buttons.begin()) + step;
                if (index >= 0 && index < static_cast<long>(buttons.size()))
                    buttons[static_cast<size_t>(index)]->setFocus(Qt::TabFocusReason);
                // Returned at both ends of the column too; otherwise the button's own arrow key
                // handling in Qt could move the focus elsewhere.
                return true;
            }
        }
    }
    // RightPanel is watched before SplitterRightHoriz is made, hence the null check. rect() starts
    // at 0, 0 and so fits the splitter's geometry, which is given in the coordinates of its
    // parent. The event itself is not consumed.
    if (event->type() == QEvent::Resize) {
        if (watched == RightPanel && SplitterRightHoriz)
            SplitterRightHoriz->setGeometry(RightPanel->rect());
    }
    return QMainWindow::eventFilter(watched, event);
}
