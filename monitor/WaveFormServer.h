#pragma once
// The waveform service: builds the sound envelopes that audio clip items
// draw. For now it runs its worker and keeps its cache folder; building
// envelopes and the cache index come with the clip items that ask for them.

#include "monitor/ServerWorker.h"

#include <mutex>
#include <string>

class WaveFormServer {
public:
    WaveFormServer() = default;
    ~WaveFormServer();
    WaveFormServer(const WaveFormServer&) = delete;
    WaveFormServer& operator=(const WaveFormServer&) = delete;

    int Start();
    // Stops the worker within 8000 ms.
    int Stop();
    bool IsRunning() const { return m_Worker.IsRunning(); }
    // The cache folder (the project's "WaveForm" folder).
    int SetFolder(const char* folder);
    std::string GetFolder() const;
    int LoadIndex();
    int SaveIndex();

private:
    mutable std::mutex m_Lock;
    std::string m_Folder;
    ServerWorker m_Worker;
};

extern WaveFormServer* g_pWaveFormServer;
