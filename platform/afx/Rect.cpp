/*
 * Combines rectangles for the operators and callers of CRect. Each operation works on local copies
 * and stores its result last, so an input may be the destination itself. Empty results are stored
 * as all zeros and reported as FALSE.
 */
#include "platform/afx/Rect.h"

#include <algorithm>

// Inverted edges make a rectangle count as empty, so one dragged out from right to left needs this
// first: (10, 5, 2, 20) becomes (2, 5, 10, 20).
void CRect::NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) {
    if (!a || !b) { SetRectEmpty(); return FALSE; }
    // The inner edges win: (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10). Rectangles that
    // merely touch give zero width and so no overlap.
    CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (r.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    *this = r;
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) {
    // A null input turns into an empty rectangle here and is then left out like any other.
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty()) { *this = rb; }
    else if (rb.IsRectEmpty()) { *this = ra; }
    else {
        SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                std::max(ra.bottom, rb.bottom));
    }
    if (IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    return TRUE;
}

BOOL CRect::SubtractRect(LPCRECT a, LPCRECT b) {
    CRect src(a), cut(b);
    if (src.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    CRect overlap;
    // Only a cut that spans the whole of one side shrinks the result, as GDI does.
    if (!overlap.IntersectRect(&src, &cut)) { *this = src; return TRUE; }
    CRect r = src;
    // With a source of (0, 0, 10, 10), a cut of (-1, 0, 4, 10) moves left to 4. A cut of (3, 0, 6,
    // 10) would leave two pieces, so the source stays whole. A cut covering everything moves left
    // to 10, which the empty test below catches.
    if (cut.top <= src.top && cut.bottom >= src.bottom) {
        if (cut.left <= src.left) r.left = std::min(cut.right, src.right);
        else if (cut.right >= src.right) r.right = std::max(cut.left, src.left);
    } else if (cut.left <= src.left && cut.right >= src.right) {
        if (cut.top <= src.top) r.top = std::min(cut.bottom, src.bottom);
        else if (cut.bottom >= src.bottom) r.bottom = std::max(cut.top, src.top);
    }
    if (r.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    *this = r;
    return TRUE;
}
