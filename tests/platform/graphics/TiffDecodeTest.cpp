// Decoding TIFF pictures by libtiff: every photometric its converters know drawn as stored, levels made by
// the one halving rule, each picture priced from its directory wherever it lies, large scans decoded or
// refused within their price and the cap of one decode (measured on a child process), and damaged files
// told as damaged without a crash, a hang or a word on the standard error.

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PictureHalving.h"
#include "tests/platform/core/ChildTestProcess.h"
#include "tests/platform/graphics/ChildProcessPeak.h"
#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/PictureSamples.h"
#include "tests/platform/graphics/TiffPictures.h"
#include "tests/platform/system/ResidentMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace Gdiplus;
using namespace picture_support;

namespace
{

// The pictures are blocks of one colour each, so that a level's pixel inside a block is the block's colour.
constexpr int Block = 16;

// A TIFF the test writes with libtiff: its kind and the samples of each block.
struct TiffKind
{
    const char* Name;
    QSize Size;
    uint16_t Photometric;
    uint16_t Bits = 8;
    uint16_t Samples = 1;
    uint16_t Compression = COMPRESSION_ADOBE_DEFLATE;
    QSize Tile = {};           // invalid: in strips
    uint32_t RowsPerStrip = 0; // 0: libtiff's choice
    uint16_t Alpha = 0;        // the kind of the extra sample, 0 for none
    bool Separate = false;
    uint16_t Orientation = ORIENTATION_TOPLEFT;
    int Tolerance = 0; // a lossy compression's
};

int Byte(int x, int y, int c)
{
    return int(Hash(x / Block, y / Block, c) >> 24);
}

// The sample c of the pixel as stored.
int StoredSample(const TiffKind& kind, int x, int y, int c)
{
    const int v = Byte(x, y, c);
    if (kind.Bits == 1)
        return v >> 7;
    if (kind.Bits == 4)
        return v >> 4;
    if (kind.Bits == 16)
        return v << 8 | ((x + y) & 0xFF);
    if (kind.Alpha && c == kind.Samples - 1)
        return v % 3 == 0 ? 0 : v % 3 == 1 ? 255 : v; // transparent, opaque and between
    if (kind.Alpha == EXTRASAMPLE_ASSOCALPHA && c < kind.Samples - 1)
    {
        const int alpha = StoredSample(kind, x, y, kind.Samples - 1);
        return (v * alpha + 127) / 255;
    }
    return v;
}

QRgb PaletteColour(int i)
{
    return qRgb(int(Hash(i, 1, 0) >> 24), int(Hash(i, 2, 0) >> 24), int(Hash(i, 3, 0) >> 24));
}

// What the pixel is drawn as, worked out from its samples as the format describes them.
QRgb ExpectedPixel(const TiffKind& kind, int x, int y)
{
    const auto s = [&](int c) { return StoredSample(kind, x, y, c); };
    switch (kind.Photometric)
    {
    case PHOTOMETRIC_MINISWHITE:
        return s(0) ? 0xFF000000u : 0xFFFFFFFFu;
    case PHOTOMETRIC_MINISBLACK:
    {
        const int grey = kind.Bits == 16  ? s(0) >> 8
                         : kind.Bits == 4 ? s(0) * 17
                         : kind.Bits == 1 ? s(0) * 255
                                          : s(0);
        return qRgba(grey, grey, grey, kind.Alpha ? s(1) : 255);
    }
    case PHOTOMETRIC_PALETTE:
        return PaletteColour(s(0));
    case PHOTOMETRIC_SEPARATED:
    {
        const int k = 255 - s(3);
        return qRgb(k * (255 - s(0)) / 255, k * (255 - s(1)) / 255, k * (255 - s(2)) / 255);
    }
    default:
        if (kind.Alpha == EXTRASAMPLE_ASSOCALPHA)
        {
            // The colours divided by alpha, rounded to nearest.
            const int alpha = s(3);
            const auto divided = [alpha](int c) { return std::min(255, (c * 255 + alpha / 2) / alpha); };
            return alpha == 0 ? 0u : qRgba(divided(s(0)), divided(s(1)), divided(s(2)), alpha);
        }
        if (kind.Bits == 16)
        {
            // Colours scaled to 8 bits rounded to nearest (a grey takes its high byte).
            const auto scaled = [](int v) { return (v * 255 + 32767) / 65535; };
            return qRgb(scaled(s(0)), scaled(s(1)), scaled(s(2)));
        }
        return qRgba(s(0), s(1), s(2), kind.Alpha ? s(3) : 255);
    }
}

// The samples of count pixels of row y from x (the plane's alone where planes are separate), packed as
// the kind stores them.
std::vector<uint8_t> PackedSamples(const TiffKind& kind, int x, int y, int count, int plane)
{
    const int first = plane < 0 ? 0 : plane, samples = plane < 0 ? kind.Samples : 1;
    std::vector<uint8_t> out(size_t((count * samples * kind.Bits + 7) / 8) + 1, 0);
    int bit = 0;
    for (int i = 0; i < count; ++i)
        for (int c = first; c < first + samples; ++c)
        {
            const int px = std::min(x + i, kind.Size.width() - 1), py = std::min(y, kind.Size.height() - 1);
            const int v = StoredSample(kind, px, py, c);
            if (kind.Bits == 16)
                std::memcpy(&out[size_t(bit / 8)], &v, 2); // libtiff writes native 16-bit words
            else if (kind.Bits == 8)
                out[size_t(bit / 8)] = uint8_t(v);
            else
                out[size_t(bit / 8)] |= uint8_t(v << (8 - kind.Bits - bit % 8));
            bit += kind.Bits;
        }
    out.resize(size_t((bit + 7) / 8));
    return out;
}

// The TIFF of the kind as libtiff writes it (a BigTIFF, of 64-bit offsets, where asked): its directory
// after its data, at the end of the file.
QByteArray WrittenTiff(const TiffKind& kind, bool bigTiff = false)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral(u"written.tif")).toLocal8Bit();
    TIFF* tiff = TIFFOpen(path.constData(), bigTiff ? "w8" : "w");
    if (!tiff)
        return {};
    const uint32_t width = uint32_t(kind.Size.width()), height = uint32_t(kind.Size.height());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.Bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.Samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 kind.Compression == COMPRESSION_JPEG ? uint16_t(PHOTOMETRIC_YCBCR) : kind.Photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.Compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, kind.Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, kind.Orientation);
    if (kind.Compression == COMPRESSION_JPEG)
    {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (kind.Alpha)
    {
        const uint16_t extra[] = {kind.Alpha};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (kind.Photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (kind.Photometric == PHOTOMETRIC_PALETTE)
    {
        std::vector<uint16_t> red(size_t(1) << kind.Bits), green(red.size()), blue(red.size());
        for (size_t i = 0; i < red.size(); ++i)
        {
            const QRgb c = PaletteColour(int(i));
            red[i] = uint16_t(qRed(c) * 257);
            green[i] = uint16_t(qGreen(c) * 257);
            blue[i] = uint16_t(qBlue(c) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const int planes = kind.Separate ? kind.Samples : 1;
    bool written = true;
    if (kind.Tile.isValid())
    {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(kind.Tile.width()));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(kind.Tile.height()));
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < height; y += uint32_t(kind.Tile.height()))
                for (uint32_t x = 0; x < width; x += uint32_t(kind.Tile.width()))
                {
                    const size_t rowBytes = tile.size() / size_t(kind.Tile.height());
                    for (int r = 0; r < kind.Tile.height(); ++r)
                    {
                        const std::vector<uint8_t> row = PackedSamples(
                            kind, int(x), int(y) + r, kind.Tile.width(), kind.Separate ? plane : -1);
                        std::memcpy(tile.data() + size_t(r) * rowBytes, row.data(),
                                    std::min(rowBytes, row.size()));
                    }
                    written &= TIFFWriteTile(tiff, tile.data(), x, y, 0, uint16_t(plane)) >= 0;
                }
    }
    else
    {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                     kind.RowsPerStrip ? kind.RowsPerStrip : TIFFDefaultStripSize(tiff, 0));
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < height; ++y)
            {
                std::vector<uint8_t> row =
                    PackedSamples(kind, 0, int(y), int(width), kind.Separate ? plane : -1);
                written &= TIFFWriteScanline(tiff, row.data(), y, uint16_t(plane)) >= 0;
            }
    }
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    if (!written || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// A lossy compression blurs the colours where blocks meet (JPEG smooths its colour planes): only the
// inside of the blocks is compared there.
bool NearBlockEdge(const TiffKind& kind, int x, int y)
{
    const auto near = [](int v) { return v % Block < 2 || v % Block >= Block - 2; };
    return kind.Tolerance > 0 && (near(x) || near(y));
}

bool HasAlpha(const TiffKind& kind)
{
    return kind.Alpha != 0;
}

// Every photometric libtiff's converters know, in strips and tiles, contiguous and separate, with odd
// sides: drawn pixel for pixel as stored (the rows in their order whatever the orientation tag says), the
// levels the whole decode halved by the one rule, the head telling the size where the directory lies in it.
TEST(TiffDecodeTest, EveryKindIsDrawnAsStoredAndItsLevelsAreTheWholeHalved)
{
    const QSize odd(203, 149);
    const TiffKind kinds[] = {
        {"grey 8", odd, PHOTOMETRIC_MINISBLACK},
        {"grey 4, LZW", odd, PHOTOMETRIC_MINISBLACK, 4, 1, COMPRESSION_LZW},
        {"grey 16", odd, PHOTOMETRIC_MINISBLACK, 16},
        {"grey and unassociated alpha",
         odd,
         PHOTOMETRIC_MINISBLACK,
         8,
         2,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         0,
         EXTRASAMPLE_UNASSALPHA},
        {"bilevel, G4", odd, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4},
        {"bilevel, black is zero", odd, PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE},
        {"palette 8", odd, PHOTOMETRIC_PALETTE},
        {"palette 4, uncompressed", odd, PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_NONE},
        {"RGB, strips of 7 rows", odd, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE, {}, 7},
        {"RGB, one strip uncompressed", odd, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, {}, 149},
        {"RGB 16", odd, PHOTOMETRIC_RGB, 16, 3},
        {"RGBA unassociated",
         odd,
         PHOTOMETRIC_RGB,
         8,
         4,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         0,
         EXTRASAMPLE_UNASSALPHA},
        {"RGBA associated",
         odd,
         PHOTOMETRIC_RGB,
         8,
         4,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         0,
         EXTRASAMPLE_ASSOCALPHA,
         false,
         ORIENTATION_TOPLEFT,
         3},
        {"RGB planes separate", odd, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, {}, 16, 0, true},
        {"RGBA planes separate",
         odd,
         PHOTOMETRIC_RGB,
         8,
         4,
         COMPRESSION_LZW,
         {},
         16,
         EXTRASAMPLE_UNASSALPHA,
         true},
        {"CMYK", odd, PHOTOMETRIC_SEPARATED, 8, 4},
        {"CMYK planes separate",
         odd,
         PHOTOMETRIC_SEPARATED,
         8,
         4,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         32,
         0,
         true},
        {"YCbCr JPEG",
         {208, 144},
         PHOTOMETRIC_RGB,
         8,
         3,
         COMPRESSION_JPEG,
         {},
         16,
         0,
         false,
         ORIENTATION_TOPLEFT,
         6},
        {"RGB tiles 32 x 16", odd, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE, {32, 16}},
        {"grey tiles 48 x 32", odd, PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW, {48, 32}},
        {"bilevel tiles 16 x 16", odd, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_ADOBE_DEFLATE, {16, 16}},
        {"RGBA tiles, planes separate",
         odd,
         PHOTOMETRIC_RGB,
         8,
         4,
         COMPRESSION_ADOBE_DEFLATE,
         {64, 64},
         0,
         EXTRASAMPLE_UNASSALPHA,
         true},
        {"YCbCr JPEG tiles",
         {208, 144},
         PHOTOMETRIC_RGB,
         8,
         3,
         COMPRESSION_JPEG,
         {64, 64},
         0,
         0,
         false,
         ORIENTATION_TOPLEFT,
         6},
        {"RGB marked bottom-up",
         odd,
         PHOTOMETRIC_RGB,
         8,
         3,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         10,
         0,
         false,
         ORIENTATION_BOTLEFT},
        {"one pixel", {1, 1}, PHOTOMETRIC_RGB, 8, 3},
        {"one row", {300, 1}, PHOTOMETRIC_MINISBLACK},
        {"one column", {1, 300}, PHOTOMETRIC_PALETTE},
    };
    for (const TiffKind& kind : kinds)
    {
        SCOPED_TRACE(kind.Name);
        const QByteArray tiff = WrittenTiff(kind);
        ASSERT_FALSE(tiff.isEmpty());
        // libtiff writes the directory after the data; within the head here.
        const PictureHeader header = ReadPictureHeader(tiff);
        EXPECT_EQ(header.Format, "tiff");
        EXPECT_EQ(header.Size, kind.Size);
        EXPECT_TRUE(header.Streams);
        DecodeResult result = DecodeResult::Damaged;
        const QImage whole = DecodePictureLevel(tiff, 1, &result);
        EXPECT_EQ(result, DecodeResult::Decoded);
        ASSERT_EQ(whole.size(), kind.Size);
        EXPECT_EQ(whole.format(), HasAlpha(kind) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        int wrong = 0;
        for (int y = 0; y < kind.Size.height(); ++y)
            for (int x = 0; x < kind.Size.width(); ++x)
                if (!NearBlockEdge(kind, x, y) &&
                    !Near(whole.pixel(x, y), ExpectedPixel(kind, x, y), kind.Tolerance) && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << whole.pixel(x, y) << " not "
                                  << ExpectedPixel(kind, x, y);
        for (int halvings = 1; halvings <= 3; ++halvings)
        {
            const QImage level = DecodePictureLevel(tiff, 1 << halvings);
            EXPECT_TRUE(SameBytes(level, HalvePictureTimes(whole, halvings))) << "level " << (1 << halvings);
        }
    }
}

// A BigTIFF is read by its signature and drawn as the same picture in a TIFF.
TEST(TiffDecodeTest, ABigTiffIsDrawnAsTheSameTiff)
{
    const TiffKind kind{"RGBA tiles", {203, 149}, PHOTOMETRIC_RGB,       8, 4, COMPRESSION_ADOBE_DEFLATE,
                        {32, 32},     0,          EXTRASAMPLE_UNASSALPHA};
    const QByteArray big = WrittenTiff(kind, true);
    ASSERT_TRUE(big.startsWith(QByteArray("II+\0", 4)));
    EXPECT_TRUE(HasPictureSignature(big));
    const PictureHeader header = ReadPictureHeader(big);
    EXPECT_EQ(header.Format, "tiff");
    EXPECT_EQ(header.Size, kind.Size);
    for (const int level : {1, 4})
    {
        DecodeResult result = DecodeResult::Damaged;
        const QImage image = DecodePictureLevel(big, level, &result);
        EXPECT_EQ(result, DecodeResult::Decoded);
        EXPECT_TRUE(SameBytes(image, DecodePictureLevel(WrittenTiff(kind), level))) << "level " << level;
    }
}

// A big picture's samples: blocks of 1000 pixels, each of one of five colours, none alike across a
// block's edges or mirrored top to bottom.
QRgb BigColour(int x, int y)
{
    static const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF102030};
    return colours[(x / 1000 + 2 * (y / 1000)) % 5];
}

// What a child answers of a decode: the result, how many probes were wrong, the level's size.
long long Packed(DecodeResult result, int wrongProbes, const QImage& level)
{
    return (static_cast<long long>(result) << 56) |
           (static_cast<long long>(std::min(wrongProbes, 0xFFFF)) << 40) |
           (static_cast<long long>(level.width()) << 20) | level.height();
}
DecodeResult ResultOf(long long packed)
{
    return DecodeResult(packed >> 56);
}
int WrongProbesOf(long long packed)
{
    return int((packed >> 40) & 0xFFFF);
}
QSize SizeOf(long long packed)
{
    return QSize(int((packed >> 20) & 0xFFFFF), int(packed & 0xFFFFF));
}

// The level's pixels at the centres of the picture's blocks (a level's pixel there covers that block
// alone): the count of those not of the colour expected there.
int WrongProbes(const QImage& level, QSize full, int levelNumber, int block,
                const std::function<QRgb(int, int)>& expected, int tolerance = 0)
{
    int wrong = 0;
    const int stepX = std::max(1, full.width() / block / 9), stepY = std::max(1, full.height() / block / 9);
    for (int by = 0; by < full.height() / block; by += stepY)
        for (int bx = 0; bx < full.width() / block; bx += stepX)
        {
            const int x = bx * block + block / 2, y = by * block + block / 2;
            const QPoint at(x / levelNumber, y / levelNumber);
            if (at.x() >= level.width() || at.y() >= level.height() ||
                !Near(level.pixel(at), expected(x, y), tolerance))
                ++wrong;
        }
    return wrong;
}

constexpr long long Slack = 24ll << 20;

struct MeasuredCase
{
    std::string Name;
    QByteArray Bytes;
    QSize Size;
    std::function<QRgb(int, int)> Expected;
    int ProbeBlock;
    // The results at levels 1 and 4.
    DecodeResult AtLevel1, AtLevel4;
};

// Decodes each file at levels 1 and 4 in a child process: drawn or refused as expected, the probes of the
// right colour and order, the peak growth within the cap of one decode. What a drawn decode grows by beyond
// what any decode does (a one-pixel TIFF's: the head read, code faulted in) is no more than its price, and
// the price no more than about 1.2 times that. The price is the directory's, wherever it lies.
void ExpectHeldToTheirPrice(const std::vector<MeasuredCase>& cases)
{
    const QByteArray onePixel = WrittenTiff({"one pixel", {1, 1}, PHOTOMETRIC_RGB, 8, 3});
    const std::optional<ChildRun> any =
        RunInChild([&] { return static_cast<long long>(DecodePictureLevel(onePixel, 1).width()); });
    ASSERT_TRUE(any.has_value() && any->Value == 1);
    std::printf("  any decode: peak growth %.1f MB\n", double(any->PeakGrowth) / (1 << 20));
    constexpr double Noise = 1 << 20;
    for (const MeasuredCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const PictureHeader header = ReadPictureHeader(c.Bytes);
        ASSERT_EQ(header.Size, c.Size);
        const bool inHead = ReadPictureHeader(c.Bytes.left(PictureHeadBytes)).Size.isValid();
        for (const int level : {1, 4})
        {
            const size_t price = DecodeHoldsBytes(header, level);
            const std::optional<ChildRun> run = RunInChild(
                [&]
                {
                    DecodeResult result = DecodeResult::Damaged;
                    const QImage image = DecodePictureLevel(c.Bytes, level, &result);
                    const int wrong =
                        image.isNull() ? 0 : WrongProbes(image, c.Size, level, c.ProbeBlock, c.Expected);
                    return Packed(result, wrong, image);
                });
            ASSERT_TRUE(run.has_value()) << "the decode ended its process, level " << level;
            const DecodeResult result = ResultOf(run->Value);
            std::printf("  %-44s level %d: price %7.1f MB, peak growth %7.1f MB, %s%s\n", c.Name.c_str(),
                        level, double(price) / (1 << 20), double(run->PeakGrowth) / (1 << 20),
                        DecodeResultName(result), inHead ? "" : " (directory beyond the head)");
            EXPECT_EQ(result, level == 1 ? c.AtLevel1 : c.AtLevel4) << "level " << level;
            EXPECT_LE(run->PeakGrowth, static_cast<long long>(MaxDecodeBytes) + Slack);
            if (result == DecodeResult::Decoded)
            {
                EXPECT_EQ(SizeOf(run->Value), PictureLevelSize(c.Size, level));
                EXPECT_EQ(WrongProbesOf(run->Value), 0) << "level " << level;
                const double growth = double(run->PeakGrowth - any->PeakGrowth);
                EXPECT_LE(growth, double(price) + Noise) << "level " << level;
                EXPECT_LE(double(price), 1.2 * growth + Noise) << "level " << level;
            }
            else
                EXPECT_LT(run->PeakGrowth, Slack) << "refused before anything was allocated";
        }
    }
}

MeasuredCase WrittenCase(const TiffKind& kind)
{
    return {kind.Name,
            WrittenTiff(kind),
            kind.Size,
            [kind](int x, int y) { return ExpectedPixel(kind, x, y); },
            Block,
            DecodeResult::Decoded,
            DecodeResult::Decoded};
}

// Scans and photos of every common kind, among them those Qt's reader refused beyond 4096 a side (grey and
// 1-bit pictures, counted at 4 bytes a pixel): drawn at levels 1 and 4, each holding about its price.
TEST(TiffDecodeTest, ScansAndPhotosAreDrawnWithinTheirPrice)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    const TiffKind kinds[] = {
        {"grey 4100 x 4100", {4100, 4100}, PHOTOMETRIC_MINISBLACK},
        {"grey 5000 x 5000", {5000, 5000}, PHOTOMETRIC_MINISBLACK},
        {"A4 600 dpi 1-bit scan, G4", {4960, 7016}, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4},
        {"A4 600 dpi 1-bit scan, deflate",
         {4960, 7016},
         PHOTOMETRIC_MINISWHITE,
         1,
         1,
         COMPRESSION_ADOBE_DEFLATE},
        {"grey 16 4100 x 3000", {4100, 3000}, PHOTOMETRIC_MINISBLACK, 16},
        {"palette 4000 x 3000", {4000, 3000}, PHOTOMETRIC_PALETTE},
        {"RGB 4000 x 3000, strips of 64 rows",
         {4000, 3000},
         PHOTOMETRIC_RGB,
         8,
         3,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         64},
        {"RGBA 4000 x 3000",
         {4000, 3000},
         PHOTOMETRIC_RGB,
         8,
         4,
         COMPRESSION_ADOBE_DEFLATE,
         {},
         0,
         EXTRASAMPLE_UNASSALPHA},
        {"RGB 4000 x 3000, tiles 256 x 256",
         {4000, 3000},
         PHOTOMETRIC_RGB,
         8,
         3,
         COMPRESSION_ADOBE_DEFLATE,
         {256, 256}},
    };
    std::vector<MeasuredCase> cases;
    for (const TiffKind& kind : kinds)
        cases.push_back(WrittenCase(kind));
    ExpectHeldToTheirPrice(cases);
}

// Pictures whose whole strip or tile is large, of which Qt's reader held a strip or tile beside the whole
// picture outside any price: each decoded or refused within its price and the cap of one decode.
TEST(TiffDecodeTest, LargeStripsAndTilesAreHeldToTheirPrice)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    const std::vector<MeasuredCase> cases = {
        {"one 16000 x 16000 tile",
         DeflatedRgbTiff({16000, 16000}, {16000, 16000}, 0, BigColour),
         {16000, 16000},
         BigColour,
         1000,
         DecodeResult::RefusedForSize,
         DecodeResult::Decoded},
        {"one 12000 x 12000 RGB strip",
         DeflatedRgbTiff({12000, 12000}, {}, 12000, BigColour),
         {12000, 12000},
         BigColour,
         1000,
         DecodeResult::Decoded,
         DecodeResult::Decoded},
        {"one 12000 x 12000 RGB strip, directory last",
         DeflatedRgbTiff({12000, 12000}, {}, 12000, BigColour, true),
         {12000, 12000},
         BigColour,
         1000,
         DecodeResult::Decoded,
         DecodeResult::Decoded},
        {"12000 x 12000 in tiles of 512",
         DeflatedRgbTiff({12000, 12000}, {512, 512}, 0, BigColour),
         {12000, 12000},
         BigColour,
         1000,
         DecodeResult::Decoded,
         DecodeResult::Decoded},
    };
    for (const MeasuredCase& c : cases)
        std::printf("  %s: %.1f MB\n", c.Name.c_str(), c.Bytes.size() / 1048576.0);
    ExpectHeldToTheirPrice(cases);
}

// Bytes read as from a pipe or a socket: once, in order, with no going back.
class SequentialBytes : public QIODevice
{
public:
    explicit SequentialBytes(const QByteArray& bytes) : m_bytes(bytes) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 count = std::min<qint64>(size, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// A directory after the picture's data, beyond the head: the head tells no size; the decode reads the
// directory where it lies, prices it before allocating, and draws the same as with the directory first.
TEST(TiffDecodeTest, ADirectoryBeyondTheHeadIsPricedAndDecodedTheSame)
{
    // Noise by blocks of 4 does not compress much: the data reaches well past the head.
    const auto noise = [](int x, int y) { return Hash(x / 4, y / 4, 9) | 0xFF000000u; };
    const QSize size(1500, 1000);
    const QByteArray first = DeflatedRgbTiff(size, {}, 16, noise);
    const QByteArray last = DeflatedRgbTiff(size, {}, 16, noise, true);
    ASSERT_GT(last.size(), PictureHeadBytes * 4);
    const PictureHeader head = ReadPictureHeader(last.left(PictureHeadBytes));
    EXPECT_EQ(head.Format, "tiff");
    EXPECT_FALSE(head.Size.isValid()) << "the directory lies beyond the head";
    const PictureHeader firstHead = ReadPictureHeader(first.left(PictureHeadBytes));
    EXPECT_EQ(firstHead.Size, size);
    EXPECT_EQ(ReadPictureHeader(last).Size, size) << "the whole file tells it";
    EXPECT_EQ(DecodeHoldsBytes(ReadPictureHeader(last), 4), DecodeHoldsBytes(firstHead, 4));
    for (const int level : {1, 4})
    {
        DecodeResult result = DecodeResult::Damaged;
        const QImage fromLast = DecodePictureLevel(last, level, &result);
        EXPECT_EQ(result, DecodeResult::Decoded);
        const QImage fromFirst = DecodePictureLevel(first, level);
        ASSERT_EQ(fromLast.size(), PictureLevelSize(size, level));
        EXPECT_TRUE(SameBytes(fromLast, fromFirst)) << "level " << level;
        EXPECT_EQ(WrongProbes(fromLast, size, level, 4, noise), 0);
    }
    // A device that cannot go back is read whole first, then decoded the same.
    {
        SequentialBytes device(last);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        DecodeResult result = DecodeResult::Damaged;
        EXPECT_TRUE(SameBytes(DecodePictureLevel(device, 4, &result), DecodePictureLevel(first, 4)));
        EXPECT_EQ(result, DecodeResult::Decoded);
    }
    // Priced before allocating: a directory at the end claiming a picture beyond one decode is refused.
    const QByteArray huge = DeflatedRgbTiff(
        {20000, 20000}, {}, 20000, [](int, int) { return 0xFF000000u; }, true);
    DecodeResult result = DecodeResult::Decoded;
    const long long refused = PictureDecodesRefusedForSize();
    EXPECT_TRUE(DecodePictureLevel(huge, 4, &result).isNull());
    EXPECT_EQ(result, DecodeResult::RefusedForSize);
    EXPECT_EQ(PictureDecodesRefusedForSize() - refused, 1);
}

// A decode whose memory cannot be had within its price is told as such: the process's address space is held
// to less than the strip the picture is decoded in.
TEST(TiffDecodeTest, MemoryShortIsToldOutOfMemory)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    const QByteArray strip = DeflatedRgbTiff({12000, 12000}, {}, 12000, BigColour);
    const std::optional<ChildRun> run = RunInChild(
        [&]
        {
            const double addressSpace = ProcessStatusBytes("VmSize:");
            const rlim_t room = rlim_t(addressSpace) + (rlim_t(200) << 20);
            const rlimit limit{room, room};
            if (addressSpace <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                return -1ll;
            DecodeResult result = DecodeResult::Decoded;
            const QImage image = DecodePictureLevel(strip, 4, &result);
            return image.isNull() ? static_cast<long long>(result) : -2ll;
        });
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->Value, static_cast<long long>(DecodeResult::OutOfMemory))
        << "the 432 MB strip within a price of 450 MB, 200 MB to be had";
}

// A sound small TIFF to damage: RGB, deflated, in strips.
QByteArray SmallTiff(QSize tile = {})
{
    return DeflatedRgbTiff({64, 48}, tile, 16, [](int x, int y) { return Hash(x, y, 1) | 0xFF000000u; });
}

// The offset of the entry of the tag in a hand-made TIFF's first directory.
qsizetype EntryOf(const QByteArray& tiff, uint16_t tag)
{
    const qsizetype directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < count; ++i)
    {
        const qsizetype entry = directory + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(tiff.constData() + entry) == tag)
            return entry;
    }
    return -1;
}

// The small TIFF with the tag's first value set (a value held in the entry itself).
QByteArray WithValue(QByteArray tiff, uint16_t tag, uint32_t value)
{
    const qsizetype entry = EntryOf(tiff, tag);
    if (entry < 0)
        return {};
    if (qFromLittleEndian<quint16>(tiff.constData() + entry + 2) == TIFF_SHORT)
        qToLittleEndian<quint16>(quint16(value), tiff.data() + entry + 8);
    else
        qToLittleEndian<quint32>(value, tiff.data() + entry + 8);
    return tiff;
}

// The small TIFF with the count of the tag's entry set.
QByteArray WithCount(QByteArray tiff, uint16_t tag, uint32_t count)
{
    const qsizetype entry = EntryOf(tiff, tag);
    if (entry < 0)
        return {};
    qToLittleEndian<quint32>(count, tiff.data() + entry + 4);
    return tiff;
}

// Damaged TIFFs: each a clear Damaged (or drawn, where what is damaged is more than the picture needs),
// never a crash, a hang or a word from libtiff on the standard error.
TEST(TiffDecodeTest, DamagedFilesAreToldDamaged)
{
    const QByteArray sound = SmallTiff();
    const QByteArray tiled = SmallTiff({16, 16});
    QByteArray allBitsBad = sound;
    for (const uint16_t tag : {TIFFTAG_BITSPERSAMPLE})
        if (const qsizetype entry = EntryOf(allBitsBad, tag); entry >= 0)
        {
            const quint32 at = qFromLittleEndian<quint32>(allBitsBad.constData() + entry + 8);
            for (int i = 0; i < 3; ++i)
                qToLittleEndian<quint16>(64, allBitsBad.data() + at + 2 * i);
        }
    QByteArray manyEntries = sound;
    qToLittleEndian<quint16>(0xFFFF, manyEntries.data() + qFromLittleEndian<quint32>(sound.constData() + 4));
    QByteArray directoryBeyond = sound;
    qToLittleEndian<quint32>(0x7FFFFFF0, directoryBeyond.data() + 4);
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        // A count past what the picture needs is read no further than needed: such a file draws.
        DecodeResult Expected = DecodeResult::Damaged;
    } cases[] = {
        {"one byte", QByteArray("I", 1)},
        {"the signature alone", QByteArray("II*\0", 4)},
        {"big-endian signature alone", QByteArray("MM\0*", 4)},
        {"BigTIFF signature alone", QByteArray("II+\0\x08\0\0\0", 8)},
        {"the directory cut", sound.left(40)},
        {"the directory beyond the file", directoryBeyond},
        {"65535 entries in a small file", manyEntries},
        {"strips beyond the file", WithValue(sound, TIFFTAG_STRIPOFFSETS, 0x7FFFFF00)},
        {"the data cut", sound.left(sound.size() - 40)},
        {"huge strip offset count", WithCount(sound, TIFFTAG_STRIPOFFSETS, 0x3FFFFFFF),
         DecodeResult::Decoded},
        {"huge byte count count", WithCount(sound, TIFFTAG_STRIPBYTECOUNTS, 0x3FFFFFFF),
         DecodeResult::Decoded},
        {"huge bits per sample count", WithCount(sound, TIFFTAG_BITSPERSAMPLE, 0x3FFFFFFF)},
        {"zero width", WithValue(sound, TIFFTAG_IMAGEWIDTH, 0)},
        {"zero height", WithValue(sound, TIFFTAG_IMAGELENGTH, 0)},
        {"zero rows per strip", WithValue(sound, TIFFTAG_ROWSPERSTRIP, 0)},
        {"zero samples per pixel", WithValue(sound, TIFFTAG_SAMPLESPERPIXEL, 0)},
        {"bits per sample 0",
         WithCount(WithValue(sound, TIFFTAG_BITSPERSAMPLE, 0), TIFFTAG_BITSPERSAMPLE, 1)},
        {"bits per sample 64", allBitsBad},
        {"tile width 10", WithValue(tiled, TIFFTAG_TILEWIDTH, 10)},
        {"tile width 0", WithValue(tiled, TIFFTAG_TILEWIDTH, 0)},
        {"tile length 7", WithValue(tiled, TIFFTAG_TILELENGTH, 7)},
        {"tiles beyond the file", WithValue(tiled, TIFFTAG_TILEOFFSETS, 0x7FFFFF00)},
        {"unknown compression", WithValue(sound, TIFFTAG_COMPRESSION, 12345)},
        {"unknown photometric", WithValue(sound, TIFFTAG_PHOTOMETRIC, 99)},
        {"palette without colour map", WithValue(sound, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE)},
        {"deflate data that is not",
         [&]
         {
             QByteArray bytes = sound;
             std::memset(bytes.data() + bytes.size() - 200, 0x55, 200);
             return bytes;
         }()},
    };
    // What libtiff would print goes to a file of its own.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray errorPath = dir.filePath(QStringLiteral(u"stderr")).toLocal8Bit();
    std::fflush(stderr);
    const int savedError = ::dup(STDERR_FILENO);
    const int errorFile = ::open(errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(errorFile, 0);
    ::dup2(errorFile, STDERR_FILENO);
    ::close(errorFile);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Bytes.isEmpty());
        const PictureHeader header = ReadPictureHeader(c.Bytes);
        EXPECT_EQ(header.Format, c.Bytes.size() >= 4 ? QByteArray("tiff") : QByteArray());
        for (const int level : {1, 4})
        {
            DecodeResult result = DecodeResult::RefusedForSize;
            const QImage image = DecodePictureLevel(c.Bytes, level, &result);
            EXPECT_EQ(result, c.Expected) << DecodeResultName(result) << ", level " << level;
            EXPECT_EQ(image.size(),
                      c.Expected == DecodeResult::Decoded ? QSize(64 / level, 48 / level) : QSize(0, 0));
        }
    }
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    QFile printed(QString::fromLocal8Bit(errorPath));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), QByteArray()) << "nothing printed";
    // The sound ones it was made from draw.
    EXPECT_EQ(DecodePicture(sound).size(), QSize(64, 48));
    EXPECT_EQ(DecodePicture(tiled).size(), QSize(64, 48));
}

// The same in a child process whose every allocation and free fills the memory with a byte.
TEST(TiffDecodeTest, DamagedFilesAreToldDamagedWithTheHeapFilled)
{
    ExpectPassesWithTheHeapFilled("TiffDecodeTest.DamagedFilesAreToldDamaged");
}

} // namespace
