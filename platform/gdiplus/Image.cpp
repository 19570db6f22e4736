/*
 * Creates, copies, scales, saves and turns pictures. An Image owns one PixelStore, which holds the
 * pixels, their format, a mutex and the list of pixel locks, and an Image without one answers with
 * an error or an empty value. Work on the pixels takes the mutex first and then looks at the pixel
 * locks: reading is refused under a write lock, changing under any lock. Clones and thumbnails are
 * new Bitmaps with stores of their own, which the caller must delete.
 */
#include "platform/gdiplus/PixelStore.h"

#include <QTransform>

namespace Gdiplus {

namespace detail {

namespace {
// A picture this large (1 GiB at 32 bits) is refused before anything is allocated.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
}  // namespace

// The parameters are 64-bit so that the product of two 32-bit sizes cannot overflow. 16384 by
// 16384 is exactly the limit and passes; one more row is refused.
bool TooLarge(int64_t width, int64_t height)
{
    return width * height > kMaxPixels;
}

// Does not take the mutex itself, so call it with the store's lock held; otherwise the list could
// change during the loop.
bool PixelStore::WriteLocked() const
{
    for (const auto& l : locks)
        if (l->flags & ImageLockModeWrite)
            return true;
    return false;
}

// Returns a store the caller owns, or null with the reason in *status, which must not be null.
PixelStore* NewStore(INT width, INT height, PixelFormat format, Status* status)
{
    if (!Started()) {
        *status = GdiplusNotInitialized;
        return nullptr;
    }
    const QImage::Format qformat = ImageFormatFor(format);
    // Signs are checked before the area, because two negative sizes would multiply to a positive
    // one.
    if (width <= 0 || height <= 0 || qformat == QImage::Format_Invalid) {
        *status = InvalidParameter;
        return nullptr;
    }
    if (TooLarge(width, height)) {
        *status = OutOfMemory;
        return nullptr;
    }
    QImage image(width, height, qformat);
    if (image.isNull()) {
        *status = OutOfMemory;
        return nullptr;
    }
    // A new QImage holds undefined pixels. RGB32 expects its unused top byte to be 0xFF, so it
    // starts as opaque black; other formats start as all zeros.
    image.fill(qformat == QImage::Format_RGB32 ? 0xFF000000u : 0u);
    auto* store = new PixelStore;
    store->image = std::move(image);
    store->format = format;
    *status = Ok;
    return store;
}

}  // namespace detail

using detail::PixelStore;

Image::Image(const WCHAR* filename, BOOL)
{
    Status status = Ok;
    if (!detail::Started())
        status = GdiplusNotInitialized;
    else if (!filename)
        status = InvalidParameter;
    else
        store_ = detail::LoadFile(filename, &status);
    SetStatus(status);
}

// Gives back an object even when loading fails, so the caller has to check its status, and has to
// delete it either way.
Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return new Image(filename, useEmbeddedColorManagement);
}

Image::~Image()
{
    delete store_;
}

// Takes ownership and frees the old store. Passing the store already held would leave store_
// pointing at freed memory.
void Image::Adopt(PixelStore* store)
{
    delete store_;
    store_ = store;
}

Status Image::GetLastStatus() const
{
    return last_.Take();
}

UINT Image::GetWidth() const
{
    if (!store_) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return UINT(store_->image.width());
}

UINT Image::GetHeight() const
{
    if (!store_) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return UINT(store_->image.height());
}

PixelFormat Image::GetPixelFormat() const
{
    if (!store_) {
        SetStatus(InvalidParameter);
        return PixelFormatUndefined;
    }
    return store_->format;
}

ImageType Image::GetType() const
{
    return store_ ? ImageTypeBitmap : ImageTypeUnknown;
}

Image* Image::Clone()
{
    if (!store_) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(store_->lock);
    if (store_->WriteLocked()) {
        SetStatus(WrongState);
        return nullptr;
    }
    auto* copy = new PixelStore;
    // copy() duplicates the pixels at once, so the clone shares no memory with this picture. The
    // pixel locks are not carried over.
    copy->image = store_->image.copy();
    copy->format = store_->format;
    if (copy->image.isNull()) {
        delete copy;
        SetStatus(OutOfMemory);
        return nullptr;
    }
    auto* image = new Bitmap();
    image->Adopt(copy);
    return image;
}

Image* Image::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort, void*)
{
    if (!store_) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    // Two zeros ask for the default of 120 by 120; a single zero is an error. The aspect ratio is
    // not kept.
    if (thumbWidth == 0 && thumbHeight == 0)
        thumbWidth = thumbHeight = 120;
    if (thumbWidth == 0 || thumbHeight == 0 || thumbWidth > 65535 || thumbHeight > 65535 ||
        detail::TooLarge(thumbWidth, thumbHeight)) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    QImage scaled;
    {
        // The inner scope frees the mutex as soon as the scaled copy exists; the rest works on
        // that copy alone.
        std::lock_guard<std::mutex> guard(store_->lock);
        if (store_->WriteLocked()) {
            SetStatus(WrongState);
            return nullptr;
        }
        scaled = store_->image.convertToFormat(QImage::Format_ARGB32)
                     .scaled(int(thumbWidth), int(thumbHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (scaled.isNull()) {
        SetStatus(OutOfMemory);
        return nullptr;
    }
    auto* store = new PixelStore;
    // Smooth scaling can return premultiplied pixels, so they are converted back to match the
    // format recorded below.
    store->image = scaled.convertToFormat(QImage::Format_ARGB32);
    store->format = PixelFormat32bppARGB;
    auto* thumb = new Bitmap();
    thumb->Adopt(store);
    return thumb;
}

Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams)
{
    if (!store_ || !filename || !clsidEncoder)
        return SetStatus(InvalidParameter);
    const std::string host = detail::HostPath(filename);
    if (host.empty())
        return SetStatus(InvalidParameter);
    // Held until the file is written, so no other thread can draw into the picture halfway through
    // a save.
    std::lock_guard<std::mutex> guard(store_->lock);
    if (store_->WriteLocked())
        return SetStatus(WrongState);
    return SetStatus(detail::SaveFile(*store_, host, *clsidEncoder, encoderParams));
}

Status Image::RotateFlip(RotateFlipType type)
{
    if (!store_ || type < RotateNoneFlipNone || type > Rotate270FlipX)
        return SetStatus(InvalidParameter);
    std::lock_guard<std::mutex> guard(store_->lock);
    // A read lock is enough to refuse, because the pixels are about to change. This comes before
    // the no-op test, so a locked image answers WrongState even when no turn is asked for.
    if (store_->Locked())
        return SetStatus(WrongState);
    if (type == RotateNoneFlipNone)
        return Ok;
    // Never a second reference to the picture itself: writing to it would
    // then copy it away from the caller's memory.
    QImage& image = store_->image;
    QImage turned;
    // The low two bits count quarter turns and bit 4 adds a horizontal flip after turning. Type 5
    // is therefore one quarter turn, then a flip.
    const int quarter = type & 3;
    if (quarter)
        turned = image.transformed(QTransform().rotate(90.0 * quarter));
    if (type & 4)
        turned = (quarter ? turned : image).mirrored(true, false);
    if (turned.isNull())
        return SetStatus(OutOfMemory);
    // Turning may yield another pixel format; the row copy below needs both pictures to have the
    // same bytes per pixel.
    turned.convertTo(image.format());
    if (turned.size() == image.size()) {
        // In place, so a bitmap over the caller's memory keeps pointing at it.
        const size_t rowBytes = size_t(image.width()) * detail::BytesPerPixel(image.format());
        // Copies row by row, pixels only, since the two pictures may pad their rows differently.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), turned.constScanLine(y), rowBytes);
    } else {
        // Reached when a quarter turn changes the shape, as 30 by 20 becomes 20 by 30; the picture
        // then moves to memory of its own.
        image = turned.copy();
    }
    return Ok;
}

}  // namespace Gdiplus
