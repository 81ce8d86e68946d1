#pragma once
// CFontElement: the base of every vector outline element (lines, curves, arcs, ellipses, splines and the
// preset shapes). An element keeps its geometry in its own design rectangle and is drawn, measured and
// edited for whatever target rectangle the caller names; a negative target width or height mirrors it.
// Elements travel in documents by class name inside object arrays.

#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"

#include <memory>

namespace Gdiplus
{
class Graphics;
class GraphicsPath;
class Matrix;
} // namespace Gdiplus

// Type ids written in every element record; a comic part picks the class of its outline by them.
enum FontElementType
{
    FE_POLYLINE = 1,
    FE_ARC = 2,
    FE_BEZIER = 3,
    FE_3PARC = 4,
    FE_3PCIRCLE = 5,
    FE_ELLIPSE = 6,
    FE_BSPLINE = 7,
    FE_ROUNDRECT = 9,
    FE_PARALLELQUAD = 10,
    FE_PENTAGON = 11,
    FE_HEXAGON = 12,
    FE_OCTAGON = 13,
    FE_HEART = 14,
    FE_STAR = 15,
    FE_EXPLOSIONONE = 16,
    FE_EXPLOSIONTWO = 17,
    FE_DRUMSHAPE = 18,
    FE_EXPLOSION = 19,
    FE_POLYSHAPE = 20,
};

// The values of pi and 2 pi that every outline computation uses, so that stored angles and sample
// counts come out the same as in the documents written before.
constexpr double OUTLINE_PI = 3.14159265359;
constexpr double OUTLINE_2PI = 6.28318530718;
// Single-precision epsilon: a design rectangle this thin maps as the identity.
constexpr float OUTLINE_EPSILON = 1.1920929e-7f;

// Owner kinds that decide where an element starts a new figure of a path.
constexpr int OWNER_KIND_ARTFONT = 10;
constexpr int OWNER_KIND_CARTOON = 15;

using CPointFArray = CArray<PointF>;

// The mapping of one design rectangle into one target rectangle, worked out once for many points:
// x' = x + (w / W) (px - X), y' = y + (h / H) (py - Y), or the identity when the normalised design
// rectangle is at most single-precision epsilon wide or high.
class DesignMapping
{
public:
    DesignMapping(const RectF& design, float x, float y, float w, float h);
    PointF Map(const PointF& p) const
    {
        if (m_identity)
            return p;
        return PointF(m_x + m_sx * (p.X - m_designX), m_y + m_sy * (p.Y - m_designY));
    }

private:
    bool m_identity;
    float m_designX, m_designY, m_x, m_y, m_sx, m_sy;
};
using CFloatArray = CArray<float>;

class CFontElement : public CObject
{
    DECLARE_RUNTIME_CLASS(CFontElement)
public:
    CFontElement();
    explicit CFontElement(int typeId);
    ~CFontElement() override = default;

    void Serialize(CArchive& ar) override;

    // Appends each handle this element exposes, with the ends of its drag track, mapped into the target.
    // Returns TRUE when the element exposes handles.
    virtual BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                  float x, float y, float w, float h);
    // A copy the caller owns; null for the base class.
    virtual std::unique_ptr<CFontElement> Clone() const;
    // Appends the outline, mapped from DesignRect into the target rectangle.
    virtual void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h);
    // Draws the outline as a thin construction line; the last argument is ignored.
    virtual void DrawGuides(Gdiplus::Graphics* graphics, float x, float y, float w, float h, int unused);
    // The point at that arc length and the unit normal there, in design units. The classes that walk
    // flattened pieces use SegmentLengths as they are: call GetPathLength first.
    virtual PointF GetPointAtLength(float distance, PointF* normal);
    // Appends the outline as it would be after dragging the handle from (startX, startY) to (curX, curY)
    // (target units), without changing the element.
    virtual void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                                 float curY, float startX, float startY, int handle);
    // Commits that drag into the element's design-unit fields.
    virtual void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX,
                             float startY, int handle);
    // Rebuilds SegmentLengths (and the class's samples) and sets LengthsValid.
    virtual void ComputeSegmentLengths();
    // Writes what a copy of the element carries beyond its record, for the digest of the state of the
    // object that holds it; the base writes nothing.
    virtual void WriteRuntimeState(CArchive& ar) const;

    // A design point mapped into the target rectangle.
    PointF MapPoint(float px, float py, float x, float y, float w, float h) const;
    PointF MapPoint(const PointF& p, float x, float y, float w, float h) const
    {
        return MapPoint(p.X, p.Y, x, y, w, h);
    }
    // The mapping into a target, for mapping many points.
    DesignMapping Mapping(float x, float y, float w, float h) const
    {
        return DesignMapping(DesignRect, x, y, w, h);
    }
    // A target point mapped back into design units: the same mapping with the two rectangles exchanged,
    // so the identity rule applies to the target rectangle.
    PointF MapPointBack(float px, float py, float x, float y, float w, float h) const;
    // The scale-and-translate matrix of the mapping (no identity rule, except that a design rectangle
    // of zero width or height gives the identity instead of infinite scales).
    std::unique_ptr<Gdiplus::Matrix> CreateMapMatrix(float x, float y, float w, float h) const;
    // Total length of the outline in design units; recomputes the lengths when they are stale.
    float GetPathLength();

    int FigureMode = OWNER_KIND_ARTFONT;
    int TypeId = FE_POLYLINE;
    BOOL Linked = TRUE;
    int HandleIndex = -1;
    PointF TrackStart;
    PointF TrackEnd;
    PointF HandleOffset;
    int Side = 1;
    RectF DesignRect;
    BOOL HandlesEnabled = TRUE;
    CFloatArray SegmentLengths;
    BOOL LengthsValid = FALSE;
    int LoadedSchema = 1;

protected:
    // Shows "文件格式错误!" (unless the cause is none: the message was shown where the read failed), sets
    // the settings' load-error flag and ends the load with an archive error of the cause none, which the
    // enclosing readers pass on without a message of their own: the enclosing record would otherwise
    // read on from the middle of this one.
    [[noreturn]] static void ReportReadError(const CArchiveException& e);
    // Runs the reading of a record tail under the family's error handling; storing errors pass on.
    template <typename Body> static void ReadGuarded(CArchive& ar, Body&& body)
    {
        if (ar.IsStoring())
        {
            body();
            return;
        }
        try
        {
            body();
        }
        catch (const CArchiveException& e)
        {
            ReportReadError(e);
        }
    }
    // Copies the base fields a clone carries: DesignRect, HandleIndex, HandleOffset, TrackStart, TrackEnd,
    // Linked and HandlesEnabled always, Side and FigureMode when asked.
    void CopyBaseFieldsTo(CFontElement& copy, bool withSide, bool withFigureMode) const;
    // Transforms a figure built in design units with the map matrix and appends it to path as a figure
    // of its own.
    void AddMappedFigure(Gdiplus::GraphicsPath* path, Gdiplus::GraphicsPath& local, float x, float y, float w,
                         float h) const;
    // Maps design points into the target and appends them as one closed polygon.
    void AddMappedPolygon(Gdiplus::GraphicsPath* path, const PointF* points, int count, float x, float y,
                          float w, float h) const;
    // The one adjust handle of an inset measured along the top edge from the left corner: drawn 14 pixels
    // above the edge (8 below on a flipped target), sliding from the left corner to the middle of the edge.
    BOOL AddTopEdgeInsetHandle(float inset, CPointFArray& handles, CPointFArray& trackStarts,
                               CPointFArray& trackEnds, float x, float y, float w, float h) const;
    // Half the shorter side of the target, in design x-units: the largest inset or corner radius that
    // keeps a preset's outline from crossing itself.
    float HalfShorterTargetSide(float w, float h) const;
    // Checks a count read from a file as a plain 32-bit integer: not negative and that many elements of
    // elementSize bytes still in the archive.
    static void CheckStoredCount(CArchive& ar, int count, ULONGLONG elementSize);
};

// Pieces of a flattened outline shorter than this take no part in a walk along it, and a running sum of
// piece lengths must pass a length by more than this to end on that piece.
constexpr float OUTLINE_PIECE_THRESHOLD = 1e-7f;

// The point and normal at an arc length along a flattened outline: points joined by straight pieces whose
// lengths are given (the lengths are used as they are).
struct OutlinePlace
{
    // False when there is no piece to walk: Point is then the first point, or (0, 0) without one.
    bool Found = false;
    PointF Point;
    // The unit normal a quarter turn from the direction of travel, ((a.y - b.y) / len, (b.x - a.x) / len)
    // for the piece from a to b. A level piece (|b.y - a.y| below 1e-7) gives exactly (0, 1) when it
    // runs towards +x and (0, -1) otherwise; Level tells the callers that choose their own level normal.
    PointF Normal;
    bool Level = false;
};

// The place at arc length d. Pieces are walked adding their lengths in float; the first one whose
// running sum passes d by more than OUTLINE_PIECE_THRESHOLD is chosen, else the last one, so that a
// length beyond either end continues along the first or the last piece. Pieces shorter than the
// threshold are never chosen; an outline made only of such pieces answers the start of its first piece.
OutlinePlace OutlinePlaceAtLength(const CPointFArray& points, const CFloatArray& lengths, float d);
