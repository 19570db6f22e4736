/*
 * Implements a status bar as a window procedure plus a CStatusBar wrapper, both working on one
 * list of panes kept with the window. The list comes from SetIndicators or SB_SETPARTS; later
 * calls change a pane's text, style or width and invalidate the window. Layout derives the
 * rectangles from the list on demand, so painting, SB_GETRECT and SB_GETPARTS agree. OnUpdateCmdUI
 * walks the panes and lets command handlers change them through a CCmdUI subclass. SetIndicators
 * needs a created window, because the list lives there and texts are measured in its font.
 */
#include "platform/ui/StatusBar.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// Used for the initial rectangle in CreateEx and again in CalcFixedLayout, so both give the same
// height.
constexpr int kHeight = 22;
constexpr int kGap = 2;        // between panes
constexpr int kTextMargin = 4; // inside a pane, each side

// The style holds SBPS_ flags: SBPS_STRETCH steers Layout, SBPS_NOBORDERS and SBPS_POPOUT choose
// the border, and SBPS_DISABLED hides the text while the pane keeps its place.
struct Pane {
    UINT id = 0;
    UINT style = SBPS_NORMAL;
    int width = 0;   // text width; the stretching pane takes what is left
    // A new text does not change the width; text too long for the pane is drawn with an ellipsis.
    std::string text;
};

struct StatusData : UiControlData {
    std::vector<Pane> panes;
};

// Pane rectangles: fixed panes from the right edge, the stretching one (or the first) takes the rest.
std::vector<RECT> Layout(HWND h, const StatusData* d)
{
    RECT r;
    GetClientRect(h, &r);
    std::vector<RECT> out(d->panes.size());
    // Only the first pane with SBPS_STRETCH stretches. With none, this stays -1 and every pane
    // keeps its own width.
    int stretch = -1;
    for (int i = 0; i < (int)d->panes.size(); ++i)
        if (d->panes[(size_t)i].style & SBPS_STRETCH) {
            stretch = i;
            break;
        }
    int fixed = 0;
    for (int i = 0; i < (int)d->panes.size(); ++i)
        if (i != stretch)
            fixed += d->panes[(size_t)i].width + 2 * kTextMargin + kGap;
    const int grip = 14;
    // With a client width of 400 and one fixed pane of text width 30, fixed is 30 + 8 + 2 = 40 and
    // free is 400 - 14 - 40 - 2 = 344. A stretching pane placed first then spans 2 to 346 and the
    // fixed one 348 to 386, just left of the grip. In a window too narrow for the fixed panes,
    // free is 0.
    const int free = std::max(0, (int)r.right - grip - fixed - kGap);
    int x = kGap;
    for (int i = 0; i < (int)d->panes.size(); ++i) {
        const int w = i == stretch ? free : d->panes[(size_t)i].width + 2 * kTextMargin;
        // The top of 2 keeps panes below the shadow line that Paint draws at y = 0.
        out[(size_t)i] = {x, 2, x + w, r.bottom - 1};
        x += w + kGap;
    }
    return out;
}

int TextWidth(HWND h, const std::string& text)
{
    HDC hdc = GetDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    // The extent depends on the selected font, so the window's own font goes in first, the same
    // one Paint uses. The old font is put back before the DC is released.
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    const int w = dc->GetTextExtent(text.c_str(), (int)text.size()).cx;
    if (old)
        dc->SelectObject(old);
    ReleaseDC(h, hdc);
    return w;
}

void Paint(HWND h, StatusData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    RECT r;
    GetClientRect(h, &r);
    // The whole client area is filled here, which is why WM_ERASEBKGND can return 1 without
    // erasing; this avoids flicker.
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    dc->FillSolidRect(0, 0, r.right, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    dc->SetBkMode(TRANSPARENT);
    const auto rects = Layout(h, d);
    for (size_t i = 0; i < d->panes.size(); ++i) {
        const Pane& p = d->panes[i];
        // The border is drawn before the disabled check below, so a disabled pane still shows its
        // frame. SBPS_POPOUT swaps the two colours, which makes the pane look raised instead of
        // sunken.
        RECT pr = rects[i];
        if (!(p.style & SBPS_NOBORDERS))
            dc->Draw3dRect(&pr, (p.style & SBPS_POPOUT) ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW),
                           (p.style & SBPS_POPOUT) ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT));
        // A disabled indicator shows nothing, as the keyboard indicators do when their key is off.
        if (p.style & SBPS_DISABLED)
            continue;
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        // The margins removed here are the ones Layout added to the width, so a text measured by
        // TextWidth fits exactly.
        RECT tr{pr.left + kTextMargin, pr.top, pr.right - kTextMargin, pr.bottom};
        dc->DrawText(p.text.c_str(), (int)p.text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    // The size grip in the corner.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j <= k; ++j)
            dc->FillSolidRect(r.right - 4 - 4 * (k - j) - 2, r.bottom - 4 - 4 * j - 2, 2, 2, GetSysColor(COLOR_BTNSHADOW));
    if (old)
        dc->SelectObject(old);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT UiStatusBarProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    StatusData* d = uictl::DataOf<StatusData>(h);
    // Without pane data no message is handled, not even by DefWindowProcA.
    if (!d)
        return 0;
    const int count = (int)d->panes.size();
    switch (m) {
    case WM_PAINT:
        Paint(h, d);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case SB_SETPARTS: {
        // Right edges of the parts; -1 runs to the end.
        const int n = std::clamp((int)w, 0, 256);
        auto* edges = reinterpret_cast<const int*>(l);
        if (!edges)
            return FALSE;
        // Panes that remain keep their id, text and other style flags; added ones start with the
        // defaults of Pane.
        d->panes.resize((size_t)n);
        int left = 0;
        for (int i = 0; i < n; ++i) {
            Pane& p = d->panes[(size_t)i];
            if (edges[i] < 0) {
                p.style |= SBPS_STRETCH;
            } else {
                p.style &= ~SBPS_STRETCH;
                // Turns a right edge into a text width that Layout turns back. Edges 100 and 250
                // give widths 90 and 140, and Layout then places the panes at 2 to 100 and 102 to
                // 250. Edges that are too close together or decreasing give width 0.
                p.width = std::max(0, edges[i] - left - 2 * kTextMargin - kGap);
                left = edges[i];
            }
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* edges = reinterpret_cast<int*>(l);
        // Reports the edges as laid out, so a stretching pane yields its real right edge and not
        // -1. At most w entries are written, and a null buffer just gets the count.
        const auto rects = Layout(h, d);
        for (int i = 0; edges && i < std::min((int)w, count); ++i)
            edges[i] = rects[(size_t)i].right;
        return count;
    }
    case SB_SETTEXT: {
        // The low byte of w is the pane index; the bits above it carry the drawing flags.
        const int i = (int)(w & 0xFF);
        if (i >= count)
            return FALSE;
        Pane& p = d->panes[(size_t)i];
        p.text = l ? reinterpret_cast<const char*>(l) : "";
        // SBT_NOBORDERS and SBT_POPOUT have the same values as their SBPS_ counterparts, so they
        // can be copied over directly. The stretch and disabled flags survive.
        p.style = (p.style & ~(SBPS_NOBORDERS | SBPS_POPOUT)) | (UINT)(w & (SBT_NOBORDERS | SBT_POPOUT));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXT:
        if ((int)w >= count)
            return 0;
        // The caller's buffer holds SB_GETTEXTLENGTH characters and the NUL.
        return uictl::CopyText(d->panes[w].text, reinterpret_cast<char*>(l), (int)d->panes[w].text.size() + 1);
    case SB_GETTEXTLENGTH:
        return (int)w < count ? (LRESULT)d->panes[w].text.size() : 0;
    case SB_GETRECT:
        if ((int)w >= count || !l)
            return FALSE;
        *reinterpret_cast<RECT*>(l) = Layout(h, d)[w];
        return TRUE;
    case WM_SIZE:
        // The stretching pane and the grip depend on the client width, so a resize repaints the
        // whole bar.
        InvalidateRect(h, nullptr, TRUE);
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

namespace {

// Translates handler calls into pane changes. OnUpdateCmdUI must set m_pOther to the bar and
// m_nIndex to the pane first, since each method casts and uses them unchecked.
class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        const UINT style = bar->GetPaneStyle((int)m_nIndex);
        // Only the disabled bit changes. SetPaneStyle ignores an unchanged style, so repeated
        // updates cause no repaint.
        bar->SetPaneStyle((int)m_nIndex, on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        const UINT style = bar->GetPaneStyle((int)m_nIndex);
        // A checked pane is shown raised.
        bar->SetPaneStyle((int)m_nIndex, check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char* text) override { static_cast<CStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, text); }
};

// Gives null before the window exists, which lets the CStatusBar methods fail quietly instead of
// using a null handle.
StatusData* Panes(HWND h) { return h ? uictl::DataOf<StatusData>(h) : nullptr; }

}  // namespace

CStatusBar::CStatusBar() { uictl::RegisterClasses(); }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    // The CBRS_ bits lie in the low word of style and are kept in m_dwStyle. The window style
    // below takes only the high word and fills its low word from ctrlStyle.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE);
    RECT pr;
    parent->GetClientRect(&pr);
    // Docks at the bottom: a parent 300 high gives a top of 278. In a parent lower than the bar
    // the top stays at 0.
    RECT r{0, std::max<LONG>(0, pr.bottom - kHeight), pr.right, pr.bottom};
    if (!CWnd::Create("msctls_statusbar32", "", (style & 0xFFFF0000u) | (ctrlStyle & 0xFFFF) | WS_CHILD, r, parent, id))
        return FALSE;
    // Must come before SetIndicators, which measures its strings in this font.
    SendMessage(WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    StatusData* d = Panes(m_hWnd);
    if (!d || count < 0 || (count > 0 && !ids))
        return FALSE;
    BOOL ok = TRUE;
    // The arguments are checked before this point, so a rejected call leaves the old panes alone.
    // A count of 0 is valid and empties the bar.
    d->panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id == ID_SEPARATOR) {
            // The first separator is the message pane: it stretches and has no border.
            p.style = i == 0 ? (SBPS_STRETCH | SBPS_NOBORDERS) : SBPS_NORMAL;
            // The first pane's width is unused while it stretches; later separators get a fixed
            // 100.
            p.width = i == 0 ? 0 : 100;
        } else {
            const char* text = UiFindStringResource((int)p.id);
            if (!text)
                ok = FALSE;
            p.text = text ? text : "";
            p.width = TextWidth(m_hWnd, p.text);
        }
        d->panes.push_back(p);
    }
    Invalidate();
    return ok;
}

int CStatusBar::GetCount() const { const StatusData* d = Panes(m_hWnd); return d ? (int)d->panes.size() : 0; }

int CStatusBar::CommandToIndex(UINT id) const
{
    // If an id occurs more than once, the leftmost pane wins.
    const StatusData* d = Panes(m_hWnd);
    for (int i = 0; d && i < (int)d->panes.size(); ++i)
        if (d->panes[(size_t)i].id == id)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    const StatusData* d = Panes(m_hWnd);
    // A bad index gives 0, which is also the value of ID_SEPARATOR.
    return d && index >= 0 && index < (int)d->panes.size() ? d->panes[(size_t)index].id : 0;
}

void CStatusBar::GetItemRect(int index, RECT* rect) const
{
    if (rect && !SendMessage(SB_GETRECT, (WPARAM)index, (LPARAM)rect))
        *rect = RECT{0, 0, 0, 0};
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update)
{
    if (m_hWnd && !IsWindowThread(m_hWnd)) {
        // A status thread sets texts: the pane changes on the UI thread, which also paints it.
        HWND h = m_hWnd;
        // The text is copied because the caller's buffer may be gone when the posted call runs.
        // The bar is looked up again from its handle at that time, and the TRUE returned here
        // means only that the change was posted.
        const std::string copy = text ? text : "";
        PostToWindowThread(h, [h, index, copy, update] {
            auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(h));
            return (LRESULT)(bar ? bar->SetPaneText(index, copy.c_str(), update) : FALSE);
        });
        return TRUE;
    }
    StatusData* d = Panes(m_hWnd);
    if (!d || index < 0 || index >= (int)d->panes.size())
        return FALSE;
    Pane& p = d->panes[(size_t)index];
    const std::string next = text ? text : "";
    if (p.text == next)
        return TRUE;   // called many times a second by update handlers: no repaint for the same text
    p.text = next;
    Invalidate();
    if (update)
        UpdateWindow();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    if (m_hWnd && !IsWindowThread(m_hWnd)) {
        // Starts empty, so an empty text comes back if the handle no longer belongs to a
        // CStatusBar. Shared ownership keeps the string alive as long as the lambda is held.
        auto text = std::make_shared<std::string>();
        HWND h = m_hWnd;
        RunOnWindowThread(h, [text, h, index] {
            if (auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(h)))
                *text = (const char*)bar->GetPaneText(index);
            return (LRESULT)0;
        });
        return CString(text->c_str());
    }
    const StatusData* d = Panes(m_hWnd);
    if (!d || index < 0 || index >= (int)d->panes.size())
        return CString("");
    return CString(d->panes[(size_t)index].text.c_str());
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    const StatusData* d = Panes(m_hWnd);
    if (!d || index < 0 || index >= (int)d->panes.size()) {
        // The outputs are set on failure too; GetPaneStyle relies on this, as it passes
        // uninitialised variables.
        id = style = 0;
        width = 0;
        return;
    }
    const Pane& p = d->panes[(size_t)index];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    StatusData* d = Panes(m_hWnd);
    if (!d || index < 0 || index >= (int)d->panes.size())
        return;
    Pane& p = d->panes[(size_t)index];
    p.id = id;
    // Replaces all flags at once, including SBPS_STRETCH; the text is kept.
    p.style = style;
    p.width = std::max(0, width);
    Invalidate();
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    UINT id, style;
    int width;
    GetPaneInfo(index, id, style, width);
    return style;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    StatusData* d = Panes(m_hWnd);
    if (!d || index < 0 || index >= (int)d->panes.size() || d->panes[(size_t)index].style == style)
        return;
    d->panes[(size_t)index].style = style;
    Invalidate();
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    // The base class decides the width; only the height is overridden.
    CSize size = CControlBar::CalcFixedLayout(stretch, horizontal);
    size.cy = kHeight;
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CCmdTarget* to = CommandTarget(target);
    if (!to)
        return;
    CStatusCmdUI state;
    state.m_pOther = this;
    // The count is taken once, so handlers called in the loop should not change the number of
    // panes.
    state.m_nIndexMax = (UINT)GetCount();
    for (int i = 0; i < (int)state.m_nIndexMax; ++i) {
        state.m_nID = GetItemID(i);
        state.m_nIndex = (UINT)i;
        // The message pane has no command.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(to, FALSE);
    }
}
