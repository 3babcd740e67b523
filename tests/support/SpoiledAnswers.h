#pragma once
// A line that spoils chosen answers of the simulated device: queue one of
// these on the simulator (DeviceSimulator::QueueReaction) for each answer
// to spoil, in order; the answers after them come whole. Each names what a
// misbehaving line or device does to one answer.
#include "tools/DeviceSimulator.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <numeric>
#include <string>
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

namespace spoiled {

// What a line does to one place of a conversation (the simulator's
// SpoiledLine does it).
using devsim::LineFault;

inline const char* FaultName(LineFault fault)
{
    return devsim::LineFaultName(fault);
}

// Every fault a line can do to a place, for a test run once per fault.
inline constexpr LineFault kEveryLineFault[] = {LineFault::Flip,        LineFault::Drop, LineFault::Double,
                                                LineFault::NoiseBefore, LineFault::Late, LineFault::Unheard};

// A fault's name as a test's name takes it: its words run together.
inline std::string FaultTestName(LineFault fault)
{
    std::string name = FaultName(fault);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

// The places of a conversation, as a clean run behind line counted them,
// that one fault is put at: every byte of every answer for a byte's fault,
// every answer's start for noise before it and for a late answer, every
// request of the program for one the devices do not hear.
inline std::vector<size_t> Places(const devsim::SpoiledLine& line, LineFault fault)
{
    std::vector<size_t> places = line.Starts();
    if (fault == LineFault::Flip || fault == LineFault::Drop || fault == LineFault::Double)
        places.resize(line.Seen());
    else if (fault == LineFault::Unheard)
        places.resize(line.RequestsSeen());
    else
        return places;
    std::iota(places.begin(), places.end(), size_t {0});
    return places;
}

// Where a fault was put, for a test's message.
inline std::string PlaceName(LineFault fault, size_t at)
{
    return std::string(FaultName(fault)) + (fault == LineFault::Unheard ? " at request " : " at byte ")
           + std::to_string(at);
}

} // namespace spoiled
