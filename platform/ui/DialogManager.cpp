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

namespace {
bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSCHAR; }

// Whether the control a key is for takes it itself, by its WM_GETDLGCODE answer.
bool ControlWantsKey(UINT code, const MSG* msg)
{
    if (msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR)
        return false;   // Alt keys are the dialog's and the menus'
    if (code & DLGC_WANTMESSAGE)
        return true;
    const UINT vk = (UINT)msg->wParam;
    if (msg->message == WM_CHAR) {
        if (vk == '\t')
            return (code & DLGC_WANTTAB) != 0;
        if (vk == '\r' || vk == 27)
            return false;
        return (code & DLGC_WANTCHARS) != 0;
    }
    switch (vk) {
    case VK_TAB:
        return (code & DLGC_WANTTAB) != 0;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return (code & DLGC_WANTARROWS) != 0;
    case VK_RETURN:
    case VK_ESCAPE:
        return false;
    }
    // A key that types a character belongs to a control that takes characters.
    return (code & DLGC_WANTCHARS) && UiCharOfKey(vk) != 0;
}

UINT DlgCode(const MSG* msg)
{
    return (UINT)SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
}

// The "&" letter of a control's text, lower case; 0 when it has none.
UINT Mnemonic(HWND h)
{
    char text[256];
    GetWindowTextA(h, text, sizeof text);
    for (const char* p = text; *p; ++p)
        if (*p == '&') {
            if (p[1] == '&') {
                ++p;
                continue;
            }
            return (UINT)tolower((unsigned char)p[1]);
        }
    return 0;
}

// Alt+letter (or the letter, where the focus takes no characters): the control
// named by "&letter" gets the focus, or is pressed when it is a button.
BOOL PressMnemonic(HWND dialog, UINT ch)
{
    ch = (UINT)tolower((int)ch);
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        UiWindow* d = uiwin::Lookup(dialog);
        if (!d)
            return FALSE;
        for (UiWindow* c : d->children)
            kids.push_back(ToHandle(c));
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        HWND c = kids[i];
        if (!IsWindowVisible(c) || Mnemonic(c) != ch)
            continue;
        const UINT code = (UINT)SendMessageA(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC) {
            // A label names the control after it.
            for (size_t j = i + 1; j < kids.size(); ++j)
                if ((GetWindowLongStyle(kids[j]) & WS_TABSTOP) && IsWindowVisible(kids[j]) && IsWindowEnabled(kids[j])) {
                    SetFocus(kids[j]);
                    return TRUE;
                }
            continue;
        }
        if (!IsWindowEnabled(c))
            continue;
        const DWORD type = GetWindowLongStyle(c) & BS_TYPEMASK;
        if ((code & DLGC_BUTTON) && type != BS_GROUPBOX) {
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                SetFocus(c);
            SendMessageA(c, BM_CLICK, 0, 0);
        } else {
            SetFocus(c);
        }
        return TRUE;
    }
    return FALSE;
}
}  // namespace

BOOL UiDispatchKeyToControl(HWND container, MSG* msg)
{
    if (!msg || !IsKeyMessage(msg->message) || !IsWindow(container) ||
        (msg->hwnd != container && !IsChild(container, msg->hwnd)))
        return FALSE;
    if (!ControlWantsKey(DlgCode(msg), msg))
        return FALSE;
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (!IsKeyMessage(msg->message))
        return FALSE;
    // What the focus control takes goes to it before anything else (the frame's
    // accelerators included): digits typed into an edit, F4 in a combo box.
    const UINT code = DlgCode(msg);
    if (ControlWantsKey(code, msg)) {
        TranslateMessage(msg);
        DispatchMessageA(msg);
        return TRUE;
    }
    const UINT vk = (UINT)msg->wParam;
    if (msg->message == WM_SYSCHAR)
        return PressMnemonic(dialog, vk);
    if (msg->message == WM_SYSKEYDOWN)
        return FALSE;   // its WM_SYSCHAR follows from the translate step
    if (msg->message == WM_CHAR) {
        if (vk == '\t' || vk == '\r' || vk == 27)
            return TRUE;   // their key-downs were handled here
        // Where the focus takes no characters, a letter alone presses its "&" control.
        return vk > ' ' && PressMnemonic(dialog, vk);
    }
    switch (vk) {
    case VK_TAB: {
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
