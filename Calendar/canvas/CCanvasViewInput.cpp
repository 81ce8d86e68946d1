// The mouse-move handler (the press, double click, wheel and release are in CCanvasViewMouse.cpp, the
// keyboard, focus and timer handlers in CCanvasViewText.cpp).

#include "Calendar/canvas/CCanvasView.h"

void CCanvasView::OnMouseMove(UINT flags, POINT point) {}
