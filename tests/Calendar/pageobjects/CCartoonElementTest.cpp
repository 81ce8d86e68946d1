/*
 * Pins down how a speech-bubble part is stored, edited, hit-tested and drawn. The storage tests
 * build records by hand or through the element's own Serialize, pass them through a part array,
 * and compare bytes or fields, so they fix the record layout field by field. The geometry tests
 * make a part with a box, leader points, leader type and width, let BuildPath append to a GDI+
 * path, and split that path into figures, where the bubble comes first and the leaders follow.
 * BuildPath also writes a corrected LeaderWidth back into the part, so width checks come after it.
 * The load tests share the global theEnvParam.LoadError, which has to be zero before a load whose
 * error is to be observed.
 */
#include "Calendar/pageobjects/CCartoonElement.h"

#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CExplosion.h"
#include "Calendar/outlines/CFontArc.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/CStar.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/settings/CEnvParam.h"
#include "CartoonTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/outlines/OutlineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace
{
using CartoonTest::Figures;
using CartoonTest::Part;
using OutlineTest::Bytes;
using OutlineTest::Load;
using OutlineTest::RecordBytes;
using OutlineTest::Store;

// The record of an element as its own class writes it, without a class tag.
Bytes ElementRecord(CFontElement& element)
{
    return Store([&](CArchive& ar) { element.Serialize(ar); });
}

Bytes TextRecord(CArtfont& text)
{
    return Store([&](CArchive& ar) { text.Serialize(ar); });
}

// A part array of one part written by hand: the count, the class tag with schema 6, then the part record.
RecordBytes PartArray(const RecordBytes& record)
{
    // Loading through an array rather than calling Serialize on a part matters here, because the
    // class name and schema number reach the loader with the tag in front of the object.
    RecordBytes b;
    b.Word(1).NewClass("CCartoonElement", 6).Append(record);
    return b;
}

COwnedObArray<CCartoonElement> ReadParts(const Bytes& bytes)
{
    COwnedObArray<CCartoonElement> parts;
    Load(bytes, [&](CArchive& ar) { parts.Serialize(ar); });
    return parts;
}

// A new part owns a text object from the start but has no outline, so code working on a fresh part
// may use Text directly while Shape still has to be checked for null.
TEST(CCartoonElement, NewPartDefaults)
{
    CCartoonElement part;
    ASSERT_NE(part.Text, nullptr);
    EXPECT_EQ(part.Shape, nullptr);
    EXPECT_EQ(part.LeaderType, LEADER_ARC);
    EXPECT_EQ(part.LeaderWidth, 0.0f);
    ASSERT_EQ(part.Text->LineAligns.GetSize(), 1);
    EXPECT_EQ(part.Text->LineAligns[0], 4u);
    EXPECT_FALSE(part.Text->FitToFrame);
}

// One hand-written record is varied by its version word, which holds the version times 100 plus
// the leader type: 602 is version 6 with beads, 501 is version 5 with a straight leader, and a
// bare 3 is an old record with an arc. The version decides which optional fields are present, and
// one wrong decision shifts everything read after it.
TEST(CCartoonElement, ReadsRecordsOfEveryVersion)
{
    CFontEllipse ellipse(150, 150, 100, 60, 0, OUTLINE_2PI, 1);
    ellipse.DesignRect = RectF(0, 0, 300, 300);
    CArtfont text;
    text.Text = "Hi";
    text.Frame = RectF(1, 2, 3, 4);
    struct Case
    {
        const char* what;
        int versionWord;
        int leaderType;
        // True when the record carries an extra integer between the leader width and the outline
        // type id, as the version 5 case does.
        bool spareWord;
        bool withText;
    };
    const Case cases[] = {
        {"version 6 reads the text", 603, LEADER_ARC, false, true},
        {"old record: the plain type, no text", 3, LEADER_ARC, false, false},
        {"version 5 skips one word", 501, LEADER_STRAIGHT, true, false},
        {"version 6 beads", 602, LEADER_BEADS, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordBytes record;
        // The box comes first as x, y, width and height, then the version word and the leader
        // width. The loader needs the version at this point, before it reaches the first field
        // that depends on it.
        record.Float(10).Float(20).Float(100).Float(60).Int(c.versionWord).Float(7.5f);
        if (c.spareWord)
            record.Int(0x5A5A5A5A);
        // The point count is a 16-bit word while the type id in front of it takes 32 bits. The
        // negative coordinate in the second point checks that the sign survives.
        record.Int(FE_ELLIPSE).Word(2).Point(150, 140).Point(-5, 90);
        // Each call makes its own temporary, so the pointer and the size come from two equal byte
        // arrays. Both live until the end of the full expression, which keeps the pointer valid
        // during Raw.
        record.Raw(ElementRecord(ellipse).data(), ElementRecord(ellipse).size());
        if (c.withText)
            record.Raw(TextRecord(text).data(), TextRecord(text).size());
        // A sentinel directly behind the record. If the loader read one field too many or too few,
        // the marker would pick up other bytes and not be -7.
        record.Int(-7);

        COwnedObArray<CCartoonElement> parts;
        int marker = 0;
        Load(PartArray(record).Get(),
             [&](CArchive& ar)
             {
                 parts.Serialize(ar);
                 ar >> marker;
             });
        EXPECT_EQ(marker, -7) << "the record ends where its version says";
        ASSERT_EQ(parts.GetSize(), 1);
        const CCartoonElement& part = *parts[0];
        EXPECT_EQ(part.TextBox.X, 10.0f);
        EXPECT_EQ(part.TextBox.Height, 60.0f);
        EXPECT_EQ(part.LeaderType, c.leaderType);
        EXPECT_EQ(part.LeaderWidth, 7.5f);
        ASSERT_EQ(part.Points.GetSize(), 2);
        EXPECT_EQ(part.Points[1].X, -5.0f);
        ASSERT_NE(part.Shape, nullptr);
        EXPECT_STREQ(part.Shape->GetRuntimeClass()->m_lpszClassName, "CFontEllipse");
        // A record without text still leaves a usable Text object, just with an empty string.
        EXPECT_EQ(part.Text->Text, c.withText ? CString("Hi") : CString(""));
    }
}

TEST(CCartoonElement, TypeIdsPickTheOutlineClass)
{
    // The three-point arcs report themselves as arcs in object arrays, so their own class is checked.
    const struct
    {
        int typeId;
        // std::type_info cannot be copied, so the table holds references; the objects behind
        // typeid live until the program ends.
        const std::type_info& type;
    } cases[] = {{FE_POLYLINE, typeid(CFontPolyline)},    {FE_3PARC, typeid(CFont3parc)},
                 {FE_3PCIRCLE, typeid(CFont3pCircle)},    {FE_BSPLINE, typeid(CBSpline)},
                 {FE_ROUNDRECT, typeid(CRoundRectangle)}, {FE_STAR, typeid(CStar)},
                 {FE_EXPLOSION, typeid(CExplosion)},      {FE_POLYSHAPE, typeid(CPolyShape)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typeId);
        std::unique_ptr<CFontElement> element = CreateElementByTypeId(c.typeId);
        // This has to stop the test on null, since typeid on a dereferenced null pointer of a
        // polymorphic type throws std::bad_typeid.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(typeid(*element), c.type);
        // Written and read back inside a part, the outline comes back as its own class.
        COwnedObArray<CCartoonElement> parts;
        auto part = std::make_unique<CCartoonElement>();
        part->Shape = std::move(element);
        parts.Add(std::move(part));
        const Bytes bytes = Store([&](CArchive& ar) { parts.Serialize(ar); });
        COwnedObArray<CCartoonElement> read = ReadParts(bytes);
        ASSERT_NE(read[0]->Shape, nullptr);
        EXPECT_EQ(typeid(*read[0]->Shape), c.type);
    }
    // Ids without an outline class give a null pointer instead of an exception, so the caller has
    // to check the result. The load test further down uses the same three ids to see that a record
    // carrying them is rejected.
    EXPECT_EQ(CreateElementByTypeId(8), nullptr);
    EXPECT_EQ(CreateElementByTypeId(0), nullptr);
    EXPECT_EQ(CreateElementByTypeId(21), nullptr);
}

TEST(CCartoonElement, WritesTheCurrentRecordByteForByte)
{
    CCartoonElement part;
    part.Shape = std::make_unique<CRoundRectangle>(30.0f);
    part.TextBox = RectF(1.5f, 2.5f, 120, 80);
    part.LeaderType = LEADER_BEADS;
    part.LeaderWidth = 9.25f;
    part.Points.Add(PointF(200, 150));
    part.Text->Text = "AB";

    RecordBytes record;
    // The version word is 6 * 100 + 2 for beads. The outline's type id stands before the points,
    // whereas the outline's own record follows them, with the text last.
    record.Float(1.5f).Float(2.5f).Float(120).Float(80).Int(602).Float(9.25f).Int(FE_ROUNDRECT);
    record.Word(1).Point(200, 150);
    const Bytes outline = ElementRecord(*part.Shape);
    const Bytes text = TextRecord(*part.Text);
    record.Raw(outline.data(), outline.size()).Raw(text.data(), text.size());
    EXPECT_EQ(Store([&](CArchive& ar) { part.Serialize(ar); }), record.Get());

    // Read back and written again, the array's bytes stay the same.
    COwnedObArray<CCartoonElement> parts;
    // The array owns its elements, so it gets a heap copy; the part itself lives on the stack and
    // must not be handed over.
    parts.Add(part.Clone());
    const Bytes first = Store([&](CArchive& ar) { parts.Serialize(ar); });
    COwnedObArray<CCartoonElement> read = ReadParts(first);
    EXPECT_EQ(Store([&](CArchive& ar) { read.Serialize(ar); }), first);
}

// A missing outline cannot be expressed in the record, so null does not survive a round trip: the
// part comes back with an empty CFontPolyline in its place.
TEST(CCartoonElement, APartWithoutOutlineStoresAnEmptyPolyline)
{
    COwnedObArray<CCartoonElement> parts;
    parts.Add(std::make_unique<CCartoonElement>());
    // A null output buffer is acceptable here because a part without an outline reports no hit at
    // all.
    EXPECT_EQ(parts[0]->HitTest(nullptr, TRUE, 0, 0), PARTHIT_NONE);
    const Bytes bytes = Store([&](CArchive& ar) { parts.Serialize(ar); });
    // The id starts at byte 2 + 21 + 24 = 47, which is not aligned for an int, so it is copied out
    // with memcpy rather than read through a cast pointer.
    int typeId = 0;
    // Count (2), class tag (2 + 2 + 2 + 15), box (16), version word, width: the type id follows.
    std::memcpy(&typeId, bytes.data() + 2 + 21 + 24, 4);
    EXPECT_EQ(typeId, FE_POLYLINE);
    COwnedObArray<CCartoonElement> read = ReadParts(bytes);
    ASSERT_NE(read[0]->Shape, nullptr);
    EXPECT_STREQ(read[0]->Shape->GetRuntimeClass()->m_lpszClassName, "CFontPolyline");
}

// Unknown outline types, and negative version words (whose leader type could not be written back), end
// the load.
TEST(CCartoonElement, AnUnknownOutlineTypeOrNegativeVersionEndsTheLoadWithoutAMessageOfItsOwn)
{
    // With division that truncates toward zero, -97 splits into version 0 and leader type -97, and
    // -601 into version -6 and type -1. These two use a valid outline id, so the version word is
    // the sole reason for the load to fail.
    const struct
    {
        int versionWord;
        int typeId;
    } cases[] = {{603, 8}, {603, 0}, {603, 21}, {603, -3}, {-97, FE_ELLIPSE}, {-601, FE_ELLIPSE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.versionWord << " " << c.typeId);
        // Has to exist before the load, so that a message box shown during it is recorded and can
        // be counted as a failure.
        RecordingMessageBox boxes;
        // Cleared for each case; otherwise the 1 left by the previous case would satisfy the check
        // below even if this load reported nothing.
        theEnvParam.LoadError = 0;
        RecordBytes record;
        record.Float(0).Float(0).Float(100).Float(60).Int(c.versionWord).Float(5).Int(c.typeId).Word(0);
        // What follows would read as an outline (a whole old-form part with a known type); nothing of it
        // may be taken as part data.
        if (c.typeId == FE_ELLIPSE)
        {
            CFontEllipse ellipse;
            const Bytes outline = ElementRecord(ellipse);
            record.Raw(outline.data(), outline.size());
        }
        else
            record.Int(1).Int(2).Int(3);
        bool threw = false;
        try
        {
            ReadParts(PartArray(record).Get());
        }
        catch (const CArchiveException& e)
        {
            threw = true;
            EXPECT_NE(e.m_cause, CArchiveException::none) << "the page reader reports a format error";
        }
        EXPECT_TRUE(threw);
        EXPECT_EQ(theEnvParam.LoadError, 1);
        EXPECT_TRUE(boxes.Texts().empty());
    }
    // The flag is global, so it is put back for the tests that run after this one.
    theEnvParam.LoadError = 0;
}

// Setting a point beyond the end grows the list and fills the gap with (0, 0): index 1 on an empty
// list gives two points, index 4 then gives five. A negative index throws, while removing an index
// past the end, such as 5 of 3, changes nothing. Removing point 0 moves the others down by one.
TEST(CCartoonElement, PointListOperations)
{
    CCartoonElement part;
    part.SetPointAt(1, 5, 6);
    part.SetPointAt(4, 7, 8);
    ASSERT_EQ(part.Points.GetSize(), 5);
    EXPECT_EQ(part.Points[0], PointF(0, 0));
    EXPECT_EQ(part.Points[2], PointF(0, 0));
    EXPECT_EQ(part.Points[3], PointF(0, 0));
    EXPECT_EQ(part.Points[4], PointF(7, 8));
    EXPECT_THROW(part.SetPointAt(-1, 0, 0), CInvalidArgException);

    part.ResetPoints(1, 2);
    part.SetPointAt(1, 3, 4);
    part.SetPointAt(2, 5, 6);
    part.RemovePointAt(5);
    EXPECT_EQ(part.Points.GetSize(), 3);
    part.RemovePointAt(0);
    ASSERT_EQ(part.Points.GetSize(), 2);
    EXPECT_EQ(part.Points[0], PointF(3, 4));
    part.ResetPoints(9, 9);
    ASSERT_EQ(part.Points.GetSize(), 1);
    EXPECT_EQ(part.Points[0], PointF(9, 9));
}

// Clone copies the outline and text objects instead of sharing them. The pointer comparison shows
// this for the outline, and changing the copy's text without touching the source shows it for the
// text.
TEST(CCartoonElement, CloneIsSeparate)
{
    auto source = Part(RectF(0, 0, 100, 60), {PointF(150, 30), PointF(10, 90)}, LEADER_BEADS, 14);
    source->Text->Text = "one";
    std::unique_ptr<CCartoonElement> copy = source->Clone();
    EXPECT_EQ(copy->LeaderType, LEADER_BEADS);
    EXPECT_EQ(copy->LeaderWidth, 14.0f);
    EXPECT_EQ(copy->TextBox, source->TextBox);
    EXPECT_EQ(copy->Points, source->Points);
    ASSERT_NE(copy->Shape, nullptr);
    EXPECT_NE(copy->Shape.get(), source->Shape.get());
    EXPECT_EQ(copy->Text->Text, CString("one"));
    copy->Text->Text = "two";
    EXPECT_EQ(source->Text->Text, CString("one"));
}

TEST(CCartoonElement, HitCodesInTheirOrder)
{
    // Box 100 x 60, centre (50, 30); the leader runs straight right, so the width handle lies 12 units
    // below the centre.
    auto part = Part(RectF(0, 0, 100, 60), {PointF(150, 30), PointF(40, 100)});
    struct Case
    {
        const char* what;
        float x, y;
        int code;
    };
    // The sensitive zone of a point hangs below it: (150, 36) hits the point at (150, 30), but
    // (150, 29) does not. The width handle at (50, 42) is likewise hit at (50, 48), although the
    // box covers that spot too. The box answers a little inside its border, which is why (30, 2)
    // hits nothing.
    const Case cases[] = {
        {"inside the box", 50, 20, PARTHIT_BOX},
        {"width handle inside the box wins over it", 50, 48, PARTHIT_WIDTH},
        {"6 below a leader point", 150, 36, PARTHIT_POINT + 0},
        {"1 above a leader point", 150, 29, PARTHIT_NONE},
        {"second leader point", 40, 105, PARTHIT_POINT + 1},
        {"corner x, y", 1, 1, PARTHIT_X0Y0},
        {"corner x, y + h", 2, 58, PARTHIT_X0Y1},
        {"corner x + w, y + h", 98, 59, PARTHIT_X1Y1},
        {"corner x + w, y", 99, 2, PARTHIT_X1Y0},
        {"left edge", -3, 30, PARTHIT_X0},
        {"right edge", 103, 28, PARTHIT_X1},
        {"top edge", 52, -2, PARTHIT_Y0},
        {"bottom edge", 47, 61, PARTHIT_Y1},
        {"on the border, between handles", 30, 2, PARTHIT_NONE},
        {"far away", 300, 300, PARTHIT_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PointF out[3];
        EXPECT_EQ(part->HitTest(out, TRUE, c.x, c.y), c.code);
    }

    // Point 0 of a later part is its link and never hit; point 1 is.
    PointF out[3];
    EXPECT_EQ(part->HitTest(out, FALSE, 150, 36), PARTHIT_NONE);
    EXPECT_EQ(part->HitTest(out, FALSE, 40, 105), PARTHIT_POINT + 1);
}

TEST(CCartoonElement, MirroredBoxSwapsEdgeCodesButNotCorners)
{
    // Stored from x = 100 leftwards: the visual left edge lies at x = 0.
    auto part = Part(RectF(100, 0, -100, 60), {});
    PointF out[3];
    // Codes follow the stored box, not the visible one. X0 belongs to the side at X = 100 and X1
    // to the side at X + Width = 0, and the corners keep to the same rule. The last check shows
    // that a negative width does not stop the inside from being recognised.
    EXPECT_EQ(part->HitTest(out, TRUE, 0, 30), PARTHIT_X1);
    EXPECT_EQ(part->HitTest(out, TRUE, 100, 30), PARTHIT_X0);
    EXPECT_EQ(part->HitTest(out, TRUE, 99, 1), PARTHIT_X0Y0);
    EXPECT_EQ(part->HitTest(out, TRUE, 1, 59), PARTHIT_X1Y1);
    EXPECT_EQ(part->HitTest(out, TRUE, 50, 30), PARTHIT_BOX);
}

TEST(CCartoonElement, OutlineHandlesComeFirst)
{
    auto part = Part(RectF(0, 0, 200, 120), {PointF(300, 60)});
    part->Shape = std::make_unique<CRoundRectangle>(30.0f);
    part->Shape->DesignRect = RectF(0, 0, 300, 300);
    CPointFArray handles, starts, ends;
    // The handles are computed for the part's own box, so they are in the coordinates HitTest
    // works with.
    ASSERT_TRUE(part->Shape->GetAdjustHandles(handles, starts, ends, 0, 0, 200, 120));
    ASSERT_GT(handles.GetSize(), 0);
    const PointF h = handles[0];
    PointF out[3];
    // A hit on an outline handle also fills the caller's buffer with the handle and its start and
    // end point, in that order. The buffer therefore needs room for three points.
    EXPECT_EQ(part->HitTest(out, TRUE, h.X, h.Y + 6), PARTHIT_HANDLE + 0);
    EXPECT_EQ(out[0], h);
    EXPECT_EQ(out[1], starts[0]);
    EXPECT_EQ(out[2], ends[0]);
}

TEST(CCartoonElement, HandlesAndPointsBeyondAnyPageOrNoNumberAreNeverHit)
{
    // Outlines made or dragged through code can still place their handle anywhere; the tested point may be
    // anything a caller turned. Neither becomes a hit of its own: the box still answers for its inside, and
    // a point that is no number hits nothing, not even the leader point whose diamond holds (0, 0).
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    struct Outline
    {
        const char* what;
        float radius;
        RectF design;
    };
    const Outline outlines[] = {
        {"radius far off", 1e30f, RectF(0, 0, 300, 300)},
        {"radius no number", NaN, RectF(0, 0, 300, 300)},
        {"radius infinite", -Infinity, RectF(0, 0, 300, 300)},
        {"design rectangle far off", 10.0f, RectF(0, 6.9e22f, 4.5e30f, 6e28f)},
    };
    struct Probe
    {
        const char* what;
        float x, y;
        int code;
    };
    const Probe probes[] = {
        {"inside the box", 50, 20, PARTHIT_BOX},
        {"6 below the far leader point", 1e20f, 6, PARTHIT_NONE},
        {"no number", NaN, NaN, PARTHIT_NONE},
        {"x no number", NaN, 0, PARTHIT_NONE},
        {"infinite", Infinity, -Infinity, PARTHIT_NONE},
        {"far off", 3e9f, -3e9f, PARTHIT_NONE},
    };
    for (const Outline& o : outlines)
    {
        SCOPED_TRACE(o.what);
        // The second leader point sits at (0, -6), so its zone reaches (0, 0). A NaN coordinate
        // that was turned into zero on the way would wrongly hit it.
        auto part = Part(RectF(0, 0, 100, 60), {PointF(150, 30), PointF(0, -6), PointF(1e20f, 0)});
        part->Shape = std::make_unique<CRoundRectangle>(o.radius);
        part->Shape->DesignRect = o.design;
        for (const Probe& p : probes)
        {
            SCOPED_TRACE(p.what);
            PointF out[3];
            EXPECT_EQ(part->HitTest(out, TRUE, p.x, p.y), p.code);
        }
    }
}

// A bead string reaches 3 units past its tip, so 100 becomes 103 on both axes; a straight leader
// ends exactly at its tip. The mirrored box covers x 0 to 50 and y 0 to 60, and the tip at x = -20
// widens that to 70 units from -20 to 50.
TEST(CCartoonElement, BoundsHoldBoxAndTips)
{
    auto beads = Part(RectF(0, 0, 50, 50), {PointF(100, 100)}, LEADER_BEADS);
    EXPECT_EQ(beads->GetBounds(), RectF(0, 0, 103, 103));
    auto straight = Part(RectF(0, 0, 50, 50), {PointF(100, 100)}, LEADER_STRAIGHT);
    EXPECT_EQ(straight->GetBounds(), RectF(0, 0, 100, 100));
    auto mirrored = Part(RectF(50, 60, -50, -60), {PointF(-20, 10)}, LEADER_ARC);
    EXPECT_EQ(mirrored->GetBounds(), RectF(-20, 0, 70, 60));
}

TEST(CCartoonElement, LeaderWidthIsCorrectedIntoRange)
{
    const struct
    {
        float width;
        float expected;
    } cases[] = {{0, 12}, {5.9f, 12}, {40, 19.8f}, {20, 20}, {6, 6}, {30, 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        auto part = Part(RectF(0, 0, 100, 60), {PointF(150, 30)}, LEADER_STRAIGHT, c.width);
        Gdiplus::GraphicsPath path;
        part->BuildPath(path, FALSE);
        EXPECT_NEAR(part->LeaderWidth, c.expected, 1e-4);
    }
}

TEST(CCartoonElement, StraightLeaderIsAWedgeFromTheCentre)
{
    auto part = Part(RectF(0, 0, 100, 60), {PointF(150, 30)}, LEADER_STRAIGHT, 12);
    Gdiplus::GraphicsPath path;
    part->BuildPath(path, FALSE);
    const auto figures = Figures(path);
    ASSERT_EQ(figures.size(), 2u) << "bubble, then the leader";
    // The centre is (50, 30), and the width of 12 is applied to both sides of it, so the base runs
    // from 18 to 42 and is 24 units long, not 12.
    const std::vector<PointF> wedge = {PointF(50, 18), PointF(150, 30), PointF(50, 42)};
    EXPECT_EQ(figures[1], wedge);
}

TEST(CCartoonElement, PartWithoutOutlineAddsNothingAndWithoutPointsOnlyItsBubble)
{
    CCartoonElement bare;
    bare.Points.Add(PointF(150, 30));
    Gdiplus::GraphicsPath path;
    bare.BuildPath(path, TRUE);
    // The empty path matters for the second half too: the same path is used again, and its figure
    // count of 1 holds because the part without outline added nothing, despite having a leader
    // point.
    EXPECT_EQ(path.GetPointCount(), 0);

    auto lonely = Part(RectF(0, 0, 100, 60), {});
    lonely->BuildPath(path, TRUE);
    EXPECT_EQ(Figures(path).size(), 1u);
}

// The angle theta runs from the box centre to the tip, and the base is turned depending on the
// range theta falls in. For the tip (150, 40), theta is atan2(10, 100), and the base angle 2 theta
// + 90 degrees puts the base points near (52.4, 18.2) and (47.6, 41.8). For (70, 110) the angle is
// 180 degrees, giving (62, 30) and (38, 30).
TEST(CCartoonElement, ArcLeaderTurnsItsBaseByQuarter)
{
    const PointF c(50, 30);
    struct Case
    {
        const char* what;
        PointF tip;
        double baseAngle; // in terms of theta
    };
    const double theta1 = std::atan2(10.0, 100.0);
    const double theta2 = std::atan2(80.0, 20.0);
    const Case cases[] = {
        {"first eighth: 2 theta + quarter", PointF(150, 40), 2 * theta1 + 1.570796326795},
        {"past three eighths: half a turn", PointF(70, 110), 3.14159265359},
    };
    // Makes sure that the second tip really lies beyond three eighths of pi, 1.178; atan2(80, 20)
    // is about 1.326.
    ASSERT_GT(theta2, 1.1780972450962501);
    for (const Case& c2 : cases)
    {
        SCOPED_TRACE(c2.what);
        auto part = Part(RectF(0, 0, 100, 60), {c2.tip}, LEADER_ARC, 12);
        Gdiplus::GraphicsPath path;
        part->BuildPath(path, FALSE);
        const auto figures = Figures(path);
        ASSERT_EQ(figures.size(), 2u);
        const std::vector<PointF>& leader = figures[1];
        ASSERT_GT(leader.size(), 3u) << "two arcs, not a straight wedge";
        // The base points, up to whole-unit truncation.
        const PointF b1(c.X - 12 * float(std::cos(c2.baseAngle)), c.Y - 12 * float(std::sin(c2.baseAngle)));
        const PointF b2(c.X + 12 * float(std::cos(c2.baseAngle)), c.Y + 12 * float(std::sin(c2.baseAngle)));
        EXPECT_NEAR(leader.front().X, b1.X, 1.0);
        EXPECT_NEAR(leader.front().Y, b1.Y, 1.0);
        EXPECT_NEAR(leader.back().X, b2.X, 1.0);
        EXPECT_NEAR(leader.back().Y, b2.Y, 1.0);
        // The curve passes through the tip.
        bool throughTip = false;
        for (const PointF& p : leader)
            throughTip =
                throughTip || (std::fabs(p.X - c2.tip.X) < 0.01f && std::fabs(p.Y - c2.tip.Y) < 0.01f);
        EXPECT_TRUE(throughTip);
    }
}

TEST(CCartoonElement, ArcLeaderThatCannotBeMadeIsAStraightWedge)
{
    // A far tip just above the centre line: the base stands vertical (after truncation) from (50, 19) to
    // (50, 41), and the tip is level with its upper end.
    auto part = Part(RectF(0, 0, 100, 60), {PointF(1000, 19), PointF(150, 80)}, LEADER_ARC, 12);
    Gdiplus::GraphicsPath path;
    part->BuildPath(path, FALSE);
    const auto figures = Figures(path);
    ASSERT_EQ(figures.size(), 3u) << "bubble and both leaders";
    const std::vector<PointF> wedge = {PointF(50, 19), PointF(1000, 19), PointF(50, 41)};
    EXPECT_EQ(figures[1], wedge);
    EXPECT_GT(figures[2].size(), 3u);
}

// Beads are placed by their distance s from the tip towards the centre (15, 15), 100 units away.
// They start at 0.1 and advance by 9 plus 300 / 99, about 12.03, while s is below 100. That gives
// nine beads, the last near 96.3.
TEST(CCartoonElement, BeadStringGrowsFromTheTip)
{
    // Box 30 x 30 keeps the width 3: every bead has radius 3.
    auto part = Part(RectF(0, 0, 30, 30), {PointF(115, 15)}, LEADER_BEADS, 3);
    Gdiplus::GraphicsPath path;
    part->BuildPath(path, FALSE);
    ASSERT_EQ(part->LeaderWidth, 3.0f);
    auto figures = Figures(path);
    // Drops the bubble, so that index i in the figures matches index i in the expected distances.
    figures.erase(figures.begin());
    std::vector<float> expected;
    for (float s = 0.1f; s < 100;)
    {
        expected.push_back(s);
        const float s1 = s + 9;
        s = s1 + 3.0f * 100 / 99;
    }
    ASSERT_EQ(figures.size(), expected.size());
    EXPECT_NEAR(expected[1], 0.1 + 9 + 300.0 / 99, 1e-4);
    for (size_t i = 0; i < figures.size(); ++i)
    {
        Gdiplus::GraphicsPath bead;
        // The figure holds the circle's Bezier points. Joined by straight lines, they still span
        // the same square as the circle, so width 6 means radius 3, and X + 3 is the centre.
        bead.AddLines(figures[i].data(), int(figures[i].size()));
        RectF bounds;
        bead.GetBounds(&bounds);
        EXPECT_NEAR(bounds.Width, 6, 0.05);
        EXPECT_NEAR(bounds.X + 3, 115 - expected[i], 0.05) << "bead " << i;
    }
}

// These are the inputs on which the stepping could fail to advance or has no distance to cover.
// The string ends after one bead when the width is zero or the tip is closer than 1 to the centre,
// and with the tip on the centre there is no bead.
TEST(CCartoonElement, BeadStringEndsWithoutWidthOrRoomToGrow)
{
    struct Case
    {
        const char* what;
        RectF box;
        PointF tip;
        size_t beads;
    };
    const Case cases[] = {
        {"box without height: no width", RectF(0, 0, 100, 0), PointF(500, 0), 1},
        {"tip within 1 of the centre", RectF(0, 0, 100, 60), PointF(50.5f, 30), 1},
        {"tip on the centre", RectF(0, 0, 100, 60), PointF(50, 30), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto part = Part(c.box, {c.tip}, LEADER_BEADS, 0);
        Gdiplus::GraphicsPath path;
        part->BuildPath(path, FALSE);
        size_t beads = 0;
        for (const auto& figure : Figures(path))
            beads += figure.size() == 13 ? 1 : 0; // a circle is four Bezier pieces
        EXPECT_EQ(beads, c.beads);
    }
}

// Winding is compared by the sign of the enclosed area. With y pointing down, the wedge (50, 18),
// (150, 30), (50, 42) and the clockwise box both come out positive, so that box stays as it is.
// The anticlockwise box has the opposite sign and its points are reversed, but just when the
// caller asks for the test.
TEST(CCartoonElement, OrientationTestReversesABubbleWoundAgainstItsLeader)
{
    const PointF clockwise[] = {PointF(0, 0), PointF(100, 0), PointF(100, 60), PointF(0, 60), PointF(0, 0)};
    const PointF anticlockwise[] = {PointF(0, 0), PointF(0, 60), PointF(100, 60), PointF(100, 0),
                                    PointF(0, 0)};
    struct Case
    {
        const char* what;
        const PointF* outline;
        BOOL test;
        bool reversed;
    };
    const Case cases[] = {
        {"same way as the wedge", clockwise, TRUE, false},
        {"against the wedge", anticlockwise, TRUE, true},
        {"against the wedge, no test", anticlockwise, FALSE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto part = Part(RectF(0, 0, 100, 60), {PointF(150, 30)}, LEADER_STRAIGHT, 12);
        auto outline = std::make_unique<CFontPolyline>(c.outline, 5);
        // Equal to the part's box, so the outline is not scaled and its points can be compared
        // with the input exactly.
        outline->DesignRect = RectF(0, 0, 100, 60);
        part->Shape = std::move(outline);
        Gdiplus::GraphicsPath path;
        part->BuildPath(path, c.test);
        const auto figures = Figures(path);
        ASSERT_EQ(figures.size(), 2u);
        std::vector<PointF> bubble(c.outline, c.outline + 5);
        if (c.reversed)
            std::reverse(bubble.begin(), bubble.end());
        EXPECT_EQ(figures[0], bubble);
    }
}

// The comparison needs a leader to compare with. With an empty point list it has to be skipped
// even when requested, and the bubble is still drawn.
TEST(CCartoonElement, OrientationTestOfAPartWithoutLeaderReadsNoPoint)
{
    auto part = Part(RectF(0, 0, 100, 60), {});
    Gdiplus::GraphicsPath path;
    part->BuildPath(path, TRUE);
    EXPECT_EQ(Figures(path).size(), 1u);
}

} // namespace
