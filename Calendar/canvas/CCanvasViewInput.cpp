// Keyboard, focus and timer handlers (the press, double click, wheel and release are in
// CCanvasViewMouse.cpp, the pointer moves in CCanvasViewDrag.cpp).

#include "Calendar/canvas/CCanvasView.h"

void CCanvasView::OnChar(UINT byte, UINT repeat, UINT flags) {}

void CCanvasView::OnKeyDown(UINT key, UINT repeat, UINT flags) {}

void CCanvasView::OnSetFocus() {}

void CCanvasView::OnKillFocus() {}

void CCanvasView::OnTimer(UINT id) {}
