/*
 * Checks the record that CSelectImage stores through a CArchive: page rectangle, stamp, program
 * version, then the array of objects. The tests write a selection to bytes, compare those bytes or
 * read them into a second selection, and also feed it cut or hand-built records. Serialize shares
 * state with theEnvParam: the version written comes from ProgramVersion, the version read lands in
 * DataVersion, and a damaged object sets LoadError. The fixture therefore sets these fields before
 * each test and resets them afterwards.
 */
#include "Calendar/pageobjects/CSelectImage.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"

#include <gtest/gtest.h>

namespace
{

using namespace PageObjectTest;

class CSelectImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // theEnvParam outlives the test, so its version is kept here and put back in TearDown;
        // DataVersion and LoadError simply return to empty and 0.
        m_savedVersion = theEnvParam.ProgramVersion;
        theEnvParam.ProgramVersion = "2.3.4";
        theEnvParam.DataVersion = "";
        theEnvParam.LoadError = 0;
    }
    void TearDown() override
    {
        theEnvParam.ProgramVersion = m_savedVersion;
        theEnvParam.DataVersion = "";
        theEnvParam.LoadError = 0;
    }

    static Bytes Write(CSelectImage& selection)
    {
        return Store([&](CArchive& ar) { selection.Serialize(ar); });
    }
    static void Read(CSelectImage& selection, const Bytes& bytes)
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        selection.Serialize(ar);
    }

    RecordingMessageBox Boxes;
    CString m_savedVersion;
};

void FillTwoObjects(CSelectImage& selection)
{
    selection.PageRect = RECT{1, 2, 300, 400};
    selection.Stamp = "261217093000";
    auto first = std::make_unique<CRendImage>();
    first->PictureName = "a.jpg";
    first->Frame = RectF(10, 20, 30, 40);
    selection.Objects.Add(std::move(first));
    auto second = std::make_unique<CRendImage>();
    second->Kind = KIND_RESPICTURE;
    second->Angle = 30.0;
    selection.Objects.Add(std::move(second));
}

TEST_F(CSelectImageTest, RecordStartsWithRectangleStampAndVersionThenTheObjectArray)
{
    CSelectImage selection;
    FillTwoObjects(selection);
    const Bytes written = Write(selection);

    ArchiveBytes head;
    head.Int(1).Int(2).Int(300).Int(400).Str("261217093000").Str("2.3.4").Word(2);
    ASSERT_GT(written.size(), head.Size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(head.Size())), head.Bytes());
    // Then the first object with its class tag and its record.
    ArchiveBytes classTag;
    // 0xFFFF announces a class new to this archive; its schema number 7, the name length 10 and
    // the name itself follow.
    classTag.Word(0xFFFF).Word(7).Word(10).Raw("CRendImage", 10);
    EXPECT_EQ(Bytes(written.begin() + static_cast<long>(head.Size()),
                    written.begin() + static_cast<long>(head.Size() + classTag.Size())),
              classTag.Bytes());
}

TEST_F(CSelectImageTest, WrittenRecordReadsBackWithTheWritersVersion)
{
    CSelectImage selection;
    FillTwoObjects(selection);
    const Bytes written = Write(selection);
    // Changed between writing and reading, so 2.3.4 in DataVersion can only have come from the
    // record.
    theEnvParam.ProgramVersion = "9.9.9";

    CSelectImage copy;
    Read(copy, written);
    EXPECT_EQ(copy.PageRect.left, 1);
    EXPECT_EQ(copy.PageRect.top, 2);
    EXPECT_EQ(copy.PageRect.right, 300);
    EXPECT_EQ(copy.PageRect.bottom, 400);
    EXPECT_EQ(copy.Stamp, CString("261217093000"));
    EXPECT_EQ(theEnvParam.DataVersion, CString("2.3.4"));
    ASSERT_EQ(copy.Objects.GetSize(), 2);
    EXPECT_EQ(copy.Objects[0]->PictureName, CString("a.jpg"));
    EXPECT_EQ(copy.Objects[0]->Frame, RectF(10, 20, 30, 40));
    EXPECT_EQ(copy.Objects[1]->Kind, KIND_RESPICTURE);
    EXPECT_EQ(copy.Objects[1]->Angle, 30.0);
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CSelectImageTest, ShortFileGivesNoObjectsNoMessageAndLeavesTheLoadFlag)
{
    for (int flag : {0, 1})
    {
        theEnvParam.LoadError = flag;
        CSelectImage selection;
        // Ten bytes end inside the rectangle, whose four 32-bit values need 16. Running with the
        // flag at 0 and at 1 shows that such a file neither raises nor clears it.
        EXPECT_NO_THROW(Read(selection, Bytes(10, 0x11)));
        EXPECT_TRUE(selection.Objects.IsEmpty());
        EXPECT_TRUE(Boxes.Texts().empty());
        EXPECT_EQ(theEnvParam.LoadError, flag);
    }
}

TEST_F(CSelectImageTest, DamagedObjectKeepsTheObjectsBeforeIt)
{
    CSelectImage selection;
    FillTwoObjects(selection);
    Bytes written = Write(selection);
    // Cut inside the second object's record.
    written.resize(written.size() - 20);
    CSelectImage copy;
    EXPECT_NO_THROW(Read(copy, written));
    ASSERT_EQ(copy.Objects.GetSize(), 1);
    EXPECT_EQ(copy.Objects[0]->PictureName, CString("a.jpg"));
    // The object's own record reports its error, once.
    EXPECT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(theEnvParam.LoadError, 1);

    // A huge object count is refused before anything is read.
    ArchiveBytes huge;
    // A count word of 0xFFFF means that the real count follows in 32 bits, here 0x7FFFFFFF with
    // only four bytes behind it.
    huge.Int(0).Int(0).Int(10).Int(10).Str("s").Str("v").Word(0xFFFF).UInt(0x7FFFFFFF).Int(0);
    CSelectImage none;
    // The box still holds the message of the damaged object above, which would spoil the check
    // below.
    Boxes.Clear();
    EXPECT_NO_THROW(Read(none, huge.Bytes()));
    EXPECT_TRUE(none.Objects.IsEmpty());
    EXPECT_TRUE(Boxes.Texts().empty());

    // A null entry in the array never reaches the paste.
    ArchiveBytes nulls;
    // Count 2, then two zero words, each the archive's tag for a null object.
    nulls.Int(0).Int(0).Int(10).Int(10).Str("s").Str("v").Word(2).Word(0).Word(0);
    CSelectImage empty;
    Read(empty, nulls.Bytes());
    EXPECT_TRUE(empty.Objects.IsEmpty());
}

} // namespace
