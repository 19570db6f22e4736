/*
 * Creates, finds and deletes the objects behind drawing handles. A handle is the object's own
 * pointer, so Create records it in a locked set, and Lookup and Delete check that set before
 * following it. The public calls fill in the fields of a fresh object, and fonts also get a Qt
 * font built from their LOGFONT. Stock objects and system colour brushes are made on first
 * request, kept in maps and flagged so that Delete refuses them.
 */
#include "platform/ui/GdiObjects.h"
#include "platform/ui/HostFaces.h"
#include "platform/ui/UiText.h"

#include <QFontInfo>
#include <cstring>
#include <map>
#include <unordered_set>

namespace uigdi {
namespace {
// Recursive because Stock holds it while Create takes it again on the same thread.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex lock;
    return lock;
}
std::unordered_set<UiGdiObject*>& Live()
{
    // Allocated once and not destroyed, so the set outlasts other static objects at exit.
    static auto& live = *new std::unordered_set<UiGdiObject*>;
    return live;
}

QString MapFace(const char* face)
{
    return UiToQString(UiHostFace(face ? face : ""));
}
}  // namespace

HGDIOBJ Create(UiGdiObject::Kind kind)
{
    auto* o = new UiGdiObject(kind);
    std::lock_guard<std::recursive_mutex> guard(Lock());
    Live().insert(o);
    return o;
}

// The pointer is only compared with the set, not followed, so a stale handle gives null. The lock
// ends with the call and doesn't keep the object alive for the caller.
UiGdiObject* Lookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return Live().count(h) ? h : nullptr;
}

UiGdiObject* Lookup(HGDIOBJ h, UiGdiObject::Kind kind)
{
    UiGdiObject* o = Lookup(h);
    return o && o->kind == kind ? o : nullptr;
}

bool Delete(HGDIOBJ h)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // Membership comes first: the stock flag may be read only once the handle is known to be live.
    if (!Live().count(h) || h->stock)
        return false;
    Live().erase(h);
    delete h;
    return true;
}

QFont MakeQFont(const LOGFONT& lf)
{
    QFont f(MapFace(lf.lfFaceName));
    f.setStyleStrategy(QFont::PreferAntialias);
    // A negative height gives the pixel size directly: -11 becomes 11. A positive 16 becomes 16 *
    // 7 / 8 = 14, and 0 falls back to 11.
    int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (lf.lfHeight > 0)
        px = std::max(1, px * 7 / 8);   // a positive height counts the cell, leading included
    if (px == 0)
        px = 11;
    // Tests the requested name, not the mapped one. 11 pixels become 10, and the result is at
    // least 6.
    if (UiToQString(lf.lfFaceName).compare("Small Fonts", Qt::CaseInsensitive) == 0)
        px = std::max(6, px - 1);
    f.setPixelSize(px);
    const int weight = lf.lfWeight == 0 ? 400 : std::clamp<int>(lf.lfWeight, 100, 900);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfWidth > 0) {
        // Average width asked for: stretch relative to the face's natural width.
        const int natural = std::max(1, px * 55 / 100);
        // At 11 pixels natural is 605 / 100 = 6, so a width of 9 asks for 150 percent.
        f.setStretch(std::clamp<int>(lf.lfWidth * 100 / natural, 50, 200));
    }
    return f;
}

HFONT CreateFontFrom(const LOGFONT& lf)
{
    HGDIOBJ h = Create(UiGdiObject::Font);
    // Both forms are kept: GetObjectInfo hands back the LOGFONT as given, while the QFont carries
    // the mapped face and adjusted size.
    h->logFont = lf;
    h->font = MakeQFont(lf);
    return h;
}

HGDIOBJ Stock(int which)
{
    static auto& stock = *new std::map<int, HGDIOBJ>;
    // Held from the search to the store, so two threads can't create the same stock object twice.
    std::lock_guard<std::recursive_mutex> guard(Lock());
    auto it = stock.find(which);
    if (it != stock.end())
        return it->second;
    HGDIOBJ h = nullptr;
    auto brush = [&](COLORREF c, int style = BS_SOLID) {
        h = Create(UiGdiObject::Brush);
        h->color = c;
        h->brushStyle = style;
    };
    auto pen = [&](COLORREF c, int style = PS_SOLID) {
        h = Create(UiGdiObject::Pen);
        h->color = c;
        h->penStyle = style;
    };
    switch (which) {
    case WHITE_BRUSH: brush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: brush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: brush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: brush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: brush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: brush(0, BS_NULL); break;
    case WHITE_PEN: pen(RGB(255, 255, 255)); break;
    case BLACK_PEN: pen(RGB(0, 0, 0)); break;
    case NULL_PEN: pen(0, PS_NULL); break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
    // An index with no case of its own also gets the normal-weight font, cached under that index.
    default: {
        LOGFONT lf{};
        lf.lfHeight = -11;
        lf.lfWeight = which == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        strcpy(lf.lfFaceName, "MS Shell Dlg");
        h = CreateFontFrom(lf);
        break;
    }
    }
    h->stock = true;
    stock[which] = h;
    return h;
}
}  // namespace uigdi

HGDIOBJ GetStockObject(int which) { return uigdi::Stock(which); }
BOOL DeleteObject(HGDIOBJ h) { return uigdi::Delete(h) ? TRUE : FALSE; }

HPEN CreatePen(int style, int width, COLORREF color)
{
    HGDIOBJ h = uigdi::Create(UiGdiObject::Pen);
    h->penStyle = style;
    h->penWidth = std::max(1, width);
    h->color = color & 0xFFFFFF;
    return h;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    HGDIOBJ h = uigdi::Create(UiGdiObject::Brush);
    h->color = color & 0xFFFFFF;
    return h;
}

HFONT CreateFontIndirect(const LOGFONT* lf) { return lf ? uigdi::CreateFontFrom(*lf) : nullptr; }

HBITMAP CreateBitmapOfSize(int cx, int cy)
{
    // The limit is on area, 268435456 pixels, and the 64-bit product keeps large sides from
    // overflowing the test.
    if (cx <= 0 || cy <= 0 || (int64_t)cx * cy > (int64_t)16384 * 16384)
        return nullptr;
    HGDIOBJ h = uigdi::Create(UiGdiObject::Bitmap);
    h->image = QImage(cx, cy, QImage::Format_RGB32);
    h->image.fill(0xFF000000);
    return h;
}

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_BTNFACE:
    default: return RGB(240, 240, 240);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static auto& brushes = *new std::map<int, HBRUSH>;
    static std::mutex lock;
    // This lock is taken before the table's own, which CreateSolidBrush takes inside it.
    std::lock_guard<std::mutex> guard(lock);
    auto& b = brushes[index];
    if (!b) {
        b = CreateSolidBrush(GetSysColor(index));
        // The brush is shared by later callers, so DeleteObject must refuse it.
        b->stock = true;
    }
    return b;
}

int GetObjectInfo(HGDIOBJ h, int size, void* out)
{
    UiGdiObject* o = uigdi::Lookup(h);
    if (!o || !out)
        return 0;
    // A buffer smaller than the structure gives 0, as do pens, brushes and regions. Otherwise the
    // result is the number of bytes written.
    if (o->kind == UiGdiObject::Bitmap && size >= (int)sizeof(BITMAP)) {
        auto* bm = static_cast<BITMAP*>(out);
        std::lock_guard<std::recursive_mutex> guard(o->imageLock);
        *bm = BITMAP{0, o->image.width(), o->image.height(), o->image.width() * 4, 1, 32, nullptr};
        return sizeof(BITMAP);
    }
    if (o->kind == UiGdiObject::Font && size >= (int)sizeof(LOGFONT)) {
        memcpy(out, &o->logFont, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    return 0;
}
