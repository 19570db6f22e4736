/*
 * Commands from the windows are turned into text lines in calls_, which a test searches with
 * Called or CalledStartingWith, while the two status reads leave no line. What the windows see
 * comes from shown_, set by Show or by the play and pause commands themselves. One mutex guards
 * both, so windows may poll from another thread while the test looks on; the meter levels lie
 * outside it.
 */
#pragma once
// Helpers of the monitor tests: a kernel that records what the windows ask
// of it and answers a status the test sets, and a project of audio and video
// tracks held in memory.

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"

#include <mutex>
#include <string>
#include <vector>

class KernelSpy : public AppPlayKernel {
public:
    // The spy installs itself as the global kernel, so it has to be built before the windows that
    // use that pointer.
    KernelSpy() { g_pPlayKernel = this; }
    ~KernelSpy() override
    {
        // The pointer is cleared only if it still names this spy, so one installed later stays in
        // place.
        if (g_pPlayKernel == this)
            g_pPlayKernel = nullptr;
    }

    int SetPreviewWindow(HWND wnd) override { Record("SetPreviewWindow"); return PlayKernel::SetPreviewWindow(wnd); }
    int SetMulticamWindow(HWND wnd) override { Record("SetMulticamWindow"); return PlayKernel::SetMulticamWindow(wnd); }
    int SetPreviewWindowRect(int x, int y, int cx, int cy, int flags) override
    {
        // Only the size is kept: a 320 by 240 area gives "SetPreviewWindowRect 320x240" wherever
        // it lies.
        Record("SetPreviewWindowRect " + Size(cx, cy));
        return 0;
    }
    int SetMulticamWindowRect(int x, int y, int cx, int cy, int flags) override
    {
        Record("SetMulticamWindowRect " + Size(cx, cy));
        return 0;
    }
    int PlayTimeline(int endMode, float speed) override
    {
        Record("PlayTimeline " + std::to_string(endMode));
        // ShowState takes the mutex itself, and std::mutex is not recursive, so it must not be
        // called with the lock held.
        ShowState(KERNEL_PLAYING);
        return 0;
    }
    int Pause() override { Record("Pause"); ShowState(KERNEL_PAUSED); return 0; }
    int StepForward() override { Record("StepForward"); return 0; }
    int StepBackward() override { Record("StepBackward"); return 0; }
    int SetRange(double startMs, double endMs) override
    {
        // The start is left out and the end cut to whole milliseconds, so 0 to 8000.0 reads
        // "SetRange 8000".
        Record("SetRange " + std::to_string(int(endMs)));
        return 0;
    }
    int SetLoop(int enabled) override
    {
        Record("SetLoop " + std::to_string(enabled));
        return PlayKernel::SetLoop(enabled);
    }
    int SetMasterAudioLevels(int left, int right) override
    {
        Record("SetMasterAudioLevels " + std::to_string(left) + " " + std::to_string(right));
        return 0;
    }
    int GetMasterAudioMeters(int* left, int* right) override
    {
        *left = meterLeft;
        *right = meterRight;
        return 0;
    }
    int TimelineChanged() override { Record("TimelineChanged"); return 0; }
    int MixChanged() override { Record("MixChanged"); return 0; }
    // The status the windows read: the test sets state and shown time.
    int GetPlayStatus(PlayStatus* out) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        out->CopyFrom(shown_);
        // The loop flag comes from PlayKernel and replaces the one copied from shown_, so a loop
        // switched on through the base class shows up without a call to Show.
        out->loopEnabled = PlayKernel::GetLoop();
        return 0;
    }
    void Show(int state, double presentedMs)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        shown_.state = state;
        shown_.presentedMs = presentedMs;
    }
    void ShowState(int state)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        shown_.state = state;
    }
    std::vector<std::string> Calls()
    {
        // The list is copied under the lock, so callers can walk it while other calls are being
        // recorded.
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    bool Called(const std::string& call)
    {
        for (const auto& c : Calls())
            if (c == call)
                return true;
        return false;
    }
    bool CalledStartingWith(const std::string& prefix)
    {
        for (const auto& c : Calls())
            if (c.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.clear();
    }
    int meterLeft = 0, meterRight = 0;

private:
    static std::string Size(int cx, int cy) { return std::to_string(cx) + "x" + std::to_string(cy); }
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back(call);
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    PlayStatus shown_;
};

// Adds a timeline of the given track types (TRACK_AUDIO, TRACK_VIDEO) to the
// project, each audio track at the given level; answers it.
CTimeline* AddTimelineOfTracks(CProject& project, const std::vector<int>& types, float level = 20);
