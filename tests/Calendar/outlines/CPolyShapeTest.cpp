// The user polygon: path order with straight and curved stretches, closing, handles, drags and refits.

#include "Calendar/outlines/CPolyShape.h"
#include "platform/graphics/Matrix.h"

#include "OutlineTestSupport.h"

using namespace OutlineTest;

namespace
{

// Builds polygons from short point lists, runs one operation on them and compares the resulting
// points with values worked by hand. Drawn supplies the actual path and Curve the expected cubic,
// so path cases can be written in corners. The drag, refit and normalize tests set DesignRect to a
// 100 by 100 square before scaling, because their results depend on the ratio between it and the
// target.
class CPolyShapeTest : public OutlineFixture
{
};

const PointF A(0, 0), B(100, 0), C(100, 100), D(0, 100);

std::vector<PointF> Drawn(CPolyShape& shape)
{
    Gdiplus::GraphicsPath path;
    shape.AddToPath(&path, 0, 0, 100, 100);
    return Points(path);
}

// The cubic points of the quadratic piece through (p, q, r), q half-way.
std::vector<PointF> Curve(PointF p, PointF q, PointF r)
{
    // At its middle a quadratic is p/4 + control/2 + r/4, which solved for q gives this control.
    // For A, C, B it is (150, 200), and the inner cubic points become (100, 133.33) and (133.33,
    // 133.33).
    const PointF control(2 * q.X - 0.5f * p.X - 0.5f * r.X, 2 * q.Y - 0.5f * p.Y - 0.5f * r.Y);
    return {p,
            {p.X + 2.0f / 3 * (control.X - p.X), p.Y + 2.0f / 3 * (control.Y - p.Y)},
            {control.X + (r.X - control.X) / 3, control.Y + (r.Y - control.Y) / 3},
            r};
}

TEST_F(CPolyShapeTest, PathIsBuiltFromTheLastPointBack)
{
    struct Case
    {
        const char* Name;
        std::vector<PointF> Points;
        // A point's kind shapes the stretch leaving it towards lower indexes: 1 is a line to the
        // previous point, 4 a curve through the previous point to the one before. In the second
        // case C has kind 4, so D-C is a line and C-B-A one curve.
        std::vector<UINT> Kinds;
        // Closed is 1 for open and 2 for closed. Mode 4 makes the added closing stretch a curve
        // from the first point through the last to the one before it.
        int Closed, Mode;
        std::vector<PointF> Expected;
    };
    const std::vector<PointF> closedAfterCurve = []
    {
        std::vector<PointF> v = {A};
        for (const PointF& p : Curve(D, C, B))
            v.push_back(p);
        v.push_back(A);
        return v;
    }();
    const std::vector<PointF> lineThenCurve = []
    {
        std::vector<PointF> v = {D};
        for (const PointF& p : Curve(C, B, A))
            v.push_back(p);
        return v;
    }();
    const std::vector<PointF> closedCurve = []
    {
        std::vector<PointF> v = Curve(A, C, B);
        v.push_back(A);
        return v;
    }();
    const Case cases[] = {
        {"straight, open", {A, B, C}, {1, 1, 1}, 1, 1, {C, B, A}},
        {"curve after a line, open", {A, B, C, D}, {1, 1, 4, 1}, 1, 1, lineThenCurve},
        {"closed with a curved closing stretch", {A, B, C}, {1, 1, 1}, 2, 4, closedCurve},
        {"closed straight", {A, B, C}, {1, 1, 1}, 2, 1, {A, C, B, A}},
        // The closing stretch is curved only when the last point's own stretch is straight.
        {"closed after a curve", {A, B, C, D}, {1, 1, 1, 4}, 2, 4, closedAfterCurve},
        {"closed with two points is open", {A, B}, {1, 1}, 2, 4, {B, A}},
        {"one point", {A}, {1}, 1, 1, {}},
        {"unknown kind adds nothing", {A, B, C}, {1, 7, 1}, 1, 1, {C, B}},
    };
    for (const Case& c : cases)
    {
        CPolyShape shape(c.Points.data(), c.Kinds.data(), static_cast<int>(c.Points.size()), c.Closed,
                         c.Mode);
        std::vector<PointF> drawn = Drawn(shape);
        // Stops on a length mismatch, because the loop indexes Expected by the drawn count.
        ASSERT_EQ(drawn.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_TRUE(Near(drawn[i], c.Expected[i])) << c.Name << " " << i;
    }
}

TEST_F(CPolyShapeTest, StartsAFigureOnlyForTextPathsAndNeverClosesIt)
{
    const PointF points[] = {A, B, C};
    const UINT kinds[] = {1, 4, 4};
    CPolyShape shape(points, kinds, 3, CPolyShape::CLOSED, 4);
    for (int figureMode : {10, 11, 15})
    {
        shape.FigureMode = figureMode;
        Gdiplus::GraphicsPath path;
        // A figure must already be there: on an empty path, joining and starting would both count
        // one.
        path.AddLine(-5, -5, -1, -1);
        shape.AddToPath(&path, 0, 0, 100, 100);
        EXPECT_EQ(FigureCount(path), figureMode == 10 ? 2 : 1) << figureMode;
        // A closed shape returns to its first point with an ordinary segment, so the flag stays
        // clear even with CLOSED.
        for (BYTE type : path.Types())
            EXPECT_FALSE(type & Gdiplus::PathPointTypeCloseSubpath);
    }
}

TEST_F(CPolyShapeTest, EveryPointIsAHandleAndDragsAreNotBounded)
{
    const PointF points[] = {A, B, C};
    CPolyShape shape(points, nullptr, 3, CPolyShape::OPEN, 1);
    shape.DesignRect = RectF(0, 0, 100, 100);
    EXPECT_EQ(shape.Linked, 0);
    CPointFArray handles, starts, ends;
    EXPECT_TRUE(shape.GetAdjustHandles(handles, starts, ends, 0, 0, 200, 200));
    EXPECT_EQ(handles, CPointFArray({{0, 0}, {200, 0}, {200, 200}}));

    Gdiplus::GraphicsPath preview;
    shape.AddAdjustedPath(&preview, 0, 0, 200, 200, 500, -40, 0, 0, 1);
    // The target is twice the design size, so C is drawn at (200, 200), while the dragged point
    // appears where it was dropped.
    EXPECT_EQ(Points(preview), std::vector<PointF>({{200, 200}, {500, -40}, {0, 0}}));
    EXPECT_EQ(shape.Points[1], B);

    shape.ApplyAdjust(0, 0, 200, 200, 500, -40, 0, 0, 1);
    // The drop is mapped back to design units: 500 / 2 = 250 and -40 / 2 = -20, both outside the
    // design rectangle.
    EXPECT_EQ(shape.Points[1], PointF(250, -20));
    // Index 3 is one past the last point and must not add one.
    shape.ApplyAdjust(0, 0, 200, 200, 500, -40, 0, 0, 3);
    EXPECT_EQ(shape.Points.GetSize(), 3);

    const PointF one[] = {A};
    CPolyShape single(one, nullptr, 1, CPolyShape::OPEN, 1);
    handles.RemoveAll();
    EXPECT_TRUE(single.GetAdjustHandles(handles, starts, ends, 0, 0, 100, 100));
    EXPECT_EQ(handles.GetSize(), 1);
    single.HandlesEnabled = FALSE;
    EXPECT_FALSE(single.GetAdjustHandles(handles, starts, ends, 0, 0, 100, 100));
}

TEST_F(CPolyShapeTest, MovingAPointRefitsAndKeepsTheTargetsOrientation)
{
    const PointF points[] = {A, B, C, D};
    struct Case
    {
        RectF Target;
        PointF NewPoint;
        RectF Extra;
        RectF Design;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, {150, 50}, {}, {0, 0, 150, 100}},
        {{0, 0, 100, 100}, {50, 50}, {0, 0, 300, 1}, {0, 0, 300, 100}},
        // Mirrored in x: the design rectangle starts at the right edge with a negative width.
        {{100, 0, -100, 100}, {-50, 50}, {}, {100, 0, -150, 100}},
        {{0, 100, 100, -100}, {50, 150}, {}, {0, 150, 100, -150}},
    };
    for (const Case& c : cases)
    {
        // A new shape per case, since the fit rewrites both the points and DesignRect.
        CPolyShape shape(points, nullptr, 4, CPolyShape::CLOSED, 1);
        shape.DesignRect = RectF(0, 0, 100, 100);
        // The x-mirrored target puts A, B, C, D at x 100, 0, 0, 100. Moving B to -50 makes the
        // span -50 to 100, written as start 100 and width -150.
        const RectF design =
            CPolyShape::MoveControlPointFit(shape, 1, nullptr, c.Target.X, c.Target.Y, c.Target.Width,
                                            c.Target.Height, c.NewPoint.X, c.NewPoint.Y, c.Extra);
        EXPECT_EQ(design, c.Design);
        EXPECT_EQ(shape.DesignRect, c.Design);
        // The points are now in target units.
        EXPECT_EQ(shape.Points[1], c.NewPoint);
    }
    // Index 4 does not exist, so the target rectangle comes back unchanged.
    CPolyShape shape(points, nullptr, 4, CPolyShape::CLOSED, 1);
    EXPECT_EQ(CPolyShape::MoveControlPointFit(shape, 4, nullptr, 1, 2, 3, 4, 0, 0, RectF()),
              RectF(1, 2, 3, 4));
}

TEST_F(CPolyShapeTest, NormalizeToRectReturnsTheBoundsOfThePoints)
{
    const PointF points[] = {{10, 10}, {20, 10}, {20, 40}};
    CPolyShape shape(points, nullptr, 3, CPolyShape::OPEN, 1);
    shape.DesignRect = RectF(0, 0, 100, 100);
    const Gdiplus::Matrix shift(1, 0, 0, 1, 5, 0);
    // Scaling comes before the matrix: x 10 becomes 20, then 25. The other order would give 30.
    const RectF bounds = CPolyShape::NormalizeToRect(shape, &shift, 0, 0, 200, 200);
    EXPECT_EQ(shape.DesignRect, RectF(0, 0, 200, 200));
    EXPECT_EQ(shape.Points, CPointFArray({{25, 20}, {45, 20}, {45, 80}}));
    EXPECT_EQ(bounds, RectF(25, 20, 20, 60));
}

TEST_F(CPolyShapeTest, CloneCarriesKindsPaddedAndBaseFields)
{
    const PointF points[] = {A, B, C};
    const UINT kinds[] = {1, 4, 1};
    CPolyShape shape(points, kinds, 3, CPolyShape::CLOSED, 4);
    // Two kinds are left for three points; the clone must fill the third with 1.
    shape.SegmentKinds.RemoveAt(2);
    shape.Side = 2;
    shape.FigureMode = 11;
    const auto copy = shape.Clone();
    auto* clone = dynamic_cast<CPolyShape*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->SegmentKinds, CUIntArray({1, 4, 1}));
    EXPECT_EQ(clone->ClosedMode, CPolyShape::CLOSED);
    EXPECT_EQ(clone->Mode, 4);
    EXPECT_EQ(clone->Side, 2);
    EXPECT_EQ(clone->FigureMode, 11);
    EXPECT_EQ(clone->Linked, 0);
}

} // namespace
