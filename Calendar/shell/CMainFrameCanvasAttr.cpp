// The main frame's canvas attribute command: the page size and resolution of a new, empty album.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/dialogs/CCanvasAttr.h"
#include "platform/system/MessageBox.h"

void CMainFrame::AddCanvasAttrCommand()
{
    OnCommand(IDC_CANVASATTR, [this] { OnCanvasAttr(); });
}

void CMainFrame::OnCanvasAttr()
{
    auto* view = dynamic_cast<CGlimmarkView*>(theEnvParam.CurrentView);
    if (view == nullptr || view->CanvasView == nullptr || !view->GetDocument().Album)
        return;
    CGlimmarkDoc& document = view->GetDocument();
    // The canvas holds the document's page before the album is replaced, so that no later hand-over
    // loads a page of the document given up or binds the new album to its file.
    view->TakePendingDocument();
    if (document.IsModified())
    {
        switch (ShowMessageBox("文件已修改，是否保存(Y/N)?", MB_YESNOCANCEL | MB_ICONQUESTION))
        {
        case IDYES:
            if (centralWidget() != nullptr)
                centralWidget()->setFocus();
            Router().Execute(IDD_FILE_SAVE, CommandSource::Code);
            // A save that was cancelled or failed leaves the changes only here: the page stays.
            if (document.IsModified())
                return;
            break;
        case IDNO:
            break;
        default:
            return;
        }
    }

    CAlbumData& album = *document.Album;
    CCanvasAttr dialog(this);
    dialog.Width = album.PageWidth;
    dialog.Height = album.PageHeight;
    dialog.Resolution = album.DpiX;
    dialog.OnInitDialog();
    if (dialog.exec() != QDialog::Accepted)
        return;

    album.PageWidth = dialog.Width;
    album.PageHeight = dialog.Height;
    album.DpiX = dialog.Resolution;
    album.DpiY = dialog.Resolution;
    // The album is a new one: no page of the document given up stays behind in a slot.
    album.ResetPages();
    document.CurrentPage = 0;
    CCanvasView& canvas = *view->CanvasView;
    canvas.LoadUndoHistory(nullptr, 0);
    view->RelayoutCanvas();
    view->FilePath.Empty();
    document.SetModifiedFlag(FALSE);
    theEnvParam.CanvasWidth = dialog.Width;
    theEnvParam.CanvasHeight = dialog.Height;
    theEnvParam.CanvasDpi = dialog.Resolution;
    UpdateCanvasSizePane();
    UpdateZoomPanes(canvas.ZoomLevel);
}
