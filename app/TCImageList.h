#pragma once
// An image list cut from one bitmap of the resources.

#include "platform/ui/Mfc.h"

class CTCImageList : public CImageList {
public:
    BOOL CreateFromBitmap(UINT bitmapId, int imageWidth, int imageHeight, COLORREF mask);
    BOOL CreateSquare(UINT bitmapId, int size, COLORREF mask);
    // Images of width (bitmap width / count), as tall as the bitmap.
    BOOL LoadStrip(UINT bitmapId, int imageCount, COLORREF mask);

    int m_ImageWidth = 0;
    int m_ImageHeight = 0;
};

// The track header icons (bitmap 234, four images), kept from start-up to exit.
extern CTCImageList* g_pTrackIconList;
void CreateTrackIconList();
void DestroyTrackIconList();
