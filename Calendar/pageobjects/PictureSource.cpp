#include "Calendar/pageobjects/PictureSource.h"

#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/MessageBox.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

CompoundStorage* DocumentStorage()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->TempStorage.get() : nullptr;
}

namespace
{

// The bytes of the source file or stream, the first limit bytes of them when a limit is given; empty when
// there is none.
QByteArray SourceBytes(const CString& name, int store, qint64 limit = -1)
{
    if (name.IsEmpty())
        return {};
    if (store == STORE_FILE)
    {
        // Only a regular file: a name from a document must not make the render read a device or a pipe.
        const QString path = QString::fromStdString(CFile::LocalPath(name));
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return {};
        return limit < 0 ? file.readAll() : file.read(limit);
    }
    CompoundStorage* storage = DocumentStorage();
    std::unique_ptr<StorageStream> stream =
        store == STORE_STREAM && storage ? storage->OpenStream(name) : nullptr;
    if (!stream)
        return {};
    if (limit < 0)
        return stream->ReadAll();
    QByteArray head(qsizetype(std::min<ULONGLONG>(stream->GetSize(), ULONGLONG(limit))), Qt::Uninitialized);
    head.resize(qsizetype(stream->Read(head.data(), ULONG(head.size()))));
    return head;
}

// What a picture's header tells: its pixel size (invalid when it tells none) and whether it is a JPEG
// photo that the decoder can shrink while decoding.
struct PictureHeader
{
    QSize Size;
    bool ShrinksWhileDecoding = false;
};

PictureHeader ReadHeader(QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return {size, reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)};
}

} // namespace

PictureSourceData::PictureSourceData(const CString& name, int store) : m_bytes(SourceBytes(name, store))
{
    if (m_bytes.isEmpty())
        return;
    const PictureHeader header = ReadHeader(m_bytes);
    m_fullSize = header.Size;
    m_jpeg = header.ShrinksWhileDecoding;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::Decode(double fraction)
{
    if (m_bytes.isEmpty())
        return nullptr;
    // The largest reduction the JPEG decoder makes by itself (1/2, 1/4, 1/8) that still leaves at least
    // the needed fraction of the pixels.
    int reduction = 1;
    while (reduction < 8 && fraction * reduction * 2 <= 1.0)
        reduction *= 2;
    if (reduction > 1 && m_jpeg && m_fullSize.isValid())
    {
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false);
        // Sizes that the reduction divides evenly, so the decoder's output needs no further scaling.
        reader.setScaledSize(
            QSize(std::max(1, m_fullSize.width() / reduction), std::max(1, m_fullSize.height() / reduction)));
        QImage image;
        if (reader.read(&image) && !image.isNull())
        {
            // As every decoded picture: no colour management, opaque pictures stay RGB32.
            image.setColorSpace(QColorSpace());
            if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
                image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            return std::make_unique<Gdiplus::Bitmap>(std::move(image));
        }
    }
    QImage image = Gdiplus::DecodePicture(m_bytes);
    if (image.isNull())
        return nullptr;
    m_fullSize = image.size();
    return std::make_unique<Gdiplus::Bitmap>(std::move(image));
}

BOOL CanReadPictureSource(const CString& name, int store)
{
    // The header of a photo lies within its first bytes (after the metadata blocks of a JPEG), so a
    // document of many photos is checked without reading them whole.
    QByteArray head = SourceBytes(name, store, 256 * 1024);
    if (head.isEmpty())
        return FALSE;
    if (ReadHeader(head).Size.isValid())
        return TRUE;
    // Formats whose size Qt cannot tell from the header (PCX, WMF), and headers further in, are decoded.
    PictureSourceData source(name, store);
    return source.Exists() && source.Decode(1.0) != nullptr;
}

int ReportUnreadablePictures(CRendImage* const* objects, int count)
{
    int unreadable = 0;
    for (int i = 0; i < count; ++i)
        if (objects[i] && !objects[i]->CheckPictureSource())
            ++unreadable;
    if (unreadable > 0)
        ShowMessageBox("照片文件出现异常，本画册将有部分照片未载入", MB_OK);
    return unreadable;
}
