// The photos that texture fills draw on a page: decoded ahead of the objects' renders, each photo once (a
// JPEG photo once for each level its decoder makes), at every zoom, so that nothing is decoded while the
// objects draw; never decoded ahead when the budget cannot keep them until they are drawn; drawn from the
// same decodes whatever the page went through before (a zoom visit, an output, an undo across zooms), so
// the page looks as a fresh render of it does; still drawn when the decoding threads never run; and never
// crashed by a photo whose head is damaged.

#include "RenderTestSupport.h"
#include "TexturePhotoSupport.h"

#include "Calendar/settings/DecodedPictures.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/platform/core/ChildTestProcess.h"
#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/ForeignPictures.h"
#include "tests/platform/graphics/IndexedPictures.h"
#include "tests/platform/graphics/StripedPicture.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

class TexturePhotosTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        ReleaseDecodedPictures();
    }
    void TearDown() override
    {
        SetDecodeThreadStarter({});
        SetDecodedPictureBudget(DefaultDecodedPictureBudget());
        ReleaseDecodedPictures();
        RenderFixture::TearDown();
    }

    // A JPEG photo file of the picture in the test's folder.
    QString Photo(const char* name, const QImage& picture)
    {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(path, nullptr, 95));
        return path;
    }
    // A file of the bytes in the test's folder.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void AddShape(const QString& photo, RectF frame)
    {
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(TextureShape(photo, frame))));
    }
    void MarkDirty()
    {
        for (const auto& element : Canvas->Elements)
            element->Dirty = TRUE;
    }
    // The page drawn anew with nothing decoded before, as a document just opened at this zoom shows it.
    QImage FreshPage()
    {
        ReleaseDecodedPictures();
        MarkDirty();
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        return PageImage().copy();
    }
    // The colour at a point of the page given in page units at zoom level 1.
    QRgb At(float x, float y) const
    {
        const float z = Canvas->ZoomFactor();
        return Rgb(PageImage(), int(x * z), int(y * z));
    }

    QTemporaryDir m_folder;
};

::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance = 12)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    return ::testing::AssertionSuccess();
}

// Each photo of the page is decoded ahead once, and nothing is decoded while the objects draw, at zoom
// level 1 and zoom level 4 alike; one PNG photo on two shapes of different sizes is decoded once, and the
// smaller draws from a level made from that decode.
TEST_F(TexturePhotosTest, EachPhotoIsDecodedAheadOnceAndNothingWhileTheObjectsDraw)
{
    AddShape(Photo("red.jpg", FilledImage(1600, 1200, 0xFFFF0000)), RectF(10, 10, 120, 90));
    AddShape(Photo("green.jpg", FilledImage(1600, 1200, 0xFF00FF00)), RectF(140, 10, 120, 90));
    const QString blue = Photo("blue.png", FilledImage(1600, 1200, 0xFF0000FF));
    AddShape(blue, RectF(270, 10, 120, 90));
    AddShape(blue, RectF(270, 110, 40, 30));
    for (const unsigned level : {1u, 4u, 1u})
    {
        SCOPED_TRACE(level);
        Canvas->SetZoom(level);
        ReleaseDecodedPictures();
        MarkDirty();
        const long long decodes = Gdiplus::PictureDecodes();
        const long long ahead = PictureDecodesAhead();
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 3);
        EXPECT_EQ(PictureDecodesAhead() - ahead, 3);
        EXPECT_TRUE(Near(At(70, 55), Red));
        EXPECT_TRUE(Near(At(200, 55), Green));
        EXPECT_TRUE(Near(At(330, 55), Blue));
        EXPECT_TRUE(Near(At(290, 125), Blue));
    }
    // A zoom step that needs the photos larger decodes each ahead once more.
    const long long decodes = Gdiplus::PictureDecodes();
    const long long ahead = PictureDecodesAhead();
    Canvas->SetZoom(4);
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 3);
    EXPECT_EQ(PictureDecodesAhead() - ahead, 3);
}

// The same page at the same zoom shows the same pixels whatever it went through before. The photos are
// fine lines, which a render drawing from a decode larger than it needs without averaging shows as a
// coarse false grid.
TEST_F(TexturePhotosTest, ThePageLooksAsAFreshRenderWhateverCameBefore)
{
    AddShape(Photo("lines.jpg", StripedPicture(2400, 1600, 8)), RectF(10, 10, 180, 120));
    AddShape(Photo("wide.jpg", StripedPicture(2400, 1600, 16)), RectF(200, 20, 150, 100));
    const QImage fresh = FreshPage();

    struct Case
    {
        const char* What;
        std::function<void(CCanvasView&)> Before;
    };
    const Case cases[] = {
        {"a visit to zoom 4.5",
         [](CCanvasView& canvas)
         {
             canvas.SetZoom(5);
             canvas.SetZoom(1);
         }},
        {"an export at four times the view",
         [](CCanvasView& canvas) { ASSERT_NE(canvas.RenderPageBitmap(1600, 800, FALSE, FALSE), nullptr); }},
        {"an export at the album's resolution", [](CCanvasView& canvas)
         { ASSERT_NE(canvas.RenderPageBitmap(100000, 100000, FALSE, TRUE), nullptr); }},
        {"an edit undone across a zoom",
         [](CCanvasView& canvas)
         {
             canvas.SaveUndoState(TRUE);
             canvas.Elements[1]->Frame.X += 5.0f;
             canvas.Elements[1]->Dirty = TRUE;
             canvas.RedrawPage(FALSE, TRUE, FALSE);
             canvas.SetZoom(4);
             canvas.Undo();
             canvas.Undo();
             canvas.SetZoom(1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        ASSERT_NO_FATAL_FAILURE(c.Before(*Canvas));
        // As the page shows after it, and after an edit redraws every object: pixel for pixel, since every
        // level of a photo is made one way however it was reached.
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        for (const bool edit : {false, true})
        {
            if (edit)
            {
                MarkDirty();
                Canvas->RedrawPage(FALSE, TRUE, FALSE);
            }
            const QImage& page = PageImage();
            ASSERT_EQ(page.size(), fresh.size());
            int differing = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    differing += page.pixel(x, y) != fresh.pixel(x, y);
            EXPECT_EQ(differing, 0) << (edit ? "after an edit" : "as shown");
        }
    }
}

// Decoding threads whose start "succeeds" and whose work never runs (as when the system makes no thread
// and nothing tells) leave their photos to the calling thread: the page is drawn with every photo, each
// decoded once, and the work run late does nothing.
TEST_F(TexturePhotosTest, ThePageIsDrawnWhenNoDecodingThreadRuns)
{
    AddShape(Photo("red.jpg", FilledImage(1600, 1200, 0xFFFF0000)), RectF(10, 10, 120, 90));
    AddShape(Photo("green.jpg", FilledImage(1600, 1200, 0xFF00FF00)), RectF(140, 10, 120, 90));
    AddShape(Photo("blue.jpg", FilledImage(1600, 1200, 0xFF0000FF)), RectF(270, 10, 120, 90));
    std::vector<std::function<void()>> neverRun;
    SetDecodeThreadStarter([&neverRun](std::function<void()> work) { neverRun.push_back(std::move(work)); });
    const long long decodes = Gdiplus::PictureDecodes();
    const QImage page = FreshPage();
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 3);
    EXPECT_TRUE(Near(Rgb(page, 70, 55), Red));
    EXPECT_TRUE(Near(Rgb(page, 200, 55), Green));
    EXPECT_TRUE(Near(Rgb(page, 330, 55), Blue));
    EXPECT_FALSE(neverRun.empty());
    for (const auto& work : neverRun)
        work();
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 3);
}

// With a budget that keeps fewer of the page's photos than it shows, the photos it cannot keep until they
// are drawn are left to the render instead of being decoded ahead and again while the page draws: each
// photo is decoded once in all, at zoom level 1 and zoom level 4.
TEST_F(TexturePhotosTest, PhotosTheBudgetCannotKeepAreDecodedOnceWhileThePageDraws)
{
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (int i = 0; i < 6; ++i)
        AddShape(Photo(QStringLiteral("photo%1.png").arg(i).toLatin1().constData(),
                       FilledImage(1600, 1200, colours[i])),
                 RectF(10.0f + 130.0f * float(i % 3), 10.0f + 100.0f * float(i / 3), 120, 90));
    for (const unsigned level : {1u, 4u})
    {
        SCOPED_TRACE(level);
        SetDecodedPictureBudget(DefaultDecodedPictureBudget());
        Canvas->SetZoom(level);
        FreshPage();
        // Each photo is needed at one level of one size: room for four of the six.
        const size_t perPhoto = DecodedPictureBytes() / 6;
        ASSERT_GT(perPhoto, 0u);
        SetDecodedPictureBudget(4 * perPhoto + perPhoto / 2);
        const long long decodes = Gdiplus::PictureDecodes();
        const long long ahead = PictureDecodesAhead();
        FreshPage();
        EXPECT_EQ(PictureDecodesAhead() - ahead, 4);
        EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 6) << "decodes ahead and while drawing";
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(Near(At(70.0f + 130.0f * float(i % 3), 55.0f + 100.0f * float(i / 3)), colours[i]))
                << i;
    }
}

// Sound pictures of fewer than 32 bits a pixel, larger than 4096 pixels a side, draw on the page as
// document photos with their colours in place: an A4 600-dpi 1-bit scan (TIFF), a palette BMP and a GIF.
TEST_F(TexturePhotosTest, LowDepthScansAndPalettePicturesDrawOnThePage)
{
    QImage scan(4960, 7016, QImage::Format_Mono);
    scan.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < scan.height(); ++y)
        std::memset(scan.scanLine(y), y < scan.height() / 2 ? 0xFF : 0x00, size_t(scan.bytesPerLine()));
    const QString scanPath = m_folder.filePath(QStringLiteral("scan.tif"));
    QImageWriter tiff(scanPath, "tiff");
    tiff.setCompression(1);
    ASSERT_TRUE(tiff.write(scan));
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(
        WholePhoto(FromQString(scanPath), STORE_FILE, RectF(10, 10, 100, 140), 4960, 7016))));
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(
        WholePhoto(FromQString(File(QStringLiteral("palette.bmp"), HalvesRle8Bmp({9000, 9000}))), STORE_FILE,
                   RectF(120, 10, 100, 140), 9000, 9000))));
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(
        WholePhoto(FromQString(File(QStringLiteral("palette.gif"), HalvesGif({6000, 6000}, {6000, 6000}))),
                   STORE_FILE, RectF(230, 10, 100, 140), 6000, 6000))));
    const QImage page = FreshPage();
    const float z = Canvas->ZoomFactor();
    const auto at = [&](float x, float y) { return Rgb(page, int(x * z), int(y * z)); };
    EXPECT_TRUE(Near(at(60, 40), 0xFF000000)) << "the scan's upper half";
    EXPECT_TRUE(Near(at(60, 120), 0xFFFFFFFF)) << "the scan's lower half";
    for (const float x : {170.0f, 280.0f})
    {
        EXPECT_TRUE(Near(at(x, 40), IndexedUpperColour)) << x;
        EXPECT_TRUE(Near(at(x, 120), IndexedLowerColour)) << x;
    }
}

// Picture files whose head is damaged (a JPEG cut after its first bytes, or one whose blocks were lost), and
// files of formats the designer does not read (SVG, WebP, TGA ...), are of no known size, never crash the
// designer and leave the rest of the page drawn: read as a document's picture (the document's check says it
// cannot be read), as a texture, and decoded at a level.
TEST_F(TexturePhotosTest, DamagedHeadsAndFormatsNotReadAreOfNoKnownSizeAndThePageStillDraws)
{
    const QString sound = File(QStringLiteral("sound.png"), QByteArray());
    ASSERT_TRUE(FilledImage(160, 120, 0xFFFF0000).save(sound, "png"));
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(TextureShape(sound, RectF(10, 10, 120, 90)))));
    std::vector<DamagedHead> heads = DamagedJpegHeads();
    const std::vector<ForeignPicture> foreign =
        ForeignPictures(File(QStringLiteral("big.png"), BlackPng(16000, 8000)));
    for (const ForeignPicture& picture : foreign)
        heads.push_back({picture.Name.c_str(), picture.Bytes});
    float x = 140;
    for (const DamagedHead& head : heads)
    {
        SCOPED_TRACE(head.Name);
        const QString path =
            File(QString::fromLatin1(head.Name).replace(u' ', u'_') + QStringLiteral(".jpg"), head.Bytes);
        const CString name = FromQString(path);

        EXPECT_FALSE(Gdiplus::ReadPictureHeader(head.Bytes).Size.isValid());
        Gdiplus::DecodeResult result = Gdiplus::DecodeResult::Decoded;
        EXPECT_TRUE(Gdiplus::DecodePictureLevel(head.Bytes, 8, &result).isNull());
        EXPECT_EQ(result, Gdiplus::DecodeResult::Damaged);

        PictureSourceData source(name, STORE_FILE);
        EXPECT_TRUE(source.Exists());
        EXPECT_FALSE(source.FullSize().isValid());
        EXPECT_FALSE(CanReadPictureSource(name, STORE_FILE));

        // As a texture, and as a document's photo.
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(TextureShape(path, RectF(x, 10, 40, 40)))));
        Canvas->ZOrder.Add(static_cast<UINT>(
            Canvas->Elements.Add(WholePhoto(name, STORE_FILE, RectF(x, 110, 40, 40), 64, 48))));
        x += 50;
    }
    ReleaseDecodedPictures();
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    const float zoom = Canvas->ZoomFactor();
    EXPECT_EQ(Rgb(PageImage(), int(70 * zoom), int(55 * zoom)), Red) << "the sound texture beside them";
}

// The same in a child process whose every allocation and free fills the memory with a byte, as in a
// designer that has run a while: a fresh process reads zeros where an uninitialised value would be read.
TEST(TexturePhotosInAUsedHeapTest, DamagedHeadsNeverCrashTheDesigner)
{
    ExpectPassesWithTheHeapFilled(
        "TexturePhotosTest.DamagedHeadsAndFormatsNotReadAreOfNoKnownSizeAndThePageStillDraws");
}

} // namespace
