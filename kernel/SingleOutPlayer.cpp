#include "kernel/SingleOutPlayer.h"

#include <cstring>

#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "kernel/KernelTrace.h"
#include "kernel/MixDevice.h"
#include "model/Timecode.h"

namespace {

void CopyMode(CDeviceModeData& target, const CDeviceModeData& source)
{
    std::memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), sizeof(CDeviceModeData));
}

bool IsMainOutput(const MixDevice* device)
{
    return device->direction == MIXDEV_DIR_OUT && device->role == MIXDEV_ROLE_MAIN;
}

bool CarriesVideo(const MixDevice* device)
{
    return device->media == MIXDEV_MEDIA_VIDEO || device->media == MIXDEV_MEDIA_BOTH;
}

bool CarriesAudio(const MixDevice* device)
{
    return device->media == MIXDEV_MEDIA_AUDIO || device->media == MIXDEV_MEDIA_BOTH;
}

}  // namespace

CSingleOutPlayer::CSingleOutPlayer() = default;

CSingleOutPlayer::~CSingleOutPlayer()
{
    ReleaseAll();
}

int CSingleOutPlayer::SetOutputMode(const CDeviceModeData* mode)
{
    if (!mode) return -1;
    CopyMode(outputMode, *mode);
    return 0;
}

int CSingleOutPlayer::SetLiveMode(int index, const CDeviceModeData* mode)
{
    if (!mode) return -1;
    if (index >= 0 && index < 4) CopyMode(liveModes[index], *mode);
    return 0;
}

int CSingleOutPlayer::Init(HWND previewWnd, int videoLayers, int audioLayers, HWND monitorWnd, HWND multicamWnd)
{
    if (!g_pDeviceManager) {
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
    }
    g_pDeviceManager->OpenSpecialOutputs(previewWnd, multicamWnd, monitorWnd, &outputMode);

    MixDevice* video = nullptr;
    MixDevice* audio = nullptr;
    const int chosen = ChooseOutput(&outputMode, videoLayers, audioLayers, &video, &audio);
    if (chosen == 0) {
        videoDevice = video;
        audioDevice = audio;
    }
    int result = chosen;
    for (int i = 0; i < 4; ++i)
        if (liveModes[i].liveEnabled) result = g_pDeviceManager->OpenLiveInput(i, &liveModes[i]);
    // An output that could not be opened is a failure whatever the live inputs did.
    return chosen < 0 ? chosen : result;
}

int CSingleOutPlayer::ChooseOutput(CDeviceMode* mode, int videoLayers, int audioLayers, MixDevice** video,
                                   MixDevice** audio)
{
    MixDeviceList outputs;
    g_pDeviceManager->GetOutputDevices(&outputs);
    g_pDeviceManager->GetExtraOutputDevices(&outputs);

    MixDevice* chosen = nullptr;
    for (MixDevice* device : outputs) {
        if (chosen || !IsMainOutput(device) || !CarriesVideo(device)) continue;
        char name[MIXDEV_NAME_SIZE];
        int32_t id = 0;
        device->GetName(name);
        device->GetId(&id);
        if (strnlen(mode->deviceName, sizeof(mode->deviceName)) < sizeof(mode->deviceName) &&
            std::strcmp(name, mode->deviceName) == 0 && id == mode->deviceId)
            chosen = device;
    }
    for (MixDevice* device : outputs) {
        if (chosen || !IsMainOutput(device) || !CarriesVideo(device)) continue;
        if (CDeviceMode* offered = device->FindMode(mode, 0)) {
            CopyMode(*mode, *offered);
            chosen = device;
        }
    }
    for (MixDevice* device : outputs)
        if (!chosen && IsMainOutput(device) && CarriesVideo(device)) chosen = device;
    if (!chosen) return 0;

    chosen->SetDeviceMode(mode);
    int result = AttachOutput(chosen, true);
    *video = chosen;

    MixDevice* partner = nullptr;
    for (MixDevice* device : outputs)
        if (!partner && IsMainOutput(device) && CarriesAudio(device) && device->id == chosen->id &&
            device->unit == chosen->unit)
            partner = device;
    if (partner) {
        if (partner != chosen) partner->SetDeviceMode(mode);
        result = AttachOutput(partner, false);
        *audio = partner;
    }
    return result;
}

// Registers the frame callback and opens and starts the device (once, when
// it is its own audio partner).
int CSingleOutPlayer::AttachOutput(MixDevice* device, bool video)
{
    if (video)
        device->SetVideoOutputCallback(&CSingleOutPlayer::VideoOutputCallback, this);
    else
        device->SetAudioOutputCallback(&CSingleOutPlayer::AudioOutputCallback, this);
    if (device->openState != MIXDEV_OPEN) {
        if (device->Open(g_pDeviceManager, nullptr) != 0) {
            KernelTrace(TRACE_ERROR, "Output device %s cannot be opened\r\n", device->name);
            return -1;
        }
    }
    return device->Start() < 0 ? -1 : 0;
}

MixDevice* CSingleOutPlayer::KnownVideoDevice() const
{
    DeviceManager* manager = g_pDeviceManager;
    return manager && videoDevice ? manager->FindDevice(videoDevice) : nullptr;
}

MixDevice* CSingleOutPlayer::KnownAudioDevice() const
{
    DeviceManager* manager = g_pDeviceManager;
    return manager && audioDevice ? manager->FindDevice(audioDevice) : nullptr;
}

void CSingleOutPlayer::DetachOutputs()
{
    DeviceManager* manager = g_pDeviceManager;
    // A device is touched only while its plug-in still lists it.
    if (videoDevice && manager && manager->FindDevice(videoDevice))
        videoDevice->SetVideoOutputCallback(nullptr, nullptr);
    if (audioDevice && manager && manager->FindDevice(audioDevice))
        audioDevice->SetAudioOutputCallback(nullptr, nullptr);
}

int CSingleOutPlayer::ReleaseAll()
{
    DetachOutputs();
    if (DeviceManager* manager = g_pDeviceManager) {
        for (int i = 0; i < 4; ++i) manager->CloseLiveInput(i);
        if (videoDevice) manager->CloseDevice(videoDevice);
        if (audioDevice && audioDevice != videoDevice) manager->CloseDevice(audioDevice);
    }
    videoDevice = audioDevice = nullptr;
    return 0;
}

int CSingleOutPlayer::ReopenPreviewOutputs(int delayMs)
{
    if (!g_pDeviceManager) return -1;
    return g_pDeviceManager->ReopenPreviewOutputs(delayMs);
}

int CSingleOutPlayer::ReopenLiveInputs(int index)
{
    if (!g_pDeviceManager) return -1;
    int result = 0;
    for (int i = 0; i < 4; ++i)
        if (index == -1 || index == i) result = g_pDeviceManager->OpenLiveInput(i, &liveModes[i]);
    return result;
}

int CSingleOutPlayer::ResetQueue()
{
    lostFrames_ = 0;
    return 0;
}

// Frames go from the device to the output straight away: nothing waits in a queue.
int CSingleOutPlayer::GetQueueFill()
{
    return 0;
}

int CSingleOutPlayer::VideoOutputCallback(MediaBuffer* sample, int argument, void* context)
{
    if (context) static_cast<CSingleOutPlayer*>(context)->OnVideoFrame(sample);
    return 0;
}

int CSingleOutPlayer::AudioOutputCallback(MediaBuffer* sample, int argument, void* context)
{
    // The sample comes zeroed from the device; silence is what plays until
    // something mixes sound into it.
    if (context) ++static_cast<CSingleOutPlayer*>(context)->audioFrames_;
    return 0;
}

void CSingleOutPlayer::OnVideoFrame(MediaBuffer* sample)
{
    AppPlayKernel* kernel = kernel_;
    if (!kernel) return;
    const DWORD frameMs = DWORD(1000.0 / (g_DefaultFrameRate != 0 ? g_DefaultFrameRate : 25.0));
    const DWORD now = timeGetTime();
    const DWORD interval = now - lastFrameTime_;
    lastFrameTime_ = now;

    double start = 0, next = 0;
    kernel->GetPlayTime(&start, &next);
    kernel->UpdatePlayerTime(0);

    // A frame counts as lost when two intervals in a row are late and so is their mean.
    if (sample && videoFrames_ > 5) {
        const DWORD threshold = frameMs + frameMs / 3;
        if (interval > threshold && previousInterval_ > threshold &&
            (interval + previousInterval_) / 2 > threshold && kernel->GetState() == KERNEL_PLAYING) {
            const int lost = ++lostFrames_;
            if (g_pTraceLog) {
                char clock[16] = {};
                CTimecode timecode;
                timecode.SetMilliseconds(kernel->GetCurrentTime());
                timecode.FormatText(clock);
                KernelTrace(TRACE_WARNING, "VNFrame lost during Play at Time:%s  Frame Duration:%03u ---Tot Lost %d---\r\n",
                            clock, unsigned(interval), lost);
            }
        }
    }
    previousInterval_ = interval;

    // The frame just handed out is the one presented; marks armed up to its time fire now.
    kernel->SetPresentedTime(0, uint64_t(start > 0 ? start : 0));
    kernel->SignalReachedMarks();
    ++videoFrames_;
}
