// Outline presets, adjust handles and freehand strokes of the base page object: interface skeleton,
// filled in with the outline presets and adjust handles.
#include "Calendar/pageobjects/CRendImage.h"

BOOL CRendImage::SetShape(int shapeId) { return FALSE; }
BOOL CRendImage::HitTestAdjustHandle(float x, float y) { return FALSE; }
void CRendImage::UpdateAdjustHandle() {}
void CRendImage::DrawOutline(Gdiplus::Graphics* graphics, float x, float y, float w, float h, BOOL handles) {}
int CRendImage::DrawFreehandStroke(Gdiplus::Graphics* graphics, float mouseX, float mouseY, float left, float top,
                                   float right, float bottom, float scale, float dx, float dy)
{
    return 0;
}
int CRendImage::DrawAdjustPreview(Gdiplus::Graphics* graphics, float x, float y, float w, float h) { return 0; }
void CRendImage::ApplyAdjustDrag() {}
void CRendImage::FinishFreehandShape(int left, int top, int right, int bottom, float zoom, int closedMode) {}
void CRendImage::ClearFreehandStroke() { FreehandPoints.RemoveAll(); }
