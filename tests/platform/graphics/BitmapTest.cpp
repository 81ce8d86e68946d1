#include "GraphicsTestSupport.h"

#include "platform/core/CString.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Gdiplus;

namespace
{

constexpr ARGB Red = 0xFFFF0000, Blue = 0xFF0000FF, Lime = 0xFF00FF00, White = 0xFFFFFFFF;

TEST(BitmapTest, PixelAccessAndFailedReads)
{
    Bitmap b(3, 2);
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(b.Image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(b.SetPixel(2, 1, Color(0x12345678)), Ok);
    Color c;
    EXPECT_EQ(b.GetPixel(2, 1, &c), Ok);
    EXPECT_EQ(c.GetValue(), 0x12345678u);
    // Outside: the read fails with opaque black, the write is ignored.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, 2}})
    {
        c = Color(0x11111111);
        EXPECT_NE(b.GetPixel(x, y, &c), Ok);
        EXPECT_EQ(c.GetValue(), 0xFF000000u);
        EXPECT_NE(b.SetPixel(x, y, Color(Red)), Ok);
    }
    EXPECT_EQ(b.SetResolution(300, 150), Ok);
    EXPECT_NEAR(b.GetHorizontalResolution(), 300, 0.05);
    EXPECT_NEAR(b.GetVerticalResolution(), 150, 0.05);
    EXPECT_NE(b.GetFlags(), 0u);
}

TEST(BitmapTest, TransparentWhiteSurvivesDrawsAndClones)
{
    Bitmap target = Canvas(20, 20);
    Bitmap source = Canvas(10, 10);
    source.SetPixel(0, 0, Color(Red));
    {
        Graphics g(&target);
        g.DrawImage(&source, RectF(5, 5, 10, 10));
        g.DrawImage(&source, RectF(0, 0, 20, 20)); // scaled: transparent white everywhere but one corner
    }
    EXPECT_EQ(target.Pixel(18, 18), 0x00FFFFFFu);
    EXPECT_EQ(target.Pixel(10, 10), 0x00FFFFFFu);
    EXPECT_EQ(target.Pixel(5, 5), Red);
    const auto clone = target.Clone();
    EXPECT_EQ(clone->Pixel(18, 18), 0x00FFFFFFu);
    // A clone shares pixels until written; writing one leaves the other.
    EXPECT_EQ(clone->Image().constBits(), target.Image().constBits());
    clone->SetPixel(18, 18, Color(Blue));
    EXPECT_EQ(target.Pixel(18, 18), 0x00FFFFFFu);
    // A single transparent white pixel set into a new (transparent black) bitmap is kept too.
    Bitmap fresh(4, 4);
    fresh.SetPixel(1, 1, Color(0x00FFFFFF));
    {
        Graphics g(&fresh);
        g.DrawImage(&source, RectF(0, 0, 4, 4), 5, 5, 4, 4, UnitPixel);
    }
    EXPECT_EQ(fresh.Pixel(1, 1), 0x00FFFFFFu);
    // Clearing to a transparent colour stores it exactly, also through a clip.
    Bitmap cleared(4, 4);
    {
        Graphics g(&cleared);
        g.Clear(Color(0x00FFFFFF));
        g.SetClip(RectF(0, 0, 2, 4));
        g.Clear(Color(0x00123456));
    }
    EXPECT_EQ(cleared.Pixel(1, 1), 0x00123456u);
    EXPECT_EQ(cleared.Pixel(3, 1), 0x00FFFFFFu);
}

TEST(BitmapTest, RotateFlipTypes)
{
    // A 2 x 1 picture, red on the left, blue on the right, turned and mirrored by each type.
    struct Case
    {
        RotateFlipType type;
        int width, height;
        ARGB firstPixel; // (0, 0) after the operation
    };
    const Case cases[] = {
        {RotateNoneFlipNone, 2, 1, Red}, {Rotate90FlipNone, 1, 2, Red}, {Rotate180FlipNone, 2, 1, Blue},
        {Rotate270FlipNone, 1, 2, Blue}, {RotateNoneFlipX, 2, 1, Blue}, {Rotate90FlipX, 1, 2, Red},
        {Rotate180FlipX, 2, 1, Red},     {Rotate270FlipX, 1, 2, Blue},
    };
    for (const Case& c : cases)
    {
        Bitmap b(2, 1);
        b.SetPixel(0, 0, Color(Red));
        b.SetPixel(1, 0, Color(Blue));
        EXPECT_EQ(b.RotateFlip(c.type), Ok);
        EXPECT_EQ(int(b.GetWidth()), c.width) << c.type;
        EXPECT_EQ(int(b.GetHeight()), c.height) << c.type;
        EXPECT_EQ(b.Pixel(0, 0), c.firstPixel) << c.type;
        EXPECT_EQ(b.Image().format(), QImage::Format_ARGB32);
    }
    // A 2 x 2 picture tells a turn from a mirror: clockwise turn moves the top-left to the top-right.
    Bitmap b(2, 2);
    b.SetPixel(0, 0, Color(Red));
    b.SetPixel(1, 0, Color(Lime));
    b.SetPixel(0, 1, Color(Blue));
    b.SetPixel(1, 1, Color(White));
    b.RotateFlip(Rotate90FlipNone);
    EXPECT_EQ(b.Pixel(1, 0), Red);
    EXPECT_EQ(b.Pixel(0, 0), Blue);
    EXPECT_EQ(b.RotateFlip(RotateFlipType(8)), InvalidParameter);
}

std::vector<BYTE> Encode(const Bitmap& b, const char* mime)
{
    std::vector<BYTE> bytes;
    EXPECT_EQ(b.SaveAs(bytes, mime), Ok);
    return bytes;
}

TEST(BitmapTest, EncodeRoundTripsAndEncoderLookup)
{
    Bitmap b = Canvas(16, 8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            b.SetPixel(x, y, Color(Red));
    b.SetPixel(15, 7, Color(0x80102030));

    const std::vector<BYTE> png = Encode(b, "image/png");
    const auto back = Bitmap::FromBytes(png.data(), png.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Pixel(0, 0), Red);
    EXPECT_EQ(back->Pixel(15, 7), 0x80102030u);
    EXPECT_EQ(back->Pixel(12, 2), 0x00FFFFFFu);

    EXPECT_FALSE(back->IsKnownOpaque());

    const std::vector<BYTE> jpeg = Encode(b, "image/jpeg");
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const auto jback = Bitmap::FromBytes(jpeg.data(), jpeg.size());
    ASSERT_TRUE(jback);
    EXPECT_TRUE(Near(jback->Pixel(2, 2), Red, 12));
    // JPEG keeps the colour of transparent pixels: transparent white is written white.
    EXPECT_TRUE(Near(jback->Pixel(12, 2), White, 12));
    // A picture without alpha is opaque 32-bit ARGB until something writes a transparent pixel.
    EXPECT_EQ(jback->Image().format(), QImage::Format_ARGB32);
    EXPECT_TRUE(jback->IsKnownOpaque());
    jback->SetPixel(0, 0, Color(0x80FFFFFF));
    EXPECT_FALSE(jback->IsKnownOpaque());

    // The lookup gives the first encoder whose MIME type matches exactly.
    CLSID clsid;
    EXPECT_EQ(FindEncoderByMimeType("image/bmp", &clsid), 0);
    EXPECT_EQ(FindEncoderByMimeType("image/jpeg", &clsid), 1);
    EXPECT_EQ(clsid.Data1, 0x557CF401u);
    EXPECT_EQ(FindEncoderByMimeType("image/png", &clsid), 4);
    EXPECT_EQ(FindEncoderByMimeType("image/PNG", &clsid), -1);
    EXPECT_EQ(FindEncoderByMimeType("image/jpg", &clsid), -1);
    std::vector<BYTE> none;
    EXPECT_NE(b.SaveAs(none, "image/x-unknown"), Ok);
}

TEST(BitmapTest, DecodingFromFilesAndBadBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file with a Chinese name, through a code page 936 path with "\" separators.
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(Lime);
    const QString path = dir.path() + QStringLiteral(u"/照片.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    const CString name = FromQString(dir.path()) + "\\照片.png";
    const auto b = Bitmap::FromFile(name);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetWidth(), 5u);
    EXPECT_EQ(b->Pixel(4, 3), Lime);

    EXPECT_FALSE(Bitmap::FromFile(FromQString(dir.path()) + "\\missing.png"));
    const char garbage[] = "this is not a picture at all, not even close to one.";
    EXPECT_FALSE(Bitmap::FromBytes(garbage, sizeof garbage));
    // A truncated PNG.
    const std::vector<BYTE> png = Encode(*b, "image/png");
    EXPECT_FALSE(Bitmap::FromBytes(png.data(), 20));
}

TEST(BitmapTest, BmpAndTiffFilesDecode)
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Blue);
    for (const char* format : {"BMP", "TIFF"})
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
        const auto b = Bitmap::FromBytes(bytes.constData(), size_t(bytes.size()));
        ASSERT_TRUE(b) << format;
        EXPECT_EQ(b->Pixel(1, 1), Blue) << format;
    }
}

void Put16(std::vector<BYTE>& out, int v)
{
    out.push_back(BYTE(v & 0xFF));
    out.push_back(BYTE((v >> 8) & 0xFF));
}

void Put32(std::vector<BYTE>& out, uint32_t v)
{
    Put16(out, int(v & 0xFFFF));
    Put16(out, int(v >> 16));
}

// A 24-bit PCX (three 8-bit planes, run-length encoded) of 4 x 2 pixels: top row red, bottom blue.
std::vector<BYTE> MakePcx()
{
    std::vector<BYTE> out = {0x0A, 5, 1, 8};
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 3); // xmax
    Put16(out, 1); // ymax
    Put16(out, 72);
    Put16(out, 72);
    out.resize(out.size() + 48, 0); // 16-colour palette
    out.push_back(0);               // reserved
    out.push_back(3);               // planes
    Put16(out, 4);                  // bytes per plane line
    Put16(out, 1);                  // palette info
    out.resize(128, 0);
    auto run = [&](BYTE value, int count)
    {
        out.push_back(BYTE(0xC0 | count));
        out.push_back(value);
    };
    // Row 0: R plane 255, G 0, B 0; row 1: R 0, G 0, B 255.
    run(0xFF, 4);
    run(0x00, 4);
    run(0x00, 4);
    run(0x00, 4);
    run(0x00, 4);
    run(0xFF, 4);
    return out;
}

// A placeable Windows metafile: a red solid brush and a rectangle over the whole 100 x 100 window.
std::vector<BYTE> MakeWmf()
{
    std::vector<BYTE> records;
    auto record = [&](int function, std::vector<int> params)
    {
        Put32(records, uint32_t(3 + params.size()));
        Put16(records, function);
        for (int p : params)
            Put16(records, p);
    };
    record(0x020B, {0, 0});                 // SetWindowOrg (y, x)
    record(0x020C, {100, 100});             // SetWindowExt (y, x)
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect: solid, COLORREF red
    record(0x012D, {0});                    // SelectObject 0
    record(0x02FA, {5, 0, 0, 0, 0});        // CreatePenIndirect: null pen
    record(0x012D, {1});                    // SelectObject 1
    record(0x041B, {100, 100, 0, 0});       // Rectangle (bottom, right, top, left)
    record(0x0000, {});                     // EOF

    std::vector<BYTE> out;
    Put32(out, 0x9AC6CDD7); // placeable key
    Put16(out, 0);          // handle
    Put16(out, 0);          // bounding box left, top, right, bottom
    Put16(out, 0);
    Put16(out, 100);
    Put16(out, 100);
    Put16(out, 100); // units per inch
    Put32(out, 0);   // reserved
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= uint16_t(out[i] | (out[i + 1] << 8));
    Put16(out, checksum);
    const size_t headerWords = 9;
    Put16(out, 1);      // in memory
    Put16(out, 9);      // header words
    Put16(out, 0x0300); // version
    Put32(out, uint32_t(headerWords + records.size() / 2));
    Put16(out, 2); // objects
    Put32(out, 7); // largest record in words
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

TEST(BitmapTest, PcxAndWmfDecodeThroughGraphicsMagick)
{
    const std::vector<BYTE> pcx = MakePcx();
    const auto p = Bitmap::FromBytes(pcx.data(), pcx.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetWidth(), 4u);
    EXPECT_EQ(p->GetHeight(), 2u);
    EXPECT_EQ(p->Pixel(0, 0), Red);
    EXPECT_EQ(p->Pixel(3, 1), Blue);

    const std::vector<BYTE> wmf = MakeWmf();
    const auto w = Bitmap::FromBytes(wmf.data(), wmf.size());
    ASSERT_TRUE(w);
    EXPECT_GT(w->GetWidth(), 10u);
    EXPECT_GT(w->GetHeight(), 10u);
    EXPECT_TRUE(Near(w->Pixel(int(w->GetWidth() / 2), int(w->GetHeight() / 2)), Red, 8));

    // A damaged PCX (header only, no pixel data) gives null, not a crash.
    std::vector<BYTE> damaged(pcx.begin(), pcx.begin() + 130);
    damaged[8] = 0xFF; // absurd width
    damaged[9] = 0x7F;
    EXPECT_FALSE(Bitmap::FromBytes(damaged.data(), damaged.size()));
}

} // namespace

namespace
{

// A PNG whose header is sound but whose compressed pixels are damaged.
QByteArray DamagedPixelsPng()
{
    QByteArray png = BlackPng(300, 200);
    const qsizetype data = png.indexOf("IDAT") + 4;
    for (qsizetype i = data + 2; i < data + 12; ++i)
        png[i] = char(0xA5);
    return png;
}

// A sound one-row PCX of the width, all black.
QByteArray BlackPcx(int width)
{
    std::vector<BYTE> pcx = MakePcx();
    pcx.resize(128);
    pcx[8] = BYTE((width - 1) & 0xFF); // xmax
    pcx[9] = BYTE((width - 1) >> 8);
    pcx[10] = pcx[11] = 0;        // ymax
    pcx[66] = BYTE(width & 0xFF); // bytes per plane line
    pcx[67] = BYTE(width >> 8);
    for (int plane = 0; plane < 3; ++plane)
        for (int left = width; left > 0; left -= 63)
        {
            pcx.push_back(BYTE(0xC0 | std::min(left, 63)));
            pcx.push_back(0);
        }
    return QByteArray(reinterpret_cast<const char*>(pcx.data()), qsizetype(pcx.size()));
}

} // namespace

// A picture the decoders cannot take for its size is counted apart from bytes that are no picture or a
// damaged one: a renderer that sees the count move knows the picture is sound but could not be drawn.
TEST(BitmapTest, APictureTooLargeToDecodeIsCountedApartFromBadBytes)
{
    const QByteArray small = BlackPng(300, 200);
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        bool Decodes;
        bool RefusedForSize;
    } cases[] = {
        {"oversized photo", BlackPng(OversizedPictureSide, OversizedPictureSide), false, true},
        {"small photo", small, true, false},
        {"damaged pixels", DamagedPixelsPng(), false, false},
        {"PCX within the decoder's width", BlackPcx(300), true, false},
        {"PCX long and thin within the longest side", BlackPcx(40000), true, false},
        {"PCX past the longest side", BlackPcx(MaxPictureSide + 1), false, true},
        {"truncated", small.left(40), false, false},
        {"no picture", QByteArray("this is not a picture at all, not even close to one."), false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const long long before = PictureDecodesRefusedForSize();
        const QImage image = DecodePicture(c.Bytes);
        EXPECT_EQ(!image.isNull(), c.Decodes);
        EXPECT_EQ(PictureDecodesRefusedForSize() - before, c.RefusedForSize ? 1 : 0);
        if (c.Decodes)
        {
            EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), 0xFF000000u);
        }
    }
}
