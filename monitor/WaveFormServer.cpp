#include "monitor/WaveFormServer.h"

WaveFormServer* g_pWaveFormServer = nullptr;

WaveFormServer::~WaveFormServer()
{
    Stop();
}

int WaveFormServer::Start()
{
    return m_Worker.Start([] {});
}

int WaveFormServer::Stop()
{
    return m_Worker.Stop(8000);
}

int WaveFormServer::SetFolder(const char* folder)
{
    if (!folder)
        return -1;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Folder = folder;
    return 0;
}

std::string WaveFormServer::GetFolder() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Folder;
}

// Nothing is cached yet, so there is no index to read or write.
int WaveFormServer::LoadIndex() { return 0; }

int WaveFormServer::SaveIndex() { return 0; }
