// Picture files whose head is damaged (a JPEG cut after its first bytes, or one whose blocks were lost)
// are of no known size, never crash the designer and leave the rest of the page drawn: read as a
// document's picture, as a texture, and decoded at a level. Run again in a child process whose heap is
// filled with a byte on every allocation and free, as in a designer that has run a while: a fresh process
// reads zeros where an uninitialised value would be read.

#include "RenderTestSupport.h"
#include "TexturePhotoSupport.h"

#include "Calendar/settings/DecodedPictures.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/platform/core/ChildTestProcess.h"
#include "tests/platform/graphics/EncodedPictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace
{

class DamagedPictureHeadsTest : public RenderFixture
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
        ReleaseDecodedPictures();
        RenderFixture::TearDown();
    }
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(DamagedPictureHeadsTest, AreOfNoKnownSizeAndThePageStillDraws)
{
    const QString sound = File(QStringLiteral("sound.png"), QByteArray());
    ASSERT_TRUE(FilledImage(160, 120, 0xFFFF0000).save(sound, "png"));
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(TextureShape(sound, RectF(10, 10, 120, 90)))));
    const std::vector<DamagedHead> heads = DamagedJpegHeads();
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

// The same in a child process whose every allocation and free fills the memory with a byte.
TEST(DamagedPictureHeadsInAUsedHeapTest, NeverCrashTheDesigner)
{
    ExpectPassesWithTheHeapFilled("DamagedPictureHeadsTest.AreOfNoKnownSizeAndThePageStillDraws");
}

} // namespace
