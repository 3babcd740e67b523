#pragma once
// One device port: a serial port of the computer, or a tunnel port that
// reaches a device behind another device by relaying its frames through a
// parent port. It opens and configures the line and runs synchronous
// transactions: one request goes out and the window thread waits, keeping the
// windows alive, until the expected answer has arrived, an error has been
// recognised or the time-out has passed.
//
// Only one physical port is open per process. Its transport, its reader
// thread and the staging buffer that thread reads into are process-wide; the
// port objects use them in turn, one transaction at a time in the whole
// process. Everything here runs on the window thread except the reader
// thread's loop, which touches only the process-wide receive state and hands
// every chunk over to the window thread with a blocking queued call.
//
// Ownership: a port owns its codec. Tunnel ports and their parent do not own
// each other; a parent going away detaches its tunnels.
#include "device/ProtocolQEL2.h"
#include "modules/ErrorCodes.h"
#include "modules/LineTiming.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CComPortRead;
class SerialTransport;

// How a transaction frames its request and tests its answer.
enum TransactionMode {
    TransactionFramed = 0,    // request wrapped into a frame; answer must be a valid frame
    TransactionRawAnswer = 1, // request wrapped; answer kept raw, complete by count
    TransactionUnwrapped = 2, // request sent as it is; answer kept raw, complete by count
};

// The framed sensor protocol; other kinds get no codec and no framing.
constexpr int ProtocolKindQEL2 = 2;

class CComPort {
public:
    static constexpr int BufferSize = 266;
    static constexpr int TransmitSize = 258;
    static constexpr int TunnelChannels = 15;

    CComPort();
    virtual ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // Opens COM port number portNumber (a tunnel port: attaches itself to
    // parent on channel portNumber) and applies the line settings of the
    // handshake kind (0 none, 1 XON/XOFF with '~' as XOFF, 2 RTS/CTS,
    // 3 RTS toggle; -1 counts as 0 for the framed protocol; another value
    // keeps the line as it is) at baudRate, 8 data bits, no parity, 1 stop
    // bit. Failures are reported by the result and the vuz only;
    // ConnectError() tells why a real port could not be opened.
    bool Connect(int portNumber, int protocolKind, int handshake, int baudRate,
                 CComPort* parent = nullptr, int parentMode = -1);
    // True when the port is (now) disconnected; false when there was nothing
    // to disconnect or closing failed.
    bool Disconnect();

    // One transaction; the request is in TransmitPayload. expectedLength:
    // 0 send only, -1 open length (a text answer ending in 0x00), else the
    // answer's length (framed: payload bytes including the echoed command).
    // timeout 0: the port's default; mode -1: the port's default mode.
    // Ordinary callers leave the last three arguments alone: a tunnel port
    // passes its frame to its parent with them. The code is in LastError.
    bool SendReceive(int bytesToSend, int expectedLength, int timeout, int mode,
                     int tunnelChannel = 0, const uint8_t* relayedFrame = nullptr,
                     uint8_t* relayTarget = nullptr);
    // Ends reception: purges the input and suspends the reader thread.
    bool StopReceive();

    // The transmit payload bytes [offset, offset + count) of the next
    // transaction are a secret (an access code): the vuz shows them, the CRC
    // of every frame that carries them and every byte received in that
    // transaction as "** ", also on the parent of a tunnel port.
    void HideInVuz(int offset, int count);

    // How an answer to the next transaction proves itself its own (given its
    // payload): a piece the device gives again only when it never heard an
    // earlier request. Such an answer is taken although the line may still
    // owe the answer to an earlier request that would pass for it; that
    // request was not heard, and nothing is owed.
    using AnswerCheck = std::function<bool(const uint8_t* payload, int count)>;
    void KnowOwnAnswerBy(AnswerCheck check) { ownAnswer_ = std::move(check); }

    // The expected length and the time-out in effect of the last transaction
    // that was started (not refused as busy); for the vuz and tests.
    int LastExpectedLength() const { return lastExpected_; }
    int LastTimeoutMs() const { return lastTimeout_; }

    bool AttachTunnel(CComPort* child, int channel);
    // Broadcast polling: the next framed send goes to receiverId without an
    // answer; each later one polls the last id of the list (hex ids separated
    // by blanks; appended to what is left) with the payload 0x80. Returns the
    // number of ids read, -2 for another protocol kind, -3 for receiver 0.
    // A bad hex digit raises EConvertError.
    int SetBroadcast(uint8_t receiverId, const std::string& idList);
    void ClearBroadcast();
    // The id polled last is queued again: the next framed send polls it
    // once more (a device keeps its answer to the broadcast until it hears
    // the next one). Nothing when no poll was sent since the broadcast.
    void PollAgain();

    void SetShowErrors(bool on) { ShowErrors = on; }
    // The pause after a send that expects no answer. The port sleeps it on
    // the window thread: a pause below 0 or above what a line can need
    // (MaxDelayIfNoReceiveMs) is brought within those bounds, and the
    // result tells whether it was within them.
    bool SetDelayIfNoReceive(int ms)
    {
        DelayIfNoReceive = std::clamp(ms, 0, MaxDelayIfNoReceiveMs);
        return DelayIfNoReceive == ms;
    }
    int GetDelayIfNoReceive() const { return DelayIfNoReceive; }
    // The default time-out in ms; 0 or less listens without time-out.
    void SetTimeout(int ms) { DefaultTimeout = ms; }
    // Ends the wait of the running transaction now, as a time-out: the
    // recording's pause and stop buttons end an endless stream wait with it
    // (they run from inside that wait, on the window thread).
    void EndPendingWait();
    // Drops what a streaming device sent while nobody listened: the bytes on
    // the line and those the reader kept behind a listen's frame, so that the
    // next listen begins with what the device sends from now on, also those
    // the reader took since the connection before anything was asked. Does
    // nothing while a transaction runs (its own end drops them when it fails).
    void DropStreamedInput();
    int GetReceivedCount() const { return ReceivedCount; }
    // While on, received bytes go to buffer (capacity limit) instead of the
    // receive buffer. Off clears all three.
    void SetExternalBuffer(bool on, int limit, uint8_t* buffer);

    // The receive handling, on the window thread: from the reader thread
    // (forwarded false: the chunk in the staging buffer), or forwarded with
    // bytes a parent port hands over for this tunnel port.
    void ComPortPacketReceived(bool forwarded, const uint8_t* bytes = nullptr, int count = 0);

    // Why the last Connect of a real port failed (SerialError codes, 0 when
    // it did not fail while opening or setting up the line) and a text for
    // the user that says what to do about it.
    int ConnectError() const { return connectError_; }
    // How often the port has been opened: a change tells that the line was
    // closed and opened again (perhaps to another device) meanwhile.
    uint64_t Connections() const { return connections_; }
    std::string ConnectErrorText(bool german = false) const;

    // The reader thread of the process is running (not suspended); for tests
    // and the vuz.
    static bool ReaderRunning();
    static bool ReaderExists();
    // The bytes written to the physical line, and those taken off it, since
    // the start, in the whole process. A byte counts as taken once it left
    // the line: read by the reader thread (once its hand-over is queued, or
    // kept for the next listen), read away as a late answer, or dropped by a
    // purge or the end of the connection; each byte once, whatever becomes
    // of it. A line is quiet when the device got every byte, the program
    // took every byte the device sent and no hand-over waits
    // (CComPortRead::HandOversQueued). For tests and the vuz.
    // A port reads and drops what the line still carries behind a frame
    // (the rest of a spoiled one, or bytes behind a whole one), waiting for
    // the line to fall quiet (one transaction at a time in the process);
    // for test clocks and the vuz.
    static bool DrainRunning();
    static uint64_t BytesWrittenToLine();
    static uint64_t BytesTakenFromLine();
    // Counts bytes taken off the line (any thread).
    static void NoteBytesTaken(int count);

    // Public state read or written by callers.
    uint8_t TransmitPayload[TransmitSize] = {};
    uint8_t ReceiveBuffer[BufferSize] = {};
    uint8_t FrameBuffer[BufferSize] = {};
    int LastError = 0;
    bool Connected = false;
    bool VuzOn = false;
    std::unique_ptr<CProtocolQEL2> Codec;

    const std::string& Name() const { return name_; }
    int PortNumber() const { return portNumber_; }
    int ProtocolKind() const { return protocolKind_; }
    int BaudRate() const { return baudRate_; }
    int DefaultTimeoutMs() const { return DefaultTimeout; }
    int DefaultMode = TransactionFramed;
    CComPort* Parent() const { return parent_; }

    // Longest a transaction with the given time-out may wait in all, however
    // the answer trickles in: the time-out restarts with every chunk, so a
    // device that keeps sending would otherwise hold the window thread. A
    // transaction that reaches it ends with ErrorCode::TransactionLimit.
    int OverallLimitMs(int timeout) const;
    // A byte on the line: start bit, 8 data bits, stop bit.
    static constexpr int BitsPerByte = 10;
    // How much longer than its line time an answer may take (a device that
    // pauses between bytes), in percent of the line time.
    static constexpr int LineMarginPercent = 50;
    // The bytes' time of quiet after which a drain that has read the whole
    // frame ends.
    static constexpr int ExtraBytesQuiet = 4;

private:
    void Vuz(const std::string& text) const;       // new line, port name first
    void VuzAppend(const std::string& text) const; // appended to the last line
    using ByteMask = std::bitset<2 * BufferSize>;
    void VuzBytes(const uint8_t* bytes, int count, const ByteMask* hidden = nullptr) const;
    // The received bytes of a transaction that carries a secret are hidden.
    void VuzReceived(const uint8_t* bytes, int count) const;
    bool FailConnect(const std::string& logText, bool threadFailed);
    // Drops what the physical port's input holds (the transport is open).
    void PurgeLineInput();
    // Reads away what waits on the line (no reader thread may read it),
    // counting it as taken, readAway bytes; false where the line cannot tell
    // what waits or a read fails (the caller flushes).
    static bool ReadAwayWaiting(SerialTransport& line, int& error, int& readAway);
    // The same before a request goes out, logged in the vuz only when it
    // fails.
    void DropLateAnswer();

    // The steps of a transaction (SendReceive).
    bool IsFramed(int mode) const;
    // Refuses a transaction that cannot run (not connected, bad arguments);
    // resolves the default time-out and mode.
    bool CanStart(int bytesToSend, int expectedLength, int& timeout, int& mode, const uint8_t* relayedFrame);
    // Resets the port's and the shared receive state; returns the start time.
    uint64_t BeginTransaction(int expectedLength, int mode, uint8_t* relayTarget);
    // Framing: wraps the request (or a tunnel's frame) into the frame buffer
    // and tells the reader how much to expect; returns the bytes to send.
    int PrepareFramed(int bytesToSend, int expectedLength, int mode, int tunnelChannel, const uint8_t* relayedFrame);
    int WrapRequest(int bytesToSend, uint32_t& readerCount);
    void PrepareUnwrapped(int bytesToSend, int expectedLength, int tunnelChannel, const uint8_t* relayedFrame);
    ByteMask HiddenOnTheLine(const ByteMask& hiddenPayload, bool framed, int sendCount) const;
    // Relay: a tunnel port's bytes go out as the payload of its parent's
    // transaction; the result and the parent's code come back.
    bool RelayThroughParent(int sendCount, int expectedLength, int timeout, int mode, const ByteMask& sentHidden);
    // A real port: resumes the reader when an answer is expected and writes
    // the frame buffer (not when listening only). False after a failed write.
    bool WriteToLine(int sendCount, int timeout, bool nothingExpected, const ByteMask& sentHidden);
    // The wait: until the receive handling ends the transaction, an error,
    // a disconnection, the time-out after the last chunk or the overall limit.
    bool WaitForAnswer(uint64_t start, int timeout, bool result);
    bool EndedByTime(uint64_t start, int timeout, int overall, bool& result);
    // After a spoiled frame, or behind a frame that passed its test
    // (untilBytes 0): what the line still carries is read and dropped
    // until the line has been quiet for QuietGapMs, or, once untilBytes
    // bytes have come in the transaction (the rest of the frame it waits
    // for), for a few bytes' time: a frame that came with bytes more than
    // it had is still on the line. The next request is sent only once the
    // device has stopped talking, and its answer is the first thing the
    // line brings. The answer already taken stays as it is.
    void DrainUntilQuiet(int timeout, int untilBytes);
    // How long a line stays quiet once a device has sent all it will: the
    // time of a whole frame at the port's rate, at most the time-out.
    int QuietGapMs(int timeout) const;
    void NoteReceipt();
    bool OwnsPhysicalPort() const;
    int StoredReceiveCount() const;
    const uint8_t* ReceiveTarget() const;

    std::string name_;
    int protocolKind_ = 0;
    // When the last chunk came, in ms and in µs (NoteReceipt).
    uint64_t lastReceiveTime_ = 0;
    uint64_t lastReceiveUs_ = 0;
    int ReceivedCount = 0;
    int currentMode_ = TransactionFramed;
    int DelayIfNoReceive = 20;
    int DefaultTimeout = 2000;
    std::vector<uint8_t> broadcastIds_;
    // The id of the last poll since the broadcast; -1 none.
    int lastPolledId_ = -1;
    uint8_t oneShotReceiver_ = 0;
    CComPort* parent_ = nullptr;
    CComPort* tunnels_[TunnelChannels] = {};
    int parentMode_ = -1;
    int relayChannel_ = 0;
    uint8_t* relayTarget_ = nullptr;
    bool externalOn_ = false;
    int externalLimit_ = 0;
    uint8_t* externalBuffer_ = nullptr;
    int portNumber_ = 0;
    int expectedCount_ = 0;
    int baudRate_ = 0;
    bool ShowErrors = true;
    int connectError_ = 0;
    uint64_t connections_ = 0;
    // Set by the receive handling when it ends the running transaction with
    // its answer complete, so that a wait ended otherwise is told apart.
    bool answerComplete_ = false;
    // A frame of the running transaction passed its test with more bytes
    // behind it in the same receipt.
    bool bytesBehindFrame_ = false;
    // The running transaction's first answer could be the late answer to an
    // earlier request (see SendReceive), and whether it was set aside.
    bool doubtFirstAnswer_ = false;
    bool firstAnswerSetAside_ = false;
    // The echo of the answer owed to an earlier command of another kind,
    // dropped when it comes first; -1 for none.
    int owedEcho_ = -1;
    // Set by EndPendingWait while a transaction waits.
    bool waitEnded_ = false;
    // Set while DrainUntilQuiet reads the line: what comes is dropped.
    bool draining_ = false;
    // A listen passed over bytes that begin no frame in front of its frame
    // (their number), and whether they were the rest of a frame an earlier
    // listen found spoiled (told there already).
    int skippedBeforeFrame_ = 0;
    bool resynchronising_ = false;
    // The bytes received in the running transaction, all of them.
    int receiptBytes_ = 0;
    // A listen to a stream that was ended from outside before its frame was
    // whole: the bytes it took, and those handed over while reception
    // stops, go back in front of what the reader kept, so that the next
    // listen takes the stream where this one stopped.
    bool listenEndedEarly_ = false;
    std::vector<uint8_t> putBack_;
    int tunnelOverhead_ = 0;
    int lastExpected_ = 0;
    int lastTimeout_ = 0;
    int requestWritten_ = 0;
    // Payload positions of the next transaction that the vuz hides, and
    // whether the running transaction carries a secret.
    ByteMask hiddenPayload_;
    bool hideReceived_ = false;
    // The next transaction's proof of its own answer, and the running one's.
    AnswerCheck ownAnswer_;
    AnswerCheck ownAnswerNow_;

public:
    // The running transaction's state, for the command layer and tests.
    int ExpectedCount() const { return expectedCount_; }
    int CurrentMode() const { return currentMode_; }
    bool ExternalReceiveOn() const { return externalOn_; }
    // The running transaction set its first answer aside: it may have been
    // the late answer to an earlier request.
    bool AnswerSetAside() const { return firstAnswerSetAside_; }
    // The bytes of the running transaction's request this port has written
    // to the line so far (0 until its request has gone out).
    int RequestBytesWritten() const { return requestWritten_; }
    // The bytes the last listen to a stream passed over in front of its
    // frame that no earlier failure told of: the rest of a frame whose
    // start was spoiled, or line noise.
    int SkippedBeforeFrame() const { return skippedBeforeFrame_; }
};
