/*
 * Hands out thumbnail entries at once and fills in their pictures later on a worker thread.
 * GetThumbnail puts a queued entry in the live list and raises the request counter; the worker
 * round takes the first queued entry, builds its picture with the list unlocked, then locks again
 * to store it and mark it ready. DrawThumbnail paints whatever the entry holds and queues it again
 * if its picture was given up. Both threads share ThumbnailServerState, and where both locks are
 * needed the list's is taken before the entry's. Start must have succeeded before entries can be
 * asked for or drawn.
 */
#include "monitor/ThumbnailServer.h"

#include "monitor/CacheName.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/ui/Dc.h"
#include "platform/win32/Path.h"
#include "res/MonitorIds.h"
#include "sources/MediaFileInfo.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

// Set by the application while its server lives; the kernel and the sources read it.
ThumbnailServer* g_pThumbnailServer = nullptr;

namespace {

const int kPlaceholderBitmaps[THUMBNAIL_PLACEHOLDER_COUNT] = {
    IDB_THUMB_NONE,  IDB_THUMB_AUDIO, IDB_THUMB_EFFECT, IDB_THUMB_TITLE,   IDB_THUMB_DMX,
    IDB_THUMB_IMAGE, IDB_THUMB_VIDEO, IDB_THUMB_FAILED, IDB_THUMB_OFFLINE, IDB_THUMB_NO_LIVE,
};

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

bool FileExists(const std::string& storedPath)
{
    int64_t size = 0, modified = 0;
    return GetMediaStamp(storedPath.c_str(), &size, &modified);
}

// Case is ignored, so two spellings of one file name share an entry and are invalidated together.
bool SamePath(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

// strncpy writes no terminator when the source fills the buffer, so the last byte is set by hand;
// a longer path is cut to 259 characters.
void CopyPath(char (&to)[260], const char* from)
{
    std::strncpy(to, from, sizeof to - 1);
    to[sizeof to - 1] = 0;
}

// A plain picture for a placeholder whose bitmap is not among the resources.
Gdiplus::Image* MakePlainPicture(int index)
{
    const bool large = index == THUMBNAIL_PLACEHOLDER_OFFLINE || index == THUMBNAIL_PLACEHOLDER_NO_LIVE;
    const int width = large ? 720 : 230, height = large ? 576 : THUMBNAIL_HEIGHT;
    auto* bitmap = new Gdiplus::Bitmap(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(nullptr, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        // Runs from 40 for index 0 to 220 for index 9, so it fits a byte. The failed picture,
        // index 7, gets 180 in blue and green and 200 in red.
        const uint8_t shade = uint8_t(40 + index * 20);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<uint8_t*>(data.Scan0) + y * data.Stride;
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = shade;
                row[x * 4 + 1] = shade;
                row[x * 4 + 2] = index == THUMBNAIL_PLACEHOLDER_FAILED ? 200 : shade;
                row[x * 4 + 3] = 255;
            }
        }
        bitmap->UnlockBits(&data);
    }
    return bitmap;
}

bool GetEncoderClsid(const WCHAR* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || !size)
        return false;
    // GDI+ gives the size in bytes, which also covers the strings the codec records point to, so
    // it is more than count times the record size.
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

Gdiplus::Status SaveWithQuality(Gdiplus::Image* image, const std::string& path, const WCHAR* mime)
{
    CLSID clsid;
    if (!GetEncoderClsid(mime, &clsid))
        return Gdiplus::UnknownImageFormat;
    // The parameter block keeps only a pointer to this value, so it has to live until Save
    // returns.
    ULONG quality = 100;
    Gdiplus::EncoderParameters params{};
    params.Count = 1;
    params.Parameter[0].Guid = Gdiplus::EncoderQuality;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    params.Parameter[0].Value = &quality;
    const std::wstring wide = Wide(path);
    return image->Save(wide.c_str(), &clsid, &params);
}

// The thumbnail of a picture: THUMBNAIL_HEIGHT rows, the width in proportion.
Gdiplus::Image* ScaleToThumbnail(Gdiplus::Image* image)
{
    const UINT w = image->GetWidth(), h = image->GetHeight();
    const double ratio = h ? double(w) / double(h) : 1.0;
    // 720 x 576 gives 1.25 * 173 = 216.25, so 216 columns. A very narrow picture would round down
    // to 0, hence the minimum of 1; a height of 0 is taken as ratio 1.0 to avoid dividing by it.
    const UINT width = std::max<UINT>(1, UINT(ratio * THUMBNAIL_HEIGHT));
    return image->GetThumbnailImage(width, THUMBNAIL_HEIGHT);
}

// The reader's picture (bottom-up B, G, R, A rows) as a bitmap of its own.
Gdiplus::Bitmap* ToBitmap(const MediaPicture& picture)
{
    // The copy below trusts these numbers, so a picture whose rows or buffer are too short for its
    // size is refused here. The product is taken in size_t so that large sizes do not overflow an
    // int.
    if (picture.width <= 0 || picture.height <= 0 || picture.stride < picture.width * 4 ||
        picture.bits.size() < size_t(picture.stride) * size_t(picture.height))
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(picture.width, picture.height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(nullptr, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    for (int y = 0; y < picture.height; ++y) {
        auto* row = static_cast<uint8_t*>(data.Scan0) + y * data.Stride;
        // Turns the rows over: with 576 rows, row 0 of the bitmap comes from row 575 of the
        // reader's buffer.
        const uint8_t* from = picture.bits.data() + size_t(picture.height - 1 - y) * size_t(picture.stride);
        for (int x = 0; x < picture.width; ++x) {
            row[x * 4 + 0] = from[x * 4 + 0];
            row[x * 4 + 1] = from[x * 4 + 1];
            row[x * 4 + 2] = from[x * 4 + 2];
            // The reader's alpha byte is not copied; the thumbnail is made opaque whatever it
            // holds.
            row[x * 4 + 3] = 255;
        }
    }
    bitmap->UnlockBits(&data);
    return bitmap.release();
}

} // namespace

// Defined here and not in the header, where Gdiplus::Image is only declared: the unique_ptr member
// needs the full type to delete its picture.
ThumbnailServerState::ThumbnailServerState() = default;

ThumbnailServerState::~ThumbnailServerState()
{
    // Before GDI+ goes with the base.
    ClearCache();
    m_FailedPicture.reset();
}

ThumbnailServer::ThumbnailServer()
    : m_State(std::make_shared<ThumbnailServerState>()), m_ReadyCounter(m_State->m_ReadyCounter),
      m_LiveList(m_State->m_LiveList)
{
}

ThumbnailServer::~ThumbnailServer()
{
    Stop();
    for (CThumbnail& placeholder : m_Placeholders)
        placeholder.SetPicture(nullptr);
    m_IndexList.RemoveAll();
}

void ThumbnailServer::LoadPlaceholders()
{
    for (int i = 0; i < THUMBNAIL_PLACEHOLDER_COUNT; ++i) {
        CThumbnail& p = m_Placeholders[i];
        // Keeps the pictures of an earlier Start, so starting again after a stop loads nothing
        // twice.
        if (p.m_Picture)
            continue;
        Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromResource(nullptr, MAKEINTRESOURCEW(kPlaceholderBitmaps[i]));
        // A failed load can still return an object, recognised by its zero width. It is deleted,
        // and MakePlainPicture supplies the picture instead.
        if (bitmap && bitmap->GetWidth() == 0) {
            delete bitmap;
            bitmap = nullptr;
        }
        p.SetPicture(bitmap ? static_cast<Gdiplus::Image*>(bitmap) : MakePlainPicture(i));
        SetEntryState(&p.m_State, THUMBNAIL_READY);
        p.m_RefCount = 1;
    }
}

// The copy belongs to the caller, so an entry can drop or replace its picture without touching the
// placeholder.
Gdiplus::Image* ThumbnailServer::CopyOfPlaceholder(int index) const
{
    Gdiplus::Image* picture = GetThumbnailPlaceholder(index);
    return picture ? picture->Clone() : nullptr;
}

// Decides by address alone: placeholders live in the member array and not in the live list, so the
// list's Contains does not find them.
bool ThumbnailServer::IsPlaceholder(const CThumbnail* entry) const
{
    return entry >= &m_Placeholders[0] && entry < &m_Placeholders[THUMBNAIL_PLACEHOLDER_COUNT];
}

// Returns 0 without taking the new grab size when the worker already runs. A size that is not
// positive leaves the current one in place. GDI+ has to be up before the placeholders, which are
// GDI+ bitmaps, can be loaded.
int ThumbnailServer::Start(int grabWidth, int grabHeight)
{
    if (m_Worker.IsRunning())
        return 0;
    if (grabWidth > 0 && grabHeight > 0) {
        m_GrabWidth = grabWidth;
        m_GrabHeight = grabHeight;
    }
    if (m_State->StartGdiplus() != 0)
        return -1;
    LoadPlaceholders();
    // The worker sees only the shared state, not the server's placeholders, so it gets its own
    // copy of the failed picture.
    m_State->m_FailedPicture.reset(CopyOfPlaceholder(THUMBNAIL_PLACEHOLDER_FAILED));
    // The lambda holds a shared_ptr of its own, so the state stays alive for a worker that is
    // still in a build when the server is destroyed.
    return m_Worker.Start([state = m_State] { WorkerRound(*state); });
}

// At most one picture is built per round. Unused entries are purged before the limit is applied,
// so the limit counts what is left.
void ThumbnailServer::WorkerRound(ThumbnailServerState& state)
{
    ProcessNextRequest(state);
    if (state.PurgeDue()) {
        state.PurgeUnused();
        state.LimitPictures();
    }
}

void ThumbnailServerState::LimitPictures(size_t kept)
{
    CLightLockHolder hold(m_LiveList.m_Lock);
    std::vector<CThumbnail*> built;
    // Only finished video pictures count towards the limit. Stills, titles and effects keep
    // theirs, and the entry being built is left alone.
    for (CThumbnail* entry : m_LiveList.m_Entries)
        if (entry != m_InWork && entry->m_Kind == THUMB_KIND_VIDEO && entry->m_Picture
            && LoadEntryState(&entry->m_State) == THUMBNAIL_READY)
            built.push_back(entry);
    if (built.size() <= kept)
        return;
    const uint32_t now = m_DrawCounter.load();
    // Sorts by age, the number of draws since the entry's own last one, oldest first. With now at
    // 500, an entry drawn at 120 has age 380 and goes before one drawn at 480 with age 20.
    std::sort(built.begin(), built.end(), [now](const CThumbnail* a, const CThumbnail* b) {
        return now - a->m_LastDrawn > now - b->m_LastDrawn;
    });
    // With 300 pictures and 256 kept, the first 44 of the sorted list are given up.
    for (size_t i = 0; i < built.size() - kept; ++i) {
        CLightLockHolder entryHold(built[i]->m_Lock);
        built[i]->SetPicture(nullptr);
        SetEntryState(&built[i]->m_State, THUMBNAIL_NEW);   // built again when drawn again
    }
    ++m_LiveList.m_Changes;
}

std::string ThumbnailServer::GetCachePath(const char* mediaPath, int64_t frame) const
{
    char tail[32];
    // Frame 25 gives "_0000000025.jpg". BuildVideoPicture forms the same tail; the two must stay
    // alike, or InvalidateFile would look for a JPEG under another name than the worker wrote.
    std::snprintf(tail, sizeof tail, "_%010ld.jpg", long(int32_t(frame)));
    return JoinCachePath(GetFolder(), MakeCacheFileName(mediaPath, tail));
}

static void ShowNotStarted()
{
    ::MessageBoxA(nullptr, "Server not initialized.\rInit Thumbnail Server first!", "ThumbnailServer Error",
                  MB_ICONERROR);
}

// Kinds with a fixed picture get a shared placeholder, an effect is read from disk on the spot,
// and the others are looked up in the live list or queued for the worker. Null comes back only
// when the server is not running or a needed path is missing.
CThumbnail* ThumbnailServer::GetThumbnail(const char* path, int64_t frame, int kind, int offline)
{
    if (!IsRunning()) {
        ShowNotStarted();
        return nullptr;
    }
    switch (kind) {
    case THUMB_KIND_NONE: return &m_Placeholders[THUMBNAIL_PLACEHOLDER_NONE];
    case THUMB_KIND_AUDIO: return &m_Placeholders[THUMBNAIL_PLACEHOLDER_AUDIO];
    case THUMB_KIND_DMX: return &m_Placeholders[THUMBNAIL_PLACEHOLDER_DMX];
    case THUMB_KIND_LIVE: return &m_Placeholders[THUMBNAIL_PLACEHOLDER_NO_LIVE];
    default: break;
    }
    if (offline)
        return &m_Placeholders[THUMBNAIL_PLACEHOLDER_FAILED];
    // Only video is told apart by frame. The other queued kinds use -1, so a still or title has
    // one entry per file whatever frame is asked for.
    const double frameNumber = kind == THUMB_KIND_VIDEO ? double(frame) : -1.0;
    // Checked this late because the kinds above and offline media are answered without a path.
    if (!path)
        return nullptr;

    if (kind == THUMB_KIND_EFFECT) {
        // The effect's picture: Effects\Thumbs\<name>.jpg in the program folder.
        const char* name = path;
        // Leaves name after the last separator of either sort; with the extension cut off below,
        // "Fx\Fade.dat" looks for "Fade.jpg".
        for (const char* p = path; *p; ++p)
            if (*p == '\\' || *p == '/')
                name = p + 1;
        std::string file(name);
        const size_t dot = file.rfind('.');
        if (dot != std::string::npos)
            file.erase(dot);
        const std::string jpeg = GetProgramFolderHostPath() + "/Effects/Thumbs/" + file + ".jpg";
        Gdiplus::Image* picture = FileExists(jpeg) ? Gdiplus::Image::FromFile(Wide(jpeg).c_str()) : nullptr;
        if (!picture || picture->GetWidth() == 0) {
            delete picture;
            return &m_Placeholders[THUMBNAIL_PLACEHOLDER_EFFECT];
        }
        // Each call makes a new entry without searching the list. It is ready from the start, so
        // the worker passes it over.
        auto* entry = new CThumbnail();
        entry->m_Frame = 0.0;
        entry->m_Kind = kind;
        SetEntryState(&entry->m_State, THUMBNAIL_READY);
        CopyPath(entry->m_Path, path);
        entry->SetPicture(picture);
        entry->m_RefCount = 1;
        CLightLockHolder hold(m_LiveList.m_Lock);
        m_LiveList.m_Entries.push_back(entry);
        ++m_State->m_RequestCounter;
        return entry;
    }

    // Held from the search to the insertion, so the same file and frame cannot be added twice in
    // between, and the worker cannot see an entry that is only partly filled in.
    CLightLockHolder hold(m_LiveList.m_Lock);
    for (CThumbnail* entry : m_LiveList.m_Entries)
        if (entry->m_Frame == frameNumber && SamePath(entry->m_Path, path)) {
            CLightLockHolder entryHold(entry->m_Lock);
            ++entry->m_RefCount;
            ++m_State->m_RequestCounter;
            return entry;
        }
    auto* entry = new CThumbnail();
    // A copy of the matching placeholder gives the caller something to draw until the worker
    // replaces it.
    if (kind == THUMB_KIND_TITLE)
        entry->SetPicture(CopyOfPlaceholder(THUMBNAIL_PLACEHOLDER_TITLE));
    else if (kind == THUMB_KIND_IMAGE)
        entry->SetPicture(CopyOfPlaceholder(THUMBNAIL_PLACEHOLDER_IMAGE));
    else if (kind == THUMB_KIND_VIDEO)
        entry->SetPicture(CopyOfPlaceholder(THUMBNAIL_PLACEHOLDER_VIDEO));
    SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
    entry->m_Frame = frameNumber;
    entry->m_Kind = kind;
    CopyPath(entry->m_Path, path);
    entry->m_RefCount = 1;
    m_LiveList.m_Entries.push_back(entry);
    ++m_LiveList.m_Changes;
    ++m_State->m_RequestCounter;
    return entry;
}

// Only gives up the reference and nulls the caller's pointer; the entry itself stays in the list
// for the purge to remove. A null entry counts as already released and returns 0.
int ThumbnailServer::ReleaseThumbnail(CThumbnail** entry)
{
    if (!entry)
        return -1;
    if (!*entry)
        return 0;
    CLightLockHolder hold(m_LiveList.m_Lock);
    // The entry may have left the list since it was handed out, so it is looked up by address
    // before it is read. Placeholders are not in the list either and keep their count.
    if (m_LiveList.Contains(*entry)) {
        CLightLockHolder entryHold((*entry)->m_Lock);
        if ((*entry)->m_RefCount > 0)
            --(*entry)->m_RefCount;
    }
    *entry = nullptr;
    return 0;
}

int ThumbnailServer::DrawThumbnail(CThumbnail* entry, CDC* dc, RECT* rect, BOOL grey)
{
    return DrawThumbnail(entry, dc ? dc->GetSafeHdc() : HDC(nullptr), rect, grey);
}

int ThumbnailServer::DrawThumbnail(CThumbnail* entry, HDC dc, RECT* rect, BOOL grey)
{
    if (!IsRunning()) {
        ShowNotStarted();
        return -1;
    }
    if (!entry || !dc || !rect)
        return -1;
    // Placeholders are not in the live list, so they are drawn before the lookup below, which
    // would turn them away.
    if (IsPlaceholder(entry))
        return entry->Draw(dc, rect, grey);
    // Stays held through Draw, so neither the worker nor LimitPictures can swap the picture while
    // it is painted.
    CLightLockHolder hold(m_LiveList.m_Lock);
    if (!m_LiveList.Contains(entry))
        return -1;
    // The stamp LimitPictures sorts by: the higher the number, the more recently the entry was
    // drawn.
    entry->m_LastDrawn = ++m_State->m_DrawCounter;
    // A picture given up for memory is built again now that it is wanted.
    if (LoadEntryState(&entry->m_State) == THUMBNAIL_NEW && !entry->m_Picture) {
        // Queued again, with the video placeholder drawn meanwhile; LimitPictures takes pictures
        // from video entries only, so that is the fitting one. Later draws find the state changed
        // and do not queue it twice.
        SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
        ++m_State->m_RequestCounter;
        return m_Placeholders[THUMBNAIL_PLACEHOLDER_VIDEO].Draw(dc, rect, grey);
    }
    return entry->Draw(dc, rect, grey);
}

// Reads the state without a lock and works while the server is stopped; a null entry gives 0.
int ThumbnailServer::GetThumbnailState(const void* entry)
{
    return entry ? LoadEntryState(&static_cast<const CThumbnailData*>(entry)->m_State) : 0;
}

int ThumbnailServer::InvalidateFile(const char* path, BOOL removeCache)
{
    if (!path)
        return -1;
    // Has to come before the entries are queued, or the worker could pick one up and still find
    // the old failure.
    m_State->ForgetFailure(path);   // reloaded media is read again
    int takenOut = 0;
    {
        CLightLockHolder hold(m_LiveList.m_Lock);
        auto& entries = m_LiveList.m_Entries;
        // The index moves on only past entries that stay: erasing one shifts the next into the
        // same place.
        for (size_t i = 0; i < entries.size();) {
            CThumbnail* entry = entries[i];
            if (!SamePath(entry->m_Path, path)) {
                ++i;
                continue;
            }
            {
                CLightLockHolder entryHold(entry->m_Lock);
                entry->SetPicture(nullptr);
                SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
            }
            ++m_State->m_RequestCounter;
            if (removeCache) {
                const std::string jpeg = GetCachePath(path, int64_t(entry->m_Frame));
                if (!jpeg.empty())
                    std::remove(MapToHostPath(jpeg.c_str()).c_str());
                // Clip items may still hold it: it is left to them, never drawn again.
                entries.erase(entries.begin() + long(i));
                ++takenOut;
                continue;
            }
            ++i;
        }
    }
    // The worker raises this counter for each finished picture; raising it here too shows that
    // pictures have been dropped, even when no entry was taken out.
    ++m_ReadyCounter;
    return takenOut;
}

// Tries the cheapest source first: the cached JPEG, then the remembered failures, then the media
// file itself. Runs on the worker without the list lock, as reading media can take long. The
// caller owns the result; null makes it use the failed picture.
Gdiplus::Image* ThumbnailServer::BuildVideoPicture(ThumbnailServerState& state, const std::string& path,
                                                   int64_t frame, const std::string& folder)
{
    int64_t size = 0, modified = 0;
    if (!GetMediaStamp(path.c_str(), &size, &modified) || size == 0)
        return nullptr;
    char tail[32];
    std::snprintf(tail, sizeof tail, "_%010ld.jpg", long(int32_t(frame)));
    const std::string jpeg = JoinCachePath(folder, MakeCacheFileName(path.c_str(), tail));
    // An empty cache path only turns caching off: the frame is still grabbed and returned, but not
    // saved.
    const std::string hostJpeg = jpeg.empty() ? std::string() : MapToHostPath(jpeg.c_str());
    if (!hostJpeg.empty() && FileExists(hostJpeg)) {
        Gdiplus::Image* cached = Gdiplus::Image::FromFile(Wide(hostJpeg).c_str());
        if (cached && cached->GetWidth() > 0 && cached->GetHeight() > 0)
            return cached;
        delete cached;   // damaged: grabbed again and replaced
    }
    if (state.FailedBefore(path, size, modified))
        return nullptr;
    // The reader takes the picture's time in ms: the frame length comes from a first look.
    double frameMs = 0.0;
    // Frame 0 lies at 0 ms whatever the frame length, so the extra look at the file is saved.
    if (frame > 0) {
        auto known = state.m_FrameLength.find(path);
        if (known == state.m_FrameLength.end()) {
            MediaFileInfo probe;
            if (ReadMediaFileInfo(path.c_str(), &probe, FALSE, FALSE) != 0) {
                state.RememberFailure(path, size, modified);
                return nullptr;
            }
            // Dividing by 10000 turns 100 ns units into ms: 400000 gives 40 ms. A file that
            // reports no frame length is taken as 40 ms, 25 frames a second.
            const double length = probe.frameDuration > 0 ? double(probe.frameDuration) / 10000.0 : 40.0;
            known = state.m_FrameLength.emplace(path, length).first;
        }
        frameMs = known->second;
    }
    MediaFileInfo info;
    // Frame 50 at 40 ms is grabbed at 2000 ms.
    info.grabTime = double(frame) * frameMs;
    if (ReadMediaFileInfo(path.c_str(), &info, TRUE, FALSE) != 0 || !info.picture) {
        // A file read without a length is unreadable; one frame that cannot be had is that frame's failure.
        if (info.duration <= 0 && info.still != 1)
            state.RememberFailure(path, size, modified);
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Bitmap> grabbed(ToBitmap(*info.picture));
    if (!grabbed)
        return nullptr;
    Gdiplus::Image* thumbnail = ScaleToThumbnail(grabbed.get());
    // The result of saving is not looked at: if it fails, the picture is still shown and merely
    // grabbed again next time.
    if (thumbnail && !hostJpeg.empty())
        SaveWithQuality(thumbnail, hostJpeg, L"image/jpeg");   // written beside and renamed in place
    return thumbnail;
}

// Works in three steps: take a queued entry under the locks, build with no lock held, then lock
// again and store. Since the list can change during the build, the last step checks everything
// again before it touches the entry.
void ThumbnailServer::ProcessNextRequest(ThumbnailServerState& state)
{
    const int requests = state.NewRequests();
    if (requests < 0)
        return;
    CThumbnail* taken = nullptr;
    std::string path;
    int64_t frame = -1;
    int kind = 0;
    {
        CLightLockHolder hold(state.m_LiveList.m_Lock);
        for (CThumbnail* entry : state.m_LiveList.m_Entries) {
            CLightLockHolder entryHold(entry->m_Lock);
            if (entry->m_State == THUMBNAIL_QUEUED) {
                SetEntryState(&entry->m_State, THUMBNAIL_BUILDING);
                taken = entry;
                // Copied out so that the build need not touch the entry, which may leave the list
                // meanwhile.
                path = entry->m_Path;
                frame = int64_t(entry->m_Frame);
                kind = entry->m_Kind;
                break;
            }
        }
        if (!taken) {
            // Passes the counter as read before the search, so a request counted after that
            // reading is not covered by it.
            state.NothingQueued(requests);
            return;
        }
        state.m_InWork = taken;
    }
    // Read before the folder on purpose. If the folder changes between the two lines, the
    // generation no longer matches at the end and the picture is dropped; the other way round, an
    // old folder could pass with a new generation.
    const int generation = state.FolderGeneration();
    const std::string folder = state.GetFolder();
    Gdiplus::Image* picture = nullptr;
    try {
        if (kind == THUMB_KIND_IMAGE) {
            const std::string host = MapToHostPath(path.c_str());
            if (FileExists(path)) {
                std::unique_ptr<Gdiplus::Image> still(Gdiplus::Image::FromFile(Wide(host).c_str()));
                if (still && still->GetWidth() && still->GetHeight())
                    picture = ScaleToThumbnail(still.get());
                else
                    kind = THUMB_KIND_VIDEO;   // a still without size: grabbed as a frame
            }
        }
        // Not an else: a still turned into video above is grabbed here. Its frame is -1, so
        // BuildVideoPicture skips the frame length and grabs at 0 ms.
        if (kind == THUMB_KIND_VIDEO)
            picture = BuildVideoPicture(state, path, frame, folder);
    } catch (...) {
        // An exception during the build counts as no picture, so the entry ends up with the failed
        // one and the worker goes on.
        delete picture;
        picture = nullptr;
    }
    CLightLockHolder hold(state.m_LiveList.m_Lock);
    state.m_InWork = nullptr;
    if (state.FolderGeneration() != generation) {
        // The project closed meanwhile: this picture belongs to it, not to the new one.
        delete picture;
        // Still wanted, so it goes back in the queue to be built for the new folder.
        if (state.m_LiveList.Contains(taken)) {
            CLightLockHolder entryHold(taken->m_Lock);
            SetEntryState(&taken->m_State, THUMBNAIL_QUEUED);
        }
        return;
    }
    // Taken out of the list during the build, for instance by InvalidateFile: the picture is
    // dropped and the entry is not touched.
    if (!state.m_LiveList.Contains(taken)) {
        delete picture;
        return;
    }
    {
        CLightLockHolder entryHold(taken->m_Lock);
        // No picture: the failed one, ready, so the entry is not built again and again.
        if (!picture && state.m_FailedPicture)
            picture = state.m_FailedPicture->Clone();
        taken->SetPicture(picture);
        SetEntryState(&taken->m_State, THUMBNAIL_READY);
    }
    ++state.m_ReadyCounter;
}

// The records go to m_IndexList, which is separate from the live list GetThumbnail searches.
int ThumbnailServer::LoadIndex()
{
    return m_State->LoadIndex<CThumbnailData>("ThumbNail.tmb", &m_IndexHeader, &m_IndexList);
}

// Writes a ".new" file and renames it over the index only when complete, so a failed write leaves
// the old index as it was. The inner block closes the stream before the rename.
int ThumbnailServer::SaveIndex()
{
    const std::string file = MapToHostPath(JoinCachePath(GetFolder(), "ThumbNail.tmb").c_str());
    const std::string part = file + ".new";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            return -1;
        CLightLockHolder hold(m_IndexList.m_Lock);
        CCacheIndexHeader header = m_IndexHeader;
        header.m_HeaderSize = sizeof header;
        header.m_Count = uint32_t(std::min<size_t>(m_IndexList.m_Entries.size(), CACHE_INDEX_MAX_RECORDS));
        if (!out.write(reinterpret_cast<const char*>(&header), sizeof header))
            return -1;
        uint32_t written = 0;
        for (const CThumbnail* entry : m_IndexList.m_Entries) {
            if (!entry || written == header.m_Count)
                continue;
            // Each record is its length followed by the CThumbnailData part of the entry alone.
            const uint32_t length = sizeof(CThumbnailData);
            out.write(reinterpret_cast<const char*>(&length), sizeof length);
            out.write(reinterpret_cast<const char*>(static_cast<const CThumbnailData*>(entry)), length);
            ++written;
        }
        // Buffered data may fail to reach the disk only now, so this is checked before the old
        // index is replaced.
        if (!out.flush())
            return -1;
    }
    return std::rename(part.c_str(), file.c_str()) == 0 ? 0 : -1;
}

int ThumbnailServer::ExportStillImage(const char* path, const void* pixels, int stride, int width, int height,
                                      int format)
{
    if (!path || !pixels || width <= 0 || height <= 0 || stride < width * 4)
        return -1;
    static const char* const extensions[] = {".bmp", ".jpg", ".gif", ".tif", ".tga"};
    static const WCHAR* const mimes[] = {L"image/bmp", L"image/jpeg", L"image/gif", L"image/tiff", L"image/tga"};
    // Any format outside 1 to 4 falls back to 0, so 2 picks ".gif" and 7 picks ".bmp". Both tables
    // share this index and must keep the same order.
    const int which = format >= 1 && format <= 4 ? format : 0;
    std::string target(path);
    const size_t dot = target.rfind('.');
    if (dot != std::string::npos)
        target.erase(dot);
    target += extensions[which];
    if (target.empty())
        return -1;
    // This bitmap lies directly over the caller's pixels without copying them. The picture is
    // drawn into a second one so that the flip below does not write to the caller's memory.
    Gdiplus::Bitmap over(width, height, stride, Gdiplus::PixelFormat32bppARGB,
                         static_cast<BYTE*>(const_cast<void*>(pixels)));
    Gdiplus::Bitmap copy(width, height, Gdiplus::PixelFormat32bppARGB);
    {
        // The block ends the Graphics before the bitmap it draws on is flipped and saved.
        Gdiplus::Graphics graphics(&copy);
        if (graphics.DrawImage(&over, 0, 0, width, height) != Gdiplus::Ok)
            return -1;
    }
    copy.RotateFlip(Gdiplus::RotateNoneFlipY);   // the caller's rows run bottom-up
    return SaveWithQuality(&copy, MapToHostPath(target.c_str()), mimes[which]) == Gdiplus::Ok ? 0 : -1;
}
