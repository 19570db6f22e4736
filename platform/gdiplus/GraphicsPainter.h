#pragma once
// How a Graphics call reaches Qt: a painter on the target's picture with the
// clip, the transforms and the modes of the Graphics. Internal to the layer.

#include "platform/gdiplus/GdiPlusGraphics.h"

#include <QPainter>
#include <QTransform>
#include <functional>

namespace Gdiplus::detail {

struct PixelStore;

struct GraphicsPainter {
    // Runs fn with a painter set up for g (world and page transforms when
    // `transformed`). `source` is an image read while painting: it is held
    // against writers too. Answers fn's status, or why nothing could be painted.
    static Status Paint(const Graphics& g, bool transformed, const std::function<Status(QPainter&)>& fn,
                        Image* source = nullptr);
    // World then page: world units to the target's pixels, before the DC's origin.
    static QTransform WorldToPage(const Graphics& g);
    static Status Usable(const Graphics& g) { return g.status_; }
    static TextRenderingHint TextHint(const Graphics& g) { return g.textHint_; }
    static PixelStore* Store(Image* image) { return image ? image->store_ : nullptr; }
};

inline QColor ToQColor(ARGB argb)
{
    return QColor::fromRgba(argb);
}

}  // namespace Gdiplus::detail
