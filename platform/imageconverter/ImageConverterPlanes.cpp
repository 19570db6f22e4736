// Decoded pictures converted once, straight from the decoder's planes to the
// 32-bit picture at the size they are shown.
#include <algorithm>
#include <cstdlib>

#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PixelLayout.h"
#include "platform/imageconverter/PlanarPicture.h"
#include "platform/imageconverter/ScalerCache.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Bytes of one pixel in a plane: the widest step of the components it holds.
int PlaneStep(const AVPixFmtDescriptor* desc, int plane) {
    int step = 0;
    for (int c = 0; c < desc->nb_components; ++c)
        if (desc->comp[c].plane == plane) step = std::max(step, desc->comp[c].step);
    return step;
}

}  // namespace

long CImageConverter::Img_ConvertPlanes(const PlanarPicture* src, void* dst, const tagPicProps* dstProps,
                                        const RECT* dstRect) {
    if (!src || !dst || !dstProps || src->width <= 0 || src->height <= 0) return -1;
    const AVPixelFormat format = static_cast<AVPixelFormat>(src->pixelFormat);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    PixelLayout ld = PixelLayout::For(dstProps->format);
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) || !ld.Known() ||
        !ld.Is32Bit())
        return -1;
    const int dw = dstProps->width, dh = std::abs(dstProps->height);
    if (dw <= 0 || dh <= 0) return -1;
    PicRect dr = PicRect::Clip(dstRect, dw, dh);
    // The shown part, rounded inward to the chroma grid.
    const int ax = 1 << desc->log2_chroma_w, ay = 1 << desc->log2_chroma_h;
    PicRect sr;
    if (src->right > src->left && src->bottom > src->top) {
        sr.left = std::max(src->left, 0);
        sr.top = std::max(src->top, 0);
        sr.right = std::min(src->right, src->width);
        sr.bottom = std::min(src->bottom, src->height);
    } else {
        sr.right = src->width;
        sr.bottom = src->height;
    }
    sr.left = (sr.left + ax - 1) / ax * ax;
    sr.top = (sr.top + ay - 1) / ay * ay;
    if (sr.right != src->width) sr.right = sr.right / ax * ax;
    if (sr.bottom != src->height) sr.bottom = sr.bottom / ay * ay;
    if (dr.Empty() || sr.Empty()) return -1;

    const int rows = sr.Height();
    const bool flip = !ld.TopDown(dstProps->height);
    PlaneSet in;
    for (int i = 0; i < 4 && src->data[i]; ++i) {
        const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int x = chroma ? sr.left >> desc->log2_chroma_w : sr.left;
        const int y = chroma ? sr.top >> desc->log2_chroma_h : sr.top;
        const int planeRows = chroma ? -((-rows) >> desc->log2_chroma_h) : rows;
        uint8_t* first = src->data[i] + ptrdiff_t(y) * src->linesize[i] + ptrdiff_t(x) * PlaneStep(desc, i);
        // A bottom-up target gets the source's rows from the last one up.
        in.data[i] = flip ? first + ptrdiff_t(planeRows - 1) * src->linesize[i] : first;
        in.linesize[i] = flip ? -src->linesize[i] : src->linesize[i];
    }
    PlaneSet out = ld.Planes(dst, *dstProps, dr.left, dr.top, dr.Height(), 0, 1, false);
    ScalerCache& cache = m_scalers[0];
    // Enlarging, the scaler's fast filter costs half and looks the same; shrinking it would alias, and
    // at the same size the exact filter gives the decoder's own conversion.
    const bool enlarging =
        dr.Width() >= sr.Width() && dr.Height() >= rows && (dr.Width() > sr.Width() || dr.Height() > rows);
    const int flags = enlarging ? SWS_FAST_BILINEAR : SWS_BILINEAR;
    SwsContext* context = cache.Get(sr.Width(), rows, format, dr.Width(), dr.Height(), ld.WriteFormat(), flags);
    return cache.Scale(context, format, sr.Width(), in, rows, out, dr.Height(), size_t(dr.Width()) * 4) ? 0 : -1;
}
