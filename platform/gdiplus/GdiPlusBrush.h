/*
 * Carries the colour, and for pens the width, that drawing code reads through PaintColor,
 * PaintColorValue and GetWidth; nothing is painted here. A brush or pen holds its own Color by
 * value, so changing one never alters another. Getters handed a null pointer record
 * InvalidParameter in a LastStatus, which GetLastStatus reports once and clears.
 */
#pragma once
// Brushes and pens. Only solid colours are drawn here.

#include "platform/gdiplus/GdiPlusTypes.h"

namespace Gdiplus {

enum BrushType {
    BrushTypeSolidColor = 0,
};

class Brush {
public:
    virtual ~Brush() = default;
    // The copy comes from new and belongs to the caller; the virtual destructor lets it be deleted
    // through a Brush pointer.
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return BrushTypeSolidColor; }
    Status GetLastStatus() const { return last_.Take(); }
    // The colour the brush paints with.
    ARGB PaintColor() const { return color_.GetValue(); }

protected:
    explicit Brush(const Color& color) : color_(color) {}
    Color color_;
    LastStatus last_;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(color) {}
    Brush* Clone() const override { return new SolidBrush(color_); }
    Status GetColor(Color* color) const
    {
        if (!color)
            return last_.Keep(InvalidParameter);
        *color = color_;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        color_ = color;
        return Ok;
    }
};

// Widths are in world units; anything thinner than a pixel draws one pixel wide.
class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : color_(color), width_(width) {}
    // The brush's colour is read once and the pointer is not kept, so the brush may be changed or
    // deleted afterwards. A null brush gives a usable black pen whose first GetLastStatus answers
    // InvalidParameter.
    explicit Pen(const Brush* brush, REAL width = 1.0f)
        : color_(brush ? brush->PaintColor() : Color::Black), width_(width)
    {
        last_.Keep(brush ? Ok : InvalidParameter);
    }
    // Built from colour and width alone, so a failure still waiting in this pen is not passed on.
    Pen* Clone() const { return new Pen(color_, width_); }
    Status SetColor(const Color& color)
    {
        color_ = color;
        return Ok;
    }
    Status GetColor(Color* color) const
    {
        if (!color)
            return last_.Keep(InvalidParameter);
        *color = color_;
        return Ok;
    }
    Status SetWidth(REAL width)
    {
        width_ = width;
        return Ok;
    }
    REAL GetWidth() const { return width_; }
    ARGB PaintColorValue() const { return color_.GetValue(); }
    Status GetLastStatus() const { return last_.Take(); }

private:
    Color color_;
    REAL width_ = 1.0f;
    LastStatus last_;
};

}  // namespace Gdiplus
