/*
 * Builds and tears down one program output: a video device, an audio partner where one exists, a
 * mixer for each, and the queue they share. The output and live modes have to be set before Init,
 * which passes them to the queue and the devices. Video and audio mixers are tied together by two
 * events, each waiting for the one the other signals. Teardown runs in a strict order: callbacks
 * off, queue stopped, mixers released, devices closed, queue deleted.
 */
#include "kernel/SingleOutPlayer.h"

#include <algorithm>
#include <cstring>

#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "kernel/KernelTrace.h"
#include "kernel/MixDevice.h"
#include "kernel/MultiGraphAudioMixer.h"
#include "kernel/MultiGraphVideoMixer.h"
#include "kernel/OutputQueue.h"
#include "model/AppConfig.h"
#include "platform/imageconverter/ConverterPool.h"

namespace {

// Passing a CDeviceMode here copies only its CDeviceModeData part; the rest of the target stays as
// it was.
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

CSingleOutPlayer::CSingleOutPlayer()
{
    events[0] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    events[1] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CSingleOutPlayer::~CSingleOutPlayer()
{
    // The mixers hold these event handles, so they have to be released before the events are
    // closed.
    ReleaseAll();
    for (HANDLE& event : events) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
    MultiGraphManager::ReleaseAll();
    ConverterPool::Shared().ReleaseUnused();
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
    // An index outside 0 to 3 is ignored and still returns 0; only a null mode returns -1.
    if (index >= 0 && index < 4) CopyMode(liveModes[index], *mode);
    return 0;
}

int CSingleOutPlayer::Init(HWND previewWnd, int videoLayers, int audioLayers, HWND monitorWnd, HWND multicamWnd)
{
    // The device manager is global and made on first need. This class does not delete it, so it
    // outlives the player.
    if (!g_pDeviceManager) {
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
    }
    if (!queue) queue = new OutputQueue;
    queue->SetDepth(g_AppConfig.m_MainConfig.iPrebufferMode);
    queue->SetDeviceMode(&outputMode);
    // Comes after depth and mode are set; ChooseOutput repeats it once the final mode is known.
    queue->AllocBuffers();
    g_pDeviceManager->OpenSpecialOutputs(previewWnd, multicamWnd, monitorWnd, &outputMode);

    MixDevice* video = nullptr;
    MixDevice* audio = nullptr;
    const int chosen = ChooseOutput(&outputMode, videoLayers, audioLayers, &video, &audio);
    if (chosen == 0) {
        // The mixers gave the devices the output mode before they opened them.
        videoDevice = video;
        audioDevice = audio;
    }
    // A kernel set before Init found no queue or mixers to go to; this hands it on now that they
    // exist.
    SetKernel(kernel_);
    int result = chosen;
    for (int i = 0; i < 4; ++i)
        if (liveModes[i].liveEnabled) result = g_pDeviceManager->OpenLiveInput(i, &liveModes[i]);
    // An output that could not be opened is a failure whatever the live inputs did.
    return chosen < 0 ? chosen : result;
}

// Searches in three passes and keeps the first hit: the device named in the mode with the same id,
// then one that offers a matching mode, then the first main video output. The second pass
// overwrites the caller's mode with the offered one. The device pointers stay untouched where
// nothing is found.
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
        // A name that fills its array without a terminator counts as no match, since strcmp would
        // read past its end.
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
    // Having no output device is not a failure: the result is 0 and no mixers are made, which is
    // why other methods test the mixers for null.
    if (!chosen) return 0;
    // The second pass may have changed the mode, so the queue gets it again and its buffers are
    // allocated anew.
    if (queue) queue->SetDeviceMode(mode), queue->AllocBuffers();

    auto* videoMix = new MultiGraphVideoMixer;
    videoMix->SetBackgroundColor(g_AppConfig.m_MainConfig.iUse32BitsMode ? 0 : 0xFF000000u);
    CopyMode(videoMix->outputMode, *mode);
    videoMix->Init();
    videoMix->RemoveAllLayers();
    for (int i = 0; i < videoLayers; ++i) videoMix->AddLayer();
    // The video mixer waits for events[0] and signals events[1]; the audio mixer is wired the
    // other way round. Changing one side alone would leave a mixer waiting for an event nobody
    // signals.
    videoMix->waitEvent = events[0];
    videoMix->signalEvent = events[1];
    AddMixer(videoMix);
    videoMixer = videoMix;
    int result = videoMix->AttachOutputDevice(chosen, queue);
    *video = chosen;

    // The partner must share the video device's id and unit. A device that carries both media can
    // be its own partner, and then both pointers are equal.
    MixDevice* partner = nullptr;
    for (MixDevice* device : outputs)
        if (!partner && IsMainOutput(device) && CarriesAudio(device) && device->id == chosen->id &&
            device->unit == chosen->unit)
            partner = device;
    if (partner) {
        auto* audioMix = new MultiGraphAudioMixer;
        CopyMode(audioMix->outputMode, *mode);
        audioMix->Init();
        audioMix->RemoveAllLayers();
        for (int i = 0; i < audioLayers; ++i) audioMix->AddLayer();
        audioMix->waitEvent = events[1];
        audioMix->signalEvent = events[0];
        AddMixer(audioMix);
        audioMixer = audioMix;
        g_pDeviceManager->audioMixerLink = audioMix;
        result = audioMix->AttachOutputDevice(partner, queue);
        *audio = partner;
    }
    if (result != 0) KernelTrace(TRACE_ERROR, "Output device %s cannot be opened\r\n", chosen->name);
    return result;
}

// Asks the manager whether it still knows the stored pointer, and gives null if not, so callers
// need only one test.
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

void CSingleOutPlayer::SetKernel(AppPlayKernel* kernel)
{
    // Kept even when there is no queue or mixer yet, so that Init can pass it on.
    kernel_ = kernel;
    if (queue) queue->SetKernel(kernel);
    if (videoMixer) videoMixer->SetKernel(kernel);
    if (audioMixer) audioMixer->SetKernel(kernel);
}

void CSingleOutPlayer::DetachOutputs()
{
    // A device is touched only while its plug-in still lists it.
    if (MixDevice* video = KnownVideoDevice()) video->SetVideoOutputCallback(nullptr, nullptr);
    if (MixDevice* audio = KnownAudioDevice()) audio->SetAudioOutputCallback(nullptr, nullptr);
    if (queue) queue->SetKernel(nullptr);
}

// The lighter teardown: the devices are let go, but the queue and the mixers stay alive, unlike in
// ReleaseAll.
int CSingleOutPlayer::ReleaseOutputs()
{
    DetachOutputs();
    if (queue) queue->StopFeeding();
    if (videoMixer) videoMixer->DetachOutputDevice();
    if (audioMixer) audioMixer->DetachOutputDevice();
    videoDevice = audioDevice = nullptr;
    return 0;
}

int CSingleOutPlayer::ReleaseAll()
{
    DetachOutputs();
    // The fillers mix through the mixers: they stop before the mixers go.
    if (queue) queue->Stop();
    // Both shortcuts and the manager's link are cleared before ReleaseMixers, so none of them is
    // left pointing at a released mixer.
    videoMixer = nullptr;
    audioMixer = nullptr;
    if (g_pDeviceManager) g_pDeviceManager->audioMixerLink = nullptr;
    ReleaseMixers();
    if (DeviceManager* manager = g_pDeviceManager) {
        for (int i = 0; i < 4; ++i) manager->CloseLiveInput(i);
        if (videoDevice) manager->CloseDevice(videoDevice);
        // When one device serves both video and audio, it is closed only once.
        if (audioDevice && audioDevice != videoDevice) manager->CloseDevice(audioDevice);
    }
    videoDevice = audioDevice = nullptr;
    // Deleted last, because the mixers were attached to their devices with this queue. Nulling the
    // pointer lets ReleaseAll run again, as it does when the destructor follows an explicit call.
    delete queue;
    queue = nullptr;
    return 0;
}

int CSingleOutPlayer::ReopenPreviewOutputs(int delayMs)
{
    if (!g_pDeviceManager) return -1;
    return g_pDeviceManager->ReopenPreviewOutputs(delayMs);
}

// An index of -1 reopens all four inputs and 0 to 3 just that one; any other value opens none and
// returns 0. Unlike Init, it does not look at liveEnabled.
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
    if (queue) queue->Reset();
    return 0;
}

int CSingleOutPlayer::GetQueueFill()
{
    return queue ? queue->GetFillPercent() : 0;
}

int CSingleOutPlayer::GetLostFrameCount() const
{
    return queue ? queue->GetLostFrameCount() : 0;
}
