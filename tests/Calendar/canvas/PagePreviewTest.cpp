// The full-screen preview: one render per page and dialog run, the canvas put back on its page.

#include "RenderTestSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/canvas/PagePreview.h"
#include "platform/system/RecordingMessageBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <limits>

namespace
{

class PagePreviewTest : public RenderFixture
{
protected:
    // Page 1 of the album holds a blue object; the canvas shows page 0 with a red one and two undo
    // steps.
    void SetUp() override
    {
        RenderFixture::SetUp();
        Album().ResetPages();
        Canvas->SaveUndoState(TRUE);
        AddSolid(Blue, RectF(0, 0, 400, 200));
        int index = 0;
        Album().SetPageHistory(1, Canvas->SaveUndoHistory(&index));
        Canvas->LoadUndoHistory(nullptr, 0);
        Layout(0);
        Canvas->SaveUndoState(TRUE);
        AddSolid(Red, RectF(0, 0, 100, 100));
        Canvas->SaveUndoState(TRUE);
        AddSolid(Red, RectF(100, 0, 100, 100));
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        SolidObject::Renders().clear();
        SolidObject::OutputRenders().clear();
    }
};

TEST_F(PagePreviewTest, RenderingAnotherPageKeepsTheCurrentPageAndItsUndoSteps)
{
    const int undoIndex = Canvas->UndoIndex;
    ASSERT_TRUE(Canvas->PageEdited);
    std::unique_ptr<Gdiplus::Bitmap> page = RenderPreviewPage(*Document, *Canvas, 1, 0, 0, 800, 600);
    ASSERT_TRUE(page);
    // 200 x 100 mm at 96 dpi fitted into 800 x 600.
    EXPECT_NEAR(page->GetWidth(), 800, 1);
    EXPECT_NEAR(page->GetHeight(), 400, 1);
    EXPECT_EQ(Rgb(page->Image(), 400, 200), Blue);

    EXPECT_EQ(Document->CurrentPage, 0);
    EXPECT_EQ(Canvas->Elements.GetSize(), 2);
    EXPECT_TRUE(Canvas->PageEdited);
    EXPECT_EQ(Canvas->UndoIndex, undoIndex);
    Canvas->Undo();
    EXPECT_EQ(Canvas->Elements.GetSize(), 1);

    EXPECT_FALSE(RenderPreviewPage(*Document, *Canvas, 4, 0, 0, 800, 600));
    EXPECT_FALSE(RenderPreviewPage(*Document, *Canvas, -1, 0, 0, 800, 600));
}

// The previewed page is rendered once, in its output form, with no render for the screen before it; the
// canvas shows its own page again afterwards.
TEST_F(PagePreviewTest, ThePreviewedPageIsRenderedOnlyAsAnOutput)
{
    ASSERT_TRUE(RenderPreviewPage(*Document, *Canvas, 1, 0, 0, 800, 600));
    EXPECT_EQ(SolidObject::Renders()[Blue], 1);
    EXPECT_EQ(SolidObject::OutputRenders()[Blue], 1);
    EXPECT_EQ(SolidObject::OutputRenders()[Red], 0) << "the canvas's own page is not output";
    EXPECT_EQ(Rgb(PageImage(), 50, 50), Red);
    EXPECT_EQ(Rgb(PageImage(), 150, 50), Red);
    EXPECT_EQ(Rgb(PageImage(), 300, 150), White);
}

// The page is rendered at the first paint for the window's size then: the window covers the screen from
// the start, whether or not a window manager maximises it.
TEST_F(PagePreviewTest, TheDialogCoversTheScreenBeforeItsFirstPaint)
{
    CAlbumPrev preview(*Document, *Canvas);
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    EXPECT_EQ(preview.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
}

TEST_F(PagePreviewTest, TheDialogRendersItsPageOnceAndClosesOnAClick)
{
    // The canvas shows page 1 when the preview opens.
    Canvas->LoadUndoHistory(Album().PageHistories[1].get(), 0);
    Layout(1);
    SolidObject::Renders().clear();
    CAlbumPrev preview(*Document, *Canvas);
    EXPECT_EQ(preview.LastPage, 3);
    EXPECT_EQ(preview.PageIndex, 1);
    preview.resize(640, 480);
    const QImage first = preview.grab().toImage();
    const int renders = SolidObject::Renders()[Blue];
    EXPECT_GT(renders, 0);
    ASSERT_TRUE(preview.PageCache[1]);
    EXPECT_EQ(first.pixel(320, 240) & 0xFFFFFF, Blue);
    EXPECT_EQ(first.pixel(2, 2) & 0xFFFFFF, 0u) << "black around the page";
    preview.grab();
    preview.grab();
    EXPECT_EQ(SolidObject::Renders()[Blue], renders);

    preview.show();
    QTest::mouseClick(&preview, Qt::LeftButton);
    EXPECT_EQ(preview.result(), QDialog::Accepted);
}

// A page holding an object that no bitmap can hold at the preview's scale (a frame of a damaged document,
// far wider than the page) shows black and is told once, after the paint, without being tried again at
// every paint.
TEST_F(PagePreviewTest, APageThatCannotBeRenderedIsToldOnceAfterThePaint)
{
    RecordingMessageBox boxes;
    auto wide = std::make_unique<CRendImage>();
    wide->Frame = RectF(0.0f, 0.0f, 400000.0f, 50.0f);
    wide->CropRect = wide->Frame;
    wide->CropBase = wide->Frame;
    wide->SourceWidth = wide->Frame.Width;
    wide->SourceHeight = wide->Frame.Height;
    wide->Styles.Add(std::make_unique<CFontstyle>());
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(wide))));

    CAlbumPrev preview(*Document, *Canvas);
    preview.resize(640, 480);
    const QImage shown = preview.grab().toImage();
    EXPECT_FALSE(preview.PageCache[0]);
    EXPECT_EQ(shown.pixel(320, 240) & 0xFFFFFF, 0u);
    EXPECT_TRUE(boxes.Texts().empty()) << "not inside the paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"无法生成页面图片，无法预览。"});

    const int renders = SolidObject::Renders()[Red];
    preview.grab();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(SolidObject::Renders()[Red], renders);
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

// An album whose geometry no page can be shown at (as a faulty reader or a stray write would leave it)
// gives the preview nothing to render and no more cache slots than the album has pages: the dialog shows
// black, and the canvas keeps its page.
TEST_F(PagePreviewTest, GeometryThatCannotBeShownGivesABlackPreview)
{
    const size_t slotCount = Album().PageHistories.size();
    const float width = Album().PageWidth;
    const float height = Album().PageHeight;
    const int count = Album().PageCount;
    const struct
    {
        const char* what;
        float pageWidth;
        float pageHeight;
        int pageCount;
    } cases[] = {
        {"page width 1e37", 1e37f, height, count},
        {"infinite page height", width, std::numeric_limits<float>::infinity(), count},
        {"undefined page width", std::numeric_limits<float>::quiet_NaN(), height, count},
        {"page count 0x7FFFFFFF", width, height, 0x7FFFFFFF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Album().PageWidth = c.pageWidth;
        Album().PageHeight = c.pageHeight;
        Album().PageCount = c.pageCount;
        CAlbumPrev preview(*Document, *Canvas);
        EXPECT_LE(preview.PageCache.size(), slotCount);
        EXPECT_EQ(preview.LastPage + 1, static_cast<int>(preview.PageCache.size()));
        if (c.pageCount == count)
        {
            EXPECT_FALSE(RenderPreviewPage(*Document, *Canvas, 1, 0, 0, 800, 600));
            preview.resize(320, 240);
            const QImage shown = preview.grab().toImage();
            EXPECT_EQ(shown.pixel(160, 120) & 0xFFFFFF, 0u);
        }
        EXPECT_EQ(Document->CurrentPage, 0);
        EXPECT_EQ(Canvas->Elements.GetSize(), 2);
    }
}

// The full-screen command runs the preview modally through the canvas widget's host; the preview shows
// the current page and closes on a left click, and the canvas ends with nothing selected in the select
// tool.
TEST_F(PagePreviewTest, FullScreenCommandShowsThePageUntilAClickAndEndsDeselected)
{
    CCanvasWidget widget(*Canvas);
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Canvas->FocusIndex = 1;
    Canvas->SelectElement(1, FALSE);
    Canvas->ToolMode = TOOL_TEXT;

    QRgb shown = 0;
    bool clicked = false;
    QTimer poll;
    QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* preview = dynamic_cast<CAlbumPrev*>(QApplication::activeModalWidget());
                         if (preview && preview->isVisible() && preview->PageIndex == 0 &&
                             preview->PageCache[0])
                         {
                             poll.stop();
                             // Page point (100, 50) of the 2:1 page fitted and centred in the window.
                             const int w = preview->width();
                             const int h = preview->height();
                             EXPECT_LT(w, 2 * h);
                             shown = preview->grab().toImage().pixel(w / 4, h / 2 - w / 8);
                             QTest::mouseClick(preview, Qt::LeftButton);
                             clicked = true;
                         }
                         else if (deadline.hasExpired())
                         {
                             poll.stop();
                             if (preview)
                                 preview->reject();
                         }
                     });
    poll.start(1);
    EXPECT_TRUE(Canvas->OnCommand(IDC_CANVAS_FULLSCREEN));
    ASSERT_TRUE(clicked) << "the preview opened and showed page 0";
    EXPECT_EQ(shown & 0xFFFFFF, Red) << "the top left quarter of page 0 is red";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Canvas->FocusIndex, -1);
    EXPECT_EQ(Canvas->Selection.GetSize(), 0);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(Document->CurrentPage, 0);
}
} // namespace
