/*
 * Loads the whole picture just to measure it, then frees it; the outputs are written only on
 * success.
 */
#include "sources/StillImageInfo.h"

#include <FreeImage.h>

bool ReadStillImageInfo(const char* path, int* width, int* height, int* bitsPerPixel) {
    // The file's content decides the format first; the name's extension is asked only when the
    // content is not recognised.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path, 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path);
    if (fif == FIF_UNKNOWN) return false;
    FIBITMAP* image = FreeImage_Load(fif, path, 0);
    if (!image) return false;
    *width = int(FreeImage_GetWidth(image));
    *height = int(FreeImage_GetHeight(image));
    unsigned bpp = FreeImage_GetBPP(image);
    bool named = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 || bpp == 48 || bpp == 64;
    *bitsPerPixel = named ? int(bpp) : 0;
    FreeImage_Unload(image);
    return true;
}
