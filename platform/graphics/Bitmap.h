#pragma once
// A GDI+ bitmap: a QImage in Format_ARGB32 (not premultiplied, so transparent white 0x00FFFFFF stays
// what it is), with a resolution. Copies share pixels until one of them changes (QImage sharing).
// Pictures are decoded with Qt's readers (PNG, JPEG, BMP, GIF, ICO, TIFF; no EXIF rotation, no colour
// management) and with GraphicsMagick for PCX and WMF; encoded by encoder class id or MIME type.

#include "platform/graphics/Color.h"

#include <QImage>
#include <memory>
#include <vector>

class QIODevice;
class CString;

namespace Gdiplus
{

struct EncoderParameters;

class Bitmap
{
public:
    // A new bitmap cleared to 0 (transparent black), 96 dpi; formats other than 32-bit ARGB are kept
    // as 32-bit ARGB.
    Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    // Takes a picture made elsewhere (converted to 32-bit ARGB; a picture without alpha channel is
    // known to be opaque until it is written).
    explicit Bitmap(QImage image);

    // Decoding; null when the picture cannot be decoded. File names are code page 936 with "\" or "/".
    static std::unique_ptr<Bitmap> FromFile(const char* fileName);
    static std::unique_ptr<Bitmap> FromBytes(const void* data, size_t size);
    static std::unique_ptr<Bitmap> FromQString(const QString& localPath);

    // A copy sharing the pixels until either changes.
    std::unique_ptr<Bitmap> Clone() const { return std::make_unique<Bitmap>(*this); }
    // A copy of a part; pixels outside the bitmap are transparent black.
    std::unique_ptr<Bitmap> Clone(const RectF& rect, PixelFormat format = PixelFormat32bppARGB) const;
    std::unique_ptr<Bitmap> Clone(int x, int y, int width, int height,
                                  PixelFormat format = PixelFormat32bppARGB) const;

    UINT GetWidth() const { return UINT(m_image.width()); }
    UINT GetHeight() const { return UINT(m_image.height()); }
    PixelFormat GetPixelFormat() const { return PixelFormat32bppARGB; }
    UINT GetFlags() const;
    Status GetLastStatus() const { return m_lastStatus; }

    // A read outside the bitmap fails and gives opaque black; a write outside is ignored.
    Status GetPixel(int x, int y, Color* color) const;
    Status SetPixel(int x, int y, const Color& color);
    // Fast access for whole-bitmap loops.
    ARGB Pixel(int x, int y) const;

    REAL GetHorizontalResolution() const;
    REAL GetVerticalResolution() const;
    Status SetResolution(REAL dpiX, REAL dpiY);

    // Turn clockwise by quarters, then mirror horizontally (types 4 to 7).
    Status RotateFlip(RotateFlipType type);
    // Every pixel becomes the colour.
    Status ClearTo(const Color& color);

    // Encoding with an encoder of GetImageEncoders; quality (JPEG) through the parameters.
    Status Save(const char* fileName, const CLSID* encoder, const EncoderParameters* params = nullptr) const;
    Status Save(QIODevice* device, const CLSID* encoder, const EncoderParameters* params = nullptr) const;
    Status Save(std::vector<BYTE>& bytes, const CLSID* encoder,
                const EncoderParameters* params = nullptr) const;
    // Encoding by MIME type ("image/png", "image/jpeg"; JPEG quality 75 unless given).
    Status SaveAs(std::vector<BYTE>& bytes, const char* mimeType, int quality = -1) const;

    const QImage& Image() const { return m_image; }
    // Writable image (detaches shared pixels); used by Graphics to paint into the bitmap.
    QImage& ImageForWriting()
    {
        m_knownOpaque = false;
        return m_image;
    }
    // Every pixel is known to have alpha 255 (a decoded picture without transparency), so that
    // drawing it need not look.
    bool IsKnownOpaque() const { return m_knownOpaque; }

private:
    QImage m_image;
    bool m_knownOpaque = false;
    mutable Status m_lastStatus = Ok;
};

// The name GDI+ gives the base of bitmaps; every image of this layer is a bitmap.
using Image = Bitmap;

} // namespace Gdiplus
