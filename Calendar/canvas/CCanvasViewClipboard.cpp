// The clipboards and drag-and-drop of the canvas: styled text of the edited text (copy, cut, paste and
// the drag of selected text within it), page objects through the object transfer file (copy, cut,
// paste), select all, glyph-outline editing of word art, and the selection saved as a picture.
//
// Styled text travels in memory: its record (the text as an archive string, then one style object per
// byte) under a private type, with the text as plain text beside it for other programs. Page objects
// travel as the path of the transfer file in the private temporary folder; the file holds the copied
// objects and the bytes of every picture they use, so a paste can take them into another document.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CSelectImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/DocumentStreams.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/PictureFile.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/core/CTime.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"
#include "platform/ui/FileDialog.h"

#include <QFile>
#include <QMimeData>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <new>

#include <unistd.h>

namespace
{
constexpr char ObjectTransferName[] = "~olepaste.tmp";
constexpr char UserFontFace[] = "VelmoTessaro用户字体";
// The shape id that removes a word art's text path.
constexpr int NoTextPathShapeId = 500;
constexpr char StampFormat[] = "%y%m%d%H%M%S";
constexpr char SelectionPictureFilter[] = "图像文件|*.png;*.jpg;*.bmp;*.tif;*.pcx|所有文件 (*.*)|*.*||";
// Bytes enough to recognise a picture file by its signature.
constexpr qint64 SignatureLength = 4096;

// The styled-text record: the text, then the style array.
QByteArray WriteTextRecord(const CString& text, COwnedObArray<CFontstyle>& styles)
{
    CMemFile memory;
    CArchive ar(&memory, CArchive::store);
    ar << text;
    styles.Serialize(ar);
    ar.Close();
    const std::vector<BYTE>& bytes = memory.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Reads a styled-text record; FALSE for data that is not a whole record.
BOOL ReadTextRecord(const QByteArray& record, CString& text, COwnedObArray<CFontstyle>& styles)
{
    try
    {
        CMemFile memory(record.constData(), static_cast<size_t>(record.size()));
        CArchive ar(&memory, CArchive::load);
        ar >> text;
        styles.Serialize(ar);
        for (const auto& style : styles)
            if (!style)
                return FALSE;
        return TRUE;
    }
    catch (const CException&)
    {
        return FALSE;
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
}

// Keeps only what an edited text can hold: line breaks become CR LF, other control characters go, and
// characters code page 936 lacks are dropped.
CString CleanPlainText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c.category() != QChar::Other_Control)
            kept.append(c);
    kept.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(kept);
}

// The clipboard data of styled text: the record and the text with LF line ends; null when the record
// cannot be written.
std::unique_ptr<QMimeData> MakeTextData(CArtfont& source)
{
    try
    {
        CString text;
        COwnedObArray<CFontstyle> styles;
        source.GetSelectedText(text, styles);
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(ArtfontTextMimeType), WriteTextRecord(text, styles));
        QString plain = ToQString(text);
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        data->setText(plain);
        return data;
    }
    catch (const CException&)
    {
        return nullptr;
    }
}

// A file named by a document may be any file of this machine: only a picture travels with a copy.
bool IsPictureFile(const CString& path)
{
    QFile file(QString::fromStdString(CFile::LocalPath(path)));
    return file.open(QIODevice::ReadOnly) && Gdiplus::HasPictureSignature(file.read(SignatureLength));
}

// One resource entry of the transfer file: its name, its kind and, for a file or a stream, its bytes.
void WriteResourceEntry(CArchive& ar, const CString& name, UINT kind)
{
    ar << name << kind;
    if (kind == STORE_FILE)
    {
        if (IsPictureFile(name))
            WriteFileToArchive(name, ar);
        else
            ar << UINT(0);
    }
    else if (kind == STORE_STREAM)
    {
        CompoundStorage* storage =
            theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->TempStorage.get() : nullptr;
        WriteStreamToArchive(name, 1, storage, ar);
    }
}

// Skips one data block (uint32 length, then the bytes) of a loading archive.
void SkipBlock(CArchive& ar)
{
    UINT length = 0;
    ar >> length;
    ar.CheckAvailable(length);
    ar.Flush();
    ar.GetFile()->Seek(static_cast<LONGLONG>(length), CFile::current);
}

class WaitCursor
{
public:
    explicit WaitCursor(CanvasCursors* cursors) : m_cursors(cursors)
    {
        if (m_cursors)
            m_cursors->BeginWaitCursor();
    }
    ~WaitCursor()
    {
        if (m_cursors)
            m_cursors->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CanvasCursors* m_cursors;
};

} // namespace

CArtfont* CCanvasView::EditedTextOf(CRendImage* element)
{
    if (!element)
        return nullptr;
    if (element->Kind == KIND_ARTFONT)
        return dynamic_cast<CArtfont*>(element);
    if (auto* block = element->Kind == KIND_CALENDAR ? dynamic_cast<CCalendarImage*>(element) : nullptr)
        return block->GetSelectedItem();
    if (auto* comic = element->Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(element) : nullptr)
        return comic->GetEditedText();
    return nullptr;
}

BOOL CCanvasView::DeleteIfBlankWordArt(CRendImage& element, bool& snapshotTaken)
{
    if (element.Kind != KIND_ARTFONT)
        return FALSE;
    const CString& text = static_cast<CArtfont&>(element).Text;
    for (int i = text.GetLength() - 1; i >= 0; --i)
    {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return FALSE;
    }
    if (!snapshotTaken)
    {
        SaveUndoState(TRUE);
        snapshotTaken = true;
    }
    element.Deleted = TRUE;
    return TRUE;
}

CString CCanvasView::ObjectTransferPath()
{
    return theEnvParam.TempFolder.IsEmpty() ? CString() : theEnvParam.TempFolder + ObjectTransferName;
}

// ---------------------------------------------------------------------------------------------------
// Styled text

BOOL CCanvasView::CopySelectedText()
{
    CArtfont* text = EditedText();
    if (!text || !m_hosts.Transfer)
        return FALSE;
    std::unique_ptr<QMimeData> data = MakeTextData(*text);
    if (!data)
        return FALSE;
    m_hosts.Transfer->SetClipboardData(std::move(data));
    return TRUE;
}

void CCanvasView::OnTextCopy()
{
    CopySelectedText();
}

void CCanvasView::OnTextCut()
{
    // The copy comes first: a text that could not be put on the clipboard stays where it is.
    if (CopySelectedText())
        OnTextDelete();
}

void CCanvasView::OnTextPaste()
{
    CArtfont* text = EditedText();
    if (!text)
        return;
    SaveUndoState(TRUE);
    const QMimeData* data = m_hosts.Transfer ? m_hosts.Transfer->ClipboardData() : nullptr;
    if (!data)
        return;
    const QString recordType = QString::fromLatin1(ArtfontTextMimeType);
    if (data->hasFormat(recordType))
    {
        CString inserted;
        COwnedObArray<CFontstyle> styles;
        if (!ReadTextRecord(data->data(recordType), inserted, styles))
            return;
        text->InsertText(inserted, &styles);
    }
    else if (data->hasText())
        text->InsertText(CleanPlainText(data->text()));
    else
        return;
    text->Dirty = TRUE;
    if (CRendImage* focus = EditableFocus())
        focus->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

BOOL CCanvasView::DragSelectedText(CArtfont& text)
{
    if (!m_hosts.Transfer)
        return FALSE;
    std::unique_ptr<QMimeData> data = MakeTextData(text);
    if (!data)
        return FALSE;
    TextEditState = 3;
    MouseCaptured = FALSE;
    if (m_hosts.Transfer->DoDragDrop(std::move(data), DROPEFFECT_COPY | DROPEFFECT_MOVE) != DROPEFFECT_NONE)
        return TRUE;
    TextEditState = 1;
    return FALSE;
}

DROPEFFECT CCanvasView::OnDragEnter(const QMimeData* data, DWORD keyState, POINT point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT CCanvasView::OnDragOver(const QMimeData* data, DWORD keyState, POINT point)
{
    if (!data || !data->hasFormat(QString::fromLatin1(ArtfontTextMimeType)))
        return DROPEFFECT_NONE;
    const PointF p = ClientToCanvas(point.x, point.y);
    CRendImage* element = EditableElement(EditElement);
    if (TextEditState != 3 || !element)
        return DROPEFFECT_NONE;
    LocateCaretAt(element, p, FALSE);
    CaretTicks = 10;
    RedrawPage(TRUE, TRUE, FALSE);
    if (!Caret.Found)
        return DROPEFFECT_NONE;
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL CCanvasView::OnDrop(const QMimeData* data, DROPEFFECT effect, POINT point)
{
    const PointF p = ClientToCanvas(point.x, point.y);
    ToolMode = TOOL_SELECT;
    MouseCaptured = FALSE;
    const QString recordType = QString::fromLatin1(ArtfontTextMimeType);
    if (!data || !data->hasFormat(recordType))
        return FALSE;
    if (TextEditState != 3)
        return TRUE;
    TextEditState = 1;

    CRendImage* element = EditableElement(EditElement);
    if (!element)
        return FALSE;
    LocateCaretAt(element, p, FALSE);
    CArtfont* text = EditedTextOf(element);
    if (!text || !Caret.Found)
        return FALSE;
    if (text->IsCharSelected(Caret.Column, Caret.Line) == 1)
        return FALSE;

    SaveUndoState(TRUE);
    CString inserted;
    COwnedObArray<CFontstyle> styles;
    if (!ReadTextRecord(data->data(recordType), inserted, styles))
        return FALSE;
    int line = Caret.Line;
    int column = Caret.Column;
    if (effect == DROPEFFECT_MOVE)
    {
        // The drop position follows the removal of the selection. The removal takes the selected bytes
        // out of their lines and keeps every line break, so only the selection's last line moves left.
        const int sL = text->SelStartLine, sC = text->SelStartCol;
        const int eL = text->SelEndLine, eC = text->SelEndCol;
        if (line == eL && column >= eC)
            column -= sL == eL ? eC - sC : eC;
        text->DeleteSelection(FALSE);
    }
    text->SelStartLine = text->SelEndLine = line;
    text->SelStartCol = text->SelEndCol = column;
    text->InsertText(inserted, &styles);
    text->Dirty = TRUE;
    element->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
    return TRUE;
}

void CCanvasView::ToggleTextMorph()
{
    CRendImage* focus = EditableFocus();
    if (!focus || focus->Kind != KIND_ARTFONT)
        return;
    if (MorphFlag)
    {
        MorphFlag = 0;
        RedrawPage(TRUE, TRUE, TRUE);
        return;
    }
    SaveUndoState(TRUE);
    TextEditState = 0;
    theEnvParam.SetStyleChangeFlags(0);
    std::fill(std::begin(theEnvParam.SpareChangeFlags), std::end(theEnvParam.SpareChangeFlags), 0);
    if (!theEnvParam.CurrentStyle)
        theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    theEnvParam.CurrentStyle->SetFaceName(UserFontFace);
    theEnvParam.FaceChanged = 1;
    theEnvParam.CurrentShapeId = NoTextPathShapeId;
    focus->ApplyFormat(TRUE);
    focus->Dirty = TRUE;
    MorphFlag = 1;
    RedrawPage(TRUE, TRUE, TRUE);
}

// ---------------------------------------------------------------------------------------------------
// Page objects

BOOL CCanvasView::CopySelectedObjects()
{
    if (!EditableFocus() || !m_hosts.Transfer)
        return FALSE;
    if (TextEditState != 0)
        EndTextEdit();

    CStringArray names;
    CUIntArray kinds;
    CSelectImage container;
    const CString stamp = CTime::GetCurrentTime().Format(StampFormat);
    for (UINT entry : Selection)
    {
        const int index = entry == static_cast<UINT>(-1) ? FocusIndex : static_cast<int>(entry);
        CRendImage* element = EditableElement(index);
        if (!element)
            continue;
        std::unique_ptr<CRendImage> copy = element->Clone();
        if (!copy)
            continue;
        // The copy leaves its template area.
        copy->ModelAreaIndex = -1;
        copy->CollectResources(names, kinds);
        container.Objects.Add(std::move(copy));
    }
    container.Stamp = stamp;
    container.PageRect = PageParams.PageRect;

    // The file is written beside its place and renamed over it only when complete, so that the data on
    // the clipboard stays whole until new data replaces it.
    const CString path = ObjectTransferPath();
    if (path.IsEmpty())
    {
        // The transfer file lives in the private temporary folder: without it the folder's own message
        // says what to mend.
        const CString refusal = TempFolderRefusal();
        ShowMessageBox(refusal.IsEmpty() ? CString("文件格式出错，请确认后再试。") : refusal,
                       MB_OK | MB_ICONERROR);
        return FALSE;
    }
    const CString written = CreateNewFileBeside(path);
    CFile file;
    try
    {
        if (written.IsEmpty())
            ThrowFileException(CFileException::CauseFromErrno(errno), errno, path);
        if (!file.Open(written, CFile::modeWrite))
            ThrowFileException(CFileException::genericException, 0, written);
        CArchive ar(&file, CArchive::store);
        container.Serialize(ar);
        ar << static_cast<std::int32_t>(names.GetSize());
        for (int i = 0; i < names.GetSize(); ++i)
            WriteResourceEntry(ar, names[i], i < kinds.GetSize() ? kinds[i] : STORE_STREAM);
        ar.Close();
        file.Close();
        CFile::Rename(written, path);
    }
    catch (const CException& e)
    {
        file.Abort();
        if (!written.IsEmpty())
            ::unlink(CFile::LocalPath(written).c_str());
        const auto* fileError = dynamic_cast<const CFileException*>(&e);
        ShowMessageBox(fileError && fileError->m_cause == CFileException::diskFull
                           ? "硬盘空间不足!"
                           : "文件格式出错，请确认后再试。",
                       MB_OK | MB_ICONERROR);
        return FALSE;
    }

    if (theEnvParam.CurrentDocument)
        theEnvParam.CurrentDocument->ClipboardStamp = stamp;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(AlbumImageMimeType), QByteArray(path.GetString(), path.GetLength()));
    m_hosts.Transfer->SetClipboardData(std::move(data));
    return TRUE;
}

void CCanvasView::OnEditCopy()
{
    CopySelectedObjects();
}

void CCanvasView::OnEditCut()
{
    if (!CopySelectedObjects())
        return;
    SaveUndoState(TRUE);
    for (UINT entry : Selection)
    {
        const int index = entry == static_cast<UINT>(-1) ? FocusIndex : static_cast<int>(entry);
        if (CRendImage* element = EditableElement(index))
            element->Deleted = TRUE;
    }
    FocusIndex = -1;
    SelectElement(-1, FALSE);
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnEditPaste()
{
    WaitCursor wait(m_hosts.Cursors);
    const QMimeData* data = m_hosts.Transfer ? m_hosts.Transfer->ClipboardData() : nullptr;
    const QString type = QString::fromLatin1(AlbumImageMimeType);
    if (!data || !data->hasFormat(type))
        return;
    // Only this program's own transfer file is ever opened, whatever path the clipboard names.
    QByteArray named = data->data(type);
    while (named.endsWith('\0'))
        named.chop(1);
    const CString path = ObjectTransferPath();
    if (path.IsEmpty() || named != QByteArray(path.GetString(), path.GetLength()))
        return;

    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return;
    DesignerDocument* document = theEnvParam.CurrentDocument;
    CompoundStorage* storage = document ? document->TempStorage.get() : nullptr;
    CSelectImage container;
    CStringArray oldNames;
    CStringArray newNames;
    try
    {
        CArchive ar(&file, CArchive::load);
        ar.m_strFileName = path;
        theEnvParam.LoadError = 0;
        container.Serialize(ar);
        // An object whose record failed has shown its message already.
        if (theEnvParam.LoadError)
            ThrowArchiveException(CArchiveException::none, path);
        const bool sameDocument = document && container.Stamp == document->ClipboardStamp;
        std::int32_t count = 0;
        ar >> count;
        // An entry takes at least an empty name and its kind.
        if (count < 0)
            ThrowArchiveException(CArchiveException::badIndex, path);
        ar.CheckAvailable(static_cast<ULONGLONG>(count), 1 + 4);
        for (std::int32_t i = 0; i < count; ++i)
        {
            CString name;
            UINT kind = 0;
            ar >> name >> kind;
            if (kind < STORE_FILE || kind > STORE_TEXTURE)
                ThrowArchiveException(CArchiveException::badIndex, path);
            oldNames.Add(name);
            const bool hasBlock = kind == STORE_FILE || kind == STORE_STREAM;
            // A copy from this document keeps its names where the document still has what they name;
            // program bitmaps and textures always keep theirs.
            const bool keep =
                !hasBlock || (sameDocument && (kind == STORE_FILE || StreamExists(storage, name)));
            if (keep)
            {
                if (hasBlock)
                    SkipBlock(ar);
                newNames.Add(CString());
                continue;
            }
            const CString wanted =
                kind == STORE_FILE ? CTime::GetCurrentTime().Format(StampFormat) + ".jpg" : name;
            const CString streamName = MakeUniqueStreamName(storage, wanted);
            ReadArchiveToStream(streamName, storage, ar);
            newNames.Add(streamName == name ? CString() : streamName);
        }
        ar.Close();
        file.Close();
    }
    catch (const CException& e)
    {
        file.Abort();
        const auto* archiveError = dynamic_cast<const CArchiveException*>(&e);
        if (!archiveError || archiveError->m_cause != CArchiveException::none)
            ShowMessageBox("黏贴失败!", MB_OK | MB_ICONERROR);
        return;
    }
    catch (const std::bad_alloc&)
    {
        file.Abort();
        ShowMessageBox("黏贴失败!", MB_OK | MB_ICONERROR);
        return;
    }

    SaveUndoState(TRUE);
    for (const auto& object : container.Objects)
        object->RenameResources(oldNames, newNames);
    const float step = static_cast<float>(GridStep());
    Selection.RemoveAll();

    // Scaled from the copying page to this one; an empty copied page keeps the size.
    const RECT& source = container.PageRect;
    float k = 1.0f;
    if (source.Width() > 0 && source.Height() > 0)
    {
        const RECT fitted = FitRectKeepAspect(PageParams.PageRect, source);
        k = static_cast<float>(fitted.Width()) / static_cast<float>(source.Width());
    }
    for (const auto& object : container.Objects)
    {
        RectF& f = object->Frame;
        f = RectF(f.X * k, f.Y * k, f.Width * k, f.Height * k);
        if (object->Kind != KIND_ARTFONT && object->Kind != KIND_BLOCKIMAGE &&
            object->Kind != KIND_SHAPEBLOCK)
            object->PictureScale *= k;
        object->Dirty = TRUE;
    }

    // Each paste of the same data lands one grid step right of and below the last.
    float offset = 0.0f;
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        CRendImage* element = EditableElement(i);
        if (!element)
            continue;
        const RectF& e = element->Frame;
        for (const auto& object : container.Objects)
        {
            const RectF& f = object->Frame;
            if (e.X == f.X + offset && e.Y == f.Y + offset && e.Width == f.Width && e.Height == f.Height)
            {
                offset += step;
                break;
            }
        }
    }

    for (int i = 0; i < container.Objects.GetSize(); ++i)
    {
        std::unique_ptr<CRendImage> object = container.Objects.Release(i);
        object->Frame.X += offset;
        object->Frame.Y += offset;
        AddElementOnTop(std::move(object), TRUE);
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnSelectAll()
{
    Selection.RemoveAll();
    bool snapshotTaken = false;
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        CRendImage* element = EditableElement(i);
        if (!element)
            continue;
        if (!DeleteIfBlankWordArt(*element, snapshotTaken))
            SelectElement(i, TRUE);
    }
    if (FocusIndex == -1)
        FocusIndex = Elements.GetSize() - 1;
    RedrawPage(TRUE, TRUE, TRUE);
}

// ---------------------------------------------------------------------------------------------------
// The selection as a picture

void CCanvasView::SaveSelectedAsImage()
{
    CRendImage* focus = EditableFocus();
    if (!focus)
        return;
    FileDialogRequest request;
    request.Open = FALSE;
    request.Filter = SelectionPictureFilter;
    request.DefaultExtension = "png";
    if (!RunFileDialog(request))
        return;

    std::unique_ptr<CRendImage> object;
    if (Selection.GetSize() < 2)
        object = focus->Clone();
    else
    {
        auto group = std::make_unique<CBlockImage>();
        for (UINT z : ZOrder)
        {
            const int index = static_cast<int>(z);
            CRendImage* element = EditableElement(index);
            if (!element || !IsInSelection(index))
                continue;
            group->Members.Add(std::make_unique<CBlockRImage>(element));
        }
        group->UpdateBounds();
        group->CropRect = group->Frame;
        object = std::move(group);
    }
    if (!object)
        return;

    CAlbumData* album = DocumentAlbum();
    const float pageWidth = static_cast<float>(PageParams.PageRect.Width());
    const float scale =
        album && pageWidth > 0.0f ? album->DpiX * PageParams.PageSizeX / 25.4f / pageWidth : 1.0f;
    const long long width = std::llround(std::fabs(object->Frame.Width) * scale);
    const long long height = std::llround(std::fabs(object->Frame.Height) * scale);
    if (!FitsPictureLimit(width, height))
    {
        ShowPictureTooLarge(width, height);
        return;
    }
    object->Dirty = TRUE;
    const long long failedBefore = FailedRenderBitmaps();
    Gdiplus::Bitmap* bitmap = nullptr;
    {
        // The picture is an output, as an exported page is: the objects render their output form (an empty
        // comic bubble without the hint the screen shows in it), counted against an output of the
        // picture's size rather than against the room of the screen's renderings. The renders are of the
        // copies made above and go with them, so the page's objects keep their screen renderings.
        const OutputRenderScope output(double(width) * double(height));
        bitmap = object->GetBitmap(0, 0, 0, 0, scale, nullptr, 0);
    }
    // A part that could not be drawn would leave a hole in the picture: nothing is saved, with the message.
    if (FailedRenderBitmaps() != failedBefore)
        bitmap = nullptr;
    SavePictureFile(bitmap ? bitmap->Image() : QImage(), request.FileName);
}

BOOL CCanvasView::OnClipboardCommand(UINT id)
{
    switch (id)
    {
    case IDC_CANVAS_TEXTCOPY:
        OnTextCopy();
        return TRUE;
    case IDC_CANVAS_TEXTCUT:
        OnTextCut();
        return TRUE;
    case IDC_CANVAS_TEXTPASTE:
        OnTextPaste();
        return TRUE;
    case IDC_CANVAS_COPY:
        OnEditCopy();
        return TRUE;
    case IDC_CANVAS_CUT:
        OnEditCut();
        return TRUE;
    case IDC_CANVAS_PASTE:
        OnEditPaste();
        return TRUE;
    case IDC_CANVAS_SELECTALL:
        OnSelectAll();
        return TRUE;
    default:
        return FALSE;
    }
}
