// Frozen versions of page objects: undo states share one frozen copy of an object while its state stays
// the same. Everything a copy of an object carries is part of that state, for every kind and every nested
// member: changing any such field, also one the object's record does not hold, gives a new frozen copy,
// and a live copy made from it carries the change. Render flags are not state: a frozen copy and its live
// copies render anew whatever the flag said.

#include "Calendar/pageobjects/ObjectVersions.h"
#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/CFontArc.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/graphics/Matrix.h"
#include "tests/Calendar/pageobjects/CartoonTestSupport.h"
#include "tests/Calendar/pageobjects/GroupTestSupport.h"
#include "tests/Calendar/settings/DocumentFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

class ObjectVersionsTest : public CalendarDocumentFixture
{
};

std::unique_ptr<CRendImage> Picture()
{
    auto picture = std::make_unique<CRendImage>();
    picture->Frame = RectF(40, 30, 120, 90);
    picture->RenderRect = picture->Frame;
    picture->CropRect = RectF(0, 0, 640, 480);
    picture->PictureName = "photo.jpg";
    picture->OriginalName = "photo.jpg";
    picture->Styles.Add(std::make_unique<CFontstyle>());
    return picture;
}

std::unique_ptr<CShapeImage> Shape()
{
    auto shape = std::make_unique<CShapeImage>();
    shape->Frame = RectF(10, 20, 100, 80);
    shape->RenderRect = shape->Frame;
    shape->Styles.Add(std::make_unique<CFontstyle>());
    // A circle through three points.
    shape->OutlineElements.Add(
        std::make_unique<CFont3pCircle>(1, 0.0f, 50.0f, 50.0f, 0.0f, 100.0f, 50.0f, 0.0));
    return shape;
}

std::unique_ptr<CRendImage> CompoundShape()
{
    auto compound = std::make_unique<CShapeBlock>();
    compound->Styles.Add(std::make_unique<CFontstyle>());
    for (const RectF frame : {RectF(10, 10, 60, 40), RectF(50, 30, 60, 40)})
    {
        auto part = std::make_unique<CShapeElement>();
        std::unique_ptr<CShapeImage> child = Shape();
        child->Frame = frame;
        part->Child = std::move(child);
        compound->Elements.Add(std::move(part));
    }
    compound->UpdateBounds();
    return compound;
}

std::unique_ptr<CArtfont> WordArt(const char* text = "ab")
{
    auto art = std::make_unique<CArtfont>();
    art->Text = text;
    for (int i = 0; i < art->Text.GetLength(); ++i)
        art->Styles.Add(std::make_unique<CFontstyle>());
    art->Frame = RectF(20, 20, 160, 60);
    art->RenderRect = art->Frame;
    return art;
}

std::unique_ptr<CRendImage> Group()
{
    std::unique_ptr<CRendImage> picture = Picture();
    CTextImage text;
    text.Text = "old";
    text.Frame = RectF(200, 40, 80, 30);
    text.RenderRect = text.Frame;
    text.Styles.Add(std::make_unique<CFontstyle>());
    std::unique_ptr<CBlockImage> group = GroupTest::MakeGroup({picture.get(), &text});
    group->Dirty = FALSE;
    return group;
}

std::unique_ptr<CRendImage> Comic()
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Frame = RectF(30, 30, 200, 120);
    comic->Styles.Add(std::make_unique<CFontstyle>());
    comic->Parts.Add(CartoonTest::Part(RectF(10, 10, 120, 60), {PointF(150, 110)}));
    // A copy of the plain bubble takes figure mode 10 and side 1, which the bubble does not consult: the
    // bubble starts with them, so that a copy of the comic is byte for byte the comic.
    comic->Parts[0]->Shape->FigureMode = OWNER_KIND_ARTFONT;
    comic->Parts[0]->Shape->Side = 1;
    comic->Parts[0]->Text = WordArt("hi");
    auto arc = std::make_unique<CFont3parc>();
    arc->Points[0] = PointF(0, 0);
    arc->Points[1] = PointF(5, 5);
    arc->Points[2] = PointF(10, 0);
    comic->Parts.Add(CartoonTest::Part(RectF(20, 70, 80, 40), {PointF(0, 0)}));
    comic->Parts[1]->Shape = std::move(arc);
    comic->Parts[1]->Text = WordArt("yo");
    return comic;
}

std::unique_ptr<CRendImage> Calendar()
{
    auto calendar = std::make_unique<CCalendarImage>();
    calendar->BuildContent(TRUE);
    calendar->Frame = RectF(100, 50, 600, 400);
    calendar->RenderRect = calendar->Frame;
    return calendar;
}

CFontstyle& StyleOf(CRendImage& object, int index = 0)
{
    return *object.Styles[index];
}
CRendImage& MemberOf(CRendImage& group, int index)
{
    return *static_cast<CBlockImage&>(group).Members[index]->Child;
}
CRendImage& PartOf(CRendImage& compound, int index)
{
    return *static_cast<CShapeBlock&>(compound).Elements[index]->Child;
}
CCartoonImage& AsComic(CRendImage& object)
{
    return static_cast<CCartoonImage&>(object);
}
CCalendarImage& AsCalendar(CRendImage& object)
{
    return static_cast<CCalendarImage&>(object);
}
CArtfont& ItemOf(CRendImage& calendar, int index)
{
    return *AsCalendar(calendar).Items[index];
}

// Whether the object and every member it holds render anew when drawn.
bool RendersAnew(CRendImage& object)
{
    if (!object.Dirty || object.CacheBitmap)
        return false;
    if (auto* group = dynamic_cast<CBlockImage*>(&object))
        for (const auto& member : group->Members)
            if (!member->ChildDirty || !RendersAnew(*member->Child))
                return false;
    return true;
}

TEST_F(ObjectVersionsTest, EveryFieldACopyCarriesIsPartOfTheFrozenState)
{
    enum Outcome
    {
        NewCopy,
        // A render flag: the same frozen copy, which renders anew.
        SameCopy,
    };
    struct Case
    {
        const char* What;
        std::function<std::unique_ptr<CRendImage>()> Make;
        std::function<void(CRendImage&)> Change;
        Outcome Expected = NewCopy;
    };
    const Case cases[] = {
        // Pictures: the base fields a copy carries beyond the record.
        {"picture crop anchor", Picture, [](CRendImage& o) { o.CropAnchorX = 12.5f; }},
        {"picture crop recentring", Picture, [](CRendImage& o) { o.CropRecenter = 3; }},
        {"picture original name", Picture, [](CRendImage& o) { o.OriginalName = "first.jpg"; }},
        {"picture placement pending", Picture, [](CRendImage& o) { o.PlacePending = TRUE; }},
        {"picture render rectangle", Picture, [](CRendImage& o) { o.RenderRect.Width += 8.0f; }},
        {"picture rendered again", Picture, [](CRendImage& o) { o.Dirty = !o.Dirty; }, SameCopy},
        // Styles: what Copy and Clone carry beyond the style record.
        {"style picked glyph point", Picture, [](CRendImage& o) { StyleOf(o).SelectedGlyphPoint = 4; }},
        {"style glyph point picked", Picture, [](CRendImage& o) { StyleOf(o).GlyphPointPicked = 1; }},
        {"style glyph offset", Picture, [](CRendImage& o) { StyleOf(o).GlyphOffsetX = 33.0f; }},
        {"style glyph scale", Picture, [](CRendImage& o) { StyleOf(o).GlyphScaleY = -1.0f; }},
        {"style glyph axes", Picture, [](CRendImage& o) { StyleOf(o).GlyphAxesSwapped = 1; }},
        {"style underline", Picture, [](CRendImage& o) { StyleOf(o).LogFont.lfUnderline = 1; }},
        {"style character set", Picture, [](CRendImage& o) { StyleOf(o).LogFont.lfCharSet = 134; }},
        {"style character width", Picture, [](CRendImage& o) { StyleOf(o).LogFont.lfWidth = 9; }},
        {"style text ascent", Picture, [](CRendImage& o) { StyleOf(o).TextMetrics.tmAscent = 17; }},
        // Vector shapes and their outline elements.
        {"shape active handle", Shape, [](CRendImage& o) { static_cast<CShapeImage&>(o).ActiveHandle = 2; }},
        {"shape outline matrix", Shape,
         [](CRendImage& o) { o.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(2.0f, 0, 0, 1.0f, 0, 0); }},
        {"three-point circle point", Shape,
         [](CRendImage& o)
         {
             // Along the circle: the fitted circle, which the record holds, stays as it was.
             auto& circle = static_cast<CFont3pCircle&>(*o.OutlineElements[0]);
             circle.Points[1] = PointF(50.0f, 100.0f);
         }},
        // Compound shapes: their parts.
        {"compound part active handle", CompoundShape,
         [](CRendImage& o) { static_cast<CShapeImage&>(PartOf(o, 1)).ActiveHandle = 1; }},
        {"compound part style glyph point", CompoundShape,
         [](CRendImage& o) { StyleOf(PartOf(o, 0)).SelectedGlyphPoint = 2; }},
        {"compound part circle point", CompoundShape,
         [](CRendImage& o) {
             static_cast<CFont3pCircle&>(*PartOf(o, 0).OutlineElements[0]).Points[2] = PointF(50.0f, 100.0f);
         }},
        // Groups: their members, a legacy text among them.
        {"group member crop anchor", Group, [](CRendImage& o) { MemberOf(o, 0).CropAnchorY = 7.0f; }},
        {"group member style glyph point", Group,
         [](CRendImage& o) { StyleOf(MemberOf(o, 0)).GlyphPointPicked = 1; }},
        {"group text character set", Group,
         [](CRendImage& o) { static_cast<CTextImage&>(MemberOf(o, 1)).Font.lfCharSet = 134; }},
        {"group text font quality", Group,
         [](CRendImage& o) { static_cast<CTextImage&>(MemberOf(o, 1)).Font.lfQuality = 4; }},
        {"group member rendered again", Group,
         [](CRendImage& o) { static_cast<CBlockImage&>(o).Members[0]->ChildDirty = TRUE; }, SameCopy},
        // Word art.
        {"word art selection", [] { return std::unique_ptr<CRendImage>(WordArt()); },
         [](CRendImage& o) { static_cast<CArtfont&>(o).SelEndCol = 2; }},
        {"word art layout pending", [] { return std::unique_ptr<CRendImage>(WordArt()); },
         [](CRendImage& o) { static_cast<CArtfont&>(o).LayoutPending = TRUE; }},
        {"word art character glyph point", [] { return std::unique_ptr<CRendImage>(WordArt()); },
         [](CRendImage& o)
         {
             StyleOf(o, 1).SelectedGlyphPoint = 3;
             StyleOf(o, 1).GlyphPointPicked = 1;
         }},
        {"word art background glyph point", [] { return std::unique_ptr<CRendImage>(WordArt()); },
         [](CRendImage& o) { static_cast<CArtfont&>(o).BackgroundStyle.SelectedGlyphPoint = 5; }},
        // Comics: their editing state, part texts and part outlines.
        {"comic edit mode", Comic, [](CRendImage& o) { AsComic(o).EditMode = CCartoonImage::EDIT_TEXT; }},
        {"comic edited part", Comic, [](CRendImage& o) { AsComic(o).EditPart = 1; }},
        {"comic active part", Comic, [](CRendImage& o) { AsComic(o).AdjustElement = 1; }},
        {"comic part text selection", Comic, [](CRendImage& o) { AsComic(o).Parts[1]->Text->SelEndCol = 1; }},
        {"comic part text glyph point", Comic,
         [](CRendImage& o) { StyleOf(*AsComic(o).Parts[0]->Text, 0).GlyphPointPicked = 1; }},
        // Calendar blocks: their editing state, items and band fills.
        {"calendar selected item", Calendar, [](CRendImage& o) { AsCalendar(o).SelectedItem = 9; }},
        {"calendar active item", Calendar, [](CRendImage& o) { o.AdjustElement = 3; }},
        {"calendar first weekday", Calendar,
         [](CRendImage& o) { AsCalendar(o).FirstWeekday = (AsCalendar(o).FirstWeekday + 1) % 7; }},
        {"calendar month lengths", Calendar, [](CRendImage& o) { AsCalendar(o).DaysInMonth[1] = 29; }},
        {"calendar item selection", Calendar, [](CRendImage& o) { ItemOf(o, 0).SelEndCol = 1; }},
        {"calendar item glyph point", Calendar,
         [](CRendImage& o) { StyleOf(ItemOf(o, 0)).SelectedGlyphPoint = 1; }},
        {"calendar title fill glyph point", Calendar,
         [](CRendImage& o) { AsCalendar(o).TitleFill.GlyphPointPicked = 1; }},
        {"calendar date fill text metrics", Calendar,
         [](CRendImage& o) { AsCalendar(o).DateFill.TextMetrics.tmInternalLeading = 3; }},
        {"calendar rendered again", Calendar, [](CRendImage& o) { ItemOf(o, 1).Dirty = !ItemOf(o, 1).Dirty; },
         SameCopy},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        std::unique_ptr<CRendImage> object = c.Make();
        ASSERT_TRUE(object);
        const std::shared_ptr<CRendImage> before = FreezeVersion(*object);
        ASSERT_EQ(FreezeVersion(*object), before) << "an unchanged object keeps its frozen copy";

        c.Change(*object);
        const std::shared_ptr<CRendImage> after = FreezeVersion(*object);
        if (c.Expected == SameCopy)
        {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(RendersAnew(*after));
            const std::unique_ptr<CRendImage> live = ThawVersion(after);
            ASSERT_TRUE(live);
            EXPECT_TRUE(RendersAnew(*live));
            EXPECT_EQ(live->SnapshotVersion, after);
            continue;
        }
        EXPECT_NE(after, before);
        // A live copy of the new version is in the object's present state; one of the old version in the
        // state before the change.
        const std::unique_ptr<CRendImage> live = ThawVersion(after);
        ASSERT_TRUE(live);
        EXPECT_EQ(DigestOfState(*live), DigestOfState(*object));
        EXPECT_EQ(live->SnapshotVersion, after);
        const std::unique_ptr<CRendImage> earlier = ThawVersion(before);
        ASSERT_TRUE(earlier);
        EXPECT_FALSE(DigestOfState(*earlier) == DigestOfState(*object));
        EXPECT_EQ(earlier->SnapshotVersion, before);
    }
}

} // namespace
