/*
 * Shows the clips of one project repository as tiles or grid rows and sends the chosen clip, with
 * those linked to it, to the timeline. FetchRepository fills the working copy m_Repository;
 * changes are made there, handed back with SetRepository and shown by Reload. m_Items holds one
 * item per tile or row, and its index serves as selection, hit result and grid row minus one.
 * Where both are needed, the clip list's lock is taken before m_ItemsLock; keep that order. The
 * frame hosts the panel and makes itself known through g_pRepositoryFrame.
 */
#include "monitor/RepositoryPanel.h"

#include "app/ChildFrames.h"
#include "app/ColorScheme.h"
#include "editing/RepositoryClips.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/PaintDC.h"
#include "res/CommandIds.h"
#include "res/RepositoryIds.h"
#include "res/resource.h"
#include "timeline/ComponentItems.h"
#include "timeline/EditState.h"
#include "timeline/TrackInputCommands.h"

#include <algorithm>
#include <cstring>

// Set by the frame's constructor and cleared when its window or object goes, so it can be null at
// any use.
CRepositoryFrame* g_pRepositoryFrame = nullptr;

namespace {

constexpr UINT kGridId = 1001;
// The strip above the grid, in which OnPaint writes the repository's name.
constexpr int kGridTop = 20;

COLORREF OfflineBackground()
{
    const COLORREF c = COLOR_BK_TEXT;
    // Lifts only the red part: a background of 40, 40, 40 becomes 127, 40, 40, and one with more
    // red than that stays as it is.
    return RGB(std::max<int>(GetRValue(c), 127), GetGValue(c), GetBValue(c));
}

} // namespace

IMPLEMENT_DYNAMIC(RepositoryGridCtrl, CGridCtrl)

IMPLEMENT_DYNCREATE(CRepositoryPanel, CScrollView)
BEGIN_MESSAGE_MAP(CRepositoryPanel, CScrollView)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_COMMAND(ID_REPOSITORY_COPY_FROM_REPOSITORY, OnCopyFromRepository)
    ON_COMMAND(ID_REPOSITORY_SHOW_GRID, OnShowGrid)
    ON_COMMAND(ID_REPOSITORY_SHOW_TILES, OnShowTiles)
    ON_NOTIFY(NM_DBLCLK, kGridId, OnGridDblClick)
    ON_NOTIFY(GVN_SELCHANGED, kGridId, OnGridSelChanged)
    ON_NOTIFY(NM_RCLICK, kGridId, OnGridRClick)
END_MESSAGE_MAP()

CRepositoryPanel::CRepositoryPanel() = default;

CRepositoryPanel::~CRepositoryPanel() { DeleteItems(); }

CRepositoryPanel* CRepositoryPanel::GetActivePanel()
{
    // The host has one tab: the panel of its repository.
    return g_pRepositoryFrame ? g_pRepositoryFrame->GetPanel() : nullptr;
}

void CRepositoryPanel::DeleteItems()
{
    // Items, row indexes and grid go together, because the grid's rows stand for positions in
    // m_Items.
    CLightLockHolder hold(m_ItemsLock);
    for (CComponentBase* item : m_Items)
        delete item;
    m_Items.clear();
    m_GridClips.clear();
    if (m_pGrid) {
        // The grid's window may already have gone with its parent when the panel is destroyed;
        // then only the object is left to delete.
        if (m_pGrid->m_hWnd)
            m_pGrid->DestroyWindow();
        delete m_pGrid;
        m_pGrid = nullptr;
    }
}

bool CRepositoryPanel::FetchRepository()
{
    if (!g_pProject)
        return false;
    {
        CRepositoryList& list = g_pProject->m_Repositories;
        // Held from the count to the look-up, so the list can't become empty before its first
        // repository is taken.
        CLightLockHolder hold(list.m_OuterLock);
        if (list.GetCount() == 0) {
            // A project without a repository gets one to copy clips into.
            auto* made = new CRepository;
            CString name;
            name.LoadString(IDS_REPOSITORY_DEFAULT_NAME);
            strncpy(made->name, name.IsEmpty() ? "Repository" : static_cast<const char*>(name), sizeof made->name - 1);
            list.Add(made);
            ++g_pProject->m_Modified;
        }
        // An id that is no longer in the list, as after a change of project, falls back to the
        // first repository, which exists by now.
        if (list.FindById(m_RepositoryId) == nullptr)
            m_RepositoryId = list.GetAt(0)->id;
    }
    // The id tells GetRepository which repository to fill in.
    m_Repository.id = m_RepositoryId;
    g_pProject->GetRepository(&m_Repository);
    return true;
}

int CRepositoryPanel::Reload(BOOL rebuild)
{
    if (!FetchRepository())
        return -1;
    m_Layout = ReadRepositoryLayout(m_Repository);
    if (rebuild) {
        // The selection is kept by position, not by clip: after a rebuild, index 3 selects
        // whatever item is fourth.
        const int selected = m_SelectedIndex;
        DeleteItems();
        if (m_Layout.grid)
            BuildGrid();
        else
            BuildTiles();
        // The new items carry no selection yet. Without this reset, Select would see the same
        // index and return before marking one.
        m_SelectedIndex = -1;
        // The cast keeps the comparison signed; against an unsigned size, -1 would count as a huge
        // index.
        Select(selected < static_cast<int>(m_Items.size()) ? selected : -1);
    }
    // Needed although Select lays out too: it returns early when nothing is selected, and without
    // a rebuild it isn't called.
    LayoutTiles();
    if (m_hWnd)
        Invalidate();
    return 0;
}

int CRepositoryPanel::Refresh()
{
    if (!FetchRepository())
        return -1;
    // The marks are set on the working copy, so it has to be handed back before the project has
    // them.
    g_pProject->MarkRepositoryClipsInUse(&m_Repository);
    g_pProject->SetRepository(&m_Repository);
    {
        CLightLockHolder holdClips(m_Repository.m_Components.m_OuterLock);
        CLightLockHolder hold(m_ItemsLock);
        // Updates items in place, matched by clip id, so the selection and scroll position stay.
        // Items whose clip is gone keep their last data, and new clips show only after
        // Reload(TRUE).
        for (CComponentBase* item : m_Items)
            if (const CComponent* clip = m_Repository.m_Components.FindById(item->m_Clip.id))
                item->SetComponent(clip);
    }
    if (m_hWnd)
        Invalidate();
    return 0;
}

int CRepositoryPanel::CopyToRepository(CComponentList* clips)
{
    if (!clips || !FetchRepository())
        return -1;
    int copied;
    {
        // Both lists stay locked just for the copying; the locks are released before the
        // repository is stored and the panel reloaded.
        CLightLockHolder holdFrom(clips->m_OuterLock);
        CLightLockHolder hold(m_Repository.m_Components.m_OuterLock);
        copied = AppendWithNewIds(clips, &m_Repository.m_Components);
    }
    RepositoryLayout layout = m_Layout;
    // Copying clips in puts the columns back in plain order with all of them visible. Without a
    // grid window the widths stay as loaded.
    for (int i = 0; i < kRepositoryColumns; ++i) {
        layout.order[i] = static_cast<uint8_t>(i);
        layout.visible[i] = 1;
        if (m_pGrid && m_pGrid->m_hWnd)
            layout.widths[i] = m_pGrid->GetColumnWidth(i);
    }
    WriteRepositoryLayout(&m_Repository, layout);
    g_pProject->SetRepository(&m_Repository);
    Reload(TRUE);
    return copied;
}

void CRepositoryPanel::Select(int index)
{
    // Callers that need the marks applied again for the same index must reset m_SelectedIndex
    // first, as Reload does.
    if (index == m_SelectedIndex)
        return;
    m_SelectedIndex = index;
    {
        CLightLockHolder hold(m_ItemsLock);
        // Sets every item, so at most one is selected; -1 clears them all.
        for (size_t i = 0; i < m_Items.size(); ++i)
            m_Items[i]->SetSelState(static_cast<int>(i) == index ? 1 : 0);
    }
    LayoutTiles();
    if (m_hWnd)
        Invalidate();
}

void CRepositoryPanel::SetGridMode(BOOL grid)
{
    if (!FetchRepository())
        return;
    // Read afresh from the repository rather than from m_Layout, so that only the grid flag of the
    // stored layout is changed.
    RepositoryLayout layout = ReadRepositoryLayout(m_Repository);
    layout.grid = grid ? 1 : 0;
    WriteRepositoryLayout(&m_Repository, layout);
    g_pProject->SetRepository(&m_Repository);
    Reload(TRUE);
}

void CRepositoryPanel::BuildTiles()
{
    CLightLockHolder holdClips(m_Repository.m_Components.m_OuterLock);
    CLightLockHolder hold(m_ItemsLock);
    for (int32_t i = 0; const CComponent* clip = m_Repository.m_Components.GetAt(i); ++i) {
        if (!HasTile(clip->type))
            continue;
        CComponentBase* item = CreateComponentItem(clip->type, this);
        // A type without an item class is left out, so an index in m_Items need not match one in
        // the clip list.
        if (!item)
            continue;
        item->SetComponent(clip);
        item->SetMode(1);
        m_Items.push_back(item);
    }
}

void CRepositoryPanel::BuildGrid()
{
    CLightLockHolder holdClips(m_Repository.m_Components.m_OuterLock);
    CLightLockHolder hold(m_ItemsLock);
    const CComponentList& clips = m_Repository.m_Components;
    for (int32_t i = 0; const CComponent* clip = clips.GetAt(i); ++i) {
        if (!HasGridRow(clip->type))
            continue;
        if (CComponentBase* item = CreateComponentItem(clip->type, this)) {
            item->SetComponent(clip);
            item->SetMode(1);
            m_Items.push_back(item);
            // Remembers each row's place in the clip list, as skipped clips make the two differ:
            // if the second of three clips has no row, this holds 0 and 2.
            m_GridClips.push_back(i);
        }
    }
    // Without a window the items exist but no grid does; a later Reload(TRUE) makes it.
    if (!m_hWnd)
        return;
    m_pGrid = new RepositoryGridCtrl;
    RECT client{};
    GetClientRect(&client);
    if (!m_pGrid->Create(RECT{0, kGridTop, client.right, std::max<int>(client.bottom, kGridTop)}, this, kGridId)) {
        // With m_pGrid back at null, LayOut, ItemAt and OnPaint treat the items as tiles, so the
        // clips still show.
        delete m_pGrid;
        m_pGrid = nullptr;
        return;
    }
    const int rows = static_cast<int>(m_Items.size());
    m_pGrid->SetDefCellWidth(180);
    m_pGrid->SetDefCellHeight(32);
    m_pGrid->SetDefCellFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Row 0 holds the headers, so item r sits in row r + 1; OnGridSelChanged counts on this.
    m_pGrid->SetRowCount(rows + 1);
    m_pGrid->SetColumnCount(kRepositoryColumns);
    m_pGrid->SetFixedRowCount(1);
    m_pGrid->SetFixedColumnCount(1);
    m_pGrid->SetTextColor(COLOR_FG_TEXT);
    m_pGrid->SetTextBkColor(COLOR_BK_TEXT);
    m_pGrid->SetBkColor(COLOR_BK_TEXT);
    m_pGrid->SetListMode(TRUE);
    m_pGrid->SetRowHeight(0, 28);
    for (int c = 0; c < kRepositoryColumns; ++c) {
        // c is the place on screen and column the data shown there; widths and visibility go by
        // the data column. With order[2] = 8, the third place shows reel names at widths[8]. A
        // hidden column keeps its place at width 0.
        const int column = m_Layout.order[c];
        m_pGrid->SetColumnWidth(c, m_Layout.visible[column] ? m_Layout.widths[column] : 0);
        m_pGrid->SetItemText(0, c, RepositoryColumnHeader(column));
    }
    for (int r = 0; r < rows; ++r) {
        const CComponent& clip = m_Items[static_cast<size_t>(r)]->m_Clip;
        m_pGrid->SetItemData(r + 1, 0, static_cast<LPARAM>(r));
        for (int c = 0; c < kRepositoryColumns; ++c) {
            m_pGrid->SetItemText(r + 1, c, RepositoryCellText(clip, m_Layout.order[c]).c_str());
            if (clip.offline)
                m_pGrid->SetItemBkColour(r + 1, c, OfflineBackground());
        }
    }
}

void CRepositoryPanel::PlaceGrid()
{
    if (!m_pGrid || !m_pGrid->m_hWnd || !m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    // A panel lower than the title strip gives the grid height 0, not a negative one.
    m_pGrid->MoveWindow(0, kGridTop, client.right, std::max<int>(0, client.bottom - kGridTop));
}

void CRepositoryPanel::LayoutTiles()
{
    // The scroll bars coming or going resize the panel, which lays out again.
    if (m_InLayout)
        return;
    m_InLayout = true;
    LayOut();
    m_InLayout = false;
}

void CRepositoryPanel::LayOut()
{
    if (m_Compact) {
        m_TileWidth = 124;
        m_TileHeight = 86;
    } else {
        switch (g_AppConfig.m_MainConfig.iThumbSize) {
        case 0: m_TileWidth = 62, m_TileHeight = 48; break;
        case 2: m_TileWidth = 249, m_TileHeight = 173; break;
        default: m_TileWidth = 124, m_TileHeight = 86; break;
        }
    }
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    PlaceGrid();
    if (m_pGrid) {
        CLightLockHolder hold(m_ItemsLock);
        // In grid mode the items only hold the clips and the selection, so none of them may show
        // as a tile.
        for (CComponentBase* item : m_Items)
            item->Hide();
        return;
    }
    const int scrollY = m_hWnd ? GetScrollPosition().y : 0;
    // The last x at which a tile still fits. A client width of 400 with tiles of 124 gives 273:
    // tiles go to 3, 133 and 263, and the next, at 393, wraps.
    const int limit = client.right - m_TileWidth - 3;
    int x = 3, y = 11, rows = m_Items.empty() ? 0 : 1, perRow = 0;
    m_TilesPerRow = 0;
    {
        CLightLockHolder hold(m_ItemsLock);
        for (CComponentBase* item : m_Items) {
            // The first tile of a row never wraps, so a panel narrower than a tile gets one per
            // row without blank rows.
            if (perRow > 0 && x > limit) {
                x = 3;
                y += m_TileHeight + 6;
                ++rows;
                perRow = 0;
            }
            // Rectangles are in client coordinates with the scroll offset taken off, so painting
            // and hit tests use them directly, and each scroll has to lay out again.
            item->SetRect(x, y - scrollY, m_TileWidth, m_TileHeight, 0);
            item->Show();
            x += m_TileWidth + 6;
            m_TilesPerRow = std::max(m_TilesPerRow, ++perRow);
        }
    }
    // Leaves a little more than one tile of free space below the last row: three rows of 86 give
    // 371, while the last tile ends at 281.
    m_LaidOutHeight = rows * (m_TileHeight + 6) + m_TileHeight + 9;
    if (m_hWnd)
        SetScrollSizes(MM_TEXT, SIZE{std::max<int>(0, client.right - 20), m_LaidOutHeight},
                       SIZE{client.right, std::max<int>(1, client.bottom)}, SIZE{m_TileWidth, m_TileHeight + 6});
}

int CRepositoryPanel::ItemAt(POINT client) const
{
    // The grid reports its own clicks through notifications.
    if (m_pGrid)
        return -1;
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i]->HitTest(client.x, client.y, nullptr))
            return static_cast<int>(i);
    return -1;
}

int CRepositoryPanel::CopySelectedToTimeline()
{
    if (m_SelectedIndex < 0 || m_SelectedIndex >= static_cast<int>(m_Items.size()) || !FetchRepository())
        return -1;
    // Refers to the item's own clip, which stays put when fetching refills m_Repository.
    const CComponent& chosen = m_Items[static_cast<size_t>(m_SelectedIndex)]->m_Clip;
    {
        CLightLockHolder holdClips(m_Repository.m_Components.m_OuterLock);
        CLightLockHolder hold(g_DragClips.m_OuterLock);
        // Drops what an earlier copy or drag left, so the timeline receives this link group alone.
        g_DragClips.RemoveAll();
        for (int32_t i = 0; const CComponent* clip = m_Repository.m_Components.GetAt(i); ++i)
            if (IsInLinkGroup(*clip, chosen)) {
                // The timeline gets copies, so the repository's clips stay where they are.
                auto* copy = new CComponent;
                *copy = *clip;
                g_DragClips.Add(copy);
            }
    }
    if (!g_pTimelineFrame || !g_pTimelineFrame->m_hWnd)
        return -1;
    // The timeline takes the clips' tracks, then places them at the play position.
    g_pTimelineFrame->SendMessage(WM_COMMAND, ID_TIMELINE2_REPOSITORY_START_MOVE_BEGIN, 0);
    // SendMessage returns only when the timeline has handled the command. The list locks are
    // released by then, since its handlers work on g_DragClips, and Refresh afterwards sees the
    // clips already placed.
    g_pTimelineFrame->SendMessage(WM_COMMAND, ID_REPOSITORY_COPY_FROM_REPOSITORY, 0);
    Refresh();
    return 0;
}

// CView demands this override, but OnPaint does all the drawing.
void CRepositoryPanel::OnDraw(CDC*) {}

void CRepositoryPanel::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(&client, COLOR_BK_TEXT);
    if (m_pGrid) {
        dc.SetTextColor(COLOR_FG_TEXT);
        dc.SetBkMode(TRANSPARENT);
        const std::string title = RECORD_TEXT(m_Repository.name);
        dc.TextOut(4, 3, title.c_str(), static_cast<int>(title.size()));
        return;
    }
    CLightLockHolder hold(m_ItemsLock);
    // Tiles wholly above or below the visible area are skipped.
    for (CComponentBase* item : m_Items)
        if (item->m_Rect.bottom >= 0 && item->m_Rect.top <= client.bottom)
            item->PaintItem(&dc);
}

// OnPaint fills the whole client area, so erasing first would only make it flicker.
BOOL CRepositoryPanel::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CRepositoryPanel::OnScrollBy(CSize size, BOOL doScroll)
{
    const BOOL scrolled = CScrollView::OnScrollBy(size, doScroll);
    LayoutTiles();
    Invalidate();
    return scrolled;
}

void CRepositoryPanel::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    LayoutTiles();
    Invalidate();
}

void CRepositoryPanel::OnLButtonDown(UINT, CPoint point)
{
    // Takes the keyboard, so that Enter reaches OnKeyDown. A click beside the tiles then clears
    // the selection.
    SetFocus();
    Select(ItemAt(point));
}

void CRepositoryPanel::OnLButtonDblClk(UINT, CPoint point)
{
    // Beside the tiles this selects nothing, and the copy then returns without doing anything.
    Select(ItemAt(point));
    CopySelectedToTimeline();
}

void CRepositoryPanel::OnRButtonDown(UINT, CPoint point)
{
    SetFocus();
    // Unlike a left click, one beside the tiles keeps the selection, so the menu's commands still
    // have a clip to act on.
    if (const int hit = ItemAt(point); hit >= 0)
        Select(hit);
    ShowPanelMenu();
}

void CRepositoryPanel::OnGridRClick(NMHDR* header, LRESULT* result)
{
    OnGridSelChanged(header, result);
    ShowPanelMenu();
}

void CRepositoryPanel::ShowPanelMenu() { ShowTrackPopupMenu(IDR_REPOSITORY_PANEL_MENU, this); }

void CRepositoryPanel::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_RETURN)
        CopySelectedToTimeline();
}

void CRepositoryPanel::OnCopyFromRepository() { CopySelectedToTimeline(); }

void CRepositoryPanel::OnShowGrid() { SetGridMode(TRUE); }

void CRepositoryPanel::OnShowTiles() { SetGridMode(FALSE); }

void CRepositoryPanel::OnGridSelChanged(NMHDR* header, LRESULT* result)
{
    const auto* grid = reinterpret_cast<const NM_GRIDVIEW*>(header);
    // The header row, or no row at all, leaves the selection as it was.
    if (grid->iRow >= 1)
        Select(grid->iRow - 1);
    if (result)
        *result = 0;
}

void CRepositoryPanel::OnGridDblClick(NMHDR* header, LRESULT* result)
{
    OnGridSelChanged(header, result);
    CopySelectedToTimeline();
}

// --- The host ---

IMPLEMENT_DYNCREATE(CRepositoryFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CRepositoryFrame, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRepositoryFrame::CRepositoryFrame() { g_pRepositoryFrame = this; }

CRepositoryFrame::~CRepositoryFrame()
{
    // Another frame may have taken the pointer since; only this frame's own entry is cleared.
    if (g_pRepositoryFrame == this)
        g_pRepositoryFrame = nullptr;
}

int CRepositoryFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    auto* panel = new CRepositoryPanel;
    // The frame's window owns the panel from here.
    panel->m_bAutoDelete = TRUE;
    if (!panel->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 0, 0}, this,
                       AFX_IDW_PANE_FIRST)) {
        delete panel;
        return -1;
    }
    // Set only once the panel has its window, so GetPanel never returns one that failed to create.
    m_pPanel = panel;
    SetActiveView(panel, FALSE);
    // The panel was created with no size; this fits it into the frame.
    RecalcLayout();
    CString title;
    title.LoadString(IDS_TITLE_REPOSITORY);
    SetWindowText(title);
    return 0;
}

// Closing only puts the panel out of the way, as the monitor frames do.
void CRepositoryFrame::OnClose() { ShowWindow(SW_HIDE); }

void CRepositoryFrame::OnDestroy()
{
    SetActiveView(nullptr, FALSE);
    // Cleared before the base class handles the message, because the panel deletes itself along
    // with its window.
    m_pPanel = nullptr;
    CMDIChildWnd::OnDestroy();
    if (g_pRepositoryFrame == this)
        g_pRepositoryFrame = nullptr;
}

void ShowRepositoryFrame()
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || !g_pProject)
        return;
    if (!g_pRepositoryFrame) {
        main->CreateNewChild(RUNTIME_CLASS(CRepositoryFrame), IDR_CHILDFRAME);
        // The frame's constructor sets the pointer, so a null here means that creation failed.
        if (!g_pRepositoryFrame)
            return;
        CString title;
        title.LoadString(IDS_TITLE_REPOSITORY);
        g_pRepositoryFrame->SetWindowText(title);
        // Below the monitors, over the lower part of the timeline.
        RECT area{};
        main->GetClientRect(&area);
        // A client area of 1600 by 1000 places the frame at 200, 500 with a size of 1200 by 400.
        // Done only on creation, so a frame that was closed, and thus merely hidden, comes back
        // where the user left it.
        g_pRepositoryFrame->MoveWindow(area.right / 8, area.bottom / 2, area.right * 3 / 4, area.bottom * 2 / 5);
    }
    g_pRepositoryFrame->ShowWindow(SW_SHOW);
    main->MDIActivate(g_pRepositoryFrame);
    // Rebuilt on every showing, to bring in changes made to the repository while the frame was
    // hidden.
    if (CRepositoryPanel* panel = g_pRepositoryFrame->GetPanel())
        panel->Reload(TRUE);
}
