#include "platform/ui/Compositor.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowSystem.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

QColor Sys(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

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
        for (size_t i = 0; i < item.text.size(); ++i)
            if (item.text[i] != '&' || (i + 1 < item.text.size() && item.text[i + 1] == '&' && ++i))
                label += item.text[i];
        const int width = fm.horizontalAdvance(QString::fromLatin1(label.c_str())) + 16;
        out.push_back({QRect(x, top, width, 20), label});
        x += width;
    }
    return out;
}

void DrawNonClient(UiWindow* w, QImage& img)
{
    QPainter p(&img);
    const int width = img.width(), height = img.height();
    const RECT m = w->margins;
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
    if (w->parent && (w->style & WS_CAPTION) == WS_CAPTION) {
        // The frame and title strip of a captioned child; the one on top of its siblings shows as active.
        const bool active = !w->parent->children.empty() && w->parent->children.back() == w;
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
            p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(w->text.c_str()));
        }
    }
    if (!w->parent && w->menu) {
        const QRect bar(m.left, m.top - 20, width - m.left - m.right, 20);
        p.fillRect(bar, Sys(COLOR_MENU));
        if (QGuiApplication::instance()) {
            p.setFont(uigdi::Lookup(GetStockObject(DEFAULT_GUI_FONT))->font);
            p.setPen(Sys(COLOR_WINDOWTEXT));
            for (const auto& item : MenuBarItems(w))
                p.drawText(item.first, Qt::AlignCenter, QString::fromLatin1(item.second.c_str()));
        }
    }
}

void Compose(UiWindow* w, QImage& target, QPoint at, const QRect& clip)
{
    QImage own;
    {
        std::lock_guard<std::recursive_mutex> guard(w->pictureLock);
        uiwin::ResizePicture(w);
        own = w->picture.copy();
    }
    DrawNonClient(w, own);
    const RECT c = uiwin::ClientAreaInPicture(w);
    const QRect clientArea(at.x() + c.left, at.y() + c.top, c.right - c.left, c.bottom - c.top);
    {
        QPainter p(&target);
        p.setClipRect(clip);
        p.drawImage(at, own);
    }
    const QRect childClip = clip.intersected(clientArea);
    for (UiWindow* child : w->children) {
        if (!(child->style & WS_VISIBLE))
            continue;
        const QPoint pos(clientArea.left() + child->rect.left, clientArea.top() + child->rect.top);
        Compose(child, target, pos, childClip);
    }
}

}  // namespace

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

bool UiSaveWindowPng(HWND hwnd, const QString& path)
{
    const QImage img = UiComposeWindow(hwnd);
    return !img.isNull() && img.save(path, "PNG");
}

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
                const QRect r = items[i].first;
                *itemRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            }
            return (int)i;
        }
    }
    return -1;
}
