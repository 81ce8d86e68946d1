// Heads that tell another size than the decode would make, damaged heads, and heads read twice: each
// picture is priced by what its decoder really allocates, and a decode holds no more than its price and
// the cap of one decode, measured as the peak resident growth of a child process. A JPEG's head is read by
// libjpeg itself, so that its price and its decoder agree, and a JPEG is refused only by the level it
// decodes.

#include "platform/graphics/ImageCodec.h"
#include "tests/platform/graphics/ChildProcessPeak.h"
#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/ForeignPictures.h"
#include "tests/platform/graphics/IndexedPictures.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace Gdiplus;

namespace
{

// An icon (type 1) or cursor (type 2) of one entry, a PNG, whose directory lists the size given.
QByteArray IconHolding(const QByteArray& png, int listedWidth, int listedHeight, quint16 type = 1)
{
    QByteArray ico(6 + 16, 0);
    char* b = ico.data();
    qToLittleEndian<quint16>(type, b + 2);
    qToLittleEndian<quint16>(1, b + 4); // one entry
    b[6] = char(listedWidth & 0xFF);
    b[7] = char(listedHeight & 0xFF);
    qToLittleEndian<quint16>(1, b + 10);
    qToLittleEndian<quint16>(32, b + 12);
    qToLittleEndian<quint32>(quint32(png.size()), b + 14);
    qToLittleEndian<quint32>(quint32(ico.size()), b + 18);
    return ico + png;
}

// A BMP stored top-down (its height negative) of the depth, its pixels given (RLE8 runs for depth 8 with
// rle set, else rows as stored).
QByteArray TopDownBmp(QSize size, int depth, const QByteArray& pixels, bool rle = false)
{
    return BmpFile(size.width(), -size.height(), depth, pixels, rle);
}

// RLE8 runs of colour 0 over a few rows, then the end of the picture: a small file whatever its size.
QByteArray FewRleRows(int width)
{
    QByteArray rows;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < width; x += 255)
            rows += QByteArray(1, char(std::min(255, width - x))) + QByteArray(1, '\0');
        rows += QByteArray(2, '\0');
    }
    return rows + QByteArray("\x00\x01", 2);
}

// The decode's result and the level's size packed in one number, for a child's answer.
long long Packed(DecodeResult result, const QImage& image)
{
    return (static_cast<long long>(result) << 48) | (static_cast<long long>(image.width()) << 24) |
           image.height();
}
DecodeResult ResultOf(long long packed)
{
    return DecodeResult((packed >> 48) & 0xFF);
}
QSize SizeOf(long long packed)
{
    return QSize(int((packed >> 24) & 0xFFFFFF), int(packed & 0xFFFFFF));
}

constexpr long long Slack = 24ll << 20;

// The bytes decoded to the level in a child process: what came of it as pack packs it, and the child's
// peak growth, printed for the record beside the price.
std::optional<ChildRun> DecodeInChild(const char* name, const QByteArray& bytes, int level, size_t price,
                                      long long (*pack)(DecodeResult, const QImage&))
{
    std::optional<ChildRun> run = RunInChild(
        [&]
        {
            DecodeResult result = DecodeResult::Damaged;
            const QImage image = DecodePictureLevel(bytes, level, &result);
            return pack(result, image);
        });
    if (run)
        std::printf("  %s, level %d: price %.1f MB, peak growth %.1f MB, %s\n", name, level,
                    double(price) / (1 << 20), double(run->PeakGrowth) / (1 << 20),
                    DecodeResultName(DecodeResult((run->Value >> 48) & 0xFF)));
    return run;
}

// Each file is decoded at levels 1 and 8 in a child process: refused or decoded within its price (what
// the head prices the decode at) and the cap of one decode. The figures are printed for the record.
TEST(PictureHeadTest, HeadsTellingAnotherSizeThanTheDecodeAreHeldToTheirPrice)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    const QImage red = []
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(0xFFFF0000);
        return image;
    }();
    // Two rows of 24-bit pixels stored top-down: red over blue (B, G, R bytes, rows padded to 4 bytes).
    const QByteArray redOverBlue =
        QByteArray("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8) + QByteArray("\xFF\x00\x00\xFF\x00\x00\x00\x00", 8);
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        DecodeResult Expected;
        QSize ExpectedSize; // of level 1
    } cases[] = {
        {"ICO listing 16 x 16, holding a 16000 x 16000 PNG",
         IconHolding(BlackPng(16000, 16000), 16, 16),
         DecodeResult::Damaged,
         {}},
        {"ICO listing 16 x 16, holding a 16 x 16 PNG",
         IconHolding(Saved(red.scaled(16, 16), "png"), 16, 16),
         DecodeResult::Decoded,
         {16, 16}},
        {"ICO written by Qt", Saved(red.scaled(32, 32), "ico"), DecodeResult::Decoded, {32, 32}},
        {"top-down BMP 16384 x 16384, 8-bit",
         TopDownBmp({16384, 16384}, 8, FewRleRows(16384), true),
         DecodeResult::RefusedForSize,
         {}},
        {"top-down BMP 64 x 524288",
         TopDownBmp({64, 524288}, 24, QByteArray(64 * 3, '\0')),
         DecodeResult::RefusedForSize,
         {}},
        {"top-down BMP 2 x 2, red over blue",
         TopDownBmp({2, 2}, 24, redOverBlue),
         DecodeResult::Decoded,
         {2, 2}},
        // Sides of 256 pixels and more are listed as 0: the PNG's own size is taken.
        {"ICO listing 0 x 0, holding a 512 x 512 PNG",
         IconHolding(Saved(red.scaled(512, 512), "png"), 0, 0),
         DecodeResult::Decoded,
         {512, 512}},
        {"CUR listing 32 x 32, holding a 32 x 32 PNG",
         IconHolding(Saved(red.scaled(32, 32), "png"), 32, 32, 2),
         DecodeResult::Decoded,
         {32, 32}},
    };
    struct Case
    {
        std::string Name;
        QByteArray Bytes;
        DecodeResult Expected;
        QSize ExpectedSize;
    };
    std::vector<Case> all;
    for (const auto& c : cases)
        all.push_back({c.Name, c.Bytes, c.Expected, c.ExpectedSize});
    for (const DamagedHead& head : DamagedJpegHeads())
        all.push_back({head.Name, head.Bytes, DecodeResult::Damaged, {}});
    for (const Case& c : all)
    {
        SCOPED_TRACE(c.Name);
        const PictureHeader header = ReadPictureHeader(c.Bytes.left(PictureHeadBytes));
        if (c.Expected == DecodeResult::Damaged)
        {
            EXPECT_FALSE(header.Size.isValid()) << "of no known size";
        }
        for (const int level : {1, 8})
        {
            const size_t price = DecodeHoldsBytes(header, level);
            const std::optional<ChildRun> run = DecodeInChild(c.Name.c_str(), c.Bytes, level, price, Packed);
            ASSERT_TRUE(run.has_value()) << "the decode ended its process, level " << level;
            const DecodeResult result = ResultOf(run->Value);
            EXPECT_EQ(result, c.Expected) << "level " << level;
            EXPECT_LE(run->PeakGrowth, static_cast<long long>(std::min(price, MaxDecodeBytes)) + Slack)
                << "level " << level;
            if (result == DecodeResult::Decoded)
            {
                EXPECT_EQ(SizeOf(run->Value), PictureLevelSize(c.ExpectedSize, level));
            }
        }
    }
    // The top-down picture's rows come in their order.
    const QImage bmp = DecodePicture(cases[5].Bytes);
    ASSERT_EQ(bmp.size(), QSize(2, 2));
    EXPECT_EQ(bmp.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bmp.pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
}

// A JPEG of 300 megapixels: its eighth decodes through libjpeg's scaling, holding about the eighth; its
// full size, beyond one decode, is refused before anything is allocated for it.
TEST(PictureHeadTest, ALargeJpegIsRefusedOnlyByTheLevelItDecodes)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    const QByteArray jpeg = UniformJpeg(20000, 15000, 0xFF336699);
    const PictureHeader header = ReadPictureHeader(jpeg.left(PictureHeadBytes));
    EXPECT_EQ(header.Size, QSize(20000, 15000));
    EXPECT_FALSE(header.RefusedForSize);
    EXPECT_EQ(header.DecoderBytes, 0u);
    const struct
    {
        int Level;
        DecodeResult Expected;
    } cases[] = {{8, DecodeResult::Decoded}, {16, DecodeResult::Decoded}, {1, DecodeResult::RefusedForSize}};
    for (const auto& c : cases)
    {
        const std::optional<ChildRun> run = RunInChild(
            [&]
            {
                DecodeResult result = DecodeResult::Decoded;
                const QImage image = DecodePictureLevel(jpeg, c.Level, &result);
                return Packed(result, image);
            });
        ASSERT_TRUE(run.has_value());
        std::printf("  20000 x 15000 JPEG, level %d: price %.1f MB, peak growth %.1f MB, %s\n", c.Level,
                    double(DecodeHoldsBytes(header, c.Level)) / (1 << 20),
                    double(run->PeakGrowth) / (1 << 20), DecodeResultName(ResultOf(run->Value)));
        EXPECT_EQ(ResultOf(run->Value), c.Expected) << c.Level;
        if (c.Expected == DecodeResult::Decoded)
        {
            EXPECT_EQ(SizeOf(run->Value), QSize(20000 / c.Level, 15000 / c.Level));
            EXPECT_LE(run->PeakGrowth, static_cast<long long>(DecodeHoldsBytes(header, c.Level)) + Slack);
        }
        else
        {
            EXPECT_LT(run->PeakGrowth, Slack);
        }
    }
}

// The head is read by libjpeg as its decoder reads it: a stray FF 00 before a comment holding what looks
// like a frame of 65535 a side is extraneous data to libjpeg, and the picture is the real frame's.
TEST(PictureHeadTest, AJpegHeadIsReadAsItsDecoderReadsIt)
{
    QImage picture(123, 77, QImage::Format_RGB32);
    picture.fill(0xFF204060);
    const QByteArray real = Saved(picture, "jpeg");
    ASSERT_TRUE(real.startsWith("\xFF\xD8"));
    // After the start: FF 00 and two bytes that a walker taking 00 for a marker reads as a length of 6,
    // which lands on the false frame inside the comment that follows.
    QByteArray falseFrame("\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    QByteArray comment("\xFF\xFE", 2);
    comment += char(0);
    comment += char(2 + falseFrame.size());
    comment += falseFrame;
    const QByteArray crafted = QByteArray("\xFF\xD8\xFF\x00\x00\x06", 6) + comment + real.mid(2);
    const PictureHeader header = ReadPictureHeader(crafted);
    EXPECT_EQ(header.Size, QSize(123, 77));
    EXPECT_FALSE(header.RefusedForSize);
    DecodeResult result = DecodeResult::Damaged;
    const QImage image = DecodePictureLevel(crafted, 1, &result);
    EXPECT_EQ(result, DecodeResult::Decoded);
    EXPECT_EQ(image.size(), QSize(123, 77));
}

// A picture's result, its size, and whether its upper and lower halves have the colours they were given,
// packed in one number for a child's answer.
long long PackedHalves(DecodeResult result, const QImage& image)
{
    const bool halves = !image.isNull() &&
                        image.pixel(image.width() / 2, image.height() / 4) == IndexedUpperColour &&
                        image.pixel(image.width() / 2, image.height() * 3 / 4) == IndexedLowerColour;
    return Packed(result, image) | (static_cast<long long>(halves) << 56);
}

// Sound pictures of fewer than 32 bits a pixel that Qt's readers decode (a palette BMP, a GIF) and an icon
// of a large PNG: drawn at every level with their colours in place, each decode holding what its price
// says, not far less.
TEST(PictureHeadTest, SoundPalettePicturesDrawWithinTheirPrice)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    QImage halves(512, 512, QImage::Format_ARGB32);
    halves.fill(IndexedUpperColour);
    for (int y = 256; y < 512; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(halves.scanLine(y)), 512, IndexedLowerColour);
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
    } cases[] = {
        {"RLE8 BMP 9000 x 9000", HalvesRle8Bmp({9000, 9000}), {9000, 9000}},
        {"GIF 6000 x 6000", HalvesGif({6000, 6000}, {6000, 6000}), {6000, 6000}},
        {"ICO of a 512 x 512 PNG listed as 0", IconHolding(Saved(halves, "png"), 0, 0), {512, 512}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const PictureHeader header = ReadPictureHeader(c.Bytes.left(PictureHeadBytes));
        EXPECT_EQ(header.Size, c.Size);
        for (const int level : {1, 4})
        {
            const size_t price = DecodeHoldsBytes(header, level);
            const std::optional<ChildRun> run = DecodeInChild(c.Name, c.Bytes, level, price, PackedHalves);
            ASSERT_TRUE(run.has_value()) << "the decode ended its process, level " << level;
            EXPECT_EQ(ResultOf(run->Value), DecodeResult::Decoded) << "level " << level;
            EXPECT_EQ(SizeOf(run->Value), PictureLevelSize(c.Size, level));
            EXPECT_TRUE(run->Value >> 56 & 1) << "the halves' colours, level " << level;
            EXPECT_LE(run->PeakGrowth, static_cast<long long>(price) + Slack) << "level " << level;
            EXPECT_LE(double(price), 1.2 * double(run->PeakGrowth) + double(Slack)) << "level " << level;
        }
    }
}

// A reader that allocated beyond the size its head told was stopped by Qt's limit: refused for its size and
// counted, so that an output stops with its message. Damaged bytes are damaged, and not counted.
TEST(PictureHeadTest, AReadStoppedByQtsLimitIsRefusedForSize)
{
    // Qt's GIF reader tells the frame's size for a logical screen far larger than its frame, yet
    // decodes onto the whole screen.
    const QByteArray screenBeyondFrame = HalvesGif({9000, 9000}, {10, 10});
    const QByteArray sound = HalvesGif({600, 400}, {600, 400});
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        DecodeResult Expected;
    } cases[] = {
        {"GIF screen 9000 x 9000 beyond a 10 x 10 frame", screenBeyondFrame, DecodeResult::RefusedForSize},
        {"GIF cut in its palette", sound.left(100), DecodeResult::Damaged},
        {"GIF without a frame", sound.left(13 + 256 * 3), DecodeResult::Damaged},
        {"BMP cut before its palette", HalvesRle8Bmp({600, 400}).left(60), DecodeResult::Damaged},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const long long refused = PictureDecodesRefusedForSize();
        DecodeResult result = DecodeResult::Decoded;
        EXPECT_TRUE(DecodePictureLevel(c.Bytes, 1, &result).isNull());
        EXPECT_EQ(result, c.Expected);
        EXPECT_EQ(PictureDecodesRefusedForSize() - refused,
                  c.Expected == DecodeResult::RefusedForSize ? 1 : 0);
    }
    EXPECT_EQ(ReadPictureHeader(screenBeyondFrame).Size, QSize(10, 10)) << "the size Qt's reader tells";
}

// Formats the designer does not read are no pictures, whatever their bytes: recognised by no signature,
// read no further than their head, decoded by nothing; a reader asked their size could decode what they
// embed or name.
TEST(PictureHeadTest, FormatsTheDesignerDoesNotReadAreNoPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bigPng = dir.filePath(QStringLiteral("big.png"));
    {
        QFile file(bigPng);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BlackPng(16000, 8000));
    }
    for (const ForeignPicture& picture : ForeignPictures(bigPng))
    {
        SCOPED_TRACE(picture.Name);
        EXPECT_TRUE(PictureFormatOf(picture.Bytes).isEmpty());
        EXPECT_FALSE(HasPictureSignature(picture.Bytes));
        const std::optional<ChildRun> run = RunInChild(
            [&]
            {
                const long long refused = PictureDecodesRefusedForSize();
                const PictureHeader header = ReadPictureHeader(picture.Bytes.left(PictureHeadBytes));
                DecodeResult result = DecodeResult::Decoded;
                const QImage image = DecodePictureLevel(picture.Bytes, 1, &result);
                const bool noPicture = header.Format.isEmpty() && !header.Size.isValid() && image.isNull() &&
                                       PictureDecodesRefusedForSize() == refused;
                return Packed(result, image) | (static_cast<long long>(noPicture) << 56);
            });
        ASSERT_TRUE(run.has_value()) << "the head's reading ended its process";
        std::printf("  %s: peak growth %.1f MB, %s\n", picture.Name.c_str(),
                    double(run->PeakGrowth) / (1 << 20), DecodeResultName(ResultOf(run->Value)));
        EXPECT_EQ(ResultOf(run->Value), DecodeResult::Damaged);
        EXPECT_TRUE(run->Value >> 56 & 1) << "of no format, no size, no pixels, not counted as refused";
        if (!ResidentMemoryIncomparable())
        {
            EXPECT_LT(run->PeakGrowth, 64ll << 20);
        }
    }
}

// A decode whose memory could not be had within its price is short of memory, told by what failed where it
// allocated (Qt's readers, libjpeg, the rows' chain), never taken for a damaged picture or one too large:
// each runs in a child whose address space leaves 60 MB of room.
TEST(PictureHeadTest, AnAllocationThatFailedIsShortOfMemory)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"RLE8 BMP 9000 x 9000", HalvesRle8Bmp({9000, 9000})},
        {"GIF 6000 x 6000", HalvesGif({6000, 6000}, {6000, 6000})},
        {"PNG 6000 x 5000", BlackPng(6000, 5000)},
        {"JPEG 8000 x 6000", UniformJpeg(8000, 6000, 0xFF336699)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::optional<ChildRun> run = RunInChild(
            [&]
            {
                const auto addressSpace = static_cast<rlim_t>(ProcessStatusBytes("VmSize:"));
                const rlimit limit{addressSpace + (rlim_t(60) << 20), addressSpace + (rlim_t(60) << 20)};
                if (addressSpace == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                    return 0ll;
                const long long refused = PictureDecodesRefusedForSize();
                DecodeResult result = DecodeResult::Decoded;
                const QImage image = DecodePictureLevel(c.Bytes, 1, &result);
                // Counted with the refusals, so that an output stops with its message.
                const bool counted = PictureDecodesRefusedForSize() - refused == 1;
                return Packed(result, image) | (static_cast<long long>(counted) << 56);
            });
        ASSERT_TRUE(run.has_value()) << "the decode ended its process";
        EXPECT_EQ(ResultOf(run->Value), DecodeResult::OutOfMemory);
        EXPECT_TRUE(run->Value >> 56 & 1) << "counted";
    }
}

} // namespace
