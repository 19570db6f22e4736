// The global pointer of the warning box the kernel shows. The application
// sets it when it makes the box; the kernel only reads it, so it lives here
// and the kernel links without the window code.

#include "app/WarningDialog.h"

WarningDialog* g_pWarningDialog = nullptr;
