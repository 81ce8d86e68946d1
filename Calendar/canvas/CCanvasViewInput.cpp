// Mouse, keyboard, focus and timer handlers. The tools, drags and in-place text editing act here; until
// they do, input leaves the page unchanged.

#include "Calendar/canvas/CCanvasView.h"

void CCanvasView::OnLButtonDown(UINT flags, POINT point) {}

void CCanvasView::OnLButtonUp(UINT flags, POINT point) {}

void CCanvasView::OnLButtonDblClk(UINT flags, POINT point) {}

void CCanvasView::OnMouseMove(UINT flags, POINT point) {}

BOOL CCanvasView::OnMouseWheel(UINT flags, short delta, POINT point)
{
    return FALSE;
}

void CCanvasView::OnContextMenu(POINT screenPoint) {}

void CCanvasView::OnChar(UINT byte, UINT repeat, UINT flags) {}

void CCanvasView::OnKeyDown(UINT key, UINT repeat, UINT flags) {}

void CCanvasView::OnSetFocus() {}

void CCanvasView::OnKillFocus() {}

void CCanvasView::OnTimer(UINT id) {}
