// Opening and saving an album of 200 embedded photos, against copying its file, in the same run: the time
// as a ratio to the copy, and the resident size of the process after the save and at its peak during
// open and save (counters, in MiB). The document's storage holds every photo while the album is open; the
// resident size must not grow with the album.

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
#include "tests/platform/system/ResidentMemory.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int Photos = 200;
constexpr int DistinctPhotos = 20;
constexpr int PhotosPerPage = 4;

double ResidentMiB()
{
    return ResidentBytes() / (1024.0 * 1024.0);
}

double PeakResidentMiB()
{
    return PeakResidentBytes() / (1024.0 * 1024.0);
}

// Noisy photos of about 1 MB each: they compress as real photographs do.
QByteArray Photo(int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    quint32 state = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb((x + seed * 7) & 255, (y * 3) & 255, int(state >> 24));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return data;
}

struct Fixture
{
    Fixture()
    {
        ::setenv("VELMO_TEMP_DIR", (dir.path() + QStringLiteral("/private")).toUtf8().constData(), 1);
        theEnvParam.TempFolder = GetTempFolder();
        theEnvParam.UndoLevels = 3;
        DesignerDocument doc;
        doc.Album = MakeAlbumData();
        std::vector<QByteArray> distinct;
        for (int i = 0; i < DistinctPhotos; ++i)
            distinct.push_back(Photo(i));
        for (int i = 0; i < Photos; ++i)
        {
            CString name;
            name.Format("photo%03d.jpg", i);
            const QByteArray& data = distinct[size_t(i % DistinctPhotos)];
            doc.TempStorage->CreateStream(name)->Write(data.constData(), static_cast<ULONG>(data.size()));
        }
        CAlbumData& album = *doc.Album;
        album.PageCount = Photos / PhotosPerPage;
        album.ResetPages();
        for (int slot = 0; slot < album.PageCount; ++slot)
        {
            std::unique_ptr<PageHistory> history = MakeEmptyHistory();
            auto page = std::make_unique<CCanvasUndo>();
            for (int k = 0; k < PhotosPerPage; ++k)
            {
                auto picture = std::make_unique<CRendImage>();
                picture->PictureName.Format("photo%03d.jpg", slot * PhotosPerPage + k);
                picture->PicStore = STORE_STREAM;
                picture->Frame = RectF(10.0f + 60.0f * float(k), 10.0f, 50.0f, 40.0f);
                page->ZOrder.Add(static_cast<UINT>(page->Elements.GetSize()));
                page->Elements.Add(std::move(picture));
            }
            history->SetAt(history->GetUpperBound(), std::move(page));
            album.SetPageHistory(slot, std::move(history));
        }
        theEnvParam.CurrentDocument = &doc;
        path = FromQString(dir.filePath(QStringLiteral("album.cal")));
        int number = 0;
        SaveCalFile(path, doc, number, nullptr);
        theEnvParam.CurrentDocument = nullptr;
        size = QFile(ToQString(path)).size();
    }
    QTemporaryDir dir;
    RecordingMessageBox boxes;
    CString path;
    qint64 size = 0;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Copying the album's file: the baseline of the ratio below, also shown on its own.
void BM_CopyAlbumFile(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString copy = f.dir.filePath(QStringLiteral("copy.cal"));
    for (auto _ : state)
    {
        QFile::remove(copy);
        QFile::copy(ToQString(f.path), copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.size);
}
BENCHMARK(BM_CopyAlbumFile)->Unit(benchmark::kMillisecond);

// Open the album into a new document, save it as another file, close it; each iteration also copies the
// file, and the counter vs_copy is the time of open and save over the time of that copy.
void BM_OpenSaveAlbum(benchmark::State& state)
{
    Fixture& f = Shared();
    const CString saved = FromQString(f.dir.filePath(QStringLiteral("saved.cal")));
    const QString copy = f.dir.filePath(QStringLiteral("copy.cal"));
    double openSave = 0.0, copying = 0.0, resident = 0.0, peak = 0.0;
    const double before = ResidentMiB();
    for (auto _ : state)
    {
        ResetPeakResident();
        const double seconds = SecondsOf(
            [&]
            {
                auto doc = std::make_unique<DesignerDocument>();
                doc->Album = MakeAlbumData();
                theEnvParam.CurrentDocument = doc.get();
                int number = 0;
                OpenCalFile(f.path, *doc, number);
                SaveCalFile(saved, *doc, number, nullptr);
                resident = std::max(resident, ResidentMiB());
                theEnvParam.CurrentDocument = nullptr;
            });
        peak = std::max(peak, PeakResidentMiB());
        state.SetIterationTime(seconds);
        openSave += seconds;
        copying += SecondsOf(
            [&]
            {
                QFile::remove(copy);
                QFile::copy(ToQString(f.path), copy);
            });
    }
    state.counters["vs_copy"] = openSave / copying;
    state.counters["album_MiB"] = double(f.size) / (1024.0 * 1024.0);
    state.counters["resident_before_MiB"] = before;
    state.counters["resident_after_save_MiB"] = resident;
    state.counters["peak_resident_MiB"] = peak;
}
BENCHMARK(BM_OpenSaveAlbum)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
