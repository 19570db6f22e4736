// Serial ports by their Windows names, on pseudo-terminals standing in for
// the machine's ports: exclusive opens, no blocking, no controlling terminal.

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct PseudoTerminals {
    std::vector<int> masters;
    std::string list;
    explicit PseudoTerminals(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            grantpt(master);
            unlockpt(master);
            masters.push_back(master);
            list += (list.empty() ? "" : ":") + std::string(ptsname(master));
        }
        setenv("TESSARO_SERIAL_PORTS", list.c_str(), 1);
    }
    ~PseudoTerminals()
    {
        unsetenv("TESSARO_SERIAL_PORTS");
        for (int m : masters)
            close(m);
    }
};

HANDLE OpenPort(const char* name, DWORD share)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(SerialPort, ComNamesOpenTheirPortsExclusivelyWithoutBlocking)
{
    PseudoTerminals ports(2);
    HANDLE first = OpenPort("COM1", 0);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort("\\\\.\\COM1", 0), INVALID_HANDLE_VALUE) << "the port is in use";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    HANDLE second = OpenPort("com2", 0);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    // Nothing waits on the line: a read of an idle port answers at once.
    char byte = 0;
    DWORD read = 1;
    ReadFile(second, &byte, 1, &read, nullptr);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(OpenPort("COM3", 0), INVALID_HANDLE_VALUE) << "no third port";
    CloseHandle(second);
    CloseHandle(first);
    HANDLE again = OpenPort("COM1", 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "free once closed";
    CloseHandle(again);
}

TEST(SerialPort, AnOpenedPortNeverBecomesTheControllingTerminal)
{
    // A new session has no controlling terminal; opening a port must not give it one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();
        PseudoTerminals ports(1);
        HANDLE port = OpenPort("COM1", 0);
        const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
        _exit(port != INVALID_HANDLE_VALUE && tty < 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
