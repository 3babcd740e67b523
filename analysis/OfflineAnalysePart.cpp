/*
 * Shows one stored measuring field for analysis, taken from an archive of record files or, when
 * the host has no archive, from a project file. LoadOfflineAnalyse empties the page, checks the
 * source, fills the method list and shows the field; the start button then hands the page to
 * CAnalysisRun. OfflineDataKind, shownRecord_, currentField_ and loadedFile_ together say what is
 * loaded, and Running keeps loading and unloading out while a run uses them. A field lies inside
 * its file, so on a change of record or an unload the views must leave the field before the file
 * is dropped.
 */
#include "analysis/OfflineAnalysePart.h"

#include "analysis/AnalysisRun.h"
#include "analysis/MethodRows.h"
#include "analysis/RecordRange.h"
#include "views/FormControls.h"
#include "views/InputValue.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ResizeFollower.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// Ids of interface texts, not the texts themselves: they are looked up through Optionen->GetText
// at the moment of showing, so the wording follows the language then set.
constexpr int kNotLoadedTextId = 1811;
constexpr int kNoSourceTextId = 1246;
constexpr int kNotAnalysableTextId = 1247;
constexpr int kNoRecordsTextId = 1252;
constexpr int kUnreadableRecordTextId = 1808;
constexpr int kArchiveOpenedTextId = 1818;
constexpr int kFileOpenedTextId = 1840;
constexpr int kSetStartTextId = 1820;
constexpr int kUnknown = 0;
const char* const kNoAttributes = "???";
const char* const kNothingShown = "---";

// The three panels lie on top of each other right of the button column and
// are equally high, so that the one in front hides the others whole; the
// slide-bar panel lies below them. They take the page's width; the method
// parameters never less than their widest rows need.
constexpr int kPanelLeft = 236;
constexpr int kPanelHeight = 144;
constexpr int kRowsLeastWidth = 460;
constexpr int kPanelLeastWidth = 200;
// The slide bar starts two pixels below the stacked panels: 144 + 2 = 146, and with its height of
// 40 it ends at 186.
constexpr int kSlideBarTop = kPanelHeight + 2;
constexpr int kSlideBarHeight = 40;
constexpr int kLabelIndent = 4;
constexpr int kLineHeight = 16;

// A result line of the info panel: a text wider than the line shows its end
// as "..." and whole as the line's tool tip, so that nothing is cut unseen.
class CResultLine : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the text itself instead of calling QLabel's painting, so the label's rich text and
    // word wrap have no effect here. Shortening happens at each painting, which makes both the
    // "..." and the tool tip fit the present width and text without any call from outside.
    void paintEvent(QPaintEvent*) override
    {
        const QRect area = contentsRect();
        const QString whole = text();
        const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, area.width());
        // elidedText returns the text unchanged when it fits, so equality means nothing was cut
        // and the tool tip is emptied.
        setToolTip(shown == whole ? QString() : whole);
        QPainter painter(this);
        // The pen takes the foreground colour of the label's palette, which is how the blue, red
        // and green style sheets reach this hand-made drawing.
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, static_cast<int>(alignment()), shown);
    }
};

} // namespace

// Creates the controls first, then connects them, and lays them out last, since LayoutPanels
// reaches for the panels, the chart, the labels and the track bar and needs all of them to exist.
COfflineAnalysePart::COfflineAnalysePart(CModeHost& modes, CAnalysisHost& host)
    : modes_(modes)
    , host_(host)
{
    PageOfflineAnalyse = NewSheet("PageOfflineAnalyse", 0);
    QWidget* page = PageOfflineAnalyse;
    Button_UnloadOfflineAnalyse = NewButton(page, "Button_UnloadOfflineAnalyse", 1827, 4, 4, 110);
    OfflineAnalyse_ComboboxMethodes = NewControl<QComboBox>(page, "OfflineAnalyse_ComboboxMethodes", 0, 4, 28, 110, 22);
    Button_StartOfflineAnalyse = NewButton(page, "Button_StartOfflineAnalyse", 1825, 4, 52, 110);
    Label_Bereich = NewControl<QLabel>(page, "Label_Bereich", 1824, 120, 4, 110, 16);
    Button_RangeOfflineAnalyse = NewButton(page, "Button_RangeOfflineAnalyse", kSetStartTextId, 120, 20, 110);
    Label_Einzeldateiauswahl = NewControl<QLabel>(page, "Label_Einzeldateiauswahl", 1823, 120, 46, 110, 16);
    Button_ChooseOfflineAnalyseMinus = NewButton(page, "Button_ChooseOfflineAnalyseMinus", 0, 120, 62, 20);
    Button_ChooseOfflineAnalyse = NewButton(page, "Button_ChooseOfflineAnalyse", 1819, 142, 62, 66);
    Button_ChooseOfflineAnalysePlus = NewButton(page, "Button_ChooseOfflineAnalysePlus", 0, 210, 62, 20);
    // The two step buttons carry signs instead of words: they are made with text id 0 and
    // captioned directly, as "<" and ">" are the same in each language.
    SetCaption(Button_ChooseOfflineAnalyseMinus, "<");
    SetCaption(Button_ChooseOfflineAnalysePlus, ">");
    ComboBox_ShowLayer = NewControl<QComboBox>(page, "ComboBox_ShowLayer", 0, 120, 90, 110, 22);
    Button_SaveNewAlgo = NewButton(page, "Button_SaveNewAlgo", 1873, 4, 76, 110);

    // The three panels lie on top of each other; the method brings one to
    // the front.
    OfflineAnalyse_DiagramPanel = NewControl<QWidget>(page, "OfflineAnalyse_DiagramPanel", 0);
    OfflineAnalyse_Chart = NewControl<CChart>(OfflineAnalyse_DiagramPanel, "OfflineAnalyse_Chart", 0);
    // The part owns the series through these smart pointers and gives charts plain pointers only.
    // That lets a series be drawn in another chart for a while and be fetched back by
    // TakeBackSeries.
    Series_MW = std::make_unique<CChartSeries>(SeriesKind::Line, Qt::green);
    Series_MW->SetPenWidth(2);
    Series_MIN = std::make_unique<CChartSeries>(SeriesKind::Line, Qt::blue);
    Series_MAX = std::make_unique<CChartSeries>(SeriesKind::Line, Qt::red);
    for (CChartSeries* series : {Series_MW.get(), Series_MIN.get(), Series_MAX.get()})
        series->SetStairs(true);
    Series_Marker = std::make_unique<CChartSeries>(SeriesKind::Line, Qt::yellow);
    Series10 = std::make_unique<CChartSeries>(SeriesKind::Bar, Qt::red);
    for (CChartSeries* series : {Series10.get(), Series_MW.get(), Series_MIN.get(), Series_MAX.get(), Series_Marker.get()})
        OfflineAnalyse_Chart->AddSeries(series);
    OfflineAnalyse_Chart->LeftAxis().SetLabelFormat("###0.#");
    OfflineAnalyse_Chart->BottomAxis().SetLabelsVisible(false);

    OfflineAnalyse_MethodParams = NewControl<QGroupBox>(page, "OfflineAnalyse_MethodParams", 1834);
    // Optionen may still be null while the page is built, and the caption is then empty.
    // ShowTextId, Refuse and the loading use it untested, so it must exist before they are called.
    SetCaption(OfflineAnalyse_MethodParams, Optionen ? Optionen->GetText(1834) : std::string());
    OfflineAnalyseMethode_Table = NewGrid(OfflineAnalyse_MethodParams, "OfflineAnalyseMethode_Table", 8, 2);
    OfflineAnalyseMethode_Table->setGeometry(190, 14, 266, 126);
    OfflineAnalyseMethode_Table->hide();

    OfflineAnalyse_InfoPanel = NewControl<QWidget>(page, "OfflineAnalyse_InfoPanel", 0);
    QWidget* info = OfflineAnalyse_InfoPanel;
    Label_LocBez = NewControl<QLabel>(info, "Label_LocBez", 1802, 4, 2, 150, 16);
    Label_ArchivLocation = NewControl<QLabel>(info, "Label_ArchivLocation", 0, 4, 18, 450, 16);
    Label_AttribBez = NewControl<QLabel>(info, "Label_AttribBez", 1803, 4, 36, 150, 16);
    Label_ArchivAttributes = NewControl<QLabel>(info, "Label_ArchivAttributes", 0, 4, 52, 450, 16);
    Label_ArchivAttributes->setWordWrap(true);
    Label_Diagramlegende = NewControl<QLabel>(info, "Label_Diagramlegende", 1831, 4, 70, 150, 16);
    // Each result line has a line of its own across the panel: the lines of
    // a run (a range of values, a method's texts) are long.
    Label_Blue = NewControl<CResultLine>(info, "Label_Blue", 0);
    Label_Red = NewControl<CResultLine>(info, "Label_Red", 0);
    Label_Green = NewControl<CResultLine>(info, "Label_Green", 0);
    Label_Blue->setStyleSheet("color: blue");
    Label_Red->setStyleSheet("color: red");
    Label_Green->setStyleSheet("color: green");
    // The panels lie on top of each other: each hides those behind it.
    for (QWidget* panel : {OfflineAnalyse_DiagramPanel, static_cast<QWidget*>(OfflineAnalyse_MethodParams), info})
        panel->setAutoFillBackground(true);

    OfflineAnalyse_SlideBarPanel = NewControl<QWidget>(page, "OfflineAnalyse_SlideBarPanel", 0);
    OfflineAnalyse_TrackBar = NewControl<CTrackBar>(OfflineAnalyse_SlideBarPanel, "OfflineAnalyse_TrackBar", 0, 0, 0,
                                                    460, 22);
    Label_showindex = NewControl<QLabel>(OfflineAnalyse_SlideBarPanel, "Label_showindex", 0, 0, 22, 70, 16);
    Label_showindexend = NewControl<QLabel>(OfflineAnalyse_SlideBarPanel, "Label_showindexend", 0, 70, 22, 70, 16);

    // Each handler gets its own button as sender. For unloading this matters: a sender means that
    // the source itself is given up, a null sender only that the page is emptied. The button is
    // also the connection's context, so the connection ends with the button.
    QObject::connect(Button_UnloadOfflineAnalyse, &QPushButton::clicked, Button_UnloadOfflineAnalyse,
                     [this] { Button_UnloadOfflineAnalyseClick(Button_UnloadOfflineAnalyse); });
    QObject::connect(Button_StartOfflineAnalyse, &QPushButton::clicked, Button_StartOfflineAnalyse,
                     [this] { Button_StartOfflineAnalyseClick(Button_StartOfflineAnalyse); });
    QObject::connect(Button_RangeOfflineAnalyse, &QPushButton::clicked, Button_RangeOfflineAnalyse,
                     [this] { set_OfflineAnalyseRange(Button_RangeOfflineAnalyse); });
    QObject::connect(Button_ChooseOfflineAnalyse, &QPushButton::clicked, Button_ChooseOfflineAnalyse,
                     [this] { Button_ChooseOfflineAnalyseClick(Button_ChooseOfflineAnalyse); });
    QObject::connect(Button_ChooseOfflineAnalyseMinus, &QPushButton::clicked, Button_ChooseOfflineAnalyseMinus,
                     [this] { Button_ChooseOfflineAnalyseMinusClick(Button_ChooseOfflineAnalyseMinus); });
    QObject::connect(Button_ChooseOfflineAnalysePlus, &QPushButton::clicked, Button_ChooseOfflineAnalysePlus,
                     [this] { Button_ChooseOfflineAnalysePlusClick(Button_ChooseOfflineAnalysePlus); });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex or
    // clear. Code that changes the list therefore calls the handler itself, as ResetSheet and
    // LoadOfflineAnalyse do.
    QObject::connect(OfflineAnalyse_ComboboxMethodes, QOverload<int>::of(&QComboBox::activated),
                     OfflineAnalyse_ComboboxMethodes,
                     [this](int) { OfflineAnalyse_ComboboxMethodesChange(OfflineAnalyse_ComboboxMethodes); });
    QObject::connect(ComboBox_ShowLayer, QOverload<int>::of(&QComboBox::activated), ComboBox_ShowLayer,
                     [this](int) { ComboBox_ShowLayerChange(ComboBox_ShowLayer); });
    OfflineAnalyse_TrackBar->OnChange = [this] { OfflineAnalyse_TrackBarChange(OfflineAnalyse_TrackBar); };
    ConnectStepTable();
    ConnectReportSources();
    LayoutPanels();
    FollowResize(PageOfflineAnalyse, [this] { LayoutPanels(); });
}

// Fits the panels to the page's width, once at the end of the constructor and then at each resize.
// A page 800 wide gives 800 - 236 - 4 = 560 for the panels and 552 for the text lines. A page 400
// wide would give 160, so the panels stay at 200 and the method parameters at 460, running past
// the page's edge.
void COfflineAnalysePart::LayoutPanels()
{
    const int width = std::max(kPanelLeastWidth, PageOfflineAnalyse->width() - kPanelLeft - kLabelIndent);
    OfflineAnalyse_MethodParams->setGeometry(kPanelLeft, 0, std::max(kRowsLeastWidth, width), kPanelHeight);
    for (QWidget* panel : {OfflineAnalyse_DiagramPanel, OfflineAnalyse_InfoPanel})
        panel->setGeometry(kPanelLeft, 0, width, kPanelHeight);
    OfflineAnalyse_Chart->setGeometry(0, 0, width, kPanelHeight);
    const int lineWidth = width - 2 * kLabelIndent;
    for (QLabel* label : {Label_ArchivLocation, Label_ArchivAttributes})
        label->resize(lineWidth, label->height());
    // The result lines are stacked below the legend's heading: with the heading at 70 they start
    // at 86, 104 and 122, and the last ends at 138, still inside the panel's height of 144.
    int top = Label_Diagramlegende->y() + kLineHeight;
    for (QLabel* label : {Label_Blue, Label_Red, Label_Green}) {
        label->setGeometry(kLabelIndent, top, lineWidth, kLineHeight);
        top += kLineHeight + 2;
    }
    OfflineAnalyse_SlideBarPanel->setGeometry(kPanelLeft, kSlideBarTop, width, kSlideBarHeight);
    OfflineAnalyse_TrackBar->resize(width, OfflineAnalyse_TrackBar->height());
    // The result's labels are chosen anew for the chart's new width.
    if (ResultTexts)
        ResultTexts();
}

// Result field, rows and steps are let go while the other members still exist.
COfflineAnalysePart::~COfflineAnalysePart()
{
    DropResultField();
    RemoveRows();
    OfflineSteps.clear();
    // The archive belongs to the host and can outlive this part, while loadedFile_ dies with it.
    // The pointer is taken back only if it is this part's file, so that a file set by someone else
    // stays.
    if (CQelArchiv* archive = Archive(); archive && archive->LoadedFile == loadedFile_.get())
        archive->LoadedFile = nullptr;
}

void COfflineAnalysePart::ShowTextId(QWidget* control, int textId)
{
    // The id stays with the control so that a language switch relabels it.
    SetTag(control, textId);
    SetCaption(control, Optionen->GetText(textId));
}

void COfflineAnalysePart::SetBold(QWidget* control, bool bold)
{
    QFont font = control->font();
    font.setBold(bold);
    control->setFont(font);
}

// The leading "::" is needed: without it the name would find this method again and the call would
// never return.
int COfflineAnalysePart::ArchiveStateTextId(int state)
{
    return ::ArchiveStateTextId(state);
}

// Asked of the host at each call and not kept, because ForgetArchive can change the answer in the
// middle of a method. Callers must test for null.
CQelArchiv* COfflineAnalysePart::Archive() const
{
    return host_.AnalysedArchive();
}

CQelDatei* COfflineAnalysePart::ProjectFile() const
{
    return host_.AnalysedProjectFile();
}

// Keeps the field and tells the host to show it, so that the two do not drift apart. The pointer
// owns nothing: the field must live until the next call, and null takes it out of the views.
void COfflineAnalysePart::SetField(CMessfeld* field)
{
    currentField_ = field;
    host_.ShowAnalysedField(field);
}

// Joins name, blank, texts and the present time into one line. Nothing is put between the texts
// and the time.
void COfflineAnalysePart::Vuz(const std::string& sourceName, const std::string& texts)
{
    host_.Vuz(sourceName + " " + texts + DateTimeToStr(Now()));
}

// Only shows the message; the caller still has to return false itself.
void COfflineAnalysePart::Refuse(int messageTextId)
{
    ShowMessage(Optionen->GetText(messageTextId));
}

// Passes the button as sender, so a call from outside gives up the source just as a click does.
void COfflineAnalysePart::Unload()
{
    Button_UnloadOfflineAnalyseClick(Button_UnloadOfflineAnalyse);
}

// Serves two cases, told apart by the sender. With one, the archive is forgotten, the field and
// its file are dropped and mode 2 is entered. With null, as LoadOfflineAnalyse calls it, the host
// keeps its archive, so that it can be loaded right after, and mode 0 is entered. Both end in
// ResetSheet.
void COfflineAnalysePart::Button_UnloadOfflineAnalyseClick(QObject* sender)
{
    // A run walks the record file and its field: nothing unloads them
    // under it (the menus and the window's closing come here too).
    if (Running)
        return;
    DropResultField();
    if (sender) {
        host_.ReleaseFieldNode();
        if (CQelArchiv* archive = Archive()) {
            // The record file goes with the archive's range (below would no
            // longer reach it once the archive is forgotten).
            archive->SelectionStart = archive->SelectionEnd = -1;
            if (archive->LoadedFile == loadedFile_.get())
                archive->LoadedFile = nullptr;
            host_.ForgetArchive();
            // The order counts: the field lies in loadedFile_, so the views let it go before the
            // next line destroys the file.
            SetField(nullptr);
            loadedFile_.reset();
        }
        currentField_ = nullptr;
        analysedFileName_.clear();
        host_.Relayout();
    }
    modes_.EnterMode(sender ? 2 : 0);
    ResetSheet();
}

void COfflineAnalysePart::TakeBackSeries()
{
    // A filter run draws into a channel's chart of the recording page; what
    // it drew there goes with the analysis.
    for (CChartSeries* series : {Series_MW.get(), Series_MIN.get(), Series_MAX.get(), Series10.get()}) {
        series->Clear();
        OfflineAnalyse_Chart->AddSeries(series);
    }
}

// Brings the page to its empty state: no kind, no record, buttons grey, captions at "---", info
// panel in front. It leaves the mode alone, and safely repeats, since a file or field already gone
// is skipped.
void COfflineAnalysePart::ResetSheet()
{
    TakeBackSeries();
    // A negative kind means that nothing is loaded; the start button does nothing until a load has
    // set a real one.
    OfflineDataKind = -1;
    shownRecord_ = -1;
    OfflineAnalyse_InfoPanel->raise();
    for (QWidget* control : {static_cast<QWidget*>(Button_UnloadOfflineAnalyse), static_cast<QWidget*>(Button_ChooseOfflineAnalyse),
                             static_cast<QWidget*>(Button_RangeOfflineAnalyse), static_cast<QWidget*>(OfflineAnalyse_ComboboxMethodes),
                             static_cast<QWidget*>(Button_StartOfflineAnalyse), static_cast<QWidget*>(Button_ChooseOfflineAnalysePlus),
                             static_cast<QWidget*>(Button_ChooseOfflineAnalyseMinus)})
        control->setEnabled(false);
    for (QWidget* control : {static_cast<QWidget*>(OfflineAnalyse_TrackBar), static_cast<QWidget*>(Label_showindex),
                             static_cast<QWidget*>(Label_showindexend), static_cast<QWidget*>(ComboBox_ShowLayer),
                             static_cast<QWidget*>(Button_SaveNewAlgo)})
        control->hide();
    for (QLabel* label : {Label_Blue, Label_Red, Label_Green, Label_ArchivAttributes, Label_ArchivLocation})
        SetCaption(label, kNothingShown);
    // No result stays to be written again in another language.
    ResultTexts = nullptr;

    {
        // Only a loaded archive follows the track bar.
        const auto quiet = std::exchange(OfflineAnalyse_TrackBar->OnChange, nullptr);
        // The handler is held in quiet during these calls and put back after the last one, so the
        // bar's changes on the way to 0 reach nobody.
        OfflineAnalyse_TrackBar->SetSelStart(0);
        OfflineAnalyse_TrackBar->SetSelEnd(0);
        OfflineAnalyse_TrackBar->SetPosition(0);
        OfflineAnalyse_TrackBar->SetMin(0);
        // A range of 0 to 1 keeps minimum and maximum apart while no archive is loaded.
        // LoadOfflineAnalyse puts the number of records here.
        OfflineAnalyse_TrackBar->SetMax(1);
        OfflineAnalyse_TrackBar->setEnabled(true);
        OfflineAnalyse_TrackBar->OnChange = quiet;
    }
    if (CQelArchiv* archive = Archive()) {
        archive->SelectionStart = archive->SelectionEnd = -1;
        if (archive->LoadedFile == loadedFile_.get())
            archive->LoadedFile = nullptr;
        // The field shown lies in the record file: the views let it go first.
        if (loadedFile_ && currentField_)
            SetField(nullptr);
        loadedFile_.reset();
    }

    // List, shown text and tag are emptied together, tag 0 standing for no list. The handler is
    // then called by hand because clearing sends no activated signal.
    OfflineAnalyse_ComboboxMethodes->clear();
    SetText(OfflineAnalyse_ComboboxMethodes, "");
    SetTag(OfflineAnalyse_ComboboxMethodes, 0);
    OfflineAnalyse_ComboboxMethodesChange(nullptr);
    SetBold(Label_Bereich, false);
    ShowTextId(Button_RangeOfflineAnalyse, kSetStartTextId);
    Button_ChooseOfflineAnalyse->setEnabled(false);
}

// Loads the field with this index and returns true only if it is shown. A negative startRecord
// asks for the middle record; for a project file the value has no effect. Except when a run is
// going on, a refusal leaves the page in mode 0, as mode 2 is entered only near the end.
bool COfflineAnalysePart::LoadOfflineAnalyse(int startRecord, int fieldIndex)
{
    if (Running)
        return false;
    OfflineDataKind = -1;
    AnalysisFieldIndex = fieldIndex;
    // The null sender empties the page but leaves the archive with the host; with the button as
    // sender the archive would be forgotten before the next line asks for it.
    Button_UnloadOfflineAnalyseClick(nullptr);
    CQelArchiv* archive = Archive();
    CQelDatei* project = archive ? nullptr : ProjectFile();
    if (!archive && !project) {
        ShowTextId(Label_LocBez, 1802);
        ShowTextId(Label_AttribBez, 1803);
        SetCaption(Label_ArchivAttributes, kNoAttributes);
        SetCaption(Label_ArchivLocation, kNoAttributes);
        Refuse(kNoSourceTextId);
        return false;
    }
    int kind = -1;
    std::string sourceName;
    CMessfeld* projectField = nullptr;
    if (project) {
        ComboBox_ShowLayer->hide();
        ShowTextId(Label_LocBez, 1804);
        ShowTextId(Label_AttribBez, 1805);
        sourceName = project->FileName;
        analysedFileName_ = sourceName;
        SetCaption(Label_ArchivLocation, sourceName);
        // The index comes from the caller, so it is checked against the fields the file really has
        // before one is taken. The file's name is already on the page then, which shows what was
        // refused.
        if (fieldIndex < 0 || fieldIndex >= static_cast<int>(project->Fields.size())) {
            SetCaption(Label_ArchivAttributes, kNoAttributes);
            Refuse(kNoSourceTextId);
            return false;
        }
        projectField = project->Fields[static_cast<size_t>(fieldIndex)];
        OfflineAnalyse_TrackBar->setEnabled(false);
        for (QWidget* control : {static_cast<QWidget*>(OfflineAnalyse_TrackBar), static_cast<QWidget*>(Label_showindex),
                                 static_cast<QWidget*>(Label_showindexend)})
            control->hide();
        kind = projectField->Type;
        OfflineAnalyse_Chart->BottomAxis().SetMinMax(0, 100);
        OfflineAnalyse_Chart->BottomAxis().SetIncrement(1);
    } else {
        archive->SelectionStart = archive->SelectionEnd = -1;
        // LoadRecord takes the field index from the archive and not from a parameter, so it must
        // be stored before the first record is read.
        archive->FieldIndex = fieldIndex;
        ShowTextId(Label_LocBez, 1800);
        ShowTextId(Label_AttribBez, 1801);
        sourceName = archive->Caption;
        SetCaption(Label_ArchivLocation, archive->FolderPath);
        for (QWidget* control : {static_cast<QWidget*>(OfflineAnalyse_TrackBar), static_cast<QWidget*>(Label_showindex),
                                 static_cast<QWidget*>(Label_showindexend)})
            control->show();
        kind = archive->Type;
        // The maximum is the number of files, one more than the last file index: ten files give a
        // bar from 0 to 10 but indexes 0 to 9. RecordPosition therefore stands between the bar's
        // value and LoadRecord.
        OfflineAnalyse_TrackBar->SetMax(archive->Files.Count()); // nothing loaded: the handler waits
        if (archive->Files.Count() == 0) {
            Refuse(kNoRecordsTextId);
            return false;
        }
        OfflineAnalyse_Chart->BottomAxis().SetMinMax(OfflineAnalyse_TrackBar->Min(), OfflineAnalyse_TrackBar->Max());
        OfflineAnalyse_Chart->BottomAxis().SetIncrement(1);
    }
    TakeBackSeries();
    // A negative state means that the archive cannot be used; its text goes into the line for the
    // host, while the user gets the general refusal. An archive without files has been refused
    // above already.
    if (archive && archive->State < 0) {
        Vuz(sourceName, Optionen->GetText(kNotLoadedTextId) + Optionen->GetText(ArchiveStateTextId(archive->State)));
        SetCaption(Label_ArchivAttributes, kNoAttributes);
        Refuse(kNoSourceTextId);
        return false;
    }
    std::string attributes;
    if (archive)
        attributes = archive->Material + "; " + archive->Location + "; " + archive->Company + "; " + archive->Editor + "; ";
    else
        attributes = projectField->Material + "; " + projectField->Location + "; " + projectField->Company + "; "
                     + projectField->Editor + "; ";
    // listId is the text holding the method names, kindTextId the text naming the kind.
    // MF_TYPE_3D_POINTS, for example, gives 1844 and 1843, and both 2D kinds share one pair. A
    // type not named in the switch leaves both at 0, which is refused below after the attributes
    // are shown.
    int listId = 0;
    int kindTextId = 0;
    switch (kind) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS:
        kindTextId = 1806;
        listId = 1826;
        break;
    case MF_TYPE_3D_POINTS:
        kindTextId = 1843;
        listId = 1844;
        break;
    case MF_TYPE_TIME_VECTOR:
        kindTextId = 1807;
        listId = 1835;
        break;
    default:
        break;
    }
    ShowAttributes(attributes, kindTextId);
    if (listId == 0) {
        Vuz(sourceName, Optionen->GetText(kNotLoadedTextId) + Optionen->GetText(kNotAnalysableTextId));
        Refuse(kNotAnalysableTextId);
        return false;
    }
    FillMethodList(listId);
    Vuz(sourceName, Optionen->GetText(archive ? kArchiveOpenedTextId : kFileOpenedTextId));

    // The middle of the bar, by whole-number division: 10 records give 5, 7 give 3, and a single
    // one gives 0.
    if (startRecord < 0)
        startRecord = OfflineAnalyse_TrackBar->Max() / 2;
    if (archive) {
        // The record is read before the page counts as loaded: a record
        // that cannot be shown leaves the page empty.
        const int position = RecordPosition(std::clamp(startRecord, OfflineAnalyse_TrackBar->Min(),
                                                       OfflineAnalyse_TrackBar->Max()),
                                            OfflineAnalyse_TrackBar->Min(), OfflineAnalyse_TrackBar->Max());
        if (!LoadRecord(position))
            return false;
        // Record and kind are set before the bar is moved, as the bar's handler waits while
        // nothing counts as loaded.
        shownRecord_ = position;
        OfflineDataKind = kind;
        OfflineAnalyse_TrackBar->SetPosition(startRecord);
        OfflineAnalyse_TrackBarChange(nullptr);
        Button_ChooseOfflineAnalyse->setEnabled(true);
        Button_RangeOfflineAnalyse->setEnabled(true);
    } else {
        OfflineDataKind = kind;
        Button_ChooseOfflineAnalyse->setEnabled(false);
        Button_RangeOfflineAnalyse->setEnabled(false);
        // The field belongs to the project file, which the host holds; no file of its own is
        // opened for it, and there are no records to choose or to range over.
        SetField(projectField);
    }
    // For the 2D kinds the active colour profile takes over the one stored with the field, so the
    // field appears in its own colours.
    if ((kind == MF_TYPE_2D || kind == MF_TYPE_2D_LAYERS) && currentField_ && Optionen->ActiveColorProfile)
        Optionen->ActiveColorProfile->Assign(currentField_->ColorProfile);

    modes_.EnterMode(2);
    // Setting the index by program sends no activated signal, hence the call of the handler on the
    // next line.
    OfflineAnalyse_ComboboxMethodes->setCurrentIndex(0);
    OfflineAnalyse_ComboboxMethodesChange(nullptr);
    Button_ChooseOfflineAnalyseClick(nullptr);
    Button_UnloadOfflineAnalyse->setEnabled(true);
    return true;
}

// Values and kind id are kept apart as well as joined, because only the kind's text depends on the
// language. The values end in "; ", so the kind's text can follow directly; id 0 adds nothing.
void COfflineAnalysePart::ShowAttributes(const std::string& values, int kindTextId)
{
    attributeValues_ = values;
    attributeKindTextId_ = kindTextId;
    attributesShown_ = values + (kindTextId ? Optionen->GetText(kindTextId) : std::string());
    SetCaption(Label_ArchivAttributes, attributesShown_);
}

// Opens the record file at this index and makes its field the current one. On failure it returns
// false and the record shown before stays as it was. With tell false the message is held back, and
// TellUnreadableRecord can give it later. An index outside the list, or no archive, fails without
// any text.
bool COfflineAnalysePart::LoadRecord(int position, bool tell)
{
    CQelArchiv* archive = Archive();
    if (!archive || position < 0 || position >= archive->Files.Count())
        return false;
    const std::string& path = archive->Files[position];
    // Reading a record file that vanished would create an empty project
    // file inside the archive: an archive is only ever read here.
    std::unique_ptr<CQelDatei> file;
    // Preset with the reason for a missing file, which holds if the file is not there and Open is
    // not called; otherwise Open gets the string to fill.
    std::string reason = FileFailureText(ENOENT);
    if (FileExists(path)) {
        int error = 0;
        file = CQelDatei::Open(path, error, &reason, CQelDatei::UnreadReport::Keep);
    }
    const int fieldIndex = archive->FieldIndex;
    if (!file || fieldIndex < 0 || fieldIndex >= static_cast<int>(file->Fields.size())) {
        // A file that did open failed on the field index, so this reason replaces the former one.
        // The user counts from one: index 2 is reported as field 3.
        if (file)
            reason = InterfaceText("Sie enth\xe4lt kein Feld ", "It holds no field ") + IntToStr(fieldIndex + 1) + ".";
        // The file and its cause, for the message.
        unreadableRecord_ = path + "\r\n" + reason;
        if (tell)
            TellUnreadableRecord();
        return false;
    }
    // The views move to the new field before the old record file goes.
    SetField(file->Fields[static_cast<size_t>(fieldIndex)]);
    loadedFile_ = std::move(file);
    // The archive only borrows the file, and loadedFile_ owns it. The pointer is set anew here
    // because the move has just destroyed the former file.
    archive->LoadedFile = loadedFile_.get();
    return true;
}

// Tells of the last failure that LoadRecord noted, so it makes sense only after one. The message
// appears in any case; the line for the host needs an archive to name.
void COfflineAnalysePart::TellUnreadableRecord()
{
    const std::string text = Optionen->GetText(kUnreadableRecordTextId) + "\r\n" + unreadableRecord_;
    if (CQelArchiv* archive = Archive())
        Vuz(archive->Caption, Optionen->GetText(kNotLoadedTextId) + text);
    ShowMessage(text);
}

// Does nothing without a loaded field or during a run. Running is set before the window is locked
// and cleared after it is unlocked, so loading, unloading and a second start are turned away the
// whole time.
void COfflineAnalysePart::Button_StartOfflineAnalyseClick(QObject*)
{
    if (Running || OfflineDataKind < 0)
        return;
    Running = true;
    host_.LockWindow(true);
    // The run object is a temporary: it is gone at the end of this line, before the window is
    // unlocked.
    CAnalysisRun(*this).Run();
    host_.LockWindow(false);
    Running = false;
    // The step buttons, grey while the run stepped through the records,
    // offer the neighbours of the record it ended on.
    if (CQelArchiv* archive = Archive(); archive && archive->SelectionStart < 0) {
        // Reached only without a chosen range, which a negative SelectionStart marks. Both buttons
        // are worked out from the bar's position and maximum.
        const CTrackBar* bar = OfflineAnalyse_TrackBar;
        const RecordStepButtons buttons = StepButtonsForRecord(bar->Position(), bar->Max());
        Button_ChooseOfflineAnalyseMinus->setEnabled(buttons.Minus);
        Button_ChooseOfflineAnalysePlus->setEnabled(buttons.Plus);
    }
    // Last: what waited for the run's end may unload the page.
    host_.AnalysisRunEnded();
}

COfflineAnalysePart::ViewSheet COfflineAnalysePart::ActiveViewSheet() const
{
    return host_.ActiveViewSheet();
}

// Another layer is shown by the same way as a click on the choose button, with that button as
// sender.
void COfflineAnalysePart::ComboBox_ShowLayerChange(QObject*)
{
    Button_ChooseOfflineAnalyseClick(Button_ChooseOfflineAnalyse);
}

// The methods come as one text split at "#": "A#B#C" gives three entries, in that order. The tag
// keeps the list's id, so that the list shown can be told later.
void COfflineAnalysePart::FillMethodList(int listId)
{
    TStringList items;
    SplitString(Optionen->GetText(listId), '#', items);
    OfflineAnalyse_ComboboxMethodes->clear();
    SetItems(OfflineAnalyse_ComboboxMethodes, items);
    SetTag(OfflineAnalyse_ComboboxMethodes, listId);
}

void COfflineAnalysePart::PlaceSheets(CSheetHost& host)
{
    host.PlaceSheet(FeatureSheet::OfflineAnalyse, PageOfflineAnalyse);
}

// Only empties the page; the host's archive is not forgotten and the mode stays.
void COfflineAnalysePart::Prepare()
{
    ResetSheet();
}
