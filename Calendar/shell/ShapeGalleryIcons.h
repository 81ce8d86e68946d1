#pragma once
// Icons of the ribbon's shape and crop galleries, drawn from the shape factory so that each icon shows
// the outline its gallery item produces.

#include <QIcon>
#include <QList>

// One size x size icon per shape id from firstId to firstId + count - 1. The open outlines (698
// polyline, 699 spline) are drawn as lines, the others filled and outlined; an id the factory does not
// know gives an empty icon.
QList<QIcon> RenderShapeGalleryIcons(int firstId, int count, int size);
