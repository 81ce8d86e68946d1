#pragma once
// CBlockRImage: one member of a group. It owns a copy of the member object and remembers where the
// member's frame and its rendered area lie inside the group, as four corner points each (top-left,
// top-right, bottom-left, bottom-right) that carry the member's own rotation. Resizing the group scales
// the corners; the member's frame is rebuilt from them before the group renders.

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CObject.h"
#include "platform/core/Geometry.h"

#include <memory>

class CBlockRImage : public CObject
{
    DECLARE_RUNTIME_CLASS(CBlockRImage)
public:
    CBlockRImage();
    // A member holding a clone of the object, which belongs to no model area; no child for null.
    explicit CBlockRImage(CRendImage* object);
    ~CBlockRImage() override;
    CBlockRImage(const CBlockRImage&) = delete;
    CBlockRImage& operator=(const CBlockRImage&) = delete;

    // The eight corners, the child's kind code and the child's own record. Storing a member without a
    // child first gives it a plain page object. A kind the reader cannot make an object of ends the load
    // with the format message: the child's record cannot be told from what follows it.
    void Serialize(CArchive& ar) override;

    // The corners from the child's frame and render rectangle, turned by the child's angle about the
    // centre of its frame. Nothing without a child.
    void UpdateCorners();
    // The child's frame from the first three frame corners; the signs of its width and height (a mirrored
    // frame) and its angle are kept. Nothing without a child.
    void UpdateChildFrame();
    // A member with the same corners and a clone of the child.
    std::unique_ptr<CBlockRImage> Clone() const;

    // A new, empty page object of the class a member record names by this kind code; null for a kind
    // without one, or whose class is not part of this program. Classes built on later layers (calendar
    // blocks, comics) are found by name in the runtime-class registry.
    static std::unique_ptr<CRendImage> CreateChildOfKind(int kind);

    // 1 = the child must render anew at the group's next rendering.
    BOOL ChildDirty = FALSE;
    std::unique_ptr<CRendImage> Child;
    // Relative to the group's frame origin.
    PointF FrameCorners[4];
    // Relative to the origin of the group's render rectangle.
    PointF BoundsCorners[4];
};
