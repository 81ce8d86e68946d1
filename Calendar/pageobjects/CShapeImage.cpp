#include "Calendar/pageobjects/CShapeImage.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <cstring>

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

void CShapeImage::AddShapePath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h)
{
    if (OutlineElements.IsEmpty())
    {
        path.AddRectangle(RectF(x, y, w, h));
        return;
    }
    for (int i = 0; i < OutlineElements.GetSize(); ++i)
    {
        path.StartFigure();
        OutlineElements[i]->AddToPath(&path, x, y, w, h);
    }
    if (Closed)
        path.CloseFigure();
}

Gdiplus::Bitmap* CShapeImage::GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int)
{
    if (OutlineElements.IsEmpty() && (ShapeId == SHAPE_POLYLINE || ShapeId == SHAPE_SPLINE))
        return nullptr;
    if (m_renderedFor.IsCurrent(*this, scale))
        return CacheBitmap.get();

    // The picture fields follow the frame, so that CropRect is the frame's unmirrored size.
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f;
    const float sy = Frame.Height > 0 ? 1.0f : -1.0f;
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
    m_renderedFor.Remember(*this, scale);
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

void CShapeImage::CopyFormat()
{
    CopyShapeFormat(*this);
}

void CShapeImage::ApplyFormat(BOOL rebuildOutline)
{
    ApplyShapeFormat(*this);
    if (rebuildOutline)
        SetShape(ShapeId);
}

void CopyShapeFormat(CRendImage& object)
{
    if (object.Styles.IsEmpty())
    {
        auto style = std::make_unique<CFontstyle>();
        style->FillType = -1;
        style->FillColor = theEnvParam.StandardColors[7];
        style->LineWidth = 10.0f;
        style->LineStyle = 5;
        style->ShadowOffsetX = 20.0f;
        style->ShadowOffsetY = 20.0f;
        object.Styles.Add(std::move(style));
    }
    if (!theEnvParam.CurrentStyle)
        theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    theEnvParam.CurrentStyle->Copy(*object.Styles[0]);
}

void ApplyShapeFormat(CRendImage& object)
{
    CEnvParam& env = theEnvParam;
    if (!object.Styles.IsEmpty() && env.CurrentStyle)
    {
        CFontstyle& s = *object.Styles[0];
        const CFontstyle& c = *env.CurrentStyle;
        if (env.SpacingChanged)
            s.CharSpacing = c.CharSpacing;
        if (env.BoldChanged)
            s.LogFont.lfWeight = c.LogFont.lfWeight;
        if (env.ItalicChanged)
            s.LogFont.lfItalic = c.LogFont.lfItalic;
        if (env.FaceChanged)
            s.SetFaceName(
                CString(c.LogFont.lfFaceName, static_cast<int>(strnlen(c.LogFont.lfFaceName, LF_FACESIZE))));
        if (env.SizeChanged)
            s.LogFont.lfHeight = c.LogFont.lfHeight;
        if (env.FillChanged)
            c.CopyFillTo(&s);
        if (env.LineColorChanged)
        {
            if (s.LineStyle == 5)
                s.LineStyle = 0;
            s.LineColor = c.LineColor;
        }
        if (env.LineStyleChanged)
            s.LineStyle = c.LineStyle;
        if (env.LineWidthChanged)
            s.LineWidth = c.LineWidth;
        if (env.TransparencyChanged)
            s.FillTransparency = c.FillTransparency;
        if (env.ShadowColorChanged)
        {
            s.ShadowColor = c.ShadowColor;
            if (s.ShadowType == 0)
                s.ShadowType = 1;
        }
        if (env.ShadowTypeChanged)
            s.ShadowType = c.ShadowType;
        if (env.ShadowOffsetXChanged)
            s.ShadowOffsetX = c.ShadowOffsetX;
        if (env.ShadowOffsetYChanged)
            s.ShadowOffsetY = c.ShadowOffsetY;
        if (env.ShadowTransparencyChanged)
            s.ShadowTransparency = c.ShadowTransparency;
        object.Dirty = TRUE;
    }
    env.SetStyleChangeFlags(0);
}
