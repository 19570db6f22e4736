/*
 * Creates bitmaps over QImage and gives access to their pixels, by area through LockBits and
 * UnlockBits or singly through GetPixel and SetPixel. Image, declared format and open locks live
 * in a PixelStore. Its mutex covers each call but not the time between a lock and its unlock;
 * there the lock list decides: readers may overlap, while a writer shuts out other locks, pixel
 * access and area copies. A lock in the image's own format points into the image, any other works
 * on a separate buffer that UnlockBits converts back after writing.
 */
#include "platform/gdiplus/PixelStore.h"

#include "platform/ui/ResourceData.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <cstring>

namespace Gdiplus {

using detail::PixelLock;
using detail::PixelStore;

Bitmap::Bitmap(const WCHAR* filename, BOOL useIcm) : Image(filename, useIcm) {}

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    Status status = Ok;
    store_ = detail::NewStore(width, height, format, &status);
    SetStatus(status);
}

// With scan0 given, the bitmap works directly on the caller's memory: nothing is copied or freed,
// so the buffer must outlive the bitmap. With null the store is allocated instead and stride is
// ignored.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0)
{
    Status status = Ok;
    if (!scan0) {
        store_ = detail::NewStore(width, height, format, &status);
        SetStatus(status);
        return;
    }
    // The checks below come before the QImage is made over foreign memory. Ten pixels of 3 bytes
    // need 30 bytes a row, so the smallest stride accepted is 32; negative strides are refused.
    const QImage::Format qformat = detail::ImageFormatFor(format);
    if (!detail::Started())
        status = GdiplusNotInitialized;
    else if (width <= 0 || height <= 0 || qformat == QImage::Format_Invalid || stride <= 0 || stride % 4 != 0 ||
             int64_t(stride) < int64_t(width) * detail::BytesPerPixel(qformat) || detail::TooLarge(width, height))
        status = InvalidParameter;
    if (status != Ok) {
        SetStatus(status);
        return;
    }
    auto* store = new PixelStore;
    store->image = QImage(scan0, width, height, stride, qformat);
    store->format = format;
    store_ = store;
}

// Takes numeric resource ids only: the id travels in the pointer's value, and a real string name
// is refused. The instance handle plays no part.
Bitmap::Bitmap(HINSTANCE, const WCHAR* bitmapName)
{
    Status status = Ok;
    const UiImageRes* res = nullptr;
    if (!detail::Started())
        status = GdiplusNotInitialized;
    else if (!bitmapName || !IS_INTRESOURCE(bitmapName))
        status = InvalidParameter;
    else if (!(res = UiFindImageResource(int(uintptr_t(bitmapName)), UiImage_Bitmap)) || !res->data)
        status = InvalidParameter;
    else
        store_ = detail::LoadMemory(res->data, res->size, &status);
    if (store_) {
        // Resources come through the window layer's bitmaps: opaque 32-bit RGB.
        QImage& image = store_->image;
        image.convertTo(QImage::Format_RGB32);
        // An image already in RGB32 passes the conversion unchanged, whatever its top bytes hold,
        // so they are set here: 0x00102030 becomes 0xFF102030.
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] |= 0xFF000000u;
        }
        store_->format = PixelFormat32bppRGB;
    }
    SetStatus(status);
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useIcm)
{
    return new Bitmap(filename, useIcm);
}

Bitmap* Bitmap::FromResource(HINSTANCE instance, const WCHAR* bitmapName)
{
    return new Bitmap(instance, bitmapName);
}

// Declared again because the area overloads below would otherwise hide Image's version from
// callers of Bitmap.
Image* Bitmap::Clone()
{
    return Image::Clone();
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format)
{
    return Clone(Rect(x, y, width, height), format);
}

// Makes a deep copy with its own store and no locks, independent of this bitmap from then on.
// Failure returns null and leaves the reason in this bitmap's status.
Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format)
{
    if (!store_) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(store_->lock);
    const QImage& source = store_->image;
    // The sums are 64-bit because X and Width come from the caller: 2147483647 + 1 would overflow
    // an int and could pass the test.
    if (rect.X < 0 || rect.Y < 0 || rect.Width <= 0 || rect.Height <= 0 ||
        int64_t(rect.X) + rect.Width > source.width() || int64_t(rect.Y) + rect.Height > source.height()) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    // Open read locks do no harm here, but a writer may be halfway through changing the pixels.
    if (store_->WriteLocked()) {
        SetStatus(WrongState);
        return nullptr;
    }
    // PixelFormatDontCare keeps both the declared format and the QImage layout; otherwise both
    // follow from the argument.
    const PixelFormat target = format == PixelFormatDontCare ? store_->format : format;
    const QImage::Format qformat =
        format == PixelFormatDontCare ? source.format() : detail::ImageFormatFor(format);
    if (qformat == QImage::Format_Invalid) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    QImage copy(rect.Width, rect.Height, qformat);
    if (copy.isNull()) {
        SetStatus(OutOfMemory);
        return nullptr;
    }
    // Source rows are addressed in the source's pixel size: X = 5 at 4 bytes starts 20 bytes into
    // the row.
    const int inStep = detail::BytesPerPixel(source.format());
    for (int row = 0; row < rect.Height; ++row)
        detail::ConvertRow(source.format(), source.constScanLine(rect.Y + row) + size_t(rect.X) * inStep, qformat,
                           copy.scanLine(row), rect.Width);
    auto* store = new PixelStore;
    store->image = std::move(copy);
    store->format = target;
    auto* bitmap = new Bitmap();
    bitmap->Adopt(store);
    return bitmap;
}

// Fills data with a pointer to the area's first pixel and registers a lock that UnlockBits must
// end. Nothing is registered when a check fails.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!store_ || !data)
        return SetStatus(InvalidParameter);
    const QImage::Format lockFormat = detail::ImageFormatFor(format);
    const bool read = flags & ImageLockModeRead, write = flags & ImageLockModeWrite;
    const bool userBuffer = flags & ImageLockModeUserInputBuf;
    if (lockFormat == QImage::Format_Invalid || (!read && !write))
        return SetStatus(InvalidParameter);

    std::lock_guard<std::mutex> guard(store_->lock);
    QImage& image = store_->image;
    const Rect r = rect ? *rect : Rect(0, 0, image.width(), image.height());
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || int64_t(r.X) + r.Width > image.width() ||
        int64_t(r.Y) + r.Height > image.height())
        return SetStatus(InvalidParameter);
    const int outStep = detail::BytesPerPixel(lockFormat);
    const size_t rowBytes = size_t(r.Width) * outStep;
    // The caller's buffer must exist and hold a full row of the lock's format, not of the image's.
    if (userBuffer && (!data->Scan0 || data->Stride <= 0 || size_t(data->Stride) < rowBytes))
        return SetStatus(InvalidParameter);
    // Many readers or one writer: a read lock fails only against a writer, a write lock against
    // any open lock.
    if (store_->WriteLocked() || (write && store_->Locked()))
        return SetStatus(WrongState);

    auto lock = std::make_unique<PixelLock>();
    // Handed out in data->Reserved, by which UnlockBits finds the lock again, so the caller must
    // leave that field alone.
    lock->id = store_->nextLockId++;
    lock->rect = r;
    lock->flags = flags;
    lock->format = format;
    const int inStep = detail::BytesPerPixel(image.format());
    // Direct access: the stride is the whole image's, and writes show in the image at once. A
    // caller's buffer is never direct, as the pixels have to end up there.
    if (lockFormat == image.format() && !userBuffer) {
        lock->direct = true;
        lock->stride = INT(image.bytesPerLine());
        lock->scan0 = image.scanLine(r.Y) + size_t(r.X) * inStep;
    } else {
        if (userBuffer) {
            lock->scan0 = static_cast<uint8_t*>(data->Scan0);
            lock->stride = data->Stride;
        } else {
            // Rows are rounded up to 4 bytes: 30 become 32.
            lock->stride = INT((rowBytes + 3) & ~size_t(3));
            // Starts zeroed, and a write-only lock is not filled from the image. Since UnlockBits
            // writes the whole area back, pixels the caller leaves unset end up as converted
            // zeros.
            lock->block.assign(size_t(lock->stride) * r.Height, 0);
            lock->scan0 = lock->block.data();
        }
        if (read)
            for (int row = 0; row < r.Height; ++row)
                detail::ConvertRow(image.format(), image.constScanLine(r.Y + row) + size_t(r.X) * inStep, lockFormat,
                                   lock->scan0 + size_t(row) * lock->stride, r.Width);
    }
    data->Width = UINT(r.Width);
    data->Height = UINT(r.Height);
    data->Stride = lock->stride;
    data->PixelFormat = format;
    data->Scan0 = lock->scan0;
    data->Reserved = lock->id;
    // Comes last because the move empties lock. Scan0 stays valid, as only the owning pointer
    // moves, not the block.
    store_->locks.push_back(std::move(lock));
    return Ok;
}

// Works from the registered lock, not from data's size, stride or pointer, so only Reserved
// matters. A second unlock finds no such id and returns WrongState.
Status Bitmap::UnlockBits(BitmapData* data)
{
    if (!store_ || !data)
        return SetStatus(InvalidParameter);
    std::lock_guard<std::mutex> guard(store_->lock);
    auto& locks = store_->locks;
    auto it = std::find_if(locks.begin(), locks.end(), [&](const auto& l) { return l->id == data->Reserved; });
    if (it == locks.end())
        return SetStatus(WrongState);
    const PixelLock& lock = **it;
    // Direct locks have changed the image already and read locks have nothing to return; the
    // remaining ones are converted back row by row.
    if ((lock.flags & ImageLockModeWrite) && !lock.direct) {
        QImage& image = store_->image;
        const QImage::Format lockFormat = detail::ImageFormatFor(lock.format);
        const int step = detail::BytesPerPixel(image.format());
        for (int row = 0; row < lock.rect.Height; ++row)
            detail::ConvertRow(lockFormat, lock.scan0 + size_t(row) * lock.stride, image.format(),
                               image.scanLine(lock.rect.Y + row) + size_t(lock.rect.X) * step, lock.rect.Width);
    }
    // Frees the lock's own block, so it must follow the copying; the lock reference is dead
    // afterwards.
    locks.erase(it);
    data->Scan0 = nullptr;
    return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color)
{
    if (!store_ || !color)
        return SetStatus(InvalidParameter);
    std::lock_guard<std::mutex> guard(store_->lock);
    const QImage& image = store_->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return SetStatus(InvalidParameter);
    // Reading is allowed beside read locks, but not while a writer may be changing the pixels.
    if (store_->WriteLocked())
        return SetStatus(WrongState);
    color->SetValue(detail::ReadPixel(image.format(),
                                      image.constScanLine(y) + size_t(x) * detail::BytesPerPixel(image.format())));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!store_)
        return SetStatus(InvalidParameter);
    std::lock_guard<std::mutex> guard(store_->lock);
    QImage& image = store_->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return SetStatus(InvalidParameter);
    // Stricter than GetPixel: any lock refuses the write, since a direct reader would see the
    // pixel change under it.
    if (store_->Locked())
        return SetStatus(WrongState);
    detail::WritePixel(image.format(), image.scanLine(y) + size_t(x) * detail::BytesPerPixel(image.format()),
                       color.GetValue());
    return Ok;
}

}  // namespace Gdiplus
