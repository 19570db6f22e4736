#pragma once
// Colour adjustments applied while an image is drawn: a colour matrix, then
// an output channel (the picture turned into CMYK, one channel shown as grey:
// no ink is white, full ink black). Settings are kept per category; a
// category with settings of its own ignores the default ones.

#include "platform/gdiplus/GdiPlusImaging.h"

#include <cstddef>

namespace Gdiplus {

class ImageAttributes {
public:
    ImageAttributes() = default;
    ImageAttributes* Clone() const { return new ImageAttributes(*this); }

    Status SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearOutputChannel(ColorAdjustType type = ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
    Status GetLastStatus() const { return last_.Take(); }

    // Whether drawing a bitmap changes its colours at all.
    bool AdjustsBitmaps() const;
    // The bitmap adjustment on `count` pixels 0xAARRGGBB (not premultiplied), in place.
    void AdjustBitmapPixels(ARGB* pixels, size_t count) const;

private:
    struct Adjustment {
        bool hasMatrix = false;
        ColorMatrix matrix{};
        ColorMatrixFlags matrixFlags = ColorMatrixFlagsDefault;
        bool hasChannel = false;
        ColorChannelFlags channel = ColorChannelFlagsK;
        bool Any() const { return hasMatrix || hasChannel; }
    };
    bool ValidType(ColorAdjustType type) const { return type >= ColorAdjustTypeDefault && type < ColorAdjustTypeCount; }
    const Adjustment& ForBitmaps() const;

    Adjustment adjust_[ColorAdjustTypeCount];
    LastStatus last_;
};

}  // namespace Gdiplus
