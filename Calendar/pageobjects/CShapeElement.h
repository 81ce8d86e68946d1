#pragma once
// CShapeElement: one part of a compound shape: a vector shape or another compound shape, kept as it stood
// on the page, with the rectangle its turned bounding box occupies inside the compound shape.

#include "platform/core/CObject.h"
#include "platform/core/Geometry.h"

#include <memory>

class CRendImage;
namespace Gdiplus
{
class GraphicsPath;
}

class CShapeElement : public CObject
{
    DECLARE_RUNTIME_CLASS(CShapeElement)
public:
    CShapeElement();
    ~CShapeElement() override;

    // ChildRect, the kind of the child's class (11 or 16) and the child's own record. An element without a
    // child is stored with a new default vector shape as its child.
    void Serialize(CArchive& ar) override;
    // A new element with the same rectangle and a clone of the child.
    std::unique_ptr<CShapeElement> Clone() const;
    // Appends the child's outline, turned by its angle and stretched onto ChildRect, scaled by scale and
    // moved by (ox, oy), as figures of their own.
    void AddToPath(Gdiplus::GraphicsPath* path, float ox, float oy, float scale) const;

    // The bounds of the child's frame turned about its centre by the child's angle, at least 6 x 6.
    static RectF TurnedFrameBounds(const CRendImage& child);

    std::unique_ptr<CRendImage> Child;
    RectF ChildRect;
};
