/*
 * Writes a small project file from a test's specifications, starts the program on it and gives
 * access to the timeline window. The session constructor does this in a fixed order: output
 * plug-in, project file, program, then a run of the user interface. The accessors follow one chain
 * from the frame to the tabs, the active dialog and its view, and a missing link gives null
 * instead of a crash. StepOutput drives the plug-in that the running program has loaded, so it
 * needs a started session.
 */
#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "model/RecordText.h"
#include "platform/win32/Path.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace fs = std::filesystem;

std::string WriteTimelineProject(const std::string& root, const std::vector<TimelineSpec>& timelines, int activeTab)
{
    CProject project;
    SetRecordText(project.m_Header.projectName, sizeof project.m_Header.projectName, "Cut");
    // The stored root path ends in a backslash, which the conversion from the host path is not
    // relied on to supply.
    SetRecordText(project.m_Header.rootPath, sizeof project.m_Header.rootPath, (HostToStoredPath(root) + "\\").c_str());
    SetRecordText(project.m_DeviceModes[0].modeName, sizeof project.m_DeviceModes[0].modeName, "HD 1920x1080 25p");
    SetRecordText(project.m_DeviceModes[0].deviceName, sizeof project.m_DeviceModes[0].deviceName, "Null Output");
    project.m_DeviceModes[0].frameDuration = 400000.0;
    project.m_Header.activeTab = activeTab;
    for (const TimelineSpec& spec : timelines) {
        auto* timeline = new CTimeline;
        SetRecordText(timeline->name, sizeof timeline->name, spec.name);
        SetRecordText(timeline->description, sizeof timeline->description, spec.title ? spec.title : "");
        timeline->length = spec.lengthMs;
        timeline->zoomLevel = spec.zoomLevel;
        timeline->zoomFine = spec.zoomPercent;
        for (const TrackSpec& trackSpec : spec.tracks) {
            auto* track = new CTrack;
            track->type = trackSpec.type;
            for (const ClipSpec& clipSpec : trackSpec.clips) {
                auto* clip = new CComponent;
                clip->type = clipSpec.type;
                clip->start = clipSpec.startMs;
                clip->stop = clipSpec.stopMs;
                // At speed 1 the duration equals the span on the timeline: a clip from 8000 to
                // 12000 gets 4000.
                clip->duration = clipSpec.stopMs - clipSpec.startMs;
                clip->speed = 1.0f;
                if (clipSpec.title)
                    SetRecordText(clip->title, sizeof clip->title, clipSpec.title);
                track->m_Components.Add(clip);
            }
            timeline->m_Tracks.Add(track);
        }
        // The timeline is added once its tracks and clips are in place, so the project gets it
        // complete.
        project.AddTimeline(timeline);
    }
    char path[MAX_PATH] = {};
    // The root reaches this path only through the header, which must therefore be filled before
    // the call.
    EXPECT_EQ(project.GetProjectFilePath(path), 0);
    EXPECT_EQ(project.SaveProject(path, 0), 0);
    return MapToHostPath(path);
}

void InstallNullOutput()
{
    const fs::path folder = fs::path(GetProgramFolderHostPath()) / "MixDevices";
    fs::create_directories(folder);
    const fs::path link = folder / "Device_Null.so";
    // Later sessions find the link in place and keep it; creating it again would throw.
    if (!fs::exists(link))
        fs::create_symlink(NULL_PLUGIN, link);
}

// Returns what the plug-in's step function reports, or -1 if the plug-in is not loaded or lacks
// that function.
int StepOutput(int frames)
{
    const std::string link = (fs::path(GetProgramFolderHostPath()) / "MixDevices" / "Device_Null.so").string();
    // RTLD_NOLOAD finds the plug-in only if it is already loaded, so the call reaches the
    // program's own instance and not a new one. A successful call still adds a reference, which
    // dlclose gives back.
    void* module = dlopen(link.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return -1;
    auto step = reinterpret_cast<int (*)(int, int)>(dlsym(module, "NullDevice_Step"));
    const int done = step ? step(frames, 5000) : -1;
    dlclose(module);
    return done;
}

TimelineSession::TimelineSession(const std::vector<TimelineSpec>& timelines, int activeTab)
{
    InstallNullOutput();
    const std::string root = WorkFolder("project");
    const std::string file = WriteTimelineProject(root, timelines, activeTab);
    program = std::make_unique<ProgramSession>(file);
    program->ui.Pump(500);
}

CTimelinesView* TimelineSession::Tabs() const
{
    return g_pTimelineFrame ? g_pTimelineFrame->GetTimelinesView() : nullptr;
}

TimelineDialog* TimelineSession::Dialog() const
{
    CTimelinesView* tabs = Tabs();
    return tabs ? tabs->GetActiveDialog() : nullptr;
}

CTimelineView* TimelineSession::View() const
{
    TimelineDialog* dialog = Dialog();
    return dialog ? dialog->GetView() : nullptr;
}
