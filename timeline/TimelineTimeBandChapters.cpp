// Chapter lists from the ruler markers: the chapter markers inside the movie
// range, timed from its in point, as marker text or as one DVD chapter line.

#include "timeline/TimelineTimeBand.h"

#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/FileDialog.h"
#include "platform/win32/File.h"
#include "res/TimelineResource.h"
#include "timeline/TimelineDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Markers this close (ms) outside the movie range still count as inside.
constexpr double kRangeSlackMs = 7;
// Room for any path the file dialog gives back: a longer one would cancel it.
constexpr int kFileNameChars = 32768;
}  // namespace

void CTimelineTimeBand::ExportChaptersText() { ExportChapters(false); }

void CTimelineTimeBand::ExportChaptersDvd() { ExportChapters(true); }

void CTimelineTimeBand::ExportChapters(bool dvdFormat)
{
    if (!g_pProject)
        return;
    g_pProject->GetTimeline(&m_Timeline);
    const double in = m_Timeline.movieStart;
    const double out = m_Timeline.movieStart + m_Timeline.movieLength;
    CMarkerPointList chapters;
    {
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        for (int32_t i = 0; const CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(i); ++i) {
            const double t = static_cast<double>(marker->time);
            if (!marker->chapter || t < in - kRangeSlackMs || t > out + kRangeSlackMs)
                continue;
            auto* copy = new CMarkerPoint(*marker);
            // A chapter just before the in point is the movie's first frame,
            // not a negative time.
            copy->time = std::max<int64_t>(0, marker->time - static_cast<int64_t>(in));
            chapters.Add(copy);
        }
    }

    std::string fileBuffer(kFileNameChars, '\0');
    char* file = fileBuffer.data();
    char projectFile[MAX_PATH] = {};
    g_pProject->GetProjectFileName(projectFile);
    std::string name = projectFile;
    const size_t dot = name.find_last_of('.');
    name = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "MRK";
    std::snprintf(file, kFileNameChars, "%s", name.c_str());
    char miscFolder[MAX_PATH] = {};
    g_pProject->GetMiscFolder(miscFolder);

    char folderBefore[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof folderBefore, folderBefore);
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Chapter Markers File|*.MRK||",
                       this);
    dialog.m_ofn.lpstrTitle = dvdFormat ? "Export Chapters to MRK File(Dvds Format)" : "Export Chapter to MRK File";
    dialog.m_ofn.lpstrInitialDir = miscFolder;
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = kFileNameChars;
    if (dialog.DoModal() == IDOK) {
        const CString path = dialog.GetPathName();
        int written = -1;
        // A new file beside the old one, renamed over it once complete: a
        // failed write leaves the old list as it was.
        const std::string fresh = std::string(path.GetString()) + ".new";
        try {
            FILE* stream = nullptr;
            if (fopen_s(&stream, fresh.c_str(), "wb") == 0 && stream) {
                written = dvdFormat ? chapters.WriteChapterList(stream) : chapters.ExportText(stream);
                if (std::fclose(stream) != 0)
                    written = -1;
            }
        } catch (...) {
            written = -1;
        }
        if (written == 0 && !::MoveFileExA(fresh.c_str(), path.GetString(), MOVEFILE_REPLACE_EXISTING))
            written = -1;
        if (written != 0)
            ::DeleteFileA(fresh.c_str());
        if (written != 0) {
            CString text;
            text.LoadString(IDS_CHAPTERS_NOT_WRITTEN);
            text += "\n";
            text += path;
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        }
    }
    if (folderBefore[0])
        ::SetCurrentDirectoryA(folderBefore);
}

// The timeline dialog runs the exports of the ruler's menu.
void TimelineDialog::OnExportChaptersText()
{
    if (m_pRuler)
        m_pRuler->ExportChaptersText();
}

void TimelineDialog::OnExportChaptersDvd()
{
    if (m_pRuler)
        m_pRuler->ExportChaptersDvd();
}
