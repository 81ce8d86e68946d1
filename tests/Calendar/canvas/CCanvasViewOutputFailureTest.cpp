// An output page is whole or not made: an object, nested member, background, layer or texture tile that
// cannot be drawn at the output's scale (past the render limit, a photo too large to decode, a bitmap the
// output's allowance refuses) makes RenderPageBitmap give no page, and the callers show their messages.
// A photo whose source is missing keeps its own look (the empty frame) and the page is made.

#include "RenderTestSupport.h"
#include "TexturePhotoSupport.h"

#include "Calendar/pageobjects/RenderHelpers.h"
#include "tests/Calendar/calendar/CalendarBlockTestSupport.h"
#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{

constexpr QRgb Blue = 0x0000FF;

// The output asked for: twice the view's 400 x 200 pixels, 4 pixels a millimetre.
constexpr int OutputWidth = 800;
constexpr int OutputHeight = 400;

class OutputFailureFixture : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override
    {
        m_held.clear();
        RenderFixture::TearDown();
    }

    // A photo file made in the test's folder; name only, nothing written, for a missing one.
    QString PhotoFile(const char* name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        if (!bytes.isEmpty())
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return path;
    }
    QString OversizedPhoto()
    {
        return PhotoFile("huge.png", BlackPng(OversizedPictureSide, OversizedPictureSide));
    }

    // A photo object of the file over the frame, whose whole source is shown.
    static std::unique_ptr<CRendImage> Photo(const QString& path, RectF frame, float sourceSide)
    {
        std::unique_ptr<CRendImage> photo =
            WholePhoto(FromQString(path), STORE_FILE, frame, sourceSide, sourceSide);
        photo->RenderRect = frame;
        return photo;
    }

    void Add(std::unique_ptr<CRendImage> object)
    {
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
    }

    // Output renders that keep all but a few pixels of an output's allowance until the test ends.
    void HoldTheOutputAllowance()
    {
        const OutputRenderScope output(double(OutputWidth) * OutputHeight);
        std::vector<std::unique_ptr<Gdiplus::Bitmap>> taken = TakeAllRenderMemory();
        m_held.insert(m_held.end(), std::make_move_iterator(taken.begin()),
                      std::make_move_iterator(taken.end()));
        ASSERT_LT(FreeRenderPixels(), double(OutputWidth) * OutputHeight);
    }

    std::unique_ptr<Gdiplus::Bitmap> Output()
    {
        return Canvas->RenderPageBitmap(OutputWidth, OutputHeight, FALSE, FALSE);
    }

    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_held;
};

// A photo cropped so deep into a 20000 x 15000 baseline JPEG that the screen needs its full size, refused
// for its size (1,148 MB, beyond the 1 GB one decode may hold), is drawn on the screen from its half (287
// MB), scaled up into its frame: each quarter of the crop in its colour at its place, nothing of the rest
// of the photo. An output of the page, which needs the full size too, makes no page and counts the
// failure, so that it stops with its message.
TEST_F(OutputFailureFixture, APhotoRefusedForItsSizeIsDrawnFromASmallerLevelOnTheScreenOnly)
{
    // The crop: 256 x 128 source pixels in whole blocks of the JPEG's colour, its quarters red, blue,
    // green and yellow, the photo grey around it.
    constexpr int W = 20000, H = 15000, CropX = 9984, CropY = 7488, CropW = 256, CropH = 128;
    constexpr QRgb Quarters[2][2] = {{0xFF0000, 0x0000FF}, {0x00FF00, 0xFFFF00}};
    const auto fillRow = [&](int y, std::vector<QRgb>& row)
    {
        std::fill(row.begin(), row.end(), 0xFF808080);
        if (y < CropY || y >= CropY + CropH)
            return;
        const bool lower = y >= CropY + CropH / 2;
        for (int x = CropX; x < CropX + CropW; ++x)
            row[size_t(x)] = 0xFF000000 | Quarters[lower][x >= CropX + CropW / 2];
    };
    const QString path = PhotoFile("deep.jpg", JpegOfRows(W, H, fillRow));
    // 160 x 80 view pixels for the 256 x 128 source pixels: more than the half has, so the full size.
    const RectF frame(40.0f, 40.0f, 160.0f, 80.0f);
    std::unique_ptr<CRendImage> photo = WholePhoto(FromQString(path), STORE_FILE, frame, float(W), float(H));
    photo->CropRect = photo->CropBase = RectF(float(CropX), float(CropY), float(CropW), float(CropH));
    photo->RenderRect = frame;
    Add(std::move(photo));

    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    const auto near = [](QRgb actual, QRgb expected)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 40)
                return false;
        return true;
    };
    // Each quarter of the frame (80 x 40 view pixels) at its centre and a few pixels in from its corners.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const int left = 40 + 80 * column, top = 40 + 40 * row;
            for (const QPoint point :
                 {QPoint(left + 40, top + 20), QPoint(left + 5, top + 5), QPoint(left + 74, top + 5),
                  QPoint(left + 5, top + 34), QPoint(left + 74, top + 34)})
                EXPECT_TRUE(near(Rgb(PageImage(), point.x(), point.y()), Quarters[row][column]))
                    << std::hex << Rgb(PageImage(), point.x(), point.y()) << " at " << std::dec << point.x()
                    << ", " << point.y();
        }
    EXPECT_EQ(Rgb(PageImage(), 36, 80), 0xFFFFFFu);

    const long long failedBefore = FailedRenderBitmaps();
    EXPECT_EQ(Output(), nullptr);
    EXPECT_GT(FailedRenderBitmaps(), failedBefore);
}

class OutputFailureTest;

struct FailureCase
{
    const char* Name;
    std::function<void(OutputFailureTest&)> Arrange;
    // The output page is made.
    bool Page;
};

class OutputFailureTest : public OutputFailureFixture, public ::testing::WithParamInterface<FailureCase>
{
public:
    // For the cases, which arrange the page through the fixture.
    using OutputFailureFixture::Add;
    using OutputFailureFixture::HoldTheOutputAllowance;
    using OutputFailureFixture::OversizedPhoto;
    using OutputFailureFixture::Photo;
    using OutputFailureFixture::PhotoFile;
    CCanvasView& View() { return *Canvas; }
};

TEST_P(OutputFailureTest, GivesAWholePageOrNone)
{
    const FailureCase& c = GetParam();
    // A red object under everything: a page that is made shows it.
    AddSolid(0xFF0000, RectF(150.0f, 150.0f, 40.0f, 20.0f));
    ASSERT_NO_FATAL_FAILURE(c.Arrange(*this));
    Canvas->RedrawPage(FALSE, TRUE, FALSE);

    const long long failedBefore = FailedRenderBitmaps();
    const std::unique_ptr<Gdiplus::Bitmap> page = Output();
    EXPECT_EQ(page != nullptr, c.Page);
    EXPECT_EQ(FailedRenderBitmaps() == failedBefore, c.Page);
    if (page)
    {
        EXPECT_EQ(Rgb(page->Image(), 340, 320), 0xFF0000u);
    }
    EXPECT_EQ(theEnvParam.RenderingOutput, 0);

    // The screen still draws the page afterwards.
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 170, 160), 0xFF0000u);
}

using F = OutputFailureTest;

const FailureCase Cases[] = {
    {"CalendarBlockWithinTheRenderLimit",
     [](F& t) { t.Add(January2012Block(RectF(10.0f, 10.0f, 140.0f, 120.0f))); }, true},
    // 20000 page units at 2 pixels each: past 32767 pixels a side.
    {"CalendarBlockPastTheRenderLimit",
     [](F& t) { t.Add(January2012Block(RectF(-19000.0f, 10.0f, 20000.0f, 120.0f))); }, false},
    // The source is missing: the photo keeps its empty frame, which is its look everywhere.
    {"PhotoWhoseFileIsMissing",
     [](F& t) { t.Add(F::Photo(t.PhotoFile("missing.png", {}), RectF(10.0f, 10.0f, 100.0f, 50.0f), 64.0f)); },
     true},
    {"PhotoTooLargeToDecode",
     [](F& t) {
         t.Add(F::Photo(t.OversizedPhoto(), RectF(10.0f, 10.0f, 100.0f, 50.0f), float(OversizedPictureSide)));
     },
     false},
    {"PhotoTooLargeToDecodeInAGroup",
     [](F& t)
     {
         std::vector<std::unique_ptr<CRendImage>> members;
         members.push_back(
             F::Photo(t.OversizedPhoto(), RectF(10.0f, 10.0f, 60.0f, 40.0f), float(OversizedPictureSide)));
         members.push_back(std::make_unique<SolidObject>(Blue, RectF(80.0f, 10.0f, 40.0f, 40.0f)));
         t.Add(GroupOf(members));
     },
     false},
    {"BackgroundTooLargeToDecode",
     [](F& t)
     {
         CCanvasView& view = t.View();
         view.Background.Name = FromQString(t.OversizedPhoto());
         view.Background.StoreKind = STORE_FILE;
         view.Background.PathMode = 0;
         view.PageMode = 2;
     },
     false},
    // The objects' own renders need none of the held allowance here; only the template layer does.
    {"AllowanceHeldWithoutTemplates", [](F& t) { t.HoldTheOutputAllowance(); }, true},
    // The page's own fill is a texture: its tile is a render bitmap of the output.
    {"PageTextureFill",
     [](F& t) { FillWithPictureFile(t.View().CurrentStyle, t.PhotoFile("texture.png", BlackPng(400, 400))); },
     true},
    {"PageTextureTileCannotBeHad",
     [](F& t)
     {
         FillWithPictureFile(t.View().CurrentStyle, t.PhotoFile("texture.png", BlackPng(400, 400)));
         t.HoldTheOutputAllowance();
     },
     false},
    {"TexturePhotoTooLargeToDecode",
     [](F& t) { t.Add(TextureShape(t.OversizedPhoto(), RectF(10.0f, 10.0f, 100.0f, 50.0f))); }, false},
    {"TemplateLayerCannotBeHad",
     [](F& t)
     {
         t.View().TemplateObjects.SetAt(0, std::make_unique<SolidObject>(Blue, RectF(0, 0, 50, 50)));
         t.HoldTheOutputAllowance();
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Outputs, OutputFailureTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.Name; });

} // namespace
