#pragma once
// The serial reader thread and the process-wide receive state it shares with
// the window thread.
//
// The reader blocks in reads of the one open port (each bounded by the
// port's read time-outs), puts every chunk into the staging buffer and hands
// it to its owning port's receive handling on the window thread with a
// queued call, then waits until the window thread has handled the chunk.
// The window thread suspends and resumes it with a hand-shake: it waits until
// the change has taken effect, running the hand-overs in flight itself and
// handling pending messages meanwhile, so a hand-over in flight never
// deadlocks, even when the wait runs inside a posted event that the queued
// call sits behind. It ends the thread at every disconnection.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CComPort;
class SerialTransport;

class CComPortRead {
public:
    // Starts the thread at once, reading.
    CComPortRead(CComPort* owner, SerialTransport* transport);
    // Ends the thread and waits for it.
    ~CComPortRead();
    CComPortRead(const CComPortRead&) = delete;
    CComPortRead& operator=(const CComPortRead&) = delete;

    CComPort* Owner() const { return owner_; }
    // Window thread: returns once the thread runs again.
    void Resume();
    // Window thread: returns once the thread is suspended. From inside a
    // hand-over it only asks (the thread suspends when the hand-over returns).
    void Suspend();
    // Asks the thread to suspend at the top of its loop; returns at once.
    void RequestSuspend();
    bool Suspended() const;
    // Reader threads whose loop is still running, in the whole process.
    static int LiveThreads();
    // Chunks that reader threads have queued for the window thread and that
    // it has not handled yet, in the whole process.
    static int HandOversQueued();

    struct Control;

private:
    CComPort* owner_;
    std::shared_ptr<Control> control_;
};

// What the reader thread and the window thread share while a port is open.
struct ReadState {
    static constexpr int StagingSize = 266;

    std::unique_ptr<SerialTransport> transport;
    const CComPort* transportOwner = nullptr; // the port object that opened it
    std::unique_ptr<CComPortRead> reader;

    // Bytes the reader still waits for in the current transaction.
    std::atomic<uint32_t> stillExpected {0};

    // Set while the port listens to a device that streams its frames
    // unasked: the reader then reads what the line holds, and the bytes
    // behind the frame a listen waits for are kept for the next listen
    // instead of being handed over (and purged with the line) now.
    std::atomic<bool> keepFollowingFrames {false};

    // Reader thread: stores a read's result (count > 0 bytes, or a failure
    // with error) and lowers the count still expected when the read asked
    // for it. Returns what is to be handed over: the bytes staged (0 when
    // all were kept for the next listen), or -1 for a failure.
    // Bytes fromKept were taken out of the kept ones by TakeKept.
    int PutChunk(const uint8_t* bytes, int count, int error, bool lowerExpected, bool fromKept = false);
    // Reader thread: the bytes kept from earlier reads, taken out, when the
    // current listen still waits for its frame; 0 otherwise.
    int TakeKept(uint8_t* out, int capacity);
    // Window thread: copies the last read's bytes out; returns their number.
    int TakeChunk(uint8_t* out, int& error);
    // Window thread, reader suspended: zero the counters and the staging
    // buffer; the next bytes begin a frame. Kept bytes stay only with
    // keepStream (a stream is listened to and its last frame came whole).
    void ResetReceive(bool keepStream);
    // Window thread, reader suspended: bytes taken off the stream that the
    // next listen is to read first, in front of those kept.
    void PutBack(const uint8_t* bytes, int count);
    // Window thread: notes that the end of a listen left the rest of the
    // stream on the line instead of purging it, or whether it did; a
    // transaction that no longer listens purges it first.
    void SetStreamOnLine(bool on) { streamOnLine_ = on; }
    bool StreamOnLine() const { return streamOnLine_; }
    // Window thread, reader suspended: the frame start a listen waits for
    // (STX, TYPE, DEST, SRC and LEN; -1 where any byte will do). Bytes
    // before it belong to no frame of the stream: a listen passes over
    // them to the next place where such a start begins, so that a stream
    // spoiled by a lost, doubled or flipped byte falls back into step.
    void SetFrameStart(const int (&start)[5]);
    // Whether the count bytes at bytes (up to five) may begin that frame.
    bool FitsFrameStart(const uint8_t* bytes, int count) const;
    // The number of bytes at the front of bytes (count of them) that begin
    // no frame: where the first place that may begin one lies.
    int BeforeFrameStart(const uint8_t* bytes, int count) const;

    ~ReadState();

private:
    std::mutex lock_;
    uint32_t lastReadCount_ = 0;
    int lastReadError_ = 0;
    uint8_t staging_[StagingSize] = {};
    // The frame the current listen waits for: bytes seen, its header, and
    // its whole length once the header is in (-1 before).
    int frameSeen_ = 0;
    int frameLength_ = -1;
    uint8_t frameHeader_[5] = {};
    std::vector<uint8_t> kept_;
    bool streamOnLine_ = false; // window thread only
    int frameStart_[5] = {-1, -1, -1, -1, -1};
    // Bytes of the frame the current listen waits for at the start of
    // bytes; the rest lies behind it.
    int FramePart(const uint8_t* bytes, int count);
};

ReadState& SharedReadState();
