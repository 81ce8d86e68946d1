/*
 * Checks the stored form of a group against bytes put together piece by piece, then feeds whole,
 * altered and shortened records to the reader. Small builders make pictures, members and groups;
 * BaseRecord gives the common part of a record, and the expected group layout is laid around it
 * without calling the group's own writer. A refused load shows as a CArchiveException, as
 * LoadError set to 1 and as a recorded message. LoadError and the recorded messages outlast a
 * single load, so a test that checks them after a further load clears them in between.
 */
#include "Calendar/pageobjects/CBlockImage.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/GroupTestSupport.h"
#include "tests/Calendar/settings/DocumentFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace GroupTest;

class CBlockImageRecordTest : public DocumentFixture
{
protected:
    // Collects the texts of message boxes, so tests can require none, or exactly the one format
    // message.
    RecordingMessageBox Boxes;
};

// The base record of the object, as the base writer writes it.
ArchiveBytes BaseRecord(CRendImage& object)
{
    ArchiveBytes b;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The qualified call bypasses virtual dispatch: for a CBlockImage it writes only the
        // CRendImage part, without members or extra object.
        object.CRendImage::Serialize(ar);
        // Closing flushes what the archive still buffers into the file; the bytes are read only
        // after that.
        ar.Close();
    }
    return b.Raw(file.Bytes().data(), file.Bytes().size());
}

// The kind is a parameter because pictures and resource pictures share the class CRendImage and
// differ only in this code.
std::unique_ptr<CRendImage> Picture(const char* name, int kind, RectF frame)
{
    auto picture = std::make_unique<CRendImage>();
    picture->PictureName = name;
    picture->Kind = kind;
    picture->Frame = frame;
    return picture;
}

// Takes over the child and gives the corners values that do not repeat within a member. With base
// 100 the frame corners run from (100, 110) to (103, 113) and the bounds corners from (120, 130)
// to (123, 133), so swapped axes, corners or arrays show up in the bytes.
std::unique_ptr<CBlockRImage> Member(std::unique_ptr<CRendImage> child, float base)
{
    auto member = std::make_unique<CBlockRImage>();
    for (int i = 0; i < 4; ++i)
    {
        member->FrameCorners[i] = PointF(base + i, base + 10 + i);
        member->BoundsCorners[i] = PointF(base + 20 + i, base + 30 + i);
    }
    member->Child = std::move(child);
    return member;
}

// A group of a picture and a resource picture, with an extra object.
std::unique_ptr<CBlockImage> SampleGroup()
{
    auto group = std::make_unique<CBlockImage>();
    group->Frame = RectF(10, 20, 300, 200);
    group->CropRect = RectF(10, 20, 300, 200);
    // The render rectangle differs from the frame in size, 310 by 210 against 300 by 200, so a
    // test can tell which of the two was stored.
    group->RenderRect = RectF(5, 15, 310, 210);
    // Both offsets are exact binary fractions, so they can be compared for equality after a load.
    group->RenderOffsetX = -0.125f;
    group->RenderOffsetY = -0.25f;
    group->Angle = 45.0;
    group->Members.Add(Member(Picture("a.jpg", KIND_PICTURE, RectF(1, 2, 3, 4)), 100));
    group->Members.Add(Member(Picture("b.png", KIND_RESPICTURE, RectF(5, 6, 7, 8)), 200));
    group->ExtraObject = Picture("extra.jpg", KIND_PICTURE, RectF(9, 9, 9, 9));
    return group;
}

// Lays out the expected record: base part, member count, tagged members, render offsets, render
// size, then the extra object behind its flag. It follows SampleGroup closely and needs a group
// with two members and an extra object, both of which it dereferences.
ArchiveBytes SampleGroupBytes(CBlockImage& group)
{
    ArchiveBytes b = BaseRecord(group);
    b.Word(2).Append(NewClassTag("CBlockRImage", 6));
    const CBlockRImage& first = *group.Members[0];
    b.Append(MemberRecord(first.FrameCorners, first.BoundsCorners, KIND_PICTURE, BaseRecord(*first.Child)));
    // The second member names its class by the index of its first tag.
    b.Word(0x8001);
    const CBlockRImage& second = *group.Members[1];
    b.Append(
        MemberRecord(second.FrameCorners, second.BoundsCorners, KIND_RESPICTURE, BaseRecord(*second.Child)));
    // These four numbers repeat the ones in SampleGroup instead of being taken from the group, so
    // the two functions must change together.
    b.Float(-0.125f).Float(-0.25f).Float(310).Float(210);
    // The 1 says that an extra object follows; its record has neither a class tag nor a kind word
    // in front.
    b.Int(1).Append(BaseRecord(*group.ExtraObject));
    return b;
}

TEST_F(CBlockImageRecordTest, WritesTheGroupRecordByteForByte)
{
    auto group = SampleGroup();
    const ArchiveBytes expected = SampleGroupBytes(*group);
    EXPECT_EQ(StoreObject(*group), expected.Bytes());

    // Without an extra object the record ends with a 0 word.
    group->ExtraObject.reset();
    const Bytes stored = StoreObject(*group);
    // The size comes from a fresh sample, because this group's own extra object has just been
    // dropped. Only the record goes away: the four-byte flag stays and turns from 1 to 0.
    const size_t extraSize = BaseRecord(*SampleGroup()->ExtraObject).Size();
    ASSERT_EQ(stored.size(), expected.Size() - extraSize);
    EXPECT_EQ(std::vector<std::uint8_t>(stored.end() - 4, stored.end()), (Bytes{0, 0, 0, 0}));
}

TEST_F(CBlockImageRecordTest, ReadsTheGroupRecord)
{
    auto source = SampleGroup();
    const Bytes bytes = SampleGroupBytes(*source).Bytes();
    CBlockImage group;
    // An extra object from before the load must give way to the stored one, which is why the name
    // is checked below.
    group.ExtraObject = Picture("old.jpg", KIND_PICTURE, RectF());
    EXPECT_EQ(LoadObject(group, bytes), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_TRUE(Boxes.Texts().empty());

    // A loaded group has to be marked for a new render.
    EXPECT_TRUE(group.Dirty);
    EXPECT_EQ(group.Angle, 45.0);
    EXPECT_EQ(group.RenderOffsetX, -0.125f);
    EXPECT_EQ(group.RenderOffsetY, -0.25f);
    // Width and height are the part of the render rectangle that stands after the members in the
    // record.
    EXPECT_EQ(group.RenderRect.Width, 310.0f);
    EXPECT_EQ(group.RenderRect.Height, 210.0f);
    ASSERT_EQ(group.Members.GetSize(), 2);
    for (int m = 0; m < 2; ++m)
    {
        const CBlockRImage& member = *group.Members[m];
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(member.FrameCorners[i].X, source->Members[m]->FrameCorners[i].X);
            EXPECT_EQ(member.BoundsCorners[i].Y, source->Members[m]->BoundsCorners[i].Y);
        }
        ASSERT_TRUE(member.Child);
        EXPECT_EQ(member.Child->GetRuntimeClass(), RUNTIME_CLASS(CRendImage));
    }
    EXPECT_EQ(group.Members[1]->Child->Kind, KIND_RESPICTURE);
    EXPECT_EQ(group.Members[1]->Child->PictureName, CString("b.png"));
    ASSERT_TRUE(group.ExtraObject);
    EXPECT_EQ(group.ExtraObject->PictureName, CString("extra.jpg"));

    // An extra-object word of 0 leaves none (an existing one is dropped).
    Bytes withoutExtra(bytes.begin(),
                       bytes.end() - static_cast<long>(BaseRecord(*source->ExtraObject).Size() + 4));
    // The cut above removed the flag of 1 together with the record, so a flag of 0 is put in its
    // place.
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    withoutExtra.insert(withoutExtra.end(), zero, zero + 4);
    EXPECT_EQ(LoadObject(group, withoutExtra), 0u);
    EXPECT_FALSE(group.ExtraObject);
}

TEST_F(CBlockImageRecordTest, MemberWithoutChildIsStoredWithAPlainObject)
{
    CBlockRImage member;
    const Bytes stored = StoreObject(member);
    // The child was null before the call: storing a member creates the plain object and leaves it
    // there, so writing changes the member.
    ASSERT_TRUE(member.Child);
    EXPECT_EQ(member.Child->GetRuntimeClass(), RUNTIME_CLASS(CRendImage));
    CRendImage plain;
    const PointF zeros[4];
    EXPECT_EQ(stored, MemberRecord(zeros, zeros, KIND_PICTURE, BaseRecord(plain)).Bytes());
}

// The member kinds both ways: the class each kind code makes, and every member class written with its
// kind and read back as that class, byte for byte.
TEST_F(CBlockImageRecordTest, MemberKindTable)
{
    struct Case
    {
        int Kind;
        const char* ClassName; // null: no class
    };
    // Two kinds share CRendImage, and the rows with a null name are codes for which no object may
    // be made.
    const Case built[] = {
        {KIND_PICTURE, "CRendImage"},
        {KIND_RESPICTURE, "CRendImage"},
        {KIND_TEXTIMAGE, "CTextImage"},
        {KIND_ARTFONT, "CArtfont"},
        {KIND_BLOCKIMAGE, "CBlockImage"},
        {0, nullptr},
        {3, nullptr},
        {13, nullptr},
        {14, nullptr},
        {18, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : built)
    {
        SCOPED_TRACE(c.Kind);
        std::unique_ptr<CRendImage> child = CBlockRImage::CreateChildOfKind(c.Kind);
        if (!c.ClassName)
            EXPECT_FALSE(child);
        else
        {
            ASSERT_TRUE(child);
            EXPECT_STREQ(child->GetRuntimeClass()->m_lpszClassName, c.ClassName);
        }
    }
    // Kinds whose classes live on later layers are made by name when the program holds them.
    const Case registered[] = {{KIND_CARTOON, "CCartoonImage"}, {KIND_CALENDAR, "CCalendarImage"}};
    for (const Case& c : registered)
    {
        SCOPED_TRACE(c.ClassName);
        std::unique_ptr<CRendImage> child = CBlockRImage::CreateChildOfKind(c.Kind);
        // FromName gives null for a class the program does not contain, so this holds whether or
        // not the later layers are linked in: the child must exist exactly when its class does.
        EXPECT_EQ(child != nullptr, CRuntimeClass::FromName(c.ClassName) != nullptr);
        if (child)
        {
            EXPECT_STREQ(child->GetRuntimeClass()->m_lpszClassName, c.ClassName);
        }
    }

    // The other way: a group of one member of each class on this layer.
    CBlockImage group;
    group.Members.Add(Member(Picture("p.jpg", KIND_PICTURE, RectF(1, 1, 10, 10)), 1));
    group.Members.Add(Member(Picture("r.png", KIND_RESPICTURE, RectF(2, 2, 10, 10)), 2));
    auto text = std::make_unique<CTextImage>();
    text->Text = "旧文字";
    text->Frame = RectF(3, 3, 30, 10);
    group.Members.Add(Member(std::move(text), 3));
    auto art = std::make_unique<CArtfont>();
    art->Text = "艺术字";
    art->Frame = RectF(4, 4, 40, 10);
    // One alignment per line, as every word-art object has.
    art->LineAligns.Add(1);
    group.Members.Add(Member(std::move(art), 4));
    auto inner = std::make_unique<CBlockImage>();
    inner->Members.Add(Member(Picture("n.jpg", KIND_PICTURE, RectF(5, 5, 10, 10)), 5));
    group.Members.Add(Member(std::move(inner), 5));
    auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + 3);
    shape->Frame = RectF(6, 6, 60, 30);
    shape->Closed = FALSE;
    auto compound = std::make_unique<CShapeBlock>();
    // Two separate 20 by 20 shapes, so the element count of 2 can be checked after the load.
    for (const RectF& frame : {RectF(0, 0, 20, 20), RectF(30, 0, 20, 20)})
    {
        auto part = std::make_unique<CShapeElement>();
        part->Child = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET);
        part->Child->Frame = frame;
        compound->Elements.Add(std::move(part));
    }
    compound->UpdateBounds();
    compound->FillMode = CShapeBlock::FILL_WINDING;
    group.Members.Add(Member(std::move(shape), 6));
    group.Members.Add(Member(std::move(compound), 7));

    const Bytes stored = StoreObject(group);
    CBlockImage loaded;
    EXPECT_EQ(LoadObject(loaded, stored), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    // Both tables follow the order in which the members were added above; a new member needs an
    // entry in each and a higher count below.
    const char* classes[] = {"CRendImage",  "CRendImage",  "CTextImage", "CArtfont",
                             "CBlockImage", "CShapeImage", "CShapeBlock"};
    const int kinds[] = {KIND_PICTURE,    KIND_RESPICTURE, KIND_TEXTIMAGE, KIND_ARTFONT,
                         KIND_BLOCKIMAGE, KIND_SHAPEIMAGE, KIND_SHAPEBLOCK};
    ASSERT_EQ(loaded.Members.GetSize(), 7);
    for (int m = 0; m < 7; ++m)
    {
        ASSERT_TRUE(loaded.Members[m]->Child);
        EXPECT_STREQ(loaded.Members[m]->Child->GetRuntimeClass()->m_lpszClassName, classes[m]);
        // The kind is checked besides the class because the first two members are the same class
        // with different codes.
        EXPECT_EQ(loaded.Members[m]->Child->Kind, kinds[m]);
    }
    EXPECT_EQ(static_cast<CTextImage*>(loaded.Members[2]->Child.get())->Text, CString("旧文字"));
    EXPECT_EQ(static_cast<CArtfont*>(loaded.Members[3]->Child.get())->Text, CString("艺术字"));
    EXPECT_FALSE(static_cast<CShapeImage*>(loaded.Members[5]->Child.get())->Closed);
    EXPECT_EQ(static_cast<CShapeBlock*>(loaded.Members[6]->Child.get())->Elements.GetSize(), 2);
    // This comparison also reaches values with no check of their own, such as the member corners.
    EXPECT_EQ(StoreObject(loaded), stored);
}

TEST_F(CBlockImageRecordTest, LegacyTextMemberStaysLegacyTextThroughCopies)
{
    // The fields get unusual values, so a copy or load that fell back to a fresh CTextImage, or
    // turned the text into word art, would show.
    CTextImage text;
    text.Text = "旧\r\n文字";
    text.TextColor = 0x123456;
    text.Direction = 2;
    text.FirstLineCode = 2;
    text.Extra = 9;
    text.Font.lfHeight = -40;
    std::strcpy(text.Font.lfFaceName, "SimSun");
    text.Frame = RectF(10, 10, 80, 40);
    CRendImage picture;
    picture.Frame = RectF(100, 10, 50, 50);
    auto group = MakeGroup({&text, &picture});
    const Bytes stored = StoreObject(*group);

    // The copies an undo step or the clipboard takes write the same record.
    std::unique_ptr<CRendImage> copy = group->Clone();
    // Clone returns the base type; the group type is needed to reach the members.
    auto& copied = static_cast<CBlockImage&>(*copy);
    auto* copiedText = dynamic_cast<CTextImage*>(copied.Members[0]->Child.get());
    ASSERT_TRUE(copiedText);
    EXPECT_EQ(copiedText->Text, text.Text);
    EXPECT_EQ(copiedText->FirstLineCode, 2);
    EXPECT_STREQ(copiedText->Font.lfFaceName, "SimSun");
    EXPECT_EQ(StoreObject(copied), stored);

    CBlockImage loaded;
    EXPECT_EQ(LoadObject(loaded, stored), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_EQ(StoreObject(loaded), stored);
}

// The bytes of a group holding one member of the kind, with a picture record after the kind word.
Bytes GroupWithMemberKind(int kind)
{
    CBlockImage group;
    ArchiveBytes b = BaseRecord(group);
    const PointF zeros[4];
    CRendImage child;
    b.Word(1)
        .Append(NewClassTag("CBlockRImage", 6))
        .Append(MemberRecord(zeros, zeros, kind, BaseRecord(child)));
    // The four floats are the render offsets and render size; the last 0 means no extra object.
    b.Float(0).Float(0).Float(0).Float(0).Int(0);
    return b.Bytes();
}

TEST_F(CBlockImageRecordTest, MemberOfAnUnknownKindEndsTheLoadWithTheFormatMessage)
{
    std::vector<int> unknown = {0, 3, 13, 99, -7};
    // Calendar blocks are known only where the calendar layer is part of the program.
    if (!CRuntimeClass::FromName("CCalendarImage"))
        unknown.push_back(KIND_CALENDAR);
    for (const int kind : unknown)
    {
        SCOPED_TRACE(kind);
        // Without this reset, the 1 left by the previous kind would satisfy the check below even
        // if this load set nothing.
        theEnvParam.LoadError = 0;
        Boxes.Clear();
        CBlockImage group;
        try
        {
            LoadObject(group, GroupWithMemberKind(kind));
            // Reached only when the load returns normally, which counts as a failure here.
            ADD_FAILURE() << "the load went on";
        }
        catch (const CArchiveException& e)
        {
            // The cause none separates this refusal from running out of data, which an archive
            // reports as endOfFile.
            EXPECT_EQ(e.m_cause, CArchiveException::none);
        }
        EXPECT_EQ(theEnvParam.LoadError, 1);
        EXPECT_EQ(Boxes.Texts(), std::vector<CString>{CString("图片格式错误!")});
    }
    // A known kind in the same bytes reads to the end.
    theEnvParam.LoadError = 0;
    // The control case: the same builder with a known kind loads, so the refusals above do not
    // come from the surrounding bytes.
    CBlockImage group;
    EXPECT_EQ(LoadObject(group, GroupWithMemberKind(KIND_PICTURE)), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

TEST_F(CBlockImageRecordTest, MemberWhoseRecordNamesAnotherKindIsWrittenAsWhatWasRead)
{
    // A damaged member: the kind code makes a picture, whose own record claims to be a group.
    CBlockImage empty;
    ArchiveBytes b = BaseRecord(empty);
    CRendImage claimsGroup;
    // The base record stores the kind too, so the member's kind word and its child's own record
    // now disagree.
    claimsGroup.Kind = KIND_BLOCKIMAGE;
    claimsGroup.PictureName = "p.jpg";
    const PointF zeros[4];
    b.Word(1)
        .Append(NewClassTag("CBlockRImage", 6))
        .Append(MemberRecord(zeros, zeros, KIND_PICTURE, BaseRecord(claimsGroup)));
    b.Float(0).Float(0).Float(0).Float(0).Int(0);
    CBlockImage group;
    EXPECT_EQ(LoadObject(group, b.Bytes()), 0u);
    ASSERT_EQ(group.Members.GetSize(), 1);
    // The kind word that chose the class wins. Had the group code stayed, the next save could
    // label a plain picture's bytes as a group, and the reader would then look for members that
    // are not there.
    EXPECT_EQ(group.Members[0]->Child->Kind, KIND_PICTURE);

    // Saved again, it reads back.
    CBlockImage again;
    EXPECT_EQ(LoadObject(again, StoreObject(group)), 0u);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_EQ(again.Members[0]->Child->PictureName, CString("p.jpg"));
}

TEST_F(CBlockImageRecordTest, EmptyMemberSlotEndsTheLoad)
{
    CBlockImage empty;
    ArchiveBytes b = BaseRecord(empty);
    // The archive reads a 0 tag as a null pointer and not as an error, so the group reader itself
    // has to refuse an empty slot.
    b.Word(1).Word(0); // one member: the null tag
    b.Float(0).Float(0).Float(0).Float(0).Int(0);
    CBlockImage group;
    EXPECT_THROW(LoadObject(group, b.Bytes()), CArchiveException);
    EXPECT_EQ(theEnvParam.LoadError, 1);
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{CString("图片格式错误!")});
}

// Builds from the inside out: the innermost group holds a picture, and each pass wraps the result
// once more. Depth 20 means 19 passes and 20 groups; a depth of 1 or less gives a single group.
std::unique_ptr<CBlockImage> NestedGroups(int depth)
{
    auto group = std::make_unique<CBlockImage>();
    group->Members.Add(Member(Picture("deep.jpg", KIND_PICTURE, RectF(0, 0, 5, 5)), 0));
    for (int level = 1; level < depth; ++level)
    {
        auto outer = std::make_unique<CBlockImage>();
        // The finished group must move into its new parent before the variable is pointed at that
        // parent.
        outer->Members.Add(Member(std::move(group), 0));
        group = std::move(outer);
    }
    return group;
}

TEST_F(CBlockImageRecordTest, NestingIsBoundedWhileReading)
{
    {
        // Depth 20 has to load and depth 100 has to be refused; the exact limit between them is
        // not fixed by this test.
        auto deep = NestedGroups(20);
        CBlockImage loaded;
        EXPECT_EQ(LoadObject(loaded, StoreObject(*deep)), 0u);
        EXPECT_EQ(theEnvParam.LoadError, 0);
    }
    auto tooDeep = NestedGroups(100);
    CBlockImage loaded;
    EXPECT_THROW(LoadObject(loaded, StoreObject(*tooDeep)), CArchiveException);
    EXPECT_EQ(theEnvParam.LoadError, 1);
    // One message is expected even though the exception passes through many nested readers on its
    // way out.
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{CString("图片格式错误!")});
    // The next load starts again from the top.
    theEnvParam.LoadError = 0;
    // The same depth as at the start: a nesting count left raised by the exception would make this
    // load fail.
    auto deep = NestedGroups(20);
    CBlockImage again;
    EXPECT_EQ(LoadObject(again, StoreObject(*deep)), 0u);
}

TEST_F(CBlockImageRecordTest, RecordCutShortEndsTheLoadWithoutReadingOn)
{
    auto source = SampleGroup();
    const ArchiveBytes full = SampleGroupBytes(*source);
    // Steps of 3 make the cuts fall at changing places within four-byte values: sizes 0, 3, 6 and
    // 9 leave remainders 0, 3, 2 and 1. The full size is never tried, so each pass must throw.
    for (size_t size = 0; size < full.Size(); size += 3)
    {
        SCOPED_TRACE(size);
        // Messages are counted per cut, so those of the previous pass have to go first.
        Boxes.Clear();
        CBlockImage group;
        EXPECT_THROW(LoadObject(group, full.Cut(size)), CArchiveException);
        // A member's record shows its message; the enclosing reader shows the group's own.
        EXPECT_LE(Boxes.Texts().size(), 1u);
    }
}

} // namespace
