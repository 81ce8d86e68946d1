#pragma once
// CShapeImage: a drawn vector shape on a page: a preset of the shape gallery, a polyline or spline the user
// entered, or a freehand stroke. Its outline elements are the shape itself, filled and outlined with its
// first style (a closed figure) or only stroked (an open line), with an optional drop shadow.

#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/ShapeRendering.h"

class CShapeImage : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CShapeImage)
public:
    // Polyline and spline shapes, whose outline the canvas builds from the points the user enters.
    static constexpr int SHAPE_POLYLINE = 698;
    static constexpr int SHAPE_SPLINE = 699;
    // The first id of the gallery presets.
    static constexpr int SHAPE_FIRST_PRESET = 700;

    CShapeImage();
    // A new shape of the id: presets get their outline at once, polylines and splines start open.
    explicit CShapeImage(int shapeId);

    // The base record, then the closed flag.
    void Serialize(CArchive& ar) override;
    // The shape rendered at the scale (the other arguments are not used); null for a polyline or spline
    // without points.
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override;
    // The photo of a texture fill, with the tile the fill of the outline at the scale asks for.
    void CollectPictures(float scale, std::vector<PictureNeed>& needs) const override;
    std::unique_ptr<CRendImage> Clone() override;
    void WriteRuntimeState(CArchive& ar) override;
    void CopyFormat() override;
    // Takes the flagged style groups of the current style; with rebuildOutline, the own preset's outline
    // is built again (handle drags are undone).
    void ApplyFormat(BOOL rebuildOutline) override;

    // The outline in the target rectangle, its last figure closed when the shape is closed.
    void AddShapePath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h) const;

    // The spline handle the canvas marks as the active one (not saved); -1 none.
    int ActiveHandle = -1;
    // 1: a closed figure that is filled and may cast a shadow; 0: an open line.
    BOOL Closed = TRUE;

private:
    ShapeRenderCache m_renderedFor;
};

// The format operations that vector shapes and compound shapes share.
// Loads style 0 into the current style, giving an object without a style a plain one first; the current
// shape id and style flag stay as they are.
void CopyShapeFormat(CRendImage& object);
// Style 0 takes the groups of the current style whose change flags are set, except the shadow fade, the
// style flag and the same-height setting; all change flags are cleared; the object keeps its shape id.
// An object without a style raises an invalid-argument error, as the base operation does.
void ApplyShapeFormat(CRendImage& object);
