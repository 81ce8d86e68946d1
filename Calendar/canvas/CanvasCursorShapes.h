#pragma once
// The mouse cursors of the canvas as Qt cursors: the program's own shapes (CURSOR_ ids of
// CanvasMessages.h) drawn here once and kept, and the system's arrow, text beam and cross as Qt's shapes.

#include <QCursor>

// The cursor of an id; the arrow for an id the canvas does not use.
QCursor CanvasCursorShape(int cursor);
