// The page bitmap of the screen, the page bitmap in output form and the selection notices, with pixel
// probes on the bitmaps the canvas renders.

#include "PageKindsSupport.h"
#include "RenderTestSupport.h"

#include "Calendar/canvas/PagePreview.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/ui/FileDialog.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <vector>

namespace
{

using CanvasRenderTest = RenderFixture;

TEST_F(CanvasRenderTest, SelectedObjectsAreLeftOutOnlyWithoutTheSelection)
{
    AddSolid(Red, RectF(10, 10, 40, 20));
    AddSolid(Blue, RectF(100, 10, 40, 20));
    Canvas->Selection.Add(1);

    Canvas->RedrawPage(FALSE, FALSE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 30, 20), Red);
    EXPECT_EQ(Rgb(PageImage(), 120, 20), White);

    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 120, 20), Blue);
}

TEST_F(CanvasRenderTest, SplitSpreadsCutALeftObjectAtTheMiddleUnlessFullPageOrCover)
{
    Album().SinglePage = FALSE;
    Album().SplitSpreads = TRUE;
    Album().PageCount = 6;
    Album().LayoutMode = 0;
    struct Case
    {
        int page;
        BOOL fullPage;
        bool cut;
    };
    for (const Case c : {Case{2, FALSE, true}, Case{2, TRUE, false}, Case{0, FALSE, false}})
    {
        SCOPED_TRACE(c.page);
        Layout(c.page);
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        const float width = static_cast<float>(Canvas->PageParams.PageRect.Width());
        AddSolid(Red, RectF(width / 4, 10, width / 2, 20))->PageSide = 1;
        Canvas->FullPageClip = c.fullPage;
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        const int middle = static_cast<int>(width / 2);
        EXPECT_EQ(Rgb(PageImage(), middle - 3, 20), Red);
        EXPECT_EQ(Rgb(PageImage(), middle + 3, 20), c.cut ? White : Red);
    }
}

// A long, thin bar from x 100 to 300 that the skew base would turn by 90 degrees.
TEST_F(CanvasRenderTest, EditedAndReshapedTextIgnoresTheSkewBase)
{
    SolidObject* text = AddSolid(Red, RectF(100, 95, 200, 10), KIND_ARTFONT);
    text->SkewBase = 90;
    Canvas->FocusIndex = 0;
    Canvas->Selection.Add(0);

    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 110, 100), White) << "turned by Angle - SkewBase";
    EXPECT_EQ(Rgb(PageImage(), 200, 150), Red);

    Canvas->EditElement = 0;
    Canvas->TextEditState = 1;
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(text->LastOption, 1);
    EXPECT_EQ(Rgb(PageImage(), 110, 100), Red);
    EXPECT_EQ(Rgb(PageImage(), 200, 150), White);

    Canvas->TextEditState = 0;
    Canvas->EditElement = -1;
    Canvas->MorphFlag = 1;
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(text->LastOption, 0);
    EXPECT_EQ(Rgb(PageImage(), 110, 100), Red);
}

TEST_F(CanvasRenderTest, ASkewOfOneDegreeDrawsThroughTheParallelogram)
{
    SolidObject* upright = AddSolid(Red, RectF(100, 50, 100, 50));
    upright->SkewX = 0.9;
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 150, 75), Red) << "below one degree the object is drawn upright";

    upright->SkewX = 1.0;
    PointF corners[3];
    upright->GetDrawParallelogram(corners, 1.0f);
    if (corners[0].X == corners[1].X && corners[0].Y == corners[2].Y)
        GTEST_SKIP() << "the page objects give no parallelogram yet";
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    const float cx = (corners[1].X + corners[2].X) / 2;
    const float cy = (corners[1].Y + corners[2].Y) / 2;
    EXPECT_EQ(Rgb(PageImage(), static_cast<int>(cx), static_cast<int>(cy)), Red);
}

struct CategoryCase
{
    int kind;
    int selected;
    WPARAM category;
};

class SelectionCategoryTest : public RenderFixture, public ::testing::WithParamInterface<CategoryCase>
{
};

TEST_P(SelectionCategoryTest, TheFocusKindGivesTheCategoryThenTheUndoNotice)
{
    const CategoryCase c = GetParam();
    for (int i = 0; i < c.selected; ++i)
    {
        AddSolid(Red, RectF(10.0f + 50.0f * static_cast<float>(i), 10, 40, 20), c.kind);
        Canvas->Selection.Add(static_cast<UINT>(i));
    }
    Canvas->FocusIndex = 0;
    Parent.Messages.clear();
    Canvas->RedrawPage(FALSE, TRUE, TRUE);
    EXPECT_EQ(Parent.Messages, (std::vector<ParentMessage>{
                                   {false, WM_SELECTIONCHANGED, c.category, 0},
                                   {false, WM_UNDOSTATECHANGED, 0x00640064, (1 << 16) | 1},
                               }));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SelectionCategoryTest,
    ::testing::Values(CategoryCase{KIND_PICTURE, 1, 1}, CategoryCase{KIND_ARTFONT, 1, 2},
                      CategoryCase{KIND_SHAPEIMAGE, 1, 3}, CategoryCase{KIND_CARTOON, 2, 3},
                      CategoryCase{KIND_SHAPEBLOCK, 1, 3}, CategoryCase{KIND_BLOCKIMAGE, 1, 0},
                      CategoryCase{KIND_BLOCKIMAGE, 2, 4}, CategoryCase{KIND_CALENDAR, 2, 4}));

TEST_F(CanvasRenderTest, WithoutFocusTheUndoNoticeIsPostedBeforeTheCategory)
{
    AddSolid(Red, RectF(10, 10, 40, 20));
    Canvas->ZoomLevel = 1;
    Parent.Messages.clear();
    Canvas->RedrawPage(FALSE, TRUE, TRUE);
    EXPECT_EQ(Parent.Messages, (std::vector<ParentMessage>{
                                   {true, WM_UNDOSTATECHANGED, 0x00640064, 1 << 16},
                                   {false, WM_SELECTIONCHANGED, 0, 0},
                               }));

    // A deleted focus object counts as none; a drag of selected text keeps the category unsent.
    Canvas->FocusIndex = 0;
    Canvas->Elements[0]->Deleted = TRUE;
    Parent.Messages.clear();
    Canvas->RedrawPage(FALSE, TRUE, TRUE);
    EXPECT_EQ(Parent.Messages.front().Posted, true);
    Canvas->Elements[0]->Deleted = FALSE;
    Canvas->Elements[0]->Kind = KIND_ARTFONT;
    Canvas->TextEditState = 3;
    Canvas->EditElement = 0;
    Parent.Messages.clear();
    Canvas->RedrawPage(FALSE, TRUE, TRUE);
    EXPECT_TRUE(Parent.Of(WM_SELECTIONCHANGED).empty());
    EXPECT_EQ(Parent.Of(WM_UNDOSTATECHANGED).size(), 1u);
}

TEST_F(CanvasRenderTest, SavingAt300DpiGivesTheAlbumResolutionSize)
{
    Album().PageWidth = 290;
    Album().PageHeight = 210;
    Layout();
    const int width = static_cast<int>(290 * 300 / 25.4f);
    const int height = static_cast<int>(210 * 300 / 25.4f);
    std::unique_ptr<Gdiplus::Bitmap> page = Canvas->RenderPageBitmap(width, height, FALSE, TRUE);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetWidth(), 3425u);
    EXPECT_EQ(page->GetHeight(), 2480u);
    EXPECT_NEAR(page->GetHorizontalResolution(), 300.0f, 0.01f);
    EXPECT_NEAR(page->GetVerticalResolution(), 300.0f, 0.01f);
    EXPECT_EQ(theEnvParam.RenderingOutput, 0);
}

TEST_F(CanvasRenderTest, TheThumbnailDrawsThePageFromTheTopLeftAndLeavesObjectsDirty)
{
    SolidObject* half = AddSolid(Red, RectF(0, 0, 200, 100));
    std::unique_ptr<Gdiplus::Bitmap> thumbnail = Canvas->RenderPageBitmap(200, 200, FALSE, FALSE);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->GetWidth(), 200u);
    EXPECT_EQ(thumbnail->GetHeight(), 200u);
    EXPECT_FLOAT_EQ(half->LastScale, 0.5f);
    EXPECT_EQ(Rgb(thumbnail->Image(), 90, 45), Red);
    EXPECT_EQ(Rgb(thumbnail->Image(), 110, 45), White);
    EXPECT_EQ(Rgb(thumbnail->Image(), 90, 60), White);
    EXPECT_TRUE(half->Dirty) << "the cache holds the output scale";
}

TEST_F(CanvasRenderTest, SizesBeyondTheRenderLimitGiveNull)
{
    AddSolid(Red, RectF(0, 0, 200, 100));
    Album().DpiX = 1e6f;
    EXPECT_FALSE(Canvas->RenderPageBitmap(100, 100, FALSE, TRUE));
    EXPECT_FALSE(Canvas->RenderPageBitmap(40000, 10, FALSE, FALSE));
    EXPECT_FALSE(Canvas->RenderPageBitmap(20000, 20000, FALSE, FALSE));
    EXPECT_FALSE(Canvas->RenderPageBitmap(0, 10, FALSE, FALSE));
    EXPECT_EQ(theEnvParam.RenderingOutput, 0);
    EXPECT_EQ(SolidObject::Renders()[Red], 0);
}

TEST_F(CanvasRenderTest, TemplatesAppearInTheOutputOnly)
{
    Canvas->TemplateObjects.SetAt(0, std::make_unique<SolidObject>(Blue, RectF(0, 0, 50, 50)));
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 20, 20), White);
    std::unique_ptr<Gdiplus::Bitmap> page = Canvas->RenderPageBitmap(400, 200, FALSE, FALSE);
    ASSERT_TRUE(page);
    EXPECT_EQ(Rgb(page->Image(), 20, 20), Blue);
}

class BackgroundTest : public CanvasRenderTest
{
protected:
    // A solid blue picture of the size as the page background.
    void UseBackground(int size)
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString path = m_folder.filePath(QStringLiteral("back%1.png").arg(size));
        QImage picture(size, size, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        ASSERT_TRUE(picture.save(path));
        Canvas->Background.Name = CString(path.toLocal8Bit().constData());
        Canvas->Background.StoreKind = STORE_FILE;
        Canvas->Background.PathMode = 0;
    }
    QTemporaryDir m_folder;
};

TEST_F(BackgroundTest, ASubPixelTileStillCoversThePage)
{
    // 200 x 200 output of a 200 mm page at index 1: q = 200 x 50.8 / 200 / 300, a 2-pixel picture makes
    // a tile of a third of a pixel.
    UseBackground(2);
    Canvas->PageMode = 3;
    std::unique_ptr<Gdiplus::Bitmap> page = Canvas->RenderPageBitmap(200, 200, FALSE, FALSE);
    ASSERT_TRUE(page);
    EXPECT_EQ(Rgb(page->Image(), 0, 0), Blue);
    EXPECT_EQ(Rgb(page->Image(), 199, 199), Blue);
}

TEST_F(BackgroundTest, CentredAndStretchedPictures)
{
    // q = 400 x 50.8 / 200 / 300 = 0.3387: a 300-pixel picture is 101 pixels wide, centred.
    UseBackground(300);
    Canvas->PageMode = 1;
    std::unique_ptr<Gdiplus::Bitmap> page = Canvas->RenderPageBitmap(400, 200, FALSE, FALSE);
    ASSERT_TRUE(page);
    EXPECT_EQ(Rgb(page->Image(), 200, 100), Blue);
    EXPECT_EQ(Rgb(page->Image(), 140, 100), White);
    EXPECT_EQ(Rgb(page->Image(), 260, 100), White);

    Canvas->PageMode = 2;
    page = Canvas->RenderPageBitmap(400, 200, FALSE, FALSE);
    ASSERT_TRUE(page);
    EXPECT_EQ(Rgb(page->Image(), 1, 1), Blue);
    EXPECT_EQ(Rgb(page->Image(), 398, 198), Blue);
}

TEST_F(CanvasRenderTest, SpreadMarksHatchWhatIsNotPartOfTheAlbum)
{
    Album().SinglePage = FALSE;
    Album().PageCount = 6;
    Album().LayoutMode = 0;
    Album().SpineWidth = 20;
    const QRgb grey = 0x969696;
    const QRgb hatch = 0xE6E6E6;

    Layout(Album().LastSlot());
    ASSERT_EQ(Canvas->PageParams.PageNumber, 1000);
    std::unique_ptr<Gdiplus::Bitmap> last = Canvas->RenderPageBitmap(400, 200, TRUE, FALSE);
    ASSERT_TRUE(last);
    EXPECT_EQ(Rgb(last->Image(), 200, 100), grey) << "fold line";
    EXPECT_GT(CountColour(last->Image(), QRect(210, 0, 190, 200), hatch), 1000);
    EXPECT_EQ(CountColour(last->Image(), QRect(0, 0, 190, 200), hatch), 0);

    Layout(0);
    const float w = 400.0f;
    const float c = w / Canvas->PageParams.PageSizeX;
    const int left = static_cast<int>((w - 20 * c) * 0.5f);
    const int right = static_cast<int>((w + 20 * c) * 0.5f);
    std::unique_ptr<Gdiplus::Bitmap> cover = Canvas->RenderPageBitmap(400, 200, TRUE, FALSE);
    ASSERT_TRUE(cover);
    EXPECT_EQ(Rgb(cover->Image(), left, 100), grey);
    EXPECT_EQ(Rgb(cover->Image(), right, 100), grey);
    EXPECT_GT(CountColour(cover->Image(), QRect(0, 0, left - 1, 200), hatch), 500);
    EXPECT_EQ(CountColour(cover->Image(), QRect(left + 1, 0, 400 - left - 1, 200), hatch), 0);

    // Without marks, or in a single-page album, nothing is hatched.
    std::unique_ptr<Gdiplus::Bitmap> plain = Canvas->RenderPageBitmap(400, 200, FALSE, FALSE);
    EXPECT_EQ(CountColour(plain->Image(), QRect(0, 0, 400, 200), hatch), 0);
}

TEST_F(CanvasRenderTest, EndingTextEditDeletesEmptiedWordArt)
{
    auto text = std::make_unique<CArtfont>();
    text->Frame = RectF(10, 10, 50, 20);
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(text))));
    AddSolid(Red, RectF(100, 10, 40, 20));
    Canvas->EditElement = 0;
    Canvas->TextEditState = 1;
    Canvas->MorphFlag = 1;
    // The focus moved to the other object: the redraw ends the edit.
    Canvas->FocusIndex = 1;
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Canvas->TextEditState, 0);
    EXPECT_EQ(Canvas->MorphFlag, 0);
    EXPECT_TRUE(Canvas->Elements[0]->Deleted);
}

// A collage of ten overlapping photos, each of half the page's area, of distinct colours, on a page laid
// out in a large view, so that the screen renderings at the highest zoom levels take most of the render
// memory a page may hold. Photo i lies at (24 i, 12 i) page units of the 840 x 420 page and shows a strip
// 24 units wide that no later photo covers.
class CollageFixture : public CanvasFixture
{
protected:
    static constexpr int PhotoCount = 10;
    static constexpr QRgb Colours[PhotoCount] = {0xC01010, 0x10C010, 0x1010C0, 0xC0C010, 0xC010C0,
                                                 0x10C0C0, 0x804000, 0x408000, 0x004080, 0x800040};

    void SetUp() override
    {
        App();
        CanvasFixture::SetUp();
        theEnvParam.ViewClientRect = RECT{0, 0, 840, 600};
        Album().DpiX = Album().DpiY = 300.0f;
        Layout();
        ASSERT_EQ(Canvas->PageParams.PageRect.Width(), 840);
        for (int i = 0; i < PhotoCount; ++i)
            AddPhoto(Colours[i], RectF(24.0f * i, 12.0f * i, 594.0f, 297.0f));
    }

    void AddPhoto(QRgb colour, RectF frame)
    {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const CString name = CString("photo") + CString(std::to_string(colour).c_str()) + ".png";
        Document->TempStorage->CreateStream(name)->Write(bytes.constData(), ULONG(bytes.size()));

        Canvas->ZOrder.Add(
            static_cast<UINT>(Canvas->Elements.Add(WholePhoto(name, STORE_STREAM, frame, 64.0f, 32.0f))));
    }

    // Shows the page at the zoom level as the zoom commands do.
    void ShowAtZoom(int level)
    {
        Canvas->ZoomLevel = level;
        Canvas->LayoutPage(&Album(), 0, TRUE);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }

    // The page exported at the album's resolution, as the PNG export asks for it.
    std::unique_ptr<Gdiplus::Bitmap> Output()
    {
        return Canvas->RenderPageBitmap(100000, 100000, FALSE, TRUE);
    }

    static bool Near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    }

    // The photos whose colour is missing from the middle of their uncovered strip.
    static std::vector<int> MissingPhotos(const QImage& image, float scale)
    {
        std::vector<int> missing;
        for (int i = 0; i < PhotoCount; ++i)
            if (!Near(image.pixel(int((24.0f * i + 12.0f) * scale), int((12.0f * i + 148.0f) * scale)),
                      Colours[i]))
                missing.push_back(i);
        return missing;
    }

    float OutputScale(const Gdiplus::Bitmap& page) const
    {
        return float(page.GetWidth()) / float(Canvas->PageParams.PageRect.Width());
    }
};

TEST_F(CollageFixture, TheOutputPageIsTheSameWhateverZoomThePageWasShownAt)
{
    ShowAtZoom(1);
    const std::unique_ptr<Gdiplus::Bitmap> reference = Output();
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->GetWidth(), 2362u);
    ASSERT_EQ(MissingPhotos(reference->Image(), OutputScale(*reference)), std::vector<int>{});

    for (int level = 1; level <= 6; ++level)
    {
        SCOPED_TRACE(level);
        ShowAtZoom(level);
        const float z = theEnvParam.ZoomFactors[level];
        EXPECT_EQ(MissingPhotos(Canvas->PageBitmap->Image(), z), std::vector<int>{}) << "on screen";
        const std::unique_ptr<Gdiplus::Bitmap> page = Output();
        ASSERT_TRUE(page);
        EXPECT_EQ(MissingPhotos(page->Image(), OutputScale(*page)), std::vector<int>{});
        EXPECT_TRUE(page->Image() == reference->Image());
        // The screen renders anew after the output and shows every photo at the zoom again.
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        EXPECT_EQ(MissingPhotos(Canvas->PageBitmap->Image(), z), std::vector<int>{}) << "after the output";
        EXPECT_EQ(theEnvParam.RenderingOutput, 0);
    }
}

TEST_F(CollageFixture, AnOutputWhileOtherRendersHoldTheAllowanceHasEveryPhoto)
{
    ShowAtZoom(1);
    const std::unique_ptr<Gdiplus::Bitmap> reference = Output();
    ASSERT_TRUE(reference);
    Canvas->RedrawPage(FALSE, TRUE, FALSE);

    std::vector<std::unique_ptr<Gdiplus::Bitmap>> held = TakeAllRenderMemory();
    ASSERT_FALSE(held.empty());
    ASSERT_FALSE(NewRenderBitmap(420.0, 210.0)) << "the screen renders may hold no more";
    const std::unique_ptr<Gdiplus::Bitmap> page = Output();
    ASSERT_TRUE(page);
    EXPECT_EQ(MissingPhotos(page->Image(), OutputScale(*page)), std::vector<int>{});
    EXPECT_TRUE(page->Image() == reference->Image());
    // Each photo's output rendering went once it was drawn: the output keeps no render memory.
    EXPECT_LE(LiveRenderPixels(), RenderPixelFloor);
}

TEST_F(CollageFixture, AScreenRenderRefusedForWantOfMemoryIsDrawnOnceMemoryIsFree)
{
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> held = TakeAllRenderMemory();
    ASSERT_FALSE(held.empty());
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(MissingPhotos(Canvas->PageBitmap->Image(), 1.0f).size(), size_t(PhotoCount));

    // A paint while the memory is still taken tries nothing again.
    const long long refused = RefusedRenderBitmaps();
    Canvas->OnDraw(96.0f, 96.0f);
    EXPECT_EQ(RefusedRenderBitmaps(), refused);

    held.clear();
    Canvas->OnDraw(96.0f, 96.0f);
    EXPECT_EQ(MissingPhotos(Canvas->PageBitmap->Image(), 1.0f), std::vector<int>{});
}

// An object whose output render throws, as an allocation that fails inside a renderer does.
class ThrowingOutputObject : public SolidObject
{
public:
    using SolidObject::SolidObject;
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override
    {
        if (theEnvParam.RenderingOutput != 0)
            throw std::runtime_error("render failed");
        ScreenFreePixels = FreeRenderPixels();
        return SolidObject::GetBitmap(left, top, right, bottom, scale, picture, option);
    }
    double ScreenFreePixels = 0.0;
};

TEST_F(CanvasRenderTest, AnExceptionInsideAnOutputRenderLeavesTheCanvasInScreenMode)
{
    auto object = std::make_unique<ThrowingOutputObject>(Red, RectF(10, 10, 40, 20));
    ThrowingOutputObject* thrower = object.get();
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));

    // An output page whose allowance is far above the screen's.
    EXPECT_THROW(Canvas->RenderPageBitmap(8000, 4000, FALSE, FALSE), std::runtime_error);
    EXPECT_EQ(theEnvParam.RenderingOutput, 0);

    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    EXPECT_EQ(Rgb(PageImage(), 30, 20), Red);
    // The screen render ran against the screen page's allowance (the floor, for 400 x 200 pixels).
    EXPECT_LE(thrower->ScreenFreePixels, RenderPixelFloor);
}
} // namespace

namespace
{

// Answers the save dialog of the selection as a picture with a file of the test's folder.
class SavePictureDialog : public FileDialogHandler
{
public:
    explicit SavePictureDialog(CString answer) : m_answer(std::move(answer))
    {
        m_previous = SetFileDialogHandler(this);
    }
    ~SavePictureDialog() override { SetFileDialogHandler(m_previous); }
    BOOL Run(FileDialogRequest& request) override
    {
        request.FileName = m_answer;
        return TRUE;
    }

private:
    CString m_answer;
    FileDialogHandler* m_previous = nullptr;
};

using OutputRenderingsTest = PageKindsFixture;

// Every output leaves no rendering of the output behind, in no object and in no object an object holds:
// after each one, a page of a calendar, a group, a compound shape, a comic and a template group holds the
// render pixels the screen held before it, each rendering at the zoom and in the screen's form.
TEST_F(OutputRenderingsTest, AfterAnyOutputThePageHoldsTheRenderingsTheScreenHeld)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Canvas->LoadUndoHistory(nullptr, 0);
    Layout();
    AddObjectOfKind(KIND_CALENDAR);
    AddObjectOfKind(KIND_BLOCKIMAGE);
    AddObjectOfKind(KIND_SHAPEBLOCK);
    AddObjectOfKind(KIND_CARTOON);
    // The objects of the page; a group and a compound shape leave the objects they were made of deleted.
    std::vector<int> shown;
    for (int i = 0; i < Canvas->Elements.GetSize(); ++i)
        if (!Canvas->Elements[i]->Deleted)
            shown.push_back(i);
    ASSERT_EQ(shown.size(), 4u);
    // A template object holding others: only outputs draw it.
    for (const int index : shown)
        if (Canvas->Elements[index]->Kind == KIND_BLOCKIMAGE)
            Canvas->TemplateObjects.SetAt(0, Canvas->Elements[index]->Clone());
    ASSERT_NE(Canvas->TemplateObjects[0], nullptr);
    Canvas->TemplateObjects[0]->DropRenderings();
    Canvas->SetZoom(2);
    Canvas->RedrawPage(FALSE, TRUE, FALSE);

    const struct
    {
        const char* What;
        std::function<bool()> Output;
    } routes[] = {
        {"an export at 8000 x 4000",
         [&] { return Canvas->RenderPageBitmap(8000, 4000, FALSE, FALSE) != nullptr; }},
        {"an export at the album's resolution",
         [&] { return Canvas->RenderPageBitmap(100000, 100000, FALSE, TRUE) != nullptr; }},
        {"a print", [&] { return Canvas->RenderPageBitmap(3300, 1650, FALSE, FALSE) != nullptr; }},
        {"the document's thumbnail",
         [&] { return Canvas->RenderPageBitmap(200, 200, FALSE, FALSE) != nullptr; }},
        {"the preview", [&] { return RenderPreviewPage(*Document, *Canvas, 0, 0, 0, 1280, 800) != nullptr; }},
        {"the selection saved as a picture",
         [&]
         {
             const CString path = FromQString(folder.filePath(QStringLiteral("selection.png")));
             SavePictureDialog dialog(path);
             Canvas->SelectElement(shown[0], FALSE);
             for (size_t i = 1; i < shown.size(); ++i)
                 Canvas->SelectElement(shown[i], TRUE);
             Canvas->FocusIndex = shown[0];
             Canvas->SaveSelectedAsImage();
             return !QImage(folder.filePath(QStringLiteral("selection.png"))).isNull();
         }},
    };
    for (const auto& route : routes)
    {
        SCOPED_TRACE(route.What);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        const double before = LiveRenderPixels();
        ASSERT_GT(before, 0.0);
        // The page's objects hold every render pixel there is.
        ASSERT_EQ(PixelsHeldByPage(*Canvas), before);

        ASSERT_TRUE(route.Output());
        EXPECT_EQ(theEnvParam.RenderingOutput, 0);
        EXPECT_EQ(LiveRenderPixels(), before);
        EXPECT_EQ(PixelsHeldByPage(*Canvas), before);
        const CRendImage::RenderKey screen{Canvas->ZoomFactor(), 0};
        for (const auto& element : Canvas->Elements)
            ForEachNestedObject(*element,
                                [&](CRendImage& nested)
                                {
                                    if (nested.CacheBitmap)
                                    {
                                        EXPECT_TRUE(nested.CacheKey == screen)
                                            << "a rendering of kind " << nested.Kind << " at "
                                            << nested.CacheKey.Scale << ", output form "
                                            << nested.CacheKey.Output;
                                    }
                                });
    }
}

} // namespace
