#pragma once
// CBlockImage: a group of page objects of any kind, drawn together as one picture. Every member renders
// through its own GetBitmap, and its bitmap is placed on the member's corner parallelogram inside the
// group's bitmap; moving, turning and mirroring the group are the base object's. Resizing the group
// stretches the members' corners, and their frames are rebuilt from them at the next rendering. A group
// has no style of its own and draws no outline, fill or shadow.

#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CArray.h"

#include <memory>

class CBlockImage : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CBlockImage)
public:
    CBlockImage();
    ~CBlockImage() override;

    // The base record, the members, the render offsets and size, then the extra object's record behind a
    // presence word. Errors pass on to the caller.
    void Serialize(CArchive& ar) override;
    // Renders anew when dirty (or asked at another scale): stretches the members with the frame, then
    // draws every member's own bitmap onto its corners. The arguments are passed on to the members.
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override;
    // A new group with clones of the members and of the extra object; no cached bitmap.
    std::unique_ptr<CRendImage> Clone() override;
    void WriteRuntimeState(CArchive& ar) override;
    void DropRenderings() override;
    // What the members draw, each at the scale the group's present frame stretches it to.
    void CollectPictures(float scale, std::vector<PictureNeed>& needs) const override;
    // Passed on to every member's object in order; the group's own references are not visited.
    void CollectResources(CStringArray& names, CUIntArray& storeKinds) override;
    void RenameResources(CStringArray& oldNames, CStringArray& newNames) override;
    void MakeLibraryNamesRelative(CString folder) override;

    // Lays the group out once its creator has filled Members (in page coordinates): the frame becomes the
    // bounding box of the members' turned frames, the render rectangle that of their render rectangles,
    // and the corners become relative to them. Fewer than two members change nothing. The creator then
    // copies Frame into CropRect and sets Dirty.
    void UpdateBounds();
    // Stretches the members from the size of the last rendering (CropRect) to the present frame and
    // rebuilds their frames; a previous size of zero stretches nothing.
    void NormalizeFrame();

    // x and y of the render rectangle relative to the frame, as fractions of its width and height (<= 0).
    float RenderOffsetX = 0.0f;
    float RenderOffsetY = 0.0f;
    // In drawing order.
    COwnedObArray<CBlockRImage> Members;
    // A plain page object the record may carry along; nothing draws it.
    std::unique_ptr<CRendImage> ExtraObject;
};
