// Opening a picture from a stream of the document storage against decoding the same bytes held in
// memory: the difference is the one read of the stream's bytes out of the storage; the bytes are not
// copied again on their way to the decoder.

#include "Calendar/settings/CResImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

namespace
{

QByteArray Picture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 3, (x ^ y) & 0xFF, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

void DecodeFromMemory(benchmark::State& state)
{
    const QByteArray bytes = Picture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Gdiplus::Bitmap::FromBytes(bytes.constData(), size_t(bytes.size())));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void OpenFromStream(benchmark::State& state)
{
    const QByteArray bytes = Picture(static_cast<int>(state.range(0)));
    std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
    if (!storage)
    {
        state.SkipWithError("no temporary storage");
        return;
    }
    {
        std::unique_ptr<StorageStream> stream = storage->CreateStream("photo.jpg");
        stream->Write(bytes.constData(), ULONG(bytes.size()));
    }
    CResImage image;
    image.Name = "photo.jpg";
    image.StoreKind = STORE_STREAM;
    image.PathMode = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(image.OpenBitmap(storage.get(), CString()));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(DecodeFromMemory)->Arg(256)->Arg(1024)->Arg(2048);
BENCHMARK(OpenFromStream)->Arg(256)->Arg(1024)->Arg(2048);
