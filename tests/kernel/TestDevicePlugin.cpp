// Small device plug-ins for the device manager and kernel tests. One source,
// built once per kind (TEST_PLUGIN_KIND):
//   1 roles:    inputs, partners and special outputs of every role; can rescan
//   2 preview:  a second preview video output, enumerated after kind 1
//   3 throws:   appends a device, then throws while enumerating
//   4 failopen: a main output with video and audio whose Open fails
//   5 role3:    role-3 outputs with picture only, sound only and both
//   6 noenum:   hands out no enumerator
// Each plug-in reports what happens to it through TestPlugin_SetLog.

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/MixDeviceEnumerator.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void (*g_log)(const char*) = nullptr;

void Log(const std::string& line)
{
    if (g_log) g_log(line.c_str());
}

class TestDevice : public MixDevice {
public:
    TestDevice(const char* deviceName, int deviceId, int deviceUnit, int dir, int mediaKind, int deviceRole,
               int tr = 0)
    {
        std::strncpy(name, deviceName, sizeof(name) - 1);
        id = deviceId;
        unit = deviceUnit;
        direction = dir;
        media = mediaKind;
        role = deviceRole;
        trFlag = tr;
    }
    ~TestDevice() override { Log(std::string("delete:") + name); }

    int Open(DeviceManager* owner, HWND window) override
    {
        Log(std::string("open:") + name);
        if (failOpen) return -1;
        openState = MIXDEV_OPEN;
        return 0;
    }
    int Close() override
    {
        if (openState != MIXDEV_CLOSED) Log(std::string("close:") + name);
        openState = MIXDEV_CLOSED;
        return 0;
    }
    int Start() override
    {
        Log(std::string("start:") + name);
        return 0;
    }
    int SetVideoOutputCallback(MixOutputCallback callback, void* context) override { return 0; }
    int SetAudioOutputCallback(MixOutputCallback callback, void* context) override { return 0; }

    bool failOpen = false;
};

// Adds one mode of the given size at 25 frames per second.
void AddMode(TestDevice* device, int width, int height)
{
    auto* mode = new CDeviceMode;
    mode->width = width;
    mode->height = height;
    device->modeLists[0].Add(mode);
}

class TestEnumerator : public MixDeviceEnumerator {
public:
    TestEnumerator()
    {
#if TEST_PLUGIN_KIND == 1
        auto* camA = new TestDevice("Cam A", 7, 0, MIXDEV_DIR_IN, MIXDEV_MEDIA_VIDEO, 0);
        AddMode(camA, 720, 576);
        devices_.push_back(camA);
        devices_.push_back(new TestDevice("Cam A Audio", 7, 0, MIXDEV_DIR_IN, MIXDEV_MEDIA_AUDIO, 0));
        devices_.push_back(new TestDevice("Cam A Audio Unit 1", 7, 1, MIXDEV_DIR_IN, MIXDEV_MEDIA_AUDIO, 0));
        auto* camB = new TestDevice("Cam B", 8, 0, MIXDEV_DIR_IN, MIXDEV_MEDIA_BOTH, 0);
        AddMode(camB, 1920, 1080);
        devices_.push_back(camB);
        devices_.push_back(new TestDevice("Main Out", 9, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_BOTH, 0));
        devices_.push_back(new TestDevice("Preview A", 10, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 1));
        devices_.push_back(new TestDevice("Preview Sound", 11, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_AUDIO, 2));
        devices_.push_back(new TestDevice("Ignored", 12, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 3));
        devices_.push_back(new TestDevice("Multicam", 13, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 4));
        devices_.push_back(new TestDevice("Multicam Sound", 14, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_AUDIO, 4));
        devices_.push_back(new TestDevice("Multicam Both", 15, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_BOTH, 4));
        devices_.push_back(new TestDevice("Alt Preview", 16, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 5));
        devices_.push_back(new TestDevice("Deck", 17, 0, MIXDEV_DIR_IN, MIXDEV_MEDIA_BOTH, 0, 1));
#elif TEST_PLUGIN_KIND == 2
        devices_.push_back(new TestDevice("Preview B", 20, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 1));
#elif TEST_PLUGIN_KIND == 3
        devices_.push_back(new TestDevice("Thrower", 30, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 1));
#elif TEST_PLUGIN_KIND == 4
        auto* out = new TestDevice("Refusing Out", 40, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_BOTH, 0);
        out->failOpen = true;
        devices_.push_back(out);
#elif TEST_PLUGIN_KIND == 5
        devices_.push_back(new TestDevice("Role3 Picture", 50, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_VIDEO, 3));
        devices_.push_back(new TestDevice("Role3 Sound", 51, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_AUDIO, 3));
        devices_.push_back(new TestDevice("Role3 Both", 52, 0, MIXDEV_DIR_OUT, MIXDEV_MEDIA_BOTH, 3));
#endif
    }
    ~TestEnumerator() override
    {
        Log("release");
        for (MixDevice* device : devices_) delete device;
    }

    int GetDevices(MixDeviceList* list) override
    {
        for (MixDevice* device : devices_) list->push_back(device);
#if TEST_PLUGIN_KIND == 3
        throw std::runtime_error("enumeration failed");
#endif
        return 0;
    }
    int GetDevicesEx(MixDeviceList* list, int flags) override { return 0; }
    int CanRescan() override { return TEST_PLUGIN_KIND == 1; }
    int Rescan() override
    {
        // A device plugged in since the last look, and a fresh object for a known one.
        devices_.push_back(new TestDevice("Cam C", 21, 0, MIXDEV_DIR_IN, MIXDEV_MEDIA_VIDEO, 0));
        devices_.push_back(new TestDevice("Cam A", 7, 0, MIXDEV_DIR_IN, MIXDEV_MEDIA_VIDEO, 0));
        return 0;
    }

private:
    std::vector<MixDevice*> devices_;
};

}  // namespace

EXPORT int InitSystemDevices(MixDeviceEnumerator** out, int flags)
{
#if TEST_PLUGIN_KIND == 6
    *out = nullptr;
#else
    *out = new TestEnumerator;
#endif
    return 0;
}

EXPORT int ReleaseSystemDevices(MixDeviceEnumerator** enumerator)
{
    Log(*enumerator ? "release-system" : "release-system-without-enumerator");
    delete *enumerator;
    *enumerator = nullptr;
    return 0;
}

EXPORT void TestPlugin_SetLog(void (*log)(const char*))
{
    g_log = log;
}
