/*
 * Defines the small value types the rest of the layer passes around, and the one error-keeping
 * helper its objects share. Failures travel two ways: a method returns a Status, and LastStatus
 * holds the latest failure until somebody reads it. Pixel formats are packed integers, so their
 * size and nature are read by shifting and masking instead of from a table. Rectangles store an
 * origin and a size and derive their far edges, while colours are one 32-bit value with alpha in
 * the top byte.
 */
#pragma once
// Status codes, geometry, colours, pixel formats, units and the start-up calls
// of the picture layer. Numbers follow the ones the program was written
// against (a pixel format read back from an image is compared with them).

#include "platform/win32/Types.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// The last failure of an object: kept until read, then Ok again.
class LastStatus {
public:
    // Returns its argument, so a method can record and return in one statement. Ok is passed
    // through without being stored, so a later success does not hide an earlier failure: after
    // Keep(WrongState) and Keep(Ok), Take still answers WrongState. A second failure replaces the
    // first.
    Status Keep(Status status) const
    {
        if (status != Ok)
            value_ = status;
        return status;
    }
    // Reading clears the value, so of two calls in a row the second answers Ok; a caller that
    // needs the status twice must save it.
    Status Take() const
    {
        const Status s = value_;
        value_ = Ok;
        return s;
    }

private:
    // Mutable because const methods, getters among them, must be able to record a failure and
    // clear it on reading.
    mutable Status value_ = Ok;
};

// ---- start-up ----
// Start-up hands out a token per call; the layer works while any token is
// live. Objects made while no token is live report GdiplusNotInitialized.
// Shutting down a token twice, or one never handed out, does nothing.
typedef void (*DebugEventProc)(INT level, CHAR* message);
struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
    GdiplusStartupInput() = default;
    // GdiplusVersion is not a parameter here and keeps its member default of 1.
    GdiplusStartupInput(DebugEventProc callback, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : DebugEventCallback(callback), SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
};
typedef Status (*NotificationHookProc)(ULONG_PTR* token);
typedef void (*NotificationUnhookProc)(ULONG_PTR token);
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;      // never needed: there is no background thread
    NotificationUnhookProc NotificationUnhook = nullptr;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// ---- pixel formats: index | bits << 8 | flags ----
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatGDI = 0x00020000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormatExtended = 0x00100000;
constexpr PixelFormat PixelFormatCanonical = 0x00200000;
constexpr PixelFormat PixelFormatUndefined = 0;
constexpr PixelFormat PixelFormatDontCare = 0;
constexpr PixelFormat PixelFormat1bppIndexed = 1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat4bppIndexed = 2 | (4 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat8bppIndexed = 3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat16bppGrayScale = 4 | (16 << 8) | PixelFormatExtended;
constexpr PixelFormat PixelFormat16bppRGB555 = 5 | (16 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat16bppRGB565 = 6 | (16 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat16bppARGB1555 = 7 | (16 << 8) | PixelFormatAlpha | PixelFormatGDI;
constexpr PixelFormat PixelFormat24bppRGB = 8 | (24 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat32bppRGB = 9 | (32 << 8) | PixelFormatGDI;
// The parts occupy separate bits: index 10 is 0xA, 32 << 8 is 0x2000, and the alpha, GDI and
// canonical flags add 0x260000, giving 0x26200A.
constexpr PixelFormat PixelFormat32bppARGB = 10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical;
// Premultiplied formats carry the plain alpha flag as well, so IsAlphaPixelFormat is true for
// them; testing PixelFormatPAlpha tells the two kinds apart.
constexpr PixelFormat PixelFormat32bppPARGB = 11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI;
constexpr PixelFormat PixelFormat48bppRGB = 12 | (48 << 8) | PixelFormatExtended;
constexpr PixelFormat PixelFormat64bppARGB = 13 | (64 << 8) | PixelFormatAlpha | PixelFormatCanonical | PixelFormatExtended;
constexpr PixelFormat PixelFormat64bppPARGB = 14 | (64 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatExtended;
// Stops the build if a change to the flags or the packing shifts these two values, which other
// code may compare as plain numbers.
static_assert(PixelFormat32bppRGB == 0x22009);
static_assert(PixelFormat32bppARGB == 0x26200A);

// Bits per pixel, not bytes. The mask drops the flags, which start at bit 16: 0x26200A >> 8 is
// 0x2620, and its low byte 0x20 is 32. PixelFormatUndefined gives 0.
inline UINT GetPixelFormatSize(PixelFormat format) { return (UINT(format) >> 8) & 0xff; }
inline BOOL IsIndexedPixelFormat(PixelFormat format) { return (format & PixelFormatIndexed) != 0; }
inline BOOL IsAlphaPixelFormat(PixelFormat format) { return (format & PixelFormatAlpha) != 0; }

// ---- units ----
enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

// ---- geometry ----
struct Point {
    INT X = 0, Y = 0;
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
    REAL X = 0, Y = 0;
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct Size {
    INT Width = 0, Height = 0;
    Size() = default;
    Size(INT width, INT height) : Width(width), Height(height) {}
};
struct SizeF {
    REAL Width = 0, Height = 0;
    SizeF() = default;
    SizeF(REAL width, REAL height) : Width(width), Height(height) {}
};
struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    // The right edge is one past the last column: X = 2 with Width = 3 gives 5, while the
    // rectangle covers columns 2 to 4. GetBottom works the same way for rows.
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
    // A negative width or height counts as empty too; nothing here swaps the edges to make it
    // positive.
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};

// ---- colours: 0xAARRGGBB ----
class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
    // Not explicit, so a raw 0xAARRGGBB number or a constant such as Color::Red can be passed
    // where a Color is expected. The number's alpha is taken as it stands, so 0x00FF0000 is fully
    // transparent, not solid red.
    Color(ARGB argb) : argb_(argb) {}

    // The cast to BYTE keeps the low eight bits, so the getters need no mask: for 0xFF008000, GetG
    // shifts to 0x00FF0080 and keeps 0x80.
    BYTE GetA() const { return BYTE(argb_ >> 24); }
    BYTE GetR() const { return BYTE(argb_ >> 16); }
    BYTE GetG() const { return BYTE(argb_ >> 8); }
    BYTE GetB() const { return BYTE(argb_); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return argb_; }
    void SetValue(ARGB argb) { argb_ = argb; }
    // A COLORREF has red in its lowest byte, the reverse of ARGB, and no alpha, so the channels
    // are swapped round and the colour made opaque: 0x000000FF becomes 0xFFFF0000.
    void SetFromCOLORREF(COLORREF rgb) { argb_ = MakeARGB(255, BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16)); }
    // Alpha is dropped, so going to COLORREF and back turns a translucent colour opaque.
    COLORREF ToCOLORREF() const { return COLORREF(GetR()) | (COLORREF(GetG()) << 8) | (COLORREF(GetB()) << 16); }

    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // Each byte is widened to unsigned 32 bits before shifting; a plain BYTE would become a
        // signed int, and 255 << 24 does not fit in one.
        return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
    }

    // The fixed underlying type makes these constants the same width as ARGB, so values with the
    // top bit set stay unsigned.
    enum : ARGB {
        Black = 0xFF000000,
        White = 0xFFFFFFFF,
        Red = 0xFFFF0000,
        Green = 0xFF008000,
        Lime = 0xFF00FF00,
        Blue = 0xFF0000FF,
        Yellow = 0xFFFFFF00,
        Gray = 0xFF808080,
        // Alpha is 0 but the colour channels are white, so ToCOLORREF on it gives white.
        Transparent = 0x00FFFFFF,
    };

private:
    // A default Color is opaque black, not transparent.
    ARGB argb_ = 0xFF000000;
};

}  // namespace Gdiplus
