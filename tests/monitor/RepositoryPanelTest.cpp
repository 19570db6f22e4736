// The repository panel: its stored column layout and the defaults a
// damaged one gives, the rows of the clip types shown, then the panel in
// the running program, reached from the Window menu, in grid and tile mode.

#include "tests/timeline/TimelineTestSupport.h"

#include "model/Track.h"
#include "monitor/RepositoryLayout.h"
#include "monitor/RepositoryPanel.h"
#include "monitor/ThumbnailServer.h"
#include "res/RepositoryIds.h"
#include "timeline/ComponentBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The block's layout bytes, as the panel stores them.
constexpr size_t kCountAt = 1, kWidthsAt = 5, kOrderAt = 85, kVisibleAt = 105;

// Stores a valid layout that differs from the defaults in its grid flag, one width (333 in place
// of 220) and the swapped columns 2 and 3, so a fallback to the defaults can be told from a
// successful read.
void StoreSoundLayout(CRepository* repository)
{
    RepositoryLayout layout;
    layout.grid = 1;
    layout.widths[2] = 333;
    std::swap(layout.order[2], layout.order[3]);
    WriteRepositoryLayout(repository, layout);
}

// Makes a clip of 2000 ms at 40 ms a frame. The copies stop one byte short of the end of each
// field, leaving its last byte as the constructor set it. The media name matters for its
// extension, which one of the cells shows.
CComponent* Clip(int32_t type, const char* title)
{
    auto* c = new CComponent;
    c->type = type;
    strncpy(c->title, title, sizeof c->title - 1);
    strncpy(c->mediaPath, "missing-media.mov", sizeof c->mediaPath - 1);
    c->duration = 2000;
    c->stop = 2000;
    c->frameDuration = 400000;
    return c;
}

} // namespace

TEST(RepositoryLayout, DamagedBlocksGiveTheDefaultColumns)
{
    CRepository sound;
    StoreSoundLayout(&sound);
    // The undamaged block must read back as stored; without this, defaults in the cases below
    // would prove nothing about the damage.
    const RepositoryLayout read = ReadRepositoryLayout(sound);
    EXPECT_EQ(read.grid, 1);
    EXPECT_EQ(read.widths[2], 333);
    EXPECT_EQ(read.order[2], 3);

    struct Case {
        const char* name;
        std::function<void(uint8_t*)> damage;
    };
    // Each case spoils one field of an otherwise valid block. Widths take four bytes each, so
    // kWidthsAt + 8 is column 2; order and visibility take one byte per column. After the swap,
    // position 3 already holds column 2, so putting 2 at position 4 shows it twice.
    const Case cases[] = {
        {"no layout stored", [](uint8_t* b) { memset(b, 0, kRepositoryBlockSize); }},
        {"seven columns", [](uint8_t* b) { int32_t n = 7; memcpy(b + kCountAt, &n, 4); }},
        {"negative column count", [](uint8_t* b) { int32_t n = -20; memcpy(b + kCountAt, &n, 4); }},
        {"negative width", [](uint8_t* b) { int32_t w = -5; memcpy(b + kWidthsAt + 8, &w, 4); }},
        {"huge width", [](uint8_t* b) { int32_t w = 1 << 30; memcpy(b + kWidthsAt, &w, 4); }},
        {"order past the columns", [](uint8_t* b) { b[kOrderAt + 4] = 25; }},
        {"column shown twice", [](uint8_t* b) { b[kOrderAt + 4] = 2; }},
        {"visible flag 3", [](uint8_t* b) { b[kVisibleAt + 1] = 3; }},
    };
    for (const Case& c : cases) {
        CRepository repository;
        StoreSoundLayout(&repository);
        c.damage(repository.m_Block);
        const RepositoryLayout layout = ReadRepositoryLayout(repository);
        // Column 2 was stored as 333, so 220 shows that a single bad field discards the whole
        // column layout and not just itself.
        EXPECT_EQ(layout.widths[2], 220) << c.name;
        EXPECT_EQ(layout.widths[19], 600) << c.name;
        for (int i = 0; i < kRepositoryColumns; ++i) {
            EXPECT_EQ(layout.order[i], i) << c.name;
            EXPECT_EQ(layout.visible[i], 1) << c.name;
        }
    }
    CRepository flagged;
    // Byte 0 lies outside the column data and holds the grid flag.
    flagged.m_Block[0] = 7;
    EXPECT_EQ(ReadRepositoryLayout(flagged).grid, 0) << "a grid flag that is neither 0 nor 1 shows tiles";
}

TEST(RepositoryLayout, RowsCountOnlyTheTypesShownAndCellsFormat)
{
    CComponentList clips;
    for (int32_t type : {COMPONENT_VIDEO, COMPONENT_AUDIO, COMPONENT_DMX, COMPONENT_MOVIE, COMPONENT_SEGMENT,
                         COMPONENT_LIVE, COMPONENT_EFFECTEDIT})
        clips.Add(Clip(type, "x"));
    // Seven clips give three rows. The two views differ in what they show: DMX has a tile but, as
    // the panel test below finds, no grid row.
    EXPECT_EQ(CountGridRows(clips), 3);
    EXPECT_TRUE(HasTile(COMPONENT_DMX));
    EXPECT_FALSE(HasTile(COMPONENT_EFFECTEDIT));

    CComponent& clip = *clips.GetAt(0);
    clip.width = 1920;
    clip.height = 1080;
    clip.inUse = 1;
    // 2000 ms at 40 ms a frame is 50 frames, padded to four digits.
    EXPECT_EQ(RepositoryCellText(clip, 6), "0050");
    EXPECT_EQ(RepositoryCellText(clip, 9), "Used");
    EXPECT_EQ(RepositoryCellText(clip, 10), "mov");
    // One second is 10000000 units of 100 ns; divided by 400000 that is 25 frames per second.
    EXPECT_EQ(RepositoryCellText(clip, 11), "25.00");
    EXPECT_EQ(RepositoryCellText(clip, 12), "1920 x 1080");
    EXPECT_EQ(RepositoryCellText(clip, 13), "") << "no aspect stored";
    // An index past the last column answers an empty text.
    EXPECT_EQ(RepositoryCellText(clip, 99), "");
}

TEST(RepositoryPanel, WindowMenuShowsTheGridThenTheTilesWithoutWaiting)
{
    TimelineSession t({TimelineSpec{"T1", "Cut", 20000, {TrackSpec{TRACK_VIDEO, {}}}}});
    ASSERT_NE(g_pProject, nullptr);
    {
        // A repository saved with a damaged layout asking for the grid.
        auto* repository = new CRepository;
        strncpy(repository->name, "Bin", sizeof repository->name - 1);
        repository->m_Block[0] = 1;
        int32_t widths = -40;
        // Despite the variable's name this lands on the column count, making it -40. The columns
        // then fall back to their defaults, while the grid flag in byte 0 is still honoured: the
        // panel opens as a grid with column 2 at 220.
        memcpy(repository->m_Block + kCountAt, &widths, 4);
        for (int32_t type : {COMPONENT_VIDEO, COMPONENT_DMX, COMPONENT_AUDIO})
            repository->m_Components.Add(Clip(type, "clip"));
        // The program is already running, so the list is changed under its lock. The block ends
        // before the menu command is sent, which releases the lock first.
        CLightLockHolder hold(g_pProject->m_Repositories.m_OuterLock);
        g_pProject->m_Repositories.Add(repository);
    }
    t.program->Frame()->SendMessage(WM_COMMAND, ID_WINDOW_REPOSITORY, 0);
    t.program->ui.Pump(100);
    CRepositoryPanel* panel = CRepositoryPanel::GetActivePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->m_pGrid, nullptr);
    // The DMX clip is in the repository as well but gets no row.
    EXPECT_EQ(panel->m_pGrid->GetRowCount(), 3) << "a header and a row each for the video and the audio clip";
    EXPECT_EQ(panel->m_pGrid->GetColumnWidth(2), 220);
    EXPECT_EQ(std::string(panel->m_pGrid->GetItemText(0, 2)), "Title");
    EXPECT_EQ(std::string(panel->m_pGrid->GetItemText(1, 2)), "clip");

    panel->SendMessage(WM_COMMAND, ID_REPOSITORY_SHOW_TILES, 0);
    t.program->ui.Pump(100);
    // Switching to tiles removes the grid, so the pointer must not be kept across the command.
    EXPECT_EQ(panel->m_pGrid, nullptr);
    ASSERT_EQ(panel->m_Items.size(), 3u) << "the DMX clip has a tile";
    EXPECT_EQ(panel->m_Items[0]->m_Rect.left, 3);
    EXPECT_EQ(panel->m_Items[0]->m_Rect.top, 11);
    // Tiles stand side by side, with 6 pixels between one right edge and the next left edge.
    EXPECT_EQ(panel->m_Items[1]->m_Rect.left, 3 + panel->m_TileWidth + 6);
    // Painting asks the server for the thumbnail and draws what it has now.
    panel->UpdateWindow();
    t.program->ui.Pump(50);
    if (g_pThumbnailServer)
        EXPECT_NE(panel->m_Items[0]->m_pPicture1, nullptr);
    // The byte was 1 when the repository was added, so 0 shows that the menu command wrote the new
    // mode back.
    EXPECT_EQ(g_pProject->m_Repositories.GetAt(0)->m_Block[0], 0) << "the mode is kept in the repository";

    // A click selects a tile; a click beside them selects none.
    panel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    // The first tile starts at 3, 11, so the point 10, 20 falls inside it; 2000, 2000 below lies
    // beyond the last of the three.
    EXPECT_EQ(panel->m_SelectedIndex, 0);
    panel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2000, 2000));
    EXPECT_EQ(panel->m_SelectedIndex, -1);
}
