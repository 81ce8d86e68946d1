// Open and save of a 50-page album with 100 embedded photos, against reading or writing the same bytes
// and decoding the photos, measured in the same run.

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"
#include "platform/system/RecordingMessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// Photos must stay a multiple of Pages: 100 / 50 puts 2 pictures on each page, and a remainder
// would leave photos in the storage that no page shows.
constexpr int Pages = 50;
constexpr int Photos = 100;

// Everything the four benchmarks share, built once. The open document feeds the save and the saved
// file feeds the open, while the file's bytes and the encoded photos let the baselines do
// comparable work without the document code.
struct Fixture
{
    Fixture()
    {
        ::setenv("VELMO_TEMP_DIR", (dir.path() + QStringLiteral("/private")).toUtf8().constData(), 1);
        theEnvParam.TempFolder = GetTempFolder();
        theEnvParam.UndoLevels = 3;
        doc = std::make_unique<DesignerDocument>();
        doc->Album = MakeAlbumData();
        theEnvParam.CurrentDocument = doc.get();
        for (int i = 0; i < Photos; ++i)
        {
            // The index i enters all three channels, so the photos differ: the top left pixel is
            // (0, 0, 0) in photo 0 and (13, 0, 1) in photo 1. The mask with 255 keeps each channel
            // in range.
            QImage image(800, 600, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y,
                                   qRgb((x * 7 + i * 13) & 255, (y * 5 + x * i) & 255, (x ^ y ^ i) & 255));
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG", 85);
            // Kept apart from the document's storage, so that DecodePhotos can decode the same
            // JPEG data without opening a stream.
            photos.push_back(data);
            CString name;
            name.Format("photo%03d.jpg", i);
            doc->TempStorage->CreateStream(name)->Write(data.constData(), static_cast<ULONG>(data.size()));
        }
        CAlbumData& album = *doc->Album;
        album.PageCount = Pages;
        album.ResetPages();
        // Bounded by Pages as well as by the album's last slot, so the names built below stop at
        // photo099.jpg, the last stream written.
        for (int slot = 0; slot <= album.LastSlot() && slot < Pages; ++slot)
        {
            std::unique_ptr<PageHistory> history = MakeEmptyHistory();
            auto page = std::make_unique<CCanvasUndo>();
            for (int k = 0; k < Photos / Pages; ++k)
            {
                auto picture = std::make_unique<CRendImage>();
                // Must give the same name as the stream written above: slot 3 with k = 1 is 3 * 2
                // + 1 = 7, hence photo007.jpg.
                picture->PictureName.Format("photo%03d.jpg", slot * (Photos / Pages) + k);
                picture->PicStore = STORE_STREAM;
                picture->Frame = RectF(10, 10, 50, 40);
                // The size is read before the element is added, so it is the index the picture is
                // about to get: 0 for the first, 1 for the second. Swapping the two lines would
                // shift every entry by one.
                page->ZOrder.Add(static_cast<UINT>(page->Elements.GetSize()));
                page->Elements.Add(std::move(picture));
            }
            history->SetAt(history->GetUpperBound(), std::move(page));
            album.SetPageHistory(slot, std::move(history));
        }
        path = FromQString(dir.filePath(QStringLiteral("bench.cal")));
        int number = 0;
        SaveCalFile(path, *doc, number, nullptr);
        QFile file(ToQString(path));
        file.open(QIODevice::ReadOnly);
        // Read back after the save, so the save baseline writes exactly what SaveCalFile produced,
        // and its size serves for the throughput.
        bytes = file.readAll();
    }
    // Decodes one photo at a time and drops it before the next. Handing the pixel pointer to
    // DoNotOptimize keeps the result in use.
    void DecodePhotos() const
    {
        for (const QByteArray& photo : photos)
        {
            QImage image;
            image.loadFromData(photo);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    QTemporaryDir dir;
    RecordingMessageBox boxes;
    // Declared after dir and so destroyed before it: the document is gone by the time the
    // temporary folder is removed.
    std::unique_ptr<DesignerDocument> doc;
    std::vector<QByteArray> photos;
    CString path;
    QByteArray bytes;
};

// The first benchmark to run builds the fixture here, ahead of its timed loop; later calls,
// including repeated runs of one benchmark, get the same object.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Each iteration saves the unchanged document over the fixture's own file, which is also the file
// the open benchmarks read.
void BM_SaveAlbum(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
    {
        int number = 0;
        benchmark::DoNotOptimize(SaveCalFile(f.path, *f.doc, number, nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_SaveAlbum)->Unit(benchmark::kMillisecond);

// Writing the same bytes (synced, as a save is) plus decoding the photos.
void BM_SaveBaseline(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString path = f.dir.filePath(QStringLiteral("baseline.bin"));
    for (auto _ : state)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(f.bytes);
        // Hands Qt's own buffer to the system first, because fsync reaches only data the system
        // already has.
        file.flush();
        ::fsync(file.handle());
        file.close();
        f.DecodePhotos();
    }
}
BENCHMARK(BM_SaveBaseline)->Unit(benchmark::kMillisecond);

void BM_OpenAlbum(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
    {
        // Creating the empty document, and destroying the loaded one below, are kept out of the
        // time; only OpenCalFile is measured.
        state.PauseTiming();
        auto doc = std::make_unique<DesignerDocument>();
        doc->Album = MakeAlbumData();
        state.ResumeTiming();
        int number = 0;
        benchmark::DoNotOptimize(OpenCalFile(f.path, *doc, number));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAlbum)->Unit(benchmark::kMillisecond);

// Reading the same bytes plus decoding the photos.
void BM_OpenBaseline(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
    {
        QFile file(ToQString(f.path));
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().size());
        f.DecodePhotos();
    }
}
BENCHMARK(BM_OpenBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A platform already chosen in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
