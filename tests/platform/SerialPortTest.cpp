// The termios port against a pseudo-terminal: the test holds the master side
// and looks at the slave's line settings through a descriptor of its own.
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Owns the master end of a pseudo-terminal, which plays the device at the far end of the line. The
// slave path is filled in only once the slave has been granted and unlocked, since it cannot be
// opened before that.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slavePath_ = ::ptsname(master_);
    }
    ~PseudoTerminal() { CloseMaster(); }
    const std::string& SlavePath() const { return slavePath_; }
    void CloseMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        // Forgetting the number lets a test close the master early: the destructor then finds -1
        // and does not close a descriptor number that may by now belong to something else.
        master_ = -1;
    }
    void Send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // Collects until count bytes have come or the rounds run out, and returns what it has, so a
    // shortfall shows in the caller's comparison. Each empty round sleeps 5 ms, so 200 of them
    // give up after about one second.
    std::string Receive(size_t count)
    {
        std::string bytes;
        for (int i = 0; i < 200 && bytes.size() < count; ++i) {
            char buffer[256];
            ::fcntl(master_, F_SETFL, O_NONBLOCK);
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, static_cast<size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return bytes;
    }
    // The slave's settings as the driver holds them.
    termios SlaveAttributes() const
    {
        termios t {};
        int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::tcgetattr(fd, &t);
        ::close(fd);
        return t;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

std::unique_ptr<TermiosSerialPort> OpenSlave(PseudoTerminal& pty)
{
    // Starts at a value that is not success, so the check for 0 proves that Open itself set it.
    int error = -1;
    auto port = TermiosSerialPort::Open(pty.SlavePath(), error);
    EXPECT_TRUE(port);
    EXPECT_EQ(error, 0);
    return port;
}

int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(SerialPort, OpenFailuresGiveTheirCodes)
{
    int error = 0;
    EXPECT_FALSE(TermiosSerialPort::Open("/dev/no-such-serial-port", error));
    EXPECT_EQ(error, SerialError::FileNotFound);

    // A second open of a port already in use is refused, even for root.
    PseudoTerminal pty;
    auto first = OpenSlave(pty);
    EXPECT_FALSE(TermiosSerialPort::Open(pty.SlavePath(), error));
    EXPECT_EQ(error, SerialError::SharingViolation);
    first.reset();
    EXPECT_TRUE(TermiosSerialPort::Open(pty.SlavePath(), error));
}

TEST(SerialPort, MissingRightsSayWhatTheUserNeeds)
{
    EXPECT_EQ(SerialErrorFromErrno(EACCES), SerialError::AccessDenied);
    EXPECT_EQ(SerialErrorFromErrno(EPERM), SerialError::AccessDenied);
    EXPECT_NE(SerialErrorText(SerialError::AccessDenied).find("dialout"), std::string::npos);
}

TEST(SerialPort, LineSettingsReachTheDriver)
{
    // All cases run on one open port, so each must also undo what the one before it set: 19200
    // turns XON/XOFF on, 38400 must clear it and turn RTS/CTS on, and 57600 must clear both again.
    const struct {
        int baud;
        speed_t speed;
        bool xonXoff;
        bool rtsCts;
    } cases[] = {
        {4800, B4800, false, false},   {9600, B9600, false, false},  {19200, B19200, true, false},
        {38400, B38400, false, true},  {57600, B57600, false, false}, {115200, B115200, true, false},
    };
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        SerialLineSettings s;
        s.baudRate = c.baud;
        s.xonXoff = c.xonXoff;
        // Not the usual stop character, so finding it in VSTOP proves that the setting was passed
        // on. It is expected there even in the cases without XON/XOFF.
        s.xoffChar = '~';
        s.rtsCts = c.rtsCts;
        int error = -1;
        ASSERT_TRUE(port->SetLineSettings(s, error));
        termios t = pty.SlaveAttributes();
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, (tcflag_t)CS8);
        EXPECT_FALSE(t.c_cflag & PARENB);
        EXPECT_FALSE(t.c_cflag & CSTOPB);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonXoff);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonXoff);
        EXPECT_EQ(t.c_cc[VSTOP], '~');
        // Raw: the line discipline must neither echo nor edit the device's bytes.
        EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
        EXPECT_FALSE(t.c_oflag & OPOST);

        SerialLineSettings back;
        ASSERT_TRUE(port->GetLineSettings(back, error));
        EXPECT_EQ(back.baudRate, c.baud);
        // Data bits, parity and stop bits are not set above, so 8, none and 1 are the defaults of
        // SerialLineSettings, read back after the round trip.
        EXPECT_EQ(back.dataBits, 8);
        EXPECT_EQ(back.parity, SerialParity::None);
        EXPECT_EQ(back.stopBits, 1);
    }
    SerialLineSettings bad;
    bad.baudRate = 12345;
    int error = 0;
    EXPECT_FALSE(port->SetLineSettings(bad, error));
    EXPECT_EQ(error, SerialError::InvalidParameter);
}

TEST(SerialPort, RestoreOriginalSettingsPutsBackWhatWasFound)
{
    PseudoTerminal pty;
    // Taken before the port is opened, so that a change made by opening would count as a
    // difference too.
    termios before = pty.SlaveAttributes();
    auto port = OpenSlave(pty);
    SerialLineSettings s;
    s.baudRate = 57600;
    int error = 0;
    ASSERT_TRUE(port->SetLineSettings(s, error));
    ASSERT_TRUE(port->RestoreOriginalSettings(error));
    termios after = pty.SlaveAttributes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST(SerialPort, ReadStopsAtCountAtSilenceAndAtItsTotalTime)
{
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    int error = 0;
    ASSERT_TRUE(port->SetLineSettings(SerialLineSettings {}, error));
    port->SetTimeouts({10, 150});

    // The length is given because the second byte is zero: built from the literal alone, the
    // string would end after one byte.
    pty.Send(std::string("\x02\x00\x10\x00\x01", 5));
    uint8_t buffer[16] = {};
    EXPECT_EQ(port->Read(buffer, 3, error), 3);
    EXPECT_EQ(buffer[2], 0x10);
    EXPECT_EQ(port->Read(buffer, 16, error), 2); // the rest, ended by the silence after it
    EXPECT_EQ(buffer[1], 0x01);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->Read(buffer, 16, error), 0);
    EXPECT_EQ(error, 0);
    // With nothing received, the 10 ms of silence must not end the read, only the total of 150 ms.
    // The bound is slightly lower to leave some tolerance, and without an upper bound a slow
    // machine does not fail the test.
    EXPECT_GE(ElapsedMs(start), 140);
}

TEST(SerialPort, WakeEndsAWaitingRead)
{
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    int error = 0;
    ASSERT_TRUE(port->SetLineSettings(SerialLineSettings {}, error));
    port->SetTimeouts({10, 0}); // no total limit: only the wake-up ends it
    // Neither a byte count nor the -1 of a failed read, so a 0 later on must come from Read. The
    // main thread looks at it only after join, which orders the two accesses.
    int result = -2;
    std::thread reader([&] {
        uint8_t buffer[8];
        int readError = 0;
        result = port->Read(buffer, 8, readError);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    port->WakeReader();
    reader.join();
    EXPECT_EQ(result, 0);
}

TEST(SerialPort, HangUpFailsTheRead)
{
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    int error = 0;
    ASSERT_TRUE(port->SetLineSettings(SerialLineSettings {}, error));
    // Closing the master hangs up the slave. Read must report that as -1 with a code, distinct
    // from the 0 of a read that merely ran out of time.
    pty.CloseMaster();
    uint8_t buffer[8];
    EXPECT_EQ(port->Read(buffer, 8, error), -1);
    EXPECT_EQ(error, SerialError::DeviceNotConnected);
}

TEST(SerialPort, WritesReachTheOtherEndAndPurgeDropsInput)
{
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    int error = 0;
    ASSERT_TRUE(port->SetLineSettings(SerialLineSettings {}, error));
    const uint8_t frame[] = {0x02, 0x00, 0x10, 0x00, 0x01, 0x73, 0xE6, 0x03};
    int written = 0;
    ASSERT_TRUE(port->Write(frame, 8, written, error));
    EXPECT_EQ(written, 8);
    EXPECT_EQ(pty.Receive(8), std::string(reinterpret_cast<const char*>(frame), 8));

    pty.Send("unasked");
    // Gives the bytes time to reach the slave's input queue, since any that arrived after the
    // purge would be read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(port->PurgeInput(error));
    port->SetTimeouts({10, 30});
    uint8_t buffer[16];
    EXPECT_EQ(port->Read(buffer, 16, error), 0);
}

TEST(SerialPort, ClosedPortRefusesWork)
{
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    int error = 0;
    ASSERT_TRUE(port->Close(error));
    uint8_t byte = 0;
    int written = 0;
    // The object outlives its descriptor, so work on a closed port must fail with a code of its
    // own.
    EXPECT_EQ(port->Read(&byte, 1, error), -1);
    EXPECT_EQ(error, SerialError::InvalidHandle);
    EXPECT_FALSE(port->Write(&byte, 1, written, error));
    EXPECT_TRUE(port->Close(error)); // closing twice is harmless
}

} // namespace
