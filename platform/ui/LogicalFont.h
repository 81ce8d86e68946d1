#pragma once
// The Qt font of a logical font: the face fontconfig chooses for it (with the designer's aliases), sized
// the way the logical font means its height (a positive height is the cell height, a negative one the em
// height). Owner-drawn controls build their caption fonts with it instead of taking the dialog font.

#include "platform/fonts/FontTypes.h"

#include <QFont>

QFont ToQFont(const LOGFONT& logFont);

// A caption font description: face (code page 936), height in pixels, weight 400, charset GB2312.
LOGFONT MakeCaptionLogFont(const char* face, LONG height);
