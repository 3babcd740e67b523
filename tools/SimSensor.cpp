// The bus sensor of the device simulator: its commands over its model.
#include "tools/DeviceSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace devsim {

namespace {

// Serves both as the answer to a block that was written and, in the queue blockStatuses, as the
// entry that lets a block through to the normal write.
constexpr uint8_t kTakeBlock = 5;
constexpr uint8_t kBadParameters = 4;

// Requests and answers carry words high byte first, while the sensor's memory holds them low byte
// first (PutLe16, SensorModel::Word). Nothing is checked here: the caller must have made sure that
// at + 1 lies inside the request.
uint16_t Be16(const Bytes& request, size_t at)
{
    return static_cast<uint16_t>(request[at] << 8 | request[at + 1]);
}

void PutBe16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

// An answer starts with the command byte of its request. The length checks in the handlers count
// this byte, which is the 1 in "2 * words + 1 > 255".
Bytes Echo(const Bytes& request, Bytes data = {})
{
    Bytes payload = {request[0]};
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

// The leading 0 stands where a normal answer repeats the command, which is how the two are told
// apart.
Bytes Error(uint8_t code)
{
    return Bytes {0x00, code};
}

Bytes Text(const Bytes& request, const std::string& text)
{
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    return Echo(request, data);
}

Bytes Word(const Bytes& request, uint16_t value)
{
    Bytes data;
    PutBe16(data, value);
    return Echo(request, data);
}

// A FI as the 16-bit word the sensor sends (at least 1).
uint16_t ProbeFiWord(double fi)
{
    // Clamping comes before rounding so that the result fits the word: 0.2 becomes 1, 812.5
    // becomes 813.
    return static_cast<uint16_t>(std::lround(std::clamp(fi, 1.0, 65535.0)));
}

// With a probe in front, the first word of every sweep point; just the second word follows the
// probe.
constexpr uint16_t kProbeFirstValue = 4000;

// How many words a measurement of this type answers; 0 for a type the
// sensor does not know.
int MeasurementWords(int type, uint16_t parameter0)
{
    // Parameter 0 tells how many words follow the first, so 2 asks for three. The sum is an int,
    // so 65535 gives 65536 instead of wrapping to 0, and the caller's length check refuses it.
    if (type == 6 || type == 7)
        return parameter0 + 1;
    if ((type >= 0 && type <= 5) || type == 10 || type == 12 || type == 14 || type == 22)
        return 2;
    if (type == 9 || type == 11 || type == 13 || (type >= 15 && type <= 21))
        return 3;
    return 0;
}

// The block word that holds each 'L' parameter (0 measuring mode,
// 1 frequency, 2 operand 1, 3 operand 2, 4 temperature set point, 5 filter,
// 6 operand 3, 7 DAC start, 8 DAC range, 9 curve info, 10 point count,
// 11 divisor, 12 language word).
constexpr int kParameterWord[13] = {0, 13, 9, 10, 4, 5, 6, 11, 12, 7, 14, 3, 8};

void PutLe16(SensorModel& s, size_t address, uint16_t value)
{
    // A word that would reach past the end is dropped whole, never written by half.
    if (address + 1 >= s.memory.size())
        return;
    s.memory[address] = static_cast<uint8_t>(value);
    s.memory[address + 1] = static_cast<uint8_t>(value >> 8);
}

// Writes a curve block at address; returns the address behind it.
size_t PutCurveBlock(SensorModel& s, size_t address, const SimCurve& curve)
{
    // The block is 17 header words, the two zero-ended texts, a fill byte if needed, all first
    // values and then all second values. With "Beton", "M-%" and four points at address A, the
    // texts start at A + 34, the first values at A + 44, the second values at A + 52, and A + 60
    // is returned.
    const size_t points = curve.points.size();
    const size_t texts = curve.name.size() + curve.unit.size();
    const size_t values = address + 36 + texts + texts % 2;
    uint16_t words[17] = {};
    // The 13 parameters fill words 0 and 3 to 14. The addresses of the texts and values go into
    // the words left over: 1, 2, 15 and 16.
    for (int i = 0; i < 13; ++i)
        words[kParameterWord[i]] = curve.parameters[i];
    // Must follow the loop above, because parameter 10 lands in the same word. A set pointCount is
    // stored as it is, even if it differs from the points written.
    words[14] = curve.pointCount.value_or(static_cast<uint16_t>(points));
    words[1] = static_cast<uint16_t>(address + 34);
    words[2] = static_cast<uint16_t>(address + 35 + curve.name.size());
    words[15] = static_cast<uint16_t>(values);
    words[16] = static_cast<uint16_t>(values + 2 * points);
    for (int k = 0; k < 17; ++k)
        PutLe16(s, address + 2 * static_cast<size_t>(k), words[k]);
    size_t at = address + 34;
    for (const std::string* text : {&curve.name, &curve.unit}) {
        for (char c : *text)
            if (at < s.memory.size())
                s.memory[at++] = static_cast<uint8_t>(c);
        if (at < s.memory.size())
            s.memory[at++] = 0;
    }
    // The fill byte keeps the values an even distance from the block's start: texts of 7
    // characters end at address + 43 and the values start at address + 44.
    if (texts % 2 && at < s.memory.size())
        s.memory[at] = 0;
    for (size_t j = 0; j < points; ++j) {
        PutLe16(s, values + 2 * j, curve.points[j].first);
        PutLe16(s, values + 2 * (points + j), curve.points[j].second);
    }
    return values + 4 * points;
}

// The block of curve number (from 1) through the jump table, if the
// parameter block holds that many curves.
std::optional<size_t> CurveBlock(const SensorModel& s, size_t number)
{
    // Jump entry 0, at blockStart + 26, belongs to the 1:1 curve and is not served by number;
    // curve 1 has its entry at blockStart + 28.
    if (number < 1 || number > s.Word(s.blockStart + 24u))
        return std::nullopt;
    return s.Word(s.blockStart + 26u + 2 * number);
}

// The zero-ended text at address (at most one answer long).
std::string MemoryText(const SensorModel& s, size_t address)
{
    std::string text;
    // The limit of 200 keeps a text without an end inside one answer. An address outside the
    // memory gives an empty text.
    while (address < s.memory.size() && s.memory[address] != 0 && text.size() < 200)
        text += static_cast<char>(s.memory[address++]);
    return text;
}

// The values a data set holds for the sub-sensors first to last: one per
// id, less one per sixteen.
int ValuesPerDataSet(int first, int last)
{
    // Sub-sensors 1 to 15 and 1 to 16 both hold 15 values, 1 to 32 hold 30. A reversed range can
    // come out at 0 or below, which callers have to deal with.
    const int k = last - first + 1;
    return k - k / 16;
}

// A block answer's data after the echo: the number of data sets, the
// number still pending, and the next records data sets from the oldest
// kept (data set n holds valueBase + n x k + v for its value v), in the
// length of wanted data sets.
Bytes BlockOfStoredSets(const SensorModel::StoredSets& sets, int records, int wanted, int k, uint16_t valueBase)
{
    // The pending count is one byte and stops at 255 even if more data sets wait. Callers pass at
    // most wanted and at most kept records.
    Bytes data = {static_cast<uint8_t>(records), static_cast<uint8_t>(std::min(sets.kept - records, 255))};
    for (int r = 0; r < records; ++r) {
        // With valueBase 100, k 3 and oldest 2, the first data set sent starts at 106. The values
        // follow from the data set's number, so a repeated data set reads the same and a lost one
        // leaves a gap; they wrap at 16 bits.
        const uint32_t first = valueBase + (sets.oldest + static_cast<uint32_t>(r)) * static_cast<uint32_t>(k);
        for (int v = 0; v < k; ++v)
            PutBe16(data, static_cast<uint16_t>(first + static_cast<uint32_t>(v)));
    }
    // Fills up with zeros, so the length depends on the request and not on how many data sets were
    // there.
    data.resize(static_cast<size_t>(2 + 2 * wanted * k), 0);
    return data;
}

// A 'y' answer from the data sets a sensor keeps (SensorModel::storedSets),
// to a request whose length the caller has checked.
Bytes StoredSetsAnswer(SensorModel::StoredSets& sets, const Bytes& request, int k, uint16_t valueBase)
{
    // The byte is split: the top two bits are flags, the lower six the number of data sets wanted,
    // so at most 63.
    const uint8_t flags = request[3] & 0xC0;
    const int wanted = request[3] & 0x3F;
    sets.requestFlags.push_back(flags);
    // Bit 0x80 acknowledges the previous answer, and only then do its data sets leave the store.
    // With 10 kept and 4 wanted, the first answer holds data sets 0 to 3; a request with the bit
    // then gets 4 to 7, one without it gets 0 to 3 again.
    if (flags & 0x80) {
        sets.oldest += static_cast<uint32_t>(sets.unacknowledged);
        sets.kept -= sets.unacknowledged;
    }
    // Newly measured data sets are added after the acknowledged ones are gone and before the
    // answer is filled, so they can already go out with it.
    sets.kept += std::max(sets.measuredPerRequest, 0);
    // Records the number that the next data set to be measured will get.
    sets.nextAtRequest.push_back(sets.oldest + static_cast<uint32_t>(std::max(sets.kept, 0)));
    const int records = std::min(wanted, std::max(sets.kept, 0));
    // Replaces the old count, so an acknowledgement releases just the latest answer, and nothing
    // if that one was empty.
    sets.unacknowledged = records;
    return Echo(request, BlockOfStoredSets(sets, records, wanted, k, valueBase));
}

} // namespace

std::optional<Bytes> SimDevice::NextStreamed()
{
    if (!sensor.storedSets || sensor.storedSets->kept <= 0)
        return std::nullopt;
    SensorModel::StoredSets& sets = *sensor.storedSets;
    const int k = ValuesPerDataSet(sets.streamFirst, sets.streamLast);
    // The 3 stands for 'y' and the two count bytes. Three data sets of 15 values take 93 bytes; a
    // layout that cannot fit 255 bytes streams nothing.
    if (k <= 0 || sets.streamSets <= 0 || 2 * sets.streamSets * k + 3 > 255)
        return std::nullopt;
    const int records = std::min(sets.streamSets, sets.kept);
    Bytes payload = {'y'};
    const Bytes data = BlockOfStoredSets(sets, records, sets.streamSets, k, sensor.valueBase);
    payload.insert(payload.end(), data.begin(), data.end());
    // Streamed data sets leave the store at once, without waiting for an acknowledgement as
    // StoredSetsAnswer does. A last block with fewer data sets than streamSets is sent too, filled
    // up with zeros.
    sets.oldest += static_cast<uint32_t>(records);
    sets.kept -= records;
    ++sets.streamedBlocks;
    sets.streamedSets += records;
    return payload;
}

void SimDevice::MeasureFor(uint64_t ms)
{
    auto& sets = sensor.storedSets;
    if (!sets)
        return;
    const auto setting = sensor.settings.find(6);
    // The high byte of setting 6 is the period in steps of 10 ms: 0x0A37 gives 10, thus 100 ms. A
    // missing setting or a high byte of 0 counts as one step, which also keeps the division below
    // from dividing by 0.
    const int high = setting == sensor.settings.end() ? 0 : setting->second >> 8;
    const long long period = 10LL * (high > 0 ? high : 1);
    sets->dueMs += static_cast<long long>(ms);
    const long long measured = sets->dueMs / period;
    // The rest stays for the next call, so short steps add up: at a period of 100 ms, 250 ms give
    // two data sets and leave 50 ms due.
    sets->dueMs -= measured * period;
    // What exceeds the cap is not kept. Since oldest does not move, the numbers of the data sets
    // stay without a gap.
    sets->kept = static_cast<int>(std::min<long long>(sets->kept + measured, SensorModel::MaxKeptSets));
}

void LayOutParameterBlock(SensorModel& s, const ParameterBlockLayout& layout)
{
    // Addresses the sensor reports for 0xEF. Tables 4 and 0 are erased first so that a layout
    // without them gets error 102 even if an earlier layout had set them.
    s.tableAddresses[2] = layout.start;
    s.tableAddresses[3] = layout.end;
    s.tableAddresses.erase(4);
    s.tableAddresses.erase(0);
    if (layout.calibrationSet)
        s.tableAddresses[4] = *layout.calibrationSet;
    if (layout.table0)
        s.tableAddresses[0] = *layout.table0;
    // The end address is part of the block. Clearing must come before the words below are written;
    // curve blocks outside the range are not cleared.
    for (size_t a = layout.start; a <= layout.end && a < s.memory.size(); ++a)
        s.memory[a] = 0;
    const size_t start = layout.start;
    const size_t end = layout.end;
    // The serial number goes in with its high word first, though each word is stored low byte
    // first: 0x00012345 becomes the bytes 01 00 45 23.
    PutLe16(s, start, static_cast<uint16_t>(layout.serial >> 16));
    PutLe16(s, start + 2, static_cast<uint16_t>(layout.serial));
    PutLe16(s, start + 20, layout.revision);
    PutLe16(s, start + 24, layout.curveCount.value_or(static_cast<uint16_t>(layout.curves.size())));
    PutLe16(s, start + 26, static_cast<uint16_t>(end - 41));
    // The 1:1 curve at the end of the block: two points over the raw range.
    const size_t header = end - 41;
    // This header has the form PutCurveBlock writes: text addresses at + 2 and + 4, the point
    // count at + 28, the value addresses at + 30 and + 32.
    PutLe16(s, header + 2, static_cast<uint16_t>(end - 5));
    PutLe16(s, header + 4, static_cast<uint16_t>(end - 7));
    PutLe16(s, header + 6, 1); // divisor: values shown as they are
    PutLe16(s, header + 28, 2);
    // Both value lists point at the same two words, fiLow and fiHigh, which is what makes the
    // curve 1:1.
    PutLe16(s, header + 30, static_cast<uint16_t>(end - 3));
    PutLe16(s, header + 32, static_cast<uint16_t>(end - 3));
    PutLe16(s, end - 7, 0x4649); // "FI"
    PutLe16(s, end - 5, 0);
    PutLe16(s, end - 3, layout.fiLow);
    PutLe16(s, end - 1, layout.fiHigh);
    // Curve blocks lie one behind the other from the calibration set on; each PutCurveBlock
    // returns where the next one starts, and the jump table gets that address.
    size_t at = layout.calibrationSet.value_or(0);
    for (size_t k = 0; k < layout.curves.size(); ++k) {
        PutLe16(s, start + 28 + 2 * k, static_cast<uint16_t>(at));
        at = PutCurveBlock(s, at, layout.curves[k]);
    }
    s.blockStart = layout.start;
    // From here on 'J', 'L' and 'e' answer from the memory instead of from curves, so writes by
    // 0xF4 and 0xF2 show in their answers.
    s.curvesInMemory = true;
}

uint16_t SensorModel::Word(size_t address) const
{
    // Outside the memory, or with one byte outside, a word reads as 0xFFFF; no error is raised.
    if (address + 1 >= memory.size())
        return 0xFFFF;
    return static_cast<uint16_t>(memory[address] | memory[address + 1] << 8);
}

double ProbeResonance::Fi(double f) const
{
    const double d = (f - MinimumFrequency()) / width;
    // A bell-shaped dip below level. At the minimum frequency d is 0 and the full depth, shifted
    // by the probe value, is taken off; one width away about 37 % of it is left. The width must
    // not be 0.
    return level - (depth + depthShift * probeValue) * std::exp(-d * d);
}

namespace {
// splitmix64 of a seed and a draw: the same seed gives the same numbers in
// every run, whatever else the simulator did.
uint64_t SeededDraw(uint32_t seed, uint64_t draw)
{
    // The seed fills the upper 32 bits, so different seeds with draws below 2^32 start from
    // different numbers.
    uint64_t z = (static_cast<uint64_t>(seed) << 32) + draw + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

double SensorModel::ProbeFi(double f)
{
    double v = probe->Fi(f);
    // Shifting by 11 leaves 53 bits, which divided by 2^53 give 0 up to but not including 1, then
    // -1 to 1 times noise. Each call uses up a draw, so the noise of a request depends on how many
    // came before it. The probe must be set.
    if (probe->noise != 0)
        v += probe->noise * (static_cast<double>(SeededDraw(probe->seed, noiseDraws++) >> 11) / 9007199254740992.0 * 2 - 1);
    return v;
}

std::vector<uint16_t> SensorModel::NextReadings(int count)
{
    constexpr uint16_t kLow = 1000;
    constexpr uint16_t kSpan = 3000;
    std::vector<uint16_t> readings;
    for (int i = 0; i < count; ++i) {
        // Each call gets a stretch of 64 draws, so the first 64 readings of a call share none with
        // the next call.
        const uint64_t draw = readingsTaken * 64 + static_cast<uint64_t>(i);
        auto reading = static_cast<uint16_t>(kLow + SeededDraw(*readingSeed, draw) % kSpan);
        const auto at = static_cast<size_t>(i);
        // A reading equal to the last one at the same place moves on by one, and 3999 goes back to
        // 1000, so two successive calls differ at every place they have in common.
        if (at < lastReadings.size() && reading == lastReadings[at])
            reading = static_cast<uint16_t>(kLow + (reading - kLow + 1) % kSpan);
        readings.push_back(reading);
    }
    ++readingsTaken;
    lastReadings = readings;
    return readings;
}

uint16_t SensorModel::SweepFirst(int f)
{
    // Distance from 3000 in steps of four: 3400 gives 100 here and 3995 in SweepSecond, which
    // peaks at 4095 where this one is 0.
    return static_cast<uint16_t>(std::abs(f - 3000) / 4);
}

uint16_t SensorModel::SweepSecond(int f)
{
    return static_cast<uint16_t>(4095 - std::min(std::abs(f - 3000) / 4, 4095));
}

void SimDevice::MakeSensor()
{
    // The handlers hold a reference to this sensor, not a copy, so later changes to the model show
    // in their answers, and the device must stay in place as long as they can run.
    SensorModel& s = sensor;
    // Every handler first makes sure the request holds its arguments.
    auto needs = [](const Bytes& request, size_t count) { return request.size() >= count; };

    OnFull('Q', [&s](const Bytes& request) -> std::optional<Bytes> {
        s.inService = false;
        return Echo(request, {'<'});
    });
    OnFull(0x0D, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 5))
            return Error(119);
        const uint32_t code = static_cast<uint32_t>(request[1]) << 24 | static_cast<uint32_t>(request[2]) << 16
                              | static_cast<uint32_t>(request[3]) << 8 | request[4];
        // Code 0 just asks for the state. Any other code sets it, so a wrong one also ends a
        // service mode that was on.
        if (code != 0)
            s.inService = code == s.accessCode;
        return Echo(request, {static_cast<uint8_t>(s.inService ? '>' : '<')});
    });
    OnFull('K', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        auto it = s.configWords.find(request[1]);
        uint16_t value = it != s.configWords.end() ? it->second : 0;
        // A given config word 1 wins over the number of curves.
        if (it == s.configWords.end() && request[1] == 1)
            value = static_cast<uint16_t>(s.curves.size());
        return Word(request, value);
    });
    OnFull('T', [&s](const Bytes& request) -> std::optional<Bytes> {
        // The error comes first and hides either source of temperature. Negative temperatures go
        // out in two's complement: -5 as 0xFFFB.
        if (s.temperatureError != 0)
            return Error(s.temperatureError);
        auto setPoint = s.settings.find(4);
        if (s.heaterFollowsSetting && setPoint != s.settings.end())
            return Word(request, static_cast<uint16_t>(static_cast<int16_t>(setPoint->second) + s.heaterOffset));
        return Word(request, static_cast<uint16_t>(s.temperature));
    });
    OnFull('W', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 7))
            return Error(119);
        const int from = Be16(request, 1);
        const int to = Be16(request, 3);
        const int step = Be16(request, 5);
        if (to < from || from < s.sweepLow || to > s.sweepHigh)
            return Error(116);
        // The end is reached just when the step fits: 2000 to 2900 by 500 gives the two points
        // 2000 and 2500. A step of 0 gives one point instead of a division by 0.
        const int points = (from != to && step != 0) ? (to - from) / step + 1 : 1;
        // Four bytes a point leave room for at most 63 points.
        if (4 * points + 1 > 255)
            return Error(119);
        Bytes data;
        for (int i = 0; i < points; ++i) {
            const int f = from + i * step;
            if (s.probe) {
                PutBe16(data, kProbeFirstValue);
                PutBe16(data, ProbeFiWord(s.ProbeFi(f)));
                continue;
            }
            PutBe16(data, SensorModel::SweepFirst(f));
            PutBe16(data, SensorModel::SweepSecond(f));
        }
        return Echo(request, data);
    });
    OnFull('A', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        // A setting that was not there is created as 0 and is found by later lookups, such as that
        // of the set point in 'T'.
        return Word(request, s.settings[request[1]]);
    });
    OnFull('M', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 4))
            return Error(119);
        // Takes effect at once elsewhere: setting 4 for 'T' when heaterFollowsSetting is on,
        // setting 6 for the period in MeasureFor.
        s.settings[request[1]] = Be16(request, 2);
        return Echo(request);
    });
    OnFull('@', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        const int type = request[1];
        const uint16_t parameter0 = request.size() >= 4 ? Be16(request, 2) : 0;
        const int words = MeasurementWords(type, parameter0);
        if (words == 0)
            return Error(100);
        if (2 * words + 1 > 255)
            return Error(119);
        // Words come from the first source that applies: those given in measurementWords, the
        // probe, the seeded readings, and last a number computed from type, place and parameter.
        auto given = s.measurementWords.find(static_cast<uint8_t>(type));
        if (s.probe && given == s.measurementWords.end() && (type == 4 || type == 9)) {
            // Type 4: the FI at a frequency; type 9: the FI and the
            // frequency of the minimum between the frequency and operand 1.
            // The first word is the value through the sensor's 1:1 curve.
            const int from = parameter0;
            const int to = type == 9 && request.size() >= 6 ? Be16(request, 4) : from;
            if (from < s.sweepLow || to > s.sweepHigh || to < from)
                return Error(116);
            // A minimum outside the range asked for is moved to its nearer end: with the minimum
            // at 2700, a search from 2000 to 2500 reports 2500.
            const int at = type == 4 ? from
                                     : static_cast<int>(std::lround(std::clamp(s.probe->MinimumFrequency(),
                                                                               static_cast<double>(from),
                                                                               static_cast<double>(to))));
            // Measured once and sent twice, so both words carry the same noise.
            const uint16_t fi = ProbeFiWord(s.ProbeFi(at));
            Bytes data;
            PutBe16(data, fi);
            PutBe16(data, fi);
            if (type == 9)
                PutBe16(data, static_cast<uint16_t>(at));
            return Echo(request, data);
        }
        if (s.probe && given == s.measurementWords.end() && type != 6 && type != 7) {
            // The other readings of a sensor with a probe in front follow the
            // probe: the measured value (its moisture through the sensor's
            // curve), the FI at the sensor's fixed frequency (the middle of
            // its sweep range) and, for a three-value type, that frequency.
            const int fixed = (s.sweepLow + s.sweepHigh) / 2;
            const uint16_t values[3] = {
                static_cast<uint16_t>(std::lround(std::clamp(s.probe->probeValue, 0.0, 65535.0))),
                ProbeFiWord(s.ProbeFi(fixed)), static_cast<uint16_t>(fixed)};
            Bytes data;
            for (int i = 0; i < words && i < 3; ++i)
                PutBe16(data, values[i]);
            return Echo(request, data);
        }
        if (s.readingSeed && given == s.measurementWords.end()) {
            Bytes data;
            for (uint16_t reading : s.NextReadings(words))
                PutBe16(data, reading);
            return Echo(request, data);
        }
        Bytes data;
        for (int i = 0; i < words; ++i) {
            // Type 3 with parameter 5 answers 305 and 306. A given list that is too short is
            // completed with such numbers.
            uint16_t word = static_cast<uint16_t>(type * 100 + i + parameter0);
            if (given != s.measurementWords.end() && static_cast<size_t>(i) < given->second.size())
                word = given->second[static_cast<size_t>(i)];
            PutBe16(data, word);
        }
        return Echo(request, data);
    });
    OnFull('y', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 4))
            return Error(119);
        const int k = ValuesPerDataSet(request[1], request[2]);
        const int wanted = request[3] & 0x3F;
        // Refuses reversed ranges and answers over 255 bytes: with 15 values, 8 data sets take 243
        // bytes and pass, 9 would take 273.
        if (k < 0 || 2 * wanted * k + 3 > 255)
            return Error(119);
        if (s.storedSets)
            return StoredSetsAnswer(*s.storedSets, request, k, s.valueBase);
        // Without a store nothing is used up, and the same request gets the same values again with
        // 0 pending.
        const int records = s.blockRecords ? std::min(*s.blockRecords, wanted) : wanted;
        Bytes data = {static_cast<uint8_t>(records), 0};
        for (int i = 0; i < records * k; ++i)
            PutBe16(data, static_cast<uint16_t>(s.valueBase + i));
        // The answer keeps the length asked for; records missing are zeros.
        data.resize(static_cast<size_t>(2 + 2 * wanted * k), 0);
        return Echo(request, data);
    });
    OnFull(0xA2, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        const int wanted = request[1] & 0x3F;
        if (wanted * s.recordWidth + 3 > 255)
            return Error(119);
        Bytes data = {0, s.recordStatus};
        int given = 0;
        // Records leave the queue as they are answered, so they cannot be asked for again. Each is
        // cut or filled to recordWidth, which keeps the records at fixed places.
        for (; given < wanted && !s.storedRecords.empty(); ++given) {
            Bytes record = s.storedRecords.front();
            s.storedRecords.pop_front();
            record.resize(static_cast<size_t>(s.recordWidth), 0);
            data.insert(data.end(), record.begin(), record.end());
        }
        data[0] = static_cast<uint8_t>(given);
        data.resize(static_cast<size_t>(2 + wanted * s.recordWidth), 0);
        return Echo(request, data);
    });
    OnFull(0xA1, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        const int wanted = request[1] & 0x3F;
        const int width = static_cast<int>(s.currentRecord.size());
        if (wanted * width + 3 > 255)
            return Error(119);
        // There is one current record, so the count is 1 however many are wanted, and it stays for
        // the next request. For 0 wanted, the resize below takes the record off again.
        Bytes data = {static_cast<uint8_t>(wanted > 0 ? 1 : 0), s.recordStatus};
        data.insert(data.end(), s.currentRecord.begin(), s.currentRecord.end());
        data.resize(static_cast<size_t>(2 + wanted * width), 0);
        return Echo(request, data);
    });
    // Curve numbers start at 1. It reads request[1], so it must be called after the length check.
    auto curveOf = [&s](const Bytes& request) -> const SimCurve* {
        const size_t number = request[1];
        return number >= 1 && number <= s.curves.size() ? &s.curves[number - 1] : nullptr;
    };
    OnFull('J', [&s, curveOf, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        if (s.curvesInMemory) {
            const auto block = CurveBlock(s, request[1]);
            // The limit is the point count stored in the block, which a layout or a write to
            // memory can set apart from the number of points really there.
            if (!block || request[2] >= s.Word(*block + 28))
                return Error(106);
            Bytes data;
            PutBe16(data, s.Word(s.Word(*block + 30) + 2u * request[2]));
            PutBe16(data, s.Word(s.Word(*block + 32) + 2u * request[2]));
            return Echo(request, data);
        }
        const SimCurve* curve = curveOf(request);
        if (!curve || request[2] >= curve->points.size())
            return Error(106);
        Bytes data;
        PutBe16(data, curve->points[request[2]].first);
        PutBe16(data, curve->points[request[2]].second);
        return Echo(request, data);
    });
    OnFull('L', [&s, curveOf, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        if (s.curvesInMemory) {
            const auto block = CurveBlock(s, request[1]);
            if (!block || request[2] > 12)
                return Error(106);
            // Uses the same table as PutCurveBlock, so a parameter is read from the word it was
            // written to.
            return Word(request, s.Word(*block + 2u * kParameterWord[request[2]]));
        }
        const SimCurve* curve = curveOf(request);
        if (!curve || request[2] > 12)
            return Error(106);
        if (request[2] == 10)
            return Word(request, curve->pointCount.value_or(static_cast<uint16_t>(curve->points.size())));
        return Word(request, curve->parameters[request[2]]);
    });
    OnFull('e', [&s, curveOf, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        if (s.curvesInMemory) {
            const auto block = CurveBlock(s, request[1]);
            if (!block || request[2] > 1)
                return Error(106);
            return Text(request, MemoryText(s, s.Word(*block + 2u + 2u * request[2])));
        }
        const SimCurve* curve = curveOf(request);
        if (!curve || request[2] > 1)
            return Error(106);
        return Text(request, request[2] == 0 ? curve->name : curve->unit);
    });
    OnFull(0xEF, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        auto it = s.tableAddresses.find(request[1]);
        if (it == s.tableAddresses.end())
            return Error(102);
        return Word(request, it->second);
    });
    OnFull(0xF4, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 5))
            return Error(119);
        const size_t address = Be16(request, 1);
        const uint16_t value = Be16(request, 3);
        // Logged before the checks, with the service state at that time, so refused writes are on
        // record too. The bytes are in memory order: 0x1234 is logged as 34 12.
        s.writes.push_back({static_cast<uint16_t>(address),
                            Bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}, s.inService});
        if (!s.inService)
            return Error(101);
        if (address + 1 >= s.memory.size())
            return Error(102);
        s.memory[address] = static_cast<uint8_t>(value);
        s.memory[address + 1] = static_cast<uint8_t>(value >> 8);
        return Word(request, value);
    });
    OnFull(0xF5, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        // Just the listed addresses give an error; one outside the memory is answered as 0xFFFF.
        if (s.unreadableWords.count(Be16(request, 1)))
            return Error(106);
        return Word(request, s.Word(Be16(request, 1)));
    });
    OnFull(0xF2, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 4))
            return Error(119);
        // Size code 255 closes the sequence and writes no data. Only a finishStatus of 6 restarts
        // the sensor, and the closing request is neither logged nor refused outside service mode.
        if (request[3] == 255) {
            // The sequence is complete: the sensor restarts, out of service mode.
            if (s.finishStatus == 6) {
                s.inService = false;
                ++s.restarts;
            }
            return Echo(request, {s.finishStatus});
        }
        s.writes.push_back({Be16(request, 1), Bytes(request.begin() + 4, request.end()), s.inService});
        if (!s.inService)
            return Error(101);
        // Queued statuses are used up one per block in service mode. Any but kTakeBlock is
        // answered without writing the block, which lets a failed transfer be played through.
        if (!s.blockStatuses.empty()) {
            const uint8_t status = s.blockStatuses.front();
            s.blockStatuses.pop_front();
            if (status != kTakeBlock)
                return Echo(request, {status});
        }
        const size_t address = Be16(request, 1);
        // The size is sent as a power of two: 5 means 32 bytes, and 7, the highest accepted, 128.
        // Larger codes become 0 and are refused below.
        const size_t size = request[3] <= 7 ? size_t(1) << request[3] : 0;
        // Tested before copying, since the size comes from the request. Bytes beyond the stated
        // size are ignored.
        if (size == 0 || request.size() < 4 + size || address + size > s.memory.size())
            return Echo(request, {kBadParameters});
        std::copy(request.begin() + 4, request.begin() + 4 + static_cast<std::ptrdiff_t>(size),
                  s.memory.begin() + static_cast<std::ptrdiff_t>(address));
        ++s.blocksWritten;
        return Echo(request, {kTakeBlock});
    });
    OnFull(0x90, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        // The two argument bytes together form the key, in the order they were sent, and the
        // answer carries one byte.
        return Echo(request, {static_cast<uint8_t>(s.dataSetInfo[{request[1], request[2]}])});
    });
    OnFull(0x91, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        return Text(request, s.dataSetTexts[request[1]]);
    });
    OnFull(0x92, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        // Goes out high byte first like every word answer, and comes from the model's own list,
        // not from the parameter block in memory.
        return Word(request, s.dataSetValues[request[1]]);
    });
    OnFull(0x94, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        return Echo(request, {s.channelKinds[request[1]]});
    });
}

} // namespace devsim
