// Export of a page as a picture at the album's resolution (200 x 100 mm at 300 dpi: 2362 x 1181 pixels)
// holding a 20-megapixel photo, word art and vector shapes. The whole export (the page rendered at its
// output size, encoded and written through a temporary file) is reported against rendering the page at
// that size plus encoding it with Qt into memory, measured in the same run.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/shell/PageExport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/RecordingMessageBox.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{

// A document with a one-page album and a canvas laid out on it, holding one photo, six word arts
// and six shapes. It is the global current document for as long as it lives. The export and its
// baseline both draw through Render, so what sets them apart is the work done around the
// rendering.
struct ExportedPage
{
    ExportedPage()
    {
        // A 20-megapixel photo with detail everywhere, so that the encoders have work to do.
        QImage photo(5164, 3873, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, photo.width(), photo.height());
        gradient.setColorAt(0.0, Qt::darkBlue);
        gradient.setColorAt(1.0, Qt::yellow);
        painter.fillRect(photo.rect(), gradient);
        // Lines run from the top edge to the mirrored point on the bottom edge, so all of them
        // cross at the centre: 738 lines, one every 7 pixels.
        for (int i = 0; i < photo.width(); i += 7)
            painter.drawLine(i, 0, photo.width() - i, photo.height());
        // Painting has to be finished before the image is saved.
        painter.end();
        const QString photoPath = Folder.filePath(QStringLiteral("photo.jpg"));
        photo.save(photoPath, "JPEG", 90);

        Document.Album = MakeAlbumData();
        CAlbumData& album = *Document.Album;
        album.PageWidth = 200.0f;
        album.PageHeight = 100.0f;
        album.LayoutMode = 6;
        album.SinglePage = TRUE;
        album.DpiX = album.DpiY = 300.0f;
        // The global document and view rectangle are in place before the canvas is created,
        // initialised and laid out.
        theEnvParam.CurrentDocument = &Document;
        theEnvParam.ViewClientRect = RECT{0, 0, 1000, 700};
        Canvas = std::make_unique<CCanvasView>();
        Canvas->OnInitialUpdate();
        Canvas->LayoutPage(&album, 0, TRUE);
        Canvas->CurrentStyle.FillColor = RGB(250, 240, 220);

        auto picture = std::make_unique<CRendImage>();
        picture->Frame = RectF(20, 20, 400, 300);
        picture->PictureName = CString(photoPath.toLocal8Bit().constData());
        picture->PicStore = 1;
        picture->Styles.Add(std::make_unique<CFontstyle>());
        Add(std::move(picture));
        for (int i = 0; i < 6; ++i)
        {
            auto art = std::make_unique<CArtfont>();
            art->Text = "Calendar 2012";
            art->Styles.Add(std::make_unique<CFontstyle>());
            // The objects stand in three columns that do not overlap: the photo spans x from 20 to
            // 420, the word art 450 to 750 and the shapes 780 to 940.
            art->Frame = RectF(450.0f, 20.0f + 50.0f * static_cast<float>(i), 300, 40);
            Add(std::move(art));
            // Adding i picks six consecutive presets, so each shape is of a different kind.
            auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + i);
            shape->Frame = RectF(780.0f, 20.0f + 70.0f * static_cast<float>(i), 160, 60);
            Add(std::move(shape));
        }
        // Taken after the page size and resolution are set, since it is computed from the album.
        // The baseline renders at this size.
        Pixels = PageExportPixelSize(album);
        Target = FromQString(Folder.filePath(QStringLiteral("page.png")));
    }
    // Runs before the members are destroyed, so the global pointer is cleared while Document still
    // exists.
    ~ExportedPage() { theEnvParam.CurrentDocument = nullptr; }

    void Add(std::unique_ptr<CRendImage> object)
    {
        // Elements.Add returns the index of the new object, and that index goes to the end of
        // ZOrder: the photo is 0, the first word art 1, the first shape 2.
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
    }
    std::unique_ptr<Gdiplus::Bitmap> Render(int width, int height)
    {
        return Canvas->RenderPageBitmap(width, height, FALSE, TRUE);
    }

    // Declared first and so destroyed last: the photo file that the picture names by its full path
    // outlasts the canvas and the document.
    QTemporaryDir Folder;
    DesignerDocument Document;
    std::unique_ptr<CCanvasView> Canvas;
    SIZE Pixels{};
    CString Target;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Each iteration runs the export and then the baseline, timing both by hand. The time the library
// reports therefore covers the two together; the export alone is in the export_ms counter.
void PngExportAt300Dpi(benchmark::State& state)
{
    // Built before the loop, so making the photo and laying out the page are not measured.
    ExportedPage page;
    RecordingMessageBox boxes;
    std::chrono::steady_clock::duration exportTime{};
    std::chrono::steady_clock::duration baseline{};
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        const BOOL written =
            ExportPage(*page.Document.Album, page.Target,
                       [&page](int width, int height) { return page.Render(width, height); });
        exportTime += std::chrono::steady_clock::now() - start;
        if (!written)
            state.SkipWithError("the export failed");

        start = std::chrono::steady_clock::now();
        std::unique_ptr<Gdiplus::Bitmap> bitmap =
            page.Render(static_cast<int>(page.Pixels.cx), static_cast<int>(page.Pixels.cy));
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        // Render can hand back no bitmap, in which case nothing is encoded.
        if (bitmap)
            writer.write(bitmap->Image());
        baseline += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(encoded.data());
    }
    // A ratio of totals over all iterations, not a mean of ratios: 900 ms of exports against 750
    // ms of baselines gives 1.2.
    state.counters["vs_render_and_png"] = Seconds(exportTime) / Seconds(baseline);
    state.counters["export_ms"] = 1000.0 * Seconds(exportTime) / static_cast<double>(state.iterations());
}
BENCHMARK(PngExportAt300Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
