/*
 * Gives outline elements their shared record format, their mapping between design and target
 * rectangles, and their length handling. The drawing and editing virtuals have empty or null
 * results here, and derived classes override the ones they support. A derived Serialize runs the
 * base one first, because that sets LoadedSchema, which decides how the rest of the record is
 * read. SegmentLengths is a cache guarded by LengthsValid: GetPathLength refills it through the
 * virtual ComputeSegmentLengths, and OutlinePlaceAtLength can then turn a distance into a point
 * and a normal.
 */
#include "Calendar/outlines/CFontElement.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The schema given here goes with the layout that Serialize stores. Raising it also means widening
// the accepted range and adding a case to the switch there.
IMPLEMENT_RUNTIME_CLASS(CFontElement, CObject, VERSIONABLE_SCHEMA | 6)

CFontElement::CFontElement() = default;

CFontElement::CFontElement(int typeId) : TypeId(typeId) {}

void CFontElement::ReportReadError(const CArchiveException& e)
{
    EndLoadAfterMessage(e.m_cause != CArchiveException::none ? "文件格式错误!" : "");
}

void CFontElement::CheckStoredCount(CArchive& ar, int count, ULONGLONG elementSize)
{
    // Has to come before the cast: as an unsigned 64-bit value, -1 would turn into 2^64 - 1.
    if (count < 0)
        ThrowArchiveException(CArchiveException::genericException);
    ar.CheckAvailable(static_cast<ULONGLONG>(count), elementSize);
}

void CFontElement::Serialize(CArchive& ar)
{
    // The stored order must match the reading order of the default case below, field for field.
    if (ar.IsStoring())
    {
        ar << DesignRect.X << DesignRect.Y << DesignRect.Width << DesignRect.Height;
        ar << HandleIndex << TypeId << Side;
        ar << TrackStart.X << TrackStart.Y << TrackEnd.X << TrackEnd.Y;
        ar << HandleOffset.X << HandleOffset.Y;
        ar << Linked << FigureMode << HandlesEnabled;
        return;
    }
    try
    {
        LoadedSchema = static_cast<int>(ar.GetObjectSchema());
        // The geometry is about to be replaced, so lengths worked out earlier no longer apply.
        LengthsValid = FALSE;
        if (LoadedSchema < 1 || LoadedSchema > 6)
            ThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        // Every layout starts with the fields of the first one.
        ar >> DesignRect.X >> DesignRect.Y >> DesignRect.Width >> DesignRect.Height;
        ar >> HandleIndex >> TypeId >> Side;
        ar >> TrackStart.X >> TrackStart.Y >> TrackEnd.X >> TrackEnd.Y;
        // The cases cannot fall through into one another, because from schema 4 on HandleOffset
        // comes ahead of Linked. Fields that an older layout lacks keep the values they had before
        // the read.
        switch (LoadedSchema)
        {
        case 1:
            break;
        case 2:
            ar >> Linked;
            break;
        case 3:
            ar >> Linked >> FigureMode;
            break;
        case 4:
            ar >> HandleOffset.X >> HandleOffset.Y >> Linked >> FigureMode;
            break;
        // The range check leaves only 5 and 6 for this case. Both have the same base fields; a
        // derived class may still tell them apart in its own tail.
        default:
            ar >> HandleOffset.X >> HandleOffset.Y >> Linked >> FigureMode >> HandlesEnabled;
            break;
        }
        // Every point, centre and radius of the element is mapped out of the design rectangle.
        if (!IsStoredExtent(DesignRect.X) || !IsStoredExtent(DesignRect.Y) ||
            !IsStoredExtent(DesignRect.Width) || !IsStoredExtent(DesignRect.Height))
            ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    catch (const CArchiveException& e)
    {
        ReportReadError(e);
    }
}

BOOL CFontElement::GetAdjustHandles(CPointFArray&, CPointFArray&, CPointFArray&, float, float, float, float)
{
    return FALSE;
}

std::unique_ptr<CFontElement> CFontElement::Clone() const
{
    return nullptr;
}

void CFontElement::AddToPath(Gdiplus::GraphicsPath*, float, float, float, float) {}

void CFontElement::DrawGuides(Gdiplus::Graphics*, float, float, float, float, int) {}

PointF CFontElement::GetPointAtLength(float, PointF*)
{
    return PointF(0, 0);
}

void CFontElement::AddAdjustedPath(Gdiplus::GraphicsPath*, float, float, float, float, float, float, float,
                                   float, int)
{
}

void CFontElement::ApplyAdjust(float, float, float, float, float, float, float, float, int) {}

void CFontElement::ComputeSegmentLengths() {}

void CFontElement::WriteRuntimeState(CArchive&) const {}

// Only the thinness test uses the normalised rectangle; the scales keep the signs of the sides.
// With design X 0 and width 100, target x 10 and w 50, the scale is 0.5 and design 20 maps to 20;
// with w -50 it maps to 0, mirrored about x.
DesignMapping::DesignMapping(const RectF& design, float x, float y, float w, float h)
    : m_designX(design.X), m_designY(design.Y), m_x(x), m_y(y), m_sx(0), m_sy(0)
{
    RectF normalized = design;
    NormalizeRectF(normalized);
    m_identity = normalized.Width <= OUTLINE_EPSILON || normalized.Height <= OUTLINE_EPSILON;
    if (!m_identity)
    {
        // The scale factors are rounded to float before use.
        m_sx = w / design.Width;
        m_sy = h / design.Height;
    }
}

PointF CFontElement::MapPoint(float px, float py, float x, float y, float w, float h) const
{
    return DesignMapping(DesignRect, x, y, w, h).Map(PointF(px, py));
}

PointF CFontElement::MapPointBack(float px, float py, float x, float y, float w, float h) const
{
    return DesignMapping(RectF(x, y, w, h), DesignRect.X, DesignRect.Y, DesignRect.Width, DesignRect.Height)
        .Map(PointF(px, py));
}

std::unique_ptr<Gdiplus::Matrix> CFontElement::CreateMapMatrix(float x, float y, float w, float h) const
{
    // Tests for exactly zero, unlike the epsilon test in DesignMapping, so a very thin rectangle
    // is still scaled here.
    if (DesignRect.Width == 0.0f || DesignRect.Height == 0.0f)
        return std::make_unique<Gdiplus::Matrix>();
    const float sx = w / DesignRect.Width;
    const float sy = h / DesignRect.Height;
    // The offset folds x + sx * (px - X) into sx * px + dx. With X 20, width 100, x 10 and w 50,
    // sx is 0.5 and dx is 0, so design 20 lands on 10.
    const float dx = x - DesignRect.X * sx;
    const float dy = y - DesignRect.Y * sy;
    return std::make_unique<Gdiplus::Matrix>(sx, 0.0f, 0.0f, sy, dx, dy);
}

float CFontElement::GetPathLength()
{
    if (!LengthsValid)
        ComputeSegmentLengths();
    float total = 0.0f;
    for (float length : SegmentLengths)
        total += length;
    return total;
}

void CFontElement::AddMappedFigure(Gdiplus::GraphicsPath* path, Gdiplus::GraphicsPath& local, float x,
                                   float y, float w, float h) const
{
    // Transforms the caller's path in place, so local holds target coordinates afterwards.
    if (const auto matrix = CreateMapMatrix(x, y, w, h))
        local.Transform(matrix.get());
    path->AddPath(&local, FALSE);
}

BOOL CFontElement::AddTopEdgeInsetHandle(float inset, CPointFArray& handles, CPointFArray& trackStarts,
                                         CPointFArray& trackEnds, float x, float y, float w, float h) const
{
    if (!HandlesEnabled)
        return FALSE;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width;
    // The sign of the target height, with a height near zero counted as upright.
    const float g = std::fabs(h) > 1e-7f ? h / std::fabs(h) : 1.0f;
    PointF handle = MapPoint(X + inset, Y, x, y, w, h);
    // Applied after mapping, so the gap is in target units and does not scale with the element.
    // The track ends below stay on the edge itself.
    handle.Y += g >= 0 ? -14.0f : 8.0f;
    handles.Add(handle);
    trackStarts.Add(MapPoint(X, Y, x, y, w, h));
    trackEnds.Add(MapPoint(X + W / 2, Y, x, y, w, h));
    return TRUE;
}

// Design width 100 and a 200 by 50 target give 100 * 50 / 200 * 0.5 = 12.5, which maps to 25
// target units, half the shorter side. The width w is a divisor and must not be zero.
float CFontElement::HalfShorterTargetSide(float w, float h) const
{
    const float aw = std::fabs(w);
    return DesignRect.Width * std::min(aw, std::fabs(h)) / aw * 0.5f;
}

void CFontElement::AddMappedPolygon(Gdiplus::GraphicsPath* path, const PointF* points, int count, float x,
                                    float y, float w, float h) const
{
    const DesignMapping mapping = Mapping(x, y, w, h);
    // The clamp keeps a negative count from becoming a huge size.
    std::vector<PointF> mapped(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        mapped[static_cast<size_t>(i)] = mapping.Map(points[i]);
    path->AddPolygon(mapped.data(), count);
}

// TypeId, LoadedSchema and the cached lengths are left out, so the copy keeps its own and has to
// compute its lengths itself.
void CFontElement::CopyBaseFieldsTo(CFontElement& copy, bool withSide, bool withFigureMode) const
{
    copy.DesignRect = DesignRect;
    copy.HandleIndex = HandleIndex;
    copy.HandleOffset = HandleOffset;
    copy.TrackStart = TrackStart;
    copy.TrackEnd = TrackEnd;
    copy.Linked = Linked;
    copy.HandlesEnabled = HandlesEnabled;
    if (withSide)
        copy.Side = Side;
    if (withFigureMode)
        copy.FigureMode = FigureMode;
}

OutlinePlace OutlinePlaceAtLength(const CPointFArray& points, const CFloatArray& lengths, float d)
{
    OutlinePlace place;
    if (!points.IsEmpty())
        place.Point = points[0];
    // Piece i joins points i and i + 1, so the smaller bound keeps both lists in range.
    const int pieceCount = std::min(points.GetSize() - 1, lengths.GetSize());
    if (pieceCount <= 0)
        return place;

    int chosen = -1;
    int lastWalked = -1;
    float sum = 0.0f;
    for (int i = 0; i < pieceCount; ++i)
    {
        const float length = lengths[i];
        // Skipping these also keeps the division by length below away from zero.
        if (length < OUTLINE_PIECE_THRESHOLD)
            continue;
        lastWalked = i;
        sum += length;
        if (sum - d > OUTLINE_PIECE_THRESHOLD)
        {
            chosen = i;
            break;
        }
    }
    float fraction = 0.0f;
    if (chosen < 0 && lastWalked < 0)
        chosen = 0; // no piece has a length: the start of the first one
    else
    {
        // Falls back to the last piece that was counted, so sum is exactly the distance to its
        // end.
        if (chosen < 0)
            chosen = lastWalked;
        const float length = lengths[chosen];
        // With lengths 3 and 4, d = 5 stops on the second piece at sum 7, giving (4 - 2) / 4 =
        // 0.5. Beyond the end, d = 8 gives 1.25, and before the start, d = -1 gives -1/3 on the
        // first piece.
        fraction = (length - (sum - d)) / length;
    }

    const PointF a = points[chosen];
    const PointF b = points[chosen + 1];
    place.Found = true;
    place.Point = PointF(a.X + (b.X - a.X) * fraction, a.Y + (b.Y - a.Y) * fraction);
    place.Level = std::fabs(b.Y - a.Y) < 1e-7f;
    if (place.Level)
        place.Normal = a.X < b.X ? PointF(0, 1) : PointF(0, -1);
    else
    {
        const float dx = b.X - a.X;
        const float dy = b.Y - a.Y;
        // Measured from the points, not taken from lengths, so the normal has unit length even if
        // the two disagree. It cannot be zero, since level pieces went the other way.
        const float len = std::sqrt(dx * dx + dy * dy);
        place.Normal = PointF((a.Y - b.Y) / len, (b.X - a.X) / len);
    }
    return place;
}
