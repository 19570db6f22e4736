#pragma once
#include <cstdint>

#include "platform/imageconverter/PicProps.h"
#include "platform/imageconverter/PicView.h"

// Where the planes of one rectangle of a picture lie in memory, in the form
// the scaler takes: a pointer and a signed row step per plane.
struct PlaneSet {
    uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
    int linesize[4] = {0, 0, 0, 0};
};

// What the library knows of one pixel format.
class PixelLayout {
public:
    // Null-format layouts have Known() false.
    static PixelLayout For(uint32_t format);

    bool Known() const { return m_avFormat >= 0; }
    bool Is32Bit() const { return m_bytesPerPixel == 4; }
    // Bytes of one pixel in the first plane as the scaler writes it.
    int WriteBytesPerPixel() const { return m_bytesPerPixel; }
    bool IsYuv() const { return m_yuv; }
    bool HasAlpha() const { return m_alpha; }
    // Rows of RGB pictures follow the sign of the height; YUV is always top-down.
    bool TopDown(int height) const { return m_yuv || height < 0; }
    // The scaler's pixel format when reading (alpha-less 32-bit reads as BGR0).
    int ReadFormat() const { return m_avFormat; }
    // The scaler's pixel format when writing (32-bit always writes alpha).
    int WriteFormat() const;
    // Horizontal and vertical chroma step: a rectangle must start on it.
    int AlignX() const { return m_alignX; }
    int AlignY() const { return m_alignY; }

    // Planes of the rectangle starting at (x, y) with rows rows. With fields 2
    // only the rows of one field (0 or 1) count, rows then counting that
    // field's rows; flip walks the rows from the last one backwards.
    PlaneSet Planes(const void* data, const tagPicProps& props, int x, int y, int rows, int field, int fields,
                    bool flip) const;

private:
    int m_avFormat = -1;
    int m_bytesPerPixel = 0;
    bool m_yuv = false;
    bool m_alpha = false;
    int m_alignX = 1;
    int m_alignY = 1;
    uint32_t m_code = 0;
};
