/*
 * Implements a toolbar control that lays out, paints and tracks its own row of buttons, plus the
 * small tooltip window it shows. The state is a ToolbarData kept with the window handle:
 * UiToolbarProc changes it in answer to TB_ and mouse messages, and Paint reads it back. CToolBar
 * is mostly a wrapper that sends those messages, but SetButtonStyle, SetButtonInfo and LoadToolBar
 * also write the data directly, so the window must exist first. A mouse move goes through SetHot
 * to the tip and the frame's status text; a press and release on one button ends in a command. The
 * tip window is shared by the whole program through two globals.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Resources.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// Layout takes a separator's width from here, not from the iBitmap value that SetButtons stores
// for it.
constexpr int kSeparatorWidth = 8;
constexpr int kEdge = 2;   // space around the row of buttons

// The position in ToolbarData::buttons is the button's index. Messages that take a command id find
// it through IndexOf. The image number applies to whichever of the normal, hot or disabled lists
// is drawn from.
struct ToolButton {
    int id = 0;
    int image = -1;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
};

// The three list handles are borrowed from whoever set them and are not freed here. The list in
// own belongs to the toolbar and must live as long as normal points to it.
struct ToolbarData : UiControlData {
    std::vector<ToolButton> buttons;
    HIMAGELIST normal = nullptr, hot = nullptr, disabled = nullptr;
    std::unique_ptr<CImageList> own;   // the list LoadToolBar made
    SIZE bitmap{16, 15};
    // A minimum size; zero leaves the size to bitmap plus padding.
    SIZE button{0, 0};
    SIZE padding{7, 6};
    int hotIndex = -1;
    // Index of the button the mouse went down on, or -1. It is separate from TBSTATE_PRESSED,
    // which a program sets by message.
    int pressed = -1;
    HWND tip = nullptr;   // the tooltip shown for the hot button
};

// Takes the larger of image plus padding and the explicit button size, on each axis. A 16 by 15
// image with padding 7 by 6 needs 23 by 21; an explicit 23 by 22 raises that to 23 by 22.
SIZE ButtonSize(const ToolbarData* d)
{
    SIZE s{d->bitmap.cx + d->padding.cx, d->bitmap.cy + d->padding.cy};
    s.cx = std::max(s.cx, d->button.cx);
    s.cy = std::max(s.cy, d->button.cy);
    return s;
}

// Adds up the widths to the left on every call, so hiding, inserting or deleting a button needs a
// repaint but no stored positions to update. With 23-pixel buttons, the third item of button,
// separator, button starts at 2 + 23 + 8 = 33 and ends at 56. The index must be valid.
RECT ButtonRect(const ToolbarData* d, int index)
{
    const SIZE s = ButtonSize(d);
    int x = kEdge;
    for (int i = 0; i < index; ++i)
        if (!(d->buttons[(size_t)i].state & TBSTATE_HIDDEN))
            x += (d->buttons[(size_t)i].style & TBSTYLE_SEP) ? kSeparatorWidth : s.cx;
    const ToolButton& b = d->buttons[(size_t)index];
    const int width = (b.state & TBSTATE_HIDDEN) ? 0 : (b.style & TBSTYLE_SEP) ? kSeparatorWidth : s.cx;
    return {x, kEdge, x + width, kEdge + s.cy};
}

// Right and bottom edges are outside, so neighbours never both match, and a hidden button has zero
// width and cannot be hit. Disabled buttons are returned too; callers that care check the state
// themselves.
int HitButton(const ToolbarData* d, int x, int y)
{
    for (int i = 0; i < (int)d->buttons.size(); ++i) {
        const RECT r = ButtonRect(d, i);
        if (!(d->buttons[(size_t)i].style & TBSTYLE_SEP) && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

// The first match wins when an id is repeated, so messages by id reach that button alone.
// Separators are passed over even if their id matches; hidden buttons are found.
int IndexOf(const ToolbarData* d, int id)
{
    for (int i = 0; i < (int)d->buttons.size(); ++i)
        if (d->buttons[(size_t)i].id == id && !(d->buttons[(size_t)i].style & TBSTYLE_SEP))
            return i;
    return -1;
}

// A grey copy for disabled buttons when there is no disabled list.
QImage Greyed(const QImage& picture)
{
    // A 32-bit format lets each scan line be read as an array of QRgb.
    QImage g = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
        for (int x = 0; x < g.width(); ++x) {
            // Squeezes the grey into the light half of the range: black becomes 128 and white 128
            // + 127 = 255, so it cannot overflow. Halving alpha then fades it into the background.
            const int v = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(v, v, v, qAlpha(line[x]) / 2);
        }
    }
    return g;
}

// Draws from the current state alone, so a handler that changes a button must invalidate the
// window for the change to show.
void Paint(HWND h, ToolbarData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    // The background is the erase (a transparent toolbar leaves its parent's look to WM_ERASEBKGND).
    for (int i = 0; i < (int)d->buttons.size(); ++i) {
        const ToolButton& b = d->buttons[(size_t)i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        RECT r = ButtonRect(d, i);
        if (b.style & TBSTYLE_SEP) {
            // Two one-pixel lines, dark then light, make an etched groove. For a separator from 25
            // to 33 they fall at 28 and 29.
            const int x = (r.left + r.right) / 2;
            dc->FillSolidRect(x - 1, r.top + 2, 1, r.bottom - r.top - 4, GetSysColor(COLOR_BTNSHADOW));
            dc->FillSolidRect(x, r.top + 2, 1, r.bottom - r.top - 4, GetSysColor(COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
        const bool checked = (b.state & TBSTATE_CHECKED) != 0;
        // A button held by the mouse looks down only while the pointer is over it; dragging off
        // raises it again, matching WM_LBUTTONUP, which sends nothing there. TBSTATE_PRESSED shows
        // as down wherever the pointer is.
        const bool down = (b.state & TBSTATE_PRESSED) || (d->pressed == i && d->hotIndex == i);
        const bool hot = enabled && d->hotIndex == i;
        if (checked && !down) {
            RECT inner = r;
            dc->FillSolidRect(&inner, RGB(225, 235, 250));
        }
        // The dark colour at the top left makes the edge look sunken; the hot case below swaps the
        // colours to look raised.
        if (down || checked)
            dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        else if (hot)
            dc->Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        // Disabled is tested first, and a disabled button never counts as hot, so the hot list
        // cannot be used for it. With no disabled list the normal picture is taken and greyed
        // below.
        HIMAGELIST list = !enabled && d->disabled ? d->disabled : hot && d->hot ? d->hot : d->normal;
        QImage picture = UiImageListImage(list, b.image);
        if (!enabled && !d->disabled)
            picture = Greyed(picture);
        if (!picture.isNull()) {
            // Centred, then moved one pixel right and down while pressed. A 16-pixel picture in a
            // 23-pixel button starts 3 pixels in.
            const int x = r.left + (r.right - r.left - picture.width()) / 2 + (down ? 1 : 0);
            const int y = r.top + (r.bottom - r.top - picture.height()) / 2 + (down ? 1 : 0);
            uictl::DrawImage(hdc, x, y, picture);
        }
    }
    EndPaint(h, &ps);
}

// Forgets the handle before the window goes. If another window's tip has since replaced this one,
// UiHideTipWindow ignores the old handle and leaves the newer tip up.
void HideTip(ToolbarData* d)
{
    HWND tip = d->tip;
    d->tip = nullptr;
    UiHideTipWindow(tip);
}

// The tip goes in the toolbar's top-level window, above its other children, under the button.
void ShowTip(HWND h, ToolbarData* d, int index)
{
    HideTip(d);
    // A command without tip text shows nothing, but the previous button's tip has already been
    // taken down.
    const std::string text = UiCommandTipText((UINT)d->buttons[(size_t)index].id);
    HWND top = GetAncestorTopLevel(h);
    if (text.empty() || !top)
        return;
    RECT b = ButtonRect(d, index);
    POINT at{b.left + 4, b.bottom + 4};
    // UiShowTipWindow expects screen coordinates, while ButtonRect gives client ones.
    ClientToScreen(h, &at);
    d->tip = UiShowTipWindow(h, at, text);
}

// Called on every mouse move, so an unchanged index returns at once; otherwise each move would
// repaint and rebuild the tip. An index of -1 means no button is under the pointer. A toolbar
// window with no CToolBar object still gets its highlight, but no tip or status text.
void SetHot(HWND h, ToolbarData* d, int index)
{
    if (index == d->hotIndex)
        return;
    d->hotIndex = index;
    InvalidateRect(h, nullptr, TRUE);
    auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(h));
    if (bar && (bar->GetBarStyle() & CBRS_TOOLTIPS) && index >= 0)
        ShowTip(h, d, index);
    else
        HideTip(d);
    if (!bar || !(bar->GetBarStyle() & CBRS_FLYBY))
        return;
    // The frame shows the command's status text while the pointer is over its button.
    CWnd* frame = bar->GetDockingFrame();
    // Leaving the buttons sends the idle message, so the last command's text does not stay in the
    // status bar.
    if (frame)
        frame->SendMessage(WM_SETMESSAGESTRING, index >= 0 ? (WPARAM)d->buttons[(size_t)index].id : AFX_IDS_IDLEMESSAGE);
}

// Returns the previous handle without freeing it, since the caller may own that list. A value that
// is not a known image list is stored as null, which lets later code read the slot's fields after
// a plain null test.
HIMAGELIST SwapList(HIMAGELIST& slot, LPARAM l)
{
    HIMAGELIST old = slot;
    auto* list = reinterpret_cast<HIMAGELIST>(l);
    slot = UiIsImageList(list) ? list : nullptr;
    return old;
}

}  // namespace

namespace {
// One tip shows at a time, whoever asked for it, over the window it belongs to.
HWND g_TipWindow = nullptr;
// The window the pointer must stay over for the tip to remain; set and cleared together with
// g_TipWindow.
HWND g_TipAnchor = nullptr;
constexpr UINT_PTR kTipWatchTimer = 1;
// How often the tip checks the pointer, so it can linger about a tenth of a second after the
// pointer leaves.
constexpr UINT kTipWatchMs = 100;

// The pointer has left the tip's window: a tool whose owner sees no more
// mouse messages would otherwise leave it on screen.
bool PointerLeftAnchor()
{
    POINT p{};
    RECT r{};
    // A destroyed or hidden anchor, or a position that cannot be read, counts as having left, so
    // the tip goes rather than staying up.
    if (!IsWindow(g_TipAnchor) || !IsWindowVisible(g_TipAnchor) || !GetCursorPos(&p) || !GetWindowRect(g_TipAnchor, &r))
        return true;
    return p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom;
}
}  // namespace

// Null and outdated handles are ignored, so callers may keep a handle after its tip has gone. The
// globals are cleared before DestroyWindow so that nothing run during destruction sees a dying
// window as the current tip.
void UiHideTipWindow(HWND tip)
{
    if (!tip || tip != g_TipWindow)
        return;
    g_TipWindow = nullptr;
    g_TipAnchor = nullptr;
    DestroyWindow(tip);
}

void UiHideAnyTipWindow() { UiHideTipWindow(g_TipWindow); }

// Replaces any tip already showing, even when the new text is empty and nothing is created.
// Returns null if there is no text, no top-level window or no window could be made.
HWND UiShowTipWindow(HWND anchor, POINT screen, const std::string& text)
{
    UiHideAnyTipWindow();
    HWND top = GetAncestorTopLevel(anchor);
    if (text.empty() || !top)
        return nullptr;
    POINT at = screen;
    ScreenToClient(top, &at);
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    // Measured in the same font the tip is given below, so the computed width fits the text it
    // draws.
    measure.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    const CSize size = measure.GetTextExtent(text.c_str(), (int)text.size());
    RECT area;
    GetClientRect(top, &area);
    const int width = size.cx + 8, height = size.cy + 4;
    // Keeps the tip inside the top-level window, as a child would be clipped at its edge. In a
    // client area 200 wide, an 80-wide tip asked for at 150 moves to 120; one wider than the area
    // starts at 0.
    at.x = std::max(0, std::min<int>(at.x, area.right - width));
    if (at.y + height > area.bottom)
        at.y = std::max<LONG>(0, at.y - height - 24);   // no room below the pointer: above it
    HWND tip = CreateWindowExA(0, "UiToolTipWindow", text.c_str(), WS_CHILD | WS_BORDER, at.x, at.y, width, height, top,
                               nullptr, nullptr, nullptr);
    if (tip) {
        SendMessageA(tip, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
        // Raised and shown without activation, so the tip does not take the focus from the window
        // in use.
        SetWindowPos(tip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(tip, SW_SHOWNA);
        g_TipWindow = tip;
        g_TipAnchor = anchor;
        SetTimer(tip, kTipWatchTimer, kTipWatchMs, nullptr);
    }
    return tip;
}

// Paints the tip and lets it end itself: its timer closes it once the pointer has left the anchor,
// without relying on the anchor to receive a mouse message.
LRESULT UiToolTipWindowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        dc->FillSolidRect(&r, RGB(255, 255, 225));
        dc->Draw3dRect(&r, RGB(118, 118, 118), RGB(118, 118, 118));
        HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 0));
        // Longer text is cut to 255 characters plus the terminating zero.
        char text[256];
        const int n = GetWindowTextA(h, text, sizeof text);
        dc->DrawText(text, n, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (old)
            dc->SelectObject(old);
        EndPaint(h, &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area, so erasing first would only add flicker.
    if (m == WM_ERASEBKGND)
        return 1;
    if (m == WM_TIMER && w == kTipWatchTimer) {
        if (h == g_TipWindow && PointerLeftAnchor())
            UiHideTipWindow(h);
        return 0;
    }
    // Covers destruction by another route, such as the top-level window closing with the tip still
    // up. After UiHideTipWindow the globals are already null and the test fails.
    if (m == WM_DESTROY) {
        KillTimer(h, kTipWatchTimer);
        if (h == g_TipWindow)
            g_TipWindow = g_TipAnchor = nullptr;
    }
    return DefWindowProcA(h, m, w, l);
}

// Command strings hold status text, a newline, then tip text: "Open a file\nOpen" gives "Open". A
// string without a newline has no tip.
std::string UiCommandTipText(UINT id)
{
    const char* s = UiFindStringResource((int)id);
    if (!s)
        return {};
    const char* nl = strchr(s, '\n');
    return nl ? std::string(nl + 1) : std::string();
}

// The part before the newline, or the whole string if there is none.
std::string UiCommandStatusText(UINT id)
{
    const char* s = UiFindStringResource((int)id);
    if (!s)
        return {};
    const char* nl = strchr(s, '\n');
    return nl ? std::string(s, (size_t)(nl - s)) : std::string(s);
}

LRESULT UiToolbarProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ToolbarData* d = uictl::DataOf<ToolbarData>(h);
    if (!d)
        return 0;
    // Taken once before the switch, so inside a handler that adds or removes buttons it is still
    // the old count.
    const int count = (int)d->buttons.size();
    auto valid = [&](int i) { return i >= 0 && i < count; };
    auto byId = [&](WPARAM id) -> ToolButton* {
        const int i = IndexOf(d, (int)id);
        return i >= 0 ? &d->buttons[(size_t)i] : nullptr;
    };
    switch (m) {
    case WM_PAINT:
        Paint(h, d);
        return 0;
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(w));
        if (!dc)
            return 0;   // no device context to erase on (a stray or made-up message)
        HWND parent = GetParent(h);
        if ((GetWindowLongStyle(h) & TBSTYLE_TRANSPARENT) && parent) {
            // A transparent toolbar shows what its parent erases under it (a rebar's band bitmap).
            RECT me;
            GetWindowRect(h, &me);
            POINT at{me.left, me.top};
            ScreenToClient(parent, &at);
            // Moves the origin so the parent can draw in its own coordinates. With the toolbar at
            // (10, 4) in the parent, the parent's pixel (10, 4) lands on the toolbar's (0, 0). The
            // saved state is restored before any fill of our own; if the parent did not erase, the
            // plain face colour below is used.
            const int saved = dc->SaveDC();
            dc->OffsetViewportOrg(-at.x, -at.y);
            const LRESULT erased = SendMessageA(parent, WM_ERASEBKGND, w, 0);
            dc->RestoreDC(saved);
            if (erased)
                return 1;
        }
        RECT r;
        GetClientRect(h, &r);
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        return 1;
    }
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
        auto* src = reinterpret_cast<const TBBUTTON*>(l);
        if (!src)
            return FALSE;
        const int n = m == TB_ADDBUTTONS ? (int)w : 1;
        // Adding starts at the end; an insert position is clamped, so 10 in a toolbar of three
        // buttons becomes 3.
        const int at = m == TB_ADDBUTTONS ? count : std::clamp((int)w, 0, count);
        for (int i = 0; i < n; ++i) {
            ToolButton b;
            b.id = src[i].idCommand;
            b.image = src[i].iBitmap;
            b.state = src[i].fsState;
            b.style = src[i].fsStyle;
            // Offsetting by i keeps several added buttons in the order of the source array.
            d->buttons.insert(d->buttons.begin() + at + i, b);
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (!valid((int)w))
            return FALSE;
        d->buttons.erase(d->buttons.begin() + (long)w);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TB_BUTTONCOUNT:
        return count;
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(l);
        if (!valid((int)w) || !out)
            return FALSE;
        const ToolButton& b = d->buttons[(size_t)w];
        *out = TBBUTTON{};
        out->idCommand = b.id;
        out->iBitmap = b.image;
        out->fsState = b.state;
        out->fsStyle = b.style;
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return IndexOf(d, (int)w);
    case TB_GETITEMRECT:
        if (!valid((int)w) || !l)
            return FALSE;
        *reinterpret_cast<RECT*>(l) = ButtonRect(d, (int)w);
        return TRUE;
    // These four take a command id, not an index, and set or clear one state bit by the low word
    // of lParam. The others keep their value.
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON: {
        ToolButton* b = byId(w);
        if (!b)
            return FALSE;
        const BYTE bit = m == TB_ENABLEBUTTON ? TBSTATE_ENABLED : m == TB_CHECKBUTTON ? TBSTATE_CHECKED
                         : m == TB_PRESSBUTTON ? TBSTATE_PRESSED : TBSTATE_HIDDEN;
        const BYTE old = b->state;
        b->state = LOWORD(l) ? (b->state | bit) : (b->state & ~bit);
        // Command updates resend the same state repeatedly, so an unchanged button must not cause
        // a repaint.
        if (b->state != old)
            InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_ISBUTTONENABLED: { ToolButton* b = byId(w); return b && (b->state & TBSTATE_ENABLED); }
    case TB_ISBUTTONCHECKED: { ToolButton* b = byId(w); return b && (b->state & TBSTATE_CHECKED); }
    case TB_ISBUTTONHIDDEN: { ToolButton* b = byId(w); return b && (b->state & TBSTATE_HIDDEN); }
    case TB_GETSTATE: { ToolButton* b = byId(w); return b ? b->state : -1; }
    case TB_SETSTATE: {
        ToolButton* b = byId(w);
        if (!b)
            return FALSE;
        // Replaces the whole state byte, hidden and checked bits included, unlike the single-bit
        // messages above.
        b->state = (BYTE)LOWORD(l);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_SETIMAGELIST: {
        const LRESULT r = (LRESULT)SwapList(d->normal, l);
        // The images decide the buttons' size from now on: image size plus padding.
        if (d->normal) {
            // Dropping the explicit size lets the list alone decide: 24 by 24 images with the
            // default padding give 31 by 30 buttons. Clearing the list leaves both sizes as they
            // were.
            d->bitmap = {d->normal->cx, d->normal->cy};
            d->button = {0, 0};
        }
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case TB_SETHOTIMAGELIST: { const LRESULT r = (LRESULT)SwapList(d->hot, l); InvalidateRect(h, nullptr, TRUE); return r; }
    case TB_SETDISABLEDIMAGELIST: { const LRESULT r = (LRESULT)SwapList(d->disabled, l); InvalidateRect(h, nullptr, TRUE); return r; }
    // The handle is checked again on reading because the list is borrowed and may have been
    // destroyed since it was set.
    case TB_GETIMAGELIST: return (LRESULT)(UiIsImageList(d->normal) ? d->normal : nullptr);
    case TB_GETHOTIMAGELIST: return (LRESULT)(UiIsImageList(d->hot) ? d->hot : nullptr);
    case TB_GETDISABLEDIMAGELIST: return (LRESULT)(UiIsImageList(d->disabled) ? d->disabled : nullptr);
    case TB_SETBITMAPSIZE:
        d->bitmap = {(LONG)LOWORD(l), (LONG)HIWORD(l)};
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TB_SETBUTTONSIZE:
        // Width is in the low word and height in the high word, as in the other size messages.
        d->button = {(LONG)LOWORD(l), (LONG)HIWORD(l)};
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TB_GETBUTTONSIZE: {
        const SIZE s = ButtonSize(d);
        return MAKELONG(s.cx, s.cy);
    }
    case TB_SETPADDING: {
        const LRESULT old = MAKELONG(d->padding.cx, d->padding.cy);
        d->padding = {(LONG)LOWORD(l), (LONG)HIWORD(l)};
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TB_GETPADDING:
        return MAKELONG(d->padding.cx, d->padding.cy);
    case TB_GETHOTITEM:
        return d->hotIndex;
    case TB_AUTOSIZE:
        return 0;
    case WM_MOUSEMOVE: {
        const int i = HitButton(d, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        SetHot(h, d, i);
        // A leave request is used up once it fires, so it is renewed on each move.
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, h, 0};
        TrackMouseEvent(&t);
        return 0;
    }
    case WM_MOUSELEAVE:
        // During a press the highlight is left to the captured mouse moves.
        if (d->pressed < 0)
            SetHot(h, d, -1);
        return 0;
    case WM_DESTROY:
        // The tip is a child of the top-level window, so it would not go away with the toolbar.
        HideTip(d);
        break;
    case WM_LBUTTONDOWN: {
        HideTip(d);
        const int i = HitButton(d, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (i >= 0 && (d->buttons[(size_t)i].state & TBSTATE_ENABLED)) {
            d->pressed = i;
            d->hotIndex = i;
            // Capture brings the release here even if the pointer has left the toolbar; without
            // it, pressed would stay set.
            SetCapture(h);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // Kept in a local because pressed is cleared before the release is judged. The command is
        // sent only if the release is on the same button and it is still enabled.
        const int was = d->pressed;
        if (was < 0)
            return 0;
        d->pressed = -1;
        ReleaseCapture();
        const int i = HitButton(d, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        InvalidateRect(h, nullptr, TRUE);
        if (i != was || !valid(i) || !(d->buttons[(size_t)i].state & TBSTATE_ENABLED))
            return 0;
        ToolButton& b = d->buttons[(size_t)i];
        // The check changes before the command is sent, so the command's handler reads the new
        // state.
        if (b.style & TBSTYLE_CHECK) {
            if (b.style & TBSTYLE_GROUP) {
                // A group's buttons act as radio buttons between separators.
                int lo = i, hi = i;
                while (lo > 0 && !(d->buttons[(size_t)lo - 1].style & TBSTYLE_SEP)) --lo;
                while (hi + 1 < count && !(d->buttons[(size_t)hi + 1].style & TBSTYLE_SEP)) ++hi;
                // In A, B, separator, C, D, a click on D clears C and D, then checks D; A and B
                // are beyond the separator. Buttons in the run without the group style keep their
                // check, and clicking a checked group button leaves it checked.
                for (int k = lo; k <= hi; ++k)
                    if (d->buttons[(size_t)k].style & TBSTYLE_GROUP)
                        d->buttons[(size_t)k].state &= ~TBSTATE_CHECKED;
                b.state |= TBSTATE_CHECKED;
            } else {
                b.state ^= TBSTATE_CHECKED;
            }
        }
        // Copied before sending, because a command handler may change the buttons and leave the
        // reference b dangling. Nothing after the send uses the toolbar's data.
        const UINT id = (UINT)b.id;
        if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h)))
            bar->SendCommand(id);
        else if (HWND parent = GetParent(h))
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), (LPARAM)h);
        return 0;
    }
    }
    return DefWindowProcA(h, m, w, l);
}

namespace {

// Lets command update handlers act on a toolbar button as they would on a menu item. m_pOther must
// be the CToolBar itself, as it is cast without a check, and the button is found by m_nID.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        // Notes that the enabled state has been decided; in MFC's scheme this keeps the default
        // disabling from overriding it.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        bar->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? 1 : 0, 0));
    }
    void SetCheck(int check) override
    {
        // Any nonzero value becomes checked, so an indeterminate state shows as a plain check.
        auto* bar = static_cast<CToolBar*>(m_pOther);
        bar->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? 1 : 0, 0));
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char*) override {}
};

}  // namespace

CToolBar::CToolBar() { uictl::RegisterClasses(); }

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id); }

// The rectangle is ignored: the window starts at a provisional size and is then fitted to its
// buttons. A new empty toolbar gets 4 by 25 pixels from the default sizes.
BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id)
{
    if (!parent)
        return FALSE;
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER | CBRS_HIDE_INPLACE);
    // Window styles come from the high half of style and toolbar styles from the low half of
    // ctrlStyle. The gripper flag lies in the high half too and is removed, or it would be taken
    // for a window style.
    const DWORD windowStyle = (style & 0xFFFF0000u & ~(DWORD)CBRS_GRIPPER) | (ctrlStyle & 0xFFFF);
    RECT r{0, 0, 100, 30};
    if (!CWnd::Create("ToolbarWindow32", "", windowStyle | WS_CHILD, r, parent, id))
        return FALSE;
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    const CSize size = CalcFixedLayout(FALSE, TRUE);
    MoveWindow(0, 0, size.cx, size.cy, FALSE);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    const UiToolbarRes* res = UiFindToolbarResource((int)resourceId);
    if (!res || !m_hWnd)
        return FALSE;
    std::vector<UINT> ids(res->buttons, res->buttons + res->count);
    // These sizes stand if no picture strip loads. With one, TB_SETIMAGELIST below replaces them
    // by image size plus padding.
    SetSizes(CSize(res->buttonWidth + 7, res->buttonHeight + 7), CSize(res->buttonWidth, res->buttonHeight));
    if (!SetButtons(ids.data(), (int)ids.size()))
        return FALSE;
    ToolbarData* d = uictl::DataOf<ToolbarData>(m_hWnd);
    const QImage strip = UiLoadBitmapResource((int)resourceId);
    // A missing strip is not a failure: the buttons stay and work without pictures.
    if (d && !strip.isNull()) {
        d->own = std::make_unique<CImageList>();
        // Light grey in the strip becomes transparent. The list is handed over only once it has
        // been created and filled.
        if (d->own->Create(res->buttonWidth, res->buttonHeight, ILC_COLOR32 | ILC_MASK, 0, 0) &&
            d->own->Add(strip, RGB(192, 192, 192)) >= 0)
            SendMessage(TB_SETIMAGELIST, 0, (LPARAM)d->own->m_hImageList);
    }
    return TRUE;
}

// Replaces all buttons; a null array leaves the toolbar empty.
BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    int image = 0;
    for (int i = 0; ids && i < count; ++i) {
        TBBUTTON b{};
        b.idCommand = (int)ids[i];
        if (ids[i] == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = kSeparatorWidth;
        } else {
            b.fsState = TBSTATE_ENABLED;
            // Counts only real buttons, so separators take no picture from the strip: for button,
            // separator, button the images are 0 and 1.
            b.iBitmap = image++;
        }
        SendMessage(TB_ADDBUTTONS, 1, (LPARAM)&b);
    }
    return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

int CToolBar::GetCount() const { return (int)SendMessage(TB_BUTTONCOUNT); }
int CToolBar::CommandToIndex(UINT id) const { return (int)SendMessage(TB_COMMANDTOINDEX, id); }
// An index out of range gives 0.
UINT CToolBar::GetItemID(int index) const
{
    TBBUTTON b{};
    return SendMessage(TB_GETBUTTON, (WPARAM)index, (LPARAM)&b) ? (UINT)b.idCommand : 0;
}
void CToolBar::GetItemRect(int index, RECT* rect) const { SendMessage(TB_GETITEMRECT, (WPARAM)index, (LPARAM)rect); }
// Joins style and state into one value. Disabled is the reverse of the stored enabled bit.
UINT CToolBar::GetButtonStyle(int index) const
{
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, (WPARAM)index, (LPARAM)&b))
        return 0;
    UINT style = b.fsStyle;
    if (b.fsState & TBSTATE_CHECKED) style |= TBBS_CHECKED;
    if (!(b.fsState & TBSTATE_ENABLED)) style |= TBBS_DISABLED;
    if (b.fsState & TBSTATE_PRESSED) style |= TBBS_PRESSED;
    return style;
}
// Undoes the packing of GetButtonStyle. The hidden bit is carried over from the old state, because
// the combined style has no place for it and the button would otherwise reappear.
void CToolBar::SetButtonStyle(int index, UINT style)
{
    TBBUTTON b{};
    // Serves as the range check for the direct access below.
    if (!SendMessage(TB_GETBUTTON, (WPARAM)index, (LPARAM)&b))
        return;
    ToolbarData* d = uictl::DataOf<ToolbarData>(m_hWnd);
    ToolButton& t = d->buttons[(size_t)index];
    t.style = (BYTE)(style & 0xFF);
    t.state = (BYTE)((style & TBBS_CHECKED ? TBSTATE_CHECKED : 0) | (style & TBBS_DISABLED ? 0 : TBSTATE_ENABLED) |
                     (style & TBBS_PRESSED ? TBSTATE_PRESSED : 0) | (t.state & TBSTATE_HIDDEN));
    Invalidate();
}
// For an invalid index all three results are 0, since b starts zeroed and stays so.
void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, (WPARAM)index, (LPARAM)&b);
    id = (UINT)b.idCommand;
    style = GetButtonStyle(index);
    image = b.iBitmap;
}
void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    ToolbarData* d = uictl::DataOf<ToolbarData>(m_hWnd);
    if (!d || index < 0 || index >= (int)d->buttons.size())
        return;
    d->buttons[(size_t)index].id = (int)id;
    d->buttons[(size_t)index].image = image;
    SetButtonStyle(index, style);
}

// Follows the hot button, so it can return text even when no tip window is up, for example after a
// press has hidden it.
CString CToolBar::GetTipText() const
{
    if (!(m_dwStyle & CBRS_TOOLTIPS))
        return CString("");
    const int hot = (int)SendMessage(TB_GETHOTITEM);
    const UINT id = hot >= 0 ? GetItemID(hot) : 0;
    return CString(id ? UiCommandTipText(id).c_str() : "");
}

// One row in every case; horizontal has no effect. Two buttons and a separator at the default
// sizes take 4 + 23 + 8 + 23 = 58 by 25 pixels. Hidden buttons add nothing, and stretch can widen
// the result to the parent but never narrow it.
CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    ToolbarData* d = m_hWnd ? uictl::DataOf<ToolbarData>(m_hWnd) : nullptr;
    if (!d)
        return CSize(0, 0);
    const SIZE button = ButtonSize(d);
    int width = 2 * kEdge;
    for (int i = 0; i < (int)d->buttons.size(); ++i)
        width += ButtonRect(d, i).right - ButtonRect(d, i).left;
    CSize size(width, button.cy + 2 * kEdge);
    if (stretch && GetParent()) {
        RECT p;
        GetParent()->GetClientRect(&p);
        size.cx = std::max<int>(size.cx, p.right);
    }
    return size;
}

// Asks the command target about each button in turn, reusing one CToolCmdUI whose index and id are
// set before each DoUpdate. The answers come back as TB_ messages to this toolbar. Separators are
// skipped because they carry no command.
void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CCmdTarget* to = CommandTarget(target);
    if (!to)
        return;
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetCount();
    for (int i = 0; i < (int)state.m_nIndexMax; ++i) {
        TBBUTTON b{};
        SendMessage(TB_GETBUTTON, (WPARAM)i, (LPARAM)&b);
        if (b.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = (UINT)i;
        state.m_nID = (UINT)b.idCommand;
        state.DoUpdate(to, disableIfNoHandler);
    }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CControlBar::WindowProc(message, wParam, lParam);
}
