/*
 * Moves values between a dialog's controls and its variables, in the direction m_bSaveAndValidate
 * gives: true reads the controls, false fills them. Each DDX_ function looks its control up, which
 * also records it as the last one; a DDV_ check must therefore come right after the DDX_ call for
 * its value, so that a failure puts the focus on the right control. The first failure sets
 * m_bFailed, and the later exchanges and checks then do nothing, so the user sees one message.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Wnd.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, id);
    m_hLastControl = h;
    return h;
}

void CDataExchange::Fail()
{
    // The focus moves only when saving, where the user has an entry to correct.
    if (m_bSaveAndValidate && m_hLastControl)
        ::SetFocus(m_hLastControl);
    m_bFailed = TRUE;
}

namespace {
CString TextOf(HWND h)
{
    CString s;
    if (CWnd* w = CWnd::FromHandle(h))
        w->GetWindowText(s);
    return s;
}

void SetText(HWND h, const char* text)
{
    if (CWnd* w = CWnd::FromHandle(h))
        w->SetWindowText(text);
}

bool ParseLong(const CString& s, long long* out)
{
    const char* t = s;
    while (*t == ' ')
        ++t;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would spoil a good
    // number.
    errno = 0;
    *out = strtoll(t, &end, 10);
    while (end && *end == ' ')
        ++end;
    // The whole text must be one number: " 42 " passes, while "42x" and an empty text fail. The
    // output may be written even on failure, so callers parse into a local.
    return end && end != t && *end == 0 && errno == 0;
}

bool ParseDouble(const CString& s, double* out)
{
    const char* t = s;
    char* end = nullptr;
    errno = 0;
    *out = strtod(t, &end);
    while (end && *end == ' ')
        ++end;
    // strtod also accepts "inf" and "nan"; the last test turns them away.
    return end && end != t && *end == 0 && errno == 0 && std::isfinite(*out);
}

template <class T>
void IntegerText(CDataExchange* pDX, int id, T& value, long long lo, long long hi)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        s.Format("%lld", (long long)value);
        SetText(h, s);
        return;
    }
    long long v = 0;
    // The limits are checked in 64 bits before narrowing, so "-1" for a UINT is refused rather
    // than wrapped. On failure the variable keeps its old value.
    if (!ParseLong(TextOf(h), &v) || v < lo || v > hi) {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = (T)v;
}

template <class T>
void RealText(CDataExchange* pDX, int id, T& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        // These are the digits each type can be trusted to hold: 0.1f shows as 0.1, where more
        // digits would show 0.100000001.
        s.Format("%.*g", sizeof(T) == sizeof(float) ? 6 : 15, (double)value);
        SetText(h, s);
        return;
    }
    double v = 0;
    if (!ParseDouble(TextOf(h), &v)) {
        AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = (T)v;
}

// The limits go straight into the message, so fmt must have two conversions that fit T.
template <class T>
void Range(CDataExchange* pDX, T value, T lo, T hi, const char* fmt)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    if (value < lo || value > hi) {
        CString msg;
        msg.Format(fmt, lo, hi);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else
        SetText(h, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) { IntegerText(pDX, id, value, INT32_MIN, INT32_MAX); }
void DDX_Text(CDataExchange* pDX, int id, UINT& value) { IntegerText(pDX, id, value, 0, UINT32_MAX); }
// Held to 32 bits even where long is wider.
void DDX_Text(CDataExchange* pDX, int id, long& value) { IntegerText(pDX, id, value, INT32_MIN, INT32_MAX); }
void DDX_Text(CDataExchange* pDX, int id, double& value) { RealText(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, float& value) { RealText(pDX, id, value); }

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareCtrl(id);
    // Anything outside 0 to 2 is shown as unchecked, so -1 or 3 becomes 0.
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(h, BM_SETCHECK, (WPARAM)(value < 0 || value > 2 ? 0 : value), 0);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bFailed)
        return;
    // The group runs from this control to the next one with WS_GROUP.
    HWND h = pDX->PrepareCtrl(id);
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // Only radio buttons count, as their dialog codes tell: check boxes or
    // buttons that follow the radios without a group style between are not
    // choices of the group.
    int index = 0;
    for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The first control usually carries WS_GROUP itself, so it must not end the walk.
        if (c != h && (GetWindowLongStyle(c) & WS_GROUP))
            break;
        if ((::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) == 0)
            continue;
        // Counts radio buttons only: with the second of three checked, the value is 1. When
        // filling, a value such as -1 matches none and clears them all.
        const int at = index++;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = at;
        } else {
            ::SendMessageA(c, BM_SETCHECK, at == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // Attaches once, in whichever direction comes first; later passes find the handle set and
    // leave it alone.
    if (control.m_hWnd || pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareCtrl(id);
    if (h)
        control.SubclassWindow(h);
}

// By the Win32 convention -1 stands for no selection, both ways.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_CBString(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareCtrl(id);
    // The search starts at the top of the list and matches beginnings, so "Ar" can select "Arial".
    // A value not in the list is set as the window's text instead.
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else if (::SendMessageA(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(const char*)value) == CB_ERR)
        SetText(h, value);
}

void DDX_Slider(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND h = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, TBM_GETPOS, 0, 0);
    else
        ::SendMessageA(h, TBM_SETPOS, TRUE, value);
}

void DDV_MinMaxInt(CDataExchange* pDX, int v, int lo, int hi) { Range(pDX, v, lo, hi, "Please enter an integer between %d and %d."); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT v, UINT lo, UINT hi) { Range(pDX, v, lo, hi, "Please enter an integer between %u and %u."); }
void DDV_MinMaxLong(CDataExchange* pDX, long v, long lo, long hi) { Range(pDX, v, lo, hi, "Please enter an integer between %ld and %ld."); }
void DDV_MinMaxDouble(CDataExchange* pDX, const double& v, double lo, double hi) { Range(pDX, v, lo, hi, "Please enter a number between %g and %g."); }
void DDV_MinMaxFloat(CDataExchange* pDX, const float& v, float lo, float hi)
{
    // Widened to double so that the three arguments share one type; the comparison stays exact.
    Range(pDX, (double)v, (double)lo, (double)hi, "Please enter a number between %g and %g.");
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars)
{
    if (pDX->m_bFailed)
        return;
    // When filling, the limit is given to the control the last DDX_ call used; when saving, the
    // length is checked.
    if (!pDX->m_bSaveAndValidate) {
        ::SendMessageA(pDX->m_hLastControl, EM_LIMITTEXT, (WPARAM)maxChars, 0);
        return;
    }
    if (value.GetLength() > maxChars) {
        CString msg;
        msg.Format("Please enter no more than %d characters.", maxChars);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
