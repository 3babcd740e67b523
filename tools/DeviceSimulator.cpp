/*
 * Plays a bus of serial devices on a pseudo-terminal, so that a program which opens the slave side
 * talks to them as over a real line. One thread runs the loop in Impl: it reads the master, cuts
 * the bytes into frames, records them, lets the addressed SimDevice answer and writes the reply,
 * spoiled or delayed as a Reaction or a SpoiledLine asks. The public methods run on the caller's
 * thread and share state with the loop through the mutex m, the condition variable cv and some
 * atomics. HangUp joins the thread before it closes the descriptors.
 */
#include "tools/DeviceSimulator.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace devsim {

namespace {
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kHost = 0x00;

// Tells which type bytes start the five-byte header used here. 0x05 and 0x21 pass, the second by
// its bit 0x20; 0x10 and 0x45 do not, and DecodeFrame then treats the STX before them as a stray
// byte.
bool HasAddressHeader(uint8_t type)
{
    return type < 0x10 || (type & 0x20) != 0;
}

// Turns off echo, line editing and character translation, so that binary frames pass the terminal
// unchanged. When the settings cannot be read, they stay as they are.
void MakeRaw(int fd)
{
    termios t {};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}
} // namespace

// Works bit by bit, lowest bit first, from a start value of 0. The single byte 0x01 gives 0x5E:
// its first bit mixes in 0x8C, and seven more shifts follow. No bytes at all give 0.
uint8_t Crc8Maxim(const uint8_t* data, size_t count)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Compares the lowest bits before either value is shifted; a shift first would pair
            // the wrong bits.
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

// Builds STX, type, dest, src, length, payload, CRC and ETX, which is seven bytes around the
// payload. DecodeFrame relies on this same layout, so the two must change together.
Bytes EncodeFrame(uint8_t type, uint8_t dest, uint8_t src, const Bytes& payload)
{
    // The length field is one byte, so a longer payload is cut: 300 bytes go out as 255, in a
    // frame of 262.
    const size_t length = std::min<size_t>(payload.size(), 255);
    Bytes frame;
    frame.reserve(length + 7);
    for (uint8_t byte : {kStx, type, dest, src, static_cast<uint8_t>(length)})
        frame.push_back(byte);
    for (size_t i = 0; i < length; ++i)
        frame.push_back(payload[i]);
    // The CRC leaves out the STX and covers type through payload, length + 4 bytes, just as
    // DecodeFrame checks it.
    frame.push_back(Crc8Maxim(frame.data() + 1, frame.size() - 1));
    frame.push_back(kEtx);
    return frame;
}

const char* LineFaultName(LineFault fault)
{
    switch (fault) {
    case LineFault::Flip: return "flip";
    case LineFault::Drop: return "drop";
    case LineFault::Double: return "double";
    case LineFault::NoiseBefore: return "noise before";
    case LineFault::Late: return "late";
    case LineFault::Unheard: return "unheard";
    }
    return "?";
}

// Takes one piece of the devices' output and returns it with the fault put in if the byte at
// offset at_ falls inside it. Offsets count across pieces: after a first piece of 10 bytes, at_ =
// 12 means the third byte of the second piece. The fault is applied once; other pieces pass
// unchanged, apart from bytes held back by an earlier Late fault.
SpoiledLine::Passed SpoiledLine::Pass(const Bytes& piece)
{
    std::lock_guard<std::mutex> l(m_);
    Passed passed;
    Bytes& out = passed.bytes;
    // Bytes held back by a Late fault go out ahead of this piece, and only now is that fault done.
    if (!carry_.empty()) {
        out.swap(carry_);
        done_ = true;
    }
    const size_t start = seen_;
    // Counts the bytes as the devices sent them, not as spoiled, so that offsets stay the same
    // whatever the fault adds or removes.
    seen_ += piece.size();
    starts_.push_back(start);
    // Unheard loses requests rather than sent bytes, so PassRequest deals with it; here its at_ is
    // not a byte offset.
    if (!armed_ || applied_ || fault_ == LineFault::Unheard || at_ < start || at_ >= seen_) {
        out.insert(out.end(), piece.begin(), piece.end());
        return passed;
    }
    applied_ = true;
    const auto k = static_cast<std::ptrdiff_t>(at_ - start);
    Bytes spoiled = piece;
    // Marks where a receiver has seen the whole fault. With k = 2, Flip gives 3, Double 4 and
    // NoiseBefore 5, while Drop gives 2, because the missing byte leaves nothing behind.
    size_t through = static_cast<size_t>(k) + 1; // the spoiled bytes' end
    switch (fault_) {
    case LineFault::Flip: spoiled[static_cast<size_t>(k)] ^= 0x01; break;
    case LineFault::Drop:
        spoiled.erase(spoiled.begin() + k);
        through = static_cast<size_t>(k);
        break;
    case LineFault::Double:
        spoiled.insert(spoiled.begin() + k, spoiled[static_cast<size_t>(k)]);
        through = static_cast<size_t>(k) + 2;
        break;
    case LineFault::NoiseBefore:
        // 0xA0 has bit 0x20 set, so the STX and 0xA0 look like the start of a frame and not like
        // bytes a receiver can skip at once.
        spoiled.insert(spoiled.begin() + k, {0x55, kStx, 0xA0});
        through = static_cast<size_t>(k) + 3;
        break;
    case LineFault::Late:
        // The byte at k and those after it wait for the next call to Pass. With k = 0 this piece
        // adds nothing to the output, so callers must expect an empty result.
        carry_.assign(spoiled.begin() + k, spoiled.end());
        spoiled.resize(static_cast<size_t>(k));
        through = 0;
        break;
    case LineFault::Unheard: break;
    }
    if (fault_ != LineFault::Late)
        done_ = true;
    // A piece that still begins whole (the last of equal bytes doubled)
    // comes at once: its receiver cannot tell that more is on its way.
    const bool beginsWhole = spoiled.size() > piece.size() && std::equal(piece.begin(), piece.end(), spoiled.begin());
    // Asks for a pause right after the fault, but only when bytes follow it. The offset also
    // counts carried bytes that stand in front of this piece; 0 means no split.
    if (through > 0 && through < spoiled.size() && !beginsWhole)
        passed.firstPart = out.size() + through;
    out.insert(out.end(), spoiled.begin(), spoiled.end());
    return passed;
}

// Decides whether the devices hear the next request. For Unheard, at_ is a request index from 0,
// so at_ = 2 loses the third request. Each call counts, also without a fault.
bool SpoiledLine::PassRequest()
{
    std::lock_guard<std::mutex> l(m_);
    const bool lost = armed_ && fault_ == LineFault::Unheard && !applied_ && requests_ == at_;
    ++requests_;
    if (lost)
        applied_ = done_ = true;
    return !lost;
}

size_t SpoiledLine::RequestsSeen() const
{
    std::lock_guard<std::mutex> l(m_);
    return requests_;
}

size_t SpoiledLine::Seen() const
{
    std::lock_guard<std::mutex> l(m_);
    return seen_;
}

std::vector<size_t> SpoiledLine::Starts() const
{
    std::lock_guard<std::mutex> l(m_);
    return starts_;
}

bool SpoiledLine::Done() const
{
    std::lock_guard<std::mutex> l(m_);
    return done_;
}

size_t SpoiledLine::TalkedOver() const
{
    std::lock_guard<std::mutex> l(m_);
    return talkedOver_;
}

void SpoiledLine::NoteTalkedOver()
{
    std::lock_guard<std::mutex> l(m_);
    ++talkedOver_;
}

// Takes the first valid frame off the front of stream and returns true, or returns false when more
// bytes are needed. Used bytes and the garbage before them are erased; a possible frame start
// stays for the next call. skipped may be null, otherwise the garbage is added to it and not
// assigned.
bool DecodeFrame(Bytes& stream, Frame& frame, size_t* skipped)
{
    size_t start = 0;
    while (start < stream.size()) {
        // A lone STX at the end is kept, since its type byte may still come; the type is only
        // checked once it is there.
        if (stream[start] != kStx || (stream.size() - start >= 2 && !HasAddressHeader(stream[start + 1]))) {
            ++start;
            continue;
        }
        if (stream.size() - start < 5)
            break; // the header is not complete yet
        const size_t length = stream[start + 4];
        if (stream.size() - start < length + 7)
            break; // wait for the rest
        const uint8_t* f = stream.data() + start;
        if (f[length + 6] != kEtx || Crc8Maxim(f + 1, length + 4) != f[length + 5]) {
            // Moves on by one byte only, because the real frame may start inside the bytes that
            // the false header claimed.
            ++start; // not a frame: look for the next STX
            continue;
        }
        frame.type = f[1];
        frame.dest = f[2];
        frame.src = f[3];
        frame.payload.assign(f + 5, f + 5 + length);
        frame.raw.assign(f, f + length + 7);
        if (skipped)
            *skipped += start;
        stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(start + length + 7));
        return true;
    }
    // Bytes before a possible frame start can never become one.
    if (skipped)
        *skipped += start;
    stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(start));
    return false;
}

// Registers the commands each device knows from the start. The handlers read the fields through
// this when a request comes, so later changes to the fields show in the answers, and the object
// must stay at its address.
SimDevice::SimDevice(uint8_t id) : id_(id)
{
    On('s', [this](const Bytes&) {
        // Highest byte first: the serial number 1000 is sent as 00 00 03 E8.
        return std::optional<Bytes>(Bytes {static_cast<uint8_t>(serialNumber >> 24), static_cast<uint8_t>(serialNumber >> 16),
                                           static_cast<uint8_t>(serialNumber >> 8), static_cast<uint8_t>(serialNumber)});
    });
    On('n', [this](const Bytes&) {
        Bytes text(identification.begin(), identification.end());
        // The text ends with a zero byte on the line, and its length includes that byte.
        text.push_back(0);
        return std::optional<Bytes>(text);
    });
    On('V', [this](const Bytes&) {
        Bytes text(version.begin(), version.end());
        text.push_back(0);
        return std::optional<Bytes>(text);
    });
    On('X', [this](const Bytes&) { return std::optional<Bytes>(Bytes {static_cast<uint8_t>(deviceType)}); });
    // Gives pollData only until a broadcast is heard; from then on Answer replies to a poll with
    // the result it kept.
    On(0x80, [this](const Bytes&) { return std::optional<Bytes>(pollData); });
}

// Sets a handler that returns only the data; the wrapper puts the command byte in front, as the
// answer must echo it. A handler that returns nothing leaves the request unanswered. request[0]
// exists because Answer turns away empty requests. A second call for the same command replaces the
// first.
void SimDevice::On(uint8_t command, Handler handler)
{
    handlers_[command] = [handler = std::move(handler)](const Bytes& request) -> std::optional<Bytes> {
        std::optional<Bytes> data = handler(request);
        if (!data)
            return std::nullopt;
        Bytes payload = {request[0]};
        payload.insert(payload.end(), data->begin(), data->end());
        return payload;
    };
}

// For answers that do not follow the echo rule: the handler returns the entire payload, and
// nothing is put in front.
void SimDevice::OnFull(uint8_t command, FullHandler handler)
{
    handlers_[command] = std::move(handler);
}

// Gives the answer payload, or nothing when the device stays silent. The order matters: a kept
// broadcast result, then silenced commands, then unanswered prefixes, then the handler.
std::optional<Bytes> SimDevice::Answer(const Bytes& request) const
{
    if (request.empty())
        return std::nullopt;
    // The kept result can itself be empty, and the poll then gets no answer. Silencing 0x80 still
    // wins over it.
    if (request[0] == 0x80 && heardBroadcast_ && !silentCommands.count(0x80))
        return keptResult_;
    if (silentCommands.count(request[0]))
        return std::nullopt;
    // An empty prefix would match every request, so it is passed over.
    for (const Bytes& prefix : unansweredRequests)
        if (!prefix.empty() && request.size() >= prefix.size()
            && std::equal(prefix.begin(), prefix.end(), request.begin()))
            return std::nullopt;
    auto it = handlers_.find(request[0]);
    if (it == handlers_.end())
        return Bytes {0x00, 100}; // command not implemented
    return it->second(request);
}

// Carries out a broadcast without replying and keeps what the answer would have been, for a later
// poll. The handler does run, so its effects on the device take place. An empty result is recorded
// too, so broadcastResults has one entry for each broadcast other than a poll.
void SimDevice::HearBroadcast(const Bytes& request)
{
    // A poll heard as a broadcast asks for no new result.
    if (request.empty() || request[0] == 0x80)
        return;
    heardBroadcast_ = true;
    keptResult_ = Answer(request);
    broadcastResults.push_back(keptResult_);
}

struct DeviceSimulator::Impl {
    // Guards the devices, reactions, record and line pointer. It is not recursive, and Pause,
    // PassLine, NoteLineFull and OnTheLine lock it themselves, so none of them, nor Write, may be
    // called while it is held.
    mutable std::mutex m;
    // One variable serves several conditions: stop, new requests, holding and heldSent. Waiters
    // therefore test their own condition, and wakers use notify_all.
    mutable std::condition_variable cv;
    std::map<uint8_t, std::unique_ptr<SimDevice>> devices;
    // The key is the parent's address, the tunnel channel and the address behind that channel, so
    // the same inner address can exist on several channels.
    std::map<std::tuple<uint8_t, int, uint8_t>, std::unique_ptr<SimDevice>> tunnelDevices;
    std::vector<uint8_t> listenOnly;
    std::deque<Reaction> reactions;
    // Reactions for requests of a payload prefix, with how often each is left.
    struct ChosenReaction {
        Bytes prefix;
        Reaction reaction;
        // Counts down by one for each match. At 0 the entry stays in the list but no longer
        // matches.
        int left = 0;
    };
    std::vector<ChosenReaction> chosen;
    std::function<Bytes(const Bytes&)> rawResponder;
    std::shared_ptr<SpoiledLine> line;
    // A piece the devices send, as the line passes it on.
    SpoiledLine::Passed OnTheLine(Bytes piece)
    {
        std::shared_ptr<SpoiledLine> pass;
        {
            // Only the pointer is copied under m. The copy keeps the line alive if SetLine
            // replaces it while the piece passes.
            std::lock_guard<std::mutex> l(m);
            pass = line;
        }
        if (pass)
            return pass->Pass(piece);
        SpoiledLine::Passed whole;
        whole.bytes = std::move(piece);
        return whole;
    }
    // Whether the devices hear the program's next request (a line may lose it).
    bool RequestHeard()
    {
        std::shared_ptr<SpoiledLine> pass;
        {
            std::lock_guard<std::mutex> l(m);
            pass = line;
        }
        return !pass || pass->PassRequest();
    }
    // The reaction that sends a piece the line spoiled in its parts: the
    // first, then the rest in pieces of kLinePiece bytes, kLineGapMs apart
    // (a reaction that sends in pieces of its own keeps them).
    static constexpr int kLinePiece = 64;
    static constexpr int kLineGapMs = 5;
    // For 140 bytes with firstPart = 3 the chunks are 3, 64, 64 and 64; SendAnswer cuts the last
    // one to the 9 bytes that are left.
    static Reaction InParts(Reaction reaction, const SpoiledLine::Passed& passed)
    {
        if (passed.firstPart == 0 || !reaction.chunks.empty())
            return reaction;
        reaction.chunks.push_back(static_cast<int>(passed.firstPart));
        for (size_t at = passed.firstPart; at < passed.bytes.size(); at += kLinePiece)
            reaction.chunks.push_back(kLinePiece);
        reaction.gapMs = kLineGapMs;
        return reaction;
    }
    std::vector<Frame> requests;
    Bytes received;
    size_t skipped = 0;
    // Bytes received but not yet cut into frames. A request split over two reads is completed
    // here, and ClearRecord leaves them alone.
    Bytes stream;

    std::atomic<bool> stop {false};
    std::atomic<bool> stopTrickle {false};
    std::atomic<bool> holding {false};
    std::atomic<bool> releaseHeld {false};
    // Set before a read of what the program sent, until it is served.
    std::atomic<bool> serving {false};
    // Cleared when a request is taken up and set once an answer has bytes to send, spoiled or cut
    // ones included.
    std::atomic<bool> lastAnswered {false};
    uint64_t heldSent = 0; // held answers sent so far (under m)
    // Bytes on the line both ways since the start, whatever the record holds.
    std::atomic<uint64_t> bytesSent {0};
    std::atomic<uint64_t> bytesReceived {0};
    // An eventfd that Run polls next to the master, so that HangUp can end the wait at once.
    int wakeFd = -1;
    int slaveHold = -1;
    std::thread thread;
    // The line's pace (0: none), the clock its time passes on (none: real
    // time), and the line time up to which the sensors have measured.
    std::atomic<int> baud {0};
    std::atomic<LineClock*> lineClock {nullptr};
    uint64_t measuredToMs = 0; // under m

    // The time count bytes take on the line, in microseconds.
    uint64_t LineMicros(size_t count) const
    {
        const int rate = baud.load();
        // Counts ten bit times for a byte: at 9600 baud one byte takes 1041 microseconds, rounded
        // down. Multiplying before dividing keeps the precision.
        return rate > 0 ? static_cast<uint64_t>(count) * 10'000'000ULL / static_cast<uint64_t>(rate) : 0;
    }
    // Lets count bytes pass on a paced line: on its clock, or in real time.
    // True when the simulator stops meanwhile.
    bool PassLine(size_t count)
    {
        const uint64_t us = LineMicros(count);
        if (us == 0)
            return false;
        if (LineClock* clock = lineClock.load()) {
            clock->Pass(us);
            return stop.load();
        }
        std::unique_lock<std::mutex> l(m);
        // wait_for returns the value of its condition, so a plain timeout gives false and a stop
        // gives true.
        return cv.wait_for(l, std::chrono::microseconds(us), [&] { return stop.load(); });
    }
    // On a line clock the sensors measure up to its time before an answer.
    void MeasureToLineTime()
    {
        LineClock* clock = lineClock.load();
        if (!clock)
            return;
        std::lock_guard<std::mutex> l(m);
        const uint64_t now = clock->Micros() / 1000;
        if (now <= measuredToMs)
            return;
        for (auto& entry : devices)
            entry.second->MeasureFor(now - measuredToMs);
        // Whole milliseconds only: measured to 120 and with the clock at 150.9 ms, the sensors get
        // 30 ms, and the rest counts at the next call.
        measuredToMs = now;
    }

    // Sleeps ms unless the simulator stops (true then).
    bool Pause(int ms, const std::atomic<bool>* also = nullptr)
    {
        std::unique_lock<std::mutex> l(m);
        // With a second flag given, either flag ends the wait and returns true.
        return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return stop.load() || (also && also->load()); });
    }

    // The line took nothing at a write, in the middle of what was to go: a
    // streaming sensor that holds data sets keeps them (see Stream), and
    // says so, also while the rest of that write waits for the line.
    void NoteLineFull()
    {
        std::lock_guard<std::mutex> l(m);
        for (auto& entry : devices) {
            auto& sets = entry.second->sensor.storedSets;
            if (sets && sets->streams && sets->kept > 0)
                sets->lineFull = true;
        }
    }

    // Sends bytes at the line's pace, or at once when there is none. It blocks until they are
    // written, the simulator stops or the write fails.
    void Write(int fd, const uint8_t* data, size_t count)
    {
        // A paced line hands the bytes on as they pass: in pieces of about
        // ten milliseconds each in real time, all at once after their time
        // on a line clock.
        if (baud.load() > 0) {
            // At 115200 baud a piece is 115 bytes, at ten bits each close to 10 ms. The minimum of
            // 1 keeps the loop moving at rates below 1000.
            const size_t piece = lineClock.load() ? count : std::max<size_t>(1, static_cast<size_t>(baud.load() / 1000));
            for (size_t at = 0; at < count && !stop; at += piece) {
                const size_t size = std::min(piece, count - at);
                if (PassLine(size))
                    return;
                WriteNow(fd, data + at, size);
            }
            return;
        }
        WriteNow(fd, data, count);
    }

    // Repeats partial writes until all bytes are out. The master does not block, so a full line
    // shows as EAGAIN; the loop then waits at most 50 ms at a time and looks at stop again. Any
    // other error drops the rest.
    void WriteNow(int fd, const uint8_t* data, size_t count)
    {
        size_t done = 0;
        while (done < count && !stop) {
            ssize_t n = ::write(fd, data + done, count - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                bytesSent += static_cast<uint64_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (errno == EAGAIN)
                    NoteLineFull();
                pollfd p {fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
            } else {
                return;
            }
        }
    }

    // Sends an answer with the timing the reaction asks for: first the delay, then the hold, then
    // the pieces with their gaps. A stop ends it at each of these points.
    void SendAnswer(int fd, const Bytes& bytes, const Reaction& reaction)
    {
        if (reaction.delayMs > 0 && Pause(reaction.delayMs))
            return;
        if (reaction.kind == Reaction::Held) {
            {
                std::unique_lock<std::mutex> l(m);
                holding = true;
                cv.notify_all();
                // Waits for ReleaseHeld or a stop. Both flags are reset under m, so one release
                // frees one answer and the next hold needs its own.
                cv.wait(l, [&] { return stop.load() || releaseHeld.load(); });
                holding = false;
                releaseHeld = false;
            }
            if (stop)
                return;
        }
        // Counts the held answer on every way out of the function from here, early returns
        // included. ReleaseHeld waits for this count and would otherwise hang.
        struct HeldSent {
            Impl* impl;
            bool held;
            ~HeldSent()
            {
                if (!held)
                    return;
                {
                    std::lock_guard<std::mutex> l(impl->m);
                    ++impl->heldSent;
                }
                impl->cv.notify_all();
            }
        } heldSent {this, reaction.kind == Reaction::Held};
        size_t at = 0;
        // A negative cutAt sends everything. 0 sends nothing, and lastAnswered then stays false.
        const size_t end = reaction.cutAt >= 0 ? std::min(bytes.size(), static_cast<size_t>(reaction.cutAt)) : bytes.size();
        if (at < end)
            lastAnswered = true;
        bool talked = false;
        for (size_t piece = 0; at < end && !stop; ++piece) {
            size_t size = end - at;
            // Once the listed chunks are used up, the remaining bytes go as one piece. A chunk of
            // 0 or less sends nothing and only adds its gap.
            if (piece < reaction.chunks.size())
                size = std::min(size, static_cast<size_t>(std::max(reaction.chunks[piece], 0)));
            Write(fd, bytes.data() + at, size);
            at += size;
            if (at < end && reaction.gapMs > 0 && Pause(reaction.gapMs))
                return;
            // The program sent something before the answer's last piece: it
            // talked while the device did.
            pollfd in {fd, POLLIN, 0};
            // Only looks whether input is there; the bytes stay unread for Run. An answer is
            // counted once, however much the program sends.
            if (!talked && at < end && ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
                talked = true;
                std::shared_ptr<SpoiledLine> current;
                {
                    std::lock_guard<std::mutex> l(m);
                    current = line;
                }
                if (current)
                    current->NoteTalkedOver();
            }
        }
    }

    // Starts an answer that announces 255 payload bytes and then feeds filler one byte at a time
    // until StopTrickle or a stop. This tests a receiver whose timeout restarts with every byte.
    // The bytes do not go through the SpoiledLine.
    void Trickle(int fd, uint8_t type, uint8_t dest, uint8_t src, int gapMs)
    {
        // A new trickle clears the flag, so a stop meant for an earlier one does not end it.
        stopTrickle = false;
        lastAnswered = true;
        const Bytes header = {kStx, type, dest, src, 0xFF};
        Write(fd, header.data(), header.size());
        const uint8_t filler = 0x55;
        while (!stop && !stopTrickle) {
            if (Pause(std::max(gapMs, 1), &stopTrickle))
                break;
            Write(fd, &filler, 1);
        }
    }

    // Spoils a frame as the reaction asks.
    static Bytes Spoil(Bytes frame, const Reaction& reaction)
    {
        if (frame.size() < 7)
            return frame;
        switch (reaction.kind) {
        // The CRC is the last byte but one. Inverting all its bits makes certain that it differs
        // from the right value.
        case Reaction::BadCrc: frame[frame.size() - 2] ^= 0xFF; break;
        case Reaction::MissingEtx: frame.back() = 0x55; break;
        default: break;
        }
        return frame;
    }

    // The answer frame of device to request, with the reaction's fault;
    // empty for no answer.
    static Bytes AnswerFrame(const SimDevice& device, const Frame& request, const Reaction& reaction, bool spoil)
    {
        std::optional<Bytes> payload = device.Answer(request.payload);
        if (!payload)
            return {};
        uint8_t src = device.Id();
        if (spoil) {
            // Raises the echoed command by one, so 's' comes back as 't' in a frame whose CRC is
            // still right.
            if (reaction.kind == Reaction::WrongEcho && !payload->empty())
                (*payload)[0] = static_cast<uint8_t>((*payload)[0] + 1);
            if (reaction.kind == Reaction::ErrorAnswer)
                *payload = Bytes {0x00, reaction.code};
            if (reaction.kind == Reaction::ForeignSource)
                src = reaction.code;
        }
        // The request's source becomes the answer's destination. The CRC is made after the payload
        // faults, so these frames are well formed and only their content is wrong.
        Bytes frame = EncodeFrame(request.type, request.src, src, *payload);
        return spoil ? Spoil(frame, reaction) : frame;
    }

    // Handles one decoded request: finds the device and the reaction and builds the answer under
    // m, then releases m and sends, since sending can take long and locks m itself. Broadcasts and
    // requests to unknown or listen-only devices return early and use up no reaction.
    void Serve(int fd, const Frame& request)
    {
        lastAnswered = false;
        Reaction reaction;
        Bytes answer;
        {
            std::lock_guard<std::mutex> l(m);
            if (request.dest == 0xFF) {
                // Every device hears a broadcast; none answers it.
                for (auto& entry : devices)
                    entry.second->HearBroadcast(request.payload);
                return;
            }
            auto it = devices.find(request.dest);
            if (it == devices.end()
                || std::find(listenOnly.begin(), listenOnly.end(), request.dest) != listenOnly.end())
                return;
            // A reaction chosen by prefix comes before the queue, and the first match in the list
            // wins. The prefix is compared with the outer payload, which for a tunnel request is
            // the whole inner frame, beginning with its STX.
            auto match = std::find_if(chosen.begin(), chosen.end(), [&](const ChosenReaction& c) {
                return c.left > 0 && request.payload.size() >= c.prefix.size()
                       && std::equal(c.prefix.begin(), c.prefix.end(), request.payload.begin());
            });
            if (match != chosen.end()) {
                reaction = match->reaction;
                --match->left;
            } else if (!reactions.empty()) {
                reaction = reactions.front();
                reactions.pop_front();
            }
            // The line lost the request: the device neither hears nor does it.
            if (reaction.kind == Reaction::Unheard)
                return;
            const SimDevice& device = *it->second;
            // The low four bits of the type are the channel: type 0x23 leads to channel 3.
            if (request.type >= 0x21 && request.type <= 0x2F) {
                // A frame for the device behind this one's tunnel channel.
                Bytes inner = request.payload;
                Frame innerRequest;
                if (!DecodeFrame(inner, innerRequest))
                    return;
                auto behind = tunnelDevices.find({request.dest, request.type - 0x20, innerRequest.dest});
                if (behind == tunnelDevices.end())
                    return;
                // With reaction.inner the fault goes into the inner frame and the outer one stays
                // correct; without it the inner frame is correct and the outer one is spoiled
                // below.
                Bytes innerAnswer = AnswerFrame(*behind->second, innerRequest, reaction, reaction.inner);
                if (innerAnswer.empty())
                    return;
                answer = EncodeFrame(request.type, request.src,
                                     (!reaction.inner && reaction.kind == Reaction::ForeignSource) ? reaction.code : device.Id(),
                                     innerAnswer);
                if (!reaction.inner)
                    answer = Spoil(answer, reaction);
            } else {
                answer = AnswerFrame(device, request, reaction, true);
            }
        }
        switch (reaction.kind) {
        case Reaction::Silent: return;
        // Replaces whatever the device answered, and is sent even when the device had no answer.
        case Reaction::Raw: answer = reaction.raw; break;
        case Reaction::Trickle:
            if (reaction.delayMs > 0 && Pause(reaction.delayMs))
                return;
            Trickle(fd, request.type, request.src, request.dest, reaction.gapMs);
            return;
        default: break;
        }
        if (answer.empty())
            return;
        const SpoiledLine::Passed passed = OnTheLine(std::move(answer));
        if (!passed.bytes.empty())
            SendAnswer(fd, passed.bytes, InParts(reaction, passed));
    }

    // Sends what streaming devices have to send, as far as the line takes
    // it; true when a device streams. sent tells whether a frame went out,
    // so that the next goes as soon as the line takes it.
    bool Stream(int fd, bool& sent)
    {
        std::vector<Bytes> frames;
        bool streaming = false;
        sent = false;
        pollfd out {fd, POLLOUT, 0};
        const bool lineTakes = ::poll(&out, 1, 0) > 0 && (out.revents & POLLOUT);
        {
            std::lock_guard<std::mutex> l(m);
            for (auto& entry : devices) {
                const auto& sets = entry.second->sensor.storedSets;
                if (!sets || !sets->streams)
                    continue;
                streaming = true;
                // A line that takes nothing more leaves the data sets with
                // the sensor, which keeps them and sends them once it can.
                entry.second->sensor.storedSets->lineFull = !lineTakes && sets->kept > 0;
                if (!lineTakes)
                    continue;
                // A burst gathers that many full blocks and sends them in one
                // write, back to back.
                const int blocks = std::max(sets->streamBurst, 1);
                // With streamBurst = 4 and streamSets = 10, nothing goes until 40 data sets are
                // kept.
                if (blocks > 1 && sets->kept < blocks * sets->streamSets)
                    continue;
                Bytes burst;
                for (int n = 0; n < blocks; ++n) {
                    std::optional<Bytes> payload = entry.second->NextStreamed();
                    if (!payload)
                        break;
                    const Bytes frame = EncodeFrame(0, kHost, entry.first, *payload);
                    burst.insert(burst.end(), frame.begin(), frame.end());
                }
                if (!burst.empty())
                    frames.push_back(std::move(burst));
            }
        }
        for (Bytes& burst : frames) {
            burst = OnTheLine(std::move(burst)).bytes;
            Write(fd, burst.data(), burst.size());
        }
        sent = !frames.empty();
        return streaming;
    }

    // The thread's loop: send streamed data, wait for input, read, record, then serve each frame
    // in order. Answers are sent from this same thread, so a held, delayed or trickling answer
    // keeps later requests waiting.
    void Run(int fd)
    {
        uint8_t buffer[512];
        while (!stop) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            bool sent = false;
            const bool streaming = Stream(fd, sent);
            // After a sent frame it does not wait, so streaming goes on as fast as the line takes
            // it. Otherwise it looks again after 10 ms with a streaming device and after 100 ms
            // without one.
            int r = ::poll(fds, 2, sent ? 0 : streaming ? 10 : 100);
            if (r <= 0)
                continue;
            if (fds[1].revents & POLLIN)
                break;
            if (!(fds[0].revents & POLLIN)) {
                if (fds[0].revents & (POLLHUP | POLLERR))
                    Pause(10); // no slave open at the moment
                continue;
            }
            // Set before the read, it covers the bytes from the moment they
            // leave the line until they are served.
            serving = true;
            // Clears the flag on every way out of this pass of the loop, the continue and break
            // statements included.
            struct Served {
                std::atomic<bool>& flag;
                ~Served() { flag = false; }
            } served {serving};
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                Pause(10);
                continue;
            }
            Bytes burst(buffer, buffer + n);
            bytesReceived += static_cast<uint64_t>(n);
            std::function<Bytes(const Bytes&)> responder;
            std::vector<Frame> frames;
            {
                std::lock_guard<std::mutex> l(m);
                received.insert(received.end(), burst.begin(), burst.end());
                responder = rawResponder;
                // With a responder set, the bytes are recorded but not cut into frames, so neither
                // requests nor SkippedBytes grow.
                if (!responder) {
                    stream.insert(stream.end(), burst.begin(), burst.end());
                    Frame frame;
                    // One read can bring several frames, or only part of one. The copies in frames
                    // let them be served without holding m.
                    while (DecodeFrame(stream, frame, &skipped)) {
                        requests.push_back(frame);
                        frames.push_back(frame);
                    }
                }
            }
            // Wakes WaitForRequests once the requests are recorded, which is before they are
            // answered.
            cv.notify_all();
            if (responder) {
                lastAnswered = false;
                if (!RequestHeard())
                    continue;
                // The responder gets the bytes of one read as they came, which need not be a whole
                // request. It runs without m, so it may call the simulator's locking methods.
                Bytes reply = responder(burst);
                if (!reply.empty()) {
                    const SpoiledLine::Passed passed = OnTheLine(std::move(reply));
                    SendAnswer(fd, passed.bytes, InParts(Reaction {}, passed));
                }
                continue;
            }
            // The request's bytes pass the line before the device has them.
            if (PassLine(burst.size()))
                break;
            MeasureToLineTime();
            for (const Frame& frame : frames) {
                if (RequestHeard())
                    Serve(fd, frame);
                else
                    lastAnswered = false;
            }
        }
    }
};

// Opens the pseudo-terminal, adds one device at address 16 and starts the thread. If the terminal
// cannot be set up, master_ stays -1 and no thread runs.
DeviceSimulator::DeviceSimulator() : impl_(std::make_unique<Impl>())
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = name;
    // Holding the slave open keeps the master from hanging up between the
    // program's connections; raw, so nothing is echoed or edited before the
    // program sets its own line settings.
    impl_->slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (impl_->slaveHold >= 0)
        MakeRaw(impl_->slaveHold);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    impl_->devices[16] = std::make_unique<SimDevice>(16);
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread gets its own copy of the descriptor and starts last, when all it uses is in
    // place.
    impl_->thread = std::thread([this, fd = master_] { impl_->Run(fd); });
}

DeviceSimulator::~DeviceSimulator()
{
    // HangUp writes to wakeFd, so that descriptor is closed only afterwards.
    HangUp();
    if (impl_->wakeFd >= 0)
        ::close(impl_->wakeFd);
}

// Stops the thread and closes the line, which the program sees as a hangup. The thread is joined
// first because it uses the descriptor until its end. A second call does nothing.
void DeviceSimulator::HangUp()
{
    if (impl_->thread.joinable()) {
        impl_->stop = true;
        impl_->cv.notify_all();
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(impl_->wakeFd, &one, sizeof one);
        impl_->thread.join();
    }
    if (impl_->slaveHold >= 0) {
        ::close(impl_->slaveHold);
        impl_->slaveHold = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

// Sets the pace for both directions; 0 or less turns it off. Without a clock the bytes take real
// time. The clock is not owned and must live as long as it is in use.
void DeviceSimulator::PaceLine(int baud, LineClock* clock)
{
    {
        std::lock_guard<std::mutex> l(impl_->m);
        // Starts from the clock's present time, so the sensors do not measure the time that passed
        // before this call.
        impl_->measuredToMs = clock ? clock->Micros() / 1000 : 0;
    }
    // The clock is stored before the rate, so pacing switched on here does not start out in real
    // time when a clock was given.
    impl_->lineClock = clock;
    impl_->baud = std::max(baud, 0);
}

void DeviceSimulator::MeasureFor(uint64_t ms)
{
    std::lock_guard<std::mutex> l(impl_->m);
    for (auto& entry : impl_->devices)
        entry.second->MeasureFor(ms);
}

// Creates the device at its first use, then lets change alter it. change runs under m, so that no
// request sees a half-made change, and it must not call the simulator's methods that lock m.
void DeviceSimulator::Configure(uint8_t id, const std::function<void(SimDevice&)>& change)
{
    std::lock_guard<std::mutex> l(impl_->m);
    auto& slot = impl_->devices[id];
    if (!slot)
        slot = std::make_unique<SimDevice>(id);
    if (change)
        change(*slot);
}

void DeviceSimulator::AddSensorBus(uint8_t first, uint8_t last, const std::function<void(SimDevice&)>& change)
{
    // An int counter, because a uint8_t would wrap around and never pass last = 255.
    for (int id = first; id <= last; ++id) {
        // Leaves out addresses whose low four bits are all set. From 0x10 to 0x2F this gives 30
        // sensors, without 0x1F and 0x2F.
        if ((id & 0xF) == 0xF)
            continue;
        Configure(static_cast<uint8_t>(id), [&change](SimDevice& device) {
            device.MakeSensor();
            if (change)
                change(device);
        });
    }
}

void DeviceSimulator::ConfigureTunnel(uint8_t parentId, int channel, uint8_t id,
                                      const std::function<void(SimDevice&)>& change)
{
    // A tunnel is only reached through its parent, so the parent must exist. This call locks m
    // itself and therefore comes before the lock below.
    Configure(parentId, nullptr);
    std::lock_guard<std::mutex> l(impl_->m);
    auto& slot = impl_->tunnelDevices[{parentId, channel, id}];
    if (!slot)
        slot = std::make_unique<SimDevice>(id);
    if (change)
        change(*slot);
}

// Devices behind the removed one's tunnels are kept, but cannot be reached until a device has that
// address again.
void DeviceSimulator::RemoveDevice(uint8_t id)
{
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->devices.erase(id);
}

// The device still carries out broadcasts, and requests sent to it are still recorded, but it does
// not handle or answer them.
void DeviceSimulator::SetListenOnly(uint8_t id)
{
    Configure(id, nullptr);
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->listenOnly.push_back(id);
}

// Queued reactions are used in order, one for each request to an answering device that no ReactTo
// entry matches.
void DeviceSimulator::QueueReaction(const Reaction& reaction)
{
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->reactions.push_back(reaction);
}

// Applies to the next requests that begin with prefix, as many as times says; an empty prefix
// matches any request.
void DeviceSimulator::ReactTo(const Bytes& prefix, const Reaction& reaction, int times)
{
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->chosen.push_back({prefix, reaction, times});
}

void DeviceSimulator::SetLine(std::shared_ptr<SpoiledLine> line)
{
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->line = std::move(line);
}

void DeviceSimulator::SetRawResponder(std::function<Bytes(const Bytes& received)> responder)
{
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->rawResponder = std::move(responder);
}

// Writes on the caller's thread, at the line's pace but past the SpoiledLine, so these bytes do
// not count in its offsets.
void DeviceSimulator::Inject(const Bytes& bytes)
{
    if (master_ >= 0)
        impl_->Write(master_, bytes.data(), bytes.size());
}

// Sends up to the given number of frames in one burst. If the device runs out earlier, those it
// had still go out and the result is false; asking for 0 frames is also false.
bool DeviceSimulator::SendStreamed(uint8_t id, int frames)
{
    Bytes burst;
    int sent = 0;
    {
        std::lock_guard<std::mutex> l(impl_->m);
        auto it = impl_->devices.find(id);
        if (it == impl_->devices.end())
            return false;
        for (int n = 0; n < frames; ++n) {
            std::optional<Bytes> payload = it->second->NextStreamed();
            if (!payload)
                break;
            const Bytes frame = EncodeFrame(0, kHost, id, *payload);
            burst.insert(burst.end(), frame.begin(), frame.end());
            ++sent;
        }
    }
    // A Late fault can hold back the whole burst, and then there is nothing to inject.
    if (!burst.empty())
        burst = impl_->OnTheLine(std::move(burst)).bytes;
    if (!burst.empty())
        Inject(burst);
    return sent == frames && frames > 0;
}

// Lets a held answer go and returns when it is sent. It has no timeout: without a Held reaction
// that comes due, it waits until the simulator stops.
void DeviceSimulator::ReleaseHeld()
{
    std::unique_lock<std::mutex> l(impl_->m);
    // The request whose answer is held may still be on its way through the
    // simulator's thread: the release waits until the answer is held.
    impl_->cv.wait(l, [&] { return impl_->stop.load() || impl_->holding.load(); });
    if (!impl_->holding)
        return;
    // Read under m before the release, so the count cannot move on unnoticed before the wait
    // below.
    const uint64_t sent = impl_->heldSent;
    impl_->releaseHeld = true;
    impl_->cv.notify_all();
    impl_->cv.wait(l, [&] { return impl_->stop.load() || impl_->heldSent > sent; });
}

bool DeviceSimulator::Serving() const
{
    return impl_->serving || impl_->holding;
}

size_t DeviceSimulator::RequestCount() const
{
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->requests.size();
}

Frame DeviceSimulator::LastRequest() const
{
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->requests.empty() ? Frame {} : impl_->requests.back();
}

// Speaks of the request the thread took up last, so it is settled only once Serving is false.
bool DeviceSimulator::LastRequestAnswered() const
{
    return impl_->lastAnswered;
}

bool DeviceSimulator::Holding() const
{
    return impl_->holding.load();
}

void DeviceSimulator::StopTrickle()
{
    impl_->stopTrickle = true;
    impl_->cv.notify_all();
}

std::vector<Frame> DeviceSimulator::Requests() const
{
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->requests;
}

// Returns what came after a count noted earlier: first = 3 of 5 requests gives the last two. A
// value at or past the end gives an empty list.
std::vector<Frame> DeviceSimulator::RequestsFrom(size_t first) const
{
    std::lock_guard<std::mutex> l(impl_->m);
    if (first >= impl_->requests.size())
        return {};
    return std::vector<Frame>(impl_->requests.begin() + static_cast<std::ptrdiff_t>(first), impl_->requests.end());
}

Bytes DeviceSimulator::ReceivedBytes() const
{
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->received;
}

// Counts all bytes written to the line, streamed and injected ones too; ClearRecord does not reset
// it.
uint64_t DeviceSimulator::BytesSent() const
{
    return impl_->bytesSent.load();
}

uint64_t DeviceSimulator::BytesReceived() const
{
    return impl_->bytesReceived.load();
}

size_t DeviceSimulator::SkippedBytes() const
{
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->skipped;
}

void DeviceSimulator::ClearRecord()
{
    std::lock_guard<std::mutex> l(impl_->m);
    impl_->requests.clear();
    impl_->received.clear();
    impl_->skipped = 0;
}

// Waits for the total since the last ClearRecord, not for that many new requests, so it returns at
// once when enough are recorded. False means the time ran out.
bool DeviceSimulator::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> l(impl_->m);
    return impl_->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return impl_->requests.size() >= count; });
}

} // namespace devsim
