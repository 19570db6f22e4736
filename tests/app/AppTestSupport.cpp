/*
 * Builds what the application tests run on: an empty folder, a small saved project, and the whole
 * program started inside the test process. A test usually makes its folder, writes a project there
 * and passes the returned host path to a ProgramSession, whose constructor starts the program and
 * whose destructor ends it. Message boxes are recorded in UiTestHooks, which is shared by the
 * process, so the destructor resets it for the next test.
 */
#include "tests/app/AppTestSupport.h"

#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/win32/Path.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

std::string WorkFolder(const std::string& name)
{
    const char* work = std::getenv("TESSARO_TEST_WORK");
    const fs::path folder = fs::path(work ? work : "/tmp") / name;
    // Removes what an earlier run left under this name, so two tests that use the same name would
    // delete each other's files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

std::string WriteTestProject(const std::string& root, const std::string& name, int videoTracks)
{
    CProject project;
    SetRecordText(project.m_Header.projectName, sizeof project.m_Header.projectName, name.c_str());
    // The project stores its root in its own path form with a closing backslash;
    // GetProjectFilePath below builds the file's path from the header.
    SetRecordText(project.m_Header.rootPath, sizeof project.m_Header.rootPath,
                  (HostToStoredPath(root) + "\\").c_str());
    SetRecordText(project.m_DeviceModes[0].modeName, sizeof project.m_DeviceModes[0].modeName, "HD 1920x1080 25p");
    SetRecordText(project.m_DeviceModes[0].deviceName, sizeof project.m_DeviceModes[0].deviceName, "Null Output");
    project.m_DeviceModes[0].frameDuration = 400000.0;
    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, "Timeline1");
    timeline->length = 10000;
    // Each round adds a video track with one clip over the full length and an empty audio track,
    // so 3 gives six tracks in alternating order.
    for (int i = 0; i < videoTracks; ++i) {
        auto* video = new CTrack;
        video->type = TRACK_VIDEO;
        auto* clip = new CComponent;
        clip->type = COMPONENT_VIDEO;
        clip->start = 0;
        clip->stop = 10000;
        clip->duration = 10000;
        clip->speed = 1.0f;
        video->m_Components.Add(clip);
        timeline->m_Tracks.Add(video);
        auto* audio = new CTrack;
        audio->type = TRACK_AUDIO;
        timeline->m_Tracks.Add(audio);
    }
    project.AddTimeline(timeline);
    char path[MAX_PATH] = {};
    EXPECT_EQ(project.GetProjectFilePath(path), 0);
    EXPECT_EQ(project.SaveProject(path, 0), 0);
    return MapToHostPath(path);
}

std::vector<std::string> FolderSnapshot(const std::string& folder)
{
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    // An entry is the path and a hash of the bytes. Folders are skipped, so a new empty folder
    // does not show up in a comparison.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.push_back(entry.path().string() + " " + std::to_string(std::hash<std::string>{}(bytes)));
    }
    // Directory iteration has no fixed order; sorting makes two snapshots comparable.
    std::sort(files.begin(), files.end());
    return files;
}

ProgramSession::ProgramSession(const std::string& commandLine, const std::string& recentProject)
{
    RegisterProgramResources();
    // m_lpCmdLine keeps only a pointer, so the text must outlive this constructor.
    static std::string line;
    line = commandLine;
    app.m_lpCmdLine = line.c_str();
    // The recent-file list of the profile, as a previous run left it.
    app.SetRegistryKey("Tessaro");
    app.WriteProfileString("Recent File List", "File1", recentProject.c_str());
    started = app.InitInstance();
    ui.Pump();
}

ProgramSession::~ProgramSession()
{
    // After RunToExit the program has already been through its exit, so ExitInstance must not run
    // twice.
    if (!ended)
        app.ExitInstance();
    UiTestHooks::Reset();
}

int ProgramSession::RunToExit()
{
    std::atomic<bool> done{false};
    HWND frame = app.m_pMainWnd ? app.m_pMainWnd->m_hWnd : nullptr;
    // A loop that never ends would hang the suite: after 20 s it is told to quit with -99.
    std::thread watchdog([&] {
        // 2000 waits of 10 ms make the 20 s; done is checked each time, so a normal end is noticed
        // quickly.
        for (int i = 0; i < 2000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // PostQuitMessage works on the calling thread's queue, so the call is handed to the
        // window's thread.
        if (!done && frame)
            ::PostToWindowThread(frame, [] {
                ::PostQuitMessage(-99);
                return LRESULT(0);
            });
    });
    const int code = app.Run();
    // Has to be set before the join, which would otherwise wait out the full 20 s.
    done = true;
    watchdog.join();
    ended = true;
    return code;
}

std::vector<std::string> MessageTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : UiTestHooks::MessageBoxesShown())
        texts.push_back(box.text);
    return texts;
}
