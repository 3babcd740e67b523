// The bus sensor of the device simulator: its commands over its model.
#include "tools/DeviceSimulator.h"

#include <algorithm>
#include <cstdlib>

namespace devsim {

namespace {

constexpr uint8_t kTakeBlock = 5;
constexpr uint8_t kBadParameters = 4;

uint16_t Be16(const Bytes& request, size_t at)
{
    return static_cast<uint16_t>(request[at] << 8 | request[at + 1]);
}

void PutBe16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

Bytes Echo(const Bytes& request, Bytes data = {})
{
    Bytes payload = {request[0]};
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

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

// How many words a measurement of this type answers; 0 for a type the
// sensor does not know.
int MeasurementWords(int type, uint16_t parameter0)
{
    if (type == 6 || type == 7)
        return parameter0 + 1;
    if ((type >= 0 && type <= 5) || type == 10 || type == 12 || type == 14 || type == 22)
        return 2;
    if (type == 9 || type == 11 || type == 13 || (type >= 15 && type <= 21))
        return 3;
    return 0;
}

} // namespace

uint16_t SensorModel::Word(size_t address) const
{
    if (address + 1 >= memory.size())
        return 0xFFFF;
    return static_cast<uint16_t>(memory[address] | memory[address + 1] << 8);
}

uint16_t SensorModel::SweepFirst(int f)
{
    return static_cast<uint16_t>(std::abs(f - 3000) / 4);
}

uint16_t SensorModel::SweepSecond(int f)
{
    return static_cast<uint16_t>(4095 - std::min(std::abs(f - 3000) / 4, 4095));
}

void SimDevice::MakeSensor()
{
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
        if (code != 0)
            s.inService = code == s.accessCode;
        return Echo(request, {static_cast<uint8_t>(s.inService ? '>' : '<')});
    });
    OnFull('K', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        auto it = s.configWords.find(request[1]);
        uint16_t value = it != s.configWords.end() ? it->second : 0;
        if (it == s.configWords.end() && request[1] == 1)
            value = static_cast<uint16_t>(s.curves.size());
        return Word(request, value);
    });
    OnFull('T', [&s](const Bytes& request) -> std::optional<Bytes> {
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
        const int points = (from != to && step != 0) ? (to - from) / step + 1 : 1;
        if (4 * points + 1 > 255)
            return Error(119);
        Bytes data;
        for (int i = 0; i < points; ++i) {
            PutBe16(data, SensorModel::SweepFirst(from + i * step));
            PutBe16(data, SensorModel::SweepSecond(from + i * step));
        }
        return Echo(request, data);
    });
    OnFull('A', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        return Word(request, s.settings[request[1]]);
    });
    OnFull('M', [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 4))
            return Error(119);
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
        auto given = s.measurementWords.find(static_cast<uint8_t>(type));
        Bytes data;
        for (int i = 0; i < words; ++i) {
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
        int k = request[2] - request[1] + 1;
        k -= k / 16;
        const int wanted = request[3] & 0x3F;
        const int records = s.blockRecords ? std::min(*s.blockRecords, wanted) : wanted;
        if (k < 0 || 2 * wanted * k + 3 > 255)
            return Error(119);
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
        Bytes data = {static_cast<uint8_t>(wanted > 0 ? 1 : 0), s.recordStatus};
        data.insert(data.end(), s.currentRecord.begin(), s.currentRecord.end());
        data.resize(static_cast<size_t>(2 + wanted * width), 0);
        return Echo(request, data);
    });
    auto curveOf = [&s](const Bytes& request) -> const SimCurve* {
        const size_t number = request[1];
        return number >= 1 && number <= s.curves.size() ? &s.curves[number - 1] : nullptr;
    };
    OnFull('J', [curveOf, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        const SimCurve* curve = curveOf(request);
        if (!curve || request[2] >= curve->points.size())
            return Error(106);
        Bytes data;
        PutBe16(data, curve->points[request[2]].first);
        PutBe16(data, curve->points[request[2]].second);
        return Echo(request, data);
    });
    OnFull('L', [curveOf, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        const SimCurve* curve = curveOf(request);
        if (!curve || request[2] > 12)
            return Error(106);
        if (request[2] == 10)
            return Word(request, curve->pointCount.value_or(static_cast<uint16_t>(curve->points.size())));
        return Word(request, curve->parameters[request[2]]);
    });
    OnFull('e', [curveOf, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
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
        if (!s.inService)
            return Error(101);
        const size_t address = Be16(request, 1);
        if (address + 1 >= s.memory.size())
            return Error(102);
        const uint16_t value = Be16(request, 3);
        s.memory[address] = static_cast<uint8_t>(value);
        s.memory[address + 1] = static_cast<uint8_t>(value >> 8);
        return Word(request, value);
    });
    OnFull(0xF5, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 3))
            return Error(119);
        return Word(request, s.Word(Be16(request, 1)));
    });
    OnFull(0xF2, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 4))
            return Error(119);
        if (request[3] == 255) {
            // The sequence is complete: the sensor restarts, out of service mode.
            if (s.finishStatus == 6) {
                s.inService = false;
                ++s.restarts;
            }
            return Echo(request, {s.finishStatus});
        }
        if (!s.inService)
            return Error(101);
        if (!s.blockStatuses.empty()) {
            const uint8_t status = s.blockStatuses.front();
            s.blockStatuses.pop_front();
            if (status != kTakeBlock)
                return Echo(request, {status});
        }
        const size_t address = Be16(request, 1);
        const size_t size = request[3] <= 7 ? size_t(1) << request[3] : 0;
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
        return Word(request, s.dataSetValues[request[1]]);
    });
    OnFull(0x94, [&s, needs](const Bytes& request) -> std::optional<Bytes> {
        if (!needs(request, 2))
            return Error(119);
        return Echo(request, {s.channelKinds[request[1]]});
    });
}

} // namespace devsim
