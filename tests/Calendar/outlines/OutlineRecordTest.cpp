// The records of every outline element: each tail against bytes written from the format description,
// byte-exact round trips, element arrays with class back-references, older schemas read through
// arrays, the three-point classes stored as arcs, and damaged counts.

#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CDrumShape.h"
#include "Calendar/outlines/CExplosion.h"
#include "Calendar/outlines/CExplosionOne.h"
#include "Calendar/outlines/CExplosionTwo.h"
#include "Calendar/outlines/CFontArc.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CHeart.h"
#include "Calendar/outlines/CHexagon.h"
#include "Calendar/outlines/COctagon.h"
#include "Calendar/outlines/CParallelQuad.h"
#include "Calendar/outlines/CPentagon.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/CStar.h"

#include "OutlineTestSupport.h"

#include <limits>
#include <memory>

using namespace OutlineTest;

namespace
{

// Compares what the outline elements store with records assembled by hand, then loads the bytes
// back and stores them again. TailCases pairs a factory with the bytes expected after the base
// record, and BaseOf supplies the values for the part before them. Single-record tests set the
// schema through LoadRecord, while array tests take it from the class tag in the stream. Round
// trips are judged by the second store matching the first, so a stored field that is not restored
// shows up as a byte difference.
class OutlineRecordTest : public OutlineFixture
{
};

// Takes the base values from the element itself, so a tail case need not spell out constructor
// defaults. The expected bytes therefore check the order and width of the base fields, not the
// values a constructor chose.
BaseFields BaseOf(const CFontElement& e)
{
    BaseFields f;
    f.Design = e.DesignRect;
    f.HandleIndex = e.HandleIndex;
    f.TypeId = e.TypeId;
    f.Side = e.Side;
    f.TrackStart = e.TrackStart;
    f.TrackEnd = e.TrackEnd;
    f.HandleOffset = e.HandleOffset;
    f.Linked = e.Linked;
    f.FigureMode = e.FigureMode;
    f.HandlesEnabled = e.HandlesEnabled;
    return f;
}

struct TailCase
{
    const char* ClassName;
    // A factory rather than an element, because the array owns what is added and the tests need
    // several equal copies.
    std::function<std::unique_ptr<CFontElement>()> Make;
    RecordBytes Tail;
};

std::vector<TailCase> TailCases()
{
    std::vector<TailCase> cases;
    {
        const PointF points[] = {{1, 2}, {3, 4}};
        const PointF weights[] = {{0, 1}, {-1, 0.5f}};
        // Points and weights are two arrays, each led by a 16-bit count. The factory runs after
        // this block has ended, so both source arrays are captured by value; references would
        // dangle.
        cases.push_back({"CFontPolyline",
                         [=]
                         {
                             auto e = std::make_unique<CFontPolyline>(points, weights, 2);
                             e->DesignRect = RectF(0, 0, 300, 300);
                             e->HandleIndex = 1;
                             e->HandleOffset = PointF(10, -15);
                             return e;
                         },
                         RecordBytes().Word(2).Point(1, 2).Point(3, 4).Word(2).Point(0, 1).Point(-1, 0.5f)});
    }
    {
        const PointF through[] = {{0, 100}, {150, 0}, {300, 100}};
        const PointF weights[] = {{0, 0}, {0, 1}, {0, 0}};
        // Three arrays are stored: the computed control points, the points the curve passes
        // through, then the weights. The middle control is 2 * 150 - 0 / 2 - 300 / 2 = 150 in x
        // and 2 * 0 - 100 / 2 - 100 / 2 = -100 in y.
        cases.push_back({"CFontBezier",
                         [=]
                         {
                             auto e = std::make_unique<CFontBezier>(through, weights, 3);
                             e->Linked = FALSE;
                             return e;
                         },
                         RecordBytes()
                             .Word(3)
                             .Point(0, 100)
                             .Point(150, -100)
                             .Point(300, 100)
                             .Word(3)
                             .Point(0, 100)
                             .Point(150, 0)
                             .Point(300, 100)
                             .Word(3)
                             .Point(0, 0)
                             .Point(0, 1)
                             .Point(0, 0)});
    }
    // The centre is stored as floats, radius and angles as doubles, so the geometry takes 2 * 4 +
    // 3 * 8 = 32 bytes before the three weights. The weights get different numbers so that a wrong
    // order would show.
    cases.push_back({"CFontArc",
                     []
                     {
                         auto e = std::make_unique<CFontArc>(2, 150.0f, 160.0f, 120.5, 0.25, 3.5);
                         e->DragWeights[0] = PointF(1, 2);
                         e->DragWeights[1] = PointF(3, 4);
                         e->DragWeights[2] = PointF(5, 6);
                         e->HandleIndex = 2;
                         return e;
                     },
                     RecordBytes()
                         .Float(150)
                         .Float(160)
                         .Double(120.5)
                         .Double(0.25)
                         .Double(3.5)
                         .Point(1, 2)
                         .Point(3, 4)
                         .Point(5, 6)});
    cases.push_back({"CFontEllipse",
                     []
                     {
                         auto e = std::make_unique<CFontEllipse>(150.0f, 140.0f, 150.0, 130.0, 0.5, 2.5, 2);
                         e->DragWeights[1] = PointF(0, 1);
                         e->DragWeights[2] = PointF(0, -1);
                         return e;
                     },
                     RecordBytes()
                         .Float(150)
                         .Float(140)
                         .Double(150)
                         .Double(130)
                         .Double(0.5)
                         .Double(2.5)
                         .Point(0, 0)
                         .Point(0, 1)
                         .Point(0, -1)});
    {
        // Three points store no control points: the counts are plain integers.
        const PointF points[] = {{1, 2}, {3, 4}, {5, 6}};
        // The leading 2 is CLOSED, the 3 counts the points and the final 0 counts the control
        // points.
        cases.push_back({"CBSpline", [=] { return std::make_unique<CBSpline>(points, 3, CBSpline::CLOSED); },
                         RecordBytes().Int(2).Int(3).Point(1, 2).Point(3, 4).Point(5, 6).Int(0)});
    }
    {
        const PointF points[] = {{0, 0}, {10, 0}};
        cases.push_back({"CBSpline", [=] { return std::make_unique<CBSpline>(points, 2, CBSpline::OPEN); },
                         RecordBytes().Int(1).Int(2).Point(0, 0).Point(10, 0).Int(0)});
    }
    cases.push_back({"CRoundRectangle", [] { return std::make_unique<CRoundRectangle>(30.0f); },
                     RecordBytes().Float(30)});
    cases.push_back({"CHexagon", [] { return std::make_unique<CHexagon>(75.0f); }, RecordBytes().Float(75)});
    cases.push_back({"CParallelQuad",
                     []
                     {
                         auto e = std::make_unique<CParallelQuad>(60.0f);
                         e->Variant = 3;
                         return e;
                     },
                     RecordBytes().Float(60).Int(3)});
    cases.push_back({"COctagon",
                     []
                     {
                         auto e = std::make_unique<COctagon>(50.0f);
                         e->Variant = 2;
                         return e;
                     },
                     RecordBytes().Float(50).Int(2)});
    cases.push_back(
        {"CStar", [] { return std::make_unique<CStar>(36, 0.8f); }, RecordBytes().Int(36).Float(0.8f)});
    // This class and the next three add nothing, so their records are the bare 64-byte base.
    cases.push_back({"CPentagon", [] { return std::make_unique<CPentagon>(); }, RecordBytes()});
    cases.push_back({"CHeart", [] { return std::make_unique<CHeart>(); }, RecordBytes()});
    cases.push_back({"CExplosionOne", [] { return std::make_unique<CExplosionOne>(); }, RecordBytes()});
    cases.push_back({"CExplosionTwo", [] { return std::make_unique<CExplosionTwo>(); }, RecordBytes()});
    // The point array comes before the constructor's integer. Adding a point makes the array
    // non-empty, so the order of the two is visible in the bytes.
    cases.push_back({"CExplosion",
                     []
                     {
                         auto e = std::make_unique<CExplosion>(7);
                         e->Points.Add(PointF(1, 2));
                         return e;
                     },
                     RecordBytes().Word(1).Point(1, 2).Int(7)});
    // The corner inset leads; schema 4 stores that float alone.
    cases.push_back({"CDrumShape", [] { return std::make_unique<CDrumShape>(30.0f, 20.0f, 10.0f); },
                     RecordBytes().Float(30).Float(20).Float(10)});
    {
        const PointF points[] = {{0, 0}, {50, 0}, {50, 50}};
        const UINT kinds[] = {1, 4, 1};
        // The two lists have counts of different width: 32 bits before the kinds, 16 bits before
        // the points. The leading 2 and 4 are CLOSED and the mode.
        cases.push_back({"CPolyShape",
                         [=]
                         { return std::make_unique<CPolyShape>(points, kinds, 3, CPolyShape::CLOSED, 4); },
                         RecordBytes()
                             .Int(2)
                             .Int(4)
                             .Int(3)
                             .UInt(1)
                             .UInt(4)
                             .UInt(1)
                             .Word(3)
                             .Point(0, 0)
                             .Point(50, 0)
                             .Point(50, 50)});
    }
    return cases;
}

TEST_F(OutlineRecordTest, EveryTailIsWrittenAsDescribedAndReadsBackByteExact)
{
    for (const TailCase& c : TailCases())
    {
        SCOPED_TRACE(c.ClassName);
        const auto element = c.Make();
        EXPECT_STREQ(element->GetRuntimeClass()->m_lpszClassName, c.ClassName);
        // The flag lets the archive accept schemas other than the current 6, which loading the
        // older records depends on.
        EXPECT_EQ(element->GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 6);

        RecordBytes expected = BaseRecord(BaseOf(*element));
        expected.Append(c.Tail);
        const Bytes written = Store([&](CArchive& ar) { element->Serialize(ar); });
        EXPECT_EQ(written, expected.Get());

        // Read into a dynamically created element, as an array would, and write again.
        auto loaded = CreateObjectOf<CFontElement>(CRuntimeClass::FromName(c.ClassName));
        ASSERT_TRUE(loaded);
        // The element was made without arguments, so what it writes next can come only from the
        // record or from a default. Equal bytes show that the stored fields were read.
        LoadRecord(*loaded, written, 6);
        EXPECT_EQ(Store([&](CArchive& ar) { loaded->Serialize(ar); }), written);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(OutlineRecordTest, ArrayStoresEachClassOnceAndBackReferencesItAfterwards)
{
    const PointF a[] = {{0, 0}, {10, 10}};
    const PointF b[] = {{5, 5}};
    COwnedObArray<CFontElement> elements;
    elements.Add(std::make_unique<CFontPolyline>(a, 2));
    elements.Add(std::make_unique<CFontPolyline>(b, 1));

    RecordBytes expected;
    expected.Word(2).NewClass("CFontPolyline", 6);
    // No weights were passed to the constructor, yet one zero weight per point is stored.
    expected.Append(BaseRecord(BaseOf(*elements[0])))
        .Word(2)
        .Point(0, 0)
        .Point(10, 10)
        .Word(2)
        .Point(0, 0)
        .Point(0, 0);
    // Class index 1, first object index 2: the second element names its class as 0x8001.
    expected.Word(0x8001);
    expected.Append(BaseRecord(BaseOf(*elements[1]))).Word(1).Point(5, 5).Word(1).Point(0, 0);
    const Bytes bytes = StoreArray(elements);
    EXPECT_EQ(bytes, expected.Get());

    COwnedObArray<CFontElement> loaded = LoadArray(bytes);
    ASSERT_EQ(loaded.GetSize(), 2);
    // The second element is the one read through the back-reference, so its point shows that both
    // its class and the start of its record were found.
    EXPECT_EQ(static_cast<CFontPolyline*>(loaded[1])->Points, CPointFArray({{5, 5}}));
    EXPECT_EQ(StoreArray(loaded), bytes);
}

TEST_F(OutlineRecordTest, EveryClassRoundTripsThroughAnObjectArray)
{
    COwnedObArray<CFontElement> elements;
    for (const TailCase& c : TailCases())
        elements.Add(c.Make());
    // A second of each class, so every class is also read through a back-reference.
    for (const TailCase& c : TailCases())
        elements.Add(c.Make());
    // Elements lie end to end without lengths between them. If one class read too few or too many
    // bytes, the next tag would be misread and the checks below would fail.
    const Bytes bytes = StoreArray(elements);
    COwnedObArray<CFontElement> loaded = LoadArray(bytes);
    ASSERT_EQ(loaded.GetSize(), elements.GetSize());
    for (int i = 0; i < loaded.GetSize(); ++i)
    {
        EXPECT_EQ(loaded[i]->GetRuntimeClass(), elements[i]->GetRuntimeClass());
        EXPECT_EQ(loaded[i]->TypeId, elements[i]->TypeId);
        // The schema must reach elements that have only a back-reference too, although that tag
        // carries no schema of its own.
        EXPECT_EQ(loaded[i]->LoadedSchema, 6);
    }
    EXPECT_EQ(StoreArray(loaded), bytes);
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

TEST_F(OutlineRecordTest, ThreePointClassesAreStoredAndReadAsArcs)
{
    COwnedObArray<CFontElement> elements;
    // The points (0, 0), (100, 0) and (0, 100) form a right angle at the first, so the centre is
    // midway between the other two, (50, 50), and the radius is sqrt(50 * 50 + 50 * 50) = 70.71.
    elements.Add(std::make_unique<CFont3pCircle>(1, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0.5));
    auto arc = std::make_unique<CFont3parc>();
    arc->CenterX = 10;
    arc->Radius = 20;
    arc->EndAngle = 1;
    elements.Add(std::move(arc));

    const Bytes bytes = StoreArray(elements);
    RecordBytes header;
    header.Word(2).NewClass("CFontArc", 6);
    ASSERT_GE(bytes.size(), header.Get().size());
    EXPECT_TRUE(std::equal(header.Get().begin(), header.Get().end(), bytes.begin()));

    COwnedObArray<CFontElement> loaded = LoadArray(bytes);
    ASSERT_EQ(loaded.GetSize(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(loaded[i]->GetRuntimeClass(), RUNTIME_CLASS(CFontArc));
        // Loading does not bring back the three-point classes; what still tells the loaded arcs
        // apart is TypeId, checked below.
        EXPECT_EQ(dynamic_cast<CFont3pCircle*>(loaded[i]), nullptr);
        EXPECT_EQ(dynamic_cast<CFont3parc*>(loaded[i]), nullptr);
    }
    const auto* circle = static_cast<CFontArc*>(loaded[0]);
    EXPECT_EQ(circle->TypeId, FE_3PCIRCLE);
    EXPECT_FLOAT_EQ(circle->CenterX, 50);
    EXPECT_FLOAT_EQ(circle->CenterY, 50);
    EXPECT_NEAR(circle->Radius, 70.71068, 1e-4);
    EXPECT_DOUBLE_EQ(circle->StartAngle, 0.5);
    // EXPECT_DOUBLE_EQ tolerates only four units in the last place, about 3.6e-15 here. The full
    // turn must therefore be this eleven-decimal constant: a more exact two pi differs by about
    // 4e-13 and would fail.
    EXPECT_DOUBLE_EQ(circle->EndAngle, 0.5 + 6.28318530718);
    EXPECT_EQ(loaded[1]->TypeId, FE_3PARC);
    EXPECT_FLOAT_EQ(static_cast<CFontArc*>(loaded[1])->CenterX, 10);
}

TEST_F(OutlineRecordTest, OlderSchemasReadThroughArraysWithBackReferences)
{
    // A schema 4 base ends after FigureMode: 15 values of 4 bytes, 60 in total, with no
    // HandlesEnabled. The loaded elements get 1 for it.
    auto base4 = [](int typeId)
    {
        RecordBytes b;
        b.Float(0).Float(0).Float(300).Float(300).Int(0).Int(typeId).Int(1).Point(1, 2).Point(3, 4);
        b.Point(5, 6).Int(0).Int(11);
        return b;
    };
    // Schema 4 arcs: no weights. Schema 4 drum: the corner inset alone.
    RecordBytes bytes;
    // The schema stands in the class tag, so the second arc, which has only 0x8001, must be read
    // with the 4 remembered for class 1.
    bytes.Word(4).NewClass("CFontArc", 4);
    bytes.Append(base4(FE_ARC)).Float(150).Float(150).Double(100).Double(0).Double(3);
    bytes.Word(0x8001).Append(base4(FE_3PCIRCLE)).Float(50).Float(60).Double(10).Double(1).Double(2);
    bytes.NewClass("CDrumShape", 4).Append(base4(FE_DRUMSHAPE)).Float(40);
    // A schema 5 base is the schema 4 base plus one integer, here HandlesEnabled 0. The drag
    // weights are still absent from the tail.
    bytes.NewClass("CFontEllipse", 5)
        .Append(base4(FE_ELLIPSE))
        .Int(0)
        .Float(1)
        .Float(2)
        .Double(3)
        .Double(4)
        .Double(0)
        .Double(1);
    // A marker right behind the array: it reads back intact only if the elements took exactly
    // their own bytes.
    bytes.Int(0x5A5A5A5A);

    COwnedObArray<CFontElement> loaded;
    int sentinel = 0;
    Load(bytes.Get(),
         [&](CArchive& ar)
         {
             loaded.Serialize(ar);
             ar >> sentinel;
         });
    EXPECT_EQ(sentinel, 0x5A5A5A5A);
    ASSERT_EQ(loaded.GetSize(), 4);
    // The ellipse at index 3 is left out because its schema is 5 and its handle flag is 0.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded[i]->LoadedSchema, 4);
        EXPECT_EQ(loaded[i]->HandleOffset, PointF(5, 6));
        EXPECT_EQ(loaded[i]->Linked, 0);
        EXPECT_EQ(loaded[i]->FigureMode, 11);
        EXPECT_EQ(loaded[i]->HandlesEnabled, 1);
    }
    const auto* second = static_cast<CFontArc*>(loaded[1]);
    EXPECT_EQ(second->TypeId, FE_3PCIRCLE);
    EXPECT_FLOAT_EQ(second->CenterY, 60);
    EXPECT_EQ(second->DragWeights[0], PointF(0, 0));
    const auto* drum = static_cast<CDrumShape*>(loaded[2]);
    EXPECT_FLOAT_EQ(drum->CornerInset, 40);
    EXPECT_EQ(drum->SideBulge, 0);
    EXPECT_EQ(drum->TopBulge, 0);
    // The outline points are not in the record; they are worked out from the inset and the
    // rectangle: (40, 40) at the corner and (300, 150) halfway down the right side.
    EXPECT_EQ(drum->Points[0], PointF(40, 40));
    EXPECT_EQ(drum->Points[3], PointF(300, 150));
    const auto* ellipse = static_cast<CFontEllipse*>(loaded[3]);
    EXPECT_EQ(ellipse->LoadedSchema, 5);
    // Zero was stored, so this shows the flag is read at schema 5 instead of defaulting to 1.
    EXPECT_EQ(ellipse->HandlesEnabled, 0);
    EXPECT_DOUBLE_EQ(ellipse->RadiusY, 4);
    EXPECT_EQ(ellipse->DragWeights[1], PointF(0, 0));
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

TEST_F(OutlineRecordTest, ArcOfAnOlderSchemaIgnoresHandleDrags)
{
    CFontArc arc(1, 150, 150, 100, 0, 3);
    arc.DesignRect = RectF(0, 0, 300, 300);
    RecordBytes bytes = BaseRecord(BaseOf(arc));
    // The base keeps HandlesEnabled, which schema 5 also stores; the tail stops before the
    // weights.
    bytes.Float(150).Float(150).Double(100).Double(0).Double(3);
    CFontArc loaded;
    LoadRecord(loaded, bytes.Get(), 5);
    // Handle 0 is dragged; with no weights in the record, neither the angles nor the radius may
    // move.
    loaded.ApplyAdjust(0, 0, 300, 300, 150, 300, 250, 150, 0);
    EXPECT_DOUBLE_EQ(loaded.StartAngle, 0);
    EXPECT_DOUBLE_EQ(loaded.EndAngle, 3);
    EXPECT_DOUBLE_EQ(loaded.Radius, 100);
}

TEST_F(OutlineRecordTest, DamagedCountsAndValuesAreRefusedBeforeAnythingIsAllocatedOrPlaced)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* ClassName;
        RecordBytes Tail;
        // Cases that damage only the tail keep this sound rectangle, so the refusal cannot come
        // from the base.
        RectF Design{0, 0, 300, 300};
    };
    // Some counts make the byte size wrap in 32 bits: 0x40000000 kinds of 4 bytes and 0x20000000
    // points of 8 bytes both give 0, so a check on such a product would let them through. A word
    // of 0xFFFF announces a 32-bit count after it. The CFontEllipse case has an empty tail, so its
    // base record alone must end the load.
    const Case cases[] = {
        {"CBSpline", RecordBytes().Int(1).Int(0x7FFFFFFF).Point(1, 1)},
        {"CBSpline", RecordBytes().Int(1).Int(-5)},
        {"CBSpline", RecordBytes().Int(1).Int(1).Point(1, 1).Int(0x10000000)},
        {"CPolyShape", RecordBytes().Int(1).Int(1).Int(0x40000000).UInt(1)},
        {"CPolyShape", RecordBytes().Int(1).Int(1).Int(-1)},
        {"CPolyShape", RecordBytes().Int(1).Int(1).Int(0).Word(0xFFFF).UInt(0x20000000)},
        {"CFontPolyline", RecordBytes().Word(0xFFFF).UInt(0xFFFFFFFF)},
        {"CFontBezier", RecordBytes().Word(0).Word(0).Word(0xFFFE)},
        {"CExplosion", RecordBytes().Word(0xFFFF).UInt(100000)},
        {"CStar", RecordBytes().Int(0x7FFFFFFF).Float(0.5f)},
        {"CStar", RecordBytes().Int(768).Float(-0.01f)},
        {"CStar", RecordBytes().Int(5).Float(NaN)},
        {"CStar", RecordBytes().Int(5).Float(Infinity)},
        // Design rectangles and radii beyond any page: every point of the outline is placed from them.
        {"CRoundRectangle", RecordBytes().Float(10), RectF(0, 6.9e22f, 4.5e30f, 6e28f)},
        {"CRoundRectangle", RecordBytes().Float(10), RectF(-1.5e6f, 0, 300, 300)},
        {"CFontEllipse", RecordBytes(), RectF(0, 0, NaN, 300)},
        {"CPentagon", RecordBytes(), RectF(0, 0, 300, -Infinity)},
        {"CRoundRectangle", RecordBytes().Float(6e28f)},
        {"CRoundRectangle", RecordBytes().Float(-1.5e6f)},
        {"CRoundRectangle", RecordBytes().Float(NaN)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ClassName);
        // Flag and messages are reset so that the checks below count this case alone.
        theEnvParam.LoadError = 0;
        Boxes.Clear();
        auto element = CreateObjectOf<CFontElement>(CRuntimeClass::FromName(c.ClassName));
        BaseFields base;
        base.Design = c.Design;
        RecordBytes bytes = BaseRecord(base);
        bytes.Append(c.Tail);
        LoadDamagedRecord(*element, bytes.Get(), 6);
        EXPECT_EQ(theEnvParam.LoadError, 1);
        ASSERT_EQ(Boxes.Texts().size(), 1u);
        EXPECT_EQ(Boxes.Texts()[0], "文件格式错误!");
    }
    // A separate star shows that the refused count was not kept: the member still holds 5.
    CStar star;
    RecordBytes bytes = BaseRecord(BaseFields{});
    bytes.Int(0x7FFFFFFF).Float(0.5f);
    LoadDamagedRecord(star, bytes.Get(), 6);
    EXPECT_EQ(star.PointCount, 5);
}

TEST_F(OutlineRecordTest, ShortKindListLoadsAndCountsMissingKindsAsStraight)
{
    CPolyShape shape;
    RecordBytes bytes = BaseRecord(BaseFields{});
    bytes.Int(1).Int(1).Int(1).UInt(4).Word(3).Point(0, 0).Point(1, 0).Point(2, 0);
    LoadRecord(shape, bytes.Get(), 6);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    ASSERT_EQ(shape.Points.GetSize(), 3);
    // Loading leaves the list at one entry, and KindAt answers 1 for the index beyond it. Clone
    // differs in that its copy holds the padded list.
    EXPECT_EQ(shape.SegmentKinds.GetSize(), 1);
    EXPECT_EQ(shape.KindAt(0), 4u);
    EXPECT_EQ(shape.KindAt(2), 1u);
}

} // namespace
