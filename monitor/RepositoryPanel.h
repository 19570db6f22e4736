#pragma once
// The clips of one repository, as a grid of their properties or as tiles of
// clip items showing thumbnails. The panel keeps a working copy of its
// repository and writes it back to the project; the thumbnails come from
// the thumbnail server as it builds them: the panel never waits for one.
// The repository frame hosts the panel (Window > Repository).

#include "model/LightLock.h"
#include "model/Repository.h"
#include "monitor/RepositoryLayout.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/ScrollView.h"

#include <vector>

class CComponentBase;

class RepositoryGridCtrl : public CGridCtrl {
    DECLARE_DYNAMIC(RepositoryGridCtrl)
public:
    RepositoryGridCtrl() = default;
};

class CRepositoryPanel : public CScrollView {
    DECLARE_DYNCREATE(CRepositoryPanel)
public:
    CRepositoryPanel();
    ~CRepositoryPanel() override;

    // The panel of the host's selected tab; null without a host.
    static CRepositoryPanel* GetActivePanel();

    // -1 without a project. With rebuild the items and the grid are made anew.
    int Reload(BOOL rebuild);
    // The repository's clips with their in-use flags, into the items.
    int Refresh();
    // Copies of the clips, with new ids, join the repository.
    int CopyToRepository(CComponentList* clips);
    void Select(int index);
    // Grid (1) or tiles (0), kept in the repository's layout.
    void SetGridMode(BOOL grid);
    // The selected clip with its linked clips hands itself to the timeline,
    // which places it at the play position.
    int CopySelectedToTimeline();

    // The repository the panel shows, by id; the project's first when 0.
    int64_t m_RepositoryId = 0;
    CRepository m_Repository;
    RepositoryLayout m_Layout;
    int m_Compact = 0;
    RepositoryGridCtrl* m_pGrid = nullptr;
    std::vector<CComponentBase*> m_Items;
    // The clip each grid row shows: an index into the repository's clips.
    std::vector<int> m_GridClips;
    CLightLock m_ItemsLock;
    int m_TilesPerRow = 0;
    int m_TileWidth = 124;
    int m_TileHeight = 86;
    int m_LaidOutHeight = 0;
    int m_SelectedIndex = -1;
    bool m_InLayout = false;

    void LayoutTiles();
    // The item index under a client point, -1 for none.
    int ItemAt(POINT client) const;

    // Scrolls the tiles, laid out again at the new position.
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;

protected:
    void OnDraw(CDC* dc) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnCopyFromRepository();
    afx_msg void OnShowGrid();
    afx_msg void OnShowTiles();
    afx_msg void OnGridDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnGridRClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();
    void ShowPanelMenu();
    void DeleteItems();
    void BuildGrid();
    void BuildTiles();
    void PlaceGrid();
    bool FetchRepository();
};

// The frame of the repository panel; made on demand, hidden when closed.
class CRepositoryFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CRepositoryFrame)
public:
    CRepositoryFrame();
    ~CRepositoryFrame() override;
    CRepositoryPanel* GetPanel() const { return m_pPanel; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CRepositoryPanel* m_pPanel = nullptr;
};

extern CRepositoryFrame* g_pRepositoryFrame;

// Window > Repository: makes the frame when there is none, shows it and
// loads the project's repository (one is made when the project has none).
void ShowRepositoryFrame();
