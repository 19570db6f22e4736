#pragma once
// Loads the device plug-ins from "MixDevices" beside the executable, keeps the
// devices they offer in lists (inputs and main outputs, special outputs by
// role, the "TR" devices), and opens and closes the preview, multicam and
// monitor outputs and the live inputs 1 to 4.

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/MixDevice.h"
#include "model/DeviceMode.h"
#include "model/DeviceModeList.h"
#include "model/LightLock.h"

class LibraryLoader;
class MultiGraphMixer;

constexpr int LIVE_INPUT_COUNT = 4;
// Preview-window reopen codes of ReopenPreviewOutputs.
constexpr int REOPEN_WITHOUT_CLOSE = 9998;
constexpr int REOPEN_CLOSE_ONLY = 9999;

class DeviceManager {
public:
    DeviceManager();
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    int Initialize();
    int LoadPlugins();
    int ReleasePlugins();
    int ReleaseAll();
    int Rescan();

    int GetOutputDevices(MixDeviceList* list);
    int GetInputDevices(MixDeviceList* list);
    int GetExtraOutputDevices(MixDeviceList* list);
    MixDevice* FindDevice(MixDevice* device);
    int CloseDevice(MixDevice* device);

    int OpenSpecialOutputs(HWND previewWnd, HWND multicamWnd, HWND monitorWnd, const CDeviceModeData* mode);
    int OpenPreviewOutputs(HWND wnd, const CDeviceModeData* mode);
    int OpenMulticamOutputs(HWND wnd, const CDeviceModeData* mode);
    int OpenMonitorOutput(HWND wnd, const CDeviceModeData* mode);
    int ClosePreviewOutputs();
    int CloseMulticamOutputs();
    int CloseAltPreviewOutputs();
    int CloseMonitorOutput();
    int ReopenPreviewOutputs(int delayMs);

    int OpenLiveInput(int index, const CDeviceModeData* mode);
    int CloseLiveInput(int index);
    int StopLiveDevices();
    int IsLiveInputOpen(int index);
    int SetLiveVideoCallback(LiveCallbackParams* params);
    int ClearLiveVideoCallback(LiveCallbackParams* params);
    int SetLiveAudioCallback(LiveCallbackParams* params);
    int ClearLiveAudioCallback(LiveCallbackParams* params);

    // The folder the plug-ins are loaded from.
    static std::string PluginFolder();

    // Special outputs, null when absent.
    MixDevice* monitorOutput = nullptr;
    MixDevice* previewVideo = nullptr;
    MixDevice* previewAudio = nullptr;
    MixDevice* altPreviewVideo = nullptr;
    MixDevice* altPreviewAudio = nullptr;
    MixDevice* multicamVideo = nullptr;
    MixDevice* multicamAudio = nullptr;
    // The player's audio mixer, recorded when the player builds it.
    MultiGraphMixer* audioMixerLink = nullptr;

    size_t LoadedPluginCount();

private:
    int LiveIndexOf(const LiveCallbackParams* params) const;
    int CallLive(LiveCallbackParams* params, int offset, int (MixDevice::*call)(LiveCallbackParams*));
    void SortDevice(MixDevice* device);
    void CloseDevicePair(MixDevice* video, MixDevice* audio);
    void CloseEveryOpenDevice();
    void TraceDevice(MixDevice* device);

    CLightLock pluginLock_;       // plug-in list and special outputs
    CLightLock deviceListLock_;   // device lists
    HWND previewWnd_ = nullptr;
    CDeviceMode specialMode_;
    MixDeviceList extraList_;     // filled by nothing
    MixDeviceList mainList_;      // inputs, and outputs without a role
    MixDeviceList trList_;
    CLightLock liveLock_;
    MixDevice* live_[2 * LIVE_INPUT_COUNT] = {};  // video 0-3, their audio partners 4-7
    std::vector<LibraryLoader*> plugins_;
    MixDeviceList scratch_;       // devices of the plug-in being enumerated
    uint8_t sharedBlock_[1024] = {};
};

extern DeviceManager* g_pDeviceManager;
// Set by the playback kernel: has its player let go of the output devices
// before the manager releases the plug-ins.
extern void (*g_ReleaseKernelOutputs)();
