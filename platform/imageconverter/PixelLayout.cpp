/*
 * Maps a picture format code to the matching libavutil pixel format and works out where each plane
 * of a rectangle starts in memory. For builds the layout by value from the code alone, and Planes
 * then combines it with a picture's size and pitch to give pointers and signed row steps. Planes
 * only does address arithmetic: it neither reads pixels nor checks the rectangle against the
 * picture, so callers must pass one that fits and starts on the chroma step.
 */
#include "platform/imageconverter/PixelLayout.h"

#include <cstdlib>

extern "C" {
#include <libavutil/pixfmt.h>
}

PixelLayout PixelLayout::For(uint32_t format) {
    PixelLayout l;
    l.m_code = format;
    switch (format) {
    case PICFMT_ARGB32:
        l.m_avFormat = AV_PIX_FMT_BGRA;
        l.m_bytesPerPixel = 4;
        l.m_alpha = true;
        break;
    case PICFMT_RGB32:
        l.m_avFormat = AV_PIX_FMT_BGR0;
        l.m_bytesPerPixel = 4;
        break;
    case PICFMT_RGB24:
        l.m_avFormat = AV_PIX_FMT_BGR24;
        l.m_bytesPerPixel = 3;
        break;
    case PICFMT_YUY2:
        l.m_avFormat = AV_PIX_FMT_YUYV422;
        l.m_bytesPerPixel = 2;
        l.m_yuv = true;
        // Two pixels share one U and V, so an odd x would start at Y1 and take V for U.
        l.m_alignX = 2;
        break;
    case PICFMT_UYVY:
        l.m_avFormat = AV_PIX_FMT_UYVY422;
        l.m_bytesPerPixel = 2;
        l.m_yuv = true;
        l.m_alignX = 2;
        break;
    case PICFMT_YV12:
    case PICFMT_I420:
        l.m_avFormat = AV_PIX_FMT_YUV420P;
        l.m_bytesPerPixel = 1;
        l.m_yuv = true;
        l.m_alignX = 2;
        l.m_alignY = 2;
        break;
    case PICFMT_NV12:
        l.m_avFormat = AV_PIX_FMT_NV12;
        l.m_bytesPerPixel = 1;
        l.m_yuv = true;
        l.m_alignX = 2;
        l.m_alignY = 2;
        break;
    // The format stays -1, so Known() is false.
    default:
        break;
    }
    return l;
}

int PixelLayout::WriteFormat() const { return m_bytesPerPixel == 4 ? AV_PIX_FMT_BGRA : m_avFormat; }

PlaneSet PixelLayout::Planes(const void* data, const tagPicProps& props, int x, int y, int rows, int field,
                             int fields, bool flip) const {
    PlaneSet p;
    uint8_t* base = static_cast<uint8_t*>(const_cast<void*>(data));
    int width = props.width;
    int height = std::abs(props.height);
    // A pitch that is zero, negative or below the width counts as the width.
    int pitchPixels = props.pitch > 0 && props.pitch >= width ? props.pitch : width;
    long lumaStride = static_cast<long>(pitchPixels) * m_bytesPerPixel;
    // A width of 5 gives 15 bytes, rounded up to 16.
    if (m_bytesPerPixel == 3) lumaStride = (lumaStride + 3) & ~3L;  // 24-bit rows are padded to whole words
    int planes = 1;
    long strides[3] = {lumaStride, 0, 0};
    uint8_t* starts[3] = {base, nullptr, nullptr};
    int shiftY[3] = {0, 0, 0};
    int shiftX[3] = {0, 0, 0};
    int bytesX[3] = {m_bytesPerPixel, 0, 0};
    if (m_avFormat == AV_PIX_FMT_YUV420P) {
        planes = 3;
        long chromaStride = lumaStride / 2;
        uint8_t* first = base + lumaStride * height;
        uint8_t* second = first + chromaStride * (height / 2);
        // Both codes share one scaler format that expects U in plane 1, so the pointers are
        // swapped here rather than the data.
        bool uFirst = m_code == PICFMT_I420;
        starts[1] = uFirst ? first : second;
        starts[2] = uFirst ? second : first;
        strides[1] = strides[2] = chromaStride;
        shiftX[1] = shiftX[2] = shiftY[1] = shiftY[2] = 1;
        bytesX[1] = bytesX[2] = 1;
    } else if (m_avFormat == AV_PIX_FMT_NV12) {
        planes = 2;
        starts[1] = base + lumaStride * height;
        // Half as many samples of two bytes each make a chroma row as long as a luma row.
        strides[1] = lumaStride;
        shiftX[1] = shiftY[1] = 1;
        bytesX[1] = 2;
    }
    for (int i = 0; i < planes; ++i) {
        int sy = shiftY[i];
        int startRow, count;
        if (fields == 1) {
            startRow = y >> sy;
            // Counts every chroma row the rectangle touches: y 2 with 5 rows gives 4 - 1 = 3.
            count = sy ? ((y + rows + 1) >> 1) - (y >> 1) : rows;
        } else {
            // In an interlaced 4:2:0 picture chroma rows alternate between the
            // fields just as luma rows do.
            startRow = (y >> sy) + field;
            count = sy ? (rows + 1) / 2 : rows;
        }
        long step = strides[i] * fields;
        uint8_t* first = starts[i] + strides[i] * startRow + static_cast<long>(x >> shiftX[i]) * bytesX[i];
        if (flip) {
            // Starts at the last counted row and steps back: with step 200 and 3 rows, 400 bytes
            // on.
            p.data[i] = first + step * (count - 1);
            p.linesize[i] = static_cast<int>(-step);
        } else {
            p.data[i] = first;
            p.linesize[i] = static_cast<int>(step);
        }
    }
    return p;
}
