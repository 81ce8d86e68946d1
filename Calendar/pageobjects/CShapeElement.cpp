#include "Calendar/pageobjects/CShapeElement.h"

#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

IMPLEMENT_RUNTIME_CLASS(CShapeElement, CObject, VERSIONABLE_SCHEMA | 6)

namespace
{
// Compound shapes nest in documents; a damaged or hostile file must not nest them deeper than the stack
// can follow. Real documents nest a few levels.
constexpr int MaxNesting = 64;
thread_local int readNesting = 0;

constexpr double DegreesToRadians = 3.14159265359 / 180.0;

// The kind word the reader makes the child's class from. The child's own Kind comes from its record and
// may name another kind in a damaged document; written as the part's kind, such a part would be refused
// when the document is read again.
int KindWordOf(const CRendImage& child)
{
    if (dynamic_cast<const CShapeBlock*>(&child))
        return KIND_SHAPEBLOCK;
    if (dynamic_cast<const CShapeImage*>(&child))
        return KIND_SHAPEIMAGE;
    return child.Kind;
}

} // namespace

RectF CShapeElement::TurnedFrameBounds(const CRendImage& child)
{
    const RectF& f = child.Frame;
    const float cx = f.X + f.Width / 2;
    const float cy = f.Y + f.Height / 2;
    const double angle = child.Angle * DegreesToRadians;
    const PointF corners[4] = {RotatePoint(cx, cy, f.X, f.Y, angle),
                               RotatePoint(cx, cy, f.X, f.Y + f.Height, angle),
                               RotatePoint(cx, cy, f.X + f.Width, f.Y + f.Height, angle),
                               RotatePoint(cx, cy, f.X + f.Width, f.Y, angle)};
    return BoundsOfPoints(corners, 4);
}

CShapeElement::CShapeElement() = default;
CShapeElement::~CShapeElement() = default;

void CShapeElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        if (!Child)
            Child = std::make_unique<CShapeImage>();
        ar << ChildRect.X << ChildRect.Y << ChildRect.Width << ChildRect.Height << KindWordOf(*Child);
        Child->Serialize(ar);
        return;
    }
    // The element's own schema; the child's record, which has no class tag, must not take it for its own.
    ar.GetObjectSchema();
    Child.reset();
    int kind = 0;
    ar >> ChildRect.X >> ChildRect.Y >> ChildRect.Width >> ChildRect.Height >> kind;
    std::unique_ptr<CRendImage> child;
    if (kind == KIND_SHAPEIMAGE)
        child = std::make_unique<CShapeImage>();
    else if (kind == KIND_SHAPEBLOCK)
        child = std::make_unique<CShapeBlock>();
    else
        // The part's record cannot be told from what follows it: the load ends here.
        EndLoadAfterMessage("");
    if (readNesting >= MaxNesting)
        EndLoadAfterMessage("图形格式错误!");
    ++readNesting;
    try
    {
        child->Serialize(ar);
    }
    catch (...)
    {
        --readNesting;
        throw;
    }
    --readNesting;
    Child = std::move(child);
}

std::unique_ptr<CShapeElement> CShapeElement::Clone() const
{
    auto copy = std::make_unique<CShapeElement>();
    copy->ChildRect = ChildRect;
    if (Child)
        copy->Child = Child->Clone();
    return copy;
}

void CShapeElement::AddToPath(Gdiplus::GraphicsPath* path, float ox, float oy, float scale) const
{
    if (!Child)
        return;
    const RectF& f = Child->Frame;
    Gdiplus::GraphicsPath part(Gdiplus::FillModeAlternate);
    if (auto* shape = dynamic_cast<CShapeImage*>(Child.get()))
        shape->AddShapePath(part, f.X, f.Y, f.Width, f.Height);
    else if (auto* block = dynamic_cast<const CShapeBlock*>(Child.get()))
        block->AddToPath(&part, f.X, f.Y, f.Width, f.Height);
    else
        return;

    const float cx = f.X + f.Width / 2;
    const float cy = f.Y + f.Height / 2;
    Gdiplus::Matrix turn;
    turn.Translate(cx, cy);
    turn.Rotate(static_cast<float>(Child->Angle));
    turn.Translate(-cx, -cy);
    part.Transform(&turn);

    // B is at least 6 x 6, so the stretch never divides by zero.
    const RectF b = TurnedFrameBounds(*Child);
    const float kx = ChildRect.Width / b.Width * scale;
    const float ky = ChildRect.Height / b.Height * scale;
    Gdiplus::Matrix place(kx, 0, 0, ky, scale * ChildRect.X - b.X * kx + ox,
                          scale * ChildRect.Y - b.Y * ky + oy);
    part.Transform(&place);
    path->AddPath(&part, FALSE);
}
