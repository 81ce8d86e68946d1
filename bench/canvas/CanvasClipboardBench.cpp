// Copying a page object that shows a 20-megapixel photo and pasting it into another document, against
// moving the same bytes plainly: reading the photo file and writing it to a file, then reading that back
// and writing it to a second file. The copy writes the transfer file with the photo's bytes, the paste
// reads them into a new stream of the document's storage; the ratio should stay below 2.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/storage/CompoundStorage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

namespace
{
class MemoryClipboard : public CanvasTransfer
{
public:
    void SetClipboardData(std::unique_ptr<QMimeData> data) override { Data = std::move(data); }
    const QMimeData* ClipboardData() const override { return Data.get(); }
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData>, DROPEFFECT) override { return DROPEFFECT_NONE; }
    std::unique_ptr<QMimeData> Data;
};

struct Photo
{
    Photo()
    {
        QImage photo(5472, 3648, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
        }
        Path = Folder.filePath(QStringLiteral("photo.jpg"));
        photo.save(Path, "JPEG", 92);
        theEnvParam.TempFolder = CString(Folder.path().toLocal8Bit().constData()) + "/";
        theEnvParam.CurrentDocument = &Document;
        theEnvParam.UndoLevels = 0;
    }
    QTemporaryDir Folder;
    QString Path;
    DesignerDocument Document;
};

Photo& ThePhoto()
{
    static Photo photo;
    return photo;
}

void CopyAndPastePhoto(benchmark::State& state)
{
    Photo& photo = ThePhoto();
    MemoryClipboard clipboard;
    CCanvasView canvas(CanvasHosts{.Transfer = &clipboard});
    canvas.PageParams.PageRect = RECT{0, 0, 400, 200};
    auto picture = std::make_unique<CRendImage>();
    picture->Frame = RectF(20, 20, 300, 200);
    picture->PictureName = CString(photo.Path.toLocal8Bit().constData());
    picture->PicStore = STORE_FILE;
    picture->Styles.Add(std::make_unique<CFontstyle>());
    canvas.ZOrder.Add(static_cast<UINT>(canvas.Elements.Add(std::move(picture))));
    canvas.FocusIndex = 0;
    canvas.SelectElement(0, FALSE);
    for (auto _ : state)
    {
        canvas.OnEditCopy();
        // As if pasted into another document: the photo's bytes go into a new stream.
        photo.Document.ClipboardStamp.Empty();
        canvas.OnEditPaste();
        state.PauseTiming();
        CRendImage* pasted = canvas.Elements[canvas.Elements.GetSize() - 1];
        photo.Document.TempStorage->DestroyElement(pasted->PictureName);
        canvas.Elements.RemoveAt(1);
        canvas.ZOrder.RemoveAt(1);
        canvas.FocusIndex = 0;
        canvas.SelectElement(0, FALSE);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(photo.Path).size());
}
BENCHMARK(CopyAndPastePhoto)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes moved plainly, once for the copy and once for the paste: the photo file is
// read and written to a file, which is read back and written to a second file.
void MovePhotoBytes(benchmark::State& state)
{
    Photo& photo = ThePhoto();
    const auto move = [](const QString& from, const QString& to)
    {
        QFile source(from);
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        QFile target(to);
        target.open(QIODevice::WriteOnly);
        target.write(bytes);
    };
    const QString first = photo.Folder.filePath(QStringLiteral("plain1.tmp"));
    const QString second = photo.Folder.filePath(QStringLiteral("plain2.tmp"));
    for (auto _ : state)
    {
        move(photo.Path, first);
        move(first, second);
    }
    state.SetBytesProcessed(state.iterations() * QFile(photo.Path).size());
}
BENCHMARK(MovePhotoBytes)->Unit(benchmark::kMillisecond);
} // namespace
