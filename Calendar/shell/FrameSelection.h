#pragma once
// FrameSelection: what the main frame's ribbon refresh and update rules know of the page's selection,
// read from the canvas of the main view (theEnvParam.CurrentView). With no view or no canvas there is
// no focus object and nothing is selected.
//
// The focus object counts only when it is valid: its index lies inside the canvas's elements, the slot
// holds an object and that object is editable (not deleted, not being rendered). "Text" is word art, a
// calendar with a selected item, or a comic shape whose part text is being edited.

#include "Calendar/pageobjects/CaretInfo.h"

class CArtfont;
class CCanvasView;
class CRendImage;

// How the frame learns the text a comic shape is editing; the default asks the comic for the part text
// under edit (none unless the canvas is editing text). Tests may install their own; null restores it.
using ComicEditedTextQuery = CArtfont* (*)(CRendImage* comic);
void SetComicEditedTextQuery(ComicEditedTextQuery query);

class FrameSelection
{
public:
    // The selection of theEnvParam.CurrentView's canvas.
    static FrameSelection Current();
    static FrameSelection Of(CCanvasView* canvas);

    CCanvasView* Canvas = nullptr;
    // The valid focus object and its kind code; null and -1 when there is none.
    CRendImage* Focus = nullptr;
    int FocusKind = -1;
    // Number of selected objects.
    int SelectedCount = 0;
    // The selected item of a focused calendar, and the text under edit of a focused comic shape.
    CArtfont* CalendarItem = nullptr;
    CArtfont* ComicText = nullptr;

    bool IsText() const;
    // True when more than one object is selected and every selected one is of kindA or kindB.
    bool AllSelectedOfKind(int kindA, int kindB) const;
    // The focus object is the last entry of the paint order (the topmost) or the first (the bottom).
    bool FocusIsTopmost() const;
    bool FocusIsBottom() const;
    // The canvas's caret record for the ribbon: the canvas's caret while a text of the focus object is
    // being edited (edit states 1 and 3), else a cleared record (Found 0).
    CaretInfo GetCaretInfo() const;
    // The canvas's zoom level and glyph-morph flag; 1 and 0 without a canvas.
    int ZoomLevel() const;
    int MorphFlag() const;
};
