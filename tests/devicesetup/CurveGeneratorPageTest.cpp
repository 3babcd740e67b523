// The curve-generator page offscreen on a parameter set with a probe set of
// made-up sweeps: the refresh, the probe list's clicks, the prompts of the
// probe operations answered by a script, probe files in a temporary project
// folder and the new curve added to the calibration set.
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/NewCurve.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeFile.h"
#include "devicesetup/ProbeSet.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"
#include "tests/devicesetup/CatalogueSettingsTest.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocaleGuard.h"
#include "tests/devicesetup/ProbeSensorSupport.h"
#include "tests/support/RedPixels.h"
#include "tests/support/UnwritableFolder.h"
#include "tests/support/UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An answer of the prompt box: it waits for a question of its title.
struct GeneratorAnswer {
    int titleId;
    std::function<void(TControlBox&)> act;
};

// Presses the visible button at position button (from 1, left to right).
void GeneratorPressVisible(TControlBox& box, int button)
{
    QPushButton* visible[3];
    int n = 0;
    for (QPushButton* b : {box.Button_Left, box.Button_Middle, box.Button_Right})
        if (!b->isHidden())
            visible[n++] = b;
    ASSERT_LE(button, n);
    visible[button - 1]->click();
}

GeneratorAnswer GeneratorType(int titleId, const std::string& text, int button = 1)
{
    return {titleId, [text, button](TControlBox& box) {
                box.StringInput->setText(AnsiToQString(text));
                GeneratorPressVisible(box, button);
            }};
}

GeneratorAnswer GeneratorPress(int titleId, int button)
{
    return {titleId, [button](TControlBox& box) { GeneratorPressVisible(box, button); }};
}

GeneratorAnswer GeneratorChoose(int titleId, int item)
{
    return {titleId, [item](TControlBox& box) {
                box.AuswahlInput->setCurrentIndex(item);
                GeneratorPressVisible(box, 1);
            }};
}

GeneratorAnswer GeneratorTick(int titleId, int checkBox)
{
    return {titleId, [checkBox](TControlBox& box) {
                box.CheckBoxes[checkBox]->click();
                GeneratorPressVisible(box, 1);
            }};
}

// Types text with the keys into the one-line input, as a keyboard layout or
// an input method gives any character, and presses the visible button;
// what the input offered goes to shown.
GeneratorAnswer GeneratorTypeKeys(int titleId, const QString& text, QStringList& shown, int button = 1)
{
    return {titleId, [text, button, &shown](TControlBox& box) {
                shown.append(box.StringInput->text());
                box.StringInput->setFocus();
                UserKey(box.StringInput, Qt::Key_A, Qt::ControlModifier);
                UserTypeText(box.StringInput, text);
                GeneratorPressVisible(box, button);
            }};
}

// Sweeps of a probe: three sweeps over the grid, a dip that moves with the
// probe, spread apart by sweep.
std::vector<std::vector<double>> GeneratorSweeps(size_t frequencies, int probe)
{
    std::vector<std::vector<double>> fi(3, std::vector<double>(frequencies));
    for (size_t s = 0; s < 3; ++s)
        for (size_t j = 0; j < frequencies; ++j) {
            const double dip = static_cast<double>(j) - 3.0 - probe;
            fi[s][j] = 1000 + 100 * probe + 20 * dip * dip + static_cast<double>(s);
        }
    return fi;
}

class CurveGeneratorPageTest : public CatalogueSettingsTest {
protected:
    void SetUp() override
    {
        CatalogueSettingsTest::SetUp();
        Optionen->UserLevel = 3;
        box_ = std::make_unique<TControlBox>();
        ControlBox = box_.get();
        panel_ = std::make_unique<QWidget>();
        page_ = std::make_unique<CCurveGeneratorPage>(nullptr, panel_.get());
        // Shown with the controls the page put on it, as the window shows it.
        panel_->show();
        page_->resize(900, 620);
        page_->show();
        paraSet_ = std::make_unique<CParaSet>(ParaSetSource::Device, "PQT720 1.3.50 2.1 1.3.50", 1, nullptr, nullptr);
        paraSet_->Words.assign(40, 0);
        paraSet_->SerialNumber = 4711;
        paraSet_->CalibrationSet = std::make_unique<CCalibrationSet>();
        auto* kies = new CCalibrationCurve(1);
        kies->Name = "Kies";
        paraSet_->CalibrationSet->AddCurve(kies);
        page_->CurrentParaSet = paraSet_.get();
        answerer_.setInterval(2);
        QObject::connect(&answerer_, &QTimer::timeout, [this] { Answer(); });
        answerer_.start();
    }
    void TearDown() override
    {
        EXPECT_TRUE(answers_.empty()) << "unasked: " << answers_.front().titleId;
        EXPECT_TRUE(unexpected_.empty()) << unexpected_.front();
        answerer_.stop();
        page_.reset();
        panel_.reset();
        paraSet_.reset();
        calibrationNode_.reset();
        ControlBox = nullptr;
        box_.reset();
        CatalogueSettingsTest::TearDown();
    }
    void Answer()
    {
        if (!box_->isVisible()) {
            ticks_ = 0;
            return;
        }
        const std::string title = QStringToAnsi(box_->windowTitle());
        if (answers_.empty() || title != GetText(answers_.front().titleId)) {
            if (++ticks_ > 500) {
                unexpected_.push_back(title);
                ticks_ = 0;
                for (QPushButton* button : {box_->Button_Right, box_->Button_Middle, box_->Button_Left})
                    if (!button->isHidden()) {
                        button->click();
                        break;
                    }
            }
            return;
        }
        ticks_ = 0;
        messages_.push_back(QStringToAnsi(box_->Message->toPlainText()));
        inputs_.push_back(QStringToAnsi(box_->StringInput->text()));
        const GeneratorAnswer answer = answers_.front();
        answers_.pop_front();
        answer.act(*box_);
    }

    // A probe set of count probes over 2200..2300 with three sweeps each,
    // references 10, 20, 30 ... as the parameter set's current set.
    CMessfeld& MakeProbeSet(int count, int withSweeps = -1, int sweepsPerProbe = 3)
    {
        ProbeSetHeader header;
        header.name = "Beton";
        header.serialNumber = 4711;
        header.heaterSetPoint = 45.0;
        header.sweepsPerProbe = sweepsPerProbe;
        header.frequencies = SweepGrid(2200, 2300);
        header.valueKind = 2;
        CMessfeld* set = paraSet_->AdoptProbeSet(CreateProbeSet(header));
        for (int i = 0; i < count; ++i) {
            AddProbe(*set, 1, nullptr, "Probe");
            if (withSweeps < 0 || i < withSweeps)
                StoreProbeSweeps(*set, i, GeneratorSweeps(set->YRuler.size(), i));
            set->ZRuler[static_cast<size_t>(i)] = (10 + 10 * i) * 1000;
        }
        return *set;
    }
    // Two probes kept by the user in a new probe file "Beton_prb.qel" of the
    // project folder: the name must end in "_prb.qel"; "create" takes it.
    CMessfeld& SaveTwoProbesInANewFile()
    {
        CMessfeld& made = MakeProbeSet(2);
        Range("0", "40");
        Refresh();
        Dialogs.AnswerButton(MsgAnswer::Yes);
        answers_ = {GeneratorType(5997, "Beton.qel"), GeneratorType(5981, "Beton_prb.qel", 1)};
        page_->Button_ProbeFile->click();
        return made;
    }
    void Range(const std::string& from, const std::string& to, int divisor = 0)
    {
        page_->NewCurve_Divisor->setCurrentIndex(divisor);
        page_->NewCurve_From->setText(AnsiToQString(from));
        page_->NewCurve_To->setText(AnsiToQString(to));
    }
    void Refresh(QObject* sender = nullptr) { page_->refresh_NewCurveControls(sender); }
    std::string Cell(int col, int row) const { return page_->ProbeList->Cell(col, row); }
    // A calibration branch with one node per curve, as the tree has it.
    void AddCalibrationNode()
    {
        calibrationNode_ = std::make_unique<QTreeWidgetItem>();
        paraSet_->CalibrationNode = calibrationNode_.get();
        paraSet_->SetParaNodeCount = 0;
        new QTreeWidgetItem(calibrationNode_.get(), QStringList("1:1"));
        for (int i = 0; i < paraSet_->CalibrationSet->Curves.Count(); ++i)
            new QTreeWidgetItem(calibrationNode_.get(), QStringList(AnsiToQString(paraSet_->CalibrationSet->Curves[i])));
    }
    std::string ProjectFile(const std::string& name) const { return ProbeFilePath(ProjectDir, name); }
    void DiscardProbes()
    {
        paraSet_->ChooseProbeSet(nullptr);
    }

    std::unique_ptr<TControlBox> box_;
    std::unique_ptr<QWidget> panel_;
    std::unique_ptr<CCurveGeneratorPage> page_;
    std::unique_ptr<QTreeWidgetItem> calibrationNode_;
    std::unique_ptr<CParaSet> paraSet_;
    QTimer answerer_;
    std::deque<GeneratorAnswer> answers_;
    std::vector<std::string> messages_;
    std::vector<std::string> inputs_;
    std::vector<std::string> unexpected_;
    int ticks_ = 0;
};

TEST_F(CurveGeneratorPageTest, RefreshShowsRowsEnvelopeAndWhatTheCountsEnable)
{
    LocaleGuard guard(FormatSettings::German());
    CMessfeld& set = MakeProbeSet(3, 2);
    // Probe 3 has no sweeps; a fast probe would need four conditions.
    set.ZRuler[0] = 12345;
    set.CurrentLayerIndex = -1;
    set.SelectLayer(0);
    Range("0", "40", 2);
    Refresh();

    EXPECT_EQ(page_->ProbeList->RowCount(), 3);
    EXPECT_EQ(Cell(0, 0), "Probe_1");
    EXPECT_NE(Cell(1, 0), "???");
    EXPECT_EQ(Cell(2, 0), "12,34");
    EXPECT_EQ(Cell(3, 0), "X");
    EXPECT_EQ(Cell(1, 2), "???");
    EXPECT_EQ(Cell(3, 2), "");
    EXPECT_EQ(set.ZRuler[2], -30000); // a probe without valid sweeps is taken out of use
    // The selected probe: navy, with its envelope over every frequency.
    EXPECT_EQ(page_->SweepSeries[0]->SeriesColor(), QColor(0, 0, 128));
    EXPECT_EQ(page_->SweepSeries[0]->Tag(), 0);
    EXPECT_EQ(page_->SweepSeries[1]->SeriesColor(), QColor(0, 128, 255));
    EXPECT_FALSE(page_->SweepSeries[2]->Active());
    EXPECT_EQ(page_->NewCalibCurveWobbelMin->Count(), 11);
    EXPECT_DOUBLE_EQ(page_->NewCalibCurveWobbelMin->YValue(3), 1000);
    EXPECT_DOUBLE_EQ(page_->NewCalibCurveWobbelMax->YValue(3), 1002);
    EXPECT_EQ(GetCaption(page_->Label_Wobbelmodus), GetText(5996) + "(2200-2300x5)@45,0\xB0" "C");
    // U = 2: the methods, the automatic choice and a built curve.
    EXPECT_TRUE(page_->NewCurve_Minimummethode->isEnabled());
    EXPECT_TRUE(page_->NewCurve_AutomaticFreq->isEnabled());
    EXPECT_FALSE(page_->NewCurve_FrequenceTrackBar->isEnabled());
    EXPECT_TRUE(page_->ProbeSet_CreateProbe->isEnabled());
    EXPECT_EQ(GetTag(page_->ProbeSet_ClearProbe), 5907);
    EXPECT_EQ(page_->NewCalibCurvePoints->Count(), 2);
    EXPECT_TRUE(page_->NewCalibCurve->Active());

    // One usable probe: a single point at the track bar's frequency.
    set.ZRuler[1] = -20000;
    page_->NewCurve_AutomaticFreq->setChecked(false);
    Refresh();
    EXPECT_FALSE(page_->NewCurve_AutomaticFreq->isEnabled());
    ASSERT_EQ(page_->NewCalibCurvePoints->Count(), 1);
    EXPECT_DOUBLE_EQ(page_->NewCalibCurvePoints->XValue(0), 12.345);
    EXPECT_EQ(page_->NewCurveChart->RightAxis().Maximum(), 4095);

    // The reference text follows the decimal places.
    struct Case {
        int entry, divisor;
        const char* text;
    };
    for (const Case& c : {Case {12345, 0, "12"}, Case {12345, 1, "12,3"}, Case {12345, 3, "12,345"},
                          Case {12500, 0, "12"}, Case {12501, 0, "13"}}) {
        set.ZRuler[0] = c.entry;
        page_->NewCurve_Divisor->setCurrentIndex(c.divisor);
        Refresh();
        EXPECT_EQ(Cell(2, 0), c.text) << c.entry << " " << c.divisor;
    }
}

TEST_F(CurveGeneratorPageTest, RangeDivisorAndCurveNames)
{
    LocaleGuard guard(FormatSettings::German());
    // Without a divisor and without an active curve the divisor is red.
    page_->NewCurve_From->setText("0");
    page_->NewCurve_To->setText("40");
    Refresh();
    EXPECT_TRUE(CCurveGeneratorPage::IsMarkedInvalid(page_->NewCurve_Divisor));
    EXPECT_GT(RedPixels(page_->NewCurve_Divisor), page_->NewCurve_Divisor->width() * page_->NewCurve_Divisor->height() / 3)
        << "the user sees why a probe cannot be made";
    EXPECT_FALSE(page_->ProbeSet_CreateProbe->isEnabled());
    // The active curve's divisor and range fill what is missing.
    CCalibrationCurve* kies = paraSet_->CalibrationSet->Curve(0);
    kies->Divisor = 10;
    kies->DacStart = 50;
    kies->DacRange = 250;
    paraSet_->Words[9] = 1;
    page_->NewCurve_From->setText("?");
    page_->NewCurve_To->setText("");
    Refresh();
    EXPECT_FALSE(CCurveGeneratorPage::IsMarkedInvalid(page_->NewCurve_Divisor));
    EXPECT_EQ(RedPixels(page_->NewCurve_Divisor), 0);
    EXPECT_EQ(page_->NewCurve_Divisor->currentIndex(), 1);
    EXPECT_EQ(page_->NewCurve_From->text(), "5");
    EXPECT_EQ(page_->NewCurve_To->text(), "30");
    // Decimal places beyond the divisor's are cut; To not above From is red.
    page_->NewCurve_From->setText("30,125");
    Refresh();
    EXPECT_EQ(page_->NewCurve_From->text(), "30,1");
    EXPECT_TRUE(CCurveGeneratorPage::IsMarkedInvalid(page_->NewCurve_To));
    EXPECT_FALSE(page_->ProbeSet_CreateProbe->isEnabled());

}

// Curve names as the user types them into the name box: umlauts and sharp s
// are refused, and the length counts characters up to the device's 31, a
// degree sign being one of them.
TEST_F(CurveGeneratorPageTest, CurveNamesTypedIntoTheNameBox)
{
    LocaleGuard guard(FormatSettings::German());
    Range("0", "40");
    struct Case {
        QString name;
        bool valid;
    };
    const Case cases[] = {{QStringLiteral("Beton"), true},
                          {QStringLiteral("Beton 2"), false},
                          {QStringLiteral("Estrich#1"), false},
                          {QStringLiteral("Lehm|"), false},
                          {QStringLiteral("Gips-\u00E4"), false},
                          {QStringLiteral("Ma\u00DF"), false},
                          {QStringLiteral("\u00D6lsand"), false},
                          {QStringLiteral("Kies"), false},
                          {QString(31, u'a'), true},
                          {QString(32, u'a'), false},
                          {QStringLiteral("Temp\u00B0") + QString(26, u'a'), true},
                          {QStringLiteral("Temp\u00B0") + QString(27, u'a'), false}};
    for (const Case& c : cases) {
        page_->NewCurve_Name->setEditText(c.name);
        Refresh(page_->NewCurve_Name);
        EXPECT_EQ(page_->NewCurve_AddToCalibSet->isEnabled(), c.valid) << c.name.toStdString();
        EXPECT_EQ(CCurveGeneratorPage::IsMarkedInvalid(page_->NewCurve_Name), !c.valid) << c.name.toStdString();
        if (c.valid) {
            EXPECT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5940);
        }
    }
}

// A curve name typed key by key is the name of the new curve exactly as
// typed, also where a name of the list begins with the same letters in
// another case ("anhy. floor", "Sandstein").
TEST_F(CurveGeneratorPageTest, ACurveNameIsTakenInTheCaseTyped)
{
    const int language = Optionen->Texts.Language;
    const struct {
        int language;
        const char* typed;
    } cases[] = {{CTexts::English, "A01"}, {CTexts::German, "sand"}};
    int curves = paraSet_->CalibrationSet->Curves.Count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(Optionen->SetLanguage(c.language));
        page_->LanguageChanged();
        Range("0", "40");
        Refresh();
        QLineEdit* line = page_->NewCurve_Name->lineEdit();
        ASSERT_NE(line, nullptr);
        UserClick(line);
        UserKey(line, Qt::Key_A, Qt::ControlModifier);
        UserType(line, c.typed);
        EXPECT_EQ(QStringToAnsi(line->text()), c.typed);
        ASSERT_TRUE(page_->NewCurve_AddToCalibSet->isEnabled());
        UserClick(page_->NewCurve_AddToCalibSet);
        ASSERT_EQ(paraSet_->CalibrationSet->Curves.Count(), curves + 1);
        curves = paraSet_->CalibrationSet->Curves.Count();
        EXPECT_EQ(paraSet_->CalibrationSet->Curve(curves - 1)->Name, c.typed);
    }
    Optionen->SetLanguage(language);
}

// A new curve's name and unit go into the calibration set and the device as
// Windows-1252: typed with characters it cannot hold, they are refused with
// a message naming them, the input keeps what was typed and no curve is
// added; corrected, the curve is added under them.
TEST_F(CurveGeneratorPageTest, ANewCurvesNameAndUnitBeyondWindows1252AreRefusedNotChanged)
{
    Range("0", "40");
    Refresh();
    QLineEdit* name = page_->NewCurve_Name->lineEdit();
    ASSERT_NE(name, nullptr);
    const struct {
        const char* what;
        QLineEdit* line;
        QString typed;
        QString corrected;
        const char* beyond;
    } cases[] = {
        {"name", name, QString::fromUtf8("Beto\xC5\x88"), QStringLiteral("Lehm"), "\xC5\x88"},
        {"unit", page_->NewCurve_Unit, QString::fromUtf8("\xC4\x9F"), QStringLiteral("%"), "\xC4\x9F"},
    };
    int curves = paraSet_->CalibrationSet->Curves.Count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [line, text] : {std::pair {name, QStringLiteral("Ton")}, std::pair {page_->NewCurve_Unit, QStringLiteral("%")}}) {
            UserClick(line);
            UserKey(line, Qt::Key_A, Qt::ControlModifier);
            UserTypeText(line, line == c.line ? c.typed : text + QString::number(curves));
        }
        Dialogs.Clear();
        ASSERT_TRUE(page_->NewCurve_AddToCalibSet->isEnabled());
        UserClick(page_->NewCurve_AddToCalibSet);
        EXPECT_EQ(Dialogs.Asked().size(), 1u);
        if (!Dialogs.Asked().empty()) {
            EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8(c.beyond))), std::string::npos)
                << Dialogs.Last().Text;
        }
        EXPECT_EQ(paraSet_->CalibrationSet->Curves.Count(), curves);
        EXPECT_EQ(c.line->text(), c.typed) << "the input keeps what was typed";
        UserKey(c.line, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(c.line, c.corrected);
        UserClick(page_->NewCurve_AddToCalibSet);
        ASSERT_EQ(paraSet_->CalibrationSet->Curves.Count(), curves + 1);
        curves = paraSet_->CalibrationSet->Curves.Count();
        const CCalibrationCurve& added = *paraSet_->CalibrationSet->Curve(curves - 1);
        EXPECT_EQ(c.line == name ? added.Name : added.Unit, c.corrected.toStdString());
    }
}

// Each key typed into an input of the new curve refreshes the page: the
// input keeps the focus and its cursor, so every key lands where it was
// typed, also the arrow keys that step through the divisors.
TEST_F(CurveGeneratorPageTest, EveryKeyTypedIntoTheNewCurvesInputsLandsWhereItWasTyped)
{
    MakeProbeSet(2);
    Range("0", "40");
    Refresh();
    QLineEdit* name = page_->NewCurve_Name->lineEdit();
    ASSERT_NE(name, nullptr);
    const struct {
        QLineEdit* line;
        QWidget* input;
        const char* typed;
        const char* atTheStart;
        const char* shown;
    } cases[] = {
        {page_->NewCurve_Unit, page_->NewCurve_Unit, "kg/m3", "", "kg/m3"},
        {page_->NewCurve_From, page_->NewCurve_From, "12", "", "12"},
        {name, page_->NewCurve_Name, "Ton", "Lehm", "LehmTon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        UserClick(c.line);
        UserKey(c.line, Qt::Key_A, Qt::ControlModifier);
        UserType(c.line, c.typed);
        UserKey(c.line, Qt::Key_Home);
        UserType(c.line, c.atTheStart);
        EXPECT_EQ(QStringToAnsi(c.line->text()), c.shown);
        EXPECT_EQ(c.line->window()->focusWidget(), c.input);
    }
    QComboBox* divisor = page_->NewCurve_Divisor;
    UserClick(page_->NewCurve_Unit);
    UserKey(page_->NewCurve_Unit, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(divisor->window()->focusWidget(), divisor);
    UserKey(divisor, Qt::Key_Down);
    UserKey(divisor, Qt::Key_Down);
    EXPECT_EQ(divisor->currentIndex(), 2);
    EXPECT_EQ(divisor->window()->focusWidget(), divisor);
}

TEST_F(CurveGeneratorPageTest, TwentyProbesDisableTheNewProbeButton)
{
    Range("0", "400");
    MakeProbeSet(19);
    Refresh();
    EXPECT_TRUE(page_->ProbeSet_CreateProbe->isEnabled());
    AddProbe(*paraSet_->ProbeSet, 1, nullptr, "Probe");
    Refresh();
    EXPECT_FALSE(page_->ProbeSet_CreateProbe->isEnabled());
    EXPECT_EQ(page_->ProbeList->RowCount(), 20);
}

TEST_F(CurveGeneratorPageTest, DuplicateReferencesAreAskedOnceAndSettled)
{
    CMessfeld& set = MakeProbeSet(3);
    Range("0", "40");
    set.ZRuler = {10000, 10000, 10000};
    // A keeps the earlier probe.
    answers_.push_back(GeneratorPress(5987, 1));
    answers_.push_back(GeneratorPress(5987, 1));
    Refresh();
    EXPECT_EQ(set.ZRuler, (std::vector<int> {10000, -10000, -10000}));
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_[0].find("A) Probe_1\nB) Probe_2"), std::string::npos) << messages_[0];
    Refresh(); // settled: no question again
    // B keeps the later one and goes on to the rows before.
    set.ZRuler = {0, 0, 7000};
    answers_.push_back(GeneratorPress(5987, 2));
    Refresh();
    EXPECT_EQ(Cell(3, 0), "");
    EXPECT_EQ(Cell(3, 1), "X");
    Refresh();
}

TEST_F(CurveGeneratorPageTest, ClicksInTheProbeList)
{
    LocaleGuard guard(FormatSettings::German());
    CMessfeld& set = MakeProbeSet(3);
    Range("0", "40");
    Refresh();
    // Column 3 takes a probe out of use and back.
    page_->ProbeListCellClick(3, 1);
    EXPECT_EQ(set.CurrentLayerIndex, 1);
    EXPECT_EQ(set.ZRuler[1], -20000);
    EXPECT_EQ(Cell(3, 1), "");
    page_->ProbeListCellClick(3, 1);
    EXPECT_EQ(set.ZRuler[1], 20000);
    // A reference of 0 too, although it has no negative.
    set.ZRuler[2] = 0;
    page_->ProbeListCellClick(3, 2);
    EXPECT_EQ(Cell(3, 2), "");
    EXPECT_EQ(Cell(2, 2), "0");
    Refresh();
    EXPECT_EQ(Cell(3, 2), "");
    page_->ProbeListCellClick(3, 2);
    EXPECT_EQ(set.ZRuler[2], 0);
    EXPECT_EQ(Cell(3, 2), "X");
    // Column 2: the reference prompt repeats for text and for a value out
    // of range, and keeps the value in thousandths.
    answers_ = {GeneratorType(5916, "abc"), GeneratorType(5916, "50"), GeneratorType(5916, "12,3456")};
    page_->ProbeListCellClick(2, 0);
    EXPECT_EQ(set.ZRuler[0], 12346);
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_EQ(inputs_[0], "10");
    EXPECT_EQ(messages_[1].rfind(GetText(5919), 0), 0u);
    EXPECT_EQ(messages_[2].rfind(GetText(5929), 0), 0u);
    // Column 0 remembers the row; a double click edits its label, refusing '|'.
    page_->ProbeListCellClick(0, 2);
    answers_ = {GeneratorType(5985, "Kern|3"), GeneratorType(5985, "Kern 3")};
    page_->ProbeListDblClick();
    EXPECT_EQ(ProbeLabel(set, 2), "Kern 3");
    EXPECT_EQ(Cell(0, 2), "Kern 3");
    page_->ProbeListDblClick(); // forgotten after the edit: no prompt
    // Clearing asks first, and only for the selected current probe.
    answers_ = {GeneratorPress(5919, 2)};
    page_->ProbeSet_ClearProbeClick();
    EXPECT_EQ(set.Layers.size(), 2u);
    EXPECT_EQ(ProbeLabel(set, 1), "Probe_2");
}

// Probes whose FI falls with the reference at every frequency, their dips
// moving with the probe: the automatic choice of the fixed method finds no
// frequency, and the page says which method and which condition; the
// resonance method makes the curve and the cause goes. Too few probes are
// said to be, in the language shown.
TEST_F(CurveGeneratorPageTest, ThePageSaysWhyTheProbesMakeNoCurve)
{
    CMessfeld& set = MakeProbeSet(3, 0);
    for (int probe = 0; probe < 3; ++probe) {
        std::vector<std::vector<double>> fi(3, std::vector<double>(set.YRuler.size()));
        for (size_t s = 0; s < fi.size(); ++s)
            for (size_t j = 0; j < fi[s].size(); ++j) {
                const double dip = static_cast<double>(j) - 3.0 - probe;
                fi[s][j] = 3000 - 200 * probe + 20 * dip * dip + static_cast<double>(s);
            }
        StoreProbeSweeps(set, probe, fi);
    }
    Range("0", "40");
    Refresh();
    const auto cause = [this] { return QStringToAnsi(page_->NewCurve_NoCurveCause->text()); };
    EXPECT_FALSE(page_->NewCalibCurve->Active());
    EXPECT_EQ(cause(), NewCurveFaultText(NewCurveFault::NoRisingFrequency, GetText(5936) + ", " + GetText(5568), 0,
                                         false));
    EXPECT_NE(cause().find(GetText(5936)), std::string::npos) << cause();
    EXPECT_TRUE(page_->NewCurve_NoCurveCause->isVisible());
    EXPECT_TRUE(page_->NewCurve_NoCurveCause->geometry().bottom() < page_->NewCurveChart->geometry().top());

    // On the button's circle: the row is wider than its caption.
    UserClick(page_->NewCurve_Minimummethode, QPoint(8, page_->NewCurve_Minimummethode->height() / 2));
    ASSERT_TRUE(page_->NewCurve_Minimummethode->isChecked());
    EXPECT_TRUE(page_->NewCalibCurve->Active());
    EXPECT_EQ(cause(), "");

    // One probe left in use: too few, said in the language shown.
    set.ZRuler[1] = -set.ZRuler[1];
    set.ZRuler[2] = -set.ZRuler[2];
    for (int language : {CTexts::English, CTexts::German}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        page_->LanguageChanged();
        Refresh();
        EXPECT_EQ(cause(), NewCurveFaultText(NewCurveFault::TooFewProbes, GetText(5937), 0, false)) << language;
    }
}

// The probe list writes a reference with the user's mark ("12,5" under the
// German convention); the prompt and the range boxes take a number typed
// with either mark, under either convention.
TEST_F(CurveGeneratorPageTest, TheReferencePromptTakesEitherDecimalMark)
{
    QStringList shown;
    for (const FormatSettings& convention : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard guard(convention);
        for (const char* typed : {"12,5", "12.5"}) {
            SCOPED_TRACE(std::string(1, convention.DecimalSeparator) + " " + typed);
            CMessfeld& set = MakeProbeSet(3);
            Range("0", "40");
            const bool comma = convention.DecimalSeparator == ',';
            for (const auto& [edit, other] : {std::pair{page_->NewCurve_From, comma ? "0.5" : "0,5"},
                                              std::pair{page_->NewCurve_To, comma ? "40.0" : "40,0"}}) {
                edit->setFocus();
                UserKey(edit, Qt::Key_A, Qt::ControlModifier);
                UserTypeText(edit, other);
            }
            Refresh();
            page_->ProbeListCellClick(-1, 0);
            answers_ = {GeneratorTypeKeys(5916, typed, shown)};
            UserClick(page_->ProbeSet_SetReference);
            EXPECT_TRUE(answers_.empty());
            EXPECT_EQ(set.ZRuler[0], 12500);
            EXPECT_EQ(messages_.back().rfind(GetText(5917), 0), 0u) << "asked once, with no refusal in front";
            DiscardProbes();
        }
    }
}

// A probe set's name and a probe's label go into the probe file as
// Windows-1252: typed with characters it cannot hold, each is refused with a
// message naming them and asked again holding what was typed.
TEST_F(CurveGeneratorPageTest, ProbeNamesBeyondWindows1252AreAskedAgainNotChanged)
{
    const QString czech = QString::fromUtf8("Sand \xC5\x91 \xC4\x8C");
    const struct {
        const char* what;
        int titleId;
        std::function<void()> ask;
        std::vector<GeneratorAnswer> more;
        std::function<std::string()> kept;
    } cases[] = {
        {"probe set", 5976, [this] { UserClick(page_->ProbeSet_CreateProbe); },
         {GeneratorChoose(5912, 4), GeneratorChoose(6000, 3), GeneratorTick(5989, 2)},
         [this] { return paraSet_->ProbeSet ? paraSet_->ProbeSet->Name : std::string(); }},
        {"probe", 5985,
         [this] {
             const QPoint label = page_->ProbeList->CellRect(0, 0).center();
             UserClick(page_->ProbeList->viewport(), label);
             UserDoubleClick(page_->ProbeList->viewport(), label);
         },
         {}, [this] { return ProbeLabel(*paraSet_->ProbeSet, 0); }},
    };
    Range("0", "40", 0);
    Refresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs.Clear();
        QStringList offered;
        answers_ = {GeneratorTypeKeys(c.titleId, czech, offered),
                    GeneratorTypeKeys(c.titleId, QStringLiteral("Sand 2"), offered)};
        answers_.insert(answers_.end(), c.more.begin(), c.more.end());
        c.ask();
        ASSERT_GE(offered.size(), 1);
        EXPECT_EQ(offered.size(), 2);
        EXPECT_EQ(offered.back(), czech) << "asked again with what was typed";
        EXPECT_EQ(Dialogs.Asked().size(), 1u);
        if (!Dialogs.Asked().empty()) {
            EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC5\x91\xC4\x8C"))),
                      std::string::npos)
                << Dialogs.Last().Text;
        }
        EXPECT_EQ(c.kept(), "Sand 2");
    }
}

// While the measurement simulation sweeps on the port, a click on a probe's
// value asks for no measurement; once it is free, the measurement asks.
TEST_F(CurveGeneratorPageTest, NoProbeMeasurementWhileThePortIsBusy)
{
    CMessfeld& set = MakeProbeSet(1);
    set.RoomTemperature = -1; // no heater: no temperature commands
    CComPortQEL2 port;          // not connected: the measurement asks first
    paraSet_->Port = &port;
    Range("0", "40");
    Refresh();
    bool busy = true;
    page_->PortBusy = [&busy] { return busy; };
    page_->ProbeListCellClick(1, 0);
    EXPECT_TRUE(messages_.empty());
    busy = false;
    answers_.push_back(GeneratorPress(5908, 3)); // Cancel
    page_->ProbeListCellClick(1, 0);
    EXPECT_EQ(messages_.size(), 1u);
    paraSet_->Port = nullptr;
}

// A probe of one sweep is measured without a question; while the sensor
// answers, a click that would discard the probe set under the measurement
// is held back.
TEST_F(CurveGeneratorPageTest, TheProbeSetStaysWhileAProbeIsMeasured)
{
    devsim::DeviceSimulator sim;
    CComPortQEL2 port;
    ConnectProbeSensor(sim, port, 14);
    CMessfeld& set = MakeProbeSet(1, 0, 1);
    set.RoomTemperature = -1;
    // The set was read from that sensor.
    paraSet_->Identification = ProbeSensorIdentification;
    paraSet_->SerialNumber = ProbeSensorSerial;
    paraSet_->Port = &port;
    Range("0", "40");
    Refresh();
    page_->Button_ProbeFile->show(); // as on the device-setup page
    Dialogs.AnswerButton(MsgAnswer::No); // "save before closing?" if it were asked
    QTimer::singleShot(0, page_.get(), [this] { UserClick(page_->Button_ProbeFile); });
    page_->ProbeListCellClick(1, 0);
    EXPECT_EQ(paraSet_->ProbeSet, &set);
    EXPECT_EQ(Dialogs.PendingAnswers(), 1);
    EXPECT_NE(Cell(1, 0), "???");
    Dialogs.Clear();
    paraSet_->Port = nullptr;
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

// The refresh lets the chart take a new frequency axis before it builds the
// probe rows: a click on "close probe file" that comes meanwhile (and would
// be answered No, discarding the probe set) is held back, and the rows are
// built from the set that is still there.
TEST_F(CurveGeneratorPageTest, AClickWhileTheRefreshSetsTheFrequencyAxisIsHeldBack)
{
    Range("0", "40");
    CMessfeld& set = MakeProbeSet(2);
    ASSERT_NE(page_->NewCurveChart->TopAxis().Maximum(), set.YRuler.back()) << "the axis is set anew";
    Dialogs.AnswerButton(MsgAnswer::No); // "save before closing?" if it were asked
    QTimer::singleShot(0, page_.get(), [this] { UserClick(page_->Button_ProbeFile); });
    Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(paraSet_->ProbeSet, &set);
    EXPECT_EQ(Dialogs.PendingAnswers(), 1);
    EXPECT_EQ(page_->ProbeList->RowCount(), 2);
    EXPECT_EQ(Cell(0, 1), "Probe_2");
    Dialogs.Clear();
}

TEST_F(CurveGeneratorPageTest, DestinationCurveSetsRangeMethodAndValidationPoints)
{
    LocaleGuard guard(FormatSettings::German());
    auto* dest = new CCalibrationCurve(2);
    dest->Name = "Ziel";
    dest->Unit = "%";
    dest->Divisor = 10;
    dest->MeasuringMode = 12;
    dest->PrimaryValues = {0, 1000, 2000, 3000, 4095};
    dest->SecondaryValues = {0, 100, 200, 300, 400};
    dest->PointCount = 5;
    paraSet_->CalibrationSet->AddCurve(dest);
    AddCalibrationNode();
    MakeProbeSet(2);
    Range("0", "400");
    Refresh();
    ASSERT_EQ(page_->NewCurve_BeamDestination->count(), 3);
    EXPECT_EQ(page_->NewCurve_BeamDestination->itemText(2), AnsiToQString(GetText(5956)));

    page_->NewCurve_BeamDestination->setCurrentIndex(1);
    EXPECT_EQ(page_->NewCurve_From->text(), "10");
    EXPECT_EQ(page_->NewCurve_To->text(), "30");
    EXPECT_EQ(page_->NewCurve_Divisor->currentIndex(), 1);
    EXPECT_TRUE(page_->NewCurve_Minimummethode->isChecked());
    EXPECT_FALSE(page_->NewCurve_Name->isEnabled());
    ASSERT_TRUE(page_->NewCurve_BeamAction->isEnabled());
    // The probes' points go to the curve view times the curve's divisor.
    CChartSeries refPoints(SeriesKind::Point);
    QTreeWidgetItem* shown = nullptr;
    page_->OnShowCurveNode = [&](QTreeWidgetItem* node) {
        shown = node;
        return &refPoints;
    };
    ASSERT_EQ(page_->NewCalibCurvePoints->Count(), 2);
    page_->NewCurve_BeamActionClick();
    EXPECT_EQ(shown, calibrationNode_->child(2));
    ASSERT_EQ(refPoints.Count(), 2);
    EXPECT_DOUBLE_EQ(refPoints.XValue(0), 100);
    EXPECT_DOUBLE_EQ(refPoints.XValue(1), 200);
    EXPECT_EQ(refPoints.PointColor(0), QColor(255, 0, 255));

    // Algorithm 8 gives the destination up without a refresh.
    dest->MeasuringMode = 8;
    page_->NewCurve_BeamDestination->setCurrentIndex(0);
    page_->NewCurve_BeamDestination->setCurrentIndex(1);
    EXPECT_EQ(page_->NewCurve_BeamDestination->currentIndex(), 2);
    EXPECT_FALSE(page_->CB_NoWobbel->isEnabled());
}

TEST_F(CurveGeneratorPageTest, ANewProbeSetAsksNameKindHeaterAndRange)
{
    Range("0", "40", 0);
    Refresh();
    ASSERT_TRUE(page_->ProbeSet_CreateProbe->isEnabled());
    EXPECT_EQ(GetTag(page_->Button_ProbeFile), 5971);
    answers_ = {GeneratorType(5976, "Sand"), GeneratorChoose(5912, 4), GeneratorChoose(6000, 3), GeneratorTick(5989, 2)};
    page_->ProbeSet_CreateProbe->click();
    CMessfeld* set = paraSet_->ProbeSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(inputs_[0], GetText(5915));
    EXPECT_EQ(set->Name, "Sand");
    EXPECT_EQ(set->ZUnit, 49);
    EXPECT_DOUBLE_EQ(set->RoomTemperature, 40.0);
    EXPECT_EQ(set->SensorHeadId, 4711);
    ASSERT_EQ(set->YRuler.size(), 111u);
    EXPECT_EQ(set->YRuler.front(), 1900);
    EXPECT_EQ(set->YRuler.back(), 3000);
    EXPECT_EQ(set->XRuler.size(), 5u);
    EXPECT_EQ(set->ZRuler, (std::vector<int> {MF_UNDEF_INT}));
    // A kind in 0.1 % fixes one decimal place.
    EXPECT_EQ(page_->NewCurve_Divisor->currentIndex(), 1);
    EXPECT_EQ(Cell(0, 0), "Probe_1");
    EXPECT_EQ(Cell(2, 0), "???");
    EXPECT_EQ(GetTag(page_->Button_ProbeFile), 5972);
    EXPECT_EQ(page_->ComboBox_ProbeMaterial->currentText(), "Sand");
    // The next click only adds a probe.
    page_->ProbeSet_CreateProbe->click();
    EXPECT_EQ(set->Layers.size(), 2u);
    EXPECT_EQ(set->CurrentLayerIndex, 1);
    EXPECT_EQ(Cell(0, 1), "Probe_2");

    // With no range or with two ranges ticked the grid stays empty.
    paraSet_.reset(new CParaSet(ParaSetSource::Device, "PQT720 1.3.50 2.1 1.3.50", 1, nullptr, nullptr));
    paraSet_->Words.assign(40, 0);
    page_->CurrentParaSet = paraSet_.get();
    Refresh();
    answers_ = {GeneratorType(5976, "Ton"), GeneratorChoose(5912, 0), GeneratorChoose(6000, 0),
                {5989, [](TControlBox& box) {
                     box.CheckBoxes[3]->setChecked(false);
                     GeneratorPressVisible(box, 1);
                 }}};
    page_->ProbeSet_CreateProbe->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    EXPECT_TRUE(paraSet_->ProbeSet->YRuler.empty());
    EXPECT_DOUBLE_EQ(paraSet_->ProbeSet->RoomTemperature, -1.0);

    // Searching the range needs a device: without one no set is made, and
    // the user hears why.
    DiscardProbes();
    Refresh();
    Dialogs.Clear();
    answers_ = {GeneratorType(5976, "Ton"), GeneratorChoose(5912, 0), GeneratorChoose(6000, 0), GeneratorTick(5989, 3)};
    page_->ProbeSet_CreateProbe->click();
    EXPECT_EQ(paraSet_->ProbeSet, nullptr);
    EXPECT_FALSE(box_->isVisible());
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Text, PortClosedText());
}

// "create probe" for a sensor whose serial number has bit 31 set: the probe
// set carries the serial number unsigned, as the sensor gave it.
TEST_F(CurveGeneratorPageTest, ProbeSetOfASerialNumberWithBit31)
{
    Range("0", "40", 0);
    for (uint32_t serial : {2147483647u, 2147483648u, 3000000000u, 4294967295u}) {
        SCOPED_TRACE(serial);
        DiscardProbes();
        paraSet_->SerialNumber = serial;
        Refresh();
        ASSERT_TRUE(page_->ProbeSet_CreateProbe->isEnabled());
        answers_ = {GeneratorType(5976, "Sand"), GeneratorChoose(5912, 0), GeneratorChoose(6000, 0),
                    GeneratorTick(5989, 0)};
        page_->ProbeSet_CreateProbe->click();
        ASSERT_NE(paraSet_->ProbeSet, nullptr);
        EXPECT_EQ(paraSet_->ProbeSet->SensorHeadId, serial);
        EXPECT_EQ(paraSet_->ProbeSet->Layers.size(), 1u);
        EXPECT_EQ(Cell(0, 0), "Probe_1");
    }
}

TEST_F(CurveGeneratorPageTest, ProbeFilesSaveReadBackLoadAndDiscard)
{
    // No file yet: the name must end in "_prb.qel"; "create" takes a new name.
    CMessfeld& made = SaveTwoProbesInANewFile();
    const std::string path = ProjectFile("Beton_prb.qel");
    ASSERT_TRUE(FileExists(path));
    ASSERT_NE(paraSet_->ProbeFile, nullptr);
    EXPECT_EQ(paraSet_->ProbeSet, &made);
    EXPECT_EQ(inputs_[0], DefaultProbeFileName(paraSet_->DeviceType, 4711));
    EXPECT_EQ(page_->ComboBox_ProbeMaterial->count(), 2);
    EXPECT_EQ(page_->ComboBox_ProbeMaterial->itemText(1), AnsiToQString(GetText(5977)));
    {
        int error = 0;
        auto back = OpenProbeFile(path, error);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Fields.size(), 1u);
        const CMessfeld& read = *back->Fields[0];
        EXPECT_EQ(read.Name, "Beton");
        EXPECT_EQ(read.ZRuler, made.ZRuler);
        EXPECT_EQ(read.YRuler, made.YRuler);
        ASSERT_EQ(read.Layers.size(), 2u);
        EXPECT_EQ(read.Layers[1]->Values, made.Layers[1]->Values);
        EXPECT_EQ(read.Layers[1]->QuantityName, "Probe_2");
    }

    // The open file's name exists: "save as new" refuses it, "overwrite"
    // writes and closes.
    made.ZRuler[0] = 15000;
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5981, "Beton_prb.qel", 1), GeneratorType(5981, "Beton_prb.qel", 2)};
    page_->Button_ProbeFile->click();
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    EXPECT_EQ(paraSet_->ProbeSet, nullptr);
    EXPECT_EQ(GetTag(page_->Button_ProbeFile), 5971);

    // Loading shows the saved state; No discards what changed since.
    Dialogs.AnswerFile(path);
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    EXPECT_EQ(paraSet_->ProbeSet->ZRuler[0], 15000);
    EXPECT_EQ(page_->ProbeList->RowCount(), 2);
    paraSet_->ProbeSet->ZRuler[0] = 17000;
    Dialogs.AnswerButton(MsgAnswer::Cancel);
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    Dialogs.AnswerButton(MsgAnswer::No);
    page_->Button_ProbeFile->click();
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    Dialogs.AnswerFile(path);
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    EXPECT_EQ(paraSet_->ProbeSet->ZRuler[0], 15000);
    EXPECT_TRUE(Dialogs.Problems().empty()) << Dialogs.Problems().front();
}

// A probe file cut short reads with probes missing: loading it says so, and
// it is written over only when the user says so; a probe file that does not
// read at all is told with the error's text and the system's reason.
TEST_F(CurveGeneratorPageTest, AProbeFileNotReadWholeIsToldAndWrittenOverOnlyWhenTheUserSaysSo)
{
    MakeProbeSet(4);
    Range("0", "60");
    Refresh();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5997, "Beton_prb.qel")};
    page_->Button_ProbeFile->click();
    const std::string path = ProjectFile("Beton_prb.qel");
    ASSERT_TRUE(FileExists(path));
    Dialogs.AnswerButton(MsgAnswer::No);
    page_->Button_ProbeFile->click();
    ASSERT_EQ(paraSet_->ProbeFile, nullptr);
    std::string text = ReadTestFile(path);
    const size_t third = text.rfind("\r\n", text.find("Probe_3"));
    ASSERT_NE(third, std::string::npos);
    text.resize(third + 2);
    WriteTestFile(path, text);

    Dialogs.Clear();
    Dialogs.AnswerFile(path);
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    EXPECT_LT(paraSet_->ProbeSet->Layers.size(), 4u);
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Text, GetText(6253) + "Beton\r\n" + path);

    // Saved and closed: the question comes, No keeps the file and the probes.
    Dialogs.AnswerButton(MsgAnswer::Yes);
    Dialogs.AnswerButton(MsgAnswer::No);
    answers_ = {GeneratorType(5981, "Beton_prb.qel", 2)};
    page_->Button_ProbeFile->click();
    EXPECT_EQ(Dialogs.Last().Kind, DialogKind::MessageBox);
    EXPECT_NE(Dialogs.Last().Text.find(GetText(6254)), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(ReadTestFile(path), text);
    EXPECT_NE(paraSet_->ProbeFile, nullptr);
    // Yes writes what was read.
    Dialogs.AnswerButton(MsgAnswer::Yes);
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5981, "Beton_prb.qel", 2)};
    page_->Button_ProbeFile->click();
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    EXPECT_NE(ReadTestFile(path), text);
    EXPECT_TRUE(Dialogs.Problems().empty()) << Dialogs.Problems().front();

    // Not a file at all: the error's text and the system's reason.
    ForceDirectories(ProjectFile("Ordner_prb.qel"));
    Dialogs.Clear();
    Dialogs.AnswerFile(ProjectFile("Ordner_prb.qel"));
    page_->Button_ProbeFile->click();
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    ASSERT_FALSE(Dialogs.Asked().empty());
    const std::string told = Dialogs.Last().Text;
    EXPECT_EQ(told.rfind(GetText(6255) + ProjectFile("Ordner_prb.qel"), 0), 0u) << told;
    EXPECT_NE(told.find(FileFailureReason(EISDIR)), std::string::npos) << told;
}

// A new probe file in a folder that cannot be written: the message says the
// file could not be created (never that it could not be read) and gives the
// reason the open gave.
TEST_F(CurveGeneratorPageTest, AProbeFileThatCannotBeCreatedIsSaidSoWithItsReason)
{
    UnwritableFolder locked(ProjectDir);
    if (!locked.Available())
        GTEST_SKIP() << "the folder cannot be locked here";
    MakeProbeSet(2);
    Range("0", "40");
    Refresh();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5997, "Beton.qel"), GeneratorType(5981, "Beton_prb.qel", 1)};
    page_->Button_ProbeFile->show();
    UserClick(page_->Button_ProbeFile);
    EXPECT_FALSE(FileExists(ProjectFile("Beton_prb.qel")));
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    ASSERT_FALSE(Dialogs.Asked().empty());
    const std::string told = Dialogs.Last().Text;
    EXPECT_EQ(told.find(GetText(6255)), std::string::npos) << told;
    EXPECT_NE(told.find(ProjectFile("Beton_prb.qel")), std::string::npos) << told;
    EXPECT_NE(told.find(FileFailureText(::geteuid() == 0 ? EROFS : EACCES, true)), std::string::npos) << told;
}

// The probe file written over on a full disk: the message names the file
// and the system's reason, the file stays as it was and the probes stay open;
// once there is space the same click writes it.
TEST_F(CurveGeneratorPageTest, AProbeFileWrittenOntoAFullDiskNamesTheSystemsReasonAndKeepsTheProbes)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    Optionen->ProjectPath = disk.Path();
    CMessfeld& made = SaveTwoProbesInANewFile();
    const std::string path = disk / "Beton_prb.qel";
    const std::string before = ReadTestFile(path);
    ASSERT_FALSE(before.empty());

    made.ZRuler[0] = 15000;
    disk.Fill();
    Dialogs.Clear();
    page_->Button_ProbeFile->show();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Dialogs.AnswerButton(MsgAnswer::Yes);
        answers_ = {GeneratorType(5981, "Beton_prb.qel", 2)};
        UserClick(page_->Button_ProbeFile);
        if (attempt == 1)
            break;
        ASSERT_FALSE(Dialogs.Asked().empty());
        EXPECT_NE(Dialogs.Last().Text.find(path), std::string::npos) << Dialogs.Last().Text;
        // The system's reason as the German interface words it.
        EXPECT_NE(Dialogs.Last().Text.find("Auf dem Datentr\xE4ger ist kein Speicherplatz mehr frei"), std::string::npos)
            << Dialogs.Last().Text;
        EXPECT_EQ(ReadTestFile(path), before);
        ASSERT_NE(paraSet_->ProbeFile, nullptr);
        EXPECT_EQ(paraSet_->ProbeSet, &made);
        disk.Free();
    }
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    int error = 0;
    auto back = OpenProbeFile(path, error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Fields[0]->ZRuler[0], 15000);
}

// '|' separates the fields of the probe file: typed into the probe set's
// name it is taken out at once and the user is told; the set takes the name
// the list shows.
TEST_F(CurveGeneratorPageTest, ABarTypedIntoTheProbeSetNameIsTakenOutAndSaidSo)
{
    CMessfeld& set = MakeProbeSet(1);
    Range("0", "40");
    Refresh();
    QComboBox* names = page_->ComboBox_ProbeMaterial;
    ASSERT_EQ(names->currentText(), "Beton");
    FocusOn(names->lineEdit());
    KeyToFocus(Qt::Key_End);
    TypeKeys("|x");
    EXPECT_EQ(names->currentText(), "Betonx");
    EXPECT_EQ(set.Name, "Betonx");
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Asked()[0].Text, GetText(1263));
    Dialogs.Clear();

    // The name of a new set is asked again, saying why, with the '|' taken out.
    DiscardProbes();
    Refresh();
    answers_ = {GeneratorType(5976, "Ton|1"), GeneratorPress(5976, 1), GeneratorChoose(5912, 0),
                GeneratorChoose(6000, 0), GeneratorTick(5989, 0)};
    page_->ProbeSet_CreateProbe->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    EXPECT_EQ(paraSet_->ProbeSet->Name, "Ton1");
    ASSERT_GE(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].rfind(GetText(1263), 0), 0u) << messages_[1];
    EXPECT_EQ(inputs_[1], "Ton1");
}

// The probe set takes its name while it is typed: a character its file
// cannot hold leaves the name at once, and the user is told which.
TEST_F(CurveGeneratorPageTest, ACharacterBeyondWindows1252LeavesTheTypedProbeSetNameAtOnce)
{
    CMessfeld& set = MakeProbeSet(1);
    Range("0", "40");
    Refresh();
    QComboBox* names = page_->ComboBox_ProbeMaterial;
    FocusOn(names->lineEdit());
    KeyToFocus(Qt::Key_End);
    UserTypeText(names->lineEdit(), QString::fromUtf8(" \xC5\x91x"));
    EXPECT_EQ(names->currentText(), "Beton x");
    EXPECT_EQ(set.Name, "Beton x");
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC5\x91"))), std::string::npos)
        << Dialogs.Last().Text;
}

TEST_F(CurveGeneratorPageTest, ProbeSetNamesInAFile)
{
    const std::string path = ProjectFile("Beton_prb.qel");
    MakeProbeSet(1);
    Range("0", "40");
    Refresh();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5997, "Beton_prb.qel", 1)};
    page_->Button_ProbeFile->click();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5981, "Beton_prb.qel", 2)};
    page_->Button_ProbeFile->click();
    ASSERT_EQ(paraSet_->ProbeFile, nullptr);

    // A set of a taken name goes into the existing file as "Beton(1)".
    MakeProbeSet(2);
    Refresh();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5997, "Beton_prb.qel", 1), GeneratorType(5981, "Beton_prb.qel", 2)};
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeFile, nullptr);
    ASSERT_EQ(paraSet_->ProbeFile->Fields.size(), 2u);
    EXPECT_EQ(paraSet_->ProbeSet->Name, "Beton(1)");
    EXPECT_EQ(paraSet_->ProbeSetIndex, 1);
    EXPECT_EQ(page_->ComboBox_ProbeMaterial->currentText(), "Beton(1)");
    EXPECT_EQ(page_->ProbeList->RowCount(), 2);
    EXPECT_EQ(GetTag(page_->ProbeSet_ClearProbe), 5907);

    // A typed name renames the current set, which stays current.
    page_->ComboBox_ProbeMaterial->lineEdit()->setText("Kalk");
    page_->ComboBox_ProbeMaterialChange();
    EXPECT_EQ(paraSet_->ProbeFile->Fields[1]->Name, "Kalk");
    EXPECT_EQ(paraSet_->ProbeSet, paraSet_->ProbeFile->Fields[1]);
    EXPECT_EQ(page_->ComboBox_ProbeMaterial->currentText(), "Kalk");
    EXPECT_EQ(page_->ProbeList->RowCount(), 2);
    // Choosing the other set switches to it.
    page_->ComboBox_ProbeMaterial->setCurrentIndex(0);
    EXPECT_EQ(paraSet_->ProbeSet, paraSet_->ProbeFile->Fields[0]);
    EXPECT_EQ(page_->ProbeList->RowCount(), 1);
    // A set of one probe in a file of two: the clear button deletes the set.
    EXPECT_EQ(GetTag(page_->ProbeSet_ClearProbe), 5984);
    page_->ProbeSet_ClearProbe->click();
    ASSERT_EQ(paraSet_->ProbeFile->Fields.size(), 1u);
    EXPECT_EQ(paraSet_->ProbeSet->Name, "Kalk");

    // The list's last item starts a new set in the file.
    answers_ = {GeneratorType(5976, "Gips"), GeneratorChoose(5912, 0), GeneratorChoose(6000, 0), GeneratorTick(5989, 0)};
    page_->ComboBox_ProbeMaterial->setCurrentIndex(page_->ComboBox_ProbeMaterial->count() - 1);
    ASSERT_EQ(paraSet_->ProbeFile->Fields.size(), 2u);
    EXPECT_EQ(paraSet_->ProbeSet, paraSet_->ProbeFile->Fields[1]);
    EXPECT_EQ(paraSet_->ProbeSet->Name, "Gips");
    EXPECT_EQ(paraSet_->ProbeSet->Layers.size(), 1u);
    EXPECT_EQ(page_->ComboBox_ProbeMaterial->currentText(), "Gips");
    int error = 0;
    EXPECT_EQ(OpenProbeFile(path, error)->Fields.size(), 2u);

    // An open file that is not in the project folder is saved in its place
    // without a name being asked.
    Dialogs.AnswerButton(MsgAnswer::No);
    page_->Button_ProbeFile->click();
    ForceDirectories(Tmp / "elsewhere");
    const std::string other = Tmp / "elsewhere/Lager_prb.qel";
    ASSERT_TRUE(CopyFile(path, other, false));
    Dialogs.AnswerFile(other);
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeSet, nullptr);
    paraSet_->ProbeSet->ZRuler[0] = 33000;
    Dialogs.AnswerButton(MsgAnswer::Yes);
    page_->Button_ProbeFile->click();
    EXPECT_EQ(paraSet_->ProbeFile, nullptr);
    auto back = OpenProbeFile(other, error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Fields[0]->ZRuler[0], 33000);
    EXPECT_FALSE(FileExists(ProjectFile("Lager_prb.qel")));
}

// A language switch names the probe-set list's last item in the new
// language, and the current set stays chosen.
TEST_F(CurveGeneratorPageTest, TheNewSetItemFollowsALanguageSwitch)
{
    MakeProbeSet(1);
    Range("0", "40");
    Refresh();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    answers_ = {GeneratorType(5997, "Sand_prb.qel", 1)};
    page_->Button_ProbeFile->click();
    ASSERT_NE(paraSet_->ProbeFile, nullptr);
    QComboBox* list = page_->ComboBox_ProbeMaterial;
    ASSERT_EQ(list->count(), 2);
    const std::string before = GetText(5977);
    const int language = Optionen->Texts.Language;
    ASSERT_TRUE(Optionen->SetLanguage(language == CTexts::German ? CTexts::English : CTexts::German));
    ASSERT_NE(GetText(5977), before);
    page_->LanguageChanged();
    EXPECT_EQ(list->itemText(1), AnsiToQString(GetText(5977)));
    EXPECT_EQ(list->currentText(), "Beton");
    EXPECT_EQ(paraSet_->ProbeSet, paraSet_->ProbeFile->Fields[0]);
    Optionen->SetLanguage(language);
}

TEST_F(CurveGeneratorPageTest, AddingTheNewCurveToTheCalibrationSet)
{
    MakeProbeSet(3);
    Range("0", "40", 1);
    page_->NewCurve_Name->setEditText("Beton");
    int added = 0;
    page_->OnCurveAdded = [&added](CParaSet&) { ++added; };
    Refresh();
    ASSERT_TRUE(page_->NewCalibCurve->Active());
    ASSERT_TRUE(page_->NewCurve_AddToCalibSet->isEnabled());
    EXPECT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5938);
    const int points = page_->NewCalibCurve->Count();
    page_->NewCurve_AddToCalibSet->click();
    ASSERT_EQ(paraSet_->CalibrationSet->Curves.Count(), 2);
    const CCalibrationCurve& curve = *paraSet_->CalibrationSet->Curve(1);
    EXPECT_EQ(curve.Name, "Beton");
    EXPECT_EQ(curve.Divisor, 10);
    EXPECT_EQ(curve.TempSetPoint, 450);
    EXPECT_EQ(curve.MeasuringMode, 2);
    EXPECT_EQ(curve.DacStart, 0);
    EXPECT_EQ(curve.DacRange, 400);
    EXPECT_EQ(curve.LanguageWord, 2 << 2);
    // The extension point at From 0 has the secondary value 0, which the end
    // point holds.
    ASSERT_DOUBLE_EQ(page_->NewCalibCurve->XValue(0), 0);
    EXPECT_EQ(curve.PointCount, points - 1 + 2);
    EXPECT_EQ(curve.PrimaryValues.front(), 0);
    EXPECT_EQ(curve.PrimaryValues.back(), 4095);
    EXPECT_EQ(paraSet_->Words[12], 2);
    EXPECT_NE(std::find(paraSet_->ChangedAddresses.begin(), paraSet_->ChangedAddresses.end(), 24u),
              paraSet_->ChangedAddresses.end());
    EXPECT_EQ(paraSet_->CalibrationSet->State, 2);
    EXPECT_EQ(added, 1);
    // The name is now taken.
    EXPECT_FALSE(page_->NewCurve_AddToCalibSet->isEnabled());

    // Without probes an empty curve takes the device's curve header words.
    DiscardProbes();
    paraSet_->Words[40 - 14] = 1;   // curve info
    paraSet_->Words[40 - 17] = 380; // set point
    page_->NewCurve_Name->setEditText("Leer");
    Refresh(page_->NewCurve_Name);
    EXPECT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5940);
    page_->NewCurve_AddToCalibSet->click();
    ASSERT_EQ(paraSet_->CalibrationSet->Curves.Count(), 3);
    const CCalibrationCurve& empty = *paraSet_->CalibrationSet->Curve(2);
    EXPECT_EQ(empty.PointCount, 2);
    EXPECT_EQ(empty.CurveInfo, 1);
    EXPECT_EQ(empty.TempSetPoint, 380);
    EXPECT_EQ(empty.SecondaryValues, (std::vector<int> {4095, 0}));
    EXPECT_EQ(paraSet_->Words[12], 3);
}

// Every box of the new curve stands behind a caption that says what it is,
// whole, in either language; the box captioned as the curve's name is the
// one whose name lets the built curve be added.
TEST_F(CurveGeneratorPageTest, TheNewCurvesBoxesSayWhatTheyAre)
{
    const struct {
        QWidget* box;
        int text;
    } boxes[] = {{page_->NewCurve_From, 5909},
                 {page_->NewCurve_To, 5910},
                 {page_->NewCurve_Divisor, 5923},
                 {page_->NewCurve_Name, 5925},
                 {page_->NewCurve_BeamDestination, 5953}};
    const int language = Optionen->Texts.Language;
    for (const int shown : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(shown));
        page_->LanguageChanged();
        Application->ProcessMessages();
        for (const auto& b : boxes) {
            SCOPED_TRACE(GetText(b.text));
            const auto found = std::find_if(page_->BoxCaptions.begin(), page_->BoxCaptions.end(),
                                            [&b](QLabel* caption) { return caption->buddy() == b.box; });
            ASSERT_NE(found, page_->BoxCaptions.end());
            QLabel* caption = *found;
            EXPECT_TRUE(caption->isVisible());
            EXPECT_EQ(GetCaption(caption), GetText(b.text));
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << "cut off";
            EXPECT_LE(caption->geometry().right(), b.box->geometry().left()) << "over its box";
            EXPECT_EQ(caption->geometry().center().y(), b.box->geometry().center().y()) << "not in its row";
        }
    }
    Optionen->SetLanguage(language);
    page_->LanguageChanged();

    MakeProbeSet(3);
    Range("0", "40", 1);
    Refresh();
    ASSERT_TRUE(page_->NewCalibCurve->Active());
    ASSERT_FALSE(page_->NewCurve_AddToCalibSet->isEnabled());
    const auto named = std::find_if(page_->BoxCaptions.begin(), page_->BoxCaptions.end(),
                                    [](QLabel* caption) { return GetCaption(caption) == GetText(5925); });
    ASSERT_NE(named, page_->BoxCaptions.end());
    auto* nameBox = qobject_cast<QComboBox*>((*named)->buddy());
    ASSERT_NE(nameBox, nullptr);
    ASSERT_NE(nameBox->lineEdit(), nullptr);
    UserClick(nameBox->lineEdit());
    UserType(nameBox->lineEdit(), "Estrich");
    EXPECT_TRUE(page_->NewCurve_AddToCalibSet->isEnabled());
    EXPECT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5938);
    UserClick(page_->NewCurve_AddToCalibSet);
    ASSERT_EQ(paraSet_->CalibrationSet->Curves.Count(), 2);
    EXPECT_EQ(paraSet_->CalibrationSet->Curve(1)->Name, "Estrich");
}

// Moving the frequency track bar to a frequency where the probes are not
// monotonic hides the curve: the add button then offers the empty curve it
// would create, and the generated curve again once the bar moves back.
TEST_F(CurveGeneratorPageTest, TheAddButtonFollowsTheCurveTheTrackBarBuilds)
{
    MakeProbeSet(3);
    Range("0", "40");
    page_->NewCurve_Name->setEditText("Beton");
    Refresh();
    // The box's tick, at its left.
    UserClick(page_->NewCurve_AutomaticFreq, QPoint(8, page_->NewCurve_AutomaticFreq->height() / 2));
    ASSERT_FALSE(page_->NewCurve_AutomaticFreq->isChecked());
    CTrackBar* bar = page_->NewCurve_FrequenceTrackBar;
    ASSERT_LT(bar->Position(), 6);
    ASSERT_TRUE(page_->NewCalibCurve->Active());
    ASSERT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5938);
    ASSERT_TRUE(bar->isEnabled());
    page_->activateWindow();
    bar->setFocus();
    for (int i = 0; i < 20 && bar->Position() < 6; ++i)
        UserKey(bar, Qt::Key_Right);
    ASSERT_EQ(bar->Position(), 6);
    EXPECT_FALSE(page_->NewCalibCurve->Active());
    EXPECT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5940);
    UserKey(bar, Qt::Key_Left);
    EXPECT_TRUE(page_->NewCalibCurve->Active());
    EXPECT_EQ(GetTag(page_->NewCurve_AddToCalibSet), 5938);
}

// The slope figures belong to the curve shown: a new probe set whose one
// probe is not measured yet builds no curve and shows none.
TEST_F(CurveGeneratorPageTest, TheSlopeFiguresGoWithTheCurveTheyBelongTo)
{
    MakeProbeSet(3);
    Range("0", "40");
    Refresh();
    ASSERT_TRUE(page_->NewCalibCurve->Active());
    ASSERT_NE(GetCaption(page_->NewCurve_Quality), GetText(5941));
    ASSERT_NE(GetCaption(page_->NewCurve_RiseOverall), GetText(5942));
    MakeProbeSet(1, 0);
    Refresh();
    EXPECT_EQ(page_->NewCalibCurve->Count(), 0);
    EXPECT_EQ(GetCaption(page_->NewCurve_Quality), GetText(5941));
    EXPECT_EQ(GetCaption(page_->NewCurve_RiseOverall), GetText(5942));
}

// A measuring range a curve cannot hold adds no curve. One whose end under
// the divisor passes the device's full scale (the curve ends there; 40,5
// with "zwei (x,yy)" is 4100) is refused at its box: the box turns red, the
// page says why, and no curve is offered. One whose DAC words would not be
// unsigned is refused when the curve is added, and the user is told.
TEST_F(CurveGeneratorPageTest, AMeasuringRangeACurveCannotHoldAddsNoCurve)
{
    MakeProbeSet(3);
    page_->NewCurve_Name->setEditText("Beton");
    const struct {
        const char* from;
        const char* to;
        int divisor;
        bool refusedAtTheBox;
        bool red; // the box of "bis" (an end not above the start is red too)
    } cases[] = {{"-1", "40", 1, false, false},   {"40", "0", 1, false, true}, {"0", "7000", 1, true, true},
                 {"0", "40.5", 2, true, true},    {"0", "45", 2, true, true},  {"0", "409.5", 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        Range(c.from, c.to, c.divisor);
        Refresh();
        EXPECT_EQ(CCurveGeneratorPage::IsMarkedInvalid(page_->NewCurve_To), c.red);
        const std::string cause = QStringToAnsi(page_->NewCurve_NoCurveCause->text());
        if (c.refusedAtTheBox) {
            EXPECT_EQ(cause, NewCurveFaultText(NewCurveFault::RangeBeyondFullScale, "", 4095, false));
            EXPECT_NE(cause.find("4095"), std::string::npos) << cause;
            EXPECT_FALSE(page_->NewCalibCurve->Active());
            EXPECT_FALSE(page_->NewCurve_AddToCalibSet->isEnabled());
            continue;
        }
        Dialogs.Clear();
        page_->NewCurve_AddToCalibSet->click();
        EXPECT_EQ(paraSet_->CalibrationSet->Curves.Count(), 1);
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_EQ(Dialogs.Last().Text.rfind(GetText(5887), 0), 0u) << Dialogs.Last().Text;
    }

    // Within the full scale the box is as the user typed it, and the curve
    // added ends at the full scale.
    Range("0", "40", 2);
    Refresh();
    EXPECT_FALSE(CCurveGeneratorPage::IsMarkedInvalid(page_->NewCurve_To));
    ASSERT_TRUE(page_->NewCurve_AddToCalibSet->isEnabled());
    page_->NewCurve_AddToCalibSet->click();
    ASSERT_EQ(paraSet_->CalibrationSet->Curves.Count(), 2);
    const CCalibrationCurve& added = *paraSet_->CalibrationSet->Curve(1);
    ASSERT_FALSE(added.SecondaryValues.empty());
    EXPECT_EQ(added.SecondaryValues.back(), 4095);
    EXPECT_EQ(added.PrimaryValues.back(), 4095);
    for (size_t i = 0; i < added.SecondaryValues.size(); ++i) {
        EXPECT_LE(added.SecondaryValues[i], 4095) << i;
        EXPECT_LE(added.PrimaryValues[i], 4095) << i;
    }
}

TEST_F(CurveGeneratorPageTest, Picture)
{
    LocaleGuard guard(FormatSettings::German());
    CMessfeld& set = MakeProbeSet(4);
    set.CurrentLayerIndex = -1;
    set.SelectLayer(1);
    Range("0", "60", 1);
    page_->NewCurve_Name->setEditText("Beton");
    Refresh(page_->NewCurve_Name);
    ASSERT_TRUE(page_->NewCalibCurve->Active());
    Application->ProcessMessages();
    const QString folder = QString::fromUtf8(KELMO_SCREENSHOT_FOLDER);
    QDir().mkpath(folder);
    const QPixmap picture = page_->grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(folder + "/CurveGeneratorPage.png", "PNG"));
}

} // namespace
