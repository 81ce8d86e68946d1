#pragma once
// CRendImage: the base of every object that can stand on a page, and itself the picture object. It holds
// what all page objects share: the frame on the page, the rotation, the crop of a source picture, the
// outline (a list of path elements), the styles (style 0 is the object's format), two picture-resource
// references, the kind code, the deleted flag and the cached rendering. Objects travel in documents by
// class name inside object arrays; each subclass appends its own tail to the base record.

#include "Calendar/outlines/CFontElement.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

#include <memory>
#include <vector>

class CRgn;
struct PictureNeed;
namespace Gdiplus
{
class Bitmap;
class Graphics;
class GraphicsPath;
class Matrix;
} // namespace Gdiplus

// A digest of everything an object's copy carries: its record and the editing state that undo gives
// back. Two objects of one digest are taken to be in the same state.
struct ObjectStateDigest
{
    unsigned long long High = 0;
    unsigned long long Low = 0;
    bool operator==(const ObjectStateDigest&) const = default;
};

class CRendImage : public CObject
{
    DECLARE_RUNTIME_CLASS(CRendImage)
public:
    CRendImage();
    ~CRendImage() override;
    CRendImage(const CRendImage&) = delete;
    CRendImage& operator=(const CRendImage&) = delete;

    // The base record; subclasses call it first and append their tail. Writes the "ver19" layout; reads
    // it and every older one (ObjectVersion gets the tag's number, 0 for an untagged record), moving
    // pictures that old records carry inline into streams of the current document's storage. A record
    // that fails to read shows its message once, sets theEnvParam.LoadError and raises CArchiveException
    // with the cause none, which ends the enclosing reading without a second message (RecordErrors.h).
    // File errors pass on.
    void Serialize(CArchive& ar) override;
    // The message of a page-object record that cannot be read.
    static constexpr const char* FormatMessage = "图片格式错误!";

    // TRUE unless the object is deleted or renders itself.
    virtual BOOL IsEditable();
    // The object rendered at the scale into CacheBitmap (owned by the object), rendered anew when Dirty
    // or when the rendering was made for another scale or form (CacheFits); null while rendering or when
    // nothing can be rendered.
    virtual Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                                       Gdiplus::Bitmap* picture, int option);
    // A new region of RenderRect turned about the frame centre by Angle, scaled and offset.
    virtual std::unique_ptr<CRgn> GetHitRegion(float scale, int dx, int dy);
    // Marks a picture for a new render; resolves the source of a resource picture (kind 2).
    virtual void ReloadPicture();
    // Copies every base field into a freshly constructed object (outline and styles appended).
    virtual void CopyAttributesTo(CRendImage* target);
    // A new object of the same class with all attributes; the base clone leaves OutlineMatrix null.
    virtual std::unique_ptr<CRendImage> Clone();
    // Draws the rendering turned about the frame centre; returns the status of the last drawing call.
    virtual int Draw(Gdiplus::Graphics* graphics, float scale, Gdiplus::Bitmap* picture, BOOL markDirty);
    // Loads the object's format into the settings object's current style and format words.
    virtual void CopyFormat();
    // Applies the flagged parts of the current style to style 0 and clears the twenty change flags;
    // an object without a style raises an invalid-argument error and is left unchanged.
    virtual void ApplyFormat(BOOL rebuildOutline);
    // The margins by which the render extends beyond the frame for the outline pen and the shadow.
    virtual RectF* GetEffectBounds(RectF* out, float left, float top, float right, float bottom);
    // Replaces the outline by the preset of the id.
    virtual BOOL SetShape(int shapeId);
    // Adjust handles and freehand strokes; points are in the object's unrotated page space.
    virtual BOOL HitTestAdjustHandle(float x, float y);
    virtual void UpdateAdjustHandle();
    virtual void DrawOutline(Gdiplus::Graphics* graphics, float x, float y, float w, float h, BOOL handles);
    virtual int DrawFreehandStroke(Gdiplus::Graphics* graphics, float mouseX, float mouseY, float left,
                                   float top, float right, float bottom, float scale, float dx, float dy);
    virtual int DrawAdjustPreview(Gdiplus::Graphics* graphics, float x, float y, float w, float h);
    virtual void ApplyAdjustDrag();
    virtual void FinishFreehandShape(int left, int top, int right, int bottom, float zoom, int closedMode);
    virtual void ClearFreehandStroke();
    // Resource operations of the document's save and load.
    virtual void CollectResources(CStringArray& names, CUIntArray& storeKinds);
    virtual void RenameResources(CStringArray& oldNames, CStringArray& newNames);
    virtual void MakeLibraryNamesRelative(CString folder);
    // Adds the combined outline of a compound shape, mapped onto rect, for the pen margin of
    // GetEffectBounds. Only the compound shape has one (it overrides this); the base adds nothing.
    virtual void AddCombinedPath(Gdiplus::GraphicsPath* path, const RectF& rect);
    // Writes what a copy of the object carries beyond its record (editing, selection and placement
    // state), for the object's state digest; objects that hold others add theirs.
    virtual void WriteRuntimeState(CArchive& ar);
    // Drops the cached rendering of the object and of every object it holds.
    virtual void DropRenderings();
    // Adds the pictures that rendering the object at the scale draws, each with the pixels the render
    // will need of it, so that a page about to render many objects can have them decoded ahead, side by
    // side (DecodePicturesAhead). A picture (kind 1 or 2) adds its photo, its overlay and mask and the
    // texture of its border; another kind the texture fills of its styles over its frame. Objects that
    // hold others add what their members draw. The needs hold copies, never the object.
    virtual void CollectPictures(float scale, std::vector<PictureNeed>& needs) const;

    // The rectangle of the same size whose centre is the given rectangle's centre turned about the pivot
    // by Angle (keeps a rotated object in place when its frame changes).
    RectF RotateRectAboutPivot(float x, float y, float w, float h, float pivotX, float pivotY);
    // Turns a page point in place about the frame centre by minus Angle.
    void UnrotatePoint(PointF& point);

    // TRUE when OutlineMatrix is to be applied to the outline's handles and previews: there is one, and
    // the object is not word art that keeps its text unfitted to its frame.
    BOOL OutlineMatrixApplies() const;
    // A drag point held on the recorded handle's track: clamped between its ends (the other way round on
    // a mirrored frame); an axis along which the track has no extent keeps the handle's coordinate.
    PointF ApplyTrackRule(PointF point) const;

    // Picture helpers used by the canvas.
    // With reset, CropBase becomes the whole source; CropRect becomes the largest rectangle of the aspect
    // ratio (w, h) centred in CropBase; CropBase then equals CropRect; sets Dirty.
    void FitCropToFrame(BOOL reset, float x, float y, float w, float h);
    // A new bitmap of the source picture at that size; null when it cannot be made.
    std::unique_ptr<Gdiplus::Bitmap> RenderSourceBitmap(int width, int height);
    // Upper-left, upper-right and lower-left destination corners of the skewed object at the scale.
    void GetDrawParallelogram(PointF out[3], float scale);
    // Converts between the crop anchor (CropAnchorX, CropAnchorY: the crop centre in pixels of the
    // unturned, unmirrored source) and a point in crop units of the displayed picture: direction 1 sets
    // the point from the anchor, any other direction sets the anchor from the point.
    void MapCropAnchor(int direction, PointF& point);
    // Turns a decoded picture clockwise by QuarterTurns quarters, then mirrors it by FlipFlags.
    void ApplyRotateFlip(Gdiplus::Bitmap* bitmap);
    // Whether the picture's source can still be read (TRUE for objects without a picture of their own);
    // sets SourceUnreadable accordingly. Run when a document is opened.
    BOOL CheckPictureSource();

    // What a rendering was made for: the scale, and the form (theEnvParam.RenderingOutput: the screen's
    // or the output's, which leaves out what only the screen shows).
    struct RenderKey
    {
        float Scale = 0.0f;
        int Output = 0;
        bool operator==(const RenderKey&) const = default;
    };
    // TRUE when CacheBitmap holds the object as it is (not Dirty), rendered for the scale (give or take the
    // tolerance) in the form rendered now. Every kind asks this before it reuses its rendering: an object
    // that undo, redo or a page switch keeps with its rendering may come back to another zoom.
    bool CacheFits(float scale, float tolerance = 0.0f) const;
    // Records that CacheBitmap was rendered just now for the scale in the form rendered now.
    void CacheRenderedFor(float scale);

    std::unique_ptr<Gdiplus::Bitmap> CacheBitmap;
    // What CacheBitmap was rendered for; travels with the pixels into copies.
    RenderKey CacheKey;
    CString PictureName;
    CString OriginalName;
    CString Memo;
    CResImage ResImage1;
    CResImage ResImage2;
    float SourceWidth = 0.0f;
    float SourceHeight = 0.0f;
    RectF Frame;
    RectF CropRect;
    RectF CropBase;
    float BitmapWidth = 0.0f;
    float BitmapHeight = 0.0f;
    RectF RenderRect;
    float CropAnchorX = 0.0f;
    float CropAnchorY = 0.0f;
    int CropRecenter = -1;
    double Angle = 0.0;
    double SkewX = 0.0;
    double SkewY = 0.0;
    double SkewBase = 0.0;
    double SkewZ = 0.0;
    float PictureScale = 1.0f;
    int ModelAreaIndex = -1;
    int Kind = KIND_PICTURE;
    BOOL Deleted = FALSE;
    int FlipFlags = 0;
    int QuarterTurns = 0;
    int ClipMode = 0;
    int StyleFlag = 0;
    int Transparency = 0;
    int PicStore = 1;
    BOOL PlacePending = FALSE;
    BOOL Dirty = FALSE;
    int BackdropFlag = 0;
    int Spare1 = -1;
    int PageSide = 1;
    int LayerKey = -1;
    COwnedObArray<CFontstyle> Styles;
    int ShapeId = -1;
    COwnedObArray<CFontElement> OutlineElements;
    CPointFArray FreehandPoints;
    int AdjustHandle = -1;
    int AdjustElement = -1;
    int OutlineLayout = 0;
    PointF AdjustPos;
    PointF AdjustTrackStart;
    PointF AdjustTrackEnd;
    std::unique_ptr<Gdiplus::Matrix> OutlineMatrix;
    int ObjectVersion = 0;
    BOOL Rendering = FALSE;
    // The picture's source could not be decoded: it draws as an empty frame and stays in the document.
    BOOL SourceUnreadable = FALSE;

    // The frozen copy of this object that undo states and stored pages share while the object stays in
    // the state of SnapshotDigest (see ObjectVersions.h); never copied with the object.
    std::shared_ptr<CRendImage> SnapshotVersion;
    ObjectStateDigest SnapshotDigest;

    // The outline as the current handle drag found it. The canvas commits a drag at every mouse move;
    // each commit starts again from this state, so the outline ends the same however often it ran.
    struct AdjustDragOrigin
    {
        COwnedObArray<CFontElement> Elements;
        RectF Frame;
        int FlipFlags = 0;
        PointF Pos;
        PointF TrackStart;
        PointF TrackEnd;
        // The outline and frame the last commit left: a drag resumes from the origin only while they are
        // still in place.
        std::vector<const CFontElement*> Committed;
        RectF CommittedFrame;
        // The pointer position of the last commit.
        PointF CommittedPoint;
        bool HasCommit = false;
    };
    std::unique_ptr<AdjustDragOrigin> AdjustOrigin;

protected:
    // Re-expresses every B-spline and user polygon but the one at except in page units of the frame;
    // returns the union of their bounds (all 0 when there is none).
    RectF NormalizeFreeFormElements(int except);
    // Moves the dragged free-form element's control point to raw and refits the frame to the outline with
    // others (the union NormalizeFreeFormElements returned), turned about the old frame's centre; a
    // frame mirrored along one axis flips the outline's flags (not for text between two paths).
    void MoveFreeFormControlPoint(CFontElement* dragged, PointF raw, const RectF& others, bool mirroredOnce);

private:
    // Takes the outline, frame and recorded handle as the start of a handle drag.
    void RememberAdjustOrigin();
    // TRUE while the outline and frame are those the last commit of the drag (or its hit) left.
    bool IsAdjustCommitInPlace();
    // The record of version 11 and older (schema is the class schema stored with the object).
    void ReadLegacyRecord(CArchive& ar, int schema);
    // Moves a picture that an old record carries inline into a stream of the document's storage, or
    // points the object at the stream an earlier record of the same load moved its picture to.
    void ReadLegacyPicture(CArchive& ar, int embedded);
};
