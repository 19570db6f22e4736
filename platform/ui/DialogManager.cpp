// Keyboard handling of dialogs: Tab and Shift-Tab between controls, Return
// for the default button, Escape for Cancel.

#include "platform/ui/Dialog.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
std::vector<HWND> TabStops(HWND dialog)
{
    std::vector<HWND> out;
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* d = uiwin::Lookup(dialog);
    if (!d)
        return out;
    for (UiWindow* c : d->children)
        if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            out.push_back(ToHandle(c));
    return out;
}

// The child of dialog that holds control (control itself or an ancestor).
HWND DirectChild(HWND dialog, HWND control)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    for (UiWindow* w = uiwin::Lookup(control); w; w = w->parent)
        if (w->parent && ToHandle(w->parent) == dialog)
            return ToHandle(w);
    return nullptr;
}

HWND DefaultButton(HWND dialog)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* d = uiwin::Lookup(dialog);
    if (!d)
        return nullptr;
    for (UiWindow* c : d->children)
        if (c->cls && !strcmp(c->cls->name, "Button") && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return ToHandle(c);
    return nullptr;
}
}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const auto stops = TabStops(dialog);
    if (stops.empty())
        return nullptr;
    HWND current = control ? DirectChild(dialog, control) : nullptr;
    int at = -1;
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == current)
            at = (int)i;
    const int n = (int)stops.size();
    if (at < 0)
        return previous ? stops.back() : stops.front();
    return stops[(size_t)((at + (previous ? n - 1 : 1)) % n)];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* d = uiwin::Lookup(dialog);
    UiWindow* me = uiwin::Lookup(DirectChild(dialog, control));
    if (!d || !me)
        return nullptr;
    auto& kids = d->children;
    auto it = std::find(kids.begin(), kids.end(), me);
    auto start = it;
    while (start != kids.begin() && !((*start)->style & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != kids.end() && !((*end)->style & WS_GROUP))
        ++end;
    if (previous)
        return ToHandle(it == start ? *(end - 1) : *(it - 1));
    return ToHandle((it + 1) == end ? *start : *(it + 1));
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    const UINT code = (UINT)SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    const UINT vk = (UINT)msg->wParam;
    if (msg->message == WM_CHAR)
        return vk == '\t' || vk == '\r' || vk == 27;   // their key-downs were handled here
    switch (vk) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), IsInputKeyDown(VK_SHIFT)))
            SetFocus(next);
        return TRUE;
    }
    case VK_RETURN: {
        HWND focus = GetFocus();
        const UINT focusCode = focus ? (UINT)SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
        HWND target = nullptr;
        if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            target = focus;
        else
            target = DefaultButton(dialog);
        const int id = target ? GetDlgCtrlID(target) : IDOK;
        if (target && !IsWindowEnabled(target))
            return TRUE;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)target);
        return TRUE;
    }
    case VK_ESCAPE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & (DLGC_WANTARROWS | DLGC_WANTCHARS))
            return FALSE;
        if (code & DLGC_RADIOBUTTON) {
            HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, vk == VK_LEFT || vk == VK_UP);
            if (next) {
                SetFocus(next);
                SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    CWnd* w = CWnd::FromHandle(dialog);
    if (auto* d = dynamic_cast<CDialog*>(w)) {
        d->EndDialog((int)result);
        return TRUE;
    }
    return ShowWindow(dialog, SW_HIDE);
}
