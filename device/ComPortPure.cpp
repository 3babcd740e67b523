#include "device/ComPortPure.h"

#include "device/ComPortRead.h"
#include "modules/BasisDefs.h"
#include "modules/DebugTools.h"
#include "modules/ErrorTexts.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/SerialPortList.h"
#include "platform/StringList.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The device behind "COM" and the number, from the port list and the COM-name
// map (settings and KELMO_COM_MAP).
std::string ComDevicePath(int portNumber)
{
    std::string path;
    if (!ComPortDevice(portNumber, path))
        path.clear();
    return path;
}

// Two hex digits and a blank per byte; a hidden byte shows as "** ".
template <typename Mask>
std::string HexBytes(const uint8_t* bytes, int count, const Mask* hidden)
{
    std::string text;
    text.reserve(static_cast<size_t>(std::max(count, 0)) * 3);
    for (int i = 0; i < count; ++i) {
        if (hidden && static_cast<size_t>(i) < hidden->size() && hidden->test(static_cast<size_t>(i)))
            text += "** ";
        else
            text += Byte2HexString(bytes[i]) + " ";
    }
    return text;
}

// The relayed answer a parent hands to its tunnel port (window thread only).
uint8_t g_relayBuffer[CComPort::BufferSize];

// The bytes the physical line carried, both ways, since the start: written
// by the window thread, taken by it and the reader thread.
uint64_t g_bytesWritten = 0;
std::atomic<uint64_t> g_bytesTaken {0};

// The request frame of the last transaction on the physical line that ended
// by its time-out without a word of its answer: the device may still answer
// it, late (window thread only; empty when nothing is owed).
std::vector<uint8_t> g_owedRequest;
// A port drains the line (window thread only).
bool g_draining = false;
// The owed request was sent again and one of its two answers taken: the
// other may still come, and only where it would fail another command's
// echo test is it told apart. An answer to a request of the same kind is
// no longer set aside for it: the line may have lost it, and a set-aside
// answer that acknowledges what it brought would be asked again, and its
// data sets acknowledged unstored.
bool g_owedTwinAnswered = false;

// The request is the one whose answer is owed, sent again.
bool IsOwedRequest(const uint8_t* frame, int count)
{
    const std::vector<uint8_t>& owed = g_owedRequest;
    return !owed.empty() && owed.size() == static_cast<size_t>(count) && std::equal(owed.begin(), owed.end(), frame);
}

// Whether the answer owed to the earlier request would pass every test of
// the answer to this one: the same TYPE, device and command (and, in a
// tunnel frame, the same for the device behind), with other arguments. The
// same request sent again is answered alike by either answer.
bool AnswersAlike(const uint8_t* frame, int count)
{
    const std::vector<uint8_t>& owed = g_owedRequest;
    if (owed.empty() || g_owedTwinAnswered || count < QelFrame::Overhead || IsOwedRequest(frame, count))
        return false;
    const auto at = [&](size_t i) { return i < static_cast<size_t>(count) ? int(frame[i]) : -1; };
    const auto owedAt = [&](size_t i) { return i < owed.size() ? int(owed[i]) : -1; };
    std::vector<size_t> telling = {QelFrame::TypeOffset, QelFrame::DestOffset, QelFrame::PayloadOffset};
    if (frame[QelFrame::TypeOffset] >= QelFrame::TunnelType) {
        // The tunnel device's own frame: its TYPE, device and command.
        const size_t inner = QelFrame::PayloadOffset;
        telling.insert(telling.end(), {inner + QelFrame::TypeOffset, inner + QelFrame::DestOffset, inner + QelFrame::PayloadOffset});
    }
    return std::all_of(telling.begin(), telling.end(), [&](size_t i) { return at(i) == owedAt(i); });
}

// The command byte whose echo marks the owed answer where it would fail
// this request's echo test: same TYPE and device, another command (frames
// of the device itself, not a tunnel's). -1 when there is none.
int OwedEchoToDrop(const uint8_t* frame, int count)
{
    const std::vector<uint8_t>& owed = g_owedRequest;
    if (owed.size() <= static_cast<size_t>(QelFrame::PayloadOffset) || count <= QelFrame::PayloadOffset)
        return -1;
    if (frame[QelFrame::TypeOffset] >= QelFrame::TunnelType || owed[QelFrame::TypeOffset] != frame[QelFrame::TypeOffset]
        || owed[QelFrame::DestOffset] != frame[QelFrame::DestOffset])
        return -1;
    const uint8_t command = owed[QelFrame::PayloadOffset];
    // An error answer (0x00 and a code) tells nothing of whose it is.
    if (command == frame[QelFrame::PayloadOffset] || command == 0x00)
        return -1;
    return command;
}

// A frame the codec refused once it was seen: the rest of it, or of what
// came in its place, may still be on its way.
bool SpoiledFrame(int code)
{
    switch (code) {
    case ErrorCode::FrameStart:
    case ErrorCode::FrameForeignReceiver:
    case ErrorCode::OwnEcho:
    case ErrorCode::FrameCrc:
    case ErrorCode::FrameNoEtx:
    case ErrorCode::FrameWrongSender:
    case ErrorCode::FrameWrongType: return true;
    default: return false;
    }
}

} // namespace

CComPort::CComPort() = default;

CComPort::~CComPort()
{
    Disconnect();
    // A tunnel still attached here would keep a pointer to this port.
    for (CComPort*& tunnel : tunnels_) {
        if (tunnel) {
            tunnel->parent_ = nullptr;
            tunnel->Connected = false;
            tunnel = nullptr;
        }
    }
    ReadState& state = SharedReadState();
    if (state.reader && state.reader->Owner() == this)
        state.reader.reset();
    if (OwnsPhysicalPort()) {
        // Closing failed in Disconnect: the port must not outlive its opener.
        state.transport.reset();
        state.transportOwner = nullptr;
    }
    Codec.reset();
}

bool CComPort::ReaderRunning()
{
    ReadState& state = SharedReadState();
    return state.reader && !state.reader->Suspended();
}

bool CComPort::ReaderExists()
{
    return SharedReadState().reader != nullptr;
}

bool CComPort::DrainRunning()
{
    return g_draining;
}

uint64_t CComPort::BytesWrittenToLine()
{
    return g_bytesWritten;
}

uint64_t CComPort::BytesTakenFromLine()
{
    return g_bytesTaken.load();
}

void CComPort::NoteBytesTaken(int count)
{
    if (count > 0)
        g_bytesTaken += static_cast<uint64_t>(count);
}

std::string CComPort::ConnectErrorText(bool german) const
{
    if (connectError_ == 0)
        return std::string();
    return name_ + ": " + SerialErrorText(connectError_, german);
}

void CComPort::Vuz(const std::string& text) const
{
    if (VuzOn)
        DebugPrint(name_ + text);
}

void CComPort::VuzAppend(const std::string& text) const
{
    if (VuzOn)
        DebugAppend(text);
}

void CComPort::VuzBytes(const uint8_t* bytes, int count, const ByteMask* hidden) const
{
    if (VuzOn)
        DebugAppend(HexBytes(bytes, count, hidden));
}

void CComPort::VuzReceived(const uint8_t* bytes, int count) const
{
    if (!VuzOn)
        return;
    if (!hideReceived_) {
        VuzBytes(bytes, count);
        return;
    }
    // A line that echoes the request (the host's own frame heard back)
    // would show the secret: nothing received in such a transaction is shown.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "** ";
    DebugAppend(text);
}

void CComPort::HideInVuz(int offset, int count)
{
    for (int i = std::max(offset, 0); i < offset + count && i < TransmitSize; ++i)
        hiddenPayload_.set(static_cast<size_t>(i));
}

bool CComPort::OwnsPhysicalPort() const
{
    return SharedReadState().transportOwner == this;
}

int CComPort::OverallLimitMs(int timeout) const
{
    // Twice the time-out plus the time the largest answer takes on the line
    // at the port's rate (a full receive buffer; with an external buffer, a
    // long raw download, that buffer) and half as much again for a device
    // that pauses between bytes.
    const int baud = std::max(baudRate_, 300);
    const long long bytes = externalOn_ ? std::max(externalLimit_, BufferSize) : BufferSize;
    const long long lineMs = bytes * BitsPerByte * 1000 / baud;
    const long long limit = 2LL * timeout + lineMs + lineMs * LineMarginPercent / 100;
    return static_cast<int>(std::min<long long>(limit, INT32_MAX));
}

bool CComPort::FailConnect(const std::string& logText, bool threadFailed)
{
    ReadState& state = SharedReadState();
    Vuz(logText);
    if (state.transport) {
        int error = 0;
        state.transport->RestoreOriginalSettings(error);
        if (threadFailed)
            SleepMs(250);
        if (!state.transport->Close(error))
            Vuz(" Fehler:" + SerialErrorText(error));
        if (threadFailed)
            SleepMs(20);
        state.transport.reset();
        state.transportOwner = nullptr;
    }
    Connected = false;
    return false;
}

bool CComPort::Connect(int portNumber, int protocolKind, int handshake, int baudRate,
                       CComPort* parent, int parentMode)
{
    ReadState& state = SharedReadState();
    portNumber_ = portNumber;
    connectError_ = 0;
    if (!parent) {
        name_ = "COM " + std::to_string(portNumber);
        // One physical port per process: opening a second one would orphan
        // the first one's reader thread.
        if (state.transport) {
            connectError_ = SerialError::SharingViolation;
            Vuz(" Fehler:" + SerialErrorText(connectError_));
            // A port that holds the physical port stays connected to it.
            Connected = OwnsPhysicalPort();
            return false;
        }
        const std::string device = ComDevicePath(portNumber);
        int error = 0;
        std::unique_ptr<SerialTransport> transport;
        if (device.empty())
            error = SerialError::FileNotFound;
        else
            transport = OpenSerialPort(device, error);
        if (!transport) {
            connectError_ = error ? error : SerialError::GeneralFailure;
            Vuz(" Fehler:" + SerialErrorText(connectError_));
            Connected = false;
            return false;
        }
        state.transport = std::move(transport);
        state.transportOwner = this;
        g_owedRequest.clear();
        // 10 ms between bytes, 150 ms per read: reads stay short, so the
        // reader hands chunks over promptly and notices suspension.
        state.transport->SetTimeouts(SerialTimeouts {10, 150});
    } else {
        name_ = "Tunnel " + std::to_string(portNumber);
        parent_ = parent;
        parentMode_ = parentMode;
    }

    protocolKind_ = protocolKind;
    if (protocolKind == ProtocolKindQEL2) {
        Codec = std::make_unique<CProtocolQEL2>(FrameBuffer, 0, 0, 16);
        baudRate_ = baudRate;
        if (handshake == -1)
            handshake = 0;
        // The driver's queues have fixed sizes here; a frame (at most 262
        // bytes) always fits.
    }

    if (parent) {
        Vuz(" CONNECTED with Baudrate" + std::to_string(baudRate));
        // A channel whose slot another tunnel port holds would hand this
        // port's answers to that one: such a connection is refused.
        if (!parent->AttachTunnel(this, portNumber)) {
            Vuz(" Fehler: Tunnel-Kanal " + std::to_string(portNumber) + " ist belegt");
            parent_ = nullptr;
            Connected = false;
            return false;
        }
        Connected = parent->Connected;
        connections_ += Connected ? 1 : 0;
        return Connected;
    }

    int error = 0;
    SerialLineSettings line;
    if (!state.transport->GetLineSettings(line, error)) {
        connectError_ = error;
        return FailConnect(" Fehler:" + SerialErrorText(error), false);
    }
    std::string control;
    if (handshake >= 0 && handshake <= 3) {
        control = std::to_string(baudRate) + ",N,8,1";
        line.baudRate = baudRate;
        line.dataBits = 8;
        line.parity = SerialParity::None;
        line.stopBits = 1;
        line.xonXoff = handshake == 1;
        line.rtsCts = handshake == 2;
        line.rtsToggle = handshake == 3;
        if (handshake == 1) {
            control += ",x";
            line.xoffChar = '~';
        } else if (handshake == 2) {
            control += ",p";
        }
    }
    if (!state.transport->SetLineSettings(line, error)) {
        connectError_ = error;
        return FailConnect(" Fehler:" + SerialErrorText(error), false);
    }

    try {
        state.reader = std::make_unique<CComPortRead>(this, state.transport.get());
    } catch (const std::exception&) {
        connectError_ = SerialError::GeneralFailure;
        return FailConnect(" Fehler: Receive-Threat konnte nicht erstellt werden!", true);
    }
    Connected = true;
    ++connections_;
    Vuz(" CONNECTED with " + control + " and Handle: " + std::to_string(state.transport->Handle()));
    return true;
}

bool CComPort::Disconnect()
{
    ReadState& state = SharedReadState();
    if (parent_) {
        StopReceive();
        parent_->AttachTunnel(nullptr, portNumber_);
        parent_ = nullptr;
        Connected = false;
        return true;
    }
    if (!Connected) {
        if (!name_.empty())
            Vuz(" DISCONNECT call but is Disconnected ");
        // A port object that is not connected leaves alone a physical port
        // that another port object opened.
        if (!state.transport || !OwnsPhysicalPort())
            return false;
    }
    StopReceive();
    ProcessPendingMessages();
    if (state.reader && state.reader->Owner() == this)
        state.reader.reset(); // ends and joins the thread
    // What a stream left for the next listen ends with the connection.
    if (!state.reader) {
        state.SetStreamOnLine(false);
        state.ResetReceive(false);
    }
    ProcessPendingMessages();
    if (!state.transport || !OwnsPhysicalPort()) {
        Connected = false;
        return true;
    }
    int error = 0;
    // What the device sent that nobody took goes with the connection.
    NoteBytesTaken(state.transport->InputWaiting());
    if (!state.transport->Close(error)) {
        ProcessPendingMessages();
        Vuz(" Fehler:" + SerialErrorText(error));
        return false;
    }
    Vuz(" DISCONNECTED ");
    state.transport.reset();
    g_owedRequest.clear();
    state.transportOwner = nullptr;
    Connected = false;
    parent_ = nullptr;
    ProcessPendingMessages();
    return true;
}

bool CComPort::AttachTunnel(CComPort* child, int channel)
{
    if (channel < 1 || channel > TunnelChannels)
        return false;
    CComPort*& slot = tunnels_[channel - 1];
    if (!child) {
        slot = nullptr;
        return true;
    }
    if (slot)
        return false;
    slot = child;
    return true;
}

int CComPort::SetBroadcast(uint8_t receiverId, const std::string& idList)
{
    if (protocolKind_ != ProtocolKindQEL2)
        return -2;
    if (receiverId == 0)
        return -3;
    oneShotReceiver_ = receiverId;
    lastPolledId_ = -1;
    std::string text = idList;
    const auto notBlank = [](unsigned char c) { return c > ' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    if (text.empty())
        return 0;
    TStringList items;
    SplitString(text, ' ', items);
    for (int i = 0; i < items.Count(); ++i)
        broadcastIds_.push_back(static_cast<uint8_t>(hexstring2long(items[i]) & 0xFF));
    return items.Count();
}

void CComPort::ClearBroadcast()
{
    oneShotReceiver_ = 0;
    broadcastIds_.clear();
    lastPolledId_ = -1;
}

void CComPort::PollAgain()
{
    if (lastPolledId_ >= 0)
        broadcastIds_.push_back(static_cast<uint8_t>(lastPolledId_));
}

void CComPort::SetExternalBuffer(bool on, int limit, uint8_t* buffer)
{
    if (on && buffer && limit > 0) {
        externalOn_ = true;
        externalLimit_ = limit;
        externalBuffer_ = buffer;
    } else {
        externalOn_ = false;
        externalLimit_ = 0;
        externalBuffer_ = nullptr;
    }
}

int CComPort::StoredReceiveCount() const
{
    // The received count may run past the buffer while the external buffer
    // is on; what is stored never does.
    const int capacity = externalOn_ ? externalLimit_ : BufferSize;
    return std::clamp(ReceivedCount, 0, capacity);
}

const uint8_t* CComPort::ReceiveTarget() const
{
    return externalOn_ ? externalBuffer_ : ReceiveBuffer;
}

bool CComPort::StopReceive()
{
    ReadState& state = SharedReadState();
    if (parent_) {
        if (!state.reader || state.reader->Suspended()) {
            expectedCount_ = 0;
            return true;
        }
        parent_->StopReceive();
        Vuz(" stopping receive at next after TunnelPort... ");
        expectedCount_ = 0;
        return true;
    }
    if (!state.reader || state.reader->Suspended() || !state.transport)
        return true;
    // A device that streams may have sent more frames behind the one this
    // listen took, in the same write: they stay on the line and in the
    // reader's keeping for the next listen, and so does a listen ended from
    // outside before its frame was whole (with the bytes it took). Any other
    // end of reception (also a listen that failed, which may have lost its
    // place in the stream) drops what the line holds.
    // The reader stops first: what the purge drops is then read by no one
    // else, and counts as taken once.
    const bool keepStream = state.keepFollowingFrames.load() && (answerComplete_ || listenEndedEarly_);
    state.reader->Suspend();
    if (!keepStream)
        PurgeLineInput();
    state.SetStreamOnLine(keepStream);
    state.ResetReceive(keepStream);
    if (listenEndedEarly_) {
        if (keepStream)
            state.PutBack(putBack_.data(), static_cast<int>(putBack_.size()));
        listenEndedEarly_ = false;
        putBack_.clear();
    }
    Vuz(" receive stopped!");
    expectedCount_ = 0;
    return true;
}

void CComPort::DropLateAnswer()
{
    int error = 0;
    SerialTransport& line = *SharedReadState().transport;
    // The device answers in order: bytes on the line before a request goes
    // out are what it owed to earlier ones, so nothing is owed any more.
    // Where the line tells how many bytes wait and no reader thread reads
    // it, they are read away rather than flushed: a flush would also drop
    // bytes that landed after the count was taken, unnoticed, and leave the
    // debt standing for an answer already gone. What lands after the
    // reading is taken by the receipt. A read may end early on a stale
    // wake-up of the reader; whatever still waits then is flushed.
    // Bytes that land while they are read away count as well.
    const CComPortRead* reader = SharedReadState().reader.get();
    int readAway = 0;
    const bool allRead = (!reader || reader->Suspended()) && ReadAwayWaiting(line, error, readAway);
    if (readAway > 0 || line.InputWaiting() > 0)
        g_owedRequest.clear();
    if (allRead)
        return;
    if (!line.PurgeInput(error))
        Vuz(" RX-Purge Error :" + SerialErrorText(error));
}

bool CComPort::ReadAwayWaiting(SerialTransport& line, int& error, int& readAway)
{
    error = 0;
    readAway = 0;
    if (line.InputWaiting() < 0)
        return false;
    uint8_t away[ReadState::StagingSize];
    int emptyReads = 0;
    for (int waiting = line.InputWaiting(); waiting > 0 && emptyReads < 2 && error == 0;
         waiting = line.InputWaiting()) {
        const int read = line.Read(away, std::min<int>(waiting, sizeof away), error);
        if (read <= 0) {
            ++emptyReads;
        } else {
            NoteBytesTaken(read);
            readAway += read;
        }
    }
    return error == 0 && line.InputWaiting() == 0;
}

void CComPort::PurgeLineInput()
{
    ReadState& state = SharedReadState();
    SerialTransport& line = *state.transport;
    int error = 0;
    // What the flush drops counts as taken off the line. (The flush also
    // drops bytes the line is still passing on, which no count sees.)
    const int waiting = line.InputWaiting();
    if (line.PurgeInput(error)) {
        NoteBytesTaken(waiting);
        Vuz(" RX-Purge okay!");
    } else {
        Vuz(" RX-Purge Error :" + SerialErrorText(error));
    }
}

bool CComPort::SendReceive(int bytesToSend, int expectedLength, int timeout, int mode,
                           int tunnelChannel, const uint8_t* relayedFrame, uint8_t* relayTarget)
{
    if (expectedCount_ != 0)
        return false;
    // The secret of this transaction, if any; the next one starts clear.
    const ByteMask hiddenPayload = hiddenPayload_;
    hiddenPayload_.reset();
    hideReceived_ = hiddenPayload.any();
    ownAnswerNow_ = std::move(ownAnswer_);
    ownAnswer_ = nullptr;
    if (!CanStart(bytesToSend, expectedLength, timeout, mode, relayedFrame))
        return false;

    const uint64_t start = BeginTransaction(expectedLength, mode, relayTarget);
    const bool framed = IsFramed(mode);
    int sendCount = bytesToSend;
    if (framed)
        sendCount = PrepareFramed(bytesToSend, expectedLength, mode, tunnelChannel, relayedFrame);
    else if (mode == TransactionUnwrapped)
        PrepareUnwrapped(bytesToSend, expectedLength, tunnelChannel, relayedFrame);
    const ByteMask sentHidden = HiddenOnTheLine(hiddenPayload, framed, sendCount);

    const bool nothingExpected = expectedCount_ == 0;
    ProcessPendingMessages();
    // What ran in there may have disconnected the port.
    ReadState& state = SharedReadState();
    if (!parent_ && (!Connected || !state.transport || !state.reader)) {
        expectedCount_ = 0;
        LastError = ErrorCode::NotConnected;
        return false;
    }

    // An answer the line still owes to an earlier request that timed out
    // may come first; where it would pass for this one's, the first answer
    // is set aside (the receive handling).
    const bool owedTracked = !parent_ && framed && mode == TransactionFramed && !nothingExpected && timeout > 0
                             && !state.keepFollowingFrames.load() && !(relayChannel_ != 0 && expectedLength == -1);

    bool result = true;
    if (parent_)
        result = RelayThroughParent(sendCount, expectedLength, timeout, mode, sentHidden);
    else if (!WriteToLine(sendCount, timeout, nothingExpected, sentHidden))
        return false;
    // Taken after the send, which drops what came late before it; no
    // receipt is handled in between.
    doubtFirstAnswer_ = owedTracked && AnswersAlike(FrameBuffer, sendCount);
    owedEcho_ = owedTracked ? OwedEchoToDrop(FrameBuffer, sendCount) : -1;
    const bool owedSentAgain = owedTracked && IsOwedRequest(FrameBuffer, sendCount);

    if (nothingExpected && expectedCount_ == 0) {
        // A relay whose parent failed has sent nothing.
        if (!result)
            return false;
        SleepMs(static_cast<uint32_t>(std::clamp(DelayIfNoReceive, 0, MaxDelayIfNoReceiveMs)));
        return true;
    }
    result = WaitForAnswer(start, timeout, result);
    // A wait ended from outside (a disconnection inside the processed
    // messages stops reception) is no answer; only an open-length relay
    // ends without one.
    if (!nothingExpected && result && !answerComplete_ && !(relayChannel_ != 0 && expectedLength == -1)) {
        if (LastError == ErrorCode::None)
            LastError = Connected ? ErrorCode::Timeout : ErrorCode::NotConnected;
        result = false;
    }
    // The one answer that came may have been the earlier request's: the
    // request goes out once more, owed itself now, so that whichever of its
    // answers comes is its own.
    bool askAgain = false;
    if (owedTracked) {
        // Unanswered: nothing came, or only an answer that may have been
        // the earlier request's.
        if (!result && LastError == ErrorCode::Timeout && (ReceivedCount == 0 || firstAnswerSetAside_)) {
            g_owedRequest.assign(FrameBuffer, FrameBuffer + sendCount);
            g_owedTwinAnswered = false;
            askAgain = firstAnswerSetAside_ && ReceivedCount == 0 && Connected;
        } else if (result && owedSentAgain) {
            // A request sent again is answered by either of its two answers;
            // the other may still come, and stays owed.
            g_owedTwinAnswered = true;
        } else {
            // Answered: a device answers in order, so what it owed came
            // before (or was lost).
            g_owedRequest.clear();
        }
    }
    // The line is in step again before anything else is asked. The rest of
    // a spoiled frame is read and dropped now, and never taken for the
    // answer to the next request. So are bytes that came behind a frame
    // that passed its test (a byte the line doubled, or more the device
    // sent): once any has come, in the receipt, on the line or handed
    // over, the port reads on until the line has been quiet for a few
    // bytes' time, so that the next request does not go out while the
    // device still talks (a line of one pair of wires carries one side at
    // a time). A clean answer costs no wait. A wait that ran out heard a
    // quiet line for its whole time-out; a listen's following frames are
    // the stream's, not a rest.
    const bool listening = SharedReadState().keepFollowingFrames.load();
    const bool endedByTime = LastError == ErrorCode::Timeout || LastError == ErrorCode::TransactionLimit;
    if (!parent_ && framed && !nothingExpected && !listening && timeout > 0 && Connected && receiptBytes_ > 0
        && !endedByTime) {
        const bool spoiled = !result && SpoiledFrame(LastError);
        if (spoiled)
            DrainUntilQuiet(timeout, expectedLength > 0 ? expectedLength + QelFrame::Overhead : BufferSize);
        else if (bytesBehindFrame_ || state.transport->InputWaiting() > 0 || CComPortRead::HandOversQueued() > 0)
            DrainUntilQuiet(timeout, 0);
    }
    StopReceive();
    if (askAgain) {
        hiddenPayload_ = hiddenPayload;
        ownAnswer_ = std::move(ownAnswerNow_);
        return SendReceive(bytesToSend, expectedLength, timeout, mode, tunnelChannel, relayedFrame, relayTarget);
    }
    return result;
}

bool CComPort::IsFramed(int mode) const
{
    return (mode == TransactionFramed || mode == TransactionRawAnswer) && protocolKind_ == ProtocolKindQEL2 && Codec;
}

bool CComPort::CanStart(int bytesToSend, int expectedLength, int& timeout, int& mode, const uint8_t* relayedFrame)
{
    // Nothing to talk through: no transport (never connected, or disconnected),
    // or a tunnel without its parent.
    if (!Connected || (parent_ ? !parent_->Connected : !SharedReadState().transport)) {
        LastError = ErrorCode::NotConnected;
        return false;
    }
    if (mode == -1)
        mode = DefaultMode;
    if (timeout == 0)
        timeout = DefaultTimeout;
    lastExpected_ = expectedLength;
    lastTimeout_ = timeout;
    const int sourceLimit = relayedFrame ? BufferSize : TransmitSize;
    const int payloadLimit = IsFramed(mode) ? QelFrame::MaxPayload : sourceLimit;
    // A raw answer may fill a caller's buffer larger than the receive buffer.
    const int answerLimit = (mode == TransactionUnwrapped && externalOn_) ? std::max(externalLimit_, int(BufferSize)) : BufferSize;
    if (bytesToSend < 0 || bytesToSend > payloadLimit || mode < 0 || mode > 2 || expectedLength < -1
        || expectedLength > answerLimit) {
        LastError = ErrorCode::BadArgument;
        return false;
    }
    return true;
}

uint64_t CComPort::BeginTransaction(int expectedLength, int mode, uint8_t* relayTarget)
{
    ReadState& state = SharedReadState();
    // The reader runs from a connection until the first stop; the shared
    // state is reset only while it is suspended.
    if (!parent_ && state.reader && !state.reader->Suspended())
        state.reader->Suspend();

    LastError = ErrorCode::None;
    const uint64_t start = TickMs();
    lastReceiveTime_ = start;
    lastReceiveUs_ = start * 1000;
    expectedCount_ = expectedLength;
    relayChannel_ = 0;
    relayTarget_ = relayTarget;
    ReceivedCount = 0;
    receiptBytes_ = 0;
    requestWritten_ = 0;
    answerComplete_ = false;
    bytesBehindFrame_ = false;
    doubtFirstAnswer_ = false;
    firstAnswerSetAside_ = false;
    owedEcho_ = -1;
    listenEndedEarly_ = false;
    skippedBeforeFrame_ = 0;
    currentMode_ = mode;
    if (!parent_) {
        const bool listening = state.keepFollowingFrames.load();
        // The rest of a stream that the last listen left on the line is no
        // answer to anything but the next listen.
        if (!listening && state.StreamOnLine() && state.transport) {
            PurgeLineInput();
            state.SetStreamOnLine(false);
        }
        state.ResetReceive(listening);
    }
    return start;
}

int CComPort::PrepareFramed(int bytesToSend, int expectedLength, int mode, int tunnelChannel,
                            const uint8_t* relayedFrame)
{
    uint32_t readerCount = 0;
    if (expectedLength == -1)
        readerCount = BufferSize;
    else if (expectedLength > 0)
        readerCount = static_cast<uint32_t>(expectedLength + (mode == TransactionFramed ? QelFrame::Overhead : 0));
    int sendCount = 0;
    if (relayedFrame) {
        relayChannel_ = tunnelChannel;
        sendCount = Codec->WrapMessage(relayedFrame, bytesToSend, Codec->PeerId(),
                                       static_cast<uint8_t>(QelFrame::TunnelType + tunnelChannel), 0);
        Vuz(" use(QEL2 Tunnel-Protokol) ");
    } else {
        sendCount = WrapRequest(bytesToSend, readerCount);
        Vuz(" use(QEL2 Protokol) ");
    }
    if (parent_) {
        tunnelOverhead_ = CProtocolQEL2::GetOverhead();
    } else {
        ReadState& state = SharedReadState();
        state.stillExpected.store(readerCount);
        // A listen knows the start of the frames the device streams: its
        // own TYPE, the host, the device, and the length asked for.
        int start[5] = {-1, -1, -1, -1, -1};
        if (state.keepFollowingFrames.load() && mode == TransactionFramed && !relayedFrame) {
            const uint8_t peer = Codec->AddressedPeer() != 0 ? Codec->AddressedPeer() : Codec->PeerId();
            start[0] = QelFrame::Stx;
            start[1] = Codec->LastType();
            start[2] = Codec->OwnId();
            start[3] = peer;
            start[4] = expectedLength >= 0 && expectedLength <= QelFrame::MaxPayload ? expectedLength : -1;
        }
        state.SetFrameStart(start);
    }
    return sendCount;
}

int CComPort::WrapRequest(int bytesToSend, uint32_t& readerCount)
{
    // A one-shot receiver hears the request and answers nothing.
    if (oneShotReceiver_ != 0) {
        const int sendCount = Codec->WrapMessage(TransmitPayload, bytesToSend, oneShotReceiver_, 0, 0xFF);
        oneShotReceiver_ = 0;
        expectedCount_ = 0;
        readerCount = 0;
        return sendCount;
    }
    // Broadcast polling asks the last id of the list, whatever the caller put in.
    if (!broadcastIds_.empty()) {
        const uint8_t poll = 0x80;
        const uint8_t id = broadcastIds_.back();
        broadcastIds_.pop_back();
        lastPolledId_ = id;
        return Codec->WrapMessage(&poll, 1, id, 0, 0xFF);
    }
    return Codec->WrapMessage(TransmitPayload, bytesToSend, 0, 0, 0xFF);
}

void CComPort::PrepareUnwrapped(int bytesToSend, int expectedLength, int tunnelChannel, const uint8_t* relayedFrame)
{
    ReadState& state = SharedReadState();
    if (parent_) {
        tunnelOverhead_ = 0;
    } else if (expectedLength >= 0) {
        state.stillExpected.store(static_cast<uint32_t>(expectedLength));
    } else {
        state.stillExpected.store(static_cast<uint32_t>(externalOn_ ? externalLimit_ : BufferSize));
    }
    if (relayedFrame)
        relayChannel_ = tunnelChannel;
    std::memmove(FrameBuffer, relayedFrame ? relayedFrame : TransmitPayload, static_cast<size_t>(bytesToSend));
    Vuz(" use(unwraped) ");
}

CComPort::ByteMask CComPort::HiddenOnTheLine(const ByteMask& hiddenPayload, bool framed, int sendCount) const
{
    // Where the secret stands in the bytes sent: behind the frame header,
    // and the frame's CRC, which is computed over it.
    if (!hiddenPayload.any() || !framed)
        return hiddenPayload;
    ByteMask sentHidden = hiddenPayload << QelFrame::PayloadOffset;
    if (sendCount >= QelFrame::Overhead)
        sentHidden.set(static_cast<size_t>(sendCount - 2));
    return sentHidden;
}

bool CComPort::RelayThroughParent(int sendCount, int expectedLength, int timeout, int mode, const ByteMask& sentHidden)
{
    const uint8_t* handed = mode == TransactionUnwrapped ? TransmitPayload : FrameBuffer;
    VuzBytes(handed, sendCount, &sentHidden);
    VuzAppend("(" + std::to_string(sendCount) + " Byte)");
    const int parentExpected = expectedLength > 0 ? expectedLength + tunnelOverhead_ : expectedLength;
    CComPort* parent = parent_;
    // The parent carries these bytes as its payload: it hides the same.
    if (sentHidden.any() && parent->expectedCount_ == 0)
        parent->hiddenPayload_ = sentHidden;
    const bool parentResult = parent->SendReceive(sendCount, parentExpected, timeout, parentMode_,
                                                  portNumber_, handed, g_relayBuffer);
    if (!parentResult) {
        LastError = parent->LastError;
        Vuz(" Fehler beim Empfang am Realen COM-Port !");
    }
    const bool result = LastError == ErrorCode::None && parentResult;
    if (!result)
        expectedCount_ = 0;
    return result;
}

bool CComPort::WriteToLine(int sendCount, int timeout, bool nothingExpected, const ByteMask& sentHidden)
{
    ReadState& state = SharedReadState();
    // Whatever the line holds when a request goes out answers no request of
    // this transaction: it is the late answer of an earlier request that
    // timed out, and a word read's answer, which carries no address, would
    // pass every test of the frame. Dropped at the last moment before the
    // send (the reader is still suspended); a listen takes what is there.
    if (timeout > 0 && !state.keepFollowingFrames.load())
        DropLateAnswer();
    if (!nothingExpected) {
        state.reader->Resume();
        VuzAppend("(RX Resumed)");
    }
    if (timeout <= 0) {
        VuzAppend("hear only: ");
        return true;
    }
    int written = 0;
    int error = 0;
    const bool wrote = state.transport->Write(FrameBuffer, sendCount, written, error);
    requestWritten_ += std::max(written, 0);
    g_bytesWritten += static_cast<uint64_t>(std::max(written, 0));
    if (wrote) {
        // One piece: every write to the vuz lets pending messages run, and
        // the answer's hand-over must not land inside the send line.
        if (VuzOn)
            VuzAppend("send: " + HexBytes(FrameBuffer, written, &sentHidden) + "(" + std::to_string(written) + "/"
                      + std::to_string(sendCount) + " Byte)");
        return true;
    }
    const std::string text = "Schreib-Fehler an Stelle " + std::to_string(written) + " :" + SerialErrorText(error);
    state.reader->Suspend();
    expectedCount_ = 0;
    LastError = ErrorCode::NotExecuted;
    VuzAppend(text + " beim Senden mit Handle:  " + std::to_string(state.transport->Handle()));
    return false;
}

bool CComPort::WaitForAnswer(uint64_t start, int timeout, bool result)
{
    const int overall = timeout > 0 ? OverallLimitMs(timeout) : 0;
    // The wait below sleeps until a message arrives (a hand-over of the
    // reader, a timer, input); this timer wakes it to check the time-out.
    QTimer tick;
    if (QCoreApplication::instance())
        tick.start(5);
    waitEnded_ = false;
    while (expectedCount_ != 0) {
        // An error the receive handling recognised ends the wait with its
        // code, also when its message kept the user longer than the
        // time-out.
        if (LastError != ErrorCode::None && LastError != ErrorCode::FrameIncomplete
            && LastError != ErrorCode::FrameTooLong) {
            expectedCount_ = 0;
            result = false;
            break;
        }
        if (timeout > 0 && EndedByTime(start, timeout, overall, result))
            break;
        if (!Connected) {
            LastError = ErrorCode::NotConnected;
            expectedCount_ = 0;
            result = false;
            break;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (waitEnded_) {
        waitEnded_ = false;
        LastError = ErrorCode::Timeout;
        result = false;
        Vuz(" Warten beendet");
    }
    return result;
}

void CComPort::NoteReceipt()
{
    lastReceiveUs_ = TickUs();
    lastReceiveTime_ = lastReceiveUs_ / 1000;
}

int CComPort::QuietGapMs(int timeout) const
{
    const int baud = std::max(baudRate_, 300);
    const long long frameMs = static_cast<long long>(BufferSize) * BitsPerByte * 1000 / baud;
    const long long gap = std::max<long long>(frameMs + frameMs * LineMarginPercent / 100, 20);
    return static_cast<int>(timeout > 0 ? std::min<long long>(gap, timeout) : gap);
}

void CComPort::DrainUntilQuiet(int timeout, int untilBytes)
{
    ReadState& state = SharedReadState();
    if (!state.reader || !state.transport)
        return;
    const uint64_t gapUs = static_cast<uint64_t>(QuietGapMs(timeout)) * 1000;
    const uint64_t baud = static_cast<uint64_t>(std::max(baudRate_, 300));
    const uint64_t bytesGapUs = std::min<uint64_t>(gapUs, ExtraBytesQuiet * BitsPerByte * 1000000ULL / baud);
    const uint64_t overallUs = static_cast<uint64_t>(OverallLimitMs(timeout)) * 1000;
    const uint64_t start = TickUs();
    draining_ = true;
    g_draining = true;
    // The transaction still waits, for the line to fall quiet. The reader
    // reads on (a receipt handled in between may have asked it to stop).
    expectedCount_ = -1;
    state.stillExpected.store(0);
    state.reader->Resume();
    if (receiptBytes_ < untilBytes)
        Vuz(" Leitung wird geleert bis zur Ruhe (" + std::to_string(gapUs / 1000) + "ms)");
    // The quiet counts from the last chunk that came. A quiet of a few
    // bytes' time is looked at closely, so that it costs no more than
    // that; a longer one sleeps between messages, woken by the tick.
    QTimer tick;
    if (QCoreApplication::instance())
        tick.start(5);
    while (Connected && !waitEnded_) {
        const uint64_t now = TickUs();
        const uint64_t quiet = receiptBytes_ >= untilBytes ? bytesGapUs : gapUs;
        if (now - std::min(now, lastReceiveUs_) >= quiet || now - start >= overallUs)
            break;
        const bool closely = quiet < 5000;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(closely ? QEventLoop::AllEvents
                                                    : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (closely || !QCoreApplication::instance())
            std::this_thread::sleep_for(std::chrono::microseconds(closely ? 100 : 1000));
    }
    draining_ = false;
    g_draining = false;
    waitEnded_ = false;
    expectedCount_ = 0;
}

void CComPort::EndPendingWait()
{
    if (expectedCount_ == 0)
        return;
    waitEnded_ = true;
    // A listen to a stream that took no byte, or only part of a frame,
    // loses nothing: what it took, and what is handed over while it stops,
    // goes back to the stream for the next listen.
    listenEndedEarly_ = !parent_ && SharedReadState().keepFollowingFrames.load()
                        && (LastError == ErrorCode::None || LastError == ErrorCode::FrameIncomplete);
    if (listenEndedEarly_)
        putBack_.assign(ReceiveBuffer, ReceiveBuffer + std::min(StoredReceiveCount(), int(BufferSize)));
    expectedCount_ = 0;
}

void CComPort::DropStreamedInput()
{
    if (parent_) {
        parent_->DropStreamedInput();
        return;
    }
    ReadState& state = SharedReadState();
    if (expectedCount_ != 0 || !state.transport)
        return;
    if (state.reader && !state.reader->Suspended()) {
        // A listen ended from outside is still winding down: what it took
        // is its own. Otherwise the reader runs only because nothing was
        // asked since the connection; it reads for nobody and stops here, as
        // the first request would stop it.
        if (waitEnded_)
            return;
        state.reader->Suspend();
    }
    PurgeLineInput();
    state.keepFollowingFrames = false;
    state.SetStreamOnLine(false);
    state.ResetReceive(false);
}

bool CComPort::EndedByTime(uint64_t start, int timeout, int overall, bool& result)
{
    const uint64_t now = TickMs();
    const bool silent = now - lastReceiveTime_ >= static_cast<uint64_t>(timeout);
    const bool tooLong = now - start >= static_cast<uint64_t>(overall);
    if (!silent && !tooLong)
        return false;
    if (!silent) {
        // The answer kept coming: what arrived is cut, not complete.
        LastError = ErrorCode::TransactionLimit;
        result = false;
        Vuz(" Gesamtzeit \xFC" "berschritten (" + std::to_string(overall) + "ms)");
    } else if (relayChannel_ != 0 && expectedCount_ == -1) {
        LastError = ErrorCode::None; // an open-length relay ends with what arrived
        Vuz(" Tunnelempfang f\xFC" "r Message unbekannter L\xE4" "nge beendet");
    } else {
        LastError = ErrorCode::Timeout;
        result = false;
        Vuz(" TIMEOUT (" + std::to_string(timeout) + "ms)");
    }
    if (parent_)
        parent_->StopReceive();
    expectedCount_ = 0;
    return true;
}

void CComPort::ComPortPacketReceived(bool forwarded, const uint8_t* bytes, int count)
{
    ReadState& state = SharedReadState();
    if (draining_ && !forwarded) {
        // The rest of what the line carried for the last request: dropped.
        uint8_t rest[BufferSize];
        int error = 0;
        const int n = state.TakeChunk(rest, error);
        if (n > 0) {
            receiptBytes_ += n;
            NoteReceipt();
            if (VuzOn) {
                Vuz(" verworfen: ");
                VuzReceived(rest, n);
            }
        }
        return;
    }
    bool messageBox = ShowErrors;
    bool complete = false;
    const int oldCount = ReceivedCount;

    uint8_t chunk[BufferSize];
    int chunkCount = 0;
    int readError = 0;
    if (!forwarded) {
        chunkCount = state.TakeChunk(chunk, readError);
        // A chunk that arrives after the transaction ended (while reception
        // is being stopped) must not overwrite the transaction's result.
        if (expectedCount_ != 0)
            LastError = readError;
    } else if (bytes && count > 0) {
        chunkCount = std::min(count, BufferSize);
        std::memcpy(chunk, bytes, static_cast<size_t>(chunkCount));
    }

    // Bytes that came behind an answer set aside, checked as a new receipt.
    std::vector<uint8_t> behindSetAside;
    int framedReceipt = 0;
    if ((expectedCount_ != 0 && LastError == ErrorCode::None) || forwarded) {
        // Append at the received count; the count grows by every byte, the
        // buffer takes only what fits.
        uint8_t* target = externalOn_ ? externalBuffer_ : ReceiveBuffer;
        const int capacity = externalOn_ ? externalLimit_ : BufferSize;
        for (int i = 0; i < chunkCount; ++i) {
            const int at = ReceivedCount + i;
            if (at < capacity)
                target[at] = chunk[i];
        }
        ReceivedCount += chunkCount;
        receiptBytes_ += chunkCount;
        if (!externalOn_)
            ReceivedCount = std::min(ReceivedCount, BufferSize);
        NoteReceipt();

        if (VuzOn) {
            if (forwarded) {
                Vuz(" received at inbuf " + std::to_string(oldCount) + "/" + std::to_string(expectedCount_));
            } else {
                Vuz(std::string(externalOn_ ? " received at external_inbuf[" : " received at inbuf[")
                    + std::to_string(oldCount) + "-" + std::to_string(ReceivedCount - 1) + "]: ");
            }
            VuzReceived(chunk, chunkCount);
        }

        // A listen to a stream passes over what begins no frame, and keeps
        // its receipt as it came: a spoiled frame gives back what followed
        // its first byte, where the next frame begins.
        const bool listening = !forwarded && !parent_ && state.keepFollowingFrames.load();
        std::vector<uint8_t> asReceived;
        if (currentMode_ == TransactionFramed && protocolKind_ == ProtocolKindQEL2 && Codec && listening) {
            const int stored = StoredReceiveCount();
            const int before = state.BeforeFrameStart(target, stored);
            if (before > 0) {
                std::memmove(target, target + before, static_cast<size_t>(stored - before));
                ReceivedCount -= before;
                if (!resynchronising_)
                    skippedBeforeFrame_ += before;
                Vuz(" " + std::to_string(before) + " Bytes vor dem Messageanfang ü" "bersprungen");
            }
            asReceived.assign(target, target + StoredReceiveCount());
        }
        if (currentMode_ == TransactionFramed && protocolKind_ == ProtocolKindQEL2 && Codec) {
            framedReceipt = StoredReceiveCount();
            int frameCount = framedReceipt;
            LastError = Codec->UnwrapMessage(target, frameCount, capacity);
            // A frame that passed its test with bytes behind it in the receipt.
            if (LastError == ErrorCode::None)
                bytesBehindFrame_ = framedReceipt - Codec->DroppedBytes() > frameCount + QelFrame::Overhead;
            if (listening && SpoiledFrame(LastError) && asReceived.size() > 1) {
                // The stream goes on behind the spoiled frame: the next
                // listen takes it up at the next frame start.
                listenEndedEarly_ = true;
                resynchronising_ = true;
                putBack_.assign(asReceived.begin() + 1, asReceived.end());
            } else if (listening && LastError == ErrorCode::None) {
                resynchronising_ = false;
            }
            if (const int dropped = Codec->DroppedBytes(); dropped > 0) {
                // Another device's frame, come late: the wait goes on for
                // the answer of the device asked.
                framedReceipt -= dropped;
                ReceivedCount = frameCount;
                Vuz(" Rahmen eines anderen Ger\xE4" "ts verworfen (" + std::to_string(dropped) + " Bytes)");
            }
            if (LastError != ErrorCode::FrameIncomplete)
                ReceivedCount = frameCount;
        } else if (currentMode_ == TransactionRawAnswer || currentMode_ == TransactionUnwrapped) {
            if (expectedCount_ > 0 && ReceivedCount >= expectedCount_) {
                complete = true;
                LastError = ErrorCode::None;
            } else if (expectedCount_ == -1) {
                LastError = ErrorCode::None;
            }
        }

        std::string message = name_;
        if (LastError == ErrorCode::FrameIncomplete) {
            message += " filter_inbuf  Zustand 3:[es fehlen " + std::to_string(state.stillExpected.load()) + "]"
                       + GetErrorText("", ErrorCode::FrameIncomplete);
            messageBox = false;
        } else if (LastError == ErrorCode::OwnEcho) {
            message += " filter_inbuf  Zustand 11:" + GetErrorText("", ErrorCode::OwnEcho);
            messageBox = false;
        } else if (LastError == ErrorCode::None && currentMode_ != TransactionFramed) {
            message += " received (unfiltered): ";
            messageBox = false;
        } else if (LastError == ErrorCode::None) {
            message += " filtered (QEL2 Protokol): ";
            messageBox = false;
            const int stored = StoredReceiveCount();
            if (expectedCount_ == -1) {
                if (stored >= 1 && target[stored - 1] == 0x00)
                    complete = true;
                else
                    message += GetErrorText("", ErrorCode::TextIncomplete);
            } else if (expectedCount_ > 0 && (ReceivedCount >= expectedCount_ || relayChannel_ != 0)) {
                // A frame that carries a tunnel device's answer is whole once
                // it passes the test; what it holds is for the tunnel's own
                // codec to judge (an error answer is shorter than the answer
                // asked for, and must reach the caller with its code).
                complete = true;
            }
            // An error answer: 0x00 and the device's code.
            if (stored >= 1 && target[0] == 0x00)
                LastError = stored >= 2 ? static_cast<int8_t>(target[1]) : ErrorCode::WrongEcho;
        } else {
            message += " ComPortPacketReceived - Fehler:" + GetErrorText("", LastError);
        }

        if (messageBox && !VuzOn)
            ShowMessage(message);
        else if (VuzOn)
            DebugPrint(message);

        if (VuzOn) {
            if (LastError != ErrorCode::None)
                DebugPrint("");
            VuzReceived(ReceiveTarget(), StoredReceiveCount());
            DebugPrint(name_ + " " + GetErrorText("", LastError));
        }

        // Passes over the frame just tested: the transaction waits on, and
        // the bytes received behind it are tested as a new receipt.
        const auto passOver = [&](const std::string& why) {
            complete = false;
            const int frameLength = ReceivedCount + QelFrame::Overhead;
            if (framedReceipt > frameLength)
                behindSetAside.assign(target + frameLength, target + framedReceipt);
            ReceivedCount = 0;
            Vuz(why);
        };
        if (LastError == ErrorCode::None && owedEcho_ >= 0 && StoredReceiveCount() >= 1 && target[0] == owedEcho_) {
            // The answer the line owed to an earlier command, come late: it
            // answers nothing of this one, which waits on for its own.
            owedEcho_ = -1;
            passOver(" versp\xE4" "tete Antwort einer fr\xFC" "heren Anfrage verworfen");
        }
        if (complete && LastError == ErrorCode::None && doubtFirstAnswer_ && !firstAnswerSetAside_
            && !(ownAnswerNow_ && ownAnswerNow_(target, StoredReceiveCount()))) {
            // The line owes an answer to an earlier request that would pass
            // for this one's. The device answers in order, so a first answer
            // may be that one: it is set aside and the answer behind it
            // taken. When none follows within the time-out, the request is
            // asked again rather than taken with an answer that may be stale.
            // An answer that proves itself this request's own is taken.
            firstAnswerSetAside_ = true;
            passOver(" Antwort zur\xFC" "ckgestellt: eine fr\xFC" "here Anfrage ist noch unbeantwortet");
        }
        if (complete && LastError == ErrorCode::None) {
            expectedCount_ = 0;
            answerComplete_ = true;
        }

        if (relayChannel_ != 0 && LastError == ErrorCode::None && (expectedCount_ == 0 || expectedCount_ == -1)
            && chunkCount > 0) {
            const int handed = std::min(StoredReceiveCount(), int(BufferSize));
            uint8_t* relay = relayTarget_ ? relayTarget_ : g_relayBuffer;
            std::memmove(relay, ReceiveTarget(), static_cast<size_t>(handed));
            CComPort* tunnel = tunnels_[relayChannel_ - 1];
            if (tunnel)
                tunnel->ComPortPacketReceived(true, relay, handed);
        }
    } else if (readError == 0 && expectedCount_ == 0 && listenEndedEarly_) {
        // The rest of a listen ended early, handed over while it stops.
        putBack_.insert(putBack_.end(), chunk, chunk + chunkCount);
    } else if (readError == 0 && expectedCount_ == 0) {
        // The device answers in order: bytes it sends while no request waits
        // are what it owed to earlier ones, so nothing is owed any more.
        if (chunkCount > 0 && !parent_) {
            g_owedRequest.clear();
            NoteReceipt();
        }
        if (VuzOn) {
            Vuz(" undemanded received : ");
            VuzReceived(chunk, chunkCount);
        }
        if (protocolKind_ == ProtocolKindQEL2 && state.reader)
            state.reader->RequestSuspend();
    }
    if (!behindSetAside.empty() && expectedCount_ != 0)
        ComPortPacketReceived(true, behindSetAside.data(), static_cast<int>(behindSetAside.size()));
}
