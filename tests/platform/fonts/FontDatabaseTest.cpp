/*
 * Checks how font requests by Windows face name are resolved: which installed family stands for a
 * face, when bold and italic are synthesised, and which names count as missing. Requests are built
 * by MakeLogFont and go to the shared FontDatabase::Instance(), so the tests use one database and
 * whatever it has cached. MatchFont reports the choice, CreateFont yields a usable font or null,
 * and IsFontInstalled must agree with both. The results depend on the fonts installed on the
 * machine and on the configuration found by the first test.
 */
#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/FontConfiguration.h"
#include "platform/fonts/FontInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{

// A negative height asks for an em height and a positive one for a cell height, so the default of
// -48 means an em of 48 pixels. At most LF_FACESIZE - 1 bytes of the name are copied, which leaves
// the last byte of lfFaceName untouched.
LOGFONT MakeLogFont(const char* face, LONG height = -48, LONG weight = FW_NORMAL, BYTE italic = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

bool IsLatinFace(const CString& face)
{
    return face == "Arial" || face == "Times New Roman" || face == "Courier New";
}

} // namespace

TEST(FontConfiguration, DesignerConfigurationIsFoundAndLoaded)
{
    // The build puts the configuration beside the programs, so no environment variable is needed.
    const char* env = std::getenv("FONTCONFIG_FILE");
    // The value is copied because the pointer from getenv may not outlive the unsetenv call below.
    const std::string saved = env != nullptr ? env : "";
    unsetenv("FONTCONFIG_FILE");
    const std::filesystem::path found = FindDesignerFontConfiguration();
    if (!saved.empty())
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    EXPECT_EQ(found.filename(), "fonts.conf");
    // The link /proc/self/exe leads to the running test binary, so the expected folder does not
    // depend on the working directory.
    EXPECT_EQ(found.parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_TRUE(LoadDesignerFontConfiguration());
}

TEST(FontDatabase, WindowsFacesMapToTheirDebianFonts)
{
    struct Case
    {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"宋体", "AR PL UMing"},      {"SimSun", "AR PL UMing"},
        {"新宋体", "AR PL UMing"},    {"黑体", "WenQuanYi Zen Hei"},
        {"仿宋体", "AR PL UKai"},     {"楷体", "AR PL UKai"},
        {"Arial", "Liberation Sans"}, {"MS Shell Dlg", "WenQuanYi Zen Hei"},
    };
    for (const Case& c : cases)
    {
        const FontMatch match = FontDatabase::Instance().MatchFont(MakeLogFont(c.face));
        EXPECT_TRUE(match.Installed) << ToQString(c.face).toStdString();
        // Only the start of the family name is compared, so an installed name with a suffix after
        // "AR PL UMing" also passes.
        EXPECT_TRUE(match.Family.startsWith(QString::fromUtf8(c.family)))
            << ToQString(c.face).toStdString() << " -> " << match.Family.toStdString();
        EXPECT_TRUE(FontDatabase::Instance().IsFontInstalled(c.face));
    }
}

TEST(FontDatabase, EveryAliasResolvesAndChineseFacesHaveChineseGlyphs)
{
    const CStringArray aliases = GetDesignerFaceAliases();
    ASSERT_GE(aliases.GetSize(), 8);
    const UINT sun = 0xC8D5; // 日
    for (const CString& face : aliases)
    {
        const std::string name = ToQString(face).toStdString();
        EXPECT_TRUE(FontDatabase::Instance().IsFontInstalled(face)) << name;
        auto font = FontDatabase::Instance().CreateFont(MakeLogFont(face));
        ASSERT_NE(font, nullptr) << name;
        GLYPHMETRICS gm;
        const MAT2 m = FlippedGlyphMatrix();
        // With a null buffer the call returns the number of bytes the outline needs. Latin faces
        // are exempt from this check and asked for 'A' instead, since they need not hold the
        // Chinese character.
        const DWORD size = font->GetGlyphOutline(sun, GGO_NATIVE, &gm, 0, nullptr, &m);
        if (IsLatinFace(face))
            EXPECT_NE(font->GetGlyphOutline('A', GGO_NATIVE, &gm, 0, nullptr, &m), GDI_ERROR) << name;
        else
            EXPECT_TRUE(size != GDI_ERROR && size > 0) << name;
    }
}

TEST(FontDatabase, FacesNeitherInstalledNorAliasedAreMissing)
{
    for (const char* face : {"VelmoTessaro用户字体", "No Such Face 123", "隶书体不存在", ""})
    {
        EXPECT_FALSE(FontDatabase::Instance().IsFontInstalled(face)) << ToQString(face).toStdString();
        // An unknown face gives null and not some substitute font, so callers can tell that the
        // face is missing.
        EXPECT_EQ(FontDatabase::Instance().CreateFont(MakeLogFont(face)), nullptr);
    }
    // Installed families count by any of their names, in any ASCII case.
    EXPECT_TRUE(FontDatabase::Instance().IsFontInstalled("Liberation Serif"));
    EXPECT_TRUE(FontDatabase::Instance().IsFontInstalled("liberation sans"));
    EXPECT_TRUE(FontDatabase::Instance().IsFontInstalled("文泉驿正黑"));
}

TEST(FontDatabase, BoldAndItalicAreSyntheticOnlyWithoutTheirOwnFaces)
{
    // Bold and italic are asked for together: the Song face has neither style in a file of its
    // own, so both flags are set, while Arial is served by a real bold italic face and both stay
    // clear.
    const FontMatch songBold = FontDatabase::Instance().MatchFont(MakeLogFont("宋体", -20, FW_BOLD, 1));
    EXPECT_TRUE(songBold.SyntheticBold);
    EXPECT_TRUE(songBold.SyntheticItalic);
    const FontMatch arialBold = FontDatabase::Instance().MatchFont(MakeLogFont("Arial", -20, FW_BOLD, 1));
    EXPECT_FALSE(arialBold.SyntheticBold);
    EXPECT_FALSE(arialBold.SyntheticItalic);
    EXPECT_GE(arialBold.Weight, FW_BOLD);
    EXPECT_TRUE(arialBold.Italic);
}

TEST(FontDatabase, ScalableFamiliesListTheAliasesAndInstalledFamiliesOnce)
{
    const CStringArray families = FontDatabase::Instance().GetScalableFamilies();
    auto count = [&](const char* face)
    {
        int n = 0;
        for (const CString& f : families)
            n += f == face ? 1 : 0;
        return n;
    };
    for (const char* face : {"宋体", "黑体", "楷体", "仿宋体", "Arial", "Liberation Sans", "文泉驿正黑"})
        EXPECT_EQ(count(face), 1) << ToQString(face).toStdString();
    // Strictly ascending order also rules out duplicates anywhere in the list, not just among the
    // names counted above.
    for (int i = 1; i < families.GetSize(); ++i)
        EXPECT_LT(families[i - 1], families[i]);
}
