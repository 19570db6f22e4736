#pragma once
// Lists the serial ports "COM<first>" to "COM<last>" that open for exclusive
// reading and writing. The port numbered keep is listed as well when it exists
// but another program holds it. The probing runs on a thread of its own; a
// port that does not answer within the time-out is left out.

#include <vector>

std::vector<int> ScanSerialPorts(int first, int last, int keep, int timeoutMs = 2000);
