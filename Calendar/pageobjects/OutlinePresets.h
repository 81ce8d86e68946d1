#pragma once
// The built-in outline presets of the text paths (ids 501 to 537): text along an arc, text between two
// curves. Each preset is kept in the ARTSHAPE layout: a header (outline layout, element count) and one
// record per element (type, handle, side, drag track, design rectangle and points with drag-weight codes),
// all numbers little-endian, coordinates in tenths of a design unit.

#include "Calendar/outlines/CFontElement.h"
#include "platform/core/CArray.h"
#include "platform/core/WinTypes.h"

#include <cstddef>

struct OutlinePresetBytes
{
    const BYTE* Data = nullptr;
    size_t Size = 0;
};

// The bytes of the built-in preset of that id; empty (null data) for an unknown id.
OutlinePresetBytes FindOutlinePreset(int id);

// The drag weight of a point by its weight code and magnitude w: codes 1 to 4 move along one axis, 101 to
// 255 along both (sign of x by the hundreds, sign of y by the tens, y factor by the units), every other
// code not at all.
PointF PresetDragWeight(int op, float w);

// Builds the elements of preset bytes and appends them to elements, each owned by a page object of
// ownerKind; layout receives the outline layout. Records that run past the end of the data are not read.
void BuildOutlinePreset(const BYTE* data, size_t size, int ownerKind, COwnedObArray<CFontElement>& elements,
                        int& layout);
