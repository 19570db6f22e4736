#include "monitor/ThumbnailServer.h"

// The placeholders are loaded from their bitmaps when the service starts its
// worker; a service that has not started answers null for each of them.
ThumbnailServer::ThumbnailServer() = default;

ThumbnailServer::~ThumbnailServer() = default;
