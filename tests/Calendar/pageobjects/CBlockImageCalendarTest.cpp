// Groups holding calendar blocks: with the calendar layer in the program, a group that holds a calendar
// block reads back as it was written, and whatever follows it in the file is read where it starts.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CSelectImage.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/CartoonTestSupport.h"
#include "tests/Calendar/pageobjects/GroupTestSupport.h"
#include "tests/Calendar/settings/DocumentFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace GroupTest;

// The round-trip tests judge a load from several sides: LoadError stays 0, no message is recorded,
// and the loaded group written again gives the same bytes.
class CBlockImageCalendarTest : public CalendarDocumentFixture
{
protected:
    // A group of a February calendar block and a legacy text, made as the canvas makes one.
    static std::unique_ptr<CBlockImage> CalendarAndTextGroup()
    {
        // No month or year is set here, yet the round-trip test expects 2 and 2027 after loading,
        // so that test depends on the state the block starts with.
        CCalendarImage calendar;
        calendar.BuildContent(TRUE);
        calendar.Frame = RectF(100, 50, 600, 400);
        calendar.RenderRect = calendar.Frame;
        calendar.Angle = 10.0;
        CTextImage text;
        text.Text = "二月";
        text.TextColor = 0x2040C0;
        text.Frame = RectF(120, 480, 200, 60);
        text.RenderRect = text.Frame;
        // Both objects are locals that end with this function while the group lives on, so
        // MakeGroup has to leave the group with children of its own.
        return MakeGroup({&calendar, &text});
    }

    RecordingMessageBox Boxes;
};

TEST_F(CBlockImageCalendarTest, CalendarKindMakesACalendarBlock)
{
    std::unique_ptr<CRendImage> child = CBlockRImage::CreateChildOfKind(KIND_CALENDAR);
    ASSERT_TRUE(child);
    // Comparing runtime classes asks for exactly CCalendarImage; a plain CRendImage that merely
    // carried the calendar kind would fail.
    EXPECT_EQ(child->GetRuntimeClass(), RUNTIME_CLASS(CCalendarImage));
    EXPECT_EQ(child->Kind, KIND_CALENDAR);
}

TEST_F(CBlockImageCalendarTest, GroupWithCalendarAndLegacyTextRoundTripsByteForByte)
{
    auto group = CalendarAndTextGroup();
    // These bytes are the reference for the loaded group and for its copy further down.
    const Bytes stored = StoreObject(*group);

    CBlockImage loaded;
    EXPECT_EQ(LoadObject(loaded, stored), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_TRUE(Boxes.Texts().empty());
    ASSERT_EQ(loaded.Members.GetSize(), 2);
    auto* calendar = dynamic_cast<CCalendarImage*>(loaded.Members[0]->Child.get());
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->Kind, KIND_CALENDAR);
    EXPECT_EQ(calendar->Month, 2);
    EXPECT_EQ(calendar->Year, 2027);
    EXPECT_EQ(calendar->Angle, 10.0);
    ASSERT_FALSE(calendar->Items.IsEmpty());
    // The block's items know their block again.
    EXPECT_EQ(calendar->Items[0]->ParentCalendar, calendar);
    auto* text = dynamic_cast<CTextImage*>(loaded.Members[1]->Child.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, CString("二月"));
    EXPECT_EQ(text->TextColor, static_cast<COLORREF>(0x2040C0));

    // Writing the loaded group again also covers stored values that are not checked by name above.
    EXPECT_EQ(StoreObject(loaded), stored);

    // A copy of the group holds its own block, whose items know the copy.
    std::unique_ptr<CRendImage> copy = loaded.Clone();
    auto* copiedCalendar =
        dynamic_cast<CCalendarImage*>(static_cast<CBlockImage&>(*copy).Members[0]->Child.get());
    ASSERT_TRUE(copiedCalendar);
    // A copy that still pointed at the first block would leave two groups holding one child, with
    // its items linked back to the source group.
    EXPECT_NE(copiedCalendar, calendar);
    EXPECT_EQ(copiedCalendar->Items[0]->ParentCalendar, copiedCalendar);
    EXPECT_EQ(StoreObject(*copy), stored);
}

TEST_F(CBlockImageCalendarTest, GroupWithAComicMemberRoundTripsByteForByte)
{
    CCartoonImage comic;
    // One part with a single point, so that both counts can be checked after the load.
    comic.Parts.Add(CartoonTest::Part(RectF(10, 10, 80, 40), {PointF(120, 90)}));
    comic.Parts[0]->Text->InsertText(CString("你好"), nullptr);
    comic.Frame = RectF(40, 60, 160, 120);
    comic.CropRect = RectF(0, 0, 160, 120);
    comic.RenderRect = comic.Frame;
    // The plain picture comes after the comic, so a comic reader that took too many or too few
    // bytes would spoil this member.
    CRendImage picture;
    picture.Frame = RectF(300, 60, 100, 80);
    picture.RenderRect = picture.Frame;
    auto group = MakeGroup({&comic, &picture});
    const Bytes stored = StoreObject(*group);

    CBlockImage loaded;
    EXPECT_EQ(LoadObject(loaded, stored), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_TRUE(Boxes.Texts().empty());
    ASSERT_EQ(loaded.Members.GetSize(), 2);
    auto* loadedComic = dynamic_cast<CCartoonImage*>(loaded.Members[0]->Child.get());
    ASSERT_TRUE(loadedComic);
    EXPECT_EQ(loadedComic->Kind, KIND_CARTOON);
    // A wrong count must stop the test here, since the next line indexes Parts[0].
    ASSERT_EQ(loadedComic->Parts.GetSize(), 1);
    EXPECT_EQ(loadedComic->Parts[0]->Points.GetSize(), 1);
    EXPECT_EQ(StoreObject(loaded), stored);
}

TEST_F(CBlockImageCalendarTest, ObjectsAfterAGroupWithACalendarAreReadWhereTheyStart)
{
    CSelectImage selection;
    // With the group in front, a reader that stopped a few bytes early or late inside it would
    // start the picture in the wrong place.
    selection.Objects.Add(CalendarAndTextGroup());
    auto after = std::make_unique<CRendImage>();
    after->PictureName = "after.jpg";
    after->Frame = RectF(7, 8, 9, 10);
    selection.Objects.Add(std::move(after));
    const Bytes stored = StoreObject(selection);

    CSelectImage loaded;
    LoadObject(loaded, stored);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    ASSERT_EQ(loaded.Objects.GetSize(), 2);
    EXPECT_EQ(loaded.Objects[0]->GetRuntimeClass(), RUNTIME_CLASS(CBlockImage));
    // The name and frame of the second object come out right only if reading the group ended
    // exactly where its record does.
    EXPECT_EQ(loaded.Objects[1]->PictureName, CString("after.jpg"));
    EXPECT_EQ(loaded.Objects[1]->Frame.Height, 10.0f);
    EXPECT_EQ(StoreObject(loaded), stored);
}

} // namespace
