#pragma once
// The frame codec of the framed sensor protocol ("QEL V2.0").
//
// A frame on the line: STX 0x02, TYPE, DEST, SRC, LEN, LEN payload bytes,
// CRC-8/MAXIM over TYPE..payload, ETX 0x03; seven bytes of overhead. The host
// has id 0; requests and answers have TYPE 0, and a frame that carries a
// tunnel device's whole frame as its payload has TYPE 0x20 plus the tunnel
// channel. The codec remembers whom the last frame addressed and with which
// TYPE, so that an answer of another TYPE or the host's own request heard
// back on the line is refused, and an answer from another device is passed
// over (refused when it is spoiled).
#include <cstdint>

// One frame as it stands on the line (offsets from the frame start).
struct QelFrame {
    static constexpr int Stx = 0x02;
    static constexpr int Etx = 0x03;
    static constexpr int TypeOffset = 1;
    static constexpr int DestOffset = 2;
    static constexpr int SrcOffset = 3;
    static constexpr int LenOffset = 4;
    static constexpr int PayloadOffset = 5;
    static constexpr int Overhead = 7;
    static constexpr int MaxPayload = 255;
    static constexpr int MaxLength = MaxPayload + Overhead; // 262
    static constexpr uint8_t TunnelType = 0x20;
};

class CProtocolQEL2 {
public:
    // frameBuffer: the port's frame buffer (at least QelFrame::MaxLength
    // bytes), not owned; WrapMessage writes the frame there.
    CProtocolQEL2(uint8_t* frameBuffer, uint8_t ownId, uint8_t typeMask, uint8_t defaultPeer);

    // Builds the frame of length payload bytes (0 to 255) in the frame buffer
    // and returns its length (length + 7), or 0 for a length outside that
    // range. dest 0 means the default peer. The TYPE sent is type OR
    // (type mask AND mask): ordinary requests pass type 0 and mask 0xFF,
    // tunnel frames their TYPE and mask 0.
    int WrapMessage(const uint8_t* payload, int length, uint8_t dest, uint8_t type, uint8_t mask);

    // Tests the count bytes received so far at buffer (which holds capacity
    // bytes). 0: a valid frame; its payload now starts at buffer[0] and
    // count is the payload length. 3: not complete yet, buffer untouched.
    // Otherwise the error code (1 no STX, 2 frame for someone else, 5 CRC,
    // 6 no ETX, 11 own request heard back, 12 wrong sender, 15 wrong TYPE).
    // Bytes beyond an announced length are cut off. Never reads or writes
    // outside the first min(count, capacity) bytes. Whole, intact frames to
    // the host from another device than the one addressed (a late answer of
    // the device asked before) are passed over first: they leave the buffer,
    // count goes down by DroppedBytes(), and what follows them is tested;
    // 3 when nothing follows yet.
    int UnwrapMessage(uint8_t* buffer, int& count, int capacity = 266);
    // Bytes of foreign frames the last UnwrapMessage passed over.
    int DroppedBytes() const { return droppedBytes_; }

    static int GetOverhead() { return QelFrame::Overhead; }
    void SetPeerId(uint8_t id) { defaultPeer_ = id; }
    uint8_t PeerId() const { return defaultPeer_; }
    // DEST and TYPE of the last frame sent.
    uint8_t AddressedPeer() const { return addressedPeer_; }
    uint8_t LastType() const { return lastType_; }
    uint8_t OwnId() const { return ownId_; }

private:
    int PassOverForeignFrames(uint8_t* buffer, int& available) const;

    uint8_t* frameBuffer_;
    uint8_t ownId_;
    uint8_t defaultPeer_;
    uint8_t addressedPeer_ = 0;
    uint8_t crc_ = 0;
    uint8_t typeMask_;
    uint8_t lastType_ = 0;
    int droppedBytes_ = 0;
};
