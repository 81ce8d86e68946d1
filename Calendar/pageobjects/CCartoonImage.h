#pragma once
// CCartoonImage: the comic-shape page object: one or more speech bubbles (parts) with text and leaders,
// drawn as one filled and outlined figure with one style. The parts keep their geometry local to the
// frame; the frame always bounds them. The object answers the canvas's hit tests with the codes of its
// comic tools, carries out box, leader-point and outline-handle drags, and routes text editing to the
// part being edited.

#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CaretInfo.h"

class CArtfont;
class MeasuringContext;

class CCartoonImage : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CCartoonImage)
public:
    // A comic made from a hand-drawn polyline or spline: its first bubble winds the way its leader does.
    static constexpr int SHAPEID_FREEFORM_CARTOON = 11;
    // Drag codes of ApplyPartDrag: the box's edge at x, the edge at x + w, at y, at y + h, the four
    // corners, the whole box, and a leader point.
    static constexpr int DRAG_X0 = 35;
    static constexpr int DRAG_X1 = 36;
    static constexpr int DRAG_Y0 = 37;
    static constexpr int DRAG_Y1 = 38;
    static constexpr int DRAG_X0Y0 = 39;
    static constexpr int DRAG_X1Y0 = 40;
    static constexpr int DRAG_X0Y1 = 41;
    static constexpr int DRAG_X1Y1 = 42;
    static constexpr int DRAG_BOX = 43;
    static constexpr int DRAG_POINT = 44;
    // Edit modes.
    static constexpr int EDIT_NONE = -1;
    static constexpr int EDIT_KNOB = 1;
    static constexpr int EDIT_TEXT = 2;

    CCartoonImage();
    ~CCartoonImage() override;

    // The base record, then the parts as an object array.
    void Serialize(CArchive& ar) override;
    // The comic rendered at the scale; option is the editing flag passed to the edited part's text.
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override;
    std::unique_ptr<CRendImage> Clone() override;
    void WriteRuntimeState(CArchive& ar) override;
    void DropRenderings() override;
    // The fill of the figure, then what the texts of the parts draw, at the scale the present frame
    // stretches them to.
    void CollectPictures(float scale, std::vector<PictureNeed>& needs) const override;
    void CopyFormat() override;
    void ApplyFormat(BOOL rebuildOutline) override;
    // The margins the outline pen and the shadow add round the parts.
    RectF* GetEffectBounds(RectF* out, float left, float top, float right, float bottom) override;
    // The handles of the parts: outline handles, leader-width handles, knobs and leader points.
    void DrawOutline(Gdiplus::Graphics* graphics, float x, float y, float w, float h, BOOL handles) override;

    // The hit code of a page point with the rotation undone; records the active part and handle.
    int HitTest(float x, float y);
    // Applies a box or leader-point drag (FreehandPoints: current, previous) to the active part, then
    // refits the frame to the parts; code 0 only refits.
    void ApplyPartDrag(int code);
    // Rescales the parts from the size they were laid out at (CropRect) to the frame's size.
    void ScaleParts();
    // Applies the outline-handle drag in FreehandPoints to the active part's outline.
    void DragPartHandle();
    // The text being edited in place, or null.
    CArtfont* GetEditedText();
    // The caret search in the edited part's text; with reselect the part under the point becomes the
    // edited one first.
    void HitTestCaret(CaretInfo* info, MeasuringContext* dc, BOOL reselect);
    // The first part whose text box holds the local point; it becomes the edited part. -1 for none.
    int FindPartAt(float x, float y);

    // A page point (rotation undone) in local coordinates, and back.
    PointF PageToLocal(PointF page) const;
    PointF LocalToPage(PointF local) const;

    COwnedObArray<CCartoonElement> Parts;
    int EditMode = EDIT_NONE;
    int EditPart = -1;

private:
    // Only a negative extent mirrors: a comic without size yet lays its parts out unmirrored.
    float SignX() const { return Frame.Width < 0 ? -1.0f : 1.0f; }
    float SignY() const { return Frame.Height < 0 ? -1.0f : 1.0f; }
    // Moves leader point 0 of every part after the first to the centre of the previous part's box.
    void LinkParts();
    // The union of all bubbles and leaders in local coordinates.
    void BuildUnionPath(Gdiplus::GraphicsPath& path, BOOL orientationTest);
    // Draws the part texts over the rendered figure; (gx, gy) is the local point at the bitmap's corner.
    void DrawTexts(Gdiplus::Graphics& graphics, float scale, int option, float gx, float gy);
    void Refit(int code);
    bool IsActivePart() const { return AdjustElement >= 0 && AdjustElement < Parts.GetSize(); }
};
