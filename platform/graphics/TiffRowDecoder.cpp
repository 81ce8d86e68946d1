#include "platform/graphics/TiffRowDecoder.h"

#include "platform/graphics/PictureHalving.h"

#include <QBuffer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace Gdiplus
{

namespace
{

// What libtiff allocates beside what a decode's price counts of it: its structures, the converter's tables
// (up to 64 KB each for 16-bit samples) and the codecs' state. libtiff's allocations are held to the price
// and this, so that a unit larger than its directory told stops where it is allocated.
constexpr size_t TiffWorkingBytes = size_t(16) << 20;

// A picture's bytes as libtiff reads them: the device from the picture's start, Size bytes long. A position
// beyond the end reads nothing (and is never sought on the device).
struct TiffSource
{
    QIODevice& Device;
    qint64 Start = 0;
    qint64 Size = 0;
    qint64 Position = 0;
};

TiffSource& SourceOf(thandle_t handle)
{
    return *static_cast<TiffSource*>(handle);
}

tmsize_t ReadTiffBytes(thandle_t handle, void* data, tmsize_t size)
{
    TiffSource& source = SourceOf(handle);
    if (size <= 0 || source.Position >= source.Size)
        return 0;
    const qint64 at = source.Start + source.Position;
    if (at >= source.Device.size() || (source.Device.pos() != at && !source.Device.seek(at)))
        return 0;
    const qint64 wanted = std::min<qint64>(size, source.Size - source.Position);
    qint64 done = 0;
    while (done < wanted)
    {
        const qint64 got = source.Device.read(static_cast<char*>(data) + done, wanted - done);
        if (got <= 0)
            break;
        done += got;
    }
    source.Position += done;
    return tmsize_t(done);
}

tmsize_t WriteNoTiffBytes(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence)
{
    TiffSource& source = SourceOf(handle);
    const quint64 base = whence == SEEK_CUR   ? quint64(source.Position)
                         : whence == SEEK_END ? quint64(source.Size)
                                              : 0;
    // libtiff passes a negative offset from the current position or the end as its unsigned wrap.
    const quint64 target = base + quint64(offset);
    if (target > quint64(std::numeric_limits<qint64>::max()))
        return toff_t(-1);
    source.Position = qint64(target);
    return toff_t(target);
}

int CloseTiff(thandle_t)
{
    return 0;
}

toff_t TiffSize(thandle_t handle)
{
    return toff_t(SourceOf(handle).Size);
}

int MapNoTiff(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapNoTiff(thandle_t, void*, toff_t) {}

// What stopped libtiff: its first error, told by what failed. Nothing is printed.
struct TiffErrors
{
    bool Failed = false;
    DecodeResult Failure = DecodeResult::Damaged;
};

int RecordTiffError(TIFF*, void* user, const char*, const char* format, va_list)
{
    TiffErrors& errors = *static_cast<TiffErrors*>(user);
    if (errors.Failed)
        return 1;
    errors.Failed = true;
    // libtiff refuses an allocation beyond the limit the decode set from its price; malloc sets ENOMEM
    // where memory was short (errno is cleared before libtiff runs).
    if (format && std::strstr(format, "limit defined in open options"))
        errors.Failure = DecodeResult::RefusedForSize;
    else if (errno == ENOMEM)
        errors.Failure = DecodeResult::OutOfMemory;
    return 1;
}

int IgnoreTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The source opened by libtiff (its first directory read), each allocation of libtiff's held to the limit;
// null when libtiff cannot read it.
TiffHandle OpenTiff(TiffSource& source, TiffErrors& errors, size_t allocationLimit)
{
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                   TIFFOpenOptionsFree);
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options.get(),
        tmsize_t(std::min<size_t>(allocationLimit, size_t(std::numeric_limits<tmsize_t>::max()))));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), RecordTiffError, &errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreTiffWarning, nullptr);
    errno = 0;
    // "m": nothing mapped; the procs read the device.
    return TiffHandle(TIFFClientOpenExt("picture", "rm", &source, ReadTiffBytes, WriteNoTiffBytes, SeekTiff,
                                        CloseTiff, TiffSize, MapNoTiff, UnmapNoTiff, options.get()));
}

size_t Saturated(double bytes)
{
    return bytes >= double(SIZE_MAX) ? SIZE_MAX : size_t(bytes);
}

// How a TIFF's first directory is decoded: libtiff's converter set up for it, and the units (strips, or
// tiles a row of them at a time) its samples are decoded in, one band of rows at a time.
struct TiffPlan
{
    TIFFRGBAImage Image{};
    bool Begun = false;
    QSize Size;
    bool Tiled = false;
    // A unit's width in pixels and rows, and its decoded bytes (of one plane where planes are separate).
    uint32_t UnitWidth = 0;
    uint32_t UnitRows = 0;
    tmsize_t UnitBytes = 0;
    // Bytes from one row of a unit to the next.
    tmsize_t RowBytes = 0;
    uint32_t UnitsAcross = 1;
    // Planes read: one where samples are contiguous; the colour planes and alpha where they are separate.
    int Planes = 1;
    int ColourPlanes = 1;
    // Rows converted together: YCbCr samples subsampled vertically come in blocks of that many rows.
    uint32_t RowGroup = 1;
    bool Alpha = false;
    // libtiff gives associated alpha as stored: the colours are divided by it.
    bool Premultiplied = false;
    // The most compressed bytes of one unit libtiff reads before decoding it.
    size_t RawBytes = 0;
    // Where each unit lies and its length, held while the picture is read.
    size_t UnitListBytes = 0;

    TiffPlan() = default;
    TiffPlan(const TiffPlan&) = delete;
    TiffPlan& operator=(const TiffPlan&) = delete;
    ~TiffPlan()
    {
        if (Begun)
            TIFFRGBAImageEnd(&Image);
    }

    double BandBytes() const { return double(UnitBytes) * UnitsAcross * Planes; }
};

// Sets up libtiff's converter for the directory it read and the units it is decoded in; false when the
// converter does not know the picture or the directory does not add up.
bool PlanTiff(TIFF* tiff, TiffPlan& plan, qint64 fileSize)
{
    // libtiff's converter multiplies unassociated alpha into the colours; told that it is associated, it
    // gives the samples as stored, which is what unassociated alpha means.
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    bool unassociated = false;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount >= 1 && extraKinds &&
        extraKinds[0] == EXTRASAMPLE_UNASSALPHA)
    {
        std::vector<uint16_t> kinds(extraKinds, extraKinds + extraCount);
        kinds[0] = EXTRASAMPLE_ASSOCALPHA;
        if (!TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, extraCount, kinds.data()))
            return false;
        unassociated = true;
    }
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&plan.Image, tiff, 1, message))
        return false;
    plan.Begun = true;
    const TIFFRGBAImage& image = plan.Image;
    if (!image.put.any || image.width == 0 || image.height == 0 || image.width > uint32_t(INT_MAX) ||
        image.height > uint32_t(INT_MAX))
        return false;
    plan.Size = QSize(int(image.width), int(image.height));
    // CMYK's fourth plane is read as libtiff's alpha plane: it is no alpha.
    plan.Alpha = image.alpha != 0 && image.photometric != PHOTOMETRIC_SEPARATED;
    plan.Premultiplied = plan.Alpha && !unassociated;
    if (!image.isContig)
    {
        const bool grey = image.photometric == PHOTOMETRIC_MINISWHITE ||
                          image.photometric == PHOTOMETRIC_MINISBLACK ||
                          image.photometric == PHOTOMETRIC_PALETTE;
        plan.ColourPlanes = grey ? 1 : 3;
        plan.Planes = plan.ColourPlanes + (image.alpha ? 1 : 0);
        if (plan.Planes > image.samplesperpixel)
            return false;
    }
    plan.Tiled = TIFFIsTiled(tiff);
    if (plan.Tiled)
    {
        uint32_t tileWidth = 0, tileRows = 0;
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
            !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileRows) || tileWidth == 0 || tileRows == 0)
            return false;
        plan.UnitWidth = tileWidth;
        plan.UnitRows = tileRows;
        plan.UnitsAcross = uint32_t((uint64_t(image.width) + tileWidth - 1) / tileWidth);
        plan.UnitBytes = TIFFTileSize(tiff);
        plan.RowBytes = TIFFTileRowSize(tiff);
    }
    else
    {
        uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        if (rowsPerStrip == 0)
            return false;
        plan.UnitWidth = image.width;
        plan.UnitRows = std::min(rowsPerStrip, image.height);
        plan.UnitBytes = TIFFStripSize(tiff);
        plan.RowBytes = TIFFScanlineSize(tiff);
    }
    if (plan.UnitBytes <= 0 || plan.RowBytes <= 0)
        return false;
    if (image.photometric == PHOTOMETRIC_YCBCR)
    {
        uint16_t across = 1, down = 1;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
        if (down != 1 && down != 2 && down != 4)
            return false;
        plan.RowGroup = down;
        if (plan.UnitRows % down != 0 && plan.UnitRows < image.height)
            return false;
    }
    // Every group of rows the converter reads lies within the unit.
    const double lastGroup = double((plan.UnitRows - 1) / plan.RowGroup * plan.RowGroup);
    if ((lastGroup + plan.RowGroup) * double(plan.RowBytes) > double(plan.UnitBytes))
        return false;
    // libtiff reads a compressed unit whole before decoding it (bounded by the file); uncompressed samples
    // in their stored bit order it reads straight into the unit.
    uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
    const uint32_t units = plan.Tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    plan.UnitListBytes = size_t(units) * 2 * sizeof(uint64_t);
    if (compression != COMPRESSION_NONE || fillOrder != FILLORDER_MSB2LSB)
    {
        uint64_t largest = 0;
        for (uint32_t unit = 0; unit < units; ++unit)
            largest = std::max(largest, TIFFGetStrileByteCount(tiff, unit));
        plan.RawBytes = size_t(std::min<uint64_t>(largest, uint64_t(std::max<qint64>(fileSize, 0))));
    }
    return true;
}

// The header of the planned decode, priced.
PictureHeader HeaderOf(const TiffPlan& plan)
{
    PictureHeader header;
    header.Format = "tiff";
    header.Size = plan.Size;
    header.Streams = true;
    header.DecoderBytes = Saturated(plan.BandBytes() + double(plan.RawBytes) + double(plan.UnitListBytes));
    PriceRefusal(header);
    return header;
}

// libtiff's packed ABGR pixel as non-premultiplied ARGB.
QRgb PixelOf(uint32_t abgr, const TiffPlan& plan)
{
    int red = int(TIFFGetR(abgr)), green = int(TIFFGetG(abgr)), blue = int(TIFFGetB(abgr));
    if (!plan.Alpha)
        return qRgb(red, green, blue);
    const int alpha = int(TIFFGetA(abgr));
    if (plan.Premultiplied && alpha < 255)
    {
        if (alpha == 0)
            return 0;
        const auto divided = [alpha](int c) { return std::min(255, (c * 255 + alpha / 2) / alpha); };
        red = divided(red);
        green = divided(green);
        blue = divided(blue);
    }
    return qRgba(red, green, blue, alpha);
}

// Decodes the picture band by band into the chain; the failure when it did not end in a level.
LevelDecode ReadTiff(TIFF* tiff, TiffPlan& plan, PictureLevel level, const TiffErrors& errors)
{
    const auto failed = [&errors] {
        return LevelDecode{QImage(), errors.Failed ? errors.Failure : DecodeResult::Damaged};
    };
    HalvingChain chain(plan.Size, level.Halvings, plan.Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (chain.IsNull())
        return {QImage(), DecodeResult::OutOfMemory};
    const uint32_t width = plan.Image.width, height = plan.Image.height;
    // The band: each plane's units across, side by side.
    const auto band = std::make_unique_for_overwrite<unsigned char[]>(size_t(plan.BandBytes()));
    const auto unitOf = [&](int planeIndex, uint32_t across)
    { return band.get() + (size_t(planeIndex) * plan.UnitsAcross + across) * size_t(plan.UnitBytes); };
    std::vector<uint32_t> converted(size_t(width) * plan.RowGroup);
    errno = 0;
    for (uint32_t top = 0; top < height; top += plan.UnitRows)
    {
        const uint32_t rows = std::min(plan.UnitRows, height - top);
        for (int planeIndex = 0; planeIndex < plan.Planes; ++planeIndex)
            for (uint32_t across = 0; across < plan.UnitsAcross; ++across)
            {
                const uint16_t sample = uint16_t(planeIndex);
                const tmsize_t read =
                    plan.Tiled
                        ? TIFFReadEncodedTile(tiff,
                                              TIFFComputeTile(tiff, across * plan.UnitWidth, top, 0, sample),
                                              unitOf(planeIndex, across), plan.UnitBytes)
                        : TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, sample),
                                               unitOf(planeIndex, across), plan.UnitBytes);
                if (read < 0 || errors.Failed)
                    return failed();
            }
        for (uint32_t row = 0; row < rows; row += plan.RowGroup)
        {
            const uint32_t groupRows = std::min(plan.RowGroup, rows - row);
            const size_t offset = size_t(row) * size_t(plan.RowBytes);
            for (uint32_t across = 0; across < plan.UnitsAcross; ++across)
            {
                const uint32_t left = across * plan.UnitWidth;
                const uint32_t count = std::min(plan.UnitWidth, width - left);
                const int32_t fromSkew = int32_t(plan.UnitWidth - count), toSkew = int32_t(width - count);
                uint32_t* out = converted.data() + left;
                if (plan.Image.isContig)
                    plan.Image.put.contig(&plan.Image, out, left, top + row, count, groupRows, fromSkew,
                                          toSkew, unitOf(0, across) + offset);
                else
                {
                    unsigned char* red = unitOf(0, across) + offset;
                    unsigned char* green = plan.ColourPlanes > 1 ? unitOf(1, across) + offset : red;
                    unsigned char* blue = plan.ColourPlanes > 1 ? unitOf(2, across) + offset : red;
                    unsigned char* alpha = plan.Planes > plan.ColourPlanes
                                               ? unitOf(plan.ColourPlanes, across) + offset
                                               : nullptr;
                    plan.Image.put.separate(&plan.Image, out, left, top + row, count, groupRows, fromSkew,
                                            toSkew, red, green, blue, alpha);
                }
            }
            for (uint32_t r = 0; r < groupRows; ++r)
            {
                uint32_t* pixels = converted.data() + size_t(r) * width;
                for (uint32_t x = 0; x < width; ++x)
                    pixels[x] = PixelOf(pixels[x], plan);
                chain.AddRow(reinterpret_cast<const QRgb*>(pixels));
            }
        }
    }
    return LevelDecode::Of(chain.TakeLevel());
}

} // namespace

bool ReadTiffHead(const QByteArray& head, PictureHeader& header)
{
    if (PictureFormatOf(head) != "tiff")
        return false;
    header.Format = "tiff";
    header.Streams = true;
    QByteArray data = head;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // A head of PictureHeadBytes is the start of a file that may go on: its length is not known, and what
    // lies beyond the head reads as nothing.
    TiffSource source{buffer, 0,
                      head.size() < PictureHeadBytes ? qint64(head.size())
                                                     : std::numeric_limits<qint64>::max() / 2};
    TiffErrors errors;
    const TiffHandle tiff = OpenTiff(source, errors, MaxDecodeBytes);
    TiffPlan plan;
    if (tiff && PlanTiff(tiff.get(), plan, source.Size))
        header = HeaderOf(plan);
    return true;
}

LevelDecode DecodeTiffLevel(QIODevice& source, qint64 start, const QByteArray& head, PictureLevel level)
{
    // libtiff reads anywhere in the picture.
    SeekablePicture picture(source, start, head);
    QIODevice* device = &picture.Device();
    TiffSource tiffSource{*device, picture.Start(), device->size() - picture.Start()};
    if (tiffSource.Size <= 0)
        return {};
    // The directory read and priced wherever it lies in the file, before anything is allocated for the
    // picture; then read again with libtiff's allocations held to that price.
    PictureHeader header;
    {
        TiffErrors errors;
        const TiffHandle tiff = OpenTiff(tiffSource, errors, MaxDecodeBytes);
        TiffPlan plan;
        if (!tiff || !PlanTiff(tiff.get(), plan, tiffSource.Size))
            return {QImage(), errors.Failed ? errors.Failure : DecodeResult::Damaged};
        header = HeaderOf(plan);
    }
    if (DecodeRefused(header, level))
        return {QImage(), DecodeResult::RefusedForSize};
    tiffSource.Position = 0;
    TiffErrors errors;
    const TiffHandle tiff = OpenTiff(
        tiffSource, errors, std::min(MaxDecodeBytes, DecodeHoldsBytes(header, level) + TiffWorkingBytes));
    TiffPlan plan;
    if (!tiff || !PlanTiff(tiff.get(), plan, tiffSource.Size))
        return {QImage(), errors.Failed ? errors.Failure : DecodeResult::Damaged};
    // What libtiff told while it read the directory did not stop it: only what stops the reading counts.
    errors = TiffErrors();
    try
    {
        return ReadTiff(tiff.get(), plan, level, errors);
    }
    catch (const std::bad_alloc&)
    {
        return {QImage(), DecodeResult::OutOfMemory};
    }
}

} // namespace Gdiplus
