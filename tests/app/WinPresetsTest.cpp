// Window presets: their names in the menu, the paths they are saved to,
// the places their slots give a window, and on a started program saved,
// listed, restored and deleted through the presets popup, with hostile and
// damaged preset files beside them.

#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "app/WinPresets.h"
#include "model/FileUtils.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/FileDialog.h"
#include "platform/win32/Path.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(WinPresets, MenuTextsSavePathsAndNames)
{
    const std::pair<const char*, const char*> texts[] = {
        {"Studio.Prst", "Studio"}, {"two.dots.Prst", "two.dots"}, {"R&D.Prst", "R&&D"}, {"plain", "plain"},
    };
    for (const auto& [file, text] : texts)
        EXPECT_EQ(PresetMenuText(file), text) << file;
    const std::pair<const char*, const char*> paths[] = {
        {"C:\\Presets\\Edit", "C:\\Presets\\Edit.Prst"},
        {"C:\\Presets\\Edit.txt", "C:\\Presets\\Edit.Prst"},
        {"C:\\my.folder\\Edit", "C:\\my.folder\\Edit.Prst"},    // a dotted folder keeps its name
        {"/home/u/v2.0/Edit.Prst", "/home/u/v2.0/Edit.Prst"},
    };
    for (const auto& [chosen, path] : paths)
        EXPECT_EQ(PresetSavePath(chosen), path) << chosen;
    for (const char* bad : {"", "..", "../x.Prst", "a/b.Prst", "a\\b.Prst", "x..Prst"})
        EXPECT_FALSE(IsSafePresetName(bad)) << bad;
    EXPECT_TRUE(IsSafePresetName("Studio & Co.Prst"));
}

// Saved coordinates are taken in 64 bits: no stored value overflows them,
// and a window is placed only where the client area shows it.
TEST(WinPresets, SavedSlotsPlaceWindowsInsideTheArea)
{
    const SIZE area{1000, 600};
    struct Case { CWinPlacementEntry slot; BOOL placed; RECT place; };
    const Case cases[] = {
        {{10, 410, 20, 320, 0}, TRUE, {10, 20, 410, 320}},
        {{0, 0, 0, 100, 0}, FALSE, {}},                               // empty
        {{INT_MIN, INT_MAX, 0, 100, 0}, TRUE, {0, 0, 1000, 100}},     // overflowing width, cut to the area
        {{INT_MAX - 5, INT_MAX, 0, 100, 0}, TRUE, {995, 0, 1000, 100}}, // far to the right: moved in
        {{-500, -100, 0, 100, 0}, TRUE, {0, 0, 400, 100}},            // to the left: moved in
        {{0, 10, INT_MAX, INT_MIN, 0}, FALSE, {}},                    // a height that wraps is empty
        {{900, 1300, 500, 700, 0}, TRUE, {600, 400, 1000, 600}},      // partly outside: moved in
    };
    for (const Case& c : cases) {
        RECT place{};
        EXPECT_EQ(SavedPlaceInArea(c.slot, area, &place), c.placed) << c.slot.left << "," << c.slot.right;
        if (c.placed) {
            EXPECT_EQ(place.left, c.place.left) << c.slot.left;
            EXPECT_EQ(place.top, c.place.top) << c.slot.left;
            EXPECT_EQ(place.right, c.place.right) << c.slot.left;
            EXPECT_EQ(place.bottom, c.place.bottom) << c.slot.left;
        }
    }
}

namespace {

struct OpenProgram {
    ProgramSession* session = nullptr;
    explicit OpenProgram(const std::string& name)
    {
        session = new ProgramSession(WriteTestProject(WorkFolder(name), "Presets", 2));
        EXPECT_TRUE(session->started);
        fs::remove_all(WinPresetsFolder());
        fs::create_directories(WinPresetsFolder());
        UiTestHooks::Reset();
        UiTestHooks::SetUnattended(true);
    }
    ~OpenProgram() { delete session; }
    CMainFrame& Frame() { return *static_cast<CMainFrame*>(session->Frame()); }
    CTessaroApp& App() { return session->app; }
    void Command(UINT id)
    {
        Frame().SendMessage(WM_COMMAND, id);
        session->ui.Pump();
    }
    // The two submenus' item texts of the presets popup, as the person sees them.
    std::vector<std::string> PopupItems()
    {
        UiTestHooks::AnswerPopupMenu(0);
        Command(ID_WINDOW_PRESETS);
        const auto menus = UiTestHooks::PopupMenusShown();
        return menus.empty() ? std::vector<std::string>{} : menus.back();
    }
    RECT Place(CWnd* frame)
    {
        RECT r;
        frame->GetWindowRect(&r);
        frame->GetParent()->ScreenToClient(&r);
        return r;
    }
    void SaveAs(const std::string& name)
    {
        UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [name, typed = false](CDialog& d, int* result) mutable {
            if (!typed) {
                static_cast<CFileDialog&>(d).SetFileNameText(name.c_str());
                d.SendMessage(WM_COMMAND, IDOK);
                typed = true;
            }
            if (d.IsWindowVisible())
                return false;
            *result = d.ModalResult();
            return true;
        });
        Command(ID_SAVE_PRESET_AS);
    }
};

bool Contains(const std::vector<std::string>& items, const std::string& item)
{
    for (const std::string& i : items)
        if (i.find(item) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(WinPresets, SavedPresetIsListedRestoredAndDeleted)
{
    OpenProgram p("roundtrip");
    ASSERT_NE(g_pVUMeterFrame, nullptr);
    g_pVUMeterFrame->SetWindowPos(nullptr, 40, 30, 300, 200, SWP_NOZORDER);
    const RECT saved = p.Place(g_pVUMeterFrame);
    p.SaveAs("Studio & Co.txt");
    EXPECT_TRUE(fs::exists(fs::path(WinPresetsFolder()) / "Studio & Co.Prst"));
    EXPECT_EQ(fs::file_size(fs::path(WinPresetsFolder()) / "Studio & Co.Prst"), 460u);
    EXPECT_TRUE(Contains(p.PopupItems(), "Studio && Co"));

    g_pVUMeterFrame->SetWindowPos(nullptr, 200, 100, 250, 150, SWP_NOZORDER);
    p.Command(ID_RESTORE_PRESET_FIRST);
    const RECT restored = p.Place(g_pVUMeterFrame);
    EXPECT_EQ(restored.left, saved.left);
    EXPECT_EQ(restored.top, saved.top);
    EXPECT_EQ(restored.right - restored.left, saved.right - saved.left);

    p.PopupItems();
    p.Command(ID_DELETE_PRESET_FIRST);
    EXPECT_FALSE(fs::exists(fs::path(WinPresetsFolder()) / "Studio & Co.Prst"));
    EXPECT_FALSE(Contains(p.PopupItems(), "Studio"));
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty());
}

// Twenty presets at most in each submenu; a damaged file is reported and
// changes nothing; a file whose name would leave the folder is not offered.
TEST(WinPresets, ListIsBoundedAndDamagedOrHostileFilesChangeNothing)
{
    OpenProgram p("hostile");
    const fs::path folder = WinPresetsFolder();
    CWinPlacementEntry block[kWinPlacementCount] = {};
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ(WritePresetFile((folder / ("P" + std::to_string(100 + i) + ".Prst")).string(), block), 0);
    std::ofstream(folder / "A damaged.Prst", std::ios::binary) << std::string(2000, 'x');
    std::ofstream(folder / "A..sneaky.Prst", std::ios::binary) << std::string(460, '\0');
    const std::vector<std::string> items = p.PopupItems();
    EXPECT_FALSE(Contains(items, "sneaky"));
    EXPECT_TRUE(Contains(items, "A damaged"));
    EXPECT_FALSE(Contains(items, "P119")) << "only twenty are offered";
    EXPECT_TRUE(Contains(items, "P118"));

    CWinPlacementEntry before[kWinPlacementCount];
    std::memcpy(before, p.App().GetProject()->m_Header.placements, sizeof before);
    p.Command(ID_RESTORE_PRESET_FIRST);   // "A damaged" sorts first
    EXPECT_EQ(std::memcmp(before, p.App().GetProject()->m_Header.placements, sizeof before), 0);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts().front().find("damaged"), std::string::npos);
    // An index past the list does nothing.
    p.Command(ID_RESTORE_PRESET_LAST);
    p.Command(ID_DELETE_PRESET_LAST);
    EXPECT_TRUE(fs::exists(folder / "P100.Prst"));
}

TEST(WinPresets, DefaultPresetIsWrittenWhole)
{
    OpenProgram p("default");
    p.Command(ID_SET_DEFAULT_PRESET);
    char programFolder[MAX_PATH] = {};
    GetProgramFolder(programFolder);
    const fs::path file = fs::path(MapToHostPath(programFolder)) / "default.Prst";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 460u);
    CWinPlacementFile record{};
    ASSERT_EQ(ReadPresetFile(file.string(), &record), 0);
    EXPECT_EQ(std::memcmp(record.placements, p.App().GetProject()->m_Header.placements, sizeof record.placements), 0);
}
