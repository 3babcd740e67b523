// The frame codec: the byte examples of the protocol, every result code,
// tunnel frames, and agreement with the simulator's independent encoder.
#include "device/ProtocolQEL2.h"
#include "modules/BasisDefs.h"
#include "tests/device/FrameFuzz.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Ties a codec to the buffer it writes frames into. The codec works on this object's own array, so
// a test can look at frame directly after a call, and a copied Codec would still write into the
// array of the original.
struct Codec {
    uint8_t frame[266] = {};
    CProtocolQEL2 codec {frame, 0, 0, 16};

    // The frame is copied out, so a later Wrap doesn't change bytes already returned. A refused
    // payload gives length 0 and so an empty vector. With dest 0 the frame goes to the default
    // peer, 16, seen as 0x10 in its third byte.
    Bytes Wrap(const Bytes& payload, uint8_t dest = 0, uint8_t type = 0, uint8_t mask = 0xFF)
    {
        int n = codec.WrapMessage(payload.data(), static_cast<int>(payload.size()), dest, type, mask);
        return Bytes(frame, frame + n);
    }
};

// Unwraps bytes in a 266-byte receive buffer; returns code, buffer and count.
struct Result {
    int code;
    Bytes buffer;
    int count;
};
// bytes may hold at most 266 entries, because they are copied into a buffer of that fixed size.
Result Unwrap(CProtocolQEL2& codec, const Bytes& bytes)
{
    Bytes buffer(266, 0);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // count goes in as the number of received bytes and comes back, on code 0, as the payload
    // length: 12 becomes 5 for the serial number answer.
    int count = static_cast<int>(bytes.size());
    int code = codec.UnwrapMessage(buffer.data(), count, 266);
    return {code, buffer, count};
}

// Layout: STX, TYPE, destination, source, LEN, payload, CRC, ETX. The seven bytes around the
// payload are the overhead, so one payload byte makes a frame of 8.
const Bytes kSerialRequest = {0x02, 0x00, 0x10, 0x00, 0x01, 0x73, 0xE6, 0x03};
const Bytes kSerialAnswer = {0x02, 0x00, 0x00, 0x10, 0x05, 0x73, 0x00, 0x01, 0x23, 0x45, 0x75, 0x03};

TEST(Crc8, CheckValueAndTheSimulatorsBitwiseFormAgree)
{
    uint8_t crc = 0;
    for (char c : std::string("123456789"))
        crc = Crc8Step(static_cast<uint8_t>(c), crc);
    EXPECT_EQ(crc, 0xA1);
    // Every table step against the bit-by-bit computation.
    for (int data = 0; data < 256; ++data) {
        for (int start : {0x00, 0x01, 0x5A, 0xA1, 0xFF}) {
            // One step from start equals the bitwise CRC of the byte when the
            // register starts at start: fold start in as the reflected register.
            uint8_t expected = static_cast<uint8_t>(data ^ start);
            // The byte is read before the result overwrites it, so one variable can serve as input
            // and output.
            expected = devsim::Crc8Maxim(&expected, 1);
            ASSERT_EQ(Crc8Step(static_cast<uint8_t>(data), static_cast<uint8_t>(start)), expected) << data << " " << start;
        }
    }
}

TEST(ProtocolQEL2, WrapsTheSerialNumberRequest)
{
    Codec c;
    EXPECT_EQ(c.Wrap({0x73}), kSerialRequest);
    EXPECT_EQ(c.codec.AddressedPeer(), 0x10);
    EXPECT_EQ(devsim::EncodeFrame(0, 0x10, 0, {0x73}), kSerialRequest);
    EXPECT_EQ(CProtocolQEL2::GetOverhead(), 7);
    // The codec's own type mask applies only where the caller allows it.
    uint8_t frame[266];
    CProtocolQEL2 masked(frame, 0, 0x01, 16);
    // Offset 5 skips the header and points at the payload byte 0x73.
    EXPECT_EQ(masked.WrapMessage(kSerialRequest.data() + 5, 1, 0, 0, 0xFF), 8);
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(masked.WrapMessage(kSerialRequest.data() + 5, 1, 0, 0, 0), 8);
    EXPECT_EQ(frame[1], 0x00);
}

TEST(ProtocolQEL2, RefusesPayloadsOutsideTheFrameLimits)
{
    Codec c;
    // One more than the single LEN byte can express; 255 is the largest payload, giving 255 + 7 =
    // 262 bytes with ETX at index 261.
    Bytes big(256, 0x11);
    EXPECT_EQ(c.codec.WrapMessage(big.data(), 256, 0, 0, 0xFF), 0);
    EXPECT_EQ(c.codec.WrapMessage(big.data(), -1, 0, 0, 0xFF), 0);
    EXPECT_EQ(c.codec.WrapMessage(big.data(), 255, 0, 0, 0xFF), 262);
    EXPECT_EQ(c.frame[261], 0x03);
    // A TYPE without address header is never sent.
    EXPECT_EQ(c.codec.WrapMessage(big.data(), 1, 0, 0x10, 0), 0);
}

TEST(ProtocolQEL2, UnwrapsTheSerialNumberAnswer)
{
    Codec c;
    // Wrapping first sets the peer and TYPE that the answer is checked against.
    c.Wrap({0x73});
    Result r = Unwrap(c.codec, kSerialAnswer);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(Bytes(r.buffer.begin(), r.buffer.begin() + 5), (Bytes {0x73, 0x00, 0x01, 0x23, 0x45}));
    // The number follows the echoed command byte, high byte first: 00 01 23 45 is 0x12345, or
    // 74565.
    EXPECT_EQ(GetBEInt32(r.buffer.data(), 5, 1), 74565);
}

TEST(ProtocolQEL2, IncompleteFrameIsLeftForTheRest)
{
    Codec c;
    c.Wrap({0x73});
    Bytes buffer(266, 0);
    std::copy(kSerialAnswer.begin(), kSerialAnswer.end(), buffer.begin());
    // The buffer already holds all 12 bytes, so only count tells the codec how much has arrived.
    // Code 3 means keep receiving.
    for (int have = 1; have < 12; ++have) {
        Bytes before = buffer;
        int count = have;
        EXPECT_EQ(c.codec.UnwrapMessage(buffer.data(), count, 266), 3) << have;
        EXPECT_EQ(count, have);
        EXPECT_EQ(buffer, before) << "an incomplete frame must stay untouched";
    }
    int count = 12;
    EXPECT_EQ(c.codec.UnwrapMessage(buffer.data(), count, 266), 0);
    EXPECT_EQ(count, 5);
}

TEST(ProtocolQEL2, EveryResultCode)
{
    auto answer = [](uint8_t type, uint8_t dest, uint8_t src, Bytes payload) {
        return devsim::EncodeFrame(type, dest, src, payload);
    };
    Bytes badCrc = kSerialAnswer;
    // Index 10 is the CRC: five header bytes and five payload bytes come before it.
    badCrc[10] ^= 0x01;
    Bytes noEtx = kSerialAnswer;
    noEtx[11] = 0x55;
    Bytes longer = kSerialAnswer;
    longer.push_back(0xAA);
    longer.push_back(0xBB);
    Bytes notStx = kSerialAnswer;
    notStx[0] = 0x55;
    // 200 has the top bit set and would read as -56 if LEN were taken as a signed byte.
    Bytes long200(200, 0x42);
    Bytes badFrom11 = answer(0, 0, 0x11, {0x73});
    badFrom11[6] ^= 0x01;
    Bytes twoFrames = answer(0, 0, 0x11, {0x73, 0x09});
    twoFrames.insert(twoFrames.end(), kSerialAnswer.begin(), kSerialAnswer.end());

    // Code 11 wins over code 2 for the request heard back, although its destination 0x10 isn't the
    // host either. A sound frame from another device yields 3, so receiving goes on, while a
    // spoiled one yields 12 instead of the peer's 5.
    const struct {
        const char* what;
        Bytes bytes;
        int code;
        int count;
    } cases[] = {
        {"valid", kSerialAnswer, 0, 5},
        {"no STX", notStx, 1, 12},
        {"frame for another host", answer(0, 0x05, 0x10, {0x73}), 2, 8},
        {"own request heard back", kSerialRequest, 11, 8},
        {"bad CRC", badCrc, 5, 12},
        {"ETX missing", noEtx, 6, 12},
        {"from device 0x11, passed over", answer(0, 0, 0x11, {0x73}), 3, 0},
        {"from device 0x11, spoiled", badFrom11, 12, 8},
        {"from device 0x11, then the answer", twoFrames, 0, 5},
        {"TYPE 0x21 after TYPE 0", answer(0x21, 0, 0x10, {0x73}), 15, 8},
        {"two extra bytes cut off", longer, 0, 5},
        {"empty payload", answer(0, 0, 0x10, {}), 0, 0},
        {"LEN 200 is unsigned", answer(0, 0, 0x10, long200), 0, 200},
        {"nothing received", {}, 3, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new codec for each row keeps the outcome of one case from influencing the next.
        Codec c;
        c.Wrap({0x73});
        Result r = Unwrap(c.codec, k.bytes);
        EXPECT_EQ(r.code, k.code);
        // On failure the count isn't compared, so the counts in those rows are not checked.
        if (k.code == 0) {
            EXPECT_EQ(r.count, k.count);
        }
    }
}

TEST(ProtocolQEL2, BeforeTheFirstRequestTheDefaultPeerIsExpected)
{
    uint8_t frame[266];
    CProtocolQEL2 codec(frame, 0, 0, 16);
    EXPECT_EQ(Unwrap(codec, kSerialAnswer).code, 0);
    EXPECT_EQ(Unwrap(codec, kSerialRequest).code, 11);
    // The expected peer changes at once, without a request being wrapped: the answer accepted
    // above now only gives "keep receiving".
    codec.SetPeerId(1);
    EXPECT_EQ(Unwrap(codec, kSerialAnswer).code, 3); // device 16's frame is passed over
}

TEST(ProtocolQEL2, TunnelFrameCarriesTheWholeInnerFrame)
{
    Codec inner;
    Bytes request = inner.Wrap({0x73});
    // Two codecs keep the expectations apart: the outer one waits for TYPE 0x21, the inner one
    // still for TYPE 0.
    Codec outer;
    Bytes tunnel = outer.Wrap(request, 0, 0x21, 0);
    EXPECT_EQ(tunnel, (Bytes {0x02, 0x21, 0x10, 0x00, 0x08, 0x02, 0x00, 0x10, 0x00, 0x01, 0x73, 0xE6, 0x03, 0x01, 0x03}));

    // The parent's answer of the same TYPE carries the device's answer frame.
    Bytes carried = devsim::EncodeFrame(0x21, 0x00, 0x10, kSerialAnswer);
    Result r = Unwrap(outer.codec, carried);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.count, 12);
    Bytes handed(r.buffer.begin(), r.buffer.begin() + r.count);
    EXPECT_EQ(handed, kSerialAnswer);
    Result innerResult = Unwrap(inner.codec, handed);
    EXPECT_EQ(innerResult.code, 0);
    EXPECT_EQ(innerResult.count, 5);
}

TEST(ProtocolQEL2, GarbageNeverCrashesAndGivesACode)
{
    // The fuzz target's body over many seeded random, truncated and
    // oversized receipts (the fuzzer binary explores further).
    std::mt19937 random(1234);
    // The fixed seed makes a failing round repeatable. Lengths run from 0 to 299, past the 266
    // bytes of a receive buffer.
    for (int round = 0; round < 20000; ++round) {
        Bytes data(static_cast<size_t>(random() % 300));
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        // More than 5 bytes are needed so that a payload remains after the first five are dropped.
        if (round % 3 == 0 && data.size() > 5) {
            // Mostly valid frames with one thing wrong.
            Bytes frame = devsim::EncodeFrame(0, 0, 0x10, Bytes(data.begin() + 5, data.end()));
            // The minimum can only shorten the frame, never pad it. It may leave nothing, hence
            // the check before the modulo by its size.
            frame.resize(std::min(frame.size(), static_cast<size_t>(random() % 270)));
            if (!frame.empty())
                frame[random() % frame.size()] ^= static_cast<uint8_t>(random());
            data = frame;
        }
        ASSERT_TRUE(FuzzUnwrapOnce(data.data(), data.size())) << round;
    }
}

} // namespace
