#pragma once
// Drawing on a bitmap's own pixels or on a window layer DC, through Qt's
// raster painter. A point goes through the world transform, then the page
// transform (unit and scale); on a DC it then lands relative to the DC's
// window and viewport origins, inside the DC's clip.
//
// Pixel rules without anti-aliasing: a filled rectangle covers the pixels
// whose centres lie inside it ((0,0,10,10) is pixels 0 to 9), a 1-pixel
// outline of (x, y, w, h) covers columns x to x + w and rows y to y + h, and
// a line includes both end pixels.

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/gdiplus/GdiPlusImageAttributes.h"
#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusText.h"
#include "platform/ui/UiTypes.h"

namespace Gdiplus {

enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum CompositingMode {
    CompositingModeSourceOver = 0,
    CompositingModeSourceCopy = 1,
};

enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

typedef BOOL (*DrawImageAbort)(void* callbackData);

namespace detail {
struct GraphicsPainter;
}

class Graphics {
public:
    // A DC of the window layer (a window's or a memory DC's picture).
    explicit Graphics(HDC hdc);
    // A bitmap's own pixels. Indexed images cannot be drawn on (InvalidParameter).
    explicit Graphics(Image* image);
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    ~Graphics() = default;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Drawing is done when each call returns.
    void Flush() {}

    Status ResetTransform();
    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    // UnitWorld is refused. Everything is 96 dpi.
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const { return pageUnit_; }
    // A scale of 0 or below is refused (InvalidParameter) and changes nothing.
    Status SetPageScale(REAL scale);
    REAL GetPageScale() const { return pageScale_; }
    REAL GetDpiX() const { return 96; }
    REAL GetDpiY() const { return 96; }

    // Single-bit hints draw text without anti-aliasing; every other hint with it.
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return textHint_; }
    // SourceCopy writes what is drawn, alpha included; SourceOver blends it.
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return compositing_; }
    // AntiAlias and HighQuality smooth the edges of shapes and lines.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return smoothing_; }
    // NearestNeighbor scales images by whole pixels; every other mode filters.
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return interpolation_; }

    // The whole surface (inside a DC's clip) set to the colour, with no transform or blending.
    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, const Point& from, const Point& to);
    Status DrawLine(const Pen* pen, const PointF& from, const PointF& to);

    // Text (length -1: up to the terminating zero). From an origin point the
    // text lies right of and below it (the format's alignments move it to the
    // left of or around the point); in a layout rectangle it is placed by the
    // format and cut to the rectangle. WrongState without a QGuiApplication.
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* format, const Brush* brush);
    // The rectangle the text would cover, in world units.
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                         RectF* boundingBox) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* format, RectF* boundingBox) const;

    // Images at their pixel size, or scaled into a rectangle.
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, const Rect& destRect);
    Status DrawImage(Image* image, const RectF& destRect);
    // The source rectangle (in srcUnit, pixels usually) scaled into the
    // destination, its colours adjusted by the attributes when given.
    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);
    Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);

    Status GetLastStatus() const;

private:
    Status SetStatus(Status status) const { return last_.Keep(status); }

    HDC hdc_ = nullptr;
    Image* image_ = nullptr;
    Status status_ = Ok;   // of the construction: a Graphics that failed to start draws nothing
    Matrix world_;
    Unit pageUnit_ = UnitDisplay;
    REAL pageScale_ = 1.0f;
    TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
    CompositingMode compositing_ = CompositingModeSourceOver;
    SmoothingMode smoothing_ = SmoothingModeDefault;
    InterpolationMode interpolation_ = InterpolationModeDefault;
    LastStatus last_;

    friend struct detail::GraphicsPainter;
};

}  // namespace Gdiplus
