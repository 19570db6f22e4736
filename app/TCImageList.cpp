/*
 * Cuts a resource bitmap into an image list, by given image size or by image count, and keeps one
 * shared list of track icons. The other loaders all end in CreateFromBitmap.
 */
#include "app/TCImageList.h"

#include "res/resource.h"

CTCImageList* g_pTrackIconList = nullptr;

BOOL CTCImageList::CreateFromBitmap(UINT bitmapId, int imageWidth, int imageHeight, COLORREF mask)
{
    // Also catches a strip narrower than its image count, where LoadStrip's division gives 0.
    if (imageWidth <= 0 || imageHeight <= 0)
        return FALSE;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    if (!Create(imageWidth, imageHeight, ILC_COLOR32 | ILC_MASK, 0, 0))
        return FALSE;
    // The list copies the pixels, so the bitmap may go at return.
    Add(&bitmap, mask);
    m_ImageWidth = imageWidth;
    m_ImageHeight = imageHeight;
    return TRUE;
}

BOOL CTCImageList::CreateSquare(UINT bitmapId, int size, COLORREF mask)
{
    return CreateFromBitmap(bitmapId, size, size, mask);
}

BOOL CTCImageList::LoadStrip(UINT bitmapId, int imageCount, COLORREF mask)
{
    if (imageCount <= 0)
        return FALSE;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    return CreateFromBitmap(bitmapId, bm.bmWidth / imageCount, bm.bmHeight, mask);
}

void CreateTrackIconList()
{
    if (g_pTrackIconList)
        return;
    auto* list = new CTCImageList;
    // On failure the global pointer stays null, and a later call tries again.
    if (!list->LoadStrip(IDB_TRACK_ICONS, 4, RGB(255, 0, 255))) {
        delete list;
        return;
    }
    g_pTrackIconList = list;
}

void DestroyTrackIconList()
{
    delete g_pTrackIconList;
    g_pTrackIconList = nullptr;
}
