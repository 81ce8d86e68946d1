// The base of the outline elements: design-rectangle mapping, the map matrix, the base record in every
// schema, and the error handling of a damaged record.

#include "Calendar/outlines/CFontElement.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "platform/graphics/Matrix.h"

#include "OutlineTestSupport.h"

#include <cfloat>

using namespace OutlineTest;

namespace
{

class CFontElementTest : public OutlineFixture
{
};

TEST_F(CFontElementTest, MapPointScalesFromTheDesignRectangleIntoTheTarget)
{
    struct Case
    {
        const char* Name;
        RectF Design;
        RectF Target;
        PointF In;
        PointF Out;
    };
    // A point is scaled as (in - design origin) / design size * target size + target origin. In
    // the first row x is 150 / 300 * 600 + 10 = 310. When either design side is no larger than
    // FLT_EPSILON, the point is returned as it came, without even the target's offset. A side just
    // above that limit is scaled normally.
    const Case cases[] = {
        {"plain", {0, 0, 300, 300}, {10, 20, 600, 150}, {150, 150}, {310, 95}},
        {"offset design", {100, 50, 200, 100}, {0, 0, 400, 300}, {100, 50}, {0, 0}},
        {"mirrored target x", {0, 0, 300, 300}, {610, 20, -600, 150}, {0, 0}, {610, 20}},
        {"mirrored target y", {0, 0, 300, 300}, {0, 300, 300, -300}, {100, 0}, {100, 300}},
        // A negative design width is normalised only for the epsilon test: it mirrors the x axis.
        {"mirrored design", {300, 0, -300, 300}, {0, 0, 300, 300}, {0, 0}, {300, 0}},
        {"mirrored design right edge", {300, 0, -300, 300}, {0, 0, 300, 300}, {300, 50}, {0, 50}},
        {"zero design", {0, 0, 0, 0}, {10, 10, 500, 500}, {7, 9}, {7, 9}},
        {"design at epsilon", {0, 0, FLT_EPSILON, 300}, {10, 10, 500, 500}, {7, 9}, {7, 9}},
        {"negative design at epsilon", {5, 0, -FLT_EPSILON, 300}, {10, 10, 500, 500}, {7, 9}, {7, 9}},
        {"design height at epsilon", {0, 0, 300, FLT_EPSILON}, {10, 10, 500, 500}, {7, 9}, {7, 9}},
        {"design just above epsilon", {0, 0, 2 * FLT_EPSILON, 1}, {0, 0, 2 * FLT_EPSILON, 2}, {0, 1}, {0, 2}},
    };
    for (const Case& c : cases)
    {
        CFontElement element;
        element.DesignRect = c.Design;
        EXPECT_TRUE(
            Near(element.MapPoint(c.In, c.Target.X, c.Target.Y, c.Target.Width, c.Target.Height), c.Out))
            << c.Name;
    }
}

TEST_F(CFontElementTest, MapPointBackInvertsTheMappingAndAppliesTheIdentityRuleToTheTarget)
{
    CFontElement element;
    element.DesignRect = RectF(0, 0, 300, 300);
    // The roles of the two rectangles are exchanged: (310 - 10) / 600 * 300 = 150, and (95 - 20) /
    // 150 * 300 = 150.
    EXPECT_TRUE(Near(element.MapPointBack(310, 95, 10, 20, 600, 150), PointF(150, 150)));
    EXPECT_TRUE(Near(element.MapPointBack(610, 20, 610, 20, -600, 150), PointF(0, 0)));
    // A target without area plays the design rectangle: the point comes back unchanged.
    EXPECT_TRUE(Near(element.MapPointBack(42, 43, 10, 20, 0, 150), PointF(42, 43)));
}

TEST_F(CFontElementTest, MapMatrixIsTheSameScaleAndTranslate)
{
    struct Case
    {
        RectF Design;
        RectF Target;
        float Expected[6];
    };
    // The elements are the x scale, two zeros, the y scale and the two translations. In the first
    // row the scales are 400 / 200 = 2 and 300 / 100 = 3, and the translations are 0 - 100 * 2 =
    // -200 and 0 - 50 * 3 = -150. In the last row the width of 1e-7 is below FLT_EPSILON, so
    // MapPoint would leave the point alone while the matrix still scales it.
    const Case cases[] = {
        {{100, 50, 200, 100}, {0, 0, 400, 300}, {2, 0, 0, 3, -200, -150}},
        {{0, 0, 300, 300}, {610, 20, -600, 150}, {-2, 0, 0, 0.5f, 610, 20}},
        {{300, 0, -300, 300}, {0, 0, 300, 300}, {-1, 0, 0, 1, 300, 0}},
        // Tiny but not empty: no epsilon rule, the scale is taken as it comes.
        {{0, 0, 1e-7f, 1}, {0, 0, 1, 1}, {1e7f, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CFontElement element;
        element.DesignRect = c.Design;
        const auto matrix = element.CreateMapMatrix(c.Target.X, c.Target.Y, c.Target.Width, c.Target.Height);
        ASSERT_TRUE(matrix);
        float m[6];
        matrix->GetElements(m);
        // The tolerance has a relative and an absolute part. The scale of 1e7 may be off by about
        // 10, while an expected zero may be off by 1e-4.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(m[i], c.Expected[i], std::fabs(c.Expected[i]) * 1e-6f + 1e-4f) << i;
    }
    // The matrix agrees with MapPoint wherever MapPoint scales.
    CFontElement element;
    element.DesignRect = RectF(20, 30, 260, 240);
    const auto matrix = element.CreateMapMatrix(500, 10, -250, 400);
    PointF p(77, 123);
    // The point is transformed in place, so p holds the result afterwards. The target is mirrored
    // in x to compare both ways of mapping with a negative scale as well.
    matrix->TransformPoints(&p);
    EXPECT_TRUE(Near(p, element.MapPoint(77, 123, 500, 10, -250, 400)));
}

TEST_F(CFontElementTest, MapMatrixOfAnEmptyDesignRectangleIsTheIdentity)
{
    CFontElement element;
    // An empty design rectangle offers nothing to divide by. The target is then ignored
    // completely, including its position, and the caller still receives a usable matrix and not a
    // null pointer.
    const auto matrix = element.CreateMapMatrix(10, 20, 300, 400);
    ASSERT_TRUE(matrix);
    float m[6];
    matrix->GetElements(m);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], identity[i]);
}

TEST_F(CFontElementTest, DefaultsAndLengthOfAnElementWithoutGeometry)
{
    CFontElement element;
    EXPECT_EQ(element.FigureMode, 10);
    EXPECT_EQ(element.TypeId, 1);
    EXPECT_EQ(element.Linked, 1);
    // A handle index of -1 means that none is chosen, since valid choices start at 0.
    EXPECT_EQ(element.HandleIndex, -1);
    EXPECT_EQ(element.Side, 1);
    EXPECT_EQ(element.HandlesEnabled, 1);
    EXPECT_EQ(element.LengthsValid, 0);
    EXPECT_EQ(element.LoadedSchema, 1);
    EXPECT_EQ(element.GetPathLength(), 0.0f);
    // The base has no geometry to copy and returns an empty pointer, so code that clones elements
    // through the base has to check the result.
    EXPECT_FALSE(element.Clone());
    CPointFArray handles, starts, ends;
    EXPECT_FALSE(element.GetAdjustHandles(handles, starts, ends, 0, 0, 100, 100));
    EXPECT_TRUE(handles.IsEmpty());
}

TEST_F(CFontElementTest, BaseRecordIsTheSixtyFourByteLayout)
{
    // Neighbouring fields get different values so that two exchanged fields would change the
    // bytes. The last three also differ from their defaults, so a field left out would be noticed.
    CFontElement element(FE_STAR);
    element.DesignRect = RectF(1, 2, 3, 4);
    element.HandleIndex = 5;
    element.Side = 2;
    element.TrackStart = PointF(7, 8);
    element.TrackEnd = PointF(9, 10);
    element.HandleOffset = PointF(11, 12);
    element.Linked = 0;
    element.FigureMode = 15;
    element.HandlesEnabled = 0;

    BaseFields f;
    f.Design = RectF(1, 2, 3, 4);
    f.HandleIndex = 5;
    f.TypeId = FE_STAR;
    f.Side = 2;
    f.TrackStart = PointF(7, 8);
    f.TrackEnd = PointF(9, 10);
    f.HandleOffset = PointF(11, 12);
    f.Linked = 0;
    f.FigureMode = 15;
    f.HandlesEnabled = 0;
    const Bytes written = Store([&](CArchive& ar) { element.Serialize(ar); });
    // The rectangle takes 16 bytes, three integers 12, the two track points 16, the handle offset
    // 8 and the last three integers 12, together 64. A change to this layout needs a new schema
    // number, or stored records could no longer be read.
    EXPECT_EQ(written.size(), 64u);
    // The expected bytes are built from separate fields and not by the element, so an error in
    // Serialize cannot cancel itself out.
    EXPECT_EQ(written, BaseRecord(f).Get());
}

TEST_F(CFontElementTest, EveryOlderSchemaReadsItsOwnFieldsAndKeepsTheDefaultsOfTheRest)
{
    // Fields that differ from every default, in the order the layouts store them.
    auto common = []
    {
        RecordBytes b;
        // These 44 bytes begin every layout: the design rectangle, the handle index, the type, the
        // side and the two track points.
        b.Float(1).Float(2).Float(3).Float(4).Int(5).Int(6).Int(2).Point(7, 8).Point(9, 10);
        return b;
    };
    struct Case
    {
        UINT Schema;
        RecordBytes Bytes;
        PointF HandleOffset;
        int Linked;
        int FigureMode;
        int HandlesEnabled;
    };
    // Schema 2 adds Linked, 3 adds FigureMode and 5 adds HandlesEnabled at the end, but 4 puts the
    // handle offset before Linked. Reading therefore has to branch on the schema and cannot simply
    // stop early. The records are 44, 48, 52, 60, 64 and 64 bytes long.
    const Case cases[] = {
        {1, common(), {0, 0}, 1, 10, 1},
        {2, common().Int(0), {0, 0}, 0, 10, 1},
        {3, common().Int(0).Int(15), {0, 0}, 0, 15, 1},
        {4, common().Point(11, 12).Int(0).Int(15), {11, 12}, 0, 15, 1},
        {5, common().Point(11, 12).Int(0).Int(15).Int(0), {11, 12}, 0, 15, 0},
        {6, common().Point(11, 12).Int(0).Int(15).Int(0), {11, 12}, 0, 15, 0},
    };
    for (const Case& c : cases)
    {
        CFontElement element;
        int sentinel = 0;
        // The row is constant, so a copy receives the marker. Reading one field too many or too
        // few would shift the marker and give a different number.
        RecordBytes bytes = c.Bytes;
        bytes.Int(0x5A5A5A5A);
        Load(bytes.Get(),
             [&](CArchive& ar)
             {
                 // MFC sets the schema when it reads an object's class header. Serialize is called
                 // directly here, without such a header, so the schema has to be set by hand
                 // first.
                 ar.SetObjectSchema(c.Schema);
                 element.Serialize(ar);
                 ar >> sentinel;
             });
        SCOPED_TRACE(c.Schema);
        EXPECT_EQ(sentinel, 0x5A5A5A5A) << "the record must end where its layout ends";
        EXPECT_EQ(element.LoadedSchema, static_cast<int>(c.Schema));
        EXPECT_EQ(element.DesignRect, RectF(1, 2, 3, 4));
        EXPECT_EQ(element.HandleIndex, 5);
        // The stored type replaces the default of 1, even though the object read into is a plain
        // base element.
        EXPECT_EQ(element.TypeId, 6);
        EXPECT_EQ(element.Side, 2);
        EXPECT_EQ(element.TrackStart, PointF(7, 8));
        EXPECT_EQ(element.TrackEnd, PointF(9, 10));
        EXPECT_EQ(element.HandleOffset, c.HandleOffset);
        EXPECT_EQ(element.Linked, c.Linked);
        EXPECT_EQ(element.FigureMode, c.FigureMode);
        EXPECT_EQ(element.HandlesEnabled, c.HandlesEnabled);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

TEST_F(CFontElementTest, UnknownSchemaShowsTheFormatErrorAndKeepsTheDefaults)
{
    CFontElement element;
    // The flag is set beforehand to show that even a failed load clears it, so lengths computed
    // before the load are not taken as valid.
    element.LengthsValid = TRUE;
    LoadDamagedRecord(element, BaseRecord(BaseFields{}).Get(), 7);
    EXPECT_EQ(element.LoadedSchema, 7);
    // The record holds a 300 x 300 rectangle, so an empty one proves that none of its fields were
    // read. The schema number itself is still kept, as the line above shows.
    EXPECT_EQ(element.DesignRect, RectF());
    EXPECT_EQ(element.LengthsValid, 0);
    ASSERT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(Boxes.Texts()[0], "文件格式错误!");
    EXPECT_EQ(theEnvParam.LoadError, 1);
}

TEST_F(CFontElementTest, TruncatedRecordKeepsWhatWasReadAndEndsTheLoad)
{
    CFontPolyline line;
    RecordBytes bytes = BaseRecord(BaseFields{});
    bytes.Word(3).Point(1, 2); // three points announced, one present
    LoadDamagedRecord(line, bytes.Get(), 6);
    EXPECT_EQ(line.DesignRect, RectF(0, 0, 300, 300));
    // The base fields had been read completely and stay. The array is not filled partly: even the
    // one point that was present is missing from it.
    EXPECT_TRUE(line.Points.IsEmpty());
    EXPECT_EQ(theEnvParam.LoadError, 1);
    EXPECT_EQ(Boxes.Texts().size(), 1u);
}

TEST_F(CFontElementTest, PathLengthRecomputesStaleLengthsAndSumsThem)
{
    const PointF points[] = {{0, 0}, {30, 40}, {30, 100}};
    CFontPolyline line(points, 3);
    // The pieces are 50 long, from the sides 30 and 40, and 60, so the sum is 110.
    EXPECT_FLOAT_EQ(line.GetPathLength(), 110.0f);
    EXPECT_EQ(line.LengthsValid, 1);
    // Valid lengths are taken as they are.
    line.SegmentLengths[0] = 1;
    // The sum is 1 + 60, not 110, because a set flag stops any recomputation. Code that moves
    // points must clear LengthsValid, or the old lengths stay in use.
    EXPECT_FLOAT_EQ(line.GetPathLength(), 61.0f);
}

// The lengths of the pieces between consecutive points, as the elements compute them.
CFloatArray PieceLengths(const CPointFArray& points)
{
    CFloatArray lengths;
    // Starting at 1 leaves the list empty for no point or a single one. Repeated points add a
    // zero, so entry i keeps belonging to the piece from point i to point i + 1.
    for (int i = 1; i < points.GetSize(); ++i)
    {
        const float dx = points[i].X - points[i - 1].X;
        const float dy = points[i].Y - points[i - 1].Y;
        lengths.Add(std::sqrt(dx * dx + dy * dy));
    }
    return lengths;
}

CPointFArray QuarterCircle(float radius, int pieces)
{
    CPointFArray points;
    // Both ends are included, so there is one point more than pieces. The curve runs from (radius,
    // 0) to (0, radius), and pieces must not be 0 because it is a divisor.
    for (int i = 0; i <= pieces; ++i)
    {
        const double angle = OUTLINE_PI / 2 * i / pieces;
        points.Add(PointF(static_cast<float>(radius * std::cos(angle)),
                          static_cast<float>(radius * std::sin(angle))));
    }
    return points;
}

TEST(OutlinePlaceAtLengthTest, PointAndNormalAlongAFlattenedOutline)
{
    // This is the sine and cosine of 45 degrees, used for the point and the normal half way round
    // the quarter circle.
    const float r = std::sqrt(0.5f);
    struct Row
    {
        const char* Name;
        CPointFArray Points;
        float Distance;
        // Fewer than two points form no piece, so nothing is found. The point is still filled in,
        // with the single point or with the origin.
        bool Found;
        PointF Point;
        PointF Normal;
        // Level is set when the chosen piece is horizontal. Pieces without any length count as
        // level too.
        bool Level;
        float Tolerance;
    };
    // The normal is (-dy, dx) of the unit direction: (3, 4) / 5 gives (-0.8, 0.6). Distances
    // outside the outline extend the first or last piece that has a length: 25 on an outline of 20
    // ends 5 past (10, 10), at (10, 15). The threshold rows use a length of 0.5 because floats
    // near 10 are almost 1e-6 apart and could not hold the small offsets. The curve row is looser
    // because its chords only approximate the circle.
    const Row rows[] = {
        {"level piece to the right", {PointF(0, 0), PointF(10, 0)}, 4, true, {4, 0}, {0, 1}, true, 1e-6f},
        {"level piece to the left", {PointF(10, 0), PointF(0, 0)}, 4, true, {6, 0}, {0, -1}, true, 1e-6f},
        {"slanted piece", {PointF(0, 0), PointF(3, 4)}, 2.5f, true, {1.5f, 2}, {-0.8f, 0.6f}, false, 1e-6f},
        {"before a corner",
         {PointF(0, 0), PointF(10, 0), PointF(10, 10)},
         9,
         true,
         {9, 0},
         {0, 1},
         true,
         1e-6f},
        {"on a corner: the next piece",
         {PointF(0, 0), PointF(10, 0), PointF(10, 10)},
         10,
         true,
         {10, 0},
         {-1, 0},
         false,
         1e-6f},
        {"within the threshold of a corner: the next piece",
         {PointF(0, 0), PointF(0.5f, 0), PointF(0.5f, 0.5f)},
         0.5f - 5e-8f,
         true,
         {0.5f, 0},
         {-1, 0},
         false,
         1e-6f},
        {"past the threshold before a corner",
         {PointF(0, 0), PointF(0.5f, 0), PointF(0.5f, 0.5f)},
         0.5f - 5e-7f,
         true,
         {0.5f, 0},
         {0, 1},
         true,
         1e-5f},
        {"half way round a curve",
         QuarterCircle(10, 90),
         static_cast<float>(OUTLINE_PI * 10 / 4),
         true,
         {10 * r, 10 * r},
         {-r, -r},
         false,
         1e-2f},
        {"before the start",
         {PointF(0, 0), PointF(10, 0), PointF(10, 10)},
         -5,
         true,
         {-5, 0},
         {0, 1},
         true,
         1e-5f},
        {"beyond the end",
         {PointF(0, 0), PointF(10, 0), PointF(10, 10)},
         25,
         true,
         {10, 15},
         {-1, 0},
         false,
         1e-5f},
        {"beyond an end that repeats its last point",
         {PointF(0, 0), PointF(10, 0), PointF(10, 0)},
         12,
         true,
         {12, 0},
         {0, 1},
         true,
         1e-5f},
        {"over a piece without length",
         {PointF(0, 0), PointF(5, 0), PointF(5, 0), PointF(5, 5)},
         7,
         true,
         {5, 2},
         {-1, 0},
         false,
         1e-6f},
        {"start on a repeated first point",
         {PointF(0, 0), PointF(0, 0), PointF(0, 10)},
         0,
         true,
         {0, 0},
         {-1, 0},
         false,
         1e-6f},
        {"only pieces without length", {PointF(3, 3), PointF(3, 3)}, 5, true, {3, 3}, {0, -1}, true, 0},
        {"one point", {PointF(3, 3)}, 5, false, {3, 3}, {0, 0}, false, 0},
        {"no point", {}, 5, false, {0, 0}, {0, 0}, false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // The lengths must come from the same points in the same order, since an entry is matched
        // to its piece by index.
        const OutlinePlace place = OutlinePlaceAtLength(row.Points, PieceLengths(row.Points), row.Distance);
        EXPECT_EQ(place.Found, row.Found);
        EXPECT_TRUE(Near(place.Point, row.Point, row.Tolerance));
        EXPECT_TRUE(Near(place.Normal, row.Normal, row.Tolerance));
        EXPECT_EQ(place.Level, row.Level);
    }
}

} // namespace
