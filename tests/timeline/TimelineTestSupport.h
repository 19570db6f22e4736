#pragma once
// Helpers of the timeline window's tests: projects with the timelines a test
// describes, the program started on them with the null output, and the
// windows of the timeline frame.

#include "model/Project.h"
#include "tests/app/AppTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class CTimelinesView;
class TimelineDialog;
class CTimelineView;

struct ClipSpec {
    int32_t type;
    double startMs;
    double stopMs;
    const char* title;
};

struct TrackSpec {
    int32_t type;
    std::vector<ClipSpec> clips;
};

struct TimelineSpec {
    const char* name;
    const char* title;
    double lengthMs;
    std::vector<TrackSpec> tracks;
    int zoomLevel = 9;
    int zoomPercent = 0;
};

// Writes the project under root; answers the project file's host path.
std::string WriteTimelineProject(const std::string& root, const std::vector<TimelineSpec>& timelines,
                                 int activeTab = 0);

// The null output placed in the program folder, so the program opens it.
void InstallNullOutput();

// Runs frames of the started null output (stepping mode); answers the frames run.
int StepOutput(int frames);

// The program on a project with the given timelines.
struct TimelineSession {
    explicit TimelineSession(const std::vector<TimelineSpec>& timelines, int activeTab = 0);
    std::unique_ptr<ProgramSession> program;
    CTimelinesView* Tabs() const;
    TimelineDialog* Dialog() const;
    CTimelineView* View() const;
};
