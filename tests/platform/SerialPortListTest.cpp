#include "platform/Files.h"
#include "platform/SerialPortList.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A device folder with two possible UARTs (one answering), a USB adapter
// and a modem, and the sysfs entries that tell the UARTs apart.
class FakeDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyUSB0", "ttyACM0", "ttySX", "tty0"})
            WriteTestFile(dev / name, "");
        ForceDirectories(sys / "ttyS0");
        ForceDirectories(sys / "ttyS1");
        ForceDirectories(sys / "ttyS10");
        WriteTestFile(sys / "ttyS0/type", "4\n");
        WriteTestFile(sys / "ttyS1/type", "0\n");
        WriteTestFile(sys / "ttyS10/type", "4\n");
        SetSerialDeviceFolders(dev.Path(), sys.Path());
    }
    void TearDown() override
    {
        SetSerialDeviceFolders("", "");
        SetComMapSetting("");
    }
    std::vector<std::string> Listing()
    {
        std::vector<std::string> lines;
        for (const SerialPortEntry& e : ListSerialPorts())
            lines.push_back(e.comName + "=" + e.devicePath.substr(e.devicePath.rfind('/') + 1) +
                            (e.isVirtual ? " (virtual)" : ""));
        return lines;
    }
    TempDir dev;
    TempDir sys;
};

TEST_F(FakeDevices, PortsComeFromTheDevicesPresent)
{
    EnvGuard noMap("KELMO_COM_MAP", nullptr);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"COM1=ttyS0", "COM2=ttyUSB0 (virtual)",
                                                   "COM3=ttyACM0 (virtual)", "COM11=ttyS10"}));
    std::string path;
    ASSERT_TRUE(ComPortDevice("com2", path));
    EXPECT_EQ(path, dev / "ttyUSB0");
    EXPECT_FALSE(ComPortDevice("COM4", path));
    EXPECT_FALSE(ComPortDevice("LPT1", path));
}

TEST_F(FakeDevices, TheEnvironmentPutsAPseudoTerminalBehindACom)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string pty = ::ptsname(master);

    // The settings' map is overridden by the environment's for the same name.
    SetComMapSetting("COM3=" + dev / "ttyS0" + "; COM7=" + dev / "ttyUSB0");
    const std::string map = "COM3=" + pty + ";bad entry;COM0=/dev/null";
    EnvGuard env("KELMO_COM_MAP", map.c_str());
    EXPECT_EQ(Listing(), (std::vector<std::string>{"COM1=ttyS0", "COM2=ttyACM0 (virtual)",
                                                   "COM3=" + pty.substr(pty.rfind('/') + 1),
                                                   "COM7=ttyUSB0 (virtual)", "COM11=ttyS10"}));
    std::string path;
    ASSERT_TRUE(ComPortDevice(3, path));
    EXPECT_EQ(path, pty);
    ::close(master);
}

// A map entry whose path is gone leaves its port out of the list, and is
// named with the path it points at, so that the user learns why.
TEST_F(FakeDevices, AMappedPathThatIsGoneIsNamed)
{
    const std::string gone = dev / "pts-gone";
    const std::string map = "COM3=" + gone + ";COM7=" + dev / "ttyUSB0";
    EnvGuard env("KELMO_COM_MAP", map.c_str());
    std::string path;
    EXPECT_FALSE(ComPortDevice("COM3", path));
    const std::vector<MissingMappedPort> missing = MissingMappedPorts();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].comName, "COM3");
    EXPECT_EQ(missing[0].devicePath, gone);
    const std::string text = MissingMappedPortText(missing[0]);
    EXPECT_NE(text.find("COM3"), std::string::npos);
    EXPECT_NE(text.find(gone), std::string::npos);
}

} // namespace
