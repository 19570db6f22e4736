#include "platform/win32/SerialPort.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Serial devices the kernel knows of, in a stable order: the built-in ports
// first, then USB adapters and modems.
std::vector<std::string> SystemSerialDevices()
{
    std::vector<std::string> found;
    if (DIR* dir = ::opendir("/sys/class/tty")) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind("ttyS", 0) != 0 && name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0)
                continue;
            struct stat st;
            // Only ports backed by a device; the placeholders of absent UARTs have none.
            if (::stat(("/sys/class/tty/" + name + "/device").c_str(), &st) != 0) continue;
            found.push_back("/dev/" + name);
        }
        ::closedir(dir);
    }
    auto key = [](const std::string& path) {
        const std::string name = path.substr(5);
        const size_t digits = name.find_first_of("0123456789");
        const std::string stem = name.substr(0, digits);
        const int group = stem == "ttyS" ? 0 : stem == "ttyUSB" ? 1 : 2;
        const long number = digits == std::string::npos ? 0 : std::strtol(name.c_str() + digits, nullptr, 10);
        return std::make_pair(group, number);
    };
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return found;
}

std::vector<std::string> SerialDevices()
{
    const char* listed = std::getenv("TESSARO_SERIAL_PORTS");
    if (!listed || !*listed) return SystemSerialDevices();
    std::vector<std::string> devices;
    std::string rest = listed;
    for (size_t at; (at = rest.find(':')) != std::string::npos; rest.erase(0, at + 1))
        devices.push_back(rest.substr(0, at));
    devices.push_back(rest);
    return devices;
}

}  // namespace

int SerialPortNumber(const char* name)
{
    if (!name) return 0;
    if (std::strncmp(name, "\\\\.\\", 4) == 0) name += 4;
    if (std::strlen(name) < 4 || std::toupper(name[0]) != 'C' || std::toupper(name[1]) != 'O' ||
        std::toupper(name[2]) != 'M')
        return 0;
    int number = 0;
    for (const char* p = name + 3; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)) || number > 999) return 0;
        number = number * 10 + (*p - '0');
    }
    return number;
}

std::string SerialPortDevice(int number)
{
    const std::vector<std::string> devices = SerialDevices();
    if (number < 1 || size_t(number) > devices.size()) return {};
    return devices[size_t(number) - 1];
}

int OpenSerialPort(int number, bool exclusive)
{
    const std::string device = SerialPortDevice(number);
    if (device.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Never blocking on the line, never becoming the controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!::isatty(fd)) {
        ::close(fd);
        errno = ENOTTY;
        return -1;
    }
    if (exclusive) {
        // The lock keeps out our own processes and every cooperating program;
        // the terminal's exclusive mode keeps out the rest where the system
        // honours it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            errno = EBUSY;
            return -1;
        }
        ::ioctl(fd, TIOCEXCL);
    }
    return fd;
}
