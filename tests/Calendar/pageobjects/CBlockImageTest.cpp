/*
 * Checks how a group of page objects derives its geometry and its picture from its members. The
 * tests hand source objects to MakeGroup, which leaves clones in Members and fills the group's
 * Frame, RenderRect and each member's corner points. A change of size begins at the group's Frame:
 * NormalizeFrame compares it with CropRect, the size taken by the previous pass, stretches the
 * corners and rebuilds the children's frames. GetBitmap then puts the children's bitmaps together
 * and caches the result until Dirty is set or the scale changes. Since the members are clones,
 * later checks read group->Members and not the source objects.
 */
#include "Calendar/pageobjects/CBlockImage.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "platform/graphics/CRgn.h"
#include "tests/Calendar/pageobjects/GroupTestSupport.h"
#include "tests/Calendar/pageobjects/ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace GroupTest;

// Pixels are 0xAARRGGBB with full alpha here, so a whole pixel can be compared at once, and a
// shift right by 24 leaves the alpha alone for the transparency checks.
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t Yellow = 0xFFFFFF00u;

// EXPECT_FLOAT_EQ allows four units in the last place: enough for rounding noise, far too little
// to hide a lost page unit. The checks are not fatal, so a wrong X still lets Y be reported.
void ExpectPoint(const PointF& actual, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(actual.X, x) << what;
    EXPECT_FLOAT_EQ(actual.Y, y) << what;
}

void ExpectRect(const RectF& actual, float x, float y, float w, float h, const char* what = "")
{
    EXPECT_FLOAT_EQ(actual.X, x) << what;
    EXPECT_FLOAT_EQ(actual.Y, y) << what;
    EXPECT_FLOAT_EQ(actual.Width, w) << what;
    EXPECT_FLOAT_EQ(actual.Height, h) << what;
}

TEST(CBlockImageTest, NewGroupIsKind12WithoutStyleOrMembers)
{
    CBlockImage group;
    EXPECT_EQ(group.Kind, KIND_BLOCKIMAGE);
    EXPECT_EQ(group.ShapeId, -1);
    EXPECT_TRUE(group.Styles.IsEmpty());
    EXPECT_TRUE(group.Members.IsEmpty());
    EXPECT_FALSE(group.ExtraObject);
    // In an MFC archive the class name and schema number go into the stored class record, so a
    // change to either one changes the files. Group and member are versioned separately, 8 against
    // 6.
    EXPECT_STREQ(group.GetRuntimeClass()->m_lpszClassName, "CBlockImage");
    EXPECT_EQ(group.GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 8);
    EXPECT_EQ(CBlockRImage().GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 6);
}

TEST(CBlockImageTest, MemberHoldsACloneThatBelongsToNoModelArea)
{
    // The index 3 is given to the source so that a plain copy would carry it along. The member's
    // clone has to come out with -1 while the source keeps its 3.
    TwoColourObject object(RectF(1, 2, 3, 4), Red, Blue);
    object.ModelAreaIndex = 3;
    CBlockRImage member(&object);
    ASSERT_TRUE(member.Child);
    EXPECT_NE(member.Child.get(), &object);
    EXPECT_EQ(member.Child->ModelAreaIndex, -1);
    EXPECT_EQ(object.ModelAreaIndex, 3);
    ExpectRect(member.Child->Frame, 1, 2, 3, 4);
    // A null source is accepted and leaves Child null, so code that walks Members has to test
    // Child before using it.
    EXPECT_FALSE(CBlockRImage(nullptr).Child);
}

// The union of the frames runs from x 10 to 170 and y 20 to 80, hence 160 by 60. The render
// rectangles are united separately: 6 to 170 and 16 to 80, hence 164 by 64.
TEST(CBlockImageTest, TwoObjectsSideBySideMakeTheirUnion)
{
    TwoColourObject left(RectF(10, 20, 100, 50), Red, Red);
    TwoColourObject right(RectF(110, 30, 60, 50), Blue, Blue);
    // The left object's rendering reaches 4 units beyond its frame on every side.
    left.RenderRect = RectF(6, 16, 108, 58);
    auto group = MakeGroup({&left, &right});

    ExpectRect(group->Frame, 10, 20, 160, 60, "frame");
    ExpectRect(group->RenderRect, 6, 16, 164, 64, "render rectangle");
    // Corners are stored row by row: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Index
    // 2 is therefore not the corner that follows 1 when walking around the frame.
    const CBlockRImage& first = *group->Members[0];
    ExpectPoint(first.FrameCorners[0], 0, 0, "first top-left");
    ExpectPoint(first.FrameCorners[1], 100, 0, "first top-right");
    ExpectPoint(first.FrameCorners[2], 0, 50, "first bottom-left");
    ExpectPoint(first.FrameCorners[3], 100, 50, "first bottom-right");
    ExpectPoint(first.BoundsCorners[0], 0, 0, "first bounds top-left");
    ExpectPoint(first.BoundsCorners[3], 108, 58, "first bounds bottom-right");
    const CBlockRImage& second = *group->Members[1];
    // The two corner sets have different origins. Frame corners count from the group's frame: 110
    // - 10 = 100 and 30 - 20 = 10. Bounds corners count from its render rectangle: 110 - 6 = 104
    // and 30 - 16 = 14.
    ExpectPoint(second.FrameCorners[0], 100, 10, "second top-left");
    ExpectPoint(second.FrameCorners[3], 160, 60, "second bottom-right");
    ExpectPoint(second.BoundsCorners[0], 104, 14, "second bounds top-left");
    // The distance from frame to render rectangle, 6 - 10 = -4, is held as a fraction of the
    // frame's size, so it keeps its meaning when the group is resized.
    EXPECT_FLOAT_EQ(group->RenderOffsetX, -4.0f / 160.0f);
    EXPECT_FLOAT_EQ(group->RenderOffsetY, -4.0f / 60.0f);
    // The members keep their frames (in page units until the first rendering).
    ExpectRect(first.Child->Frame, 10, 20, 100, 50, "first child");
}

// Both sizes run over even values, so half of each is whole: a width of 40 puts the corners 20 to
// either side of the centre. Should the turn yield 19.999998, plain truncation would make it 19
// and the member would shrink.
TEST(CBlockImageTest, ObjectsAtOddSizesKeepTheirFramesWhenUnrotated)
{
    // Corners of unrotated objects are whole offsets from the centre but for rounding noise of the turn;
    // none of them may lose a unit.
    for (int w = 2; w < 120; w += 2)
        for (int h = 2; h < 120; h += 6)
        {
            TwoColourObject a(RectF(3.0f, 7.0f, static_cast<float>(w), static_cast<float>(h)), Red, Red);
            // A second member is needed because UpdateBounds leaves a group of one without
            // corners.
            TwoColourObject b(RectF(200, 200, 10, 10), Red, Red);
            auto group = MakeGroup({&a, &b});
            const CBlockRImage& member = *group->Members[0];
            // Exact equality, since a whole result is expected here. The fatal form stops at the
            // first failing size, which the message names, instead of reporting hundreds of them.
            ASSERT_EQ(member.FrameCorners[3].X - member.FrameCorners[0].X, static_cast<float>(w))
                << w << "x" << h;
            ASSERT_EQ(member.FrameCorners[3].Y - member.FrameCorners[0].Y, static_cast<float>(h))
                << w << "x" << h;
        }
}

// UpdateBounds needs two members before it computes anything. It is called once with none and once
// with one, and neither call may touch the frame or the member's corners.
TEST(CBlockImageTest, GroupOfOneOrNoneIsLeftAsItIs)
{
    TwoColourObject only(RectF(10, 20, 30, 40), Red, Red);
    CBlockImage group;
    // An arbitrary frame unlike that of the member, so that any recomputation would show.
    group.Frame = RectF(1, 2, 3, 4);
    group.UpdateBounds();
    group.Members.Add(std::make_unique<CBlockRImage>(&only));
    group.UpdateBounds();
    ExpectRect(group.Frame, 1, 2, 3, 4);
    ExpectPoint(group.Members[0]->FrameCorners[3], 0, 0, "corners untouched");
}

// The corners of turned members: each is the frame corner turned about the member's frame centre, the
// offsets from the centre truncated to whole units. Frame (100, 100, 80, 40), centre (140, 120).
TEST(CBlockImageTest, TurnedMemberCornersAndTheFrameRebuiltFromThem)
{
    struct Case
    {
        double Angle;
        PointF Corners[4]; // top-left, top-right, bottom-left, bottom-right, in page units
        // Truncation pulls each corner towards the centre by less than one unit per axis. At 30
        // degrees the top corners (116, 83) and (184, 122) are about 78.4 apart instead of 80, so
        // the original frame can't come back exactly. Quarter turns give whole offsets and allow
        // no deviation.
        float Tolerance;   // of the rebuilt frame against the original
        PointF GroupSize;  // with the second member at the page origin
    };
    // Positive angles turn clockwise on a page whose y grows downwards. At 90 degrees the top-left
    // offset (-40, -20) becomes (20, -40), which added to the centre (140, 120) gives (160, 80).
    const Case cases[] = {
        {0.0, {{100, 100}, {180, 100}, {100, 140}, {180, 140}}, 0.0f, {180, 140}},
        {90.0, {{160, 80}, {160, 160}, {120, 80}, {120, 160}}, 0.0f, {160, 160}},
        {180.0, {{180, 140}, {100, 140}, {180, 100}, {100, 100}}, 0.0f, {180, 140}},
        // (-40, -20) turned by 30 degrees is (-24.64, -37.32): truncated to (-24, -37).
        {30.0, {{116, 83}, {184, 122}, {96, 118}, {164, 157}}, 2.0f, {184, 157}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Angle);
        TwoColourObject turned(RectF(100, 100, 80, 40), Red, Blue);
        turned.Angle = c.Angle;
        // A second member at the page origin keeps the group's origin there.
        TwoColourObject anchor(RectF(0, 0, 10, 10), Green, Green);
        // Stored corners are relative to the group's origin. With that origin at (0, 0) they can
        // be compared directly with the page units of the table.
        auto group = MakeGroup({&turned, &anchor});
        ExpectRect(group->Frame, 0, 0, c.GroupSize.X, c.GroupSize.Y, "group frame");
        const CBlockRImage& member = *group->Members[0];
        for (int i = 0; i < 4; ++i)
        {
            ExpectPoint(member.FrameCorners[i], c.Corners[i].X, c.Corners[i].Y, "frame corner");
            // The render rectangle equals the frame: the same corners.
            ExpectPoint(member.BoundsCorners[i], c.Corners[i].X, c.Corners[i].Y, "bounds corner");
        }

        // Rebuilt from the corners: the frame it had, up to the truncation; the angle is kept.
        group->Members[0]->UpdateChildFrame();
        // The rebuilt frame is the one before the turn: 80 by 40 even at 90 degrees, where the
        // corners span 40 by 80. The turn itself stays in Angle.
        const RectF& frame = member.Child->Frame;
        EXPECT_NEAR(frame.X, 100, c.Tolerance);
        EXPECT_NEAR(frame.Y, 100, c.Tolerance);
        EXPECT_NEAR(frame.Width, 80, c.Tolerance);
        EXPECT_NEAR(frame.Height, 40, c.Tolerance);
        EXPECT_EQ(member.Child->Angle, c.Angle);
    }
}

TEST(CBlockImageTest, DoublingTheWidthStretchesEveryMember)
{
    TwoColourObject left(RectF(0, 0, 40, 20), Red, Red);
    TwoColourObject right(RectF(60, 30, 40, 20), Blue, Blue);
    right.Angle = 90.0;
    auto group = MakeGroup({&left, &right});
    // NormalizeFrame rewrites the corners in place, so the old ones are copied first.
    PointF before[2][4];
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 4; ++i)
            before[m][i] = group->Members[m]->FrameCorners[i];
    const RectF frameBefore = group->Frame;
    const float renderWidthBefore = group->RenderRect.Width;

    // The group is 90 by 60 here, because the turned member reaches from x 70 to 90 and y 20 to
    // 60. Setting the width to 180 against a CropRect of 90 gives the factor 2 for x and 1 for y.
    group->Frame.Width *= 2;
    group->NormalizeFrame();

    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(group->Members[m]->FrameCorners[i].X, 2 * before[m][i].X);
            EXPECT_FLOAT_EQ(group->Members[m]->FrameCorners[i].Y, before[m][i].Y);
        }
    EXPECT_FLOAT_EQ(group->RenderRect.Width, 2 * renderWidthBefore);
    // CropRect takes over the new size. This is what makes the second pass below find the factor 1
    // and stretch nothing.
    ExpectRect(group->CropRect, frameBefore.X, frameBefore.Y, 2 * frameBefore.Width, frameBefore.Height);
    // The unrotated member doubles its width and its position follows (relative to the group now).
    ExpectRect(group->Members[0]->Child->Frame, 0, 0, 80, 20, "left member");
    // The member turned upright gets twice its height (its width lies along the group's height).
    const RectF& turned = group->Members[1]->Child->Frame;
    // Doubling x moves the turned member from 70 to 90 out to 140 to 180, while y stays at 20 to
    // 60. Measured along the child's own axes, the width remains 40 and the height grows from 20
    // to 40.
    EXPECT_FLOAT_EQ(turned.Width, 40);
    EXPECT_FLOAT_EQ(turned.Height, 40);
    // A stretched child has to render again at its new size, and the group's own bitmap is out of
    // date with it.
    EXPECT_TRUE(group->Members[0]->ChildDirty);
    EXPECT_TRUE(group->Dirty);

    // A second pass at the same size stretches nothing more.
    group->NormalizeFrame();
    ExpectRect(group->Members[0]->Child->Frame, 0, 0, 80, 20, "left member again");
}

TEST(CBlockImageTest, MirroredGroupKeepsEachMembersSign)
{
    TwoColourObject plain(RectF(0, 0, 40, 20), Red, Red);
    TwoColourObject mirrored(RectF(100, 0, -40, 20), Blue, Blue);
    auto group = MakeGroup({&plain, &mirrored});
    const RectF frame = group->Frame;
    // A negative width means mirrored, with X at the right edge. The group covers the same area as
    // before, so the size is unchanged and only the direction differs.
    group->Frame = RectF(frame.X + frame.Width, frame.Y, -frame.Width, frame.Height);
    group->NormalizeFrame();

    // The group's mirroring is carried by the group's sign and not passed down. Each child keeps
    // the sign it came with, and with equal sizes no width changes either.
    EXPECT_GT(group->Members[0]->Child->Frame.Width, 0);
    EXPECT_LT(group->Members[1]->Child->Frame.Width, 0);
    EXPECT_FLOAT_EQ(group->Members[0]->Child->Frame.Width, 40);
    EXPECT_FLOAT_EQ(group->Members[1]->Child->Frame.Width, -40);
    // CropRect holds the size without its sign, while RenderRect follows the sign of the frame.
    EXPECT_FLOAT_EQ(group->CropRect.Width, frame.Width);
    EXPECT_FLOAT_EQ(group->CropRect.Height, frame.Height);
    EXPECT_LT(group->RenderRect.Width, 0);
    EXPECT_FLOAT_EQ(group->RenderRect.Width, -frame.Width);
}

TEST(CBlockImageTest, GroupWhoseSizeWasNeverTakenStretchesNothing)
{
    TwoColourObject a(RectF(0, 0, 40, 20), Red, Red);
    TwoColourObject b(RectF(60, 0, 40, 20), Blue, Blue);
    auto group = MakeGroup({&a, &b});
    // An empty CropRect offers no size to divide by. The pass then leaves the children alone and
    // takes the current frame, 100 by 20, as the reference for the next pass.
    group->CropRect = RectF();
    group->NormalizeFrame();
    ExpectRect(group->Members[1]->Child->Frame, 60, 0, 40, 20);
    ExpectRect(group->CropRect, 0, 0, 100, 20);
}

TEST(CBlockImageTest, RenderingPlacesEveryMembersBitmapOnItsCorners)
{
    TwoColourObject left(RectF(0, 0, 40, 20), Red, Blue);
    // Turned upright about its centre (80, 40): it covers x 70..90, y 20..60; its left half goes on top.
    TwoColourObject turned(RectF(60, 30, 40, 20), Green, Yellow);
    turned.Angle = 90.0;
    auto group = MakeGroup({&left, &turned});
    ExpectRect(group->Frame, 0, 0, 90, 60);

    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        // Marks the bitmap as out of date before each scale, so both rounds go through a full
        // rendering.
        group->Dirty = TRUE;
        Gdiplus::Bitmap* bitmap = group->GetBitmap(0, 0, 0, 0, scale, nullptr, 0);
        ASSERT_TRUE(bitmap);
        // The bitmap is one pixel larger than the scaled render rectangle in each direction: 91 by
        // 61 at scale 1 and 181 by 121 at scale 2.
        EXPECT_EQ(bitmap->GetWidth(), static_cast<UINT>(90 * scale) + 1);
        EXPECT_EQ(bitmap->GetHeight(), static_cast<UINT>(60 * scale) + 1);
        // Takes group units and scales them to pixels. No shift is needed because these objects
        // render exactly within their frames.
        auto at = [&](float x, float y)
        { return bitmap->Pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
        EXPECT_EQ(at(10, 10), Red);
        EXPECT_EQ(at(30, 10), Blue);
        EXPECT_EQ(at(80, 30), Green);
        EXPECT_EQ(at(80, 50), Yellow);
        // Between the members the bitmap is transparent.
        EXPECT_EQ(at(50, 40) >> 24, 0u);
        EXPECT_EQ(at(10, 50) >> 24, 0u);
        // A completed rendering clears both flags, which lets the next call return the cached
        // bitmap.
        EXPECT_FALSE(group->Dirty);
        EXPECT_FALSE(group->Members[0]->ChildDirty);
    }
}

// Vector shapes render themselves: a group of a red bar and a blue bar turned upright.
TEST(CBlockImageTest, ShapesAreDrawnThroughTheirOwnRendering)
{
    // The lambda returns a value, so it has to use EXPECT_TRUE: the ASSERT macros contain a plain
    // return and compile only in functions returning void.
    auto bar = [](RectF frame, COLORREF colour)
    {
        auto shape = std::make_unique<CShapeImage>();
        shape->Frame = frame;
        SetPlainFill(*shape->Styles[0], colour);
        // Rendered once, as on the canvas, so that its render rectangle is known when it is grouped.
        EXPECT_TRUE(shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0));
        return shape;
    };
    // COLORREF is 0x00BBGGRR, the reverse of the pixel order checked below: 0x0000FF is red and
    // reads back as 0xFFFF0000.
    auto red = bar(RectF(0, 0, 40, 20), 0x0000FF);
    auto blue = bar(RectF(60, 30, 40, 20), 0xFF0000);
    blue->Angle = 90.0;
    auto group = MakeGroup({red.get(), blue.get()});
    // Stretched to twice the width before the rendering.
    group->Frame.Width *= 2;
    // NormalizeFrame is not called here; GetBitmap itself has to apply the pending change of size
    // before it draws.
    Gdiplus::Bitmap* bitmap = group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(bitmap);
    // The bitmap begins at the render rectangle, which may start before the frame. The shift turns
    // frame positions into bitmap positions.
    const int dx = static_cast<int>(group->Frame.X - group->RenderRect.X);
    const int dy = static_cast<int>(group->Frame.Y - group->RenderRect.Y);
    // After the stretch red covers x 0 to 80 and blue 140 to 180, y 20 to 60. The point at 75 is
    // red only if the stretch took place, and 110 and 130 lie in the gap.
    EXPECT_EQ(bitmap->Pixel(dx + 75, dy + 10), 0xFFFF0000u);
    EXPECT_EQ(bitmap->Pixel(dx + 160, dy + 25), 0xFF0000FFu);
    EXPECT_EQ(bitmap->Pixel(dx + 160, dy + 55), 0xFF0000FFu);
    EXPECT_EQ(bitmap->Pixel(dx + 110, dy + 40) >> 24, 0u);
    EXPECT_EQ(bitmap->Pixel(dx + 130, dy + 40) >> 24, 0u);
}

TEST(CBlockImageTest, CachedBitmapIsReturnedWithoutAskingTheMembers)
{
    TwoColourObject a(RectF(0, 0, 40, 20), Red, Red);
    TwoColourObject b(RectF(60, 0, 40, 20), Blue, Blue);
    auto group = MakeGroup({&a, &b});
    Gdiplus::Bitmap* first = group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(first);
    // The count is taken after the first rendering, so the checks below depend on the difference
    // and not on how often a child is asked the first time.
    const int calls = ChildOf(*group, 0)->Calls;
    EXPECT_EQ(group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), first);
    EXPECT_EQ(ChildOf(*group, 0)->Calls, calls);

    // Dirty again: the members render anew (marked dirty by the stretch pass).
    group->Dirty = TRUE;
    ASSERT_TRUE(group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0));
    EXPECT_EQ(ChildOf(*group, 0)->Calls, calls + 1);
    // Another scale renders anew, at that scale.
    Gdiplus::Bitmap* larger = group->GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0);
    ASSERT_TRUE(larger);
    // Twice the width of 100 plus the one extra pixel. Dirty was not set for this call: the new
    // scale alone makes the cached bitmap unusable.
    EXPECT_EQ(larger->GetWidth(), 201u);
}

TEST(CBlockImageTest, MembersThatDrawNothingArePassedOver)
{
    TwoColourObject blank(RectF(0, 0, 40, 20), Red, Red);
    blank.Blank = true;
    TwoColourObject shown(RectF(60, 0, 40, 20), Blue, Blue);
    auto group = MakeGroup({&blank, &shown});
    // A further member given no source object, added directly to Members after the group's bounds
    // were taken.
    group->Members.Add(std::make_unique<CBlockRImage>());
    Gdiplus::Bitmap* bitmap = group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(bitmap);
    // A child without a bitmap leaves its place transparent and does not stop the members after it
    // from being drawn.
    EXPECT_EQ(bitmap->Pixel(10, 10) >> 24, 0u);
    EXPECT_EQ(bitmap->Pixel(80, 10), Blue);
}

TEST(CBlockImageTest, GroupOfAbsurdSizeRendersNothing)
{
    TwoColourObject a(RectF(0, 0, 40, 20), Red, Red);
    TwoColourObject b(RectF(60, 0, 40, 20), Blue, Blue);
    auto group = MakeGroup({&a, &b});
    // A width of a billion units can't be backed by a bitmap. The result is null, and Rendering
    // has to read false after the failed attempt as well.
    group->Frame.Width = 1e9f;
    EXPECT_EQ(group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_FALSE(group->Rendering);
}

TEST(CBlockImageTest, TurnedGroupIsDrawnTurnedAboutItsCentre)
{
    TwoColourObject left(RectF(20, 40, 30, 20), Red, Red);
    TwoColourObject right(RectF(50, 40, 30, 20), Blue, Blue);
    auto group = MakeGroup({&left, &right});
    // The group covers x 20 to 80 and y 40 to 60. Turned upright about (50, 50) it covers x 40 to
    // 60 and y 20 to 80, so (30, 50) moves from inside to outside.
    group->Angle = 90.0;
    Gdiplus::Bitmap page(100, 100);
    page.ClearTo(Gdiplus::Color(0xFFFFFFFF));
    {
        // The inner scope ends the Graphics object before the pixels of its bitmap are read.
        Gdiplus::Graphics graphics(&page);
        group->Draw(&graphics, 1.0f, nullptr, FALSE);
    }
    // Turned upright about (50, 50): the left member above the centre, the right one below it.
    EXPECT_EQ(page.Pixel(50, 30), Red);
    EXPECT_EQ(page.Pixel(50, 70), Blue);
    EXPECT_EQ(page.Pixel(30, 50), 0xFFFFFFFFu);
    // The hit region turns the same way.
    const auto region = group->GetHitRegion(1.0f, 0, 0);
    EXPECT_TRUE(region->PtInRegion(50, 25));
    EXPECT_FALSE(region->PtInRegion(25, 50));
}

TEST(CBlockImageTest, CloneCopiesMembersAndExtraObjectDeeply)
{
    TwoColourObject a(RectF(0, 0, 40, 20), Red, Blue);
    TwoColourObject b(RectF(60, 10, 40, 20), Green, Yellow);
    // At 30 degrees the corners no longer form an upright rectangle, so a clone that recomputed
    // them from a plain frame would differ.
    b.Angle = 30.0;
    auto group = MakeGroup({&a, &b});
    group->ExtraObject = std::make_unique<CRendImage>();
    group->ExtraObject->PictureName = "extra.jpg";
    group->Members[1]->ChildDirty = TRUE;
    ASSERT_TRUE(group->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0));
    // The rendering has lowered the flags. Raising one of them again makes the two members differ,
    // so a clone that set a fixed value would be noticed.
    group->Members[1]->ChildDirty = TRUE;

    std::unique_ptr<CRendImage> copy = group->Clone();
    auto* clone = dynamic_cast<CBlockImage*>(copy.get());
    ASSERT_TRUE(clone);
    // The cached bitmap is not copied; the clone has to render its own, as it does at the end of
    // this test.
    EXPECT_FALSE(clone->CacheBitmap);
    EXPECT_EQ(clone->Kind, KIND_BLOCKIMAGE);
    EXPECT_EQ(clone->RenderOffsetX, group->RenderOffsetX);
    ExpectRect(clone->Frame, group->Frame.X, group->Frame.Y, group->Frame.Width, group->Frame.Height);
    ExpectRect(clone->CropRect, group->CropRect.X, group->CropRect.Y, group->CropRect.Width,
               group->CropRect.Height);
    ASSERT_EQ(clone->Members.GetSize(), 2);
    for (int m = 0; m < 2; ++m)
    {
        EXPECT_NE(clone->Members[m]->Child.get(), group->Members[m]->Child.get());
        EXPECT_EQ(clone->Members[m]->ChildDirty, group->Members[m]->ChildDirty);
        for (int i = 0; i < 4; ++i)
        {
            ExpectPoint(clone->Members[m]->FrameCorners[i], group->Members[m]->FrameCorners[i].X,
                        group->Members[m]->FrameCorners[i].Y, "frame corner");
            ExpectPoint(clone->Members[m]->BoundsCorners[i], group->Members[m]->BoundsCorners[i].X,
                        group->Members[m]->BoundsCorners[i].Y, "bounds corner");
        }
    }
    EXPECT_EQ(ChildOf(*clone, 1)->Left, Green);
    ASSERT_TRUE(clone->ExtraObject);
    EXPECT_NE(clone->ExtraObject.get(), group->ExtraObject.get());
    EXPECT_EQ(clone->ExtraObject->PictureName, CString("extra.jpg"));

    // The copy renders the same picture on its own.
    clone->Dirty = TRUE;
    Gdiplus::Bitmap* copied = clone->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->Pixel(5, 5), Red);
}

TEST(CBlockImageTest, ResourcesAreCollectedAndRenamedThroughTheMembers)
{
    CRendImage first;
    first.PictureName = "a.jpg";
    first.PicStore = STORE_FILE;
    CRendImage second;
    second.PictureName = "b.jpg";
    second.PicStore = STORE_STREAM;
    second.ResImage1.Name = "/library/frames/gold.png";
    second.ResImage1.PathMode = 1;
    // A nested group passes the operations on as well.
    auto inner = MakeGroup({&first, &second});
    CRendImage third;
    third.PictureName = "c.jpg";
    auto group = MakeGroup({inner.get(), &third});
    // The group's own references are not visited.
    group->PictureName = "own.jpg";
    group->ExtraObject = std::make_unique<CRendImage>();
    group->ExtraObject->PictureName = "extra.jpg";
    group->Members.Add(std::make_unique<CBlockRImage>());

    CStringArray names;
    CUIntArray kinds;
    group->CollectResources(names, kinds);
    // Names come in member order, with the nested group's names in its own place. The ResImage1
    // name with PathMode 1 is not among them.
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], CString("a.jpg"));
    EXPECT_EQ(names[1], CString("b.jpg"));
    EXPECT_EQ(names[2], CString("c.jpg"));
    // Names and kinds are parallel arrays: entry i of one belongs to entry i of the other.
    EXPECT_EQ(kinds[0], static_cast<UINT>(STORE_FILE));
    EXPECT_EQ(kinds[1], static_cast<UINT>(STORE_STREAM));

    CStringArray oldNames;
    CStringArray newNames;
    oldNames.Add("a.jpg");
    newNames.Add("stream1");
    oldNames.Add("c.jpg");
    newNames.Add("stream3");
    // The group's own name is listed on purpose. If the group visited its own references, the
    // check on PictureName below would find stream9.
    oldNames.Add("own.jpg");
    newNames.Add("stream9");
    group->RenameResources(oldNames, newNames);
    auto* innerCopy = static_cast<CBlockImage*>(group->Members[0]->Child.get());
    EXPECT_EQ(innerCopy->Members[0]->Child->PictureName, CString("stream1"));
    // A renamed reference also changes its store kind from file to stream. A name missing from the
    // list, such as b.jpg, stays as it is.
    EXPECT_EQ(innerCopy->Members[0]->Child->PicStore, STORE_STREAM);
    EXPECT_EQ(innerCopy->Members[1]->Child->PictureName, CString("b.jpg"));
    EXPECT_EQ(group->Members[1]->Child->PictureName, CString("stream3"));
    EXPECT_EQ(group->PictureName, CString("own.jpg"));
    EXPECT_EQ(group->ExtraObject->PictureName, CString("extra.jpg"));

    group->MakeLibraryNamesRelative("/library/");
    // The given prefix is cut off: /library/frames/gold.png becomes frames/gold.png, and the call
    // reaches the nested group too.
    EXPECT_EQ(innerCopy->Members[1]->Child->ResImage1.Name, CString("frames/gold.png"));
}

} // namespace
