/*
 * Implements affine transforms held as six doubles and applied to row vectors, so x becomes x *
 * m11 + y * m21 + dx. Translate, Scale, Rotate and Multiply supply an operation and leave the
 * product to Combine, which places it before or after what the matrix already does. Values enter
 * and leave as REAL, while the doubles in between keep rounding small over long chains. A refused
 * call leaves the matrix as it was.
 */
#include "platform/gdiplus/GdiPlusMatrix.h"

#include <cmath>
#include <numbers>

namespace Gdiplus {

namespace {

// a then b, both as row-vector matrices.
void Product(const double* a, const double* b, double* out)
{
    // Combine passes m_ both as an operand and as the output, and Multiply may be given the matrix
    // itself, so the result is finished in r before anything is overwritten.
    double r[6];
    r[0] = a[0] * b[0] + a[1] * b[2];
    r[1] = a[0] * b[1] + a[1] * b[3];
    r[2] = a[2] * b[0] + a[3] * b[2];
    r[3] = a[2] * b[1] + a[3] * b[3];
    r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
    for (int i = 0; i < 6; ++i)
        out[i] = r[i];
}

}  // namespace

// Append applies op after the existing transform, any other order before it. On a matrix that
// scales by 2, translating by 10 sends x = 1 to 12 when appended and to 22 when prepended.
void Matrix::Combine(const double* op, MatrixOrder order)
{
    if (order == MatrixOrderAppend)
        Product(m_, op, m_);
    else
        Product(op, m_, m_);
}

Status Matrix::Reset()
{
    return SetElements(1, 0, 0, 1, 0, 0);
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    const double e[6] = {m11, m12, m21, m22, dx, dy};
    for (int i = 0; i < 6; ++i)
        m_[i] = e[i];
    return Ok;
}

Status Matrix::GetElements(REAL* elements) const
{
    if (!elements)
        return InvalidParameter;
    for (int i = 0; i < 6; ++i)
        elements[i] = REAL(m_[i]);
    return Ok;
}

Status Matrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order)
{
    const double op[6] = {1, 0, 0, 1, offsetX, offsetY};
    Combine(op, order);
    return Ok;
}

Status Matrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order)
{
    const double op[6] = {scaleX, 0, 0, scaleY, 0, 0};
    Combine(op, order);
    return Ok;
}

Status Matrix::Rotate(REAL angle, MatrixOrder order)
{
    const double r = double(angle) * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    // Quarter turns land exactly, so a picture turned by 90 or 180 degrees keeps whole pixels.
    if (std::fabs(c) < 1e-12)
        c = 0;
    if (std::fabs(s) < 1e-12)
        s = 0;
    // A quarter turn gives {0, 1, -1, 0, 0, 0}, sending (1, 0) to (0, 1): clockwise where y points
    // down.
    const double op[6] = {c, s, -s, c, 0, 0};
    Combine(op, order);
    return Ok;
}

Status Matrix::Multiply(const Matrix* other, MatrixOrder order)
{
    if (!other)
        return InvalidParameter;
    Combine(other->m_, order);
    return Ok;
}

Status Matrix::Invert()
{
    // The same limit as in IsInvertible; keep the two equal, or that answer no longer predicts
    // this one. Scaling both axes by 1e-7 gives 1e-14 and is refused.
    const double det = m_[0] * m_[3] - m_[1] * m_[2];
    if (std::fabs(det) < 1e-12)
        return InvalidParameter;
    const double a = m_[3] / det, b = -m_[1] / det, c = -m_[2] / det, d = m_[0] / det;
    // The offset is undone through the inverted linear part. For scale 2 and dx 10, a is 0.5 and
    // the new dx is -5, so 12 goes back to 1.
    const double dx = -(m_[4] * a + m_[5] * c), dy = -(m_[4] * b + m_[5] * d);
    const double r[6] = {a, b, c, d, dx, dy};
    for (int i = 0; i < 6; ++i)
        m_[i] = r[i];
    return Ok;
}

Status Matrix::TransformPoints(PointF* points, INT count) const
{
    if (!points || count < 0)
        return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        // Both coordinates are read first, since the new Y still needs the old X.
        const double x = points[i].X, y = points[i].Y;
        points[i].X = REAL(x * m_[0] + y * m_[2] + m_[4]);
        points[i].Y = REAL(x * m_[1] + y * m_[3] + m_[5]);
    }
    return Ok;
}

BOOL Matrix::IsIdentity() const
{
    // The comparison is exact, so a matrix brought back to identity by computation may miss it by
    // a rounding error.
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

BOOL Matrix::IsInvertible() const
{
    return std::fabs(m_[0] * m_[3] - m_[1] * m_[2]) >= 1e-12;
}

}  // namespace Gdiplus
