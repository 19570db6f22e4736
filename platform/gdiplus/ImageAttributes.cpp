/*
 * Keeps one set of colour adjustments per adjust type and applies the set meant for bitmaps to
 * ARGB pixels in place. The setters check the type, and their values where they take one, before
 * touching an entry, so a refused call changes no adjustment and goes through last_.Keep. When
 * pixels are adjusted, one entry is picked for the whole run; its matrix works first and its
 * output channel is then taken from the matrix's result.
 */
#include "platform/gdiplus/GdiPlusImageAttributes.h"

#include <algorithm>

namespace Gdiplus {

Status ImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode, ColorAdjustType type)
{
    if (!colorMatrix || !ValidType(type) || mode < ColorMatrixFlagsDefault || mode > ColorMatrixFlagsAltGray)
        return last_.Keep(InvalidParameter);
    Adjustment& a = adjust_[type];
    a.hasMatrix = true;
    a.matrix = *colorMatrix;
    a.matrixFlags = mode;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type)
{
    if (!ValidType(type))
        return last_.Keep(InvalidParameter);
    adjust_[type].hasMatrix = false;
    return Ok;
}

Status ImageAttributes::SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type)
{
    if (!ValidType(type) || channelFlags < ColorChannelFlagsC || channelFlags >= ColorChannelFlagsLast)
        return last_.Keep(InvalidParameter);
    adjust_[type].hasChannel = true;
    adjust_[type].channel = channelFlags;
    return Ok;
}

Status ImageAttributes::ClearOutputChannel(ColorAdjustType type)
{
    if (!ValidType(type))
        return last_.Keep(InvalidParameter);
    adjust_[type].hasChannel = false;
    return Ok;
}

Status ImageAttributes::Reset(ColorAdjustType type)
{
    if (!ValidType(type))
        return last_.Keep(InvalidParameter);
    adjust_[type] = Adjustment{};
    return Ok;
}

// The choice is all or nothing: once the bitmap entry's Any() holds, no part of the default entry
// is used, not even for what the bitmap entry leaves unset.
const ImageAttributes::Adjustment& ImageAttributes::ForBitmaps() const
{
    return adjust_[ColorAdjustTypeBitmap].Any() ? adjust_[ColorAdjustTypeBitmap] : adjust_[ColorAdjustTypeDefault];
}

bool ImageAttributes::AdjustsBitmaps() const
{
    return ForBitmaps().Any();
}

void ImageAttributes::AdjustBitmapPixels(ARGB* pixels, size_t count) const
{
    const Adjustment& a = ForBitmaps();
    if (!a.Any())
        return;
    auto toByte = [](float v) { return ARGB(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < count; ++i) {
        const ARGB p = pixels[i];
        float c[4] = {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f, float(p & 0xFF) / 255.0f,
                      float(p >> 24) / 255.0f};
        // Exact float comparison works here because equal bytes give equal quotients. It is
        // decided on the source colour, before the matrix changes c.
        const bool grey = c[0] == c[1] && c[1] == c[2];
        if (a.hasMatrix && !(grey && a.matrixFlags == ColorMatrixFlagsSkipGrays)) {
            float out[4];
            for (int col = 0; col < 4; ++col) {
                // Row 4 holds the offsets, added unscaled: an identity matrix with m[4][0] = 0.2
                // turns red 0 into 51. Column 4 is not read.
                float v = a.matrix.m[4][col];
                for (int row = 0; row < 4; ++row)
                    v += c[row] * a.matrix.m[row][col];
                out[col] = std::clamp(v, 0.0f, 1.0f);
            }
            std::copy(out, out + 4, c);
        }
        if (a.hasChannel) {
            const float k = 1.0f - std::max({c[0], c[1], c[2]});
            float ink = k;
            // Black would divide zero by zero, so it gets no coloured ink. Pure red has k = 0,
            // which gives cyan ink 0 (written as white) and magenta ink 1 (written as black). The
            // channel value doubles as the index of the complementary colour in c.
            if (a.channel != ColorChannelFlagsK)
                ink = k >= 1.0f ? 0.0f : (1.0f - c[a.channel] - k) / (1.0f - k);
            c[0] = c[1] = c[2] = 1.0f - ink;
        }
        pixels[i] = (toByte(c[3]) << 24) | (toByte(c[0]) << 16) | (toByte(c[1]) << 8) | toByte(c[2]);
    }
}

}  // namespace Gdiplus
