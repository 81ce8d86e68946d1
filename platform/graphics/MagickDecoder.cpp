#include "platform/graphics/MagickDecoder.h"

#include <Magick++.h>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace Gdiplus
{

namespace
{

// GraphicsMagick renders a WMF at this density unless told another.
constexpr int WmfPixelsPerInch = 72;

// A PCX header's fields, little-endian words.
int PcxWord(const QByteArray& head, int at)
{
    return int(qFromLittleEndian<quint16>(head.constData() + at));
}

// The bytes the decode of a picture of that many pixels holds in GraphicsMagick's cache beside its 32-bit
// copy.
constexpr size_t HeldBytesPerPixel(int cachePixelBytes)
{
    return size_t(cachePixelBytes) + 4;
}

struct ImageInfoDeleter
{
    void operator()(MagickLib::ImageInfo* info) const { MagickLib::DestroyImageInfo(info); }
};
struct ImageDeleter
{
    void operator()(MagickLib::Image* image) const { MagickLib::DestroyImageList(image); }
};

class MagickException
{
public:
    MagickException() { MagickLib::GetExceptionInfo(&m_info); }
    ~MagickException() { MagickLib::DestroyExceptionInfo(&m_info); }
    MagickException(const MagickException&) = delete;
    MagickException& operator=(const MagickException&) = delete;
    MagickLib::ExceptionInfo* operator&() { return &m_info; }
    MagickLib::ExceptionType Severity() const { return m_info.severity; }
    bool ReasonBegins(const char* text) const
    {
        return m_info.reason && std::strncmp(m_info.reason, text, std::strlen(text)) == 0;
    }

private:
    MagickLib::ExceptionInfo m_info;
};

// GraphicsMagick's resource limits and the count of what it holds are one for the whole process: its
// decodes run one at a time, each with the limits of its own bytes.
std::mutex& MagickMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Whether one of GraphicsMagick's allocations on this thread found no memory since the flag was cleared.
thread_local bool MagickAllocationFailed = false;

void* TrackedMalloc(size_t size)
{
    void* memory = std::malloc(size);
    if (!memory && size != 0)
        MagickAllocationFailed = true;
    return memory;
}

void* TrackedRealloc(void* memory, size_t size)
{
    void* moved = std::realloc(memory, size);
    if (!moved && size != 0)
        MagickAllocationFailed = true;
    return moved;
}

void InitializeMagickOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       MagickLib::MagickAllocFunctions(std::free, TrackedMalloc, TrackedRealloc);
                       MagickLib::InitializeMagick(nullptr);
                       // No pixel cache goes to a file on disk or a mapping of one: a cache beyond the memory
                       // limit is refused, not written out.
                       MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
                       MagickLib::SetMagickResourceLimit(MagickLib::MapResource, 0);
                       MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, MaxPictureSide);
                       MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, MaxPictureSide);
                   });
}

// What came of a read GraphicsMagick did not finish for its limits or its memory, from what it reported: an
// allocation of its own that failed is memory short; a picture beyond the pixel limits is refused for its
// size. The pixel cache it reports alike whether the memory limit refused it or its memory could not be had
// (it falls back to a disk cache, which has no room): a cache within the limit was not refused by it.
DecodeResult ResourceFailure(const MagickException& exception, size_t cacheBytes, size_t memoryLimit)
{
    if (MagickAllocationFailed)
        return DecodeResult::OutOfMemory;
    if (exception.ReasonBegins("Image pixel") || exception.ReasonBegins("Pixel nexus"))
        return DecodeResult::RefusedForSize;
    return cacheBytes != 0 && cacheBytes <= memoryLimit ? DecodeResult::OutOfMemory
                                                        : DecodeResult::RefusedForSize;
}

} // namespace

const char* MagickFormatOf(const QByteArray& bytes)
{
    if (bytes.size() < 18)
        return nullptr;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    // PCX: a 128-byte header: manufacturer 10, version 0 to 5, encoding 0 or 1, bits per pixel 1, 2, 4
    // or 8.
    if (bytes.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1 &&
        (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8))
        return "PCX";
    // WMF: the placeable header's key, or a standard header (type 1 or 2, header size 9 words).
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
        return "WMF";
    if ((b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0 && (b[4] == 0 || b[4] == 1) &&
        b[5] == 3)
        return "WMF";
    return nullptr;
}

QSize PcxSize(const QByteArray& head)
{
    if (qstrcmp(MagickFormatOf(head), "PCX") != 0)
        return {};
    // The window: xmin, ymin, xmax, ymax, inclusive, little-endian.
    const int width = PcxWord(head, 8) - PcxWord(head, 4) + 1,
              height = PcxWord(head, 10) - PcxWord(head, 6) + 1;
    if (width <= 0 || height <= 0)
        return {};
    return QSize(width, height);
}

QSize PlaceableWmfSize(const QByteArray& head)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 22 || b[0] != 0xD7 || b[1] != 0xCD || b[2] != 0xC6 || b[3] != 0x9A)
        return {};
    // The bounding box (left, top, right, bottom) and the units an inch. GraphicsMagick takes each side's
    // difference as a 16-bit value, so a box wider than 32767 units wraps as it does there; a side of no
    // units is not sized by the box at all.
    const auto side = [&](int from, int to)
    {
        return std::abs(
            int(qint16(quint16(qFromLittleEndian<qint16>(b + to) - qFromLittleEndian<qint16>(b + from)))));
    };
    const qint64 across = side(6, 10), down = side(8, 12), unitsPerInch = qFromLittleEndian<quint16>(b + 14);
    if (across == 0 || down == 0 || unitsPerInch == 0)
        return {};
    const auto pixels = [&](qint64 units)
    { return int((units * WmfPixelsPerInch + unitsPerInch - 1) / unitsPerInch); };
    return QSize(pixels(across), pixels(down));
}

int MagickCachePixelBytes()
{
    // Measured on the 16-bit build: the cache holds an index beside every pixel, a DirectClass picture's too.
    return int(sizeof(MagickLib::PixelPacket) + sizeof(MagickLib::IndexPacket));
}

bool ReadMagickHead(const QByteArray& head, PictureHeader& header)
{
    const char* format = MagickFormatOf(head);
    if (!format)
        return false;
    header.Format = QByteArray(format).toLower();
    header.DecodedPixelBytes = MagickCachePixelBytes();
    if (header.Format == "pcx")
    {
        header.Size = PcxSize(head);
        if (header.Size.isValid())
        {
            // The coder reads every plane's lines whole before it fills the cache, and frees them before the
            // 32-bit copy is made: they add to the peak only what they take beyond the copy.
            const double raw = double(header.Size.height()) * PcxWord(head, 66) * quint8(head[65]);
            const double copy = double(header.Size.width()) * header.Size.height() * 4;
            header.DecoderBytes = raw > copy ? size_t(std::min(raw - copy, double(SIZE_MAX))) : 0;
        }
    }
    else
        header.Size = PlaceableWmfSize(head);
    return true;
}

LevelDecode DecodeWithMagick(QIODevice& rest, const QByteArray& head, const char* format)
{
    // One array of the whole file, read in place and never grown by copying where the device tells its
    // size: GraphicsMagick reads it where it lies.
    const qint64 expected = head.size() + std::max<qint64>(rest.bytesAvailable(), 0);
    if (expected >= qint64(MaxDecodeBytes))
        return {QImage(), DecodeResult::RefusedForSize};
    QByteArray bytes;
    bytes.reserve(qsizetype(expected));
    bytes += head;
    while (bytes.size() < qsizetype(MaxDecodeBytes))
    {
        const qsizetype at = bytes.size();
        if (at == bytes.capacity() && rest.atEnd())
            break;
        const qint64 room = at < bytes.capacity() ? bytes.capacity() - at : qint64(1) << 20;
        bytes.resize(at + room);
        const qint64 got = rest.read(bytes.data() + at, room);
        bytes.resize(at + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    return DecodeWithMagick(bytes, format);
}

LevelDecode DecodeWithMagick(const QByteArray& bytes, const char* format)
{
    InitializeMagickOnce();
    if (size_t(bytes.size()) >= MaxDecodeBytes)
        return {QImage(), DecodeResult::RefusedForSize};
    // What the decode may hold beside the bytes it reads: GraphicsMagick's cache and arrays within the
    // memory limit, and the cache with the 32-bit copy within the pixel limit.
    const size_t budget = MaxDecodeBytes - size_t(bytes.size());
    const std::lock_guard<std::mutex> lock(MagickMutex());
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, MagickLib::magick_int64_t(budget));
    MagickLib::SetMagickResourceLimit(
        MagickLib::PixelsResource,
        MagickLib::magick_int64_t(budget / HeldBytesPerPixel(MagickCachePixelBytes())));

    // The pixel cache of the size the head tells (none where it tells none).
    PictureHeader header;
    ReadMagickHead(bytes, header);
    const size_t cacheBytes =
        header.Size.isValid()
            ? size_t(header.Size.width()) * size_t(header.Size.height()) * size_t(MagickCachePixelBytes())
            : 0;
    MagickAllocationFailed = false;
    std::unique_ptr<MagickLib::ImageInfo, ImageInfoDeleter> info(MagickLib::CloneImageInfo(nullptr));
    if (!info)
        return {QImage(), DecodeResult::OutOfMemory};
    // The format named, so that GraphicsMagick never guesses another coder from the bytes.
    std::snprintf(info->magick, sizeof(info->magick), "%s", format);
    std::snprintf(info->filename, sizeof(info->filename), "%s:", format);
    MagickException exception;
    std::unique_ptr<MagickLib::Image, ImageDeleter> image(
        MagickLib::BlobToImage(info.get(), bytes.constData(), size_t(bytes.size()), &exception));
    const MagickLib::ExceptionType severity = exception.Severity();
    if (severity == MagickLib::ResourceLimitError || severity == MagickLib::CacheError)
        return {QImage(), ResourceFailure(exception, cacheBytes, budget)};
    // Any other complaint, a warning too, leaves the picture undrawn as damaged.
    if (!image || severity != MagickLib::UndefinedException || image->columns == 0 || image->rows == 0)
        return {};
    if (image->columns > unsigned(MaxPictureSide) || image->rows > unsigned(MaxPictureSide))
        return {QImage(), DecodeResult::RefusedForSize};
    const int w = int(image->columns), h = int(image->rows);
    QImage copy(w, h, QImage::Format_ARGB32);
    if (copy.isNull())
        return {QImage(), DecodeResult::OutOfMemory};
    // Row by row from the cache: BGRA bytes are a little-endian ARGB word per pixel.
    for (int y = 0; y < h; ++y)
        if (MagickLib::DispatchImage(image.get(), 0, y, unsigned(w), 1, "BGRA", MagickLib::CharPixel,
                                     copy.scanLine(y), &exception) != MagickPass)
            return {};
    return LevelDecode::Of(std::move(copy));
}

} // namespace Gdiplus
