#pragma once
// The body of the frame decoder's fuzz target, shared by the fuzzer binary
// and a seeded test: any receipt, garbage, truncated or longer than the
// receive buffer, must give one of the codec's codes and never touch memory
// outside the buffer.
#include "device/ProtocolQEL2.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

inline bool FuzzUnwrapOnce(const uint8_t* data, size_t size)
{
    constexpr int capacity = 266;
    // Exactly the receive buffer's size on the heap, so a sanitizer sees any
    // step past its end.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity]);
    std::memset(buffer.get(), 0, capacity);
    if (size > 0) // an empty receipt may come without any data pointer
        std::memcpy(buffer.get(), data, size < capacity ? size : capacity);
    uint8_t frame[capacity];
    CProtocolQEL2 codec(frame, 0, 0, 16);
    // The first byte, when there is one, picks whom the last request addressed.
    if (size > 0 && (data[0] & 1)) {
        const uint8_t request = 0x73;
        codec.WrapMessage(&request, 1, data[0], (data[0] & 2) ? 0x21 : 0, 0);
    }
    int count = static_cast<int>(size > 100000 ? 100000 : size);
    const int code = codec.UnwrapMessage(buffer.get(), count, capacity);
    switch (code) {
    case 0: return count >= 0 && count <= QelFrame::MaxPayload;
    case 1: case 2: case 3: case 5: case 6: case 11: case 12: case 15: return true;
    default: return false;
    }
}
