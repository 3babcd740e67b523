// The curve-generator page: its controls, the refresh that rebuilds it from
// the current parameter set, the probe list's clicks and the destination of
// validation points.
#include "devicesetup/CurveGeneratorPage.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "devicesetup/CurveAssembly.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/FastProbe.h"
#include "devicesetup/NewCurve.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeEvaluation.h"
#include "devicesetup/ProbeMeasurement.h"
#include "devicesetup/ProbeReference.h"
#include "devicesetup/ProbeRows.h"
#include "devicesetup/ProbeSet.h"
#include "devicesetup/SweepMath.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/BusyControl.h"
#include "platform/InputHold.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Dialogs.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/FieldMark.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QEvent>
#include <QTreeWidgetItem>

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>

namespace {

// On the chart the colours tell state: light blue is a sweep that is not selected, navy the
// selected one, silver the envelope of the selected probe, yellow the new curve and its points,
// and magenta the points drawn into a shown calibration curve. Red is set apart from these, for a
// sweep just measured and for points that the curve calculation marks red.
const QColor GeneratorLightBlue(0, 128, 255);
const QColor GeneratorNavy(0, 0, 128);
const QColor GeneratorMagenta(255, 0, 255);
const QColor GeneratorYellow(255, 255, 0);
const QColor GeneratorSilver(192, 192, 192);
// RefreshNewCurvePoints compares columns 1 and 2 of the probe list with this text to leave a row
// out, so it has to stay equal to what those cells show for a missing value.
const char* const GeneratorNoValue = "???";
// This item stands last in the destination list. DestinationIndex relies on that place, not on the
// text, to tell "no destination" from a curve.
constexpr int GeneratorNoneItemText = 5956;
// "automatisch" / "automatic": the automatic choice of the fixed frequency.
constexpr int GeneratorAutomaticText = 5568;
// The probe list's columns: their least widths and their headings' texts.
constexpr int ProbeColumnWidths[] = {90, 110, 80, 50, 90};
// Both arrays are read by column number in loops over five columns, so they keep the same order
// and length as the columns of ProbeList.
constexpr int ProbeColumnHeads[] = {5930, 5931, 5932, 5952, 6003};

// Fills a control's own controls without their change events reaching the
// handlers.
class GeneratorFilling {
public:
    // A depth is counted instead of a flag being set, because guards nest:
    // refresh_NewCurveControls holds one while NewCurve_FrequenceTrackBarChange or BuildNewCurve
    // opens another. The inner one then takes the count from 2 back to 1, and the handlers stay
    // silent until the outer one ends.
    explicit GeneratorFilling(int& depth) : depth_(depth) { ++depth_; }
    ~GeneratorFilling() { --depth_; }
    // A copy would count down a second time without having counted up, which would leave the depth
    // wrong for the rest of the page's life.
    GeneratorFilling(const GeneratorFilling&) = delete;
    GeneratorFilling& operator=(const GeneratorFilling&) = delete;

private:
    int& depth_;
};

// Red where the entry is missing or invalid, on edits and on the divisor's
// combo box alike.
void MarkGeneratorField(QWidget* control, bool invalid)
{
    // The mark is more than a colour: IsMarkedInvalid reads it back, and RefreshRangeAndDivisor
    // decides by it whether a divisor or a range may be used. It therefore has to be cleared
    // before a field is judged again.
    MarkField(control, invalid);
}

// The text id is kept as the button's tag as well as being turned into the caption, so the caption
// can be found again after a language switch. An id of 0 gives an empty caption.
QPushButton* NewGeneratorButton(QWidget* parent, const char* name, int textId)
{
    auto* button = NewControl<QPushButton>(parent, name, textId);
    SetCaption(button, textId ? GetText(textId) : std::string());
    return button;
}

// The language keeps all items of a list in one text, parted by '#', so "a#b#c" becomes three
// items. Their order carries meaning: the index of a divisor item is used as its number of
// decimals.
std::vector<std::string> GeneratorListItems(int textId)
{
    TStringList items;
    SplitString(GetText(textId), '#', items);
    std::vector<std::string> out;
    for (int i = 0; i < items.Count(); ++i)
        out.push_back(items[i]);
    return out;
}


// An exponent of 2 gives 1 x 10 x 10 = 100; zero or a negative exponent leaves the loop unentered
// and gives 1.
double GeneratorPowerOfTen(int exponent)
{
    double factor = 1;
    for (int i = 0; i < exponent; ++i)
        factor *= 10;
    return factor;
}

// The edit cut after its first ',' to places characters (0: the comma too).
void GeneratorCutDecimals(QLineEdit* edit, int places)
{
    // Digits are cut off, not rounded. A text without a comma, such as a whole number, stays as it
    // is.
    const QString text = edit->text();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    // For "12,345" and 2 places the comma is at 2, so 2 + 1 + 2 = 5 characters stay: "12,34". With
    // 0 places 2 characters stay: "12". A text already short enough is not set again, which leaves
    // its cursor alone.
    const qsizetype keep = places <= 0 ? comma : comma + 1 + places;
    if (keep < text.size())
        edit->setText(text.left(keep));
}

} // namespace

// What a measurement shows on the page.
class GeneratorMeasurementView : public ProbeMeasurementView {
public:
    // The view keeps a reference to the page that owns it, so it must not be used once the page is
    // gone. Through it a running measurement reaches the page's series, list and check box without
    // knowing the page itself.
    explicit GeneratorMeasurementView(CCurveGeneratorPage& page) : page_(page) {}

    // A row beyond the available series has no line and is passed over. If the two vectors differ
    // in length the shorter one rules: 10 frequencies with 8 values give 8 points. The series is
    // emptied first, so a repeated call replaces the sweep and does not lengthen it.
    void DrawProbeSweep(int row, const std::vector<int>& frequencies, const std::vector<double>& fi) override
    {
        if (row < 0 || row >= CCurveGeneratorPage::SweepSeriesCount)
            return;
        CChartSeries* series = page_.SweepSeries[static_cast<size_t>(row)];
        series->Clear();
        for (size_t j = 0; j < frequencies.size() && j < fi.size(); ++j)
            series->AddXY(frequencies[j], fi[j]);
        series->SetActive(true);
    }
    // The red lasts until the next refresh, where ResetSweepSeries turns the series light blue
    // again.
    void MarkProbeSweepMeasured(int row) override
    {
        if (row >= 0 && row < CCurveGeneratorPage::SweepSeriesCount)
            page_.SweepSeries[static_cast<size_t>(row)]->SetSeriesColor(Qt::red);
    }
    // The parameters come as row, column while the grid takes column, row; the two are swapped
    // here on purpose.
    void SetProbeCell(int row, int column, const std::string& text) override
    {
        if (row >= 0 && row < page_.ProbeList->RowCount())
            page_.ProbeList->SetCell(column, row, text);
    }
    void UncheckFastProbe() override { page_.CB_NoWobbel->setChecked(false); }
    void SetClipboardText(const std::string& text) override
    {
        if (QClipboard* clipboard = QApplication::clipboard())
            clipboard->setText(AnsiToQString(text));
    }
    // The leading :: picks the free function. Without it the name would find this very method,
    // which would call itself without end.
    void ShowMessage(const std::string& text) override { ::ShowMessage(text); }
    // With no sender the refresh treats nothing as the control being typed into, so it goes
    // through its steps without the early return meant for the method controls.
    void RefreshPage() override { page_.refresh_NewCurveControls(nullptr); }

private:
    CCurveGeneratorPage& page_;
};

CCurveGeneratorPage::CCurveGeneratorPage(QWidget* parent, QWidget* probeButtonsPanel)
    : QWidget(parent), DeviceSetup_ProbeButtonsPanel(probeButtonsPanel)
{
    setObjectName("CurveGeneratorPage");
    // The view is made before the measurement, which is given a reference to it.
    measurementView_ = std::make_unique<GeneratorMeasurementView>(*this);
    measurement_ = std::make_unique<CProbeMeasurement>(*measurementView_);
    // The order matters. The controls get their first contents before Connect, so filling them
    // calls no handler, and Connect needs the controls and the chart to exist. BuildControls
    // already calls LanguageChanged, which would lay out a chart not yet created if built_ were
    // true; it is therefore set last, and the event filter is installed after it.
    BuildControls();
    BuildChart();
    Connect();
    LayoutControls();
    built_ = true;
    if (DeviceSetup_ProbeButtonsPanel)
        DeviceSetup_ProbeButtonsPanel->installEventFilter(this);
}

CCurveGeneratorPage::~CCurveGeneratorPage() = default;


void CCurveGeneratorPage::BuildControls()
{
    ProbeList = NewControl<TStringGrid>(this, "ProbeList");
    // Without fixed rows the first data row is row 0, so a row number of the list is at the same
    // time the index of the probe in the set's Layers and in ZRuler.
    ProbeList->SetFixedRows(0);
    ProbeList->SetFixedCols(0);
    ProbeList->SetSize(5, 1);
    ProbeList->SetDefaultRowHeight(18);
    for (int c = 0; c < 5; ++c) {
        ProbeList->SetColWidth(c, ProbeColumnWidths[c]);
        const std::string name = "Label_ProbeListHead" + std::to_string(c);
        ProbeListHeads[static_cast<size_t>(c)] = NewControl<QLabel>(this, name.c_str(), ProbeColumnHeads[c]);
        SetCaption(ProbeListHeads[static_cast<size_t>(c)], GetText(ProbeColumnHeads[c]));
    }

    NewCurve_From = NewControl<QLineEdit>(this, "NewCurve_From");
    NewCurve_To = NewControl<QLineEdit>(this, "NewCurve_To");
    // The page fills its two lists itself (LanguageChanged); relabelling the
    // windows must not take them for lists of the language's texts.
    NewCurve_Divisor = NewControl<QComboBox>(this, "NewCurve_Divisor", 0);
    NewCurve_Unit = NewControl<QLineEdit>(this, "NewCurve_Unit");
    NewCurve_Unit->setText("%");
    CB_ResultWobbelMode = NewControl<QComboBox>(this, "CB_ResultWobbelMode", 0);
    Label_Wobbelmodus = NewControl<QLabel>(this, "Label_Wobbelmodus", 5996);
    SetCaption(Label_Wobbelmodus, GetText(5996));
    CB_NoWobbel = NewControl<QCheckBox>(this, "CB_NoWobbel", 6008);
    SetCaption(CB_NoWobbel, GetText(6008));
    // The box belongs to validation points for an existing curve: NewCurve_BeamDestinationChange
    // enables it once a curve is chosen and disables it when the choice goes back to none.
    SetControlEnabled(CB_NoWobbel, false);
    CB_UseFilterIfNoWobbel = NewControl<QCheckBox>(this, "CB_UseFilterIfNoWobbel", 6010);
    SetCaption(CB_UseFilterIfNoWobbel, GetText(6010));
    CB_UseFilterIfNoWobbel->hide();

    NewCurve_FrequenceTrackBar = NewControl<CTrackBar>(this, "NewCurve_FrequenceTrackBar");
    NewCurve_FrequenceLabel = NewControl<QLabel>(this, "NewCurve_FrequenceLabel");
    NewCurve_FixFreqMethode = NewControl<QRadioButton>(this, "NewCurve_FixFreqMethode", 5936);
    NewCurve_Minimummethode = NewControl<QRadioButton>(this, "NewCurve_Minimummethode", 5937);
    NewCurve_MinimumFreqMethode = NewControl<QRadioButton>(this, "NewCurve_MinimumFreqMethode", 5939);
    for (QRadioButton* radio : {NewCurve_FixFreqMethode, NewCurve_Minimummethode, NewCurve_MinimumFreqMethode})
        SetCaption(radio, GetText(GetTag(radio)));
    // The three radio buttons share one parent, so Qt lets one of them be checked at a time. Code
    // that checks one relies on this and does not uncheck the others.
    NewCurve_FixFreqMethode->setChecked(true);
    NewCurve_AutomaticFreq = NewControl<QCheckBox>(this, "NewCurve_AutomaticFreq", GeneratorAutomaticText);
    NewCurve_AutomaticFreq->setChecked(true);
    NewCurve_Name = NewControl<QComboBox>(this, "NewCurve_Name");
    // The name is taken as typed ("A01" stays "A01" beside the list's
    // "anhy. floor").
    MakeTypedEntry(NewCurve_Name);
    NewCurve_AddToCalibSet = NewGeneratorButton(this, "NewCurve_AddToCalibSet", 5940);
    NewCurve_Quality = NewControl<QLabel>(this, "NewCurve_Quality", 5941);
    NewCurve_RiseOverall = NewControl<QLabel>(this, "NewCurve_RiseOverall", 5942);
    NewCurve_NoCurveCause = NewControl<QLabel>(this, "NewCurve_NoCurveCause");
    NewCurve_NoCurveCause->setWordWrap(true);
    NewCurve_NoCurveCause->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    NewCurve_BeamDestination = NewControl<QComboBox>(this, "NewCurve_BeamDestination");
    NewCurve_BeamAction = NewGeneratorButton(this, "NewCurve_BeamAction", 5955);
    SetControlEnabled(NewCurve_BeamAction, false);
    // The captions and the controls they name are matched by index, and LayoutControls picks the
    // captions by the same numbers 0 to 4. A new entry has to be placed alike in both arrays here
    // and in the layout.
    const std::array<std::pair<const char*, int>, BoxCaptionCount> boxCaptions {
        {{"Label_NewCurveFrom", 5909},
         {"Label_NewCurveTo", 5910},
         {"Label_NewCurveDivisor", 5923},
         {"Label_NewCurveName", 5925},
         {"Label_NewCurveDestination", 5953}}};
    const std::array<QWidget*, BoxCaptionCount> captioned {NewCurve_From, NewCurve_To, NewCurve_Divisor, NewCurve_Name,
                                                           NewCurve_BeamDestination};
    for (size_t i = 0; i < BoxCaptions.size(); ++i) {
        BoxCaptions[i] = NewControl<QLabel>(this, boxCaptions[i].first, boxCaptions[i].second);
        BoxCaptions[i]->setBuddy(captioned[i]);
    }

    // The probe buttons become children of the panel where there is one, so they live and are
    // shown with it and not with this page. Without a panel they are children of the page.
    QWidget* panel = DeviceSetup_ProbeButtonsPanel ? DeviceSetup_ProbeButtonsPanel : this;
    Button_ProbeFile = NewGeneratorButton(panel, "Button_ProbeFile", 5971);
    ComboBox_ProbeMaterial = NewControl<QComboBox>(panel, "ComboBox_ProbeMaterial", 0);
    MakeTypedEntry(ComboBox_ProbeMaterial);
    ProbeSet_CreateProbe = NewGeneratorButton(panel, "ProbeSet_CreateProbe", 5904);
    ProbeSet_ClearProbe = NewGeneratorButton(panel, "ProbeSet_ClearProbe", 5907);
    ProbeSet_ProbeMeasurement = NewGeneratorButton(panel, "ProbeSet_ProbeMeasurement", 5906);
    ProbeSet_SetReference = NewGeneratorButton(panel, "ProbeSet_SetReference", 5905);
    for (QPushButton* button : {ProbeSet_CreateProbe, ProbeSet_ClearProbe, ProbeSet_ProbeMeasurement,
                                ProbeSet_SetReference})
        SetControlEnabled(button, false);
    // This fills the two lists that were created empty and leaves both without a choice. The sweep
    // mode then gets its first item on the next line, while the divisor stays at -1, which
    // RefreshRangeAndDivisor takes as the sign to use the divisor of the active curve.
    LanguageChanged();
    CB_ResultWobbelMode->setCurrentIndex(0);
}

void CCurveGeneratorPage::LanguageChanged()
{
    // Emptying and refilling the lists changes their current index several times; unguarded, each
    // change would start a refresh of the page in the middle of the relabelling.
    GeneratorFilling filling(filling_);
    // The lists keep their choice; only their texts follow the language.
    for (auto [box, textId] : {std::pair {NewCurve_Divisor, 5926}, std::pair {CB_ResultWobbelMode, 5995}}) {
        const int selected = box->currentIndex();
        box->clear();
        for (const std::string& item : GeneratorListItems(textId))
            AddItem(box, item);
        // A combo box selects its first item by itself when it is filled from empty. Setting the
        // old index again also restores "no choice": a list that stood at -1 goes back to -1.
        box->setCurrentIndex(selected < box->count() ? selected : -1);
    }
    // The probe-set list of an open file ends with the item that starts a
    // new set; the sets' names stay as they are.
    if (CurrentParaSet && CurrentParaSet->ProbeFile
        && ComboBox_ProbeMaterial->count() == static_cast<int>(CurrentParaSet->ProbeFile->Fields.size()) + 1)
        SetItemText(ComboBox_ProbeMaterial, ComboBox_ProbeMaterial->count() - 1, GetText(5977));
    // Each of these captions is the language's text followed by a value kept in a member, so a
    // language switch composes it again without measuring or calculating anything. The fault below
    // is kept in the same way, as a code with its number.
    SetCaption(NewCurve_AutomaticFreq, GetText(GeneratorAutomaticText));
    SetCaption(Label_Wobbelmodus, GetText(5996) + sweepModeValue_);
    SetCaption(NewCurve_Quality, GetText(5941) + qualityValue_);
    SetCaption(NewCurve_RiseOverall, GetText(5942) + riseValue_);
    SetCaption(NewCurve_NoCurveCause, NewCurveFaultText(fault_, MethodCaption(), faultFrequency_,
                                                        NewCurve_MinimumFreqMethode->isChecked()));
    // The headings (relabelled by their tags) set the columns' widths.
    for (size_t c = 0; c < ProbeListHeads.size(); ++c)
        SetCaption(ProbeListHeads[c], GetText(GetTag(ProbeListHeads[c])));
    for (QLabel* caption : BoxCaptions)
        SetCaption(caption, GetText(GetTag(caption)));
    // Other texts need other widths, so captions, columns and probe buttons are placed again.
    // During construction this is left to the constructor, as the chart does not exist yet.
    if (built_)
        LayoutControls();
}

void CCurveGeneratorPage::BuildChart()
{
    NewCurveChart = NewControl<CChart>(this, "NewCurveChart");
    NewCurveChart->SetBackColor(palette().color(QPalette::Button));
    NewCurveChart->TopAxis().SetVisible(true);
    NewCurveChart->RightAxis().SetVisible(true);
    // Two pairs of axes share the plot: sweeps and their points use the top axis for the frequency
    // and the left one for the reading, the new curve and its points use the bottom axis for the
    // reference value and the right one. A series starts inactive and appears when a refresh has
    // something to show in it.
    auto add = [this](SeriesKind kind, QColor colour, const char* title, HorizontalAxis h, VerticalAxis v) {
        CChartSeries* series = NewCurveChart->AdoptSeries(std::make_unique<CChartSeries>(kind, colour));
        series->SetTitle(title);
        series->SetHorizAxis(h);
        series->SetVertAxis(v);
        series->SetOrdered(true);
        series->SetActive(false);
        return series;
    };
    NewCalibCurveWobbelMax = add(SeriesKind::Area, GeneratorSilver, "NewCalibCurveWobbelMax", HorizontalAxis::Top,
                                 VerticalAxis::Left);
    // The minimum area has the chart's own background colour. Painted over the silver maximum area
    // it covers everything below the minimum, and what stays visible is the band between the two.
    // For this it has to come after the maximum.
    NewCalibCurveWobbelMin = add(SeriesKind::Area, palette().color(QPalette::Button), "NewCalibCurveWobbelMin",
                                 HorizontalAxis::Top, VerticalAxis::Left);
    NewCalibCurveWobbelPoints = add(SeriesKind::Point, GeneratorLightBlue, "NewCalibCurveWobbelPoints",
                                    HorizontalAxis::Top, VerticalAxis::Left);
    NewCalibCurveWobbelPoints->SetPointers({true, PointerStyle::Circle, 7, 7, QColor()});
    NewCalibCurvePoints = add(SeriesKind::Point, GeneratorYellow, "NewCalibCurvePoints", HorizontalAxis::Bottom,
                              VerticalAxis::Right);
    NewCalibCurvePoints->SetPointers({true, PointerStyle::Square, 7, 7, GeneratorYellow});
    NewCalibCurve = add(SeriesKind::Line, GeneratorYellow, "NewCalibCurve", HorizontalAxis::Bottom,
                        VerticalAxis::Right);
    NewCalibCurve->SetPenWidth(2);
    for (int n = 0; n < SweepSeriesCount; ++n) {
        const std::string title = "WobbelCurve" + IntToStr(n);
        SweepSeries[static_cast<size_t>(n)] =
            add(SeriesKind::Line, GeneratorLightBlue, title.c_str(), HorizontalAxis::Top, VerticalAxis::Left);
        // The tag names the probe row a series stands for, and -1 means none. BuildNewCurve leaves
        // out series with a negative tag, so one not in use must never keep an old row.
        SweepSeries[static_cast<size_t>(n)]->SetTag(-1);
    }
    // The position of the plot inside the chart is known once it is drawn, since it depends on the
    // widths of the axis labels. The track bar is therefore aligned after each drawing.
    NewCurveChart->OnAfterDraw = [this] { NewCurveChartResize(); };
}

void CCurveGeneratorPage::Connect()
{
    // The wrapped handler looks at filling_ when the signal arrives, not when it is connected. The
    // wrapper takes no arguments; Qt then drops those of the signal, so one wrapper serves signals
    // of different kinds.
    auto unlessFilling = [this](auto handler) {
        return [this, handler] {
            if (!filling_)
                handler();
        };
    };
    // Qt sends textEdited for typing and not for setText, so a refresh that rewrites these boxes
    // does not call itself. The same holds for clicked against setChecked below. A combo box's
    // currentIndexChanged is sent for changes by code too, and there the guard is what prevents
    // the loop.
    for (QLineEdit* edit : {NewCurve_From, NewCurve_To, NewCurve_Unit})
        QObject::connect(edit, &QLineEdit::textEdited, this, unlessFilling([this, edit] { refresh_NewCurveControls(edit); }));
    QObject::connect(NewCurve_Divisor, &QComboBox::currentIndexChanged, this,
                     unlessFilling([this] { refresh_NewCurveControls(NewCurve_Divisor); }));
    QObject::connect(NewCurve_Name, &QComboBox::currentTextChanged, this,
                     unlessFilling([this] { refresh_NewCurveControls(NewCurve_Name); }));
    for (QRadioButton* radio : {NewCurve_FixFreqMethode, NewCurve_Minimummethode, NewCurve_MinimumFreqMethode})
        QObject::connect(radio, &QRadioButton::clicked, this, unlessFilling([this, radio] { refresh_NewCurveControls(radio); }));
    QObject::connect(NewCurve_AutomaticFreq, &QCheckBox::clicked, this,
                     unlessFilling([this] { refresh_NewCurveControls(NewCurve_AutomaticFreq); }));
    NewCurve_FrequenceTrackBar->OnChange = unlessFilling([this] {
        NewCurve_FrequenceTrackBarChange(NewCurve_FrequenceTrackBar);
    });
    QObject::connect(NewCurve_BeamDestination, &QComboBox::currentIndexChanged, this,
                     unlessFilling([this] { NewCurve_BeamDestinationChange(NewCurve_BeamDestination); }));
    QObject::connect(NewCurve_BeamAction, &QPushButton::clicked, this, [this] { NewCurve_BeamActionClick(); });
    QObject::connect(NewCurve_AddToCalibSet, &QPushButton::clicked, this, [this] { NewCurve_AddToCalibSetClick(); });
    QObject::connect(CB_NoWobbel, &QCheckBox::clicked, this, [this] { CB_NoWobbelClick(); });
    QObject::connect(CB_ResultWobbelMode, &QComboBox::currentIndexChanged, this,
                     unlessFilling([this] { refresh_NewCurveControls(nullptr); }));
    ProbeList->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { ProbeListMouseUp(x, y); };
    ProbeList->OnDblClick = [this] { ProbeListDblClick(); };

    QObject::connect(Button_ProbeFile, &QPushButton::clicked, this, [this] { Button_ProbeFileClick(); });
    QObject::connect(ComboBox_ProbeMaterial, &QComboBox::currentIndexChanged, this,
                     unlessFilling([this] { ComboBox_ProbeMaterialChange(); }));
    // Choosing an item and typing into the editable list end in the same handler.
    QObject::connect(ComboBox_ProbeMaterial->lineEdit(), &QLineEdit::textEdited, this,
                     unlessFilling([this] { ComboBox_ProbeMaterialChange(); }));
    QObject::connect(ProbeSet_CreateProbe, &QPushButton::clicked, this,
                     [this] { ProbeSet_CreateProbeClick(ProbeSet_CreateProbe); });
    QObject::connect(ProbeSet_ClearProbe, &QPushButton::clicked, this, [this] { ProbeSet_ClearProbeClick(); });
    QObject::connect(ProbeSet_ProbeMeasurement, &QPushButton::clicked, this,
                     [this] { ProbeSet_ProbeMeasurementClick(); });
    QObject::connect(ProbeSet_SetReference, &QPushButton::clicked, this, [this] { ProbeSet_SetReferenceClick(); });
}

void CCurveGeneratorPage::LayoutControls()
{
    // Below the least size the controls are laid out as if the page had that size; what does not
    // fit is cut off at the edge instead of being squeezed.
    const int w = std::max(width(), LeastWidth);
    const int h = std::max(height(), LeastHeight);
    // Each column at least as wide as its heading, which stands above it.
    int x = 0;
    for (size_t c = 0; c < ProbeListHeads.size(); ++c) {
        QLabel* head = ProbeListHeads[c];
        const int columnWidth = std::max(ProbeColumnWidths[c], head->sizeHint().width() + 6);
        ProbeList->SetColWidth(static_cast<int>(c), columnWidth);
        // A heading starts 6 pixels to the right of the page's edge plus the columns before it,
        // each with one pixel for its grid line. If the first heading fits into its 90 pixels, the
        // second one starts at 6 + 91 = 97.
        head->setGeometry(4 + 2 + x, 4, columnWidth, 16);
        x += columnWidth + 1;
    }
    // With headings no wider than their columns x ends at 420 + 5 = 425, which makes the list 449
    // wide. Wider headings widen the list and push the column of methods to the right.
    const int listWidth = std::max(430, x + 24);
    ProbeList->setGeometry(4, 22, listWidth, 132);
    int y = 160;
    // Places its items from left to right with 6 pixels between them and then moves y down by 26
    // for the next call. The first row stands at 160, the second at 186, so the order of the calls
    // is the order on the page.
    auto row = [&](std::initializer_list<std::pair<QWidget*, int>> items) {
        int x = 4;
        for (const auto& [control, width] : items) {
            control->setGeometry(x, y, width, 22);
            x += width + 6;
        }
        y += 26;
    };
    const auto captionWidth = [](QLabel* caption) { return caption->sizeHint().width() + 2; };
    row({{BoxCaptions[0], captionWidth(BoxCaptions[0])},
         {NewCurve_From, 80},
         {BoxCaptions[1], captionWidth(BoxCaptions[1])},
         {NewCurve_To, 80},
         {BoxCaptions[2], captionWidth(BoxCaptions[2])},
         {NewCurve_Divisor, 120},
         {NewCurve_Unit, 50}});
    // The name and the destination stand one below the other behind captions
    // of one width.
    const int curveCaption = std::max(captionWidth(BoxCaptions[3]), captionWidth(BoxCaptions[4]));
    row({{BoxCaptions[3], curveCaption}, {NewCurve_Name, 160}, {NewCurve_AddToCalibSet, 180}});
    row({{BoxCaptions[4], curveCaption}, {NewCurve_BeamDestination, 160}, {NewCurve_BeamAction, 100}});
    row({{CB_ResultWobbelMode, 200}, {CB_NoWobbel, 160}});
    row({{Label_Wobbelmodus, 260}, {CB_UseFilterIfNoWobbel, 160}});
    // The methods and the figures stand in a column of their own right of the list, counted by ry.
    // It starts at the top independently of y, and the larger of the two decides where the
    // full-width part below may begin.
    const int right = listWidth + 12;
    int ry = 4;
    for (QWidget* control : std::initializer_list<QWidget*> {NewCurve_FixFreqMethode, NewCurve_Minimummethode,
                                                             NewCurve_MinimumFreqMethode, NewCurve_AutomaticFreq,
                                                             NewCurve_Quality, NewCurve_RiseOverall,
                                                             NewCurve_FrequenceLabel}) {
        control->setGeometry(right, ry, w - right - 4, 20);
        ry += 22;
    }
    // The cause of a missing curve stands below the boxes' rows, whose
    // widest ones reach under the methods, in two lines across the page.
    y = std::max(y, ry);
    NewCurve_NoCurveCause->setGeometry(4, y, w - 8, 2 * NewCurve_NoCurveCause->fontMetrics().lineSpacing() + 4);
    y += NewCurve_NoCurveCause->height();
    const int chartTop = std::max(y, ry) + 4;
    // The chart takes all the height that is left and ends at h - 34. The track bar below it
    // reaches from h - 30 to h - 4.
    NewCurveChart->setGeometry(4, chartTop, w - 8, h - chartTop - 34);
    NewCurve_FrequenceTrackBar->setGeometry(4, h - 30, w - 8, 26);
    LayoutProbeButtons();
    // This comes last because it corrects the track bar's left edge and width to the plot, keeping
    // the height and the vertical place given just above.
    NewCurveChartResize();
}

void CCurveGeneratorPage::LayoutProbeButtons()
{
    QWidget* panel = DeviceSetup_ProbeButtonsPanel;
    if (!panel)
        return;
    const std::initializer_list<QWidget*> controls {Button_ProbeFile,      ComboBox_ProbeMaterial,
                                                    ProbeSet_CreateProbe,  ProbeSet_ClearProbe,
                                                    ProbeSet_ProbeMeasurement, ProbeSet_SetReference};
    constexpr int gap = 4;
    constexpr int rowHeight = 28;
    constexpr int buttonWidth = 110;
    constexpr int listWidth = 160;
    // Six controls have five gaps between them, here 20 pixels. With captions that fit the usual
    // width the whole row comes to 20 + 160 + 5 x 110 = 730.
    const int gaps = gap * (static_cast<int>(controls.size()) - 1);
    // Each button as wide as its caption needs, at least the usual width.
    std::vector<int> wanted;
    int full = gaps;
    for (QWidget* control : controls) {
        // The list has a fixed width, since its size hint would follow the names in it and move
        // the buttons whenever a probe file is opened.
        wanted.push_back(control == ComboBox_ProbeMaterial ? listWidth
                                                           : std::max(buttonWidth, control->sizeHint().width()));
        full += wanted.back();
    }
    // A panel of its own takes the whole row. In the device-setup page's
    // row the panel has the width the row leaves it: where the controls do
    // not fit side by side, they go on in a further row, each as wide as its
    // caption needs, so that every caption reads whole and none lies beyond
    // the panel, under the button beside it.
    if (panel->isWindow())
        panel->resize(full, rowHeight);
    const int room = std::max(1, panel->width());
    int x = 0;
    int y = 0;
    size_t k = 0;
    for (QWidget* control : controls) {
        // A control wider than the whole panel is cut to the panel's width, so it fills a row by
        // itself. The lower limit of 1 for the room keeps the width positive for a panel not yet
        // sized.
        const int width = std::min(wanted[k++], room);
        // In a panel of 500 pixels with controls of 110, 160, 110 and 110, the fourth would start
        // at 392 and end at 502, so it opens a second row at y = 32. The test for x > 0 keeps the
        // first control of a row from wrapping, which would leave an empty row above it.
        if (x > 0 && x + width > room) {
            x = 0;
            y += rowHeight + gap;
        }
        control->setGeometry(x, y, width, rowHeight - 2);
        x += width + gap;
    }
    // One row gives 28 pixels, two give 32 + 28 = 60. The height is set only if it differs,
    // because setting it resizes the panel, the event filter calls this method again, and the
    // comparison is what ends that circle.
    const int height = y + rowHeight;
    if (!panel->isWindow() && panel->height() != height)
        panel->setFixedHeight(height);
}

bool CCurveGeneratorPage::eventFilter(QObject* watched, QEvent* event)
{
    // The panel is not a child laid out by this page, so its resizing is watched from outside. The
    // event is passed on to the base class and not consumed.
    if (watched == DeviceSetup_ProbeButtonsPanel && event->type() == QEvent::Resize && built_)
        LayoutProbeButtons();
    return QWidget::eventFilter(watched, event);
}

void CCurveGeneratorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CCurveGeneratorPage::SetButtonText(QPushButton* button, int textId)
{
    // The tag has to change with the caption: relabelling after a language switch goes by the tag
    // and would otherwise bring back the button's former text.
    SetTag(button, textId);
    SetCaption(button, GetText(textId));
}

bool CCurveGeneratorPage::IsMarkedInvalid(const QWidget* control)
{
    return IsFieldMarked(control);
}

int CCurveGeneratorPage::DestinationIndex() const
{
    // The index of the chosen curve, from 0, or -1 for no choice and for the last item. With three
    // curves the list has four items: 0 to 2 name curves and 3 gives -1. An empty list stands at
    // -1 already.
    const int index = NewCurve_BeamDestination->currentIndex();
    const int count = NewCurve_BeamDestination->count();
    return index < 0 || index == count - 1 ? -1 : index;
}

std::vector<QTreeWidgetItem*> CCurveGeneratorPage::DestinationNodes() const
{
    std::vector<QTreeWidgetItem*> nodes;
    const CParaSet* set = CurrentParaSet;
    // The children before the curves belong to the parameter set itself and are skipped: with a
    // SetParaNodeCount of 2 the first curve is child 3. The nodes come in the order of the set's
    // curves, so an index from DestinationIndex fits both this vector and CalibrationSet->Curve.
    if (set && set->CalibrationNode)
        for (int i = set->SetParaNodeCount + 1; i < set->CalibrationNode->childCount(); ++i)
            nodes.push_back(set->CalibrationNode->child(i));
    return nodes;
}

CCalibrationCurve* CCurveGeneratorPage::DestinationCurve() const
{
    // Looked up anew on each call and not kept, since the curve object may be replaced while the
    // list still shows its name. Null means that no curve is the destination or that there is no
    // calibration set.
    const int index = DestinationIndex();
    if (index < 0 || !CurrentParaSet || !CurrentParaSet->CalibrationSet)
        return nullptr;
    return CurrentParaSet->CalibrationSet->Curve(index);
}

void CCurveGeneratorPage::ResetSweepSeries()
{
    // The points of the series stay; it is the tag of -1 that takes a series out of the next curve
    // and the inactive state that hides it. RefreshProbeRows gives both back to the rows that have
    // a valid sweep.
    for (CChartSeries* series : SweepSeries) {
        series->SetActive(false);
        series->SetSeriesColor(GeneratorLightBlue);
        series->SetTag(-1);
    }
}

// The central path of the page: nearly all handlers end here, and the state of the controls is
// derived again from CurrentParaSet instead of being patched. The order is fixed, as later steps
// read what earlier ones leave behind: the probe set chosen, then the range marks, then the rows
// with their series tags and cells, then the points and the curve, and last the name and the add
// button. The sender tells which control started it, so the text being typed is left alone; null
// means none.
void CCurveGeneratorPage::refresh_NewCurveControls(QObject* sender)
{
    CParaSet* set = CurrentParaSet;
    if (!set)
        return;
    // The steps below change lists, boxes and the track bar. Without the guard each of those
    // changes would start this refresh again from within itself.
    GeneratorFilling filling(filling_);

    // 1. Destination mode: while a curve is the destination its method rules.
    const bool destination = DestinationIndex() >= 0;
    if (!destination) {
        SetControlEnabled(NewCurve_BeamDestination, !set->ProbeFile && !set->ProbeSet);
        SetControlEnabled(NewCurve_BeamAction, false);
    } else if (sender == NewCurve_FrequenceTrackBar || sender == NewCurve_FixFreqMethode
               || sender == NewCurve_Minimummethode || sender == NewCurve_MinimumFreqMethode
               || sender == NewCurve_AutomaticFreq) {
        // While a curve is the destination, these controls are set from that curve and may not be
        // chosen freely, so a change that comes from one of them leaves the page as it is.
        return;
    }

    // 2. Reset. The inputs of the new curve are not disabled on the way:
    // every key typed into one refreshes the page, and an input disabled
    // for a moment hands the focus on, so the next keys would go elsewhere.
    // They get their state once the probe set is known (step 5). The probe
    // buttons grey for a moment; the one whose press started the refresh
    // ("Probe hinzufügen" pressed by Space) hands its focus to no neighbour
    // meanwhile ("Sensor zurücksetzen" would take the next key) and has it
    // back once it is enabled again below.
    ProbeList->SetRowCount(1);
    for (int c = 0; c < 5; ++c)
        ProbeList->SetCell(c, 0, "");
    for (QWidget* control : std::initializer_list<QWidget*> {ProbeSet_CreateProbe, ProbeSet_ClearProbe,
                                                             ProbeSet_ProbeMeasurement, ProbeSet_SetReference,
                                                             NewCurve_AddToCalibSet})
        SetControlEnabled(control, false);
    NewCurve_FrequenceLabel->clear();
    MarkGeneratorField(NewCurve_Name, false);
    sweepModeValue_.clear();
    SetCaption(Label_Wobbelmodus, GetText(5996));

    // 3. Destination list: the curves of this set, then "[none]". The list
    // keeps no tree nodes (every rebuild of the calibration branch replaces
    // them); it is built again when it no longer names the set's curve nodes
    // in order (another device's list, or a curve added or taken away).
    const std::vector<QTreeWidgetItem*> curveNodes = DestinationNodes();
    bool rebuild = NewCurve_BeamDestination->currentIndex() < 0
                   || NewCurve_BeamDestination->count() != static_cast<int>(curveNodes.size()) + 1;
    for (int i = 0; !rebuild && i < static_cast<int>(curveNodes.size()); ++i)
        rebuild = ItemText(NewCurve_BeamDestination, i) != GetNodeText(curveNodes[static_cast<size_t>(i)]);
    if (rebuild) {
        NewCurve_BeamDestination->clear();
        for (QTreeWidgetItem* node : curveNodes)
            AddItem(NewCurve_BeamDestination, GetNodeText(node));
        AddItem(NewCurve_BeamDestination, GetText(GeneratorNoneItemText));
        // Filling an empty combo box selects its first item, which would make the first curve the
        // destination without anyone choosing it. With -1 the choice is open, which counts as no
        // destination.
        NewCurve_BeamDestination->setCurrentIndex(-1);
    }

    // 4. Curve names from the material list.
    RefreshCurveNameList();

    // 5. Probe file and probe set. The probe buttons share their row by
    // their captions, which follow the probe file and the probe set.
    const bool probeSetShown = RefreshProbeFile();
    LayoutProbeButtons();
    for (QWidget* input : std::initializer_list<QWidget*> {NewCurve_From, NewCurve_To, NewCurve_Divisor, NewCurve_Unit,
                                                           NewCurve_Name})
        SetControlEnabled(input, probeSetShown);
    // This happens for an open probe file without a single probe set: there is nothing to take a
    // range, rows or a curve from, and the inputs have just been disabled.
    if (!probeSetShown)
        return;

    // 6. Measuring range and divisor.
    if (!set->ProbeSet || set->ProbeSet->Layers.size() < static_cast<size_t>(SweepSeriesCount))
        RefreshRangeAndDivisor(sender);

    // 7. Probe rows.
    int usable = 0, fast = 0;
    // This has to run before the points are built: it gives the series their tags and colours and
    // the list its cells, and RefreshNewCurvePoints and BuildNewCurve work from those, not from
    // the probe set alone.
    RefreshProbeRows(usable, fast);
    // The row is laid out a second time because the clear button may have got another caption
    // meanwhile and with it another width.
    LayoutProbeButtons();

    // 8. to 12. Method controls and the points of the new curve.
    NewCalibCurveWobbelPoints->Clear();
    NewCalibCurvePoints->Clear();
    NewCalibCurve->Clear();
    // A cleared curve is no curve to add until it is built again, and has
    // no slope figures.
    NewCalibCurve->SetActive(false);
    ShowCurveFigures({}, {});
    if (!destination) {
        SetControlEnabled(NewCurve_BeamAction, false);
        SetControlEnabled(NewCurve_BeamDestination, usable >= 1 || !set->ProbeSet);
        // One usable probe is enough to choose a method, as it already gives a point. A choice of
        // the frequency takes two: with automatic checked the calculation makes it, otherwise the
        // track bar does.
        SetControlEnabled(NewCurve_FrequenceTrackBar, usable >= 2 && !NewCurve_AutomaticFreq->isChecked());
        for (QRadioButton* radio : {NewCurve_FixFreqMethode, NewCurve_Minimummethode, NewCurve_MinimumFreqMethode})
            SetControlEnabled(radio, usable > 0);
        SetControlEnabled(NewCurve_AutomaticFreq, usable > 1);
    } else if (usable > 0) {
        SetControlEnabled(NewCurve_FrequenceTrackBar, false);
        for (QRadioButton* radio : {NewCurve_FixFreqMethode, NewCurve_Minimummethode, NewCurve_MinimumFreqMethode})
            SetControlEnabled(radio, false);
        SetControlEnabled(NewCurve_AutomaticFreq, false);
        SetControlEnabled(NewCurve_Name, false);
        NewCurveChart->RightAxis().SetAutomatic(false);
        SetControlEnabled(NewCurve_BeamAction, true);
    }
    if (usable == 1) {
        NewCurveChart->RightAxis().SetAutomatic(false);
        // A single point gives an automatic axis no extent, so the axis runs from 0 to the larger
        // of the two limits, whichever of them that is: 200 and 3000 give 0 to 3000.
        NewCurveChart->RightAxis().SetMinMax(0, std::max(set->FiMValueLow, set->FiMValueHigh));
    } else if (usable > 1) {
        NewCurveChart->RightAxis().SetAutomatic(true);
    }
    RefreshNewCurvePoints(destination, usable, fast);
    NewCalibCurveWobbelPoints->SetActive(usable > 0);
    NewCalibCurvePoints->SetActive(usable > 0);
    NewCurveChartResize();

    // A measuring range whose end under the divisor passes the device's
    // full scale has no place on a curve, which ends there: its box turns
    // red, the page says why, and no curve, not even an empty one, is
    // offered.
    const bool rangeRefused = RangeBeyondFullScale();
    // Judged after the points are built, since building a curve switches its series on and writes
    // its own figures; both are taken back here.
    if (rangeRefused) {
        MarkGeneratorField(NewCurve_To, true);
        NewCalibCurve->SetActive(false);
        ShowCurveFigures({}, {}, NewCurveFault::RangeBeyondFullScale);
    }

    // 13. and 14. The curve name.
    RefreshCurveName();
    // RefreshCurveName goes by the name and the number of points and may just have enabled the
    // button, so the refusal has to come after it.
    if (rangeRefused)
        SetControlEnabled(NewCurve_AddToCalibSet, false);
}

bool CCurveGeneratorPage::RangeBeyondFullScale() const
{
    const CParaSet* set = CurrentParaSet;
    double to = 0;
    // A text that is no number is not reported here; it counts as "not beyond", and the marking of
    // such boxes is left to RefreshRangeAndDivisor.
    if (!set || !TryStrToFloatAnySep(GetText(NewCurve_To), to))
        return false;
    const CMessfeld* probes = set->ProbeSet;
    const int divisor = NewCurveDivisor(NewCurve_Divisor->currentIndex(), probes ? probes->ZUnit : 0, probes != nullptr);
    return RangeEndBeyondFullScale(to, divisor, NewCurveFullScale(set->FiMValueHigh));
}

void CCurveGeneratorPage::RefreshCurveNameList()
{
    std::vector<std::pair<std::string, int>> names;
    if (Optionen)
        for (int id = 1; id < 1000; ++id) {
            if (id == 12)
                continue;
            // The ids are tried in rising order, leaving out 12, and the first name containing '?'
            // ends the list: if that is id 40, the ids from 41 on are not looked at. Without
            // Optionen the list is empty.
            const std::string name = Optionen->GetMaterialName(id);
            if (name.find('?') != std::string::npos)
                break;
            // The id is stored with the name because it cannot be derived from the position: after
            // the gap at 12, id 13 stands at index 11.
            names.emplace_back(name, id);
        }
    // The same list stays as it is, with the name being typed, its cursor,
    // its completion and its undo steps.
    bool same = NewCurve_Name->count() == static_cast<int>(names.size());
    for (int i = 0; same && i < NewCurve_Name->count(); ++i) {
        int id = 0;
        same = ItemText(NewCurve_Name, i) == names[static_cast<size_t>(i)].first
               && ItemValue(NewCurve_Name, i, id) && id == names[static_cast<size_t>(i)].second;
    }
    if (same)
        return;
    // A typed name is no item, whatever item the list showed before.
    const QString typedName = NewCurve_Name->currentText();
    QLineEdit* line = NewCurve_Name->lineEdit();
    const int cursor = line ? line->cursorPosition() : 0;
    int nameIndex = NewCurve_Name->currentIndex();
    if (nameIndex >= 0 && NewCurve_Name->itemText(nameIndex) != typedName)
        nameIndex = -1;
    NewCurve_Name->clear();
    for (const auto& [name, id] : names)
        AddItem(NewCurve_Name, name, id);
    // The former item is chosen again by its index if the text was that item's. Otherwise the
    // typed text is put back as it was, without turning it into an item.
    if (nameIndex >= 0 && nameIndex < NewCurve_Name->count())
        NewCurve_Name->setCurrentIndex(nameIndex);
    else
        NewCurve_Name->setEditText(typedName);
    if (line)
        line->setCursorPosition(cursor);
}

bool CCurveGeneratorPage::RefreshProbeFile()
{
    CParaSet* set = CurrentParaSet;
    // There are three cases: an open file, whose sets fill the list; a probe set without a file,
    // which is the single item; and neither, where the list holds a text instead of a name. The
    // result is false for an open file without sets and true otherwise.
    if (set->ProbeFile) {
        // The choice is read before the list is filled again, which may change it. No choice
        // counts as the first set.
        const int index = std::max(0, ComboBox_ProbeMaterial->currentIndex());
        SetButtonText(Button_ProbeFile, 5972);
        FillProbeSetList();
        SetTag(ComboBox_ProbeMaterial, 0);
        const int sets = static_cast<int>(set->ProbeFile->Fields.size());
        int chosen = index;
        set->ProbeSetIndex = index;
        // The list has one item more than the file has sets. With three sets index 3 is that last
        // item, which names no set, so the page falls back to set 0.
        if (index >= sets) {
            if (sets == 0) {
                ComboBox_ProbeMaterial->setCurrentIndex(-1);
                return false;
            }
            chosen = 0;
            set->ProbeSetIndex = 0;
        }
        // A set in no file is the parameter set's until the file takes it.
        set->ChooseProbeSet(set->ProbeFile->Fields[static_cast<size_t>(chosen)]);
        ComboBox_ProbeMaterial->setCurrentIndex(chosen);
        ComboBox_ProbeMaterial->lineEdit()->setCursorPosition(ComboBox_ProbeMaterial->currentText().size());
    } else if (set->ProbeSet) {
        SetButtonText(Button_ProbeFile, 5972);
        ComboBox_ProbeMaterial->clear();
        AddItem(ComboBox_ProbeMaterial, set->ProbeSet->Name);
        ComboBox_ProbeMaterial->setCurrentIndex(0);
        SetTag(ComboBox_ProbeMaterial, 0);
    } else {
        SetButtonText(Button_ProbeFile, 5971);
        SetTag(ComboBox_ProbeMaterial, 5973);
        ComboBox_ProbeMaterial->clear();
        AddItem(ComboBox_ProbeMaterial, GetText(5973));
        ComboBox_ProbeMaterial->setCurrentIndex(0);
    }
    CMessfeld* probes = set->ProbeSet;
    if (probes && !probes->YRuler.empty()) {
        // The label compares against the number of sweeps the options ask for; without options the
        // set's own number of columns stands in.
        const int sweeps = Optionen ? Optionen->SweepsPerProbe : static_cast<int>(probes->XRuler.size());
        sweepModeValue_ = SweepModeLabel("", probes->YRuler, sweeps, probes->RoomTemperature);
        SetCaption(Label_Wobbelmodus, GetText(5996) + sweepModeValue_);
    }
    return true;
}

void CCurveGeneratorPage::RefreshRangeAndDivisor(QObject* sender)
{
    CParaSet* set = CurrentParaSet;
    const int active = set->GetActiveCurve();
    // The active curve is counted from 1 and the set's curves from 0, so active curve 3 is
    // Curve(2). Anything below 1 means that no curve is active, and then no replacement values
    // exist for the boxes below.
    const CCalibrationCurve* curve =
        active >= 1 && set->CalibrationSet ? set->CalibrationSet->Curve(active - 1) : nullptr;

    if (NewCurve_Divisor->currentIndex() < 0) {
        if (curve) {
            MarkGeneratorField(NewCurve_Divisor, false);
            // An open choice is filled from the active curve. With no active curve either, the
            // divisor is marked red and the range cannot be converted.
            NewCurve_Divisor->setCurrentIndex(DivisorIndexOf(curve->Divisor));
        } else {
            MarkGeneratorField(NewCurve_Divisor, true);
        }
    } else {
        MarkGeneratorField(NewCurve_Divisor, false);
        // The boxes are cut to the decimals the divisor allows, index 1 to one decimal, but not
        // while one of them is being typed into: rewriting the text then would take characters and
        // the cursor from under the user's hands.
        if (sender != NewCurve_From && sender != NewCurve_To) {
            GeneratorCutDecimals(NewCurve_From, NewCurve_Divisor->currentIndex());
            GeneratorCutDecimals(NewCurve_To, NewCurve_Divisor->currentIndex());
        }
    }
    const bool divisorValid = !IsMarkedInvalid(NewCurve_Divisor);
    // The index is the exponent: index 2 gives a factor of 100. With an invalid divisor the factor
    // is 1.
    const double factor = divisorValid ? GeneratorPowerOfTen(std::max(0, NewCurve_Divisor->currentIndex())) : 1;

    MarkGeneratorField(NewCurve_From, false);
    MarkGeneratorField(NewCurve_To, false);
    bool compare = true;
    auto convert = [&](QLineEdit* edit, double replacement, double& value) {
        if (TryStrToFloatAnySep(GetText(edit), value))
            return;
        if (divisorValid && curve) {
            // A text that is no number is replaced by the active curve's raw value under the
            // chosen divisor: a start of 500 with a factor of 100 puts 5 into the box. Without a
            // curve or a valid divisor the box turns red and value is not to be relied on.
            value = replacement / factor;
            edit->setText(AnsiToQString(FloatToStr(value)));
        } else {
            MarkGeneratorField(edit, true);
        }
        SetControlEnabled(ProbeSet_CreateProbe, false);
        for (QRadioButton* radio : {NewCurve_FixFreqMethode, NewCurve_Minimummethode, NewCurve_MinimumFreqMethode})
            SetControlEnabled(radio, false);
        // If a box was replaced or refused, the two texts are not compared as the user's own
        // range; the axis part below judges the values instead.
        compare = false;
    };
    double from = 0, to = 0;
    convert(NewCurve_From, curve ? curve->DacStart : 0, from);
    // The curve stores a start and a length, so the end is their sum: a start of 500 and a range
    // of 2000 end at 2500 before the divisor is applied.
    convert(NewCurve_To, curve ? curve->DacStart + curve->DacRange : 0, to);
    if (compare) {
        if (to > from) {
            SetControlEnabled(ProbeSet_CreateProbe, divisorValid);
        } else {
            MarkGeneratorField(NewCurve_From, true);
            MarkGeneratorField(NewCurve_To, true);
        }
    }
    CChartAxis& bottom = NewCurveChart->BottomAxis();
    bottom.SetAutomatic(false);
    if (IsMarkedInvalid(NewCurve_From) || IsMarkedInvalid(NewCurve_To)) {
        // Marked boxes give no range to show, so the axis takes 0 to 1 and not a span that is
        // empty or upside down.
        bottom.SetMinMax(0, 1);
    } else if (to > from) {
        bottom.SetMinMax(from, to);
        // This also covers a box filled from the active curve above, where the button was disabled
        // at first: the range is now valid and the button follows the divisor.
        SetControlEnabled(ProbeSet_CreateProbe, divisorValid);
    } else {
        // Reached when values taken from the curve do not rise; typed ones were both marked above
        // and never get here. The axis still needs an extent, hence the added 1.
        MarkGeneratorField(NewCurve_To, true);
        bottom.SetMinMax(from, from + 1);
    }
}

double CCurveGeneratorPage::EvaluateProbe(CLayer* probe, int row, int mode)
{
    // A result of -1 stands for "no valid evaluation", and rows without a series get it too.
    // RefreshProbeRows hides the sweep of such a row.
    if (!CurrentParaSet || row < 0 || row >= SweepSeriesCount)
        return -1;
    return measurement_->EvaluateProbe(*CurrentParaSet, probe, row, false, mode);
}

bool CCurveGeneratorPage::AskDuplicateReference(int earlierRow, int row)
{
    CMessfeld* probes = CurrentParaSet->ProbeSet;
    TControlBox* box = ControlBox;
    // Without a box to ask in, the answer is true, the same as for any result other than 2. The
    // question stops the refresh until it is answered, as BuildProbeRows calls it from within.
    if (!box)
        return true;
    box->SetTitle(GetText(5987));
    box->ShowText(GetText(5988) + "\r\n\r\nA) " + ProbeLabel(*probes, earlierRow) + "\r\nB) " + ProbeLabel(*probes, row));
    box->ShowTwoButtons("A", "B");
    // Either answer drops a reference: Escape chooses neither.
    box->SetNoSafeChoice();
    return box->WaitForResult() != 2;
}

void CCurveGeneratorPage::RefreshProbeRows(int& usable, int& fast)
{
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set->ProbeSet;
    // Both counts are zero before the first return, so a missing probe set or too short a
    // frequency list reads as "no usable probes" to the caller.
    usable = fast = 0;
    ResetSweepSeries();
    if (!probes) {
        NewCalibCurveWobbelMax->SetActive(false);
        NewCalibCurveWobbelMin->SetActive(false);
        return;
    }
    const std::vector<int>& f = probes->YRuler;
    // Two frequencies or fewer are no sweep to draw or evaluate.
    if (f.size() <= 2)
        return;
    NewCalibCurveWobbelMin->Clear();
    NewCalibCurveWobbelMax->Clear();
    NewCalibCurveWobbelMin->SetSeriesColor(palette().color(QPalette::Button));
    NewCurveChart->SetBackColor(palette().color(QPalette::Button));
    NewCalibCurveWobbelMax->SetSeriesColor(GeneratorSilver);

    CChartAxis& top = NewCurveChart->TopAxis();
    // The axis is touched only when the first or last frequency differs from what it shows. This
    // spares an ordinary refresh, started by each key typed, the processing of pending messages
    // below.
    if (top.Automatic() || top.Minimum() != f.front() || top.Maximum() != f.back()) {
        top.SetAutomatic(false);
        top.SetMinMax(f.front(), f.back());
        // The chart takes its new axis before the rows are built. The user's
        // clicks and keys wait meanwhile: one handled here (closing the
        // probe file, choosing another probe set) would free the probe set
        // this refresh goes on to read.
        const UserInputHold hold;
        ProcessPendingMessages();
    }
    // Called with null it only fits the track bar's limits to the number of frequencies and builds
    // no curve.
    NewCurve_FrequenceTrackBarChange(nullptr);

    const int mode = std::max(0, CB_ResultWobbelMode->currentIndex());
    const size_t count = probes->Layers.size();
    // There is one entry for each layer, also for fast probes and for rows beyond the last series,
    // because the result is read back by the same index and becomes the list row of that number.
    std::vector<ProbeRowInput> inputs(count);
    for (size_t w = 0; w < count; ++w) {
        CLayer* layer = probes->Layers[w];
        ProbeRowInput& input = inputs[w];
        input.label = layer->QuantityName;
        for (const CMeasuringCondition* condition : layer->Conditions)
            input.conditions.push_back(condition->Value);
        // A fast probe has no sweep; its label and condition values, collected above, are all that
        // goes into its row.
        if (IsFastProbe(*layer))
            continue;
        const int row = static_cast<int>(w);
        input.evaluation = EvaluateProbe(layer, row, mode);
        if (row >= SweepSeriesCount)
            continue;
        CChartSeries* series = SweepSeries[w];
        if (input.evaluation == -1) {
            series->SetActive(false);
            continue;
        }
        if (row == probes->CurrentLayerIndex) {
            series->SetSeriesColor(GeneratorNavy);
            std::vector<double> minimum, maximum;
            // The smallest and the largest reading at each frequency over the sweeps of the
            // selected probe. With sweeps of 10, 12 and 11 at one frequency the band reaches from
            // 10 to 12 there.
            SweepEnvelope(ProbeSweeps(*probes, row), minimum, maximum);
            for (size_t j = 0; j < f.size() && j < minimum.size(); ++j) {
                NewCalibCurveWobbelMin->AddXY(f[j], minimum[j]);
                NewCalibCurveWobbelMax->AddXY(f[j], maximum[j]);
            }
            NewCalibCurveWobbelMin->SetActive(true);
            NewCalibCurveWobbelMax->SetActive(true);
        }
        series->SetActive(true);
        // From here on the series takes part in the next curve. Rows without a valid evaluation
        // were passed over before and keep the -1 of ResetSweepSeries.
        series->SetTag(row);
    }
    // A copy, so that BuildProbeRows can change the entries while the set's own stay for the
    // comparison that tells whether anything has to be stored.
    std::vector<int> entries = probes->ZRuler;
    const ProbeRows rows = BuildProbeRows(inputs, entries, std::max(0, NewCurve_Divisor->currentIndex()),
                                          [this](int earlier, int row) { return AskDuplicateReference(earlier, row); });
    // Probes without valid sweeps and the losers of a duplicate question
    // are kept as not used: a change the probe file has yet to store.
    if (entries != probes->ZRuler) {
        probes->ZRuler = entries;
        probes->Modified = true;
    }
    ProbeList->SetRowCount(std::max<int>(1, static_cast<int>(count)));
    for (size_t w = 0; w < count; ++w)
        for (int c = 0; c < 5; ++c)
            ProbeList->SetCell(c, static_cast<int>(w), rows.rows[w].cells[c]);
    usable = rows.usable;
    fast = rows.fast;

    // A set with one probe or none offers a different action under the same button, and that needs
    // more than one set in the open file. From two probes on the button has its usual text and is
    // enabled.
    const bool severalSets = set->ProbeFile && set->ProbeFile->Fields.size() > 1;
    if (count < 2) {
        SetButtonText(ProbeSet_ClearProbe, 5984);
        SetControlEnabled(ProbeSet_ClearProbe, severalSets);
    } else {
        SetButtonText(ProbeSet_ClearProbe, 5907);
        SetControlEnabled(ProbeSet_ClearProbe, true);
    }
    // A parameter set read from a file has no device to measure with; references can be given in
    // either case.
    SetControlEnabled(ProbeSet_ProbeMeasurement, !set->FromFile);
    SetControlEnabled(ProbeSet_SetReference, true);
    const int current = probes->CurrentLayerIndex;
    if (current >= 0 && static_cast<size_t>(current) < count)
        ProbeList->SetSelection({0, current, 4, current});
}

void CCurveGeneratorPage::RefreshNewCurvePoints(bool destination, int usable, int fast)
{
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set->ProbeSet;
    // Swept probes that are too few for a curve are said to be.
    if (probes && !probes->Layers.empty() && !destination && fast == 0 && usable < 2)
        ShowCurveFigures({}, {}, NewCurveFault::TooFewProbes);
    if (!probes || usable == 0)
        return;
    // A row's usability is read from its cells, as BuildProbeRows has already decided it: column 3
    // must hold something, and neither column 1 nor 2 may show the missing value.
    auto usableRow = [this](size_t w) {
        return !ProbeList->Cell(3, static_cast<int>(w)).empty() && ProbeList->Cell(1, static_cast<int>(w)) != GeneratorNoValue
               && ProbeList->Cell(2, static_cast<int>(w)) != GeneratorNoValue;
    };
    const bool resonanceFrequency = NewCurve_MinimumFreqMethode->isChecked();
    // Three cases follow: fast probes alone for a destination, one swept probe, and several swept
    // probes. A mixture of fast and swept ones fits none of them and leaves the chart without
    // points.
    if (destination && usable == fast) {
        for (size_t w = 0; w < probes->Layers.size(); ++w) {
            const CLayer* layer = probes->Layers[w];
            if (!usableRow(w) || layer->Conditions.size() < 4)
                continue;
            // The magnitude is taken because the entry also carries whether it is used; it counts
            // in thousandths, so 12500 gives an x of 12.5.
            const double x = ReferenceMagnitude(probes->ZRuler[w]) * 0.001;
            NewCalibCurvePoints->AddXY(x, layer->Conditions[resonanceFrequency ? 2 : 1]->Value, {}, GeneratorYellow);
        }
    } else if (usable == 1 && fast == 0) {
        for (size_t w = 0; w < probes->Layers.size() && w < SweepSeries.size(); ++w) {
            if (!usableRow(w))
                continue;
            CChartSeries* series = SweepSeries[w];
            if (series->Count() == 0)
                continue;
            int a = 0;
            if (NewCurve_FixFreqMethode->isChecked()) {
                // The track bar counts frequencies from 0, so its position is used directly as the
                // index of a point in the sweep.
                a = NewCurve_FrequenceTrackBar->Position();
            } else {
                std::vector<double> xs, ys;
                for (int i = 0; i < series->Count(); ++i) {
                    xs.push_back(series->XValue(i));
                    ys.push_back(series->YValue(i));
                }
                a = FindSeriesExtremum(xs, ys, SeriesMinimumLevel).index;
            }
            // The position may lie outside this sweep, and a search may find nothing; either way
            // the probe gives no point.
            if (a < 0 || a >= series->Count())
                continue;
            const double x = ReferenceMagnitude(probes->ZRuler[w]) * 0.001;
            NewCalibCurveWobbelPoints->AddXY(series->XValue(a), series->YValue(a), {}, series->SeriesColor());
            // The method decides what the curve is made of: the frequency at which the minimum
            // lies, or the reading at the chosen place. The x value is the reference either way.
            NewCalibCurvePoints->AddXY(x, resonanceFrequency ? series->XValue(a) : series->YValue(a), {},
                                       GeneratorYellow);
        }
    } else if (usable > 1 && fast == 0) {
        // BuildNewCurve takes either an index from the track bar or one of the named codes, which
        // tell it to find the frequency itself or to use the minimum of each sweep.
        if (NewCurve_FixFreqMethode->isChecked())
            BuildNewCurve(NewCurve_AutomaticFreq->isChecked() ? NewCurveAutomaticFrequency
                                                               : NewCurve_FrequenceTrackBar->Position());
        else if (NewCurve_Minimummethode->isChecked() || NewCurve_MinimumFreqMethode->isChecked())
            BuildNewCurve(NewCurveSweepMinimum);
    }
}

void CCurveGeneratorPage::RefreshCurveName()
{
    CParaSet* set = CurrentParaSet;
    std::vector<std::string> names;
    if (set->CalibrationSet)
        for (int i = 0; i < set->CalibrationSet->Curves.Count(); ++i)
            names.push_back(set->CalibrationSet->Curves[i]);
    // The name is checked against those the calibration set already has, read afresh on each call
    // since curves come and go.
    if (IsValidCurveName(GetText(NewCurve_Name), names)) {
        MarkGeneratorField(NewCurve_Name, false);
        // No points at all is allowed and stands for an empty curve; one or two points are neither
        // that nor a curve, so the button is off for them.
        SetControlEnabled(NewCurve_AddToCalibSet, NewCalibCurve->Count() != 1 && NewCalibCurve->Count() != 2);
        // An active series is the sign that a curve has been built, which is why the refresh
        // switches it off before it builds anew.
        SetButtonText(NewCurve_AddToCalibSet, NewCalibCurve->Active() ? 5938 : 5940);
    } else {
        MarkGeneratorField(NewCurve_Name, true);
        SetControlEnabled(NewCurve_AddToCalibSet, false);
    }
}

void CCurveGeneratorPage::ShowCurveFigures(const std::string& quality, const std::string& rise, NewCurveFault fault)
{
    // The leading space is stored with the value, so the caption is text plus value here and in
    // LanguageChanged, and an empty value leaves no blank at the end. A call with two empty texts
    // and no fault clears figures and cause together.
    qualityValue_ = quality.empty() ? std::string() : " " + quality;
    riseValue_ = rise.empty() ? std::string() : " " + rise;
    SetCaption(NewCurve_Quality, GetText(5941) + qualityValue_);
    SetCaption(NewCurve_RiseOverall, GetText(5942) + riseValue_);
    fault_ = fault;
    // Under the fixed method the red points are those of one frequency.
    faultFrequency_ = 0;
    // The frequency is read back from its label, so BuildNewCurve must write the label before it
    // reports the fault. An empty label gives 0. For a range beyond the full scale the same member
    // carries the full scale instead.
    if (fault == NewCurveFault::NotMonotonic && NewCurve_FixFreqMethode->isChecked())
        faultFrequency_ = StrToIntDef(GetText(NewCurve_FrequenceLabel), 0);
    else if (fault == NewCurveFault::RangeBeyondFullScale && CurrentParaSet)
        faultFrequency_ = NewCurveFullScale(CurrentParaSet->FiMValueHigh);
    SetCaption(NewCurve_NoCurveCause, NewCurveFaultText(fault_, MethodCaption(), faultFrequency_,
                                                        NewCurve_MinimumFreqMethode->isChecked()));
}

std::string CCurveGeneratorPage::MethodCaption() const
{
    // Fixed frequency is what remains when neither minimum method is checked, and it alone can
    // have the automatic choice added, as "method, automatic".
    if (NewCurve_MinimumFreqMethode->isChecked())
        return GetText(GetTag(NewCurve_MinimumFreqMethode));
    if (NewCurve_Minimummethode->isChecked())
        return GetText(GetTag(NewCurve_Minimummethode));
    std::string caption = GetText(GetTag(NewCurve_FixFreqMethode));
    if (NewCurve_AutomaticFreq->isChecked())
        caption += ", " + GetText(GeneratorAutomaticText);
    return caption;
}

// Collects the sweeps as they are drawn, passes them with the range to the calculation and shows
// what comes back. x is an index into the frequencies or, if negative, a code for how to find the
// place. True means that a curve line is now shown; with false there may still be points on the
// chart, with the cause beside them.
bool CCurveGeneratorPage::BuildNewCurve(double x)
{
    // The figures belong to the curve built now: none is, until it is.
    ShowCurveFigures({}, {});
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set ? set->ProbeSet : nullptr;
    if (!probes)
        return false;
    NewCurveInput input;
    input.frequencies = probes->YRuler;
    for (CChartSeries* series : SweepSeries) {
        // The tag gives the row, which links the drawn sweep to its reference entry. A row without
        // an entry is left out, as its sweep would have no x value.
        const int row = series->Tag();
        if (row < 0 || static_cast<size_t>(row) >= probes->ZRuler.size())
            continue;
        NewCurveSweep sweep;
        sweep.row = row;
        sweep.referenceEntry = probes->ZRuler[static_cast<size_t>(row)];
        for (int i = 0; i < series->Count(); ++i)
            sweep.fi.push_back(series->YValue(i));
        input.sweeps.push_back(std::move(sweep));
    }
    input.resonanceFrequency = NewCurve_MinimumFreqMethode->isChecked();
    input.fiLow = set->FiMValueLow;
    input.fiHigh = set->FiMValueHigh;
    const bool numbers = TryStrToFloatAnySep(GetText(NewCurve_From), input.from)
                         && TryStrToFloatAnySep(GetText(NewCurve_To), input.to);
    if (!numbers) {
        // Points of an earlier range would contradict the message, so they go before it is shown.
        NewCalibCurveWobbelPoints->Clear();
        NewCalibCurvePoints->Clear();
        ShowCurveFigures({}, {}, NewCurveFault::RangeNotNumbers);
        return false;
    }
    // The free function of the same name does the calculation and touches no control; the :: is
    // needed because this method hides it.
    const NewCurveResult result = ::BuildNewCurve(input, x);
    if (!result.pointsSet) {
        if (x >= -9 && x < 0)
            NewCurveChart->BottomAxis().SetMinMax(0, 1);
        ShowCurveFigures({}, {}, result.fault);
        return false;
    }
    NewCalibCurveWobbelPoints->Clear();
    NewCalibCurvePoints->Clear();
    NewCurveChart->BottomAxis().SetAutomatic(false);
    NewCurveChart->BottomAxis().SetMinMax(result.axisMinimum, result.axisMaximum);
    if (result.frequencyIndex >= 0) {
        // An x in this span asked for a search, so the bar is moved to the frequency that was
        // found. An x from the bar itself leaves the bar where the user holds it.
        if (x >= -9 && x < 0) {
            // Moving the bar calls its change handler, which could start another build in the
            // middle of this one.
            GeneratorFilling filling(filling_);
            NewCurve_FrequenceTrackBar->SetPosition(result.frequencyIndex);
        }
        if (static_cast<size_t>(result.frequencyIndex) < probes->YRuler.size())
            SetCaption(NewCurve_FrequenceLabel, IntToStr(probes->YRuler[static_cast<size_t>(result.frequencyIndex)]));
    }
    for (size_t i = 0; i < result.sweepPoints.size(); ++i) {
        const int row = i < result.sweepRows.size() ? result.sweepRows[i] : -1;
        // A point takes the colour of its sweep, so the selected probe's point is navy like its
        // line. If the result names no valid row, the usual light blue is used.
        const QColor colour = row >= 0 && row < SweepSeriesCount ? SweepSeries[static_cast<size_t>(row)]->SeriesColor()
                                                                 : GeneratorLightBlue;
        NewCalibCurveWobbelPoints->AddXY(result.sweepPoints[i].x, result.sweepPoints[i].y, {}, colour);
    }
    const QColor pointColour = result.red ? QColor(Qt::red) : GeneratorYellow;
    NewCalibCurvePoints->SetPointerColor(pointColour);
    for (const NewCurvePoint& p : result.probePoints)
        NewCalibCurvePoints->AddXY(p.x, p.y, {}, pointColour);
    NewCalibCurveWobbelPoints->SetActive(true);
    NewCalibCurvePoints->SetActive(true);
    NewCalibCurve->Clear();
    // Called after the frequency label is written, since the cause of a curve that is not
    // monotonic quotes that label.
    ShowCurveFigures(result.quality, result.riseOverall, result.fault);
    // Points without a curve stay visible on purpose: together with the cause they show which
    // probes stand in the way.
    if (!result.built) {
        NewCalibCurve->SetActive(false);
        return false;
    }
    for (const NewCurvePoint& p : result.curve)
        NewCalibCurve->AddXY(p.x, p.y);
    NewCalibCurve->SetActive(true);
    return true;
}

void CCurveGeneratorPage::ProbeListMouseUp(int x, int y)
{
    int col = -1, row = -1;
    // A release outside the cells is passed on as row -1, for which the click does nothing to the
    // probes.
    if (!ProbeList->MouseToCell(x, y, col, row))
        row = -1;
    ProbeListCellClick(col, row);
}

void CCurveGeneratorPage::ProbeListCellClick(int col, int row)
{
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set ? set->ProbeSet : nullptr;
    if (!probes || probes->Layers.empty())
        return;
    // The click first makes the row the current probe and then acts by column: 0 edits the label,
    // 1 measures, 2 sets the reference, and 3 switches the use of the reference on or off.
    if (row >= 0 && static_cast<size_t>(row) < probes->Layers.size()) {
        probes->CurrentLayerIndex = -1;
        probes->CurrentLayer = nullptr;
        probes->SelectLayer(row);
        // The lines are coloured here directly, because not each column leads to a refresh that
        // would do it.
        for (size_t n = 0; n < SweepSeries.size(); ++n)
            if (SweepSeries[n]->Active())
                SweepSeries[n]->SetSeriesColor(static_cast<int>(n) == row ? GeneratorNavy : GeneratorLightBlue);
        // The list is scrolled so that the row is the third one visible: with the top at 0, a
        // click on row 5 makes row 3 the top.
        if (ProbeList->TopRow() + 2 < row)
            ProbeList->SetTopRow(std::max(0, row - 2));
        // The actions below can take a while and let messages run. The disabled list takes no
        // second click in that time; it is enabled again at the end whichever column was hit.
        SetControlEnabled(ProbeList, false);
        EditProbe(-1);
        switch (col) {
        case 0:
            // The refresh rewrites the cells, so it has to be over before the label is opened for
            // editing.
            refresh_NewCurveControls(nullptr);
            EditProbe(row);
            break;
        case 1: ProbeSet_ProbeMeasurementClick(); break;
        case 2: ProbeSet_SetReferenceClick(); break;
        case 3:
            // A probe without a reference has nothing to switch, and its click on this column
            // changes nothing.
            if (static_cast<size_t>(row) < probes->ZRuler.size()
                && HasReference(probes->ZRuler[static_cast<size_t>(row)])) {
                probes->ZRuler[static_cast<size_t>(row)] = ToggleReferenceUse(probes->ZRuler[static_cast<size_t>(row)]);
                probes->Modified = true;
                refresh_NewCurveControls(nullptr);
            }
            break;
        default: break;
        }
    }
    SetControlEnabled(ProbeList, true);
}

// Choosing a curve turns the page from making a curve to checking one: range, unit, divisor and
// method are taken from that curve and locked, and the refresh then shows the probes against it.
// Going back to no destination releases the track bar, drops the fast measurement and refreshes
// for a new curve.
void CCurveGeneratorPage::NewCurve_BeamDestinationChange(QObject* sender)
{
    CParaSet* set = CurrentParaSet;
    SetControlEnabled(NewCurve_BeamAction, false);
    CCalibrationCurve* curve = DestinationCurve();
    if (!set || !curve) {
        SetControlEnabled(NewCurve_FrequenceTrackBar, true);
        SetControlEnabled(CB_NoWobbel, false);
        CB_NoWobbel->setChecked(false);
        refresh_NewCurveControls(sender);
        return;
    }
    GeneratorFilling filling(filling_);
    const int index = DestinationIndex();
    SetControlEnabled(NewCurve_BeamDestination, false);
    SetControlEnabled(NewCurve_FrequenceTrackBar, false);
    for (QRadioButton* radio : {NewCurve_FixFreqMethode, NewCurve_Minimummethode, NewCurve_MinimumFreqMethode})
        SetControlEnabled(radio, false);
    NewCurve_Unit->setText(AnsiToQString(curve->Unit));
    NewCurve_Divisor->setCurrentIndex(DivisorIndexOf(curve->Divisor));
    // The range comes from the curve's own secondary values under its divisor and not from what
    // was typed before.
    const DestinationRange range = DestinationRangeOf(curve->SecondaryValues, curve->Divisor);
    NewCurve_To->setText(AnsiToQString(FloatToStr(range.to)));
    NewCurve_From->setText(AnsiToQString(FloatToStr(range.from)));

    // The curve the set's own device measures with; another device the port
    // reaches by now is not asked.
    uint16_t measured = 0xFFFF;
    if (!set->FromFile && set->Port && set->OwnDeviceAnswers()) {
        int error = 0;
        if (!set->ReadRepeated(error, [&](int& e) { return set->Port->ReadSetting(e, 12, measured); }))
            measured = 0xFFFF;
    }
    // The device counts curves from 1 and the list from 0, so index 2 matches 3. The upper byte of
    // the filter word has to be set: 0x0500 counts, 0x0003 does not.
    if (measured == index + 1 && (curve->Filter >> 8 & 0xFF) != 0) {
        CB_UseFilterIfNoWobbel->show();
        CB_UseFilterIfNoWobbel->setChecked(CB_NoWobbel->isChecked());
        SetControlEnabled(CB_UseFilterIfNoWobbel, CB_NoWobbel->isChecked());
    } else {
        CB_UseFilterIfNoWobbel->hide();
        CB_UseFilterIfNoWobbel->setChecked(false);
    }
    SetControlEnabled(CB_NoWobbel, true);
    CB_NoWobbel->setChecked(false);

    switch (DestinationMethodOf(curve->MeasuringMode)) {
    case DestinationMethod::FixedFrequency:
        // The automatic choice goes off first, since the frequency is given by the curve; the bar
        // then moves to the nearest frequency the probe set was measured at.
        NewCurve_AutomaticFreq->setChecked(false);
        NewCurve_FixFreqMethode->setChecked(true);
        if (set->ProbeSet) {
            const std::vector<int>& f = set->ProbeSet->YRuler;
            NewCurve_FrequenceTrackBar->SetMax(std::max<int>(1, static_cast<int>(f.size())));
            NewCurve_FrequenceTrackBar->SetPosition(NearestFrequencyIndex(f, curve->Frequency));
        }
        break;
    case DestinationMethod::Minimum: NewCurve_Minimummethode->setChecked(true); break;
    case DestinationMethod::MinimumFrequency: NewCurve_MinimumFreqMethode->setChecked(true); break;
    case DestinationMethod::None:
        // A curve whose measuring mode fits no method here cannot be the destination, so the
        // choice moves to the last item. The guard keeps that change from calling this handler
        // again.
        NewCurve_BeamDestination->setCurrentIndex(NewCurve_BeamDestination->count() - 1);
        SetControlEnabled(CB_NoWobbel, false);
        CB_NoWobbel->setChecked(false);
        return;
    }
    // The refresh runs at the depth it has when called from elsewhere and sets its own guard. The
    // count is raised again afterwards because the guard above still takes one off at the end;
    // otherwise it would end at -1, and any value but 0 silences the handlers.
    --filling_;
    refresh_NewCurveControls(sender);
    ++filling_;
}

void CCurveGeneratorPage::NewCurve_BeamActionClick()
{
    const int index = DestinationIndex();
    CCalibrationCurve* curve = DestinationCurve();
    if (index < 0 || !curve)
        return;
    const std::vector<QTreeWidgetItem*> nodes = DestinationNodes();
    // The node is found by the same index as the curve. It may be missing while the tree is being
    // rebuilt, and then nothing is shown.
    QTreeWidgetItem* node = index < static_cast<int>(nodes.size()) ? nodes[static_cast<size_t>(index)] : nullptr;
    if (!node || !OnShowCurveNode)
        return;
    // Showing the curve node lets pending messages run, which may delete or
    // replace the curve: its divisor is taken before.
    const int divisor = curve->Divisor;
    CChartSeries* points = OnShowCurveNode(node);
    if (!points)
        return;
    // The points of an earlier press are replaced, not added to.
    points->Clear();
    // The points here stand under the divisor, the shown curve in raw values, so x is multiplied
    // back: 12.5 with a divisor of 100 becomes 1250. The y values need no change.
    for (int i = 0; i < NewCalibCurvePoints->Count(); ++i)
        points->AddXY(NewCalibCurvePoints->XValue(i) * divisor, NewCalibCurvePoints->YValue(i), {},
                      GeneratorMagenta);
    points->SetActive(true);
}

void CCurveGeneratorPage::CB_NoWobbelClick()
{
    // The filter applies to fast measurements, so its box can be used only while that one is
    // checked.
    SetControlEnabled(CB_UseFilterIfNoWobbel, CB_NoWobbel->isChecked());
}

void CCurveGeneratorPage::NewCurve_FrequenceTrackBarChange(QObject* sender)
{
    CMessfeld* probes = CurrentParaSet ? CurrentParaSet->ProbeSet : nullptr;
    // Null is the call from the refresh: it sets the limits and stops. With 200 frequencies the
    // bar runs from 0 to 199, so a position is a valid index; without a probe set it runs from 0
    // to 1.
    if (!sender) {
        // New limits can push the position, which would be taken for a move by the user.
        GeneratorFilling filling(filling_);
        NewCurve_FrequenceTrackBar->SetMin(0);
        NewCurve_FrequenceTrackBar->SetMax(probes ? std::max(0, static_cast<int>(probes->YRuler.size()) - 1) : 1);
        return;
    }
    // The bar counts for the fixed method with the frequency chosen by hand. The radio button is
    // also disabled when there are no usable probes or a curve is the destination, and then a move
    // must not build a curve.
    if (!NewCurve_AutomaticFreq->isChecked() && NewCurve_FixFreqMethode->isChecked()
        && NewCurve_FixFreqMethode->isEnabled()) {
        BuildNewCurve(NewCurve_FrequenceTrackBar->Position());
        // The add button says what it does: take the curve while one is
        // shown, else create an empty one.
        RefreshCurveName();
    }
}

void CCurveGeneratorPage::NewCurveChartResize()
{
    // The bar reaches 10 pixels beyond the plot on both sides, so that its positions stand roughly
    // below the frequencies: a chart at 4 with a plot from 60 and 500 wide gives a bar at 54, 520
    // wide.
    const QRect plot = NewCurveChart->ChartRect();
    NewCurve_FrequenceTrackBar->setGeometry(NewCurveChart->x() + plot.left() - 10, NewCurve_FrequenceTrackBar->y(),
                                            plot.width() + 20, NewCurve_FrequenceTrackBar->height());
}
