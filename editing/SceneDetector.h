#pragma once
// The scene-change detector: a program of its own, started with an argument
// list (media path, output path) and waited for without holding up the
// caller, who may cancel it; it writes the marker text format.

#include <functional>
#include <string>

// "QORRECODE.BIN" in the "SceeneMrk" folder of the program's "ExtPlugBin"
// folder, else the one built beside the executable; empty when neither exists.
// Host paths.
std::string FindSceneChangeDetector();

enum : int {
    DETECTOR_NOT_STARTED = -1,
    DETECTOR_CANCELLED = -2,
    DETECTOR_TIMED_OUT = -3,
};

// Runs `detector` on `mediaPath` writing `outputPath` (host paths) and
// answers its exit code, or one of the DETECTOR_* values. `keepWaiting` is
// called every few tens of milliseconds while it runs (the caller's chance to keep its
// window alive); answering false ends the detector, as does `timeoutMs`.
// Only the detector's own process is ever signalled.
int RunSceneChangeDetector(const std::string& detector, const std::string& mediaPath, const std::string& outputPath,
                           int timeoutMs, const std::function<bool()>& keepWaiting);
