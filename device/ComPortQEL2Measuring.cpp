// The measuring commands of the device port: sweep, measurement, value
// blocks and records. Their answers have lengths computed from the request;
// counts inside the answer are checked against what arrived.
#include "device/ComPortQEL2.h"
#include "device/GivenAgain.h"
#include "modules/BasisDefs.h"
#include "modules/QuantityCatalogue.h"
#include "device/ProtocolQEL2.h"

#include <algorithm>

namespace {

// Longest answer (echo included) that one frame carries.
constexpr int MaxAnswer = QelFrame::MaxPayload;

// The longest run of channel codes read from a caller's list.
constexpr int MaxChannelCodes = MaxAnswer;

} // namespace

// The two lists of values hold one entry for each point. points is set even when the request is
// then refused, while the three lists are cleared only after the device has answered, so a failed
// sweep leaves their old contents.
bool CComPortQEL2::Sweep(int& error, int from, int to, int step, int& points, std::vector<int>& frequencies,
                         std::vector<int>& firstValues, std::vector<int>& secondValues)
{
    // Both ends count: 1000 to 1100 in steps of 25 gives 100 / 25 + 1 = 5 points and an answer of
    // 4 * 5 + 1 = 21 bytes. Equal ends or a zero step, which could not be divided by, mean a
    // single point.
    points = (from != to && step != 0) ? (to - from) / step + 1 : 1;
    const int expected = 4 * points + 1;
    if (points < 1 || expected > MaxAnswer) {
        error = ErrorCode::BadArgument;
        return false;
    }
    TransmitPayload[0] = 'W';
    PutBE16(static_cast<uint16_t>(from), TransmitPayload, TransmitSize, 1);
    PutBE16(static_cast<uint16_t>(to), TransmitPayload, TransmitSize, 3);
    PutBE16(static_cast<uint16_t>(step), TransmitPayload, TransmitSize, 5);
    if (!Command(error, 7, expected, LongTimeoutMs))
        return false;
    frequencies.clear();
    firstValues.clear();
    secondValues.clear();
    // Wider than int, so that the last addition of step, made after the final point, cannot
    // overflow.
    int64_t f = from;
    for (int i = 0; i < points && f <= to; ++i, f += step)
        frequencies.push_back(static_cast<int>(f));
    for (int i = 0; i < points; ++i) {
        // Each point takes four bytes behind the echo, two big-endian words: point 2 has its words
        // at offsets 9 and 11. A reading of 0 is handed on as 1.
        firstValues.push_back(std::max<int>(GetBEUInt16(ReceiveBuffer, BufferSize, 1 + 4 * i), 1));
        secondValues.push_back(std::max<int>(GetBEUInt16(ReceiveBuffer, BufferSize, 3 + 4 * i), 1));
    }
    return true;
}

// The type alone decides how many parameters are sent, how long the answer is and how many of its
// words are returned. values is replaced only on success.
bool CComPortQEL2::ReadMeasurement(int& error, int type, const int32_t parameters[3], std::vector<int32_t>& values)
{
    error = 0;
    const int32_t none[3] = {};
    if (!parameters)
        parameters = none;
    int sendCount = 2;
    int expected = 5;
    int count = 2;
    switch (type) {
    case 0: case 1: case 2: case 10: case 12: case 14: case 22:
        break;
    case 3: case 4: case 5:
        sendCount = 4;
        break;
    case 6: case 7:
        sendCount = 4;
        // The mask matches the 16 bits that are sent, so the device and this count work from the
        // same number: a parameter of 9 gives 10 values and 21 bytes.
        count = (parameters[0] & 0xFFFF) + 1;
        expected = 2 * count + 1;
        break;
    case 9: case 11: case 13:
        sendCount = 8;
        expected = 7;
        count = 3;
        break;
    // The answer is 7 bytes long, but count stays 2: the third word is received and not passed on.
    case 15: case 16: case 17: case 18: case 19: case 20: case 21:
        sendCount = 8;
        expected = 7;
        break;
    default: // 8 and anything outside 0 to 22
        error = ErrorCode::NotSupportedByProtocol;
        return false;
    }
    if (expected > MaxAnswer) {
        error = ErrorCode::BadArgument;
        return false;
    }
    TransmitPayload[0] = '@';
    TransmitPayload[1] = static_cast<uint8_t>(type);
    // A length of 2 sends no parameter, 4 sends the first, 8 sends all three.
    for (int i = 0; 2 + 2 * i < sendCount; ++i)
        PutBE16(static_cast<uint16_t>(parameters[i]), TransmitPayload, TransmitSize, 2 + 2 * static_cast<size_t>(i));
    if (!Command(error, sendCount, expected))
        return false;
    values.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = GetBEUInt16(ReceiveBuffer, BufferSize, 1 + 2 * static_cast<size_t>(i));
    return true;
}

int CComPortQEL2::ValuesPerDataSet(int first, int last)
{
    // One value fewer for every full 16 in the range: 0 to 14 gives 15, 0 to 15 also gives 15, and
    // 0 to 63 gives 64 - 4 = 60. A reversed range can come out negative, which ReadValueBlock
    // refuses.
    const int k = last - first + 1;
    return k - k / 16;
}

bool CComPortQEL2::ReadValueBlock(int& error, int first, int last, ValueBlockRequest& request,
                                  std::vector<int32_t>& values)
{
    const int k = ValuesPerDataSet(first, last);
    // The low six bits are the number of sets asked for; the upper two travel to the device with
    // them. Four sets of 15 values need 2 * 4 * 15 + 3 = 123 bytes.
    const int wanted = request.Request & 0x3F;
    const int expected = 2 * wanted * k + 3;
    if (k < 0 || expected > MaxAnswer) {
        error = ErrorCode::BadArgument;
        return false;
    }
    TransmitPayload[0] = 'y';
    TransmitPayload[1] = static_cast<uint8_t>(first);
    TransmitPayload[2] = static_cast<uint8_t>(last);
    TransmitPayload[3] = static_cast<uint8_t>(request.Request);
    if ((request.Request & 0xC0) == 0 && request.Last.Sets > 0) {
        // The block taken last, given again, answers this request: the
        // device never heard the one that acknowledged it (which would have
        // brought the block after it), so that request has no answer still
        // to come. The caller names that block only after such a request.
        KnowOwnAnswerBy([k, last = request.Last](const uint8_t* payload, int count) {
            int received = 0;
            int behind = 0;
            std::vector<int32_t> given;
            return ValueBlockOf(payload, count, k, received, behind, given)
                   && GivenAgain(last.Values, last.Sets, last.Behind, given, received, behind);
        });
    }
    const bool answered = Command(error, 4, expected);
    // Taken away before either way out, so that this block's test cannot judge the answer to a
    // later command.
    KnowOwnAnswerBy(nullptr);
    if (!answered)
        return false;
    int received = 0;
    int behind = 0;
    if (!ValueBlockOf(ReceiveBuffer, std::min(GetReceivedCount(), int(BufferSize)), k, received, behind, values)) {
        error = ErrorCode::AnswerOutOfRange;
        return false;
    }
    request.RecordsReceived = received;
    request.Status = behind;
    request.Skipped = SkippedBeforeFrame();
    return true;
}

bool CComPortQEL2::ValueBlockOf(const uint8_t* payload, int count, int k, int& received, int& behind,
                                std::vector<int32_t>& values)
{
    if (count < 3)
        return false;
    // The count is signed. A negative one passes the check below, yields no values and reaches the
    // caller unchanged as RecordsReceived.
    received = static_cast<int8_t>(payload[1]);
    behind = payload[2];
    // The records the device counts must lie inside its answer.
    if (k > 0 && received > (count - 3) / (2 * k))
        return false;
    const int total = std::max(received, 0) * k;
    values.assign(static_cast<size_t>(total), 0);
    for (int i = 0; i < total; ++i)
        values[static_cast<size_t>(i)] = GetBEUInt16(payload, static_cast<size_t>(count), 3 + 2 * static_cast<size_t>(i));
    return true;
}

// With channel codes the record width is the sum of the channels' widths; without them it is the
// caller's RecordWidth. The pointers lead into ReceiveBuffer, so they must be used before another
// answer overwrites it.
bool CComPortQEL2::ReadRecords(int& error, uint8_t command, RecordRequest& request, const uint8_t* channelCodes,
                               std::vector<const uint8_t*>& pointers)
{
    // Channel widths from the quantity catalogue; a quantity without a
    // byte width takes no bytes.
    std::vector<int> widths;
    int width = request.RecordWidth;
    if (channelCodes) {
        width = 0;
        // The list ends at the first code that is 0 or above 127, or at the length limit.
        for (int i = 0; i < MaxChannelCodes && channelCodes[i] != 0 && channelCodes[i] <= 127; ++i) {
            widths.push_back(std::max(QuantityRawWidth(channelCodes[i]), 0));
            width += widths.back();
        }
    }
    const int wanted = request.Request & 0x3F;
    const int expected = wanted * width + 3;
    if (width < 0 || expected > MaxAnswer) {
        error = ErrorCode::BadArgument;
        return false;
    }
    TransmitPayload[0] = command;
    TransmitPayload[1] = static_cast<uint8_t>(request.Request);
    if (!Command(error, 2, expected))
        return false;
    const int received = static_cast<int8_t>(ReceiveBuffer[1]);
    const int answered = std::min(GetReceivedCount(), int(BufferSize));
    // A width of 0 must not be divided by. With a width of 8 and 83 bytes received, at most 10
    // records fit.
    if (width > 0 && received > (answered - 3) / width) {
        error = ErrorCode::AnswerOutOfRange;
        return false;
    }
    request.RecordsReceived = received;
    // The same byte 0xFF is status 255 for command 0xA2 and -1 for the other.
    request.Status = command == 0xA2 ? ReceiveBuffer[2] : static_cast<int8_t>(ReceiveBuffer[2]);
    // Without channel codes or without records, the caller gets this one pointer to the start of
    // the record data.
    pointers.assign(1, ReceiveBuffer + 3);
    const int channels = static_cast<int>(widths.size());
    if (channels > 0 && received > 0) {
        pointers.clear();
        // Pointers go record by record, so channel j of record r is entry r * channels + j. With
        // widths 2 and 4, record 1 begins at offset 9 and its second channel at 11. A channel of
        // width 0 shares its address with whatever follows it.
        for (int r = 0; r < received; ++r) {
            int at = 3 + r * width;
            for (int j = 0; j < channels; ++j) {
                pointers.push_back(ReceiveBuffer + at);
                at += widths[static_cast<size_t>(j)];
            }
        }
    }
    return true;
}

bool CComPortQEL2::ReadStoredRecords(int& error, RecordRequest& request, const uint8_t* channelCodes,
                                     std::vector<const uint8_t*>& pointers)
{
    return ReadRecords(error, 0xA2, request, channelCodes, pointers);
}

bool CComPortQEL2::ReadCurrentRecord(int& error, RecordRequest& request, const uint8_t* channelCodes,
                                     std::vector<const uint8_t*>& pointers)
{
    return ReadRecords(error, 0xA1, request, channelCodes, pointers);
}
