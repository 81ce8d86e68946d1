/*
 * Creates, decodes, edits and encodes pictures held in one QImage. Decoded pictures enter through
 * the QImage constructor, which brings them to Format_ARGB32 so that pixel access can treat a scan
 * line as an array of QRgb. The From functions report failure as null, while editing and saving
 * store a status in m_lastStatus, even in const methods. Pixel writes also maintain m_knownOpaque,
 * which must not stay true once a pixel may be transparent. The Save overloads and SaveAs lead to
 * the QIODevice overload, which runs the encoder.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/core/CFile.h"
#include "platform/graphics/ImageCodec.h"

#include <QBuffer>
#include <QFile>
#include <cmath>

namespace Gdiplus
{

static constexpr double InchesPerMetre = 1.0 / 0.0254;

// QImage stores whole dots per metre, so a resolution is rounded: 96 dpi is 3779.53 and is kept as
// 3780, which reads back as about 96.01.
static void SetDpi(QImage& image, double dpiX, double dpiY)
{
    image.setDotsPerMeterX(int(std::lround(dpiX * InchesPerMetre)));
    image.setDotsPerMeterY(int(std::lround(dpiY * InchesPerMetre)));
}

Bitmap::Bitmap(int width, int height, PixelFormat)
{
    if (width <= 0 || height <= 0)
    {
        m_lastStatus = InvalidParameter;
        return;
    }
    m_image = QImage(width, height, QImage::Format_ARGB32);
    if (m_image.isNull())
    {
        m_lastStatus = OutOfMemory;
        return;
    }
    // A new QImage has uninitialised pixels, so they must be cleared before anything reads them.
    m_image.fill(0);
    m_mayHoldColouredTransparent = false;
    SetDpi(m_image, 96.0, 96.0);
}

Bitmap::Bitmap(QImage image) : m_image(std::move(image))
{
    // Opacity has to be read before the conversion below, because an ARGB32 image reports an alpha
    // channel whatever its pixels hold.
    m_knownOpaque = !m_image.isNull() && !m_image.hasAlphaChannel();
    m_mayHoldColouredTransparent = !m_knownOpaque;
    // Qt keeps RGB32 pixels as 0xFFRRGGBB, which already are opaque ARGB32 pixels.
    if (m_image.format() == QImage::Format_RGB32)
        m_image.reinterpretAsFormat(QImage::Format_ARGB32);
    else if (m_image.format() != QImage::Format_ARGB32)
        m_image.convertTo(QImage::Format_ARGB32);
    if (m_image.isNull())
        m_lastStatus = InvalidParameter;
}

std::unique_ptr<Bitmap> Bitmap::FromQString(const QString& localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Read as the decoder needs the bytes, not whole first.
    QImage image = DecodePictureLevel(file, 1);
    if (image.isNull())
        return nullptr;
    return std::make_unique<Bitmap>(std::move(image));
}

std::unique_ptr<Bitmap> Bitmap::FromFile(const char* fileName)
{
    if (!fileName)
        return nullptr;
    return FromQString(QString::fromStdString(CFile::LocalPath(fileName)));
}

std::unique_ptr<Bitmap> Bitmap::FromBytes(const void* data, size_t size)
{
    // Input over 2147483647 bytes is refused, so the length also fits qsizetype where that is 32
    // bits wide.
    if (!data || size == 0 || size > size_t(INT32_MAX))
        return nullptr;
    // fromRawData does not copy; the decoded image owns its pixels.
    QImage image = DecodePicture(QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size)));
    if (image.isNull())
        return nullptr;
    // Moved, so that the bitmap takes the pixels without a copy.
    return std::make_unique<Bitmap>(std::move(image));
}

std::unique_ptr<Bitmap> Bitmap::Clone(const RectF& rect, PixelFormat format) const
{
    // The casts cut toward zero, each value by itself: X 10.9 and Width 5.9 copy 5 columns from
    // column 10.
    return Clone(int(rect.X), int(rect.Y), int(rect.Width), int(rect.Height), format);
}

std::unique_ptr<Bitmap> Bitmap::Clone(int x, int y, int width, int height, PixelFormat) const
{
    if (width <= 0 || height <= 0)
        return nullptr;
    QImage part = m_image.copy(x, y, width, height);
    if (part.isNull())
        return nullptr;
    return std::make_unique<Bitmap>(std::move(part));
}

UINT Bitmap::GetFlags() const
{
    if (m_image.isNull())
        return ImageFlagsNone;
    return ImageFlagsHasAlpha | ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize;
}

Status Bitmap::GetPixel(int x, int y, Color* color) const
{
    if (!color)
        return m_lastStatus = InvalidParameter;
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
    {
        *color = Color(Color::Black);
        return m_lastStatus = InvalidParameter;
    }
    *color = Color(reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]);
    return m_lastStatus = Ok;
}

ARGB Bitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return Color::Black;
    return reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x];
}

Status Bitmap::SetPixel(int x, int y, const Color& color)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return m_lastStatus = InvalidParameter;
    // scanLine detaches pixels shared with a clone, so the clone keeps its old colour; the read
    // methods use constScanLine to avoid that copy.
    reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = color.GetValue();
    // One pixel can take opacity away but cannot prove it for the rest, so the flag is never
    // raised here.
    m_knownOpaque = m_knownOpaque && color.GetA() == 255;
    m_mayHoldColouredTransparent =
        m_mayHoldColouredTransparent || (color.GetA() == 0 && color.GetValue() != 0);
    return m_lastStatus = Ok;
}

REAL Bitmap::GetHorizontalResolution() const
{
    return REAL(m_image.dotsPerMeterX() / InchesPerMetre);
}

REAL Bitmap::GetVerticalResolution() const
{
    return REAL(m_image.dotsPerMeterY() / InchesPerMetre);
}

Status Bitmap::SetResolution(REAL dpiX, REAL dpiY)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(dpiX > 0.0f) || !(dpiY > 0.0f))
        return m_lastStatus = InvalidParameter;
    SetDpi(m_image, dpiX, dpiY);
    return m_lastStatus = Ok;
}

Status Bitmap::RotateFlip(RotateFlipType type)
{
    const int t = int(type);
    if (t < 0 || t > 7)
        return m_lastStatus = InvalidParameter;
    if (m_image.isNull())
        return m_lastStatus = Ok;
    // Read before m_image is replaced; after an odd number of quarter turns the old vertical
    // resolution belongs to the horizontal axis.
    const int dpmX = m_image.dotsPerMeterX(), dpmY = m_image.dotsPerMeterY();
    // The low two bits count quarter turns and the value 4 adds the mirror. Type 5 gives quarters
    // 1, so the image turns 90 degrees clockwise and is then mirrored left to right.
    const int quarters = t & 3;
    if (quarters != 0)
    {
        // Qt's transform of whole quarter turns moves pixels exactly, without resampling.
        m_image = m_image.transformed(QTransform().rotate(90.0 * quarters));
        if (m_image.format() != QImage::Format_ARGB32)
            m_image.convertTo(QImage::Format_ARGB32);
    }
    if (t >= 4)
        m_image.mirror(true, false);
    if (quarters % 2 == 1)
    {
        m_image.setDotsPerMeterX(dpmY);
        m_image.setDotsPerMeterY(dpmX);
    }
    return m_lastStatus = Ok;
}

Status Bitmap::ClearTo(const Color& color)
{
    m_image.fill(QRgb(color.GetValue()));
    // With one colour everywhere both flags follow from it alone, so unlike SetPixel this can make
    // the bitmap known opaque again.
    m_knownOpaque = color.GetA() == 255;
    m_mayHoldColouredTransparent = color.GetA() == 0 && color.GetValue() != 0;
    return m_lastStatus = Ok;
}

// Gives -1, meaning no quality was set, when there are no parameters or the first one is not the
// quality.
static int QualityOf(const EncoderParameters* params)
{
    if (params)
        for (UINT i = 0; i < params->Count && i < 1; ++i)
            if (params->Parameter[i].Guid == EncoderParameter::Quality)
                return int(params->Parameter[i].Value);
    return -1;
}

Status Bitmap::Save(QIODevice* device, const CLSID* encoder, const EncoderParameters* params) const
{
    if (!device || !encoder)
        return m_lastStatus = InvalidParameter;
    const ImageCodecInfo* codec = FindEncoder(*encoder);
    if (!codec)
        return m_lastStatus = FileNotFound;
    return m_lastStatus = EncodePicture(m_image, *codec, QualityOf(params), device) ? Ok : GenericError;
}

Status Bitmap::Save(const char* fileName, const CLSID* encoder, const EncoderParameters* params) const
{
    if (!fileName)
        return m_lastStatus = InvalidParameter;
    QFile file(QString::fromStdString(CFile::LocalPath(fileName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return m_lastStatus = Win32Error;
    return Save(&file, encoder, params);
}

Status Bitmap::Save(std::vector<BYTE>& bytes, const CLSID* encoder, const EncoderParameters* params) const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The vector is replaced even when encoding fails, so callers must look at the status before
    // using it.
    const Status s = Save(&buffer, encoder, params);
    bytes.assign(data.begin(), data.end());
    return s;
}

Status Bitmap::SaveAs(std::vector<BYTE>& bytes, const char* mimeType, int quality) const
{
    CLSID clsid;
    if (FindEncoderByMimeType(mimeType, &clsid) < 0)
        return m_lastStatus = FileNotFound;
    EncoderParameters params;
    if (quality >= 0)
    {
        params.Count = 1;
        params.Parameter[0].Value = quality;
    }
    return Save(bytes, &clsid, &params);
}

} // namespace Gdiplus
