#include "Calendar/pageobjects/CRendImage.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/Matrix.h"

IMPLEMENT_RUNTIME_CLASS(CRendImage, CObject, VERSIONABLE_SCHEMA | 7)

CRendImage::CRendImage() = default;
CRendImage::~CRendImage() = default;

// Interface skeleton: the base behaviour is filled in with the page-object base.
void CRendImage::Serialize(CArchive& ar) {}
BOOL CRendImage::IsEditable()
{
    return !Deleted && !Rendering;
}
std::unique_ptr<CRgn> CRendImage::GetHitRegion(float scale, int dx, int dy)
{
    return nullptr;
}
void CRendImage::ReloadPicture() {}
void CRendImage::CopyAttributesTo(CRendImage* target) {}
std::unique_ptr<CRendImage> CRendImage::Clone()
{
    return nullptr;
}
int CRendImage::Draw(Gdiplus::Graphics* graphics, float scale, Gdiplus::Bitmap* picture, BOOL markDirty)
{
    return 0;
}
void CRendImage::CopyFormat() {}
void CRendImage::ApplyFormat(BOOL rebuildOutline) {}
RectF* CRendImage::GetEffectBounds(RectF* out, float left, float top, float right, float bottom)
{
    *out = RectF(left, top, right, bottom);
    return out;
}
void CRendImage::CollectResources(CStringArray& names, CUIntArray& storeKinds) {}
void CRendImage::RenameResources(CStringArray& oldNames, CStringArray& newNames) {}
void CRendImage::MakeLibraryNamesRelative(CString folder) {}
RectF CRendImage::RotateRectAboutPivot(float x, float y, float w, float h, float pivotX, float pivotY)
{
    return RectF(x, y, w, h);
}
void CRendImage::UnrotatePoint(PointF& point) {}
