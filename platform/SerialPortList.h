#pragma once
// The serial ports of this computer under the COM names the program and its
// users know ("COM1", ...). The list is what the registry key
// "HARDWARE\DEVICEMAP\SERIALCOMM" of the local machine shows: one value per
// port, its data the COM name, its name containing "VCP" for a USB adapter.
//
// Devices: /dev/ttyS* that answer as a real port, /dev/ttyUSB* and
// /dev/ttyACM*. A ttySn is COM(n+1) when that name is free; every other
// device takes the lowest free COM number. A map of COM names to device
// paths ("COM3=/dev/pts/5;COM4=/dev/ttyUSB1") from the settings, and over it
// one from the environment variable KELMO_COM_MAP, puts any device behind
// any COM name - a pseudo-terminal with a simulated device, for instance.
#include <string>
#include <vector>

struct SerialPortEntry {
    std::string valueName;  // the registry value's name
    std::string comName;    // "COM3"
    int number = 0;         // 3
    std::string devicePath; // "/dev/ttyUSB0"
    bool isVirtual = false; // a USB adapter
};

// The ports present now, in the order of their COM numbers.
std::vector<SerialPortEntry> ListSerialPorts();

// A COM name that the map puts on a device path that does not exist now:
// the port is left out of the list, and the user is told why.
struct MissingMappedPort {
    std::string comName;    // "COM3"
    std::string devicePath; // the path the map names
};
std::vector<MissingMappedPort> MissingMappedPorts();
// What the user reads about one of them, in the interface's language.
std::string MissingMappedPortText(const MissingMappedPort& port);

// The device behind a COM name ("COM3", any case) or a COM number; false
// when no present device carries it.
bool ComPortDevice(const std::string& comName, std::string& devicePath);
bool ComPortDevice(int number, std::string& devicePath);

// The map the settings hold, in the form of KELMO_COM_MAP (empty: none).
void SetComMapSetting(const std::string& mapText);

// Where devices and their sysfs entries are looked for: "/dev" and
// "/sys/class/tty" unless a test gives other folders (empty: the real ones).
void SetSerialDeviceFolders(const std::string& deviceFolder, const std::string& sysTtyFolder);
