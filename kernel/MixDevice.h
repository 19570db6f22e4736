#pragma once
// An output device or live input made by a device plug-in ("MixDevices/Device_*.so").
// The host reads the device's description fields and writes its modes and
// parameters; the plug-in overrides the virtual operations it supports. The
// defaults of the virtual operations answer "not supported" (-1, or null), so
// a plug-in only writes what its devices do.

#include <cstdint>
#include <vector>

#include "kernel/MediaBuffer.h"
#include "model/DeviceMode.h"
#include "model/DeviceModeList.h"
#include "platform/win32/Win32.h"

class CAppConfig;
class DeckControl;
class CTraceLog;
class DeviceManager;
class LiveCallbackParams;
struct AM_MEDIA_TYPE;

class MixDevice;
using MixDeviceList = std::vector<MixDevice*>;

// Called once per frame on the device's own thread: the device's output buffer
// (audio zeroed), an integer argument, and the context given at registration.
using MixOutputCallback = int (*)(MediaBuffer* sample, int argument, void* context);

enum MixDeviceDirection { MIXDEV_DIR_IN = 1, MIXDEV_DIR_OUT = 2 };
enum MixDeviceMedia { MIXDEV_MEDIA_AUDIO = 1, MIXDEV_MEDIA_VIDEO = 2, MIXDEV_MEDIA_BOTH = 3 };
enum MixDeviceRole {
    MIXDEV_ROLE_MAIN = 0,
    MIXDEV_ROLE_PREVIEW = 1,       // any other non-zero role is a preview as well
    MIXDEV_ROLE_IGNORED = 3,
    MIXDEV_ROLE_MULTICAM = 4,
    MIXDEV_ROLE_ALT_PREVIEW = 5,
};
enum MixDeviceOpenState { MIXDEV_CLOSED = 0, MIXDEV_OPEN = 2 };
enum MixDeliverCode { MIXDEV_DELIVER_PREVIEW = 10, MIXDEV_DELIVER_MONITOR = 20, MIXDEV_DELIVER_MULTICAM = 30 };

constexpr int MIXDEV_NAME_SIZE = 256;

class MixDevice {
public:
    MixDevice() = default;
    virtual ~MixDevice() = default;
    MixDevice(const MixDevice&) = delete;
    MixDevice& operator=(const MixDevice&) = delete;

    // Written by the host.
    void*   sharedBlock = nullptr;     // a zeroed block (video outputs)
    int32_t audioParam = 0;            // mode int at 658 (audio devices)
    int32_t videoParam = 0;            // mode int at 654 (video devices)
    int32_t audioSwitch = 0;           // mode byte at 663 as 0 or 1 (audio devices)
    int32_t previewParam = 0;          // mode byte at 662 (preview video)
    CDeviceModeData deviceMode;        // the output mode
    CDeviceModeData liveMode;          // the live-input mode
    int32_t disableAudioPreview = 0;   // the setting "iDisableAudioPreview"
    CAppConfig* settings = nullptr;
    CTraceLog*  traceLog = nullptr;

    // Written by the plug-in, read by the host.
    int32_t trFlag = 0;
    int32_t unit = 0;
    char    name[MIXDEV_NAME_SIZE] = {};
    int32_t id = 0;
    int32_t openState = MIXDEV_CLOSED;
    int32_t direction = 0;             // MixDeviceDirection bits
    int32_t media = 0;                 // MixDeviceMedia
    int32_t role = MIXDEV_ROLE_MAIN;
    int32_t movieOutput = 0;
    int32_t deckCount = 0;             // tape decks behind the output
    DeckControl** deckControls = nullptr;
    CDeviceModeList modeLists[2];      // the modes the device offers

    // Operations of the program on the fields above (not for plug-ins to override).
    void GetName(char* buffer) const;
    void GetId(int32_t* out) const;
    CDeviceMode* FindMode(const CDeviceMode* mode, int which);
    int GetModes(CDeviceModeList* list, int which);
    int SetModes(CDeviceModeList* list, int which);
    int SetDeviceMode(const CDeviceModeData* mode);

    // The device's operations, in their fixed order.
    virtual int SetMulticamLayerCount(int count) { return -1; }
    virtual int SetVideoCallback(LiveCallbackParams* params) { return -1; }
    virtual int ClearVideoCallback(LiveCallbackParams* params) { return -1; }
    virtual int SetAudioCallback(LiveCallbackParams* params) { return -1; }
    virtual int ClearAudioCallback(LiveCallbackParams* params) { return -1; }
    virtual int StopCapture() { return 0; }
    virtual int GetAudioInCount() { return 0; }
    virtual int GetVideoInCount() { return 0; }
    virtual int GetAudioOutCount() { return 0; }
    virtual int GetVideoOutCount() { return 0; }
    virtual void* GetControl() { return nullptr; }  // tape-deck control
    virtual int ShowSettings(HWND parent, int flags) { return -1; }
    virtual int SetVideoOutputCallback(MixOutputCallback callback, void* context) { return -1; }
    virtual int SetAudioOutputCallback(MixOutputCallback callback, void* context) { return -1; }
    virtual int GetVideoMediaType(AM_MEDIA_TYPE* type) { return -1; }
    virtual int GetAudioMediaType(AM_MEDIA_TYPE* type) { return -1; }
    virtual void OnHostFocus() {}
    virtual int Open(DeviceManager* owner, HWND window) { return -1; }  // 0 = opened
    virtual int Close() { return 0; }
    virtual int Suspend(int flags) { return 0; }
    virtual int Resume() { return 0; }
    virtual int Start() { return 0; }
    virtual int Stop() { return 0; }
    // Extras the host only forwards.
    virtual int DeviceExtra1(int a, int b, int c, int d) { return -1; }
    virtual int DeviceExtra2(int a, int b, int c, int d) { return -1; }
    virtual int DeviceExtra3(int a, int b, int c, int d) { return -1; }
    virtual int DeviceExtra4(int a, int b, int c, int d) { return -1; }
    virtual int DeviceExtra5(int a, int b, int c, int d) { return -1; }
    virtual int DeviceExtra6(int a, int b, int c, int d) { return -1; }
    virtual int DeviceExtra7(int a, int b, int c, int d) { return -1; }
    virtual int SetWindowSize(int cx, int cy, int bits) { return -1; }
    virtual int BeginMulticam() { return -1; }
    virtual int EndMulticam(int code) { return -1; }
    virtual int Deliver(MediaBuffer* buffer, int argument, int code) { return -1; }
};

// Empties the target (deleting its modes), then appends a copy of every mode of the source.
void CopyDeviceModeList(CDeviceModeList* target, CDeviceModeList* source);
