#pragma once
// CCanvasUndo: one page with everything the canvas needs to show and edit it again: the page objects
// with their paint order and selection, the model areas and the two page-template objects, the
// background, the style for new text, zoom and scroll, the page geometry and the text-editing state.
// It is both the canvas's undo snapshot and the album's page record; the album writes it directly,
// without a class tag.
//
// The page objects are shared: the undo states of a page, the album's copy of it and copies of the
// record refer to one object for each state an object had, and never change it. Whatever must change an
// object of a record (renaming resources, linking model areas) replaces it in this record by a copy.

#include "Calendar/pageobjects/CModelArea.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CaretInfo.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/Geometry.h"

#include <memory>
#include <vector>

namespace Gdiplus
{
class Bitmap;
}

class CCanvasUndo : public CObject
{
    DECLARE_RUNTIME_CLASS(CCanvasUndo)

public:
    // An empty page: no objects, two empty template slots, no focus, zoom level 1.
    CCanvasUndo();
    ~CCanvasUndo() override;
    CCanvasUndo(const CCanvasUndo&) = delete;
    CCanvasUndo& operator=(const CCanvasUndo&) = delete;

    // Writes the "$$V3" layout (only the objects that are painted and not deleted, in paint order);
    // reads it and the four older layouts. A page that fails to read shows its message once, sets
    // theEnvParam.LoadError and raises CArchiveException with the cause none (see RecordErrors.h);
    // errors while storing pass on.
    void Serialize(CArchive& ar) override;
    // A copy for the undo ring and the album: model areas copied, page objects shared.
    std::unique_ptr<CCanvasUndo> Clone() const;

    // The page's share of the document's resource operations.
    void CollectResources(CStringArray& names, CUIntArray& storeKinds) const;
    void RenameResources(CStringArray& oldNames, CStringArray& newNames);
    void MakeLibraryNamesRelative(const CString& folder);
    // Links each picture to the first unlocked model area whose centre lies less than one page unit
    // from the picture's centre (ModelAreaIndex, -1 for none).
    void LinkModelAreas();

    std::unique_ptr<Gdiplus::Bitmap> PageBitmap;
    CResImage Background;
    // Background layout: 1 centred, 2 cropped and stretched, 3 tiled.
    int PageMode = 3;
    COwnedObArray<CModelArea> ModelAreas;
    // Deleted objects are not written.
    CSharedObArray<CRendImage> Elements;
    // Exactly two entries, left and right page-template object, null when absent.
    CSharedObArray<CRendImage> TemplateObjects;
    int FocusIndex = -1;
    CUIntArray Selection;
    // 1 to 6, an index into theEnvParam.ZoomFactors; 6 is the free factor.
    int ZoomLevel = 1;
    float ScrollX = 0.0f;
    float ScrollY = 0.0f;
    int SavedInt1 = 0;
    int SavedInt2 = 0;
    CFontstyle TextStyle;
    // Paint order: element indices, bottom first.
    CUIntArray ZOrder;
    RECT PageRect;
    RECT PageRect2;
    // Page size in millimetres as the canvas's page geometry holds it.
    float PageSizeX = 0.0f;
    float PageSizeY = 0.0f;
    // 1000 for the last page of a spread album.
    int PageNumber = 0;
    // Background scale index 0 to 3.
    int SavedInt3 = 1;
    int MorphFlag = 0;
    int TextEditState = 0;
    int EditElement = -1;
    CaretInfo Caret;
    float GridLineX = 10.0f;
    float GridLineY = 10.0f;
    // Objects are not clipped to their half page.
    BOOL FullPageClip = FALSE;

private:
    // The elements Serialize writes, in paint order: each painted, existing, undeleted element once.
    std::vector<int> WrittenElements() const;
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    // Replaces each legacy text object (kind 7) by word art made from it.
    void ConvertLegacyTexts();
    // The object of the slot, first replaced by a copy of its own when other records share it.
    static CRendImage* OwnObject(std::shared_ptr<CRendImage>& slot);
};
