/*
 * Draws, measures and drags circular arcs, and fits a circle through three points. Geometry is
 * kept in design units with angles in radians; it is mapped to the target rectangle only for
 * drawing and handles, and cursor positions are mapped back before use. A drag is worked out by
 * one const helper per class, DraggedValues or MovedPoints, which the preview applies to a
 * temporary object and the commit to the object itself, so both show the same result. The
 * three-point circle treats its points as the source and derives centre, radius and end angle from
 * them through FitCircle.
 */
#include "Calendar/outlines/CFontArc.h"

#include "Calendar/settings/GeometryHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/system/MessageBox.h"

#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CFontArc, CFontElement, VERSIONABLE_SCHEMA | 6)

namespace
{

// One wrap each way keeps a dragged angle within 0 .. 2 pi.
double WrapAngle(double angle)
{
    if (angle < 0)
        angle += OUTLINE_2PI;
    // The test is strict so that an end of exactly 2 pi stays there: a full circle from 0 to 2 pi
    // would otherwise shrink to a sweep of 0. An angle of 7 becomes about 0.717.
    if (angle > OUTLINE_2PI)
        angle -= OUTLINE_2PI;
    return angle;
}

} // namespace

CFontArc::CFontArc() : CFontElement(FE_ARC) {}

CFontArc::CFontArc(int typeId) : CFontElement(typeId) {}

CFontArc::CFontArc(int side, float cx, float cy, double radius, double start, double end)
    : CFontElement(FE_ARC), CenterX(cx), CenterY(cy), Radius(radius), StartAngle(start), EndAngle(end)
{
    Side = side;
}

double CFontArc::EffectiveEnd() const
{
    // A start of 5 and an end of 1 give about 7.283, a sweep of 2.283. Equal angles count as an
    // empty sweep, not a full turn.
    return EndAngle < StartAngle ? EndAngle + OUTLINE_2PI : EndAngle;
}

void CFontArc::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    if (ar.IsStoring())
    {
        // The loading branch must read these fields in the same order, with the weights last.
        ar << CenterX << CenterY << Radius << StartAngle << EndAngle;
        for (const PointF& weight : DragWeights)
            ar << weight.X << weight.Y;
        return;
    }
    ReadGuarded(ar,
                [&]
                {
                    ar >> CenterX >> CenterY >> Radius >> StartAngle >> EndAngle;
                    // Records before schema 6 end here; their drags leave the arc as it is.
                    if (LoadedSchema == 6)
                        for (PointF& weight : DragWeights)
                            ar >> weight.X >> weight.Y;
                });
}

void CFontArc::CopyArcFieldsTo(CFontArc& copy) const
{
    // One class stands for the arc, the three-point arc and the three-point circle: the copy keeps the
    // type its record names.
    copy.TypeId = TypeId;
    copy.Side = Side;
    copy.CenterX = CenterX;
    copy.CenterY = CenterY;
    copy.Radius = Radius;
    copy.StartAngle = StartAngle;
    copy.EndAngle = EndAngle;
    for (int i = 0; i < 3; ++i)
        copy.DragWeights[i] = DragWeights[i];
    CopyBaseFieldsTo(copy, true, true);
}

std::unique_ptr<CFontElement> CFontArc::Clone() const
{
    // The three-point arc inherits this method, so its copy is a CFontArc object that carries the
    // three-point type id.
    auto copy = std::make_unique<CFontArc>();
    CopyArcFieldsTo(*copy);
    return copy;
}

void CFontArc::ComputeSegmentLengths()
{
    SegmentLengths.RemoveAll();
    // Arc length is radius times sweep in radians: radius 2 over a quarter turn gives about 3.14,
    // in design units. The whole arc counts as one segment.
    SegmentLengths.Add(static_cast<float>(Radius * (EffectiveEnd() - StartAngle)));
    LengthsValid = TRUE;
}

void CFontArc::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    Gdiplus::GraphicsPath local;
    if (FigureMode == OWNER_KIND_ARTFONT)
        local.StartFigure();
    // GDI+ takes an arc as the box around its circle plus start and sweep in degrees: centre (5,
    // 5) with radius 2 gives the box (3, 3, 4, 4), and a start of pi / 2 becomes 90. The figure is
    // built in design units and mapped as a whole afterwards.
    const RectF square(static_cast<float>(CenterX - Radius), static_cast<float>(CenterY - Radius),
                       static_cast<float>(2 * Radius), static_cast<float>(2 * Radius));
    local.AddArc(square, static_cast<float>(StartAngle * 180 / OUTLINE_PI),
                 static_cast<float>((EffectiveEnd() - StartAngle) * 180 / OUTLINE_PI));
    AddMappedFigure(path, local, x, y, w, h);
}

PointF CFontArc::GetPointAtLength(float distance, PointF* normal)
{
    const PointF centre(CenterX, CenterY);
    // A circle without radius has no walk: every length answers its centre.
    if (Radius == 0)
        return centre;
    // Length over radius is the angle walked. Side 1 walks forward from the start, any other side
    // backward from the end. With radius 2 and length pi the step is pi / 2: from a start of 0 the
    // point lies 2 below the centre on the screen.
    const double along = distance / Radius;
    const double angle = Side == 1 ? StartAngle + along : EffectiveEnd() - along;
    const PointF p(static_cast<float>(CenterX + Radius * std::cos(angle)),
                   static_cast<float>(CenterY + Radius * std::sin(angle)));
    if (normal)
    {
        const float r = static_cast<float>(Radius);
        // The normal points to the centre on side 1 and away from it otherwise. As the walking
        // direction flips too, it stays on the same hand of the walker.
        if (Side == 1)
            *normal = PointF((centre.X - p.X) / r, (centre.Y - p.Y) / r);
        else
            *normal = PointF((p.X - centre.X) / r, (p.Y - centre.Y) / r);
    }
    return p;
}

BOOL CFontArc::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                float x, float y, float w, float h)
{
    if (!HandlesEnabled)
        return FALSE;
    double angle = 0;
    // The arc offers a single handle, chosen by HandleIndex: start, end or middle. With any other
    // index the arrays stay untouched.
    switch (HandleIndex)
    {
    case 0:
        angle = StartAngle;
        break;
    case 1:
        angle = EndAngle;
        break;
    case 2:
        // The plain mean, even where the drawn arc wraps past 2 pi.
        angle = (StartAngle + EndAngle) / 2;
        break;
    default:
        return FALSE;
    }
    const PointF onArc(static_cast<float>(CenterX + Radius * std::cos(angle)),
                       static_cast<float>(CenterY + Radius * std::sin(angle)));
    handles.Add(MapPoint(onArc, x, y, w, h));
    trackStarts.Add(MapPoint(TrackStart, x, y, w, h));
    trackEnds.Add(MapPoint(TrackEnd, x, y, w, h));
    return TRUE;
}

CFontArc::ArcValues CFontArc::DraggedValues(float x, float y, float w, float h, float curX, float curY,
                                            float startX, float startY) const
{
    const PointF u = MapPointBack(curX, curY, x, y, w, h);
    const PointF s = MapPointBack(startX, startY, x, y, w, h);
    // The drag is split into a turn about the centre and a change of distance from it, both
    // relative to where the drag began, so grabbing slightly beside the handle causes no jump.
    // Each weight scales its share: with a radius weight of 0.5, pulling 4 units outward adds 2 to
    // Radius, and a weight of 0 keeps the value.
    const double turn = VectorAngle(CenterX, CenterY, u.X, u.Y) - VectorAngle(CenterX, CenterY, s.X, s.Y);
    const float grow = PointDistance(CenterX, CenterY, u.X, u.Y) - PointDistance(CenterX, CenterY, s.X, s.Y);
    ArcValues values;
    values.Start = WrapAngle(StartAngle + DragWeights[0].X * turn);
    values.End = WrapAngle(EndAngle + DragWeights[1].X * turn);
    values.Radius = Radius + DragWeights[2].X * grow;
    return values;
}

void CFontArc::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                               float curY, float startX, float startY, int)
{
    const ArcValues values = DraggedValues(x, y, w, h, curX, curY, startX, startY);
    CFontArc preview(Side, CenterX, CenterY, values.Radius, values.Start, values.End);
    // The preview needs the same design rectangle, or its mapping would differ from that of the
    // real arc.
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.FigureMode = FigureMode;
    preview.AddToPath(path, x, y, w, h);
}

void CFontArc::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX,
                           float startY, int)
{
    const ArcValues values = DraggedValues(x, y, w, h, curX, curY, startX, startY);
    Radius = values.Radius;
    StartAngle = values.Start;
    EndAngle = values.End;
    // The stored segment length belongs to the old radius and angles.
    LengthsValid = FALSE;
}

CFont3parc::CFont3parc() : CFontArc(FE_3PARC) {}

CFont3pCircle::CFont3pCircle() : CFontArc(FE_3PCIRCLE) {}

CFont3pCircle::CFont3pCircle(int side, float x1, float y1, float x2, float y2, float x3, float y3,
                             double start)
    : CFontArc(FE_3PCIRCLE)
{
    Side = side;
    Points[0] = PointF(x1, y1);
    Points[1] = PointF(x2, y2);
    Points[2] = PointF(x3, y3);
    // Must precede the fit, which derives EndAngle from StartAngle.
    StartAngle = start;
    FitCircle(true);
}

CFont3pCircle::CFont3pCircle(Silent, int side, const PointF* points, double start) : CFontArc(FE_3PCIRCLE)
{
    Side = side;
    for (int i = 0; i < 3; ++i)
        Points[i] = points[i];
    StartAngle = start;
    FitCircle(false);
}

bool CFont3pCircle::FitCircle(bool reportFailure)
{
    const double x1 = Points[0].X, y1 = Points[0].Y;
    const double x2 = Points[1].X, y2 = Points[1].Y;
    const double x3 = Points[2].X, y3 = Points[2].Y;
    // The centre lies on both perpendicular bisectors: f X + b Y = m and a X + e Y = k.
    const double a = 2 * (x3 - x2);
    const double b = 2 * (y2 - y1);
    const double e = 2 * (y3 - y2);
    const double f = 2 * (x2 - x1);
    // Twice the coordinate differences form a linear system for the centre. For (0, 0), (2, 0),
    // (0, 2): a = -4, b = 0, e = 4, f = 4, det = -16, k = 0 and m = 4, giving the centre (1, 1).
    // Two equal points also make det 0 and count as collinear.
    const double det = a * b - e * f;
    if (std::fabs(det) < 1e-10)
    {
        if (reportFailure)
            ShowMessageBox("无法构造三点圆！", MB_OK);
        return false;
    }
    const double k = x3 * x3 - x2 * x2 + y3 * y3 - y2 * y2;
    const double m = (x2 * x2 - x1 * x1) + (y2 * y2 - y1 * y1);
    CenterX = static_cast<float>((k * b - e * m) / det);
    // When b is 0 the first two points are level and the equation with m cannot give Y. The other
    // one can, because det is then -e f and a nonzero det means e is not 0.
    CenterY = static_cast<float>(std::fabs(b) < 1e-10 ? (k - a * CenterX) / e : (m - f * CenterX) / b);
    Radius = PointDistance(Points[0].X, Points[0].Y, CenterX, CenterY);
    EndAngle = StartAngle + OUTLINE_2PI;
    return true;
}

std::unique_ptr<CFontElement> CFont3pCircle::Clone() const
{
    // The constructor is private, so std::make_unique could not call it. The fit runs again from
    // the copied points.
    auto copy = std::unique_ptr<CFont3pCircle>(new CFont3pCircle(Silent{}, Side, Points, StartAngle));
    for (int i = 0; i < 3; ++i)
        copy->DragWeights[i] = DragWeights[i];
    CopyBaseFieldsTo(*copy, true, true);
    return copy;
}

void CFont3pCircle::WriteRuntimeState(CArchive& ar) const
{
    for (const PointF& p : Points)
        ar << p.X << p.Y;
}

BOOL CFont3pCircle::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts,
                                     CPointFArray& trackEnds, float x, float y, float w, float h)
{
    if (HandleIndex < 0 || HandleIndex > 2)
        return FALSE;
    handles.Add(MapPoint(Points[HandleIndex], x, y, w, h));
    trackStarts.Add(MapPoint(TrackStart, x, y, w, h));
    trackEnds.Add(MapPoint(TrackEnd, x, y, w, h));
    return TRUE;
}

void CFont3pCircle::MovedPoints(PointF* out, float x, float y, float w, float h, float curX, float curY,
                                float startX, float startY) const
{
    const PointF u = MapPointBack(curX, curY, x, y, w, h);
    const PointF s = MapPointBack(startX, startY, x, y, w, h);
    const float dx = u.X - s.X;
    const float dy = u.Y - s.Y;
    for (int i = 0; i < 3; ++i)
        out[i] = PointF(Points[i].X + DragWeights[i].X * dx, Points[i].Y + DragWeights[i].Y * dy);
}

void CFont3pCircle::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h,
                                    float curX, float curY, float startX, float startY, int)
{
    PointF moved[3];
    MovedPoints(moved, x, y, w, h, curX, curY, startX, startY);
    CFont3pCircle preview;
    preview.Side = Side;
    for (int i = 0; i < 3; ++i)
        preview.Points[i] = moved[i];
    preview.StartAngle = StartAngle;
    // Collinear points during a drag have no circle to show; only the commit reports them.
    if (!preview.FitCircle(false))
        return;
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.FigureMode = FigureMode;
    preview.AddToPath(path, x, y, w, h);
}

void CFont3pCircle::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX,
                                float startY, int)
{
    PointF moved[3];
    MovedPoints(moved, x, y, w, h, curX, curY, startX, startY);
    // Stored before the fit, because FitCircle reads Points.
    for (int i = 0; i < 3; ++i)
        Points[i] = moved[i];
    FitCircle(true);
    LengthsValid = FALSE;
}
