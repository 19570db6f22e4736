#include "sources/PlaceholderPicture.h"

#include "monitor/ThumbnailServer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/imageconverter/ImageConverter.h"

bool DrawPlaceholderPicture(CImageConverter* converter, int index, uint8_t* target, int width, int height) {
    if (!g_pThumbnailServer || !converter || !target || width <= 0 || height <= 0) return false;
    // The service keeps the picture; readers only lock its bits for reading.
    auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(g_pThumbnailServer->GetThumbnailPlaceholder(index));
    if (!bitmap) return false;
    int w = int(bitmap->GetWidth()), h = int(bitmap->GetHeight());
    if (w <= 0 || h <= 0) return false;
    Gdiplus::Rect whole(0, 0, w, h);
    Gdiplus::BitmapData bits{};
    // Any stored format is read as ARGB: the picture layer converts.
    if (bitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &bits) != Gdiplus::Ok)
        return false;
    // The locked rows run top-down, the playback pictures bottom-up.
    tagPicProps source{PICFMT_ARGB32, w, -h, bits.Stride / 4};
    tagPicProps output{PICFMT_ARGB32, width, height, 0};
    RECT from{0, 0, w, h}, to{0, 0, width, height};
    long result = converter->Img_Resize(bits.Scan0, target, &source, &output, &from, &to, RESIZE_AREA, nullptr, 0);
    bitmap->UnlockBits(&bits);
    return result == 0;
}
