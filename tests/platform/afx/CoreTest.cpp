/*
 * Exercises the runtime classes, assertion macros, rectangles and containers that Afx.h supplies.
 * Two small classes are registered through macros at namespace scope, and the first test then
 * reaches them by name. The tests share no variables, but within one test each edit starts from
 * the contents the previous step left, so the order of the lines matters.
 */
#include "platform/afx/Afx.h"

#include <gtest/gtest.h>

namespace {

// Declared DYNAMIC only: it can be found by name and used in kind checks, but CreateObject returns
// null for it, unlike the DYNCREATE class below.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 3;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(RuntimeClass, CreationByNameAndKinds) {
    CObject* made = CRuntimeClass::CreateObject("CCircle");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CCircle");
    CCircle* circle = DYNAMIC_DOWNCAST(CCircle, made);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 3);
    delete made;

    EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr) << "not DYNCREATE";
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), RUNTIME_CLASS(CShape));
    CShape shape;
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, &shape), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_nObjectSize, (int)sizeof(CCircle));
}

TEST(Assert, FalseAssertReportsAndGoesOn) {
    int after = 0;
    // Execution has to come back from this false condition; otherwise the VERIFY below would not
    // run.
    ASSERT(1 == 2);
    VERIFY(++after == 1);
    EXPECT_EQ(after, 1) << "VERIFY evaluates its expression";
}

TEST(CRect, NormaliseIntersectUnion) {
    // Left 10 exceeds right 0 and top 20 exceeds bottom 5, so the rectangle counts as empty until
    // NormalizeRect swaps both pairs. The centre's y is then (5 + 20) / 2 = 12.5, cut to 12.
    CRect r(10, 20, 0, 5);
    EXPECT_TRUE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 5, 10, 20));
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 15);
    EXPECT_EQ(r.CenterPoint(), CPoint(5, 12));

    struct Case { CRect a, b, overlap; BOOL overlaps; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE},   // touching edges do not overlap
        {{0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}, TRUE},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, FALSE},
    };
    for (const Case& c : cases) {
        // Starts from a value no case expects, so the cases without overlap also prove that
        // IntersectRect writes zeros.
        CRect got(1, 1, 1, 1);
        EXPECT_EQ(got.IntersectRect(&c.a, &c.b), c.overlaps);
        EXPECT_EQ(got, c.overlap);
    }
    CRect both;
    both.UnionRect(CRect(0, 0, 5, 5), CRect(10, 10, 20, 30));
    EXPECT_EQ(both, CRect(0, 0, 20, 30));
    both.UnionRect(CRect(0, 0, 0, 0), CRect(3, 3, 4, 4));
    EXPECT_EQ(both, CRect(3, 3, 4, 4)) << "empty rectangles are left out";

    CRect box(0, 0, 10, 10);
    EXPECT_TRUE(box.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(box.PtInRect(CPoint(10, 5))) << "right edge excluded";
    box.InflateRect(2, 3);
    EXPECT_EQ(box, CRect(-2, -3, 12, 13));
    box.DeflateRect(2, 3);
    box.OffsetRect(5, -5);
    EXPECT_EQ(box, CRect(5, -5, 15, 5));
    EXPECT_EQ(CPoint(7, 9) - CPoint(2, 4), CSize(5, 5));
}

TEST(CArray, GrowInsertRemove) {
    CArray<int, int> a;
    // Growing to index 3 fills the gap with zeros: 0, 0, 0, 7.
    a.SetAtGrow(3, 7);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], 0);
    // Two copies of 5 go in at index 1, giving 0, 5, 5, 0, 0, 7.
    a.InsertAt(1, 5, 2);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[1], 5);
    EXPECT_EQ(a[2], 5);
    // The count is cut to the two elements left from index 4, and an index past the end removes
    // nothing.
    a.RemoveAt(4, 100);
    EXPECT_EQ(a.GetSize(), 4);
    a.RemoveAt(10);
    EXPECT_EQ(a.GetSize(), 4);
    a.InsertAt(0, a[3]);   // an element of the array itself
    EXPECT_EQ(a[0], 0);
    CArray<int, int> b;
    b.Add(1);
    b.Append(b);
    EXPECT_EQ(b.GetSize(), 2);
    CStringArray names;
    names.Add("one");
    names.Add(CString("two"));
    EXPECT_STREQ(names[1], "two");
}

TEST(CList, PositionsWalkAndRemove) {
    CList<int, int> list;
    // The position stays usable while nodes are added at either end, so 25 lands right after 2.
    POSITION two = list.AddTail(2);
    list.AddTail(3);
    list.AddHead(1);
    list.InsertAfter(two, 25);
    std::vector<int> seen;
    for (POSITION p = list.GetHeadPosition(); p;) seen.push_back(list.GetNext(p));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 25, 3}));
    list.RemoveAt(list.Find(25));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(99), nullptr);
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), 3);
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 3);
    EXPECT_EQ(list.GetHead(), 2);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    CPtrList pointers;
    int x = 0;
    pointers.AddTail(&x);
    EXPECT_EQ(pointers.GetHead(), &x);
}

}  // namespace
