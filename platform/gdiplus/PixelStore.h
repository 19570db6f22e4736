#pragma once
// The pixels behind an Image: a QImage over memory of its own or the
// caller's, rows top-down, and the locks held on it. Internal to the layer.

#include "platform/gdiplus/GdiPlusImage.h"

#include <QImage>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Gdiplus::detail {

struct PixelLock {
    UINT_PTR id = 0;
    Rect rect;
    UINT flags = 0;
    PixelFormat format = 0;
    bool direct = false;               // Scan0 points into the picture itself
    std::vector<uint8_t> block;        // converted pixels when not direct
    uint8_t* scan0 = nullptr;
    INT stride = 0;
};

struct PixelStore {
    QImage image;
    PixelFormat format = PixelFormatUndefined;   // as the caller sees it
    std::mutex lock;
    std::vector<std::unique_ptr<PixelLock>> locks;
    UINT_PTR nextLockId = 1;

    bool Locked() const { return !locks.empty(); }
    bool WriteLocked() const;
};

// The QImage format that holds a pixel format's memory layout as it is, or
// Format_Invalid for the formats a bitmap cannot be made in.
QImage::Format ImageFormatFor(PixelFormat format);
// The QImage format pixels of a loaded picture are kept in.
QImage::Format StorageFormatFor(PixelFormat format);
// Pictures of more than 2^28 pixels are refused before anything is allocated.
bool TooLarge(int64_t width, int64_t height);

// Whether the layer has been started (a start-up token is live).
bool Started();

// The host path of a stored wide path.
std::string HostPath(const WCHAR* storedPath);

// FreeImage reports every damaged file on stderr; here a damaged file is a status.
void SilenceFreeImage();
// Decoding through FreeImage (ImageFile.cpp): a store, or null with *status set.
PixelStore* LoadFile(const WCHAR* filename, Status* status);
PixelStore* LoadMemory(const uint8_t* data, size_t size, Status* status);
// Encoding (ImageFile.cpp): the picture in the encoder's format.
Status SaveFile(const PixelStore& store, const std::string& hostPath, const CLSID& encoder,
                const EncoderParameters* params);

// A store of `format` with pixels of its own, zeroed; null for a bad size or format.
PixelStore* NewStore(INT width, INT height, PixelFormat format, Status* status);

}  // namespace Gdiplus::detail

namespace Gdiplus::detail {

// One pixel of a row in one of the four stored layouts, as 0xAARRGGBB not
// premultiplied; layouts without alpha read as opaque.
ARGB ReadPixel(QImage::Format format, const uint8_t* pixel);
void WritePixel(QImage::Format format, uint8_t* pixel, ARGB colour);
// `count` pixels from one layout to another.
void ConvertRow(QImage::Format from, const uint8_t* source, QImage::Format to, uint8_t* target, int count);
int BytesPerPixel(QImage::Format format);

// World units of a unit at 96 dpi; 0 for UnitWorld.
double PixelsPerUnit(Unit unit);

}  // namespace Gdiplus::detail
