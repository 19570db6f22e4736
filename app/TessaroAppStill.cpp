// The still export: the output frame on show written as an image file.

#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "platform/ui/FileDialog.h"
#include "platform/win32/File.h"
#include "res/resource.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

std::string Capitals(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Folders are found whatever their case (the system layer looks names up
// without regard to case), so the path may go in capitals.
std::string StillExportPath(const std::string& chosen)
{
    const std::string path = Capitals(chosen);
    const size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the file's own name counts: a dot in a folder's name is no
    // extension, or the file would be written beside that folder.
    if (name.size() < 2 || name.find('.', 1) == std::string::npos)
        return path + ".Bmp";
    return path;
}

int StillExportFormat(const std::string& path)
{
    const std::string upper = Capitals(path);
    if (upper.find(".JPG") != std::string::npos)
        return 1;
    if (upper.find(".GIF") != std::string::npos)
        return 2;
    if (upper.find(".TIF") != std::string::npos)
        return 3;
    return 0;
}

namespace {

std::string ProposedStillName(const char* extension)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "IMG_%04d%02d%02d_%02d%02d%02d%s", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, extension);
    return name;
}

}  // namespace

int CTessaroApp::ExportStillFrame(const char* extension)
{
    if (!g_pThumbnailServer || !extension)
        return -1;
    if (!m_pKernel)
        return 0;
    BeginWaitCursor();
    m_pKernel->Pause();
    uint8_t* data = nullptr;
    int bytes = 0, stride = 0, width = 0, height = 0;
    if (m_pKernel->GrabFramePicture(&data, &bytes, &stride, &width, &height) != 0 || !data || bytes <= 0) {
        EndWaitCursor();
        return 0;
    }
    // The kernel's buffer lasts only until its next grab.
    const std::vector<uint8_t> picture(data, data + bytes);

    char folderBefore[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof folderBefore, folderBefore);
    char graphics[MAX_PATH] = {};
    m_pProject->GetGraphicsFolder(graphics);
    char file[250] = {};
    std::snprintf(file, sizeof file, "%s", ProposedStillName(extension).c_str());

    CFileDialog dialog(FALSE, nullptr, nullptr, 0, "*.Jpg;*.Bmp;*.Gif;*.Tif;", nullptr);
    dialog.m_ofn.lpstrTitle = "Export to Image File";
    dialog.m_ofn.lpstrInitialDir = graphics;
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = sizeof file;
    if (dialog.DoModal() == IDOK) {
        const std::string path = StillExportPath(dialog.GetPathName().GetString());
        int written = -1;
        try {
            written = g_pThumbnailServer->ExportStillImage(path.c_str(), picture.data(), stride, width, height,
                                                           StillExportFormat(path));
        } catch (...) {
        }
        if (written != 0) {
            CString text;
            text.LoadString(IDS_STILL_NOT_WRITTEN);
            text += "\n";
            text += path.c_str();
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        }
    }
    if (folderBefore[0])
        ::SetCurrentDirectoryA(folderBefore);
    EndWaitCursor();
    return 0;
}
