#pragma once
// The kernel's player: it opens the output side of the program (the output
// queue, the preview, multicam and monitor outputs and the live inputs
// through the device manager, and the main output device it chooses from the
// manager's lists, on which it builds the video and the audio mixer), and
// keeps the registry of the sources that play.

#include <cstdint>

#include "kernel/MultiGraphManager.h"
#include "model/DeviceMode.h"
#include "platform/win32/Win32.h"

class AppPlayKernel;
class MixDevice;
class MultiGraphAudioMixer;
class MultiGraphVideoMixer;
class OutputQueue;

class CSingleOutPlayer : public MultiGraphManager {
public:
    CSingleOutPlayer();
    ~CSingleOutPlayer() override;

    int Init(HWND previewWnd, int videoLayers, int audioLayers, HWND monitorWnd, HWND multicamWnd) override;
    int ReleaseAll() override;
    int ReopenPreviewOutputs(int delayMs) override;
    int ReopenLiveInputs(int index) override;

    int SetOutputMode(const CDeviceModeData* mode);
    int SetLiveMode(int index, const CDeviceModeData* mode);
    // Chooses the main output: by name and id, else a device offering the
    // mode (whose record then replaces the output mode), else any main
    // output with video; its audio partner has the same id and unit. Builds
    // the mixers on them.
    int ChooseOutput(CDeviceMode* mode, int videoLayers, int audioLayers, MixDevice** video, MixDevice** audio);
    int ResetQueue();
    int GetQueueFill();
    int GetLostFrameCount() const;
    // The kernel whose clock the output's frames drive; null unlinks it.
    void SetKernel(AppPlayKernel* kernel);
    // The chosen devices while the device manager still lists them, else null:
    // a device of an unloaded plug-in is never touched.
    MixDevice* KnownVideoDevice() const;
    MixDevice* KnownAudioDevice() const;
    // Lets go of the output devices: no frame is mixed or asked for any more.
    // The sources and the mixers' layers stay.
    int ReleaseOutputs();
    // Takes the frame callbacks back from the devices; a frame in flight ends first.
    void DetachOutputs();

    MixDevice* videoDevice = nullptr;
    MixDevice* audioDevice = nullptr;
    CDeviceMode outputMode;
    CDeviceMode liveModes[4];
    OutputQueue* queue = nullptr;
    MultiGraphVideoMixer* videoMixer = nullptr;
    MultiGraphAudioMixer* audioMixer = nullptr;
    HANDLE events[2] = {};

private:
    AppPlayKernel* kernel_ = nullptr;
};
