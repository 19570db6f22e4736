/*
 * Builds and tears down the output player and the threads that drive it, and passes calls on to
 * its devices and mixers. Init first shuts down what is running, then sets up the base kernel,
 * COM, the player and the threads in that order; Shutdown stops the threads before it releases the
 * player. Layer counts, timecode offset and window sizes are held in the kernel, so they can be
 * set while there is no player and reach the next one in CreatePlayer. The kernel can live without
 * a player, so the forwarding methods test for one before each use.
 */
#include "kernel/AppPlayKernel.h"

#include <cstring>
#include <new>

#include "kernel/DeviceManager.h"
#include "kernel/KernelTrace.h"
#include "kernel/MixDevice.h"
#include "kernel/MultiGraphAudioMixer.h"
#include "kernel/MultiGraphVideoMixer.h"
#include "kernel/SingleOutPlayer.h"
#include "model/AppConfig.h"
#include "monitor/ThumbnailServer.h"
#include "platform/com/Com.h"

AppPlayKernel* g_pPlayKernel = nullptr;
std::atomic<int> MAX_ELEM_TOINSERT{25};

namespace {

// Once an output wider than 2000 pixels was seen, every later player of the
// run mixes fewer video layers.
std::atomic<int> g_VideoLayerBase{16};

}  // namespace

AppPlayKernel::AppPlayKernel()
{
    g_AudioSaturationCount = 0;
    // The hook captures nothing and looks the kernel up at each call, so it does nothing while
    // g_pPlayKernel is null.
    g_ReleaseKernelOutputs = [] {
        if (g_pPlayKernel) g_pPlayKernel->ReleaseOutputDevices();
    };
    // The event is manual-reset: once set it releases every waiter and stays set until Shutdown
    // resets it.
    shuttingDown_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

AppPlayKernel::~AppPlayKernel()
{
    // The event handle is closed last because Shutdown still sets and resets it.
    Shutdown();
    FreeBindings();
    CloseHandle(shuttingDown_);
}

int AppPlayKernel::Init(CDeviceMode* output, CDeviceMode* live1, CDeviceMode* live2, CDeviceMode* live3,
                        CDeviceMode* live4)
{
    // Shutdown sets both counts to zero through ReleasePlayer, so the caller's choice is saved
    // here and put back afterwards. A count of zero still lets CreatePlayer pick its own.
    const int videoLayers = videoLayerCount;
    const int audioLayers = audioLayerCount;
    Shutdown();
    SetVideoLayerCount(videoLayers);
    SetAudioLayerCount(audioLayers);

    PlayKernel::Init(output, live1, live2, live3, live4);

    // A failure here leaves the kernel with neither player nor threads. COM is started per thread,
    // so the matching CoUninitialize in Shutdown has to run on the thread that called Init.
    if (FAILED(CoInitialize(nullptr))) return KERNEL_E_COM;
    comStarted_ = true;

    if (g_pThumbnailServer) {
        g_pThumbnailServer->m_GrabWidth = outputMode.width;
        g_pThumbnailServer->m_GrabHeight = outputMode.height;
    }
    CreatePlayer();

    // The threads start only once CreatePlayer is done, so they do not meet a half-built player.
    // They start without a player as well.
    StartCommandThread();
    StartTickThread();
    StartPrepareThread();
    // Play still works without a player (nothing is seen or heard), but the
    // caller learns that the output could not be made.
    return player ? 0 : KERNEL_E_NO_PLAYER;
}

void AppPlayKernel::CreatePlayer()
{
    auto* created = new (std::nothrow) CSingleOutPlayer;
    if (!created) {
        MessageBoxA(nullptr, "Memory allocation error", nullptr, MB_OK);
        return;
    }
    player = created;
    player->SetOutputMode(&outputMode);
    for (int i = 0; i < LIVE_MODE_COUNT; ++i) player->SetLiveMode(i, &liveModes[i]);
    g_AppConfig.m_MainConfig.iPreviewUseLowRes = renderMode != 0 ? 1 : 0;

    // An output 3840 wide sets the base to 6, so its player is opened with 7 video layers instead
    // of 17. A later output 1280 wide still gets 7.
    if (outputMode.width > 2000) g_VideoLayerBase = 6;
    const int base = g_VideoLayerBase;
    // Only a count of zero is replaced. A count set earlier does not change how many layers the
    // player is opened with; it goes to the mixers as their active layers further down.
    if (videoLayerCount == 0) videoLayerCount = base + 1;
    if (audioLayerCount == 0) audioLayerCount = 32;

    player->SetKernel(this);
    if (player->Init(previewWnd, base + 1, 32, monitorWnd, multicamWnd) < 0) {
        // The player is released before the message box opens, because the box runs a message loop
        // and window code may call the kernel meanwhile. With player null, Init then returns
        // KERNEL_E_NO_PLAYER.
        ReleasePlayer();
        MessageBoxA(nullptr, "Failed to create PolyreelWizard object.\r\nMake sure you have registered Polyreel.dll",
                    nullptr, MB_OK);
        return;
    }
    // A width or height of zero means that no window size has been given yet.
    if (previewCx && previewCy) SetPreviewWindowRect(previewRect.x, previewRect.y, previewCx, previewCy, 0);
    if (monitorCx && monitorCy) SetMonitorWindowRect(monitorRect.x, monitorRect.y, monitorCx, monitorCy, 0);
    if (MultiGraphVideoMixer* video = player->videoMixer) {
        // Values set while there was no mixer are handed over here.
        video->timecodeOffset = int64_t(timecodeOffsetMs);
        video->kernelAttached = 1;
        video->activeLayerCount = int(videoLayerCount);
    }
    if (MultiGraphAudioMixer* audio = player->audioMixer) {
        audio->kernelAttached = 1;
        audio->activeLayerCount = int(audioLayerCount);
    }

    // The last matching test wins: a width of 720 gives 35, 1280 gives 25 and 1920 gives 15. A
    // mode name containing PROX gives 15 at any width.
    int limit = 25;
    if (outputMode.width < 1024) limit = 35;
    // The name is searched only if it has a terminator inside its array; otherwise strstr would
    // read past the end.
    const bool named = strnlen(outputMode.modeName, sizeof(outputMode.modeName)) < sizeof(outputMode.modeName);
    if (outputMode.width >= 1400 || (named && std::strstr(outputMode.modeName, "PROX"))) limit = 15;
    MAX_ELEM_TOINSERT = limit;
}

void AppPlayKernel::ReleasePlayer()
{
    ForgetOpenings();
    if (player) {
        // The player loses its link to the kernel before its parts are released, so that it cannot
        // call back during the teardown.
        player->SetKernel(nullptr);
        player->ReleaseAll();
        delete player;
        player = nullptr;
    }
    // Zero makes the next CreatePlayer choose its defaults, unless new counts are set before it.
    videoLayerCount = 0;
    audioLayerCount = 0;
    FreeBindings();
}

int AppPlayKernel::Shutdown()
{
    // A transport call waiting for the prepare thread (the command thread's
    // loop restart) gives up now, so every thread stops within its bounded wait.
    SetEvent(shuttingDown_);
    Stop();
    // No device frame reaches the kernel once its threads begin to stop.
    if (player) {
        player->SetKernel(nullptr);
        player->DetachOutputs();
    }
    // The command thread goes first: what it runs may still wait on the prepare thread.
    StopCommandThread();
    StopPrepareThread();
    StopTickThread();
    ReleasePlayer();
    // This must wait until the threads have stopped. If the event stayed set, waits in the next
    // run would give up at once.
    ResetEvent(shuttingDown_);
    // The flag pairs one CoUninitialize with one successful CoInitialize, since Shutdown also runs
    // at the start of Init and in the destructor.
    if (comStarted_) {
        CoUninitialize();
        comStarted_ = false;
    }
    return 0;
}

void AppPlayKernel::ReleaseOutputDevices()
{
    if (player) player->ReleaseOutputs();
}

int AppPlayKernel::NotifyOutputFocus()
{
    if (!player || !g_pDeviceManager) return 0;
    MixDevice* video = player->KnownVideoDevice();
    MixDevice* audio = player->KnownAudioDevice();
    if (video) video->OnHostFocus();
    // One device may serve both picture and sound, and it must then be told only once. The
    // suspend, resume and start calls below make the same test.
    if (audio && audio != video) audio->OnHostFocus();
    return 0;
}

int AppPlayKernel::GetPlayTime(double* now, double* next)
{
    double clock;
    {
        // The clock is copied in a scope of its own, so statusLock is released before positionLock
        // is taken and the two are never held together here.
        CLightLockHolder hold(statusLock);
        clock = status.clockMs;
    }
    CLightLockHolder hold(positionLock);
    // Milliseconds become units of 100 ns: a clock of 1000 gives 10000000, and with a frame
    // duration of 40 the next time is 10400000.
    if (now) *now = clock * 10000;
    if (next) *next = (clock + GetFrameDuration()) * 10000;
    return 0;
}

int AppPlayKernel::GetOutputBufferFill()
{
    if (!IsOutputRunning() || !player) return 0;
    return player->GetQueueFill();
}

int AppPlayKernel::SuspendOutput()
{
    // Playback is paused and 200 ms pass before the devices are suspended. The caller is blocked
    // for that time even when there is no player.
    Pause();
    Sleep(200);
    if (!player) return -1;
    MixDevice* video = player->KnownVideoDevice();
    MixDevice* audio = player->KnownAudioDevice();
    if (video) video->Suspend(0);
    if (audio && audio != video) audio->Suspend(0);
    return 0;
}

int AppPlayKernel::ResumeOutput()
{
    // Only the devices are resumed; playback paused by SuspendOutput is not started again here.
    Sleep(200);
    if (!player) return -1;
    MixDevice* video = player->KnownVideoDevice();
    MixDevice* audio = player->KnownAudioDevice();
    if (video) video->Resume();
    if (audio && audio != video) audio->Resume();
    return 0;
}

int AppPlayKernel::StartOutput()
{
    if (!player) return -1;
    MixDevice* video = player->KnownVideoDevice();
    MixDevice* audio = player->KnownAudioDevice();
    if (video) video->Start();
    if (audio && audio != video) audio->Start();
    return 0;
}

MixDevice* AppPlayKernel::GetVideoOutputDevice()
{
    return player ? player->KnownVideoDevice() : nullptr;
}

MixDevice* AppPlayKernel::GetAudioOutputDevice()
{
    return player ? player->KnownAudioDevice() : nullptr;
}

DeviceManager* AppPlayKernel::GetDeviceManager()
{
    return player ? g_pDeviceManager : nullptr;
}

int AppPlayKernel::SetMasterAudioLevels(int left, int right)
{
    if (!player) return -1;
    if (player->audioMixer) player->audioMixer->SetMasterLevels(left, right);
    return 0;
}

int AppPlayKernel::GetMasterAudioMeters(int* left, int* right)
{
    if (!player) return -1;
    // Without an audio mixer the meters read zero and the call succeeds. Without a player it
    // returns -1 and leaves both outputs untouched.
    if (player->audioMixer) return player->audioMixer->GetMasterMeters(left, right);
    if (left) *left = 0;
    if (right) *right = 0;
    return 0;
}

int AppPlayKernel::SetRange(double startMs, double endMs)
{
    return PlayKernel::SetRange(startMs, endMs);
}

int AppPlayKernel::RestartPreview(int delayMs)
{
    if (!player) return -1;
    int result = player->ReopenPreviewOutputs(delayMs);
    // The reopened preview outputs are given the kept window size again.
    if (previewCx && previewCy) SetPreviewWindowRect(previewRect.x, previewRect.y, previewCx, previewCy, 0);
    return result;
}

int AppPlayKernel::ResetOutputQueue()
{
    return player ? player->ResetQueue() : 0;
}

// No output reports what it presents ahead of the clock, so there is no
// displayed frame to pause at: only the lock is taken.
int AppPlayKernel::PauseAtDisplayedFrame()
{
    CLightLockHolder hold(displayLock);
    return 0;
}

int AppPlayKernel::IsOutputRunning()
{
    return 0;
}

int AppPlayKernel::OutputDeviceExtra1(int a, int b, int c, int d)
{
    // A missing player and a missing video device give the same answer, -1; the other extra calls
    // follow suit.
    MixDevice* device = player ? player->KnownVideoDevice() : nullptr;
    return device ? device->DeviceExtra1(a, b, c, d) : -1;
}

int AppPlayKernel::OutputDeviceExtra2(int a, int b, int c, int d)
{
    MixDevice* device = player ? player->KnownVideoDevice() : nullptr;
    return device ? device->DeviceExtra2(a, b, c, d) : -1;
}

int AppPlayKernel::OutputDeviceExtra3(int a, int b, int c, int d)
{
    MixDevice* device = player ? player->KnownVideoDevice() : nullptr;
    return device ? device->DeviceExtra3(a, b, c, d) : -1;
}

int AppPlayKernel::OutputDeviceExtra4(int a, int b, int c, int d)
{
    MixDevice* device = player ? player->KnownVideoDevice() : nullptr;
    return device ? device->DeviceExtra4(a, b, c, d) : -1;
}

int AppPlayKernel::OutputDeviceExtra5(int a)
{
    MixDevice* device = player ? player->KnownVideoDevice() : nullptr;
    return device ? device->DeviceExtra5(a, 0, 0, 0) : -1;
}

int AppPlayKernel::SetPreviewWindowRect(int x, int y, int cx, int cy, int flags)
{
    PlayKernel::SetPreviewWindowRect(x, y, cx, cy, flags);
    // The size is kept even when there is no preview device yet, so that CreatePlayer and
    // RestartPreview can apply it later.
    previewCx = cx;
    previewCy = cy;
    if (g_pDeviceManager && g_pDeviceManager->previewVideo) g_pDeviceManager->previewVideo->SetWindowSize(cx, cy, 32);
    return 0;
}

int AppPlayKernel::SetMonitorWindowRect(int x, int y, int cx, int cy, int flags)
{
    PlayKernel::SetMonitorWindowRect(x, y, cx, cy, flags);
    monitorCx = cx;
    monitorCy = cy;
    if (g_pDeviceManager && g_pDeviceManager->monitorOutput) g_pDeviceManager->monitorOutput->SetWindowSize(cx, cy, 32);
    return 0;
}

int AppPlayKernel::SetMulticamWindowRect(int x, int y, int cx, int cy, int flags)
{
    PlayKernel::SetMulticamWindowRect(x, y, cx, cy, flags);
    if (g_pDeviceManager && g_pDeviceManager->multicamVideo) g_pDeviceManager->multicamVideo->SetWindowSize(cx, cy, 32);
    return 0;
}

int AppPlayKernel::GetOutputSize(int* width, int* height)
{
    if (width) *width = outputMode.width;
    if (height) *height = outputMode.height;
    return 0;
}

int AppPlayKernel::GrabFrame(int a, int b, int c, int d, int e, int f)
{
    if (!player) return -1;
    // The flag is raised before the update is requested, so that it is already set while the
    // update runs, and lowered once the mixer has answered.
    grabbing = 1;
    RequestUpdateAndWait(400);
    int result = -1;
    // The six words carry the mixer's out pointers and its value, as the caller packed them.
    if (player->videoMixer)
        result = player->videoMixer->GrabFrame(nullptr, nullptr, nullptr, nullptr, nullptr, f);
    grabbing = 0;
    return result;
}

int AppPlayKernel::GrabFramePicture(uint8_t** data, int* byteSize, int* stride, int* width, int* height)
{
    // Both the player and its video mixer are needed, and without them the outputs stay unwritten.
    // The test comes first so that no early return can leave the grabbing flag set.
    if (!player || !player->videoMixer) return -1;
    grabbing = 1;
    RequestUpdateAndWait(400);
    const int result = player->videoMixer->GrabFrame(data, byteSize, stride, width, height, 0);
    grabbing = 0;
    return result;
}

int AppPlayKernel::SetVideoLayerCount(int count)
{
    PlayKernel::SetVideoLayerCount(count);
    // A running mixer takes the new count at once; without one, the count kept by the base class
    // is passed on in CreatePlayer.
    if (player && player->videoMixer) player->videoMixer->activeLayerCount = count;
    return 0;
}

int AppPlayKernel::SetAudioLayerCount(int count)
{
    PlayKernel::SetAudioLayerCount(count);
    if (player && player->audioMixer) player->audioMixer->activeLayerCount = count;
    return 0;
}

int64_t AppPlayKernel::SetTimecodeOffset(int64_t ms)
{
    PlayKernel::SetTimecodeOffset(ms);
    if (player && player->videoMixer) player->videoMixer->timecodeOffset = ms;
    return ms;
}

int AppPlayKernel::GetLostFrameCount()
{
    return player ? player->GetLostFrameCount() : 0;
}

// Paused, the mixers fade each buffer in and out and show one field of a still.
void AppPlayKernel::HoldMixers()
{
    if (!player) return;
    if (MultiGraphVideoMixer* video = player->videoMixer) {
        // The setting is read at each hold, so a change made while the mixers are held takes
        // effect with the next call.
        video->stillFieldMode = g_AppConfig.m_MainConfig.iPauseScrubMode;
        video->holdA = 1;
        video->holdB = 0;
    }
    if (MultiGraphAudioMixer* audio = player->audioMixer) {
        audio->holdA = 1;
        audio->holdB = 0;
    }
}

void AppPlayKernel::ReleaseMixers()
{
    if (!player) return;
    // This clears all that HoldMixers sets, including the field mode, so stills are no longer
    // treated as paused.
    if (MultiGraphVideoMixer* video = player->videoMixer) video->stillFieldMode = video->holdA = video->holdB = 0;
    if (MultiGraphAudioMixer* audio = player->audioMixer) audio->holdA = audio->holdB = 0;
}
