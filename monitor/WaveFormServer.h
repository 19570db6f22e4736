#pragma once
// The waveform service: the sound envelopes that audio clip items draw.
// Requests are answered at once with an entry; the worker loads the media
// file's ".wfm" from the project's "WaveForm" folder, or builds it first
// with the envelope graph, one file per round.

#include "monitor/ServerWorker.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/WaveForm.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// What the waveform worker builds with, shared with it (see ServerWorker.h).
using WaveFormServerState = CacheServerState<CWaveForm>;

class WaveFormServer {
    // First, so the members that refer into it below can.
    std::shared_ptr<WaveFormServerState> m_State;

public:
    WaveFormServer();
    ~WaveFormServer();
    WaveFormServer(const WaveFormServer&) = delete;
    WaveFormServer& operator=(const WaveFormServer&) = delete;

    int Start();
    // Stops the worker within 8000 ms; the live entries are cleared.
    int Stop() { return m_State->StopWorker(m_Worker); }
    bool IsRunning() const { return m_Worker.IsRunning(); }
    // The project's "WaveForm" folder: the index and the ".wfm" files. A new
    // folder means a new project: builds under way for the old one are dropped.
    int SetFolder(const char* folder) { return m_State->SetFolder(folder); }
    std::string GetFolder() const { return m_State->GetFolder(); }
    int LoadIndex();
    int SaveIndex() { return 0; }   // nothing writes "waveforms.wft"

    CWaveForm* GetWaveForm(const char* path, int64_t key, int kind, int unused);
    int DrawWaveForm(CWaveForm* entry, WaveFormDrawParams* params);
    int InvalidateFile(const char* path, BOOL removeCache);

    // The ".wfm" of a stream of the media file; "" when the file cannot be looked at.
    std::string GetWaveFormPath(const char* mediaPath, int stream) const
    {
        return WaveFormPath(GetFolder(), mediaPath, stream);
    }
    // WFM_LOADED with the envelope, WFM_MISSING, or WFM_DAMAGED (the file is deleted).
    int LoadFile(const char* mediaPath, int stream, WaveFormEnvelope* out) const
    {
        return LoadFile(GetFolder(), mediaPath, stream, out);
    }
    // The envelope graph's wait result (EC_COMPLETE when written), negative on failure.
    long BuildFile(const char* mediaPath, int stream) const { return BuildFile(GetFolder(), mediaPath, stream); }

    // One worker round and one purge round; the worker runs them on the shared state.
    void ProcessNextRequest() { ProcessNextRequest(*m_State); }
    void PurgeUnused() { m_State->PurgeUnused(); }
    void ClearCache() { m_State->ClearCache(); }

    std::atomic<int>& m_ReadyCounter;
    CWaveFormList& m_LiveList;
    CWaveFormList m_IndexList;
    CCacheIndexHeader m_IndexHeader;

private:
    static std::string WaveFormPath(const std::string& folder, const char* mediaPath, int stream);
    static int LoadFile(const std::string& folder, const char* mediaPath, int stream, WaveFormEnvelope* out);
    static long BuildFile(const std::string& folder, const char* mediaPath, int stream);
    static void WorkerRound(WaveFormServerState& state);
    static void ProcessNextRequest(WaveFormServerState& state);

    ServerWorker m_Worker;
};

extern WaveFormServer* g_pWaveFormServer;
