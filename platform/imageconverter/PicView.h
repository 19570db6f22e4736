#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/imageconverter/PicProps.h"

// A 32-bit picture as the loops see it: a pointer to memory row 0, the row
// step in bytes, the size, and whether its rows run top-down.
struct PicView {
    uint8_t* base = nullptr;
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;

    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(base + stride * y); }
    uint8_t* Bytes(int y) const { return base + stride * y; }
    bool Valid() const { return base && width > 0 && height > 0; }

    // pitchInBytes: the descriptor's pitch counts bytes instead of pixels.
    static PicView Of(const void* data, const tagPicProps* props, bool pitchInBytes = false) {
        PicView v;
        if (!data || !props) return v;
        v.base = static_cast<uint8_t*>(const_cast<void*>(data));
        v.width = props->width;
        v.height = std::abs(props->height);
        v.topDown = props->height < 0;
        ptrdiff_t pitch = props->pitch;
        if (pitch <= 0)
            v.stride = static_cast<ptrdiff_t>(v.width) * 4;
        else
            v.stride = pitchInBytes ? pitch : pitch * 4;
        if (v.stride < static_cast<ptrdiff_t>(v.width) * 4) v.stride = static_cast<ptrdiff_t>(v.width) * 4;
        return v;
    }
};

// A rectangle clipped to a picture; empty when nothing is left.
struct PicRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }

    static PicRect Clip(const RECT* r, int width, int height) {
        PicRect c;
        if (r) {
            c.left = r->left < 0 ? 0 : r->left;
            c.top = r->top < 0 ? 0 : r->top;
            c.right = r->right > width ? width : r->right;
            c.bottom = r->bottom > height ? height : r->bottom;
        } else {
            c.right = width;
            c.bottom = height;
        }
        return c;
    }
};

inline uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
