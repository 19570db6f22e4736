#pragma once
// The base of the playback kernel: its status and play clock, its range,
// loop, time limit and marks, its device modes and its timeline copy, and
// every operation of the kernel's interface in its fixed order. The windows
// drive the kernel only through these virtual operations.
//
// The whole status block is read and written under statusLock, so a locate
// or a loop switch from the windows is never overwritten by the play clock.

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/PlayStatus.h"
#include "model/DeviceMode.h"
#include "model/LightLock.h"
#include "model/Timeline.h"
#include "platform/win32/Win32.h"

class CComponent;
class CComponentList;
class CompPlayerBind;
class DeviceManager;
class MixDevice;

constexpr int SHUTTLE_STEP_MAX = 10;
constexpr int LIVE_MODE_COUNT = 4;

class PlayKernel {
public:
    PlayKernel();
    virtual ~PlayKernel();
    PlayKernel(const PlayKernel&) = delete;
    PlayKernel& operator=(const PlayKernel&) = delete;

    // --- The interface, in its fixed order ---
    virtual int Reserved1() { return -1; }
    virtual int Reserved2() { return -1; }
    // Copies each non-null mode into the kernel.
    virtual int Init(CDeviceMode* output, CDeviceMode* live1, CDeviceMode* live2, CDeviceMode* live3,
                     CDeviceMode* live4);
    virtual int SetPreviewWindow(HWND wnd);
    virtual int SetMulticamWindow(HWND wnd);
    virtual int SetMonitorWindow(HWND wnd);
    virtual int NotifyOutputFocus() { return 0; }
    virtual int Shutdown() { return 0; }
    virtual int UpdatePlayerTime(int argument);
    virtual int GetPlayTime(double* now, double* next) { return 0; }
    virtual int SetPresentedTime(int argument, uint64_t time100ns);
    virtual int GetOutputBufferFill() { return 0; }
    virtual int SuspendOutput() { return -1; }
    virtual int ResumeOutput() { return -1; }
    virtual int StartOutput() { return -1; }
    virtual MixDevice* GetVideoOutputDevice() { return nullptr; }
    virtual MixDevice* GetAudioOutputDevice() { return nullptr; }
    virtual DeviceManager* GetDeviceManager() { return nullptr; }
    virtual int SetMasterAudioLevels(int left, int right) { return -1; }
    virtual int GetMasterAudioMeters(int* left, int* right) { return -1; }
    virtual int SetRange(double startMs, double endMs);
    virtual int PrepareOutput() { return 0; }
    virtual int PlayTimelineNow(int endMode, float speed);
    virtual int Play(double fromMs, double toMs, int endMode, float speed);
    virtual int PlayTimeline(int endMode, float speed);
    virtual int Locate(double ms, int restart);
    virtual int Pause();
    virtual int Stop();
    virtual int StepForward();
    virtual int StepBackward();
    virtual int PauseForEdit();
    virtual int RestartPreview(int delayMs) { return -1; }
    virtual int ResetOutputQueue() { return 0; }
    virtual int PauseAtDisplayedFrame() { return 0; }
    virtual int IsOutputRunning() { return 0; }
    virtual int OutputDeviceExtra1(int a, int b, int c, int d) { return -1; }
    virtual int OutputDeviceExtra2(int a, int b, int c, int d) { return -1; }
    virtual int OutputDeviceExtra3(int a, int b, int c, int d) { return -1; }
    virtual int OutputDeviceExtra4(int a, int b, int c, int d) { return -1; }
    virtual int OutputDeviceExtra5(int a) { return -1; }
    virtual int SetPreviewWindowRect(int x, int y, int cx, int cy, int flags);
    virtual int SetMonitorWindowRect(int x, int y, int cx, int cy, int flags);
    virtual int SetMulticamWindowRect(int x, int y, int cx, int cy, int flags);
    virtual double GetCurrentFrame();
    virtual double GetCurrentTime();
    virtual double GetDisplayedFrame();
    virtual double GetDisplayedTime();
    virtual int LocateFrame(double frame);
    virtual int SeekTo(double ms);
    virtual int SetTimeLimit(int64_t limitMs, int64_t shownMs);
    virtual int ClearTimeLimit();
    virtual int SetClipPreview(CComponent* clip, int option) { return -1; }
    virtual int EndClipPreview() { return -1; }
    virtual int BeginClipPreview(CComponent* clip, int flag) { return -1; }
    virtual int EndClipPreviewAndRefresh() { return -1; }
    virtual int SetLoop(int enabled);
    virtual int GetLoop();
    virtual int GetOutputSize(int* width, int* height) { return -1; }
    virtual int GetPlayStatus(PlayStatus* out);
    virtual int Reserved3() { return 0; }
    virtual int SetTimeline(CTimeline* timeline);
    virtual int Reserved4() { return 0; }
    virtual int Reserved5() { return 0; }
    virtual int Reserved6() { return 0; }
    virtual int TimelineChanged();
    virtual int MixChanged();
    virtual int UpdateBindingEffects(CComponent* clip, CompPlayerBind* binding) { return 0; }
    virtual int UpdateComponentEffects(CComponent* clip) { return 0; }
    virtual int Reserved7() { return 0; }
    virtual int UpdateComponentListFlags(CComponentList* clips) { return 0; }
    virtual int UpdateComponentFlags(CComponent* clip) { return 0; }
    virtual int ReloadEffectResources(CComponent* clip) { return 0; }
    virtual int UpdateComponent(CComponent* clip) { return 0; }
    virtual int ReleaseComponentPlayer(CComponent* clip) { return 0; }
    virtual int ReleaseComponentPlayer2(CComponent* clip) { return ReleaseComponentPlayer(clip); }
    virtual int ReleaseAllPlayers() { return 0; }
    virtual int RequestUpdate() { return 0; }
    virtual int RequestUpdateAndWait(int ms) { return -1; }
    virtual int Prepare(int ms, int force) { return -1; }
    virtual int BeginScrub();
    virtual int EndScrub();
    virtual int IsScrubbing();
    virtual int GetState();
    virtual int SetAuxFlag(int flag);
    virtual int GrabFrame(int a, int b, int c, int d, int e, int f) { return -1; }
    virtual int Reserved8() { return 0; }
    virtual int Reserved9() { return 0; }
    virtual int SetVideoLayerCount(int count);
    virtual int SetAudioLayerCount(int count);
    virtual int64_t SetTimecodeOffset(int64_t ms);
    virtual int64_t GetTimecodeOffset();

    // --- Used from outside without the virtual table ---
    int LocateNextSegment();
    int LocatePrevSegment();
    int ArmMarkA(int64_t timeMs);
    int ArmMarkB(int64_t timeMs);
    // Disarms both marks and resets their events.
    void DisarmMarks();
    int SetShuttleStep(int step);
    HANDLE GetMarkEvent(int which) const { return markEvent[which & 1]; }
    // Sets the event of every armed mark that the presented time has reached
    // while playing; the output calls it after each video frame.
    void SignalReachedMarks();

    double GetFrameDuration();          // one output frame, ms
    // The play clock as it stands, ms (no time limit applied).
    double GetClockMs();
    // Raised whenever the clock moves other than by one frame of play, or the
    // state changes: frames mixed ahead for the old clock are then stale.
    std::atomic<int> clockGeneration{0};
    void SetCommandEvent();
    void ResetCommandEvent();

    // --- Members ---
    std::atomic<int> shuttleStep{0};    // -10..10; the J/K/L keys write it
    HWND previewWnd = nullptr;
    HWND monitorWnd = nullptr;
    HWND multicamWnd = nullptr;
    CDeviceMode outputMode;
    CDeviceMode liveModes[LIVE_MODE_COUNT];
    std::vector<CompPlayerBind*> bindings;
    CLightLock bindingsLock;
    HANDLE markEvent[2] = {};
    std::atomic<int> pendingCommand{0};  // 0 none, 1 restart play, 2 pause
    CTimeline timelineCopy;             // guarded by its own m_Lock
    std::atomic<int64_t> timelineId{0};
    std::atomic<int64_t> timecodeOffsetMs{0};
    HANDLE commandEvent = nullptr;
    std::atomic<int> scrubbing{0};
    std::atomic<int> auxFlag{1};
    std::atomic<double> timeLimitMs{-1.0};
    std::atomic<double> timeLimitShownMs{0};
    std::atomic<int> videoLayerCount{0};
    std::atomic<int> audioLayerCount{0};
    struct WindowRect { int x = 0, y = 0, cx = 0, cy = 0; };
    WindowRect previewRect, monitorRect, multicamRect;
    std::atomic<int> structureStamp{0};
    std::atomic<int> mixStamp{0};
    std::atomic<int> passStamp{0};
    std::atomic<int> recueRequest{0};
    // The re-cue was asked for by an edit: every source is sought again, also
    // one that already stands at its position (its picture may have changed).
    std::atomic<int> editRecue{0};
    std::atomic<int> clipPreviewMode{0};
    std::atomic<int> clipPreviewOption{0};
    int renderMode = 0;                 // nothing sets it in this program
    std::atomic<int> preparing{0};

protected:
    // Frame number of a time at the global frame rate.
    static int64_t FrameOf(double ms);
    // One frame at the global frame rate, ms.
    static double FrameMs();
    void SetState(int state);
    PlayStatus CopyStatus();
    double TimelineLength();

    PlayStatus status;                  // guarded by statusLock
    CLightLock statusLock;
    int markArmed[2] = {};              // guarded by statusLock
    int64_t markTimeMs[2] = {};         // guarded by statusLock
};
