/*
 * Checks the table of products and the code that depends on a product's number. The table tests
 * look products up through ProductCode::Find and compare their names, registry keys and texts
 * literally. The ReadProductPath tests write a path under a product's key in a registry file of
 * their own, then check that the number in CEnvParam selects the key and that ProgramFolder
 * receives the result. The last test fixes the state of a new CEnvParam.
 */
#include "update/ProductCode.h"
#include "update/CEnvParam.h"
#include "update/ServerCatalog.h"

#include "platform/system/RegistryKey.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(ProductCodeTest, TableOfTheFiveProducts)
{
    // Comparing whole vectors fixes the order of the table as well as its contents. The numbers
    // have gaps, so a code is not an index: 4 lies between 3 and 7 and still finds nothing.
    std::vector<LONG> codes;
    for (const ProductCode& product : ProductCode::All())
        codes.push_back(product.Code);
    EXPECT_EQ(codes, (std::vector<LONG>{1, 2, 3, 7, 10}));
    for (LONG unknown : {0, 4, 11, -1})
        EXPECT_EQ(ProductCode::Find(unknown), nullptr) << unknown;

    const ProductCode* calendar = ProductCode::Find(10);
    ASSERT_NE(calendar, nullptr);
    EXPECT_STREQ(calendar->ProgramFile, "Calendar.exe");
    EXPECT_STREQ(calendar->PathKey, "VelmoCalendar\\path");
    EXPECT_STREQ(calendar->RecordKey, "VelmoSoftware\\CalendarRecord");
    // The constant and the table spell the same key separately; this fails if one is changed
    // without the other.
    EXPECT_STREQ(calendar->RecordKey, CALENDAR_RECORD_KEY);
    EXPECT_STREQ(calendar->UpdatePack, "CAupdatepack.pak");
    EXPECT_STREQ(calendar->BalloonTitle, "Velmo日历制作");
    EXPECT_STREQ(calendar->BalloonTextArgument, "正在进行Velmo日历制作升级数据......");
    EXPECT_STREQ(calendar->BalloonTextNoArgument, "正在下载Velmo日历制作升级数据......");

    struct Case
    {
        LONG code;
        const char* programFile;
        const char* pathKey;
        const char* recordKey;
        const char* pack;
        const char* title;
    } cases[] = {
        {1, "Harvelo.exe", "Harvelo\\path", "VelmoSoftware\\HarveloRecord", "updatepack.pak", "VelmoTessaro"},
        {2, "Glimmark.exe", "VelmoGlimmark\\path", "VelmoSoftware\\GlimmarkRecord", "GKupdatepack.pak",
         "Velmo艺术字"},
        {3, "Quennel.exe", "Quennel\\path", "VelmoSoftware\\QuennelRecord", "QLupdatepack.pak",
         "VelmoTessaro专业版"},
        {7, "Ostriva.exe", "Ostriva\\path", "VelmoSoftware\\OstrivaRecord", "OVupdatepack.pak",
         "VelmoTessaro家庭版"},
    };
    for (const Case& c : cases)
    {
        const ProductCode* product = ProductCode::Find(c.code);
        ASSERT_NE(product, nullptr);
        EXPECT_STREQ(product->ProgramFile, c.programFile);
        EXPECT_STREQ(product->PathKey, c.pathKey);
        EXPECT_STREQ(product->RecordKey, c.recordKey);
        EXPECT_STREQ(product->UpdatePack, c.pack);
        EXPECT_STREQ(product->BalloonTitle, c.title);
    }
    // The texts do not follow one pattern: with an argument, product 1 ends in "升级......" but
    // product 10 in "升级数据......". They cannot be built from the title alone.
    EXPECT_STREQ(ProductCode::Find(1)->BalloonTextArgument, "正在进行VelmoTessaro升级......");
    EXPECT_STREQ(ProductCode::Find(7)->BalloonTextNoArgument, "正在下载VelmoTessaro家庭版升级数据......");
}

// Gives each test an empty registry: gtest makes a new fixture, and with it a new folder, for
// every test.
class ReadProductPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        qputenv("VELMO_REGISTRY_FILE", m_folder.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    }
    // The variable belongs to the whole process, so it is removed before other tests run.
    void TearDown() override { qunsetenv("VELMO_REGISTRY_FILE"); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    static void WritePath(const char* key, const char* path)
    {
        RegistryKey registry;
        ASSERT_EQ(registry.Create(key), ERROR_SUCCESS);
        ASSERT_EQ(registry.SetStringValue(REGVALUE_PATH, path), ERROR_SUCCESS);
    }

    QTemporaryDir m_folder;
};

TEST_F(ReadProductPathTest, FolderGetsOneTrailingSeparator)
{
    CEnvParam env;
    env.ProductCode = 10;
    WritePath("VelmoCalendar\\path", "/opt/日历");
    ASSERT_TRUE(ReadProductPath(env));
    EXPECT_EQ(env.ProgramFolder, "/opt/日历/");

    // Overwrites the value written above. A path that already ends in "/" is taken as it is, so no
    // "//" appears.
    WritePath("VelmoCalendar\\path", "/opt/velmo/");
    ASSERT_TRUE(ReadProductPath(env));
    EXPECT_EQ(env.ProgramFolder, "/opt/velmo/");

    // Each product reads its own key.
    env.ProductCode = 7;
    WritePath("Ostriva\\path", "/srv/ostriva");
    ASSERT_TRUE(ReadProductPath(env));
    EXPECT_EQ(env.ProgramFolder, "/srv/ostriva/");
}

// Three ways to fail, with one CEnvParam: no key, a key without the path value, and 5, which is no
// product. The folder is compared at the end, so none of the three calls may have changed it.
TEST_F(ReadProductPathTest, MissingValueOrUnknownProductKeepsTheFolder)
{
    CEnvParam env;
    env.ProgramFolder = "/current/";
    env.ProductCode = 2;
    EXPECT_FALSE(ReadProductPath(env));
    {
        RegistryKey registry;
        ASSERT_EQ(registry.Create("VelmoGlimmark\\path"), ERROR_SUCCESS);
        ASSERT_EQ(registry.SetStringValue("OTHER", "x"), ERROR_SUCCESS);
    }
    EXPECT_FALSE(ReadProductPath(env));
    env.ProductCode = 5;
    EXPECT_FALSE(ReadProductPath(env));
    EXPECT_EQ(env.ProgramFolder, "/current/");
}

TEST(CEnvParamTest, DefaultsAndRuntimeClass)
{
    CEnvParam env;
    EXPECT_EQ(env.ProductCode, 1);
    EXPECT_EQ(env.MainPackWanted, 1);
    EXPECT_EQ(env.DownloadActive.load(), 0);
    // The default folder depends on where the program runs, so the test asks just for the trailing
    // "/", which lets a file name be appended directly.
    EXPECT_TRUE(env.ProgramFolder.GetLength() > 0 && env.ProgramFolder.Right(1) == CString("/"));
    EXPECT_EQ(env.SystemInfo, tagSYSTEMINFO());
    EXPECT_FALSE(env.Connection);
    EXPECT_STREQ(env.GetRuntimeClass()->m_lpszClassName, "CEnvParam");
    EXPECT_EQ(env.GetRuntimeClass()->SchemaNumber(), 1u);
    // Creating by name works only if the class is registered under "CEnvParam"; the new object
    // must carry the same default product.
    auto created = CreateObjectOf<CEnvParam>(CRuntimeClass::FromName("CEnvParam"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->ProductCode, 1);
}

} // namespace
