#pragma once
// A row of equal-sized pictures kept with their transparency (from a mask
// colour or a mask bitmap), drawn onto a DC by index. Toolbars, trees and
// list views hold them by handle.

#include "platform/afx/Afx.h"
#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/GdiTypes.h"

#include <QImage>

class CBitmap;
class CDC;

struct UiImageList {
    static constexpr uint32_t kMagic = 0x494D4C53;
    uint32_t magic = kMagic;
    int cx = 0, cy = 0;
    UINT flags = 0;
    int count = 0;
    int grow = 0;
    COLORREF bkColor = CLR_NONE;
    QImage strip;   // ARGB32: count images side by side
};
typedef UiImageList* HIMAGELIST;

class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return this ? m_hImageList : nullptr; }
    operator HIMAGELIST() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A list cut from a bitmap resource into images cx wide; mask colour CLR_NONE keeps every pixel.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();

    // Appends the images the bitmap holds side by side; answers the index of the first, -1 on failure.
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(const QImage& picture, COLORREF mask);
    BOOL Replace(int image, CBitmap* bitmap, CBitmap* mask);
    BOOL Remove(int image);
    int GetImageCount() const;
    BOOL GetIconSize(int* cx, int* cy) const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL Draw(CDC* dc, int image, POINT pt, UINT style);
    // The picture of one image with its alpha; null for a bad index.
    QImage Image(int image) const;

    static CImageList* FromHandle(HIMAGELIST list);

private:
    bool m_borrowed = false;   // a FromHandle wrapper: the list belongs to someone else
};

// Handle-level checks shared by the controls that hold lists.
bool UiIsImageList(HIMAGELIST list);
QImage UiImageListImage(HIMAGELIST list, int image);
