/*
 * Runs a DeviceManager against folders of small test plug-ins and checks how it sorts devices into
 * lists and role slots, picks live inputs, reopens the preview and shuts down. The PluginFolder
 * comes first in each test because it sets the program folder that Initialize searches. Where call
 * order matters, the plug-in log is connected after Initialize, since the library must already be
 * loaded, and LogIndex then gives the position of a line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "KernelTestSupport.h"
#include "kernel/DeviceManager.h"
#include "kernel/LiveCallbackParams.h"

namespace {

std::vector<std::string> Names(const MixDeviceList& list)
{
    std::vector<std::string> names;
    for (MixDevice* device : list) names.emplace_back(device->name);
    return names;
}

std::string NameOf(const MixDevice* device)
{
    // An empty slot becomes a printable name, so the tables below can expect "(none)" without a
    // separate null check.
    return device ? device->name : "(none)";
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Index of the first log line equal to text, or -1.
int LogIndex(const std::string& text)
{
    // PluginLog answers a copy, so the iterators stay valid even if a plug-in writes another line
    // meanwhile.
    auto log = PluginLog();
    auto at = std::find(log.begin(), log.end(), text);
    return at == log.end() ? -1 : int(at - log.begin());
}

CDeviceMode LiveMode(const char* deviceName, int deviceId, int width, int height)
{
    CDeviceMode mode;
    std::strncpy(mode.deviceName, deviceName, sizeof(mode.deviceName) - 1);
    mode.deviceId = deviceId;
    mode.width = width;
    mode.height = height;
    mode.liveEnabled = 1;
    return mode;
}

}  // namespace

// One plug-in offers devices of several directions and roles. Plain inputs and outputs must land
// in the two lists, in the order checked here, and devices with a special role only in the
// manager's slots.
TEST(DeviceManager, SortsDevicesByDirectionMediaAndRole)
{
    PluginFolder folder("roles", {TEST_PLUGIN_ROLES});
    DeviceManager manager;
    ASSERT_EQ(manager.Initialize(), 0);

    MixDeviceList outputs, inputs;
    ASSERT_EQ(manager.GetOutputDevices(&outputs), 0);
    ASSERT_EQ(manager.GetInputDevices(&inputs), 0);
    EXPECT_EQ(Names(outputs), (std::vector<std::string>{"Main Out"}));
    EXPECT_EQ(Names(inputs), (std::vector<std::string>{"Cam A", "Cam A Audio", "Cam A Audio Unit 1", "Cam B"}));

    const struct {
        MixDevice* slot;
        const char* expected;
    } slots[] = {
        {manager.previewVideo, "Preview A"},
        {manager.previewAudio, "Preview Sound"},
        {manager.multicamVideo, "Multicam"},
        {manager.multicamAudio, "Multicam Sound"},   // a role-4 device with both media is not listed
        {manager.altPreviewVideo, "Alt Preview"},
        {manager.altPreviewAudio, "(none)"},
        {manager.monitorOutput, "(none)"},
    };
    for (const auto& s : slots) EXPECT_EQ(NameOf(s.slot), s.expected);

    // The ignored output is nowhere; the TR device is known but not an input.
    EXPECT_FALSE(Contains(Names(outputs), "Ignored"));
    EXPECT_FALSE(Contains(Names(inputs), "Deck"));
    EXPECT_EQ(manager.GetOutputDevices(nullptr), -1);
}

// Role 3 output with both media takes the preview video slot and one with sound alone the preview
// audio slot; only the picture-only one is dropped.
TEST(DeviceManager, ARoleThreeOutputIsIgnoredOnlyWithPicturesAlone)
{
    PluginFolder folder("role3", {TEST_PLUGIN_ROLE3});
    DeviceManager manager;
    manager.Initialize();
    EXPECT_EQ(NameOf(manager.previewVideo), "Role3 Both");
    EXPECT_EQ(NameOf(manager.previewAudio), "Role3 Sound");
    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    EXPECT_TRUE(outputs.empty()) << "the picture-only output is in no list";
}

TEST(DeviceManager, APluginWithoutEnumeratorIsStillReleased)
{
    PluginFolder folder("noenum", {TEST_PLUGIN_NOENUM});
    // The log is shared by the whole process, so lines left by an earlier test would shift the
    // index 0 expected at the end.
    ClearPluginLog();
    {
        // The inner scope destroys the manager, and with it releases the plug-in, before the log
        // is read. The log has to be connected inside it, while the library is still loaded.
        DeviceManager manager;
        manager.Initialize();
        EXPECT_EQ(manager.LoadedPluginCount(), 1u);
        ASSERT_TRUE(ConnectPluginLog(folder.LinkOf(TEST_PLUGIN_NOENUM)));
    }
    EXPECT_EQ(LogIndex("release-system-without-enumerator"), 0);
}

TEST(DeviceManager, LastEnumeratedPreviewWinsAndUnknownDevicesAreNotFound)
{
    PluginFolder folder("two-previews", {TEST_PLUGIN_ROLES, TEST_PLUGIN_PREVIEW});
    DeviceManager manager;
    manager.Initialize();
    // Both plug-ins bring a preview output, and the slot holds a single device: Preview B has
    // replaced Preview A.
    EXPECT_EQ(NameOf(manager.previewVideo), "Preview B");
    EXPECT_EQ(manager.LoadedPluginCount(), 2u);

    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(manager.FindDevice(outputs[0]), outputs[0]);
    EXPECT_EQ(manager.FindDevice(manager.previewVideo), nullptr);  // special outputs are not in the lists
    EXPECT_EQ(manager.CloseDevice(manager.previewVideo), -1);
}

TEST(DeviceManager, PluginsThatFailLeaveNoDevices)
{
    PluginFolder folder("failing", {TEST_PLUGIN_THROWS, NULL_PLUGIN});
    // Plain text under a library's name makes loading itself fail, a different case from the
    // plug-in that loads and then throws.
    folder.AddFile("Device_Garbage.so", "not a library");
    folder.AddFile("Other.so", "ignored by name");
    DeviceManager manager;
    manager.Initialize();

    EXPECT_EQ(manager.previewVideo, nullptr) << "the throwing plug-in's device stayed";
    // Of the four files in the folder only the null plug-in counts as loaded.
    EXPECT_EQ(manager.LoadedPluginCount(), 1u);
    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    EXPECT_EQ(Names(outputs), (std::vector<std::string>{"Null Output", "Null Video Output", "Null Audio Output"}));
}

TEST(DeviceManager, EmptyOrMissingFolderGivesEmptyLists)
{
    PluginFolder folder("empty", {});
    // The constructor has already created the folder, so it is removed here to let Initialize meet
    // a missing directory.
    std::filesystem::remove_all(folder.MixDevices());
    DeviceManager manager;
    manager.Initialize();
    MixDeviceList outputs, inputs;
    manager.GetOutputDevices(&outputs);
    manager.GetInputDevices(&inputs);
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(inputs.empty());
    CDeviceMode mode = LiveMode("Cam A", 7, 720, 576);
    // Opening answers 0 even though there is no device to open; only IsLiveInputOpen tells whether
    // an input is really running.
    EXPECT_EQ(manager.OpenLiveInput(0, &mode), 0);
    EXPECT_EQ(manager.IsLiveInputOpen(0), 0);
}

TEST(DeviceManager, LiveInputChoosesByNameThenFormatThenFirst)
{
    PluginFolder folder("live", {TEST_PLUGIN_ROLES});
    DeviceManager manager;
    manager.Initialize();

    // Each row falls one step further through the choice. "Cam Z" matches no name, so 1920 x 1080
    // leads to Cam B, which offers that format; 640 x 480 is offered by none, which leaves the
    // first video input, Cam A.
    const struct {
        CDeviceMode mode;
        const char* video;
        const char* audio;
    } cases[] = {
        {LiveMode("Cam B", 8, 720, 576), "Cam B", "Cam B"},          // name and id; its own partner
        {LiveMode("Cam Z", 99, 1920, 1080), "Cam B", "Cam B"},       // a device offering the format
        {LiveMode("Cam Z", 99, 640, 480), "Cam A", "Cam A Audio"},   // the first video input; unit 1 is no partner
    };
    for (const auto& c : cases) {
        ASSERT_EQ(manager.OpenLiveInput(1, &c.mode), 0);
        EXPECT_EQ(manager.IsLiveInputOpen(1), 1);
        LiveCallbackParams params;
        params.liveIndex = 1;
        EXPECT_EQ(manager.SetLiveVideoCallback(&params), 0);
        MixDeviceList inputs;
        manager.GetInputDevices(&inputs);
        // The open devices are found by looking through the input list, which works because each
        // round closes its input before the next one opens another.
        std::string openVideo, openAudio;
        for (MixDevice* device : inputs)
            if (device->openState == MIXDEV_OPEN) (device->media == MIXDEV_MEDIA_AUDIO ? openAudio : openVideo) = device->name;
        EXPECT_EQ(openVideo, c.video) << c.mode.deviceName << " " << c.mode.width;
        // Cam B serves as its own sound partner and is recorded under openVideo, so openAudio is
        // compared only when the sound comes from a separate device.
        if (std::string(c.audio) != c.video) EXPECT_EQ(openAudio, c.audio);
        EXPECT_EQ(manager.CloseLiveInput(1), 0);
        EXPECT_EQ(manager.IsLiveInputOpen(1), 0);
    }

    // The name and id match Cam A, yet a mode with liveEnabled 0 opens nothing and still answers
    // 0.
    CDeviceMode disabled = LiveMode("Cam A", 7, 720, 576);
    disabled.liveEnabled = 0;
    EXPECT_EQ(manager.OpenLiveInput(0, &disabled), 0);
    EXPECT_EQ(manager.IsLiveInputOpen(0), 0);

    LiveCallbackParams params;
    const int badIndexes[] = {-1, 4};
    for (int index : badIndexes) {
        params.liveIndex = index;
        EXPECT_EQ(manager.SetLiveVideoCallback(&params), -1) << index;
        EXPECT_EQ(manager.IsLiveInputOpen(index), 0) << index;
    }
    params.liveIndex = 2;
    EXPECT_EQ(manager.SetLiveAudioCallback(&params), -1) << "empty entry";
    EXPECT_EQ(manager.SetLiveVideoCallback(nullptr), -1);
    // The same disabled mode was accepted for index 0, so the -1 here comes from the index alone.
    EXPECT_EQ(manager.OpenLiveInput(4, &disabled), -1);
    EXPECT_EQ(manager.CloseLiveInput(4), -1);
}

TEST(DeviceManager, ReopenCodesCloseOnlyOrOpenWithoutClosing)
{
    PluginFolder folder("reopen", {TEST_PLUGIN_ROLES});
    DeviceManager manager;
    manager.Initialize();
    ASSERT_TRUE(ConnectPluginLog(folder.LinkOf(TEST_PLUGIN_ROLES)));
    CDeviceMode mode;
    // An arbitrary non-null value stands for the preview window; the other two windows are null.
    HWND preview = reinterpret_cast<HWND>(0x10);
    manager.OpenSpecialOutputs(preview, nullptr, nullptr, &mode);
    ASSERT_EQ(manager.previewVideo->openState, MIXDEV_OPEN);
    EXPECT_EQ(manager.previewAudio->openState, MIXDEV_OPEN);

    manager.ReopenPreviewOutputs(REOPEN_CLOSE_ONLY);
    EXPECT_EQ(manager.previewVideo->openState, MIXDEV_CLOSED);

    ClearPluginLog();
    manager.ReopenPreviewOutputs(REOPEN_WITHOUT_CLOSE);
    EXPECT_EQ(manager.previewVideo->openState, MIXDEV_OPEN);
    // The close-only call before has already closed the device, so this code must go straight to
    // opening, with no close line in the log.
    EXPECT_EQ(LogIndex("close:Preview A"), -1);

    ClearPluginLog();
    // An ordinary code does both steps, the close before the open, and leaves the preview open.
    manager.ReopenPreviewOutputs(20);
    EXPECT_LT(LogIndex("close:Preview A"), LogIndex("open:Preview A"));
    EXPECT_EQ(manager.previewVideo->openState, MIXDEV_OPEN);
    ClearPluginLog();
}

TEST(DeviceManager, ReleaseClosesOpenDevicesBeforeTheLibraryGoes)
{
    PluginFolder folder("release", {TEST_PLUGIN_ROLES});
    // Created on the heap so that the test decides when the manager is destroyed: after the log is
    // cleared and before it is read.
    auto* manager = new DeviceManager;
    manager->Initialize();
    ASSERT_TRUE(ConnectPluginLog(folder.LinkOf(TEST_PLUGIN_ROLES)));
    CDeviceMode mode;
    manager->OpenSpecialOutputs(reinterpret_cast<HWND>(0x10), reinterpret_cast<HWND>(0x20), nullptr, &mode);
    MixDeviceList outputs;
    manager->GetOutputDevices(&outputs);
    // Opened on the device itself and not through the manager, which must nevertheless close it on
    // destruction.
    outputs[0]->Open(manager, nullptr);  // as a player holds the main output

    ClearPluginLog();
    delete manager;
    const int release = LogIndex("release");
    ASSERT_GE(release, 0);
    // Closing a device runs code inside the plug-in library, so each close line has to come before
    // the plug-in's release; afterwards that code may be unloaded.
    for (const char* line : {"close:Preview A", "close:Preview Sound", "close:Multicam", "close:Main Out"}) {
        const int at = LogIndex(line);
        EXPECT_GE(at, 0) << line;
        EXPECT_LT(at, release) << line;
    }
}

TEST(DeviceManager, RescanAddsNewDevicesAndKeepsKnownOnes)
{
    PluginFolder folder("rescan", {TEST_PLUGIN_ROLES});
    DeviceManager manager;
    manager.Initialize();
    // Enumerates the same plug-in a second time. Cam C is not among the inputs after Initialize
    // alone, while Cam A is offered again and must still be listed once.
    ASSERT_EQ(manager.Rescan(), 0);
    MixDeviceList inputs, outputs;
    manager.GetInputDevices(&inputs);
    manager.GetOutputDevices(&outputs);
    auto names = Names(inputs);
    EXPECT_TRUE(Contains(names, "Cam C"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Cam A"), 1);
    EXPECT_EQ(Names(outputs), (std::vector<std::string>{"Main Out"})) << "role outputs stay out of the main list";
}
