// Pictures used as texture fills go through the kept decoded pictures: decoded no larger than their tile
// needs, kept for the renders that follow, decoded again whenever their file, stream or built-in texture
// is another than the one decoded, and kept within the budget.

#include "Calendar/settings/DecodedPictures.h"

#include "ArchiveBytes.h"
#include "DocumentFixture.h"
#include "TestFiles.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/RenderAllowance.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextureBrush.h"
#include "platform/system/ProcessMemory.h"
#include "tests/platform/core/ChildTestProcess.h"
#include "tests/platform/graphics/DetailedPicture.h"
#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/OversizedPicture.h"
#include "tests/platform/graphics/SampledPng.h"
#include "tests/platform/graphics/StripedPicture.h"
#include "tests/platform/system/ResidentMemory.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <jpeglib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{

constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Yellow = 0xFFFFFF00;

::testing::AssertionResult ColourNear(QRgb actual, QRgb expected, int tolerance = 8)
{
    for (int shift : {24, 16, 8, 0})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "pixel 0x" << actual << ", expected 0x" << expected;
    return ::testing::AssertionSuccess();
}

std::vector<std::uint8_t> Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> FilledPicture(int w, int h, QRgb colour, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return Encoded(image, format);
}

// A need of the picture that takes exactly the level (its full size divided by the level).
PictureNeed NeedAtLevel(const QString& path, int level)
{
    return {FromQString(path), STORE_FILE,
            [level](QSize full) { return QSize(full.width() / level, full.height() / level); }};
}

class TexturePictureTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        m_folder = FromQString(m_dir.path()) + "/";
        m_previousFolder = theEnvParam.ProgramFolder;
        theEnvParam.ProgramFolder = m_folder;
        ReleaseDecodedPictures();
        m_style.FillType = 3;
        m_style.Texture.PathMode = 2;
    }
    void TearDown() override
    {
        SetDecodeThreadStarter({});
        SetDecodedPictureBudget(DefaultDecodedPictureBudget());
        ReleaseDecodedPictures();
        theEnvParam.ProgramFolder = m_previousFolder;
        DocumentFixture::TearDown();
    }

    void UseFile(const QString& path)
    {
        m_style.Texture.StoreKind = STORE_FILE;
        m_style.Texture.Name = FromQString(path);
    }
    // A photo as a document of the older formats brings it: a stream of the document's storage.
    void UseStream(const CString& name)
    {
        m_style.Texture.StoreKind = STORE_STREAM;
        m_style.Texture.Name = name;
    }
    // The tile of the texture fill of a w x h rectangle at the scale; null when there is no brush.
    QImage Tile(float w, float h, float scale = 1.0f)
    {
        const auto brush = CreateFillBrush(TRUE, m_style, scale, 0, 0, w, h);
        if (!brush || brush->GetType() != Gdiplus::BrushTypeTextureFill)
            return {};
        return static_cast<Gdiplus::TextureBrush*>(brush.get())->TileImage();
    }
    QRgb TileCentre(float w, float h)
    {
        const QImage tile = Tile(w, h);
        return tile.isNull() ? 0 : tile.pixel(tile.width() / 2, tile.height() / 2);
    }

    QTemporaryDir m_dir;
    CString m_folder;
    CString m_previousFolder;
    CFontstyle m_style;
};

struct timespec StatusChanged(const QString& path)
{
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ctim;
}

// Writes the bytes over the file without replacing it (same inode, same size) and sets its modification
// time to the one given.
void RewriteInPlace(const QString& path, const std::vector<std::uint8_t>& bytes, struct timespec modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
              qint64(bytes.size()));
    file.close();
    const struct timespec times[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A texture file rewritten in place with a picture of the same byte size, in the same second (also with
// the very same modification time, when only its status-change time tells), is decoded again.
TEST_F(TexturePictureTest, FileRewrittenInPlaceInTheSameSecondIsDecodedAgain)
{
    const QString path = m_dir.filePath(QStringLiteral("texture.bmp"));
    const QRgb colours[] = {Red, Blue, Green, Yellow};
    for (const QRgb colour : colours)
        ASSERT_EQ(FilledPicture(64, 64, colour, "BMP").size(), FilledPicture(64, 64, Red, "BMP").size());

    struct Case
    {
        const char* What;
        std::function<struct timespec(int round)> Modified;
    };
    const Case cases[] = {
        {"same second, other nanoseconds",
         [](int round) {
             return timespec{1700000000, 1000L * (round + 1)};
         }},
        {"same modification time to the nanosecond",
         [](int) {
             return timespec{1700000000, 500};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        ReleaseDecodedPictures();
        UseFile(path);
        WriteWholeFile(FromQString(path), FilledPicture(64, 64, Red, "BMP"));
        for (int round = 0; round < 4; ++round)
        {
            const struct timespec before = StatusChanged(path);
            // The status-change time moves on with the clock's tick: rewritten until it does.
            QDeadlineTimer deadline(5000);
            do
                RewriteInPlace(path, FilledPicture(64, 64, colours[round], "BMP"), c.Modified(round));
            while (StatusChanged(path).tv_sec == before.tv_sec &&
                   StatusChanged(path).tv_nsec == before.tv_nsec && !deadline.hasExpired());
            // A smaller fill of the same picture, then the same one: each shows the picture as it is now.
            EXPECT_TRUE(ColourNear(TileCentre(64, 64), colours[round]));
            EXPECT_TRUE(ColourNear(TileCentre(32, 32), colours[round]));
        }
    }
}

// A stream texture follows its stream's writes; a built-in texture is told by its number.
TEST_F(TexturePictureTest, StreamAndBuiltInTexturesShowTheirOwnPicture)
{
    m_style.Texture.StoreKind = STORE_STREAM;
    m_style.Texture.Name = "texture.png";
    for (const QRgb colour : {Red, Blue, Green})
    {
        PutStream("texture.png", FilledPicture(40, 40, colour, "PNG"));
        EXPECT_TRUE(ColourNear(TileCentre(40, 40), colour));
        EXPECT_TRUE(ColourNear(TileCentre(40, 40), colour));
    }

    ArchiveBytes pack;
    pack.Int(2);
    for (const auto& [number, colour] : {std::pair{3, Yellow}, std::pair{5, Blue}})
    {
        const std::vector<std::uint8_t> bytes = FilledPicture(48, 48, colour, "PNG");
        CString text;
        text.Format("%d", number);
        pack.Str(text).UInt(std::uint32_t(bytes.size())).Raw(bytes.data(), bytes.size());
    }
    WriteWholeFile(m_folder + "texture.pak", pack.Bytes());
    m_style.Texture.StoreKind = STORE_TEXTURE;
    for (const auto& [number, colour] : {std::pair{3, Yellow}, std::pair{5, Blue}, std::pair{3, Yellow}})
    {
        m_style.Texture.ResType = number;
        EXPECT_TRUE(ColourNear(TileCentre(48, 48), colour)) << number;
    }
}

// The kept pixels of a texture are as large as its tile needs, not as large as the photo: a JPEG decoded
// at a fraction of its size, a PNG shrunk once. The same need decodes nothing more; a smaller one takes a
// smaller level made from the kept one (a JPEG photo's eighth is its smallest), nothing decoded; a larger
// one decodes again, at that level, and leaves the smaller levels kept beside it.
TEST_F(TexturePictureTest, TexturesAreKeptNoLargerThanTheirTileNeeds)
{
    struct Case
    {
        const char* Format;
        int W, H;
        float TileW, TileH;
        int KeptW, KeptH;         // the pixels kept for the tile
        int HalfKeptW, HalfKeptH; // the level made for a tile half as large; 0 when the kept one serves
        float LargerW, LargerH;
        int LargerKeptW, LargerKeptH;
    };
    const Case cases[] = {
        {"JPEG", 2400, 1600, 300, 200, 300, 200, 0, 0, 500, 400, 600, 400},
        {"PNG", 1600, 1200, 190, 150, 200, 150, 100, 75, 700, 700, 800, 600},
        {"BMP", 1000, 500, 100, 50, 125, 62, 62, 31, 1000, 500, 1000, 500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Format);
        ReleaseDecodedPictures();
        const QString path =
            m_dir.filePath(QStringLiteral("photo.") + QString::fromLatin1(c.Format).toLower());
        WriteWholeFile(FromQString(path), FilledPicture(c.W, c.H, Green, c.Format));
        UseFile(path);
        const auto keptBytes = [](int w, int h) { return size_t(w) * size_t(h) * 4; };

        long long decodes = Gdiplus::PictureDecodes();
        EXPECT_TRUE(ColourNear(TileCentre(c.TileW, c.TileH), Green));
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + 1);
        EXPECT_EQ(DecodedPictureBytes(), keptBytes(c.KeptW, c.KeptH));
        // The same and a smaller need: nothing decoded.
        decodes = Gdiplus::PictureDecodes();
        EXPECT_TRUE(ColourNear(TileCentre(c.TileW, c.TileH), Green));
        EXPECT_TRUE(ColourNear(TileCentre(c.TileW / 2, c.TileH / 2), Green));
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
        const size_t smaller = keptBytes(c.KeptW, c.KeptH) + keptBytes(c.HalfKeptW, c.HalfKeptH);
        EXPECT_EQ(DecodedPictureBytes(), smaller);
        // A larger need: decoded again, at that size, the smaller levels staying.
        EXPECT_TRUE(ColourNear(TileCentre(c.LargerW, c.LargerH), Green));
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + 1);
        EXPECT_EQ(DecodedPictureBytes(), smaller + keptBytes(c.LargerKeptW, c.LargerKeptH));
        decodes = Gdiplus::PictureDecodes();
        EXPECT_TRUE(ColourNear(TileCentre(c.TileW, c.TileH), Green));
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
    }
}

// Many large photos used as textures: the kept pixels never exceed the budget, and every texture is still
// drawn with its own picture, also one whose pixels alone exceed the budget.
TEST_F(TexturePictureTest, ManyLargeTexturesStayWithinTheBudget)
{
    const QRgb colours[] = {Red, Green, Blue, Yellow, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF204060};
    std::vector<QString> paths;
    for (int i = 0; i < 8; ++i)
    {
        paths.push_back(
            m_dir.filePath(QStringLiteral("photo%1.%2").arg(i).arg(QLatin1String(i % 2 ? "png" : "jpg"))));
        WriteWholeFile(FromQString(paths.back()),
                       FilledPicture(3200, 2400, colours[i], i % 2 ? "PNG" : "JPEG"));
    }
    // Each kept texture of a 400 x 300 tile takes 400 x 300 pixels; room for three.
    const size_t budget = 3 * size_t(400 * 300 * 4);
    SetDecodedPictureBudget(budget);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 8; ++i)
        {
            UseFile(paths[size_t(i)]);
            EXPECT_TRUE(ColourNear(TileCentre(400, 300), colours[i])) << i;
            EXPECT_GT(DecodedPictureBytes(), 0u);
            EXPECT_LE(DecodedPictureBytes(), budget);
        }
    // A budget smaller than one texture keeps nothing, and every texture is drawn all the same.
    SetDecodedPictureBudget(1000);
    EXPECT_EQ(DecodedPictureBytes(), 0u);
    for (int i = 0; i < 8; ++i)
    {
        UseFile(paths[size_t(i)]);
        EXPECT_TRUE(ColourNear(TileCentre(400, 300), colours[i])) << i;
        EXPECT_EQ(DecodedPictureBytes(), 0u);
    }
}

// The photos of a page's texture fills are decoded ahead side by side: each is kept at the size its tile
// needs, the fills drawn after it find them there (nothing more is decoded), a picture of another format
// is decoded ahead as well, the kept pixels stay within the budget, and a photo rewritten after its decode
// is drawn as it is now.
TEST_F(TexturePictureTest, PhotosDecodedAheadAreTheOnesTheFillsDraw)
{
    const QRgb colours[] = {Red, Green, Blue, Yellow, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<QString> photos;
    for (int i = 0; i < 6; ++i)
    {
        photos.push_back(m_dir.filePath(QStringLiteral("ahead%1.jpg").arg(i)));
        WriteWholeFile(FromQString(photos.back()), FilledPicture(2400, 1600, colours[i], "JPEG"));
    }
    const QString drawing = m_dir.filePath(QStringLiteral("drawing.png"));
    WriteWholeFile(FromQString(drawing), FilledPicture(2400, 1600, Red, "PNG"));
    // An eighth of each side covers a 300 x 200 tile (the PNG reduced to it after its decode).
    const size_t keptPhoto = size_t(300) * 200 * 4;
    const auto needsOf = [&](const std::vector<QString>& paths)
    {
        std::vector<PictureNeed> needs;
        for (const QString& path : paths)
        {
            UseFile(path);
            CollectTexturePicture(m_style, 1.0f, 300, 200, needs);
        }
        return needs;
    };

    std::vector<QString> all = photos;
    all.push_back(drawing);
    long long decodes = Gdiplus::PictureDecodes();
    const long long ahead = PictureDecodesAhead();
    DecodePicturesAhead(needsOf(all));
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, static_cast<long long>(all.size()));
    EXPECT_EQ(PictureDecodesAhead() - ahead, static_cast<long long>(all.size()));
    EXPECT_EQ(DecodedPictureBytes(), all.size() * keptPhoto);
    decodes = Gdiplus::PictureDecodes();
    for (size_t i = 0; i < photos.size(); ++i)
    {
        UseFile(photos[i]);
        EXPECT_TRUE(ColourNear(TileCentre(300, 200), colours[i])) << i;
    }
    UseFile(drawing);
    EXPECT_TRUE(ColourNear(TileCentre(300, 200), Red));
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
    EXPECT_EQ(DecodedPictureBytes(), all.size() * keptPhoto);
    // Decoding ahead what is kept decodes nothing.
    DecodePicturesAhead(needsOf(all));
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);

    // Rewritten after its decode: decoded again, and drawn with the picture it holds now.
    WriteWholeFile(FromQString(photos[0]), FilledPicture(2400, 1600, Blue, "JPEG"));
    DecodePicturesAhead(needsOf(photos));
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + 1);
    UseFile(photos[0]);
    EXPECT_TRUE(ColourNear(TileCentre(300, 200), Blue));

    // Room for three photos: decoding six ahead keeps no more than that.
    ReleaseDecodedPictures();
    SetDecodedPictureBudget(3 * keptPhoto);
    DecodePicturesAhead(needsOf(photos));
    EXPECT_GT(DecodedPictureBytes(), 0u);
    EXPECT_LE(DecodedPictureBytes(), 3 * keptPhoto);
}

// Photos that a document holds as streams of its storage are decoded ahead as files are, and a
// stream written again after its decode is drawn as it is now.
TEST_F(TexturePictureTest, PhotosStoredInTheDocumentAreDecodedAheadToo)
{
    const QRgb colours[] = {Red, Green, Blue};
    const CString names[] = {"photo0.jpg", "photo1.jpg", "photo2.jpg"};
    for (int i = 0; i < 3; ++i)
        PutStream(names[i], FilledPicture(2400, 1600, colours[i], "JPEG"));
    const auto needs = [&]
    {
        std::vector<PictureNeed> list;
        for (const CString& name : names)
        {
            UseStream(name);
            CollectTexturePicture(m_style, 1.0f, 300, 200, list);
        }
        return list;
    };
    const size_t keptPhoto = size_t(300) * 200 * 4; // an eighth of each side covers a 300 x 200 tile

    long long decodes = Gdiplus::PictureDecodes();
    DecodePicturesAhead(needs());
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + 3);
    EXPECT_EQ(DecodedPictureBytes(), 3 * keptPhoto);
    decodes = Gdiplus::PictureDecodes();
    for (int i = 0; i < 3; ++i)
    {
        UseStream(names[i]);
        EXPECT_TRUE(ColourNear(TileCentre(300, 200), colours[i])) << i;
    }
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);

    PutStream(names[0], FilledPicture(2400, 1600, Blue, "JPEG"));
    DecodePicturesAhead(needs());
    UseStream(names[0]);
    EXPECT_TRUE(ColourNear(TileCentre(300, 200), Blue));
}

// One photo needed at several sizes is decoded once for the levels made by averaging (a PNG's, all of
// them, made from its one whole decode), a JPEG photo once for each level its decoder shrinks it to. The
// fills then decode nothing, and a later smaller need replaces nothing kept.
TEST_F(TexturePictureTest, OnePhotoNeededAtSeveralSizesIsDecodedOnceForTheLevelsAveraged)
{
    struct Case
    {
        const char* Format;
        long long Decodes;
    };
    for (const Case& c : {Case{"JPEG", 3}, Case{"PNG", 1}})
    {
        SCOPED_TRACE(c.Format);
        ReleaseDecodedPictures();
        const QString path =
            m_dir.filePath(QStringLiteral("shared.") + QString::fromLatin1(c.Format).toLower());
        WriteWholeFile(FromQString(path), FilledPicture(2400, 1600, Blue, c.Format));
        UseFile(path);
        // Tiles of 300 x 200, 1200 x 800 and 600 x 400: the eighth, the half and the quarter of the photo.
        const float sizes[][2] = {{300, 200}, {1200, 800}, {600, 400}};
        std::vector<PictureNeed> needs;
        for (const auto& size : sizes)
            CollectTexturePicture(m_style, 1.0f, size[0], size[1], needs);
        const size_t levels = size_t(300 * 200 + 1200 * 800 + 600 * 400) * 4;

        const long long decodes = Gdiplus::PictureDecodes();
        DecodePicturesAhead(needs);
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + c.Decodes);
        EXPECT_EQ(DecodedPictureBytes(), levels);
        for (const auto& size : sizes)
        {
            const QImage tile = Tile(size[0], size[1]);
            EXPECT_EQ(tile.size(), QSize(int(size[0]), int(size[1])));
            EXPECT_TRUE(ColourNear(tile.pixel(tile.width() / 2, tile.height() / 2), Blue));
        }
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + c.Decodes);
        needs.clear();
        CollectTexturePicture(m_style, 1.0f, 300, 200, needs);
        DecodePicturesAhead(needs);
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + c.Decodes);
        EXPECT_EQ(DecodedPictureBytes(), levels);
    }
}

// A level of a picture is the same pixels however it was reached: decoded for itself, made in one batch
// beside a larger need of the same picture, or made after a larger level was kept. A JPEG photo's level
// down to an eighth is its decoder's own scaling; every other level is the level twice as large halved
// (Gdiplus::HalvePicture), which the decoder gives directly. The picture's sides divide by no level evenly.
TEST_F(TexturePictureTest, ALevelIsTheSamePixelsHoweverItWasReached)
{
    const QImage picture = DetailedPicture(1603, 1203, 7);
    struct Case
    {
        const char* Format;
        int Level;
        int Larger;
    };
    const Case cases[] = {
        {"JPEG", 2, 1}, {"JPEG", 4, 2}, {"JPEG", 8, 1}, {"JPEG", 8, 4},
        {"PNG", 2, 1},  {"PNG", 4, 1},  {"PNG", 8, 2},  {"PNG", 16, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Format << " level " << c.Level << " beside " << c.Larger);
        const QString path =
            m_dir.filePath(QStringLiteral("detail.") + QString::fromLatin1(c.Format).toLower());
        const std::vector<std::uint8_t> bytes = Encoded(picture, c.Format);
        WriteWholeFile(FromQString(path), bytes);
        const QSize full = picture.size();
        const QSize size(full.width() / c.Level, full.height() / c.Level);
        const auto decodeToCover = [&](QSize needed)
        {
            PictureSourceData source(FromQString(path), STORE_FILE);
            std::unique_ptr<Gdiplus::Bitmap> pixels = source.DecodeToCover(needed);
            return pixels ? pixels->Image() : QImage();
        };

        ReleaseDecodedPictures();
        const QImage fresh = decodeToCover(size);
        ASSERT_EQ(fresh.size(), size);
        // The rule itself: the codec's level, which is the decoder's own level (a JPEG photo's down to an
        // eighth, any other picture's full size) halved step by step.
        const QByteArray encoded(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        const int decoderLevel = std::string_view(c.Format) == "JPEG" ? std::min(c.Level, 8) : 1;
        QImage expected = Gdiplus::DecodePictureLevel(encoded, decoderLevel);
        for (int level = decoderLevel; level < c.Level; level *= 2)
            expected = Gdiplus::HalvePicture(expected);
        ASSERT_EQ(expected.size(), size);
        EXPECT_EQ(Gdiplus::DecodePictureLevel(encoded, c.Level), expected);
        EXPECT_EQ(fresh.convertToFormat(expected.format()), expected);

        ReleaseDecodedPictures();
        DecodePicturesAhead({NeedAtLevel(path, c.Larger), NeedAtLevel(path, c.Level)});
        long long decodes = Gdiplus::PictureDecodes();
        EXPECT_EQ(decodeToCover(size), fresh) << "beside a larger need in one batch";
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);

        ReleaseDecodedPictures();
        ASSERT_FALSE(
            decodeToCover(c.Larger == 1 ? QSize() : QSize(full.width() / c.Larger, full.height() / c.Larger))
                .isNull());
        EXPECT_EQ(decodeToCover(size), fresh) << "after a larger level was kept";
    }
}

// The decoding threads' work, kept by a starter that does not run it (as when the system makes no thread
// and nothing tells), to be run late or never.
struct KeptThreadWork
{
    std::vector<std::function<void()>> Work;
    DecodeThreadStarter Starter()
    {
        return [this](std::function<void()> work) { Work.push_back(std::move(work)); };
    }
};

// Threads that cannot be started (whatever the start throws), or whose start "succeeds" and whose work
// never runs or runs only after the decoding returned, leave their photos to the calling thread: every
// photo is still decoded ahead once and drawn, and the work that runs late finds nothing to do.
TEST_F(TexturePictureTest, ThreadsThatDoNotRunLeaveTheirPhotosToTheCallingThread)
{
    const QRgb colours[] = {Red, Green, Blue, Yellow};
    std::vector<QString> photos;
    for (int i = 0; i < 4; ++i)
    {
        photos.push_back(m_dir.filePath(QStringLiteral("thread%1.jpg").arg(i)));
        WriteWholeFile(FromQString(photos.back()), FilledPicture(1600, 1200, colours[i], "JPEG"));
    }
    KeptThreadWork kept;
    struct Case
    {
        const char* What;
        DecodeThreadStarter Starter;
    };
    int starts = 0;
    const Case cases[] = {
        {"no memory for any thread", [](std::function<void()>) { throw std::bad_alloc(); }},
        {"a system error", [](std::function<void()>)
         { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }},
        {"only the first thread starts",
         [&starts](std::function<void()> work)
         {
             if (++starts > 1)
                 throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
             std::thread(std::move(work)).detach();
         }},
        {"every start succeeds and never runs", kept.Starter()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        ReleaseDecodedPictures();
        SetDecodeThreadStarter(c.Starter);
        std::vector<PictureNeed> needs;
        for (const QString& path : photos)
        {
            UseFile(path);
            CollectTexturePicture(m_style, 1.0f, 400, 300, needs);
        }
        const long long ahead = PictureDecodesAhead();
        DecodePicturesAhead(needs);
        EXPECT_EQ(PictureDecodesAhead(), ahead + 4);
        const long long decodes = Gdiplus::PictureDecodes();
        const size_t keptBytes = DecodedPictureBytes();
        // The threads' work, run only now: it decodes and keeps nothing.
        for (const auto& work : kept.Work)
            work();
        kept.Work.clear();
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
        EXPECT_EQ(DecodedPictureBytes(), keptBytes);
        for (size_t i = 0; i < photos.size(); ++i)
        {
            UseFile(photos[i]);
            EXPECT_TRUE(ColourNear(TileCentre(400, 300), colours[i])) << i;
        }
        EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
    }
}

// The program ends at once after decoding ahead, also when the threads' work was never run: nothing
// waits for the threads at exit. Tried in a new process of this test program (a forked one would share
// the state of threads it does not have), which must end within the bound.
TEST_F(TexturePictureTest, TheProgramEndsWhenTheDecodingThreadsNeverRan)
{
    static const char* const ChildMode = "VELMO_TEST_DECODE_EXIT";
    static const char* const ChildFolder = "VELMO_TEST_DECODE_FOLDER";
    if (const char* mode = std::getenv(ChildMode))
    {
        // The new process: decodes the photos ahead and ends as the program does, with the destructors of
        // everything static.
        static KeptThreadWork neverRun;
        if (std::string_view(mode) == "never")
            SetDecodeThreadStarter(neverRun.Starter());
        std::vector<PictureNeed> needs;
        for (int i = 0; i < 3; ++i)
            needs.push_back(NeedAtLevel(
                QString::fromLocal8Bit(std::getenv(ChildFolder)) + QStringLiteral("/exit%1.png").arg(i), 2));
        DecodePicturesAhead(needs);
        std::exit(DecodedPictureBytes() == 3 * size_t(400 * 300 * 4) ? 0 : 3);
    }
    for (int i = 0; i < 3; ++i)
        WriteWholeFile(FromQString(m_dir.filePath(QStringLiteral("exit%1.png").arg(i))),
                       FilledPicture(800, 600, Green, "PNG"));
    for (const char* mode : {"never", "run"})
    {
        SCOPED_TRACE(mode);
        EXPECT_EQ(RunCurrentTestInNewProcess({{ChildMode, mode}, {ChildFolder, m_dir.path().toLocal8Bit()}}),
                  0)
            << "the program did not end, or not as it should";
    }
}

// A page of large photos decoded ahead with a small budget: the process grows by no more than the budget
// and one decode's working set (as its header prices it, with the file's bytes for a decoder that does
// not stream them), plus a fixed allowance of 24 MB for what the process allocates meanwhile besides the
// pictures (the threads' stacks and heaps). Each photo decoded once, its level kept. Detailed PNG photos,
// and progressive JPEG photos, whose decoder holds the whole picture's coefficients whatever the scale.
// Measured as the peak resident memory of a new process of this test program, which has decoded nothing
// but a small picture of the format before, and runs with the one heap the designer runs with.
TEST_F(TexturePictureTest, DecodesAheadStayWithinTheBudgetAndOneDecode)
{
    static const char* const ChildFolder = "VELMO_TEST_DECODE_MEMORY_FOLDER";
    static const char* const ChildFormat = "VELMO_TEST_DECODE_MEMORY_FORMAT";
    constexpr int Photos = 8, Level = 8;
    constexpr size_t Budget = size_t(8) << 20;
    constexpr double Allowance = 24.0 * 1048576.0;
    const auto photoPath = [](const QString& folder, const QString& format, int i)
    { return folder + QStringLiteral("/photo%1.").arg(i) + format; };
    const auto resultPath = [](const QString& folder) { return folder + QStringLiteral("/result.txt"); };
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    if (const char* format = std::getenv(ChildFormat))
    {
        ShareOneHeapAmongThreads();
        const QString folder = QString::fromLocal8Bit(std::getenv(ChildFolder));
        SetDecodedPictureBudget(Budget);
        PictureSourceData(FromQString(folder + QStringLiteral("/small.") + QLatin1String(format)), STORE_FILE)
            .DecodeToCover(QSize());
        ReleaseDecodedPictures();
        std::vector<PictureNeed> needs;
        double oneDecode = 0.0;
        size_t kept = 0;
        for (int i = 0; i < Photos; ++i)
        {
            const QString path = photoPath(folder, QLatin1String(format), i);
            needs.push_back(NeedAtLevel(path, Level));
            const PictureSourceData source(FromQString(path), STORE_FILE);
            const double file = source.Header().Streams ? 0.0 : double(QFileInfo(path).size());
            oneDecode = std::max(oneDecode, double(Gdiplus::DecodeHoldsBytes(source.Header(), Level)) + file);
            kept += source.LevelBytes(Level);
        }
        ReturnFreeMemory();
        ResetPeakResident();
        const double before = ResidentBytes();
        const long long decodes = Gdiplus::PictureDecodes();
        DecodePicturesAhead(needs);
        const double growth = PeakResidentBytes() - before;
        QFile result(resultPath(folder));
        if (!result.open(QIODevice::WriteOnly))
            std::exit(2);
        result.write(QStringLiteral("%1 %2 %3 %4")
                         .arg(growth, 0, 'f', 0)
                         .arg(double(Budget) + oneDecode + Allowance, 0, 'f', 0)
                         .arg(Gdiplus::PictureDecodes() - decodes)
                         .arg(DecodedPictureBytes() == kept ? 1 : 0)
                         .toLatin1());
        result.close();
        std::exit(0);
    }
    struct Case
    {
        const char* Format;
        int W, H;
        bool Progressive;
    };
    for (const Case& c : {Case{"png", 2400, 1600, false}, Case{"jpg", 4000, 3000, true}})
    {
        SCOPED_TRACE(c.Format);
        const QString format = QLatin1String(c.Format);
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, c.Format == std::string_view("png") ? "png" : "jpeg");
            writer.setQuality(90);
            writer.setProgressiveScanWrite(c.Progressive);
            ASSERT_TRUE(writer.write(DetailedPicture(c.W, c.H, 1)));
        }
        // The same photo in files of their own: each is a source of its own.
        for (int i = 0; i < Photos; ++i)
            WriteWholeFile(FromQString(photoPath(m_dir.path(), format, i)),
                           std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        WriteWholeFile(
            FromQString(m_dir.filePath(QStringLiteral("small.") + format)),
            Encoded(DetailedPicture(64, 48, 2), c.Format == std::string_view("png") ? "PNG" : "JPEG"));
        ASSERT_EQ(
            RunCurrentTestInNewProcess({{ChildFormat, c.Format}, {ChildFolder, m_dir.path().toLocal8Bit()}}),
            0);
        QFile result(resultPath(m_dir.path()));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        const QList<QByteArray> figures = result.readAll().split(' ');
        ASSERT_EQ(figures.size(), 4);
        EXPECT_LE(figures[0].toDouble() / 1048576.0, figures[1].toDouble() / 1048576.0)
            << "MB grown, against the bound";
        RecordProperty(std::string(c.Format) + "_grown_MB", int(figures[0].toDouble() / 1048576.0));
        RecordProperty(std::string(c.Format) + "_bound_MB", int(figures[1].toDouble() / 1048576.0));
        EXPECT_EQ(figures[2].toInt(), Photos) << "decodes";
        EXPECT_EQ(figures[3].toInt(), 1) << "each photo's level kept";
    }
}

// A level the budget cannot keep until the render draws it is left to the render, not decoded ahead to
// be pushed out and decoded again: a level larger than the budget, and the levels beyond what it holds
// in the render's order.
TEST_F(TexturePictureTest, LevelsTheBudgetCannotKeepAreLeftToTheRender)
{
    std::vector<QString> photos;
    for (int i = 0; i < 6; ++i)
    {
        photos.push_back(m_dir.filePath(QStringLiteral("budget%1.png").arg(i)));
        WriteWholeFile(FromQString(photos.back()), FilledPicture(800, 600, Blue, "PNG"));
    }
    const size_t level2 = size_t(400 * 300 * 4);
    struct Case
    {
        const char* What;
        size_t Budget;
        int Level;
        long long Ahead;
    };
    const Case cases[] = {
        {"room for four of six", 4 * level2 + level2 / 2, 2, 4},
        {"each level larger than the budget", level2 - 1, 2, 0},
        {"room for all", 6 * level2, 2, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        ReleaseDecodedPictures();
        SetDecodedPictureBudget(c.Budget);
        std::vector<PictureNeed> needs;
        for (const QString& path : photos)
            needs.push_back(NeedAtLevel(path, c.Level));
        const long long ahead = PictureDecodesAhead();
        DecodePicturesAhead(needs);
        EXPECT_EQ(PictureDecodesAhead() - ahead, c.Ahead);
        // Drawn in the same order: each photo decoded once in all.
        const long long decodes = Gdiplus::PictureDecodes();
        for (const QString& path : photos)
        {
            PictureSourceData source(FromQString(path), STORE_FILE);
            EXPECT_NE(source.DecodeToCover(QSize(400, 300)), nullptr);
        }
        EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 6 - c.Ahead);
    }
}

// A photo drawn far smaller than its smallest decode (a JPEG photo's eighth) is shrunk averaging every
// pixel: lines finer than the tile's pixels become an even grey, never a coarse false pattern. And the
// tile is the same whatever was drawn before it: a larger tile, an output's, the same one again.
TEST_F(TexturePictureTest, TilesAverageFineLinesTheSameWhateverCameBefore)
{
    // Stripes 8 pixels wide, one a block of the JPEG decoder: its eighth has lines one pixel wide.
    const QString path = m_dir.filePath(QStringLiteral("stripes.jpg"));
    WriteWholeFile(FromQString(path), Encoded(StripedPicture(2400, 1600, 8), "JPEG"));
    UseFile(path);
    // 40 pixels wide: each tile pixel covers 7.5 lines of the eighth.
    const float small[2] = {40.0f, 26.67f};
    const QImage fresh = Tile(small[0], small[1]);
    ASSERT_EQ(fresh.size(), QSize(40, 26));
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            ASSERT_TRUE(ColourNear(fresh.pixel(x, y), 0xFF808080, 24)) << x << ", " << y;

    struct Case
    {
        const char* What;
        std::function<void()> Before;
    };
    const Case cases[] = {
        {"the same tile", [&] { Tile(small[0], small[1]); }},
        {"a larger tile", [&] { Tile(1200, 800); }},
        {"an output's larger tile",
         [&]
         {
             const DecodedPicturesForOutput output;
             Tile(2400, 1600);
         }},
        {"everything given back", [] { ReleaseDecodedPictures(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        c.Before();
        EXPECT_EQ(Tile(small[0], small[1]), fresh);
    }
}

// The decodes an output makes are kept apart and given back when it ends: the screen's kept decodes are
// what they were, none of them is dropped for the output's, and the screen's fill decodes nothing.
TEST_F(TexturePictureTest, AnOutputsDecodesAreGivenBackWhenItEnds)
{
    const QString path = m_dir.filePath(QStringLiteral("printed.jpg"));
    WriteWholeFile(FromQString(path), FilledPicture(2400, 1600, Yellow, "JPEG"));
    UseFile(path);
    const QImage screen = Tile(300, 200);
    const size_t kept = DecodedPictureBytes();
    ASSERT_EQ(kept, size_t(300 * 200 * 4));
    // A budget that holds the screen's decode and not the output's.
    SetDecodedPictureBudget(kept * 2);
    {
        const DecodedPicturesForOutput output;
        const long long decodes = Gdiplus::PictureDecodes();
        std::vector<PictureNeed> needs;
        CollectTexturePicture(m_style, 1.0f, 1200, 800, needs);
        DecodePicturesAhead(needs);
        EXPECT_TRUE(ColourNear(TileCentre(1200, 800), Yellow));
        EXPECT_TRUE(ColourNear(TileCentre(600, 400), Yellow));
        EXPECT_GT(Gdiplus::PictureDecodes(), decodes);
    }
    EXPECT_EQ(DecodedPictureBytes(), kept);
    SetDecodedPictureBudget(DefaultDecodedPictureBudget());
    {
        const DecodedPicturesForOutput output;
        EXPECT_TRUE(ColourNear(TileCentre(1200, 800), Yellow));
        EXPECT_GT(DecodedPictureBytes(), kept);
    }
    EXPECT_EQ(DecodedPictureBytes(), kept);
    const long long decodes = Gdiplus::PictureDecodes();
    EXPECT_EQ(Tile(300, 200), screen);
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
}

// The kept levels a batch of decodes ahead makes others from stay kept until it ends, whatever its own new
// levels push out: the level of one photo made from its kept half is not decoded again, and a new level
// that the budget cannot keep beside the kept half is left to the render. The threads' work never runs,
// so that the calling thread makes the levels in the render's order.
TEST_F(TexturePictureTest, KeptLevelsADecodeAheadCountsOnAreNotDecodedAgain)
{
    const QString counted = m_dir.filePath(QStringLiteral("counted.png"));
    const QString other = m_dir.filePath(QStringLiteral("other.png"));
    WriteWholeFile(FromQString(counted), FilledPicture(800, 600, Blue, "PNG"));
    WriteWholeFile(FromQString(other), FilledPicture(800, 600, Red, "PNG"));
    const size_t half = size_t(400 * 300 * 4), quarter = size_t(200 * 150 * 4);
    // Room for the kept half and the quarter made from it, not for the other photo's half beside them.
    SetDecodedPictureBudget(half + quarter + 1000);
    KeptThreadWork neverRun;
    SetDecodeThreadStarter(neverRun.Starter());
    ASSERT_NE(PictureSourceData(FromQString(counted), STORE_FILE).DecodeToCover(QSize(400, 300)), nullptr);

    const long long decodes = Gdiplus::PictureDecodes();
    DecodePicturesAhead({NeedAtLevel(other, 2), NeedAtLevel(counted, 4)});
    std::unique_ptr<Gdiplus::Bitmap> quarterPixels =
        PictureSourceData(FromQString(counted), STORE_FILE).DecodeToCover(QSize(200, 150));
    ASSERT_NE(quarterPixels, nullptr);
    EXPECT_TRUE(ColourNear(quarterPixels->Image().pixel(100, 75), Blue));
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes);
    std::unique_ptr<Gdiplus::Bitmap> otherPixels =
        PictureSourceData(FromQString(other), STORE_FILE).DecodeToCover(QSize(400, 300));
    ASSERT_NE(otherPixels, nullptr);
    EXPECT_TRUE(ColourNear(otherPixels->Image().pixel(200, 150), Red));
    EXPECT_EQ(Gdiplus::PictureDecodes(), decodes + 1);
    EXPECT_LE(DecodedPictureBytes(), half + quarter + 1000);
}

// The bytes of a PNG whose compressed pixels are damaged (its header sound): no decoder gives its pixels.
std::vector<std::uint8_t> DamagedPng(int w, int h)
{
    std::vector<std::uint8_t> bytes = FilledPicture(w, h, Red, "PNG");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t pixels = text.find("IDAT");
    if (pixels != std::string_view::npos && pixels + 8 < bytes.size())
        for (size_t i = pixels + 4; i < std::min(bytes.size() - 12, pixels + 12); ++i)
            bytes[i] ^= 0x5A;
    return bytes;
}

// A texture whose picture cannot be drawn is not decoded again at every render nor decoded ahead: a
// damaged one is decoded once and then drawn as missing, counting no failed render; one whose header
// tells a size too large to decode is never decoded, and every render of it counts a failed render (an
// output stops with its message). Rewritten with a sound picture, it is drawn.
TEST_F(TexturePictureTest, APictureThatCannotBeDecodedIsNotDecodedAgainUntilItChanges)
{
    struct Case
    {
        const char* What;
        std::function<std::vector<std::uint8_t>()> Bytes;
        long long Decodes;
        bool CountsFailedRenders;
    };
    const Case cases[] = {
        {"damaged", [] { return DamagedPng(48, 48); }, 1, false},
        {"too large",
         []
         {
             const QByteArray png = BlackPng(OversizedPictureSide, OversizedPictureSide);
             return std::vector<std::uint8_t>(png.begin(), png.end());
         },
         0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        ReleaseDecodedPictures();
        const QString path = m_dir.filePath(QStringLiteral("unreadable.png"));
        WriteWholeFile(FromQString(path), c.Bytes());
        UseFile(path);
        const long long decodes = Gdiplus::PictureDecodes();
        for (int render = 0; render < 3; ++render)
        {
            SCOPED_TRACE(render);
            std::vector<PictureNeed> needs;
            CollectTexturePicture(m_style, 1.0f, 64, 64, needs);
            DecodePicturesAhead(needs);
            const long long failed = FailedRenderBitmaps();
            EXPECT_TRUE(Tile(64, 64).isNull());
            EXPECT_EQ(FailedRenderBitmaps() > failed, c.CountsFailedRenders);
        }
        EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, c.Decodes);

        WriteWholeFile(FromQString(path), FilledPicture(64, 64, Green, "PNG"));
        EXPECT_TRUE(ColourNear(TileCentre(64, 64), Green));
    }
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    WriteWholeFile(FromQString(path), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A picture file of one colour, written as its rows are made: a baseline JPEG photo (decoded row by row,
// each level holding less than the one twice as large), or an interlaced PNG (decoded whole, a level
// made from the whole picture holding more than the full size alone).
struct LargePicture
{
    const char* Kind;
    int W, H;
    bool Interlaced = false;

    void Write(const QString& path, QRgb colour) const
    {
        if (!Interlaced)
        {
            WriteBytes(path, UniformJpeg(W, H, colour));
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PngLayout layout;
        layout.Width = W;
        layout.Height = H;
        layout.Interlaced = true;
        layout.Compression = 1;
        const int samples[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
        WriteSampledPng(file, layout, [&samples](int, int, int channel) { return samples[channel]; });
    }
};

// Whether a level draws does not depend on the levels asked for before it: a level refused for its size
// bars only the levels whose decode holds at least as much. Asked in every order, in an output (which
// takes no smaller level for a refused one): a JPEG photo's refusal bars its larger levels and not its
// smaller ones; an interlaced PNG of 15000 x 15000, whose half holds 1,073 MB (beyond the 1 GB one decode
// may hold) and whose full size 858 MB, draws its full size whether its half was asked for first or not.
// A level refused now is decoded (and refused) once, then refused without a decode; each refused ask is
// counted as a failed render, so that the output stops with its message.
TEST_F(TexturePictureTest, ARefusedLevelBarsOnlyTheLevelsThatHoldAsMuch)
{
    enum Expected
    {
        Decoded,  // decoded now
        Kept,     // given from the kept pixels (or halved from a kept level), nothing decoded
        Refused,  // refused by a decode of it
        NotTried, // refused without a decode
    };
    struct Ask
    {
        int Level;
        Expected What;
    };
    struct Case
    {
        const char* What;
        LargePicture Picture;
        std::vector<Ask> Asks;
    };
    // The JPEG photos: 20000 x 15000 takes 1.2 GB at full size, 300 MB at its half; 40000 x 30000 takes
    // 1.2 GB at its half, 300 MB at its quarter.
    const LargePicture photo{"baseline JPEG", 20000, 15000}, largePhoto{"baseline JPEG", 40000, 30000};
    const LargePicture interlaced{"interlaced PNG", 15000, 15000, true};
    const Case cases[] = {
        {"full size refused, eighth first",
         photo,
         {{8, Decoded}, {1, Refused}, {8, Kept}, {1, NotTried}, {2, Decoded}, {8, Kept}}},
        {"half refused, eighth first",
         largePhoto,
         {{8, Decoded}, {2, Refused}, {8, Kept}, {1, NotTried}, {2, NotTried}, {8, Kept}}},
        {"half refused, half first", largePhoto, {{2, Refused}, {1, NotTried}, {4, Decoded}, {2, NotTried}}},
        {"half refused, full size first",
         largePhoto,
         {{1, Refused}, {2, Refused}, {1, NotTried}, {4, Decoded}}},
        {"half refused, quarter first", largePhoto, {{4, Decoded}, {1, Refused}, {2, Refused}, {4, Kept}}},
        {"interlaced, half first", interlaced, {{2, Refused}, {1, Decoded}, {2, Kept}}},
        {"interlaced, full size first", interlaced, {{1, Decoded}, {2, Kept}}},
    };
    // The interlaced PNG's full size (858 MB) is kept for the asks after it.
    SetDecodedPictureBudget(Gdiplus::MaxDecodeBytes);
    const DecodedPicturesForOutput output;
    const QString path = m_dir.filePath(QStringLiteral("large.picture"));
    const LargePicture* written = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        ReleaseDecodedPictures();
        if (written != &c.Picture)
        {
            ASSERT_NO_FATAL_FAILURE(c.Picture.Write(path, Green));
            written = &c.Picture;
        }
        std::printf("%s %d x %d, %s:\n", c.Picture.Kind, c.Picture.W, c.Picture.H, c.What);
        for (const Ask& ask : c.Asks)
        {
            SCOPED_TRACE(::testing::Message() << "level " << ask.Level);
            const long long decodes = Gdiplus::PictureDecodes();
            const long long failed = FailedRenderBitmaps();
            PictureSourceData source(FromQString(path), STORE_FILE);
            ASSERT_TRUE(source.Exists());
            EXPECT_FALSE(source.FailedBefore());
            const size_t price = Gdiplus::DecodeHoldsBytes(source.Header(), ask.Level);
            const QSize size(c.Picture.W / ask.Level, c.Picture.H / ask.Level);
            std::unique_ptr<Gdiplus::Bitmap> pixels = source.DecodeToCover(size);
            std::printf("  level %d holds %zu MB: %s\n", ask.Level, price >> 20,
                        !pixels                                ? "nothing drawn"
                        : Gdiplus::PictureDecodes() == decodes ? "drawn from the kept pixels"
                                                               : "drawn, decoded");
            const bool drawn = ask.What == Decoded || ask.What == Kept;
            ASSERT_EQ(pixels != nullptr, drawn);
            if (drawn)
            {
                EXPECT_EQ(pixels->Image().size(), size);
                EXPECT_TRUE(ColourNear(pixels->Image().pixel(size.width() / 2, size.height() / 2), Green));
            }
            pixels.reset();
            // A kept level is given whatever a decode of it would be.
            if (ask.What != Kept)
            {
                EXPECT_EQ(source.DecodeRefusedAt(ask.Level), !drawn);
            }
            EXPECT_EQ(Gdiplus::PictureDecodes() - decodes,
                      ask.What == Decoded || ask.What == Refused ? 1 : 0);
            EXPECT_EQ(FailedRenderBitmaps() > failed, !drawn);
        }
    }

    // Decoded ahead: the refused full size is left to the render, its eighth decoded; the render then
    // draws the eighth kept, and refuses the full size, counted, without a decode.
    ReleaseDecodedPictures();
    const QString aheadPath = m_dir.filePath(QStringLiteral("ahead.jpg"));
    WriteBytes(aheadPath, UniformJpeg(20000, 15000, Blue));
    const long long decodes = Gdiplus::PictureDecodes();
    const long long refused = Gdiplus::PictureDecodesRefusedForSize();
    DecodePicturesAhead({NeedAtLevel(aheadPath, 1), NeedAtLevel(aheadPath, 8)});
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 1);
    EXPECT_EQ(Gdiplus::PictureDecodesRefusedForSize(), refused);
    EXPECT_EQ(DecodedPictureBytes(), size_t(2500) * 1875 * 4);
    const long long failed = FailedRenderBitmaps();
    PictureSourceData source(FromQString(aheadPath), STORE_FILE);
    EXPECT_EQ(source.DecodeToCover(QSize()), nullptr);
    EXPECT_GT(FailedRenderBitmaps(), failed);
    std::unique_ptr<Gdiplus::Bitmap> eighth = source.DecodeToCover(QSize(2500, 1875));
    ASSERT_NE(eighth, nullptr);
    EXPECT_TRUE(ColourNear(eighth->Image().pixel(1250, 900), Blue));
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 2);
}

// The screen draws a picture whose level is refused for its size from the largest smaller level that is
// not, decoded ahead or by the render, and tells nothing of it: a later render finds that level kept and
// counts no failed render. An output asking for the same level is given nothing and counts it; a level the
// refusal does not bar is drawn in the output too (the interlaced PNG's full size after its half was refused
// on the screen, as a print after the screen's view).
TEST_F(TexturePictureTest, TheScreenDrawsARefusedLevelFromASmallerOne)
{
    struct Case
    {
        LargePicture Picture;
        int Asked;
        // The level the screen draws instead.
        int Drawn;
        // The output's ask after the screen's, and whether it draws.
        int OutputAsks;
        bool OutputDraws;
    };
    const Case cases[] = {
        {{"baseline JPEG", 20000, 15000}, 1, 2, 1, false},
        {{"interlaced PNG", 15000, 15000, true}, 2, 4, 1, true},
    };
    SetDecodedPictureBudget(Gdiplus::MaxDecodeBytes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Picture.Kind);
        ReleaseDecodedPictures();
        const QString path = m_dir.filePath(QStringLiteral("screen.picture"));
        ASSERT_NO_FATAL_FAILURE(c.Picture.Write(path, Yellow));
        const QSize asked(c.Picture.W / c.Asked, c.Picture.H / c.Asked);
        const QSize drawn(c.Picture.W / c.Drawn, c.Picture.H / c.Drawn);
        for (int render = 0; render < 2; ++render)
        {
            SCOPED_TRACE(render);
            const long long decodes = Gdiplus::PictureDecodes();
            const long long decodesAhead = PictureDecodesAhead();
            const long long failed = FailedRenderBitmaps();
            DecodePicturesAhead({NeedAtLevel(path, c.Asked)});
            PictureSourceData source(FromQString(path), STORE_FILE);
            std::printf("%s %d x %d on the screen: level %d holds %zu MB, level %d %zu MB\n", c.Picture.Kind,
                        c.Picture.W, c.Picture.H, c.Asked,
                        Gdiplus::DecodeHoldsBytes(source.Header(), c.Asked) >> 20, c.Drawn,
                        Gdiplus::DecodeHoldsBytes(source.Header(), c.Drawn) >> 20);
            std::unique_ptr<Gdiplus::Bitmap> pixels = source.DecodeToCover(asked);
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(pixels->Image().size(), drawn);
            EXPECT_TRUE(ColourNear(pixels->Image().pixel(drawn.width() / 3, drawn.height() / 3), Yellow));
            // The smaller level decoded ahead, and the asked level tried by the render (refused), the first
            // time only.
            EXPECT_EQ(PictureDecodesAhead() - decodesAhead, render == 0 ? 1 : 0);
            EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, render == 0 ? 2 : 0);
            if (render > 0)
            {
                EXPECT_EQ(FailedRenderBitmaps(), failed);
            }
        }

        const DecodedPicturesForOutput output;
        const long long failed = FailedRenderBitmaps();
        PictureSourceData source(FromQString(path), STORE_FILE);
        const QSize outputSize(c.Picture.W / c.OutputAsks, c.Picture.H / c.OutputAsks);
        std::unique_ptr<Gdiplus::Bitmap> pixels = source.DecodeToCover(outputSize);
        ASSERT_EQ(pixels != nullptr, c.OutputDraws);
        if (pixels)
        {
            EXPECT_EQ(pixels->Image().size(), outputSize);
        }
        EXPECT_EQ(FailedRenderBitmaps() > failed, !c.OutputDraws);
    }
}

// The bytes of address space the process has mapped now.
rlim_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// A decode that failed for want of memory at that moment is neither a damaged picture nor one too large:
// within the render it failed in it is not tried again (the render counts it, so that an output stops
// with its message), a smaller level still decodes, and the next render, memory being back, draws it.
// Memory is made short by an address-space limit lowered for the first render alone, in a new process of
// this test program.
TEST_F(TexturePictureTest, APictureShortOfMemoryDrawsOnceMemoryIsBack)
{
    if (SanitizerAllocatorServes)
        GTEST_SKIP() << "a sanitizer's allocator ends the process where an allocation fails, and its shadow "
                        "memory takes the address space that the limit bounds";
    static const char* const ChildPhoto = "VELMO_TEST_SHORT_OF_MEMORY_PHOTO";
    constexpr int W = 8000, H = 6000;
    if (const char* photo = std::getenv(ChildPhoto))
    {
        const QString path = QString::fromLocal8Bit(photo);
        const auto render = [&](std::vector<QSize> draws)
        {
            // A render: the pictures decoded ahead, then each object drawn.
            DecodePicturesAhead({NeedAtLevel(path, 1)});
            std::vector<bool> drawn;
            for (const QSize size : draws)
            {
                std::unique_ptr<Gdiplus::Bitmap> pixels =
                    PictureSourceData(FromQString(path), STORE_FILE).DecodeToCover(size);
                drawn.push_back(pixels && ColourNear(pixels->Image().pixel(pixels->Image().width() / 2,
                                                                           pixels->Image().height() / 2),
                                                     Red));
            }
            return drawn;
        };
        // The full size (192 MB) cannot be had within the limit; the eighth (3 MB) can.
        struct rlimit limit
        {
        };
        ASSERT_EQ(::getrlimit(RLIMIT_AS, &limit), 0);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = AddressSpaceInUse() + (rlim_t(64) << 20);
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
        long long decodes = Gdiplus::PictureDecodes();
        const long long failed = FailedRenderBitmaps();
        const std::vector<bool> shortRender = render({QSize(), QSize(), QSize(W / 8, H / 8)});
        limit.rlim_cur = unlimited;
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
        EXPECT_EQ(shortRender, (std::vector<bool>{false, false, true}));
        // Tried ahead, not again by the two objects drawing it; the eighth decoded.
        EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 2);
        EXPECT_GE(FailedRenderBitmaps() - failed, 2);
        const PictureSourceData source(FromQString(path), STORE_FILE);
        EXPECT_FALSE(source.FailedBefore());
        EXPECT_FALSE(source.DecodeRefusedAt(1));

        decodes = Gdiplus::PictureDecodes();
        EXPECT_EQ(render({QSize(), QSize()}), (std::vector<bool>{true, true}));
        EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 1);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    const QString path = m_dir.filePath(QStringLiteral("short.jpg"));
    WriteBytes(path, UniformJpeg(W, H, Red));
    EXPECT_EQ(RunCurrentTestInNewProcess({{ChildPhoto, path.toLocal8Bit()}}), 0)
        << "the checks failed in the new process (run the test alone with " << ChildPhoto
        << " set to the photo to see them)";
}

// The budget follows the machine: a sixteenth of its physical memory, at least 256 MB and at most the
// 1 GB one decode may hold. This machine's is the one for its memory as the kernel tells it.
TEST(DecodedPictureBudgetTest, TheBudgetFollowsThePhysicalMemory)
{
    constexpr unsigned long long MB = 1ull << 20, GB = 1ull << 30;
    const struct
    {
        unsigned long long Memory;
        size_t Budget;
    } cases[] = {
        {0, 256 * MB},      {1 * GB, 256 * MB}, {2 * GB, 256 * MB},  {4 * GB, 256 * MB},
        {6 * GB, 384 * MB}, {8 * GB, 512 * MB}, {12 * GB, 768 * MB}, {16 * GB, 1 * GB},
        {32 * GB, 1 * GB},  {64 * GB, 1 * GB},  {1024 * GB, 1 * GB}, {~0ull, 1 * GB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodedPictureBudgetFor(c.Memory) / MB, c.Budget / MB) << c.Memory / MB << " MB";

    unsigned long long total = 0;
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);)
        if (line.rfind("MemTotal:", 0) == 0)
            total = std::stoull(line.substr(9)) * 1024;
    ASSERT_GT(total, 0u);
    EXPECT_EQ(DefaultDecodedPictureBudget(), DecodedPictureBudgetFor(total));
}

} // namespace
