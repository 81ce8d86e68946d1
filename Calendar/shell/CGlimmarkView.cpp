#include "Calendar/shell/CGlimmarkView.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/UpdateCheck.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/MessageBox.h"
#include "platform/system/ProcessMemory.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int MaxRenderSide = 32767;
constexpr qint64 MaxRenderPixels = qint64(1) << 28;
} // namespace

QRect PrintPlacement(QSizeF printableMm, QSizeF pageMm, double dpiX, double dpiY)
{
    double x = 0.0;
    double y = 0.0;
    double w = pageMm.width();
    double h = pageMm.height();
    if ((w > printableMm.width() || h > printableMm.height()) && w > 0.0 && h > 0.0)
    {
        const double scale = std::min(printableMm.width() / w, printableMm.height() / h);
        w *= scale;
        h *= scale;
        x = (printableMm.width() - w) / 2.0;
        y = (printableMm.height() - h) / 2.0;
    }
    const auto px = [](double mm, double dpi) { return static_cast<int>(mm * dpi / 25.4); };
    return QRect(px(x, dpiX), px(y, dpiY), px(w, dpiX), px(h, dpiY));
}

QSize CappedRenderSize(QSize wanted)
{
    if (wanted.isEmpty())
        return wanted;
    double scale = std::min(
        1.0, std::min(double(MaxRenderSide) / wanted.width(), double(MaxRenderSide) / wanted.height()));
    const double pixels = double(wanted.width()) * wanted.height() * scale * scale;
    if (pixels > double(MaxRenderPixels))
        scale *= std::sqrt(double(MaxRenderPixels) / pixels);
    if (scale >= 1.0)
        return wanted;
    return QSize(std::max(1, static_cast<int>(wanted.width() * scale)),
                 std::max(1, static_cast<int>(wanted.height() * scale)));
}

CGlimmarkView::CGlimmarkView(CGlimmarkDoc& document, CMainFrame* frame, QWidget* parent)
    : QWidget(parent), m_document(document), m_frame(frame)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    OnCommand(IDC_ZOOM_FIT, [this] { OnZoomFit(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    OnCreate();
}

CGlimmarkView::~CGlimmarkView()
{
    OnDestroy();
}

void CGlimmarkView::OnCreate()
{
    // The canvas and the page objects reach the document and the view through these from the canvas's
    // creation on.
    theEnvParam.CurrentDocument = &m_document;
    theEnvParam.CurrentView = this;
    m_canvas = std::make_unique<CCanvasView>();
    CanvasView = m_canvas.get();
    m_canvasWindow = new CCanvasWidget(*m_canvas, this);
    m_canvasWindow->setObjectName(QStringLiteral("Canvas"));
    // The view takes no keys of its own: the focus it is given (a command sent to it, the frame giving
    // the keyboard back after a dialog) is the page's, so that keys act on the page without a click.
    setFocusProxy(m_canvasWindow);
    if (m_frame != nullptr)
        m_canvasWindow->MenuPopup().SetClipboardFormat("AlbumImage", m_frame->Application().AlbumImageFormat);
    CanvasHosts hosts = m_canvas->Hosts();
    hosts.Parent = this;
    hosts.Document = &m_document;
    m_canvas->SetHosts(hosts);
    m_canvasWindow->setGeometry(QRect(QPoint(20, 200), QPoint(199, 399)));
    m_canvas->OnCreate();
    m_canvas->LayoutPage(m_document.Album.get(), 0, FALSE);
    FilePath.Empty();
    CheckForUpdates();
}

void CGlimmarkView::CheckForUpdates()
{
    ::CheckForUpdates(TheInstallerPackDownload(), theEnvParam);
}

void CGlimmarkView::OnDestroy()
{
    CEnvParam& env = theEnvParam;
    if (m_document.Album)
    {
        env.CanvasWidth = m_document.Album->PageWidth;
        env.CanvasHeight = m_document.Album->PageHeight;
        env.CanvasDpi = m_document.Album->DpiX;
    }
    const int keepFileDate = env.KeepFileDate;
    env.KeepFileDate = 0;
    env.SaveSettings();
    env.KeepFileDate = keepFileDate;

    delete m_canvasWindow;
    m_canvasWindow = nullptr;
    CanvasView = nullptr;
    m_canvas.reset();
    if (env.CurrentView == this)
        env.CurrentView = nullptr;
    if (env.CurrentDocument == &m_document)
        env.CurrentDocument = nullptr;
}

int CGlimmarkView::CanvasTextEditState() const
{
    return m_canvas ? m_canvas->TextEditState : 0;
}

LRESULT CGlimmarkView::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return OnMessage(message, wParam, lParam);
}

void CGlimmarkView::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostWindowMessage(this, message, wParam, lParam);
}

bool CGlimmarkView::event(QEvent* event)
{
    if (WindowMessageEvent::MessageOf(event) != 0)
    {
        auto* message = static_cast<WindowMessageEvent*>(event);
        message->Result = OnMessage(message->Message, message->WParam, message->LParam);
        return true;
    }
    return QWidget::event(event);
}

LRESULT CGlimmarkView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_UNDOSTATECHANGED:
        return OnUndoStateChanged(wParam);
    case WM_CURRENTSTYLECHANGED:
        return OnStyleChanged(wParam, lParam);
    case WM_SELECTIONCHANGED:
        return OnSelectionChanged();
    case WM_DOCUMENTLOADED:
        return OnDocumentLoaded();
    case WM_FILLEFFECTS:
        return OnFillEffects();
    case WM_COLORMENUCLOSED:
        return OnColorMenuClosed(wParam, lParam);
    case WM_COMMAND:
        Invoke(CommandEvent{static_cast<UINT>(LOWORD(static_cast<DWORD>(wParam))), CommandCode::Command,
                            CommandSource::Code});
        return 0;
    default:
        return 0;
    }
}

LRESULT CGlimmarkView::OnUndoStateChanged(WPARAM wParam)
{
    const int undo = LOWORD(static_cast<DWORD>(wParam));
    const int redo = HIWORD(static_cast<DWORD>(wParam));
    if (undo == 0 || undo == 1)
        theEnvParam.CanUndo = undo;
    if (redo == 0 || redo == 1)
        theEnvParam.CanRedo = redo;
    return 0;
}

LRESULT CGlimmarkView::OnStyleChanged(WPARAM wParam, LPARAM lParam)
{
    CCanvasView* canvas = m_canvas.get();
    if (canvas == nullptr || canvas->FocusIndex < 0 || canvas->FocusIndex >= canvas->Elements.GetSize())
        return 0;
    CRendImage* focus = canvas->Elements[canvas->FocusIndex];
    if (focus == nullptr)
        return 0;
    if (!theEnvParam.FormatPreviewActive)
        canvas->SaveUndoState(TRUE);
    const BOOL shapeId = LOWORD(static_cast<DWORD>(wParam));
    switch (focus->Kind)
    {
    case KIND_ARTFONT:
    {
        focus->FreehandPoints.RemoveAll();
        canvas->ToolMode = TOOL_SELECT;
        if (LOWORD(static_cast<DWORD>(lParam)) == TOOL_FREEPATH)
        {
            canvas->ToolMode = TOOL_FREEPATH;
            break;
        }
        if (canvas->TextEditState != 1)
        {
            auto* art = static_cast<CArtfont*>(focus);
            art->SelEndLine = art->SelStartLine;
            art->SelEndCol = art->SelStartCol;
        }
        focus->ApplyFormat(shapeId);
        focus->Dirty = TRUE;
        break;
    }
    case KIND_PICTURE:
    case KIND_SHAPEIMAGE:
    case KIND_SHAPEBLOCK:
    case KIND_CARTOON:
    case KIND_CALENDAR:
        focus->ApplyFormat(shapeId);
        focus->Dirty = TRUE;
        break;
    default:
        break;
    }
    canvas->RedrawPage(TRUE, TRUE, TRUE);
    return 0;
}

LRESULT CGlimmarkView::OnSelectionChanged()
{
    if (m_frame != nullptr)
    {
        m_frame->UpdateRibbonFromSelection();
        m_frame->update();
    }
    return 0;
}

LRESULT CGlimmarkView::OnDocumentLoaded()
{
    CAlbumData* album = m_document.Album.get();
    switch (m_document.LoadOrigin())
    {
    case 2:
        if (album != nullptr && m_canvas)
        {
            m_document.SetLoadOrigin(-1);
            album->Title = m_document.GetTitle();
            if (FilePath.IsEmpty())
                FilePath = m_document.GetPathName();
            const int page = m_document.CurrentPage;
            if (page >= 0 && page < static_cast<int>(album->PageHistories.size()))
                m_canvas->LoadUndoHistory(album->PageHistories[page].get(),
                                          static_cast<int>(album->PageFlags[page]));
            SelectLoadedFocus();
            // Objects the canvas kept from an earlier visit of the page are in the state the page holds,
            // with renderings made for it; the others have none and render anyway.
            RelayoutCanvas(FALSE);
            m_canvas->RedrawPage(TRUE, TRUE, TRUE);
            m_canvasWindow->setFocus();
        }
        break;
    case 1:
        LayoutNewDocument();
        break;
    default:
        break;
    }
    UpdateFrameZoomPanes();
    return 0;
}

void CGlimmarkView::TakePendingDocument()
{
    const int origin = m_document.LoadOrigin();
    if (origin == 1 || origin == 2)
        OnDocumentLoaded();
}

void CGlimmarkView::SelectLoadedFocus()
{
    // A page record keeps its focus object but not the selection. The focus object is selected as a
    // press on it selects it, so that what looks selected, what the ribbon shows (the redraw's notice
    // loads the object's format) and what a command changes are one object.
    const int focus = m_canvas->FocusIndex;
    if (focus < 0 || focus >= m_canvas->Elements.GetSize() || m_canvas->Elements[focus] == nullptr ||
        !m_canvas->Elements[focus]->IsEditable() || m_canvas->IsInSelection(focus))
        return;
    m_canvas->SelectElement(focus, FALSE);
}

LRESULT CGlimmarkView::OnFillEffects()
{
    CFontstyle saved;
    saved.Copy(*theEnvParam.CurrentStyle);
    if (FillEffectsDialog.DoModal() != QDialog::Accepted)
    {
        theEnvParam.CurrentStyle->Copy(saved);
        theEnvParam.StyleChanged = 0;
    }
    return 0;
}

LRESULT CGlimmarkView::OnColorMenuClosed(WPARAM wParam, LPARAM lParam)
{
    // A dialog that is not running has no window to tell.
    if (FillEffectsDialog.isVisible())
        SendWindowMessage(&FillEffectsDialog, WM_COLORMENUCLOSED, wParam, lParam);
    return 0;
}

void CGlimmarkView::UpdateFrameZoomPanes()
{
    if (m_frame != nullptr && m_canvas)
        m_frame->UpdateZoomPanes(m_canvas->ZoomLevel);
}

void CGlimmarkView::LayoutNewDocument()
{
    CAlbumData* album = m_document.Album.get();
    if (album == nullptr || !m_canvas)
        return;
    album->Title = m_document.GetTitle();
    m_document.SetLoadOrigin(-1);
    if (FilePath.IsEmpty())
        FilePath = m_document.GetPathName();
    const int page = m_document.CurrentPage;
    if (page >= 0 && page < static_cast<int>(album->PageHistories.size()))
        m_canvas->LoadUndoHistory(album->PageHistories[page].get(), static_cast<int>(album->PageFlags[page]));
    RelayoutCanvas();
    StorePage();
}

void CGlimmarkView::RelayoutCanvas(BOOL markDirty)
{
    if (!m_canvas)
        return;
    const RECT rect = m_canvas->LayoutPage(m_document.Album.get(), m_document.CurrentPage, markDirty);
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    m_canvas->RedrawPage(FALSE, TRUE, TRUE);
    m_canvasWindow->MoveWindow(rect, TRUE);
    m_canvas->UpdateScrollSizes();
    m_canvasWindow->Invalidate();
    theEnvParam.LastPageIndex = m_document.CurrentPage;
}

void CGlimmarkView::StorePage()
{
    // A document the canvas has not taken yet is taken first: the canvas still holds the page of the
    // document before it, which must never reach this album.
    TakePendingDocument();
    CAlbumData* album = m_document.Album.get();
    if (album == nullptr || !m_canvas)
        return;
    // An edit in progress ends as the user ends it: an emptied word art goes, glyph editing ends.
    if (m_canvas->TextEditState != 0)
        m_canvas->EndTextEdit();
    // A state EndTextEdit does not end (no edited text object) is not stored with the page either.
    m_canvas->TextEditState = 0;
    const int page = m_document.CurrentPage;
    if (page < 0 || page > album->LastSlot())
        return;
    int undoIndex = 0;
    std::unique_ptr<PageHistory> history = m_canvas->SaveUndoHistory(&undoIndex);
    album->SetPageHistory(page, std::move(history));
    if (page < album->PageFlags.GetSize())
        album->PageFlags[page] = static_cast<UINT>(undoIndex);
}

void CGlimmarkView::OnZoomFit()
{
    if (!m_canvas)
        return;
    {
        WaitCursor wait;
        m_canvas->SaveUndoState(FALSE);
        m_canvas->ZoomLevel = 6;
        RelayoutCanvas();
    }
    if (m_frame != nullptr)
        m_frame->UpdateZoomPanes(6);
}

std::unique_ptr<Gdiplus::Bitmap> CGlimmarkView::RenderPageBitmap(int width, int height, BOOL marks,
                                                                 BOOL albumSize)
{
    if (!m_canvas)
        return nullptr;
    TakePendingDocument();
    return m_canvas->RenderPageBitmap(width, height, marks, albumSize);
}

std::unique_ptr<Gdiplus::Bitmap> CGlimmarkView::RenderThumbnail(int width, int height)
{
    std::unique_ptr<Gdiplus::Bitmap> page = RenderPageBitmap(width, height, FALSE, FALSE);
    // A view never shown has no page laid out to render; that is no failure of the page.
    if (!page && m_canvas && m_canvas->PageParams.PageRect.Width() > 0 &&
        m_canvas->PageParams.PageRect.Height() > 0)
        ShowMessageBox("无法生成页面缩略图，文件中的缩略图将为空白。", MB_OK | MB_ICONWARNING);
    return page;
}

BOOL CGlimmarkView::OnPrint(QPaintDevice& device)
{
    // The page at the printer's resolution, its renders and decodes take up to hundreds of megabytes, free
    // again once it is printed.
    const FreeMemoryReturnedAtEnd returnFreeMemory;
    const QSizeF printable(device.widthMM(), device.heightMM());
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    CAlbumData* album = m_document.Album.get();
    if (album == nullptr)
        return FALSE;
    const SizeF pageMm = album->GetPageCanvasSize(-1);
    const QRect target = PrintPlacement(printable, QSizeF(pageMm.Width, pageMm.Height), dpiX, dpiY);
    // A view that was never shown (printing from the command line) has not laid its page out yet; the
    // output does not depend on the size it is laid out in.
    if (m_canvas &&
        (m_canvas->PageParams.PageRect.Width() <= 0 || m_canvas->PageParams.PageRect.Height() <= 0))
    {
        if (theEnvParam.ViewClientRect.Width() <= 0 || theEnvParam.ViewClientRect.Height() <= 0)
            theEnvParam.ViewClientRect = RECT{0, 0, std::max(width(), 1), std::max(height(), 1)};
        RelayoutCanvas();
    }
    std::unique_ptr<Gdiplus::Bitmap> page;
    {
        WaitCursor wait;
        StorePage();
        // At the printer's resolution, unless that passes the render limit: then as large as the limit
        // allows, stretched over the same place.
        const QSize pixels = CappedRenderSize(target.size());
        page = RenderPageBitmap(pixels.width(), pixels.height(), FALSE, FALSE);
    }
    if (!page || page->Image().isNull())
    {
        ShowMessageBox("无法生成页面图片，打印已取消。", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    QPainter painter(&device);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(target, Qt::white);
    painter.drawImage(target, page->Image());
    return TRUE;
}

BOOL CGlimmarkView::PrintDirect(QPrinter& printer)
{
    return OnPrint(printer);
}

BOOL CGlimmarkView::OnFilePrint()
{
    // The application's printer keeps what the printer set-up and earlier printer dialogs chose.
    std::unique_ptr<QPrinter> ownPrinter;
    if (m_frame == nullptr)
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = m_frame != nullptr ? m_frame->Application().Printer() : *ownPrinter;
    printer.setFromTo(1, 1);
    if (!RunPrinterDialog(printer))
        return FALSE;
    return OnPrint(printer);
}

void CGlimmarkView::OnFilePrintPreview()
{
    if (m_frame != nullptr)
        m_frame->ShowPrintPreview([this](QPrinter* printer) { OnPrint(*printer); });
}

void CGlimmarkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(212, 220, 235));
}

void CGlimmarkView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() <= 0 || height() <= 0)
        return;
    theEnvParam.ViewClientRect = RECT{0, 0, width(), height()};
    RelayoutCanvas();
}

void CGlimmarkView::contextMenuEvent(QContextMenuEvent* event)
{
    // The canvas shows its own menus; the view has none.
    event->accept();
}
