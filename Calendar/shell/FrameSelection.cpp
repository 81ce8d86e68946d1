/*
 * Takes a snapshot of a canvas's selection and answers the ribbon's questions from it. Of fills
 * the fields in order: the count, the validated focus object, then the text that object offers,
 * stopping early without a canvas or focus so that the rest keep their defaults. Later queries
 * combine these fields with live reads through Canvas, so a snapshot holds only while that canvas
 * exists and its selection is unchanged.
 */
#include "Calendar/shell/FrameSelection.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"

namespace
{

// The part text a comic shape edits, as the canvas's keys see it.
CArtfont* CanvasComicText(CRendImage* comic)
{
    return CCanvasView::EditedTextOf(comic);
}

// Never null, since SetComicEditedTextQuery turns null into the default; Of therefore calls it
// unchecked.
ComicEditedTextQuery ComicQuery = &CanvasComicText;

// The object at an index of the canvas's elements when it is valid, else null.
CRendImage* ValidElement(CCanvasView& canvas, int index)
{
    if (index < 0 || index >= canvas.Elements.GetSize())
        return nullptr;
    CRendImage* element = canvas.Elements[index];
    return element != nullptr && element->IsEditable() ? element : nullptr;
}

} // namespace

void SetComicEditedTextQuery(ComicEditedTextQuery query)
{
    ComicQuery = query != nullptr ? query : &CanvasComicText;
}

FrameSelection FrameSelection::Current()
{
    DesignerView* view = theEnvParam.CurrentView;
    return Of(view != nullptr ? view->CanvasView : nullptr);
}

FrameSelection FrameSelection::Of(CCanvasView* canvas)
{
    FrameSelection selection;
    selection.Canvas = canvas;
    if (canvas == nullptr)
        return selection;
    // Set before the focus check, so a selection without a valid focus object still reports its
    // size.
    selection.SelectedCount = static_cast<int>(canvas->Selection.GetSize());
    selection.Focus = ValidElement(*canvas, canvas->FocusIndex);
    if (selection.Focus == nullptr)
        return selection;
    selection.FocusKind = selection.Focus->Kind;
    if (selection.FocusKind == KIND_CALENDAR)
        if (auto* calendar = dynamic_cast<CCalendarImage*>(selection.Focus))
            selection.CalendarItem = calendar->GetSelectedItem();
    if (selection.FocusKind == KIND_CARTOON)
        selection.ComicText = ComicQuery(selection.Focus);
    return selection;
}

bool FrameSelection::IsText() const
{
    return FocusKind == KIND_ARTFONT || CalendarItem != nullptr || ComicText != nullptr;
}

bool FrameSelection::AllSelectedOfKind(int kindA, int kindB) const
{
    // A single selected object gives false even when its kind matches.
    if (Canvas == nullptr || SelectedCount <= 1)
        return false;
    for (int i = 0; i < SelectedCount; ++i)
    {
        const int index = static_cast<int>(Canvas->Selection[i]);
        // Selection holds indexes into Elements; one stale index or empty slot makes the whole
        // answer false instead of being skipped.
        if (index < 0 || index >= Canvas->Elements.GetSize() || Canvas->Elements[index] == nullptr)
            return false;
        const int kind = Canvas->Elements[index]->Kind;
        if (kind != kindA && kind != kindB)
            return false;
    }
    return true;
}

bool FrameSelection::FocusIsTopmost() const
{
    const int count = Canvas != nullptr ? static_cast<int>(Canvas->ZOrder.GetSize()) : 0;
    // ZOrder holds element indexes from bottom to top: with {2, 0, 1}, a FocusIndex of 1 is
    // topmost and 2 is bottom.
    return count > 0 && static_cast<int>(Canvas->ZOrder[count - 1]) == Canvas->FocusIndex;
}

bool FrameSelection::FocusIsBottom() const
{
    const int count = Canvas != nullptr ? static_cast<int>(Canvas->ZOrder.GetSize()) : 0;
    return count > 0 && static_cast<int>(Canvas->ZOrder[0]) == Canvas->FocusIndex;
}

CaretInfo FrameSelection::GetCaretInfo() const
{
    CaretInfo caret; // Found clear without a canvas
    if (Canvas != nullptr)
        Canvas->GetCaretInfo(&caret);
    return caret;
}

int FrameSelection::ZoomLevel() const
{
    return Canvas != nullptr ? Canvas->ZoomLevel : 1;
}

int FrameSelection::MorphFlag() const
{
    return Canvas != nullptr ? Canvas->MorphFlag : 0;
}
