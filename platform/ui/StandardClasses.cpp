// The window classes of the layer: plain windows, dialogs, and the class
// procedures of the standard controls (button, static, edit).

#include "platform/ui/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"
#include "platform/ui/ControlProcs.h"
#include "platform/ui/Pen.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcEngine.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowSystem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace {

// State of a button; static controls use the same type to hold their image.
struct ButtonData : UiControlData {
    int check = BST_UNCHECKED;
    // Whether the button is held down and drawn sunken. A mouse drag off the button clears it
    // while tracking stays true.
    bool pushed = false;
    // True from a mouse press to its release. A press with the space bar leaves it false.
    bool tracking = false;
    HBITMAP image = nullptr;
};

// State of a single-line edit. Caret, selection and limit count bytes of UTF-8, not characters.
// selStart is where a selection began and selEnd where it has got to, so selStart may be the
// larger; readers take min and max.
struct EditData : UiControlData {
    int caret = 0;
    int selStart = 0;
    int selEnd = 0;
    int limit = 30000;
    // One level of undo: the text and caret before the last change.
    bool canUndo = false;
    std::string undoText;
    int undoCaret = 0;
    bool typing = false;   // characters typed one after another undo together
};

// Returns the control's state, making it on first use, or null for an unknown window. The cast is
// unchecked, so one window must be asked for the same type every time.
template <class T>
T* DataOf(HWND h)
{
    UiWindow* w = uiwin::Lookup(h);
    if (!w)
        return nullptr;
    if (!w->control)
        w->control = std::make_unique<T>();
    return static_cast<T*>(w->control.get());
}

// Tells the parent about an event through WM_COMMAND, with the control's id in the low word and
// the code in the high one. Windows without the child style stay silent.
void Notify(HWND h, WORD code)
{
    HWND parent = GetParent(h);
    if (parent && (GetWindowLongStyle(h) & WS_CHILD))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// Returns a copy made under the tree lock, so the caller can measure and draw without holding it.
// An unknown window gives an empty string.
std::string TextOf(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(h);
    return w ? w->text : std::string();
}

// Asks the parent for the colours (WM_CTLCOLOR*) and fills the background.
void PrepareColours(HWND h, HDC hdc, UINT message, const RECT& area, bool fill)
{
    HWND parent = GetParent(h);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, (WPARAM)hdc, (LPARAM)h))
                          : DcDefaultControlColour(hdc, message);
    // An answer that is no known GDI object, such as zero from a parent that ignores the message,
    // falls back to the default brush.
    if (!uigdi::Lookup(brush))
        brush = DcDefaultControlColour(hdc, message);
    if (fill)
        DcFillRect(hdc, area, brush);
}

// Lets the parent draw the control. The message is sent, not posted, so the structure on the stack
// and the paint dc stay valid until the parent has finished.
void DrawOwner(HWND h, HDC hdc, UINT type, UINT state)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = (UINT)GetDlgCtrlID(h);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = h;
    dis.hDC = hdc;
    GetClientRect(h, &dis.rcItem);
    SendMessageA(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
}

// ---------------------------------------------------------------- plain windows

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

LRESULT DialogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(h, &r);
        // Runs the parent's colour handling without painting; the brush comes from the dialog's
        // own answer below.
        PrepareColours(h, (HDC)w, WM_CTLCOLORDLG, r, false);
        // The dialog asks itself: its own WM_CTLCOLOR handler picks the brush.
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(h, WM_CTLCOLORDLG, w, (LPARAM)h));
        if (!uigdi::Lookup(brush))
            brush = GetSysColorBrush(COLOR_BTNFACE);
        DcFillRect((HDC)w, r, brush);
        return 1;
    }
    if (m == WM_CLOSE) {
        // Closing the window takes the same path as a Cancel button, so the dialog has one place
        // to handle both.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------- button

void PaintButton(HWND h, HDC hdc)
{
    CDC* dc = CDC::FromHandle(hdc);
    // ButtonProc has checked this state before it calls here, so it is not null.
    ButtonData* d = DataOf<ButtonData>(h);
    const DWORD style = GetWindowLongStyle(h);
    const UINT type = style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(h);
    const bool focused = GetFocus() == h;
    RECT r;
    GetClientRect(h, &r);
    // Owner-drawn buttons leave early: no colour is asked for and no text or focus mark is drawn
    // here.
    if (type == BS_OWNERDRAW) {
        UINT state = 0;
        if (d->pushed) state |= ODS_SELECTED;
        if (focused) state |= ODS_FOCUS;
        if (!enabled) state |= ODS_DISABLED;
        if (d->check) state |= ODS_CHECKED;
        DrawOwner(h, hdc, ODT_BUTTON, state);
        return;
    }
    const std::string text = TextOf(h);
    const bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE);
    // Push buttons paint their own face below, so only the other kinds need the background filled.
    PrepareColours(h, hdc, WM_CTLCOLORBTN, r, !pushLike);
    // Read after the colour message, because the parent's handler may have set the text colour on
    // this dc.
    const COLORREF textColour = enabled ? dc->GetTextColor() : GetSysColor(COLOR_GRAYTEXT);
    dc->SetBkMode(TRANSPARENT);
    if (pushLike) {
        // A check box or radio button with the push-like style stays sunken for as long as it is
        // checked.
        const bool down = d->pushed || (d->check == BST_CHECKED && (style & BS_PUSHLIKE));
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        RECT edge = r;
        // The default button gets a black outline, and its edge moves in by one pixel to leave
        // that visible.
        if (type == BS_DEFPUSHBUTTON) {
            CBrush* black = nullptr;
            (void)black;
            dc->Draw3dRect(&edge, RGB(0, 0, 0), RGB(0, 0, 0));
            edge.left++, edge.top++, edge.right--, edge.bottom--;
        }
        dc->DrawEdge(&edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // Moving the left and top by 2 shifts centred content by 1 pixel each way, which makes the
        // face seem to sink.
        RECT t = r;
        if (down)
            t.left += 2, t.top += 2;
        dc->SetTextColor(enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
        if (d->image) {
            // The image handle is checked at each paint. A button with an image handle does not
            // draw its text, even when the lookup fails.
            UiGdiObject* b = uigdi::Lookup(d->image, UiGdiObject::Bitmap);
            if (b) {
                CDC mem;
                mem.CreateCompatibleDC(dc);
                HGDIOBJ old = mem.SelectObject((HGDIOBJ)d->image);
                const int bw = b->image.width(), bh = b->image.height();
                dc->BitBlt((t.left + t.right - bw) / 2, (t.top + t.bottom - bh) / 2, bw, bh, &mem, 0, 0, SRCCOPY);
                // Takes the button's image out of the temporary dc before that dc goes away.
                mem.SelectObject(old);
            }
        } else {
            dc->DrawText(text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        if (focused) {
            RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            dc->DrawFocusRect(&f);
        }
        return;
    }
    if (type == BS_GROUPBOX) {
        const CSize ext = dc->GetTextExtent(text.c_str(), (int)text.size());
        const int lineY = r.top + ext.cy / 2;
        RECT frame{r.left, lineY, r.right, r.bottom};
        dc->Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        if (!text.empty()) {
            // The label is 4 pixels wider than the text, which starts 2 pixels in, leaving a gap
            // of 2 on either side.
            RECT label{r.left + 6, r.top, r.left + 10 + ext.cx, r.top + ext.cy};
            // Filling the label area wipes out the piece of frame line behind the caption. An
            // empty caption skips this and keeps the line whole.
            PrepareColours(h, hdc, WM_CTLCOLORBTN, label, true);
            dc->SetTextColor(textColour);
            dc->SetBkMode(TRANSPARENT);
            RECT t{label.left + 2, label.top, label.right, label.bottom};
            dc->DrawText(text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_LEFT);
        }
        return;
    }
    // Check boxes and radio buttons: the box on the left, the text beside it.
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const int box = 13;
    // Centres the box vertically: in a control 21 high it starts 4 pixels down.
    const int top = r.top + (r.bottom - r.top - box) / 2;
    RECT b{r.left, top, r.left + box, top + box};
    if (style & BS_LEFTTEXT)
        b = {r.right - box, top, r.right, top + box};
    CBrush white(enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
    CPen edgePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc->SelectObject(&edgePen);
    CBrush* oldBrush = dc->SelectObject(&white);
    if (radio)
        dc->Ellipse(&b);
    else
        dc->Rectangle(&b);
    if (d->check) {
        CBrush mark(enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
        if (radio) {
            dc->SelectObject(&mark);
            dc->Ellipse(b.left + 4, b.top + 4, b.right - 3, b.bottom - 3);
        } else {
            CPen tick(PS_SOLID, 2, enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
            dc->SelectObject(&tick);
            dc->MoveTo(b.left + 3, b.top + 6);
            dc->LineTo(b.left + 5, b.top + 9);
            dc->LineTo(b.left + 10, b.top + 3);
            // The tick pen ends with this block, so the dc must let go of it first.
            dc->SelectObject(&edgePen);
        }
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // The text gets what the box leaves, less a gap of 4 pixels.
    RECT t = r;
    if (style & BS_LEFTTEXT)
        t.right = b.left - 4;
    else
        t.left = b.right + 4;
    dc->SetTextColor(textColour);
    dc->DrawText(text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_VCENTER | ((style & BS_LEFTTEXT) ? DT_RIGHT : DT_LEFT));
}

// The one path for a click, whether from the mouse, the space bar or BM_CLICK. The check state
// changes before BN_CLICKED goes out, so a parent that asks at once sees the new value. Notify
// comes last and the state is not touched after it, since the parent's handler may destroy the
// button.
void ClickButton(HWND h)
{
    ButtonData* d = DataOf<ButtonData>(h);
    const UINT type = GetWindowLongStyle(h) & BS_TYPEMASK;
    // Only the automatic kinds change themselves; for the others the parent sets the check.
    // Three-state boxes go 0, 1, 2 and back to 0.
    if (type == BS_AUTOCHECKBOX)
        d->check = d->check ? BST_UNCHECKED : BST_CHECKED;
    else if (type == BS_AUTO3STATE)
        d->check = (d->check + 1) % 3;
    else if (type == BS_AUTORADIOBUTTON) {
        // Checking one radio button of a group clears the others.
        HWND parent = GetParent(h);
        // Handles are gathered under the tree lock and messaged after it is released, so no window
        // procedure runs from here with the lock held.
        std::vector<HWND> group;
        {
            std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
            UiWindow* p = uiwin::Lookup(parent);
            UiWindow* me = uiwin::Lookup(h);
            if (p && me) {
                auto& kids = p->children;
                auto it = std::find(kids.begin(), kids.end(), me);
                auto start = it;
                // Goes back to the nearest sibling with WS_GROUP, the clicked button included, or
                // to the first child. With A and C starting groups in A, B, C, D, a click on B
                // gives A and B, and a click on D gives C and D.
                while (start != kids.begin() && !((*start)->style & WS_GROUP))
                    --start;
                for (auto k = start; k != kids.end(); ++k) {
                    if (k != start && ((*k)->style & WS_GROUP))
                        break;
                    // Other controls inside the group are passed over; they neither end it nor get
                    // cleared.
                    if ((*k)->cls && !strcmp((*k)->cls->name, "Button") &&
                        (((*k)->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON))
                        group.push_back(ToHandle(*k));
                }
            }
        }
        // BM_SETCHECK sends no notification, so the parent hears only of the button that was
        // clicked.
        for (HWND g : group)
            if (g != h)
                SendMessageA(g, BM_SETCHECK, BST_UNCHECKED, 0);
        d->check = BST_CHECKED;
    }
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, BN_CLICKED);
}

// Window procedure of all button kinds. Mouse and keyboard handlers only manage the pressed look;
// the click itself is left to ClickButton.
LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ButtonData* d = DataOf<ButtonData>(h);
    if (!d)
        return 0;
    const UINT type = GetWindowLongStyle(h) & BS_TYPEMASK;
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        PaintButton(h, hdc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the erase as done, because painting covers what it needs itself.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        d->pushed = true;
        d->tracking = true;
        // With the capture, moves and the release still arrive when the mouse has left the button.
        SetCapture(h);
        if (GetFocus() != h)
            SetFocus(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (d->tracking) {
            RECT r;
            GetClientRect(h, &r);
            const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // Redraws only when the mouse crosses the edge. Dragging out lifts the button and
            // dragging back presses it again.
            if (inside != d->pushed) {
                d->pushed = inside;
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->tracking) {
            d->tracking = false;
            // The button is still pushed only if the mouse was last seen inside it, so a release
            // outside does nothing.
            const bool click = d->pushed;
            d->pushed = false;
            // State and capture are cleared before ClickButton, because its handler may open
            // another window or destroy this one.
            if (GetCapture() == h)
                ReleaseCapture();
            InvalidateRect(h, nullptr, TRUE);
            if (click)
                ClickButton(h);
        }
        return 0;
    case WM_KEYDOWN:
        if (w == VK_SPACE) {
            // Tracking stays false, so mouse moves do not disturb a press made with the space bar.
            d->pushed = true;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_KEYUP:
        // Needs a press seen by this button: a space bar pressed elsewhere and released here is no
        // click.
        if (w == VK_SPACE && d->pushed) {
            d->pushed = false;
            ClickButton(h);
        }
        return 0;
    case BM_CLICK:
        ClickButton(h);
        return 0;
    case BM_GETCHECK:
        return d->check;
    case BM_SETCHECK:
        // Changes the state without telling the parent, which lets ClickButton clear a radio group
        // quietly.
        if (d->check != (int)w) {
            d->check = (int)w;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        return d->check | (d->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (d->pushed != (w != 0)) {
            d->pushed = w != 0;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_SETSTYLE:
        // Replaces the low 16 bits, which hold the button style, and keeps the window style above
        // them: 0x50010000 with 1 becomes 0x50010001.
        SetWindowLongStyle(h, (GetWindowLongStyle(h) & ~0xFFFFu) | (DWORD)(w & 0xFFFF));
        if (l)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETIMAGE: {
        // The old handle goes back to the caller and is not deleted here.
        HBITMAP old = d->image;
        d->image = reinterpret_cast<HBITMAP>(l);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(d->image);
    case WM_GETDLGCODE:
        // These codes tell the dialog's keyboard handling what kind of button this is, for example
        // which one carries the default outline.
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling goes first, so the repaint is asked for after the change.
        LRESULT r = DefWindowProcA(h, m, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Losing the focus cancels a press: with both flags down, neither a later mouse release
        // nor a key release clicks.
        if (m == WM_KILLFOCUS && d->pushed) {
            d->pushed = false;
            d->tracking = false;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------- static

LRESULT StaticProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        const DWORD style = GetWindowLongStyle(h);
        const UINT type = style & SS_TYPEMASK;
        RECT r;
        GetClientRect(h, &r);
        // Each static type paints in one branch: owner-drawn, solid rectangle, frame, bitmap or
        // text.
        if (type == SS_OWNERDRAW) {
            DrawOwner(h, hdc, ODT_STATIC, IsWindowEnabled(h) ? 0 : ODS_DISABLED);
        } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
            dc->FillSolidRect(&r, type == SS_BLACKRECT ? RGB(0, 0, 0) : type == SS_GRAYRECT ? RGB(128, 128, 128) : RGB(255, 255, 255));
        } else if (type == SS_BLACKFRAME || type == SS_ETCHEDFRAME) {
            dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        } else if (type == SS_BITMAP) {
            PrepareColours(h, hdc, WM_CTLCOLORSTATIC, r, true);
            UiWindow* win = uiwin::Lookup(h);
            // Looks at the state without DataOf, so painting a bitmap static that has no image
            // creates nothing.
            auto* img = win && win->control ? static_cast<ButtonData*>(win->control.get()) : nullptr;
            if (img && img->image)
                if (UiGdiObject* b = uigdi::Lookup(img->image, UiGdiObject::Bitmap)) {
                    CDC mem;
                    mem.CreateCompatibleDC(dc);
                    HGDIOBJ old = mem.SelectObject((HGDIOBJ)img->image);
                    // The image is drawn from the top left corner at its own size, without
                    // scaling.
                    dc->BitBlt(0, 0, b->image.width(), b->image.height(), &mem, 0, 0, SRCCOPY);
                    mem.SelectObject(old);
                }
        } else if (type != SS_ICON) {
            PrepareColours(h, hdc, WM_CTLCOLORSTATIC, r, true);
            const std::string text = TextOf(h);
            // Set after the parent has chosen its colours, so a disabled text is grey whatever the
            // parent picked.
            if (!IsWindowEnabled(h))
                dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
            dc->SetBkMode(TRANSPARENT);
            UINT fmt = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
            // Centred, right and left texts wrap at words; the remaining text types stay on one
            // line.
            if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
            else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
            else if (type == SS_LEFT) fmt |= DT_LEFT | DT_WORDBREAK;
            else fmt |= DT_LEFT | DT_SINGLELINE;
            // DT_VCENTER works only on single-line text, so wrapping is dropped here.
            if (style & SS_CENTERIMAGE)
                fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
            dc->DrawText(text.c_str(), (int)text.size(), &r, fmt);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        // Without SS_NOTIFY a static swallows clicks and the parent hears nothing.
        if (GetWindowLongStyle(h) & SS_NOTIFY)
            Notify(h, 0);   // STN_CLICKED
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetWindowLongStyle(h) & SS_NOTIFY)
            Notify(h, 1);   // STN_DBLCLK
        return 0;
    case 0x0172: {          // STM_SETIMAGE
        // The same state type as the paint branch reads; the two must stay alike.
        ButtonData* d = DataOf<ButtonData>(h);
        HBITMAP old = d->image;
        d->image = reinterpret_cast<HBITMAP>(l);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case 0x0173: {          // STM_GETIMAGE
        ButtonData* d = DataOf<ButtonData>(h);
        return reinterpret_cast<LRESULT>(d->image);
    }
    case WM_SETTEXT:
    case WM_ENABLE: {
        LRESULT r = DefWindowProcA(h, m, w, l);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    }
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------- edit

void SetEditText(HWND h, const std::string& text)
{
    // Stores the text and nothing else. Callers must then set caret and selection to fit it, ask
    // for a repaint and send any notification.
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    if (UiWindow* w = uiwin::Lookup(h))
        w->text = text;
}

// Returns the last character boundary at or left of x. With characters 8 pixels wide the
// boundaries lie at 2, 10 and 18, so x 15 gives the one after the first character.
int CaretFromX(HWND h, int x)
{
    HDC hdc = GetDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    // Measures with the window's own font; with another one the caret would land beside the
    // character clicked.
    if (UiWindow* w = uiwin::Lookup(h))
        if (w->font)
            dc->SelectObject((HGDIOBJ)w->font);
    const std::string text = TextOf(h);
    int best = 0;
    // Steps by whole characters. At the end of the text, i + 1 is what ends the loop.
    for (int i = 0; i <= (int)text.size(); i = i < (int)text.size() ? UiNextCharPos(text, i) : i + 1) {
        // The 2 is the left margin that WM_PAINT uses for the text.
        const int cx = 2 + dc->GetTextExtent(text.c_str(), i).cx;
        if (cx <= x)
            best = i;
    }
    ReleaseDC(h, hdc);
    return best;
}

// The path for typing, deleting, pasting and EM_REPLACESEL: it puts the new text in place of the
// selection, or at the caret position when nothing is selected. Deleting is a replacement with an
// empty string.
void ReplaceSelection(HWND h, EditData* d, const std::string& insert, bool notify, bool typed = false)
{
    std::string text = TextOf(h);
    // Saves the text for undo, except within a run of typed characters: after typing "abc" the
    // saved text is still the one before the a, so one undo removes all three.
    if (notify && !(typed && d->typing)) {
        d->canUndo = true;
        d->undoText = text;
        d->undoCaret = d->caret;
    }
    d->typing = typed;
    const int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
    std::string add = insert;
    // The selection's bytes are freed first: with a limit of 10, 8 bytes of text and 3 selected, 5
    // may come in.
    const int room = d->limit - ((int)text.size() - (b - a));
    if ((int)add.size() > room) {
        size_t cut = (size_t)std::max(0, room);
        // Continuation bytes of UTF-8 have 10 as their top bits. A two-byte character with room
        // for one byte is cut back to nothing.
        while (cut > 0 && ((unsigned char)add[cut] & 0xC0) == 0x80)
            --cut;   // never half a character
        add.resize(cut);
    }
    // Nothing fits and nothing is selected, so the text stays as it is. An empty insert is a
    // deletion and does not count as hitting the limit.
    if (add.empty() && a == b && !insert.empty()) {
        Notify(h, EN_MAXTEXT);
        return;
    }
    text = text.substr(0, (size_t)a) + add + text.substr((size_t)b);
    SetEditText(h, text);
    d->caret = d->selStart = d->selEnd = a + (int)add.size();
    InvalidateRect(h, nullptr, TRUE);
    if (notify) {
        // Sent once text and caret are stored, so the parent's handlers read the new text.
        Notify(h, EN_UPDATE);
        Notify(h, EN_CHANGE);
    }
}

// Window procedure of the single-line edit. Changes go through ReplaceSelection, apart from
// WM_SETTEXT and undo, which set the whole text themselves.
LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    EditData* d = DataOf<EditData>(h);
    if (!d)
        return 0;
    const DWORD style = GetWindowLongStyle(h);
    const bool readOnly = (style & ES_READONLY) != 0;
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        PrepareColours(h, hdc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, r, true);
        std::string text = TextOf(h);
        // One star per byte, so the caret and selection offsets still fit the string that is
        // drawn.
        if (style & ES_PASSWORD)
            text.assign(text.size(), '*');
        const bool focused = GetFocus() == h;
        RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
        UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        if (style & ES_CENTER) fmt |= DT_CENTER;
        else if (style & ES_RIGHT) fmt |= DT_RIGHT;
        if (!IsWindowEnabled(h))
            dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        dc->SetBkMode(TRANSPARENT);
        const int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
        // The positions are measured from the left margin, so selection and caret are shown for
        // left-aligned text only. The highlight is filled before the text is drawn over it.
        if (focused && a != b && !(fmt & (DT_CENTER | DT_RIGHT))) {
            const int x0 = t.left + dc->GetTextExtent(text.c_str(), a).cx;
            const int x1 = t.left + dc->GetTextExtent(text.c_str(), b).cx;
            const int hgt = dc->GetTextExtent("X", 1).cy;
            const int y0 = (r.top + r.bottom - hgt) / 2;
            dc->FillSolidRect(x0, y0, x1 - x0, hgt, GetSysColor(COLOR_HIGHLIGHT));
        }
        dc->DrawText(text.c_str(), (int)text.size(), &t, fmt);
        if (focused && !(fmt & (DT_CENTER | DT_RIGHT))) {
            const int x = t.left + dc->GetTextExtent(text.c_str(), d->caret).cx;
            // The height comes from a fixed letter, so an empty edit still shows a caret.
            const int hgt = dc->GetTextExtent("X", 1).cy;
            const int y0 = (r.top + r.bottom - hgt) / 2;
            dc->FillSolidRect(x, y0, 1, hgt, RGB(0, 0, 0));
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        // A null pointer empties the edit. The length limit is not applied to a text set this way.
        std::string text = l ? reinterpret_cast<const char*>(l) : "";
        SetEditText(h, text);
        d->caret = d->selStart = d->selEnd = (int)text.size();
        d->canUndo = d->typing = false;   // a text set from outside cannot be undone
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_CHANGE);   // the edit control reports a text set from outside too
        return TRUE;
    }
    case WM_CHAR: {
        if (readOnly)
            return 0;
        const UINT ch = (UINT)w;
        if (ch == 8) {
            // Without a selection, Backspace first selects the character before the caret, then
            // removes it like any selection.
            if (d->selStart == d->selEnd && d->caret > 0)
                d->selStart = UiPrevCharPos(TextOf(h), d->caret), d->selEnd = d->caret;
            ReplaceSelection(h, d, "", true);
        } else if (ch == 1) {   // Ctrl+A
            d->selStart = 0;
            d->selEnd = d->caret = (int)TextOf(h).size();
            InvalidateRect(h, nullptr, TRUE);
        } else if (ch >= 32 && ch != 127) {
            // A character as a code point, kept as UTF-8.
            if ((style & ES_NUMBER) && (ch < '0' || ch > '9'))
                return 0;
            std::string c = UiUtf8Of(ch);
            // Upper case can be longer than what was typed: a German sharp s becomes two letters.
            if (style & ES_UPPERCASE)
                c = UiFromQString(UiToQString(c).toUpper());
            ReplaceSelection(h, d, c, true, true);
        } else if (ch == 3) {
            // Ctrl+C, X, V and Z arrive as the control codes 3, 24, 22 and 26. Sending them on as
            // messages gives the keys and a direct message the same handling.
            SendMessageA(h, WM_COPY, 0, 0);
        } else if (ch == 24) {
            SendMessageA(h, WM_CUT, 0, 0);
        } else if (ch == 22) {
            SendMessageA(h, WM_PASTE, 0, 0);
        } else if (ch == 26) {
            SendMessageA(h, EM_UNDO, 0, 0);
        }
        return 0;
    }
    case WM_COPY:
    case WM_CUT: {
        const std::string text = TextOf(h);
        const int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
        // A password edit gives nothing to the clipboard, and cutting there does not delete
        // either.
        if (a == b || (style & ES_PASSWORD))
            return 0;
        if (QGuiApplication::instance())
            QGuiApplication::clipboard()->setText(UiToQString(text.substr((size_t)a, (size_t)(b - a))));
        // In a read-only edit a cut only copies.
        if (m == WM_CUT && !readOnly)
            ReplaceSelection(h, d, "", true);
        return 0;
    }
    case WM_PASTE: {
        if (readOnly || !QGuiApplication::instance())
            return 0;
        std::string text = UiFromQString(QGuiApplication::clipboard()->text());
        // Keeps what comes before the first line break; a clipboard text that starts with one
        // pastes nothing.
        text = text.substr(0, text.find_first_of("\r\n"));   // one line
        if (!text.empty())
            ReplaceSelection(h, d, text, true);
        return 0;
    }
    case WM_CLEAR:
        if (!readOnly)
            ReplaceSelection(h, d, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO: {
        if (!d->canUndo || readOnly)
            return FALSE;
        // Undo swaps: a second one takes the first back.
        std::string current = TextOf(h);
        // Say "x" became "xab": undo shows "x" and keeps "xab" for the next undo, with the caret
        // that belonged to it.
        const int caret = d->caret;
        SetEditText(h, d->undoText);
        d->caret = d->selStart = d->selEnd = std::min(d->undoCaret, (int)d->undoText.size());
        d->undoText = current;
        d->undoCaret = caret;
        // Ends the typing run, so the next character saves a fresh undo step.
        d->typing = false;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_UPDATE);
        Notify(h, EN_CHANGE);
        return TRUE;
    }
    case EM_CANUNDO:
        return d->canUndo;
    case EM_EMPTYUNDOBUFFER:
        d->canUndo = false;
        d->undoText.clear();
        return 0;
    case WM_KEYDOWN: {
        // F4 belongs to the combo box around this edit and is handed up to it.
        if (w == VK_F4 && !strcmp(GetUiClassName(GetParent(h)), "ComboBox"))
            return SendMessageA(GetParent(h), WM_KEYDOWN, w, l);
        // Shift and Ctrl are left out because they are pressed in the middle of typing, as for a
        // capital letter.
        if (w != VK_SHIFT && w != VK_CONTROL && UiCharOfKey((UINT)w) == 0)
            d->typing = false;   // a move ends a run of typing
        const int n = (int)TextOf(h).size();
        const bool shift = IsInputKeyDown(VK_SHIFT);
        int caret = d->caret;
        switch (w) {
        case VK_LEFT: caret = UiPrevCharPos(TextOf(h), caret); break;
        case VK_RIGHT: caret = UiNextCharPos(TextOf(h), caret); break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = n; break;
        case VK_DELETE:
            if (!readOnly) {
                // Delete without a selection takes the character after the caret; at the end of
                // the text nothing is there to select.
                if (d->selStart == d->selEnd && d->caret < n)
                    d->selStart = d->caret, d->selEnd = UiNextCharPos(TextOf(h), d->caret);
                ReplaceSelection(h, d, "", true);
            }
            return 0;
        default: return 0;
        }
        if (shift) {
            // The first shifted move fixes the start at the old caret, and later ones move only
            // the end: from 3, two steps right select 3 to 5, and one back leaves 3 to 4.
            if (d->selStart == d->selEnd)
                d->selStart = d->caret;
            d->selEnd = caret;
        } else {
            d->selStart = d->selEnd = caret;
        }
        d->caret = caret;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The focus must come first: WM_SETFOCUS selects the whole text, and the caret set below
        // then replaces that selection.
        if (GetFocus() != h)
            SetFocus(h);
        d->typing = false;
        d->caret = d->selStart = d->selEnd = CaretFromX(h, GET_X_LPARAM(l));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // Selects everything, so typing after tabbing into the edit replaces the old text.
        d->selStart = 0;
        d->selEnd = d->caret = (int)TextOf(h).size();
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d->selStart = d->selEnd = d->caret;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_KILLFOCUS);
        return 0;
    case EM_LIMITTEXT:
        // Zero lifts the limit to the largest value used here, and larger requests are capped to
        // it so they fit an int.
        d->limit = w == 0 ? 0x7FFFFFFE : (int)std::min<WPARAM>(w, 0x7FFFFFFE);
        return 0;
    case 0x00D5:            // EM_GETLIMITTEXT
        return d->limit;
    case EM_SETSEL: {
        const int n = (int)TextOf(h).size();
        int a = (int)(intptr_t)w, b = (int)l;
        // A start of -1 only drops the selection, leaving the caret where it is.
        if (a == -1) {
            d->selStart = d->selEnd = d->caret;
        } else {
            // A negative or too large end means the end of the text, so 0 and -1 select all.
            if (b < 0 || b > n) b = n;
            a = std::clamp(a, 0, n);
            d->selStart = a;
            d->selEnd = b;
            d->caret = b;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_GETSEL: {
        const int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
        // The pointers receive full values; the packed return value has just 16 bits for each end.
        if (w) *reinterpret_cast<DWORD*>(w) = (DWORD)a;
        if (l) *reinterpret_cast<DWORD*>(l) = (DWORD)b;
        return MAKELONG(a, b);
    }
    case EM_REPLACESEL:
        // Works in a read-only edit too, since the program is changing the text and not the user.
        // A null pointer deletes the selection.
        ReplaceSelection(h, d, l ? reinterpret_cast<const char*>(l) : "", true);
        return 0;
    case EM_SETREADONLY:
        SetWindowLongStyle(h, w ? (style | ES_READONLY) : (style & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_GETDLGCODE: {
        // Asks the dialog to leave characters and arrow keys to the edit, and says that it
        // understands EM_SETSEL.
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // The editing keys that type no character are the edit's too; F4 in a
        // combo box's edit drops the list.
        if (const MSG* msg = reinterpret_cast<const MSG*>(l); msg && msg->message == WM_KEYDOWN) {
            const bool inCombo = !strcmp(GetUiClassName(GetParent(h)), "ComboBox");
            switch (msg->wParam) {
            case VK_DELETE: case VK_HOME: case VK_END: case VK_INSERT:
                code |= DLGC_WANTMESSAGE;
                break;
            case VK_F4:
                if (inCombo)
                    code |= DLGC_WANTMESSAGE;
                break;
            }
        }
        return code;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

// Registers the classes under the names that windows are created by, so it has to run before the
// first of them is made.
void UiRegisterStandardClasses()
{
    RegisterUiClass({"UiWindow", PlainProc, GetSysColorBrush(COLOR_WINDOW), nullptr, 0});
    RegisterUiClass({"UiFrame", PlainProc, GetSysColorBrush(COLOR_BTNFACE), nullptr, 0});
    // This and the control classes below have no background brush, because their procedures answer
    // WM_ERASEBKGND themselves.
    RegisterUiClass({"#32770", DialogProc, nullptr, nullptr, 0});
    // The last entry makes the matching wrapper object, so a button can be represented by a
    // CButton and not a bare CWnd.
    RegisterUiClass({"Button", ButtonProc, nullptr, nullptr, DLGC_BUTTON, [] { return (CWnd*)new CButton; }});
    RegisterUiClass({"Static", StaticProc, nullptr, nullptr, DLGC_STATIC, [] { return (CWnd*)new CStatic; }});
    RegisterUiClass({"Edit", EditProc, nullptr, nullptr, DLGC_WANTCHARS, [] { return (CWnd*)new CEdit; }});
    UiRegisterCommonControlClasses();
}
