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

TEST(CEnvParamTest, FoldersGetOneTrailingSeparator)
{
    const QString saved = QDir::currentPath();
    struct Case
    {
        const char* start;
        const char* expected;
    };
    const Case cases[] = {{"/", "/"}, {"/tmp", "/tmp/"}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(QDir::setCurrent(QString::fromUtf8(c.start)));
        CEnvParam env;
        EXPECT_EQ(env.DocumentFolder, c.expected) << c.start;
        EXPECT_EQ(env.ProgramFolder, c.expected) << c.start;
    }
    QDir::setCurrent(saved);
    EXPECT_EQ(WithTrailingSeparator("c:\\"), "c:\\");
    EXPECT_EQ(WithTrailingSeparator(""), "/");
}

TEST(CEnvParamTest, StreamRenameMap)
{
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
    EXPECT_EQ(env.RenameNewNames.GetSize(), 2);
    EXPECT_EQ(env.GetRenamedStreamName("e"), "B");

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
    std::unique_ptr<CObject> made(CRuntimeClass::FromName("CEnvParam")->CreateObject());
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CEnvParam)));
}

} // namespace
