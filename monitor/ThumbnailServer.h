#pragma once
// The thumbnail service: grabs pictures from media for the windows. The
// kernel sets its grab size from the output mode, and the sources borrow its
// placeholder pictures; both reach it through g_pThumbnailServer and do
// nothing while it is null.
//
// For now it runs its worker and keeps its cache folder; building pictures
// and the cache index come with the clip items that ask for them.

#include "monitor/ServerWorker.h"

#include <mutex>
#include <string>

namespace Gdiplus {
class Image;
}

constexpr int THUMBNAIL_PLACEHOLDER_COUNT = 10;
constexpr int THUMBNAIL_PLACEHOLDER_OFFLINE = 8;   // a virtual (offline) clip, 720 x 576
constexpr int THUMBNAIL_PLACEHOLDER_NO_LIVE = 9;   // a live input that is not open, 720 x 576

class ThumbnailServer {
public:
    ThumbnailServer();
    ~ThumbnailServer();
    ThumbnailServer(const ThumbnailServer&) = delete;
    ThumbnailServer& operator=(const ThumbnailServer&) = delete;

    // Starts the worker with the grab size of the pictures; 0, -1 on failure.
    int Start(int grabWidth, int grabHeight);
    // Stops the worker within 8000 ms.
    int Stop();
    bool IsRunning() const { return m_Worker.IsRunning(); }
    // The cache folder (the project's "Tmp" folder).
    int SetFolder(const char* folder);
    std::string GetFolder() const;
    // The cache index of the folder; nothing is cached yet, so there is
    // nothing to read or write.
    int LoadIndex();
    int SaveIndex();

    // The picture of placeholder 0 to 9, or null (outside the range, or not
    // loaded). The service keeps it; callers only read it.
    Gdiplus::Image* GetThumbnailPlaceholder(int index) const
    {
        return index >= 0 && index < THUMBNAIL_PLACEHOLDER_COUNT ? m_Placeholders[index] : nullptr;
    }

    int m_GrabWidth = 720;
    int m_GrabHeight = 576;

protected:
    Gdiplus::Image* m_Placeholders[THUMBNAIL_PLACEHOLDER_COUNT] = {};

private:
    mutable std::mutex m_Lock;
    std::string m_Folder;
    ServerWorker m_Worker;
};

extern ThumbnailServer* g_pThumbnailServer;
