#pragma once
// Pictures: images loaded from files or the program's bitmap resources
// (decoded through FreeImage), and bitmaps of our own or over the caller's
// memory. A failed construction leaves an object whose GetLastStatus tells
// why; its width and height are 0 and every call on it fails.

#include "platform/gdiplus/GdiPlusImaging.h"

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) ((const WCHAR*)(uintptr_t)(WORD)(i))
#endif

namespace Gdiplus {

namespace detail {
struct PixelStore;
struct GraphicsPainter;
}

typedef BOOL (*GetThumbnailImageAbort)(void* callbackData);

class Image {
public:
    // Paths are stored (Windows-form) paths, mapped to the host's disk.
    // FileNotFound for a missing file, UnknownImageFormat for one no decoder
    // reads, OutOfMemory for a picture too large to hold.
    explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A copy with its own pixels, in the same pixel format; null on failure.
    virtual Image* Clone();
    UINT GetWidth() const;
    UINT GetHeight() const;
    // The format the picture came in (a JPEG file answers 24bppRGB, a bitmap
    // resource 32bppRGB); drawing and locking work on every one of them.
    PixelFormat GetPixelFormat() const;
    ImageType GetType() const;
    REAL GetHorizontalResolution() const { return 96; }
    REAL GetVerticalResolution() const { return 96; }

    // The picture scaled to the given size (both 0: 120 x 120), as a new
    // 32bppARGB bitmap; null for a size of which one side is 0 or on failure.
    Image* GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort callback = nullptr,
                             void* callbackData = nullptr);
    // Writes the picture with the encoder of that class id (GetImageEncoders).
    // The file is written beside its final name and moved in place once
    // complete, so a failed save leaves what was there.
    Status Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    Status RotateFlip(RotateFlipType rotateFlipType);

    // The last failure, reset to Ok by the call.
    Status GetLastStatus() const;

protected:
    Image() = default;
    Status SetStatus(Status status) const { return last_.Keep(status); }
    void Adopt(detail::PixelStore* store);

    detail::PixelStore* store_ = nullptr;
    LastStatus last_;

    friend class Graphics;
    friend class Bitmap;
    friend struct detail::GraphicsPainter;
};

class Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    // A bitmap of its own pixels, cleared to transparent black.
    // Formats: 32bppARGB, 32bppPARGB, 32bppRGB, 24bppRGB.
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // A bitmap over the caller's pixels (rows top-down, `stride` bytes apart,
    // a multiple of 4 and at least a row's bytes; a null scan0 gets pixels of
    // its own). The memory must outlive the bitmap. Formats as above.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    // A bitmap resource of the program, by number (MAKEINTRESOURCEW); the
    // instance is not looked at. Resources come as 32bppRGB.
    Bitmap(HINSTANCE instance, const WCHAR* bitmapName);
    static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE);
    static Bitmap* FromResource(HINSTANCE instance, const WCHAR* bitmapName);

    Image* Clone() override;
    // A copy of the rectangle in the given format; null when the rectangle
    // leaves the picture or the format cannot be made.
    Bitmap* Clone(const Rect& rect, PixelFormat format);
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format);

    // Locks a rectangle (null: the whole picture) in 32bppARGB, 32bppPARGB,
    // 32bppRGB or 24bppRGB. Several read locks may be held at once, from any
    // thread; a write lock is alone. While locked, the bitmap is not drawn on
    // (WrongState). Pixels are converted into a block of the lock when the
    // format differs and written back at UnlockBits when the lock writes.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData);
    Status UnlockBits(BitmapData* lockedBitmapData);

    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);

private:
    Bitmap() = default;
    friend class Image;
};

}  // namespace Gdiplus
