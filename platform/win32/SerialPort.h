#pragma once
// Serial ports by their Windows names: "COM1" (also "\\.\COM1") is the first
// of the machine's serial devices (/dev/ttyS*, then /dev/ttyUSB*, then
// /dev/ttyACM*, those backed by a device), or the first entry of the
// environment variable TESSARO_SERIAL_PORTS, a ':'-separated list of device
// paths, where it is set. CreateFile opens them through OpenSerialPort.

#include <string>

// The port number of a "COMn" name, 0 for any other name.
int SerialPortNumber(const char* name);
// The device path of port n, empty when there is none.
std::string SerialPortDevice(int number);
// Opens port n for reading and writing without blocking and without becoming
// the controlling terminal; exclusive access refuses a port that is in use
// (errno EBUSY). Answers the descriptor, -1 with errno on failure.
int OpenSerialPort(int number, bool exclusive);
