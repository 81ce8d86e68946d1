// The calendar parameters: defaults, change flags and "calparam.env".

#include "Calendar/settings/CEnvParam.h"
#include "SettingsTestEnvironment.h"
#include "StyleBytes.h"
#include "TestFiles.h"
#include "platform/core/CTime.h"
#include "platform/system/RecordingMessageBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The default fills: fill type -1 and line style 5.
ArchiveBytes FillRecord()
{
    // The string "宋体,v5" is what the file holds, while the style in memory reports plain "宋体" as
    // its face, as DefaultsAndFlags checks. Order and width of each item matter, since a saved
    // file is compared with these bytes one by one.
    StyleRecordValues v;
    v.fillType = -1;
    ArchiveBytes head;
    head.Str("ver3").Str("").Int(3).Int(1).Int(1).Int(20).Int(400).Byte(0).Str("宋体,v5");
    head.Int(-1).UInt(0xFFFFFF).UInt(0xE3E0BB).Int(0).Int(0).Int(128).UInt(0x818181).Float(5).Float(5);
    head.Int(0).Int(1).Int(5).Float(1).UInt(0).Int(20);
    head.Append(GradientWords()).Append(HatchAndRect());
    head.Int(0).UInt(0).Int(0).Int(0).UInt(0).Short(0).Short(0).Int(5).Int(0).Int(0).Int(0);
    return head;
}

// Holds just the values that tests vary. Its initial values equal the program's defaults, so
// CalFile{} describes the file of an untouched CEnvParam, and a designated initializer changes one
// field and leaves the rest.
struct CalFile
{
    std::int32_t weekLayout = 1;
    std::int32_t showLunar = 1;
    float dateHeight = 40;
    std::int32_t gridStyle = 0;
};

// The record in file order, with the defaults except what the test gives; parts stops after the bold and
// italic flags when asked.
ArchiveBytes CalParamFile(const CalFile& f, bool cutAfterFlags = false)
{
    ArchiveBytes b;
    b.Float(40).Float(30).Float(f.dateHeight).Float(40);
    b.Int(f.weekLayout).Int(f.showLunar);
    b.Int(0).Int(0).Int(0).Int(4).Int(1).Int(1).Int(1).Int(f.gridStyle).Int(1).UInt(0xC0C0C0);
    // Title, weekday and date follow with the same layout: fill, two colours, face, size. The
    // third block carries the defaults checked as HolidayColor (0x0EC9FF) and DateSize (22).
    b.Append(FillRecord()).UInt(0x0000FF).UInt(0).Str("Arial").Int(26);
    b.Append(FillRecord()).UInt(0x0000FF).UInt(0).Str("Arial").Int(17);
    b.Append(FillRecord()).UInt(0x0EC9FF).UInt(0).Str("Arial").Int(22);
    // Four bold and italic pairs, all zero, so these bytes alone do not show which flag of a pair
    // comes first.
    for (int i = 0; i < 4; ++i)
        b.Int(0).Int(0);
    if (cutAfterFlags)
        return b;
    b.Str("宋体").Str("宋体");
    b.Int(20).Int(12).Int(1).Int(1);
    b.Str("").Str("");
    return b;
}

class CalendarParamTest : public ::testing::Test
{
protected:
    // FilePath() joins folder and file name without a separator, so the folder has to end in a
    // slash.
    void SetUp() override { env.ProgramFolder = FromQString(m_dir.path()) + "/"; }
    CString FilePath() const { return env.ProgramFolder + "calparam.env"; }

    QTemporaryDir m_dir;
    // A settings file saved into the user's data folder would be read by later tests.
    TestDataFolder m_dataFolder;
    // Declared last so that both folders exist before CEnvParam is constructed and outlive it.
    CEnvParam env;
};

TEST_F(CalendarParamTest, DefaultsAndFlags)
{
    const CalendarSettings& p = env.CalendarParams;
    // Year and Month have no fixed default: they are expected to follow the clock.
    const CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(p.Year, now.GetYear());
    EXPECT_EQ(p.Month, now.GetMonth());
    EXPECT_EQ(p.TitleHeight, 40.0f);
    EXPECT_EQ(p.WeekdayHeight, 30.0f);
    EXPECT_EQ(p.WeekLayout, 1);
    EXPECT_EQ(p.TitleAlign, 4);
    EXPECT_EQ(p.GridColor, 0xC0C0C0u);
    EXPECT_EQ(p.HolidayColor, 0x0EC9FFu);
    EXPECT_EQ(p.TitleFace, "Arial");
    EXPECT_EQ(p.LunarFace, "宋体");
    EXPECT_EQ(p.DateSize, 22);
    EXPECT_EQ(p.LunarSize, 12);
    for (CFontstyle* fill : {p.TitleFill.get(), p.WeekdayFill.get(), p.DateFill.get()})
    {
        // Must stop the test, because the next checks dereference the pointer.
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->FillType, -1);
        EXPECT_EQ(fill->LineStyle, 5);
        EXPECT_STREQ(fill->LogFont.lfFaceName, "宋体");
    }
    for (int i = 0; i < CalendarChangeFlags::Count; ++i)
        EXPECT_EQ(env.CalendarChanges[i], 1) << i;

    // Cleared first, so that a 1 found below can only come from SetCalendarDefaults.
    env.CalendarChanges.SetAll(0);
    EXPECT_EQ(env.CalendarChanges.Italic[3], 0);
    // Kept for its address alone: SetCalendarDefaults is expected to put another object in its
    // place, so this pointer must not be dereferenced afterwards.
    CFontstyle* before = env.CalendarParams.TitleFill.get();
    env.CalendarParams.MonthPrefix = "x";
    env.SetCalendarDefaults();
    EXPECT_NE(env.CalendarParams.TitleFill.get(), before);
    EXPECT_TRUE(env.CalendarParams.MonthPrefix.IsEmpty());
    EXPECT_EQ(env.CalendarChanges.Grid, 1);
    EXPECT_EQ(env.CalendarChanges.Bold[0], 1);
}

// Pins the file format against a record built by hand. A round trip would not notice a field that
// saving and loading both misplace in the same way; this comparison does.
TEST_F(CalendarParamTest, SavedFileIsTheRecordByteForByte)
{
    env.SaveCalParam();
    EXPECT_EQ(ReadWholeFile(FilePath()), CalParamFile(CalFile{}).Bytes());
}

// The values set here differ from the defaults, for example LunarSize 9 against 12, so a parameter
// that is not stored comes back as its default and fails.
TEST_F(CalendarParamTest, SaveAndLoadGiveBackEveryParameter)
{
    CalendarSettings& p = env.CalendarParams;
    p.WeekLayout = 3;
    p.ShowLunar = 0;
    p.DateWidth = 55.5f;
    p.GridStyle = 2;
    p.GridWidth = 7;
    // Only the date fill changes. TitleFill still reading -1 after the load shows that the fills
    // keep separate records.
    p.DateFill->FillType = 1;
    p.DateFill->FillColor = 0x00AA00;
    p.SaturdayColor = 0x123456;
    p.WeekdayFace = "黑体";
    // Bold and italic get different indexes, so exchanged arrays would be noticed.
    p.Bold[2] = 1;
    p.Italic[3] = 1;
    p.LunarSize = 9;
    p.Horizontal = 0;
    p.MonthPrefix = "#";
    p.MonthSuffix = "月";
    env.SaveCalParam();

    CEnvParam loaded;
    loaded.ProgramFolder = env.ProgramFolder;
    // A new instance starts with its flags raised; without this the check of Grid at the end could
    // not tell who raised it.
    loaded.CalendarChanges.SetAll(0);
    loaded.LoadCalParam();
    const CalendarSettings& q = loaded.CalendarParams;
    EXPECT_EQ(q.WeekLayout, 3);
    EXPECT_EQ(q.ShowLunar, 0);
    EXPECT_EQ(q.DateWidth, 55.5f);
    EXPECT_EQ(q.GridStyle, 2);
    EXPECT_EQ(q.GridWidth, 7);
    EXPECT_EQ(q.DateFill->FillType, 1);
    EXPECT_EQ(q.DateFill->FillColor, 0x00AA00u);
    EXPECT_EQ(q.TitleFill->FillType, -1);
    EXPECT_EQ(q.SaturdayColor, 0x123456u);
    EXPECT_EQ(q.WeekdayFace, "黑体");
    EXPECT_EQ(q.Bold[2], 1);
    EXPECT_EQ(q.Italic[3], 1);
    EXPECT_EQ(q.LunarSize, 9);
    EXPECT_EQ(q.Horizontal, 0);
    EXPECT_EQ(q.MonthPrefix, "#");
    EXPECT_EQ(q.MonthSuffix, "月");
    EXPECT_EQ(q.Month, CTime::GetCurrentTime().GetMonth());
    // A successful load raises no flag of its own.
    EXPECT_EQ(loaded.CalendarChanges.Grid, 0);
}

// With 3 and 0 a swapped read would give layout 0 and lunar switch 3. The defaults, 1 and 1, would
// hide the swap.
TEST_F(CalendarParamTest, LayoutComesBeforeTheLunarSwitch)
{
    WriteWholeFile(FilePath(), CalParamFile(CalFile{.weekLayout = 3, .showLunar = 0}).Bytes());
    env.LoadCalParam();
    EXPECT_EQ(env.CalendarParams.WeekLayout, 3);
    EXPECT_EQ(env.CalendarParams.ShowLunar, 0);
}

TEST_F(CalendarParamTest, DamagedOrOddFilesGiveTheDefaults)
{
    RecordingMessageBox boxes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Tells an absent file from an existing one of zero bytes, since both cases have an empty
        // byte list.
        bool missing;
    };
    // The cut file holds the valid layout 2, so ending up with 1 proves that values read before
    // the cut are dropped too.
    const Case cases[] = {
        {"cut after the flags", CalParamFile(CalFile{.weekLayout = 2}, true).Bytes(), false},
        {"missing file", {}, true},
        {"empty file", {}, false},
    };
    for (const Case& c : cases)
    {
        CEnvParam loaded;
        loaded.ProgramFolder = env.ProgramFolder;
        // Removes the file of the case before, which the missing-file case would otherwise load.
        QFile::remove(LocalName(FilePath()));
        if (!c.missing)
            WriteWholeFile(FilePath(), c.bytes);
        // Neither the layout nor the flags hold their defaults now, so the checks below fail if
        // LoadCalParam merely leaves the object as it was.
        loaded.CalendarParams.WeekLayout = 4;
        loaded.CalendarChanges.SetAll(0);
        loaded.LoadCalParam();
        EXPECT_EQ(loaded.CalendarParams.WeekLayout, 1) << c.what;
        EXPECT_EQ(loaded.CalendarParams.TitleFace, "Arial") << c.what;
        EXPECT_EQ(loaded.CalendarChanges.Italic[3], 1) << c.what;
        EXPECT_EQ(loaded.CalendarParams.Year, CTime::GetCurrentTime().GetYear()) << c.what;
    }
    // These failures are silent, unlike damage inside a fill, which the next test covers.
    EXPECT_TRUE(boxes.Texts().empty());

    // Values outside their tables fall back one by one.
    WriteWholeFile(
        FilePath(),
        CalParamFile(CalFile{.weekLayout = 9, .showLunar = 0, .dateHeight = nan, .gridStyle = -1}).Bytes());
    // The record is complete, so the load keeps what is valid: layout 9 becomes 1, the NaN height
    // 40 and grid style -1 becomes 0, while ShowLunar keeps the file's 0. NaN needs its own care
    // because every ordered comparison with it is false.
    env.LoadCalParam();
    EXPECT_EQ(env.CalendarParams.WeekLayout, 1);
    EXPECT_EQ(env.CalendarParams.ShowLunar, 0);
    EXPECT_EQ(env.CalendarParams.DateHeight, 40.0f);
    EXPECT_EQ(env.CalendarParams.GridStyle, 0);
}

TEST_F(CalendarParamTest, DamagedFillShowsTheStyleMessageAndGivesTheDefaults)
{
    RecordingMessageBox boxes;
    ArchiveBytes b;
    b.Float(40).Float(30).Float(40).Float(40).Int(2).Int(1);
    b.Int(0).Int(0).Int(0).Int(4).Int(1).Int(1).Int(1).Int(0).Int(1).UInt(0xC0C0C0);
    const std::vector<std::uint8_t> fill = FillRecord().Bytes();
    // Only the first 60 bytes of the title's fill are written, so the data ends inside the style
    // record, after a valid layout of 2.
    b.Raw(fill.data(), 60);
    WriteWholeFile(FilePath(), b.Bytes());
    env.LoadCalParam();
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"文件格式错误!"});
    EXPECT_EQ(env.CalendarParams.WeekLayout, 1);
    // theEnvParam is shared by the whole test process, so its error state is reset for the tests
    // that follow.
    theEnvParam.LoadError = 0;
}

// Guards ownership: a temporary that shared its styles with the global instance would free them at
// the end of the inner block.
TEST(CEnvParamInstanceTest, TemporaryInstanceOwnsItsStyles)
{
    CFontstyle* globalStyle = theEnvParam.CurrentStyle.get();
    CFontstyle* globalFill = theEnvParam.CalendarParams.TitleFill.get();
    {
        CEnvParam temporary;
        ASSERT_NE(temporary.CurrentStyle, nullptr);
        EXPECT_NE(temporary.CurrentStyle.get(), globalStyle);
        EXPECT_NE(temporary.CalendarParams.TitleFill.get(), globalFill);
        EXPECT_STREQ(temporary.CurrentStyle->LogFont.lfFaceName, "宋体");
    }
    EXPECT_EQ(theEnvParam.CurrentStyle.get(), globalStyle);
    EXPECT_EQ(theEnvParam.CalendarParams.TitleFill.get(), globalFill);
    // Reads through the global's pointer after the temporary is destroyed, since an equal address
    // alone would not show that the object is still alive.
    EXPECT_EQ(theEnvParam.CalendarParams.TitleFill->FillType, -1);
}

} // namespace
