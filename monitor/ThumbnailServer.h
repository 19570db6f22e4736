#pragma once
// The thumbnail service: small pictures of clips for the clip items.
// Requests are answered at once with an entry that may still be empty; the
// worker builds one picture per round, from the JPEG cache in the project's
// "Tmp" folder or by grabbing the frame, and caches what it grabbed. Entries
// nobody references any more are purged after a while. The kernel sets the
// grab size and the sources borrow the placeholder pictures; both reach the
// service through g_pThumbnailServer and do nothing while it is null.

#include "monitor/ServerWorker.h"
#include "monitor/Thumbnail.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CDC;
namespace Gdiplus {
class Image;
}

constexpr int THUMBNAIL_PLACEHOLDER_COUNT = 10;
constexpr int THUMBNAIL_PLACEHOLDER_NONE = 0;      // kind 0
constexpr int THUMBNAIL_PLACEHOLDER_AUDIO = 1;
constexpr int THUMBNAIL_PLACEHOLDER_EFFECT = 2;    // an effect without a picture
constexpr int THUMBNAIL_PLACEHOLDER_TITLE = 3;     // a title while queued
constexpr int THUMBNAIL_PLACEHOLDER_DMX = 4;
constexpr int THUMBNAIL_PLACEHOLDER_IMAGE = 5;     // a still while queued
constexpr int THUMBNAIL_PLACEHOLDER_VIDEO = 6;     // a video frame while queued
constexpr int THUMBNAIL_PLACEHOLDER_FAILED = 7;    // offline media and failed builds
constexpr int THUMBNAIL_PLACEHOLDER_OFFLINE = 8;   // a virtual (offline) clip, 720 x 576
constexpr int THUMBNAIL_PLACEHOLDER_NO_LIVE = 9;   // a live input that is not open, 720 x 576

// The thumbnails' height; the width keeps the picture's proportions.
constexpr int THUMBNAIL_HEIGHT = 173;
// Built pictures kept in memory (about 0.2 MB each): those drawn longest ago
// beyond this give their picture up and are built again, from the JPEG cache,
// when they are drawn again. Every cut makes new pieces with pictures of their
// own, so without a bound a day of cutting would keep them all.
constexpr size_t THUMBNAIL_PICTURES_KEPT = 256;

// What the thumbnail worker builds with, shared with it (see ServerWorker.h).
struct ThumbnailServerState : CacheServerState<CThumbnail> {
    ThumbnailServerState();
    ~ThumbnailServerState();
    // The failed-build picture, copied for each entry that gets it.
    std::unique_ptr<Gdiplus::Image> m_FailedPicture;
    // Worker only: the frame length (ms) of each media file grabbed from.
    std::map<std::string, double> m_FrameLength;
    std::atomic<uint32_t> m_DrawCounter{0};
    // Frees the pictures drawn longest ago beyond the number kept.
    void LimitPictures(size_t kept = THUMBNAIL_PICTURES_KEPT);
};

class ThumbnailServer {
    // First, so the members that refer into it below can.
    std::shared_ptr<ThumbnailServerState> m_State;

public:
    ThumbnailServer();
    ~ThumbnailServer();
    ThumbnailServer(const ThumbnailServer&) = delete;
    ThumbnailServer& operator=(const ThumbnailServer&) = delete;

    // Loads the placeholders and starts the worker with the grab size; once only.
    int Start(int grabWidth, int grabHeight);
    // Stops the worker within 8000 ms; the live entries are cleared.
    int Stop() { return m_State->StopWorker(m_Worker); }
    bool IsRunning() const { return m_Worker.IsRunning(); }
    // The cache folder (the project's "Tmp" folder). A new folder means a new
    // project: builds under way for the old one are dropped.
    int SetFolder(const char* folder) { return m_State->SetFolder(folder); }
    std::string GetFolder() const { return m_State->GetFolder(); }
    int LoadIndex();
    int SaveIndex();

    CThumbnail* GetThumbnail(const char* path, int64_t frame, int kind, int offline);
    int ReleaseThumbnail(CThumbnail** entry);
    int DrawThumbnail(CThumbnail* entry, CDC* dc, RECT* rect, BOOL grey);
    int DrawThumbnail(CThumbnail* entry, HDC dc, RECT* rect, BOOL grey);
    static int GetThumbnailState(const void* entry);
    // Queues the entries of the file again; with removeCache their JPEGs are
    // deleted and they leave the list. The number taken out.
    int InvalidateFile(const char* path, BOOL removeCache);
    // Writes the caller's bottom-up 32-bit pixels as an image file; the
    // extension follows the format: 1 ".jpg", 2 ".gif", 3 ".tif", 4 ".tga", else ".bmp".
    int ExportStillImage(const char* path, const void* pixels, int stride, int width, int height, int format);

    // The picture of placeholder 0 to 9, or null. The service keeps it.
    Gdiplus::Image* GetThumbnailPlaceholder(int index) const
    {
        return index >= 0 && index < THUMBNAIL_PLACEHOLDER_COUNT ? m_Placeholders[index].m_Picture : nullptr;
    }
    bool IsPlaceholder(const CThumbnail* entry) const;
    // The cached JPEG of a video frame; "" when the media cannot be looked at.
    std::string GetCachePath(const char* mediaPath, int64_t frame) const;

    // One worker round and one purge round; the worker runs them on the shared state.
    void ProcessNextRequest() { ProcessNextRequest(*m_State); }
    void PurgeUnused() { m_State->PurgeUnused(); }
    void LimitPictures(size_t kept) { m_State->LimitPictures(kept); }
    void ClearCache() { m_State->ClearCache(); }

    int m_GrabWidth = 720;
    int m_GrabHeight = 576;
    std::atomic<int>& m_ReadyCounter;
    CThumbnailList& m_LiveList;
    CThumbnailList m_IndexList;
    CCacheIndexHeader m_IndexHeader;

protected:
    CThumbnail m_Placeholders[THUMBNAIL_PLACEHOLDER_COUNT];

private:
    void LoadPlaceholders();
    Gdiplus::Image* CopyOfPlaceholder(int index) const;
    static void WorkerRound(ThumbnailServerState& state);
    static void ProcessNextRequest(ThumbnailServerState& state);
    static Gdiplus::Image* BuildVideoPicture(ThumbnailServerState& state, const std::string& path, int64_t frame,
                                             const std::string& folder);

    ServerWorker m_Worker;
};

extern ThumbnailServer* g_pThumbnailServer;
