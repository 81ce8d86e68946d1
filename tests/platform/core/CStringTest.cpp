/*
 * Checks a byte string that holds code page 936 text, where a character takes one or two bytes.
 * Conversions to and from QString are compared with fixed bytes. Searching, trimming and case
 * changes are tried on characters whose second byte equals an ASCII character, since a plain byte
 * scan would split them.
 */
#include "platform/core/CString.h"

#include <QString>
#include <gtest/gtest.h>

namespace
{

TEST(CStringTest, LiteralsAreCodePage936Bytes)
{
    const CString face = "宋体";
    // The length counts bytes, two for each character here; UTF-8 would give 6.
    ASSERT_EQ(face.GetLength(), 4);
    EXPECT_EQ(face.Bytes(), std::string("\xCB\xCE\xCC\xE5"));
}

TEST(CStringTest, RoundTripsThroughQString)
{
    struct Case
    {
        const char16_t* text;
        const char* bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"宋体", "\xCB\xCE\xCC\xE5"},
        {u"乗\\x", "\x81\x5C\\x"}, // trail byte 0x5C followed by a real backslash
        {u"€5", "\x80"
                "5"},
        {u"日历 2027", "\xC8\xD5\xC0\xFA 2027"},
    };
    for (const Case& c : cases)
    {
        const QString text = QString::fromUtf16(c.text);
        const CString bytes = FromQString(text);
        EXPECT_EQ(bytes.Bytes(), std::string(c.bytes)) << text.toStdString();
        EXPECT_EQ(ToQString(bytes), text);
    }
}

TEST(CStringTest, CharactersOutsideCodePage936AreDropped)
{
    // A Hangul syllable, an emoji (a surrogate pair) and a lone surrogate have no code page 936 form.
    const QString text =
        QString::fromUtf16(u"a\uD55Cb\U0001F600c") + QChar(0xD800) + QString::fromUtf16(u"宋");
    EXPECT_EQ(FromQString(text).Bytes(), std::string("abc\xCB\xCE"));
    // Bytes that are not code page 936 are dropped when shown, not turned into other characters.
    EXPECT_EQ(ToQString(CString("x\xFFy")), QString::fromUtf16(u"xy"));
}

TEST(CStringTest, SearchingSkipsTrailBytes)
{
    // The literal is split because a hex escape would swallow the following b. The bytes are a, \,
    // 81, 5C, b, \, c, so the real backslashes are at 1 and 5 and the 5C at 3 must be passed over.
    const CString path = "a\\\x81\x5C"
                         "b\\c"; // "a\乗b\c"
    EXPECT_EQ(path.Find('\\'), 1);
    EXPECT_EQ(path.Find('\\', 2), 5);
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(path.Find("\\b"), -1) << "the 0x5C of the double-byte character is not a backslash";
    EXPECT_EQ(path.Find("b\\"), 4);
    CString replaced = path;
    EXPECT_EQ(replaced.Replace('\\', '/'), 2);
    EXPECT_EQ(replaced.Bytes(), std::string("a/\x81\x5C"
                                            "b/c"));
    CString trimmed = "x\x81\x5C";
    // The last byte is 5C but belongs to the character begun by 81, so nothing is trimmed.
    trimmed.TrimRight('\\');
    EXPECT_EQ(trimmed.GetLength(), 3);
    CString upper = "a\x81"
                    "b";
    upper.MakeUpper();
    EXPECT_EQ(upper.Bytes(), std::string("A\x81"
                                         "b"))
        << "a trail byte that looks like a letter stays";
}

TEST(CStringTest, EditingOperations)
{
    CString s;
    s.Format("%d-%s-%.2f", 7, "x", 1.5);
    EXPECT_EQ(s, "7-x-1.50");
    s.AppendFormat("|%03d", 5);
    EXPECT_EQ(s, "7-x-1.50|005");
    EXPECT_EQ(CString("abcdef").Mid(2, 3), "cde");
    EXPECT_EQ(CString("abcdef").Mid(4), "ef");
    // A start beyond the end gives an empty string, and a too large count is cut to what is there.
    EXPECT_EQ(CString("abcdef").Mid(9), "");
    EXPECT_EQ(CString("abcdef").Left(10), "abcdef");
    EXPECT_EQ(CString("abcdef").Right(2), "ef");
    EXPECT_EQ(CString("  a b \r\n").Trim(), "a b");
    CString r = "aXbXXc";
    EXPECT_EQ(r.Replace("X", "yy"), 3);
    EXPECT_EQ(r, "ayybyyyyc");
    // Six, since the three replacements above put in two each.
    EXPECT_EQ(r.Remove('y'), 6);
    EXPECT_EQ(r, "abc");
    r.Insert(1, "--");
    EXPECT_EQ(r, "a--bc");
    r.Delete(1, 2);
    EXPECT_EQ(r, "abc");
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    // Reading past the end yields a zero character.
    EXPECT_EQ(CString("abc").GetAt(5), '\0');
}

} // namespace
