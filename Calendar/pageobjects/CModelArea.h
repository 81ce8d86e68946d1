#pragma once
// CModelArea: a photo area of a page template, a rectangle on the page (possibly turned and outlined)
// into which one picture of the page belongs. The page record keeps its areas, links each picture whose
// centre lies on an area's centre to that area, and the canvas paints the areas among the page objects
// by their layer number.

#include "Calendar/outlines/CFontElement.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

#include <memory>

namespace Gdiplus
{
class Bitmap;
}

class CModelArea : public CObject
{
    DECLARE_RUNTIME_CLASS(CModelArea)

public:
    CModelArea();
    ~CModelArea() override;
    CModelArea(const CModelArea&) = delete;
    CModelArea& operator=(const CModelArea&) = delete;

    // Writes schema 5; reads schemas 1 to 5. A record that fails to read shows its message once, sets
    // theEnvParam.LoadError and raises CArchiveException with the cause none (see RecordErrors.h); errors
    // while storing pass on.
    void Serialize(CArchive& ar) override;
    // A deep copy: outline elements, styles and the cached picture copied.
    std::unique_ptr<CModelArea> Clone() const;

    // The area's share of the document's resource operations; a locked area takes no part.
    void CollectResources(CStringArray& names, CUIntArray& storeKinds) const;
    void RenameResources(const CStringArray& oldNames, const CStringArray& newNames);
    void MakeLibraryNamesRelative(const CString& folder);

    // Layer number: the canvas paints the area before the first object whose LayerKey is larger.
    int Param1 = 0;
    int Param2 = 0;
    int Param3 = 0;
    // In the units of the page size of the page record.
    RectF Frame;
    double Angle = 0.0;
    double Skew1 = 0.0;
    double Skew2 = 0.0;
    double Skew3 = 0.0;
    double Skew4 = 0.0;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    // 3: the area lies on one half of a spread, AreaSide 1 left or 2 right.
    int AreaType = 3;
    int AreaSide = 0;
    int Option = 0;
    // A locked area takes no picture and no part in the resource operations.
    BOOL Locked = FALSE;
    CResImage ResImage1;
    CResImage ResImage2;
    std::unique_ptr<Gdiplus::Bitmap> CacheBitmap;
    COwnedObArray<CFontstyle> Styles;
    COwnedObArray<CFontElement> OutlineElements;
};
