#pragma once
// The playback kernel of the program: the base operations plus the player,
// the output device that drives the play clock, and the kernel's three
// threads (command, tick, prepare).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CompPlayerBind.h"
#include "kernel/PlayKernel.h"
#include "sources/MixSubGraph.h"

class CSingleOutPlayer;

// Audio buffers in which the mixer clipped samples, counted for the whole run.
extern std::atomic<int64_t> g_AudioSaturationCount;
// The most clips the active-clip selection inserts per pass.
extern std::atomic<int> MAX_ELEM_TOINSERT;

// Init answers this when the player could not be created (the threads run all the same).
constexpr int KERNEL_E_NO_PLAYER = -5;
constexpr int KERNEL_E_COM = -4;
constexpr double TICKED_ANY_FRAME = -2;

class AppPlayKernel : public PlayKernel {
public:
    AppPlayKernel();
    ~AppPlayKernel() override;

    int Init(CDeviceMode* output, CDeviceMode* live1, CDeviceMode* live2, CDeviceMode* live3,
             CDeviceMode* live4) override;
    int NotifyOutputFocus() override;
    int Shutdown() override;
    int UpdatePlayerTime(int argument) override;
    int GetPlayTime(double* now, double* next) override;
    int GetOutputBufferFill() override;
    int SuspendOutput() override;
    int ResumeOutput() override;
    int StartOutput() override;
    MixDevice* GetVideoOutputDevice() override;
    MixDevice* GetAudioOutputDevice() override;
    DeviceManager* GetDeviceManager() override;
    int SetMasterAudioLevels(int left, int right) override;
    int GetMasterAudioMeters(int* left, int* right) override;
    int SetRange(double startMs, double endMs) override;
    int PrepareOutput() override;
    int PlayTimelineNow(int endMode, float speed) override;
    int Play(double fromMs, double toMs, int endMode, float speed) override;
    int PlayTimeline(int endMode, float speed) override;
    int Locate(double ms, int restart) override;
    int Pause() override;
    int Stop() override;
    int StepForward() override;
    int StepBackward() override;
    int RestartPreview(int delayMs) override;
    int ResetOutputQueue() override;
    int PauseAtDisplayedFrame() override;
    int IsOutputRunning() override;
    int OutputDeviceExtra1(int a, int b, int c, int d) override;
    int OutputDeviceExtra2(int a, int b, int c, int d) override;
    int OutputDeviceExtra3(int a, int b, int c, int d) override;
    int OutputDeviceExtra4(int a, int b, int c, int d) override;
    int OutputDeviceExtra5(int a) override;
    int SetPreviewWindowRect(int x, int y, int cx, int cy, int flags) override;
    int SetMonitorWindowRect(int x, int y, int cx, int cy, int flags) override;
    int SetMulticamWindowRect(int x, int y, int cx, int cy, int flags) override;
    int GetOutputSize(int* width, int* height) override;
    int RequestUpdate() override;
    int RequestUpdateAndWait(int ms) override;
    int Prepare(int ms, int force) override;
    int GrabFrame(int a, int b, int c, int d, int e, int f) override;
    int UpdateBindingEffects(CComponent* clip, CompPlayerBind* binding) override;
    int UpdateComponentEffects(CComponent* clip) override;
    int UpdateComponentListFlags(CComponentList* clips) override;
    int UpdateComponentFlags(CComponent* clip) override;
    int ReloadEffectResources(CComponent* clip) override;
    int UpdateComponent(CComponent* clip) override;
    int ReleaseComponentPlayer(CComponent* clip) override;
    int ReleaseAllPlayers() override;
    int SetClipPreview(CComponent* clip, int option) override;
    int EndClipPreview() override;
    int BeginClipPreview(CComponent* clip, int flag) override;
    int EndClipPreviewAndRefresh() override;
    int SetVideoLayerCount(int count) override;
    int SetAudioLayerCount(int count) override;
    int64_t SetTimecodeOffset(int64_t ms) override;

    // The play clock: one frame forward, with the range end, the loop and play-to-mark.
    void AdvanceClock();
    // One shuttle step of the prepare thread.
    void ShuttleStep();
    int GetLostFrameCount();
    // The player lets go of its output devices (the device manager is going).
    void ReleaseOutputDevices();
    // Runs a tick now, outside the output's frames: the output queue asks for
    // one when the clock has moved, before it mixes for the new position.
    void RequestTick();
    // The clock generation the last tick worked for, and the time of the
    // frame it set the sources for while playing (TICKED_ANY_FRAME while the
    // ticks are skipped for a drag).
    std::atomic<int> tickedGeneration{-1};
    std::atomic<double> tickedNextMs{-1};
    // GrabFrame with the picture handed back: ARGB32, rows bottom-up, valid until the next grab.
    int GrabFramePicture(uint8_t** data, int* byteSize, int* stride, int* width, int* height);
    // Deep copies of the clips that matter at t, nearest first, appended to
    // result (each copy carries its track index); -1 for a null result, else
    // the changes seen in the tracks' current and next clips.
    int GetActiveTimObj(double t, CComponentList* result);
    // The bindings of the clips around the play clock; -1 without a player.
    int RebuildBindings();
    // The bound source of a clip, paused, with a copy of its binding; {0, 0} when unbound.
    SourceId FindBinding(CComponent* clip, CompPlayerBind* out);
    // Copies of the current bindings, for tests and the meters' views.
    std::vector<CompPlayerBind> CopyBindings();
    bool HasPlayer() const { return player != nullptr; }
    int GetLoopCount() const { return loopCount; }

    CSingleOutPlayer* player = nullptr;
    CompPlayerBind previewBinding;      // the clip under clip preview; guarded by previewLock_

protected:
    // Bounded waits for each thread to stop, ms.
    DWORD commandStopWait = 5000;
    DWORD tickStopWait = 5000;
    DWORD prepareStopWait = 3000;

private:
    void CreatePlayer();
    void ReleasePlayer();
    void HoldMixers();
    void ReleaseMixers();
    void ResetPlayCounters();
    // Waits, at most ms, for a tick at the prepared clock and the pictures of the sources on air there.
    void WaitForCuedSources(DWORD ms);
    void FreeBindings();
    void SizeLayers(int videoLayers, int audioLayers);
    // A bound piece beside `piece` on its track that the piece continues
    // (or that continues the piece) without a jump in the media.
    CompPlayerBind* FindContinuedPiece(std::vector<std::unique_ptr<CompPlayerBind>>& working,
                                       const CompPlayerBind& piece, CComponentList& active);
    int AttachClip(const char* path, CComponent* clip, CompPlayerBind* binding, double t);
    int AttachEffectClip(const char* path, CComponent* clip, CompPlayerBind* binding, double t);
    int AttachMediaClip(const char* path, CComponent* clip, CompPlayerBind* binding, double t);
    int FinishAttach(SourceId id, CComponent* clip, CompPlayerBind* binding, double t, bool video, bool audio);
    bool UnderStreamLimit();
    static DWORD OpenSourceProc(LPVOID context);
    void ForgetOpenings();
    void FillPreviewBinding(CComponent* clip);

    // Threads.
    static DWORD CommandThreadProc(LPVOID kernel);
    static DWORD TickThreadProc(LPVOID kernel);
    static DWORD PrepareThreadProc(LPVOID kernel);
    void CommandLoop();
    void TickLoop();
    void PrepareLoop();
    void StartCommandThread();
    void StartTickThread();
    void StartPrepareThread();
    void StopCommandThread();
    void StopTickThread();
    void StopPrepareThread();
    void StopFrameLoss();
    // The tick thread's work (starting, stopping and seeking the bound players).
    void TickPlay();
    void TickPaused();
    void ApplyAudioLevels();
    // The prepare thread's update pass.
    void PlayUpdate();
    void ReleaseIdleBindings();
    void ReadAudioPeaks();
    DWORD WaitForUpdate(int ms);

    HANDLE commandThread_ = nullptr, commandStop_ = nullptr, renderEnd_ = nullptr, markReached_ = nullptr;
    HANDLE tickThread_ = nullptr, tickStop_ = nullptr, tick_ = nullptr, frameEventEnd_ = nullptr;
    HANDLE prepareThread_ = nullptr, prepareStop_ = nullptr, updateRequest_ = nullptr, updateDone_ = nullptr;
    std::atomic<bool> tickRunning_{false};
    // Output frames that asked for a tick, and those whose tick has run: a
    // tick the output queue asks for in between is told apart from a frame's.
    std::atomic<int> frameTicksAsked_{0};
    std::atomic<int> frameTicksDone_{0};
    HANDLE shuttingDown_ = nullptr;     // set while Shutdown runs: ends the transport's waits

    std::atomic<int> loopCount{0};
    DWORD lastTickTime = 0;
    std::atomic<int> grabbing{0};
    std::atomic<int64_t> lastSaturationCount{0};
    std::atomic<int> saturationLogCount{0};
    int64_t lastFrame = 0;              // frame reached by the previous advance; guarded by statusLock
    int previewCx = 0, previewCy = 0, monitorCx = 0, monitorCy = 0;
    int lastStructureStamp = 0;         // prepare thread only
    int64_t lastTimelineId_ = 0;        // prepare thread only
    int lastMixStamp_ = 0;
    int lastPassStamp_ = 0;
    std::atomic<int> releaseRequests_{0};
    int lastReleaseRequests_ = 0;
    DWORD tickInterval_ = 0;
    CLightLock previewLock_;
    SourceId previewSourceId_;          // the source made for the previewed clip; under previewLock_
    // A media source being opened on a thread of its own (prepare thread only).
    struct PendingOpen {
        int64_t clipId = 0;
        std::shared_ptr<CComponent> clip;
        std::string path;
        int videoOff = 0, audioOff = 0;
        CSingleOutPlayer* player = nullptr;
        HANDLE done = nullptr;
        SourceId id;
    };
    std::vector<std::shared_ptr<PendingOpen>> opening_;
    std::vector<HANDLE> openThreads_;
    CLightLock positionLock;
    CLightLock displayLock;
    bool comStarted_ = false;
};

extern AppPlayKernel* g_pPlayKernel;
