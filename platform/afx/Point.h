/*
 * Gives the plain point and size records constructors, comparison and arithmetic. The operand
 * types choose the result: a point moved by a size is a point, while one point minus another is a
 * size. Sums and differences are plain int arithmetic with no range check.
 */
#pragma once
// CPoint and CSize on the plain POINT and SIZE records.

#include "platform/win32/Types.h"

// Declared early because CPoint subtraction returns a CSize; its body has to wait until CSize is
// complete, at the end of the header.
class CSize;

// Adds no data to POINT, which lets CRect hand out its corners as CPoint references. From a packed
// message value of 0xFFFF0005, x is 5 and y is -1, because each half keeps its sign.
class CPoint : public POINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int px, int py) { x = px; y = py; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    // The width becomes x and the height y; CSize has the reverse conversion.
    CPoint(SIZE s) { x = s.cx; y = s.cy; }
    // The signed 16-bit halves of a message's point.
    explicit CPoint(LPARAM packed) { x = (SHORT)LOWORD(packed); y = (SHORT)HIWORD(packed); }

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void SetPoint(int px, int py) { x = px; y = py; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(POINT p) { x += p.x; y += p.y; return *this; }
    CPoint& operator-=(POINT p) { x -= p.x; y -= p.y; return *this; }
    CPoint& operator+=(SIZE s) { x += s.cx; y += s.cy; return *this; }
    CPoint& operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    // The difference of two points is a size, as in the library.
    inline CSize operator-(POINT p) const;
};

// Negative extents are kept as they are, since a difference of points can go either way.
class CSize : public SIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int w, int h) { cx = w; cy = h; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    CSize(POINT p) { cx = p.x; cy = p.y; }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s) { cx += s.cx; cy += s.cy; return *this; }
    CSize& operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; return *this; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void SetSize(int w, int h) { cx = w; cy = h; }
};

// For example, (10, 20) minus (4, 25) is a size of 6 by -5.
inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
