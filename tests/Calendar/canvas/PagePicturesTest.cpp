// The pictures a page draws are reported by every kind of object, also by the objects that hold others
// (group members, comic texts, calendar fills and items), decoded ahead side by side before the objects
// render, and found there by the render; page backgrounds, masks and overlays are decoded no larger than
// they are drawn, through the kept decoded pictures.

#include "PageKindsSupport.h"
#include "RenderTestSupport.h"

#include "Calendar/settings/DecodedPictures.h"
#include "platform/graphics/ImageCodec.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

// Makes the style's fill the picture file as a texture.
void FillWithTexture(CFontstyle& style, const CString& path)
{
    style.FillType = 3;
    style.Texture.StoreKind = STORE_FILE;
    style.Texture.PathMode = 2;
    style.Texture.Name = path;
}

std::unique_ptr<CFontstyle> TextureStyle(const CString& path)
{
    auto style = std::make_unique<CFontstyle>();
    FillWithTexture(*style, path);
    return style;
}

// A reference to the picture file (a mask or an overlay of a picture, a page background).
CResImage FileReference(const CString& path)
{
    CResImage reference;
    reference.StoreKind = STORE_FILE;
    reference.PathMode = 2;
    reference.Name = path;
    return reference;
}

std::set<std::string> NamesOf(const std::vector<PictureNeed>& needs)
{
    std::set<std::string> names;
    for (const PictureNeed& need : needs)
        names.insert(need.Name.GetString());
    return names;
}

class PagePicturesTest : public PageKindsFixture
{
protected:
    void SetUp() override
    {
        App();
        PageKindsFixture::SetUp();
        ReleaseDecodedPictures();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        ReleaseDecodedPictures();
        PageKindsFixture::TearDown();
    }

    // A JPEG photo of 1600 x 1200 pixels, of its own colour, in the test's folder.
    CString Photo(const char* name)
    {
        QImage photo(1600, 1200, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(int(qHash(QByteArray(name)) % 360), 200, 200));
        const QString path = m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg"));
        EXPECT_TRUE(photo.save(path, "JPEG", 80));
        return CString(path.toLocal8Bit().constData());
    }
    // A shape of the canvas with its fill style replaced.
    CRendImage* AddShape(RectF frame, std::unique_ptr<CFontstyle> style)
    {
        CRendImage* shape = Place(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + 2), frame);
        shape->Styles.RemoveAll();
        shape->Styles.Add(std::move(style));
        return shape;
    }
    // Makes the two objects on top of the page a group (fill mode 3) or a compound shape (0).
    CRendImage* CombineTheTwoPlacedLast(int fillMode)
    {
        SelectTheTwoPlacedLast();
        Canvas->GroupSelection(fillMode);
        return Canvas->Elements[static_cast<int>(Canvas->ZOrder[Canvas->ZOrder.GetSize() - 1])];
    }

    QTemporaryDir m_dir;
};

// Each kind reports the pictures its render draws: a picture its photo, overlay and mask; a group what
// its members draw; a compound shape its own fill (its parts' styles are not drawn); a comic its fill and
// the fills of its texts; a calendar its own and its bands' fills and what its items draw; word art the
// texture its characters share, once.
TEST_F(PagePicturesTest, EveryKindReportsThePicturesItDraws)
{
    struct Case
    {
        const char* what;
        std::function<CRendImage*()> make;
        std::vector<CString> drawn;
        // Each picture is reported at one level (a calendar's items report theirs each; a text reports
        // the tile of each of its characters, which here all take one level).
        bool once = true;
    };
    const CString photo = Photo("photo"), overlay = Photo("overlay"), mask = Photo("mask");
    const CString memberFill = Photo("memberfill"), memberPhoto = Photo("memberphoto");
    const CString compoundFill = Photo("compoundfill"), partFill = Photo("partfill");
    const CString comicFill = Photo("comicfill"), textFill = Photo("textfill");
    const CString blockFill = Photo("blockfill"), titleFill = Photo("titlefill"), dayFill = Photo("dayfill"),
                  itemFill = Photo("itemfill");
    const CString artFill = Photo("artfill");
    const Case cases[] = {
        {"a picture",
         [&]
         {
             auto picture = WholePhoto(photo, STORE_FILE, RectF(20, 20, 160, 120), 1600, 1200);
             picture->ResImage2 = FileReference(overlay);
             picture->ResImage1 = FileReference(mask);
             return Place(std::move(picture), RectF(20, 20, 160, 120));
         },
         {photo, overlay, mask}},
        {"a group",
         [&]
         {
             AddShape(RectF(20, 20, 100, 70), TextureStyle(memberFill));
             Place(WholePhoto(memberPhoto, STORE_FILE, RectF(130, 20, 80, 60), 1600, 1200),
                   RectF(130, 20, 80, 60));
             return CombineTheTwoPlacedLast(3);
         },
         {memberFill, memberPhoto}},
        {"a compound shape",
         [&]
         {
             AddShape(RectF(20, 20, 100, 70), TextureStyle(partFill));
             AddShape(RectF(100, 40, 60, 40), std::make_unique<CFontstyle>());
             CRendImage* compound = CombineTheTwoPlacedLast(0);
             compound->Styles.RemoveAll();
             compound->Styles.Add(TextureStyle(compoundFill));
             return compound;
         },
         {compoundFill}},
        {"a comic",
         [&]
         {
             auto comic = std::make_unique<CCartoonImage>();
             auto part = std::make_unique<CCartoonElement>();
             part->Shape = CreateShapeByType(453, OWNER_KIND_CARTOON);
             part->TextBox = RectF(5, 5, 90, 50);
             part->Text->Text = "Hi!";
             for (int i = 0; i < 3; ++i)
                 part->Text->Styles.Add(TextureStyle(textFill));
             comic->Parts.Add(std::move(part));
             comic->Styles.Add(TextureStyle(comicFill));
             return Place(std::move(comic), RectF(20, 20, 100, 60));
         },
         {comicFill, textFill}},
        {"a calendar",
         [&]
         {
             Canvas->InsertCalendarAt(Canvas->CanvasToClient(10, 10).x, Canvas->CanvasToClient(10, 10).y);
             auto* calendar = dynamic_cast<CCalendarImage*>(
                 Canvas->Elements[static_cast<int>(Canvas->ZOrder[Canvas->ZOrder.GetSize() - 1])]);
             calendar->Styles.RemoveAll();
             calendar->Styles.Add(TextureStyle(blockFill));
             FillWithTexture(calendar->TitleFill, titleFill);
             FillWithTexture(calendar->DateFill, dayFill);
             // The day numbers of the month.
             for (auto& item : calendar->Items)
                 if (item && item->ItemKind / 10 == ITEM_DAY / 10)
                     for (auto& style : item->Styles)
                         style = TextureStyle(itemFill);
             calendar->Dirty = TRUE;
             return calendar;
         },
         {blockFill, titleFill, dayFill, itemFill},
         false},
        {"word art",
         [&]
         {
             auto art = std::make_unique<CArtfont>();
             art->Text = "Ring";
             for (int i = 0; i < 4; ++i)
                 art->Styles.Add(TextureStyle(artFill));
             return Place(std::move(art), RectF(20, 20, 150, 40));
         },
         {artFill}},
    };

    std::set<std::string> everyPhoto;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRendImage* object = c.make();
        ASSERT_TRUE(object);
        std::set<std::string> expected;
        for (const CString& name : c.drawn)
            expected.insert(name.GetString());
        everyPhoto.insert(expected.begin(), expected.end());
        std::vector<PictureNeed> needs;
        object->CollectPictures(Canvas->ZoomFactor(), needs);
        EXPECT_EQ(NamesOf(needs), expected);
        if (c.once)
        {
            std::set<std::pair<std::string, int>> levels;
            for (const PictureNeed& need : needs)
            {
                const PictureSourceData source(need.Name, need.Store);
                levels.insert(
                    {need.Name.GetString(), source.LevelToCover(need.NeededFor(source.FullSize()))});
            }
            EXPECT_EQ(levels.size(), expected.size());
        }
        for (const PictureNeed& need : needs)
        {
            const QSize needed = need.NeededFor(QSize(1600, 1200));
            EXPECT_FALSE(needed.isEmpty()) << need.Name.GetString();
            EXPECT_LE(needed.width(), 1600) << need.Name.GetString();
        }
    }

    // The page's render has every one of them decoded ahead at the zoom, once each, and the render then
    // finds them there: nothing is decoded while the objects draw. The compound shape's part is not drawn,
    // so not decoded.
    for (unsigned level : {1u, 4u})
    {
        SCOPED_TRACE(level);
        Canvas->SetZoom(level);
        ReleaseDecodedPictures();
        const float z = Canvas->ZoomFactor();
        std::vector<PictureNeed> needs;
        Canvas->CollectObjectPictures(z, true, needs);
        EXPECT_EQ(NamesOf(needs), everyPhoto);
        const long long before = Gdiplus::PictureDecodes();
        Canvas->DecodePagePicturesAhead(z, true);
        EXPECT_EQ(Gdiplus::PictureDecodes() - before, (long long)everyPhoto.size())
            << "each photo drawn is decoded once, the part's photo not at all";
        const long long ahead = Gdiplus::PictureDecodes();
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        EXPECT_EQ(Gdiplus::PictureDecodes() - ahead, 0) << "the render found every photo decoded";
    }
}

// What an object reports at a scale is decoded ahead as exactly the levels of the JPEG photo that its render
// alone decodes, and the render then decodes nothing and draws the same pixels: word art fills each
// character with a tile of its own (its text box with one of the frame), a shape its outline's bounds.
// The scales take the tiles across the photo's levels (an eighth, 200 x 150, to a quarter and a half),
// a wide and a narrow or a large and a small character apart, and a shape's tile to just under a level where
// its frame grown by a tenth would be over it.
TEST_F(PagePicturesTest, AnObjectReportsTheTilesItsFillsAskFor)
{
    const CString texture = Photo("tiles");
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<CRendImage>()> make;
        // Some scale has fills of the object take two levels at once.
        bool severalLevels;
    };
    const auto wordArt = [&](bool mixedSizes, bool textBox)
    {
        return [&texture, mixedSizes, textBox]() -> std::unique_ptr<CRendImage>
        {
            auto art = std::make_unique<CArtfont>();
            art->Text = "Wig";
            for (int i = 0; i < 3; ++i)
                art->Styles.Add(TextureStyle(texture));
            if (mixedSizes)
                art->Styles[0]->LogFont.lfHeight *= 3;
            if (textBox)
                FillWithTexture(art->BackgroundStyle, texture);
            art->Frame = RectF(20, 20, 120, 40);
            return art;
        };
    };
    const auto shape = [&](int preset)
    {
        return [&texture, preset]() -> std::unique_ptr<CRendImage>
        {
            auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + preset);
            FillWithTexture(*shape->Styles[0], texture);
            shape->Frame = RectF(20, 20, 100, 70);
            return shape;
        };
    };
    const Case cases[] = {{"word art (a wide and a narrow character)", wordArt(false, false), true},
                          {"word art with a large and a small character", wordArt(true, false), true},
                          {"word art in a filled text box", wordArt(false, true), true},
                          {"a shape", shape(2), false},
                          {"another shape", shape(5), false}};
    for (const Case& c : cases)
    {
        std::set<long long> aheadCounts;
        for (float scale : {0.8f, 1.9f, 2.0f, 3.0f, 4.0f, 5.0f, 6.5f, 8.0f, 11.0f})
        {
            SCOPED_TRACE(testing::Message() << c.what << " at " << scale);
            // The render alone: each level it fills with is decoded once.
            ReleaseDecodedPictures();
            std::unique_ptr<CRendImage> alone = c.make();
            long long before = Gdiplus::PictureDecodes();
            Gdiplus::Bitmap* drawnAlone = alone->GetBitmap(0, 0, 0, 0, scale, nullptr, 0);
            ASSERT_TRUE(drawnAlone);
            const long long aloneDecodes = Gdiplus::PictureDecodes() - before;

            ReleaseDecodedPictures();
            std::unique_ptr<CRendImage> object = c.make();
            std::vector<PictureNeed> needs;
            object->CollectPictures(scale, needs);
            before = Gdiplus::PictureDecodes();
            DecodePicturesAhead(needs);
            const long long ahead = Gdiplus::PictureDecodes() - before;
            aheadCounts.insert(ahead);
            EXPECT_EQ(ahead, aloneDecodes) << "a level decoded ahead that the render does not fill with";
            before = Gdiplus::PictureDecodes();
            Gdiplus::Bitmap* drawn = object->GetBitmap(0, 0, 0, 0, scale, nullptr, 0);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(Gdiplus::PictureDecodes() - before, 0) << "the render decoded a level of its own";
            EXPECT_EQ(drawn->Image(), drawnAlone->Image()) << "reporting changed what is drawn";
        }
        EXPECT_EQ(*aheadCounts.rbegin() >= 2, c.severalLevels) << c.what;
    }
}

// A page background photo is decoded for an output no larger than it is drawn (tiled, centred or
// stretched), and drawn.
TEST_F(PagePicturesTest, ABackgroundPhotoIsDecodedNoLargerThanItIsDrawn)
{
    const CString path = Photo("background");
    Canvas->Background = FileReference(path);
    Canvas->BackgroundScaleIndex = 1;
    const QRgb colour = [&]
    {
        QImage photo(QString::fromLocal8Bit(path.GetString()));
        return photo.pixel(800, 600) & 0xFFFFFF;
    }();
    // A 200-pixel output of the 200 mm page: q = 200 x 50.8 / 200 / 300 = 0.169, a tile of 271 x 203
    // pixels, covered by a quarter of the photo; stretched, the page's 2:1 part of it (1600 x 800)
    // covers 200 pixels across at an eighth.
    const struct
    {
        int pageMode;
        QSize kept;
    } cases[] = {{3, QSize(400, 300)}, {1, QSize(400, 300)}, {2, QSize(200, 150)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pageMode);
        ReleaseDecodedPictures();
        Canvas->PageMode = c.pageMode;
        // The output's decodes are given back when the last output scope ends: this one keeps them to
        // be measured.
        const DecodedPicturesForOutput measured;
        std::unique_ptr<Gdiplus::Bitmap> page = Canvas->RenderPageBitmap(200, 100, FALSE, FALSE);
        ASSERT_TRUE(page);
        const QRgb centre = Rgb(page->Image(), 100, 50);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((centre >> shift) & 0xFF), int((colour >> shift) & 0xFF), 6);
        EXPECT_EQ(DecodedPictureBytes(), size_t(c.kept.width()) * size_t(c.kept.height()) * 4);
    }
}

// The overlay and the mask of a picture are decoded no larger than the picture they are drawn over.
TEST_F(PagePicturesTest, MaskAndOverlayPhotosAreDecodedAtThePicturesSize)
{
    const CString photo = Photo("photo"), overlay = Photo("overlay"), mask = Photo("mask");
    auto picture = WholePhoto(photo, STORE_FILE, RectF(20, 20, 160, 120), 1600, 1200);
    picture->ResImage2 = FileReference(overlay);
    picture->ResImage1 = FileReference(mask);
    CRendImage* placed = Place(std::move(picture), RectF(20, 20, 160, 120));
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    ASSERT_TRUE(placed->CacheBitmap);
    // The picture is 160 x 120 view pixels at the zoom: an eighth of each photo (200 x 150) covers it.
    const float z = Canvas->ZoomFactor();
    ASSERT_LE(160.0f * z, 200.0f);
    EXPECT_EQ(DecodedPictureBytes(), size_t(3) * 200 * 150 * 4);
}

} // namespace
