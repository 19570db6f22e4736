// The global pointers of the window-side services the kernel reaches. The
// application sets them when it makes the services; the kernel only reads
// them, so they live here and the kernel links without the window code.

#include "app/WarningDialog.h"
#include "monitor/ThumbnailServer.h"

WarningDialog* g_pWarningDialog = nullptr;
ThumbnailServer* g_pThumbnailServer = nullptr;
