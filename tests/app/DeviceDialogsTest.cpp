// The output and live device dialogs on a started program with the null
// plug-in's devices, run through the window layer as a person would: they
// open on the project's modes, a change restarts the kernel with it and goes
// into the project, a mode the device refuses brings the old one back, and
// rescans and device settings run with the output threads at rest.

#include "app/ChangeDeviceDialog.h"
#include "app/ChangeLiveDeviceDialog.h"
#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "model/RegistryHelper.h"
#include "model/Timecode.h"
#include "platform/win32/Path.h"
#include "res/SetupIds.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A function of the loaded null plug-in.
template <class F>
F NullPluginFunction(const char* name)
{
    const fs::path plugin = fs::path(GetProgramFolderHostPath()) / "MixDevices" / "Device_Null.so";
    void* module = dlopen(plugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    auto function = reinterpret_cast<F>(dlsym(module, name));
    dlclose(module);   // the manager keeps it loaded
    return function;
}

void Remember(const char* value, int32_t index)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "");
    registry.SetDword("Tessaro", value, index);
}

int32_t Remembered(const char* value)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "");
    return registry.GetDword("Tessaro", value, -1);
}

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::vector<std::string> ComboItems(CDialog& d, int id)
{
    std::vector<std::string> items;
    CWnd* combo = d.GetDlgItem(id);
    const int count = int(combo->SendMessage(CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        combo->SendMessage(CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        items.push_back(text);
    }
    return items;
}

int IndexOf(const std::vector<std::string>& items, const std::string& item)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item)
            return int(i);
    return -1;
}

// A person's choice in a combo box.
void Choose(CDialog& d, int id, const std::string& item)
{
    const int index = IndexOf(ComboItems(d, id), item);
    ASSERT_GE(index, 0) << item;
    CWnd* combo = d.GetDlgItem(id);
    combo->SendMessage(CB_SETCURSEL, WPARAM(index));
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo->m_hWnd));
}

std::string Selected(CDialog& d, int id)
{
    CString text;
    d.GetDlgItem(id)->GetWindowText(text);
    return text.GetString();
}

// The null plug-in beside this program, where the device manager looks.
void InstallNullOutput()
{
    const fs::path folder = fs::path(GetProgramFolderHostPath()) / "MixDevices";
    fs::create_directories(folder);
    const fs::path link = folder / "Device_Null.so";
    std::error_code error;
    if (!fs::exists(link))
        fs::create_symlink(NULL_PLUGIN, link, error);
}

struct OpenProgram {
    ProgramSession* session = nullptr;
    explicit OpenProgram(const std::string& name)
    {
        InstallNullOutput();
        // The remembered indices name another device than the project's.
        Remember("newPrjTargetDevice", 1);
        Remember("newPrjTargetFormat", 3);
        session = new ProgramSession(WriteTestProject(WorkFolder(name), "Devices", 2));
        EXPECT_TRUE(session->started);
        UiTestHooks::Reset();
        UiTestHooks::SetUnattended(true);
    }
    ~OpenProgram() { delete session; }
    CMainFrame& Frame() { return *static_cast<CMainFrame*>(session->Frame()); }
    CProject& Project() { return *session->app.GetProject(); }
    AppPlayKernel& Kernel() { return *session->app.GetKernel(); }
    // Runs a dialog from its command with a person's actions, then the button pressed.
    void Run(UINT command, int templateId, std::function<void(CDialog&)> act, int press)
    {
        UiTestHooks::AnswerDialogWhen(templateId, [&, pressed = false](CDialog& d, int* result) mutable {
            if (!pressed) {
                act(d);
                pressed = true;
                if (d.GetDlgItem(press))
                    d.SendMessage(WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), LPARAM(d.GetDlgItem(press)->m_hWnd));
            }
            if (d.IsWindowVisible()) {
                *result = IDCANCEL;
                return true;
            }
            *result = d.ModalResult();
            return true;
        });
        Frame().SendMessage(WM_COMMAND, command);
        session->ui.Pump();
    }
};

}  // namespace

// The dialog shows the device and format the project runs on, whatever the
// remembered indices say, so "Apply" without a change changes nothing.
TEST(DeviceDialogs, OutputDialogOpensOnTheProjectsModeAndApplyKeepsIt)
{
    OpenProgram p("output-same");
    const int modifiedBefore = p.Project().m_Modified;
    CDeviceModeData before;
    std::memcpy(&before, static_cast<CDeviceModeData*>(&p.Project().m_DeviceModes[0]), sizeof before);
    std::vector<std::string> devices;
    bool settingsEnabled = false;
    p.Run(ID_TIMELINE_DEVICE_SETTINGS, IDD_CHANGE_DEVICE, [&](CDialog& d) {
        devices = ComboItems(d, IDC_DEV_DEVICE);
        EXPECT_EQ(Selected(d, IDC_DEV_DEVICE), "Null Output");
        EXPECT_EQ(Selected(d, IDC_DEV_FORMAT), "HD 1920x1080 25p");
        settingsEnabled = ::IsWindowEnabled(d.GetDlgItem(IDC_DEV_SETTINGS)->m_hWnd);
        p.session->ui.SavePng(d, "device-dialog.png");
    }, IDOK);
    // Sound alone never appears.
    EXPECT_EQ(IndexOf(devices, "Null Audio Output"), -1);
    EXPECT_GE(IndexOf(devices, "Null Video Output"), 0);
    EXPECT_TRUE(settingsEnabled);
    EXPECT_EQ(std::memcmp(&before, static_cast<CDeviceModeData*>(&p.Project().m_DeviceModes[0]), sizeof before), 0);
    EXPECT_EQ(p.Project().m_Modified, modifiedBefore);
    EXPECT_EQ(Remembered("newPrjTargetDevice"), IndexOf(devices, "Null Output"));
    EXPECT_EQ(Remembered("newPrjTargetFormat"), 5);
}

TEST(DeviceDialogs, ChosenOutputModeRestartsTheKernelAndGoesIntoTheProject)
{
    OpenProgram p("output-change");
    const int modifiedBefore = p.Project().m_Modified;
    std::string firstFormat;
    p.Run(ID_TIMELINE_DEVICE_SETTINGS, IDD_CHANGE_DEVICE, [&](CDialog& d) {
        Choose(d, IDC_DEV_DEVICE, "Null Video Output");
        firstFormat = Selected(d, IDC_DEV_FORMAT);   // a new device starts at its first format
        Choose(d, IDC_DEV_FORMAT, "HD 1280x720 50p");
    }, IDOK);
    EXPECT_EQ(firstFormat, "PAL 720x576 25i");
    const CDeviceMode& mode = p.Project().m_DeviceModes[0];
    EXPECT_EQ(FieldText(mode.deviceName, sizeof mode.deviceName), "Null Video Output");
    EXPECT_EQ(mode.deviceId, 3);
    EXPECT_EQ(FieldText(mode.modeName, sizeof mode.modeName), "HD 1280x720 50p");
    EXPECT_EQ(mode.width, 1280);
    EXPECT_GT(p.Project().m_Modified, modifiedBefore);
    EXPECT_EQ(FieldText(p.Kernel().outputMode.modeName, sizeof mode.modeName), "HD 1280x720 50p");
    EXPECT_DOUBLE_EQ(g_DefaultFrameRate, 50.0);
    CString title;
    p.Frame().GetWindowText(title);
    EXPECT_NE(std::string(title).find("HD 1280x720 50p"), std::string::npos) << title;
    EXPECT_NE(std::string(g_StatusBar.GetPaneText(3)).find("Null Video Output"), std::string::npos);

    // Cancel leaves everything as it is.
    const int modifiedAfter = p.Project().m_Modified;
    p.Run(ID_TIMELINE_DEVICE_SETTINGS, IDD_CHANGE_DEVICE, [&](CDialog& d) { Choose(d, IDC_DEV_DEVICE, "Null Output"); },
          IDCANCEL);
    EXPECT_EQ(FieldText(mode.deviceName, sizeof mode.deviceName), "Null Video Output");
    EXPECT_EQ(p.Project().m_Modified, modifiedAfter);
}

// A device that cannot start in the chosen mode leaves the old mode running
// and in the project, and the person is told.
TEST(DeviceDialogs, RefusedModeBringsTheOldModeBack)
{
    OpenProgram p("output-refused");
    auto refuse = NullPluginFunction<void (*)(const char*)>("NullDevice_RefuseMode");
    ASSERT_NE(refuse, nullptr);
    refuse("NTSC 720x480 29.97i");
    const int modifiedBefore = p.Project().m_Modified;
    p.Run(ID_TIMELINE_DEVICE_SETTINGS, IDD_CHANGE_DEVICE,
          [&](CDialog& d) { Choose(d, IDC_DEV_FORMAT, "NTSC 720x480 29.97i"); }, IDOK);
    refuse(nullptr);
    const CDeviceMode& mode = p.Project().m_DeviceModes[0];
    EXPECT_EQ(FieldText(mode.modeName, sizeof mode.modeName), "HD 1920x1080 25p");
    EXPECT_EQ(p.Project().m_Modified, modifiedBefore);
    EXPECT_EQ(FieldText(p.Kernel().outputMode.modeName, sizeof mode.modeName), "HD 1920x1080 25p");
    EXPECT_NE(p.Kernel().GetVideoOutputDevice(), nullptr) << "the old mode runs again";
    EXPECT_DOUBLE_EQ(g_DefaultFrameRate, 25.0);
    bool told = false;
    for (const std::string& text : MessageTexts())
        told = told || text.find("previous modes are back") != std::string::npos;
    EXPECT_TRUE(told);
}

// A device added to the plug-in shows after "Rescan Dev."; the device's own
// settings and the rescan find the output threads stopped.
TEST(DeviceDialogs, RescanFindsANewDeviceAndSettingsRunWithTheOutputAtRest)
{
    OpenProgram p("rescan");
    auto addExtra = NullPluginFunction<void (*)(int)>("NullDevice_SetExtraOutput");
    auto settingsShown = NullPluginFunction<int (*)(int*)>("NullDevice_SettingsShown");
    ASSERT_NE(addExtra, nullptr);
    ASSERT_NE(settingsShown, nullptr);
    int runningBefore = 0;
    const int shownBefore = settingsShown(&runningBefore);
    std::vector<std::string> beforeRescan, afterRescan;
    p.Run(ID_TIMELINE_DEVICE_SETTINGS, IDD_CHANGE_DEVICE, [&](CDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEV_SETTINGS, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_DEV_SETTINGS)->m_hWnd));
        beforeRescan = ComboItems(d, IDC_DEV_DEVICE);
        addExtra(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEV_RESCAN, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_DEV_RESCAN)->m_hWnd));
        afterRescan = ComboItems(d, IDC_DEV_DEVICE);
        addExtra(0);
    }, IDCANCEL);
    int runningAfter = 0;
    EXPECT_EQ(settingsShown(&runningAfter), shownBefore + 1);
    EXPECT_EQ(runningAfter, runningBefore) << "an output ran while the settings showed";
    EXPECT_EQ(IndexOf(beforeRescan, "Null Output 2"), -1);
    EXPECT_GE(IndexOf(afterRescan, "Null Output 2"), 0);
    EXPECT_EQ(afterRescan.size(), beforeRescan.size() + 1);
    EXPECT_NE(p.Kernel().GetVideoOutputDevice(), nullptr) << "the output runs again";
}

// A device that moved to another place of the list since the indices were
// remembered is still found by its name and id.
TEST(DeviceDialogs, MovedDeviceIsFoundByNameAndId)
{
    setenv("TESSARO_NULL_EXTRA_OUTPUT", "1", 1);
    OpenProgram p("moved");
    unsetenv("TESSARO_NULL_EXTRA_OUTPUT");
    CDeviceMode& mode = p.Project().m_DeviceModes[0];
    mode.deviceId = 1;
    Remember("newPrjTargetDevice", 1);
    std::vector<std::string> devices;
    p.Run(ID_TIMELINE_DEVICE_SETTINGS, IDD_CHANGE_DEVICE, [&](CDialog& d) {
        devices = ComboItems(d, IDC_DEV_DEVICE);
        EXPECT_EQ(Selected(d, IDC_DEV_DEVICE), "Null Output");
    }, IDCANCEL);
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front(), "Null Output 2");
}

// Row 1 on a fake input: the kernel opens it, the project keeps it; a row
// left off keeps its combos empty and disabled; two rows on one source are
// warned about.
TEST(DeviceDialogs, LiveInputsAreChosenPerRow)
{
    OpenProgram p("live");
    for (int row = 1; row <= 4; ++row) {
        Remember(("newPrjLiveDevice" + std::to_string(row)).c_str(), 0);
        Remember(("newPrjLiveFormat" + std::to_string(row)).c_str(), 0);
    }
    std::vector<std::string> offRow;
    bool offEnabled = true;
    p.Run(ID_LIVE_SETTINGS, IDD_CHANGE_LIVE_DEVICE, [&](CDialog& d) {
        offRow = ComboItems(d, IDC_LIVE_DEVICE2);
        offEnabled = ::IsWindowEnabled(d.GetDlgItem(IDC_LIVE_DEVICE2)->m_hWnd);
        p.session->ui.Click(d, IDC_LIVE_ENABLED1);
        Choose(d, IDC_LIVE_DEVICE1, "Null Live 3");
        Choose(d, IDC_LIVE_FORMAT1, "PAL 720x576 25i");
        p.session->ui.SavePng(d, "live-dialog.png");
    }, IDOK);
    EXPECT_TRUE(offRow.empty());
    EXPECT_FALSE(offEnabled);
    const CDeviceMode& live1 = p.Project().m_DeviceModes[1];
    EXPECT_EQ(live1.liveEnabled, 1);
    EXPECT_EQ(FieldText(live1.deviceName, sizeof live1.deviceName), "Null Live 3");
    EXPECT_EQ(g_pDeviceManager->IsLiveInputOpen(0), 1);
    EXPECT_EQ(p.Kernel().liveModes[0].liveEnabled, 1);
    EXPECT_EQ(p.Project().m_DeviceModes[2].liveEnabled, 0);

    // The same source on two rows: the warning, and Cancel keeps the dialog open.
    UiTestHooks::AnswerMessageBox("same device", IDCANCEL);
    bool stayedOpen = false;
    p.Run(ID_LIVE_SETTINGS, IDD_CHANGE_LIVE_DEVICE, [&](CDialog& d) {
        p.session->ui.Click(d, IDC_LIVE_ENABLED2);
        Choose(d, IDC_LIVE_DEVICE2, "Null Live 3");
        Choose(d, IDC_LIVE_FORMAT2, "PAL 720x576 25i");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItem(IDOK)->m_hWnd));
        stayedOpen = d.IsWindowVisible();
    }, IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(p.Project().m_DeviceModes[2].liveEnabled, 0);
    bool warned = false;
    for (const std::string& text : MessageTexts())
        warned = warned || text.find("same device") != std::string::npos;
    EXPECT_TRUE(warned);
}

// A device's name (up to 255 characters) always fits the 200 of a mode's field.
TEST(DeviceDialogs, DeviceNamesAreCutToTheirField)
{
    const std::string longName(255, 'N');
    struct Case { const char* name; size_t kept; };
    const Case cases[] = {{longName.c_str(), 199}, {"Null Output", 11}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        char field[200];
        std::memset(field, 'x', sizeof field);
        CopyBoundedName(field, sizeof field, c.name);
        EXPECT_EQ(strnlen(field, sizeof field), c.kept) << (c.name ? c.name : "null");
        EXPECT_EQ(field[sizeof field - 1], 0);
    }
}

// "RESTART_PREVIEW" (a preview setting changed) reopens the preview outputs
// with the output's presenting threads stopped, and starts them again.
TEST(DeviceDialogs, PreviewRestartRestsTheOutputFirst)
{
    OpenProgram p("restart-preview");
    auto suspends = NullPluginFunction<int (*)()>("NullDevice_Suspends");
    ASSERT_NE(suspends, nullptr);
    MixDevice* output = p.Kernel().GetVideoOutputDevice();
    ASSERT_NE(output, nullptr);
    const int before = suspends();
    p.Frame().SendMessage(WM_COMMAND, ID_PLAYER_RESTART_PREVIEW);
    EXPECT_EQ(suspends(), before + 1);
    EXPECT_EQ(p.Kernel().GetVideoOutputDevice(), output);
    EXPECT_EQ(output->openState, MIXDEV_OPEN);
}
