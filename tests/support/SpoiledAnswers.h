#pragma once
// A line that spoils chosen answers of the simulated device: queue one of
// these on the simulator (DeviceSimulator::QueueReaction) for each answer
// to spoil, in order; the answers after them come whole. Each names what a
// misbehaving line or device does to one answer.
#include "tools/DeviceSimulator.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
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

// What a line does to one place of a conversation.
enum class LineFault {
    Flip,        // the byte at the place arrives with a bit flipped
    Drop,        // the byte at the place is lost
    Double,      // the byte at the place arrives twice
    NoiseBefore, // three bytes of noise arrive in front of the answer that holds the place
    Late,        // the answer's bytes from the place on arrive late: in front of the next answer
};

inline const char* FaultName(LineFault fault)
{
    switch (fault) {
    case LineFault::Flip: return "flip";
    case LineFault::Drop: return "drop";
    case LineFault::Double: return "double";
    case LineFault::NoiseBefore: return "noise before";
    case LineFault::Late: return "late";
    }
    return "?";
}

// Every fault a line can do to a place, for a test run once per fault.
inline constexpr LineFault kEveryLineFault[] = {LineFault::Flip, LineFault::Drop, LineFault::Double,
                                                LineFault::NoiseBefore, LineFault::Late};

// A fault's name as a test's name takes it: its words run together.
inline std::string FaultTestName(LineFault fault)
{
    std::string name = FaultName(fault);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

// A line that spoils one place of a conversation: the byte `at` of all the
// answers' bytes the devices give, counted from the first answer, as they
// would come whole (DeviceSimulator::SetLine). Every other answer passes
// whole. Without a place it only counts the conversation's bytes and
// answers, so that a clean run tells how long the conversation is and where
// its answers start.
class LineRelay {
public:
    LineRelay() = default;
    LineRelay(LineFault fault, size_t at) : fault_(fault), at_(at), armed_(true) {}

    devsim::Bytes operator()(const devsim::Bytes& answer)
    {
        std::lock_guard<std::mutex> l(m_);
        devsim::Bytes out;
        if (!carry_.empty()) {
            out.swap(carry_);
            done_ = true;
        }
        const size_t start = seen_;
        seen_ += answer.size();
        starts_.push_back(start);
        if (!armed_ || applied_ || at_ < start || at_ >= seen_) {
            out.insert(out.end(), answer.begin(), answer.end());
            return out;
        }
        applied_ = true;
        const size_t k = at_ - start;
        devsim::Bytes spoiled = answer;
        // A byte's fault is the one the simulator's reactions put on an
        // answer, at the place inside this answer.
        devsim::Reaction byte;
        byte.byteAt = static_cast<int>(k);
        switch (fault_) {
        case LineFault::Flip: byte.byteFault = devsim::Reaction::FlipByte; break;
        case LineFault::Drop: byte.byteFault = devsim::Reaction::DropByte; break;
        case LineFault::Double: byte.byteFault = devsim::Reaction::DoubleByte; break;
        case LineFault::NoiseBefore: byte.byteFault = devsim::Reaction::NoiseBefore; break;
        case LineFault::Late:
            carry_.assign(spoiled.begin() + static_cast<std::ptrdiff_t>(k), spoiled.end());
            spoiled.resize(k);
            break;
        }
        spoiled = devsim::WithByteFault(std::move(spoiled), byte);
        if (fault_ != LineFault::Late)
            done_ = true;
        out.insert(out.end(), spoiled.begin(), spoiled.end());
        return out;
    }
    // The bytes of the answers so far, as they came whole.
    size_t Seen() const
    {
        std::lock_guard<std::mutex> l(m_);
        return seen_;
    }
    // Where each answer started in them.
    std::vector<size_t> Starts() const
    {
        std::lock_guard<std::mutex> l(m_);
        return starts_;
    }
    // The fault reached the line (a late answer: it came behind the next).
    bool Done() const
    {
        std::lock_guard<std::mutex> l(m_);
        return done_;
    }

private:
    mutable std::mutex m_;
    LineFault fault_ = LineFault::Flip;
    size_t at_ = 0;
    bool armed_ = false;
    bool applied_ = false;
    bool done_ = false;
    size_t seen_ = 0;
    std::vector<size_t> starts_;
    devsim::Bytes carry_;
};

// Puts relay between the simulator's devices and the program.
inline void PutOnLine(devsim::DeviceSimulator& sim, const std::shared_ptr<LineRelay>& relay)
{
    sim.SetLine([relay](const devsim::Bytes& answer) { return (*relay)(answer); });
}

} // namespace spoiled
