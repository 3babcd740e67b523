// The README's road without a device: kelmo-devsim runs as its own process
// on a pseudo-terminal, the program starts with the KELMO_COM_MAP setting
// it prints, and the user reads the device through the import dialog
// (terminal menu, source "device on COM3", the device type, "download
// data") into the device-data tree - for each handheld kind and the lab
// device, and with the simulator's options; and a sensor bus recorded into
// archives.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/ProtocolQEL2.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "tests/device/PortTestClock.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "app/Texts.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/ParaSet.h"
#include "modules/CControlBoxForm.h"
#include "platform/ChartSeries.h"
#include "platform/Numbers.h"
#include "platform/Clock.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"
#include "platform/Cp1252.h"
#include "platform/WidgetText.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "modules/DblVec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// kelmo-devsim as a child process; ended when the object goes.
class Devsim {
public:
    ~Devsim()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000))
                process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // Starts it and reads its first lines: true once it printed the
    // setting to start the program with.
    bool Start(const QStringList& arguments)
    {
        process_.start(KELMO_DEVSIM, arguments);
        if (!process_.waitForStarted(5000))
            return false;
        std::string out;
        const std::string prefix = "Start the program with: KELMO_COM_MAP=";
        while (out.find('\n', out.find(prefix)) == std::string::npos || out.find(prefix) == std::string::npos) {
            if (!process_.waitForReadyRead(5000))
                return false;
            out += process_.readAllStandardOutput().toStdString();
        }
        const size_t at = out.find(prefix) + prefix.size();
        Map = out.substr(at, out.find('\n', at) - at);
        Banner = out.substr(0, out.find('\n'));
        return true;
    }
    // Ends it as Ctrl-C would: what it printed from then on.
    std::string Stop()
    {
        process_.terminate();
        process_.waitForFinished(5000);
        return process_.readAllStandardOutput().toStdString();
    }
    // Types a line into its terminal and waits until it printed awaited.
    bool Type(const std::string& line, const std::string& awaited)
    {
        process_.write((line + "\n").c_str());
        std::string out;
        while (out.find(awaited) == std::string::npos) {
            if (!process_.waitForReadyRead(5000))
                return false;
            out += process_.readAllStandardOutput().toStdString();
        }
        return true;
    }
    // Runs it with options it refuses: its exit code and complaint.
    int Refused(const QStringList& arguments, std::string& complaint)
    {
        process_.start(KELMO_DEVSIM, arguments);
        if (!process_.waitForFinished(5000))
            return -1;
        complaint = process_.readAllStandardError().toStdString();
        return process_.exitCode();
    }

    std::string Map;
    std::string Banner;

private:
    QProcess process_;
};

struct Road {
    const char* name;
    QStringList arguments;
    int deviceType; // item of the dialog's device-type list
    std::string root;
    // Field names in the tree, each with its number of layers.
    std::vector<std::pair<std::string, int>> fields;
    // Single values that came in (-1: not looked at).
    int singleValues = -1;
};

// The road's name stands for it in test listings instead of its bytes.
void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

class DevsimRoadTest : public MainWindowTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        WriteSettings("[terminal]\r\nterminalbuffer=" + (tmp_ / "TerminalBuffer.qel") + "\r\n");
    }
    void TearDown() override
    {
        ::unsetenv("KELMO_COM_MAP");
        MainWindowTest::TearDown();
    }
    std::string T(int id) const { return Optionen->GetText(id); }

    // The terminal menu's "read device" entry, and in the dialog it shows
    // what the README tells the user to choose.
    std::vector<std::string> ReadDevice(int deviceType)
    {
        std::vector<std::string> memo;
        QTimer::singleShot(0, [&] {
            QComboBox* sources = TerminalForm->ComboBox_TerminalPort;
            const int port = sources->findText(AnsiToQString(T(2038) + "COM3"));
            EXPECT_GE(port, 0) << "the simulator's port is offered";
            sources->setCurrentIndex(port);
            Q_EMIT sources->activated(port);
            TerminalForm->ComboBox_Terminaltype->setCurrentIndex(deviceType);
            Q_EMIT TerminalForm->ComboBox_Terminaltype->activated(deviceType);
            if (TerminalForm->Converter)
                TerminalForm->Converter->RawSilenceMs = 300; // the raw stream ends sooner
            TerminalForm->Button_load->click();
            memo = TerminalForm->MemoLines();
            if (TerminalForm->AutoHide->Active())
                TerminalForm->AutoHideTimer(); // what the dialog does a second later
            else
                TerminalForm->reject();
        });
        MainForm->Terminal_Submenu_COM_Load->trigger();
        return memo;
    }
};

TEST_P(DevsimRoadTest, FieldsReachTheDeviceDataTree)
{
    const Road& road = GetParam();
    Devsim devsim;
    ASSERT_TRUE(devsim.Start(road.arguments));
    EXPECT_EQ(devsim.Map.substr(0, 5), "COM3=");
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);

    Create();
    Application->CreateForm(TerminalForm);
    Show();
    const std::vector<std::string> memo = ReadDevice(road.deviceType);
    ASSERT_FALSE(memo.empty());
    EXPECT_EQ(memo.back(), road.fields.empty() ? T(2015) : T(2010)) << devsim.Banner;

    QTreeWidgetItem* root = MainForm->Terminal_TreeView->topLevelItem(0);
    ASSERT_TRUE(root);
    std::vector<std::pair<std::string, int>> fields;
    for (int i = 0; i < root->childCount(); ++i)
        fields.emplace_back(GetNodeText(root->child(i)), root->child(i)->childCount());
    EXPECT_EQ(fields, road.fields);
    if (!road.fields.empty()) {
        EXPECT_EQ(GetNodeText(root), road.root);
    }
    // Every layer holds measured values.
    ASSERT_TRUE(TerminalForm->DeviceFile);
    for (const CMessfeld* field : TerminalForm->DeviceFile->Fields) {
        for (const CLayer* layer : field->Layers) {
            int defined = 0;
            for (const CDoubleVector& column : layer->Values)
                defined += static_cast<int>(std::count_if(column.begin(), column.end(), IsDefinedValue));
            EXPECT_GT(defined, 0) << field->Name << " / " << layer->QuantityName;
        }
        if (road.singleValues >= 0 && field->Name == T(2056)) {
            int values = 0;
            for (const CDoubleVector& column : field->Layers[0]->Values)
                values += column.size() > 2 && IsDefinedValue(column[2]);
            EXPECT_EQ(values, road.singleValues);
        }
    }
    EXPECT_FALSE(MainForm->MainPort->Connected);
}

// The expected trees use the program's German texts (language 2 of the
// settings): "Einzelwerte" is the field of a handheld's single values.
const Road kRoads[] = {
    {"Kelmo640ByDefault", {}, 1, "Kelmo640 V3.1(S-Nr:64001)@COM3",
     {{"Wand 1", 2}, {"Wand 2", 2}, {"Wand 3", 2}, {"Einzelwerte", 1}}, 3},
    {"Kelmo640UnreadableSingle", {"--sets", "1", "--unreadable-single", "2"}, 1, "Kelmo640 V3.1(S-Nr:64001)@COM3",
     {{"Wand 1", 2}, {"Einzelwerte", 1}}, 2},
    {"Kelmo520", {"--kind", "520"}, 0, "Kelmo520/530@COM3", {{"Bad", 1}, {"K\xFC" "che", 1}, {"Verlauf", 1}}},
    {"KelmoLab", {"--kind", "lab"}, 2, "KLab 2.4(S-Nr:9001)@COM3",
     {{"KelmoLab-1", 2}, {"KelmoLab-2", 2}, {"KelmoLab-3", 2}}},
    {"Kelmo640SetsAndFields", {"--sets", "1", "--fields", "3"}, 1, "Kelmo640 V3.1(S-Nr:64001)@COM3",
     {{"Wand 1", 3}, {"Einzelwerte", 1}}},
    {"KelmoLabOneBlockEach", {"--kind", "lab", "--sets", "2", "--fields", "1", "--serial", "77"}, 2,
     "KLab 2.4(S-Nr:77)@COM3", {{"KelmoLab-1", 1}, {"KelmoLab-2", 1}}},
    {"Kelmo520Empty", {"--kind", "520", "--empty"}, 0, "", {}},
    {"Kelmo640Empty", {"--empty"}, 1, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Devices, DevsimRoadTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

TEST(Devsim, RefusesOptionsThatDoNotFitTheKind)
{
    const std::vector<QStringList> refused = {
        {"--kind", "520", "--fields", "2"}, {"--kind", "vcr"}, {"--sets", "0"}, {"--sets", "51"},
        {"--kind", "640", "--sweep", "100-200"}, {"--kind", "520", "--id", "5"}, {"--com"},
        {"--profile", "pqt999"}, {"--profile", "klab", "--kind", "640"}, {"--ids", "1F"}, {"--silent", "11"},
        {"--ids", "10-12", "--silent", "20"}, {"--ids", "10", "--id", "5"}, {"--kind", "bus", "--setting", "6"},
        {"--kind", "bus", "--stored", "60001"}, {"--kind", "bus", "--fields", "2"},
        {"--ids", "10-12", "--setting", "20:0=2"}, {"--ids", "10-12", "--setting", "10:0"},
        {"--kind", "bus", "--sets", "3"}, {"--kind", "sensor", "--stream", "01-03"},
        {"--kind", "bus", "--stream", "03-01"}, {"--ids", "10-12", "--kind", "sensor"},
        {"--unreadable-single", "4"}, {"--unreadable-single", "0"}, {"--kind", "lab", "--unreadable-single", "1"},
        {"--kind", "lab", "--unanswered", "9183"}, {"--unanswered", "918"}, {"--unanswered", "91G3"},
        {"--unanswered", ""}, {"--probe", "5"}, {"--kind", "bus", "--probe", "5"}, {"--kind", "sensor", "--probe", "101"},
        {"--kind", "sensor", "--probe", "nass"}, {"--also", "12:klab"}, {"--profile", "pqt720", "--also", "12:pqt999"},
        {"--profile", "pqt720", "--also", "10:klab"}, {"--profile", "pqt720", "--also", "12:klab", "--also", "12:hqt720"},
        {"--profile", "pqt720", "--also", "klab"}, {"--kind", "lab", "--line-goes-after", "5"},
        {"--line-goes-after", "viele"}, {"--refuse-records-after", "3"}};
    for (const QStringList& arguments : refused) {
        Devsim devsim;
        std::string complaint;
        EXPECT_EQ(devsim.Refused(arguments, complaint), 2) << arguments.join(' ').toStdString();
        EXPECT_NE(complaint.find("usage: kelmo-devsim"), std::string::npos);
    }
}

// A sensor of an identity profile: device setup reads its identity, its
// parameter block and its calibration curves.
TEST(Devsim, SensorProfileReadsAsAParameterSet)
{
    CTexts texts;
    texts.Install();
    Devsim devsim;
    ASSERT_TRUE(devsim.Start({"--profile", "klab", "--serial", "991299999", "--com", "7"}));
    const std::string map = devsim.Map;
    ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    CComPortQEL2 port;
    ASSERT_TRUE(port.Connect(7, ProtocolKindQEL2, 0, 57600));
    int error = 0;
    std::string identification;
    ASSERT_TRUE(port.ReadIdentification(error, identification));
    const CParaSet set(ParaSetSource::Device, identification, 3, nullptr, &port);
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
    EXPECT_EQ(set.DeviceType, "KLab");
    EXPECT_TRUE(set.VersionSuffixU);
    EXPECT_EQ(set.Table0Address, 0x0300);
    EXPECT_TRUE(set.HasConditions);
    EXPECT_EQ(set.SerialNumber, 991299999u);
    ASSERT_NE(set.CalibrationSet, nullptr);
    EXPECT_EQ(set.CalibrationSet->Name, "KLab_991299999");
    EXPECT_EQ(set.CalibrationSet->CurveCount, 2u);
    EXPECT_EQ(set.CalibrationSet->Curves[0], "Zementestrich");
}

// A line of two profile sensors: each answers at its own bus id as its
// profile, the second given by --also.
TEST(Devsim, AFurtherSensorAnswersAtItsOwnId)
{
    Devsim devsim;
    ASSERT_TRUE(devsim.Start({"--profile", "pqt720", "--also", "12:klab", "--com", "7"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    CComPortQEL2 port;
    ASSERT_TRUE(port.Connect(7, ProtocolKindQEL2, 0, 57600));
    ASSERT_TRUE(port.Codec);
    for (const auto& [id, type] : {std::pair {0x10, "PQT720"}, std::pair {0x12, "KLab"}}) {
        port.Codec->SetPeerId(static_cast<uint8_t>(id));
        int error = 0;
        std::string identification;
        ASSERT_TRUE(port.ReadIdentification(error, identification)) << id;
        EXPECT_EQ(identification.substr(0, identification.find(' ')), type);
    }
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

// A Kelmo640 started with --unanswered leaves the requests that begin with
// the given bytes unanswered, every time, and answers all others. The
// clock stands still: an answer is never overtaken, and only while a silent
// request waits does the test move it.
TEST(Devsim, Kelmo640LeavesTheChosenRequestsUnanswered)
{
    Devsim devsim;
    ASSERT_TRUE(devsim.Start({"--unanswered", "9183", "--unanswered", "A240", "--com", "7"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    CComPortQEL2 port;
    ASSERT_TRUE(port.Connect(7, ProtocolKindQEL2, 0, 57600));
    ASSERT_TRUE(port.Codec);
    port.Codec->SetPeerId(1);
    PortTestClock clock;
    clock.TimeOutAfterEachFrame(port);
    bool silent = false;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (silent)
            clock.Advance(100);
    });
    mover.start(1);

    int error = 0;
    int flags = 0;
    ASSERT_TRUE(port.ReadDataSetInfo(error, 0, 0, flags)) << error;
    EXPECT_EQ(flags & 0x11, 0x11) << "a measurement";
    std::string text;
    EXPECT_TRUE(port.ReadDataSetText(error, 128, text)) << error;
    EXPECT_EQ(text, "Messung 1");
    silent = true;
    for (int again = 0; again < 2; ++again) {
        EXPECT_FALSE(port.ReadDataSetText(error, 131, text));
        EXPECT_EQ(error, ErrorCode::Timeout);
        RecordRequest count;
        count.Request = 0x40;
        count.RecordWidth = 2;
        std::vector<const uint8_t*> pointers;
        EXPECT_FALSE(port.ReadStoredRecords(error, count, nullptr, pointers));
        EXPECT_EQ(error, ErrorCode::Timeout);
    }
    silent = false;
    uint16_t divisor = 0;
    EXPECT_TRUE(port.ReadDataSetValue(error, 133, divisor)) << error;
    EXPECT_EQ(divisor, 10);
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

// The data-set logger: a device of type 9 whose channels and current
// records the table recording reads, a new record for every request.
TEST(Devsim, LoggerAnswersWithItsChannelsAndANewRecordEachTime)
{
    Devsim devsim;
    ASSERT_TRUE(devsim.Start({"--kind", "logger", "--com", "7"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    CComPortQEL2 port;
    ASSERT_TRUE(port.Connect(7, ProtocolKindQEL2, 0, 57600));
    ASSERT_TRUE(port.Codec);
    port.Codec->SetPeerId(1);
    int error = 0;
    int type = 0;
    EXPECT_TRUE(port.ReadDeviceType(error, type));
    EXPECT_EQ(type, 9);
    std::vector<uint8_t> kinds;
    for (int c = 0; c < 60; ++c) {
        uint8_t kind = 0;
        ASSERT_TRUE(port.ReadChannelKind(error, c, kind));
        if (kind == 0)
            break;
        kinds.push_back(kind);
    }
    EXPECT_EQ(kinds, (std::vector<uint8_t> {18, 19, 22, 2}));
    kinds.push_back(0);
    for (int i = 0; i < 2; ++i) {
        RecordRequest request;
        request.Request = 0x40 | 3;
        std::vector<const uint8_t*> pointers;
        ASSERT_TRUE(port.ReadCurrentRecord(error, request, kinds.data(), pointers)) << error;
        EXPECT_EQ(request.RecordsReceived, 1);
    }
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

} // namespace

namespace {

// The sensor bus: every id answers its own serial number and settings, a
// broadcast measurement is answered id by id through the polls, and a
// sensor hands out the data sets it keeps.
TEST(Devsim, SensorBusAnswersEachIdFromItsOwnState)
{
    Devsim devsim;
    ASSERT_TRUE(devsim.Start({"--ids", "10-12", "--setting", "6=0x1437", "--reference-zero", "11", "--stored", "5",
                              "--serial", "7000", "--setting", "12:0=2", "--com", "7"}));
    EXPECT_EQ(devsim.Banner.substr(0, 38), "Simulated sensor bus, ids 10 11 12, on");
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    CComPortQEL2 port;
    ASSERT_TRUE(port.Connect(7, ProtocolKindQEL2, 0, 57600));
    ASSERT_TRUE(port.Codec);
    int error = 0;
    ASSERT_EQ(port.SetBroadcast(0xFF, "12 11 10"), 3);
    uint32_t serial = 0;
    port.ReadSerialNumber(error, serial);
    for (uint32_t id : {0x10, 0x11, 0x12}) {
        ASSERT_TRUE(port.ReadSerialNumber(error, serial)) << error;
        EXPECT_EQ(serial, 7000 + id);
    }
    ASSERT_EQ(port.SetBroadcast(0xFF, "12 11 10"), 3);
    const int32_t adc1[3] = {1, 0, 0};
    std::vector<int32_t> values;
    port.ReadMeasurement(error, 7, adc1, values);
    for (int32_t reference : {2000, 0, 2000}) {
        values.clear();
        ASSERT_TRUE(port.ReadMeasurement(error, 7, adc1, values)) << error;
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], reference);
        EXPECT_GT(values[1], 0);
    }
    port.Codec->SetPeerId(0x12);
    uint16_t setting = 0;
    ASSERT_TRUE(port.ReadSetting(error, 6, setting));
    EXPECT_EQ(setting, 0x1437);
    ASSERT_TRUE(port.ReadSetting(error, 0, setting));
    EXPECT_EQ(setting, 2);
    port.Codec->SetPeerId(0x10);
    ASSERT_TRUE(port.ReadSetting(error, 0, setting));
    EXPECT_EQ(setting, 1);
    // The five kept data sets, and maybe some measured since (every 200 ms).
    ValueBlockRequest request;
    request.Request = 0x40 | 3;
    values.clear();
    ASSERT_TRUE(port.ReadValueBlock(error, 1, 2, request, values)) << error;
    EXPECT_EQ(request.RecordsReceived, 3);
    EXPECT_GE(request.Status, 2);
    EXPECT_EQ(values[0], 1000);
    EXPECT_EQ(values[5], 1005);
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

// kelmo-devsim as the streaming sensor 01 (sub-sensors 01 to 03) behind
// COM7, with further options, and port listening to it on COM7.
void ListenToStreamingDevsim(Devsim& devsim, const QStringList& more, CComPortQEL2& port)
{
    ASSERT_TRUE(devsim.Start(QStringList {"--ids", "01", "--stream", "01-03"} + more
                             + QStringList {"--setting", "6=0x0137", "--com", "7"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    ASSERT_TRUE(port.Connect(7, ProtocolKindQEL2, 0, 57600));
    ASSERT_TRUE(port.Codec);
    port.Codec->SetPeerId(0x01);
    port.SetTimeout(-1);
}

// The streaming sensor: its frames come unasked while the program listens.
TEST(Devsim, StreamingSensorSendsWhatItMeasures)
{
    Devsim devsim;
    CComPortQEL2 port;
    ASSERT_NO_FATAL_FAILURE(ListenToStreamingDevsim(devsim, {}, port));
    ValueBlockRequest request;
    request.Request = 0x80 | 19;
    std::vector<int32_t> values;
    int error = 0;
    ASSERT_TRUE(port.ReadValueBlock(error, 1, 3, request, values)) << error;
    EXPECT_GE(request.RecordsReceived, 1);
    EXPECT_EQ(values[1] - values[0], 1) << "consecutive values of one data set";
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
    // At its end it says what it sent, to set against what a recording kept.
    int blocks = 0;
    int sets = 0;
    const std::string end = devsim.Stop();
    const size_t at = end.find("Streamed ");
    ASSERT_NE(at, std::string::npos) << end;
    ASSERT_EQ(std::sscanf(end.c_str() + at, "Streamed %d blocks holding %d data sets", &blocks, &sets), 2) << end;
    EXPECT_GE(blocks, 1);
    EXPECT_GE(sets, request.RecordsReceived);
}

// Blocks that the streaming sensor sends back to back in one write are each
// taken by one listen, whatever the burst: the data sets of consecutive
// listens follow each other without a gap. A block is about 124 bytes, so
// from a burst of 3 on one write holds more than the port's receive buffer
// (266 bytes) and a block lies split across two reads; a burst of 8 holds
// nearly four buffers. Each burst is listened to at least twice over.
void ListenToBursts(int burst)
{
    SCOPED_TRACE("burst " + std::to_string(burst));
    Devsim devsim;
    CComPortQEL2 port;
    ASSERT_NO_FATAL_FAILURE(ListenToStreamingDevsim(devsim, {"--stream-burst", QString::number(burst)}, port));
    // A listen that nothing ends would wait for ever: the test gives up.
    QTimer giveUp;
    QObject::connect(&giveUp, &QTimer::timeout, [&port] { port.EndPendingWait(); });
    giveUp.start(20000);
    int32_t next = -1; // the first value of the data set expected next
    for (int listen = 0; listen < 2 * burst + 2; ++listen) {
        ValueBlockRequest request;
        request.Request = 0x80 | 19;
        std::vector<int32_t> values;
        int error = 0;
        ASSERT_TRUE(port.ReadValueBlock(error, 1, 3, request, values)) << "listen " << listen << ": " << error;
        ASSERT_EQ(request.RecordsReceived, 19) << "full blocks only";
        if (next >= 0) {
            ASSERT_EQ(values[0], next) << "listen " << listen << " follows the one before";
        }
        next = values[static_cast<size_t>(3 * 19 - 1)] + 1;
    }
    port.Disconnect();
    ::unsetenv("KELMO_COM_MAP");
}

// Each burst's simulator streams at its real measurement period, so the
// three bursts run at the same time: a process has one line open at a time,
// so the bursts 2 and 3 are listened to by this test run once more in
// processes of its own (KELMO_TEST_STREAM_BURST names the burst), and 8 here.
TEST(Devsim, StreamedBurstsLoseNoBlock)
{
    if (const char* only = std::getenv("KELMO_TEST_STREAM_BURST")) {
        ListenToBursts(std::atoi(only));
        return;
    }
    std::vector<std::unique_ptr<QProcess>> others;
    for (int burst : {2, 3}) {
        auto& other = others.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KELMO_TEST_STREAM_BURST", QString::number(burst));
        // The process runs this test alone, whatever shard of its suite
        // this one is.
        for (const char* shards : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "KELMO_TEST_PROCESSES"})
            environment.remove(shards);
        other->setProcessEnvironment(environment);
        other->setProcessChannelMode(QProcess::MergedChannels);
        other->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_filter=Devsim.StreamedBurstsLoseNoBlock", "--gtest_brief=1"});
    }
    ListenToBursts(8);
    for (const auto& other : others) {
        const bool finished = other->state() == QProcess::NotRunning || other->waitForFinished(60000);
        const std::string output = other->readAll().toStdString();
        EXPECT_TRUE(finished) << output;
        EXPECT_EQ(other->exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(other->exitCode(), 0) << output;
    }
}
} // namespace

namespace {

// Real time, except that the program's sleeps (the pause between a
// recording's data sets, the pause after a request that expects no answer)
// pass at once and move the clock on by their length; time-outs and timers
// run on real time.
class SleepsPassAtOnce : public SystemClock {
public:
    SleepsPassAtOnce() { SetClockSource(this); }
    ~SleepsPassAtOnce() override { SetClockSource(nullptr); }
    SleepsPassAtOnce(const SleepsPassAtOnce&) = delete;
    SleepsPassAtOnce& operator=(const SleepsPassAtOnce&) = delete;

    uint64_t TickMs() override { return SystemClock::TickMs() + slept_; }
    void SleepMs(uint32_t ms) override { slept_ += ms; }
    double LocalNow() override { return SystemClock::LocalNow() + Days(); }
    void LocalNowAndOffset(double& local, double& offset) override
    {
        SystemClock::LocalNowAndOffset(local, offset);
        local += Days();
    }

private:
    double Days() const { return static_cast<double>(slept_.load()) / 86400000.0; }
    std::atomic<uint64_t> slept_ {0};
};

// The archive recording's road: kelmo-devsim serves a bus of sensors, the
// main window records from them into archives of the data folder, and the
// archives show in the archive tree.
class DevsimArchiveRoad : public MainWindowTest {
protected:
    void TearDown() override
    {
        ::unsetenv("KELMO_COM_MAP");
        MainWindowTest::TearDown();
    }
    SleepsPassAtOnce clock;
    // kelmo-devsim with arguments behind the COM name they give, the main
    // window shown, and a 2D recording of four data sets from the sensors
    // 10 to 11 by ADC 1 that the stop button ends after its first file.
    TMainForm* ShowOnBus(const QStringList& arguments)
    {
        if (!devsim.Start(arguments))
            return nullptr;
        ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
        TMainForm* form = CreateAndShow();
        COptionen& o = *Optionen;
        o.EnableArchiv = 1;
        o.SensorIdFirst = 0x10;
        o.SensorIdLast = 0x11;
        o.Methode = 0x12; // direct frequency index, ADC 1
        o.MonitorTrigger = 2;
        o.DimX = 4;
        o.DimY = 2;
        o.Overlap = 0;
        o.Visualisation = 1;
        form->Monitor->Views.FreeBytes = [form](const std::string&) {
            if (form->Recording->ArchiveFileNumber == 1)
                form->Monitor->Button_MonitorBreak->click();
            return 1ull << 50;
        };
        return form;
    }

    Devsim devsim;
};

TEST_F(DevsimArchiveRoad, RecordingsOfTheBusReachTheArchiveTree)
{
    TMainForm* form = ShowOnBus({"--ids", "10-11", "--com", "7"});
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->MainPort->Connect(7, ProtocolKindQEL2, 0, 57600)) << form->MainPort->ConnectErrorText();
    COptionen& o = *Optionen;
    o.MonitorTriggerValue = 0;
    o.DelayIfNoReceive = 0;
    const struct {
        int visualisation;
        const char* material;
        int fieldType;
    } recordings[] = {{1, "Estrich", 2}, {2, "Beton", 3}};
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.visualisation);
        o.Visualisation = r.visualisation;
        o.ArchivMaterial = r.material;
        form->Monitor->Button_MonitorRunClick();
        EXPECT_EQ(form->Mode, 0);
        ASSERT_EQ(Optionen->Archives.size(), static_cast<size_t>(&r - recordings + 1));
        const CQelArchiv& archive = *Optionen->Archives.back();
        EXPECT_EQ(archive.Material, r.material);
        CQelDatei project(archive.FolderPath + "/000000/000000.qel", CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        EXPECT_EQ(project.Fields[0]->Type, r.fieldType);
        EXPECT_EQ(project.Fields[0]->Columns, 4);
    }
    EXPECT_EQ(form->Archive_TreeView->topLevelItem(0)->childCount(), 2);
    form->MainPort->Disconnect();
}

// Transmissive pairs on kelmo-devsim's bus of four sensors, set up as the
// README has a user do it: the senders 10 and 11 behind COM1, each with its
// receiver two ids up (the field's two rows), connected and started with the
// recording page's buttons. Every data set holds, per pair, the receiver's
// reading over its sender's reference (x 4000); the simulator's readings put
// these into ranges that a read of the senders alone would miss.
TEST_F(DevsimArchiveRoad, TransmissivePairsRecordTheReceiversOverTheirSenders)
{
    TMainForm* form = ShowOnBus({"--ids", "10-13", "--com", "1"});
    ASSERT_TRUE(form);
    COptionen& o = *Optionen;
    o.Transmitiv = 1;
    o.MonitorTriggerValue = 100;
    form->Monitor->Button_MonitorConnect->click();
    ASSERT_TRUE(form->MainPort->Connected) << form->MainPort->ConnectErrorText();
    // The readings of the bus position p: reference 2000, ADC 1 from
    // 1000 + 200 p and ADC 2 from 600 + 100 p, each rising by up to 400
    // and 200; the receivers 12 and 13 stand at positions 2 and 3.
    const struct {
        const char* channel;
        int methode;
        double low[2], high[2];
    } cases[] = {
        {"ADC 1", 0x12, {2800, 3200}, {3600, 4000}},
        {"ADC 2", 0x14, {1600, 1800}, {2000, 2200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        o.Methode = c.methode;
        const size_t before = Optionen->Archives.size();
        form->Monitor->Button_MonitorRun->click();
        const std::string memo = form->Memo->toPlainText().toStdString();
        EXPECT_EQ(memo.find(GetErrorText("", ErrorCode::Timeout)), std::string::npos) << memo;
        ASSERT_EQ(Optionen->Archives.size(), before + 1);
        // The senders in the first rows of the status table, their
        // receivers below them, each with its own serial number.
        for (int row = 1; row <= 4; ++row) {
            const int id = 0x0F + row;
            EXPECT_EQ(GetCell(form->Monitor->Table_MonitorSensorStatus, 0, row), Long2HexString(id, 2));
            EXPECT_EQ(GetCell(form->Monitor->Table_MonitorSensorStatus, 1, row), std::to_string(50000 + id));
        }
        const CQelArchiv& archive = *Optionen->Archives.back();
        CQelDatei project(archive.FolderPath + "/000000/000000.qel", CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        const CMessfeld& field = *project.Fields[0];
        ASSERT_EQ(field.Columns, 4);
        ASSERT_EQ(field.Rows, 2);
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 2; ++row) {
                const double value = field.Layers[0]->Values[static_cast<size_t>(column)][static_cast<size_t>(row)];
                EXPECT_GE(value, c.low[row]) << "data set " << column << ", pair " << row;
                EXPECT_LE(value, c.high[row]) << "data set " << column << ", pair " << row;
            }
    }
    EXPECT_EQ(form->Archive_TreeView->topLevelItem(0)->childCount(), 2);
    form->MainPort->Disconnect();
}

} // namespace

namespace {

// The README's road to a new calibration curve: kelmo-devsim as a sensor of
// a profile, its probe's moisture typed into its terminal before each probe
// is measured; in the program's device-setup mode the sensor's set, a probe
// set on the curve generator, four probes measured and given their
// references, and the curve they give added to the calibration set.
class DevsimCurveRoad : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        answerer_.setInterval(2);
        QObject::connect(&answerer_, &QTimer::timeout, [this] { Answer(); });
        answerer_.start();
    }
    void TearDown() override
    {
        answerer_.stop();
        EXPECT_TRUE(unexpected_.empty()) << unexpected_.front();
        ::unsetenv("KELMO_COM_MAP");
        MainWindowTest::TearDown();
    }
    // Answers the prompt box's questions in order, each by its title; one
    // nobody expected is cancelled after a while and noted.
    void Answer()
    {
        if (!box_ || !box_->isVisible()) {
            ticks_ = 0;
            return;
        }
        const std::string title = QStringToAnsi(box_->windowTitle());
        if (answers_.empty() || title != Optionen->GetText(answers_.front().first)) {
            if (++ticks_ > 2500) {
                ticks_ = 0;
                for (QPushButton* button : {box_->Button_Right, box_->Button_Middle, box_->Button_Left})
                    if (button->isVisible() && button->isEnabled()) {
                        unexpected_.push_back(title);
                        button->click();
                        break;
                    }
            }
            return;
        }
        ticks_ = 0;
        const auto act = answers_.front().second;
        answers_.pop_front();
        act(*box_);
    }
    static std::function<void(TControlBox&)> Press(QPushButton* TControlBox::*button)
    {
        return [button](TControlBox& box) { (box.*button)->click(); };
    }
    static std::function<void(TControlBox&)> Choose(int item)
    {
        return [item](TControlBox& box) {
            box.AuswahlInput->setCurrentIndex(item);
            box.Button_Middle->click();
        };
    }
    static std::function<void(TControlBox&)> Enter(const std::string& text)
    {
        return [text](TControlBox& box) {
            box.StringInput->setText(AnsiToQString(text));
            box.Button_Left->click();
        };
    }
    // Types text into an edit as keys, replacing what it held.
    static void TypeInto(QLineEdit* edit, const std::string& text)
    {
        FocusOn(edit);
        edit->selectAll();
        TypeKeys(AnsiToQString(text));
    }

    Devsim devsim;
    TControlBox* box_ = nullptr;
    QTimer answerer_;
    std::deque<std::pair<int, std::function<void(TControlBox&)>>> answers_;
    std::vector<std::string> unexpected_;
    int ticks_ = 0;
};

TEST_F(DevsimCurveRoad, ProbesOfTypedMoisturesGiveANewCurve)
{
    ASSERT_TRUE(devsim.Start({"--profile", "hqt720", "--probe", "0"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    CreateAndShow();
    box_ = ControlBox;
    MainForm->SetMode(4);
    Application->ProcessMessages();
    CDeviceSetupPart& part = *MainForm->DeviceSetup;

    // The sensor's set, read through the connect button on COM3.
    SetCaption(part.Label_lastDeviceSetupDestination, "HQT720 @ 9600 baud ID(hex): 10");
    SetTag(part.Label_lastDeviceSetupDestination, 0);
    answers_ = {{5814, [](TControlBox& box) {
                     for (int i = 0; i < box.AuswahlInput->count(); ++i)
                         if (box.AuswahlInput->itemText(i).endsWith("COM3"))
                             box.AuswahlInput->setCurrentIndex(i);
                     box.Button_Left->click();
                 }}};
    ASSERT_TRUE(part.Button_DeviceSetupConnect->isVisible());
    UserClick(part.Button_DeviceSetupConnect);
    ASSERT_TRUE(answers_.empty());
    CParaSet* set = part.CurrentParaSet;
    ASSERT_NE(set, nullptr) << QStringToAnsi(part.DeviceSetup_InfoMemo->toPlainText());
    ASSERT_NE(set->CalibrationSet, nullptr);
    const int curves = set->CalibrationSet->Curves.Count();

    // The calibration node shows the curve generator.
    QTreeWidget* tree = part.DeviceSetup_TreeView;
    tree->scrollToItem(set->CalibrationNode);
    int depth = 0;
    for (QTreeWidgetItem* up = set->CalibrationNode->parent(); up; up = up->parent())
        ++depth;
    // On the node's text, which the left panel shows, not the middle of its
    // row, which may lie beyond the panel.
    const QRect row = tree->visualItemRect(set->CalibrationNode);
    UserClick(tree->viewport(), QPoint(row.left() + tree->indentation() * (depth + 1) + 8, row.center().y()));
    Application->ProcessMessages();
    ASSERT_EQ(part.DeviceSetupViewPages->currentWidget(), part.DeviceSetupCurveGeneratorPage);
    CCurveGeneratorPage& page = *part.CurveGenerator;
    page.NewCurve_Divisor->setCurrentIndex(1);
    TypeInto(page.NewCurve_From, "0");
    TypeInto(page.NewCurve_To, "20");
    ASSERT_TRUE(page.ProbeSet_CreateProbe->isEnabled());

    // A probe set "Lehm" of the moisture on dry mass, no heater, swept from
    // 2200 to 3800.
    answers_ = {{5976, [](TControlBox& box) {
                     box.StringInput->setText("Lehm");
                     box.Button_Middle->click();
                 }},
                {5912, Choose(0)},
                {6000, Choose(0)},
                {5989, [](TControlBox& box) {
                     for (QCheckBox* option : box.CheckBoxes)
                         option->setChecked(option == box.CheckBoxes[0]);
                     box.Button_Middle->click();
                 }}};
    UserClick(page.ProbeSet_CreateProbe);
    ASSERT_TRUE(answers_.empty());
    ASSERT_NE(set->ProbeSet, nullptr);
    ASSERT_EQ(set->ProbeSet->YRuler.size(), 161u);

    const char* moistures[] = {"0", "5", "10", "15"};
    for (int row = 0; row < 4; ++row) {
        if (row > 0)
            UserClick(page.ProbeSet_CreateProbe);
        ASSERT_EQ(set->ProbeSet->Layers.size(), static_cast<size_t>(row + 1));
        ASSERT_TRUE(devsim.Type(moistures[row], std::string("Probe of moisture ") + moistures[row] + " in front"));
        answers_ = {{5908, Press(&TControlBox::Button_Left)}};
        UserClick(page.ProbeSet_ProbeMeasurement);
        ASSERT_TRUE(answers_.empty()) << row;
        answers_ = {{5916, Enter(moistures[row])}};
        // The reference: by the button, and by a click into the probe's
        // reference cell.
        if (row % 2 == 0)
            UserClick(page.ProbeSet_SetReference);
        else
            UserClick(page.ProbeList, page.ProbeList->CellRect(2, row).center());
        ASSERT_TRUE(answers_.empty()) << row;
        EXPECT_NE(page.ProbeList->Cell(1, row), "???") << row;
        EXPECT_EQ(page.ProbeList->Cell(3, row), "X") << row;
    }

    // The resonance minimum of each probe gives a point: four points that
    // fall with the moisture, as the typed probes were wetter.
    // On its round mark, which takes the click.
    UserClick(page.NewCurve_Minimummethode, QPoint(8, page.NewCurve_Minimummethode->height() / 2));
    ASSERT_TRUE(page.NewCurve_Minimummethode->isChecked());
    TypeInto(page.NewCurve_Name->lineEdit(), "Lehm");
    ASSERT_TRUE(page.NewCalibCurve->Active());
    ASSERT_EQ(page.NewCalibCurvePoints->Count(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(page.NewCalibCurvePoints->YValue(i), page.NewCalibCurvePoints->YValue(i - 1) - 50) << i;

    ASSERT_TRUE(page.NewCurve_AddToCalibSet->isEnabled());
    UserClick(page.NewCurve_AddToCalibSet);
    ASSERT_EQ(set->CalibrationSet->Curves.Count(), curves + 1);
    const CCalibrationCurve& added = *set->CalibrationSet->Curve(curves);
    EXPECT_EQ(added.Name, "Lehm");
    EXPECT_EQ(added.MeasuringMode, 10);
    EXPECT_EQ(added.CurveInfo, 1) << "falling";
    // The four probes and the two ends at least, in rising FI.
    ASSERT_GE(added.PointCount, 6);
    ASSERT_EQ(added.PrimaryValues.size(), static_cast<size_t>(added.PointCount));
    for (size_t k = 1; k < added.PrimaryValues.size(); ++k)
        EXPECT_LT(added.PrimaryValues[k - 1], added.PrimaryValues[k]) << k;
    EXPECT_EQ(GetNodeText(set->CalibrationNode->child(set->CalibrationNode->childCount() - 1)), "Lehm");
}

} // namespace

// The README's sensor whose period can be tuned, recorded as the README has
// a new user do it: from the start settings only the trigger "periodic
// sychron triggered and read" with its period, the sensor IDs 01 to 01 with
// the subsensor IDs 10 to 10 and the visualisation "diagram(s)" are
// changed. The sensor's own measurement
// type (its setting 0) is read on every cycle, the diagram shows each
// reading and the value range, and the archive holds them.
TEST_F(DevsimArchiveRoad, TheTunableSensorRecordsWithTheSettingsTheReadmeNames)
{
    ASSERT_TRUE(devsim.Start({"--ids", "01", "--setting", "0=2", "--com", "1"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    TMainForm* form = CreateAndShow();
    COptionen& o = *Optionen;
    o.MonitorTrigger = 2;
    o.MonitorTriggerValue = 1000;
    o.SensorIdFirst = o.SensorIdLast = 0x01;
    o.SubSensorIdFirst = o.SubSensorIdLast = 0x10;
    o.Visualisation = 2;
    int cycles = 0;
    std::vector<std::string> shown;
    form->Monitor->Views.FreeBytes = [&](const std::string&) {
        if (++cycles >= 3) {
            shown = {GetCaption(form->Monitor->GraphControls.at(0)->ValueLabel), GetCaption(form->Monitor->Label_Min),
                     GetCaption(form->Monitor->Label_Max)};
            form->Monitor->Button_MonitorBreak->click();
        }
        return 1ull << 50;
    };
    form->Monitor->Button_MonitorConnect->click();
    ASSERT_TRUE(form->MainPort->Connected) << form->MainPort->ConnectErrorText();
    form->Monitor->Button_MonitorRun->click();
    const std::string memo = form->Memo->toPlainText().toStdString();
    EXPECT_EQ(memo.find(Optionen->GetText(1223)), std::string::npos) << memo;
    EXPECT_EQ(memo.find(GetErrorText("", ErrorCode::Timeout)), std::string::npos) << memo;
    ASSERT_GE(cycles, 3) << memo;
    ASSERT_EQ(shown.size(), 3u);
    for (const std::string& caption : shown)
        EXPECT_EQ(caption.find('?'), std::string::npos) << caption;
    const CRecordingState& r = *form->Recording;
    EXPECT_EQ(r.MeasuringConfiguration & 0xFFF0, 0x120u) << "one sensor read by its own measurement type";
    EXPECT_EQ(r.MeasurementType, 2);
    ASSERT_TRUE(r.RingColumns[0]);
    EXPECT_GT(r.RingColumns[0]->Get(0), 0.0);
    form->MainPort->Disconnect();
}

namespace {

// The README's sensor whose period can be tuned, with the settings the
// README names for tuning: the sensor IDs 01 to 01 with the sub-sensor IDs
// 10 to 13, the trigger "extern triggered - periodic asynchron read", the
// moisture index at the fixed frequency of channel 1 and the visualisation
// "2D-plot (1 layer)". The connect fills the tuning page from the sensor, a
// period chosen there goes into the sensor at the start, and the recording
// runs.
TEST_F(DevsimArchiveRoad, TheTunableSensorIsTunedWithTheSettingsTheReadmeNames)
{
    ASSERT_TRUE(devsim.Start({"--ids", "01", "--setting", "0=2", "--com", "1"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    TMainForm* form = CreateAndShow();
    COptionen& o = *Optionen;
    o.MonitorTrigger = 1;
    o.MonitorTriggerValue = 1000;
    o.SensorIdFirst = o.SensorIdLast = 0x01;
    o.SubSensorIdFirst = 0x10;
    o.SubSensorIdLast = 0x13;
    o.Methode = 0x12;
    o.Visualisation = 1;
    CMonitorPart& monitor = *form->Monitor;
    int cycles = 0;
    monitor.Views.FreeBytes = [&](const std::string&) {
        if (++cycles >= 2)
            monitor.Button_MonitorBreak->click();
        return 1ull << 50;
    };
    // The mode button "monitoring" opens the recording page.
    UserClick(form->ModeButton_Monitor);
    UserClick(monitor.Button_MonitorConnect);
    ASSERT_TRUE(form->MainPort->Connected) << form->MainPort->ConnectErrorText();
    EXPECT_EQ(monitor.SubPagesMonitor->currentWidget(), monitor.PageSubMonitor_Tuning);
    ASSERT_FALSE(monitor.GroupBox_TuningSingleMC->isHidden()) << GetCaption(monitor.Label_TuningReason);
    EXPECT_EQ(monitor.StringGrid_TuningList->Cell(2, 2), "10") << "the period the simulator starts with";
    monitor.TrackBar_TuningValue->SetPosition(256 - 20);
    UserClick(monitor.Button_MonitorRun);
    const std::string memo = form->Memo->toPlainText().toStdString();
    EXPECT_EQ(memo.find(Optionen->GetText(1223)), std::string::npos) << memo;
    EXPECT_GE(cycles, 2) << memo;
    int error = 0;
    uint16_t setting6 = 0;
    form->MainPort->Codec->SetPeerId(0x01);
    ASSERT_TRUE(form->MainPort->ReadSetting(error, 6, setting6)) << error;
    EXPECT_EQ(setting6 >> 8, 20) << "the period chosen on the page";
    form->MainPort->Disconnect();
}

// The README's recording without a device: one sensor (bus id 10) read
// periodically and shown as a diagram. Its readings follow the moisture of
// the probe in front of it, also after a new moisture was typed into the
// simulator's terminal.
TEST_F(DevsimArchiveRoad, TheSensorsReadingFollowsTheProbeTypedIntoTheSimulator)
{
    ASSERT_TRUE(devsim.Start({"--kind", "sensor", "--probe", "5", "--com", "1"}));
    ::setenv("KELMO_COM_MAP", devsim.Map.c_str(), 1);
    TMainForm* form = CreateAndShow();
    COptionen& o = *Optionen;
    o.MonitorTrigger = 2;
    o.MonitorTriggerValue = 1000;
    o.SensorIdFirst = o.SensorIdLast = 0x10;
    o.Visualisation = 2;
    CMonitorPart& monitor = *form->Monitor;
    std::vector<std::string> shown;
    bool typed = false;
    monitor.Views.FreeBytes = [&](const std::string&) {
        shown.push_back(GetCaption(monitor.GraphControls.at(0)->ValueLabel));
        if (shown.size() == 2)
            typed = devsim.Type("12", "Probe of moisture 12");
        if (shown.size() >= 4)
            monitor.Button_MonitorBreak->click();
        return 1ull << 50;
    };
    // The mode button "monitoring" opens the recording page.
    UserClick(form->ModeButton_Monitor);
    UserClick(monitor.Button_MonitorConnect);
    ASSERT_TRUE(form->MainPort->Connected) << form->MainPort->ConnectErrorText();
    UserClick(monitor.Button_MonitorRun);
    EXPECT_TRUE(typed);
    ASSERT_GE(shown.size(), 4u) << form->Memo->toPlainText().toStdString();
    auto reading = [](const std::string& caption) {
        double value = -1;
        TryStrToFloat(caption, value);
        return value;
    };
    EXPECT_DOUBLE_EQ(reading(shown[0]), 5.0) << shown[0];
    EXPECT_DOUBLE_EQ(reading(shown.back()), 12.0) << shown.back();
    form->MainPort->Disconnect();
}

} // namespace
