// The system output in a host that does not export its platform layers: the
// plug-in then runs on private copies of them. Sound still plays; no window
// of the host can be reached, so nothing is drawn and no dialog is shown; and
// the settings are never saved from a private copy of the registry store,
// which would write an old view of the file over the host's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "KernelTestSupport.h"
#include "kernel/DeviceManager.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

namespace fs = std::filesystem;

namespace {

std::string WorkFolder()
{
    const char* work = std::getenv("TESSARO_TEST_WORK");
    return work ? work : fs::temp_directory_path().string();
}

int CountFrame(MediaBuffer*, int, void* context)
{
    ++*static_cast<std::atomic<int>*>(context);
    return 0;
}

}  // namespace

TEST(SystemDevicePrivateHost, PlaysSoundButReachesNoWindowAndSavesNoSettings)
{
    const std::string file = WorkFolder() + "/private-host.raw";
    const std::string config = WorkFolder() + "/private-host.asoundrc";
    std::ofstream(config) << "pcm.!default {\n    type file\n    slave.pcm \"sink\"\n    file \"" << file
                          << "\"\n    format \"raw\"\n}\npcm.sink {\n    type null\n}\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

    UiTestApp app;
    PluginFolder folder("private-host", {SYSTEM_PLUGIN});
    DeviceManager manager;
    manager.Initialize();
    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    ASSERT_EQ(outputs.size(), 1u);
    MixDevice* output = outputs[0];

    std::atomic<int> frames{0};
    output->SetVideoOutputCallback(&CountFrame, &frames);
    ASSERT_EQ(output->Open(&manager, nullptr), 0);
    ASSERT_EQ(output->Start(), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frames < 50 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    output->Close();
    output->SetVideoOutputCallback(nullptr, nullptr);
    EXPECT_GE(frames, 50);
    EXPECT_GT(fs::file_size(file), 0u) << "the sound reached the card";

    EXPECT_EQ(output->ShowSettings(nullptr, 0), -1) << "a dialog in a window layer of its own is not shown";
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty());

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Preview", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    ASSERT_NE(manager.previewVideo, nullptr);
    EXPECT_EQ(manager.previewVideo->Open(&manager, host.m_hWnd), 0) << "opens all the same, showing nothing";
    manager.previewVideo->Start();
    EXPECT_EQ(host.GetWindow(GW_CHILD), nullptr) << "no picture window was made in the host's window";
    manager.previewVideo->Close();
    host.DestroyWindow();
    unsetenv("ALSA_CONFIG_PATH");
}
