#pragma once
// Affine matrices with row vectors: a point (x, y) becomes
// (x m11 + y m21 + dx, x m12 + y m22 + dy). Prepending an operation makes it
// act on points before what the matrix already does; appending, after.

#include "platform/gdiplus/GdiPlusTypes.h"

namespace Gdiplus {

enum MatrixOrder {
    MatrixOrderPrepend = 0,
    MatrixOrderAppend = 1,
};

class Matrix {
public:
    Matrix() = default;
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) { SetElements(m11, m12, m21, m22, dx, dy); }

    Matrix* Clone() const { return new Matrix(*this); }
    Status Reset();
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    // m11, m12, m21, m22, dx, dy.
    Status GetElements(REAL* elements) const;
    REAL OffsetX() const { return REAL(m_[4]); }
    REAL OffsetY() const { return REAL(m_[5]); }

    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    // Degrees, clockwise on a picture whose rows run down.
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
    // InvalidParameter for a matrix that flattens the plane.
    Status Invert();
    Status TransformPoints(PointF* points, INT count = 1) const;
    BOOL IsIdentity() const;
    BOOL IsInvertible() const;
    Status GetLastStatus() const { return Ok; }

    // The six elements in double precision, for the drawing code.
    const double* Elements() const { return m_; }

private:
    void Combine(const double* op, MatrixOrder order);
    double m_[6] = {1, 0, 0, 1, 0, 0};
};

}  // namespace Gdiplus
