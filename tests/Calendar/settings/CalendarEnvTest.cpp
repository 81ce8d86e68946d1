// "Calendar.env": the settings record, its load with the program's own version, the fall-backs for
// damaged files and the whole-file save.

#include "ArchiveBytes.h"
#include "Calendar/settings/CEnvParam.h"
#include "SettingsTestEnvironment.h"
#include "TestFiles.h"
#include "platform/core/CFile.h"
#include "platform/system/Folders.h"
#include "platform/system/RegistryKey.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Builds Calendar.env byte by byte from a few variable values, then checks what CEnvParam makes of
// it on load and what it writes on save. EnvFile is the reference for the file layout in both
// directions. The defaults here equal those of the CEnvParam constructor, and the byte-for-byte
// save test relies on that for the fields it does not set. Later tests cover where the file lives:
// the program folder, the user's data folder as a fall-back, and the folder named in the registry.
struct EnvRecord
{
    CString version = "1.0.1";
    CString date = "2011/12/26";
    int undo = 100;
    int gridSpacing = 100;
    int pageTurn = 15;
    float dpi = 300.0f;
};

// The record as described: fields 1 to 35 in file order. Distinct values make misplaced fields show.
ArchiveBytes EnvFile(const EnvRecord& r, ArchiveBytes* upToField24 = nullptr)
{
    ArchiveBytes b;
    b.Str(r.version).Str(r.date);
    // Seven folders, d:\f0 to d:\f6.
    for (int i = 0; i < 7; ++i)
        b.Str(CString("d:\\f") + CString(char('0' + i)));
    b.Int(11).Int(12).Int(r.undo);
    b.Str("A").Str("B").Str("1").Str("2").Str("3");
    // In order: PageTurnStep, Reserved3, ShowRulers, ShowGrid, GridSpacing, NudgeStep and
    // Reserved4.
    b.Int(r.pageTurn).Int(13).Int(1).Int(1).Int(r.gridSpacing).Int(4).Int(14);
    // Up to here there are 2 + 7 + 3 + 5 + 7 = 24 fields. The copy gives the truncated-file test a
    // file that ends cleanly between two fields.
    if (upToField24)
        *upToField24 = b;
    b.Int(1); // KeepFileDate
    for (int i = 0; i < 7; ++i)
        b.Str(CString("doc") + CString(char('0' + i)));
    b.Float(r.dpi).Float(210.0f).Float(297.0f);
    return b;
}

// Points a fresh CEnvParam at an empty temporary folder, so a test finds no settings file except
// one it writes itself.
class CalendarEnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        env.ProgramFolder = FromQString(m_dir.path()) + "/";
    }
    CString EnvPath() const { return env.ProgramFolder + "Calendar.env"; }

    QTemporaryDir m_dir;
    // A settings file saved into the user's data folder would be read by later tests.
    TestDataFolder m_dataFolder;
    CEnvParam env;
};

TEST_F(CalendarEnvTest, SavedFileIsTheRecordByteForByte)
{
    // Sets the fields for which EnvFile has fixed values. Version, date, undo depth, grid spacing,
    // page step and resolution are left to the constructor and must match the defaults of
    // EnvRecord.
    for (int i = 0; i < 7; ++i)
    {
        env.ReservedFolders[i] = CString("d:\\f") + CString(char('0' + i));
        env.DocumentStrings[i] = CString("doc") + CString(char('0' + i));
    }
    env.Reserved1 = 11;
    env.Reserved2 = 12;
    env.ReservedTextA = "A";
    env.ReservedTextB = "B";
    env.ReservedText1 = "1";
    env.ReservedText2 = "2";
    env.ReservedText3 = "3";
    env.Reserved3 = 13;
    env.ShowRulers = env.ShowGrid = 1;
    env.NudgeStep = 4;
    env.Reserved4 = 14;
    env.KeepFileDate = 1;
    env.CanvasWidth = 210.0f;
    env.CanvasHeight = 297.0f;

    ASSERT_EQ(env.SaveSettings(), 1);
    EXPECT_EQ(ReadWholeFile(EnvPath()), EnvFile(EnvRecord{}).Bytes());
}

TEST_F(CalendarEnvTest, LoadKeepsTheProgramsOwnVersionAndDate)
{
    // Version and date differ from the program's own, so it would show if the load took them over.
    EnvRecord r;
    r.version = "9.9.9";
    r.date = "2030/01/01";
    WriteWholeFile(EnvPath(), EnvFile(r).Bytes());
    ASSERT_EQ(env.LoadEnvFile(), 1);
    EXPECT_EQ(env.ProgramVersion, "1.0.1");
    EXPECT_EQ(env.ProgramDate, "2011/12/26");
    // The file holds 1 here, yet the flag is 0 after a load.
    EXPECT_EQ(env.KeepFileDate, 0);
    EXPECT_EQ(env.ReservedFolders[6], "d:\\f6");
    EXPECT_EQ(env.Reserved4, 14);
    EXPECT_EQ(env.DocumentStrings[3], "doc3");
    EXPECT_EQ(env.CanvasHeight, 297.0f);
    // A good file stays in place; a truncated one is deleted.
    EXPECT_TRUE(FileExists(EnvPath()));
}

TEST_F(CalendarEnvTest, UndoDepthAndBrokenValues)
{
    struct Case
    {
        int undo;
        int gridSpacing;
        int pageTurn;
        float dpi;
        int expectedUndo;
        int expectedGrid;
        int expectedPageTurn;
        float expectedDpi;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An undo depth above 100 falls back to 5 and is not capped: 101 gives 5, while 100 stays.
    // Zero and negative depths pass unchanged. Grid spacing and page step of zero or less become
    // 100 and 15, and a resolution that is NaN, negative or infinite becomes 300.
    const Case cases[] = {
        {101, 100, 15, 300, 5, 100, 15, 300}, {100, 100, 15, 300, 100, 100, 15, 300},
        {0, 50, 20, 150, 0, 50, 20, 150},     {-1, 100, 15, 300, -1, 100, 15, 300},
        {-3, 100, 15, 300, -3, 100, 15, 300}, {7, 0, 0, nan, 7, 100, 15, 300},
        {7, -5, -1, -72.0f, 7, 100, 15, 300}, {7, 100, 15, INFINITY, 7, 100, 15, 300},
    };
    for (const Case& c : cases)
    {
        EnvRecord r;
        r.undo = c.undo;
        r.gridSpacing = c.gridSpacing;
        r.pageTurn = c.pageTurn;
        r.dpi = c.dpi;
        WriteWholeFile(EnvPath(), EnvFile(r).Bytes());
        // A new object for each case keeps values from the previous load from passing for
        // fall-backs.
        CEnvParam loaded;
        loaded.ProgramFolder = env.ProgramFolder;
        ASSERT_EQ(loaded.LoadEnvFile(), 1) << c.undo;
        EXPECT_EQ(loaded.UndoLevelsSetting, c.expectedUndo) << c.undo;
        EXPECT_EQ(loaded.UndoLevels, c.expectedUndo) << c.undo;
        EXPECT_EQ(loaded.GridSpacing, c.expectedGrid) << c.gridSpacing;
        EXPECT_EQ(loaded.PageTurnStep, c.expectedPageTurn) << c.pageTurn;
        EXPECT_EQ(loaded.CanvasDpi, c.expectedDpi) << c.dpi;
    }
}

TEST_F(CalendarEnvTest, TruncatedFileFallsBackToResetDefaultsAndIsDeleted)
{
    ArchiveBytes head;
    EnvFile(EnvRecord{}, &head);
    WriteWholeFile(EnvPath(), head.Bytes());
    // These values lie beyond the cut or are not in the file at all, so they show what the reset
    // leaves alone.
    env.DocumentStrings[0] = "before";
    env.CanvasWidth = 123.0f;
    env.ZoomFactors[6] = 7.0f;
    const CString documentFolder = env.DocumentFolder;
    const CString programFolder = env.ProgramFolder;

    EXPECT_EQ(env.LoadEnvFile(), 0);
    EXPECT_FALSE(FileExists(EnvPath()));
    // The file did supply an undo depth of 100, so 5 shows that the reset runs after the partial
    // read and overwrites it. Reserved1 likewise goes from 11 to 1 and ShowGrid from 1 to 0.
    EXPECT_EQ(env.UndoLevels, 5);
    EXPECT_EQ(env.UndoLevelsSetting, 5);
    EXPECT_EQ(env.Reserved1, 1);
    EXPECT_EQ(env.ReservedFolders[0], "c:\\");
    EXPECT_TRUE(env.ReservedTextA.IsEmpty());
    EXPECT_EQ(env.ShowGrid, 0);
    // The reset has its own zoom value, 3.0 where the constructor sets 3.5, and it does not reach
    // index 6.
    EXPECT_EQ(env.ZoomFactors[4], 3.0f);
    EXPECT_EQ(env.ZoomFactors[6], 7.0f);
    // Untouched by the reset: what was read, and what the file never reached.
    EXPECT_EQ(env.ReservedText1, "1");
    EXPECT_EQ(env.Reserved4, 14);
    EXPECT_EQ(env.DocumentStrings[0], "before");
    EXPECT_EQ(env.CanvasWidth, 123.0f);
    EXPECT_EQ(env.DocumentFolder, documentFolder);
    EXPECT_EQ(env.ProgramFolder, programFolder);
}

TEST_F(CalendarEnvTest, MissingFileKeepsTheConstructorsDefaults)
{
    EXPECT_EQ(env.LoadEnvFile(), 0);
    // With no file there is no reset either: the undo depth is 100 and not 5, and the zoom factor
    // 3.5 and not 3.0.
    EXPECT_EQ(env.UndoLevels, 100);
    EXPECT_EQ(env.ZoomFactors[4], 3.5f);
}

TEST_F(CalendarEnvTest, SaveThenLoadGivesBackEveryStoredField)
{
    // The save writes UndoLevelsSetting; the load fills UndoLevels from it too.
    env.UndoLevelsSetting = 42;
    env.GridSpacing = 77;
    env.DocumentStrings[6] = "标题";
    // 150.5 has an exact float value, so it can be compared for equality.
    env.CanvasDpi = 150.5f;
    // The version and the flag on the next line do not come back: the load keeps 1.0.1 and gives
    // 0.
    env.ProgramVersion = "2.0";
    env.KeepFileDate = 1;
    ASSERT_EQ(env.SaveSettings(), 1);

    CEnvParam loaded;
    loaded.ProgramFolder = env.ProgramFolder;
    ASSERT_EQ(loaded.LoadEnvFile(), 1);
    EXPECT_EQ(loaded.UndoLevels, 42);
    EXPECT_EQ(loaded.GridSpacing, 77);
    EXPECT_EQ(loaded.DocumentStrings[6], "标题");
    EXPECT_EQ(loaded.CanvasDpi, 150.5f);
    EXPECT_EQ(loaded.ProgramVersion, "1.0.1");
    EXPECT_EQ(loaded.KeepFileDate, 0);
}

TEST_F(CalendarEnvTest, FailedSaveLeavesTheOldFile)
{
    WriteWholeFile(EnvPath(), {1, 2, 3});
    // Neither the installation folder nor the user's data folder (under a regular file) can take it.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/dev/null/data");
    env.ProgramFolder = env.ProgramFolder + "missing/";
    EXPECT_EQ(env.SaveSettings(), 0);
    qputenv("XDG_DATA_HOME", dataHome);
    // Takes off the 8 characters of "missing/" to reach the file written at the start.
    env.ProgramFolder = env.ProgramFolder.Left(env.ProgramFolder.GetLength() - 8);
    EXPECT_EQ(ReadWholeFile(EnvPath()), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A system-wide installation that cannot be written keeps its settings in the user's data folder, and
// they are read back from there.
TEST_F(CalendarEnvTest, UnwritableInstallationSavesIntoTheUserDataFolder)
{
    const CString installed = env.ProgramFolder;
    // This subfolder is never created, so the save cannot write there and moves on to the user's
    // data folder.
    env.ProgramFolder = installed + "missing/";
    env.UndoLevelsSetting = 42;
    EXPECT_EQ(env.SaveSettings(), 1);
    EXPECT_TRUE(
        QFileInfo::exists(QString::fromStdString(CFile::LocalPath(GetUserDataFolder() + "Calendar.env"))));
    CEnvParam reloaded;
    // The installation folder exists but holds no Calendar.env, so the load has to find the copy
    // in the data folder.
    reloaded.ProgramFolder = installed;
    EXPECT_EQ(reloaded.LoadEnvFile(), 1);
    EXPECT_EQ(reloaded.UndoLevels, 42);
}

} // namespace

namespace
{

TEST(LoadSettingsTest, RegistryPathReplacesTheProgramFolder)
{
    QTemporaryDir dir;
    const CString folder = FromQString(dir.path());
    struct Case
    {
        CString registered;
        CString expected;
    };
    // The registered folder may come with or without its final slash; the result has exactly one.
    const Case cases[] = {{folder, folder + "/"}, {folder + "/", folder + "/"}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(WriteRegString(c.registered, "VelmoCalendar\\path", "PATH"), 0);
        CEnvParam env;
        EXPECT_EQ(env.LoadSettings(), 1);
        EXPECT_EQ(env.ProgramFolder, c.expected);
    }

    // The settings file is read from the registered folder.
    WriteWholeFile(folder + "/Calendar.env", EnvFile(EnvRecord{.undo = 33}).Bytes());
    CEnvParam env;
    // Takes the folder from the registry first and then loads the settings file in it. A depth of
    // 33 is within the limit and so arrives unchanged.
    env.LoadSettings();
    EXPECT_EQ(env.UndoLevels, 33);
}

// Removes a registry value when it goes, also after a failed assertion: a value left behind would be found by
// the next run of the test program in the same registry file.
class RemovedRegistryValue
{
public:
    // Touches nothing yet; the value is removed when the object goes.
    RemovedRegistryValue(const char* keyPath, const char* valueName)
        : m_keyPath(keyPath), m_valueName(valueName)
    {
    }
    ~RemovedRegistryValue()
    {
        RegistryKey key;
        // Create also succeeds when the key does not exist, so an empty key may remain, but not
        // the value.
        if (key.Create(m_keyPath) == ERROR_SUCCESS)
            key.DeleteValue(m_valueName);
    }
    // A copy would delete the value when it went, while the original still stood for it.
    RemovedRegistryValue(const RemovedRegistryValue&) = delete;
    RemovedRegistryValue& operator=(const RemovedRegistryValue&) = delete;

private:
    CString m_keyPath;
    CString m_valueName;
};

TEST(LoadSettingsTest, WriteRegStringWithoutValue)
{
    // Declared before the first write, so the value is removed on every way out, including a
    // failed ASSERT.
    const RemovedRegistryValue written("VelmoSoftware\\CalendarRecord", "UPDATEPACKVERSION");
    EXPECT_EQ(WriteRegString(nullptr, "VelmoSoftware\\CalendarRecord", "UPDATEPACKVERSION"), 13);
    RegistryKey key;
    CString value;
    // After the refused write the key may or may not exist; what counts is that it holds no such
    // value.
    if (key.Open("VelmoSoftware\\CalendarRecord") == ERROR_SUCCESS)
    {
        EXPECT_NE(key.QueryStringValue("UPDATEPACKVERSION", value), ERROR_SUCCESS);
    }
    EXPECT_EQ(WriteRegString("7", "VelmoSoftware\\CalendarRecord", "UPDATEPACKVERSION"), 0);
    ASSERT_EQ(key.Open("VelmoSoftware\\CalendarRecord"), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryStringValue("UPDATEPACKVERSION", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "7");
}

} // namespace
