/*
 * Draws, measures and edits an elliptical arc held as a centre, two radii and two angles.
 * ComputeSegmentLengths flattens the sweep into Samples, which the drawing methods and
 * GetPointAtLength read; without samples, drawing falls back to the whole ellipse. A drag goes
 * through Dragged, which returns a changed copy: AddAdjustedPath samples and draws that copy,
 * while ApplyAdjust takes over its centre, radii and angles. Loading and applying a drag mark the
 * lengths stale, so GetPathLength should run before a walk along the arc.
 */
#include "Calendar/outlines/CFontEllipse.h"

#include "Calendar/settings/GeometryHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Pen.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CFontEllipse, CFontElement, VERSIONABLE_SCHEMA | 6)

CFontEllipse::CFontEllipse() : CFontElement(FE_ELLIPSE) {}

// An end below the start is lifted by one turn so that the sweep runs forward: start 5 and end 1
// become 5 and about 7.283. Serialize fills the fields directly and does not pass through this
// step.
CFontEllipse::CFontEllipse(float cx, float cy, double rx, double ry, double start, double end, int side)
    : CFontElement(FE_ELLIPSE), CenterX(cx), CenterY(cy), RadiusX(rx), RadiusY(ry), StartAngle(start),
      EndAngle(start > end ? end + OUTLINE_2PI : end)
{
    Side = side;
}

void CFontEllipse::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << CenterX << CenterY << RadiusX << RadiusY << StartAngle << EndAngle;
        for (const PointF& weight : DragWeights)
            ar << weight.X << weight.Y;
        return;
    }
    ReadGuarded(ar,
                [&]
                {
                    ar >> CenterX >> CenterY >> RadiusX >> RadiusY >> StartAngle >> EndAngle;
                    // Earlier records end after the angles; reading weights from them would eat
                    // into the data that follows.
                    if (LoadedSchema == 6)
                        for (PointF& weight : DragWeights)
                            ar >> weight.X >> weight.Y;
                });
}

// Side goes in through the constructor, which is why CopyBaseFieldsTo is told to skip it. Samples
// are not carried over, so a clone must have ComputeSegmentLengths run before it draws as an arc.
std::unique_ptr<CFontElement> CFontEllipse::Clone() const
{
    auto copy =
        std::make_unique<CFontEllipse>(CenterX, CenterY, RadiusX, RadiusY, StartAngle, EndAngle, Side);
    for (int i = 0; i < 3; ++i)
        copy->DragWeights[i] = DragWeights[i];
    CopyBaseFieldsTo(*copy, false, true);
    return copy;
}

void CFontEllipse::ComputeSegmentLengths()
{
    SegmentLengths.RemoveAll();
    Samples.RemoveAll();
    const double step = OUTLINE_2PI / 300;
    // Angles come from files: a sweep that is not a number or spans more turns than any edit produces
    // would ask for an unbounded number of samples, so it is sampled as at most MaxSweepTurns turns.
    double steps = std::trunc(std::fabs(EndAngle - StartAngle) * 300 / OUTLINE_2PI);
    if (!std::isfinite(steps))
        steps = 0;
    // A sweep of 1 radian gives 47 steps and n = 48: the loops below add 47 samples, the last at
    // 46 steps (about 0.963), and the exact far end closes the arc. Taking the minimum before the
    // cast keeps the value within int.
    const int n = 1 + static_cast<int>(std::min(steps, 300.0 * MaxSweepTurns));
    auto sample = [&](double t)
    {
        // Measuring from pi flips the x direction: t = 0 lies at CenterX - RadiusX and t = pi / 2
        // at CenterY + RadiusY.
        const PointF p(static_cast<float>(CenterX + RadiusX * std::cos(OUTLINE_PI - t)),
                       static_cast<float>(CenterY + RadiusY * std::sin(OUTLINE_PI - t)));
        // The first sample has no predecessor, so there is one length fewer than samples, the
        // pairing OutlinePlaceAtLength expects.
        if (!Samples.IsEmpty())
        {
            const PointF previous = Samples[Samples.GetUpperBound()];
            const float dx = p.X - previous.X;
            const float dy = p.Y - previous.Y;
            SegmentLengths.Add(std::sqrt(dx * dx + dy * dy));
        }
        Samples.Add(p);
    };
    // Side 1 walks from the end back to the start, any other side from the start.
    if (Side == 1)
    {
        sample(EndAngle);
        for (int i = 0; i <= n - 2; ++i)
            sample(EndAngle - i * step);
        sample(StartAngle);
    }
    else
    {
        sample(StartAngle);
        for (int i = 0; i <= n - 2; ++i)
            sample(StartAngle + i * step);
        sample(EndAngle);
    }
    LengthsValid = TRUE;
}

RectF CFontEllipse::WholeEllipseRect(float x, float y, float w, float h) const
{
    RectF design = DesignRect;
    NormalizeRectF(design);
    // A design rectangle without area maps as the identity: the ellipse's own centre and radii.
    if (design.Width <= OUTLINE_EPSILON || design.Height <= OUTLINE_EPSILON)
        return RectF(static_cast<float>(CenterX - RadiusX), static_cast<float>(CenterY - RadiusY),
                     static_cast<float>(2 * RadiusX), static_cast<float>(2 * RadiusY));
    // The size scales with the target, but the position is centred on it and ignores CenterX and
    // CenterY. With design width 100, RadiusX 40, x 10 and w 200, the width is 160 and the left
    // edge 10 + 100 - 80 = 30.
    const float width = w * static_cast<float>(2 * RadiusX / DesignRect.Width);
    const float height = h * static_cast<float>(2 * RadiusY / DesignRect.Height);
    return RectF(x + w / 2 - width / 2, y + h / 2 - height / 2, width, height);
}

void CFontEllipse::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    // In other modes the lines carry on from whatever figure is still open in the path.
    if (FigureMode == OWNER_KIND_ARTFONT)
        path->StartFigure();
    // Samples are drawn as they stand, without a look at LengthsValid, so changed angles show only
    // after ComputeSegmentLengths has run.
    if (Samples.IsEmpty())
    {
        path->AddEllipse(WholeEllipseRect(x, y, w, h));
        return;
    }
    const DesignMapping mapping = Mapping(x, y, w, h);
    CPointFArray mapped;
    mapped.SetSize(Samples.GetSize());
    for (int i = 0; i < Samples.GetSize(); ++i)
        mapped[i] = mapping.Map(Samples[i]);
    path->AddLines(mapped.GetData(), mapped.GetSize());
}

void CFontEllipse::DrawGuides(Gdiplus::Graphics* graphics, float x, float y, float w, float h, int)
{
    Gdiplus::Pen pen(Gdiplus::Color(0xFFFF9B00), 1.0f);
    if (Samples.IsEmpty())
    {
        graphics->DrawEllipse(&pen, WholeEllipseRect(x, y, w, h));
        return;
    }
    // Uses the same samples and mapping as AddToPath, so the guide lies exactly on the outline;
    // change both together.
    const DesignMapping mapping = Mapping(x, y, w, h);
    CPointFArray mapped;
    mapped.SetSize(Samples.GetSize());
    for (int i = 0; i < Samples.GetSize(); ++i)
        mapped[i] = mapping.Map(Samples[i]);
    graphics->DrawLines(&pen, mapped.GetData(), mapped.GetSize());
}

PointF CFontEllipse::GetPointAtLength(float distance, PointF* normal)
{
    // Without samples the answer is the centre, and normal is left unwritten.
    if (Samples.IsEmpty())
        return PointF(CenterX, CenterY);
    // The repeated first sample is a piece without length: the walk steps over it.
    const OutlinePlace place = OutlinePlaceAtLength(Samples, SegmentLengths, distance);
    if (place.Found && normal)
    {
        // A level piece takes its normal from Side alone, whichever way it runs. On a sloped piece
        // from (0, 0) to (3, 4) the walk gives (-0.8, 0.6), which side 2 keeps and any other side
        // negates. Since side 1 walks the arc backwards, the negation gives it the same normal
        // there as side 2.
        if (place.Level)
            *normal = Side == 1 ? PointF(0, -1) : PointF(0, 1);
        else
            *normal = Side == 2 ? place.Normal : PointF(-place.Normal.X, -place.Normal.Y);
    }
    return place.Point;
}

BOOL CFontEllipse::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                    float x, float y, float w, float h)
{
    if (!HandlesEnabled)
        return FALSE;
    PointF handle;
    // An element shows at most one handle: 0 and 1 sit at the start and end angles, 2 to 5 at the
    // +x, +y, -x and -y ends of the axes. Any other index, such as the base default of -1, leaves
    // the three lists untouched.
    switch (HandleIndex)
    {
    case 0:
        handle = PointF(static_cast<float>(CenterX + RadiusX * std::cos(StartAngle)),
                        static_cast<float>(CenterY + RadiusY * std::sin(StartAngle)));
        break;
    case 1:
        handle = PointF(static_cast<float>(CenterX + RadiusX * std::cos(EndAngle)),
                        static_cast<float>(CenterY + RadiusY * std::sin(EndAngle)));
        break;
    case 2:
        handle = PointF(static_cast<float>(CenterX + RadiusX), CenterY);
        break;
    case 3:
        handle = PointF(CenterX, static_cast<float>(CenterY + RadiusY));
        break;
    case 4:
        handle = PointF(static_cast<float>(CenterX - RadiusX), CenterY);
        break;
    case 5:
        handle = PointF(CenterX, static_cast<float>(CenterY - RadiusY));
        break;
    default:
        return FALSE;
    }
    handles.Add(MapPoint(handle, x, y, w, h));
    trackStarts.Add(MapPoint(TrackStart, x, y, w, h));
    trackEnds.Add(MapPoint(TrackEnd, x, y, w, h));
    return TRUE;
}

CFontEllipse CFontEllipse::Dragged(float x, float y, float w, float h, float curX, float curY, float startX,
                                   float startY) const
{
    // Both points go back to design units first, so the weights act on distances that do not
    // depend on the target size.
    const PointF u = MapPointBack(curX, curY, x, y, w, h);
    const PointF s = MapPointBack(startX, startY, x, y, w, h);
    const double turn = VectorAngle(CenterX, CenterY, u.X, u.Y) - VectorAngle(CenterX, CenterY, s.X, s.Y);
    const float dx = u.X - s.X;
    const float dy = u.Y - s.Y;

    // A weight of 0 holds an angle still and 1 makes it follow the pointer's turn about the centre
    // in full.
    double start = StartAngle + DragWeights[0].X * turn;
    double end = EndAngle + DragWeights[0].Y * turn;
    // Each angle is folded by at most one turn. With start 6, end 7 and no turn, the end folds to
    // about 0.717 and the test after the loop lifts it back to 7. The comparisons are strict, so
    // an undragged sweep from 0 to exactly OUTLINE_2PI stays a full turn.
    for (double* angle : {&start, &end})
    {
        if (*angle < 0)
            *angle += OUTLINE_2PI;
        if (*angle > OUTLINE_2PI)
            *angle -= OUTLINE_2PI;
    }
    if (start > end)
        end += OUTLINE_2PI;

    // Works on the four edges, so one side can move while the opposite one stays. With CenterX 50,
    // RadiusX 40, a right weight of 1, a left weight of 0 and dx 10, the edges are 100 and 10,
    // giving centre 55 and radius 45. Equal weights on both sides move the centre and keep the
    // radius.
    const double right = CenterX + RadiusX + DragWeights[1].X * dx;
    const double bottom = CenterY + RadiusY + DragWeights[1].Y * dy;
    const double left = CenterX - RadiusX + DragWeights[2].X * dx;
    const double top = CenterY - RadiusY + DragWeights[2].Y * dy;
    return CFontEllipse(static_cast<float>((left + right) / 2), static_cast<float>((top + bottom) / 2),
                        (right - left) / 2, (bottom - top) / 2, start, end, Side);
}

void CFontEllipse::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h,
                                   float curX, float curY, float startX, float startY, int)
{
    CFontEllipse preview = Dragged(x, y, w, h, curX, curY, startX, startY);
    // Dragged sets only the ellipse's own values and Side. Drawing also needs DesignRect for the
    // mapping and FigureMode for the figure start.
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.FigureMode = FigureMode;
    // The preview always draws from samples, so it follows the dragged angles.
    preview.ComputeSegmentLengths();
    preview.AddToPath(path, x, y, w, h);
}

void CFontEllipse::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX,
                               float startY, int)
{
    // Uses the same computation as the preview, so the committed shape matches the one last shown
    // for the same points. The weights stay as they are for the next drag.
    const CFontEllipse dragged = Dragged(x, y, w, h, curX, curY, startX, startY);
    CenterX = dragged.CenterX;
    CenterY = dragged.CenterY;
    RadiusX = dragged.RadiusX;
    RadiusY = dragged.RadiusY;
    StartAngle = dragged.StartAngle;
    EndAngle = dragged.EndAngle;
    // Only flags the cache: the old samples remain until ComputeSegmentLengths runs, which the
    // next GetPathLength call brings about.
    LengthsValid = FALSE;
}
