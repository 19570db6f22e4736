#pragma once
// The kernel's player: it opens the output side of the program (the preview,
// multicam and monitor outputs and the live inputs through the device
// manager, and the main output device it chooses from the manager's lists)
// and takes the output device's frames, on whose video thread the play clock
// advances.

#include <atomic>
#include <cstdint>

#include "kernel/MediaBuffer.h"
#include "model/DeviceMode.h"
#include "platform/win32/Win32.h"

class AppPlayKernel;
class MixDevice;

class CSingleOutPlayer {
public:
    CSingleOutPlayer();
    virtual ~CSingleOutPlayer();
    CSingleOutPlayer(const CSingleOutPlayer&) = delete;
    CSingleOutPlayer& operator=(const CSingleOutPlayer&) = delete;

    virtual int Init(HWND previewWnd, int videoLayers, int audioLayers, HWND monitorWnd, HWND multicamWnd);
    virtual int ReleaseAll();
    virtual int ReopenPreviewOutputs(int delayMs);
    virtual int ReopenLiveInputs(int index);

    int SetOutputMode(const CDeviceModeData* mode);
    int SetLiveMode(int index, const CDeviceModeData* mode);
    // Chooses the main output: by name and id, else a device offering the
    // mode (whose record then replaces the output mode), else any main
    // output with video; its audio partner has the same id and unit.
    int ChooseOutput(CDeviceMode* mode, int videoLayers, int audioLayers, MixDevice** video, MixDevice** audio);
    int ResetQueue();
    int GetQueueFill();
    int GetLostFrameCount() const { return lostFrames_; }
    int GetVideoFrameCount() const { return videoFrames_; }
    // The kernel whose clock the output's frames drive; null unlinks it.
    void SetKernel(AppPlayKernel* kernel) { kernel_ = kernel; }
    // The chosen devices while the device manager still lists them, else null:
    // a device of an unloaded plug-in is never touched.
    MixDevice* KnownVideoDevice() const;
    MixDevice* KnownAudioDevice() const;
    // Takes the frame callbacks back from the devices; a frame in flight ends first.
    void DetachOutputs();

    MixDevice* videoDevice = nullptr;
    MixDevice* audioDevice = nullptr;
    CDeviceMode outputMode;
    CDeviceMode liveModes[4];

private:
    static int VideoOutputCallback(MediaBuffer* sample, int argument, void* context);
    static int AudioOutputCallback(MediaBuffer* sample, int argument, void* context);
    void OnVideoFrame(MediaBuffer* sample);
    int AttachOutput(MixDevice* device, bool video);

    std::atomic<AppPlayKernel*> kernel_{nullptr};
    std::atomic<int> lostFrames_{0};
    std::atomic<int> videoFrames_{0};
    std::atomic<int> audioFrames_{0};
    // Plain values of the video thread.
    DWORD lastFrameTime_ = 0;
    DWORD previousInterval_ = 0;
};
