// CMainFrame: the ribbon's commands on page objects, text, editing, viewing and files. Each one forwards
// a command to the canvas window, calls a canvas operation, arms a canvas tool, writes the current style
// with its change flags and posts WM_CURRENTSTYLECHANGED to the main view, or sends the main view a
// document command.

#include "Calendar/shell/CMainFrame.h"

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/FrameSelection.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/WindowMessage.h"

#include <algorithm>
#include <climits>

namespace
{

// The first shape of the shape gallery: its items are the polyline 698, the spline 699 and the presets
// from 700 on.
constexpr int ShapeGalleryFirstId = 698;
// Used when the gallery is absent or reports no pick. It is the number item 2 would give, 698 + 2,
// so the fallback is the first preset and not a line.
constexpr int ShapeGalleryDefaultId = 700;
// Text paths of the text-path gallery: item 0 is no path, item 1 the first arch; from item 3 on the
// items are the paths 501 on.
constexpr int TextPathNone = 500;
constexpr int TextPathArch = 537;
// An offset added to the item number, not a path of its own: item 3 gives 498 + 3 = 501. Item 1
// falls outside this sequence and has its own constant.
constexpr int TextPathFirstPreset = 498;
// With the offset above, this item would give 498 + 2 = 500, the number that means no path.
// OnArtShape therefore has to pick it out before it calculates a path.
constexpr int TextPathFreeItem = 2;

// Looks the canvas up afresh on each call, so a command acts on the canvas current when it runs.
// The result can be null and callers test it.
CCanvasView* Canvas()
{
    return FrameSelection::Current().Canvas;
}

void SetCanvasTool(int tool)
{
    if (CCanvasView* canvas = Canvas())
        canvas->ToolMode = tool;
}

// Turns the size typed in the combo into a number. " 12pt" gives 12, "-5" gives -5 and "abc" gives
// 0; whatever follows the digits is ignored.
int ParseFontHeight(const QString& text)
{
    // Leading blanks, a sign and the digits that follow, as a C library's decimal conversion reads them;
    // no digits give 0. Values beyond an int stop at its limits.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capping after each digit keeps the next multiplication by ten well inside a long long,
        // however many digits are typed. The cap is one above INT_MAX because INT_MIN is that much
        // larger in magnitude.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // A capped 2147483648 becomes 2147483647 here, while its negative is exactly INT_MIN and
    // passes unchanged.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// An entry holds 3 * vertical + horizontal, with horizontal 0 to 2. If the first entry is 5
// (vertical 1, horizontal 2) and horizontal is 0, the new code is 3 * 1 + 0 = 3. The caller must
// keep caret.Line within the text, because the list is grown up to that line.
void ApplyHorizontalAlign(CUIntArray& aligns, int horizontal, const CaretInfo& caret)
{
    // The vertical part of the first line stays.
    const UINT code = 3 * (aligns.GetSize() > 0 ? aligns[0] / 3 : 0) + static_cast<UINT>(horizontal);
    if (caret.Found && caret.Line >= 0)
    {
        const int line = caret.Line;
        if (line < aligns.GetSize())
        {
            aligns[line] = code;
            return;
        }
        // Lines between the last entry and the caret line keep the last entry's alignment.
        if (aligns.GetSize() == 0)
            aligns.Add(code);
        while (aligns.GetSize() < line)
            aligns.Add(aligns[aligns.GetSize() - 1]);
        aligns.Add(code);
        return;
    }
    // Without a caret one entry applies to every line.
    aligns.RemoveAll();
    // The single entry still carries the vertical part taken from the old first entry, which was
    // read before the list was emptied.
    aligns.Add(code);
}

// The lines of the selection's text (word art, a calendar item or a comic text); 0 without one.
int TextLineCount(const FrameSelection& selection)
{
    // A calendar item takes precedence over a comic text, and the focus object is tried last. The
    // cast yields null when the focus is not a CArtfont, which leads to the result 0.
    const CArtfont* text = selection.CalendarItem != nullptr ? selection.CalendarItem
                           : selection.ComicText != nullptr  ? selection.ComicText
                                                             : dynamic_cast<const CArtfont*>(selection.Focus);
    if (text == nullptr)
        return 0;
    // Counts line breaks plus one, so an empty text has one line and a text ending in a line break
    // has a last, empty line that a caret can stand on.
    int lines = 1;
    for (int i = 0; i < text->Text.GetLength(); ++i)
        if (text->Text[i] == '\n')
            ++lines;
    return lines;
}

// Returns the lowest level whose factor exceeds the current one, or the level itself if there is
// none. The factors are read from index 1 to 6, so the table needs seven slots. Levels outside
// that range come back unchanged.
int EnlargedZoomLevel(float* factors, int level)
{
    if (level < 1 || level > 6)
        return level;
    // Stepping up from level 5 first overwrites slot 6 of the caller's table, here
    // theEnvParam.ZoomFactors, so that level 6 stands for factor 5.0 whatever it held before. This
    // must happen before the search reads the slot.
    if (level == 5)
        factors[6] = 5.0f;
    // The search starts at 1 and not at level + 1, because slot 6 can hold a factor smaller than
    // those of lower levels. From level 6 the next larger factor may thus lie at a lower index.
    for (int i = 1; i <= 6; ++i)
        if (factors[i] > factors[level])
            return i;
    return level;
}

// Walks down from the level below and stops at the first smaller factor, skipping levels that
// would enlarge. If slot 6 held 1.2, slot 5 held 3.0 and slot 4 held 1.0, level 6 would step to 4.
// Level 1 has nowhere to go and is returned as it is.
int ReducedZoomLevel(const float* factors, int level)
{
    if (level <= 1 || level > 6)
        return level;
    for (int i = level - 1; i >= 1; --i)
        if (factors[i] < factors[level])
            return i;
    return level;
}

} // namespace

// Null when there is no current view or when it is of another class, so callers have to test the
// result.
CGlimmarkView* CMainFrame::MainView()
{
    return dynamic_cast<CGlimmarkView*>(theEnvParam.CurrentView);
}

void CMainFrame::SendToCanvas(UINT id)
{
    if (CGlimmarkView* view = MainView())
        SendWindowMessage(view->CanvasWindow(), WM_COMMAND, id, 0);
}

void CMainFrame::EndMorph()
{
    if (CCanvasView* canvas = Canvas())
        canvas->MorphFlag = 0;
}

// The message is posted, so the view handles it after the command has returned. What it needs has
// to be in theEnvParam or in the two parameters; a pointer to a local would be dead by then.
void CMainFrame::PostStyleChanged(WPARAM wParam, LPARAM lParam)
{
    if (CGlimmarkView* view = MainView())
        view->PostMessage(WM_CURRENTSTYLECHANGED, wParam, lParam);
}

// Keeps the order that style commands rely on: end the morph, write values and change flags, then
// notify the view. The write runs before this returns, which is why OnFontAlign and OnFontFace may
// capture locals by reference.
template <class Write> void CMainFrame::RunStyleCommand(Write write)
{
    EndMorph();
    write(theEnvParam);
    PostStyleChanged();
}

void CMainFrame::AddObjectCommands()
{
    const struct
    {
        UINT Ribbon;
        UINT Canvas;
    } forwarded[] = {
        {ID_EDIT_CUT, IDC_CANVAS_CUT},           {ID_EDIT_COPY, IDC_CANVAS_COPY},
        {ID_EDIT_PASTE, IDC_CANVAS_PASTE},       {ID_EDIT_SELECT_ALL, IDC_CANVAS_SELECTALL},
        {ID_EDIT_CLEAR, IDC_CANVAS_DELETE},      {IDC_FULLSCREEN, IDC_CANVAS_FULLSCREEN},
        {IDC_RULER, IDC_CANVAS_RULER},           {IDC_GRID, IDC_CANVAS_GRID},
        {IDC_PAILIE, IDC_CANVAS_BRINGTOFRONT},   {IDC_MOVETOP, IDC_CANVAS_BRINGTOFRONT},
        {IDC_MOVEBOTTOM, IDC_CANVAS_SENDTOBACK}, {IDC_MOVEUP, IDC_CANVAS_BRINGFORWARD},
        {IDC_MOVEDOWN, IDC_CANVAS_SENDBACKWARD},
    };
    // The id is copied into the handler because the table is a local array that is gone by the
    // time a command runs. The two loops over operations and rotations copy their entries for the
    // same reason.
    for (const auto& entry : forwarded)
        OnCommand(entry.Ribbon, [id = entry.Canvas] { SendToCanvas(id); });

    const struct
    {
        UINT Id;
        void (CCanvasView::*Run)();
    } operations[] = {
        {IDD_ALIGNLEFT, &CCanvasView::AlignLeft},
        {IDD_ALIGNMID, &CCanvasView::AlignHorzCenter},
        {IDD_ALIGNRIGHT, &CCanvasView::AlignRight},
        {IDD_ALIGNTOP, &CCanvasView::AlignTop},
        {IDD_ALIGNCENTER, &CCanvasView::AlignVertCenter},
        {IDD_SAMEWIDTH, &CCanvasView::SameWidth},
        {IDD_ALIGNBOTTOM, &CCanvasView::AlignBottom},
        {IDD_ALIGNDOWN, &CCanvasView::SpaceEvenlyVert},
        {IDD_SAMEHEIGHT, &CCanvasView::SameHeight},
        {IDD_SAMESIZE, &CCanvasView::SameSize},
        {IDD_ALIGNCROSS, &CCanvasView::SpaceEvenlyHorz},
        {IDC_HORZFLIP, &CCanvasView::FlipHorizontal},
        {IDC_VERTFLIP, &CCanvasView::FlipVertical},
        {IDC_FONTMORPH, &CCanvasView::ToggleTextMorph},
        {IDD_SAVE_SELECTED, &CCanvasView::SaveSelectedAsImage},
    };
    for (const auto& entry : operations)
        OnCommand(entry.Id,
                  [run = entry.Run]
                  {
                      if (CCanvasView* canvas = Canvas())
                          (canvas->*run)();
                  });
    const struct
    {
        UINT Id;
        int Degrees;
    } rotations[] = {{IDC_ROTATE, 90}, {IDC_ROTATE90, 90}, {IDC_REVROTATE90, -90}, {IDC_ROTATE180, 180}};
    for (const auto& entry : rotations)
        OnCommand(entry.Id,
                  [degrees = entry.Degrees]
                  {
                      if (CCanvasView* canvas = Canvas())
                          canvas->RotateFocusElement(degrees);
                  });

    OnCommand(IDC_FONTINSERT, [] { SetCanvasTool(TOOL_TEXT); });
    OnCommand(IDC_VIEWDT, [] { SetCanvasTool(TOOL_ZOOMRECT); });
    OnCommand(IDC_SHAPEINSERT, [this] { OnShapeInsert(); });

    OnCommand(IDC_FONTBOLD,
              []
              {
                  RunStyleCommand(
                      [](CEnvParam& env)
                      {
                          env.BoldChanged = 1;
                          LONG& weight = env.CurrentStyle->LogFont.lfWeight;
                          // Weights below 600 become 700 and the rest become 400, so 400 and 500
                          // turn bold while 600 and 700 turn normal.
                          weight = weight < 600 ? 700 : 400;
                          env.StyleChanged = 1;
                      });
              });
    OnCommand(IDC_FONTITALIC,
              []
              {
                  RunStyleCommand(
                      [](CEnvParam& env)
                      {
                          env.ItalicChanged = 1;
                          BYTE& italic = env.CurrentStyle->LogFont.lfItalic;
                          italic = italic ? 0 : 1;
                          env.StyleChanged = 1;
                      });
              });
    OnCommand(IDC_FONTFORMAT,
              []
              {
                  RunStyleCommand(
                      [](CEnvParam& env)
                      {
                          env.DirectionChanged = 1;
                          // Switches between 1 and 2; a value that is neither becomes 1.
                          env.CurrentTextDirection = env.CurrentTextDirection == 1 ? 2 : 1;
                      });
              });
    OnCommand(IDC_SAMEHEIGHT,
              []
              {
                  RunStyleCommand(
                      [](CEnvParam& env)
                      {
                          env.CurrentStyle->SameHeight = env.CurrentStyle->SameHeight ? 0 : 1;
                          env.SameHeightChanged = 1;
                      });
              });
    // The arguments 0, 1 and 2 are the horizontal part of an alignment code, so they must stay in
    // the range that the division by 3 can separate.
    OnCommand(IDC_FONTALIGNLEFT, [this] { OnFontAlign(0); });
    OnCommand(IDC_FONTALIGNMID, [this] { OnFontAlign(1); });
    OnCommand(IDC_FONTALIGNRIGHT, [this] { OnFontAlign(2); });
    OnCommand(ID_COMBO2, [this] { OnFontFace(); });
    OnCommand(ID_COMBO3, [this] { OnFontSize(); });
    OnCommand(IDC_ARTSHAPE,
              [this]
              {
                  auto* gallery = qobject_cast<RibbonGallery*>(FindByID(IDC_ARTSHAPE));
                  OnArtShape(gallery != nullptr ? gallery->GetLastSelectedItem() : -1);
              });

    const struct
    {
        UINT Ribbon;
        UINT View;
    } documentCommands[] = {
        {IDD_FILE_NEW, IDC_DOC_NEW},
        {IDD_FILE_OPEN, IDC_DOC_OPEN},
        {IDD_FILE_SAVE, IDC_DOC_SAVE},
        {IDD_FILE_SAVE_AS, IDC_DOC_SAVEAS},
    };
    for (const auto& entry : documentCommands)
        OnCommand(entry.Ribbon,
                  [this, ribbon = entry.Ribbon, view = entry.View]
                  {
                      // The canvas is looked up only after the view has been sent the command, so
                      // the level shown is the one found once New has been dealt with.
                      SendCommandToView(view);
                      // A New cancelled at its prompt keeps the canvas's level; the panes show it either way.
                      if (ribbon == IDD_FILE_NEW)
                          if (CCanvasView* canvas = Canvas())
                              UpdateZoomPanes(canvas->ZoomLevel);
                  });

    // The ids read the other way round: IDC_ZOOMOUT enlarges and IDC_ZOOMIN reduces. The update
    // rules for both ids follow the same sense, so swapping one place alone would disable the
    // wrong button at the ends of the range.
    OnCommand(IDC_ZOOMOUT, [this] { OnZoomStep(true); });
    OnCommand(IDC_ZOOMIN, [this] { OnZoomStep(false); });
    OnCommand(IDC_VIEWALL,
              [this]
              {
                  if (CCanvasView* canvas = Canvas())
                      canvas->SetZoom(1);
                  UpdateZoomPanes(1);
              });
    OnCommand(ID_EDIT_UNDO, [this] { OnUndoRedo(false); });
    OnCommand(ID_EDIT_REDO, [this] { OnUndoRedo(true); });

    // The first argument is the mode for grouping several objects, the second the canvas command
    // for a single one. A 0 as the second means that a single object is left alone.
    OnCommand(IDC_EDIT_ZUHE, [this] { OnGroupCommand(0, 0); });
    OnCommand(IDD_FILLMODEALTERNATE, [this] { OnGroupCommand(0, IDC_CANVAS_FILLMODEALTERNATE); });
    OnCommand(IDD_FILLMODEOUTLINE, [this] { OnGroupCommand(2, IDC_CANVAS_FILLMODEOUTLINE); });
    OnCommand(IDD_FILLMODECOMBINE, [this] { OnGroupCommand(3, IDC_CANVAS_FILLMODECOMBINE); });
    OnCommand(IDD_FILLMODEBREAK,
              []
              {
                  const FrameSelection selection = FrameSelection::Current();
                  if (selection.Canvas != nullptr && selection.SelectedCount == 1 &&
                      (selection.FocusKind == KIND_BLOCKIMAGE || selection.FocusKind == KIND_SHAPEBLOCK))
                      selection.Canvas->BreakGroup();
              });
}

void CMainFrame::SendCommandToView(UINT id)
{
    CGlimmarkView* view = MainView();
    if (view == nullptr)
        return;
    view->setFocus();
    SendWindowMessage(view, WM_COMMAND, id, 0);
}

// Arms the shape tool and records which shape it draws. Item 0 gives 698 and item 3 gives 701. The
// gallery's selection is cleared afterwards so that no shape stays marked.
void CMainFrame::OnShapeInsert()
{
    auto* gallery = qobject_cast<RibbonGallery*>(FindByID(IDC_SHAPEINSERT));
    const int picked = gallery != nullptr ? gallery->GetLastSelectedItem() : -1;
    SetCanvasTool(TOOL_SHAPE);
    theEnvParam.CurrentShapeId = picked >= 0 ? ShapeGalleryFirstId + picked : ShapeGalleryDefaultId;
    if (gallery != nullptr)
        gallery->SelectItem(-1);
}

void CMainFrame::OnFontAlign(int horizontal)
{
    const FrameSelection selection = FrameSelection::Current();
    // This is a local copy, so clearing Found below affects only this command. It sends
    // ApplyHorizontalAlign down its path without a caret, where one code replaces the whole list.
    CaretInfo caret = selection.GetCaretInfo();
    // A page read from a damaged file can bring any caret line along; only a line of the text counts, so
    // the list never grows past the text.
    if (caret.Found && caret.Line >= TextLineCount(selection))
        caret.Found = 0;
    RunStyleCommand(
        [horizontal, &caret](CEnvParam& env)
        {
            env.AlignChanged = 1;
            ApplyHorizontalAlign(env.CurrentLineAligns, horizontal, caret);
        });
}

void CMainFrame::OnFontFace()
{
    auto* faces = qobject_cast<RibbonComboBox*>(FindByID(ID_COMBO2));
    // Text typed into the combo is no face of the list: nothing changes, not even the undo history.
    if (faces == nullptr || faces->GetCurSel() < 0)
        return;
    const CString face = FromQString(faces->GetItem(faces->GetCurSel()));
    RunStyleCommand(
        [&face](CEnvParam& env)
        {
            env.FaceChanged = 1;
            // At most 31 bytes, never half a double-byte character.
            env.CurrentStyle->SetFaceName(face);
            env.StyleChanged = 1;
        });
}

void CMainFrame::OnFontSize()
{
    auto* sizes = qobject_cast<RibbonComboBox*>(FindByID(ID_COMBO3));
    // Reads the edit text and not the list selection, so a size that is missing from the list can
    // be typed. A missing combo counts as 0, as does text without digits.
    const int height = sizes != nullptr ? ParseFontHeight(sizes->GetEditText()) : 0;
    RunStyleCommand(
        [height](CEnvParam& env)
        {
            env.SizeChanged = 1;
            env.CurrentStyle->LogFont.lfHeight = height;
            env.StyleChanged = 1;
        });
}

// Item 0 gives path 500, item 1 gives 537 and item 3 gives 501, each stored and sent as wParam.
// Item 2 sends the free-path tool as lParam instead and leaves CurrentShapeId alone. A negative
// item posts nothing, but the morph still ends and the gallery still returns to item 0.
void CMainFrame::OnArtShape(int pickedItem)
{
    EndMorph();
    if (pickedItem >= 0)
    {
        if (pickedItem == TextPathFreeItem)
            PostStyleChanged(0, TOOL_FREEPATH);
        else
        {
            const int shape = pickedItem == 0   ? TextPathNone
                              : pickedItem == 1 ? TextPathArch
                                                : TextPathFirstPreset + pickedItem;
            theEnvParam.CurrentShapeId = shape;
            PostStyleChanged(static_cast<WPARAM>(shape), 0);
        }
    }
    if (auto* gallery = qobject_cast<RibbonGallery*>(FindByID(IDC_ARTSHAPE)))
        gallery->SelectItem(0);
}

void CMainFrame::OnZoomStep(bool enlarge)
{
    CCanvasView* canvas = Canvas();
    if (canvas == nullptr)
        return;
    const int level = enlarge ? EnlargedZoomLevel(theEnvParam.ZoomFactors, canvas->ZoomLevel)
                              : ReducedZoomLevel(theEnvParam.ZoomFactors, canvas->ZoomLevel);
    if (level != canvas->ZoomLevel)
        canvas->SetZoom(static_cast<unsigned>(level));
    // The level is read back from the canvas, so the panes show what it actually holds after
    // SetZoom.
    UpdateZoomPanes(canvas->ZoomLevel);
}

void CMainFrame::OnUndoRedo(bool redo)
{
    CCanvasView* canvas = Canvas();
    if (canvas == nullptr)
        return;
    // Taken before the step, because undo and redo may change the canvas's level and the
    // comparison below needs the old one.
    const int level = canvas->ZoomLevel;
    if (redo)
        canvas->Redo();
    else
        canvas->Undo();
    // A step back to another zoom level lays the page out anew at that level.
    if (canvas->ZoomLevel != level)
        if (CGlimmarkView* view = MainView())
            view->RelayoutCanvas();
    // Undo and redo both end in the select tool, so a drawing tool armed before the step does not
    // stay active.
    canvas->ToolMode = TOOL_SELECT;
    UpdateZoomPanes(canvas->ZoomLevel);
}

// Several selected objects are grouped with fillMode. A single one gets singleCommand, so
// IDD_FILLMODEOUTLINE groups two shapes with mode 2 but sends IDC_CANVAS_FILLMODEOUTLINE for one.
// An empty selection does nothing.
void CMainFrame::OnGroupCommand(int fillMode, UINT singleCommand)
{
    const FrameSelection selection = FrameSelection::Current();
    if (selection.Canvas == nullptr)
        return;
    if (selection.SelectedCount > 1)
        selection.Canvas->GroupSelection(fillMode);
    else if (selection.SelectedCount == 1 && singleCommand != 0)
        SendToCanvas(singleCommand);
}
