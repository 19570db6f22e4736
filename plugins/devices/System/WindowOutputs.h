#pragma once
// The outputs that show the program in the host's windows: the preview and
// the alternate preview (each frame as it is delivered), the multicam output
// (all angles in a grid), and the preview audio output.
//
// Deliver runs on the mixer's thread and must never hold it up: when Open,
// Close or a resize holds the output, that frame is left out.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "kernel/MixDevice.h"
#include "plugins/devices/System/MulticamGrid.h"
#include "plugins/devices/System/VideoWindow.h"

class WindowOutput : public MixDevice {
public:
    WindowOutput(const char* deviceName, int32_t deviceRole, int32_t deviceUnit);
    ~WindowOutput() override;

    int GetVideoOutCount() override { return 1; }
    int GetVideoMediaType(AM_MEDIA_TYPE* type) override;
    int Open(DeviceManager* owner, HWND window) override;
    int Close() override;
    int Suspend(int flags) override;
    int Resume() override;
    int Start() override;
    int Stop() override;
    int SetWindowSize(int cx, int cy, int bits) override;

    // The picture window, for tests: null when none is shown.
    HWND PictureWindow();

protected:
    // Held by the frame calls (try_lock) and by every change of state.
    std::mutex mutex_;
    VideoWindow window_;
    bool running_ = false;
    bool suspended_ = false;
    int width_ = 0;    // the size the host asked for, kept across Close and Open
    int height_ = 0;

    bool CanDraw() const { return running_ && !suspended_ && window_.IsAlive(); }
    // Shows the picture once the sound of its frame is heard: the frames the
    // card has queued later (at once without a card).
    void PresentWhenHeard(VideoPicturePtr picture);

private:
    std::deque<VideoPicturePtr> heardLine_;
};

class PreviewOutput : public WindowOutput {
public:
    PreviewOutput(const char* deviceName, int32_t deviceRole, int32_t deviceUnit)
        : WindowOutput(deviceName, deviceRole, deviceUnit) {}
    int Deliver(MediaBuffer* buffer, int argument, int code) override;
};

class MulticamOutput : public WindowOutput {
public:
    MulticamOutput(const char* deviceName, int32_t deviceUnit) : WindowOutput(deviceName, MIXDEV_ROLE_MULTICAM, deviceUnit) {}
    int SetMulticamLayerCount(int count) override;
    int BeginMulticam() override;
    int EndMulticam(int code) override;
    int Deliver(MediaBuffer* buffer, int argument, int code) override;

private:
    MulticamGrid grid_;
    std::atomic<int> layerCount_{1};
    bool building_ = false;
};

// The preview's sound: the main output already plays the same mix, so the
// buffers are taken, not played a second time.
class PreviewAudioOutput : public MixDevice {
public:
    explicit PreviewAudioOutput(const char* deviceName, int32_t deviceUnit);
    int GetAudioOutCount() override { return 1; }
    int GetAudioMediaType(AM_MEDIA_TYPE* type) override;
    int Open(DeviceManager* owner, HWND window) override;
    int Close() override;
    int Deliver(MediaBuffer* buffer, int argument, int code) override;
};
