// The shape factory: every gallery and comic id gives its element, the comic ids repeat at id + 20, and
// every other id gives nothing.

#include "Calendar/outlines/ShapeFactory.h"

#include "Calendar/outlines/CDrumShape.h"
#include "Calendar/outlines/CExplosion.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CHexagon.h"
#include "Calendar/outlines/COctagon.h"
#include "Calendar/outlines/CParallelQuad.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/CStar.h"

#include "OutlineTestSupport.h"

#include <cstring>

using namespace OutlineTest;

namespace
{

// The tests ask CreateShapeByType for an element by id and compare it with the expected settings.
// Describe turns the defining fields of whichever class comes back into one line of text, so a
// single table can cover elements of different types. Settings outside that text are checked on
// selected ids, the repeated comic ids are compared through their serialized bytes, and ids around
// and between the valid ranges must give null.
class ShapeFactoryTest : public OutlineFixture
{
};

// One id with the runtime class and the text expected for it. The text must match the output of
// Describe character for character, blanks included.
struct Row
{
    int Id;
    const char* ClassName;
    // The defining parameters as text, compared with the element's own.
    std::string Parameters;
};

// The first cast that succeeds decides which fields are written. An element matching no branch,
// such as the pentagon or the heart, gives only the common tail, so its text begins with a blank.
std::string Describe(const CFontElement& e)
{
    // The stream keeps its default six significant digits, which is why a full turn reads 6.28319
    // in the table.
    std::ostringstream out;
    if (auto* s = dynamic_cast<const CStar*>(&e))
        out << s->PointCount << " " << s->InnerRatio;
    else if (auto* r = dynamic_cast<const CRoundRectangle*>(&e))
        out << r->CornerRadius;
    else if (auto* q = dynamic_cast<const CParallelQuad*>(&e))
        out << q->Variant << " " << q->Inset;
    else if (auto* o = dynamic_cast<const COctagon*>(&e))
        out << o->Variant << " " << o->Inset;
    else if (auto* h = dynamic_cast<const CHexagon*>(&e))
        out << h->Inset;
    else if (auto* x = dynamic_cast<const CExplosion*>(&e))
        out << x->Variant << " " << x->Points.GetSize();
    else if (auto* d = dynamic_cast<const CDrumShape*>(&e))
        out << d->CornerInset << " " << d->SideBulge << " " << d->TopBulge;
    else if (auto* l = dynamic_cast<const CFontEllipse*>(&e))
        out << l->CenterX << " " << l->CenterY << " " << l->RadiusX << " " << l->RadiusY << " "
            << l->StartAngle << " " << l->EndAngle;
    else if (auto* p = dynamic_cast<const CFontPolyline*>(&e))
        out << p->Points.GetSize();
    else if (auto* b = dynamic_cast<const CFontBezier*>(&e))
        out << b->ThroughPoints.GetSize();
    out << " handles " << e.HandlesEnabled << " index " << e.HandleIndex;
    return out.str();
}

TEST_F(ShapeFactoryTest, EveryIdOfTheTableGivesItsElement)
{
    // Centre (150, 150), both radii 150 and a full turn: the circle that touches all four sides of
    // the design square. Three ids share it and differ only in the tail, where 701 has handle
    // index 3.
    const std::string circle = "150 150 150 150 0 6.28319";
    // Equal geometry does not mean equal settings: 455 and 722 are both explosion variant 3 with
    // 20 points, but only 722 has its handles enabled.
    const Row rows[] = {
        {450, "CFontEllipse", circle + " handles 1 index -1"},
        {451, "CStar", "36 0.8 handles 1 index -1"},
        {452, "CRoundRectangle", "30 handles 1 index -1"},
        {453, "CRoundRectangle", "0 handles 0 index -1"},
        {454, "CStar", "10 0.8 handles 1 index -1"},
        {455, "CExplosion", "3 20 handles 0 index -1"},
        {456, "CDrumShape", "30 0 0 handles 0 index -1"},
        {457, "CFontEllipse", circle + " handles 1 index -1"},
        {698, "CFontPolyline", "2 handles 1 index -1"},
        {699, "CFontBezier", "3 handles 1 index -1"},
        {700, "CRoundRectangle", "0 handles 0 index -1"},
        {701, "CFontEllipse", circle + " handles 1 index 3"},
        {702, "CRoundRectangle", "30 handles 1 index -1"},
        {703, "CParallelQuad", "1 60 handles 1 index -1"},
        {704, "CParallelQuad", "4 0 handles 1 index -1"},
        {705, "CParallelQuad", "2 60 handles 1 index -1"},
        {706, "CParallelQuad", "3 60 handles 1 index -1"},
        {707, "CPentagon", " handles 1 index -1"},
        {708, "CHexagon", "75 handles 1 index -1"},
        {709, "COctagon", "1 87.868 handles 1 index -1"},
        {710, "COctagon", "2 50 handles 1 index -1"},
        {711, "COctagon", "3 50 handles 1 index -1"},
        {712, "CHeart", " handles 1 index -1"},
        {713, "CFontPolyline", "4 handles 1 index 1"},
        {714, "CExplosion", "1 24 handles 1 index -1"},
        {715, "CExplosion", "2 28 handles 1 index -1"},
        {716, "CStar", "4 0.4 handles 1 index -1"},
        {717, "CStar", "5 0.39 handles 1 index -1"},
        {718, "CStar", "8 0.765 handles 1 index -1"},
        {719, "CStar", "16 0.8 handles 1 index -1"},
        {720, "CStar", "24 0.8 handles 1 index -1"},
        {721, "CStar", "32 0.8 handles 1 index -1"},
        {722, "CExplosion", "3 20 handles 1 index -1"},
        {723, "CDrumShape", "0 20 30 handles 1 index -1"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Id);
        const auto element = CreateShapeByType(row.Id, 11);
        // Stops the test at a null element, since the checks below dereference it.
        ASSERT_TRUE(element);
        EXPECT_STREQ(element->GetRuntimeClass()->m_lpszClassName, row.ClassName);
        EXPECT_EQ(Describe(*element), row.Parameters);
        // The second argument of the factory must arrive unchanged in the element's FigureMode.
        EXPECT_EQ(element->FigureMode, 11);
        if (std::strcmp(row.ClassName, "CExplosion") == 0)
        {
            // An explosion takes its design rectangle from the table of its variant instead of the
            // common 300 x 300 square.
            const RectF frame = CExplosion::GetTable(static_cast<CExplosion&>(*element).Variant).Frame;
            EXPECT_EQ(element->DesignRect, frame);
        }
        else
            EXPECT_EQ(element->DesignRect, RectF(0, 0, 300, 300));
    }
}

TEST_F(ShapeFactoryTest, FurtherSettingsOfTheTable)
{
    const auto ellipse = CreateShapeByType(450, 15);
    const auto& circle = dynamic_cast<CFontEllipse&>(*ellipse);
    // The weights hold one entry per adjustable point, and here they have only y parts, in line
    // with the vertical track from the centre to the bottom edge.
    EXPECT_EQ(circle.DragWeights[0], PointF(0, 0));
    EXPECT_EQ(circle.DragWeights[1], PointF(0, 1));
    EXPECT_EQ(circle.DragWeights[2], PointF(0, -1));
    EXPECT_EQ(circle.TrackStart, PointF(150, 150));
    EXPECT_EQ(circle.TrackEnd, PointF(150, 300));
    EXPECT_EQ(circle.Side, 1);

    const auto line = CreateShapeByType(698, 11);
    EXPECT_EQ(static_cast<CFontPolyline&>(*line).Points, CPointFArray({{0, 0}, {300, 300}}));
    EXPECT_EQ(line->TrackEnd, PointF(150, 300));

    const auto arch = CreateShapeByType(699, 11);
    EXPECT_EQ(arch->Linked, 0);
    EXPECT_EQ(static_cast<CFontBezier&>(*arch).ThroughPoints, CPointFArray({{0, 300}, {150, 0}, {300, 300}}));
    EXPECT_EQ(arch->TrackEnd, PointF(300, 300));

    const auto rectangle = CreateShapeByType(700, 11);
    EXPECT_EQ(rectangle->TrackStart, PointF(150, 150));

    const auto triangle = CreateShapeByType(713, 11);
    const auto& polyline = static_cast<CFontPolyline&>(*triangle);
    // Three corners need four points because the first is repeated to close the outline, which is
    // the 4 in the table above.
    EXPECT_EQ(polyline.Points, CPointFArray({{0, 300}, {150, 0}, {300, 300}, {0, 300}}));
    // Only the apex, index 1, has a weight, and only in x. It can slide sideways while the base
    // stays, and the row for 713 names the same index as its handle.
    EXPECT_EQ(polyline.DragWeights, CPointFArray({{0, 0}, {1, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(polyline.HandleOffset, PointF(10, -15));
    EXPECT_EQ(polyline.TrackEnd, PointF(300, 0));
}

TEST_F(ShapeFactoryTest, ComicIdsRepeatTwentyHigher)
{
    for (int id = 450; id <= 457; ++id)
    {
        SCOPED_TRACE(id);
        auto first = CreateShapeByType(id, 15);
        auto second = CreateShapeByType(id + 20, 15);
        ASSERT_TRUE(first && second);
        // Comparing the stored bytes covers every field that Serialize writes without listing
        // them: 450 must equal 470, and so on up to 457 and 477.
        EXPECT_EQ(Store([&](CArchive& ar) { first->Serialize(ar); }),
                  Store([&](CArchive& ar) { second->Serialize(ar); }));
    }
}

TEST_F(ShapeFactoryTest, EveryOtherIdGivesNothing)
{
    // The list holds the neighbours of each valid range, 449 and 458, 469 and 478, 697 and 724,
    // along with values in the gaps and far outside.
    for (int id : {-1, 0, 449, 458, 463, 469, 478, 500, 697, 724, 1000})
        EXPECT_FALSE(CreateShapeByType(id, 11)) << id;
}

} // namespace
