#include "Calendar/pageobjects/PictureSource.h"

#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CGlimmarkDoc.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/MessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace
{

CompoundStorage* DocumentStorage()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->TempStorage.get() : nullptr;
}

// The source as a picture reference: a file name taken as it is, or a stream of the document storage.
CResImage SourceReference(const CString& name, int store)
{
    CResImage reference;
    reference.Name = name;
    reference.StoreKind = store;
    reference.PathMode = 0;
    return reference;
}

// The bytes of the source file or stream; empty when there is none.
QByteArray SourceBytes(const CString& name, int store)
{
    if (name.IsEmpty())
        return {};
    if (store == STORE_FILE)
    {
        QFile file(QString::fromStdString(CFile::LocalPath(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CompoundStorage* storage = DocumentStorage();
    std::unique_ptr<StorageStream> stream =
        store == STORE_STREAM && storage ? storage->OpenStream(name) : nullptr;
    return stream ? stream->ReadAll() : QByteArray();
}

} // namespace

std::unique_ptr<Gdiplus::Bitmap> DecodePictureSource(const CString& name, int store)
{
    if (name.IsEmpty() || (store != STORE_FILE && store != STORE_STREAM))
        return nullptr;
    return SourceReference(name, store).OpenBitmap(DocumentStorage(), theEnvParam.ProgramFolder);
}

BOOL CanReadPictureSource(const CString& name, int store)
{
    QByteArray bytes = SourceBytes(name, store);
    if (bytes.isEmpty())
        return FALSE;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead() && reader.size().isValid())
        return TRUE;
    // Formats whose size Qt cannot tell from the header (PCX, WMF) are decoded to find out.
    return !Gdiplus::DecodePicture(bytes).isNull();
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
