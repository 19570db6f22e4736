/*
 * Answers a message box from a test hook, from the default for its type, or from a modal window
 * with one button per choice, tried in that order. The AfxMessageBox overloads go through the
 * application object when there is one and otherwise straight to UiMessageBox, which reports the
 * outcome to the test hooks before it returns. In the window, a button click, Enter and Escape all
 * become WM_COMMAND, whose handler ends the modal loop with the answer.
 */
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WinApp.h"

#include "platform/win32/Win32.h"

#include <QGuiApplication>
#include <vector>

namespace {

struct ButtonSpec {
    int id;
    const char* text;
};

// The order of the buttons carries meaning: the default-button bits of type index into this list,
// and its last entry becomes the Escape answer when a multi-button box has no Cancel.
std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// The box itself: a popup with the text and one button per answer.
class CMessageBoxWnd : public CWnd {
public:
    int answer = IDCANCEL;
    int cancelAnswer = IDCANCEL;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        const int id = LOWORD(wParam);
        // IDCANCEL can arrive from Escape even when the box has no such button, so it is
        // translated to an answer the caller offered.
        answer = id == IDCANCEL ? cancelAnswer : id;
        EndModalLoop(answer);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
            SendMessage(WM_COMMAND, msg->wParam == VK_ESCAPE ? IDCANCEL : (WPARAM)defaultId);
            return TRUE;
        }
        return FALSE;
    }
    int defaultId = IDOK;
};

int ShowBox(HWND owner, const char* text, const char* caption, UINT type)
{
    const auto buttons = ButtonsOf(type);
    // Bits 8 to 11 hold the default button's index, clamped to the last button: MB_YESNO with
    // MB_DEFBUTTON3 gives min(2, 1) = 1, which is No.
    const int defIndex = std::min<int>((int)((type >> 8) & 0xF), (int)buttons.size() - 1);
    CMessageBoxWnd box;
    box.defaultId = buttons[(size_t)defIndex].id;
    // Without a Cancel button, Escape and closing answer the single button (OK) or do nothing.
    bool hasCancel = false;
    for (const auto& b : buttons)
        hasCancel |= b.id == IDCANCEL;
    // For example, Escape answers IDNO in an MB_YESNO box and IDOK in an MB_OK box.
    box.cancelAnswer = hasCancel ? IDCANCEL : ((type & 0xF) == MB_OK ? IDOK : buttons.back().id);
    // Three buttons need 90 * 3 + 40 = 310 pixels; one or two fit in the minimum of 300.
    const int width = std::max(300, 90 * (int)buttons.size() + 40);
    // Estimates wrapping at 50 characters a line: 120 characters with one line break give 1 + 1 +
    // 2 = 4 lines and a height of 144.
    const int lines = 1 + (int)std::count(text, text + strlen(text), '\n') + (int)strlen(text) / 50;
    const int height = 80 + 16 * lines;
    HWND top = owner ? GetAncestorTopLevel(owner) : nullptr;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (top)
        ::GetWindowRect(top, &area);
    const int x = area.left + (area.right - area.left - width) / 2, y = area.top + (area.bottom - area.top - height) / 2;
    if (!box.CreateEx(WS_EX_DLGMODALFRAME, "#32770", caption ? caption : AfxGetAppName(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      x, y, width, height, top, nullptr))
        return DefaultMessageBoxAnswer(type);
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    HWND label = ::CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 16, 14,
                                   width - 32, height - 60, box.m_hWnd, (HMENU)(intptr_t)0xFFFF, nullptr, nullptr);
    ::SendMessageA(label, WM_SETFONT, (WPARAM)font, FALSE);
    int bx = width - 16 - 90 * (int)buttons.size();
    HWND focus = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i, bx += 90) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ((int)i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = ::CreateWindowExA(0, "Button", buttons[i].text, style, bx, height - 40, 80, 24, box.m_hWnd,
                                   (HMENU)(intptr_t)buttons[i].id, nullptr, nullptr);
        ::SendMessageA(b, WM_SETFONT, (WPARAM)font, FALSE);
        if ((int)i == defIndex)
            focus = b;
    }
    const bool ownerEnabled = top && ::IsWindowEnabled(top);
    // The owner is disabled only if it was enabled, so a box opened over an already disabled owner
    // does not enable it on closing.
    if (ownerEnabled)
        ::EnableWindow(top, FALSE);
    box.ShowWindow(SW_SHOW);
    if (focus)
        ::SetFocus(focus);
    int answer = box.RunModalLoop();
    // A negative result means the loop ended without a button's id, which counts as cancelling.
    if (answer < 0)
        answer = box.cancelAnswer;
    // The owner may have been destroyed while the loop ran. It is enabled before the box goes away
    // so that it can take the activation back.
    if (ownerEnabled && ::IsWindow(top)) {
        ::EnableWindow(top, TRUE);
        ::SetActiveWindow(top);
    }
    box.DestroyWindow();
    return answer;
}

int Hook(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return UiMessageBox(owner, text, caption, type); }

}  // namespace

int UiMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (!text)
        text = "";
    int answer = 0;
    if (UiTestHooks::TakeMessageBoxAnswer(text, caption, type, &answer)) {
        UiTestHooks::NoteMessageBox(text, caption, type, answer, true);
        return answer;
    }
    // Without a Qt application object no window can be shown, so this case is answered like an
    // unattended run.
    if (UiTestHooks::Unattended() || !QGuiApplication::instance()) {
        answer = DefaultMessageBoxAnswer(type);
        UiTestHooks::NoteMessageBox(text, caption, type, answer, false);
        return answer;
    }
    answer = ShowBox(owner, text, caption, type);
    UiTestHooks::NoteMessageBox(text, caption, type, answer, true);
    return answer;
}

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return UiMessageBox(nullptr, text, nullptr, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    const char* text = UiFindStringResource((int)stringId);
    // Declared outside the if block because text may point into it until the call below returns.
    CString fallback;
    if (!text) {
        fallback.Format("(string %u)", stringId);
        text = fallback;
    }
    // A helpId of -1, the declared default, makes the string id serve as the help id too.
    return AfxMessageBox(text, type, helpId == (UINT)-1 ? stringId : helpId);
}

void UiInstallMessageBoxHook() { SetMessageBoxHook(Hook); }
