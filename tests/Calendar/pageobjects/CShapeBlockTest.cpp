/*
 * Tests how CShapeBlock joins several shapes into one figure: bounds, fill modes, stretching,
 * shadow, cloning and stored records. Each CShapeElement owns a child shape and a ChildRect, the
 * child's place relative to the block's corner; UpdateBounds derives the block's Frame and these
 * rectangles from the children. NormalizeFrame later scales the rectangles from the size
 * remembered in CropRect to the current Frame, and a rendering by GetBitmap shows the same
 * stretching. Tests that provoke a load error reset the global LoadError themselves, as there is
 * no fixture to do it.
 */
#include "Calendar/pageobjects/CShapeBlock.h"

#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "PageObjectRecordBytes.h"
#include "ShapeTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ShapeTest::Pixel;

// COLORREF keeps red in the lowest byte, while the pixels read back are ARGB: this Red appears as
// 0xFFFF0000 and Blue as 0xFF0000FF.
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Blue = 0xFF0000;

// The angle is in degrees and turns the shape about the centre of its frame; the frame itself
// stays unturned.
std::unique_ptr<CShapeImage> RectangleShape(RectF frame, double angle = 0)
{
    auto shape = std::make_unique<CShapeImage>();
    shape->Frame = frame;
    shape->Angle = angle;
    return shape;
}

// A compound shape of the given parts, laid out as the canvas lays it out, filled red.
std::unique_ptr<CShapeBlock> Combine(std::vector<std::unique_ptr<CShapeImage>> parts, int fillMode)
{
    auto block = std::make_unique<CShapeBlock>();
    for (auto& part : parts)
    {
        auto element = std::make_unique<CShapeElement>();
        element->Child = std::move(part);
        block->Elements.Add(std::move(element));
    }
    // Must follow the loop: the bounds are the union of all parts, and with fewer than two parts
    // the call changes nothing.
    block->UpdateBounds();
    block->FillMode = fillMode;
    CFontstyle& s = *block->Styles[0];
    s.FillType = 1;
    s.FillColor = Red;
    // Style 5 draws no outline, so only the fill shows; tests that need an outline switch to style
    // 0.
    s.LineStyle = 5;
    s.ShadowType = 0;
    return block;
}

std::unique_ptr<CShapeBlock> TwoOverlappingRectangles(int fillMode)
{
    // The parts span 0..100 and 50..150 both ways, so the union is 150 by 150 and the overlap is
    // the square from 50 to 100.
    std::vector<std::unique_ptr<CShapeImage>> parts;
    parts.push_back(RectangleShape(RectF(0, 0, 100, 100)));
    parts.push_back(RectangleShape(RectF(50, 50, 100, 100)));
    return Combine(std::move(parts), fillMode);
}

// Alternate rule: a hole where the rectangles overlap; winding rule: the overlap filled, the inner edges
// outlined; outer outline: one figure, the overlap filled and no inner edge.
TEST(CShapeBlock, FillModesOfTwoOverlappingRectangles)
{
    // Mode 7 stands for a value outside 0..2, which is expected to draw like mode 0.
    struct Case
    {
        int FillMode;
        bool OverlapFilled;
        bool InnerEdgeDrawn;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {7, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.FillMode);
        auto block = TwoOverlappingRectangles(c.FillMode);
        EXPECT_EQ(block->Frame, RectF(0, 0, 150, 150));
        block->Styles[0]->LineStyle = 0;
        block->Styles[0]->LineColor = Blue;
        block->Styles[0]->LineWidth = 2.0f;
        Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        // The bitmap begins at the corner of RenderRect, which need not be the frame's corner. At
        // zoom 1 the difference turns frame coordinates into pixels.
        const int ox = static_cast<int>(block->Frame.X - block->RenderRect.X);
        const int oy = static_cast<int>(block->Frame.Y - block->RenderRect.Y);
        // Point 25 lies in the first rectangle only, 125 in the second only and 75 in both, so
        // just the last depends on the fill mode.
        EXPECT_EQ(Pixel(bitmap, ox + 25, oy + 25).GetValue(), 0xFFFF0000u);
        EXPECT_EQ(Pixel(bitmap, ox + 125, oy + 125).GetValue(), 0xFFFF0000u);
        EXPECT_EQ(Pixel(bitmap, ox + 75, oy + 75).GetA(), c.OverlapFilled ? 255 : 0);
        // The first rectangle's right edge runs through the second at x 100, from y 50 to 100.
        const Gdiplus::Color edge = Pixel(bitmap, ox + 100, oy + 75);
        // Only exact opaque blue counts as a drawn edge; a blend with the red fill would count as
        // no edge.
        EXPECT_EQ(edge.GetValue() == 0xFF0000FFu, c.InnerEdgeDrawn) << std::hex << edge.GetValue();
    }
}

// A part turned by 90 degrees occupies the bounding box of its turned frame and fills it.
TEST(CShapeBlock, TurnedPartFillsItsBoundingBox)
{
    std::vector<std::unique_ptr<CShapeImage>> parts;
    // The centre is (50, 20). A quarter turn swaps the half sizes 50 and 20, which gives x from 30
    // to 70 and y from -30 to 70.
    parts.push_back(RectangleShape(RectF(0, 0, 100, 40), 90));
    parts.push_back(RectangleShape(RectF(200, 0, 20, 20)));
    auto block = Combine(std::move(parts), 1);
    // The turned frame spans x 30..70 and y -30..70.
    EXPECT_EQ(block->Frame, RectF(30, -30, 190, 100));
    EXPECT_EQ(block->Elements[0]->ChildRect, RectF(0, 0, 40, 100));
    // Relative to the block's corner (30, -30): 200 - 30 = 170 and 0 + 30 = 30.
    EXPECT_EQ(block->Elements[1]->ChildRect, RectF(170, 30, 20, 20));
    Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // Four points near the corners of the 40 by 100 box, then one inside the second part. An
    // unturned 100 by 40 picture would miss the two at y 97.
    for (QPoint p : {QPoint(2, 2), QPoint(37, 2), QPoint(2, 97), QPoint(37, 97), QPoint(175, 35)})
        EXPECT_EQ(Pixel(bitmap, p.x(), p.y()).GetValue(), 0xFFFF0000u) << p.x() << "," << p.y();
    EXPECT_EQ(Pixel(bitmap, 45, 50).GetA(), 0);
}

// Resizing the frame stretches every part's rectangle at the next rendering; a mirrored frame keeps the
// absolute size and renders the same bitmap.
TEST(CShapeBlock, PartsStretchWithTheFrame)
{
    auto block = TwoOverlappingRectangles(1);
    block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    // Dirty is not set here: the changed size alone has to bring about the new layout. The width
    // doubles from 150 to 300, so the second part's x goes from 50 to 100 and its width from 100
    // to 200, while the vertical values stay.
    block->Frame.Width = 300;
    block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_FLOAT_EQ(block->CropRect.Width, 300);
    EXPECT_EQ(block->Elements[1]->ChildRect, RectF(100, 50, 200, 100));
    // Kept as a value of its own, because the next rendering replaces the cached picture it is
    // compared with.
    const QImage wide = block->CacheBitmap->Image();
    EXPECT_EQ(Pixel(block->CacheBitmap.get(), 280, 140).GetValue(), 0xFFFF0000u);

    block->Frame = RectF(300, 0, -300, 150);
    // Forces a new rendering, so the comparison below does not merely meet the old cached bitmap
    // again.
    block->Dirty = TRUE;
    block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_FLOAT_EQ(block->CropRect.Width, 300);
    EXPECT_EQ(block->Elements[1]->ChildRect, RectF(100, 50, 200, 100));
    EXPECT_EQ(block->CacheBitmap->Image(), wide);
}

TEST(CShapeBlock, ZeroSizesDrawNothingAndStretchNothing)
{
    auto block = TwoOverlappingRectangles(0);
    // With an empty CropRect there is no old size to divide by. NormalizeFrame then leaves the
    // parts alone and takes the frame's size as the starting point for later stretching.
    block->CropRect = RectF(0, 0, 0, 0);
    block->Frame = RectF(0, 0, 100, 100);
    block->NormalizeFrame();
    EXPECT_EQ(block->Elements[1]->ChildRect, RectF(50, 50, 100, 100)) << "no natural size: parts kept";
    EXPECT_EQ(block->CropRect, RectF(0, 0, 100, 100));

    // Squeezed to no width and back: the parts come back with the frame.
    block->Frame.Width = 0;
    block->NormalizeFrame();
    // The zero width is not taken over. Keeping 100 preserves the ratio for the next change: 200 /
    // 100 doubles x from 50 to 100 and the width from 100 to 200.
    EXPECT_FLOAT_EQ(block->CropRect.Width, 100);
    block->Frame.Width = 200;
    block->NormalizeFrame();
    EXPECT_EQ(block->Elements[1]->ChildRect, RectF(100, 50, 200, 100));

    block->Frame.Width = 0;
    Gdiplus::GraphicsPath path;
    // The target rectangle is 100 by 100, yet the block's own zero width is enough to keep the
    // path empty.
    block->AddToPath(&path, 0, 0, 100, 100);
    EXPECT_EQ(path.GetPointCount(), 0);
    Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    // A frame without width still yields a bitmap, only a transparent one; null is not the answer
    // here.
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Pixel(bitmap, 0, 50).GetA(), 0);
}

TEST(CShapeBlock, UpdateBoundsNeedsTwoParts)
{
    auto block = std::make_unique<CShapeBlock>();
    auto element = std::make_unique<CShapeElement>();
    element->Child = RectangleShape(RectF(10, 10, 50, 50));
    block->Elements.Add(std::move(element));
    block->Frame = RectF(1, 2, 3, 4);
    // A single part is no compound: the frame keeps its odd values and the part's rectangle stays
    // at its default.
    block->UpdateBounds();
    EXPECT_EQ(block->Frame, RectF(1, 2, 3, 4));
    EXPECT_EQ(block->Elements[0]->ChildRect, RectF());
}

TEST(CShapeBlock, CloneCopiesPartsAndRendersAnew)
{
    auto block = TwoOverlappingRectangles(2);
    // Rendered first so that the original has a cached bitmap; the null check at the end would
    // otherwise prove nothing about cloning.
    block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    std::unique_ptr<CRendImage> copy = block->Clone();
    auto* clone = dynamic_cast<CShapeBlock*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->FillMode, 2);
    ASSERT_EQ(clone->Elements.GetSize(), 2);
    EXPECT_EQ(clone->Elements[1]->ChildRect, block->Elements[1]->ChildRect);
    ASSERT_NE(clone->Elements[1]->Child, nullptr);
    // The child is a copy with its own owner, so changing the clone's part cannot alter the
    // original.
    EXPECT_NE(clone->Elements[1]->Child.get(), block->Elements[1]->Child.get());
    EXPECT_EQ(clone->CacheBitmap, nullptr);
}

// Records: fill mode and parts after the base record; each part its rectangle, its child's kind and the
// child's record. A nested compound part and a part without a child round-trip byte for byte.
TEST(CShapeBlock, RecordRoundTripIsByteExact)
{
    auto inner = TwoOverlappingRectangles(1);
    auto outer = std::make_unique<CShapeBlock>();
    outer->FillMode = 2;
    auto nested = std::make_unique<CShapeElement>();
    nested->ChildRect = RectF(1, 2, 3, 4);
    nested->Child = std::move(inner);
    outer->Elements.Add(std::move(nested));
    outer->Elements.Add(std::make_unique<CShapeElement>());

    // Storing has a side effect: the childless part receives a new shape in the block itself. That
    // is why the second store, made from the block read back, can match these bytes.
    const ShapeTest::Bytes bytes = ShapeTest::Store([&](CArchive& ar) { outer->Serialize(ar); });
    ASSERT_NE(outer->Elements[1]->Child, nullptr) << "a part without a child is stored with a new shape";
    EXPECT_EQ(outer->Elements[1]->Child->Kind, KIND_SHAPEIMAGE);

    CShapeBlock read;
    // LoadRecord returns the value found after the record. Getting the sentinel shows that the
    // reader consumed exactly the record, neither less nor more.
    EXPECT_EQ(PageObjectTest::LoadRecord(read, bytes, 8), PageObjectTest::Sentinel);
    EXPECT_EQ(read.FillMode, 2);
    ASSERT_EQ(read.Elements.GetSize(), 2);
    EXPECT_EQ(read.Elements[0]->ChildRect, RectF(1, 2, 3, 4));
    auto* child = dynamic_cast<CShapeBlock*>(read.Elements[0]->Child.get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->FillMode, 1);
    EXPECT_EQ(child->Elements.GetSize(), 2);
    EXPECT_EQ(ShapeTest::Store([&](CArchive& ar) { read.Serialize(ar); }), bytes);
}

// A compound shape of an older document: its part is a shape record of version 13, without closed word.
TEST(CShapeBlock, OlderPartRecordsRead)
{
    PageObjectTest::RecordFields blockFields;
    blockFields.Kind = KIND_SHAPEBLOCK;
    PageObjectTest::RecordFields partFields;
    partFields.Frame = RectF(10, 20, 30, 40);
    ArchiveBytes record = PageObjectTest::BuildRecord(13, 8, blockFields);
    record.Int(1);  // fill mode
    record.Word(1); // one part
    // Tag for a class new to the archive: 0xFFFF, schema 6, then the name with its length of 13.
    record.Word(0xFFFF).Word(6).Word(13).Raw("CShapeElement", 13);
    record.Float(1).Float(2).Float(3).Float(4).Int(KIND_SHAPEIMAGE);
    record.Append(PageObjectTest::BuildRecord(13, 8, partFields));

    CShapeBlock read;
    EXPECT_EQ(PageObjectTest::LoadRecord(read, record.Bytes(), 8), PageObjectTest::Sentinel);
    EXPECT_EQ(read.FillMode, 1);
    ASSERT_EQ(read.Elements.GetSize(), 1);
    EXPECT_EQ(read.Elements[0]->ChildRect, RectF(1, 2, 3, 4));
    auto* part = dynamic_cast<CShapeImage*>(read.Elements[0]->Child.get());
    ASSERT_NE(part, nullptr);
    // Version 13 stores no closed word, so the part has to come out closed.
    EXPECT_TRUE(part->Closed);
    EXPECT_EQ(part->Frame, RectF(10, 20, 30, 40));
}

TEST(CShapeBlock, PartOfAnotherKindEndsTheLoad)
{
    CShapeElement element;
    element.ChildRect = RectF(1, 2, 3, 4);
    element.Child = RectangleShape(RectF(0, 0, 10, 10));
    ShapeTest::Bytes bytes = ShapeTest::Store([&](CArchive& ar) { element.Serialize(ar); });
    // The element is stored without a class tag, so its rectangle of four floats fills bytes 0 to
    // 15 and the child's kind begins at byte 16.
    bytes[16] = KIND_BLOCKIMAGE;
    theEnvParam.LoadError = 0;
    CShapeElement read;
    EXPECT_THROW(ShapeTest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }), CArchiveException);
    EXPECT_EQ(theEnvParam.LoadError, 1);
    // The kind is refused before a child is attached, so the element is left without one.
    EXPECT_EQ(read.Child, nullptr);
    theEnvParam.LoadError = 0;
}

// Compound shapes nested deeper than any document nests them end the load instead of the stack.
TEST(CShapeBlock, NestingBeyondTheLimitEndsTheLoad)
{
    // One depth well below and one well above the 64 used as the dividing line further down; the
    // exact limit is not pinned by this test.
    for (int depth : {10, 200})
    {
        auto outer = std::make_unique<CShapeBlock>();
        for (int i = 0; i < depth; ++i)
        {
            // Each turn wraps the chain so far in a new block, so the innermost block is the empty
            // one from before the loop. The old chain must be moved into the element before outer
            // is replaced, or it would be destroyed.
            auto element = std::make_unique<CShapeElement>();
            element->Child = std::move(outer);
            outer = std::make_unique<CShapeBlock>();
            outer->Elements.Add(std::move(element));
        }
        const ShapeTest::Bytes bytes = ShapeTest::Store([&](CArchive& ar) { outer->Serialize(ar); });
        RecordingMessageBox boxes;
        theEnvParam.LoadError = 0;
        CShapeBlock read;
        if (depth < 64)
        {
            EXPECT_NO_THROW(ShapeTest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }));
            EXPECT_EQ(theEnvParam.LoadError, 0);
        }
        else
        {
            EXPECT_THROW(ShapeTest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }),
                         CArchiveException);
            EXPECT_EQ(theEnvParam.LoadError, 1);
            // The exception passes through many nested loads, but the user must see a single
            // message.
            EXPECT_EQ(boxes.Texts().size(), 1u);
        }
        theEnvParam.LoadError = 0;
    }
}

TEST(CShapeBlock, ShadowOfTheCombinedPath)
{
    std::vector<std::unique_ptr<CShapeImage>> parts;
    parts.push_back(RectangleShape(RectF(0, 0, 40, 40)));
    parts.push_back(RectangleShape(RectF(100, 100, 40, 40)));
    // The union of the two squares is 140 by 140. Offsets grow with this height: half a shadow
    // unit is 5 pixels per 100, hence 7.
    auto block = Combine(std::move(parts), 0);
    CFontstyle& s = *block->Styles[0];
    s.ShadowType = 1;
    s.ShadowColor = Blue;
    s.ShadowTransparency = 0;
    s.ShadowFade = 0;
    // Offsets of 7 pixels on a frame 140 high.
    s.ShadowOffsetX = 0.5f * GetShadowUnit();
    s.ShadowOffsetY = 0.5f * GetShadowUnit();
    Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const int ox = static_cast<int>(block->Frame.X - block->RenderRect.X);
    const int oy = static_cast<int>(block->Frame.Y - block->RenderRect.Y);
    // The shadow of the first square shows just beyond its lower right corner.
    EXPECT_EQ(Pixel(bitmap, ox + 44, oy + 44).GetValue(), 0xFF0000FFu);
    // The shadow of the first square covers 7 to 47. Point 44 is in the shadow but outside the
    // square, point 20 shows the fill on top of the shadow, and point 70 lies in the gap, since
    // the shadow follows the path and not the frame.
    EXPECT_EQ(Pixel(bitmap, ox + 20, oy + 20).GetValue(), 0xFFFF0000u);
    EXPECT_EQ(Pixel(bitmap, ox + 70, oy + 70).GetA(), 0);
}
} // namespace
