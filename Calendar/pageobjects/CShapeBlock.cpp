/*
 * Draws several page shapes as one path. Elements holds the parts, each with a rectangle measured
 * inside the natural size kept in CropRect. UpdateBounds lays the parts out; when Frame has
 * changed since, NormalizeFrame carries the stretch into them just before GetBitmap renders.
 * AddToPath supplies the outline for rendering, for collecting pictures and for compound shapes
 * nested in others, and works whether or not the parts have been stretched yet.
 */
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/settings/GeometryHelpers.h"

#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CShapeBlock, CRendImage, VERSIONABLE_SCHEMA | 8)

namespace
{
// A natural size at or below this counts as zero, because AddToPath and NormalizeFrame divide by
// it.
constexpr float SizeEpsilon = 1.1920929e-7f;
}

CShapeBlock::CShapeBlock()
{
    Kind = KIND_SHAPEBLOCK;
    ShapeId = -1;
    auto style = std::make_unique<CFontstyle>();
    style->FillColor = theEnvParam.StandardColors[7];
    style->LineWidth = 2.0f;
    style->LineColor = theEnvParam.StandardColors[5];
    style->ShadowOffsetX = 20.0f;
    style->ShadowOffsetY = 20.0f;
    Styles.Add(std::move(style));
}

void CShapeBlock::Serialize(CArchive& ar)
{
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << FillMode;
        Elements.Serialize(ar);
        return;
    }
    ar >> FillMode;
    ReadObjectArray(Elements, ar, FormatMessage);
}

// FILL_OUTLINE and any unknown number read from a record get the alternate rule.
Gdiplus::FillMode CShapeBlock::PathFillMode() const
{
    return FillMode == FILL_WINDING ? Gdiplus::FillModeWinding : Gdiplus::FillModeAlternate;
}

void CShapeBlock::UpdateBounds()
{
    if (Elements.GetSize() < 2)
        return;
    // The union starts from the first part with a child, since an empty rectangle would pull the
    // origin (0, 0) into the bounds.
    RectF united;
    bool first = true;
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        CShapeElement* element = Elements[i];
        if (!element->Child)
            continue;
        element->ChildRect = CShapeElement::TurnedFrameBounds(*element->Child);
        if (first)
            united = element->ChildRect;
        else
            RectF::Union(united, united, element->ChildRect);
        first = false;
    }
    // The rectangles become relative only once the union is final. Parts at X 100 and 180, 50 and
    // 40 wide, give a union at 100 that is 120 wide, and their X values become 0 and 80.
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        Elements[i]->ChildRect.X -= united.X;
        Elements[i]->ChildRect.Y -= united.Y;
    }
    Frame = united;
    CropRect = united;
    CropBase = united;
    SourceWidth = united.Width;
    SourceHeight = united.Height;
    Dirty = TRUE;
}

void CShapeBlock::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) const
{
    if (std::fabs(Frame.Width) < SizeEpsilon || CropRect.Width <= SizeEpsilon ||
        CropRect.Height <= SizeEpsilon)
        return;
    Gdiplus::GraphicsPath combined(PathFillMode());
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        combined.StartFigure();
        // Offset 0 and scale 1 place the part by its ChildRect at natural size; the target
        // rectangle comes in once, through the matrix below.
        Elements[i]->AddToPath(&combined, 0, 0, 1);
    }
    // Merging comes before the stretch, so the flatness of 0.25 is measured in natural units.
    if (FillMode == FILL_OUTLINE)
        combined.Outline(nullptr, 0.25f);
    // With a natural size of 200 x 100 and a target of (10, 20, 100, 100) the factors are 0.5 and
    // 1, and the corner (200, 100) lands on (110, 120).
    Gdiplus::Matrix place(w / CropRect.Width, 0, 0, h / CropRect.Height, x, y);
    combined.Transform(&place);
    path->AddPath(&combined, FALSE);
}

void CShapeBlock::AddCombinedPath(Gdiplus::GraphicsPath* path, const RectF& rect)
{
    AddToPath(path, rect.X, rect.Y, rect.Width, rect.Height);
}

void CShapeBlock::NormalizeFrame()
{
    // Each axis is stretched by the ratio of the frame to the natural size. A compound shape never laid out
    // has no natural size, and a frame squeezed to nothing would collapse the parts for good: along such
    // an axis the parts and the natural size stay as they are.
    const bool stretchX = CropRect.Width > SizeEpsilon && std::fabs(Frame.Width) > SizeEpsilon;
    const bool stretchY = CropRect.Height > SizeEpsilon && std::fabs(Frame.Height) > SizeEpsilon;
    // A mirrored frame has a negative size, but the factor stays positive. A natural width of 200
    // and a frame width of -300 give 1.5, so a part at X 80, 40 wide, moves to 120 and becomes 60
    // wide.
    const float fx = stretchX ? std::fabs(Frame.Width) / CropRect.Width : 1.0f;
    const float fy = stretchY ? std::fabs(Frame.Height) / CropRect.Height : 1.0f;
    // Kept because the next line overwrites CropRect, and a squeezed axis gets its old size back
    // from here.
    const RectF natural = CropRect;
    CropRect = GroupNaturalRect(Frame);
    if (std::fabs(Frame.Width) <= SizeEpsilon && natural.Width > SizeEpsilon)
        CropRect.Width = natural.Width;
    if (std::fabs(Frame.Height) <= SizeEpsilon && natural.Height > SizeEpsilon)
        CropRect.Height = natural.Height;
    PictureScale = 1.0f;
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        RectF& r = Elements[i]->ChildRect;
        r.X *= fx;
        r.Width *= fx;
        r.Y *= fy;
        r.Height *= fy;
    }
    Dirty = TRUE;
}

void CShapeBlock::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    // The combined outline mapped onto the frame is the same whether NormalizeFrame has stretched the
    // parts to the frame yet or not.
    CollectShapeTexture(
        *this, scale,
        [this](Gdiplus::GraphicsPath& path, float x, float y, float w, float h)
        {
            // The rule is set on the target path itself, since AddPath appends figures without the
            // fill rule of the path they come from.
            path.SetFillMode(PathFillMode());
            AddToPath(&path, x, y, w, h);
        },
        true, needs);
}

Gdiplus::Bitmap* CShapeBlock::GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int)
{
    if (m_renderedFor.IsCurrent(*this, scale))
        return CacheBitmap.get();
    NormalizeFrame();
    Gdiplus::Bitmap* bitmap = RenderShape(
        *this, scale,
        [this](Gdiplus::GraphicsPath& path, float x, float y, float w, float h)
        {
            path.SetFillMode(PathFillMode());
            AddToPath(&path, x, y, w, h);
        },
        true, PathFillMode());
    // Noted after the rendering, because NormalizeFrame has changed CropRect and set Dirty on the
    // way.
    m_renderedFor.Remember(*this);
    return bitmap;
}

std::unique_ptr<CRendImage> CShapeBlock::Clone()
{
    auto copy = std::make_unique<CShapeBlock>();
    // The constructor has added a default style that the source does not have; it goes before the
    // attributes are copied.
    copy->Styles.RemoveAll();
    copy->FillMode = FillMode;
    for (int i = 0; i < Elements.GetSize(); ++i)
        copy->Elements.Add(Elements[i]->Clone());
    CopyAttributesTo(copy.get());
    copy->CacheBitmap.reset();
    if (OutlineMatrix && !copy->OutlineMatrix)
        copy->OutlineMatrix = OutlineMatrix->Clone();
    return copy;
}

void CShapeBlock::WriteRuntimeState(CArchive& ar)
{
    CRendImage::WriteRuntimeState(ar);
    // A nested compound shape passes the call on to its own parts, so the state of the whole tree
    // is written, parents before children.
    for (const auto& element : Elements)
        if (element && element->Child)
            element->Child->WriteRuntimeState(ar);
}

void CShapeBlock::DropRenderings()
{
    CRendImage::DropRenderings();
    for (const auto& element : Elements)
        if (element && element->Child)
            element->Child->DropRenderings();
}

void CShapeBlock::CopyFormat()
{
    CopyShapeFormat(*this);
}

void CShapeBlock::ApplyFormat(BOOL)
{
    ApplyShapeFormat(*this);
}
