/*
 * Drives a serial line through termios and translates each failed system call into a SerialError
 * code. Open gathers two descriptors, the device and an eventfd, and keeps the line's first
 * settings so that RestoreOriginalSettings can put them back. Read waits on both descriptors at
 * once, which is how WakeReader, called from another thread, ends a wait. The time-outs are shared
 * between threads as one atomic value, while the descriptors are plain ints, so the reader has to
 * be out of Read before Close runs. OpenSerialPort chooses between this port and a replacement
 * opener.
 */
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Several errno values share one code, and an unlisted one becomes GeneralFailure. EWOULDBLOCK is
// not listed: Open, Read and Write each give it a meaning of their own before they call this.
int SerialErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case ENOENT:
    case ENOTDIR: return SerialError::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return SerialError::AccessDenied;
    case EBADF: return SerialError::InvalidHandle;
    case EBUSY: return SerialError::Busy;
    case ENOTTY:
    case ENOSYS:
    case EOPNOTSUPP: return SerialError::NotSupported;
    case EINVAL: return SerialError::InvalidParameter;
    case EIO: return SerialError::IoDevice;
    case ENXIO:
    case ENODEV:
    case EPIPE: return SerialError::DeviceNotConnected;
    case ETIMEDOUT: return SerialError::Timeout;
    default: return SerialError::GeneralFailure;
    }
}

namespace {

// The umlauts are single bytes (\xfc is u umlaut), not UTF-8, so whoever shows the text must
// convert it from that code page.
std::string GermanSerialErrorText(int code)
{
    switch (code) {
    case 0: return "kein Fehler";
    case SerialError::FileNotFound: return "die serielle Schnittstelle ist nicht vorhanden";
    case SerialError::AccessDenied:
        return "der Zugriff auf die serielle Schnittstelle wurde verweigert: Ihr Benutzer braucht Lese- und "
               "Schreibrechte daf\xfcr (unter Debian: Mitglied der Gruppe dialout; nach dem Hinzuf\xfcgen neu "
               "anmelden)";
    // The literal is split after \xf6 because a hex escape takes every hex digit that follows;
    // unsplit, the two f of "ffnet" would become part of the escape.
    case SerialError::InvalidHandle: return "die serielle Schnittstelle ist nicht ge\xf6" "ffnet";
    case SerialError::SharingViolation: return "die serielle Schnittstelle wird von einem anderen Programm benutzt";
    case SerialError::NotSupported: return "die serielle Schnittstelle unterst\xfctzt diese Einstellung nicht";
    case SerialError::InvalidParameter: return "eine Leitungseinstellung ist f\xfcr diese Schnittstelle ung\xfcltig";
    case SerialError::Busy: return "die serielle Schnittstelle ist belegt";
    case SerialError::IoDevice: return "Ein-/Ausgabefehler an der seriellen Schnittstelle";
    case SerialError::DeviceNotConnected: return "das serielle Ger\xe4t ist nicht mehr angeschlossen";
    case SerialError::Timeout: return "die serielle Schnittstelle hat nicht rechtzeitig geantwortet";
    default: return "Fehler der seriellen Schnittstelle (Code " + std::to_string(code) + ")";
    }
}

} // namespace

std::string SerialErrorText(int code, bool german)
{
    if (german)
        return GermanSerialErrorText(code);
    switch (code) {
    case 0: return "no error";
    case SerialError::FileNotFound: return "the serial port does not exist";
    case SerialError::AccessDenied:
        return "access to the serial port was denied: your user needs read and write access "
               "to it (on Debian: membership in the group dialout; log in again after adding it)";
    case SerialError::InvalidHandle: return "the serial port is not open";
    case SerialError::SharingViolation: return "the serial port is in use by another program";
    case SerialError::NotSupported: return "the serial port does not support this setting";
    case SerialError::InvalidParameter: return "a line setting is not valid for this port";
    case SerialError::Busy: return "the serial port is busy";
    case SerialError::IoDevice: return "input/output error on the serial port";
    case SerialError::DeviceNotConnected: return "the serial device is no longer connected";
    case SerialError::Timeout: return "the serial port did not respond in time";
    default: return "serial port failure (code " + std::to_string(code) + ")";
    }
}

namespace {

struct BaudEntry {
    int rate;
    speed_t speed;
};

// The B constants are codes of the termios interface and need not equal the rate, so both
// directions go through this table. A rate missing here can be neither set nor reported.
constexpr BaudEntry kBaudRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},
    {921600, B921600},
};

// Leaves speed untouched when the rate is not in the table.
bool SpeedOfRate(int rate, speed_t& speed)
{
    for (const auto& e : kBaudRates) {
        if (e.rate == rate) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

// Gives 0 for a speed outside the table. SetLineSettings refuses 0, so settings read from such a
// line cannot be written back as they are.
int RateOfSpeed(speed_t speed)
{
    for (const auto& e : kBaudRates) {
        if (e.speed == speed)
            return e.rate;
    }
    return 0;
}

// The steady clock keeps the deadlines of Read right when the system time is changed.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Guards g_opener, which may be replaced while another thread opens a port.
std::mutex g_openerLock;
SerialOpener g_opener;

} // namespace

// The state found at opening, held for RestoreOriginalSettings. haveRs485 stays false where the
// driver refuses the RS-485 query, and rs485 is then not written back.
struct TermiosSerialPort::Saved {
    termios attributes {};
    bool haveRs485 = false;
    serial_rs485 rs485 {};
};

// Takes over both descriptors; Close gives them back.
TermiosSerialPort::TermiosSerialPort(int fd, int wakeFd)
    : fd_(fd), wakeFd_(wakeFd), saved_(std::make_unique<Saved>())
{
}

// Harmless after an explicit Close, which leaves fd_ at -1 and makes this second call return at
// once. An error here has no receiver and is dropped.
TermiosSerialPort::~TermiosSerialPort()
{
    int error = 0;
    Close(error);
}

// Each step that fails after the open closes the descriptor again. errno is copied first, because
// close may overwrite it.
std::unique_ptr<TermiosSerialPort> TermiosSerialPort::Open(const std::string& devicePath, int& error)
{
    error = 0;
    // O_NONBLOCK also keeps the open itself from waiting for a carrier signal on the line.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = SerialErrorFromErrno(errno);
        return nullptr;
    }
    // Exclusive use: root ignores TIOCEXCL, so a lock on the file guards too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        // EWOULDBLOCK means that another open of the device holds the lock. That can be one in
        // this same process, since flock locks belong to the open file and not to the process.
        error = (err == EWOULDBLOCK) ? SerialError::SharingViolation : SerialErrorFromErrno(err);
        return nullptr;
    }
    termios attributes {};
    // Also tests that the path is a terminal at all: a plain file fails with ENOTTY and is
    // reported as NotSupported.
    if (::tcgetattr(fd, &attributes) != 0) {
        int err = errno;
        ::close(fd);
        error = SerialErrorFromErrno(err);
        return nullptr;
    }
    ::ioctl(fd, TIOCEXCL);
    // Non-blocking, so neither WakeReader nor the read that clears the counter can hang.
    int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        int err = errno;
        ::close(fd);
        error = SerialErrorFromErrno(err);
        return nullptr;
    }
    std::unique_ptr<TermiosSerialPort> port(new TermiosSerialPort(fd, wakeFd));
    // Taken before any SetLineSettings can run on this port, so it is the state the line had
    // before the program changed it.
    port->saved_->attributes = attributes;
    port->saved_->haveRs485 = ::ioctl(fd, TIOCGRS485, &port->saved_->rs485) == 0;
    return port;
}

// Reads the live state of the driver, not a copy of what was last set. On failure settings keeps
// its old content.
bool TermiosSerialPort::GetLineSettings(SerialLineSettings& settings, int& error)
{
    error = 0;
    termios t {};
    if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) {
        error = fd_ < 0 ? SerialError::InvalidHandle : SerialErrorFromErrno(errno);
        return false;
    }
    settings.baudRate = RateOfSpeed(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    settings.parity = !(t.c_cflag & PARENB) ? SerialParity::None
                      : (t.c_cflag & PARODD) ? SerialParity::Odd
                                             : SerialParity::Even;
    settings.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    settings.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    // Counts as software flow control only when both directions use it; IXON or IXOFF alone reads
    // as false.
    settings.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
    settings.xonChar = static_cast<char>(t.c_cc[VSTART]);
    settings.xoffChar = static_cast<char>(t.c_cc[VSTOP]);
    serial_rs485 rs485 {};
    settings.rtsToggle = ::ioctl(fd_, TIOCGRS485, &rs485) == 0 && (rs485.flags & SER_RS485_ENABLED);
    return true;
}

// Changes the current attributes rather than building new ones, and sends them to the driver in
// one tcsetattr call.
bool TermiosSerialPort::SetLineSettings(const SerialLineSettings& settings, int& error)
{
    error = 0;
    if (fd_ < 0) {
        error = SerialError::InvalidHandle;
        return false;
    }
    speed_t speed = B0;
    // Everything is checked before the port is touched, so InvalidParameter leaves the line as it
    // was.
    if (!SpeedOfRate(settings.baudRate, speed) || settings.dataBits < 5 || settings.dataBits > 8
        || (settings.stopBits != 1 && settings.stopBits != 2)) {
        error = SerialError::InvalidParameter;
        return false;
    }
    termios t {};
    if (::tcgetattr(fd_, &t) != 0) {
        error = SerialErrorFromErrno(errno);
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no translation.
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines, so a device without a carrier signal works too;
    // CREAD switches the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // The bits are cleared before the wanted ones are added with OR. CSIZE is a field of several
    // bits, and leftovers of an old size would mix with the new one.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The range check above keeps the index within 0 to 3: 7 data bits give sizes[2], which is
    // CS7.
    t.c_cflag |= sizes[settings.dataBits - 5];
    if (settings.parity != SerialParity::None)
        t.c_cflag |= PARENB | (settings.parity == SerialParity::Odd ? PARODD : 0);
    if (settings.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (settings.rtsCts)
        t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (settings.xonXoff)
        t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(settings.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(settings.xoffChar);
    // Reads never block in the driver: poll() does the waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // TCSANOW applies the change at once, without waiting for bytes still queued for sending.
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
        error = SerialErrorFromErrno(errno);
        return false;
    }
    // RTS toggling is the driver's RS-485 mode. Ports without it (plain
    // UARTs without the mode, USB adapters, pseudo-terminals) keep RTS as is.
    serial_rs485 rs485 {};
    if (::ioctl(fd_, TIOCGRS485, &rs485) == 0) {
        if (settings.rtsToggle)
            rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        else
            rs485.flags &= ~SER_RS485_ENABLED;
        ::ioctl(fd_, TIOCSRS485, &rs485);
    }
    return true;
}

SerialTimeouts TermiosSerialPort::GetTimeouts() const
{
    return timeouts_.load();
}

// A Read in progress picks the new limits up on its next pass; a poll() already waiting finishes
// with the wait computed from the old ones unless WakeReader ends it.
void TermiosSerialPort::SetTimeouts(const SerialTimeouts& timeouts)
{
    timeouts_.store(timeouts);
}

bool TermiosSerialPort::RestoreOriginalSettings(int& error)
{
    error = 0;
    if (fd_ < 0) {
        error = SerialError::InvalidHandle;
        return false;
    }
    // The same values as the defaults of SerialTimeouts, with which every port starts; keep the
    // two in step.
    timeouts_.store(SerialTimeouts {10, 150});
    if (saved_->haveRs485)
        ::ioctl(fd_, TIOCSRS485, &saved_->rs485);
    if (::tcsetattr(fd_, TCSANOW, &saved_->attributes) != 0) {
        error = SerialErrorFromErrno(errno);
        return false;
    }
    return true;
}

// Collects bytes until the buffer is full, a deadline passes or a wake-up comes. With the limits
// 10 and 150, a first chunk at 40 ms moves the deadline to min(150, 50) = 50, and each further
// chunk moves it again; after a chunk at 145 ms it stays at 150, the total limit.
int TermiosSerialPort::Read(uint8_t* buffer, int max, int& error)
{
    error = 0;
    if (fd_ < 0) {
        error = SerialError::InvalidHandle;
        return -1;
    }
    if (max <= 0)
        return 0;
    const int64_t start = NowMs();
    int64_t lastByte = start;
    int got = 0;
    for (;;) {
        const int64_t now = NowMs();
        const SerialTimeouts limits = timeouts_.load();
        // INT64_MAX stands for no deadline and leaves wait at -1, with which poll() waits without
        // limit.
        int64_t deadline = limits.totalMs > 0 ? start + limits.totalMs : INT64_MAX;
        // The gap limit counts only once a byte has arrived, so the silence before an answer is
        // bounded by totalMs alone.
        if (got > 0 && limits.intervalMs > 0)
            deadline = std::min(deadline, lastByte + limits.intervalMs);
        int wait = -1;
        if (deadline != INT64_MAX) {
            if (now >= deadline)
                break;
            // The cap makes the value fit poll()'s int. A longer wait just takes several passes,
            // as the deadline is tested anew each time.
            wait = static_cast<int>(std::min<int64_t>(deadline - now, 60000));
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int r = ::poll(fds, 2, wait);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            error = SerialErrorFromErrno(errno);
            // Bytes already received go to the caller even though error is set, so the return
            // value decides whether the read failed.
            return got > 0 ? got : -1;
        }
        if (r == 0)
            continue; // the deadline test above ends the read
        // Looked at before the data, so a wake-up wins even on a busy line. Reading the eventfd
        // sets its counter back to 0: several WakeReader calls before this point end one Read, not
        // several.
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
            break;
        }
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(fd_, buffer + got, static_cast<size_t>(max - got));
            if (n > 0) {
                got += static_cast<int>(n);
                lastByte = NowMs();
                if (got >= max)
                    break;
                continue;
            }
            // poll() announced data but none could be taken; wait again under the same deadline.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // A read of 0 or EIO: the other end hung up. Deliver what came first.
            if (got > 0)
                return got;
            error = (n == 0 || errno == EIO) ? SerialError::DeviceNotConnected : SerialErrorFromErrno(errno);
            return -1;
        }
        // Reached only without POLLIN, so bytes that arrived before a hang-up are read first.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            if (got > 0)
                return got;
            error = (fds[0].revents & POLLNVAL) ? SerialError::InvalidHandle : SerialError::DeviceNotConnected;
            return -1;
        }
    }
    return got;
}

// Repeats partial writes: if the driver takes 64 of 100 bytes, the next call offers the other 36
// from data + 64. True means the driver accepted every byte, not that they have all left the line.
// A count of 0 succeeds at once.
bool TermiosSerialPort::Write(const uint8_t* data, int count, int& written, int& error)
{
    error = 0;
    written = 0;
    if (fd_ < 0) {
        error = SerialError::InvalidHandle;
        return false;
    }
    // A line that takes no bytes for this long (flow control held, device
    // gone) fails the write instead of hanging the window thread.
    constexpr int kStallMs = 2000;
    while (written < count) {
        ssize_t n = ::write(fd_, data + written, static_cast<size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The driver's send buffer is full. The stall limit starts afresh at each such wait, so a
        // slow line that keeps moving may take longer than 2000 ms in total.
        if (n < 0 && errno == EAGAIN) {
            pollfd fd {fd_, POLLOUT, 0};
            int r = ::poll(&fd, 1, kStallMs);
            if (r > 0 && (fd.revents & POLLOUT))
                continue;
            if (r < 0 && errno == EINTR)
                continue;
            // r == 0 is the stall limit running out; otherwise poll() failed or reported a hang-up
            // or error without room to write.
            error = r == 0 ? SerialError::Timeout : SerialError::DeviceNotConnected;
            return false;
        }
        error = n == 0 ? SerialError::GeneralFailure : SerialErrorFromErrno(errno);
        return false;
    }
    return true;
}

// TCIFLUSH drops received bytes only; bytes still queued for sending go out.
bool TermiosSerialPort::PurgeInput(int& error)
{
    error = 0;
    if (fd_ < 0) {
        error = SerialError::InvalidHandle;
        return false;
    }
    if (::tcflush(fd_, TCIFLUSH) != 0) {
        error = SerialErrorFromErrno(errno);
        return false;
    }
    return true;
}

int TermiosSerialPort::InputWaiting() const
{
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0)
        return -1;
    return count;
}

// Adds to the eventfd's counter, which stays set until a Read clears it. A wake-up sent while
// nobody reads is therefore not lost but ends the next Read.
void TermiosSerialPort::WakeReader()
{
    if (wakeFd_ < 0)
        return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

// May be called repeatedly; later calls return true. fd_ becomes -1 first, so that the other
// methods then report InvalidHandle or -1 instead of using a number the system may have given to
// another file.
bool TermiosSerialPort::Close(int& error)
{
    error = 0;
    if (fd_ < 0)
        return true;
    int fd = fd_;
    fd_ = -1;
    ::flock(fd, LOCK_UN);
    bool ok = ::close(fd) == 0;
    // Translated before the eventfd is closed, which could overwrite errno.
    if (!ok)
        error = SerialErrorFromErrno(errno);
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    return ok;
}

// The opener is copied under the lock and called outside it, so a slow open blocks nobody and an
// opener may itself call SetSerialOpener.
std::unique_ptr<SerialTransport> OpenSerialPort(const std::string& devicePath, int& error)
{
    SerialOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerLock);
        opener = g_opener;
    }
    if (opener)
        return opener(devicePath, error);
    return TermiosSerialPort::Open(devicePath, error);
}

// Affects later opens only; ports already open keep working.
void SetSerialOpener(SerialOpener opener)
{
    std::lock_guard<std::mutex> lock(g_openerLock);
    g_opener = std::move(opener);
}
