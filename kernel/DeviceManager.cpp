/*
 * Finds the plug-in libraries, asks each for its devices and sorts those into the main list, the
 * TR list or the special output pointers. Callers then pick devices from the lists, or have the
 * special outputs and live inputs opened here. The devices belong to their plug-ins, so releasing
 * closes them and drops the pointers before a library is unloaded. One lock guards the plug-ins
 * and special outputs, one the device lists and one the live slots. Where they nest, the live lock
 * comes before the list lock, and the list lock before the plug-in lock.
 */
#include "kernel/DeviceManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <strings.h>

#include "kernel/KernelTrace.h"
#include "kernel/LibraryLoader.h"
#include "kernel/LiveCallbackParams.h"
#include "kernel/MixDeviceEnumerator.h"
#include "model/AppConfig.h"

DeviceManager* g_pDeviceManager = nullptr;
void (*g_ReleaseKernelOutputs)() = nullptr;

namespace {

// "Device_*.so", compared without regard to case as the Windows listing did.
bool IsPluginFileName(const std::string& name)
{
    // Both literals are lower case, but the comparisons ignore case. Each sizeof counts the
    // terminator, hence the - 1: 7 characters of prefix plus 3 of suffix make "device_.so", 10
    // characters, the shortest name accepted.
    const char prefix[] = "device_";
    const char suffix[] = ".so";
    if (name.size() < sizeof(prefix) - 1 + sizeof(suffix) - 1) return false;
    return strncasecmp(name.c_str(), prefix, sizeof(prefix) - 1) == 0 &&
           strcasecmp(name.c_str() + name.size() - (sizeof(suffix) - 1), suffix) == 0;
}

bool HasBit(int value, int bit) { return (value & bit) != 0; }

void CopyModeData(CDeviceModeData& target, const CDeviceModeData& source)
{
    // Copies only the CDeviceModeData part, byte by byte. When the target is a CDeviceMode,
    // whatever that type adds keeps its own value.
    std::memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), sizeof(CDeviceModeData));
}

// A stored name compared within its field, so an unterminated one stays bounded.
bool SameName(const char* field, size_t width, const char* name)
{
    // A name that fills the whole width has no room for its terminator and is refused outright.
    // Otherwise strncmp stops at the end of the name, so a field that runs on past it does not
    // match.
    return strnlen(name, width) < width && std::strncmp(field, name, width) == 0;
}

}  // namespace

DeviceManager::DeviceManager() = default;

DeviceManager::~DeviceManager()
{
    ReleaseAll();
}

std::string DeviceManager::PluginFolder()
{
    return (std::filesystem::path(GetProgramFolderHostPath()) / "MixDevices").string();
}

int DeviceManager::Initialize()
{
    KernelTrace(TRACE_INFO, "DeviceManager initialized...\r\n");
    LoadPlugins();
    return 0;
}

void DeviceManager::TraceDevice(MixDevice* device)
{
    // Leaves before the device is asked for its four channel counts, which are needed only for the
    // log line.
    if (!g_pTraceLog) return;
    KernelTrace(TRACE_INFO, device->trFlag ? "Device Loaded:  %sTR \t VIn:%d  VOut:%d  AIn:%d  AOut:%d\r\n"
                                           : "Device Loaded:  %s \t VIn:%d  VOut:%d  AIn:%d  AOut:%d\r\n",
                device->name, device->GetVideoInCount(), device->GetVideoOutCount(), device->GetAudioInCount(),
                device->GetAudioOutCount());
}

// Puts one enumerated device where its direction, media and role say.
// Runs under the device-list lock.
void DeviceManager::SortDevice(MixDevice* device)
{
    TraceDevice(device);
    // The TR flag outranks direction, media and role: such a device goes to its own list, so
    // GetOutputDevices and GetInputDevices do not offer it.
    if (device->trFlag) {
        trList_.push_back(device);
        return;
    }
    // Direction is a set of bits. A device that can do both input and output is not equal to
    // MIXDEV_DIR_OUT, so it lands in the main list and is offered as an output and as an input.
    if (device->direction != MIXDEV_DIR_OUT) {
        mainList_.push_back(device);
        return;
    }
    const int role = device->role;
    const int media = device->media;
    // Taken while the caller holds the device-list lock. Code that takes both must keep this
    // order, or two threads could each wait for the other's lock.
    CLightLockHolder hold(pluginLock_);
    if (role == MIXDEV_ROLE_MAIN) {
        mainList_.push_back(device);
    } else if (role == MIXDEV_ROLE_IGNORED && media == MIXDEV_MEDIA_VIDEO) {
        // A picture-only output of this role is not meant for this program;
        // with sound it serves as a preview like any other role.
    } else if (role == MIXDEV_ROLE_MULTICAM) {
        // Each special output has one pointer, so a later device of the same role and media
        // replaces an earlier one. The sorted file order in LoadPlugins therefore decides which
        // plug-in wins.
        if (media == MIXDEV_MEDIA_VIDEO) multicamVideo = device;
        else if (media == MIXDEV_MEDIA_AUDIO) multicamAudio = device;
    } else if (role == MIXDEV_ROLE_ALT_PREVIEW) {
        if (media == MIXDEV_MEDIA_VIDEO) altPreviewVideo = device;
        else if (media == MIXDEV_MEDIA_AUDIO) altPreviewAudio = device;
    } else if (media == MIXDEV_MEDIA_VIDEO || media == MIXDEV_MEDIA_BOTH) {
        // A device with both media is recorded as the video output alone; previewAudio is filled
        // only by a device that is purely audio.
        previewVideo = device;
    } else if (media == MIXDEV_MEDIA_AUDIO) {
        previewAudio = device;
    }
}

int DeviceManager::LoadPlugins()
{
    // Runs before the list lock is taken, because ReleasePlugins takes both locks itself. It also
    // makes a second load start from empty lists.
    ReleasePlugins();
    const std::string folder = PluginFolder();

    std::vector<std::string> files;
    std::error_code error;
    // With the error code passed in, a missing folder gives an empty loop instead of an exception,
    // and the program runs on with no plug-ins.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kindError;
        // An entry whose kind cannot be read answers false here and is passed over like a folder.
        if (!entry.is_regular_file(kindError)) continue;
        std::string name = entry.path().filename().string();
        if (IsPluginFileName(name)) files.push_back(entry.path().string());
    }
    // A fixed order, so that the last of two devices of the same kind is always the same one.
    std::sort(files.begin(), files.end());

    CLightLockHolder listHold(deviceListLock_);
    mainList_.clear();
    trList_.clear();
    for (const std::string& path : files) {
        auto* loader = new LibraryLoader(path);
        if (!loader->Load()) {
            KernelTrace(TRACE_ERROR, "Device plug-in not loaded: %s (%s)\r\n", path.c_str(), loader->LoadError().c_str());
            delete loader;
            continue;
        }
        // Enumerate into a list of our own first: a plug-in that throws part
        // way leaves none of its devices behind in the lists.
        scratch_.clear();
        try {
            // A library without this export offers no devices, yet it stays loaded and is counted
            // by LoadedPluginCount.
            auto init = reinterpret_cast<InitSystemDevicesFn>(loader->Symbol(MIXDEV_INIT_EXPORT));
            if (init) {
                MixDeviceEnumerator* enumerator = nullptr;
                init(&enumerator, 0);
                if (enumerator) {
                    // Stored before the device lists are asked for, so that if one of those calls
                    // throws, deleting the loader can still give the enumerator back to the
                    // plug-in.
                    loader->enumerator = enumerator;
                    enumerator->GetDevices(&scratch_);
                    enumerator->GetDevicesEx(&scratch_, -1);
                }
            }
        } catch (...) {
            KernelTrace(TRACE_ERROR, "Device plug-in failed while loading: %s\r\n", path.c_str());
            scratch_.clear();
            delete loader;  // hands the enumerator back and unloads the library
            continue;
        }
        for (MixDevice* device : scratch_)
            if (device) SortDevice(device);
        scratch_.clear();
        CLightLockHolder pluginHold(pluginLock_);
        plugins_.push_back(loader);
    }
    return 0;
}

// Closes every device of the lists that a player or dialog left open, so no
// device thread runs into a library that is about to go.
void DeviceManager::CloseEveryOpenDevice()
{
    MixDeviceList all;
    {
        // The lists are copied under the lock and the devices closed after it is released, so a
        // slow Stop or Close does not block other users of the lists.
        CLightLockHolder hold(deviceListLock_);
        all = mainList_;
        all.insert(all.end(), trList_.begin(), trList_.end());
    }
    for (MixDevice* device : all) {
        if (device && device->openState != MIXDEV_CLOSED) {
            // The callbacks are removed before Stop, so the device no longer holds the address of
            // a receiver while it winds down.
            device->SetVideoOutputCallback(nullptr, nullptr);
            device->SetAudioOutputCallback(nullptr, nullptr);
            device->Stop();
            device->Close();
        }
    }
}

int DeviceManager::ReleasePlugins()
{
    // Special outputs close before their library goes.
    ClosePreviewOutputs();
    CloseAltPreviewOutputs();
    CloseMulticamOutputs();
    CloseMonitorOutput();
    CloseEveryOpenDevice();

    std::vector<LibraryLoader*> loaders;
    {
        CLightLockHolder hold(pluginLock_);
        // The pointers lead to objects inside the plug-ins, so they are cleared, along with both
        // lists, before any loader is deleted. Swapping the loaders out leaves plugins_ empty for
        // other threads from here on.
        monitorOutput = previewVideo = previewAudio = nullptr;
        altPreviewVideo = altPreviewAudio = multicamVideo = multicamAudio = nullptr;
        loaders.swap(plugins_);
    }
    {
        CLightLockHolder hold(deviceListLock_);
        mainList_.clear();
        trList_.clear();
    }
    // Deleting a loader calls the plug-in's release export and unloads its library. No lock is
    // held while that foreign code runs.
    for (LibraryLoader* loader : loaders) delete loader;
    return 0;
}

int DeviceManager::ReleaseAll()
{
    // Only what the manager owns goes, after the kernel's player has let go
    // of its output devices; the kernel itself runs on without output.
    if (g_ReleaseKernelOutputs) g_ReleaseKernelOutputs();
    // Capture stops on all slots before the first one closes. The slots must be emptied while the
    // lists still hold their devices, because CloseDevice refuses a pointer it cannot find there.
    StopLiveDevices();
    for (int i = 0; i < LIVE_INPUT_COUNT; ++i) CloseLiveInput(i);
    ReleasePlugins();
    return 0;
}

size_t DeviceManager::LoadedPluginCount()
{
    CLightLockHolder hold(pluginLock_);
    return plugins_.size();
}

int DeviceManager::GetOutputDevices(MixDeviceList* list)
{
    if (!list) return -1;
    CLightLockHolder hold(deviceListLock_);
    // Matches are appended and the caller's list is not cleared, so a list used twice holds the
    // devices twice.
    for (MixDevice* device : mainList_)
        if (HasBit(device->direction, MIXDEV_DIR_OUT)) list->push_back(device);
    return 0;
}

int DeviceManager::GetInputDevices(MixDeviceList* list)
{
    if (!list) return -1;
    CLightLockHolder hold(deviceListLock_);
    for (MixDevice* device : mainList_)
        if (HasBit(device->direction, MIXDEV_DIR_IN)) list->push_back(device);
    return 0;
}

int DeviceManager::GetExtraOutputDevices(MixDeviceList* list)
{
    if (!list) return -1;
    for (MixDevice* device : extraList_)
        if (HasBit(device->direction, MIXDEV_DIR_OUT)) list->push_back(device);
    return 0;
}

// Tells whether a pointer is still listed, by comparing addresses without touching the object, so
// a pointer kept from before a release can be asked about. Special outputs outside the lists give
// null.
MixDevice* DeviceManager::FindDevice(MixDevice* device)
{
    if (!device) return nullptr;
    {
        CLightLockHolder hold(deviceListLock_);
        if (std::find(mainList_.begin(), mainList_.end(), device) != mainList_.end()) return device;
        if (std::find(trList_.begin(), trList_.end(), device) != trList_.end()) return device;
    }
    if (std::find(extraList_.begin(), extraList_.end(), device) != extraList_.end()) return device;
    return nullptr;
}

int DeviceManager::CloseDevice(MixDevice* device)
{
    // The lookup comes first because openState may be read only from a device that still exists.
    if (!FindDevice(device)) return -1;
    if (device->openState != MIXDEV_CLOSED) {
        device->Stop();
        device->Close();
    }
    return 0;
}

int DeviceManager::OpenSpecialOutputs(HWND previewWnd, HWND multicamWnd, HWND monitorWnd, const CDeviceModeData* mode)
{
    // Remembered for ReopenPreviewOutputs, even when null, in which case a later reopen opens
    // nothing. The mode differs: a null one leaves the last stored mode in place.
    previewWnd_ = previewWnd;
    if (mode) CopyModeData(specialMode_, *mode);
    if (previewWnd) OpenPreviewOutputs(previewWnd, mode);
    if (multicamWnd) OpenMulticamOutputs(multicamWnd, mode);
    if (monitorWnd) OpenMonitorOutput(monitorWnd, mode);
    return 0;
}

namespace {

void PrepareVideoOutput(MixDevice* device, const CDeviceModeData* mode, void* sharedBlock)
{
    device->traceLog = g_pTraceLog;
    device->settings = &g_AppConfig;
    device->SetDeviceMode(mode);
    // All outputs prepared this way get the same block, a member of the manager, so it must
    // outlive their use of it.
    device->sharedBlock = sharedBlock;
    // Without a mode the two preview values stay as the device had them, though SetDeviceMode has
    // still been called with null.
    if (mode) {
        device->videoParam = mode->previewParam;
        device->previewParam = mode->previewByte;
    }
}

void PrepareAudioOutput(MixDevice* device, const CDeviceModeData* mode)
{
    device->settings = &g_AppConfig;
    device->disableAudioPreview = g_AppConfig.m_MainConfig.iDisableAudioPreview;
    device->SetDeviceMode(mode);
    if (mode) {
        device->audioSwitch = mode->deviceSwitch ? 1 : 0;
        device->audioParam = mode->deviceParam;
    }
}

}  // namespace

int DeviceManager::OpenPreviewOutputs(HWND wnd, const CDeviceModeData* mode)
{
    // Closes the old pair first, outside the lock, since ClosePreviewOutputs takes that lock
    // itself.
    ClosePreviewOutputs();
    CLightLockHolder hold(pluginLock_);
    if (previewVideo) {
        PrepareVideoOutput(previewVideo, mode, sharedBlock_);
        // Settings go in before Open, and Start follows only when Open answers 0. A failed picture
        // output does not keep the sound output below from being tried.
        if (previewVideo->Open(this, wnd) == 0) previewVideo->Start();
    }
    if (previewAudio && previewAudio != previewVideo) {
        PrepareAudioOutput(previewAudio, mode);
        if (previewAudio->Open(this, nullptr) == 0) previewAudio->Start();
    }
    return 0;
}

int DeviceManager::OpenMulticamOutputs(HWND wnd, const CDeviceModeData* mode)
{
    CloseMulticamOutputs();
    CLightLockHolder hold(pluginLock_);
    if (multicamVideo) {
        PrepareVideoOutput(multicamVideo, mode, sharedBlock_);
        if (multicamVideo->Open(this, wnd) == 0) multicamVideo->Start();
    }
    if (multicamAudio && multicamAudio != multicamVideo) {
        PrepareAudioOutput(multicamAudio, mode);
        if (multicamAudio->Open(this, nullptr) == 0) multicamAudio->Start();
    }
    return 0;
}

int DeviceManager::OpenMonitorOutput(HWND wnd, const CDeviceModeData* mode)
{
    CloseMonitorOutput();
    CLightLockHolder hold(pluginLock_);
    if (monitorOutput) {
        monitorOutput->SetDeviceMode(mode);
        monitorOutput->sharedBlock = sharedBlock_;
        if (mode) monitorOutput->videoParam = mode->previewParam;
        monitorOutput->Open(this, wnd);  // the monitor output is opened, not started
    }
    return 0;
}

void DeviceManager::CloseDevicePair(MixDevice* video, MixDevice* audio)
{
    if (video) video->Close();
    // One device may serve both roles, and the comparison keeps it from being closed twice.
    if (audio && audio != video) audio->Close();
}

int DeviceManager::ClosePreviewOutputs()
{
    CLightLockHolder hold(pluginLock_);
    CloseDevicePair(previewVideo, previewAudio);
    return 0;
}

int DeviceManager::CloseMulticamOutputs()
{
    CLightLockHolder hold(pluginLock_);
    CloseDevicePair(multicamVideo, multicamAudio);
    return 0;
}

int DeviceManager::CloseAltPreviewOutputs()
{
    CLightLockHolder hold(pluginLock_);
    CloseDevicePair(altPreviewVideo, altPreviewAudio);
    return 0;
}

int DeviceManager::CloseMonitorOutput()
{
    CLightLockHolder hold(pluginLock_);
    if (monitorOutput) monitorOutput->Close();
    return 0;
}

// Examples: 250 closes, waits 250 ms and opens; 0 closes and opens at once; 9999 only closes; 9998
// skips the close and the wait here and goes straight to OpenPreviewOutputs. The window and mode
// are those last given to OpenSpecialOutputs.
int DeviceManager::ReopenPreviewOutputs(int delayMs)
{
    if (delayMs != REOPEN_WITHOUT_CLOSE) ClosePreviewOutputs();
    if (delayMs == REOPEN_CLOSE_ONLY) return 0;
    if (delayMs > 0 && delayMs != REOPEN_WITHOUT_CLOSE) Sleep(DWORD(delayMs));
    if (previewWnd_) OpenPreviewOutputs(previewWnd_, &specialMode_);
    return 0;
}

int DeviceManager::OpenLiveInput(int index, const CDeviceModeData* mode)
{
    if (index < 0 || index >= LIVE_INPUT_COUNT) return -1;
    // The slot is emptied before the mode is looked at, so a call with a null or disabled mode
    // simply closes the input and answers 0.
    CloseLiveInput(index);
    if (!mode || mode->liveEnabled == 0) return 0;

    MixDeviceList inputs;
    GetInputDevices(&inputs);
    MixDeviceList candidates;
    for (MixDevice* device : inputs)
        if (device->direction == MIXDEV_DIR_IN && device->role == MIXDEV_ROLE_MAIN &&
            (device->media == MIXDEV_MEDIA_VIDEO || device->media == MIXDEV_MEDIA_BOTH))
            candidates.push_back(device);

    MixDevice* video = nullptr;
    const int32_t wantedId = mode->deviceId;
    // The choice goes from strict to loose: the device with the wanted name and id, then the first
    // that knows the wanted mode, then the first candidate. The test of video lets the earliest
    // match stand.
    for (MixDevice* device : candidates)
        if (!video && SameName(mode->deviceName, sizeof(mode->deviceName), device->name) && device->id == wantedId)
            video = device;
    CDeviceMode wanted;
    CopyModeData(wanted, *mode);
    for (MixDevice* device : candidates)
        if (!video && device->FindMode(&wanted, 0)) video = device;
    if (!video && !candidates.empty()) video = candidates.front();
    if (!video) return 0;

    MixDevice* audio = nullptr;
    // The sound partner must share id and unit with the picture device. A device with both media
    // matches itself, and then both slots hold the same pointer.
    for (MixDevice* device : inputs)
        if (!audio && device->direction == MIXDEV_DIR_IN && device->role == MIXDEV_ROLE_MAIN &&
            (device->media == MIXDEV_MEDIA_AUDIO || device->media == MIXDEV_MEDIA_BOTH) &&
            device->id == video->id && device->unit == video->unit)
            audio = device;

    CopyModeData(video->liveMode, *mode);
    video->traceLog = g_pTraceLog;
    for (MixDevice* device : {video, audio}) {
        if (!device) continue;
        // A device that is already open is taken over as it runs, without a second Open or Start.
        if (device->openState != MIXDEV_OPEN && device->Open(this, nullptr) == 0) device->Start();
    }
    CLightLockHolder hold(liveLock_);
    live_[index] = video;
    // The partner sits LIVE_INPUT_COUNT places further on: input 2 has its picture in slot 2 and
    // its sound in slot 6.
    if (audio) live_[index + LIVE_INPUT_COUNT] = audio;
    return 0;
}

int DeviceManager::CloseLiveInput(int index)
{
    if (index < 0 || index >= LIVE_INPUT_COUNT) return -1;
    // Held until both devices are closed, so CallLive cannot reach a device halfway through
    // closing.
    CLightLockHolder hold(liveLock_);
    MixDevice* video = live_[index];
    MixDevice* audio = live_[index + LIVE_INPUT_COUNT];
    live_[index] = live_[index + LIVE_INPUT_COUNT] = nullptr;
    if (video) CloseDevice(video);
    if (audio && audio != video) CloseDevice(audio);
    return 0;
}

int DeviceManager::StopLiveDevices()
{
    CLightLockHolder hold(liveLock_);
    for (MixDevice* device : live_)
        if (device) device->StopCapture();
    return 0;
}

int DeviceManager::IsLiveInputOpen(int index)
{
    if (index < 0 || index >= LIVE_INPUT_COUNT) return 0;
    CLightLockHolder hold(liveLock_);
    // Answers from the slot table, not from the device's openState, and looks at the picture slot
    // only.
    return live_[index] ? 1 : 0;
}

// Picks the slot from the index in params plus the offset: index 1 with offset 4 reaches slot 5,
// the sound of input 1. The 0 returned means the call was passed on; the device's own answer is
// dropped.
int DeviceManager::CallLive(LiveCallbackParams* params, int offset, int (MixDevice::*call)(LiveCallbackParams*))
{
    if (!params || params->liveIndex < 0 || params->liveIndex >= LIVE_INPUT_COUNT) return -1;
    CLightLockHolder hold(liveLock_);
    MixDevice* device = live_[params->liveIndex + offset];
    if (!device) return -1;
    (device->*call)(params);
    return 0;
}

int DeviceManager::SetLiveVideoCallback(LiveCallbackParams* params)
{
    return CallLive(params, 0, &MixDevice::SetVideoCallback);
}

int DeviceManager::ClearLiveVideoCallback(LiveCallbackParams* params)
{
    return CallLive(params, 0, &MixDevice::ClearVideoCallback);
}

int DeviceManager::SetLiveAudioCallback(LiveCallbackParams* params)
{
    return CallLive(params, LIVE_INPUT_COUNT, &MixDevice::SetAudioCallback);
}

int DeviceManager::ClearLiveAudioCallback(LiveCallbackParams* params)
{
    return CallLive(params, LIVE_INPUT_COUNT, &MixDevice::ClearAudioCallback);
}

int DeviceManager::Rescan()
{
    MixDeviceList found;
    {
        // Held through the whole loop so that ReleasePlugins cannot take the loaders away while
        // their enumerators are in use.
        CLightLockHolder hold(pluginLock_);
        for (LibraryLoader* loader : plugins_) {
            MixDeviceEnumerator* enumerator = loader->enumerator;
            if (!enumerator) continue;
            try {
                if (enumerator->CanRescan() && enumerator->Rescan() >= 0) enumerator->GetDevices(&found);
            } catch (...) {
                KernelTrace(TRACE_ERROR, "Device plug-in failed while rescanning: %s\r\n", loader->Path().c_str());
            }
        }
    }
    // The device-list lock is taken after the plug-in lock is released, in the
    // order LoadPlugins takes them.
    CLightLockHolder hold(deviceListLock_);
    for (MixDevice* device : found) {
        if (!device) continue;
        TraceDevice(device);
        // Outputs with a special role stay out of the main list, as in SortDevice, and a rescan
        // leaves the special output pointers as they are.
        if (HasBit(device->direction, MIXDEV_DIR_OUT) && device->role != MIXDEV_ROLE_MAIN &&
            device->media >= MIXDEV_MEDIA_AUDIO && device->media <= MIXDEV_MEDIA_BOTH)
            continue;
        MixDevice* known = nullptr;
        for (MixDevice* listed : mainList_) {
            // Devices are matched by name, because a rescan may hand out a new object for a device
            // already listed. The listed object keeps its place, and the new one gets a copy of
            // its modes but is not added.
            if (std::strncmp(listed->name, device->name, MIXDEV_NAME_SIZE) == 0) {
                known = listed;
                break;
            }
        }
        if (known) {
            if (known != device) {
                CDeviceModeList modes;
                known->GetModes(&modes, 0);
                device->SetModes(&modes, 0);
            }
        } else {
            mainList_.push_back(device);
        }
    }
    return 0;
}
