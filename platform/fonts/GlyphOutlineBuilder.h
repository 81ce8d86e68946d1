#pragma once
// Turns a FreeType outline into the native glyph-outline buffer: one polygon record per contour, its
// start point the contour's first on-curve point, then line records for runs of on-curve points,
// quadratic records for runs of conic control points (each ended by its on-curve point) and cubic
// records for cubic control points. A contour that ends in a curve repeats its start point as the
// curve's end; one that ends in a line is closed implicitly, as in the stored documents.

#include "platform/fonts/FontTypes.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

// The outline (26.6 pixels, y up) under the matrix, in 16.16 fixed point. Appends to out.
void BuildNativeGlyphOutline(const FT_Outline& outline, const MAT2& matrix, std::vector<BYTE>& out);

// The control box of the outline under the matrix as the glyph query reports it: black box rounded
// outward to whole pixels and its upper-left corner (y up). False when the outline has no points.
bool GetTransformedControlBox(const FT_Outline& outline, const MAT2& matrix, GLYPHMETRICS& metrics);
