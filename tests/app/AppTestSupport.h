#pragma once
// Helpers of the application tests: projects written with the model, a
// started program in this process, and its run to the exit code.

#include "app/TessaroApp.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <string>
#include <vector>

// The test's own scratch folder (host path), emptied for each name.
std::string WorkFolder(const std::string& name);

// A project "name" under root with one timeline of the given video tracks
// (and as many audio tracks); answers the project file's host path.
std::string WriteTestProject(const std::string& root, const std::string& name, int videoTracks);

// The files below a folder with their sizes and contents' hashes.
std::vector<std::string> FolderSnapshot(const std::string& folder);

// The program, started in this process on the given command line.
struct ProgramSession {
    UiTestApp ui;
    CTessaroApp app;
    BOOL started = FALSE;

    explicit ProgramSession(const std::string& commandLine = "", const std::string& recentProject = "");
    ~ProgramSession();
    // Runs the message loop to its end (20 s at most) and answers the exit code.
    int RunToExit();
    CWnd* Frame() const { return app.m_pMainWnd; }
    bool ended = false;
};

// The message boxes shown since the hooks were reset, as texts.
std::vector<std::string> MessageTexts();
