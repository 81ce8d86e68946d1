/*
 * Checks how preset outlines are decoded and dragged. SetShape turns a shape id into
 * OutlineElements, ShapeId and OutlineLayout, depending on the object's Kind. One test compares
 * decoded elements with OutlinePresetTable, scaling its integers to floats, and others pin chosen
 * presets by literal values. A drag test runs hit test, drop point and ApplyAdjustDrag in that
 * order, since the hit test picks the element and handle. The last tests cover empty outlines, an
 * unknown id and data cut short.
 */
#include "Calendar/pageobjects/OutlinePresets.h"
#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CFontArc.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "OutlinePresetTable.h"
#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Differs from true pi by about 2e-13, so even a full turn stays far inside the 1e-9 tolerance of
// the arc angle checks.
constexpr double Pi = 3.14159265359;

struct WordArtOutline : CRendImage
{
    // Kind must be set before SetShape, because the same id can mean different things per kind:
    // 700 leaves a picture without elements but gives a vector shape one.
    WordArtOutline() { Kind = KIND_ARTFONT; }
};

// Both checks are non-fatal, so a wrong X does not hide a wrong Y. The text tells apart the many
// points compared within one test.
void ExpectPoint(PointF actual, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(actual.X, x) << what;
    EXPECT_FLOAT_EQ(actual.Y, y) << what;
}

TEST(OutlinePresets, DragWeightCodes)
{
    // With magnitude 2, codes 1 to 4 give +X, +Y, -X and -Y. In the nonzero three-digit cases the
    // hundreds digit signs X (1 plus, 2 minus), the tens digit signs Y (1 plus, 2 and 5 minus, 0
    // none) and the units digit multiplies Y. So 122 gives (2, 2 * -2) = (2, -4), and 255 gives
    // (-2, 5 * -2) = (-2, -10).
    struct Case
    {
        int Op;
        float X, Y;
    } cases[] = {{0, 0, 0},    {1, 2, 0},    {2, 0, 2},    {3, -2, 0},    {4, 0, -2},   {5, 0, 0},
                 {6, 0, 0},    {100, 0, 0},  {101, 2, 0},  {111, 2, 2},   {121, 2, -2}, {122, 2, -4},
                 {211, -2, 2}, {212, -2, 4}, {203, -2, 0}, {255, -2, -10}};
    for (const Case& c : cases)
        ExpectPoint(PresetDragWeight(c.Op, 2.0f), c.X, c.Y, std::to_string(c.Op).c_str());
}

// Every preset decodes into the elements of the table: types, handles, sides, tracks, points and weights.
TEST(OutlinePresets, EveryPresetDecodesAsTabled)
{
    const auto& table = OutlinePresetTable::All();
    // Without the exact count, an empty or shortened table would let the loop pass while checking
    // little or nothing.
    ASSERT_EQ(table.size(), 37u);
    for (const auto& preset : table)
    {
        SCOPED_TRACE(preset.Id);
        // A fresh object for each preset, so elements or layout left by the previous id cannot
        // satisfy the checks.
        WordArtOutline object;
        ASSERT_TRUE(object.SetShape(preset.Id));
        EXPECT_EQ(object.ShapeId, preset.Id);
        EXPECT_EQ(object.OutlineLayout, preset.Layout);
        // Fatal, because the loop below indexes the object's elements by the table's count.
        ASSERT_EQ(object.OutlineElements.GetSize(), static_cast<int>(preset.Elements.size()));
        for (size_t e = 0; e < preset.Elements.size(); ++e)
        {
            const auto& expected = preset.Elements[e];
            CFontElement* element = object.OutlineElements[static_cast<int>(e)];
            // A single point with code 5 unlinks the whole element. The code itself contributes a
            // zero weight, so it acts only as this mark.
            bool unlinked = false;
            for (const auto& p : expected.Points)
                unlinked = unlinked || p.Op == 5;
            EXPECT_EQ(element->TypeId, expected.Type);
            EXPECT_EQ(element->HandleIndex, expected.Handle);
            EXPECT_EQ(element->Side, expected.Side);
            EXPECT_EQ(element->Linked, unlinked ? FALSE : TRUE);
            EXPECT_EQ(element->FigureMode, KIND_ARTFONT);
            // The table holds coordinates as integers in tenths: 1125 stands for 112.5.
            ExpectPoint(element->TrackStart, expected.TrackStartX / 10.0f, expected.TrackStartY / 10.0f,
                        "track start");
            ExpectPoint(element->TrackEnd, expected.TrackEndX / 10.0f, expected.TrackEndY / 10.0f,
                        "track end");
            // Decoded points lie in a 300 by 300 design square whatever the object's frame;
            // Mapping converts them to the frame later.
            EXPECT_EQ(element->DesignRect, RectF(0, 0, 300, 300));

            auto point = [&](size_t i)
            { return PointF(expected.Points[i].X / 10.0f, expected.Points[i].Y / 10.0f); };
            // Magnitudes are in hundredths: code 212 with magnitude 100 becomes weight (-1, 2).
            auto weight = [&](size_t i)
            { return PresetDragWeight(expected.Points[i].Op, expected.Points[i].Magnitude / 100.0f); };
            const size_t n = expected.Points.size();
            switch (expected.Type)
            {
            case FE_POLYLINE:
            {
                auto* polyline = static_cast<CFontPolyline*>(element);
                ASSERT_EQ(polyline->Points.GetSize(), static_cast<int>(n));
                for (size_t i = 0; i < n; ++i)
                {
                    ExpectPoint(polyline->Points[static_cast<int>(i)], point(i).X, point(i).Y, "point");
                    ExpectPoint(polyline->DragWeights[static_cast<int>(i)], weight(i).X, weight(i).Y,
                                "weight");
                }
                break;
            }
            case FE_BEZIER:
            {
                auto* bezier = static_cast<CFontBezier*>(element);
                ASSERT_EQ(bezier->ThroughPoints.GetSize(), static_cast<int>(n));
                for (size_t i = 0; i < n; ++i)
                {
                    ExpectPoint(bezier->ThroughPoints[static_cast<int>(i)], point(i).X, point(i).Y, "point");
                    ExpectPoint(bezier->DragWeights[static_cast<int>(i)], weight(i).X, weight(i).Y, "weight");
                }
                break;
            }
            case FE_ARC:
            {
                // An arc packs its geometry into three point records: the centre, then start and
                // end angle in degrees as X and Y, then the radius in X. An angle entry of 900 is
                // 90 degrees, expected as pi / 2 in the element.
                auto* arc = static_cast<CFontArc*>(element);
                EXPECT_FLOAT_EQ(arc->CenterX, point(0).X);
                EXPECT_FLOAT_EQ(arc->CenterY, point(0).Y);
                EXPECT_NEAR(arc->StartAngle, point(1).X * Pi / 180, 1e-9);
                EXPECT_NEAR(arc->EndAngle, point(1).Y * Pi / 180, 1e-9);
                EXPECT_DOUBLE_EQ(arc->Radius, point(2).X);
                for (size_t i = 0; i < 3; ++i)
                    ExpectPoint(arc->DragWeights[i], weight(i).X, weight(i).Y, "weight");
                break;
            }
            case FE_ELLIPSE:
            {
                // The three records are the centre, the horizontal radius in X of the second and
                // the vertical radius in Y of the third.
                auto* ellipse = static_cast<CFontEllipse*>(element);
                EXPECT_FLOAT_EQ(ellipse->CenterX, point(0).X);
                EXPECT_FLOAT_EQ(ellipse->CenterY, point(0).Y);
                EXPECT_DOUBLE_EQ(ellipse->RadiusX, point(1).X);
                EXPECT_DOUBLE_EQ(ellipse->RadiusY, point(1).Y);
                EXPECT_DOUBLE_EQ(ellipse->StartAngle, 0.0);
                // EXPECT_DOUBLE_EQ allows only 4 ULPs, so this rounded literal has to match the
                // stored end angle; 2 pi in full double precision is about 4e-13 away and would
                // fail.
                EXPECT_DOUBLE_EQ(ellipse->EndAngle, 6.28318530718);
                for (size_t i = 0; i < 3; ++i)
                    ExpectPoint(ellipse->DragWeights[i], weight(i).X, weight(i).Y, "weight");
                break;
            }
            case FE_BSPLINE:
            {
                // For splines only the points and the open mode are compared, not drag weights.
                auto* spline = static_cast<CBSpline*>(element);
                EXPECT_EQ(spline->ClosedMode, CBSpline::OPEN);
                ASSERT_EQ(spline->ThroughPoints.GetSize(), static_cast<int>(n));
                for (size_t i = 0; i < n; ++i)
                    ExpectPoint(spline->ThroughPoints[static_cast<int>(i)], point(i).X, point(i).Y, "point");
                break;
            }
            default:
                ADD_FAILURE() << "unexpected element type " << expected.Type;
            }
        }
    }
}

TEST(OutlinePresets, TwoPolylinesBetweenWhichTextRuns)
{
    WordArtOutline object;
    ASSERT_TRUE(object.SetShape(505));
    EXPECT_EQ(object.OutlineLayout, 2);
    ASSERT_EQ(object.OutlineElements.GetSize(), 2);
    auto* top = dynamic_cast<CFontPolyline*>(object.OutlineElements[0]);
    auto* bottom = dynamic_cast<CFontPolyline*>(object.OutlineElements[1]);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->HandleIndex, 0);
    EXPECT_EQ(bottom->HandleIndex, -1);
    ExpectPoint(top->TrackStart, 0, 50, "track start");
    ExpectPoint(top->TrackEnd, 0, 150, "track end");
    ASSERT_EQ(top->Points.GetSize(), 4);
    ExpectPoint(top->Points[1], 100, 0, "second point");
    // The end points weigh +1 in Y on the top line and -1 on the bottom one, while the inner point
    // checked weighs nothing.
    ExpectPoint(top->DragWeights[0], 0, 1, "first weight");
    ExpectPoint(top->DragWeights[1], 0, 0, "inner weight");
    ExpectPoint(top->DragWeights[3], 0, 1, "last weight");
    ExpectPoint(bottom->DragWeights[0], 0, -1, "lower first weight");
    EXPECT_TRUE(top->Linked);
    EXPECT_TRUE(bottom->Linked);
}

TEST(OutlinePresets, WaveWeightsCombineBothAxes)
{
    WordArtOutline object;
    ASSERT_TRUE(object.SetShape(519));
    ASSERT_EQ(object.OutlineElements.GetSize(), 2);
    auto* upper = dynamic_cast<CFontBezier*>(object.OutlineElements[0]);
    auto* lower = dynamic_cast<CFontBezier*>(object.OutlineElements[1]);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(lower->HandleIndex, 2);
    // All magnitudes here are 1, so the codes show directly. At each checked index the upper
    // weight minus the lower one is (-2, 2): for index 1, (-1, 0) - (1, -2).
    ExpectPoint(upper->DragWeights[0], -1, 1, "op 211");
    ExpectPoint(upper->DragWeights[1], -1, 0, "op 3");
    ExpectPoint(upper->DragWeights[3], -1, 2, "op 212");
    ExpectPoint(lower->DragWeights[0], 1, -1, "op 121");
    ExpectPoint(lower->DragWeights[1], 1, -2, "op 122");
    ExpectPoint(lower->DragWeights[3], 1, 0, "op 1");
    ExpectPoint(lower->TrackStart, 112.5f, 300, "track start");
}

TEST(OutlinePresets, SplinesWithUnlinkedPointsMoveAlone)
{
    WordArtOutline object;
    // A frame equal to the design square maps one to one, so the coordinates below can be read as
    // design coordinates.
    object.Frame = RectF(0, 0, 300, 300);
    ASSERT_TRUE(object.SetShape(537));
    ASSERT_EQ(object.OutlineElements.GetSize(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(object.OutlineElements[i]->TypeId, FE_BSPLINE);
        EXPECT_FALSE(object.OutlineElements[i]->Linked);
        EXPECT_EQ(object.OutlineElements[i]->HandleIndex, -1);
    }

    // Drag the second point of the first spline: only that spline follows.
    ASSERT_TRUE(object.HitTestAdjustHandle(100, 5));
    EXPECT_EQ(object.AdjustElement, 0);
    EXPECT_EQ(object.AdjustHandle, 1);
    // The drop point is read by ApplyAdjustDrag, so it is added after the hit test and before that
    // call.
    object.FreehandPoints.Add(PointF(100, 40));
    object.ApplyAdjustDrag();
    auto* first = static_cast<CBSpline*>(object.OutlineElements[0]);
    // Taken after the drag, because the stored points are design coordinates and the expectations
    // are in frame coordinates.
    const DesignMapping map =
        first->Mapping(object.Frame.X, object.Frame.Y, object.Frame.Width, object.Frame.Height);
    EXPECT_NEAR(map.Map(first->ThroughPoints[1]).Y, 40, 0.01);
    EXPECT_NEAR(map.Map(first->ThroughPoints[0]).Y, 0, 0.01);
    auto* second = static_cast<CBSpline*>(object.OutlineElements[1]);
    ASSERT_EQ(second->ThroughPoints.GetSize(), 4);
    const DesignMapping secondMap =
        second->Mapping(object.Frame.X, object.Frame.Y, object.Frame.Width, object.Frame.Height);
    // The second spline still lies wholly on the frame's bottom edge, y 300.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(secondMap.Map(second->ThroughPoints[i]).Y, 300, 0.01);
}

TEST(OutlinePresets, EmptyOutlines)
{
    struct Case
    {
        int Kind;
        int Id;
    } cases[] = {{KIND_ARTFONT, 500}, {KIND_ARTFONT, -1}, {KIND_PICTURE, 700}, {KIND_SHAPEIMAGE, -1}};
    for (const Case& c : cases)
    {
        CRendImage object;
        object.Kind = c.Kind;
        // Loading 505 first gives word art two elements, so the emptiness check also shows that
        // SetShape discards the former outline.
        object.SetShape(505);
        // An empty outline counts as success and the id is kept, even -1; an id without a preset
        // returns false instead.
        EXPECT_TRUE(object.SetShape(c.Id));
        EXPECT_TRUE(object.OutlineElements.IsEmpty()) << c.Id;
        EXPECT_EQ(object.ShapeId, c.Id);
    }
    // A vector shape's 700 is the factory's rectangle.
    CRendImage shape;
    shape.Kind = KIND_SHAPEIMAGE;
    EXPECT_TRUE(shape.SetShape(700));
    EXPECT_EQ(shape.OutlineElements.GetSize(), 1);
}

TEST(OutlinePresets, UnknownIdReportsMissingResource)
{
    // Created before any SetShape call, so the single recorded text also shows that loading 505
    // reported nothing.
    RecordingMessageBox boxes;
    WordArtOutline object;
    object.SetShape(505);
    EXPECT_FALSE(object.SetShape(538));
    EXPECT_TRUE(object.OutlineElements.IsEmpty());
    // On failure the old outline is gone and the unknown id stays in ShapeId; the object does not
    // fall back to 505.
    EXPECT_EQ(object.ShapeId, 538);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], CString("系统资源缺失，请重新安装!"));
}

TEST(OutlinePresets, TruncatedDataBuildsOnlyWholeRecords)
{
    const OutlinePresetBytes preset = FindOutlinePreset(505);
    ASSERT_NE(preset.Data, nullptr);
    // Preset 505 has two elements. Dropping just the last byte already breaks the second record,
    // so at most the first may be built; shorter cuts may leave none.
    for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(40), preset.Size - 1})
    {
        COwnedObArray<CFontElement> elements;
        int layout = 0;
        BuildOutlinePreset(preset.Data, size, KIND_ARTFONT, elements, layout);
        EXPECT_LE(elements.GetSize(), 1) << size;
    }
}
} // namespace
