#include "platform/graphics/ImageCodec.h"

#include "platform/graphics/JpegRowDecoder.h"
#include "platform/graphics/MagickDecoder.h"
#include "platform/graphics/PictureHalving.h"
#include "platform/graphics/PngRowDecoder.h"
#include "platform/graphics/TiffRowDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace Gdiplus
{

// GDI+'s built-in encoders, in its order, with their published class ids.
const std::vector<ImageCodecInfo>& GetImageEncoders()
{
    static const std::vector<ImageCodecInfo> encoders = {
        {{0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in BMP Codec"),
         QStringLiteral(u"BMP"),
         QStringLiteral(u"*.BMP;*.DIB;*.RLE"),
         QStringLiteral(u"image/bmp"),
         "bmp"},
        {{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in JPEG Codec"),
         QStringLiteral(u"JPEG"),
         QStringLiteral(u"*.JPG;*.JPEG;*.JPE;*.JFIF"),
         QStringLiteral(u"image/jpeg"),
         "jpeg"},
        {{0x557CF402, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in GIF Codec"),
         QStringLiteral(u"GIF"),
         QStringLiteral(u"*.GIF"),
         QStringLiteral(u"image/gif"),
         "gif"},
        {{0x557CF405, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in TIFF Codec"),
         QStringLiteral(u"TIFF"),
         QStringLiteral(u"*.TIF;*.TIFF"),
         QStringLiteral(u"image/tiff"),
         "tiff"},
        {{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in PNG Codec"),
         QStringLiteral(u"PNG"),
         QStringLiteral(u"*.PNG"),
         QStringLiteral(u"image/png"),
         "png"},
    };
    return encoders;
}

Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = UINT(GetImageEncoders().size());
    *size = UINT(GetImageEncoders().size() * sizeof(ImageCodecInfo));
    return Ok;
}

int FindEncoderByMimeType(const char* mimeType, CLSID* clsid)
{
    if (!mimeType)
        return -1;
    const QString mime = QString::fromLatin1(mimeType);
    const auto& encoders = GetImageEncoders();
    for (size_t i = 0; i < encoders.size(); ++i)
        if (encoders[i].MimeType == mime)
        {
            if (clsid)
                *clsid = encoders[i].Clsid;
            return int(i);
        }
    return -1;
}

const ImageCodecInfo* FindEncoder(const CLSID& clsid)
{
    for (const ImageCodecInfo& codec : GetImageEncoders())
        if (codec.Clsid == clsid)
            return &codec;
    return nullptr;
}

bool HasPictureSignature(const QByteArray& head)
{
    return !PictureFormatOf(head).isEmpty();
}

void PrepareDecoders()
{
    // Photos of up to 1 GB of pixels (Qt's default stops at 256 MB, about 64 megapixels). The limit is one
    // value for the whole program, read by every reader: set once, before any decode reads it; a decode by
    // Qt's readers lowers it for its own time (QtReaderLimit).
    static std::once_flag limit;
    std::call_once(limit, [] { QImageReader::setAllocationLimit(int(MaxDecodeBytes >> 20)); });
}

namespace
{

std::atomic<long long> Decodes{0};
std::atomic<long long> DecodesRefusedForSize{0};

// The form every decoded picture takes: no colour management (the pixels stay as stored), 32-bit ARGB, or
// RGB32 for an opaque picture (a bitmap takes it as opaque ARGB32 without converting).
void NormalizeDecoded(QImage& image)
{
    image.setColorSpace(QColorSpace());
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Qt's readers stop where a picture they allocate is larger than one limit of the whole program, counted
// at 4 bytes a pixel whatever the picture's depth. A decode by them sets it to the pixels it was priced
// for, so that a reader whose picture is larger than its head told stops where it allocates: they run one
// at a time. Small pictures keep a floor, so that what the program's own windows read meanwhile (icons) is
// never refused.
class QtReaderLimit
{
public:
    explicit QtReaderLimit(QSize pricedSize) : m_lock(Mutex())
    {
        constexpr size_t floor = size_t(64) << 20;
        const size_t qtBytes = size_t(pricedSize.width()) * size_t(pricedSize.height()) * 4;
        const size_t bytes = std::clamp(qtBytes, floor, MaxDecodeBytes);
        QImageReader::setAllocationLimit(int((bytes + (size_t(1) << 20) - 1) >> 20));
    }
    ~QtReaderLimit() { QImageReader::setAllocationLimit(int(MaxDecodeBytes >> 20)); }
    QtReaderLimit(const QtReaderLimit&) = delete;
    QtReaderLimit& operator=(const QtReaderLimit&) = delete;

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    std::lock_guard<std::mutex> m_lock;
};

// What Qt itself reports while one of its readers decodes on this thread: that the picture went beyond
// the allocation limit, or that an image's memory could not be had. Qt tells either only as a warning;
// the decode's own warnings are taken here, every other message goes on to the handler before.
class QtDecodeReport
{
public:
    QtDecodeReport()
    {
        Current = this;
        Previous().store(qInstallMessageHandler(&QtDecodeReport::Handle));
    }
    ~QtDecodeReport()
    {
        qInstallMessageHandler(Previous().load());
        Current = nullptr;
    }
    QtDecodeReport(const QtDecodeReport&) = delete;
    QtDecodeReport& operator=(const QtDecodeReport&) = delete;

    bool BeyondLimit() const { return m_beyondLimit; }
    bool OutOfMemory() const { return m_outOfMemory; }

private:
    // The report of the decode running on this thread, if any: only its own thread sets and reads it.
    static inline thread_local QtDecodeReport* Current = nullptr;
    // The handler before; Qt's decodes run one at a time (QtReaderLimit), so one is installed at a time.
    static std::atomic<QtMessageHandler>& Previous()
    {
        static std::atomic<QtMessageHandler> previous{nullptr};
        return previous;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QtDecodeReport* report = Current)
        {
            if (message.contains(u"exceeds the current allocation limit"))
            {
                report->m_beyondLimit = true;
                return;
            }
            if (message.contains(u"out of memory"))
            {
                report->m_outOfMemory = true;
                return;
            }
        }
        if (const QtMessageHandler previous = Previous().load())
            previous(type, context, message);
    }

    bool m_beyondLimit = false;
    bool m_outOfMemory = false;
};

// A picture Qt's readers decode only whole (BMP, GIF, ICO and CUR): read from its first byte by the
// reader of its format, brought to 32 bits, then halved to the level.
LevelDecode DecodeWithQt(QIODevice& source, qint64 start, const QByteArray& head, PictureHeader header,
                         PictureLevel level)
{
    // The readers need the picture from its start.
    SeekablePicture picture(source, start, head);
    QIODevice* device = &picture.Device();
    start = picture.Start();
    if (!device->seek(start))
        return {};
    // The format its signature told, never one guessed among every reader installed.
    QImageReader reader(device, header.Format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    if (!header.Size.isValid())
    {
        // A size beyond the head (an icon's entry far in): asked of the reader and the picture itself,
        // which allocates nothing to tell it.
        ReadQtReaderSize(reader, header);
        if (!device->seek(start))
            return {};
        if (!header.Size.isValid())
            return {};
        PriceRefusal(header);
        if (DecodeRefused(header, level))
            return {QImage(), DecodeResult::RefusedForSize};
    }
    QImage image;
    {
        const QtReaderLimit limit(header.Size);
        const QtDecodeReport report;
        errno = 0;
        if (!reader.read(&image))
        {
            // Refused by the limit: the picture is larger than its head told, beyond what it was priced
            // for. An allocation that failed is memory short now; anything else the bytes' fault.
            if (report.BeyondLimit())
                return {QImage(), DecodeResult::RefusedForSize};
            if (report.OutOfMemory() || errno == ENOMEM)
                return {QImage(), DecodeResult::OutOfMemory};
            return {};
        }
    }
    // The reader gave another picture than the head told: not drawn, whatever it is.
    if (image.size() != header.Size)
        return {};
    NormalizeDecoded(image);
    if (image.isNull())
        return {QImage(), DecodeResult::OutOfMemory};
    return LevelDecode::Of(HalvePictureTimes(std::move(image), level.Halvings));
}

} // namespace

QImage DecodePictureLevel(QIODevice& source, int levelNumber, DecodeResult* result)
{
    if (result)
        *result = DecodeResult::Damaged;
    PrepareDecoders();
    ++Decodes;
    const PictureLevel level = PictureLevel::Of(levelNumber);
    const qint64 start = source.pos();
    const QByteArray head = source.read(PictureHeadBytes);
    if (head.isEmpty())
        return {};
    const PictureHeader header = ReadPictureHeader(head);
    LevelDecode decode;
    if (DecodeRefused(header, level))
        decode.Result = DecodeResult::RefusedForSize;
    else
    {
        PictureInput input(source, head);
        try
        {
            if (header.Format == "png")
                decode = DecodePngLevel(input, level);
            else if (header.Format == "jpeg")
                decode = DecodeJpegLevel(input, level);
            else if (header.Format == "tiff")
                decode = DecodeTiffLevel(source, start, head, level);
            else if (header.Format == "pcx" || header.Format == "wmf")
            {
                decode = DecodeWithMagick(source, head, MagickFormatOf(head));
                if (decode.Result == DecodeResult::Decoded)
                    decode = LevelDecode::Of(HalvePictureTimes(std::move(decode.Level), level.Halvings));
            }
            else if (!header.Format.isEmpty())
                decode = DecodeWithQt(source, start, head, header, level);
        }
        catch (const std::bad_alloc&)
        {
            decode = {QImage(), DecodeResult::OutOfMemory};
        }
    }
    if (decode.Result == DecodeResult::RefusedForSize || decode.Result == DecodeResult::OutOfMemory)
        ++DecodesRefusedForSize;
    if (result)
        *result = decode.Result;
    return decode.Level;
}

QImage DecodePictureLevel(const QByteArray& bytes, int level, DecodeResult* result)
{
    // A shallow copy: the buffer reads the caller's bytes without copying them.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return DecodePictureLevel(buffer, level, result);
}

QImage DecodePicture(const QByteArray& bytes)
{
    return DecodePictureLevel(bytes, 1);
}

QImage HalvePicture(const QImage& picture)
{
    return HalvePictureTimes(picture, 1);
}

QImage ReducePicture(const QImage& picture, QSize size)
{
    if (picture.isNull() || !size.isValid() || size.isEmpty() || picture.size() == size)
        return picture;
    // A halving is a level's step: made by the one rule, so that a level is the same pixels by every route.
    if (size == PictureLevelSize(picture.size(), 2))
        return HalvePicture(picture);
    // Qt's smooth scaling averages the source pixels each destination pixel covers when it shrinks. Its
    // input is a level already (no side beyond MaxPictureSide): the long sides that trouble it never come.
    QImage reduced = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    NormalizeDecoded(reduced);
    return reduced;
}

long long PictureDecodes()
{
    return Decodes.load();
}

long long PictureDecodesRefusedForSize()
{
    return DecodesRefusedForSize.load();
}

bool EncodePicture(const QImage& image, const ImageCodecInfo& codec, int quality, QIODevice* device)
{
    if (image.isNull() || !device)
        return false;
    QImageWriter writer(device, codec.QtFormat);
    if (codec.QtFormat == "jpeg")
        writer.setQuality(quality >= 0 ? std::min(quality, 100) : 75);
    if (codec.QtFormat != "jpeg")
        return writer.write(image);
    // JPEG holds no alpha: the colour channels are written as they are, not blended over black.
    QImage opaque = image.copy();
    for (int y = 0; y < opaque.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return writer.write(opaque);
}

} // namespace Gdiplus
