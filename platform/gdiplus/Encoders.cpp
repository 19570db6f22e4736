// The encoders: BMP, JPEG, GIF, TIFF and PNG, written through FreeImage.
// There is no Targa encoder, as on the program's home platform.

#include "platform/gdiplus/PixelStore.h"

#include <FreeImage.h>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <unistd.h>

namespace Gdiplus {

namespace {

// One row of the encoder table: what callers are told about the encoder, and in fif the format
// handed to FreeImage. SaveFile and DibFromStore also branch on fif for quality, alpha and
// palette.
struct EncoderEntry {
    CLSID clsid;
    GUID format;
    const WCHAR* name;
    const WCHAR* description;
    const WCHAR* extensions;
    const WCHAR* mime;
    FREE_IMAGE_FORMAT fif;
};

// The class ids are this layer's own; callers find them by MIME type.
const EncoderEntry kEncoders[] = {
    {{0x3C1A9E10, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     {0x3C1A9E20, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     L"BMP encoder", L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", FIF_BMP},
    {{0x3C1A9E11, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     {0x3C1A9E21, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     L"JPEG encoder", L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", FIF_JPEG},
    {{0x3C1A9E12, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     {0x3C1A9E22, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     L"GIF encoder", L"GIF", L"*.GIF", L"image/gif", FIF_GIF},
    {{0x3C1A9E13, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     {0x3C1A9E23, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     L"TIFF encoder", L"TIFF", L"*.TIF;*.TIFF", L"image/tiff", FIF_TIFF},
    {{0x3C1A9E14, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     {0x3C1A9E24, 0x52D4, 0x4B8F, {0x9A, 0x61, 0x2E, 0x7D, 0x40, 0xB3, 0x18, 0x01}},
     L"PNG encoder", L"PNG", L"*.PNG", L"image/png", FIF_PNG},
};
constexpr UINT kEncoderCount = UINT(sizeof kEncoders / sizeof kEncoders[0]);

// Counts the terminating zero as well: where WCHAR has 4 bytes, "GIF" takes 16.
size_t TextBytes(const WCHAR* text)
{
    return (std::wcslen(text) + 1) * sizeof(WCHAR);
}

size_t EntryTextBytes(const EncoderEntry& e)
{
    return TextBytes(e.name) + TextBytes(e.description) + TextBytes(e.extensions) + TextBytes(e.mime);
}

// Size of the block GetImageEncoders fills: all the structures first, then every text packed
// behind them. The two must change together, or the texts would run past the caller's buffer.
UINT NeededBytes()
{
    size_t bytes = kEncoderCount * sizeof(ImageCodecInfo);
    for (const auto& e : kEncoders)
        bytes += EntryTextBytes(e);
    return UINT(bytes);
}

// JPEG quality from the parameters: 0 to 100, 75 when none is given.
int JpegQuality(const EncoderParameters* params)
{
    int quality = 75;
    if (!params)
        return quality;
    // Other parameters, and quality values of another type, are passed over; with several valid
    // ones the last wins.
    for (UINT i = 0; i < params->Count; ++i) {
        const EncoderParameter& p = params->Parameter[i];
        // Limited while still unsigned, so 4000000000 becomes 100 instead of turning negative in
        // the int.
        if (p.Guid == EncoderQuality && p.Type == EncoderParameterValueTypeLong && p.NumberOfValues >= 1 && p.Value)
            quality = int(std::min<ULONG>(100, *static_cast<const ULONG*>(p.Value)));
    }
    // FreeImage reads 0 as its default quality.
    return std::max(1, quality);
}

// The picture as a FreeImage bitmap with the bits per pixel the format keeps.
FIBITMAP* DibFromStore(const detail::PixelStore& store, FREE_IMAGE_FORMAT fif)
{
    const QImage& image = store.image;
    const int width = image.width(), height = image.height();
    FIBITMAP* dib = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!dib)
        return nullptr;
    for (int y = 0; y < height; ++y)
        detail::ConvertRow(image.format(), image.constScanLine(y), QImage::Format_ARGB32,
                           FreeImage_GetScanLine(dib, height - 1 - y), width);
    // Decided by the store's declared format, not by the QImage's. JPEG has no alpha, and the GIF
    // way needs 24 bits for the quantizer.
    const bool keepAlpha = IsAlphaPixelFormat(store.format) && fif != FIF_JPEG && fif != FIF_GIF;
    if (keepAlpha) {
        FreeImage_SetTransparent(dib, TRUE);   // else the alpha channel is dropped as unused
        return dib;
    }
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(dib);
    // Each step makes a new bitmap, so the earlier one is released whether or not the step
    // succeeded. A null result reaches SaveFile, which reports OutOfMemory.
    FreeImage_Unload(dib);
    if (!rgb || fif != FIF_GIF)
        return rgb;
    FIBITMAP* indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
    FreeImage_Unload(rgb);
    return indexed;
}

// Keeps the temporary names of saves running at once in this process apart; the process id does so
// between processes.
std::atomic<unsigned> g_saveSerial{0};

}  // namespace

// First half of a two-step query: the caller allocates size bytes and passes both numbers on to
// GetImageEncoders.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = kEncoderCount;
    *size = NeededBytes();
    return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    // The count must match exactly, while a larger buffer is accepted.
    if (!encoders || numEncoders != kEncoderCount || size < NeededBytes())
        return InvalidParameter;
    // Texts begin right behind the last structure. Each takes a whole number of WCHARs, so the
    // next one stays aligned.
    auto* text = reinterpret_cast<uint8_t*>(encoders + kEncoderCount);
    auto copyText = [&](const WCHAR* from) {
        const size_t bytes = TextBytes(from);
        std::memcpy(text, from, bytes);
        // The returned pointers lead into the caller's own block, so they last as long as it does
        // and are freed with it.
        const auto* placed = reinterpret_cast<const WCHAR*>(text);
        text += bytes;
        return placed;
    };
    for (UINT i = 0; i < kEncoderCount; ++i) {
        const EncoderEntry& e = kEncoders[i];
        ImageCodecInfo& info = encoders[i];
        info = ImageCodecInfo{};
        info.Clsid = e.clsid;
        info.FormatID = e.format;
        info.CodecName = copyText(e.name);
        info.DllName = nullptr;
        info.FormatDescription = copyText(e.description);
        info.FilenameExtension = copyText(e.extensions);
        info.MimeType = copyText(e.mime);
        info.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
        info.Version = 1;
    }
    return Ok;
}

namespace detail {

// Finds the encoder by class id, builds the bitmap for its format and replaces the target only
// after a complete write.
Status SaveFile(const PixelStore& store, const std::string& hostPath, const CLSID& encoder,
                const EncoderParameters* params)
{
    const EncoderEntry* entry = nullptr;
    for (const auto& e : kEncoders)
        if (e.clsid == encoder)
            entry = &e;
    if (!entry)
        return FileNotFound;   // what the home platform answers for an encoder it has not
    SilenceFreeImage();
    FIBITMAP* dib = DibFromStore(store, entry->fif);
    if (!dib)
        return OutOfMemory;
    // Only JPEG reads the parameters; the other formats are saved with flags 0.
    const int flags = entry->fif == FIF_JPEG ? JpegQuality(params) : 0;
    // Written beside the target and moved over it once complete.
    const std::string temporary =
        hostPath + ".saving-" + std::to_string(getpid()) + "-" + std::to_string(g_saveSerial++);
    // The format comes from the table entry, so the temporary name's odd ending does not matter.
    // Lying in the target's folder, the file can be renamed over it in one step, and readers find
    // either the old picture or the new one.
    const bool written = FreeImage_Save(entry->fif, dib, temporary.c_str(), flags);
    FreeImage_Unload(dib);
    // The rename is tried only after a full write. On either failure the partial file is removed
    // and an existing target keeps its old content.
    if (!written || std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Win32Error;
    }
    return Ok;
}

}  // namespace detail

}  // namespace Gdiplus
