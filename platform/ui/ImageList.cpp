/*
 * Stores the pictures of an image list side by side in one ARGB strip and cuts them out again by
 * index. Each list made by Create is entered in a locked set of live handles, and the handle-level
 * functions check that set before they follow a pointer, so a handle kept after its list was
 * deleted yields an empty result. Adding and removing build a new strip and then swap it in.
 * CImageList objects own their list unless they came from FromHandle, which hands out lasting
 * wrappers that leave deletion to the owner.
 */
#include "platform/ui/ImageList.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Resources.h"

#include <QPainter>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <vector>

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

// Live lists, so a stale handle from a control is refused instead of followed.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}
std::set<UiImageList*>& Live()
{
    // Allocated once and never freed, so a CImageList destroyed while the program exits can still
    // take its handle out.
    static auto& live = *new std::set<UiImageList*>;
    return live;
}
std::map<UiImageList*, CImageList*>& Wrappers()
{
    static auto& wrappers = *new std::map<UiImageList*, CImageList*>;
    return wrappers;
}

// Clears each pixel whose colour equals the mask to transparent, whatever its alpha was; CLR_NONE
// and CLR_DEFAULT change nothing. COLORREF holds red in the low byte and QRgb in the third, so the
// key is rebuilt: RGB(255, 0, 0) is 0x0000FF as a COLORREF but 0xFF0000 here.
QImage Masked(QImage picture, COLORREF mask)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (mask == CLR_NONE || mask == CLR_DEFAULT)
        return picture;
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0xFFFFFF;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return picture;
}

// Copies the pixels while holding the bitmap's own lock, so callers can work on the result without
// it. A null bitmap or an unknown handle gives a null picture.
QImage BitmapPicture(CBitmap* bitmap)
{
    if (!bitmap)
        return {};
    UiGdiObject* b = uigdi::Lookup(bitmap->m_hObject, UiGdiObject::Bitmap);
    if (!b)
        return {};
    std::lock_guard<std::recursive_mutex> guard(b->imageLock);
    return b->image.copy();
}

}  // namespace

bool UiIsImageList(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(Lock());
    // The set is asked before the magic number is read, because reading through a deleted list's
    // pointer would touch freed memory.
    return list && Live().count(list) && list->magic == UiImageList::kMagic;
}

QImage UiImageListImage(HIMAGELIST list, int image)
{
    if (!UiIsImageList(list) || image < 0 || image >= list->count)
        return {};
    // With cx 16, image 2 is cut from x 32 to 47.
    return list->strip.copy(image * list->cx, 0, list->cx, list->cy);
}

CImageList::~CImageList()
{
    if (!m_borrowed)
        DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // Checked before the old list is deleted, so a refused size leaves the object as it was.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    DeleteImageList();
    auto* list = new UiImageList;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = grow;
    list->strip = QImage(0, cy, QImage::Format_ARGB32);
    {
        std::lock_guard<std::mutex> guard(Lock());
        Live().insert(list);
    }
    m_hImageList = list;
    return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    const QImage picture = UiLoadBitmapResource((int)bitmapId);
    if (picture.isNull() || cx <= 0)
        return FALSE;
    // The picture's height becomes the image height. ILC_MASK must be among the flags, since Add
    // ignores the mask colour without it.
    if (!Create(cx, picture.height(), ILC_COLOR32 | ILC_MASK, 0, grow))
        return FALSE;
    return Add(picture, mask) >= 0;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(Lock());
        Live().erase(m_hImageList);
        Wrappers().erase(m_hImageList);
    }
    delete m_hImageList;
    m_hImageList = nullptr;
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    if (m_hImageList || !UiIsImageList(list))
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// The list stays alive and registered; whoever takes the handle now has to see to its deletion.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

// Appends as many whole images as the picture's width holds: 70 pixels at cx 16 make 4 images, and
// the last 6 columns are dropped. The source rectangle is scaled to fill its target, so a picture
// smaller than one image is stretched, while extra height is cut off.
int CImageList::Add(const QImage& picture, COLORREF mask)
{
    if (!UiIsImageList(m_hImageList) || picture.isNull())
        return -1;
    UiImageList* l = m_hImageList;
    // A picture narrower than one image still makes one image; extra columns are cut off.
    const int images = std::max(1, picture.width() / l->cx);
    const QImage source = Masked(picture, (l->flags & ILC_MASK) ? mask : CLR_NONE);
    QImage strip(l->cx * (l->count + images), l->cy, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared first. Source mode then copies alpha as
    // it is instead of blending.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, l->strip);
    p.drawImage(QRect(l->cx * l->count, 0, l->cx * images, l->cy), source,
                QRect(0, 0, std::min(source.width(), l->cx * images), std::min(source.height(), l->cy)));
    p.end();
    const int first = l->count;
    l->strip = strip;
    l->count += images;
    return first;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) { return Add(BitmapPicture(bitmap), mask); }

// Clears the pixels under white mask pixels and adds the rest without a colour key. A null mask
// leaves the picture whole, and pixels beyond a smaller mask are kept.
int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    QImage picture = BitmapPicture(bitmap);
    if (picture.isNull())
        return -1;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage m = BitmapPicture(mask);
    // White mask pixels are transparent, as in a monochrome mask.
    for (int y = 0; !m.isNull() && y < std::min(m.height(), picture.height()); ++y)
        for (int x = 0; x < std::min(m.width(), picture.width()); ++x)
            if ((m.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                picture.setPixel(x, y, 0);
    return Add(picture, CLR_NONE);
}

BOOL CImageList::Replace(int image, CBitmap* bitmap, CBitmap* mask)
{
    if (!UiIsImageList(m_hImageList) || image < 0 || image >= m_hImageList->count)
        return FALSE;
    const QImage picture = BitmapPicture(bitmap).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return FALSE;
    // Paints straight into the strip, so the count and the other images' indexes stay the same.
    QPainter p(&m_hImageList->strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(image * m_hImageList->cx, 0, m_hImageList->cx, m_hImageList->cy), picture,
                QRect(0, 0, m_hImageList->cx, m_hImageList->cy));
    return TRUE;
}

// Takes out one image, or empties the list for -1. Later images move down by one, so indexes
// stored elsewhere must follow. Removing image 1 of 4 at cx 16 keeps x 0 to 15 and moves x 32 to
// 63 to x 16.
BOOL CImageList::Remove(int image)
{
    if (!UiIsImageList(m_hImageList))
        return FALSE;
    UiImageList* l = m_hImageList;
    if (image == -1) {
        l->count = 0;
        l->strip = QImage(0, l->cy, QImage::Format_ARGB32);
        return TRUE;
    }
    if (image < 0 || image >= l->count)
        return FALSE;
    QImage strip(l->cx * (l->count - 1), l->cy, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), l->strip.copy(0, 0, image * l->cx, l->cy));
    p.drawImage(QPoint(image * l->cx, 0), l->strip.copy((image + 1) * l->cx, 0, (l->count - image - 1) * l->cx, l->cy));
    p.end();
    l->strip = strip;
    --l->count;
    return TRUE;
}

int CImageList::GetImageCount() const { return UiIsImageList(m_hImageList) ? m_hImageList->count : 0; }

BOOL CImageList::GetIconSize(int* cx, int* cy) const
{
    if (!UiIsImageList(m_hImageList))
        return FALSE;
    if (cx)
        *cx = m_hImageList->cx;
    if (cy)
        *cy = m_hImageList->cy;
    return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF color)
{
    if (!UiIsImageList(m_hImageList))
        return CLR_NONE;
    const COLORREF old = m_hImageList->bkColor;
    m_hImageList->bkColor = color;
    return old;
}

COLORREF CImageList::GetBkColor() const { return UiIsImageList(m_hImageList) ? m_hImageList->bkColor : CLR_NONE; }

QImage CImageList::Image(int image) const { return UiImageListImage(m_hImageList, image); }

BOOL CImageList::Draw(CDC* dc, int image, POINT pt, UINT style)
{
    QImage picture = Image(image);
    if (picture.isNull() || !dc)
        return FALSE;
    // A background colour flattens the picture onto an opaque tile unless the caller asks for
    // transparency. Reading the list here is allowed because a picture that is not null proves the
    // handle was live.
    if (m_hImageList->bkColor != CLR_NONE && !(style & ILD_TRANSPARENT)) {
        QImage under(picture.size(), QImage::Format_ARGB32);
        const COLORREF c = m_hImageList->bkColor;
        under.fill(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        QPainter p(&under);
        p.drawImage(0, 0, picture);
        p.end();
        picture = under;
    }
    uictl::DrawImage(dc->m_hDC, pt.x, pt.y, picture, (style & ILD_BLEND50) ? 0.5 : 1.0);
    return TRUE;
}

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    // Must come before the lock below: the check takes the same mutex, which is not recursive.
    if (!UiIsImageList(list))
        return nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    // Indexing makes a null entry for a handle seen for the first time; later calls get the same
    // wrapper back until the list is deleted.
    CImageList*& w = Wrappers()[list];
    if (!w) {
        // A lasting wrapper that never owns the list: the list's owner deletes it.
        static std::vector<std::unique_ptr<CImageList>> keep;
        keep.push_back(std::make_unique<CImageList>());
        w = keep.back().get();
        w->m_borrowed = true;
    }
    w->m_hImageList = list;
    return w;
}
