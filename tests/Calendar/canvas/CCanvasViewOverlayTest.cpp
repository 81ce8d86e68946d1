// The composed view: grid, rulers, selection frames and handles, drag previews, band and caret, probed on
// the view image the canvas composes.

#include "CanvasWidgetSupport.h"
#include "RenderTestSupport.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QBuffer>

#include <vector>

namespace
{

// Checks what the canvas lays over the page by composing a view image from plainly coloured
// objects and probing pixels or counting a colour near a point. Most tests add objects, select
// them through Select, compose with Paint and read the view image; others call PaintView or
// RefreshView directly to compose one state. Settings such as the grid and the rulers live in the
// global theEnvParam, so they must be set before composing. The second fixture works on a canvas
// widget instead and compares two grabs of its window, one with word art beside a selected photo
// and one without.
class CanvasOverlayTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // The setting is global and some tests turn it on; grid lines and dots would otherwise
        // land on the pixels probed here.
        theEnvParam.ShowGrid = 0;
    }
    // Adds to the selection and moves the focus to the same object, so after several calls the
    // last index has the focus. The index is not checked.
    void Select(int index)
    {
        Canvas->Selection.Add(static_cast<UINT>(index));
        Canvas->FocusIndex = index;
    }
    // Returns a reference to the canvas's own image, not a copy: the next paint changes what an
    // earlier reference shows.
    const QImage& Paint()
    {
        // The page bitmap has to be current before RefreshView composes the view over it. The
        // second argument keeps selected objects in that bitmap.
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        Canvas->RefreshView(TRUE);
        return Canvas->ViewImage;
    }
    // A square centred on the point. The default radius gives 9 x 9 pixels, so a handle may sit a
    // few pixels off and still be counted.
    static QRect Around(int x, int y, int radius = 4)
    {
        return QRect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1);
    }
};

TEST_F(CanvasOverlayTest, ASelectionShowsFrameKnobAndHandlesInTheComplementColour)
{
    AddSolid(Blue, RectF(100, 60, 80, 60));
    Select(0);
    const QImage& view = Paint();
    EXPECT_EQ(Rgb(view, 120, 60), Red) << "frame";
    EXPECT_GT(CountColour(view, Around(140, 40), Green), 0) << "knob 20 pixels above";
    // White page fill: black handle outlines, white handle fill.
    for (const QPoint p : {QPoint(100, 60), QPoint(180, 60), QPoint(100, 120), QPoint(180, 120),
                           QPoint(140, 120), QPoint(100, 90)})
    {
        // Packs the point into one number for the failure message: (180, 120) reads 180120.
        SCOPED_TRACE(p.x() * 1000 + p.y());
        EXPECT_GT(CountColour(view, Around(p.x(), p.y()), Black), 3);
    }

    Canvas->CurrentStyle.FillColor = 0xFF0000; // blue page fill as a COLORREF
    // A COLORREF keeps blue in its high byte, while the probes keep red there. The complement of
    // blue is therefore 0xFFFF00, yellow, in the probes' order.
    const QImage& yellow = Paint();
    EXPECT_EQ(CountColour(yellow, Around(100, 60), Black), 0);
    EXPECT_GT(CountColour(yellow, Around(100, 60), 0xFFFF00), 3);
}

TEST_F(CanvasOverlayTest, EditingAComicPartsTextFramesItsTextBoxInGreen)
{
    // The part's text box (10, 10, 40, 20) in the frame 100, 60, 80 x 60, upright and mirrored: a mirrored
    // frame mirrors the box within it.
    struct Case
    {
        RectF Frame;
        // Built from two corner points, so right() and bottom() return exactly the given corner.
        // In the mirrored case the box is measured leftwards from x 180: 180 - 10 = 170 and 180 -
        // 50 = 130.
        QRect Box; // in view pixels
    } cases[] = {{RectF(100, 60, 80, 60), QRect(QPoint(110, 70), QPoint(150, 90))},
                 {RectF(180, 60, -80, 60), QRect(QPoint(130, 70), QPoint(170, 90))},
                 {RectF(100, 120, 80, -60), QRect(QPoint(110, 90), QPoint(150, 110))}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Frame.Width * 1000 + c.Frame.Height);
        // The z-order and the selection hold indices into Elements, so all three are emptied
        // together. The new comic then gets index 0, which Select(0) relies on.
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        Canvas->Selection.RemoveAll();
        auto comic = std::make_unique<CCartoonImage>();
        comic->Frame = c.Frame;
        comic->Styles.Add(std::make_unique<CFontstyle>());
        comic->Parts.Add(std::make_unique<CCartoonElement>());
        comic->Parts[0]->TextBox = RectF(10, 10, 40, 20);
        comic->EditMode = CCartoonImage::EDIT_TEXT;
        comic->EditPart = 0;
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(comic))));
        Select(0);
        const QImage& view = Paint();
        const QRect& box = c.Box;
        // Ten pixels in from the left corner, the probe meets the edge line and not the corner's
        // handle.
        EXPECT_EQ(Rgb(view, box.left() + 10, box.top()), Green) << "text box top edge";
        EXPECT_EQ(Rgb(view, box.left() + 10, box.bottom()), Green) << "text box bottom edge";
        // Four pixels outside the box the view must equal the page bitmap. Comparing with the
        // page, not with a fixed colour, holds whatever the comic itself draws there.
        EXPECT_EQ(Rgb(view, box.left() + 10, box.top() - 4),
                  Rgb(PageImage(), box.left() + 10, box.top() - 4));
        EXPECT_EQ(Rgb(view, box.left() + 10, box.bottom() + 4),
                  Rgb(PageImage(), box.left() + 10, box.bottom() + 4));
        EXPECT_EQ(Rgb(view, 120, 60), Rgb(PageImage(), 120, 60)) << "no red frame";
        EXPECT_EQ(CountColour(view, Around(140, 40), Green), 0) << "no knob";
        EXPECT_GT(CountColour(view, Around(box.right(), box.bottom()), Green), 3) << "green handle";
    }
}

TEST_F(CanvasOverlayTest, AThinShapeShowsOnlyItsEndHandles)
{
    AddSolid(Blue, RectF(100, 100, 100, 5), KIND_SHAPEIMAGE);
    Select(0);
    const QImage& view = Paint();
    EXPECT_GT(CountColour(view, Around(100, 100), Black), 3) << "top-left";
    EXPECT_GT(CountColour(view, Around(200, 105), Black), 3) << "bottom-right";
    // The top-right corner lies only 5 pixels above the bottom-right handle. The probe is small
    // and one pixel higher, covering y 98 to 100, so as not to count that handle's outline.
    EXPECT_EQ(CountColour(view, Around(200, 99, 1), Black), 0) << "top-right";
    EXPECT_EQ(CountColour(view, Around(150, 100, 2), Black), 0) << "top middle";
    // Rows 70 to 94 take in y 80, where a knob 20 pixels above the top edge would be.
    EXPECT_EQ(CountColour(view, QRect(90, 70, 120, 25), Green), 0) << "no knob";
    EXPECT_EQ(CountColour(view, QRect(90, 90, 120, 30), Red), 0) << "no frame";
}

TEST_F(CanvasOverlayTest, HandlesAreHiddenUnderAnObjectAbove)
{
    AddSolid(Blue, RectF(100, 60, 80, 60));
    // Added second, so it lies above the first object. It covers x 150 to 210 and y 90 to 150, and
    // with that the first object's corner at (180, 120).
    AddSolid(0x00FFFF, RectF(150, 90, 60, 60));
    Select(0);
    const QImage& view = Paint();
    EXPECT_GT(CountColour(view, Around(100, 60), Black), 3);
    EXPECT_EQ(CountColour(view, Around(180, 120), Black), 0) << "covered bottom-right handle";
    EXPECT_EQ(Rgb(view, 180, 120), 0x00FFFFu);
}

TEST_F(CanvasOverlayTest, TheKnobOfANegativeHeightIsBelowTheFrame)
{
    // The frame starts at y 120 and reaches up to 60. The knob stands 20 pixels beyond the
    // starting edge, at y 140, and not above the upper edge at y 40.
    AddSolid(Blue, RectF(100, 120, 80, -60));
    Select(0);
    const QImage& view = Paint();
    EXPECT_GT(CountColour(view, Around(140, 140), Green), 0);
    EXPECT_EQ(CountColour(view, Around(140, 40), Green), 0);
}

TEST_F(CanvasOverlayTest, GridDotsFollowTheGridLineAndStep)
{
    // 2 view pixels per millimetre, 508 dpi: 100 printed pixels are 10 page units.
    Album().DpiY = 508;
    // At 508 dpi 100 printed pixels are 100 / 508 x 25.4 = 5 mm, which at 2 view pixels per
    // millimetre gives the step of 10.
    theEnvParam.GridSpacing = 100;
    theEnvParam.ShowGrid = 1;
    Canvas->GridLineX = 37.5f;
    Canvas->GridLineY = 37.5f;
    ASSERT_EQ(Canvas->GridStep(), 10);
    const QImage& view = Paint();
    // Dots lie whole steps away from the grid lines: 37.5 - 30 = 7.5 falls in pixel 7 and 37.5 +
    // 70 = 107.5 in pixel 107. Row 57 is two steps below the horizontal line.
    for (int x : {7, 17, 27, 47, 107})
        EXPECT_EQ(Rgb(view, x, 57), Black) << x;
    // Columns 8 and 36 touch a dot and the grid line, so these also check that neither spreads to
    // its neighbour.
    for (int x : {8, 12, 22, 36})
        EXPECT_NE(Rgb(view, x, 57), Black) << x;
    // Row 150 lies between the dot rows 147 and 157, so only the line itself can colour this
    // pixel.
    EXPECT_EQ(Rgb(view, 37, 150), Red) << "vertical grid line";
    EXPECT_EQ(Rgb(view, 150, 37), Red) << "horizontal grid line";

    // Dots are hidden under objects.
    AddSolid(Blue, RectF(100, 50, 20, 20));
    EXPECT_EQ(Rgb(Paint(), 107, 57), Blue);
}

TEST_F(CanvasOverlayTest, TheGridStepIsZeroForAnUnusablePage)
{
    Album().DpiY = 0;
    EXPECT_EQ(Canvas->GridStep(), 0);
    Album().DpiY = 300;
    // With the resolution valid again, the page height alone makes the scale zero, and the step
    // must follow it.
    Canvas->PageParams.PageSizeY = 0;
    EXPECT_EQ(Canvas->GridStep(), 0);
    EXPECT_EQ(Canvas->PixelsPerMillimetre(SB_VERT), 0.0f);
    theEnvParam.ShowGrid = 1;
    // No expectation follows: the check is that composing with a step of zero returns at all.
    Canvas->RefreshView(FALSE); // draws the grid lines, no dots, and ends
}

TEST_F(CanvasOverlayTest, TheRulerStepIsTheFirstOverSixtyPixels)
{
    // The limit itself does not count: at 3 pixels per millimetre a step of 20 gives exactly 60
    // pixels, so 50 is taken, and at 60 pixels a step of 1 gives way to 2. Scales of 0 and 0.001
    // fall back to 1.
    struct Case
    {
        float pixelsPerMm;
        int step;
    };
    for (const Case c :
         {Case{3.0f, 50}, Case{61.0f, 1}, Case{60.0f, 2}, Case{0.5f, 200}, Case{0.0f, 1}, Case{0.001f, 1}})
        EXPECT_EQ(CCanvasView::RulerStep(c.pixelsPerMm), c.step) << c.pixelsPerMm;
}

TEST_F(CanvasOverlayTest, TheRulerCornerShowsTheGrid)
{
    theEnvParam.ShowRulers = 1;
    // The rulers take room from the page, so the page is laid out again before painting; its left
    // edge then stands at 20.
    Layout();
    ASSERT_EQ(Canvas->PageParams.PageRect.left, 20);
    theEnvParam.ShowGrid = 1;
    EXPECT_EQ(Rgb(Paint(), 10, 10), Red);
    theEnvParam.ShowGrid = 0;
    const QImage& view = Paint();
    EXPECT_EQ(Rgb(view, 10, 10), White);
    EXPECT_EQ(Rgb(view, 0, 10), Black);
    EXPECT_EQ(Rgb(view, 100, 10), 0xF1F3F8u) << "ruler band";
}

TEST_F(CanvasOverlayTest, TheAngleLabelCountsTheOtherWay)
{
    // The label is 360 minus the angle, rounded, with a full turn shown as zero: 0.4 gives 359.6,
    // which rounds to 360 and reads 0°.
    EXPECT_EQ(CCanvasView::AngleLabel(30.0), QStringLiteral("330°"));
    EXPECT_EQ(CCanvasView::AngleLabel(0.4), QStringLiteral("0°"));
    EXPECT_EQ(CCanvasView::AngleLabel(359.0), QStringLiteral("1°"));

    Canvas->PaintView(TRUE, FALSE, FALSE, 0, 0, 0, 0, 1, 1, 30, 100, 100);
    int reddish = 0;
    for (int y = 100; y < 120; ++y)
        for (int x = 100; x < 140; ++x)
        {
            const QColor c = Canvas->ViewImage.pixelColor(x, y);
            // Smoothed text has few pixels of the pure colour, so anything clearly red counts; the
            // condition adds 1 or 0.
            reddish += c.red() > 160 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(reddish, 5);
}

TEST_F(CanvasOverlayTest, AMovePreviewShowsASkewedObjectAsARedRectangle)
{
    SolidObject* skewed = AddSolid(Blue, RectF(50, 50, 60, 40));
    skewed->SkewX = 5;
    AddSolid(Green, RectF(200, 50, 40, 40));
    // The order matters: both objects end up selected, but the focus stays on the skewed one,
    // selected last.
    Select(1);
    Select(0);
    // Leaves the selected objects out of the page bitmap, so their old places are empty and the
    // preview alone shows them.
    Canvas->RedrawPage(FALSE, FALSE, FALSE);
    // Both move 100 units right.
    Canvas->PaintView(FALSE, TRUE, FALSE, 150, 50, 60, 40, 1, 1, 0, 0, 0);
    const QImage& view = Canvas->ViewImage;
    EXPECT_EQ(Rgb(view, 150, 70), Red) << "the skewed focus object's left edge";
    EXPECT_EQ(Rgb(view, 180, 70), White) << "no bitmap inside it";
    EXPECT_EQ(Rgb(view, 80, 70), White) << "nothing left at the old place";
    // The second object moves by the focus object's shift, 150 - 50 = 100, and so covers x 300 to
    // 340.
    EXPECT_EQ(Rgb(view, 320, 70), Green) << "the other object from its bitmap at the moved place";
    EXPECT_EQ(Rgb(view, 220, 70), White);
}

TEST_F(CanvasOverlayTest, TheZoomRectangleAndTheBand)
{
    Canvas->ToolMode = TOOL_ZOOMRECT;
    Canvas->PaintView(FALSE, FALSE, FALSE, 100, 50, 100, 50, 1, 1, 0, 0, 0);
    // The same rectangle is painted twice and only the tool differs, which decides the colour.
    // More than 20 of the 101 pixels suffice, so the line need not be solid.
    EXPECT_GT(CountColour(Canvas->ViewImage, QRect(100, 50, 101, 1), Black), 20);
    Canvas->ToolMode = TOOL_SELECT;
    Canvas->PaintView(FALSE, FALSE, FALSE, 100, 50, 100, 50, 1, 1, 0, 0, 0);
    EXPECT_GT(CountColour(Canvas->ViewImage, QRect(100, 50, 101, 1), 0xFF00FF), 20);
}

TEST_F(CanvasOverlayTest, TheCaretShowsOnlyWhileFound)
{
    AddSolid(Blue, RectF(100, 60, 80, 60), KIND_ARTFONT);
    Select(0);
    // The edited object must also have the focus, because a page redraw ends the text edit once
    // the focus is on another object.
    Canvas->EditElement = 0;
    Canvas->TextEditState = 1;
    Canvas->Caret.TopX = 120;
    Canvas->Caret.TopY = 70;
    Canvas->Caret.BottomX = 120;
    Canvas->Caret.BottomY = 100;
    Canvas->Caret.Found = 1;
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    Canvas->RefreshView(FALSE);
    // A real copy, since the refreshes below write the view image anew and the comparison needs
    // the state without the caret.
    const QImage without = Canvas->ViewImage.copy();
    // Pixels the caret darkens along its line.
    const auto caretPixels = [&]
    {
        int count = 0;
        // Twenty rows well inside the caret's span of 70 to 100, and two columns to each side of x
        // 120. One darkened pixel in each row would already give 20.
        for (int y = 75; y < 95; ++y)
            for (int x = 118; x <= 122; ++x)
                count += qBlue(Canvas->ViewImage.pixel(x, y)) + 60 < qBlue(without.pixel(x, y));
        return count;
    };
    Canvas->RefreshView(TRUE);
    EXPECT_GT(caretPixels(), 15);
    Canvas->Caret.Found = 0;
    Canvas->RefreshView(TRUE);
    EXPECT_EQ(caretPixels(), 0);
}

TEST_F(CanvasOverlayTest, AZoomedPaintComposesOnlyTheWindow)
{
    AddSolid(Blue, RectF(300, 150, 50, 40));
    Canvas->SetZoom(6);
    const float z = Canvas->ZoomFactor();
    Canvas->RefreshView(FALSE);
    const QImage& view = Canvas->ViewImage;
    EXPECT_EQ(view.size(), QSize(Window.Client.Width(), Window.Client.Height()));
    const POINT inside = Canvas->CanvasToClient(325, 170);
    // At this zoom the point may lie outside the window; its colour is then not checked, and only
    // the sizes are.
    if (inside.x >= 0 && inside.y >= 0 && inside.x < view.width() && inside.y < view.height())
    {
        EXPECT_EQ(Rgb(view, inside.x, inside.y), Blue);
    }
    // The page bitmap grows with the zoom while the view image keeps the size of the window.
    EXPECT_EQ(Canvas->PageBitmap->GetWidth(), static_cast<UINT>(400 * z));
}

// The canvas window with a photo of the document's storage and word art typed beside it.
class SelectionBesideWordArtTest : public CanvasWidgetFixture<CCanvasView>
{
protected:
    void SetUp() override
    {
        CanvasWidgetFixture<CCanvasView>::SetUp();
        // A gradient with blue fixed at 120, so no pixel of the photo is white like the page.
        QImage photo(320, 200, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 320, y * 255 / 200, 120));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        Document->TempStorage->CreateStream("photo.png")->Write(bytes.constData(), ULONG(bytes.size()));
    }
    void PutPhoto(RectF frame)
    {
        auto picture = std::make_unique<CRendImage>();
        picture->PictureName = "photo.png";
        picture->PicStore = STORE_STREAM;
        // The crop takes in the whole picture of 320 x 200, which has the same proportions as the
        // 80 x 50 frame used below.
        picture->CropRect = RectF(0.0f, 0.0f, 320.0f, 200.0f);
        picture->CropBase = picture->CropRect;
        picture->SourceWidth = 320.0f;
        picture->SourceHeight = 200.0f;
        picture->Frame = frame;
        picture->Styles.Add(std::make_unique<CFontstyle>());
        picture->Dirty = TRUE;
        View->AddElementOnTop(std::move(picture));
    }
    // Word art as the text tool makes it, holding the text.
    void PutWordArt(const char* text, PointF at, double angle)
    {
        auto art = std::make_unique<CArtfont>();
        art->Text = text;
        // One style for each character of the text.
        for (int i = 0; i < art->Text.GetLength(); ++i)
            art->Styles.Add(std::make_unique<CFontstyle>());
        // The text is measured first, so that the frame has its natural size and the word art is
        // not stretched.
        const SizeF size = art->LayoutLine(0, &GetViewMeasuringContext(), art->Text);
        art->Frame = RectF(at.X, at.Y, size.Width, size.Height);
        art->NaturalWidth = size.Width;
        art->NaturalHeight = size.Height;
        art->SetShape(500);
        art->Angle = angle;
        art->Dirty = TRUE;
        View->AddElementOnTop(std::move(art));
    }
    // The photo alone selected, the page drawn and the window grabbed.
    QImage ShowSelectedPhoto()
    {
        View->Selection.RemoveAll();
        // The photo is added first and so has index 0, with or without word art above it.
        View->SelectElement(0, FALSE);
        View->FocusIndex = 0;
        View->RedrawPage(FALSE, TRUE, TRUE);
        return Widget->viewport()->grab().toImage();
    }
};

TEST_F(SelectionBesideWordArtTest, ThePhotosHandlesAndKnobAreDrawnWholeBesideWordArt)
{
    // The photo's frame in page units; the word art stands clear of the frame, its handles and its knob.
    const RectF photo(60.0f, 50.0f, 80.0f, 50.0f);
    const struct
    {
        const char* What;
        const char* Text;
        PointF At;
        double Angle;
    } cases[] = {
        {"right, level with the top edge", "Word", PointF(160.0f, 42.0f), 0.0},
        {"right, level with the knob", "Word", PointF(150.0f, 22.0f), 0.0},
        {"right, a long text", "Word art beside it", PointF(152.0f, 44.0f), 0.0},
        {"upper right", "Word", PointF(150.0f, 2.0f), 0.0},
        {"left, level with the knob", "Word", PointF(8.0f, 22.0f), 0.0},
        {"right, turned", "Word", PointF(165.0f, 40.0f), 30.0},
        {"below right", "Word", PointF(150.0f, 108.0f), 0.0},
    };
    // Gives the eight handles clockwise from the top left, then the knob 20 pixels above the top
    // middle and a point halfway up its stem, all in window pixels.
    const auto handlePoints = [&]
    {
        const POINT tl = View->CanvasToClient(photo.X, photo.Y);
        const POINT br = View->CanvasToClient(photo.X + photo.Width, photo.Y + photo.Height);
        const int midX = (tl.x + br.x) / 2;
        const int midY = (tl.y + br.y) / 2;
        return std::vector<QPoint>{{tl.x, tl.y},      {midX, tl.y},     {br.x, tl.y}, {br.x, midY},
                                   {br.x, br.y},      {midX, br.y},     {tl.x, br.y}, {tl.x, midY},
                                   {midX, tl.y - 20}, {midX, tl.y - 10}};
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        View->Elements.RemoveAll();
        View->ZOrder.RemoveAll();
        View->Selection.RemoveAll();
        PutPhoto(photo);
        // Grabbed before the word art is added, as the reference for the second grab.
        const QImage alone = ShowSelectedPhoto();
        PutWordArt(c.Text, c.At, c.Angle);
        const QImage beside = ShowSelectedPhoto();
        // The grabs are compared pixel by pixel at the same positions, which needs equal sizes.
        ASSERT_EQ(alone.size(), beside.size());
        // Each handle, the knob and the knob's stem look as they do without the word art.
        for (const QPoint& p : handlePoints())
        {
            SCOPED_TRACE(p.x() * 1000 + p.y());
            int drawn = 0;
            int differing = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                {
                    const QPoint q = p + QPoint(dx, dy);
                    // Pixels outside the window are skipped. If a whole square lay outside,
                    // nothing would count as drawn and the check below would fail.
                    if (!alone.rect().contains(q))
                        continue;
                    drawn += Rgb(alone, q.x(), q.y()) != White;
                    differing += alone.pixel(q) != beside.pixel(q);
                }
            // Guards the comparison: two blank squares would also show no difference.
            EXPECT_GT(drawn, 0) << "the handle is drawn without the word art";
            EXPECT_EQ(differing, 0);
        }
    }
}
} // namespace
