/*
 * Keeps a single vector shape and turns its outline elements into a path, which serves both
 * rendering and the search for texture pictures. GetBitmap first answers from the cache, then
 * brings the crop and source fields in line with Frame and renders. Closed decides whether the
 * last figure is joined up and is passed on to the drawing helpers. The two free functions at the
 * end wrap the base format operations for simple and compound shapes alike, working through the
 * shared current style in theEnvParam.
 */
#include "Calendar/pageobjects/CShapeImage.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

IMPLEMENT_RUNTIME_CLASS(CShapeImage, CRendImage, VERSIONABLE_SCHEMA | 8)

namespace
{
// The first record version that carries the closed flag.
constexpr int FirstVersionWithClosed = 14;

std::unique_ptr<CFontstyle> DefaultShapeStyle()
{
    auto style = std::make_unique<CFontstyle>();
    style->FillColor = theEnvParam.StandardColors[7];
    style->LineWidth = 5.0f;
    style->LineColor = theEnvParam.StandardColors[5];
    style->ShadowOffsetX = 20.0f;
    style->ShadowOffsetY = 20.0f;
    return style;
}
} // namespace

CShapeImage::CShapeImage()
{
    Kind = KIND_SHAPEIMAGE;
    ShapeId = -1;
    Styles.Add(DefaultShapeStyle());
}

CShapeImage::CShapeImage(int shapeId)
{
    Kind = KIND_SHAPEIMAGE;
    ShapeId = shapeId;
    // Ids 698 and 699 start open and without an outline; 700 and above are closed and get their
    // outline from SetShape.
    Closed = shapeId == SHAPE_POLYLINE || shapeId == SHAPE_SPLINE ? FALSE : TRUE;
    if (shapeId >= SHAPE_FIRST_PRESET)
        SetShape(shapeId);
    Styles.Add(DefaultShapeStyle());
}

void CShapeImage::Serialize(CArchive& ar)
{
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << Closed;
        return;
    }
    // Only the flag is read inside the try, so errors from the base record pass through unchanged.
    // A record of version 13 has no flag, and Closed keeps the value it had, TRUE in a new object.
    try
    {
        if (ObjectVersion >= FirstVersionWithClosed)
            ar >> Closed;
    }
    catch (const CArchiveException& e)
    {
        EndLoadAfterMessage(e.m_cause != CArchiveException::none ? "图形格式错误!" : "");
    }
}

void CShapeImage::AddShapePath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h) const
{
    // A shape without outline elements is drawn as its full rectangle; callers that want nothing
    // for an empty polyline or spline must test for that first.
    if (OutlineElements.IsEmpty())
    {
        path.AddRectangle(RectF(x, y, w, h));
        return;
    }
    for (int i = 0; i < OutlineElements.GetSize(); ++i)
    {
        // Without a new figure, the element would be joined by a line to the end of the one before
        // it.
        path.StartFigure();
        OutlineElements[i]->AddToPath(&path, x, y, w, h);
    }
    if (Closed)
        path.CloseFigure();
}

void CShapeImage::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    // The same test as in GetBitmap, so that no picture is asked for on behalf of a shape that is
    // not rendered.
    if (OutlineElements.IsEmpty() && (ShapeId == SHAPE_POLYLINE || ShapeId == SHAPE_SPLINE))
        return;
    CollectShapeTexture(
        *this, scale,
        [this](Gdiplus::GraphicsPath& path, float x, float y, float w, float h)
        { AddShapePath(path, x, y, w, h); },
        Closed != FALSE, needs);
}

Gdiplus::Bitmap* CShapeImage::GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int)
{
    if (OutlineElements.IsEmpty() && (ShapeId == SHAPE_POLYLINE || ShapeId == SHAPE_SPLINE))
        return nullptr;
    // A hit hands out the bitmap this object still owns, so the caller must not delete it.
    if (m_renderedFor.IsCurrent(*this, scale))
        return CacheBitmap.get();

    // The picture fields follow the frame, so that CropRect is the frame's unmirrored size.
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f;
    const float sy = Frame.Height > 0 ? 1.0f : -1.0f;
    // The factors need the old crop size, so they come before it is overwritten. A frame width of
    // -300 over a crop width of 200 gives 1.5 and a new crop width of 300; on the next call the
    // factor is 1. A crop size near zero also gives 1, which avoids the division.
    const float kx = CropRect.Width > 0.00001f ? sx * Frame.Width / CropRect.Width : 1.0f;
    const float ky = CropRect.Height > 0.00001f ? sy * Frame.Height / CropRect.Height : 1.0f;
    CropRect.X *= kx;
    CropRect.Y *= ky;
    CropRect.Width = sx * Frame.Width;
    CropRect.Height = sy * Frame.Height;
    CropBase.X *= kx;
    CropBase.Width *= kx;
    CropBase.Y *= ky;
    CropBase.Height *= ky;
    SourceWidth *= kx;
    SourceHeight *= ky;
    PictureScale = 1.0f;

    Gdiplus::Bitmap* bitmap = RenderShape(
        *this, scale,
        [this](Gdiplus::GraphicsPath& path, float x, float y, float w, float h)
        { AddShapePath(path, x, y, w, h); },
        Closed != FALSE, Gdiplus::FillModeWinding);
    m_renderedFor.Remember(*this);
    return bitmap;
}

std::unique_ptr<CRendImage> CShapeImage::Clone()
{
    auto copy = std::make_unique<CShapeImage>();
    copy->Styles.RemoveAll();
    copy->ActiveHandle = ActiveHandle;
    copy->Closed = Closed;
    CopyAttributesTo(copy.get());
    // The copy renders anew.
    copy->CacheBitmap.reset();
    if (OutlineMatrix && !copy->OutlineMatrix)
        copy->OutlineMatrix = OutlineMatrix->Clone();
    return copy;
}

void CShapeImage::WriteRuntimeState(CArchive& ar)
{
    CRendImage::WriteRuntimeState(ar);
    // ActiveHandle is written here although Serialize leaves it out of the record.
    ar << ActiveHandle << Closed;
}

void CShapeImage::CopyFormat()
{
    CopyShapeFormat(*this);
}

void CShapeImage::ApplyFormat(BOOL rebuildOutline)
{
    ApplyShapeFormat(*this);
    // This relies on ApplyShapeFormat having put the shape's own id back; otherwise the outline of
    // another preset could be built.
    if (rebuildOutline)
        SetShape(ShapeId);
}

void CopyShapeFormat(CRendImage& object)
{
    // The base operation, without its word on the current shape id and style flag.
    const int shapeId = theEnvParam.CurrentShapeId;
    const int styleFlag = theEnvParam.CurrentStyleFlag;
    // The call names the base class to bypass virtual dispatch: a plain CopyFormat would reach the
    // override, which calls this function again without end.
    object.CRendImage::CopyFormat();
    theEnvParam.CurrentShapeId = shapeId;
    theEnvParam.CurrentStyleFlag = styleFlag;
}

void ApplyShapeFormat(CRendImage& object)
{
    // The base operation without the groups a shape does not take (shadow fade, style flag, same
    // height), and without taking the current shape id: a shape keeps its own preset.
    theEnvParam.ShadowFadeChanged = 0;
    theEnvParam.StyleFlagChanged = 0;
    theEnvParam.SameHeightChanged = 0;
    const int shapeId = object.ShapeId;
    object.CRendImage::ApplyFormat(FALSE);
    object.ShapeId = shapeId;
    object.Dirty = TRUE;
}
