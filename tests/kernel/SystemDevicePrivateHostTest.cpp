// The system output in a host that does not export its platform layers: the
// plug-in binds to the host's windows, registry and model, so such a host
// cannot load it. The load fails cleanly, with a trace line, and the other
// plug-ins of the folder serve as before.

#include <gtest/gtest.h>

#include <string>

#include "KernelTestSupport.h"
#include "kernel/DeviceManager.h"
#include "model/TraceLog.h"

TEST(SystemDevicePrivateHost, TheLoadFailsCleanlyAndTheOtherPluginsServe)
{
    PluginFolder folder("private-host", {NULL_PLUGIN, SYSTEM_PLUGIN});
    CTraceLog log;
    g_pTraceLog = &log;
    DeviceManager manager;
    manager.Initialize();
    g_pTraceLog = nullptr;

    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    ASSERT_FALSE(outputs.empty());
    for (MixDevice* device : outputs)
        EXPECT_EQ(std::string(device->name).rfind("Null ", 0), 0u) << device->name;
    EXPECT_EQ(manager.previewVideo, nullptr);
    EXPECT_EQ(manager.multicamVideo, nullptr);
    EXPECT_EQ(manager.LoadedPluginCount(), 1u);

    bool said = false;
    CString line;
    while (log.TakeLine(line))
        if (std::string(static_cast<const char*>(line)).find("Device_System") != std::string::npos) said = true;
    EXPECT_TRUE(said) << "the failed load is in the trace log";
}
