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

constexpr int kMaxIndexRecords = 30000;
constexpr DWORD kBuildTimeoutMs = 100000;

void ShowNotStarted()
{
    ::MessageBoxA(nullptr, "Server not initialized.\rInit WaveForm Server first!", "WaveFormServer Error",
                  MB_ICONERROR);
}

} // namespace

WaveFormServer::~WaveFormServer()
{
    Stop();
    if (m_GdiplusToken)
        Gdiplus::GdiplusShutdown(m_GdiplusToken);
}

int WaveFormServer::Start()
{
    if (m_Started)
        return 0;
    if (!m_GdiplusToken) {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&m_GdiplusToken, &input, nullptr) != Gdiplus::Ok)
            return -1;
    }
    if (m_Worker.Start([this] { WorkerRound(); }) != 0)
        return -1;
    m_Started = true;
    return 0;
}

int WaveFormServer::Stop()
{
    if (!m_Started)
        return 0;
    const int result = m_Worker.Stop(8000);
    m_Started = false;
    if (result == 0)
        ClearCache();
    return result;
}

void WaveFormServer::WorkerRound()
{
    // The envelope graph runs on this thread.
    if (!m_ComReady)
        m_ComReady = SUCCEEDED(CoInitialize(nullptr));
    if (!m_ComReady)
        return;
    ProcessNextRequest();
    if (++m_Rounds > 21 && (m_Rounds - 1) % 21 == 0)
        PurgeUnused();
}

int WaveFormServer::SetFolder(const char* folder)
{
    if (!folder)
        return -1;
    CLightLockHolder hold(m_FolderLock);
    if (m_Folder != folder) {
        m_Folder = folder;
        ++m_FolderGeneration;
    }
    return 0;
}

std::string WaveFormServer::GetFolder() const
{
    CLightLockHolder hold(m_FolderLock);
    return m_Folder;
}

std::string WaveFormServer::GetWaveFormPath(const char* mediaPath, int stream) const
{
    if (!mediaPath)
        return {};
    char tail[32];
    std::snprintf(tail, sizeof tail, "_%04d.wfm", stream);
    return JoinCachePath(GetFolder(), MakeCacheFileName(mediaPath, tail));
}

int WaveFormServer::LoadFile(const char* mediaPath, int stream, WaveFormEnvelope* out) const
{
    const std::string wfm = GetWaveFormPath(mediaPath, stream);
    if (wfm.empty())
        return WFM_MISSING;
    const std::string host = MapToHostPath(wfm.c_str());
    const WaveFormFileResult result = ReadWaveFormFile(host, out);
    if (result == WFM_DAMAGED)
        std::remove(host.c_str());   // never trusted: built again
    return result;
}

long WaveFormServer::BuildFile(const char* mediaPath, int stream) const
{
    const std::string wfm = GetWaveFormPath(mediaPath, stream);
    if (wfm.empty())
        return -1;
    try {
        EnvelopeGraph graph;
        const int built = graph.Build(mediaPath, wfm.c_str());
        if (built != 1)
            return built < 0 ? built : -1;
        return graph.Run(kBuildTimeoutMs);
    } catch (...) {
        return -1;
    }
}

CWaveForm* WaveFormServer::GetWaveForm(const char* path, int64_t key, int kind, int)
{
    if (!m_Started) {
        ShowNotStarted();
        return nullptr;
    }
    if (kind != THUMB_KIND_VIDEO)
        key = -1;
    if (!path)
        return nullptr;
    CLightLockHolder hold(m_LiveList.m_Lock);
    for (CWaveForm* entry : m_LiveList.m_Entries)
        if (entry->m_Key == key && ::strcasecmp(entry->m_Path, path) == 0) {
            CLightLockHolder entryHold(entry->m_Lock);
            ++entry->m_RefCount;
            ++m_RequestCounter;
            return entry;
        }
    auto* entry = new CWaveForm();
    SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
    entry->m_Key = key;
    entry->m_Kind = kind;
    std::strncpy(entry->m_Path, path, sizeof entry->m_Path - 1);
    entry->m_RefCount = 1;
    m_LiveList.m_Entries.push_back(entry);
    ++m_LiveList.m_Changes;
    ++m_RequestCounter;
    return entry;
}

int WaveFormServer::DrawWaveForm(CWaveForm* entry, WaveFormDrawParams* params)
{
    if (!m_Started) {
        ShowNotStarted();
        return -1;
    }
    if (!entry || !params)
        return -1;
    CLightLockHolder hold(m_LiveList.m_Lock);
    if (!m_LiveList.Contains(entry))
        return -1;
    entry->Draw(params);
    return 0;
}

int WaveFormServer::InvalidateFile(const char* path, BOOL removeCache)
{
    if (!path)
        return -1;
    {
        CLightLockHolder hold(m_LiveList.m_Lock);
        for (CWaveForm* entry : m_LiveList.m_Entries) {
            if (::strcasecmp(entry->m_Path, path) != 0)
                continue;
            {
                CLightLockHolder entryHold(entry->m_Lock);
                entry->Reset();
                SetEntryState(&entry->m_State, THUMBNAIL_QUEUED);
            }
            ++m_RequestCounter;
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

void WaveFormServer::ProcessNextRequest()
{
    const int requests = m_RequestCounter.load();
    if (requests == m_SeenCounter)
        return;
    CWaveForm* taken = nullptr;
    std::string path;
    int kind = 0;
    {
        CLightLockHolder hold(m_LiveList.m_Lock);
        for (CWaveForm* entry : m_LiveList.m_Entries) {
            CLightLockHolder entryHold(entry->m_Lock);
            if (entry->m_State != THUMBNAIL_QUEUED)
                continue;
            int64_t size = 0, modified = 0;
            if (!GetMediaStamp(entry->m_Path, &size, &modified)) {
                SetEntryState(&entry->m_State, THUMBNAIL_READY);   // missing media: nothing to draw
                continue;
            }
            SetEntryState(&entry->m_State, THUMBNAIL_BUILDING);
            taken = entry;
            path = entry->m_Path;
            kind = entry->m_Kind;
            break;
        }
        if (!taken) {
            m_SeenCounter = requests;
            return;
        }
    }
    const int generation = m_FolderGeneration.load();
    WaveFormEnvelope envelope;
    bool loaded = false;
    if (kind == THUMB_KIND_VIDEO || kind == THUMB_KIND_AUDIO) {
        try {
            int result = LoadFile(path.c_str(), 0, &envelope);
            if (result != WFM_LOADED) {
                MediaFileInfo info;
                if (ReadMediaFileInfo(path.c_str(), &info, FALSE, FALSE) == 0 && info.hasAudio > 0 &&
                    BuildFile(path.c_str(), 0) == EC_COMPLETE)
                    result = LoadFile(path.c_str(), 0, &envelope);
            }
            loaded = result == WFM_LOADED;
        } catch (...) {
            loaded = false;
        }
    }
    CLightLockHolder hold(m_LiveList.m_Lock);
    if (!m_LiveList.Contains(taken))
        return;
    CLightLockHolder entryHold(taken->m_Lock);
    if (m_FolderGeneration.load() != generation) {
        // The project closed meanwhile: built again for the new one when asked.
        SetEntryState(&taken->m_State, THUMBNAIL_QUEUED);
        return;
    }
    if (loaded) {
        taken->Reset();
        taken->m_BodySize = envelope.body.size() * sizeof(int16_t);
        taken->m_Envelope = std::move(envelope);
        taken->m_HasEnvelope = true;
        SetEntryState(&taken->m_State, THUMBNAIL_READY);
    }
    // Without an envelope the entry stays building: it is not tried again until invalidated.
    ++m_ReadyCounter;
}

void WaveFormServer::PurgeUnused()
{
    CLightLockHolder hold(m_LiveList.m_Lock);
    auto& entries = m_LiveList.m_Entries;
    for (size_t i = 0; i < entries.size();) {
        CWaveForm* entry = entries[i];
        bool remove = false;
        {
            CLightLockHolder entryHold(entry->m_Lock);
            if (entry->m_RefCount > 0)
                entry->m_IdleCount = 0;
            else
                remove = ++entry->m_IdleCount > 10;
        }
        if (remove) {
            entries.erase(entries.begin() + long(i));
            delete entry;
        } else {
            ++i;
        }
    }
}

void WaveFormServer::ClearCache()
{
    CLightLockHolder hold(m_LiveList.m_Lock);
    m_LiveList.RemoveAll();
}

int WaveFormServer::LoadIndex()
{
    try {
        const std::string file = MapToHostPath(JoinCachePath(GetFolder(), "waveforms.wft").c_str());
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return -1;
        CCacheIndexHeader header;
        if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || int32_t(header.m_Count) < 0)
            return -1;
        const uint32_t count = std::min<uint32_t>(header.m_Count, kMaxIndexRecords);
        m_IndexHeader = header;
        m_IndexHeader.m_Count = count;
        CLightLockHolder hold(m_IndexList.m_Lock);
        m_IndexList.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            auto* entry = new CWaveForm();
            uint32_t length = 0;
            if (in.read(reinterpret_cast<char*>(&length), sizeof length) && length <= sizeof(CWaveFormData)) {
                CWaveFormData record;
                if (in.read(reinterpret_cast<char*>(&record), length)) {
                    static_cast<CWaveFormData&>(*entry) = record;
                    entry->m_Path[sizeof entry->m_Path - 1] = 0;
                }
            }
            m_IndexList.m_Entries.push_back(entry);
        }
        return 0;
    } catch (...) {
        return -1;
    }
}
