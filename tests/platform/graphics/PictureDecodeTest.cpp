// Decoding pictures to levels: the halving rule, the streamed PNG and scaled JPEG decoders against the whole
// decode, the refusal of headers that claim sizes no decode may hold, and the memory a streamed decode
// holds, measured on the process.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/MagickDecoder.h"
#include "tests/platform/core/ChildTestProcess.h"
#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/OversizedPicture.h"
#include "tests/platform/graphics/PictureSamples.h"
#include "tests/platform/graphics/SampledPng.h"
#include "tests/platform/system/ResidentMemory.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

using namespace Gdiplus;

namespace
{

// How much the process's peak resident memory grew above its memory at the start while f ran.
template <class F> long long PeakGrowth(F&& f)
{
    // Memory freed earlier goes back to the system first, so that what f takes shows as growth.
    malloc_trim(0);
    ResetPeakResident();
    const double before = ResidentBytes();
    f();
    return static_cast<long long>(PeakResidentBytes() - before);
}

QImage Halved(QImage image, int times)
{
    for (int i = 0; i < times; ++i)
        image = HalvePicture(image);
    return image;
}

QByteArray JpegBytes(const QImage& picture, bool progressive)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return jpeg;
}

// The rule on pixels worked out by hand: colours weighted by alpha, halves rounded up, a one-pixel side
// averaged along the other only, an odd last row and column dropped.
TEST(PictureDecodeTest, HalvingAveragesEachTwoByTwoWeightedByAlpha)
{
    const struct
    {
        const char* Name;
        QSize Size;
        QImage::Format Format;
        std::vector<QRgb> Pixels;
        QSize HalfSize;
        std::vector<QRgb> Half;
    } cases[] = {
        {"opaque, a half rounded up",
         {2, 2},
         QImage::Format_RGB32,
         {0xFF000000, 0xFF010203, 0xFF010203, 0xFF000000},
         {1, 1},
         {0xFF010102}},
        {"a transparent pixel weighs nothing",
         {2, 2},
         QImage::Format_ARGB32,
         {0x00FF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF},
         {1, 1},
         {0xBF0000FF}},
        {"half transparent",
         {2, 2},
         QImage::Format_ARGB32,
         {0x80FF0000, 0x4000FF00, 0x00000000, 0x00000000},
         {1, 1},
         {0x30AA5500}},
        {"all transparent keeps its colour",
         {2, 2},
         QImage::Format_ARGB32,
         {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF},
         {1, 1},
         {0x00FFFFFF}},
        {"one pixel wide",
         {1, 3},
         QImage::Format_RGB32,
         {0xFF000000, 0xFF0000FF, 0xFFFFFFFF},
         {1, 1},
         {0xFF000080}},
        {"one pixel tall",
         {3, 1},
         QImage::Format_RGB32,
         {0xFF00FF00, 0xFF000000, 0xFFFFFFFF},
         {1, 1},
         {0xFF008000}},
        {"odd sides drop their last row and column",
         {3, 3},
         QImage::Format_RGB32,
         {0xFF040404, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
          0xFFFFFFFF},
         {1, 1},
         {0xFF010101}},
        {"one pixel", {1, 1}, QImage::Format_ARGB32, {0x12345678}, {1, 1}, {0x12345678}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        QImage picture(c.Size, c.Format);
        for (int i = 0; i < int(c.Pixels.size()); ++i)
            reinterpret_cast<QRgb*>(picture.scanLine(i / c.Size.width()))[i % c.Size.width()] =
                c.Pixels[size_t(i)];
        const QImage half = HalvePicture(picture);
        ASSERT_EQ(half.size(), c.HalfSize);
        EXPECT_EQ(half.format(), c.Format);
        for (int i = 0; i < int(c.Half.size()); ++i)
            EXPECT_EQ(half.pixel(i % c.HalfSize.width(), i / c.HalfSize.width()), c.Half[size_t(i)])
                << std::hex << half.pixel(i % c.HalfSize.width(), i / c.HalfSize.width());
    }
}

struct PngKind
{
    const char* Name;
    int ColourType;
    int Depth;
    bool Interlaced = false;
    bool Palette = false;
    bool Transparent = false; // a tRNS chunk
};

// A layout of the kind and size, with its palette or transparent colour.
PngLayout LayoutOf(const PngKind& kind, QSize size)
{
    PngLayout layout;
    layout.Width = size.width();
    layout.Height = size.height();
    layout.Depth = kind.Depth;
    layout.ColourType = kind.ColourType;
    layout.Interlaced = kind.Interlaced;
    if (kind.Palette)
        for (int i = 0; i < (1 << kind.Depth); ++i)
        {
            const uint32_t h = Hash(i, 7, 7);
            const unsigned alpha = !kind.Transparent ? 255u : i % 3 == 0 ? 0u : i % 3 == 1 ? 255u : h >> 24;
            layout.Palette.push_back(alpha << 24 | (h & 0xFFFFFF));
        }
    if (kind.Transparent && !kind.Palette)
        layout.TransparentColour.assign(size_t(PngChannels(kind.ColourType)), 0);
    return layout;
}

// Samples with runs of zeros, so that a transparent colour and transparent pixels occur.
int SampleOf(const PngLayout& layout, int x, int y, int c)
{
    if ((x * 7 + y * 3) % 5 == 0)
        return 0;
    return int(Hash(x, y, c) % uint32_t(layout.ColourType == 3 ? layout.Palette.size() : 1u << layout.Depth));
}

// What a pixel decodes to, worked out from its samples as the format describes them.
QRgb ExpectedPixel(const PngLayout& layout, int x, int y)
{
    const int channels = PngChannels(layout.ColourType);
    std::vector<int> samples;
    for (int c = 0; c < channels; ++c)
        samples.push_back(SampleOf(layout, x, y, c));
    if (layout.ColourType == 3)
        return layout.Palette[size_t(samples[0])];
    const int max = (1 << layout.Depth) - 1;
    const auto to8 = [&](int v) { return (v * 255 + max / 2) / max; };
    const int grey = to8(samples[0]);
    int r = grey, g = grey, b = grey, a = 255;
    if (layout.ColourType & 2)
    {
        g = to8(samples[1]);
        b = to8(samples[2]);
    }
    if (layout.ColourType & 4)
        a = to8(samples[size_t(channels - 1)]);
    if (!layout.TransparentColour.empty() && samples == layout.TransparentColour)
        a = 0;
    return qRgba(r, g, b, a);
}

QByteArray PngBytes(const PngLayout& layout)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteSampledPng(buffer, layout, [&](int x, int y, int c) { return SampleOf(layout, x, y, c); });
    return bytes;
}

// Every level of a streamed PNG is the whole decode halved by the same rule, byte for byte, whatever the
// picture's depth, colour type, transparency, interlacing and shape; the whole decode is the stored samples.
TEST(PictureDecodeTest, AStreamedPngLevelIsTheWholeDecodeHalved)
{
    const PngKind kinds[] = {
        {"RGB 8", 2, 8},
        {"RGB 16", 2, 16},
        {"RGBA 8", 6, 8},
        {"RGBA 16", 6, 16},
        {"grey 8", 0, 8},
        {"grey 16", 0, 16},
        {"grey 1 bit", 0, 1},
        {"grey 2 bits", 0, 2},
        {"grey 4 bits", 0, 4},
        {"grey and alpha 8", 4, 8},
        {"grey and alpha 16", 4, 16},
        {"palette 8", 3, 8, false, true},
        {"palette 4 with alpha", 3, 4, false, true, true},
        {"palette 1", 3, 1, false, true},
        {"RGB with a transparent colour", 2, 8, false, false, true},
        {"grey 16 with a transparent colour", 0, 16, false, false, true},
        {"interlaced RGBA 8", 6, 8, true},
        {"interlaced palette 2 with alpha", 3, 2, true, true, true},
        {"interlaced grey 16", 0, 16, true},
    };
    const QSize sizes[] = {{37, 23}, {1, 41}, {53, 1}, {5, 300}, {64, 64}};
    for (const PngKind& kind : kinds)
        for (const QSize size : sizes)
        {
            SCOPED_TRACE(std::string(kind.Name) + " " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            const PngLayout layout = LayoutOf(kind, size);
            const QByteArray png = PngBytes(layout);
            const QImage whole = DecodePicture(png);
            ASSERT_EQ(whole.size(), size);
            const bool alpha = kind.ColourType & 4 || kind.Transparent;
            EXPECT_EQ(whole.format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (whole.pixel(x, y) != ExpectedPixel(layout, x, y) && wrong++ < 3)
                        ADD_FAILURE() << x << "," << y << ": " << std::hex << whole.pixel(x, y) << " not "
                                      << ExpectedPixel(layout, x, y);
            for (int halvings = 1; halvings <= 7; ++halvings)
            {
                const QImage level = DecodePictureLevel(png, 1 << halvings);
                EXPECT_EQ(level.size(), PictureLevelSize(size, 1 << halvings)) << "level " << (1 << halvings);
                EXPECT_TRUE(SameBytes(level, Halved(whole, halvings))) << "level " << (1 << halvings);
            }
        }
}

// A JPEG photo's levels down to an eighth are its decoder's own scaling, cropped to the level's size
// (no resampling); smaller ones halve the eighth. A progressive one alike.
TEST(PictureDecodeTest, JpegLevelsComeFromTheDecodersScaling)
{
    QImage photo(203, 149, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x, y, (x + y) & 0xFF));
    for (const bool progressive : {false, true})
    {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        const QByteArray jpeg = JpegBytes(photo, progressive);
        const PictureHeader header = ReadPictureHeader(jpeg);
        EXPECT_EQ(header.Size, photo.size());
        EXPECT_TRUE(header.ShrinksWhileDecoding);
        EXPECT_EQ(header.DecoderBytes > 0, progressive);
        QImage eighth;
        for (int level : {1, 2, 4, 8, 16, 32})
        {
            const QImage image = DecodePictureLevel(jpeg, level);
            ASSERT_EQ(image.size(), PictureLevelSize(photo.size(), level)) << level;
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            // The decoder's scaled pixels stay near the photo's averages.
            const QPoint centre(image.width() / 2, image.height() / 2);
            const QRgb expected = photo.pixel(centre * level + QPoint(level / 2, level / 2));
            EXPECT_NEAR(qRed(image.pixel(centre)), qRed(expected), 8) << level;
            EXPECT_NEAR(qGreen(image.pixel(centre)), qGreen(expected), 8) << level;
            if (level == 8)
                eighth = image;
            if (level > 8)
            {
                EXPECT_TRUE(SameBytes(image, Halved(eighth, level == 16 ? 1 : 2))) << level;
            }
        }
    }
}

// A progressive JPEG with the frame's size set to another: the rest of the file still describes the
// small picture, so its decoder runs out of data (a damaged file) where the size is larger.
QByteArray ProgressiveJpegClaiming(QSize size, QSize real = QSize(64, 48))
{
    QImage photo(real, QImage::Format_RGB32);
    photo.fill(0xFF336699);
    QByteArray jpeg = JpegBytes(photo, true);
    const qsizetype frame = jpeg.indexOf("\xFF\xC2");
    if (frame >= 0 && size.isValid())
    {
        qToBigEndian<quint16>(quint16(size.height()), jpeg.data() + frame + 5);
        qToBigEndian<quint16>(quint16(size.width()), jpeg.data() + frame + 7);
    }
    return jpeg;
}

// A PNG of which only the header is sound: what it claims is all a refusal may look at.
QByteArray PngClaiming(QSize size, int depth, int colourType)
{
    using namespace picture_support;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", QByteArray(64, '\x55'));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

// A BMP of 24-bit pixels whose header claims the size, followed by a few bytes of pixels only.
QByteArray BmpClaiming(QSize size)
{
    QByteArray bmp(54, 0);
    char* b = bmp.data();
    const quint32 stride = (quint32(size.width()) * 3 + 3) / 4 * 4;
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54 + stride * quint32(size.height()), b + 2);
    qToLittleEndian<quint32>(54, b + 10);
    qToLittleEndian<quint32>(40, b + 14);
    qToLittleEndian<qint32>(size.width(), b + 18);
    qToLittleEndian<qint32>(size.height(), b + 22);
    qToLittleEndian<quint16>(1, b + 26);
    qToLittleEndian<quint16>(24, b + 28);
    qToLittleEndian<quint32>(stride * quint32(size.height()), b + 34);
    return bmp + QByteArray(64, '\0');
}

// A PCX header (8-bit, three planes) claiming the size, with no pixels after it.
QByteArray PcxClaiming(QSize size)
{
    QByteArray pcx(128, 0);
    pcx[0] = 0x0A; // manufacturer
    pcx[1] = 5;    // version
    pcx[2] = 1;    // run-length encoded
    pcx[3] = 8;    // bits a pixel a plane
    qToLittleEndian<quint16>(quint16(size.width() - 1), pcx.data() + 8);
    qToLittleEndian<quint16>(quint16(size.height() - 1), pcx.data() + 10);
    pcx[65] = 3; // planes
    qToLittleEndian<quint16>(quint16(size.width()), pcx.data() + 66);
    return pcx;
}

QByteArray SvgClaiming(QSize size)
{
    return QStringLiteral(u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          u"<rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>")
        .arg(size.width())
        .arg(size.height())
        .toUtf8();
}

// Headers that claim sizes no decode may hold, or sides longer than any photo's, are refused before any
// decoder runs, whatever the format and depth: counted as refused for their size, the process not grown,
// nothing crashed or spun. The long sides once crashed or spun the scaling that made every level.
TEST(PictureDecodeTest, HeadersClaimingHugeSizesAreRefusedBeforeDecoding)
{
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"progressive JPEG 20000 a side", ProgressiveJpegClaiming({20000, 20000})},
        {"progressive JPEG 60000 a side", ProgressiveJpegClaiming({60000, 60000})},
        {"16-bit PNG", PngClaiming({20000, 20000}, 16, 6)},
        {"1-bit PNG", PngClaiming({40000, 40000}, 1, 0)},
        {"grey PNG 17000 a side", PngClaiming({OversizedPictureSide, OversizedPictureSide}, 8, 0)},
        {"black photo 17000 a side", BlackPng(OversizedPictureSide, OversizedPictureSide)},
        {"PCX beyond the largest decode", PcxClaiming({30000, 30000})},
        {"PNG 64 x 524288", BlackPng(64, 524288)},
        {"PNG 524288 x 64", BlackPng(524288, 64)},
        {"BMP 64 x 524288", BmpClaiming({64, 524288})},
        {"BMP 524288 x 64", BmpClaiming({524288, 64})},
        {"BMP 64 x 1048624", BmpClaiming({64, 1048624})},
    };
    PrepareDecoders();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(ReadPictureHeader(c.Bytes.left(PictureHeadBytes)).RefusedForSize);
        for (int level : {1, 8})
        {
            const long long refused = PictureDecodesRefusedForSize();
            const long long decodes = PictureDecodes();
            QImage image;
            DecodeResult result = DecodeResult::Decoded;
            const long long growth = PeakGrowth([&] { image = DecodePictureLevel(c.Bytes, level, &result); });
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(result, DecodeResult::RefusedForSize);
            EXPECT_EQ(PictureDecodesRefusedForSize() - refused, 1);
            EXPECT_EQ(PictureDecodes() - decodes, 1);
            EXPECT_LT(growth, 16ll << 20) << "level " << level;
        }
    }
}

// Long thin pictures within the longest side decode and halve like any other, by every decoder.
TEST(PictureDecodeTest, ALongThinPictureWithinTheLongestSideDecodes)
{
    QImage bmpPicture(64, 60000, QImage::Format_RGB32);
    for (int y = 0; y < bmpPicture.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(bmpPicture.scanLine(y)), 64, y % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    const QByteArray bmp = Saved(bmpPicture, "bmp");
    bmpPicture = QImage();
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QRgb Half; // a pixel of the half
    } cases[] = {
        {"PNG", BlackPng(64, 60000), 0xFF000000},
        {"BMP", bmp, 0xFF808080},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const QImage whole = DecodePicture(c.Bytes);
        ASSERT_EQ(whole.size(), QSize(64, 60000));
        for (int level : {2, 8, 64})
        {
            const QImage image = DecodePictureLevel(c.Bytes, level);
            ASSERT_EQ(image.size(), QSize(64 / level, 60000 / level));
            EXPECT_EQ(image.pixel(0, image.height() - 1), c.Half);
            EXPECT_TRUE(SameBytes(image, Halved(whole, level == 2 ? 1 : level == 8 ? 3 : 6)));
        }
    }
}

// A device that counts the bytes a decode reads from it: a second attempt would read the file again.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    qint64 BytesRead = 0;

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 got = QBuffer::readData(data, size);
        BytesRead += std::max<qint64>(got, 0);
        return got;
    }
};

// A progressive JPEG, sound or damaged, is decoded once per ask: its bytes are read once, no second
// attempt follows a failure, and the refusal check allocates nothing.
TEST(PictureDecodeTest, AProgressiveJpegIsDecodedOncePerAsk)
{
    QImage noise(900, 700, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, Hash(x, y, 0) | 0xFF000000u);
    const QByteArray photo = JpegBytes(noise, true);
    ASSERT_GT(photo.size(), PictureHeadBytes) << "the file reaches past the head";
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        bool Decodes;
    } cases[] = {
        {"sound", photo, true},
        {"cut short", photo.left(photo.size() / 3), true},
        {"claiming a larger size", ProgressiveJpegClaiming({6000, 400}), true},
        {"damaged frame", ProgressiveJpegClaiming({0, 400}), false},
    };
    for (const auto& c : cases)
        for (int level : {1, 4, 16})
        {
            SCOPED_TRACE(std::string(c.Name) + " level " + std::to_string(level));
            QByteArray bytes = c.Bytes;
            CountingBuffer device(&bytes);
            device.open(QIODevice::ReadOnly);
            const long long decodes = PictureDecodes(), refused = PictureDecodesRefusedForSize();
            DecodeResult result = DecodeResult::RefusedForSize;
            const QImage image = DecodePictureLevel(device, level, &result);
            EXPECT_EQ(!image.isNull(), c.Decodes);
            EXPECT_EQ(result, c.Decodes ? DecodeResult::Decoded : DecodeResult::Damaged)
                << "a damaged picture is no refusal for size";
            EXPECT_EQ(PictureDecodes() - decodes, 1);
            EXPECT_EQ(PictureDecodesRefusedForSize(), refused);
            EXPECT_LE(device.BytesRead, bytes.size()) << "read once";
        }
}

// A real photo of a hundred megapixels saved progressive keeps its coefficients of the whole picture (about
// 3 bytes a pixel at 4:2:0) beside its level: within the largest decode at every level.
TEST(PictureDecodeTest, AHundredMegapixelProgressiveJpegIsNotRefused)
{
    const QByteArray jpeg = ProgressiveJpegClaiming({12000, 8400});
    const PictureHeader header = ReadPictureHeader(jpeg);
    ASSERT_EQ(header.Size, QSize(12000, 8400));
    EXPECT_FALSE(header.RefusedForSize);
    // Luma 1500 x 1050 blocks, each chroma 750 x 525, 128 bytes a block.
    EXPECT_EQ(header.DecoderBytes, size_t(1500 * 1050 + 2 * 750 * 525) * 128);
    for (int level : {1, 8, 64})
        EXPECT_LE(DecodeHoldsBytes(header, level), MaxDecodeBytes) << level;
    const long long refused = PictureDecodesRefusedForSize();
    const QImage level = DecodePictureLevel(jpeg, 16);
    EXPECT_EQ(level.size(), QSize(750, 525));
    EXPECT_EQ(PictureDecodesRefusedForSize(), refused);
}

// A streamed level of a large detailed PNG holds the level and a few rows, not the picture: the process's
// peak grows by a small part of the whole picture's 192 MB. The file is read from disk as rows are needed.
TEST(PictureDecodeTest, AStreamedLevelHoldsFarLessThanThePicture)
{
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral(u"noise.png"));
    PngLayout layout;
    layout.Width = 8000;
    layout.Height = 6000;
    layout.Compression = 0; // noise does not compress: stored, it is written fast
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteSampledPng(file, layout, [](int x, int y, int c) { return int(Hash(x, y, c) & 0xFF); });
    }
    const double wholeBytes = 8000.0 * 6000 * 4;
    QImage level;
    const long long streamedGrowth = PeakGrowth(
        [&]
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            level = DecodePictureLevel(file, 8);
        });
    const long long growth = PeakGrowth(
        [&]
        {
            const auto bitmap = Bitmap::FromQString(path); // the whole picture, for the figure only
            ASSERT_TRUE(bitmap);
        });
    ASSERT_EQ(level.size(), QSize(1000, 750));
    std::printf("whole decode grew the peak by %.1f MB, the streamed eighth by %.1f MB (level %.1f MB)\n",
                growth / 1048576.0, streamedGrowth / 1048576.0, 1000.0 * 750 * 4 / 1048576.0);
    EXPECT_GT(growth, wholeBytes * 0.9);
    EXPECT_LT(streamedGrowth, wholeBytes / 16);
}

// The head of a sequential JPEG of 6000 x 4000 pixels, three components sampled 2 x 2, 1 x 1, 1 x 1
// (4:2:0), whose first scan carries the first n components.
QByteArray SequentialJpegHead(int n)
{
    QByteArray jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x0F\xA0\x17\x70\x03"
                    "\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                    21);
    jpeg += "\xFF\xDA";
    jpeg += char(0);
    jpeg += char(6 + 2 * n);
    jpeg += char(n);
    for (int c = 1; c <= n; ++c)
        jpeg += QByteArray(1, char(c)) + QByteArray(1, char(0));
    jpeg += QByteArray("\x00\x3F\x00", 3);
    return jpeg;
}

// What a decode holds is priced from the header: a streamed PNG its level and a few rows, an interlaced
// one the whole picture beside its level, a 16-bit TIFF its level and a strip of its own samples, a picture
// Qt decodes narrow (8-bit BMP) its own copy beside the 32-bit one, an SVG one copy (converted in place);
// the refusal counts 32 bits a pixel whatever the depth; the sums saturate for sides near 2^31.
TEST(PictureDecodeTest, HeadersArePricedByWhatTheDecodeHolds)
{
    const double level8 = 1000.0 * 750 * 4, whole = 8000.0 * 6000 * 4;
    PictureHeader png = ReadPictureHeader(PngClaiming({8000, 6000}, 8, 2));
    EXPECT_TRUE(png.Streams);
    EXPECT_GE(DecodeHoldsBytes(png, 8), level8);
    EXPECT_LT(DecodeHoldsBytes(png, 8), level8 + (2 << 20));
    EXPECT_GE(DecodeHoldsBytes(png, 1), whole);

    // A JPEG whose first scan carries every component is decoded a row of blocks at a time; one whose
    // components come in separate scans keeps the coefficients of the whole picture.
    EXPECT_EQ(ReadPictureHeader(SequentialJpegHead(3)).DecoderBytes, 0u);
    const PictureHeader multiScan = ReadPictureHeader(SequentialJpegHead(1));
    EXPECT_EQ(multiScan.Size, QSize(6000, 4000));
    EXPECT_EQ(multiScan.DecoderBytes, size_t(750 * 500 + 2 * 375 * 250) * 128);
    EXPECT_GE(DecodeHoldsBytes(multiScan, 8), multiScan.DecoderBytes + 750 * 500 * 4);

    QByteArray interlaced = PngClaiming({8000, 6000}, 16, 6);
    interlaced[8 + 8 + 12] = 1; // the IHDR's interlace method
    const PictureHeader adam7 = ReadPictureHeader(interlaced);
    EXPECT_FALSE(adam7.Streams);
    EXPECT_EQ(adam7.DecodedPixelBytes, 4) << "16-bit samples scaled row by row";
    EXPECT_GE(DecodeHoldsBytes(adam7, 8), whole + level8);

    QImage wide(40, 30, QImage::Format_RGBA64);
    wide.fill(Qt::red);
    const PictureHeader tiff = ReadPictureHeader(Saved(wide, "tiff"));
    EXPECT_EQ(tiff.Size, wide.size());
    EXPECT_TRUE(tiff.Streams) << "libtiff's rows are brought to 32 bits as they come";
    EXPECT_EQ(tiff.DecodedPixelBytes, 4);
    EXPECT_GE(tiff.DecoderBytes, size_t(40 * 8)) << "a row of 16-bit samples at least";
    EXPECT_GE(DecodeHoldsBytes(tiff, 1), size_t(40 * 30 * 4) + tiff.DecoderBytes);

    QImage indexed(40, 30, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(1);
    const PictureHeader bmp = ReadPictureHeader(Saved(indexed, "bmp"));
    EXPECT_EQ(bmp.DecodedPixelBytes, 1);
    EXPECT_EQ(DecodeHoldsBytes(bmp, 1), size_t(40 * 30 * (1 + 4)));

    // An SVG is no picture the designer reads: it is not priced, and nothing renders it.
    const PictureHeader svg = ReadPictureHeader(SvgClaiming({400, 300}));
    EXPECT_TRUE(svg.Format.isEmpty());
    EXPECT_FALSE(svg.Size.isValid());
    EXPECT_EQ(DecodeHoldsBytes(svg, 1), size_t(0));
    EXPECT_TRUE(DecodePicture(SvgClaiming({400, 300})).isNull());
    // A premultiplied picture is priced as one copy: Qt converts it to ARGB where it lies.
    EXPECT_EQ(DecodedPixelBytesOf(QImage::Format_ARGB32_Premultiplied), 4);
    QImage rendered(400, 300, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(0x80402010);
    const uchar* pixels = rendered.constBits();
    rendered.convertTo(QImage::Format_ARGB32);
    EXPECT_EQ(rendered.constBits(), pixels);

    // A grey picture is refused where its 32-bit pixels pass the largest decode, not its own bytes.
    EXPECT_FALSE(ReadPictureHeader(PngClaiming({16384, 16384}, 8, 0)).RefusedForSize);
    EXPECT_TRUE(ReadPictureHeader(PngClaiming({16385, 16384}, 8, 0)).RefusedForSize);
    EXPECT_TRUE(ReadPictureHeader(PngClaiming({16385, 16384}, 1, 0)).RefusedForSize);

    PictureHeader huge;
    huge.Size = QSize(INT_MAX, INT_MAX);
    huge.DecoderBytes = SIZE_MAX / 2;
    EXPECT_EQ(DecodeHoldsBytes(huge, 1), SIZE_MAX);
    EXPECT_EQ(DecodeHoldsBytes(huge, 1 << 30), SIZE_MAX);
}

} // namespace

namespace
{

void PutWord(QByteArray& out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void PutDword(QByteArray& out, quint32 value)
{
    PutWord(out, int(value & 0xFFFF));
    PutWord(out, int(value >> 16));
}

// A sound run-length encoded PCX of one plane (1 or 8 bits a pixel, the 8-bit one with its 256-colour
// palette at the end). Each row's pixels are all one value: the row's number modulo 256 for 8 bits
// (palette entry i is i, 255 - i, i / 2), alternately black and white rows for 1 bit.
QByteArray SoundPcx(QSize size, int bits)
{
    const int bytesPerLine = (size.width() * bits + 15) / 16 * 2;
    QByteArray pcx(128, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = char(bits);
    qToLittleEndian<quint16>(quint16(size.width() - 1), pcx.data() + 8);
    qToLittleEndian<quint16>(quint16(size.height() - 1), pcx.data() + 10);
    pcx[65] = 1;
    qToLittleEndian<quint16>(quint16(bytesPerLine), pcx.data() + 66);
    pcx.reserve(128 + qsizetype(size.height()) * (bytesPerLine / 63 + 1) * 2 + 769);
    for (int y = 0; y < size.height(); ++y)
    {
        const char value = bits == 8 ? char(y % 256) : (y % 2 ? char(0xFF) : char(0));
        for (int left = bytesPerLine; left > 0; left -= 63)
        {
            pcx += char(0xC0 | std::min(left, 63));
            pcx += value;
        }
    }
    if (bits == 8)
    {
        pcx += char(12);
        for (int i = 0; i < 256; ++i)
        {
            pcx += char(i);
            pcx += char(255 - i);
            pcx += char(i / 2);
        }
    }
    return pcx;
}

QRgb SoundPcxPixel(int y, int bits)
{
    if (bits == 1)
        return y % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    const int i = y % 256;
    return qRgb(i, 255 - i, i / 2);
}

// The records of a WMF: each a size in words, a function and its words.
struct WmfRecords
{
    QByteArray Bytes;
    void Add(int function, std::initializer_list<int> words)
    {
        PutDword(Bytes, quint32(3 + words.size()));
        PutWord(Bytes, function);
        for (int w : words)
            PutWord(Bytes, w);
    }
};

// A WMF's standard header before its records.
QByteArray WmfWithRecords(const QByteArray& records, int objects)
{
    QByteArray wmf;
    PutWord(wmf, 1);      // in memory
    PutWord(wmf, 9);      // header words
    PutWord(wmf, 0x0300); // version
    PutDword(wmf, quint32(9 + records.size() / 2));
    PutWord(wmf, objects);
    PutDword(wmf, 8); // the largest record, in words
    PutWord(wmf, 0);
    return wmf + records;
}

// A placeable WMF of the frame (left, top, right, bottom) at the units an inch, painted red over its whole
// window.
QByteArray PlaceableRedWmf(int left, int top, int right, int bottom, int unitsPerInch)
{
    WmfRecords records;
    records.Add(0x020B, {0, 0});                 // SetWindowOrg (y, x)
    records.Add(0x020C, {100, 100});             // SetWindowExt (y, x)
    records.Add(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect: solid, red
    records.Add(0x012D, {0});                    // SelectObject
    records.Add(0x02FA, {5, 0, 0, 0, 0});        // CreatePenIndirect: no pen
    records.Add(0x012D, {1});
    records.Add(0x041B, {100, 100, 0, 0}); // Rectangle (bottom, right, top, left)
    records.Add(0x0000, {});
    QByteArray wmf;
    PutDword(wmf, 0x9AC6CDD7);
    PutWord(wmf, 0);
    PutWord(wmf, left);
    PutWord(wmf, top);
    PutWord(wmf, right);
    PutWord(wmf, bottom);
    PutWord(wmf, unitsPerInch);
    PutDword(wmf, 0);
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(wmf.constData() + i);
    PutWord(wmf, checksum);
    return wmf + WmfWithRecords(records.Bytes, 2);
}

// A placeable WMF whose frame is width x height units at 72 units an inch: as many pixels at GraphicsMagick's
// density.
QByteArray PlaceableRedWmf(QSize frame)
{
    return PlaceableRedWmf(0, 0, frame.width(), frame.height(), 72);
}

// A WMF without a placeable header: its head tells no size. An anisotropic window of `windowUnits` a
// side with a rectangle of `extent` units: GraphicsMagick sizes the picture from the drawing itself.
QByteArray SizelessWmf(int windowUnits, int extent)
{
    WmfRecords records;
    records.Add(0x0103, {8}); // SetMapMode: anisotropic
    records.Add(0x020C, {windowUnits, windowUnits});
    records.Add(0x02FC, {0, 0x00FF, 0x0000, 0});
    records.Add(0x012D, {0});
    records.Add(0x041B, {extent, extent, 0, 0});
    records.Add(0x0000, {});
    return WmfWithRecords(records.Bytes, 1);
}

// What a child process measured of one decode.
struct MeasuredDecode
{
    int Result = -1;
    long long Growth = -1;
    QSize Size;
    QRgb Pixel = 0;
};

constexpr const char* MagickCaseFile = "VELMO_TEST_MAGICK_FILE";
constexpr const char* MagickCaseLevel = "VELMO_TEST_MAGICK_LEVEL";
constexpr const char* MagickCaseReport = "VELMO_TEST_MAGICK_REPORT";
constexpr const char* MagickCaseAddressRoom = "VELMO_TEST_MAGICK_ADDRESS_ROOM";

// The child's part: decodes the file to the level, with the address space held to what it has now and
// the room given when one is given, and reports what came of it.
void MeasureDecodeInThisProcess()
{
    const QString path = QString::fromLocal8Bit(qgetenv(MagickCaseFile));
    const int level = qEnvironmentVariableIntValue(MagickCaseLevel);
    PrepareDecoders();
    if (const qint64 room = qEnvironmentVariableIntValue(MagickCaseAddressRoom); room > 0)
    {
        const long long addressSpace = static_cast<long long>(ProcessStatusBytes("VmSize:"));
        ASSERT_GT(addressSpace, 0);
        const rlimit limit{rlim_t(addressSpace + room), rlim_t(addressSpace + room)};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    QImage image;
    DecodeResult result = DecodeResult::Decoded;
    const long long growth = PeakGrowth(
        [&]
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            image = DecodePictureLevel(file, level, &result);
        });
    QFile report(QString::fromLocal8Bit(qgetenv(MagickCaseReport)));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(
        QByteArray::number(int(result)) + ' ' + QByteArray::number(growth) + ' ' +
        QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + ' ' +
        QByteArray::number(image.isNull() ? 0u : image.pixel(image.width() / 2, image.height() / 2)));
}

MeasuredDecode ReadMeasuredDecode(const QString& path)
{
    QFile report(path);
    MeasuredDecode measured;
    if (!report.open(QIODevice::ReadOnly))
        return measured;
    const QList<QByteArray> fields = report.readAll().split(' ');
    if (fields.size() != 5)
        return measured;
    measured.Result = fields[0].toInt();
    measured.Growth = fields[1].toLongLong();
    measured.Size = QSize(fields[2].toInt(), fields[3].toInt());
    measured.Pixel = fields[4].toUInt();
    return measured;
}

} // namespace

// PCX and WMF pictures go through GraphicsMagick, whose 16-bit pixel cache of the whole picture lives
// beside the 32-bit copy: each file is refused or decoded within its price and the largest decode, measured
// on the peak resident memory of a process of its own. A WMF whose head tells no size is held there by
// GraphicsMagick's own limits, where it allocates; memory short within them is told as such.
TEST(PictureDecodeTest, GraphicsMagickDecodesHoldNoMoreThanTheirPrice)
{
    if (qEnvironmentVariableIsSet(MagickCaseFile))
        return MeasureDecodeInThisProcess();
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;

    const int cache = MagickCachePixelBytes();
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QSize HeaderSize; // invalid: the head tells none
        DecodeResult Result;
        QRgb Pixel; // the middle of the full size, when drawn
        qint64 AddressRoom = 0;
        QSize Drawn; // the full size drawn, where the head tells none
    } cases[] = {
        {"PCX 14000 x 14000, 1 bit",
         SoundPcx({14000, 14000}, 1),
         {14000, 14000},
         DecodeResult::RefusedForSize,
         0,
         0,
         {}},
        {"PCX 14000 x 14000, 8 bits",
         SoundPcx({14000, 14000}, 8),
         {14000, 14000},
         DecodeResult::RefusedForSize,
         0,
         0,
         {}},
        {"placeable WMF 20000 x 9000",
         PlaceableRedWmf({20000, 9000}),
         {20000, 9000},
         DecodeResult::RefusedForSize,
         0,
         0,
         {}},
        {"78-byte WMF without size", SizelessWmf(64, 20000), {}, DecodeResult::RefusedForSize, 0, 0, {}},
        {"PCX 6000 x 5000, 8 bits",
         SoundPcx({6000, 5000}, 8),
         {6000, 5000},
         DecodeResult::Decoded,
         SoundPcxPixel(2500, 8),
         0,
         {}},
        {"PCX 3001 x 2001, 1 bit",
         SoundPcx({3001, 2001}, 1),
         {3001, 2001},
         DecodeResult::Decoded,
         SoundPcxPixel(1000, 1),
         0,
         {}},
        {"placeable WMF 4000 x 3000",
         PlaceableRedWmf({4000, 3000}),
         {4000, 3000},
         DecodeResult::Decoded,
         qRgb(255, 0, 0),
         0,
         {}},
        {"WMF without size, 52 a side",
         SizelessWmf(1000, 1000),
         {},
         DecodeResult::Decoded,
         qRgb(255, 0, 0),
         0,
         {52, 52}},
        {"PCX 6000 x 5000 cut short",
         SoundPcx({6000, 5000}, 8).left(400'000),
         {6000, 5000},
         DecodeResult::Damaged,
         0,
         0,
         {}},
        {"PCX 6000 x 5000, memory short",
         SoundPcx({6000, 5000}, 8),
         {6000, 5000},
         DecodeResult::OutOfMemory,
         0,
         qint64(120) << 20,
         {}},
    };
    ASSERT_EQ(SizelessWmf(64, 20000).size(), 78);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::printf("%-32s %10s %10s %12s  %s\n", "file", "price L1", "price L8", "peak growth", "result");
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const PictureHeader header = ReadPictureHeader(c.Bytes.left(PictureHeadBytes));
        EXPECT_EQ(header.Size, c.HeaderSize);
        if (c.HeaderSize.isValid())
        {
            const double pixels = double(c.HeaderSize.width()) * c.HeaderSize.height();
            EXPECT_GE(double(DecodeHoldsBytes(header, 1)), pixels * (cache + 4))
                << "the cache beside the copy";
        }
        const QString path = dir.filePath(QStringLiteral(u"case%1").arg(index++));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Bytes);
        }
        for (int level : {1, 8})
        {
            SCOPED_TRACE(level);
            const QString report = path + QStringLiteral(u".report");
            QFile::remove(report);
            ASSERT_EQ(RunCurrentTestInNewProcess({{MagickCaseFile, path.toLocal8Bit()},
                                                  {MagickCaseLevel, QByteArray::number(level)},
                                                  {MagickCaseReport, report.toLocal8Bit()},
                                                  {MagickCaseAddressRoom, QByteArray::number(c.AddressRoom)},
                                                  {"MALLOC_PERTURB_", "165"}}),
                      0);
            const MeasuredDecode measured = ReadMeasuredDecode(report);
            const size_t price = DecodeHoldsBytes(header, level);
            std::printf("%-32s %7.1f MB %7.1f MB %9.1f MB  %s (level %d)\n", c.Name,
                        DecodeHoldsBytes(header, 1) / 1048576.0, DecodeHoldsBytes(header, 8) / 1048576.0,
                        measured.Growth / 1048576.0, DecodeResultName(DecodeResult(measured.Result)), level);
            EXPECT_EQ(measured.Result, int(c.Result));
            EXPECT_EQ(DecodeRefused(header, PictureLevel::Of(level)),
                      c.HeaderSize.isValid() && c.Result == DecodeResult::RefusedForSize);
            // Within the price and the file's bytes where the decode ran, within the cap always; a refusal
            // before decoding holds next to nothing.
            const long long slack = 24ll << 20;
            EXPECT_LT(measured.Growth, (long long)(MaxDecodeBytes) + slack);
            if (header.Size.isValid() && !DecodeRefused(header, PictureLevel::Of(level)))
            {
                EXPECT_LT(measured.Growth, (long long)(price) + c.Bytes.size() + slack);
            }
            if (c.Result != DecodeResult::Decoded)
            {
                EXPECT_LT(measured.Growth, (long long)(MaxDecodeBytes / 4));
            }
            if (c.Result == DecodeResult::Decoded)
            {
                const QSize full = header.Size.isValid() ? header.Size : c.Drawn;
                EXPECT_EQ(measured.Size, PictureLevelSize(full, level));
                if (level == 1)
                {
                    EXPECT_EQ(measured.Pixel, c.Pixel);
                }
            }
        }
    }
}

// A placeable WMF is priced at the size GraphicsMagick renders it: its frame at 72 pixels an inch, each side
// rounded up, the frame's sides taken as 16-bit differences as GraphicsMagick takes them; a frame that
// tells no size leaves the size unknown. A PCX is priced by its window, with the raw lines GraphicsMagick
// reads whole where they take more than the 32-bit copy.
TEST(PictureDecodeTest, GraphicsMagickPicturesArePricedAtTheSizeItDecodes)
{
    const struct
    {
        int Left, Top, Right, Bottom, UnitsPerInch;
        QSize Size;
    } frames[] = {
        {0, 0, 100, 100, 100, {72, 72}},
        {0, 0, 101, 100, 96, {76, 75}},
        {0, 0, 1001, 1003, 1440, {51, 51}},
        {0, 0, 1019, 1021, 1440, {51, 52}},
        {-50, -20, 50, 80, 72, {100, 100}},
        {100, 100, 0, 0, 96, {75, 75}},           // the frame upside down
        {-20000, 0, 20000, 100, 1440, {1277, 5}}, // 40000 units across wrap to 25536
        {0, 0, 100, 100, 0, {}},
        {5, 0, 5, 100, 96, {}},
    };
    for (const auto& f : frames)
    {
        const QByteArray wmf = PlaceableRedWmf(f.Left, f.Top, f.Right, f.Bottom, f.UnitsPerInch);
        SCOPED_TRACE(QStringLiteral(u"%1 %2 %3 %4 at %5")
                         .arg(f.Left)
                         .arg(f.Top)
                         .arg(f.Right)
                         .arg(f.Bottom)
                         .arg(f.UnitsPerInch)
                         .toStdString());
        const PictureHeader header = ReadPictureHeader(wmf);
        EXPECT_EQ(header.Format, "wmf");
        EXPECT_EQ(header.Size, f.Size);
        EXPECT_EQ(header.DecodedPixelBytes, MagickCachePixelBytes());
        if (f.Size.isValid())
        {
            EXPECT_EQ(DecodePicture(wmf).size(), f.Size) << "the size GraphicsMagick renders";
        }
    }

    // 8-bit lines of 60000 bytes for a window 2000 wide: the raw lines take 30 bytes a pixel.
    QByteArray wide = PcxClaiming({2000, 3000});
    wide[65] = 1;
    qToLittleEndian<quint16>(60000, wide.data() + 66);
    const PictureHeader pcx = ReadPictureHeader(wide);
    EXPECT_EQ(pcx.Size, QSize(2000, 3000));
    EXPECT_EQ(pcx.DecoderBytes, size_t(3000) * 60000 - size_t(2000) * 3000 * 4);
    EXPECT_EQ(DecodeHoldsBytes(pcx, 1), size_t(3000) * 60000 + size_t(2000) * 3000 * MagickCachePixelBytes());
    const PictureHeader narrow = ReadPictureHeader(PcxClaiming({2000, 3000}));
    EXPECT_EQ(narrow.DecoderBytes, 0u) << "three planes of a byte: less than the copy";
    EXPECT_EQ(DecodeHoldsBytes(narrow, 1), size_t(2000) * 3000 * (MagickCachePixelBytes() + 4));
}
