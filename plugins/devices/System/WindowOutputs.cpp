/*
 * Takes frames from the mixer, turns them into pictures and holds each back until its sound is
 * due. A preview frame is one Deliver; a multicam frame runs from BeginMulticam over a Deliver for
 * each angle to EndMulticam, joined by building_. Calls that change the state wait for mutex_,
 * while frame calls only try it. Pictures appear only after Open with a window and then Start, and
 * not while suspended.
 */
#include "plugins/devices/System/WindowOutputs.h"

#include <cstring>

#include "plugins/devices/System/SoundLatency.h"
#include "plugins/devices/DeviceModes.h"
#include "plugins/devices/System/SystemModes.h"

namespace {

// The outputs described here share this id; unit, role and media tell them apart.
constexpr int32_t kSystemDeviceId = 2;

void Describe(MixDevice& device, const char* deviceName, int32_t deviceMedia, int32_t deviceRole, int32_t deviceUnit)
{
    std::strncpy(device.name, deviceName, sizeof(device.name) - 1);
    device.id = kSystemDeviceId;
    device.unit = deviceUnit;
    device.direction = MIXDEV_DIR_OUT;
    device.media = deviceMedia;
    device.role = deviceRole;
}

}  // namespace

WindowOutput::WindowOutput(const char* deviceName, int32_t deviceRole, int32_t deviceUnit)
{
    Describe(*this, deviceName, MIXDEV_MEDIA_VIDEO, deviceRole, deviceUnit);
    FillDeviceModes(&modeLists[0], deviceName, kSystemDeviceId);
}

WindowOutput::~WindowOutput()
{
    Close();
}

int WindowOutput::GetVideoMediaType(AM_MEDIA_TYPE* type)
{
    return FillVideoMediaType(type, deviceMode);
}

int WindowOutput::Open(DeviceManager* owner, HWND window)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Open leaves the output stopped and the line empty, so a new Start is needed and no picture
    // of an earlier session comes out.
    heardLine_.clear();
    running_ = false;
    suspended_ = false;
    // Without a window the output opens all the same and shows nothing.
    if (window && window_.Attach(window) && width_ > 0) window_.SetSize(width_, height_);
    if (!window) window_.Detach();
    openState = MIXDEV_OPEN;
    return 0;
}

int WindowOutput::Close()
{
    std::lock_guard<std::mutex> guard(mutex_);
    heardLine_.clear();
    running_ = false;
    suspended_ = false;
    window_.Detach();
    openState = MIXDEV_CLOSED;
    return 0;
}

int WindowOutput::Suspend(int flags)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Waiting pictures stay in the line, unlike in Stop, and move on with the first frames after
    // Resume.
    suspended_ = true;
    return 0;
}

int WindowOutput::Resume()
{
    std::lock_guard<std::mutex> guard(mutex_);
    suspended_ = false;
    return 0;
}

int WindowOutput::Start()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (openState != MIXDEV_OPEN) return -1;
    running_ = true;
    return 0;
}

int WindowOutput::Stop()
{
    std::lock_guard<std::mutex> guard(mutex_);
    heardLine_.clear();
    running_ = false;
    return 0;
}

int WindowOutput::SetWindowSize(int cx, int cy, int bits)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) return -1;
    width_ = cx;
    height_ = cy;
    // With no window attached this does nothing, and Open applies the kept size later.
    window_.SetSize(cx, cy);
    return 0;
}

// The caller holds mutex_. With a latency of 3, pictures 1 to 3 wait and picture 4 releases
// picture 1; with 0 each is shown at once. The latency is read for each picture: if it falls from
// 3 to 1, the loop drops the two oldest to catch up.
void WindowOutput::PresentWhenHeard(VideoPicturePtr picture)
{
    if (!picture) return;
    const size_t late = size_t(SoundLatencyFrames());
    heardLine_.push_back(std::move(picture));
    while (heardLine_.size() > late + 1) heardLine_.pop_front();
    if (heardLine_.size() <= late) return;  // the first frames after a start wait for their sound
    VideoPicturePtr due = std::move(heardLine_.front());
    heardLine_.pop_front();
    window_.Present(std::move(due));
}

HWND WindowOutput::PictureWindow()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return window_.IsAlive() ? window_.Handle() : nullptr;
}

int PreviewOutput::Deliver(MediaBuffer* buffer, int argument, int code)
{
    if (!buffer || code != MIXDEV_DELIVER_PREVIEW) return -1;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    // A frame left out answers 0, so the mixer does not take it for a failure.
    if (!lock.owns_lock() || !CanDraw()) return 0;
    // The pixels are copied at window size, so the picture can wait in the line after the mixer
    // has its buffer back.
    VideoPicturePtr picture = FrameToPicture(*buffer, window_.Size());
    if (!picture) return -1;
    PresentWhenHeard(std::move(picture));
    return 0;
}

int MulticamOutput::SetMulticamLayerCount(int count)
{
    if (count < 1) return -1;
    // Taken up by the next BeginMulticam; a grid being built keeps its count.
    layerCount_ = count;
    return 0;
}

int MulticamOutput::BeginMulticam()
{
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    // Cleared before the lock is checked, so when this frame is skipped its angles are not added
    // to an unfinished earlier grid.
    building_ = false;
    if (!lock.owns_lock() || !CanDraw()) return 0;
    grid_.SetLayerCount(layerCount_);
    grid_.Begin(window_.Size());
    building_ = true;
    return 0;
}

int MulticamOutput::Deliver(MediaBuffer* buffer, int argument, int code)
{
    if (!buffer || code != MIXDEV_DELIVER_MULTICAM) return -1;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    // A missed lock costs only this angle; the rest of the grid is still built.
    if (!lock.owns_lock() || !building_) return 0;
    grid_.Add(*buffer);
    return 0;
}

int MulticamOutput::EndMulticam(int code)
{
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !building_) return 0;
    building_ = false;
    // Asked again because Stop, Suspend or Close may have run since BeginMulticam.
    if (CanDraw()) PresentWhenHeard(PictureOf(grid_.End()));
    return 0;
}

PreviewAudioOutput::PreviewAudioOutput(const char* deviceName, int32_t deviceUnit)
{
    Describe(*this, deviceName, MIXDEV_MEDIA_AUDIO, MIXDEV_ROLE_PREVIEW, deviceUnit);
}

int PreviewAudioOutput::GetAudioMediaType(AM_MEDIA_TYPE* type)
{
    return FillAudioMediaType(type);
}

int PreviewAudioOutput::Open(DeviceManager* owner, HWND window)
{
    openState = MIXDEV_OPEN;
    return 0;
}

int PreviewAudioOutput::Close()
{
    openState = MIXDEV_CLOSED;
    return 0;
}

int PreviewAudioOutput::Deliver(MediaBuffer* buffer, int argument, int code)
{
    // The buffer is only checked for null, and the answer does not depend on Open.
    return buffer && code == MIXDEV_DELIVER_MONITOR ? 0 : -1;
}
