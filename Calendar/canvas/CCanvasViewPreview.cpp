// The full-screen preview command: the page is shown in its output form, alone on black, until it is
// clicked; the canvas then starts afresh with nothing selected.

#include "Calendar/canvas/CCanvasView.h"

void CCanvasView::OnFullScreen()
{
    if (TextEditState != 0)
        EndTextEdit();
    if (m_hosts.Preview)
        m_hosts.Preview->RunPagePreview(*this);
    FocusIndex = -1;
    SelectElement(-1, FALSE);
    RedrawPage(TRUE, TRUE, TRUE);
    ToolMode = TOOL_SELECT;
}
