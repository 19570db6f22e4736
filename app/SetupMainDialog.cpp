/*
 * Builds the settings panel from a tree and a set of child pages tied together by page numbers: a
 * tree item carries its number as item data, and the same number indexes m_Pages. OnInitDialog
 * makes the pages hidden up front, and SelectPage then shows one and hides the rest. Selection
 * runs both ways, since a click in the tree calls SelectPage and SelectPage moves the tree's
 * selection; m_CurrentPage lets the handler recognise such an echo.
 */
#include "app/SetupMainDialog.h"

#include "app/SetupPages.h"
#include "model/AppConfig.h"
#include "platform/ui/DataExchange.h"
#include "res/SetupIds.h"

SetupMainDialog* g_pSetupMainDialog = nullptr;

namespace {

struct TreeItem { UINT text; int page; };
// OnInitDialog indexes m_Pages with these numbers unchecked, so a new row needs a number below 9
// and a case in MakePage.
const TreeItem kTreeItems[] = {
    {IDS_SETUP_PAGE_PROGRAM, SetupMainDialog::kProgramPage},
    {IDS_SETUP_PAGE_TIMELINE, SetupMainDialog::kTimelinePage},
    {IDS_SETUP_PAGE_KEYS, SetupMainDialog::kKeyboardPage},
    {IDS_SETUP_PAGE_VUMETER, SetupMainDialog::kVumeterPage},
    {IDS_SETUP_PAGE_MULTICAM, SetupMainDialog::kMulticamPage},
};

CChildDialog* MakePage(int number, CWnd* host)
{
    switch (number) {
    case SetupMainDialog::kProgramPage: return new SetupProgram(host);
    case SetupMainDialog::kTimelinePage: return new SetupTimeline(host);
    case SetupMainDialog::kKeyboardPage: return new SetupKeyboard(host);
    case SetupMainDialog::kVumeterPage: return new SetupVumeter(host);
    case SetupMainDialog::kMulticamPage: return new SetupMulticam(host);
    default: return nullptr;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(SetupMainDialog, CChildDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_SETUP_TREE, OnTreeSelChanged)
END_MESSAGE_MAP()

SetupMainDialog::SetupMainDialog(CWnd* host) : CChildDialog(IDD_SETUP_MAIN, host) {}

SetupMainDialog::~SetupMainDialog()
{
    for (CChildDialog*& page : m_Pages) {
        delete page;
        page = nullptr;
    }
    // Another instance may have taken the global over; it is cleared only when it still points
    // here.
    if (g_pSetupMainDialog == this)
        g_pSetupMainDialog = nullptr;
    DestroyChild();
}

CChildDialog* SetupMainDialog::GetPage(int page) const
{
    return page >= 0 && page < int(std::size(m_Pages)) ? m_Pages[page] : nullptr;
}

void SetupMainDialog::CreatePage(CChildDialog*& page, int number)
{
    if (page)
        return;
    page = MakePage(number, this);
    if (!page)
        return;
    page->CreateHidden(0);
    if (!page->m_hWnd)
        return;
    // For a child window the placement is in the parent's client coordinates, which SetWindowPos
    // expects, so no conversion from the screen is needed. A tree ending at x = 150 puts the page
    // at 159.
    WINDOWPLACEMENT tree{};
    tree.length = sizeof tree;
    m_Tree.GetWindowPlacement(&tree);
    page->SetWindowPos(nullptr, tree.rcNormalPosition.right + 9, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetupMainDialog::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    m_Tree.SubclassDlgItem(IDC_SETUP_TREE, this);
    m_Tree.SetBkColor(RGB(230, 230, 230));
    m_Tree.SetTextColor(RGB(0, 0, 0));
    for (const TreeItem& item : kTreeItems) {
        CString text;
        text.LoadString(item.text);
        HTREEITEM inserted = m_Tree.InsertItem(text);
        m_Tree.SetItemData(inserted, uintptr_t(item.page));
        CreatePage(m_Pages[item.page], item.page);
    }
    SelectPage(m_CurrentPage);
    return TRUE;
}

void SetupMainDialog::SelectPage(int page)
{
    // Set before the tree is touched: SelectItem raises TVN_SELCHANGED, and the handler must
    // already find the new number here. If it still calls back because the page is not visible,
    // the item is selected by then and the recursion ends.
    m_CurrentPage = page;
    for (int number = 0; number < int(std::size(m_Pages)); ++number) {
        CChildDialog* shown = m_Pages[number];
        if (!shown)
            continue;
        if (number == page)
            shown->ShowChild(this);
        else
            shown->Hide();
    }
    // The tree follows a page chosen from outside (a menu command).
    if (m_Tree.m_hWnd) {
        for (HTREEITEM item = m_Tree.GetRootItem(); item; item = m_Tree.GetNextSiblingItem(item))
            if (int(m_Tree.GetItemData(item)) == page && m_Tree.GetSelectedItem() != item)
                m_Tree.SelectItem(item);
    }
}

void SetupMainDialog::OnTreeSelChanged(NMHDR*, LRESULT* result)
{
    if (HTREEITEM item = m_Tree.GetSelectedItem()) {
        const int page = int(intptr_t(m_Tree.GetItemData(item)));
        if (page >= 0 && page != m_CurrentPage)
            SelectPage(page);
        else if (page >= 0 && (!m_Pages[page] || !m_Pages[page]->IsWindowVisible()))
            SelectPage(page);
    }
    if (result)
        *result = 0;
}

void SetupMainDialog::OnOK()
{
    g_AppConfig.Save();
    CChildDialog::OnOK();
}
