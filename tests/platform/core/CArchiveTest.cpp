// Archive encodings checked against byte fixtures written by hand from the class library's published
// format, not produced by our own writer.

#include "platform/core/CArchive.h"
#include "platform/core/CArray.h"
#include "platform/core/CFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<BYTE>;

// Runs the callback on a storing archive over a memory file and returns what reached the file. The
// inner scope ends the archive before the bytes are taken, so nothing can still sit in its buffer.
Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Bytes();
}

// Runs the callback on a loading archive over the given bytes. Exceptions pass through to the
// caller, which is what LoadCause relies on.
void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// Turns a load into a number to compare: the cause of the archive exception, or -1 when the
// callback finished without one. An exception of another type is not caught here and fails the
// test that called.
int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    try
    {
        Load(bytes, read);
    }
    catch (const CArchiveException& e)
    {
        return e.m_cause;
    }
    return -1;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}
// Spells a 32-bit value lowest byte first; each cast keeps the low 8 bits. Le32(0x80008000) gives
// 00 80 00 80.
Bytes Le32(DWORD v)
{
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

// Records every schema its Serialize sees, so the tests can check what GetObjectSchema hands out.
class CTestShape : public CObject
{
    DECLARE_RUNTIME_CLASS(CTestShape)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << Value;
        else
        {
            // The order of these two calls matters: the first takes the schema of the object
            // header, the second shows what is left after that.
            FirstSchema = ar.GetObjectSchema();
            SecondSchema = ar.GetObjectSchema();
            ar >> Value;
        }
    }
    // Objects that are stored without setting this write four zero bytes, the Le32(0) in the
    // expected records below.
    int Value = 0;
    // Both start at 0, a value no test expects, so a schema of 3, 4, 6 or -1 can only come from a
    // load.
    UINT FirstSchema = 0;
    UINT SecondSchema = 0;
};
// The flag makes older and newer schemas readable but is not written: the stored word is plain 6,
// the bytes 06 00 in ShapeClass.
IMPLEMENT_RUNTIME_CLASS(CTestShape, CObject, VERSIONABLE_SCHEMA | 6)

class CTestText : public CObject
{
    DECLARE_RUNTIME_CLASS(CTestText)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << Value;
        else
            ar >> Value;
    }
    int Value = 0;
};
// Without the versionable flag a stored schema other than 2 is refused with badSchema.
IMPLEMENT_RUNTIME_CLASS(CTestText, CObject, 2)

// Writes a nested shape without an object header of its own: the nested record reads the holder's schema.
class CTestHolder : public CObject
{
    DECLARE_RUNTIME_CLASS(CTestHolder)
public:
    void Serialize(CArchive& ar) override { Inner.Serialize(ar); }
    CTestShape Inner;
};
IMPLEMENT_RUNTIME_CLASS(CTestHolder, CObject, VERSIONABLE_SCHEMA | 6)

const Bytes ShapeClass = Concat({{0xFF, 0xFF, 0x06, 0x00, 0x0A, 0x00}, Text("CTestShape")});
// A class seen for the first time is the tag 0xFFFF, the schema word, the name length word and the
// name without a terminating zero. "CTestText" has 9 characters, hence 09 00. The object's own
// data follows directly.
const Bytes TextClass = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Text("CTestText")});

TEST(CArchiveTest, StringLengthPrefixes)
{
    struct Case
    {
        size_t length;
        Bytes prefix;
    };
    // Lengths up to 254 take one byte. From 255 on, a byte FF announces a word, and a word FFFF in
    // turn announces a 32-bit length. 0xFFFE already needs the long form although it would fit a
    // word, because FF FE FF at the start marks a wide string.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases)
    {
        const std::string body(c.length, 'q');
        const Bytes expected = Concat({c.prefix, Text(body)});
        // Writing is checked against the hand-written bytes, and reading starts from those same
        // bytes rather than from the writer's output, so matching mistakes in both directions
        // cannot cancel out.
        EXPECT_EQ(Store([&](CArchive& ar) { ar << CString(body); }), expected) << c.length;
        CString read;
        Load(expected, [&](CArchive& ar) { ar >> read; });
        EXPECT_EQ(read.GetLength(), static_cast<int>(c.length));
    }
}

TEST(CArchiveTest, WideStringsAreConvertedToCodePage936)
{
    // 0xFF, 0xFFFE, then two characters "宋A" in UTF-16LE, then an 8-bit string "x".
    const Bytes wide = {0xFF, 0xFE, 0xFF, 0x02, 0x8B, 0x5B, 0x41, 0x00, 0x01, 'x'};
    CString first, second;
    // The length 2 counts UTF-16 units, so four bytes of text follow. The second string shows that
    // the reader stops exactly behind them and that the wide marker applies to one string alone.
    Load(wide, [&](CArchive& ar) { ar >> first >> second; });
    EXPECT_EQ(first.Bytes(), std::string("\xCB\xCE"
                                         "A"));
    EXPECT_EQ(second, "x");
}

TEST(CArchiveTest, CountsAndPointArrays)
{
    // 0xFFFE is the largest count that fits the plain word. 0xFFFF is the escape for a 32-bit
    // count, so it has to be written in the long form itself.
    EXPECT_EQ(Store([](CArchive& ar) { ar.WriteCount(0xFFFE); }), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Store([](CArchive& ar) { ar.WriteCount(0xFFFF); }),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));

    CArray<PointF> points{{1.0f, -2.0f}};
    const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(Store([&](CArchive& ar) { points.Serialize(ar); }), expected);
    // The array starts with two other points, so the comparison also proves that loading replaces
    // the old contents and size instead of appending.
    CArray<PointF> read{{9, 9}, {9, 9}};
    Load(expected, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read, points);
}

TEST(CArchiveTest, ObjectArrayWithTwoClassesRepeatsAndNull)
{
    // Class CTestShape takes index 1, its object 2; CTestText 3, its object 4; the repeated class is
    // 0x8000 | 1; the next object is index 5; a null is the tag 0.
    const Bytes expected = Concat(
        {{0x04, 0x00}, ShapeClass, Le32(11), TextClass, Le32(22), {0x01, 0x80}, Le32(33), {0x00, 0x00}});
    COwnedObArray<CObject> objects;
    auto shape = std::make_unique<CTestShape>();
    shape->Value = 11;
    objects.Add(std::move(shape));
    auto text = std::make_unique<CTestText>();
    text->Value = 22;
    objects.Add(std::move(text));
    shape = std::make_unique<CTestShape>();
    shape->Value = 33;
    objects.Add(std::move(shape));
    objects.Add(nullptr);
    // The third object is written with the tag 01 80 alone, without schema or name, because its
    // class already has index 1.
    EXPECT_EQ(Store([&](CArchive& ar) { objects.Serialize(ar); }), expected);

    COwnedObArray<CObject> read;
    Load(expected, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetSize(), 4);
    // The type is asserted before the static_cast below, which would be undefined behaviour on an
    // object of another class.
    ASSERT_TRUE(read[0]->IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_EQ(static_cast<CTestShape*>(read[0])->Value, 11);
    EXPECT_EQ(static_cast<CTestShape*>(read[0])->FirstSchema, 6u);
    ASSERT_TRUE(read[1]->IsKindOf(RUNTIME_CLASS(CTestText)));
    EXPECT_EQ(static_cast<CTestText*>(read[1])->Value, 22);
    EXPECT_EQ(static_cast<CTestShape*>(read[2])->Value, 33);
    EXPECT_EQ(read[3], nullptr);
}

TEST(CArchiveTest, ObjectWrittenTwiceBecomesBackReferenceWhichReadersRefuse)
{
    CTestText text;
    // The class takes index 1 and the object index 2. The second write finds the same address
    // already stored and emits just the object's index, 02 00, with no data.
    const Bytes written = Store(
        [&](CArchive& ar)
        {
            ar.WriteObject(&text);
            ar.WriteObject(&text);
        });
    EXPECT_EQ(written, Concat({TextClass, Le32(0), {0x02, 0x00}}));
    // A second owner for the same object would delete it twice.
    EXPECT_EQ(LoadCause(written,
                        [](CArchive& ar)
                        {
                            // The first object stays alive in its variable while the second read
                            // meets the reference to it.
                            auto first = ar.ReadObject(nullptr);
                            auto second = ar.ReadObject(nullptr);
                        }),
              CArchiveException::badIndex);
    // An index that was never assigned.
    EXPECT_EQ(LoadCause({0x05, 0x00}, [](CArchive& ar) { ar.ReadObject(nullptr); }),
              CArchiveException::badIndex);
    // The same unassigned index 5 with the class bit 0x8000 set, so this time it is looked up as a
    // class.
    EXPECT_EQ(LoadCause({0x05, 0x80}, [](CArchive& ar) { ar.ReadObject(nullptr); }),
              CArchiveException::badIndex);
}

TEST(CArchiveTest, IndicesAroundTheBigTag)
{
    // 0x7FFC shapes use class index 1 and objects 2..0x7FFD; CTestText then takes class 0x7FFE and object
    // 0x7FFF; CTestHolder takes class 0x8000. Repeats of those classes show both tag forms.
    COwnedObArray<CObject> objects;
    // Only the first shape carries a class record; the others add one index each, which brings the
    // counter to 0x7FFE for the next class.
    for (int i = 0; i < 0x7FFC; ++i)
        objects.Add(std::make_unique<CTestShape>());
    objects.Add(std::make_unique<CTestText>());
    objects.Add(std::make_unique<CTestHolder>());
    objects.Add(std::make_unique<CTestText>());
    objects.Add(std::make_unique<CTestHolder>());
    const Bytes written = Store([&](CArchive& ar) { objects.Serialize(ar); });

    const Bytes holderClass = Concat({{0xFF, 0xFF, 0x06, 0x00, 0x0B, 0x00}, Text("CTestHolder")});
    // The repeated CTestText still fits a word: 0x8000 | 0x7FFE is FE FF. The repeated CTestHolder
    // has index 0x8000, which does not, so the word 0x7FFF announces a 32-bit tag with the class
    // bit at the top: 0x80000000 | 0x8000 is 0x80008000.
    const Bytes tail = Concat({TextClass,
                               Le32(0),
                               holderClass,
                               Le32(0),
                               {0xFE, 0xFF},
                               Le32(0),
                               {0xFF, 0x7F},
                               Le32(0x80008000u),
                               Le32(0)});
    // Without this guard, a too short output would make the iterator below point before the
    // beginning of the vector.
    ASSERT_GT(written.size(), tail.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<long>(tail.size()), written.end()), tail);

    COwnedObArray<CObject> read;
    Load(written, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetSize(), 0x7FFC + 4);
    EXPECT_TRUE(read[0x7FFC + 2]->IsKindOf(RUNTIME_CLASS(CTestText)));
    EXPECT_TRUE(read[0x7FFC + 3]->IsKindOf(RUNTIME_CLASS(CTestHolder)));
}

TEST(CArchiveTest, SchemaRules)
{
    // A versionable class reads any stored schema, handed out once.
    const Bytes oldShape = Concat({{0xFF, 0xFF, 0x03, 0x00, 0x0A, 0x00}, Text("CTestShape"), Le32(5)});
    std::unique_ptr<CTestShape> shape;
    Load(oldShape, [&](CArchive& ar) { shape = ar.ReadObjectOf<CTestShape>(); });
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->FirstSchema, 3u);
    // The value -1 means that no schema is available: the first call has used it up.
    EXPECT_EQ(shape->SecondSchema, static_cast<UINT>(-1));
    EXPECT_EQ(shape->Value, 5);

    // Serialized directly, without an object header, there is no schema.
    CTestShape direct;
    Load(Le32(8), [&](CArchive& ar) { direct.Serialize(ar); });
    EXPECT_EQ(direct.FirstSchema, static_cast<UINT>(-1));

    // A record nested without a header of its own sees its holder's schema, left unconsumed.
    const Bytes holder = Concat({{0xFF, 0xFF, 0x04, 0x00, 0x0B, 0x00}, Text("CTestHolder"), Le32(9)});
    std::unique_ptr<CTestHolder> held;
    Load(holder, [&](CArchive& ar) { held = ar.ReadObjectOf<CTestHolder>(); });
    EXPECT_EQ(held->Inner.FirstSchema, 4u);
    EXPECT_EQ(held->Inner.Value, 9);

    // The expected class is handed to ReadObject; null accepts objects of any registered class.
    // The cause tells which check refused the record.
    struct Case
    {
        const char* name;
        Bytes bytes;
        const CRuntimeClass* expected;
        int cause;
    };
    // The records hold all the bytes they announce, the 0x50 characters of the long name included,
    // so none of these loads can fail merely by running out of data.
    const Case cases[] = {
        {"non-versionable class, other schema",
         Concat({{0xFF, 0xFF, 0x03, 0x00, 0x09, 0x00}, Text("CTestText"), Le32(1)}), nullptr,
         CArchiveException::badSchema},
        {"unknown class", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00}, Text("CUnknown"), Le32(1)}), nullptr,
         CArchiveException::badClass},
        {"class name too long", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x50, 0x00}, Text(std::string(0x50, 'C'))}),
         nullptr, CArchiveException::badClass},
        {"not of the expected base class", Concat({TextClass, Le32(1)}), RUNTIME_CLASS(CTestShape),
         CArchiveException::badClass},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LoadCause(c.bytes, [&](CArchive& ar) { ar.ReadObject(c.expected); }), c.cause) << c.name;
    }
}

TEST(CArchiveTest, TruncationAtEveryByteRaisesEndOfFile)
{
    // One stream with the forms a cut may hit: a count, new and repeated classes, object data, a
    // string with a word length and a wide string.
    const Bytes full = Concat({{0x03, 0x00},
                               ShapeClass,
                               Le32(11),
                               TextClass,
                               Le32(22),
                               {0x01, 0x80},
                               Le32(33),
                               {0xFF, 0x00, 0x01},
                               Text(std::string(0x100, 's')),
                               {0xFF, 0xFE, 0xFF, 0x01, 0x41, 0x00}});
    auto readAll = [](CArchive& ar)
    {
        COwnedObArray<CObject> objects;
        objects.Serialize(ar);
        CString narrow, wide;
        ar >> narrow >> wide;
    };
    // The whole stream has to load without an exception first; otherwise the failures of the
    // shortened copies would prove nothing.
    Load(full, readAll);
    // The cuts run from an empty file to one byte less than the whole, 0 to 311 bytes.
    for (size_t length = 0; length < full.size(); ++length)
    {
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
        EXPECT_EQ(LoadCause(cut, readAll), CArchiveException::endOfFile) << "cut at " << length;
    }
}

TEST(CArchiveTest, HugeCountsAndLengthsAreRefusedBeforeAllocating)
{
    // Each entry announces far more data than follows it. The 64-bit length is 0x100000000, whose
    // low 32 bits are zero: a reader that kept only those would return an empty string instead of
    // raising endOfFile.
    const std::pair<const char*, Bytes> cases[] = {
        {"object count 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"point count 0xFFFFFFFE", {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"string length 0xFFFFFFFE", {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a'}},
        {"string length in 64 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 'a'}},
        {"wide length 0xFFFE characters", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 'a', 0}},
    };
    for (const auto& [name, bytes] : cases)
    {
        // The prefix of this name picks the reader below, so a new case must start with "object"
        // or "point" unless it is meant for the string reader.
        const std::string which = name;
        EXPECT_EQ(LoadCause(bytes,
                            [&](CArchive& ar)
                            {
                                if (which.rfind("object", 0) == 0)
                                {
                                    COwnedObArray<CObject> objects;
                                    objects.Serialize(ar);
                                }
                                else if (which.rfind("point", 0) == 0)
                                {
                                    CArray<PointF> points;
                                    points.Serialize(ar);
                                }
                                else
                                {
                                    CString s;
                                    ar >> s;
                                }
                            }),
                  CArchiveException::endOfFile)
            << name;
    }
}

// Numbers of every width cross the buffer's edge at each offset, for buffers smaller than, equal to and
// larger than a value: the bytes are the plain little-endian ones and read back equal.
TEST(CArchiveTest, ValuesAcrossBufferEdges)
{
    // A round writes 27 bytes, three more than a multiple of 8, so successive rounds start at
    // offsets 0, 3, 6, 1 and so on modulo 8. The factor i may grow to 127 at most before the int
    // product overflows.
    for (int bufferSize : {1, 3, 7, 8, 9, 64})
    {
        SCOPED_TRACE(bufferSize);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store, bufferSize);
            for (int i = 0; i < 20; ++i)
                ar << static_cast<BYTE>(i) << static_cast<short>(-i) << (0x01020304 * i) << (1.5f * i)
                   << (0.25 * i) << (0x0102030405060708LL * i);
            ar.Close();
        }
        ASSERT_EQ(file.Bytes().size(), 20u * (1 + 2 + 4 + 4 + 8 + 8));
        EXPECT_EQ(file.Bytes()[3], 0x00); // i = 0: the int's first byte follows a byte and a short
        CMemFile source(file.Bytes());
        CArchive ar(&source, CArchive::load, bufferSize);
        for (int i = 0; i < 20; ++i)
        {
            BYTE b = 0;
            short s = 0;
            int n = 0;
            float f = 0;
            double d = 0;
            long long l = 0;
            ar >> b >> s >> n >> f >> d >> l;
            EXPECT_EQ(b, i);
            EXPECT_EQ(s, -i);
            EXPECT_EQ(n, 0x01020304 * i);
            // Multiples of 1.5 and 0.25 this small are exact in binary, so plain equality is right
            // here.
            EXPECT_EQ(f, 1.5f * i);
            EXPECT_EQ(d, 0.25 * i);
            EXPECT_EQ(l, 0x0102030405060708LL * i);
        }
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        int past = 0;
        // With nothing remaining, one more read has to throw rather than leave the variable at 0.
        EXPECT_THROW(ar >> past, CArchiveException);
    }
}

TEST(CArchiveTest, StoringAndLoadingModesAreEnforced)
{
    CMemFile file;
    CArchive ar(&file, CArchive::load);
    try
    {
        ar << 1;
        // FAIL records the failure and returns, so a write that is silently accepted cannot slip
        // past the check in the handler.
        FAIL() << "writing into a loading archive";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

} // namespace

namespace
{

TEST(CArchiveTest, FlushWhileLoadingReturnsTheFileToTheLogicalPosition)
{
    CMemFile file(std::vector<BYTE>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    CArchive ar(&file, CArchive::load);
    int first = 0;
    ar >> first;
    // The archive may have read all 12 bytes ahead. Flush gives up what was not consumed and sets
    // the file back to 4, just behind the first value.
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 4u);
    // Skips the value 2 in the file itself, from 4 to 8. An archive that still held its read-ahead
    // would deliver 2 next instead of 3.
    file.Seek(4, CFile::current);
    int third = 0;
    ar >> third;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(ar.BytesRemaining(), 0u);
}

} // namespace
