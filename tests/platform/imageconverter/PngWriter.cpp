/*
 * Wraps packed 32-bit rows in a FreeImage bitmap, first row at the bottom, and saves it as PNG;
 * false means that either step failed.
 */
#include <FreeImage.h>

#include <cstdint>

bool WritePngFile(const uint32_t* pixels, int width, int height, const char* path) {
    FIBITMAP* bmp = FreeImage_ConvertFromRawBits(reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)), width, height,
                                                 width * 4, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                 FI_RGBA_BLUE_MASK, FALSE);
    if (!bmp) return false;
    bool ok = FreeImage_Save(FIF_PNG, bmp, path, 0) != 0;
    FreeImage_Unload(bmp);
    return ok;
}
