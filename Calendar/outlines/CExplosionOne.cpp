/*
 * Draws the first built-in burst straight from the shared table of CExplosion, so the object holds
 * no points of its own and a clone needs nothing beyond the base fields.
 */
#include "Calendar/outlines/CExplosionOne.h"

#include "Calendar/outlines/CExplosion.h"

IMPLEMENT_RUNTIME_CLASS(CExplosionOne, CFontElement, VERSIONABLE_SCHEMA | 6)

CExplosionOne::CExplosionOne() : CFontElement(FE_EXPLOSIONONE) {}

std::unique_ptr<CFontElement> CExplosionOne::Clone() const
{
    auto copy = std::make_unique<CExplosionOne>();
    CopyBaseFieldsTo(*copy, false, true);
    return copy;
}

void CExplosionOne::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const CExplosion::Table& table = CExplosion::GetTable(1);
    // Set before the polygon is added, because the table's points are given in the units of this
    // frame.
    DesignRect = table.Frame;
    AddMappedPolygon(path, table.Points, table.Count, x, y, w, h);
}
