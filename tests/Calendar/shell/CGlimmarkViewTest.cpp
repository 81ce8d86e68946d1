#include "Calendar/shell/CGlimmarkView.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "tests/Calendar/shell/AppTestSupport.h"

#include <QPainter>

namespace
{
class ViewTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        m_view = m_app->View();
        m_canvas = m_view->CanvasView;
    }
    CArtfont* AddWordArt()
    {
        auto art = std::make_unique<CArtfont>();
        art->Kind = KIND_ARTFONT;
        CArtfont* raw = art.get();
        m_canvas->Elements.Add(std::move(art));
        m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.GetSize() - 1));
        m_canvas->FocusIndex = m_canvas->Elements.GetSize() - 1;
        return raw;
    }

    CGlimmarkView* m_view = nullptr;
    CCanvasView* m_canvas = nullptr;
};
} // namespace

TEST_F(ViewTest, UndoStateMessageWritesOnlyTheValuesZeroAndOne)
{
    const struct
    {
        WPARAM WParam;
        int UndoBefore, RedoBefore, Undo, Redo;
    } cases[] = {
        {1 | (100 << 16), 0, 0, 1, 0},
        {1 | (100 << 16), 0, 1, 1, 1},
        {0 | (1 << 16), 1, 0, 0, 1},
        {100 | (0 << 16), 1, 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        theEnvParam.CanUndo = c.UndoBefore;
        theEnvParam.CanRedo = c.RedoBefore;
        EXPECT_EQ(m_view->SendMessage(WM_UNDOSTATECHANGED, c.WParam, 0), 0);
        EXPECT_EQ(theEnvParam.CanUndo, c.Undo) << c.WParam;
        EXPECT_EQ(theEnvParam.CanRedo, c.Redo) << c.WParam;
    }
}

TEST_F(ViewTest, PostedUndoStateArrivesAfterTheHandler)
{
    theEnvParam.CanUndo = 0;
    m_view->PostMessage(WM_UNDOSTATECHANGED, 1 | (100 << 16), 0);
    EXPECT_EQ(theEnvParam.CanUndo, 0);
    ASSERT_TRUE(WaitFor([] { return theEnvParam.CanUndo == 1; }));
}

TEST_F(ViewTest, StyleMessageWithoutFocusTakesNoSnapshot)
{
    m_canvas->FocusIndex = -1;
    const int undoIndex = m_canvas->UndoIndex;
    m_app->Document()->SetModifiedFlag(FALSE);
    EXPECT_EQ(m_view->SendMessage(WM_CURRENTSTYLECHANGED, 0, 0), 0);
    EXPECT_EQ(m_canvas->UndoIndex, undoIndex);
    EXPECT_FALSE(m_app->Document()->IsModified());
}

TEST_F(ViewTest, FreePathStyleMessageOnlyArmsTheTool)
{
    CArtfont* art = AddWordArt();
    art->FreehandPoints.Add(PointF{1.0f, 2.0f});
    art->SelStartLine = 0;
    art->SelEndLine = 2;
    art->Dirty = FALSE;
    m_view->SendMessage(WM_CURRENTSTYLECHANGED, 0, TOOL_FREEPATH);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_FREEPATH);
    EXPECT_EQ(art->FreehandPoints.GetSize(), 0);
    // Nothing applied: the selection and the dirty mark stay.
    EXPECT_EQ(art->SelEndLine, 2);
    EXPECT_FALSE(art->Dirty);
    EXPECT_TRUE(m_app->Document()->IsModified());

    m_view->SendMessage(WM_CURRENTSTYLECHANGED, 0, 0);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(art->SelEndLine, art->SelStartLine);
}

TEST_F(ViewTest, ZoomFitSetsTheCustomLevelWithoutModifying)
{
    m_app->Document()->SetModifiedFlag(FALSE);
    m_view->SendMessage(WM_COMMAND, IDC_ZOOM_FIT, 0);
    EXPECT_EQ(m_canvas->ZoomLevel, 6);
    EXPECT_FALSE(m_app->Document()->IsModified());
}

TEST(PrintPlacement, WidePageOnAPortraitAreaIsFittedAndCentredVertically)
{
    const double dpi = 127.0; // 5 pixels per millimetre
    const QRect placed = PrintPlacement(QSizeF(200, 287), QSizeF(290, 210), dpi, dpi);
    EXPECT_EQ(placed.x(), 0);
    EXPECT_EQ(placed.width(), 1000);
    const double height = 210.0 * 200.0 / 290.0;
    EXPECT_EQ(placed.height(), static_cast<int>(height * 5.0));
    EXPECT_EQ(placed.y(), static_cast<int>((287.0 - height) / 2.0 * 5.0));
    // A page that fits stays at the origin at its own size.
    EXPECT_EQ(PrintPlacement(QSizeF(200, 287), QSizeF(100, 50), dpi, dpi), QRect(0, 0, 500, 250));
}

TEST(PrintPlacement, RenderSizeIsCappedToTheLimits)
{
    const struct
    {
        QSize Wanted, Expected;
    } cases[] = {
        {QSize(1000, 700), QSize(1000, 700)},
        {QSize(65534, 100), QSize(32767, 50)},
        {QSize(20000, 20000), QSize(16384, 16384)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CappedRenderSize(c.Wanted), c.Expected) << c.Wanted.width();
}

TEST_F(ViewTest, PrintedPageLiesWhereThePlacementPutsIt)
{
    CAlbumData* album = m_app->Document()->Album.get();
    album->PageWidth = 290.0f;
    album->PageHeight = 210.0f;
    album->LayoutMode = 6;
    m_view->RelayoutCanvas();
    // 200 x 287 mm at 5 pixels per millimetre.
    QImage printer(1000, 1435, QImage::Format_ARGB32);
    printer.setDotsPerMeterX(5000);
    printer.setDotsPerMeterY(5000);
    printer.fill(Qt::black);
    ASSERT_EQ(printer.widthMM(), 200);
    ASSERT_EQ(printer.heightMM(), 287);
    const SizeF pageMm = album->GetPageCanvasSize(-1);
    const QRect target = PrintPlacement(QSizeF(200, 287), QSizeF(pageMm.Width, pageMm.Height), 127, 127);
    ASSERT_TRUE(m_view->OnPrint(printer));
    EXPECT_EQ(target.width(), 1000);
    EXPECT_GT(target.y(), 100);
    EXPECT_EQ(QColor(printer.pixel(500, target.y() - 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(printer.pixel(500, target.y() + 5)), QColor(Qt::white));
    EXPECT_EQ(QColor(printer.pixel(500, target.bottom() - 5)), QColor(Qt::white));
    EXPECT_EQ(QColor(printer.pixel(500, target.bottom() + 5)), QColor(Qt::black));
    EXPECT_EQ(target.y(), (1435 - target.bottom() - 1) + (target.y() - (1435 - target.bottom() - 1)));
    EXPECT_LE(std::abs(target.y() - (1435 - target.bottom() - 1)), 1);
}
