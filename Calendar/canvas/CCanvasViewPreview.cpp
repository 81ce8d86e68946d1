// The full-screen preview command: the page is shown in its output form, alone on black, until it is
// clicked; the canvas then starts afresh with nothing selected.

#include "Calendar/canvas/CCanvasView.h"

void CCanvasView::OnFullScreen()
{
    // The preview stores the canvas's page into the album: a document the main view has not handed over
    // yet is taken first, so that no page of the document before it reaches that album.
    if (IsDocumentPending() && m_hosts.Parent)
        m_hosts.Parent->SendMessage(WM_DOCUMENTLOADED, 0, 0);
    if (TextEditState != 0)
        EndTextEdit();
    if (m_hosts.Preview)
        m_hosts.Preview->RunPagePreview(*this);
    FocusIndex = -1;
    SelectElement(-1, FALSE);
    RedrawPage(TRUE, TRUE, TRUE);
    ToolMode = TOOL_SELECT;
}
