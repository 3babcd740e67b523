#pragma once
// A line that spoils chosen answers of the simulated device: queue one of
// these on the simulator (DeviceSimulator::QueueReaction) for each answer
// to spoil, in order; the answers after them come whole. Each names what a
// misbehaving line or device does to one answer.
#include "tools/DeviceSimulator.h"

#include <utility>
#include <vector>

namespace spoiled {

using devsim::Reaction;

// The answer comes whole, after ms of wall time.
inline Reaction Delayed(int ms)
{
    Reaction r;
    r.delayMs = ms;
    return r;
}

// No answer at all: the request is lost, or its answer is.
inline Reaction Dropped()
{
    return Reaction::Of(Reaction::Silent);
}

// Only the first count bytes of the answer reach the line.
inline Reaction Cut(int count)
{
    Reaction r;
    r.cutAt = count;
    return r;
}

// A bit of the answer flips on the line (the frame's check byte no longer
// fits what it carries).
inline Reaction Flipped()
{
    return Reaction::Of(Reaction::BadCrc);
}

// The device stalls: its answer waits until the test lets it go
// (DeviceSimulator::ReleaseHeld), and the device hears nothing meanwhile.
inline Reaction Stalled()
{
    return Reaction::Of(Reaction::Held);
}

// The answer arrives in pieces of the given sizes, gapMs apart.
inline Reaction InPieces(std::vector<int> sizes, int gapMs)
{
    Reaction r;
    r.chunks = std::move(sizes);
    r.gapMs = gapMs;
    return r;
}

} // namespace spoiled
