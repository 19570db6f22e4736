#include "monitor/ThumbnailServer.h"

// The placeholders are loaded from their bitmaps when the service builds
// pictures; until then each of them answers null.
ThumbnailServer::ThumbnailServer() = default;

ThumbnailServer::~ThumbnailServer()
{
    Stop();
}

int ThumbnailServer::Start(int grabWidth, int grabHeight)
{
    if (grabWidth > 0 && grabHeight > 0) {
        m_GrabWidth = grabWidth;
        m_GrabHeight = grabHeight;
    }
    return m_Worker.Start([] {});
}

int ThumbnailServer::Stop()
{
    return m_Worker.Stop(8000);
}

int ThumbnailServer::SetFolder(const char* folder)
{
    if (!folder)
        return -1;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Folder = folder;
    return 0;
}

std::string ThumbnailServer::GetFolder() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Folder;
}

int ThumbnailServer::LoadIndex() { return 0; }

int ThumbnailServer::SaveIndex() { return 0; }
