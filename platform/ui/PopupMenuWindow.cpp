#include "platform/ui/PopupMenuWindow.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Wnd.h"

#include <QGuiApplication>

namespace {

constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;

class CPopupMenuWnd : public CWnd {
public:
    HMENU menu = nullptr;
    int chosen = 0;
    int hot = -1;

    int ItemAt(int y) const
    {
        UiMenuHandle* m = UiLookupMenu(menu);
        int top = 2;
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            const int h = (m->items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
            if (y >= top && y < top + h)
                return (int)i;
            top += h;
        }
        return -1;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        UiMenuHandle* m = UiLookupMenu(menu);
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = ::BeginPaint(m_hWnd, &ps);
            CDC* dc = CDC::FromHandle(hdc);
            RECT r;
            GetClientRect(&r);
            dc->FillSolidRect(&r, GetSysColor(COLOR_MENU));
            dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
            dc->SetBkMode(TRANSPARENT);
            int top = 2;
            for (size_t i = 0; m && i < m->items.size(); ++i) {
                const UiMenuItem& it = m->items[i];
                if (it.flags & MF_SEPARATOR) {
                    dc->FillSolidRect(4, top + 3, r.right - 8, 1, GetSysColor(COLOR_BTNSHADOW));
                    top += kSeparatorHeight;
                    continue;
                }
                RECT row{2, top, r.right - 2, top + kItemHeight};
                if ((int)i == hot && !(it.flags & MF_GRAYED))
                    dc->FillSolidRect(&row, GetSysColor(COLOR_HIGHLIGHT));
                dc->SetTextColor((it.flags & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                                 : (int)i == hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
                const std::string label = it.text.substr(0, it.text.find('\t'));
                RECT text{row.left + 20, row.top, row.right - 8, row.bottom};
                dc->DrawText(label.c_str(), (int)label.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
                const size_t tab = it.text.find('\t');
                if (tab != std::string::npos) {
                    const std::string keys = it.text.substr(tab + 1);
                    dc->DrawText(keys.c_str(), (int)keys.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
                }
                if (it.flags & MF_CHECKED)
                    dc->DrawText("x", 1, &row, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
                top += kItemHeight;
            }
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE: {
            const int i = ItemAt(GET_Y_LPARAM(lParam));
            if (i != hot) {
                hot = i;
                Invalidate();
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            RECT r;
            GetClientRect(&r);
            if (x < 0 || y < 0 || x >= r.right || y >= r.bottom) {
                EndModalLoop(0);
                return 0;
            }
            const int i = ItemAt(y);
            if (i < 0 || !m)
                return 0;
            const UiMenuItem& it = m->items[(size_t)i];
            if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
                return 0;
            if (it.popup) {
                menu = it.popup;   // a submenu opens in place
                hot = -1;
                Invalidate();
                return 0;
            }
            chosen = (int)it.id;
            EndModalLoop(chosen);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE)
                EndModalLoop(0);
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

int UiRunPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    UiMenuHandle* m = UiLookupMenu(menu);
    if (!m || UiTestHooks::Unattended() || !QGuiApplication::instance())
        return 0;
    // Items show the state their update handlers give them, as when a menu opens.
    if (CWnd* target = CWnd::FromHandle(owner)) {
        for (size_t i = 0; i < m->items.size(); ++i) {
            CCmdUI ui;
            ui.m_pMenu = CMenu::FromHandle(menu);
            ui.m_nIndex = (UINT)i;
            ui.m_nID = m->items[i].id;
            if (!(m->items[i].flags & (MF_POPUP | MF_SEPARATOR)))
                ui.DoUpdate(target, FALSE);
        }
    }
    int height = 4, width = 160;
    for (const auto& it : m->items)
        height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    if (flags & TPM_CENTERALIGN)
        x -= width / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= width;
    if (flags & TPM_BOTTOMALIGN)
        y -= height;
    else if (flags & TPM_VCENTERALIGN)
        y -= height / 2;
    CPopupMenuWnd wnd;
    wnd.menu = menu;
    if (!wnd.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "UiWindow", "", WS_POPUP, x, y, width, height, owner, nullptr))
        return 0;
    wnd.ShowWindow(SW_SHOW);
    SetCapture(wnd.m_hWnd);
    const int chosen = wnd.RunModalLoop();
    if (GetCapture() == wnd.m_hWnd)
        ReleaseCapture();
    wnd.DestroyWindow();
    return chosen > 0 ? chosen : 0;
}
