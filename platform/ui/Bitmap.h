#pragma once
#include "platform/ui/GdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() = default;
    // A bitmap of the program's resources by number.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(const char* name);
    // As LoadBitmap, with the grey shades of the picture's 3D parts mapped to
    // the system's button colours.
    BOOL LoadMappedBitmap(UINT id);
    BOOL CreateCompatibleBitmap(CDC* dc, int cx, int cy);
    BOOL CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* bm) const;
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return m_hObject; }
    static CBitmap* FromHandle(HBITMAP h);
};
