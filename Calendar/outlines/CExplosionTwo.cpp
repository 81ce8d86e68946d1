/*
 * Draws the second built-in burst straight from the shared table of CExplosion; with no points of
 * its own, a clone is complete once the base fields are copied.
 */
#include "Calendar/outlines/CExplosionTwo.h"

#include "Calendar/outlines/CExplosion.h"

IMPLEMENT_RUNTIME_CLASS(CExplosionTwo, CFontElement, VERSIONABLE_SCHEMA | 6)

CExplosionTwo::CExplosionTwo() : CFontElement(FE_EXPLOSIONTWO) {}

std::unique_ptr<CFontElement> CExplosionTwo::Clone() const
{
    auto copy = std::make_unique<CExplosionTwo>();
    CopyBaseFieldsTo(*copy, false, true);
    return copy;
}

void CExplosionTwo::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const CExplosion::Table& table = CExplosion::GetTable(2);
    // The frame goes in first, since the polygon's points are measured in its units, 14.2 wide and
    // 13 high.
    DesignRect = table.Frame;
    AddMappedPolygon(path, table.Points, table.Count, x, y, w, h);
}
