#pragma once
// A dialog made from a template the test describes, which records the
// commands, notifications and scroll messages its controls send it, and can
// answer notifications.

#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <functional>
#include <vector>

struct Notice {
    UINT message;
    UINT id;
    UINT code;
};

class ControlHost : public CDialog {
public:
    explicit ControlHost(int templateId) : CDialog((UINT)templateId) {}
    std::vector<Notice> notices;
    // A non-zero answer is returned to the control.
    std::function<LRESULT(NMHDR*)> answer;

    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        if (l)
            notices.push_back({WM_COMMAND, LOWORD(w), HIWORD(w)});
        return CDialog::OnCommand(w, l);
    }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override
    {
        auto* nm = reinterpret_cast<NMHDR*>(l);
        notices.push_back({WM_NOTIFY, (UINT)nm->idFrom, nm->code});
        if (answer) {
            if (const LRESULT a = answer(nm)) {
                *result = a;
                return TRUE;
            }
        }
        return CDialog::OnNotify(w, l, result);
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_HSCROLL || m == WM_VSCROLL)
            notices.push_back({m, (UINT)::GetDlgCtrlID(reinterpret_cast<HWND>(l)), LOWORD(w)});
        else if (m == 10449 || m == 10450)
            notices.push_back({m, (UINT)w, (UINT)l});
        return CDialog::WindowProc(m, w, l);
    }
    // The codes one control sent with one message, in order.
    std::vector<UINT> Codes(UINT message, UINT id) const
    {
        std::vector<UINT> out;
        for (const Notice& n : notices)
            if (n.message == message && n.id == id)
                out.push_back(n.code);
        return out;
    }
    int Count(UINT message, UINT id, UINT code) const
    {
        int n = 0;
        for (const Notice& x : notices)
            n += x.message == message && x.id == id && x.code == code;
        return n;
    }
};

// A resource table that holds one test dialog.
struct TestTemplate {
    UiDialogRes dialog;
    UiResourceTable table;
    TestTemplate(int id, int cx, int cy, const UiDialogItemRes* items, int count, const char* caption = "Controls")
        : dialog{id, 0, 0, cx, cy, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, caption, nullptr, 0, 0, items, count},
          table{UiLanguage_English, &dialog, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0}
    {
        UiRegisterResourceTable(&table);
    }
};

inline POINT CenterOf(HWND h)
{
    RECT r;
    ::GetClientRect(h, &r);
    return POINT{r.right / 2, r.bottom / 2};
}
