/*
 * Assembles the picture of a window tree by copying each window's own picture into one image,
 * drawing its non-client parts over it and then recursing into its visible children. The public
 * functions look handles up under the tree lock, which keeps the tree stable while it is walked.
 * Menu bar drawing and hit testing share the same geometry helpers, so a press lands on what was
 * drawn. Two further functions work out which area was drawn or has changed.
 */
#include "platform/ui/Compositor.h"
#include "platform/ui/UiText.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OwnScrollBars.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// COLORREF keeps red in its lowest byte, so the channels are taken apart instead of passing the
// value to QColor whole.
QColor Sys(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Lays the items out from left to right in window coordinates, each as wide as its text plus 16
// pixels. The bar is the lowest 20 pixels of the top margin. The result is empty without a menu or
// a QGuiApplication, which font metrics need.
std::vector<std::pair<QRect, std::string>> MenuBarItems(UiWindow* w)
{
    std::vector<std::pair<QRect, std::string>> out;
    UiMenuHandle* m = UiLookupMenu(w->menu);
    if (!m || !QGuiApplication::instance())
        return out;
    const QFont font = uigdi::Lookup(GetStockObject(DEFAULT_GUI_FONT))->font;
    const QFontMetrics fm(font);
    int x = w->margins.left;
    const int top = w->margins.top - 20;
    for (const auto& item : m->items) {
        std::string label;
        // Drops single ampersands and turns a doubled one into a literal one: "&File" gives "File"
        // and "A&&B" gives "A&B". The ++i inside the condition skips the first of the pair.
        for (size_t i = 0; i < item.text.size(); ++i)
            if (item.text[i] != '&' || (i + 1 < item.text.size() && item.text[i + 1] == '&' && ++i))
                label += item.text[i];
        const int width = fm.horizontalAdvance(UiToQString(label)) + 16;
        out.push_back({QRect(x, top, width, 20), label});
        x += width;
    }
    return out;
}

// The maximised MDI child of a frame, whose buttons the frame's menu bar shows.
UiWindow* MaximisedChild(UiWindow* frame)
{
    // Searches front to back, so the topmost maximised child wins if there are several; one
    // already being destroyed is passed over.
    for (UiWindow* c : frame->children)
        if (c->cls && !strcmp(c->cls->name, "MDIClient") && (c->style & WS_VISIBLE))
            for (UiWindow* k : c->children)
                if (k->showState == SW_SHOWMAXIMIZED && (k->style & WS_VISIBLE) && !k->destroying)
                    return k;
    return nullptr;
}

// Minimise, restore and close of the maximised child, at the right end of the bar.
struct BarButton {
    QRect rect;
    // An SC_ code, posted to the child as the wParam of WM_SYSCOMMAND.
    UINT command;
};
std::vector<BarButton> ChildButtons(UiWindow* w)
{
    std::vector<BarButton> out;
    if (!MaximisedChild(w))
        return out;
    const int width = w->rect.right - w->rect.left;
    const int top = w->margins.top - 20;
    // Three buttons at a pitch of 18, plus a gap of 2. With a width of 400 and a right margin of
    // 4, they start at 340, 358 and 376.
    int x = width - w->margins.right - 3 * 18 - 2;
    for (UINT command : {(UINT)SC_MINIMIZE, (UINT)SC_RESTORE, (UINT)SC_CLOSE}) {
        out.push_back({QRect(x, top + 2, 16, 16), command});
        x += 18;
    }
    return out;
}

void DrawChildButtons(UiWindow* w, QPainter& p)
{
    for (const BarButton& b : ChildButtons(w)) {
        p.fillRect(b.rect, Sys(COLOR_BTNFACE));
        p.setPen(Sys(COLOR_BTNSHADOW));
        p.drawRect(b.rect.adjusted(0, 0, -1, -1));
        p.setPen(Sys(COLOR_BTNTEXT));
        // The glyph area: a 16 by 16 button leaves 7 by 7 pixels, from offset 4 to 10 both ways.
        const QRect g = b.rect.adjusted(4, 4, -5, -5);
        if (b.command == SC_MINIMIZE) {
            p.drawLine(g.left(), g.bottom(), g.right(), g.bottom());
        } else if (b.command == SC_RESTORE) {
            p.drawRect(g.adjusted(0, 2, -2, 0));
            p.drawLine(g.left() + 2, g.top(), g.right(), g.top());
            p.drawLine(g.right(), g.top(), g.right(), g.bottom() - 2);
        } else {
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        }
    }
}

// Borders, caption, menu bar and own scroll bars, over the window's picture;
// the painter's origin is the window's top-left corner.
void DrawNonClient(UiWindow* w, QPainter& p, int width, int height)
{
    const RECT m = w->margins;
    // Two rings make the sunken edge: shadow above and left with highlight below and right, then a
    // dark ring one pixel further in. A one-pixel drawRect covers one more pixel than its width,
    // hence width - 3 for the inner ring.
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        p.setPen(Sys(COLOR_BTNSHADOW));
        p.drawLine(0, 0, width - 1, 0);
        p.drawLine(0, 0, 0, height - 1);
        p.setPen(Sys(COLOR_BTNHIGHLIGHT));
        p.drawLine(0, height - 1, width - 1, height - 1);
        p.drawLine(width - 1, 0, width - 1, height - 1);
        p.setPen(Sys(COLOR_3DDKSHADOW));
        p.drawRect(1, 1, width - 3, height - 3);
    } else if (m.left >= 1 && (w->style & WS_BORDER || w->exStyle & WS_EX_STATICEDGE)) {
        p.setPen(w->exStyle & WS_EX_STATICEDGE ? Sys(COLOR_BTNSHADOW) : QColor(100, 100, 100));
        p.drawRect(0, 0, width - 1, height - 1);
    }
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain bit test would give bordered children a title strip as well.
    if (w->parent && (w->style & WS_CAPTION) == WS_CAPTION && w->showState != SW_SHOWMAXIMIZED) {
        // The frame and title strip of a captioned child; the one on top of its siblings shows as active.
        const bool active = !w->parent->children.empty() && w->parent->children.front() == w;
        p.setPen(Sys(COLOR_BTNSHADOW));
        p.drawRect(0, 0, width - 1, height - 1);
        p.setPen(Sys(COLOR_BTNFACE));
        p.drawRect(1, 1, width - 3, height - 3);
        const QRect strip(m.left, 2, width - m.left - m.right, m.top - 2);
        p.fillRect(strip, active ? QColor(0, 84, 153) : QColor(128, 128, 128));
        if (QGuiApplication::instance()) {
            QFont font = uigdi::Lookup(GetStockObject(DEFAULT_GUI_FONT))->font;
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(255, 255, 255));
            p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, UiToQString(w->text));
        }
    }
    if (!w->parent && w->menu) {
        const QRect bar(m.left, m.top - 20, width - m.left - m.right, 20);
        p.fillRect(bar, Sys(COLOR_MENU));
        if (QGuiApplication::instance()) {
            p.setFont(uigdi::Lookup(GetStockObject(DEFAULT_GUI_FONT))->font);
            p.setPen(Sys(COLOR_WINDOWTEXT));
            for (const auto& item : MenuBarItems(w))
                p.drawText(item.first, Qt::AlignCenter, UiToQString(item.second));
        }
        // Painted after the labels, so the buttons cover a label that reaches them. UiMenuBarPress
        // tests them in the same order of precedence.
        DrawChildButtons(w, p);
    }
    UiPaintOwnBars(w, p);
}

// Here at is the window's top-left corner in the target, and clip is in target coordinates too.
// The caller holds the tree lock.
void Compose(UiWindow* w, QImage& target, QPoint at, const QRect& clip)
{
    const QRect bounds(at, QSize(std::max<LONG>(1, w->rect.right - w->rect.left),
                                 std::max<LONG>(1, w->rect.bottom - w->rect.top)));
    // Skipping the window skips its whole subtree, which is right because children are clipped to
    // its client area anyway.
    if (!clip.intersects(bounds))
        return;
    {
        // This scope ends the painter before the recursion, since an image can have only one
        // active painter and each child opens its own.
        QPainter p(&target);
        p.setClipRect(clip);
        {
            // Resizing and copying share one hold of the lock, so code painting under the same
            // lock cannot change the picture between them.
            std::lock_guard<std::recursive_mutex> guard(w->pictureLock);
            uiwin::ResizePicture(w);
            p.drawImage(at, w->picture);
        }
        p.translate(at);
        DrawNonClient(w, p, bounds.width(), bounds.height());
    }
    const RECT c = uiwin::ClientAreaInPicture(w);
    const QRect clientArea(at.x() + c.left, at.y() + c.top, c.right - c.left, c.bottom - c.top);
    // Clips narrow at each level: a child can never draw over its parent's borders or outside any
    // ancestor's client area.
    const QRect childClip = clip.intersected(clientArea);
    // Bottom first, so the top of the Z order is drawn last. Group boxes are
    // frames around their controls (above them in a template's order) and
    // show through: they go under everything else.
    std::vector<UiWindow*> order(w->children.rbegin(), w->children.rend());
    // The partition must be stable, or the Z order within the group boxes and within the other
    // windows would be lost.
    std::stable_partition(order.begin(), order.end(), [](const UiWindow* c) {
        return c->cls && !strcmp(c->cls->name, "Button") && (c->style & BS_TYPEMASK) == BS_GROUPBOX;
    });
    for (UiWindow* child : order) {
        if (!(child->style & WS_VISIBLE))
            continue;
        // Child rectangles are relative to the parent's client area. With that area at (104, 74),
        // a child at (10, 5) is drawn at (114, 79).
        const QPoint pos(clientArea.left() + child->rect.left, clientArea.top() + child->rect.top);
        Compose(child, target, pos, childClip);
    }
}

}  // namespace

// Returns a null image for an unknown handle; otherwise the image is at least 1 by 1, on opaque
// black.
QImage UiComposeWindow(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    if (!w)
        return QImage();
    const int width = std::max<LONG>(1, w->rect.right - w->rect.left);
    const int height = std::max<LONG>(1, w->rect.bottom - w->rect.top);
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(0xFF000000);
    Compose(w, out, QPoint(0, 0), out.rect());
    return out;
}

// Redraws one area of an existing picture whose origin is the window's top-left corner. The area
// is blackened first so that old pixels do not remain where no window draws.
void UiComposeWindowArea(HWND hwnd, QImage& picture, const QRect& area)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    if (!w || area.isEmpty())
        return;
    {
        QPainter p(&picture);
        p.fillRect(area, QColor(0, 0, 0));
    }
    Compose(w, picture, QPoint(0, 0), area.intersected(picture.rect()));
}

// Returns the union of the drawn windows' full rectangles in the coordinates of top. They are not
// clipped to their parents, so the region can be larger than what is visible.
QRegion UiDrawnArea(HWND top, const std::vector<HWND>& drawn)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* root = uiwin::Lookup(top);
    QRegion area;
    if (!root)
        return area;
    for (HWND h : drawn) {
        UiWindow* w = uiwin::Lookup(h);
        if (!w)
            continue;
        // The window's place in the top-level picture, as Compose puts it.
        QPoint at(0, 0);
        bool shown = true;
        UiWindow* c = w;
        // Climbs to the root, adding each parent's client offset. The root's own visibility is not
        // tested, and a window that ends at another root is left out.
        for (; c->parent; c = c->parent) {
            shown = shown && (c->style & WS_VISIBLE);
            const RECT client = uiwin::ClientAreaInPicture(c->parent);
            at += QPoint(client.left + c->rect.left, client.top + c->rect.top);
        }
        if (c != root || !shown)
            continue;
        area += QRect(at, QSize(std::max<LONG>(1, w->rect.right - w->rect.left),
                                std::max<LONG>(1, w->rect.bottom - w->rect.top)));
    }
    return area;
}

QRect UiChangedArea(const QImage& before, const QImage& after)
{
    return UiChangedArea(before, after, after.rect());
}

// Here before holds just the area, with its own origin at (0, 0), while picture is the whole
// image. The result is relative to the area: empty if nothing differs, and the full area if the
// two cannot be compared.
QRect UiChangedArea(const QImage& before, const QImage& picture, const QRect& area)
{
    if (before.size() != area.size() || before.format() != picture.format() || picture.depth() != 32 ||
        !picture.rect().contains(area))
        return QRect(QPoint(), area.size());
    const int width = area.width();
    const size_t rowBytes = size_t(width) * 4;
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < area.height(); ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(picture.constScanLine(area.top() + y)) + area.left();
        if (!memcmp(a, b, rowBytes))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        // Each row scans only outside the bounds found so far. If row 2 differs at 5 to 9 and row
        // 4 at 3 to 6, the result is columns 3 to 9 and rows 2 to 4.
        while (x < left && a[x] == b[x])
            ++x;
        left = std::min(left, x);
        int r = width - 1;
        while (r > right && a[r] == b[r])
            --r;
        right = std::max(right, r);
    }
    if (top < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool UiSaveWindowPng(HWND hwnd, const QString& path)
{
    const QImage img = UiComposeWindow(hwnd);
    return !img.isNull() && img.save(path, "PNG");
}

// Takes pt relative to the window's corner, not its client area. Returns -1 on a miss and then
// leaves itemRect untouched; itemRect may be null.
int UiMenuBarItemAt(HWND hwnd, POINT pt, RECT* itemRect)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    if (!w || w->parent || !w->menu)
        return -1;
    const auto items = MenuBarItems(w);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].first.contains(pt.x, pt.y)) {
            if (itemRect) {
                // RECT edges are exclusive while QRect::right() is the last pixel inside, so the
                // far edges are computed as left plus width and top plus height.
                const QRect r = items[i].first;
                *itemRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            }
            return (int)i;
        }
    }
    return -1;
}

// Writes child and command only on a hit, and both must be valid pointers. A button exists only
// while there is a maximised child, and the lock keeps that true for the second lookup.
bool UiMenuBarChildButtonAt(HWND hwnd, POINT pt, HWND* child, UINT* command)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    if (!w || w->parent || !w->menu)
        return false;
    for (const BarButton& b : ChildButtons(w))
        if (b.rect.contains(pt.x, pt.y)) {
            *child = ToHandle(MaximisedChild(w));
            *command = b.command;
            return true;
        }
    return false;
}

// Returns true for a press anywhere in the bar's rows, even where there is no item, and false when
// the press is not the bar's.
bool UiMenuBarPress(HWND hwnd, POINT screen)
{
    RECT wr;
    if (!GetWindowRect(hwnd, &wr) || !GetMenu(hwnd))
        return false;
    const POINT pt{screen.x - wr.left, screen.y - wr.top};
    RECT margins;
    GetWindowMargins(hwnd, &margins);
    // With a top margin of 46, the bar takes rows 26 to 45.
    if (pt.y >= margins.top || pt.y < margins.top - 20)
        return false;
    HWND child = nullptr;
    UINT command = 0;
    if (UiMenuBarChildButtonAt(hwnd, pt, &child, &command)) {
        // Posted, not sent, so the child handles the command later from its message queue and not
        // inside this press.
        PostMessageA(child, WM_SYSCOMMAND, command, 0);
        return true;
    }
    const int index = UiMenuBarItemAt(hwnd, pt);
    if (index >= 0)
        UiOpenMenuBarItem(hwnd, index);
    return true;
}

// Uses the same indices as UiMenuBarItemAt. An index out of range gives false and leaves itemRect
// unwritten; unlike there, itemRect must not be null.
bool UiMenuBarItemRect(HWND hwnd, int index, RECT* itemRect)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    if (!w || w->parent || !w->menu)
        return false;
    const auto items = MenuBarItems(w);
    if (index < 0 || index >= (int)items.size())
        return false;
    const QRect r = items[(size_t)index].first;
    *itemRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}
