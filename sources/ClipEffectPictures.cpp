// The wipe and mask pictures of clip effects and transitions: read with the
// image library, brought to 32 bits and scaled to the project size whatever
// size and depth the file has, then kept as grey maps.

#include "sources/ClipEffects.h"

#include "model/FileUtils.h"
#include "model/TraceLog.h"
#include "platform/dshow/HostPath.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/win32/File.h"

#include <FreeImage.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The format needs exactly one %s, for the path. Text beyond 599 characters is cut, and without a
// trace log nothing is written.
void TraceMissing(const char* format, const char* path) {
    if (!g_pTraceLog) return;
    char line[600];
    std::snprintf(line, sizeof(line), format, path);
    g_pTraceLog->AddLine(line, 1, TRACE_ERROR);
}

// The ending of the path picks the decoder, not the content of the file. Case does not matter, so
// "a.tga" gives FIF_TARGA, and an ending outside the list falls through to BMP.
FREE_IMAGE_FORMAT MaskFormat(const std::string& path) {
    std::string upper = path;
    // The cast keeps characters above 127 from reaching toupper as negative values, which is
    // undefined.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    auto ends = [&](const char* ext) {
        size_t n = std::strlen(ext);
        return upper.size() >= n && upper.compare(upper.size() - n, n, ext) == 0;
    };
    if (ends(".TGA")) return FIF_TARGA;
    if (ends(".PNG")) return FIF_PNG;
    if (ends(".PSD")) return FIF_PSD;
    if (ends(".TIF")) return FIF_TIFF;
    return FIF_BMP;
}

// The file as 32-bit pixels of W x H, bottom-up as the pictures are; null when unreadable.
FIBITMAP* LoadScaled(const char* path, FREE_IMAGE_FORMAT format, int width, int height) {
    std::string host = dshow::HostPath(WideText(path).c_str());
    FIBITMAP* image = FreeImage_Load(format, host.c_str(), 0);
    if (!image) return nullptr;
    // Conversion returns a new bitmap, so the old one is unloaded here. If it fails, image is null
    // and the tests below pass that on.
    if (FreeImage_GetBPP(image) != 32) {
        FIBITMAP* deep = FreeImage_ConvertTo32Bits(image);
        FreeImage_Unload(image);
        image = deep;
    }
    // Width and height are fitted separately, so the picture's own proportions are not kept.
    if (image && (int(FreeImage_GetWidth(image)) != width || int(FreeImage_GetHeight(image)) != height)) {
        FIBITMAP* sized = FreeImage_Rescale(image, width, height, FILTER_BILINEAR);
        FreeImage_Unload(image);
        image = sized;
    }
    // Fill reads width * 4 bytes from each of height rows, so a bitmap that does not match this
    // exactly is dropped here.
    if (image && (FreeImage_GetBPP(image) != 32 || !FreeImage_GetBits(image) ||
                  int(FreeImage_GetWidth(image)) != width || int(FreeImage_GetHeight(image)) != height)) {
        FreeImage_Unload(image);
        image = nullptr;
    }
    return image;
}

// Plane A := the grey map of the image; B (and M) zeroed.
void Fill(MediaBuffer* picture, FIBITMAP* image, int width, int height, bool matte) {
    // The old planes must be freed before this call, since the pointers are simply overwritten.
    // The new ones come from new[], to match the delete[] in FreeEffectPicture.
    size_t bytes = size_t(width) * size_t(height) * 4;
    CLightLockHolder hold(picture->lock);
    picture->format = PICFMT_RGB32;
    picture->width = width;
    picture->height = height;
    picture->stride = width * 4;
    picture->byteSize = int32_t(bytes);
    picture->data = new uint8_t[bytes];
    picture->data2 = new uint8_t[bytes]();
    picture->data3 = matte ? new uint8_t[bytes]() : nullptr;
    // Rows of the image may be padded; copy them into one tight block first.
    uint8_t* tight = picture->data2;
    for (int y = 0; y < height; ++y)
        std::memcpy(tight + size_t(y) * width * 4, FreeImage_GetScanLine(image, y), size_t(width) * 4);
    CImageConverter converter;
    converter.GetAlphaPlaneRGB32(picture->data, tight, width * height);
    // Plane B served as the tight block above and must be handed over as zeros.
    std::memset(picture->data2, 0, bytes);
}

// The new image is decoded before the old planes are freed, so a failed load leaves the picture as
// it was.
int Load(const char* path, MediaBuffer* picture, int width, int height, FREE_IMAGE_FORMAT format, bool matte) {
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        TraceMissing("Effect file not found: %s\r\n", path);
        return -1;
    }
    FIBITMAP* image = LoadScaled(path, format, width, height);
    if (!image) {
        TraceMissing("Cannot open effect file: %s\r\n", path);
        return -1;
    }
    // This takes and releases the picture's lock itself, and Fill then takes it again; in between
    // the picture is empty.
    FreeEffectPicture(picture);
    Fill(picture, image, width, height, matte);
    FreeImage_Unload(image);
    return 0;
}

} // namespace

// The name comes without folder or ending: "x" becomes WpData\x.bmp below the effects folder. No
// third plane is allocated.
int LoadWipePicture(const char* name, MediaBuffer* picture, int width, int height) {
    if (!name || !picture) return -1;
    if (width < 1 || height < 1) return -2;
    char folder[MAX_PATH] = {};
    GetEffectsFolder(folder);
    std::string path = std::string(folder) + "\\WpData\\" + name + ".bmp";
    return Load(path.c_str(), picture, width, height, FIF_BMP, false);
}

int LoadMaskPicture(const char* path, MediaBuffer* picture, int width, int height) {
    if (!path || !picture) return -1;
    if (width < 1 || height < 1) return -2;
    return Load(path, picture, width, height, MaskFormat(path), true);
}

// Safe to repeat is not assumed of the planes' contents, only of the pointers: they are nulled, so
// a second call deletes nothing.
void FreeEffectPicture(MediaBuffer* picture) {
    if (!picture) return;
    CLightLockHolder hold(picture->lock);
    delete[] picture->data;
    delete[] picture->data2;
    delete[] picture->data3;
    picture->data = picture->data2 = picture->data3 = nullptr;
    picture->width = picture->height = picture->stride = picture->byteSize = 0;
}
