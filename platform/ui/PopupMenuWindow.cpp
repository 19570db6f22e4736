/*
 * Shows a popup menu in a window of its own and blocks in a modal loop until an item is chosen or
 * the menu is dismissed. UiRunPopupMenu sets the item states, sizes and places the window, takes
 * the mouse capture and the menu keyboard slot, and gives both back afterwards. Inside the loop,
 * WindowProc turns mouse and key input into SetHot, MoveHot and Choose, which work on the menu
 * handle the window currently shows. Measuring, painting and hit testing walk the items with the
 * same heights, so these must change together.
 */
#include "platform/ui/PopupMenuWindow.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Wnd.h"

#include <QGuiApplication>
#include <algorithm>
#include <functional>

namespace {

constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kCheckColumn = 20;   // the check mark's column before the text
constexpr int kKeysGap = 24;       // between an item's text and its shortcut

std::string LabelOf(const UiMenuItem& it) { return it.text.substr(0, it.text.find('\t')); }
// Gives the part after the tab: "Open\tCtrl+O" yields "Ctrl+O", and text without a tab yields an
// empty string, which MenuWidth and Paint take as no shortcut.
std::string KeysOf(const UiMenuItem& it)
{
    const size_t tab = it.text.find('\t');
    return tab == std::string::npos ? std::string() : it.text.substr(tab + 1);
}

// Items with a submenu pass too; Choose tells them apart from commands.
bool Selectable(const UiMenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// Wide enough for the longest text and the longest shortcut, as the home platform sizes menus.
int MenuWidth(UiMenuHandle* m)
{
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    CDC* dc = &measure;
    dc->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    int text = 0, keys = 0;
    for (const auto& it : m->items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        std::string label = LabelOf(it);
        // The "&" marks are not drawn as characters, so they are left out of the measured width.
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        text = std::max(text, (int)dc->GetTextExtent(label.c_str(), (int)label.size()).cx);
        const std::string k = KeysOf(it);
        if (!k.empty())
            keys = std::max(keys, (int)dc->GetTextExtent(k.c_str(), (int)k.size()).cx);
    }
    // Border, check column, text, optional shortcut with its gap, room for the submenu arrow,
    // border. With text 60 and keys 40 this is 2 + 20 + 60 + 24 + 40 + 16 + 2 = 164; with text 50
    // and no keys the sum is 90, so the minimum of 100 applies.
    return std::max(100, 2 + kCheckColumn + text + (keys ? kKeysGap + keys : 0) + 16 + 2);
}

int MenuHeight(UiMenuHandle* m)
{
    // Two pixels above the first item and two below the last. Three items and a separator give 4 +
    // 60 + 7 = 71.
    int height = 4;
    for (const auto& it : m->items)
        height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    return height;
}

// A menu near the screen's edge moves in so all of it shows.
POINT KeptOnScreen(int x, int y, int width, int height)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The far edge is limited first and zero last, so a menu larger than the screen keeps its left
    // or top edge visible. At x = 700, a width of 150 on an 800 wide screen moves to 650. A metric
    // of zero leaves that coordinate alone.
    if (cx > 0)
        x = std::max(0, std::min(x, cx - width));
    if (cy > 0)
        y = std::max(0, std::min(y, cy - height));
    return POINT{x, y};
}

// Items show the state their update handlers give them, as when a menu opens.
void UpdateItemStates(HMENU menu, HWND owner)
{
    UiMenuHandle* m = UiLookupMenu(menu);
    CWnd* target = CWnd::FromHandle(owner);
    if (!m || !target)
        return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        CCmdUI ui;
        ui.m_pMenu = CMenu::FromHandle(menu);
        ui.m_nIndex = (UINT)i;
        ui.m_nID = m->items[i].id;
        // Submenu titles and separators carry no command, so no update handler is asked about
        // them.
        if (!(m->items[i].flags & (MF_POPUP | MF_SEPARATOR)))
            ui.DoUpdate(target, FALSE);
    }
}

void DrawCheck(CDC* dc, const RECT& row, COLORREF colour)
{
    // A tick in the check column.
    const int x = row.left + 6, y = (row.top + row.bottom) / 2;
    // Two passes one pixel apart make each column three pixels tall. The stroke goes down over
    // three columns, then up over five.
    for (int i = 0; i < 2; ++i) {
        dc->FillSolidRect(x + 0, y - 1 + i, 1, 2, colour);
        dc->FillSolidRect(x + 1, y + 0 + i, 1, 2, colour);
        dc->FillSolidRect(x + 2, y + 1 + i, 1, 2, colour);
        for (int k = 0; k < 5; ++k)
            dc->FillSolidRect(x + 3 + k, y - k + i, 1, 2, colour);
    }
}

class CPopupMenuWnd : public CWnd {
public:
    HMENU menu = nullptr;
    int chosen = 0;
    // Index into the items of the menu now shown, or -1 when none is lit.
    int hot = -1;
    int step = 0;              // Left/Right from a menu bar's popup
    bool fromBar = false;
    bool pressed = false;      // a button went down while the popup was open
    HWND owner = nullptr;      // hears WM_MENUSELECT as items light up
    HWND updateTarget = nullptr;   // gives the items their states

    // Moves the highlight, repaints and tells the owner. An unchanged index returns early, so
    // mouse moves within one item send no repeated WM_MENUSELECT. An index of -1 only clears the
    // highlight.
    void SetHot(int i)
    {
        if (i == hot)
            return;
        hot = i;
        Invalidate();
        UiMenuHandle* m = Menu();
        if (owner && m && i >= 0 && i < (int)m->items.size()) {
            // The message names a submenu by its position and a command by its id, as
            // WM_MENUSELECT is defined.
            const UiMenuItem& it = m->items[(size_t)i];
            ::SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(it.popup ? (UINT)i : it.id, (WORD)(it.flags & 0xFFFF)),
                           (LPARAM)menu);
        }
    }

    // Looked up on each use because Choose can switch the window to a submenu; callers handle a
    // null result.
    UiMenuHandle* Menu() const { return UiLookupMenu(menu); }

    // Maps a client y to an item index, or -1 in the borders. With an item followed by a
    // separator, y 2 to 21 gives 0 and y 22 to 28 gives 1.
    int ItemAt(int y) const
    {
        UiMenuHandle* m = Menu();
        int top = 2;
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            const int h = (m->items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
            if (y >= top && y < top + h)
                return (int)i;
            top += h;
        }
        return -1;
    }

    void MoveHot(int direction)
    {
        UiMenuHandle* m = Menu();
        if (!m || m->items.empty())
            return;
        const int n = (int)m->items.size();
        int i = hot;
        // At most n steps, so a menu of separators alone still ends the loop. Greyed items are not
        // skipped; they can be hot, but Choose refuses them.
        for (int k = 0; k < n; ++k) {
            // With nothing hot, down starts at the first item and up at the last. Adding n keeps
            // the remainder from going negative: from item 0 of 5, up gives (0 - 1 + 5) % 5 = 4.
            i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
            if (!(m->items[(size_t)i].flags & MF_SEPARATOR))
                break;
        }
        SetHot(i);
    }

    // Acts on an item for both mouse and keyboard. Separators, disabled items and indexes out of
    // range, including the -1 of ItemAt, are ignored and leave the menu open.
    void Choose(int i)
    {
        UiMenuHandle* m = Menu();
        if (!m || i < 0 || i >= (int)m->items.size())
            return;
        const UiMenuItem& it = m->items[(size_t)i];
        if (!Selectable(it))
            return;
        if (it.popup) {
            // A submenu opens in place, at its own size.
            menu = it.popup;
            // The old index belonged to the parent menu and would light an unrelated item here.
            hot = -1;
            // States are refreshed before measuring, since an update handler may change an item's
            // text.
            UpdateItemStates(menu, updateTarget);
            if (UiMenuHandle* sub = Menu()) {
                RECT r;
                GetWindowRect(&r);
                const int width = MenuWidth(sub), height = MenuHeight(sub);
                const POINT at = KeptOnScreen(r.left, r.top, width, height);
                SetWindowPos(nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            Invalidate();
            return;
        }
        // The id becomes the result of the modal loop, where 0 stands for dismissal.
        chosen = (int)it.id;
        EndModalLoop(chosen);
    }

    // The item whose "&" letter is ch, or -1.
    int MnemonicItem(UINT ch) const
    {
        UiMenuHandle* m = Menu();
        ch = (UINT)tolower((int)ch);
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            // Only the label is searched, so an "&" in the shortcut text does not count. Both
            // sides are lowered, so "E&xit" answers to x and X; the first match wins.
            const std::string label = LabelOf(m->items[i]);
            const size_t amp = label.find('&');
            if (amp != std::string::npos && amp + 1 < label.size() && (UINT)tolower((unsigned char)label[amp + 1]) == ch)
                return (int)i;
        }
        return -1;
    }

    void Paint()
    {
        UiMenuHandle* m = Menu();
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        dc->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
        RECT r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, GetSysColor(COLOR_MENU));
        dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
        dc->SetBkMode(TRANSPARENT);
        int top = 2;
        // Advances top exactly as ItemAt does, so the row drawn is the row hit. A menu that no
        // longer exists leaves just the empty frame.
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            const UiMenuItem& it = m->items[i];
            if (it.flags & MF_SEPARATOR) {
                dc->FillSolidRect(4, top + 3, r.right - 8, 1, GetSysColor(COLOR_BTNSHADOW));
                top += kSeparatorHeight;
                continue;
            }
            RECT row{2, top, r.right - 2, top + kItemHeight};
            // A greyed item keeps its grey ink and gets no highlight even when hot.
            const bool lit = (int)i == hot && !(it.flags & MF_GRAYED);
            if (lit)
                dc->FillSolidRect(&row, GetSysColor(COLOR_HIGHLIGHT));
            const COLORREF ink = (it.flags & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                                 : lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
            dc->SetTextColor(ink);
            const std::string label = LabelOf(it);
            RECT text{row.left + kCheckColumn, row.top, row.right - 16, row.bottom};
            dc->DrawText(label.c_str(), (int)label.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            const std::string keys = KeysOf(it);
            if (!keys.empty())
                dc->DrawText(keys.c_str(), (int)keys.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
            if (it.flags & MF_CHECKED)
                DrawCheck(dc, row, ink);
            if (it.popup) {
                // The arrow of a submenu.
                const int x = row.right - 10, y = (row.top + row.bottom) / 2;
                // Columns of 7, 5, 3 and 1 pixels, each starting one lower, form a triangle
                // pointing right.
                for (int k = 0; k < 4; ++k)
                    dc->FillSolidRect(x + k, y - 3 + k, 1, 7 - 2 * k, ink);
            }
            top += kItemHeight;
        }
        ::EndPaint(m_hWnd, &ps);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would only add flicker.
            return 1;
        case WM_MOUSEMOVE: {
            const int i = ItemAt(GET_Y_LPARAM(lParam));
            RECT r;
            GetClientRect(&r);
            const int x = GET_X_LPARAM(lParam);
            // The capture also brings moves from outside the window. Moves beside the menu keep
            // the current item lit; those above or below give -1 and clear it.
            if (i != hot && x >= 0 && x < r.right)
                SetHot(i);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            // Remembered for the release handler. A press inside does nothing more, because the
            // choice is made on release.
            pressed = true;
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            RECT r;
            GetClientRect(&r);
            if (x < 0 || y < 0 || x >= r.right || y >= r.bottom)
                EndModalLoop(0);   // a press elsewhere closes the menu
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            RECT r;
            GetClientRect(&r);
            if (x < 0 || y < 0 || x >= r.right || y >= r.bottom) {
                // The release of the press that opened the menu (on its title)
                // leaves it open; a release after a press elsewhere closes it.
                if (pressed)
                    EndModalLoop(0);
                return 0;
            }
            // No earlier press in the popup is required, so pressing a menu title, dragging down
            // and releasing on an item chooses it.
            Choose(ItemAt(y));
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (wParam) {
            case VK_ESCAPE: EndModalLoop(0); break;
            case VK_UP: MoveHot(-1); break;
            case VK_DOWN: MoveHot(+1); break;
            case VK_RETURN: Choose(hot); break;
            case VK_LEFT:
            case VK_RIGHT: {
                UiMenuHandle* m = Menu();
                if (wParam == VK_RIGHT && m && hot >= 0 && hot < (int)m->items.size() && m->items[(size_t)hot].popup) {
                    Choose(hot);
                    // Choose has cleared the hot item, so this lights the first item of the
                    // submenu just opened.
                    MoveHot(+1);
                } else if (fromBar) {
                    // Ends with no command; the caller reads step to open the neighbouring popup.
                    step = wParam == VK_LEFT ? -1 : +1;
                    EndModalLoop(0);
                }
                break;
            }
            case VK_MENU:
            case VK_F10: EndModalLoop(0); break;
            default: {
                // A letter chooses the item with that "&" letter.
                const UINT ch = UiCharOfKey((UINT)wParam);
                // Keys that give no printable character are dropped before the search.
                const int i = ch > ' ' ? MnemonicItem(ch) : -1;
                if (i >= 0)
                    Choose(i);
            }
            }
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
            // Letters were already handled on key down, so their character messages are swallowed
            // here.
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE)
                EndModalLoop(0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

int UiRunPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, bool fromKeyboard, int* step)
{
    UiMenuHandle* m = UiLookupMenu(menu);
    std::function<void(HWND)> driver = UiTestHooks::TakePopupDriver();
    // An unattended run without a driver has nobody to answer the menu, so it returns 0 instead of
    // waiting in the modal loop.
    if (!m || (UiTestHooks::Unattended() && !driver) || !QGuiApplication::instance())
        return 0;
    // Comes before the measuring below, which depends on the item text.
    UpdateItemStates(menu, owner);
    const int height = MenuHeight(m);
    const int width = MenuWidth(m);
    // The flags say which point of the menu lies at x, y. For x = 300 and width 100, centring
    // gives 250 and right alignment 200; with neither flag x is the left edge.
    if (flags & TPM_CENTERALIGN)
        x -= width / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= width;
    if (flags & TPM_BOTTOMALIGN)
        y -= height;
    else if (flags & TPM_VCENTERALIGN)
        y -= height / 2;
    const POINT at = KeptOnScreen(x, y, width, height);
    x = at.x;
    y = at.y;
    CPopupMenuWnd wnd;
    wnd.menu = menu;
    // Passing a step pointer is what marks a menu bar's popup and enables Left and Right to leave
    // it.
    wnd.fromBar = step != nullptr;
    wnd.owner = IsWindow(owner) ? owner : nullptr;
    wnd.updateTarget = owner;
    if (!wnd.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "UiWindow", "", WS_POPUP, x, y, width, height, owner, nullptr))
        return 0;
    // Done after owner is set, so the owner hears about the first lit item.
    if (fromKeyboard)
        wnd.MoveHot(+1);
    // Shown without activation, so the window that was active stays active.
    wnd.ShowWindow(SW_SHOWNA);
    // Capture delivers presses outside the popup to it, which is how a click elsewhere closes the
    // menu.
    SetCapture(wnd.m_hWnd);
    // The menu has the keyboard while it is open.
    const HWND previousMenu = uiwin::State().menu;
    uiwin::State().menu = wnd.m_hWnd;
    // Posted rather than called, so the driver runs once the modal loop below is handling
    // messages.
    if (driver)
        PostToWindowThread(wnd.m_hWnd, [driver, h = wnd.m_hWnd] { driver(h); return (LRESULT)0; });
    const int chosen = wnd.RunModalLoop();
    uiwin::State().menu = previousMenu;
    // Released only if still held here, since another window may have taken the capture during the
    // loop.
    if (GetCapture() == wnd.m_hWnd)
        ReleaseCapture();
    if (step)
        *step = wnd.step;
    wnd.DestroyWindow();
    // Checked again because the owner may have been destroyed while the menu was open.
    if (IsWindow(owner))
        ::SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);   // the menu closed
    // Negative loop results also count as dismissal.
    return chosen > 0 ? chosen : 0;
}
