#pragma once
// Free geometry and text-line helpers shared by outline elements, page objects, the canvas and the
// calendar block. Angles are radians; the page's y axis points down, so pi/2 points down the page.

#include "platform/core/CArray.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

// The point turned about (cx, cy) by angle; a point within 1e-10 of the centre is returned unchanged.
PointF RotatePointF(float cx, float cy, double angle, PointF point);
// As RotatePointF, but the offsets from the centre are truncated to whole units.
PointF RotatePoint(float cx, float cy, float x, float y, double angle);
// Direction of the vector from (x1, y1) to (x2, y2), in (1e-10, 2 pi]; a vector along +x gives 2 pi.
double VectorAngle(float x1, float y1, float x2, float y2);
// VectorAngle with the quotient and the arc tangent rounded to single precision.
double VectorAngleF(float x1, float y1, float x2, float y2);
float PointDistance(float x1, float y1, float x2, float y2);
PointF RectCenter(float x, float y, float w, float h);
// Makes width and height positive, moving the origin to the other edge where they were negative.
void NormalizeRectF(RectF& rect);
// The natural-size rectangle a group records for its frame: the extents made positive, each origin moved
// by the extent where it was negative (X - Width), as group records store it.
RectF GroupNaturalRect(const RectF& frame);
// The bounds of the points, at least 6 x 6.
RectF BoundsOf4Points(PointF a, PointF b, PointF c, PointF d);
RectF BoundsOfPoints(const PointF* points, int count);
// The bounds of the points with no minimum size; all 0 for none.
RectF TightBoundsOfPoints(const PointF* points, int count);
// The bounds of the rectangle turned about its centre by angle.
RectF RotatedRectBounds(float x, float y, float w, float h, double angle);
// The value truncated toward zero to whole units for pixel and window coordinates: NaN gives 0 and the
// result stays within +-(INT_MAX / 2), so that the difference of two results still fits. A damaged
// document's numbers thus become far-off coordinates, never an undefined conversion.
LONG TruncateToLong(double value);
// The content's aspect ratio fitted into the container and centred.
RECT FitRectKeepAspect(RECT container, RECT content);
// The float twin; a container with a negative width or height gives a result mirrored the same way.
RectF FitRectFKeepAspect(float x, float y, float w, float h, float contentX, float contentY, float contentW,
                         float contentH);
// The text cut at every "\r\n"; the last piece is kept even when empty. Mode 0 is the only mode.
void SplitTextLines(const CString& text, int mode, CStringArray& out);
CString JoinTextLines(const CStringArray& lines);
// TRUE when index is the last byte of a character (a double-byte character ends on its trail byte).
BOOL IsCharEnd(const CString& text, int index);
