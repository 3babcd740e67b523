#include "device/ProtocolQEL2.h"

#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"

#include <algorithm>
#include <cstring>

namespace {
// Only these TYPEs carry DEST, SRC and LEN; the host sends and accepts no others.
bool HasAddressHeader(uint8_t type)
{
    return type < 0x10 || (type & QelFrame::TunnelType) != 0;
}
} // namespace

CProtocolQEL2::CProtocolQEL2(uint8_t* frameBuffer, uint8_t ownId, uint8_t typeMask, uint8_t defaultPeer)
    : frameBuffer_(frameBuffer), ownId_(ownId), defaultPeer_(defaultPeer), typeMask_(typeMask)
{
}

int CProtocolQEL2::WrapMessage(const uint8_t* payload, int length, uint8_t dest, uint8_t type, uint8_t mask)
{
    if (length < 0 || length > QelFrame::MaxPayload || (length > 0 && !payload))
        return 0;
    const uint8_t frameType = type | (typeMask_ & mask);
    if (!HasAddressHeader(frameType))
        return 0;
    uint8_t* f = frameBuffer_;
    // The payload may already lie in the frame buffer's region: move it first.
    std::memmove(f + QelFrame::PayloadOffset, payload, static_cast<size_t>(length));
    f[0] = QelFrame::Stx;
    lastType_ = frameType;
    f[QelFrame::TypeOffset] = frameType;
    addressedPeer_ = dest != 0 ? dest : defaultPeer_;
    f[QelFrame::DestOffset] = addressedPeer_;
    f[QelFrame::SrcOffset] = ownId_;
    f[QelFrame::LenOffset] = static_cast<uint8_t>(length);
    crc_ = 0;
    for (int i = QelFrame::TypeOffset; i < QelFrame::PayloadOffset + length; ++i)
        crc_ = Crc8Step(f[i], crc_);
    f[QelFrame::PayloadOffset + length] = crc_;
    f[QelFrame::PayloadOffset + length + 1] = QelFrame::Etx;
    return length + QelFrame::Overhead;
}

int CProtocolQEL2::PassOverForeignFrames(uint8_t* buffer, int& available) const
{
    const uint8_t expectedSender = addressedPeer_ != 0 ? addressedPeer_ : defaultPeer_;
    int dropped = 0;
    while (available >= QelFrame::PayloadOffset && buffer[0] == QelFrame::Stx
           && buffer[QelFrame::TypeOffset] == lastType_ && buffer[QelFrame::DestOffset] == ownId_
           && buffer[QelFrame::SrcOffset] != expectedSender) {
        const int frameLength = buffer[QelFrame::LenOffset] + QelFrame::Overhead;
        if (available < frameLength)
            break; // judged once it is whole
        uint8_t crc = 0;
        for (int i = QelFrame::TypeOffset; i < frameLength - 2; ++i)
            crc = Crc8Step(buffer[i], crc);
        if (crc != buffer[frameLength - 2] || buffer[frameLength - 1] != QelFrame::Etx)
            break; // a spoiled frame, refused below
        // A whole frame another device sent us, such as the late answer of
        // the device asked before: it answers nothing of this request.
        std::memmove(buffer, buffer + frameLength, static_cast<size_t>(available - frameLength));
        available -= frameLength;
        dropped += frameLength;
    }
    return dropped;
}

int CProtocolQEL2::UnwrapMessage(uint8_t* buffer, int& count, int capacity)
{
    crc_ = 0;
    droppedBytes_ = 0;
    // What lies beyond the buffer's end was never received.
    int available = std::min(count, capacity);
    if (!buffer || available <= 0)
        return ErrorCode::FrameIncomplete;
    droppedBytes_ = PassOverForeignFrames(buffer, available);
    if (droppedBytes_ > 0)
        count = available;
    if (available <= 0)
        return ErrorCode::FrameIncomplete;
    if (buffer[0] != QelFrame::Stx)
        return ErrorCode::FrameStart;
    if (available == 1)
        return ErrorCode::FrameIncomplete;

    int length = -1; // LEN, once read
    int frameCount = available;
    const uint8_t expectedSender = addressedPeer_ != 0 ? addressedPeer_ : defaultPeer_;
    for (int offset = 1; offset < frameCount - 2 || (offset <= 4 && offset < frameCount); ++offset) {
        const uint8_t byte = buffer[offset];
        if (offset < QelFrame::PayloadOffset)
            crc_ = Crc8Step(byte, crc_);
        switch (offset) {
        case QelFrame::TypeOffset:
            if (byte != lastType_)
                return ErrorCode::FrameWrongType;
            break;
        case QelFrame::DestOffset:
            if (byte != ownId_)
                return byte == expectedSender ? ErrorCode::OwnEcho : ErrorCode::FrameForeignReceiver;
            break;
        case QelFrame::SrcOffset:
            if (byte != expectedSender)
                return ErrorCode::FrameWrongSender;
            break;
        case QelFrame::LenOffset:
            length = byte;
            if (frameCount - QelFrame::Overhead < length)
                return ErrorCode::FrameIncomplete;
            // A longer receipt is cut to the announced frame.
            frameCount = length + QelFrame::Overhead;
            count = frameCount;
            break;
        default:
            // offset 5: move the payload to the buffer start (the target
            // always lies below the source), then stand on the CRC byte.
            for (int i = 0; i < length; ++i) {
                const uint8_t value = buffer[QelFrame::PayloadOffset + i];
                crc_ = Crc8Step(value, crc_);
                buffer[i] = value;
                buffer[QelFrame::PayloadOffset + i] = 0;
            }
            offset = QelFrame::PayloadOffset + length;
            break;
        }
    }
    if (length < 0)
        return ErrorCode::FrameIncomplete;
    if (crc_ != buffer[QelFrame::PayloadOffset + length])
        return ErrorCode::FrameCrc;
    if (buffer[frameCount - 1] != QelFrame::Etx)
        return ErrorCode::FrameNoEtx;
    count = length;
    return ErrorCode::None;
}
