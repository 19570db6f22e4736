// Decoding and encoding of image files through FreeImage.

#include "platform/gdiplus/PixelStore.h"

#include <FreeImage.h>
#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace Gdiplus::detail {

namespace {

void Quiet(FREE_IMAGE_FORMAT, const char*) {}

// Describes the picture as it was decoded, so it has to see the bitmap before To32Bits. The answer
// is what callers are told; the pixels themselves are kept in 32 bits.
PixelFormat ReportedFormat(FIBITMAP* dib, FREE_IMAGE_FORMAT fif)
{
    switch (FreeImage_GetImageType(dib)) {
    case FIT_BITMAP:
        switch (FreeImage_GetBPP(dib)) {
        case 1: return PixelFormat1bppIndexed;
        case 4: return PixelFormat4bppIndexed;
        case 8: return PixelFormat8bppIndexed;
        case 16: return FreeImage_GetGreenMask(dib) == FI16_565_GREEN_MASK ? PixelFormat16bppRGB565 : PixelFormat16bppRGB555;
        case 24: return PixelFormat24bppRGB;
        case 32: return fif == FIF_BMP ? PixelFormat32bppRGB : PixelFormat32bppARGB;
        default: return PixelFormat32bppARGB;
        }
    case FIT_UINT16: return PixelFormat16bppGrayScale;
    case FIT_RGB16: return PixelFormat48bppRGB;
    case FIT_RGBA16: return PixelFormat64bppARGB;
    default: return PixelFormat32bppARGB;
    }
}

// Returns a new bitmap or null and leaves the one passed in to the caller. Intermediate bitmaps
// are released here whether or not the last conversion succeeds.
FIBITMAP* To32Bits(FIBITMAP* dib)
{
    switch (FreeImage_GetImageType(dib)) {
    case FIT_BITMAP:
    case FIT_RGB16:
    case FIT_RGBA16:
        return FreeImage_ConvertTo32Bits(dib);
    case FIT_RGBF:
    case FIT_RGBAF: {
        // Floating-point pixels may go far beyond the displayable range, so they are tone mapped
        // into it before the 32-bit conversion.
        FIBITMAP* mapped = FreeImage_ToneMapping(dib, FITMO_DRAGO03);
        if (!mapped)
            return nullptr;
        FIBITMAP* out = FreeImage_ConvertTo32Bits(mapped);
        FreeImage_Unload(mapped);
        return out;
    }
    default: {
        // TRUE stretches the values present in the picture linearly over 0 to 255 instead of
        // rounding and clamping them.
        FIBITMAP* standard = FreeImage_ConvertToStandardType(dib, TRUE);
        if (!standard)
            return nullptr;
        FIBITMAP* out = FreeImage_ConvertTo32Bits(standard);
        FreeImage_Unload(standard);
        return out;
    }
    }
}

// The decoded picture as a store, rows turned top-down; takes the dib.
PixelStore* StoreFromDib(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, Status* status)
{
    const PixelFormat reported = ReportedFormat(dib, fif);
    // Palettes may hold transparent entries; a 32-bit BMP's fourth byte is not alpha.
    const bool alpha = IsAlphaPixelFormat(reported) || (IsIndexedPixelFormat(reported) && FreeImage_IsTransparent(dib));
    FIBITMAP* bits = To32Bits(dib);
    // Released before the null check, so each way out of this function has disposed of the dib.
    // The format and the transparency had to be read from it earlier.
    FreeImage_Unload(dib);
    if (!bits) {
        *status = GenericError;
        return nullptr;
    }
    const int width = int(FreeImage_GetWidth(bits)), height = int(FreeImage_GetHeight(bits));
    // For a positive size a null QImage means its memory could not be had, which is why the two
    // failures below get different statuses.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (width <= 0 || height <= 0 || image.isNull()) {
        FreeImage_Unload(bits);
        *status = width <= 0 || height <= 0 ? GenericError : OutOfMemory;
        return nullptr;
    }
    // FreeImage keeps rows bottom-up, each pixel B, G, R, A in memory.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // With three rows, y = 0 takes FreeImage's row 2. Only width * 4 bytes are copied, so the
        // strides of the two images need not agree.
        std::memcpy(row, FreeImage_GetScanLine(bits, height - 1 - y), size_t(width) * 4);
        // Format_RGB32 expects 0xFF in the top byte, while the decoded fourth byte may hold
        // anything.
        if (!alpha)
            for (int x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
    }
    FreeImage_Unload(bits);
    // The caller owns the store. Its format may differ from the image's layout: an 8-bit indexed
    // picture still reports 8 bits over 32-bit pixels.
    auto* store = new PixelStore;
    store->image = std::move(image);
    store->format = reported;
    *status = Ok;
    return store;
}

// The size from the header alone where the decoder can, so a picture that
// claims to be enormous is refused before its pixels are allocated.
template <typename LoadFn>
bool SizeAcceptable(FREE_IMAGE_FORMAT fif, LoadFn load)
{
    if (!FreeImage_FIFSupportsNoPixels(fif))
        return true;
    // The loader is passed in so that files and memory blocks share this check; it is called with
    // the header-only flag here and with 0 for the real decode.
    FIBITMAP* header = load(FIF_LOAD_NOPIXELS);
    if (!header)
        return true;   // the full load tells what is wrong
    const bool ok = !TooLarge(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
    FreeImage_Unload(header);
    return ok;
}

}  // namespace

void SilenceFreeImage()
{
    // A static's initialiser runs exactly once even when several threads load their first picture
    // together, so the handler is installed a single time.
    static const bool once = [] {
        FreeImage_SetOutputMessage(Quiet);
        return true;
    }();
    (void)once;
}

PixelStore* LoadFile(const WCHAR* filename, Status* status)
{
    SilenceFreeImage();
    const std::string path = HostPath(filename);
    struct stat st;
    // Directories and devices are turned away here as well as missing files, all with the same
    // status.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *status = FileNotFound;
        return nullptr;
    }
    // The type comes from the file's content, so a PNG named .jpg still loads as a PNG.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    // Older Targa files carry no signature: only their name tells what they are.
    if (fif == FIF_UNKNOWN && FreeImage_GetFIFFromFilename(path.c_str()) == FIF_TARGA)
        fif = FIF_TARGA;
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        *status = UnknownImageFormat;
        return nullptr;
    }
    auto load = [&](int flags) { return FreeImage_Load(fif, path.c_str(), flags); };
    if (!SizeAcceptable(fif, load)) {
        *status = OutOfMemory;
        return nullptr;
    }
    FIBITMAP* dib = load(0);
    if (!dib) {
        *status = GenericError;
        return nullptr;
    }
    return StoreFromDib(dib, fif, status);
}

PixelStore* LoadMemory(const uint8_t* data, size_t size, Status* status)
{
    SilenceFreeImage();
    // FreeImage takes the length as a 32-bit DWORD; a larger size would be cut by the cast below,
    // 0x100000001 bytes becoming 1.
    if (!data || size == 0 || size > 0xFFFFFFFFu) {
        *status = InvalidParameter;
        return nullptr;
    }
    // FreeImage only reads the block.
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
    if (!memory) {
        *status = OutOfMemory;
        return nullptr;
    }
    PixelStore* store = nullptr;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(memory, 0);
    // The type test and the header pass may move the stream's position, so each load rewinds
    // first. Without that the full decode could start in the middle of the picture.
    auto load = [&](int flags) {
        FreeImage_SeekMemory(memory, 0, SEEK_SET);
        return FreeImage_LoadFromMemory(fif, memory, flags);
    };
    // The order matters: the later steps need a known, readable fif. Each branch sets the status,
    // and StoreFromDib does so for the branch that decodes.
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        *status = UnknownImageFormat;
    else if (!SizeAcceptable(fif, load))
        *status = OutOfMemory;
    else if (FIBITMAP* dib = load(0))
        store = StoreFromDib(dib, fif, status);
    else
        *status = GenericError;
    // All outcomes of the chain above meet here, so the stream is closed once. The store has
    // pixels of its own by now and no longer needs the caller's block.
    FreeImage_CloseMemory(memory);
    return store;
}

}  // namespace Gdiplus::detail
