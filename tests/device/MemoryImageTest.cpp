// Memory image writes, setting writes, curve reads and the sweep-range
// search against the simulated bus sensor, and the service-mode access code
// as a setting.
#include "app/Texts.h"
#include "device/CalibrationCurveData.h"
#include "device/ServiceAccess.h"
#include "platform/Cp1252.h"
#include "platform/IniStore.h"
#include "platform/StringList.h"
#include "tests/device/SensorTestSupport.h"
#include "tests/support/TempDir.h"

#include <QPlainTextEdit>

#include <tuple>
#include <utility>

namespace {

using namespace sensortest;

// A data line of count bytes first, first + 1, ... at address.
std::string DataLine(int address, int count, int first)
{
    char head[8];
    std::snprintf(head, sizeof head, "%04X:", address);
    std::string line = head;
    // Values wrap at FF, so a line may count past 255. count must be at least 1: with no bytes,
    // the pop_back below would take the colon instead of the last blank.
    for (int i = 0; i < count; ++i) {
        char item[4];
        std::snprintf(item, sizeof item, "%02X ", (first + i) & 0xFF);
        line += item;
    }
    line.pop_back(); // the last blank is optional
    return line;
}

TStringList Lines(const std::vector<std::string>& lines)
{
    TStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

// The widget's Unicode text is turned back into single-byte text before it is split, because the
// expected lines spell umlauts as single bytes such as \xE4 and would not match otherwise.
std::vector<std::string> MemoLines(QPlainTextEdit& memo)
{
    TStringList lines;
    lines.SetText(QStringToAnsi(memo.toPlainText()));
    return lines.Lines();
}

// The memo shows one dot for each 0xFF byte that fills a block, so n is the number of filled
// bytes: 32 data bytes in a block of 64 leave Dots(32).
std::string Dots(int n)
{
    return std::string(static_cast<size_t>(n), '.');
}

// The "->send to" line of a block: the address and the 64 bytes.
std::string SendLine(int address, const Bytes& bytes)
{
    // Ten characters of text, four digits, the colon and the final zero make 16, well within the
    // 24.
    char head[24];
    std::snprintf(head, sizeof head, "->send to %04X:", address);
    std::string line = head;
    for (uint8_t b : bytes) {
        char item[4];
        std::snprintf(item, sizeof item, "%02X ", b);
        line += item;
    }
    // The blank after the last byte stays here, unlike in DataLine. The ending "->ok!" is five
    // characters long, which AFailedBlockNamesItsError relies on when it cuts it off to put an
    // error message in its place.
    return line + "->ok!";
}

// The cast keeps the low byte, so the values wrap after 255 just as those of DataLine do; both can
// therefore describe the same data, one as text and one as bytes.
Bytes Counting(int count, int first)
{
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(first + i));
    return bytes;
}

// The first list is taken by value and grown, so nested calls can build a block piece by piece
// without changing the lists they were given.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The last memo line of a write that succeeded, in single-byte text like the rest of the memo. It
// comes after the finishing request, so its presence means that more than the blocks went through.
const std::string Finished =
    "   -> Schreiben vollst\xE4ndig; Reset des Sensors wird ausgef\xFChrt! ca. 30sek warten!";

// Gives each test a simulated sensor already in service mode with its memory zeroed, and a memo to
// read the progress from. Tests that need another state change the model through Sensor() after
// this set-up.
class MemoryImage : public SensorPort {
protected:
    void SetUp() override
    {
        SensorPort::SetUp();
        // The memo speaks the interface's language: here German.
        texts_.Install();
        // Memory of zeros, so that the 0xFF of filled gaps shows; in
        // service mode.
        Sensor([](SensorModel& s) {
            std::fill(s.memory.begin(), s.memory.end(), 0);
            s.inService = true;
        });
    }
    Bytes Memory(int address, int count)
    {
        // One local copy of the model supplies both ends of the range, so the two iterators belong
        // to the same vector. The range must lie inside the memory, as nothing checks it here.
        const SensorModel s = SensorState();
        return Bytes(s.memory.begin() + address, s.memory.begin() + address + count);
    }
    // The commands the sensor got, by their command byte.
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> commands;
        // A request without payload is entered as 0, so the list keeps one entry per request and
        // its length can be compared with the number of requests.
        for (const auto& r : sim.Requests())
            commands.push_back(r.payload.empty() ? 0 : r.payload[0]);
        return commands;
    }
    bool FinishSent() const
    {
        for (const auto& r : sim.Requests()) {
            // The finishing request has the same command byte as a block, F2, so the whole payload
            // is compared; the command byte alone would take any block for it.
            if (r.payload == Bytes {0xF2, 0xFF, 0xFF, 0xFF})
                return true;
        }
        return false;
    }
    // A real widget, so the test program needs its QApplication before a fixture of this class is
    // built.
    QPlainTextEdit memo;
    CTexts texts_;
};

TEST_F(MemoryImage, TwoLinesMakeOneBlockFilledToItsEnd)
{
    // The first line covers 0100 to 010F and the second starts at 0110, so they join without a
    // gap: 16 + 16 = 32 data bytes, and 32 bytes of FF fill the block of 64.
    const TStringList lines = Lines({DataLine(0x0100, 16, 0), DataLine(0x0110, 16, 16)});
    EXPECT_TRUE(port.WriteHexImage(lines, &memo, -1));
    const Bytes block = Concat(Counting(32, 0), Bytes(32, 0xFF));
    EXPECT_EQ(MemoLines(memo), (std::vector<std::string> {"->new Z:0+Z:1?->ok;+FF(last-Z:1)" + Dots(32),
                                                           SendLine(0x0100, block), Finished}));
    EXPECT_EQ(Memory(0x0100, 64), block);
    // Two requests with the same command byte: the one block and the finishing request.
    EXPECT_EQ(Commands(), (std::vector<uint8_t> {0xF2, 0xF2}));
    EXPECT_TRUE(FinishSent());
    EXPECT_EQ(SensorState().restarts, 1);
}

TEST_F(MemoryImage, AGapIsFilledAndTheNextLineRelinked)
{
    // The HEAD lines carry no data but still count in the memo's zero-based line numbers, so the
    // data lines appear as Z:2 and Z:3. Between 0110 and 0120 lie 16 bytes without data.
    const TStringList lines = Lines({"HEAD:Sensor_74565", "HEAD:0100", DataLine(0x0100, 16, 0x40),
                                     DataLine(0x0120, 16, 0x80)});
    EXPECT_TRUE(port.WriteHexImage(lines, &memo, -1));
    // 16 data bytes, 16 of filling for the gap, 16 data bytes and 16 of filling at the end:
    // exactly 64, so both lines share one block.
    const Bytes block = Concat(Concat(Concat(Counting(16, 0x40), Bytes(16, 0xFF)), Counting(16, 0x80)),
                               Bytes(16, 0xFF));
    EXPECT_EQ(MemoLines(memo),
              (std::vector<std::string> {"->new Z:0+Z:3?+FF(Z:2->Z:3[0110->0120])" + Dots(16)
                                             + "->reLinked!+FF(last-Z:3)" + Dots(16),
                                         SendLine(0x0100, block), Finished}));
    EXPECT_EQ(Memory(0x0100, 64), block);
}

TEST_F(MemoryImage, BytesBeyondABlockStartTheNextOne)
{
    // 72 contiguous bytes: a full block and a rest of 8, then a line the
    // second block's filling does not arrive at.
    const TStringList lines = Lines({DataLine(0x0100, 24, 0), DataLine(0x0118, 24, 24), "HEAD:x",
                                     DataLine(0x0130, 24, 48), DataLine(0x0300, 2, 0xAA)});
    // The target replaces the first line's address and the distances stay: 0x2000 - 0x0100 =
    // 0x1F00 is added throughout, so the data of 0x0300 lands at 0x2200.
    EXPECT_TRUE(port.WriteHexImage(lines, &memo, 0x2000));
    const std::vector<std::string> memoLines = MemoLines(memo);
    ASSERT_EQ(memoLines.size(), 7u);
    EXPECT_EQ(memoLines[0], "->new Z:0+Z:1?->ok;+Z:2?[HEAD:x]+Z:3?->ok;");
    EXPECT_EQ(memoLines[1], SendLine(0x2000, Counting(64, 0))) << "moved to the target address";
    // The 8 left-over bytes end at 0148. Filling the other 56 reaches 0180, short of the next line
    // at 0300, so that line has to open a block of its own.
    EXPECT_EQ(memoLines[2], "->Rest-Z:3+Z:4?+FF(Z:3->Z:4[0148->0300])" + Dots(56));
    EXPECT_EQ(memoLines[3], SendLine(0x2040, Concat(Counting(8, 64), Bytes(56, 0xFF))));
    EXPECT_EQ(memoLines[4], "->new Z:4+FF(last-Z:4)" + Dots(62));
    EXPECT_EQ(memoLines[5], SendLine(0x2200, Concat(Bytes {0xAA, 0xAB}, Bytes(62, 0xFF))));
    EXPECT_EQ(memoLines[6], Finished);
    // The 72 bytes are read across the border between the blocks at 0x2040, which shows that the
    // left-over bytes follow the full block directly.
    EXPECT_EQ(Memory(0x2000, 72), Concat(Counting(64, 0), Counting(8, 64)));
    EXPECT_EQ(Memory(0x0100, 4), Bytes(4, 0)) << "nothing at the lines' own addresses";
}

TEST_F(MemoryImage, Status6MidwayEndsWithoutFinishing)
{
    // The sensor answers the first block with 5, after which the write goes on, and the second
    // with 6, which ends it. Of the three full blocks two are sent, and without the finishing
    // request the sensor does not restart.
    Sensor([](SensorModel& s) { s.blockStatuses = {5, 6}; });
    const TStringList lines = Lines({DataLine(0x0100, 64, 0), DataLine(0x0140, 64, 0), DataLine(0x0180, 64, 0)});
    EXPECT_FALSE(port.WriteHexImage(lines, &memo, -1));
    const std::vector<std::string> memoLines = MemoLines(memo);
    ASSERT_EQ(memoLines.size(), 4u);
    EXPECT_EQ(memoLines[3], "-> no Block Write - Sensor is reseting to restart to run in Basic-Block!");
    EXPECT_FALSE(FinishSent());
    EXPECT_EQ(SensorState().restarts, 0);
    EXPECT_EQ(Commands().size(), 2u) << "the third block is not sent";
}

TEST_F(MemoryImage, ABadHexItemAbortsBeforeAnythingIsSent)
{
    // Three ways to break an item: characters that are not hex digits, a single digit, and a
    // doubled blank that leaves an empty item. Good bytes stand before each of them, so a partly
    // read line must not be sent either.
    for (const std::string bad : {"0100:00 11 ZZ 33", "0100:00 1 22 33", "0100:00 11 22  33"}) {
        SCOPED_TRACE(bad);
        memo.clear();
        EXPECT_FALSE(port.WriteHexImage(Lines({bad}), &memo, -1));
        // The text is split after \xFC because the following b is a hex digit and would otherwise
        // be read as part of the escape.
        EXPECT_EQ(MemoLines(memo).back(),
                  "   -> Senden abgebrochen:\xFC" "bergebene Zeichenkette aus HEX-File-Puffer nicht korrekt "
                  "(leerzeichenseparierte HEX-Bytes)");
    }
    // Asked once after the loop, since the record is not cleared in between: it covers all three
    // lines.
    EXPECT_TRUE(NothingSent());
}

TEST_F(MemoryImage, AFailedBlockNamesItsError)
{
    // spoil prepares the sensor, the line or the clock just before the write; message is what the
    // memo must then show in place of "->ok!".
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message;
    };
    // A block whose answer is lost or spoiled is read back and sent again
    // while the sensor does not hold it: these fail at every attempt.
    const Bytes block = {0xF2};
    const std::vector<Case> cases = {
        {"time-out",
         [&] {
             // The reaction and the watch belong together: the request goes unheard at every
             // attempt, and the clock, which stands still by itself, has to be moved for each of
             // those requests or the port would wait on.
             sim.ReactTo(block, Reaction::Of(Reaction::Unheard), CComPortQEL2::LineAttempts);
             clock.TimeOutUnanswered(sim, [](size_t, const devsim::Frame& request) {
                 return !request.payload.empty() && request.payload[0] == 0xF2;
             }, CComPortQEL2::LongTimeoutMs);
         },
         "-> Abbruch! Timeout!"},
        {"wrong echo",
         [&] {
             // The sensor answers another command's echo and keeps the block out.
             sim.ReactTo(block, Reaction::Of(Reaction::WrongEcho), CComPortQEL2::LineAttempts);
             Sensor([](SensorModel& s) { s.blockStatuses = {7, 7, 7}; });
         },
         "-> Falsche Reaktion des Sensors! Schreiben abgebrochen!"},
        {"status 7", [&] { Sensor([](SensorModel& s) { s.blockStatuses = {7}; }); },
         "-> Abbruch! Antwortdaten au\xDF" "erhalb des Wertebereichs!"},
        {"status 4", [&] { Sensor([](SensorModel& s) { s.blockStatuses = {4}; }); },
         "-> Abbruch! \xDC" "bergebene Parameter des Befehles waren fehlerhaft!"},
        {"outside service mode", [&] { Sensor([](SensorModel& s) { s.inService = false; }); },
         "-> Fehler! Nr.:101"},
    };
    // What a case changes in the sensor stays for the cases after it. The one that leaves service
    // mode therefore comes last, as nothing in the loop turns service mode on again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.clear();
        // The record is cleared before spoil runs, because a clock watch notes the number of
        // recorded requests when it is set. Cleared afterwards, the record would start again below
        // that number and the new requests would not line up with it.
        sim.ClearRecord();
        c.spoil();
        EXPECT_FALSE(port.WriteHexImage(Lines({DataLine(0x0100, 4, 0)}), &memo, -1));
        const std::vector<std::string> memoLines = MemoLines(memo);
        ASSERT_EQ(memoLines.size(), 2u);
        const std::string send = SendLine(0x0100, Concat(Counting(4, 0), Bytes(60, 0xFF)));
        // The send line stays as it is up to the blank after the last byte; the five characters
        // "->ok!" are cut off and the error text follows on the same line.
        EXPECT_EQ(memoLines[1], send.substr(0, send.size() - 5) + c.message);
        EXPECT_FALSE(FinishSent());
    }
}

TEST_F(MemoryImage, TheFinishingAnswerDecides)
{
    // The block itself is accepted here. The write still counts as failed because of the answer to
    // the finishing request, so a caller may not take written blocks for a finished image.
    Sensor([](SensorModel& s) { s.finishStatus = 5; });
    EXPECT_FALSE(port.WriteHexImage(Lines({DataLine(0x0100, 4, 0)}), &memo, -1));
    EXPECT_EQ(MemoLines(memo).back(), "   -> Abschlu\xDF" "befehl wurde falsch beantwortet!");

    // The block is answered, the finishing request never reaches the
    // sensor, which says at every question that it is still in service
    // mode: the request goes out again, and fails at every attempt.
    memo.clear();
    const Bytes finish = {0xF2, 0xFF, 0xFF, 0xFF};
    sim.ReactTo(finish, Reaction::Of(Reaction::Unheard), CComPortQEL2::LineAttempts);
    // The picker compares the whole payload: the block before it starts with F2 too, but it is
    // answered and must not move the clock. The lambda holds its own copy of the bytes.
    clock.TimeOutUnanswered(sim, [finish](size_t, const devsim::Frame& request) { return request.payload == finish; },
                            CComPortQEL2::LongTimeoutMs);
    EXPECT_FALSE(port.WriteHexImage(Lines({DataLine(0x0100, 4, 0)}), &memo, -1));
    EXPECT_EQ(MemoLines(memo).back(),
              "   -> Vorgang abgebrochen! Falche Reaktion! Siehe DebugScreen mit Kommunikation=on!");
}

// A block's or the finishing request's answer lost on the line, the
// sensor having taken it: the block is read back, the sensor asked whether
// it left service mode (it restarts), and nothing goes out twice; the memo
// says that the answer was lost.
TEST_F(MemoryImage, ALostAnswerIsReadBackAndTheWriteNotSentTwice)
{
    // 34 commands in all: the block, 32 reads of one word each for its 64 bytes, and the finishing
    // request. A second F2 straight after the reads would mean the block had been sent again, and
    // the list would be one longer.
    std::vector<uint8_t> readBack = {0xF2};
    readBack.insert(readBack.end(), 32, 0xF5); // the block's 32 words
    readBack.push_back(0xF2);
    // request is the beginning of the payload that loses its answer. For the block it includes the
    // address 0100, since F2 alone would fit the finishing request as well.
    const struct {
        const char* name;
        Bytes request;
        std::vector<uint8_t> commands;
        size_t memoLine; // the line that says so
    } cases[] = {
        {"the block's answer", {0xF2, 0x01, 0x00}, readBack, 1},
        {"the finishing answer", {0xF2, 0xFF, 0xFF, 0xFF}, {0xF2, 0xF2, 0x0D}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo.clear();
        sim.ClearRecord();
        // The restart at the end of a successful write takes the sensor out of service mode and
        // counts up, so both are set back; otherwise the second round would be refused and its
        // restart count would be wrong.
        Sensor([](SensorModel& s) {
            s.inService = true;
            s.restarts = 0;
        });
        sim.ReactTo(c.request, Reaction::Of(Reaction::Silent));
        clock.TimeOutUnanswered(sim, [&c](size_t, const devsim::Frame& request) {
            // The length is compared first, so that std::equal does not read past the end of a
            // shorter payload.
            return request.payload.size() >= c.request.size()
                   && std::equal(c.request.begin(), c.request.end(), request.payload.begin());
        }, CComPortQEL2::LongTimeoutMs);
        EXPECT_TRUE(port.WriteHexImage(Lines({DataLine(0x0100, 4, 0)}), &memo, -1));
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(SensorState().restarts, 1);
        const std::vector<std::string> lines = MemoLines(memo);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[c.memoLine].find(CComPortQEL2::AnswerLostText()), std::string::npos) << lines[c.memoLine];
    }
}

class SettingWrite : public SensorPort {
protected:
    // Counts the requests with command byte M, leaving out empty payloads and other commands, so
    // it gives the number of attempts the port made for one setting.
    size_t SettingWritesSent() const
    {
        size_t sent = 0;
        for (const auto& r : sim.Requests())
            sent += !r.payload.empty() && r.payload[0] == 'M';
        return sent;
    }
};

// A setting write whose request or answer the line loses or spoils goes out
// again until it is answered (the sensor is in the same state however often
// it arrives); the sensor's own error answer ends it at once.
TEST_F(SettingWrite, ALostOrSpoiledAnswerIsSentAgainAnErrorAnswerIsNot)
{
    constexpr int Attempts = CComPortQEL2::LineAttempts;
    constexpr uint16_t Before = 0x1111, Value = 0x1437;
    // times is the number of attempts that meet the reaction. With Attempts - 1 the last attempt
    // gets through; with Attempts none does, and the port reports the time-out.
    const struct {
        const char* name;
        Reaction reaction;
        int times;    // the setting writes that meet it
        bool written;
        int error;
        int held;     // the setting afterwards; -1 not asked
    } cases[] = {
        {"request unheard", Reaction::Of(Reaction::Unheard), 1, true, 0, Value},
        {"answer lost", Reaction::Of(Reaction::Silent), 1, true, 0, Value},
        {"answer spoiled", Reaction::Of(Reaction::BadCrc), 1, true, 0, Value},
        {"answer lost twice", Reaction::Of(Reaction::Silent), Attempts - 1, true, 0, Value},
        {"request unheard at every attempt", Reaction::Of(Reaction::Unheard), Attempts, false, ErrorCode::Timeout,
         Before},
        {"sensor's error answer", Reaction::Of(Reaction::ErrorAnswer, 101), 1, false, 101, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from Before, so finding Value afterwards shows that this case's write
        // arrived, and finding Before shows that it did not.
        Sensor([](SensorModel& s) { s.settings[6] = Before; });
        sim.ClearRecord();
        sim.ReactTo({'M'}, c.reaction, c.times);
        // An unheard request and a lost answer leave the port waiting, so the clock has to move. A
        // spoiled answer or an error answer does arrive, and no time may pass for it.
        const bool waits = c.reaction.kind == Reaction::Unheard || c.reaction.kind == Reaction::Silent;
        // left goes down with each setting write, so the first c.times of them time out and the
        // repeat that is answered does not. Requests of another kind leave the count alone,
        // because the test stops before reaching it.
        clock.TimeOutUnanswered(sim, [left = waits ? c.times : 0](size_t, const devsim::Frame& request) mutable {
            return !request.payload.empty() && request.payload[0] == 'M' && left-- > 0;
        }, static_cast<uint64_t>(port.DefaultTimeoutMs()));
        // The start value -1 is none of the expected codes, so a call that left error untouched
        // would be noticed, even where 0 is expected.
        int error = -1;
        EXPECT_EQ(port.WriteSetting(error, 6, Value), c.written);
        EXPECT_EQ(error, c.error);
        // A success takes one attempt more than were spoiled. A failure takes just the spoiled
        // ones: all attempts for the time-out, a single one for the sensor's own error answer.
        EXPECT_EQ(SettingWritesSent(), static_cast<size_t>(c.written ? c.times + 1 : c.times));
        if (c.held >= 0) {
            EXPECT_EQ(SensorState().settings.at(6), c.held);
        }
    }
}

TEST_F(MemoryImage, ABlockMovedOutsideTheMemoryIsNotSent)
{
    // A block is 64 bytes long, so from FFF0 it would run to 1002F, past the last address of four
    // hex digits. The four data bytes alone would still fit; the filling counts too.
    EXPECT_FALSE(port.WriteHexImage(Lines({DataLine(0x0100, 4, 0)}), &memo, 0xFFF0));
    EXPECT_NE(MemoLines(memo).back().find("->send to FFF0:00 01 02 03 FF "), std::string::npos);
    // The ending compared is 18 characters long. The memo shows the send line although the port
    // refused the block before anything reached the line.
    EXPECT_EQ(MemoLines(memo).back().substr(MemoLines(memo).back().size() - 18), "-> Fehler! Nr.:261");
    EXPECT_TRUE(NothingSent());
}

devsim::SimCurve SensorCurve()
{
    devsim::SimCurve c;
    c.name = "Beton";
    c.unit = "CM-%";
    // Each parameter gets its own value, so two fields read in the wrong order would show. The
    // first is 0x0102, with two different bytes, so a swapped byte order would show as well.
    for (int i = 0; i < 13; ++i)
        c.parameters[i] = static_cast<uint16_t>(100 + i);
    c.parameters[0] = 0x0102;
    c.points = {{10, 0}, {1500, 200}, {3900, 650}};
    return c;
}

class CurveRead : public SensorPort {};

TEST_F(CurveRead, FillsEveryFieldFromTheSensor)
{
    // Curves are numbered from 1: the wanted one is second in the list, behind an empty one, so
    // reading the wrong curve could not give the expected values.
    Sensor([](SensorModel& s) { s.curves = {devsim::SimCurve {}, SensorCurve()}; });
    CalibrationCurveData curve(2);
    // Four old values against three points on the sensor: the read has to replace the list, not
    // append to it or overwrite only its beginning.
    curve.PrimaryValues = {7, 7, 7, 7};
    int error = -1;
    ASSERT_TRUE(port.ReadCalibrationCurve(curve, error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(curve.Name, "Beton");
    EXPECT_EQ(curve.Unit, "CM-%");
    EXPECT_EQ(curve.MeasuringMode, 0x0102);
    EXPECT_EQ(curve.Frequency, 101);
    EXPECT_EQ(curve.Operand1, 102);
    EXPECT_EQ(curve.Operand2, 103);
    EXPECT_EQ(curve.TempSetPoint, 104);
    EXPECT_EQ(curve.Filter, 105);
    EXPECT_EQ(curve.Operand3, 106);
    EXPECT_EQ(curve.DacStart, 107);
    EXPECT_EQ(curve.DacRange, 108);
    EXPECT_EQ(curve.CurveInfo, 109);
    // The count follows the three points of the simulated curve, not the 110 its eleventh
    // parameter holds.
    EXPECT_EQ(curve.PointCount, 3);
    EXPECT_EQ(curve.Divisor, 111);
    EXPECT_EQ(curve.LanguageWord, 112);
    EXPECT_EQ(curve.PrimaryValues, (std::vector<int> {10, 1500, 3900}));
    EXPECT_EQ(curve.SecondaryValues, (std::vector<int> {0, 200, 650}));
    // The last request asks curve 2 for point 2, which is the third one, as points are numbered
    // from 0.
    EXPECT_EQ(LastRequest(), (Bytes {0x4A, 2, 2}));
}

TEST_F(CurveRead, PointCountsDecideThePointReads)
{
    struct Case {
        const char* name;
        std::optional<uint16_t> pointCount;
        size_t points;
        bool result;
        int error;
    };
    // No points is a valid curve. With a count of 4 the three existing points are read and kept,
    // then the fourth fails with the sensor's error. A count of 300 is refused before any point is
    // read.
    for (const Case& c : {Case {"no points", uint16_t(0), 0, true, 0},
                          Case {"a point the sensor lacks", uint16_t(4), 3, false, 106},
                          Case {"more points than one byte numbers", uint16_t(300), 0, false, 51}}) {
        SCOPED_TRACE(c.name);
        Sensor([&](SensorModel& s) {
            s.curves = {SensorCurve()};
            s.curves[0].pointCount = c.pointCount;
        });
        CalibrationCurveData curve(1);
        int error = -1;
        EXPECT_EQ(port.ReadCalibrationCurve(curve, error), c.result);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(curve.PrimaryValues.size(), c.points);
        EXPECT_EQ(curve.SecondaryValues.size(), c.points);
    }
}

TEST_F(CurveRead, TheFirstFailingItemEndsTheRead)
{
    Sensor([](SensorModel& s) { s.curves = {SensorCurve()}; });
    // The handler takes over the L command: parameter 5 gets an error answer with code 111, any
    // other the echoed command and the word 1. The parameters before the failing one are thus read
    // normally.
    sim.Configure(16, [](devsim::SimDevice& d) {
        d.OnFull('L', [](const Bytes& r) {
            return std::optional<Bytes>(r[2] == 5 ? Bytes {0x00, 111} : Bytes {'L', 0, 1});
        });
    });
    CalibrationCurveData curve(1);
    int error = 0;
    EXPECT_FALSE(port.ReadCalibrationCurve(curve, error));
    EXPECT_EQ(error, 111);
    // 4C is the letter L. Parameter 5 being the last request shows that neither further parameters
    // nor points were asked for after the error.
    EXPECT_EQ(LastRequest(), (Bytes {0x4C, 1, 5}));

    port.Disconnect();
    EXPECT_FALSE(port.ReadCalibrationCurve(curve, error));
    EXPECT_EQ(error, 259);
}

class SweepRange : public SensorPort {};

TEST_F(SweepRange, FindsTheSensorsRange)
{
    struct Case {
        const char* name;
        uint16_t sweepLow, sweepHigh;
        int start, step;
        bool found;
        int low, high;
        const char* text;
    };
    // The reported ends lie two steps inside what the sensor accepts: with limits 2000 and 4000
    // and a step of 100 that gives 2200 and 3800. With a low limit of 2950 the lowest step that
    // still works is 3000, so the low end is 3200.
    const std::vector<Case> cases = {
        {"both sides", 2000, 4000, 3000, 100, true, 2200, 3800, "2200-3800"},
        // The low side steps back above the high end: the range is turned
        // the right way round instead of sweeping downwards.
        {"a low limit close to the start", 2950, 4000, 3000, 100, true, 3200, 3800, "3200-3800"},
        {"no range near the start", 6000, 9000, 3000, 500, false, -1, 6000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sensor([&](SensorModel& s) {
            s.sweepLow = c.sweepLow;
            s.sweepHigh = c.sweepHigh;
        });
        int low = 0, high = 0;
        std::string text;
        EXPECT_EQ(port.FindSweepRange(c.start, c.step, low, high, &text), c.found);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(text, c.text);
    }
    // The record holds the requests of all cases together. Each carries the start and the end of
    // its sweep as two words, high byte first; the length is checked before the bytes are read.
    for (const auto& r : sim.Requests()) {
        ASSERT_EQ(r.payload.size(), 7u);
        EXPECT_LE(r.payload[1] << 8 | r.payload[2], r.payload[3] << 8 | r.payload[4]) << "never downwards";
    }
}

// The answer to one sweep of the search spoiled or lost on the line, at
// every sweep in turn: that sweep is sent again, and the range found is the
// one a clean line finds, with one request more.
TEST_F(SweepRange, ASweepWhoseAnswerIsSpoiledOrLostIsSweptAgain)
{
    Sensor([](SensorModel& s) {
        s.sweepLow = 2000;
        s.sweepHigh = 4000;
    });
    int low = 0, high = 0;
    std::string text;
    sim.ClearRecord();
    // The search on a clean line gives both the range to compare with and the number of sweeps,
    // which is how many places the loop below has to disturb.
    ASSERT_TRUE(port.FindSweepRange(3000, 100, low, high, &text));
    const size_t sweeps = sim.RequestCount();
    for (const Reaction& reaction : {Reaction::Of(Reaction::BadCrc), Reaction::Of(Reaction::Silent)}) {
        for (size_t k = 0; k < sweeps; ++k) {
            SCOPED_TRACE(std::to_string(reaction.kind) + " at sweep " + std::to_string(k));
            sim.ClearRecord();
            // k plain reactions let the sweeps before the chosen one pass, so the disturbance
            // meets the request with index k.
            for (size_t n = 0; n < k; ++n)
                sim.QueueReaction(Reaction {});
            sim.QueueReaction(reaction);
            // The picker fires at request k: for k = 2 it counts 2, 1, 0. After that the unsigned
            // count wraps to a huge value, so neither the repeated sweep nor a later round is
            // timed out by it.
            if (reaction.kind == Reaction::Silent)
                clock.TimeOutUnanswered(sim, [left = k](size_t, const devsim::Frame&) mutable { return left-- == 0; },
                                        60000);
            int foundLow = 0, foundHigh = 0;
            std::string found;
            EXPECT_TRUE(port.FindSweepRange(3000, 100, foundLow, foundHigh, &found));
            EXPECT_EQ(std::make_tuple(foundLow, foundHigh, found), std::make_tuple(low, high, text));
            EXPECT_EQ(sim.RequestCount(), sweeps + 1);
        }
    }
}

TEST_F(SweepRange, EndsWhereNoRangeCanBeFound)
{
    int low = 0, high = 0;
    // A step of 0 would not move the search away from its start, so it is refused before the first
    // request. The text pointer may be null.
    EXPECT_FALSE(port.FindSweepRange(3000, 0, low, high, nullptr)) << "no step";
    EXPECT_TRUE(NothingSent());

    // A sensor that sweeps whatever it gets: the high side stops at the
    // largest frequency a request carries.
    Sensor([](SensorModel& s) {
        s.sweepLow = 2000;
        s.sweepHigh = 0xFFFF;
    });
    EXPECT_FALSE(port.FindSweepRange(3000, 1000, low, high, nullptr));
    // The lowest working step is 2000, and two steps of 1000 inside it is 4000. On the high side
    // 65000 is the last step that fits a 16-bit word; the next, 66000, is past FFFF and ends the
    // search.
    EXPECT_EQ(low, 4000);
    EXPECT_GT(high, 0xFFFF);

    // Another error ends the search at once.
    sim.ClearRecord();
    // One queued error answer is enough: if the search treated it like the end of the range, it
    // would go on in the other direction and more than one request would be recorded.
    sim.QueueReaction(Reaction::Of(Reaction::ErrorAnswer, 101));
    EXPECT_FALSE(port.FindSweepRange(3000, 100, low, high, nullptr));
    EXPECT_EQ(sim.Requests().size(), 1u);

    port.Disconnect();
    EXPECT_FALSE(port.FindSweepRange(3000, 100, low, high, nullptr));
}

TEST(ServiceAccessCode, ComesFromTheSettingsStore)
{
    TempDir folder;
    IniStore store(folder / "settings.ini");
    // Starts at 1 so that the 0 expected after a failed read must have been written by the call.
    uint32_t code = 1;
    EXPECT_FALSE(ReadServiceAccessCode(store, code)) << "not configured";
    EXPECT_EQ(code, 0u);
    struct Case {
        const char* text;
        bool ok;
        uint32_t code;
    };
    // Decimal and hex with 0x or $ are read, with blanks around them allowed. 4294967296 is one
    // more than 32 bits hold, and 12ab has no hex prefix. Every refused text sets the code to 0,
    // so no earlier value remains.
    for (const Case& c : {Case {"1799236049", true, 0x6B3E29D1}, Case {"0x6B3E29D1", true, 0x6B3E29D1},
                          Case {" $ffffffff ", true, 0xFFFFFFFF}, Case {"4294967296", false, 0},
                          Case {"0x1FFFFFFFF", false, 0}, Case {"12ab", false, 0}, Case {"", false, 0},
                          Case {"-1", false, 0}}) {
        SCOPED_TRACE(c.text);
        store.WriteString("devicesetup", "serviceaccesscode", c.text);
        EXPECT_EQ(ReadServiceAccessCode(store, code), c.ok);
        EXPECT_EQ(code, c.code);
    }
    EXPECT_FALSE(ServiceAccessCode(code)) << "no settings object here";
}

TEST_F(MemoryImage, ServiceModeWithTheConfiguredCodeThenTheImage)
{
    // Undoes the fixture's service mode, so the image write below can succeed only if the
    // configured code has really opened it.
    Sensor([](SensorModel& s) { s.inService = false; });
    TempDir folder;
    IniStore store(folder / "settings.ini");
    store.WriteString(ServiceAccessSection, ServiceAccessKey, std::to_string(SensorModel::BuiltInAccessCode));
    uint32_t code = 0;
    ASSERT_TRUE(ReadServiceAccessCode(store, code));
    // Turned on before the service-mode request so that the text checked at the end covers it: the
    // access code must not appear there in decimal.
    port.VuzOn = true;
    int error = 0;
    bool inService = false;
    ASSERT_TRUE(port.check_ServiceMode(error, code, inService));
    ASSERT_TRUE(inService);
    EXPECT_TRUE(port.WriteHexImage(Lines({DataLine(0x0100, 4, 9)}), &memo, -1));
    EXPECT_EQ(Memory(0x0100, 4), Counting(4, 9));
    EXPECT_FALSE(SensorState().inService) << "the restart ends service mode";
    EXPECT_EQ(VuzText().find(std::to_string(code)), std::string::npos);
}

} // namespace
