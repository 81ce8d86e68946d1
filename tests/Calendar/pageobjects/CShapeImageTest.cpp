/*
 * Tests a single CShapeImage: rendering of its fill, line and shadow, caching of the bitmap,
 * stored records, format copying and handle marks. Outline points live in a CFontPolyline in the
 * coordinates of its DesignRect and are mapped onto the shape's Frame when drawn. GetBitmap
 * renders into CacheBitmap and returns that bitmap again until Dirty, the zoom or the frame size
 * changes, so a test that edits a style afterwards must set Dirty. ApplyFormat and CopyFormat
 * exchange styles with the global theEnvParam, whose flags say what to take; its values outlive a
 * test.
 */
#include "Calendar/pageobjects/CShapeImage.h"

#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "PageObjectRecordBytes.h"
#include "ShapeTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Matrix.h"
#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ShapeTest::Pixel;

// COLORREF has red in the lowest byte, whereas pixels are compared as ARGB, where red is
// 0xFFFF0000.
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Blue = 0xFF0000;
constexpr COLORREF Green = 0x00FF00;

// A shape in the frame whose style fills with red and has neither line nor shadow.
std::unique_ptr<CShapeImage> PlainShape(RectF frame)
{
    // No outline is added here. Such a closed shape draws its whole frame as a rectangle until a
    // test adds a polyline.
    auto shape = std::make_unique<CShapeImage>();
    shape->Frame = frame;
    SetPlainFill(*shape->Styles[0], Red);
    return shape;
}

// A closed triangle in the upper left quarter of its design square.
std::unique_ptr<CFontPolyline> Triangle()
{
    // The last point repeats the first to close the figure. In a 100 by 100 design square the legs
    // of 50 reach half the frame's width and height, whatever the frame's size.
    const PointF points[] = {PointF(0, 0), PointF(50, 0), PointF(0, 50), PointF(0, 0)};
    auto polyline = std::make_unique<CFontPolyline>(points, 4);
    polyline->DesignRect = RectF(0, 0, 100, 100);
    return polyline;
}

TEST(CShapeImage, ConstructedByShapeId)
{
    for (int id : {CShapeImage::SHAPE_POLYLINE, CShapeImage::SHAPE_SPLINE})
    {
        // Polylines and splines start open and without points, so there is nothing to render and
        // GetBitmap gives null. Callers have to expect that.
        CShapeImage shape(id);
        EXPECT_FALSE(shape.Closed);
        EXPECT_TRUE(shape.OutlineElements.IsEmpty());
        EXPECT_EQ(shape.GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    }
    // A preset id, by contrast, builds its outline at once and takes its colours from the shared
    // standard palette.
    CShapeImage star(702);
    EXPECT_TRUE(star.Closed);
    EXPECT_EQ(star.Kind, KIND_SHAPEIMAGE);
    EXPECT_EQ(star.ShapeId, 702);
    EXPECT_EQ(star.OutlineElements.GetSize(), 1);
    EXPECT_EQ(star.OutlineElements[0]->FigureMode, KIND_SHAPEIMAGE);
    ASSERT_EQ(star.Styles.GetSize(), 1);
    EXPECT_EQ(star.Styles[0]->FillColor, theEnvParam.StandardColors[7]);
    EXPECT_EQ(star.Styles[0]->LineColor, theEnvParam.StandardColors[5]);
    EXPECT_FLOAT_EQ(star.Styles[0]->LineWidth, 5.0f);
    EXPECT_FLOAT_EQ(star.Styles[0]->ShadowOffsetX, 20.0f);
    // -1 means that no handle is active; 0 is already a valid handle.
    EXPECT_EQ(star.ActiveHandle, -1);
}

TEST(CShapeImage, FillAndLineOfAClosedShape)
{
    auto shape = PlainShape(RectF(10, 10, 100, 60));
    shape->Styles[0]->LineStyle = 0;
    shape->Styles[0]->LineColor = Blue;
    shape->Styles[0]->LineWidth = 4.0f;
    Gdiplus::Bitmap* bitmap = shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_GE(bitmap->GetWidth(), 100u);
    EXPECT_EQ(Pixel(bitmap, 50, 30).GetValue(), 0xFFFF0000u) << "filled inside";
    // Distance from the bitmap's corner to the frame's corner. The line is centred on the frame's
    // edge, so it needs this exact position, while the fill check above is far enough inside to do
    // without it.
    const PointF inset(-shape->RenderRect.X + shape->Frame.X, -shape->RenderRect.Y + shape->Frame.Y);
    EXPECT_EQ(Pixel(bitmap, static_cast<int>(inset.X + 50), static_cast<int>(inset.Y)).GetValue(),
              0xFF0000FFu)
        << "outlined along the frame";
    // Rendering clears the flag, which lets the next call return the cached bitmap.
    EXPECT_FALSE(shape->Dirty);
}

// An open line shows the fill: a gradient fill makes a gradient pen; no fill and no line draw nothing.
TEST(CShapeImage, OpenLineIsStrokedWithTheFill)
{
    auto shape = PlainShape(RectF(0, 0, 200, 100));
    shape->Closed = FALSE;
    const PointF points[] = {PointF(0, 50), PointF(200, 50)};
    auto line = std::make_unique<CFontPolyline>(points, 2);
    // The design rectangle equals the frame, so the points are used one to one and the line runs
    // at y 50.
    line->DesignRect = RectF(0, 0, 200, 100);
    shape->OutlineElements.Add(std::move(line));
    CFontstyle& s = *shape->Styles[0];
    s.FillType = 2;
    s.GradientColorMode = 2;
    // Linear, from the left edge (first colour) to the right edge.
    s.GradientStyle = 2;
    s.GradientVariant = 3;
    s.FillColor = Red;
    s.FillColor2 = Blue;
    // With a width of 10 the line covers y from 45 to 55, so the later look at y 80 is well clear
    // of it.
    s.LineWidth = 10.0f;
    // Switched on only to show that an open shape ignores it.
    s.ShadowType = 1;

    Gdiplus::Bitmap* bitmap = shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const PointF at(shape->Frame.X - shape->RenderRect.X, shape->Frame.Y - shape->RenderRect.Y);
    const Gdiplus::Color left = Pixel(bitmap, static_cast<int>(at.X + 5), static_cast<int>(at.Y + 50));
    const Gdiplus::Color middle = Pixel(bitmap, static_cast<int>(at.X + 100), static_cast<int>(at.Y + 50));
    EXPECT_EQ(left.GetA(), 255);
    EXPECT_EQ(middle.GetA(), 255);
    // Variant 3 runs from the first colour at the edges to the second in the middle.
    EXPECT_GT(left.GetR(), 200);
    EXPECT_LT(left.GetB(), 50);
    EXPECT_LT(middle.GetR(), 50);
    EXPECT_GT(middle.GetB(), 200);
    // Open shapes cast no shadow: below the line stays transparent.
    EXPECT_EQ(Pixel(bitmap, static_cast<int>(at.X + 100), static_cast<int>(at.Y + 80)).GetA(), 0);

    s.FillType = -1;
    s.LineStyle = 5;
    // Style changes are not noticed by the cache; without this the old gradient line would be
    // returned.
    shape->Dirty = TRUE;
    bitmap = shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_EQ(Pixel(bitmap, static_cast<int>(at.X + 100), static_cast<int>(at.Y + 50)).GetA(), 0);
}

// The shadow of a triangle falls down and right by offsets that grow with the frame height; a mirrored
// frame casts the same shadow.
TEST(CShapeImage, ShadowOffsetFollowsTheFrameHeight)
{
    for (float height : {100.0f, 200.0f, -200.0f})
    {
        // The negative height starts from y 200, so this frame covers the same area as the one
        // before it and must give the same shadow.
        auto shape = PlainShape(RectF(0, height < 0 ? 200.0f : 0.0f, 200, height));
        shape->OutlineElements.Add(Triangle());
        CFontstyle& s = *shape->Styles[0];
        s.ShadowType = 1;
        s.ShadowColor = Green;
        s.ShadowTransparency = 0;
        s.ShadowFade = 0;
        // Offsets of 6 pixels per 100 units of frame height.
        s.ShadowOffsetX = 0.6f * GetShadowUnit();
        s.ShadowOffsetY = 0.6f * GetShadowUnit();
        Gdiplus::Bitmap* bitmap = shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        // A height of 100 gives 6 pixels and 200 or -200 gives 12; the absolute value keeps a
        // mirrored frame from throwing its shadow up and left.
        const float offset = 0.06f * std::fabs(height);
        const int ox = static_cast<int>(shape->Frame.X - shape->RenderRect.X);
        const int oy = static_cast<int>(std::fabs(shape->Frame.Y - shape->RenderRect.Y));
        // Just below the triangle's lower corner (0, |h| / 2) the shadow shows, moved by the offset.
        const int px = ox + static_cast<int>(offset) + 1;
        const int py = oy + static_cast<int>(std::fabs(height) / 2) + 1;
        SCOPED_TRACE(height);
        EXPECT_EQ(Pixel(bitmap, ox + 10, oy + 10).GetValue(), 0xFFFF0000u);
        EXPECT_EQ(Pixel(bitmap, px, py).GetValue(), 0xFF00FF00u);
        // The triangle's upper right tip is at x 100 and its shadow's tip lies one offset further
        // right and down. Four more pixels both ways are past the shadow.
        const int far = static_cast<int>(offset) + 4;
        EXPECT_EQ(Pixel(bitmap, ox + 100 + far, oy + far).GetA(), 0) << "no shadow far beyond the offset";
    }
}

// A shape renders again only when it changed: dirty, another zoom or another frame size.
TEST(CShapeImage, RendersAgainOnlyWhenChanged)
{
    // Run without and with a shadow, so that caching is checked for both ways of rendering.
    for (int shadow : {0, 1})
    {
        auto shape = PlainShape(RectF(0, 0, 50, 50));
        shape->Styles[0]->ShadowType = shadow;
        Gdiplus::Bitmap* first = shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        const QImage before = first->Image();
        // The next rendering for another reason, here the zoom, picks this colour up.
        shape->Styles[0]->FillColor = Blue; // not announced: the cache stays
        EXPECT_EQ(shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), first);
        EXPECT_EQ(shape->CacheBitmap->Image(), before);
        Gdiplus::Bitmap* zoomed = shape->GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0);
        // 50 units at zoom 2 need at least 100 pixels; after widening to 80 units it is 160.
        EXPECT_GE(zoomed->GetWidth(), 100u);
        shape->Frame.Width = 80;
        EXPECT_GE(shape->GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0)->GetWidth(), 160u);
        shape->Frame.X = 30; // moving does not change the picture
        const QImage moved = shape->CacheBitmap->Image();
        EXPECT_EQ(shape->GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0)->Image(), moved);
    }
}

// A damaged document's frame of absurd or undefined size renders nothing instead of a giant bitmap.
TEST(CShapeImage, UnrenderableFramesGiveNoBitmap)
{
    // The negative height checks that the limit applies to the absolute size. NaN needs care,
    // because a plain test for greater than a limit is false for it and would let it through.
    for (RectF frame : {RectF(0, 0, 1e9f, 100), RectF(0, 0, 100, -1e9f), RectF(0, 0, std::nanf(""), 100)})
    {
        auto shape = PlainShape(frame);
        EXPECT_EQ(shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        // The refusal leaves no cached bitmap behind either, so a later call cannot return a
        // half-made one.
        EXPECT_EQ(shape->CacheBitmap, nullptr);
    }
}

TEST(CShapeImage, MirroredFrameRendersTheSameBitmap)
{
    auto plain = PlainShape(RectF(0, 0, 120, 80));
    // Starting at (120, 80) and running back to the origin, this frame covers the same area as the
    // plain one.
    auto mirrored = PlainShape(RectF(120, 80, -120, -80));
    for (auto* shape : {plain.get(), mirrored.get()})
    {
        // The triangle is lopsided, so a picture that was flipped along with the frame would
        // differ; a plain rectangle would hide that.
        shape->OutlineElements.Add(Triangle());
        shape->Styles[0]->LineStyle = 0;
        shape->Styles[0]->LineWidth = 3.0f;
    }
    const QImage a = plain->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0)->Image();
    const QImage b = mirrored->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0)->Image();
    EXPECT_EQ(a, b);
}

// Records: the base record, then the closed flag, read from version 14 on; the reader stops where the
// record ends.
TEST(CShapeImage, ClosedFlagByRecordVersion)
{
    // From version 14 on the stored word is 0, so FALSE proves that it was read. Older records
    // have no such word and must give TRUE.
    struct Case
    {
        int Version;
        BOOL Expected;
    } cases[] = {{12, TRUE}, {13, TRUE}, {14, FALSE}, {19, FALSE}};
    for (const Case& c : cases)
    {
        PageObjectTest::RecordFields fields;
        fields.Kind = KIND_SHAPEIMAGE;
        ArchiveBytes record = PageObjectTest::BuildRecord(c.Version, 8, fields);
        if (c.Version >= 14)
            record.Int(0);
        CShapeImage read;
        // If the closed word were read from an older record, it would swallow the sentinel behind
        // it and this check would fail.
        EXPECT_EQ(PageObjectTest::LoadRecord(read, record.Bytes(), 8), PageObjectTest::Sentinel) << c.Version;
        EXPECT_EQ(read.Closed, c.Expected) << c.Version;
        EXPECT_EQ(read.Frame, fields.Frame);
    }
}

// A stored shape is the base record of the current layout and the closed word; read back, it writes the
// same bytes.
TEST(CShapeImage, RecordRoundTripIsByteExact)
{
    CShapeImage shape(702);
    shape.Frame = RectF(5, 6, 70, 80);
    shape.Angle = 30;
    // Differs from the TRUE that a preset starts with, so the value after loading has to come from
    // the record.
    shape.Closed = FALSE;
    shape.Styles[0]->ShadowType = 1;
    const ShapeTest::Bytes bytes = ShapeTest::Store([&](CArchive& ar) { shape.Serialize(ar); });
    ASSERT_GE(bytes.size(), 4u);
    // The closed word is the last thing in the record, stored in 32 bits, so FALSE shows as four
    // zero bytes.
    EXPECT_EQ(ShapeTest::Bytes(bytes.end() - 4, bytes.end()), ShapeTest::Bytes({0, 0, 0, 0}));
    CShapeImage read;
    EXPECT_EQ(PageObjectTest::LoadRecord(read, bytes, 8), PageObjectTest::Sentinel);
    EXPECT_FALSE(read.Closed);
    EXPECT_EQ(read.ShapeId, 702);
    EXPECT_EQ(read.OutlineElements.GetSize(), 1);
    EXPECT_EQ(read.Styles.GetSize(), 1);
    EXPECT_EQ(ShapeTest::Store([&](CArchive& ar) { read.Serialize(ar); }), bytes);
}

TEST(CShapeImage, TruncatedClosedWordEndsTheLoad)
{
    RecordingMessageBox boxes;
    theEnvParam.LoadError = 0;
    PageObjectTest::RecordFields fields;
    fields.Kind = KIND_SHAPEIMAGE;
    ArchiveBytes record = PageObjectTest::BuildRecord(19, 8, fields);
    // Two of the word's four bytes, so the base record loads in full and the archive ends in the
    // middle of the flag.
    record.Word(1);
    CShapeImage read;
    EXPECT_THROW(ShapeTest::Load(record.Bytes(), [&](CArchive& ar) { read.Serialize(ar); }),
                 CArchiveException);
    EXPECT_EQ(theEnvParam.LoadError, 1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The exact text is part of the check; changing the message in the loader requires changing it
    // here.
    EXPECT_EQ(boxes.Texts()[0], CString("图形格式错误!"));
    theEnvParam.LoadError = 0;
}

TEST(CShapeImage, ApplyFormatTakesFlaggedGroupsOnly)
{
    // The environment owns this style and keeps it after the test ends.
    theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    theEnvParam.CurrentStyle->LineColor = Green;
    theEnvParam.CurrentStyle->ShadowColor = Blue;
    theEnvParam.CurrentStyle->ShadowFade = 77;
    theEnvParam.CurrentStyle->LineWidth = 9.0f;

    CShapeImage shape(702);
    shape.Styles[0]->LineStyle = 5;
    theEnvParam.SetStyleChangeFlags(0);
    // The fade flag alone does not bring the fade across, yet ApplyFormat uses the flag up: it is
    // 0 again afterwards.
    theEnvParam.ShadowFadeChanged = 1;
    shape.ApplyFormat(FALSE);
    EXPECT_NE(shape.Styles[0]->ShadowFade, 77);
    EXPECT_EQ(theEnvParam.ShadowFadeChanged, 0);

    theEnvParam.LineColorChanged = 1;
    theEnvParam.ShadowColorChanged = 1;
    theEnvParam.CurrentShapeId = 710;
    shape.ApplyFormat(FALSE);
    EXPECT_EQ(shape.Styles[0]->LineColor, Green);
    // Taking the line colour also makes the line visible, moving the style from 5 to 0; the shadow
    // colour likewise comes with shadow type 1.
    EXPECT_EQ(shape.Styles[0]->LineStyle, 0);
    EXPECT_EQ(shape.Styles[0]->ShadowColor, Blue);
    EXPECT_EQ(shape.Styles[0]->ShadowType, 1);
    // The current style has width 9, but its flag is not set, so the preset's width of 5 stays.
    EXPECT_FLOAT_EQ(shape.Styles[0]->LineWidth, 5.0f);
    EXPECT_EQ(shape.ShapeId, 702) << "a shape keeps its own preset";
    EXPECT_EQ(theEnvParam.LineColorChanged, 0);
    EXPECT_TRUE(shape.Dirty);
}

TEST(CShapeImage, ApplyFormatRebuildsTheDraggedPreset)
{
    CShapeImage shape(702);
    shape.Frame = RectF(0, 0, 300, 300);
    // The outline is compared by its stored bytes, which covers the points and whatever else the
    // polyline stores.
    const ShapeTest::Bytes before =
        ShapeTest::Store([&](CArchive& ar) { shape.OutlineElements.Serialize(ar); });
    CPointFArray handles, starts, ends;
    ASSERT_TRUE(shape.OutlineElements[0]->GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
    // Two units off the handle's centre still counts as a hit. The drag below relies on this step,
    // hence the assertion that stops the test.
    ASSERT_TRUE(shape.HitTestAdjustHandle(handles[0].X, handles[0].Y + 2));
    // The target of the drag, 30 units right and down of the handle; ApplyAdjustDrag works from
    // this point.
    shape.FreehandPoints.Add(PointF(handles[0].X + 30, handles[0].Y + 30));
    shape.ApplyAdjustDrag();
    // Makes sure that the drag really bent the outline. Without it the final comparison would also
    // pass if nothing had ever changed.
    ASSERT_NE(ShapeTest::Store([&](CArchive& ar) { shape.OutlineElements.Serialize(ar); }), before);
    // With no flag set, the TRUE argument is all that can restore the outline.
    theEnvParam.SetStyleChangeFlags(0);
    shape.ApplyFormat(TRUE);
    EXPECT_EQ(ShapeTest::Store([&](CArchive& ar) { shape.OutlineElements.Serialize(ar); }), before);
}

TEST(CShapeImage, CopyFormatGivesAStylelessShapeAPlainStyle)
{
    CShapeImage shape;
    // An empty style list is the case under test: CopyFormat has to add a style before it can copy
    // one. The added style has no fill and no line, and the same values reach the current style.
    shape.Styles.RemoveAll();
    theEnvParam.CurrentShapeId = 123;
    shape.CopyFormat();
    ASSERT_EQ(shape.Styles.GetSize(), 1);
    EXPECT_EQ(shape.Styles[0]->FillType, -1);
    EXPECT_EQ(shape.Styles[0]->LineStyle, 5);
    EXPECT_FLOAT_EQ(shape.Styles[0]->LineWidth, 10.0f);
    EXPECT_EQ(theEnvParam.CurrentStyle->LineStyle, 5);
    // The shape id of the environment is not part of what is copied from such a shape.
    EXPECT_EQ(theEnvParam.CurrentShapeId, 123);
}

TEST(CShapeImage, CloneCopiesShapeAndRendersAnew)
{
    CShapeImage shape(702);
    shape.Frame = RectF(0, 0, 80, 60);
    shape.Closed = FALSE;
    shape.ActiveHandle = 2;
    shape.Styles[0]->FillColor = Blue;
    shape.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(2.0f, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f);
    // Rendering first gives the original a cached bitmap, so the null check on the clone shows
    // that the cache is left out.
    ASSERT_NE(shape.GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    std::unique_ptr<CRendImage> copy = shape.Clone();
    auto* clone = dynamic_cast<CShapeImage*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->Closed);
    EXPECT_EQ(clone->ActiveHandle, 2);
    EXPECT_EQ(clone->Frame, shape.Frame);
    ASSERT_EQ(clone->Styles.GetSize(), 1);
    EXPECT_EQ(clone->Styles[0]->FillColor, Blue);
    ASSERT_EQ(clone->OutlineElements.GetSize(), 1);
    // Outline elements are duplicated, not shared; the matrix is equal in value as well.
    EXPECT_NE(clone->OutlineElements[0], shape.OutlineElements[0]);
    ASSERT_NE(clone->OutlineMatrix, nullptr);
    EXPECT_TRUE(clone->OutlineMatrix->Equals(shape.OutlineMatrix.get()));
    EXPECT_EQ(clone->CacheBitmap, nullptr);
}

// What a spline shape marks: its active handle green, the others yellow.
TEST(CShapeImage, ActiveSplineHandleIsGreen)
{
    CShapeImage shape(CShapeImage::SHAPE_SPLINE);
    shape.Frame = RectF(0, 0, 100, 100);
    const PointF points[] = {PointF(10, 10), PointF(50, 10), PointF(90, 10), PointF(90, 90)};
    auto polyline = std::make_unique<CFontPolyline>(points, 4);
    polyline->DesignRect = RectF(0, 0, 100, 100);
    polyline->HandleIndex = 0;
    shape.OutlineElements.Add(std::move(polyline));
    Gdiplus::Bitmap canvas(120, 120);
    for (int active : {-1, 0})
    {
        shape.ActiveHandle = active;
        Gdiplus::Graphics g(&canvas);
        // Both passes share one canvas, so marks from the first must be wiped before the second is
        // drawn.
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        shape.DrawOutline(&g, 0, 0, 100, 100, TRUE);
        // Frame, design rectangle and drawing area are all 100 by 100, so the first point stays at
        // (10, 10). The pixel 4 below it falls on the handle's mark: yellow when no handle is
        // active, green when handle 0 is.
        EXPECT_EQ(Pixel(&canvas, 10, 14).GetValue(), active == 0 ? 0xFF00FF00u : 0xFFFFFF00u);
    }
}
} // namespace
