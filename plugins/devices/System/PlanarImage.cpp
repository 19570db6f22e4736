#include "plugins/devices/System/PlanarImage.h"

#include <algorithm>

#include "platform/imageconverter/PlanarPicture.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

PlanarImage::~PlanarImage()
{
    sws_freeContext(context_);
}

QImage PlanarImage::Convert(const PlanarPicture& picture, QSize size)
{
    const auto format = static_cast<AVPixelFormat>(picture.pixelFormat);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || !picture.data[0] || picture.width <= 0 || picture.height <= 0 || size.isEmpty()) return QImage();
    // The shown part, on the chroma grid.
    const int ax = 1 << desc->log2_chroma_w, ay = 1 << desc->log2_chroma_h;
    int left = std::clamp(picture.left, 0, picture.width), top = std::clamp(picture.top, 0, picture.height);
    int right = picture.right > left ? std::min(picture.right, picture.width) : picture.width;
    int bottom = picture.bottom > top ? std::min(picture.bottom, picture.height) : picture.height;
    left = (left + ax - 1) / ax * ax;
    top = (top + ay - 1) / ay * ay;
    if (right <= left || bottom <= top) return QImage();
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int i = 0; i < 4 && picture.data[i]; ++i) {
        const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        int step = 0;
        for (int c = 0; c < desc->nb_components; ++c)
            if (desc->comp[c].plane == i) step = std::max(step, desc->comp[c].step);
        const int x = chroma ? left >> desc->log2_chroma_w : left, y = chroma ? top >> desc->log2_chroma_h : top;
        planes[i] = picture.data[i] + ptrdiff_t(y) * picture.linesize[i] + ptrdiff_t(x) * step;
        strides[i] = picture.linesize[i];
    }
    // A cell is a small preview: the scaler's fast filter, a quarter of the cost of its exact one.
    context_ = sws_getCachedContext(context_, right - left, bottom - top, format, size.width(), size.height(),
                                    AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!context_) return QImage();
    // The scaler writes whole 64-byte blocks of a row: the rows are padded to them.
    const int padded = (size.width() + 15) / 16 * 16;
    if (image_.width() != padded || image_.height() < size.height())
        image_ = QImage(padded, size.height(), QImage::Format_RGB32);
    if (image_.isNull()) return QImage();
    uint8_t* out[4] = {image_.bits(), nullptr, nullptr, nullptr};
    int outStrides[4] = {int(image_.bytesPerLine()), 0, 0, 0};
    sws_scale(context_, planes, strides, 0, bottom - top, out, outStrides);
    // The converted rows as they are, without the padding.
    return QImage(image_.constBits(), size.width(), size.height(), image_.bytesPerLine(), QImage::Format_RGB32);
}
