/*
 * Lays out and paints a rebar whose bands stand in a single row. UiReBarProc keeps the bands in a
 * ReBarData tied to the window; inserting, deleting or changing a band runs Layout, which moves
 * the child windows and invalidates the bar. BandRects is the one source of band geometry, used
 * for layout, painting and RB_GETRECT alike. CReBar wraps the messages, and its AddBar also
 * resizes the rebar to the new row height, so Create must have succeeded before it is called.
 */
#include "platform/ui/ReBar.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

namespace {

constexpr int kGripper = 10;
constexpr int kBorder = 2;

// The defaults matter: ApplyInfo leaves a field as it is when its mask bit is missing, so a band
// inserted without RBBIM_COLORS keeps CLR_DEFAULT and paints with system colours.
struct Band {
    UINT style = 0;
    std::string text;
    // Held as a plain handle. The window may be destroyed while the band remains, so Layout tests
    // it with IsWindow before moving it.
    HWND child = nullptr;
    // Sizes of the child, without gripper, text or borders. The larger of cx and cxMin counts, and
    // cyMin is also the height the child is given.
    UINT cxMin = 0, cyMin = 0, cx = 0;
    // Looked up again at each paint, so the bitmap has to outlive the band's use of it.
    HBITMAP background = nullptr;
    COLORREF fore = CLR_DEFAULT, back = CLR_DEFAULT;
    UINT id = 0;
};

struct ReBarData : UiControlData {
    std::vector<Band> bands;
    COLORREF back = CLR_DEFAULT;
};

// RBBS_NOGRIPPER wins over RBBS_GRIPPERALWAYS. Without either, a gripper appears once there are
// two bands, hidden ones included, so adding or deleting a band can shift the children of the
// others.
bool HasGripper(const ReBarData* d, const Band& b)
{
    if (b.style & RBBS_NOGRIPPER)
        return false;
    return (b.style & RBBS_GRIPPERALWAYS) || d->bands.size() > 1;
}

// Measures with the font PaintBackground draws with; the two must agree or the child would cover
// the text. The 6 extra pixels part the text from the child, and an empty text takes no room at
// all.
int TextWidth(HWND h, const std::string& text)
{
    if (text.empty())
        return 0;
    HDC hdc = GetDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    const int w = dc->GetTextExtent(text.c_str(), (int)text.size()).cx + 6;
    // The old font goes back before the device context is released.
    if (old)
        dc->SelectObject(old);
    ReleaseDC(h, hdc);
    return w;
}

// The tallest visible band sets the height for the whole row: a cyMin of 22 gives 26 with both
// borders.
int RowHeight(const ReBarData* d)
{
    int hgt = 0;
    for (const Band& b : d->bands)
        if (!(b.style & RBBS_HIDDEN))
            hgt = std::max<int>(hgt, (int)b.cyMin);
    return hgt + 2 * kBorder;
}

// Band rectangles in one row: each band as wide as it asks, the last one takes the rest.
std::vector<RECT> BandRects(HWND h, const ReBarData* d)
{
    RECT r;
    GetClientRect(h, &r);
    // One entry per band, so that indexes match d->bands; hidden bands keep an empty rectangle.
    std::vector<RECT> out(d->bands.size(), RECT{0, 0, 0, 0});
    int x = 0, last = -1;
    const int rowHeight = RowHeight(d);
    for (size_t i = 0; i < d->bands.size(); ++i) {
        const Band& b = d->bands[i];
        if (b.style & RBBS_HIDDEN)
            continue;
        const int header = (HasGripper(d, b) ? kGripper : 0) + TextWidth(h, b.text);
        // Two bands with grippers, no text and widths 100 and 50 need 114 and 64 pixels. In a
        // client area 300 wide they get 0..114 and 114..300, as the last one is stretched below.
        const int width = header + (int)std::max(b.cx, b.cxMin) + 2 * kBorder;
        out[i] = {x, 0, x + width, rowHeight};
        x += width;
        last = (int)i;
    }
    // The maximum only ever widens the last visible band; when the bands need more than the client
    // width, it keeps its size and runs past the edge.
    if (last >= 0)
        out[(size_t)last].right = std::max<LONG>(out[(size_t)last].right, r.right);
    return out;
}

void Layout(HWND h, ReBarData* d)
{
    const auto rects = BandRects(h, d);
    for (size_t i = 0; i < d->bands.size(); ++i) {
        const Band& b = d->bands[i];
        if (!b.child || !IsWindow(b.child))
            continue;
        if (b.style & RBBS_HIDDEN) {
            ShowWindow(b.child, SW_HIDE);
            continue;
        }
        const RECT& r = rects[i];
        // This offset must match the header width in BandRects. For a band at 0..114 with a
        // gripper, the child starts at 12 and gets 114 - 2 - 12 = 100 pixels, the width it asked
        // for.
        const int left = r.left + kBorder + (HasGripper(d, b) ? kGripper : 0) + TextWidth(h, b.text);
        MoveWindow(b.child, left, r.top + kBorder, std::max(0, (int)r.right - kBorder - left), (int)b.cyMin, TRUE);
    }
    // Erasing is requested because the bar is painted in WM_ERASEBKGND; without it the bands would
    // keep their old look.
    InvalidateRect(h, nullptr, TRUE);
}

// Draws from back to front: bar colour, then for each visible band its colour, bitmap, gripper,
// text and edge. A later step covers an earlier one, so the order matters.
void PaintBackground(HWND h, HDC hdc, ReBarData* d)
{
    CDC* dc = CDC::FromHandle(hdc);
    RECT r;
    GetClientRect(h, &r);
    dc->FillSolidRect(&r, d->back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : d->back);
    const auto rects = BandRects(h, d);
    for (size_t i = 0; i < d->bands.size(); ++i) {
        const Band& b = d->bands[i];
        if (b.style & RBBS_HIDDEN)
            continue;
        const RECT& br = rects[i];
        if (b.back != CLR_DEFAULT) {
            RECT fill = br;
            dc->FillSolidRect(&fill, b.back);
        }
        if (UiGdiObject* bmp = uigdi::Lookup(b.background, UiGdiObject::Bitmap)) {
            // Held while the pixels are read, so that code taking the same lock cannot change the
            // image halfway through.
            std::lock_guard<std::recursive_mutex> guard(bmp->imageLock);
            if (!bmp->image.isNull()) {
                // Tiled from the rebar's origin when fixed, from the band's when it moves with the band.
                QImage tile(br.right - br.left, br.bottom - br.top, QImage::Format_ARGB32);
                const QPoint origin = (b.style & RBBS_FIXEDBMP) ? QPoint(-br.left, -br.top) : QPoint(0, 0);
                for (int y = 0; y < tile.height(); ++y)
                    for (int x = 0; x < tile.width(); ++x) {
                        // For a fixed bitmap x - origin.x() is x + br.left, so a band at 114 with
                        // a 50 pixel wide image starts at column 14 and the pattern runs on across
                        // bands. Adding the width before the second remainder keeps the index from
                        // being negative.
                        const int sx = ((x - origin.x()) % bmp->image.width() + bmp->image.width()) % bmp->image.width();
                        const int sy = ((y - origin.y()) % bmp->image.height() + bmp->image.height()) % bmp->image.height();
                        // The alpha is forced to opaque, whatever the source picture holds.
                        tile.setPixel(x, y, bmp->image.pixel(sx, sy) | 0xFF000000u);
                    }
                uictl::DrawImage(hdc, br.left, br.top, tile);
            }
        }
        if (HasGripper(d, b)) {
            for (int y = br.top + 4; y < br.bottom - 4; y += 3) {
                dc->FillSolidRect(br.left + 4, y, 2, 2, GetSysColor(COLOR_BTNHIGHLIGHT));
                dc->FillSolidRect(br.left + 5, y + 1, 2, 2, GetSysColor(COLOR_BTNSHADOW));
            }
        }
        if (!b.text.empty()) {
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(b.fore == CLR_DEFAULT ? GetSysColor(COLOR_BTNTEXT) : b.fore);
            HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
            RECT tr{br.left + kBorder + (HasGripper(d, b) ? kGripper : 0), br.top, br.right, br.bottom};
            dc->DrawText(b.text.c_str(), (int)b.text.size(), &tr, DT_SINGLELINE | DT_VCENTER);
            if (old)
                dc->SelectObject(old);
        }
        if (GetWindowLongStyle(h) & RBS_BANDBORDERS) {
            RECT edge = br;
            dc->DrawEdge(&edge, EDGE_ETCHED, BF_RIGHT | BF_BOTTOM);
        }
    }
}

// Copies only what fMask names, so one call can change the colours and leave child and text alone.
// The text is copied into the band, and a null text clears it.
void ApplyInfo(Band& b, const REBARBANDINFO* info)
{
    if (info->fMask & RBBIM_STYLE) b.style = info->fStyle;
    if (info->fMask & RBBIM_TEXT) b.text = info->lpText ? info->lpText : "";
    if (info->fMask & RBBIM_CHILD) b.child = info->hwndChild;
    if (info->fMask & RBBIM_CHILDSIZE) { b.cxMin = info->cxMinChild; b.cyMin = info->cyMinChild; }
    if (info->fMask & RBBIM_SIZE) b.cx = info->cx;
    if (info->fMask & RBBIM_BACKGROUND) b.background = info->hbmBack;
    if (info->fMask & RBBIM_COLORS) { b.fore = info->clrFore; b.back = info->clrBack; }
    if (info->fMask & RBBIM_ID) b.id = info->wID;
}

}  // namespace

LRESULT UiReBarProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ReBarData* d = uictl::DataOf<ReBarData>(h);
    if (!d)
        return 0;
    const int count = (int)d->bands.size();
    switch (m) {
    case WM_ERASEBKGND:
        PaintBackground(h, reinterpret_cast<HDC>(w), d);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn here; the pair marks the area as painted, and the drawing is done in
        // WM_ERASEBKGND.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SIZE:
        Layout(h, d);
        return 0;
    case RB_INSERTBAND: {
        auto* info = reinterpret_cast<const REBARBANDINFO*>(l);
        if (!info)
            return FALSE;
        Band b;
        ApplyInfo(b, info);
        // The child must belong to the rebar, since Layout positions it in the rebar's client
        // coordinates and its commands reach the frame through this window.
        if (b.child && IsWindow(b.child) && GetParent(b.child) != h)
            SetParent(b.child, h);
        // An index of -1, or one past the end, appends.
        const int at = (int)w < 0 || (int)w > count ? count : (int)w;
        d->bands.insert(d->bands.begin() + at, b);
        Layout(h, d);
        return TRUE;
    }
    case RB_DELETEBAND:
        if ((int)w < 0 || (int)w >= count)
            return FALSE;
        d->bands.erase(d->bands.begin() + (long)w);
        Layout(h, d);
        return TRUE;
    case RB_SETBANDINFO: {
        auto* info = reinterpret_cast<const REBARBANDINFO*>(l);
        if ((int)w < 0 || (int)w >= count || !info)
            return FALSE;
        ApplyInfo(d->bands[w], info);
        Layout(h, d);
        return TRUE;
    }
    case RB_GETBANDINFO: {
        auto* info = reinterpret_cast<REBARBANDINFO*>(l);
        if ((int)w < 0 || (int)w >= count || !info)
            return FALSE;
        const Band& b = d->bands[w];
        if (info->fMask & RBBIM_STYLE) info->fStyle = b.style;
        if (info->fMask & RBBIM_TEXT) uictl::CopyText(b.text, info->lpText, (int)info->cch);
        if (info->fMask & RBBIM_CHILD) info->hwndChild = b.child;
        if (info->fMask & RBBIM_CHILDSIZE) { info->cxMinChild = b.cxMin; info->cyMinChild = b.cyMin; }
        if (info->fMask & RBBIM_SIZE) info->cx = b.cx;
        if (info->fMask & RBBIM_BACKGROUND) info->hbmBack = b.background;
        if (info->fMask & RBBIM_COLORS) { info->clrFore = b.fore; info->clrBack = b.back; }
        if (info->fMask & RBBIM_ID) info->wID = b.id;
        return TRUE;
    }
    case RB_GETBANDCOUNT:
        return count;
    case RB_GETROWHEIGHT:
    case RB_GETBARHEIGHT:
        // With one row, row and bar height are the same. A rebar without bands answers 0 rather
        // than the bare borders.
        return count ? RowHeight(d) : 0;
    case RB_GETRECT:
        if ((int)w < 0 || (int)w >= count || !l)
            return FALSE;
        *reinterpret_cast<RECT*>(l) = BandRects(h, d)[w];
        return TRUE;
    case RB_SETBKCOLOR: {
        const COLORREF old = d->back;
        d->back = (COLORREF)l;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
        // The bands' toolbars talk to the frame.
        if (HWND parent = GetParent(h))
            return SendMessageA(parent, m, w, l);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

CReBar::CReBar() { uictl::RegisterClasses(); }

BOOL CReBar::Create(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    // The CBRS_ bits sit in the low word, which the window style needs for the RBS_ bits. They are
    // kept in m_dwStyle, and the window gets the high word of style with the low word of
    // ctrlStyle.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE);
    RECT pr;
    parent->GetClientRect(&pr);
    RECT r{0, 0, pr.right, 30};
    return CWnd::Create("ReBarWindow32", "", (style & 0xFFFF0000u) | (ctrlStyle & 0xFFFF) | WS_CHILD, r, parent, id);
}

BOOL CReBar::AddBar(CWnd* bar, const char* text, CBitmap* background, DWORD style)
{
    if (!bar || !bar->m_hWnd || !m_hWnd)
        return FALSE;
    REBARBANDINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_TEXT | RBBIM_BACKGROUND;
    info.fStyle = style;
    info.lpText = const_cast<char*>(text ? text : "");
    info.hwndChild = bar->m_hWnd;
    info.hbmBack = background ? (HBITMAP)background->m_hObject : nullptr;
    CSize size;
    // A control bar reports the size its layout wants; another window is taken at its present
    // size, so it needs its final size before it is added.
    if (auto* control = dynamic_cast<CControlBar*>(bar)) {
        size = control->CalcFixedLayout(FALSE, TRUE);
    } else {
        RECT r;
        bar->GetWindowRect(&r);
        size = CSize(r.right - r.left, r.bottom - r.top);
    }
    info.cxMinChild = (UINT)size.cx;
    info.cyMinChild = (UINT)size.cy;
    info.cx = (UINT)size.cx;
    if (!SendMessage(RB_INSERTBAND, (WPARAM)-1, (LPARAM)&info))
        return FALSE;
    RECT pr;
    if (GetParent()) {
        GetParent()->GetClientRect(&pr);
        // The new band may have raised the row height, so the rebar is resized in place.
        // GetWindowRect answers in screen coordinates while MoveWindow takes the parent's, hence
        // the conversion.
        const CSize mine = CalcFixedLayout(TRUE, TRUE);
        RECT me;
        GetWindowRect(&me);
        POINT tl{me.left, me.top};
        GetParent()->ScreenToClient(&tl);
        MoveWindow(tl.x, tl.y, mine.cx, mine.cy, TRUE);
    }
    return TRUE;
}

BOOL CReBar::AddBar(CWnd* bar, COLORREF fore, COLORREF back, const char* text, DWORD style)
{
    if (!AddBar(bar, text, nullptr, style))
        return FALSE;
    REBARBANDINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_COLORS;
    info.clrFore = fore;
    info.clrBack = back;
    // The other overload appends its band, so the last index is the one just added.
    return SetBandInfo(GetBandCount() - 1, &info);
}

UINT CReBar::GetBandCount() const { return (UINT)SendMessage(RB_GETBANDCOUNT); }
BOOL CReBar::GetBandInfo(UINT band, REBARBANDINFO* info) const { return (BOOL)SendMessage(RB_GETBANDINFO, band, (LPARAM)info); }
BOOL CReBar::SetBandInfo(UINT band, const REBARBANDINFO* info) { return (BOOL)SendMessage(RB_SETBANDINFO, band, (LPARAM)info); }

// The width comes from the base class; the height is replaced by what the bands need.
CSize CReBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size = CControlBar::CalcFixedLayout(stretch, horizontal);
    const LRESULT height = SendMessage(RB_GETBARHEIGHT);
    size.cy = (int)height;
    return size;
}

void CReBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    // The bands' bars get their own WM_IDLEUPDATECMDUI as descendants of the frame.
}
