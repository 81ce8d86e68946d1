/*
 * Decodes the packed bytes of an outline preset into outline elements. BuildOutlinePreset walks
 * the records, turns each point's code and magnitude into a drag weight through PresetDragWeight,
 * and lets BuildElement choose the class by the type byte. The fields common to the element
 * classes are filled in afterwards, and the list takes ownership. Data that ends early stops the
 * walk, and elements added up to then stay in the list.
 */
#include "Calendar/pageobjects/OutlinePresets.h"

#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CFontArc.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr size_t HeaderSize = 2;
constexpr size_t RecordHeaderSize = 38;
constexpr size_t PointRecordSize = 8;
constexpr BYTE NoHandle = 255;
// Weight code of a point whose element does not follow the drags of the other elements.
constexpr int OpUnlinked = 5;
constexpr double DegreesToRadians = OUTLINE_PI / 180.0;

enum PresetElementType
{
    PRESET_POLYLINE = 1,
    PRESET_ARC = 2,
    PRESET_BEZIER = 3,
    PRESET_3PCIRCLE = 5,
    PRESET_ELLIPSE = 6,
    PRESET_BSPLINE = 7,
};

// Words are unsigned: the bytes 0x2C 0x01 give 300, which ReadTenths turns into 30.0, so a stored
// coordinate cannot be negative.
WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// A stored coordinate pair in design units.
PointF ReadTenths(const BYTE* p)
{
    return PointF(ReadWord(p) / 10.0f, ReadWord(p + 2) / 10.0f);
}

// Needs at least four points and three weights, whatever count says, because the arc, circle and
// ellipse cases read fixed slots. Slots that hold angles contain degrees in tenths like the
// coordinates, and are converted to radians here.
std::unique_ptr<CFontElement> BuildElement(int type, int side, const std::vector<PointF>& points,
                                           const std::vector<PointF>& weights, int count)
{
    switch (type)
    {
    case PRESET_POLYLINE:
        return std::make_unique<CFontPolyline>(points.data(), weights.data(), count);
    case PRESET_BEZIER:
        return std::make_unique<CFontBezier>(points.data(), weights.data(), count);
    case PRESET_ARC:
    {
        auto arc = std::make_unique<CFontArc>(side, points[0].X, points[0].Y, points[2].X,
                                              points[1].X * DegreesToRadians, points[1].Y * DegreesToRadians);
        std::copy_n(weights.begin(), 3, arc->DragWeights);
        return arc;
    }
    case PRESET_3PCIRCLE:
    {
        auto circle =
            std::make_unique<CFont3pCircle>(side, points[0].X, points[0].Y, points[1].X, points[1].Y,
                                            points[2].X, points[2].Y, points[3].X * DegreesToRadians);
        std::copy_n(weights.begin(), 3, circle->DragWeights);
        return circle;
    }
    case PRESET_ELLIPSE:
    {
        auto ellipse = std::make_unique<CFontEllipse>(points[0].X, points[0].Y, points[1].X, points[1].Y, 0.0,
                                                      OUTLINE_2PI, side);
        std::copy_n(weights.begin(), 3, ellipse->DragWeights);
        return ellipse;
    }
    case PRESET_BSPLINE:
        // This class gets no drag weights; the ones read for its points are dropped.
        return std::make_unique<CBSpline>(points.data(), count, CBSpline::OPEN);
    default:
        return nullptr;
    }
}
} // namespace

// Codes above 100 are read digit by digit. For op 123 and w 0.5 the hundreds give +1, the tens
// digit 2 gives -1 and the units give 3, so the result is (0.5, -1.5). A tens digit of 0 leaves y
// at 0, and any tens digit from 2 up means negative.
PointF PresetDragWeight(int op, float w)
{
    switch (op)
    {
    case 1:
        return PointF(w, 0);
    case 2:
        return PointF(0, w);
    case 3:
        return PointF(-w, 0);
    case 4:
        return PointF(0, -w);
    default:
        break;
    }
    if (op <= 100 || op > 255)
        return PointF(0, 0);
    const float a = op / 100 == 1 ? 1.0f : -1.0f;
    const int tens = (op % 100) / 10;
    const float t = tens == 0 ? 0.0f : (tens == 1 ? 1.0f : -1.0f);
    const float u = static_cast<float>(op % 10);
    return PointF(a * w, t * u * w);
}

void BuildOutlinePreset(const BYTE* data, size_t size, int ownerKind, COwnedObArray<CFontElement>& elements,
                        int& layout)
{
    if (!data || size < HeaderSize)
        return;
    layout = data[0];
    const int count = data[1];
    size_t offset = HeaderSize;
    for (int e = 0; e < count; ++e)
    {
        // Both size checks keep offset at or below size, so this unsigned subtraction cannot wrap.
        if (size - offset < RecordHeaderSize)
            return;
        const BYTE* record = data + offset;
        const int n = record[36];
        // A record with 3 points takes 38 + 8 * 3 = 62 bytes.
        const size_t recordSize = RecordHeaderSize + PointRecordSize * n;
        if (size - offset < recordSize)
            return;
        // Advancing before the element is built lets an unknown type be skipped with continue
        // while the walk goes on at the next record.
        offset += recordSize;

        // Arcs, circles and ellipses read up to four points and three weights whatever n is: the missing
        // ones count as (0, 0).
        const size_t slots = std::max<size_t>(n, 4);
        std::vector<PointF> points(slots, PointF(0, 0));
        std::vector<PointF> weights(slots, PointF(0, 0));
        BOOL linked = TRUE;
        for (int i = 0; i < n; ++i)
        {
            const BYTE* p = record + RecordHeaderSize + PointRecordSize * i;
            points[i] = ReadTenths(p);
            const int op = p[4];
            // The magnitude is kept in hundredths, so 150 means a weight of 1.5.
            weights[i] = PresetDragWeight(op, ReadWord(p + 6) / 100.0f);
            // One such point unlinks the whole element; its own weight comes out as (0, 0), since
            // PresetDragWeight has no case for this code.
            if (op == OpUnlinked)
                linked = FALSE;
        }
        const int side = record[2];
        std::unique_ptr<CFontElement> element = BuildElement(record[0], side, points, weights, n);
        if (!element)
            continue;
        element->HandleIndex = record[1] == NoHandle ? -1 : record[1];
        element->TrackStart = ReadTenths(record + 4);
        element->TrackEnd = ReadTenths(record + 12);
        element->Side = side;
        // The record holds two corners, while RectF wants a corner and a size.
        const PointF topLeft = ReadTenths(record + 20);
        const PointF bottomRight = ReadTenths(record + 28);
        element->DesignRect =
            RectF(topLeft.X, topLeft.Y, bottomRight.X - topLeft.X, bottomRight.Y - topLeft.Y);
        element->Linked = linked;
        element->FigureMode = ownerKind;
        elements.Add(std::move(element));
    }
}
