/*
 * Hands out waveform entries at once and fills them later on a worker thread. GetWaveForm queues
 * an entry, a worker round takes one queued entry, loads or builds its envelope without holding a
 * lock, and puts the result in under the locks; DrawWaveForm then has something to draw. Where
 * both locks are needed, the list's is taken before the entry's, and new code must keep that
 * order. InvalidateFile sends entries round the same path again.
 */
#include "monitor/WaveFormServer.h"

#include "monitor/CacheName.h"
#include "monitor/EnvelopeGraph.h"
#include "monitor/WaveFormFile.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/win32/Path.h"
#include "sources/MediaFileInfo.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <fstream>

WaveFormServer* g_pWaveFormServer = nullptr;

namespace {

constexpr DWORD kBuildTimeoutMs = 100000;

void ShowNotStarted()
{
    ::MessageBoxA(nullptr, "Server not initialized.\rInit WaveForm Server first!", "WaveFormServer Error",
                  MB_ICONERROR);
}

} // namespace

WaveFormServer::WaveFormServer()
    : m_State(std::make_shared<WaveFormServerState>()), m_ReadyCounter(m_State->m_ReadyCounter),
      m_LiveList(m_State->m_LiveList)
{
}

WaveFormServer::~WaveFormServer()
{
    Stop();
}

int WaveFormServer::Start()
{
    if (m_Worker.IsRunning())
        return 0;
    if (m_State->StartGdiplus() != 0)
        return -1;
    // The lambda holds its own shared pointer to the state, not to the server, so the state lives
    // as long as the worker may use it.
    return m_Worker.Start([state = m_State] { WorkerRound(*state); });
}

void WaveFormServer::WorkerRound(WaveFormServerState& state)
{
    // The envelope graph runs on this thread, which a restarted server does not share.
    static thread_local const bool comReady = SUCCEEDED(CoInitialize(nullptr));
    // The result is kept per thread: CoInitialize runs in the thread's first round, and if it
    // failed, no later round on that thread does any work.
    if (!comReady)
        return;
    ProcessNextRequest(state);
    if (state.PurgeDue())
        state.PurgeUnused();
}

std::string WaveFormServer::WaveFormPath(const std::string& folder, const char* mediaPath, int stream)
{
    if (!mediaPath)
        return {};
    char tail[32];
    // Stream 0 gives the ending "_0000.wfm".
    std::snprintf(tail, sizeof tail, "_%04d.wfm", stream);
    return JoinCachePath(folder, MakeCacheFileName(mediaPath, tail));
}

int WaveFormServer::LoadFile(const std::string& folder, const char* mediaPath, int stream, WaveFormEnvelope* out)
{
    const std::string wfm = WaveFormPath(folder, mediaPath, stream);
    if (wfm.empty())
        return WFM_MISSING;
    const std::string host = MapToHostPath(wfm.c_str());
    const WaveFormFileResult result = ReadWaveFormFile(host, out);
    if (result == WFM_DAMAGED)
        std::remove(host.c_str());   // never trusted: built again
    return result;
}

long WaveFormServer::BuildFile(const std::string& folder, const char* mediaPath, int stream)
{
    const std::string wfm = WaveFormPath(folder, mediaPath, stream);
    if (wfm.empty())
        return -1;
    try {
        EnvelopeGraph graph;
        const int built = graph.Build(mediaPath, wfm.c_str());
        // Negative codes from Build are passed on; other results than 1, such as 0, become -1, so
        // they cannot be taken for a wait result.
        if (built != 1)
            return built < 0 ? built : -1;
        return graph.Run(kBuildTimeoutMs);
    } catch (...) {
        return -1;
    }
}

CWaveForm* WaveFormServer::GetWaveForm(const char* path, int64_t key, int kind, int)
{
    if (!IsRunning()) {
        ShowNotStarted();
        return nullptr;
    }
    // Requests other than video ones drop their key, so all pieces of a sound file share one
    // entry: keys 5 and 9 of the same path give the same pointer with a count of 2.
    if (kind != THUMB_KIND_VIDEO)
        key = -1;
    if (!path)
        return nullptr;
    CLightLockHolder hold(m_LiveList.m_Lock);
    for (CWaveForm* entry : m_LiveList.m_Entries)
        if (entry->m_Key == key && ::strcasecmp(entry->m_Path, path) == 0) {
            CLightLockHolder entryHold(entry->m_Lock);
            ++entry->m_RefCount;
            ++m_State->m_RequestCounter;
            return entry;
        }
    auto* entry = new CWaveForm();
    // No entry lock is needed here: other threads cannot reach the entry before it is in the list.
    SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
    entry->m_Key = key;
    entry->m_Kind = kind;
    // Copies at most 259 characters into a zeroed array, which keeps the text terminated.
    std::strncpy(entry->m_Path, path, sizeof entry->m_Path - 1);
    entry->m_RefCount = 1;
    m_LiveList.m_Entries.push_back(entry);
    ++m_LiveList.m_Changes;
    ++m_State->m_RequestCounter;
    return entry;
}

int WaveFormServer::DrawWaveForm(CWaveForm* entry, WaveFormDrawParams* params)
{
    if (!IsRunning()) {
        ShowNotStarted();
        return -1;
    }
    if (!entry || !params)
        return -1;
    CLightLockHolder hold(m_LiveList.m_Lock);
    // The pointer is looked up before it is used, as the entry may have left the list. The list
    // lock stays held while drawing, so it cannot leave meanwhile. Draw's own result is not passed
    // on.
    if (!m_LiveList.Contains(entry))
        return -1;
    entry->Draw(params);
    return 0;
}

int WaveFormServer::InvalidateFile(const char* path, BOOL removeCache)
{
    if (!path)
        return -1;
    // Must come before the entries are queued, or the worker could find the old failure and skip
    // the build.
    m_State->ForgetFailure(path);   // reloaded media is read again
    {
        CLightLockHolder hold(m_LiveList.m_Lock);
        // No break after a match: video entries of one path can differ by key.
        for (CWaveForm* entry : m_LiveList.m_Entries) {
            if (::strcasecmp(entry->m_Path, path) != 0)
                continue;
            {
                CLightLockHolder entryHold(entry->m_Lock);
                entry->Reset();
                SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
            }
            ++m_State->m_RequestCounter;
            // The list lock is still held, so the worker cannot take the entry and load the old
            // file before it is deleted.
            if (removeCache) {
                const std::string wfm = GetWaveFormPath(path, 0);
                if (!wfm.empty())
                    std::remove(MapToHostPath(wfm.c_str()).c_str());
            }
        }
    }
    ++m_ReadyCounter;
    return 0;
}

void WaveFormServer::ProcessNextRequest(WaveFormServerState& state)
{
    const int requests = state.NewRequests();
    if (requests < 0)
        return;
    CWaveForm* taken = nullptr;
    std::string path;
    int kind = 0;
    int64_t size = 0, modified = 0;
    {
        CLightLockHolder hold(state.m_LiveList.m_Lock);
        for (CWaveForm* entry : state.m_LiveList.m_Entries) {
            CLightLockHolder entryHold(entry->m_Lock);
            if (entry->m_State != THUMBNAIL_QUEUED)
                continue;
            // The stamp read here also identifies a failure later, so media with a new size or
            // time is not held to the old one.
            if (!GetMediaStamp(entry->m_Path, &size, &modified)) {
                SetEntryState(&entry->m_State, THUMBNAIL_READY);   // missing media: nothing to draw
                continue;
            }
            SetEntryState(&entry->m_State, THUMBNAIL_BUILDING);
            taken = entry;
            // Copied because the entry may be gone from the list while the build runs unlocked.
            path = entry->m_Path;
            kind = entry->m_Kind;
            break;
        }
        if (!taken) {
            // Passes the value read before the scan, not a newer one.
            state.NothingQueued(requests);
            return;
        }
        state.m_InWork = taken;
    }
    // Read before the folder: if the project changes between the two lines, the generation differs
    // at the end and the result is dropped.
    const int generation = state.FolderGeneration();
    const std::string folder = state.GetFolder();
    WaveFormEnvelope envelope;
    bool loaded = false;
    if (kind == THUMB_KIND_VIDEO || kind == THUMB_KIND_AUDIO) {
        try {
            int result = LoadFile(folder, path.c_str(), 0, &envelope);
            // Every piece of a file shares its envelope: media that gave none is not opened again for the next.
            if (result != WFM_LOADED && !state.FailedBefore(path, size, modified)) {
                MediaFileInfo info;
                // The graph is built only for media with sound, and its file is read back through
                // the same checks as a cached one.
                if (ReadMediaFileInfo(path.c_str(), &info, FALSE, FALSE) == 0 && info.hasAudio > 0 &&
                    BuildFile(folder, path.c_str(), 0) == EC_COMPLETE)
                    result = LoadFile(folder, path.c_str(), 0, &envelope);
                if (result != WFM_LOADED)
                    state.RememberFailure(path, size, modified);
            }
            loaded = result == WFM_LOADED;
        } catch (...) {
            loaded = false;
        }
    }
    CLightLockHolder hold(state.m_LiveList.m_Lock);
    state.m_InWork = nullptr;
    // Checked before taken is touched, since the locks were free during the build.
    if (!state.m_LiveList.Contains(taken))
        return;
    CLightLockHolder entryHold(taken->m_Lock);
    if (state.FolderGeneration() != generation) {
        // The project closed meanwhile: built again for the new one when asked.
        SetEntryState(&taken->m_State, THUMBNAIL_QUEUED);
        return;
    }
    if (loaded) {
        taken->Reset();
        // Size in bytes, taken before the move empties the vector: 100 stereo steps are 400
        // values, so 800.
        taken->m_BodySize = envelope.body.size() * sizeof(int16_t);
        taken->m_Envelope = std::move(envelope);
        taken->m_HasEnvelope = true;
        SetEntryState(&taken->m_State, THUMBNAIL_READY);
    }
    // Without an envelope the entry stays building: it is not tried again until invalidated.
    ++state.m_ReadyCounter;
}

int WaveFormServer::LoadIndex()
{
    // Reads the plain 744-byte record type; CWaveForm adds a lock, a vector and counters that are
    // not part of that layout.
    return m_State->LoadIndex<CWaveFormData>("waveforms.wft", &m_IndexHeader, &m_IndexList);
}
