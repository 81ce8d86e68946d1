/*
 * Checks the environment object that holds the program's defaults, folders, palettes, stream
 * renames and server row. Most tests build their own instance, so the changes they make stay out
 * of the shared global one. The folders come from the working directory at construction, which is
 * why the folder test changes that directory before each new object. The rename map is driven
 * through a fixed sequence in which each step builds on the pairs left by the step before. The
 * last test goes through the download interface and shows that it reads the same row the object
 * holds.
 */
#include "Calendar/settings/CEnvParam.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{

TEST(CEnvParamTest, CoreDefaults)
{
    CEnvParam env;
    EXPECT_EQ(env.LoadError, 0);
    EXPECT_EQ(env.CurrentDocument, nullptr);
    EXPECT_EQ(env.CurrentView, nullptr);
    EXPECT_EQ(env.DefaultFaceName, "宋体");
    EXPECT_TRUE(env.TempStorageName.IsEmpty());
    EXPECT_EQ(env.RenameNewNames.GetSize(), 0);
    EXPECT_EQ(env.RenameOldNames.GetSize(), 0);
    EXPECT_EQ(env.DocumentFolder, env.ProgramFolder);
    EXPECT_EQ(env.DocumentFolder.Right(1), "/");
    EXPECT_EQ(env.TempFolder.Right(1), "/");
}

TEST(CEnvParamTest, SettingsAndPaletteDefaults)
{
    CEnvParam env;
    // These values are all exactly representable as floats, so exact comparison is sound.
    const float zoom[] = {1.0f, 1.0f, 1.5f, 2.5f, 3.5f, 4.5f, 5.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(env.ZoomFactors[i], zoom[i]) << i;
    EXPECT_EQ(env.UndoLevels, 100);
    EXPECT_EQ(env.UndoLevelsSetting, 100);
    EXPECT_EQ(env.GridSpacing, 100);
    EXPECT_EQ(env.PageTurnStep, 15);
    EXPECT_EQ(env.CanvasDpi, 300.0f);
    EXPECT_EQ(env.CanvasWidth, 290.0f);
    EXPECT_EQ(env.CanvasHeight, 210.0f);
    EXPECT_EQ(env.ProgramVersion, "1.0.1");
    EXPECT_EQ(env.ProgramDate, "2011/12/26");
    EXPECT_EQ(env.ReservedText1, "0");
    EXPECT_EQ(env.ReservedFolders[6], "c:\\");
    EXPECT_EQ(env.CurrentShapeId, -1);
    EXPECT_EQ(env.RecentColorCount, 0);
    EXPECT_EQ(env.Reserved4, 1);

    EXPECT_EQ(env.ThemeColors[0], 0xFFFFFFu);
    // Palette entries are COLORREF values with red in the low byte: 0xDAEAFD is red 0xFD, green
    // 0xEA, blue 0xDA.
    EXPECT_EQ(env.ThemeColors[19], 0xDAEAFDu);
    EXPECT_EQ(env.ThemeColors[59], 0x064898u);
    EXPECT_EQ(env.StandardColors[5], 0x50B000u);
    EXPECT_EQ(env.StandardColors[7], 0xC07000u);
    for (COLORREF c : env.RecentColors)
        EXPECT_EQ(c, 0xFFFFFFu);

    for (int i = 0; i < CEnvParam::PresetGradientCount; ++i)
    {
        const PresetGradient& g = env.PresetGradients[i];
        // Colours and positions are parallel arrays. The assertion stops the test before the
        // indexing below if their lengths differ.
        ASSERT_EQ(g.Colors.GetSize(), g.Positions.GetSize()) << i;
        EXPECT_EQ(g.Positions[0], 0.0f) << i;
        EXPECT_EQ(g.Positions[g.Positions.GetSize() - 1], 1.0f) << i;
        // Preset colours carry 0xFF in the top byte, unlike the COLORREF palettes above, where
        // that byte is 0.
        for (DWORD c : g.Colors)
            EXPECT_EQ(c >> 24, 0xFFu) << i;
    }
    EXPECT_EQ(env.PresetGradients[3].Colors.GetSize(), 2);
    EXPECT_EQ(env.PresetGradients[11].Colors.GetSize(), 9);
    EXPECT_EQ(env.PresetGradients[20].Colors.GetSize(), 9);
    EXPECT_EQ(env.PresetGradients[0].Colors[1], 0xFF69008Eu);
    EXPECT_EQ(env.PresetGradients[0].Positions[1], 0.31f);
    EXPECT_EQ(env.PresetGradients[23].Colors[7], 0xFF0046FEu);

    // One call sets a group of change flags together; the style flag and the spare ones stay
    // outside that group.
    env.SetStyleChangeFlags(1);
    EXPECT_EQ(env.AlignChanged, 1);
    EXPECT_EQ(env.SameHeightChanged, 1);
    EXPECT_EQ(env.StyleChanged, 0);
    EXPECT_EQ(env.SpareChangeFlags[0], 0);
    env.SetStyleChangeFlags(0);
    EXPECT_EQ(env.FillChanged, 0);
}

TEST(CEnvParamTest, FoldersGetOneTrailingSeparator)
{
    const QString saved = QDir::currentPath();
    struct Case
    {
        const char* start;
        const char* expected;
    };
    // The root already ends in a separator and must not become "//", while "/tmp" has to gain one.
    const Case cases[] = {{"/", "/"}, {"/tmp", "/tmp/"}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(QDir::setCurrent(QString::fromUtf8(c.start)));
        CEnvParam env;
        EXPECT_EQ(env.DocumentFolder, c.expected) << c.start;
        EXPECT_EQ(env.ProgramFolder, c.expected) << c.start;
    }
    QDir::setCurrent(saved);
}

TEST(CEnvParamTest, StreamRenameMap)
{
    // The arguments are the new name, then the old one; lookup goes from old to new and gives an
    // empty string when no pair matches.
    CEnvParam env;
    EXPECT_TRUE(env.GetRenamedStreamName("never.jpg").IsEmpty());

    // A new name is a key: recording it again replaces its old name.
    env.SetStreamRename("B", "A");
    env.SetStreamRename("B", "C");
    EXPECT_TRUE(env.GetRenamedStreamName("A").IsEmpty());
    EXPECT_EQ(env.GetRenamedStreamName("C"), "B");
    EXPECT_EQ(env.RenameNewNames.GetSize(), 1);

    // The first pair recorded for an old name answers.
    env.SetStreamRename("D", "C");
    EXPECT_EQ(env.GetRenamedStreamName("C"), "B");

    // Names compare as the storage compares them, without regard to case.
    env.SetStreamRename("b", "E");
    // "b" matches the key "B", so that pair is rewritten in place and keeps its first spelling;
    // the pairs are now B for E and D for C.
    EXPECT_EQ(env.RenameNewNames.GetSize(), 2);
    EXPECT_EQ(env.GetRenamedStreamName("e"), "B");
    // C lost its first pair to E: the next one recorded for it answers.
    EXPECT_EQ(env.GetRenamedStreamName("C"), "D");

    // A later document load starts with an empty map.
    env.ClearStreamRenames();
    EXPECT_TRUE(env.GetRenamedStreamName("C").IsEmpty());
    EXPECT_EQ(env.RenameOldNames.GetSize(), 0);
}

TEST(CEnvParamTest, GlobalInstanceAndRuntimeClass)
{
    EXPECT_EQ(theEnvParam.DefaultFaceName, "宋体");
    EXPECT_STREQ(RUNTIME_CLASS(CEnvParam)->m_lpszClassName, "CEnvParam");
    EXPECT_EQ(RUNTIME_CLASS(CEnvParam)->m_wSchema, 1u);
    // Creation by name needs the class to be registered with the runtime; the caller owns the
    // object that comes back.
    std::unique_ptr<CObject> made(CRuntimeClass::FromName("CEnvParam")->CreateObject());
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CEnvParam)));
}

} // namespace

namespace
{

TEST(CEnvParamTest, ServesTheFtpClient)
{
    CEnvParam env;
    DownloadEnvironment& download = env;
    // The row is changed after the interface reference was taken, so the getters must read the
    // live row.
    env.SystemInfo.FTPAddress = "ftp.example";
    env.SystemInfo.FTPPassword2 = "p2";
    EXPECT_EQ(download.GetFtpServerInfo().FTPAddress, "ftp.example");
    EXPECT_EQ(download.GetFtpServerInfo().FTPPassword2, "p2");
    EXPECT_EQ(download.GetTempFolder(), env.TempFolder);

    download.RereadServerInfo(); // no reader: the row stays
    EXPECT_EQ(env.SystemInfo.FTPAddress, "ftp.example");
    // Once a reader is installed, rereading stores the row it returns.
    env.ServerInfoReader = []
    {
        tagSYSTEMINFO row;
        row.FTPAddress = "ftp2.example";
        row.Valid = 1;
        return row;
    };
    download.RereadServerInfo();
    EXPECT_EQ(env.SystemInfo.FTPAddress, "ftp2.example");
    EXPECT_EQ(env.SystemInfo.Valid, 1);
}

} // namespace
