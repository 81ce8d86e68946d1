#include "Calendar/shell/CGlimmarkView.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/RenderAllowance.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/graphics/Bitmap.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"
#include "tests/platform/system/ResidentMemory.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>

#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace
{
class ViewTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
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

namespace
{
// The thumbnail field of a saved ".cal" file, decoded.
QImage ThumbnailOf(const QString& path)
{
    CFile file(FromQString(path).GetString(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CString text;
    std::int32_t number = 0;
    ar >> text >> number;
    for (int i = 0; i < 7; ++i)
        ar >> text;
    UINT length = 0;
    ar >> length;
    std::vector<BYTE> bytes(length);
    ar.ReadExact(bytes.data(), bytes.size());
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPG");
    return image;
}

bool Near(QRgb pixel, QColor expected, int tolerance = 24)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}
} // namespace

// Printing, the thumbnail written by a save and the picture export render the page in its output form at
// their own size: the page fill shows (the screen's page bitmap holds only the objects, on white), and
// the export is at the album's resolution.
TEST_F(ViewTest, PrintThumbnailAndExportRenderTheOutputForm)
{
    const QColor green(0x1E, 0xA0, 0x28);
    CAlbumData* album = m_app->Document()->Album.get();
    album->PageWidth = 100.0f;
    album->PageHeight = 50.0f;
    album->LayoutMode = 6;
    album->DpiX = album->DpiY = 254.0f; // 10 pixels per millimetre
    m_view->RelayoutCanvas();
    m_canvas->CurrentStyle.FillType = 1;
    m_canvas->CurrentStyle.FillColor = RGB(green.red(), green.green(), green.blue());
    m_canvas->RedrawPage(FALSE, TRUE, FALSE);
    ASSERT_EQ(QColor(m_canvas->PageBitmap->Image().pixel(5, 5)), QColor(Qt::white));

    // 150 x 100 mm at 5 pixels per millimetre: the page lies at the origin at its own size.
    QImage printer(750, 500, QImage::Format_ARGB32);
    printer.setDotsPerMeterX(5000);
    printer.setDotsPerMeterY(5000);
    printer.fill(Qt::black);
    ASSERT_TRUE(m_view->OnPrint(printer));
    EXPECT_TRUE(Near(printer.pixel(250, 125), green));
    EXPECT_TRUE(Near(printer.pixel(495, 245), green));
    EXPECT_EQ(QColor(printer.pixel(505, 255)), QColor(Qt::black));

    // The new document has no file yet: File > Save asks for its name.
    const QString saved = m_dir.filePath(QStringLiteral("album.cal"));
    ScriptedFileDialogs dialogs;
    dialogs.Answers.push_back(FromQString(saved));
    m_app->MainFrame()->Router().Execute(
        CommandEvent{IDD_FILE_SAVE, CommandCode::Command, CommandSource::Click});
    ASSERT_EQ(m_app->Document()->GetPathName(), FromQString(saved));
    const QImage thumbnail = ThumbnailOf(saved);
    ASSERT_EQ(thumbnail.size(), QSize(200, 200));
    EXPECT_TRUE(Near(thumbnail.pixel(100, 50), green));

    const QString exported = m_dir.filePath(QStringLiteral("page.png"));
    dialogs.Answers.push_back(FromQString(exported));
    m_app->MainFrame()->Router().Execute(
        CommandEvent{IDD_SAVEAS_PNG, CommandCode::Command, CommandSource::Code});
    QImage picture(exported);
    ASSERT_EQ(picture.size(), QSize(1000, 500));
    EXPECT_NEAR(picture.dotsPerMeterX(), 10000, 1);
    EXPECT_TRUE(Near(picture.pixel(500, 250), green, 0));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// A page holding an object that no bitmap can hold at an output's scale (a frame of a damaged document,
// far wider than the page) gives no output page with a hole in it: printing and the export stop with
// their messages, and a save tells that the thumbnail stays blank and still writes the document.
TEST_F(ViewTest, AnObjectThatCannotBeRenderedStopsTheOutputWithAMessage)
{
    auto wide = std::make_unique<CRendImage>();
    wide->Frame = RectF(0.0f, 0.0f, 400000.0f, 50.0f);
    wide->CropRect = wide->Frame;
    wide->CropBase = wide->Frame;
    wide->SourceWidth = wide->Frame.Width;
    wide->SourceHeight = wide->Frame.Height;
    wide->Styles.Add(std::make_unique<CFontstyle>());
    m_canvas->Elements.Add(std::move(wide));
    m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.GetSize() - 1));
    m_canvas->RedrawPage(FALSE, TRUE, FALSE);

    QImage printer(750, 500, QImage::Format_ARGB32);
    printer.setDotsPerMeterX(5000);
    printer.setDotsPerMeterY(5000);
    EXPECT_FALSE(m_view->OnPrint(printer));
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"无法生成页面图片，打印已取消。"});

    m_boxes.Clear();
    const QString saved = m_dir.filePath(QStringLiteral("album.cal"));
    {
        ScriptedFileDialogs saveDialogs;
        saveDialogs.Answers.push_back(FromQString(saved));
        m_app->MainFrame()->Router().Execute(
            CommandEvent{IDD_FILE_SAVE_AS, CommandCode::Command, CommandSource::Code});
    }
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"无法生成页面缩略图，文件中的缩略图将为空白。"});
    const QImage thumbnail = ThumbnailOf(saved);
    ASSERT_EQ(thumbnail.size(), QSize(200, 200));
    EXPECT_TRUE(Near(thumbnail.pixel(100, 100), Qt::black));

    m_boxes.Clear();
    const QString exported = m_dir.filePath(QStringLiteral("page.png"));
    ScriptedFileDialogs dialogs;
    dialogs.Answers.push_back(FromQString(exported));
    m_app->MainFrame()->Router().Execute(
        CommandEvent{IDD_SAVEAS_PNG, CommandCode::Command, CommandSource::Code});
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"保存图片失败：" + FromQString(exported)});
}

namespace
{
// The process's anonymous memory resident now, in bytes: what the process keeps for itself, apart from
// the program's files it has read in.
double ResidentAnonymousBytes()
{
    return ProcessStatusBytes("RssAnon:");
}

struct DesignerMemory
{
    double Resident;
    size_t DecodedPictures;
    double RenderPixels;
};

DesignerMemory MeasureDesignerMemory()
{
    return {ResidentAnonymousBytes(), DecodedPictureBytes(), LiveRenderPixels()};
}
} // namespace

// A page of camera photos exported twice and printed twice, as a user clicks: an output keeps nothing
// once it has ended, the second no more than the first. Each output decodes the photos on the decoding
// threads at the levels it needs, several megabytes each and of several sizes; its decodes and renders are
// given back when it ends, and so is the memory that held them, whichever thread decoded them.
TEST_F(ViewTest, ExportsAndPrintsKeepNothingOnceTheyEnd)
{
    const QSize photoSizes[] = {{4000, 3000}, {3264, 2448}, {4608, 3456}, {3000, 4000},
                                {4032, 3024}, {2592, 1944}, {4000, 2664}, {3456, 4608}};
    for (int i = 0; i < 8; ++i)
    {
        const QSize size = photoSizes[i];
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb((x / 9 + i * 31) & 0xFF, (y / 7) & 0xFF, ((x + y) / 13) & 0xFF);
        }
        const QString path = m_dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        ASSERT_TRUE(picture.save(path, "JPEG", 90));
        auto photo = std::make_unique<CRendImage>();
        photo->PictureName = FromQString(path);
        photo->PicStore = STORE_FILE;
        photo->Frame = RectF(8.0f + float(i % 4) * 70.0f, 8.0f + float(i / 4) * 100.0f, 66.0f, 88.0f);
        photo->RenderRect = photo->Frame;
        photo->CropRect = RectF(0.0f, 0.0f, float(size.width()), float(size.height()));
        photo->CropBase = photo->CropRect;
        photo->SourceWidth = float(size.width());
        photo->SourceHeight = float(size.height());
        m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.Add(std::move(photo))));
    }
    m_canvas->RedrawPage(TRUE, TRUE, TRUE);
    // What the page took to show, given back as the designer gives it back after a save.
    malloc_trim(0);
    const DesignerMemory shown = MeasureDesignerMemory();

    ScriptedFileDialogs dialogs;
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    dialogs.PrinterDialog = [&](QPrinter& printer)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(600);
        return TRUE;
    };
    const auto exportPage = [&]
    {
        const QString png = m_dir.filePath(QStringLiteral("page.png"));
        dialogs.Answers.push_back(FromQString(png));
        m_frame->Router().Execute(CommandEvent{IDD_SAVEAS_PNG, CommandCode::Command, CommandSource::Click});
        const DesignerMemory after = MeasureDesignerMemory();
        // 290 mm at 300 dpi.
        EXPECT_EQ(QImageReader(png).size().width(), 3425);
        QFile::remove(png);
        return after;
    };
    const auto printPage = [&]
    {
        QFile::remove(pdf);
        m_frame->Router().Execute(CommandEvent{ID_FILE_PRINT, CommandCode::Command, CommandSource::Click});
        EXPECT_TRUE(QFile::exists(pdf));
        return MeasureDesignerMemory();
    };
    const DesignerMemory firstExport = exportPage();
    const DesignerMemory secondExport = exportPage();
    const DesignerMemory firstPrint = printPage();
    const DesignerMemory secondPrint = printPage();
    EXPECT_TRUE(m_boxes.Texts().empty());

    // The screen keeps its own decodes and renders, the outputs none.
    for (const DesignerMemory& after : {firstExport, secondExport, firstPrint, secondPrint})
    {
        EXPECT_EQ(after.DecodedPictures, shown.DecodedPictures);
        EXPECT_EQ(after.RenderPixels, shown.RenderPixels);
    }
    if (const char* incomparable = ResidentMemoryIncomparable())
        GTEST_SKIP() << incomparable;
    // The decodes of one output take tens of megabytes; left on the threads that decoded them, they stay
    // resident output after output. The first output of each kind sets up its writer or its printing once.
    constexpr double MiB = 1024.0 * 1024.0;
    for (const DesignerMemory& after : {firstExport, secondExport, firstPrint, secondPrint})
        EXPECT_LT(after.Resident - shown.Resident, 8.0 * MiB);
    EXPECT_LT(secondExport.Resident - firstExport.Resident, 4.0 * MiB);
    EXPECT_LT(secondPrint.Resident - firstPrint.Resident, 4.0 * MiB);
}
