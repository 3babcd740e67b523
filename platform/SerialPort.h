#pragma once
// Serial ports. The device layer talks to a port through SerialTransport, a
// small table of operations (line settings, read time-outs, read, write,
// purge, wake, close), so that a real port, a pseudo-terminal or a test
// double plug in without the protocol code knowing. TermiosSerialPort is the
// real one: a character device opened non-blocking, reads waiting in poll()
// together with an eventfd that wakes a blocked reader at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Error codes of serial operations. They are the system codes the device
// layer's callers know (access denied 5 and so on), so that a failed open,
// read or write reads the same whatever port lies below.
namespace SerialError {
constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int GeneralFailure = 31;
constexpr int SharingViolation = 32; // another process holds the port
constexpr int NotSupported = 50;
constexpr int InvalidParameter = 87;
constexpr int Busy = 170;
constexpr int IoDevice = 1117;
constexpr int DeviceNotConnected = 1167; // the line hung up or the adapter went away
constexpr int Timeout = 1460;
} // namespace SerialError

// Turns an errno value into one of the codes above.
int SerialErrorFromErrno(int err);
// A short description of a serial error code, in English or in German
// (messages to the user follow the program's language; the logs stay
// English). Access denied says what the user has to do about it
// (membership in the group dialout).
std::string SerialErrorText(int code, bool german = false);

enum class SerialParity { None, Odd, Even };

struct SerialLineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    SerialParity parity = SerialParity::None;
    int stopBits = 1;
    bool xonXoff = false;   // software flow control
    char xonChar = 0x11;
    char xoffChar = 0x13;
    bool rtsCts = false;    // hardware flow control
    bool rtsToggle = false; // RTS raised while sending (half-duplex line drivers)
};

// When a read returns: once it has the bytes it asked for, when no further
// byte follows within intervalMs of the last one, or when totalMs have passed
// since it began (0 or less: no total limit, only a wake-up ends the wait).
struct SerialTimeouts {
    int intervalMs = 10;
    int totalMs = 150;
};

class SerialTransport {
public:
    virtual ~SerialTransport() = default;

    virtual bool GetLineSettings(SerialLineSettings& settings, int& error) = 0;
    virtual bool SetLineSettings(const SerialLineSettings& settings, int& error) = 0;
    virtual SerialTimeouts GetTimeouts() const = 0;
    virtual void SetTimeouts(const SerialTimeouts& timeouts) = 0;
    // Puts back the line settings and time-outs the port had when it was opened.
    virtual bool RestoreOriginalSettings(int& error) = 0;

    // Reads up to max bytes within the time-outs. Returns the number read
    // (0 when nothing came, or when WakeReader interrupted the wait), or -1
    // with error set. Called by one reader thread at a time.
    virtual int Read(uint8_t* buffer, int max, int& error) = 0;
    // Writes count bytes; written tells how many went out before a failure.
    virtual bool Write(const uint8_t* data, int count, int& written, int& error) = 0;
    // Drops every byte received and not yet read.
    virtual bool PurgeInput(int& error) = 0;
    // The number of bytes received and not yet read; -1 when the port
    // cannot tell.
    virtual int InputWaiting() const { return -1; }
    // Makes a Read that waits (or the next one) return at once. Safe from any thread.
    virtual void WakeReader() = 0;
    virtual bool Close(int& error) = 0;

    // A number that identifies the open port in log lines (the descriptor).
    virtual int Handle() const = 0;
};

// The real port over termios.
class TermiosSerialPort : public SerialTransport {
public:
    // Opens the device read-write, non-blocking, without becoming its
    // controlling terminal, and locks it for this process (exclusive mode
    // and flock, since root ignores the exclusive mode). nullptr on failure
    // with error set (SerialError codes).
    static std::unique_ptr<TermiosSerialPort> Open(const std::string& devicePath, int& error);
    ~TermiosSerialPort() override;

    bool GetLineSettings(SerialLineSettings& settings, int& error) override;
    bool SetLineSettings(const SerialLineSettings& settings, int& error) override;
    SerialTimeouts GetTimeouts() const override;
    void SetTimeouts(const SerialTimeouts& timeouts) override;
    bool RestoreOriginalSettings(int& error) override;
    int Read(uint8_t* buffer, int max, int& error) override;
    bool Write(const uint8_t* data, int count, int& written, int& error) override;
    bool PurgeInput(int& error) override;
    int InputWaiting() const override;
    void WakeReader() override;
    bool Close(int& error) override;
    int Handle() const override { return fd_; }

private:
    TermiosSerialPort(int fd, int wakeFd);
    struct Saved;

    int fd_;
    int wakeFd_;
    std::unique_ptr<Saved> saved_;
    // Set on the window thread, read by the reader thread at every wait of
    // a read: one atomic pair, so a read never sees half of a change.
    std::atomic<SerialTimeouts> timeouts_ {SerialTimeouts {}};
};

// Opening a port by device path goes through one replaceable function, so
// that tests can hand the device layer a fake port.
using SerialOpener = std::function<std::unique_ptr<SerialTransport>(const std::string& devicePath, int& error)>;
std::unique_ptr<SerialTransport> OpenSerialPort(const std::string& devicePath, int& error);
// Replaces the opener; an empty function restores the termios port.
void SetSerialOpener(SerialOpener opener);
