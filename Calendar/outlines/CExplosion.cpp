/*
 * Holds three built-in burst tables and draws an editable copy of one of them. The constructor
 * loads a table into Points and its frame into DesignRect; after that, drawing, handles and drags
 * read Points, and cloning and storing carry the edited points along. Preview and commit both go
 * through DraggedPoint, which turns the cursor into design units and rejects a position outside
 * DesignRect, so such a drag draws no preview and changes nothing.
 */
#include "Calendar/outlines/CExplosion.h"

#include "Calendar/outlines/CFontBezier.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <vector>

IMPLEMENT_RUNTIME_CLASS(CExplosion, CFontElement, VERSIONABLE_SCHEMA | 6)

namespace
{

const PointF BurstOne[24] = {{0.2f, 1.4f}, {4.2f, 3.7f},  {5, 1.5f},   {6.5f, 3.5f},  {8.5f, 0},
                             {8.3f, 3},    {11, 2.5f},    {10, 4.2f},  {12.6f, 4.6f}, {10.7f, 6},
                             {13, 7.5f},   {10.2f, 7.4f}, {11, 10.3f}, {8.5f, 8.3f},  {8, 11.5f},
                             {6.3f, 8.8f}, {5.3f, 12.5f}, {4.7f, 9},   {3, 10},       {3.5f, 8},
                             {0.2f, 8.5f}, {2.2f, 6.8f},  {0, 5},      {2.7f, 4.5f}};
const PointF BurstTwo[28] = {
    {3, 2.1f},     {5.5f, 3.8f}, {6.4f, 1.1f},  {7.5f, 2.5f},  {9.7f, 0},     {9.5f, 3.5f},  {12, 2},
    {10.8f, 3.9f}, {14.2f, 4},   {11.3f, 5.7f}, {12, 6.7f},    {10.9f, 7.4f}, {12.5f, 9.4f}, {9.7f, 8.7f},
    {9.9f, 10.5f}, {8, 9.7f},    {7.7f, 11.5f}, {6.5f, 10.5f}, {5.7f, 11.9f}, {5, 11},       {3.5f, 13},
    {3, 11},       {1, 10.8f},   {2, 9.3f},     {0, 7.8f},     {2.5f, 7},     {0.7f, 5},     {3.5f, 4.7f}};
const PointF BurstThree[20] = {{3.2f, 1.7f},   {4.7f, 0.2f},  {7, 0.5f},     {9, 0},        {10.5f, 1.8f},
                               {12.3f, 2.6f},  {12.3f, 4.3f}, {13.5f, 6.2f}, {12.1f, 7.6f}, {12.2f, 9},
                               {10.5f, 10.2f}, {9.5f, 11.8f}, {7.3f, 11.6f}, {5.2f, 12.3f}, {3.4f, 10.5f},
                               {1.6f, 9.8f},   {1.5f, 8.2f},  {0, 6.2f},     {1, 4.3f},     {1.5f, 2.5f}};

// Each frame starts at (0, 0) and reaches just as far as its points: the first table touches x =
// 13 at (13, 7.5) and y = 12.5 at (5.3, 12.5). The counts must match the array lengths, because
// readers run up to Count.
const CExplosion::Table Tables[3] = {{RectF(0, 0, 13, 12.5f), BurstOne, 24},
                                     {RectF(0, 0, 14.2f, 13), BurstTwo, 28},
                                     {RectF(0, 0, 13.5f, 12.3f), BurstThree, 20}};

} // namespace

const CExplosion::Table& CExplosion::GetTable(int variant)
{
    // Variants count from 1 and the array from 0, so 3 picks index 2; a value such as 0 or 7 falls
    // back to the first table.
    return Tables[variant >= 1 && variant <= 3 ? variant - 1 : 0];
}

CExplosion::CExplosion() : CFontElement(FE_EXPLOSION) {}

CExplosion::CExplosion(int variant) : CFontElement(FE_EXPLOSION), Variant(variant)
{
    // Tested here because GetTable would answer an unknown variant with the first table instead of
    // leaving Points empty.
    if (variant < 1 || variant > 3)
        return;
    const Table& table = GetTable(variant);
    DesignRect = table.Frame;
    TrackStart = PointF(0, 0);
    TrackEnd = PointF(table.Frame.Width, table.Frame.Height);
    for (int i = 0; i < table.Count; ++i)
        Points.Add(table.Points[i]);
}

void CExplosion::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    // Storing and loading share this order: the points first, then the variant.
                    Points.Serialize(ar);
                    if (ar.IsStoring())
                        ar << Variant;
                    else
                        ar >> Variant;
                });
}

std::unique_ptr<CFontElement> CExplosion::Clone() const
{
    // Starts from the empty constructor, since the one that takes a variant would load the
    // built-in points and the edited ones have to be kept.
    auto copy = std::make_unique<CExplosion>();
    copy->Variant = Variant;
    copy->Points.Copy(Points);
    CopyBaseFieldsTo(*copy, false, true);
    return copy;
}

void CExplosion::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const int n = Points.GetSize();
    if (Variant == 1 || Variant == 2)
    {
        AddMappedPolygon(path, Points.GetData(), n, x, y, w, h);
        return;
    }
    if (Variant != 3 || n == 0)
        return;
    // A smooth closed chain through every point and back to the first.
    std::vector<PointF> mapped;
    mapped.reserve(static_cast<size_t>(n) + 1);
    for (const PointF& p : Points)
        mapped.push_back(MapPoint(p, x, y, w, h));
    mapped.push_back(mapped.front());
    // The 20 points of the third table give a chain of 21 entries, whose pieces (0, 1, 2), (2, 3,
    // 4) up to (18, 19, 20) end on the first point again. The total has to be odd for the last
    // piece to close the outline.
    CFontBezier chain(mapped.data(), nullptr, n + 1);
    chain.FigureMode = FigureMode;
    chain.AddToPath(path, x, y, w, h);
}

BOOL CExplosion::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                  float x, float y, float w, float h)
{
    if (Points.IsEmpty() || !HandlesEnabled)
        return FALSE;
    const PointF start = MapPoint(TrackStart, x, y, w, h);
    const PointF end = MapPoint(TrackEnd, x, y, w, h);
    for (const PointF& p : Points)
    {
        handles.Add(MapPoint(p, x, y, w, h));
        trackStarts.Add(start);
        trackEnds.Add(end);
    }
    return TRUE;
}

bool CExplosion::DraggedPoint(float x, float y, float w, float h, float curX, float curY, int handle,
                              PointF& out) const
{
    if (Points.IsEmpty() || handle < 0 || handle >= Points.GetSize())
        return false;
    out = MapPointBack(curX, curY, x, y, w, h);
    return DesignRect.Contains(out);
}

void CExplosion::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float, float,
                             int handle)
{
    PointF moved;
    if (DraggedPoint(x, y, w, h, curX, curY, handle, moved))
        Points[handle] = moved;
}

void CExplosion::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                                 float curY, float, float, int handle)
{
    PointF moved;
    if (!DraggedPoint(x, y, w, h, curX, curY, handle, moved))
        return;
    // Swapping the moved point in lets AddToPath draw the preview with the same code as the final
    // outline; putting the old one back leaves the shape unchanged until ApplyAdjust.
    const PointF kept = Points[handle];
    Points[handle] = moved;
    AddToPath(path, x, y, w, h);
    Points[handle] = kept;
}
