#pragma once
// CShapeBlock: a compound shape: several vector shapes drawn as one path with one style. The parts are
// combined by the alternate rule, the winding rule or into their outer outline, and stretch with the
// compound shape's frame.

#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/ShapeRendering.h"

class CShapeBlock : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CShapeBlock)
public:
    enum
    {
        FILL_ALTERNATE = 0,
        FILL_WINDING = 1,
        FILL_OUTLINE = 2
    };

    CShapeBlock();

    // The base record, the fill mode and the parts.
    void Serialize(CArchive& ar) override;
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override;
    // The photo of a texture fill, with the tile the fill of the combined outline at the scale asks for
    // (the parts' own styles are not drawn).
    void CollectPictures(float scale, std::vector<PictureNeed>& needs) const override;
    std::unique_ptr<CRendImage> Clone() override;
    void WriteRuntimeState(CArchive& ar) override;
    void DropRenderings() override;
    void CopyFormat() override;
    // The flagged style groups of the current style; the argument is not used.
    void ApplyFormat(BOOL rebuildOutline) override;

    // Lays the parts out after the canvas filled Elements with clones of the selected shapes: each part's
    // rectangle is the bounding box of its turned frame, relative to the union of them all, which becomes
    // the frame and the natural size. Fewer than two parts change nothing.
    void UpdateBounds();
    // Appends the combined outline, laid out at natural size and mapped onto (x, y, w, h). Nothing is
    // appended for a zero frame or natural size.
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) const;
    // The combined outline for the pen margin of the effect bounds.
    void AddCombinedPath(Gdiplus::GraphicsPath* path, const RectF& rect) override;
    // Brings the natural size and the parts' rectangles in line with the current frame, so that resizing
    // the compound shape stretches its parts.
    void NormalizeFrame();
    // The fill rule of the combined path.
    Gdiplus::FillMode PathFillMode() const;

    COwnedObArray<CShapeElement> Elements;
    int FillMode = FILL_ALTERNATE;

private:
    ShapeRenderCache m_renderedFor;
};
