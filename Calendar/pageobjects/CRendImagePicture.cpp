// Picture rendering of the base page object: interface skeleton, filled in with picture rendering.
#include "Calendar/pageobjects/CRendImage.h"

#include "platform/graphics/Bitmap.h"

Gdiplus::Bitmap* CRendImage::GetBitmap(int left, int top, int right, int bottom, float scale,
                                       Gdiplus::Bitmap* picture, int option)
{
    return nullptr;
}
void CRendImage::FitCropToFrame(BOOL reset, float x, float y, float w, float h) {}
std::unique_ptr<Gdiplus::Bitmap> CRendImage::RenderSourceBitmap(int width, int height) { return nullptr; }
void CRendImage::GetDrawParallelogram(PointF out[3], float scale) {}
