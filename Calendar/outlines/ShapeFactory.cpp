/*
 * Turns a shape id into a new outline element with its starting geometry, handle settings and
 * owner kind. CreateShapeByType lets Build choose the class and its numbers, then sets what the
 * shapes have in common: the design rectangle, except for bursts, and FigureMode. The coordinates
 * and radii given in Build are therefore meant for a 300 x 300 frame. An id without a shape comes
 * back from Build as null and is passed on as null.
 */
#include "Calendar/outlines/ShapeFactory.h"

#include "Calendar/outlines/CDrumShape.h"
#include "Calendar/outlines/CExplosion.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CHeart.h"
#include "Calendar/outlines/CHexagon.h"
#include "Calendar/outlines/COctagon.h"
#include "Calendar/outlines/CParallelQuad.h"
#include "Calendar/outlines/CPentagon.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/CStar.h"

namespace
{

// The full circle of the ellipse shapes: its handle drag grows it symmetrically upward and downward.
std::unique_ptr<CFontElement> MakeCircle()
{
    auto ellipse = std::make_unique<CFontEllipse>(150.0f, 150.0f, 150.0, 150.0, 0.0, OUTLINE_2PI, 1);
    // Entries 1 and 2 carry opposite vertical weights and entry 0 none, which is what makes the
    // growth symmetric; changing one sign alone would break that.
    ellipse->DragWeights[0] = PointF(0, 0);
    ellipse->DragWeights[1] = PointF(0, 1);
    ellipse->DragWeights[2] = PointF(0, -1);
    ellipse->TrackStart = PointF(150, 150);
    ellipse->TrackEnd = PointF(150, 300);
    return ellipse;
}

// T needs a constructor taking one float and a public Variant member, which is set afterwards
// because the constructor call passes only the inset.
template <typename T> std::unique_ptr<CFontElement> WithVariant(float inset, int variant)
{
    auto element = std::make_unique<T>(inset);
    element->Variant = variant;
    return element;
}

std::unique_ptr<CFontElement> WithoutHandles(std::unique_ptr<CFontElement> element)
{
    // With the flag cleared, CRoundRectangle::GetAdjustHandles returns FALSE and adds no handle.
    element->HandlesEnabled = FALSE;
    return element;
}

std::unique_ptr<CFontElement> Build(int id)
{
    // The second comic set repeats the first.
    if (id >= 470 && id <= 477)
        id -= 20;
    // Ids 470 to 477 must be folded before this point: they have no cases of their own and would
    // end in the default as null.
    switch (id)
    {
    case 450:
    case 457:
        return MakeCircle();
    case 451:
        // 36 points make 72 vertices, 5 degrees apart, alternating between radius 150 and 0.8 *
        // 150 = 120.
        return std::make_unique<CStar>(36, 0.8f);
    case 452:
    case 702:
        return std::make_unique<CRoundRectangle>(30.0f);
    case 453:
        // Radius 0 gives square corners, and without handles the user cannot round them by
        // dragging. Id 700 is the same plain rectangle with its own track ends.
        return WithoutHandles(std::make_unique<CRoundRectangle>(0.0f));
    case 454:
        return std::make_unique<CStar>(10, 0.8f);
    case 455:
        return WithoutHandles(std::make_unique<CExplosion>(3));
    case 456:
        return WithoutHandles(std::make_unique<CDrumShape>(30.0f, 0.0f, 0.0f));
    case 698:
    {
        const PointF points[2] = {{0, 0}, {300, 300}};
        auto line = std::make_unique<CFontPolyline>(points, 2);
        line->TrackStart = PointF(150, 150);
        line->TrackEnd = PointF(150, 300);
        return line;
    }
    case 699:
    {
        const PointF points[3] = {{0, 300}, {150, 0}, {300, 300}};
        auto arch = std::make_unique<CFontBezier>(points, nullptr, 3);
        arch->Linked = FALSE;
        arch->TrackStart = PointF(0, 0);
        arch->TrackEnd = PointF(300, 300);
        return arch;
    }
    case 700:
    {
        auto rectangle = std::make_unique<CRoundRectangle>();
        rectangle->HandlesEnabled = FALSE;
        rectangle->TrackStart = PointF(150, 150);
        rectangle->TrackEnd = PointF(150, 300);
        return rectangle;
    }
    case 701:
    {
        auto circle = MakeCircle();
        // Only the handle index sets this circle apart from the comic ids 450 and 457.
        circle->HandleIndex = 3;
        return circle;
    }
    case 703:
        return WithVariant<CParallelQuad>(60.0f, CParallelQuad::PARALLELOGRAM);
    case 704:
        return WithVariant<CParallelQuad>(0.0f, CParallelQuad::DIAMOND);
    case 705:
        return WithVariant<CParallelQuad>(60.0f, CParallelQuad::TRAPEZOID_NARROW_TOP);
    case 706:
        return WithVariant<CParallelQuad>(60.0f, CParallelQuad::TRAPEZOID_NARROW_BOTTOM);
    case 707:
        return std::make_unique<CPentagon>();
    case 708:
        return std::make_unique<CHexagon>(75.0f);
    case 709:
        // With corners cut by 87.868, each side keeps 300 - 2 * 87.868 = 124.264, and each cut is
        // 87.868 * 1.41421, also about 124.264, so the eight sides are equal.
        return WithVariant<COctagon>(87.868f, COctagon::OCTAGON);
    case 710:
        return WithVariant<COctagon>(50.0f, COctagon::CROSS);
    case 711:
        return WithVariant<COctagon>(50.0f, COctagon::CONCAVE_CORNERS);
    case 712:
        return std::make_unique<CHeart>();
    case 713:
    {
        // A closed triangle whose apex follows sideways drags.
        const PointF points[4] = {{0, 300}, {150, 0}, {300, 300}, {0, 300}};
        // One weight for each point, in the same order. Only point 1, the apex that HandleIndex
        // names, moves, and only along x; the first and last points coincide and both have weight
        // zero, so the triangle stays closed during a drag.
        const PointF weights[4] = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
        auto triangle = std::make_unique<CFontPolyline>(points, weights, 4);
        triangle->HandleIndex = 1;
        triangle->HandleOffset = PointF(10, -15);
        // The track is the top edge, the line along which the apex slides.
        triangle->TrackStart = PointF(0, 0);
        triangle->TrackEnd = PointF(300, 0);
        return triangle;
    }
    case 714:
        return std::make_unique<CExplosion>(1);
    case 715:
        return std::make_unique<CExplosion>(2);
    case 716:
        return std::make_unique<CStar>(4, 0.4f);
    case 717:
        // The count of five also makes CStar::AddToPath start at -18 degrees, which sets the star
        // upright.
        return std::make_unique<CStar>(5, 0.39f);
    case 718:
        return std::make_unique<CStar>(8, 0.765f);
    case 719:
        return std::make_unique<CStar>(16, 0.8f);
    case 720:
        return std::make_unique<CStar>(24, 0.8f);
    case 721:
        return std::make_unique<CStar>(32, 0.8f);
    case 722:
        return std::make_unique<CExplosion>(3);
    case 723:
        return std::make_unique<CDrumShape>(0.0f, 20.0f, 30.0f);
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CFontElement> CreateShapeByType(int id, int ownerKind)
{
    std::unique_ptr<CFontElement> element = Build(id);
    if (!element)
        return nullptr;
    // A burst keeps the frame of its point table.
    if (element->TypeId != FE_EXPLOSION)
        element->DesignRect = RectF(0, 0, 300, 300);
    // Set on each element made here, bursts included.
    element->FigureMode = ownerKind;
    return element;
}
