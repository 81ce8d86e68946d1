/*
 * Builds documents in memory, moves them to and from raw bytes and reads back what they hold, so
 * that tests can compare files, streams and albums by value. A test usually takes a document from
 * the fixture, whose pictures are encoded, put into the temporary storage as streams and then
 * named by the album's pages. The stream name is the only link between a page's picture and its
 * data. Album serialisation goes through the global current document, which the fixture saves and
 * restores along with the undo depth.
 */
#pragma once
// Shared pieces of the document-file tests: documents with albums whose pages hold pictures stored as
// streams or as files, pictures drawn by the test, and the global state the readers use, put back after
// each test.

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/RecordingMessageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A square of one colour, encoded in memory by the Qt image writer that format names. The result
// is empty if that writer is not available.
inline Bytes EncodedPicture(QColor color, const char* format, int size = 24)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(data.begin(), data.end());
}

// A file that cannot be opened gives an empty result, the same as a file with nothing in it.
inline Bytes ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// Truncating matters when a file is overwritten with fewer bytes, since the old tail would
// otherwise remain. A failed open is a fatal failure, but it returns only from this helper and the
// calling test runs on.
inline void WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline void PutStream(DesignerDocument& doc, const CString& name, const Bytes& bytes)
{
    std::unique_ptr<StorageStream> stream = doc.TempStorage->CreateStream(name);
    ASSERT_TRUE(stream);
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()));
}

// A missing stream reads as empty, so a test that must tell the two apart has to look at
// StreamNames.
inline Bytes StreamBytes(DesignerDocument& doc, const CString& name)
{
    std::unique_ptr<StorageStream> stream = doc.TempStorage->OpenStream(name);
    if (!stream)
        return {};
    Bytes bytes(static_cast<size_t>(stream->GetSize()));
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()));
    return bytes;
}

inline std::unique_ptr<CRendImage> Picture(const CString& name, int store)
{
    auto picture = std::make_unique<CRendImage>();
    picture->PictureName = name;
    picture->PicStore = store;
    picture->Frame = RectF(10, 10, 50, 40);
    return picture;
}

// Fills the album with one page per slot, each holding the pictures given for it.
inline void FillAlbum(CAlbumData& album, const std::vector<std::vector<std::pair<CString, int>>>& pages)
{
    // The count is set before ResetPages so that the reset meets the new number of pages, and the
    // histories are put into their slots only after it.
    album.PageCount = static_cast<int>(pages.size());
    album.ResetPages();
    for (size_t slot = 0; slot < pages.size(); ++slot)
    {
        std::unique_ptr<PageHistory> history = MakeEmptyHistory();
        auto page = std::make_unique<CCanvasUndo>();
        for (const auto& [name, store] : pages[slot])
        {
            // The index is taken before the picture is added, so it is that picture's own
            // position: 0 for the first, 1 for the second. Added the other way round, each entry
            // would point one past its picture. Later pictures come later in the order.
            page->ZOrder.Add(static_cast<UINT>(page->Elements.GetSize()));
            page->Elements.Add(Picture(name, store));
        }
        // The last entry of a history is its current page; PicturesOf reads from the same place.
        history->SetAt(history->GetUpperBound(), std::move(page));
        album.SetPageHistory(static_cast<int>(slot), std::move(history));
    }
}

// The picture names of a slot's current page.
inline std::vector<std::pair<CString, int>> PicturesOf(CAlbumData& album, int slot)
{
    // A slot without a history or a current page gives an empty list, while a slot number out of
    // range throws.
    std::vector<std::pair<CString, int>> result;
    PageHistory* history = album.PageHistories.at(static_cast<size_t>(slot)).get();
    CCanvasUndo* page = history ? history->GetAt(history->GetUpperBound()) : nullptr;
    if (page)
        for (const auto& element : page->Elements)
            result.emplace_back(element->PictureName, element->PicStore);
    return result;
}

// Serialises the album alone, so two documents can be compared by content. Serialize is not told
// which document it works for, hence the switch of the global around the call.
inline Bytes AlbumBytes(DesignerDocument& doc)
{
    DesignerDocument* saved = theEnvParam.CurrentDocument;
    theEnvParam.CurrentDocument = &doc;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Album->Serialize(ar);
    // Closing flushes what the archive still buffers; the bytes read before that could be
    // incomplete.
    ar.Close();
    theEnvParam.CurrentDocument = saved;
    return file.Bytes();
}

inline std::vector<CString> StreamNames(DesignerDocument& doc)
{
    return doc.TempStorage->EnumElements();
}

class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDocument = theEnvParam.CurrentDocument;
        m_savedUndoLevels = theEnvParam.UndoLevels;
        // A fixed depth keeps the results independent of the settings the process started with.
        theEnvParam.UndoLevels = 3;
        // The load error and the stream renames are global and outlast a load, so they are cleared
        // both before and after each test.
        theEnvParam.LoadError = 0;
        theEnvParam.ClearStreamRenames();
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        theEnvParam.CurrentDocument = m_savedDocument;
        theEnvParam.UndoLevels = m_savedUndoLevels;
        theEnvParam.LoadError = 0;
        theEnvParam.ClearStreamRenames();
    }
    static std::unique_ptr<DesignerDocument> NewDocument()
    {
        auto doc = std::make_unique<DesignerDocument>();
        doc->Album = MakeAlbumData();
        return doc;
    }
    // A document with header strings of its own and pictures stored as streams on two pages.
    std::unique_ptr<DesignerDocument> StreamDocument()
    {
        auto doc = NewDocument();
        // Gives the strings "头0" to "头6", each different, so that a swapped or lost one shows.
        for (int i = 0; i < 7; ++i)
            doc->DocumentStrings[i].Format("头%d", i);
        PutStream(*doc, "photo1.jpg", EncodedPicture(Qt::red, "JPG"));
        PutStream(*doc, "Photo2.png", EncodedPicture(Qt::blue, "PNG"));
        // The first page holds both pictures and the second uses photo1.jpg again, so one stream
        // serves two pages.
        FillAlbum(*doc->Album, {{{"photo1.jpg", STORE_STREAM}, {"Photo2.png", STORE_STREAM}},
                                {{"photo1.jpg", STORE_STREAM}}});
        doc->Album->Title = "我的相册";
        return doc;
    }
    // name in code page 936, like every narrow literal here.
    QString PathOf(const char* name) const { return Dir.filePath(ToQString(CString(name))); }

    // The folder and everything written into it are removed when the fixture is destroyed.
    QTemporaryDir Dir;
    RecordingMessageBox Boxes;

private:
    DesignerDocument* m_savedDocument = nullptr;
    int m_savedUndoLevels = 0;
};
