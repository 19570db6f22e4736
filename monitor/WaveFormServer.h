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
#include <string>

class WaveFormServer {
public:
    WaveFormServer() = default;
    ~WaveFormServer();
    WaveFormServer(const WaveFormServer&) = delete;
    WaveFormServer& operator=(const WaveFormServer&) = delete;

    int Start();
    // Stops the worker within 8000 ms; the live entries are cleared.
    int Stop();
    bool IsRunning() const { return m_Worker.IsRunning(); }
    // The project's "WaveForm" folder: the index and the ".wfm" files. A new
    // folder means a new project: builds under way for the old one are dropped.
    int SetFolder(const char* folder);
    std::string GetFolder() const;
    int LoadIndex();
    int SaveIndex() { return 0; }   // nothing writes "waveforms.wft"

    CWaveForm* GetWaveForm(const char* path, int64_t key, int kind, int unused);
    int DrawWaveForm(CWaveForm* entry, WaveFormDrawParams* params);
    int InvalidateFile(const char* path, BOOL removeCache);

    // The ".wfm" of a stream of the media file; "" when the file cannot be looked at.
    std::string GetWaveFormPath(const char* mediaPath, int stream) const;
    // WFM_LOADED with the envelope, WFM_MISSING, or WFM_DAMAGED (the file is deleted).
    int LoadFile(const char* mediaPath, int stream, WaveFormEnvelope* out) const;
    // The envelope graph's wait result (EC_COMPLETE when written), negative on failure.
    long BuildFile(const char* mediaPath, int stream) const;

    void ProcessNextRequest();
    void PurgeUnused();
    void ClearCache();

    std::atomic<int> m_ReadyCounter{0};
    CWaveFormList m_LiveList;
    CWaveFormList m_IndexList;
    CCacheIndexHeader m_IndexHeader;

private:
    void WorkerRound();

    mutable CLightLock m_FolderLock;
    std::string m_Folder = "C:\\tmp\\";
    std::atomic<int> m_FolderGeneration{0};
    std::atomic<int> m_RequestCounter{1};
    int m_SeenCounter = 0;
    int m_Rounds = 0;
    bool m_Started = false;
    bool m_ComReady = false;
    ULONG_PTR m_GdiplusToken = 0;
    ServerWorker m_Worker;
};

extern WaveFormServer* g_pWaveFormServer;
