/*
 * Gives Linux serial devices COM numbers. A listing first takes the ports mapped by the setting
 * and the environment, then scans the device folder and numbers whatever the map does not already
 * cover. Nothing is cached: each listing or lookup scans again, so it follows adapters being
 * plugged in and out. The only shared state is three strings, copied together under a mutex at the
 * start of a call, so that no file is touched while the lock is held.
 */
#include "platform/SerialPortList.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards the three strings below.
std::mutex g_portListMutex;
std::string g_setting;
std::string g_deviceFolder = "/dev";
std::string g_sysTtyFolder = "/sys/class/tty";

struct Folders {
    std::string device;
    std::string sysTty;
    std::string setting;
};

// One copy for a whole listing, so a change made meanwhile cannot mix old and new folders.
Folders CurrentFolders()
{
    std::lock_guard<std::mutex> lock(g_portListMutex);
    return {g_deviceFolder, g_sysTtyFolder, g_setting};
}

// "COM3" -> 3; 0 for anything else.
int ComNumber(const std::string& name)
{
    if (name.size() < 4 || !SameTextCI(name.substr(0, 3), "COM"))
        return 0;
    int n = 0;
    // The test of name[3] insists on a digit right after COM, which rules out forms such as "COM
    // 3" or "COM+3".
    if (!TryStrToInt(name.substr(3), n) || n <= 0 || name[3] < '0' || name[3] > '9')
        return 0;
    return n;
}

// Entries "COMn=path" separated by ';' (blanks around are ignored).
void ParseMap(const std::string& text, std::map<int, std::string>& map)
{
    size_t start = 0;
    // The last entry sets end to the text's size and start to one past it, which ends the loop.
    // Empty text makes one pass over an empty entry without '=' and adds nothing.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            auto trim = [](std::string s) {
                size_t b = s.find_first_not_of(" \t");
                size_t e = s.find_last_not_of(" \t");
                return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
            };
            int number = ComNumber(trim(entry.substr(0, eq)));
            std::string path = trim(entry.substr(eq + 1));
            // A later entry for the same number replaces the earlier one; entries without a valid
            // number or path are skipped.
            if (number > 0 && !path.empty())
                map[number] = path;
        }
        start = end + 1;
    }
}

// stat follows symbolic links, so a mapped link and the ttyUSB node it points to count as one
// device. If either path cannot be examined, the texts are compared.
bool SameDevice(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (::stat(NativePath(a).c_str(), &sa) != 0 || ::stat(NativePath(b).c_str(), &sb) != 0)
        return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A ttyS entry exists for every possible port; only those with a UART behind
// them answer. Sysfs tells the port type; without it the port is asked.
bool SerialPortAnswers(const std::string& name, const std::string& devicePath, const std::string& sysTty)
{
    std::string type;
    if (ReadWholeFile(sysTty + "/" + name + "/type", type))
        return StrToIntDef(type.substr(0, type.find_first_of("\r\n")), 0) != 0;
    int fd = ::open(NativePath(devicePath).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Must follow the open directly, while errno still holds its failure.
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EBUSY; // there, but not ours to probe
    serial_struct info {};
    bool answers = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return answers;
}

// kind comes first in the sort order, so its values also set which devices get their numbers
// first.
struct Candidate {
    std::string name; // "ttyUSB0"
    int kind = 0;     // 0 ttyS, 1 ttyUSB, 2 ttyACM
    int index = 0;
};

std::vector<Candidate> FindDevices(const Folders& folders)
{
    static const char* const prefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    std::vector<Candidate> found;
    TSearchRec rec;
    for (int kind = 0; kind < 3; ++kind) {
        const std::string prefix = prefixes[kind];
        for (int r = FindFirst(folders.device + "/" + prefix + "*", 0, rec); r == 0; r = FindNext(rec)) {
            if (rec.Name.compare(0, prefix.size(), prefix) != 0)
                continue; // the search ignores case, device names do not
            int index = 0;
            const std::string digits = rec.Name.substr(prefix.size());
            // Only digits may follow the prefix, so a name such as "ttySAC0" is not taken for a
            // ttyS port. A number too large for int is skipped as well.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
                !TryStrToInt(digits, index))
                continue;
            // Only ttyS entries are probed; for the other kinds the existing node is enough.
            if (kind == 0 && !SerialPortAnswers(rec.Name, folders.device + "/" + rec.Name, folders.sysTty))
                continue;
            found.push_back({rec.Name, kind, index});
        }
        FindClose(rec);
    }
    // Sorts by number and not by text, so ttyUSB2 comes before ttyUSB10. ListSerialPorts hands out
    // free numbers in this order.
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
    });
    return found;
}

// Builds the value name from the path below the device folder: "/dev/ttyUSB0" gives
// "\Device\VCP_ttyUSB0" and "/dev/pts/3" gives "\Device\Serial_pts_3". A path outside the folder
// loses only its leading slash.
std::string ValueNameFor(const std::string& devicePath, const std::string& deviceFolder)
{
    std::string tail = devicePath;
    if (tail.compare(0, deviceFolder.size() + 1, deviceFolder + "/") == 0)
        tail = tail.substr(deviceFolder.size() + 1);
    else if (!tail.empty() && tail[0] == '/')
        tail = tail.substr(1);
    std::replace(tail.begin(), tail.end(), '/', '_');
    const std::string name = ExtractFileName(devicePath);
    const bool usb = name.compare(0, 6, "ttyUSB") == 0 || name.compare(0, 6, "ttyACM") == 0;
    return std::string(usb ? "\\Device\\VCP_" : "\\Device\\Serial_") + tail;
}

} // namespace

namespace {

// The map of the settings with the environment's over it.
std::map<int, std::string> ComMap(const Folders& folders)
{
    std::map<int, std::string> map;
    ParseMap(folders.setting, map);
    if (const char* env = std::getenv("KELMO_COM_MAP"))
        ParseMap(FileNameToAnsi(env), map);
    return map;
}

// A symbolic link whose target is gone counts as not present.
bool PathPresent(const std::string& path)
{
    struct stat st {};
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

} // namespace

std::vector<MissingMappedPort> MissingMappedPorts()
{
    std::vector<MissingMappedPort> missing;
    for (const auto& [number, path] : ComMap(CurrentFolders()))
        if (!PathPresent(path))
            missing.push_back({"COM" + IntToStr(number), path});
    return missing;
}

std::string MissingMappedPortText(const MissingMappedPort& port)
{
    return InterfaceText(port.comName + " ist auf \"" + port.devicePath + "\" gelegt; diesen Pfad gibt es nicht, "
                             + port.comName + " wird nicht angeboten.",
                         port.comName + " is mapped to \"" + port.devicePath + "\"; that path does not exist, so "
                             + port.comName + " is not offered.");
}

// Keying by number keeps each COM number unique and returns the list in ascending order.
std::vector<SerialPortEntry> ListSerialPorts()
{
    const Folders folders = CurrentFolders();
    const std::map<int, std::string> map = ComMap(folders);

    std::map<int, SerialPortEntry> ports;
    for (const auto& [number, path] : map) {
        // The number of an absent mapped port stays free and may go to a device found below.
        if (!PathPresent(path))
            continue; // not present now (MissingMappedPorts names it)
        SerialPortEntry e;
        e.number = number;
        e.devicePath = path;
        ports[number] = e;
    }
    auto lowestFree = [&ports]() {
        int n = 1;
        while (ports.count(n))
            ++n;
        return n;
    };
    for (const Candidate& c : FindDevices(folders)) {
        const std::string path = folders.device + "/" + c.name;
        bool mapped = false;
        // Compares with every port listed so far, so a device reached through a mapping is not
        // offered again under a second number.
        for (const auto& [number, entry] : ports)
            mapped = mapped || SameDevice(entry.devicePath, path);
        if (mapped)
            continue;
        // ttyS0 becomes COM1 when that is free. With COM1 mapped elsewhere, ttyS0 takes COM2 and
        // ttyS1, finding COM2 taken, gets COM3. USB devices come after every ttyS and fill the
        // lowest gaps.
        int number = c.kind == 0 && !ports.count(c.index + 1) ? c.index + 1 : lowestFree();
        SerialPortEntry e;
        e.number = number;
        e.devicePath = path;
        ports[number] = e;
    }
    std::vector<SerialPortEntry> list;
    for (auto& [number, e] : ports) {
        e.comName = "COM" + IntToStr(number);
        e.valueName = ValueNameFor(e.devicePath, folders.device);
        e.isVirtual = e.valueName.find("VCP") != std::string::npos;
        list.push_back(e);
    }
    return list;
}

// Leaves devicePath unchanged when no present port has the number.
bool ComPortDevice(int number, std::string& devicePath)
{
    for (const SerialPortEntry& e : ListSerialPorts()) {
        if (e.number == number) {
            devicePath = e.devicePath;
            return true;
        }
    }
    return false;
}

bool ComPortDevice(const std::string& comName, std::string& devicePath)
{
    const int number = ComNumber(comName);
    return number > 0 && ComPortDevice(number, devicePath);
}

// The text is parsed at the next listing, not here, so a malformed entry raises no error at this
// point.
void SetComMapSetting(const std::string& mapText)
{
    std::lock_guard<std::mutex> lock(g_portListMutex);
    g_setting = mapText;
}

// An empty folder name restores that folder's default.
void SetSerialDeviceFolders(const std::string& deviceFolder, const std::string& sysTtyFolder)
{
    std::lock_guard<std::mutex> lock(g_portListMutex);
    g_deviceFolder = deviceFolder.empty() ? std::string("/dev") : deviceFolder;
    g_sysTtyFolder = sysTtyFolder.empty() ? std::string("/sys/class/tty") : sysTtyFolder;
}
