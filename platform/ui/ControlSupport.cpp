/*
 * Gives the control procedures their common ways to report to the parent, paint and tell double
 * clicks. Reports are sent, not posted, so the parent has acted by the time they return. Only the
 * click test keeps state between calls: the last unpaired press of each window.
 */
#include "platform/ui/ControlSupport.h"

#include "platform/ui/Dc.h"
#include "platform/ui/DcEngine.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <map>

namespace uictl {

// The header may be the start of a larger structure that lives until the call returns, so the
// caller can read what the parent wrote into it.
LRESULT Notify(HWND h, UINT code, NMHDR* header)
{
    header->hwndFrom = h;
    header->idFrom = (UINT_PTR)GetDlgCtrlID(h);
    header->code = code;
    HWND parent = GetParent(h);
    return parent ? SendMessageA(parent, WM_NOTIFY, header->idFrom, (LPARAM)header) : 0;
}

LRESULT Notify(HWND h, UINT code)
{
    NMHDR nm{};
    return Notify(h, code, &nm);
}

void Command(HWND h, UINT code)
{
    if (HWND parent = GetParent(h))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

void FillBackground(HWND h, HDC hdc, UINT message, COLORREF fallback)
{
    RECT r;
    GetClientRect(h, &r);
    HWND parent = GetParent(h);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, (WPARAM)hdc, (LPARAM)h)) : nullptr;
    // The parent's answer may be null or no brush at all, so it is looked up before use.
    if (uigdi::Lookup(brush, UiGdiObject::Brush))
        DcFillRect(hdc, r, brush);
    else
        CDC::FromHandle(hdc)->FillSolidRect(&r, fallback);
}

HFONT FontOf(HWND h)
{
    return reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
}

int CopyText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the NUL: "Hello!" into a buffer of 5 gives "Hell" and answers 4.
    const int n = std::min<int>(size - 1, (int)text.size());
    memcpy(buffer, text.data(), (size_t)n);
    buffer[n] = 0;
    return n;
}

void DrawImage(HDC hdc, int x, int y, const QImage& image, qreal opacity)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc || image.isNull())
        return;
    POINT p{x, y};
    // Only the corner is mapped to device units; the picture keeps its pixel size.
    dc->LPtoDP(&p, 1);
    DcWithImage(hdc, [&](QImage& target, QPoint offset, const QRegion& clip) {
        QPainter painter(&target);
        // The clip and the point need the same offset, or the picture would be cut in the wrong
        // place.
        painter.setClipRegion(clip.translated(offset));
        painter.setOpacity(opacity);
        painter.drawImage(QPoint(p.x, p.y) + offset, image);
    });
}

bool IsSecondClick(HWND h, LPARAM l)
{
    struct Click {
        DWORD time;
        int x, y;
    };
    // UI-thread state: every window of these controls belongs to the UI thread.
    static std::map<HWND, Click> last;
    const DWORD now = GetTickCount();
    const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    auto it = last.find(h);
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const bool again = it != last.end() && now - it->second.time <= 500 && std::abs(it->second.x - x) <= 4 &&
                       std::abs(it->second.y - y) <= 4;
    // A matched pair is forgotten, so a third quick press starts a new pair.
    if (again)
        last.erase(it);
    else
        last[h] = {now, x, y};
    return again;
}

// Call it once for a press, since asking changes the record.
UINT ClickMessage(HWND h, UINT message, LPARAM l)
{
    if (message == WM_LBUTTONDOWN)
        return IsSecondClick(h, l) ? WM_LBUTTONDBLCLK : message;
    if (message == WM_LBUTTONDBLCLK && IsSecondClick(h, l) == false)
        IsSecondClick(h, l);   // recorded as a first press: take it out again
    return message;
}

}  // namespace uictl
