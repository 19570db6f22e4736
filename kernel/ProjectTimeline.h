#pragma once
// The kernel's one way into the project: refreshing its timeline copy.

class CTimeline;

// True when a project is open; then the project's timeline with the copy's id
// has been copied into it. The caller holds the copy's lock.
bool RefreshTimelineFromProject(CTimeline* copy);
