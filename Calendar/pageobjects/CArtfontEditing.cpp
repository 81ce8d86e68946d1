// In-place editing of word art: the caret search, the selection, typing, deleting, copying and pasting
// styled text, the format exchange with the settings object, the text-path handles and the control points
// of characters drawn from their stored glyph.
#include "Calendar/pageobjects/CArtfont.h"

#include "Calendar/pageobjects/ArtfontText.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/StyleChanges.h"
#include "platform/core/Exceptions.h"
#include "platform/fonts/FontDatabase.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ArtfontText::CharAt;
using ArtfontText::CharStartColumn;
using ArtfontText::LineStartIndex;
using ArtfontText::NewCharStyle;
using ArtfontText::TextChar;

namespace
{

// The face of the characters whose glyph is the user's own edited outline; no installed font has it.
const char* const UserFontFace = "VelmoTessaro用户字体";

// Makes a CString of the fixed-size name buffer, so two faces compare by their text up to the
// terminator and leftovers behind it do not count.
CString FaceOf(const CFontstyle& style)
{
    return CString(style.LogFont.lfFaceName);
}

bool FaceInstalled(const CFontstyle& style)
{
    return FontDatabase::Instance().IsFontInstalled(FaceOf(style));
}

// Copies the full name buffer with its terminator and leaves the other font fields (height,
// weight, italic) of the target as they are.
void CopyFace(const CFontstyle& from, CFontstyle& to)
{
    std::memcpy(to.LogFont.lfFaceName, from.LogFont.lfFaceName, sizeof to.LogFont.lfFaceName);
}

// The style a new byte inherits from its neighbour: a copy when the neighbour's face is installed,
// otherwise the plain default (a stored glyph is not passed on to a typed character).
std::unique_ptr<CFontstyle> InheritedStyle(const CFontstyle* neighbour)
{
    if (neighbour != nullptr && FaceInstalled(*neighbour))
        return neighbour->Clone();
    return NewCharStyle();
}

// Zero counts as plus, so a frame without extent along an axis is handled like an unmirrored one.
float SignOrPlus(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

bool IsFreeForm(const CFontElement* element)
{
    return element->TypeId == FE_BSPLINE || element->TypeId == FE_POLYSHAPE;
}

// The matrix that maps the frame onto (x, y, w, h) of a view; identity when the frame has no extent.
Gdiplus::Matrix FrameToView(const RectF& frame, float x, float y, float w, float h)
{
    // Keeps the two divisions below from a zero divisor.
    if (frame.Width == 0.0f || frame.Height == 0.0f)
        return Gdiplus::Matrix();
    const float kx = w / frame.Width;
    const float ky = h / frame.Height;
    // The offsets put the frame's corner on (x, y). Frame (10, 20, 100, 50) onto (0, 0, 200, 100)
    // gives factors 2 and 2 and offsets -20 and -40, so (10, 20) lands on (0, 0).
    return Gdiplus::Matrix(kx, 0.0f, 0.0f, ky, x - frame.X * kx, y - frame.Y * ky);
}

} // namespace

// Writes the corrected columns back into the object, so even the methods that just read the
// selection can change it. An end whose line is outside the text keeps its column.
void CArtfont::SnapSelection(const CStringArray& lines)
{
    if (SelStartLine >= 0 && SelStartLine < lines.GetSize())
        SelStartCol = CharStartColumn(lines[SelStartLine], SelStartCol);
    if (SelEndLine >= 0 && SelEndLine < lines.GetSize())
        SelEndCol = CharStartColumn(lines[SelEndLine], SelEndCol);
}

// Run for its side effects on layout and frame; the bounds it returns are dropped.
void CArtfont::MeasuringRender()
{
    RectF bounds;
    RenderText(nullptr, &bounds, 0);
}

int CArtfont::IsCharSelected(int column, int line) const
{
    // The three answers let callers differ on an empty selection: deleting and copying take a byte
    // on 1 and so do nothing, while the style and glyph methods skip a byte on -1 and so work on
    // the whole text.
    if (SelStartLine == SelEndLine && SelStartCol == SelEndCol)
        return 0;
    const bool inside =
        (line == SelStartLine && line == SelEndLine && column >= SelStartCol && column < SelEndCol) ||
        (line == SelStartLine && SelStartLine < SelEndLine && column >= SelStartCol) ||
        (SelStartLine < line && line < SelEndLine) ||
        (SelStartLine < line && line == SelEndLine && column < SelEndCol);
    return inside ? 1 : -1;
}

// Changes the style array alone; Text is left to the caller, and the two must stay in step because
// styles are found by counting bytes.
void CArtfont::InsertCharStyle(int line, int column, BOOL insert)
{
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    const int index = LineStartIndex(lines, line) + column;
    if (index < 0)
        return;
    Dirty = TRUE;
    if (!insert)
    {
        Styles.RemoveAt(index);
        return;
    }
    const CFontstyle* neighbour = nullptr;
    // Asking for the style before the index also creates the missing ones up to it, so the
    // insertion below leaves no gap.
    if (index >= 1)
        neighbour = StyleAtIndex(index - 1, true);
    else if (Styles.GetSize() >= 2)
        neighbour = Styles[1];
    Styles.InsertAt(index, neighbour != nullptr ? InheritedStyle(neighbour) : NewCharStyle());
}

BOOL CArtfont::DeleteSelection(BOOL removeEmptyLines)
{
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    SnapSelection(lines);

    bool removed = false;
    std::vector<bool> emptied(static_cast<size_t>(lines.GetSize()), false);
    // Lines and bytes are walked from the end, so a removal shifts nothing that is still to be
    // visited: the start index of a line depends on the lines before it, which are untouched at
    // that point.
    for (int i = lines.GetSize() - 1; i >= 0; --i)
    {
        const int first = LineStartIndex(lines, i);
        CString& line = lines[i];
        bool touched = false;
        for (int j = line.GetLength() - 1; j >= 0; --j)
        {
            if (IsCharSelected(j, i) != 1)
                continue;
            line.Delete(j, 1);
            Styles.RemoveAt(first + j);
            touched = true;
            removed = true;
        }
        // A line that was blank before the deletion had no byte to remove, so it is not marked and
        // survives removeEmptyLines.
        emptied[static_cast<size_t>(i)] = touched && line.IsEmpty();
    }

    if (removeEmptyLines)
    {
        // Only the lines this deletion emptied go; an empty text still is one line and keeps its code.
        for (int i = lines.GetSize() - 1; i >= 0 && lines.GetSize() > 1; --i)
        {
            // With lines "ab", "cd", "ef" selected from (0, 1) to (2, 1), "a", "" and "f" are
            // left; the middle line goes here, but the first and last are not joined.
            if (!emptied[static_cast<size_t>(i)])
                continue;
            lines.RemoveAt(i);
            // There can be fewer alignment codes than lines, so a line past the codes has none to
            // remove.
            if (i < LineAligns.GetSize())
                LineAligns.RemoveAt(i);
        }
    }

    Text = JoinTextLines(lines);
    // The selection may collapse no earlier than this, because the loop above asks IsCharSelected,
    // which reads both ends.
    SelEndLine = SelStartLine;
    SelEndCol = SelStartCol;
    if (SelStartLine >= lines.GetSize())
    {
        // The caret's own line went: it stands at the end of the text.
        SelStartLine = SelEndLine = lines.GetSize() - 1;
        SelStartCol = SelEndCol = lines[SelStartLine].GetLength();
    }
    if (removed)
        Dirty = TRUE;
    return removed ? TRUE : FALSE;
}

CString CArtfont::GetSelectedText(CString& text, COwnedObArray<CFontstyle>& styles)
{
    styles.RemoveAll();
    text.Empty();
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    SnapSelection(lines);

    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const int first = LineStartIndex(lines, i);
        bool any = false;
        for (int j = 0; j < lines[i].GetLength(); ++j)
        {
            if (IsCharSelected(j, i) != 1)
                continue;
            text += lines[i][j];
            // The caller's array gets copies of its own, one per byte and none for line breaks,
            // which is the form InsertText takes.
            styles.Add(StyleAtIndex(first + j, true)->Clone());
            any = true;
        }
        if (any && i < lines.GetSize() - 1)
            text += "\r\n";
    }
    // The break after the last selected line is dropped, both of its bytes: selecting just "ab" on
    // the first of two lines builds "ab\r\n" and returns "ab".
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '\n')
        text = text.Left(text.GetLength() - 2);
    return text;
}

void CArtfont::InsertText(const CString& text, const COwnedObArray<CFontstyle>* styles)
{
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    // Checked before anything is changed, so a failed call leaves text, styles and alignments as
    // they were.
    if (SelStartLine < 0 || SelStartLine >= lines.GetSize())
        ThrowInvalidArgException();
    SnapSelection(lines);
    const int line = SelStartLine;
    const int column = SelStartCol;
    // Must be taken before the line is rebuilt below, since it counts the bytes of the lines as
    // they stand now.
    const int index = LineStartIndex(lines, line) + column;

    CStringArray pieces;
    SplitTextLines(text, 0, pieces);
    CString joined = lines[line].Left(column);
    joined += text;
    joined += lines[line].Mid(column);
    // This entry may now hold line breaks of its own, so from here on the array no longer has one
    // entry per line; it just serves to build Text.
    lines[line] = joined;
    Text = JoinTextLines(lines);

    // Lines the text brings take the alignment of the line it went into.
    if (line < LineAligns.GetSize())
    {
        const UINT code = LineAligns[line];
        LineAligns.InsertAt(line + 1, code, pieces.GetSize() - 1);
    }

    // Every byte of the pieces, the line breaks between them excluded, gets a style.
    const int count = LineStartIndex(pieces, pieces.GetSize());
    // Creates missing styles up to the insertion point, so that the new ones land at their bytes
    // and Styles[index - 1] below exists.
    if (index > 0)
        StyleAtIndex(index - 1, true);
    if (styles != nullptr && !styles->IsEmpty())
    {
        for (int n = 0; n < count; ++n)
        {
            // When the styles run out the last one is repeated: with three styles for five bytes,
            // bytes 3 and 4 take style 2.
            const CFontstyle* given = (*styles)[std::min(n, styles->GetSize() - 1)];
            Styles.InsertAt(index + n, given != nullptr ? given->Clone() : NewCharStyle());
        }
    }
    else
    {
        std::unique_ptr<CFontstyle> base;
        // At the very start of the text there is no byte before, so the style of the byte that was
        // first is used, or the default when there are no styles yet.
        if (index >= 1)
            base = Styles[index - 1]->Clone();
        else if (!Styles.IsEmpty())
            base = Styles[0]->Clone();
        else
            base = NewCharStyle();
        // The copies are identical, so all can go in at the same index; given styles need index +
        // n above to keep their order.
        for (int n = 0; n < count; ++n)
            Styles.InsertAt(index, base->Clone());
    }

    if (pieces.GetSize() == 1)
    {
        SelEndLine = SelStartLine;
        SelEndCol = SelStartCol + text.GetLength();
    }
    else
    {
        SelEndLine = SelStartLine + pieces.GetSize() - 1;
        SelEndCol = pieces[pieces.GetSize() - 1].GetLength();
    }
    Dirty = TRUE;
}

// The first character concerned is copied whole and the others are compared with the result. An
// attribute that differs falls back to the default and stays there, because any later difference
// sets the same default again. With an empty text, out keeps what it held except for its fill
// rectangle.
CFontstyle& CArtfont::GetSelectionStyle(CFontstyle& out)
{
    theEnvParam.SelectionSameFace = 1;
    theEnvParam.SelectionSameSize = 1;
    const std::unique_ptr<CFontstyle> reference = NewCharStyle();

    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    SnapSelection(lines);
    bool first = true;
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const int start = LineStartIndex(lines, i);
        for (int j = 0; j < lines[i].GetLength(); ++j)
        {
            if (IsCharSelected(j, i) == -1)
                continue;
            const CFontstyle& s = *StyleAtIndex(start + j, true);
            if (first)
            {
                out.Copy(s);
                first = false;
                continue;
            }
            if (s.CharSpacing != out.CharSpacing)
                out.CharSpacing = reference->CharSpacing;
            if (s.LineColor != out.LineColor)
                out.LineColor = reference->LineColor;
            if (s.LineStyle != out.LineStyle)
                out.LineStyle = reference->LineStyle;
            if (s.LineWidth != out.LineWidth)
                out.LineWidth = reference->LineWidth;
            if (s.FillType != out.FillType)
                out.FillType = reference->FillType;
            if (s.FillColor != out.FillColor)
                out.FillColor = reference->FillColor;
            // The flag tells a height the characters share from the default put in for mixed
            // heights, which the value alone cannot show; the face below works the same way.
            if (s.LogFont.lfHeight != out.LogFont.lfHeight)
            {
                out.LogFont.lfHeight = reference->LogFont.lfHeight;
                theEnvParam.SelectionSameSize = 0;
            }
            if (FaceOf(s) != FaceOf(out))
            {
                CopyFace(*reference, out);
                theEnvParam.SelectionSameFace = 0;
            }
            if (s.LogFont.lfWeight != out.LogFont.lfWeight)
                out.LogFont.lfWeight = reference->LogFont.lfWeight;
            if (s.LogFont.lfItalic != out.LogFont.lfItalic)
                out.LogFont.lfItalic = reference->LogFont.lfItalic;
            if (s.ShadowType != out.ShadowType)
                out.ShadowType = reference->ShadowType;
            if (s.ShadowColor != out.ShadowColor)
                out.ShadowColor = reference->ShadowColor;
            if (s.ShadowTransparency != out.ShadowTransparency)
                out.ShadowTransparency = reference->ShadowTransparency;
            if (s.ShadowOffsetX != out.ShadowOffsetX)
                out.ShadowOffsetX = reference->ShadowOffsetX;
            if (s.ShadowOffsetY != out.ShadowOffsetY)
                out.ShadowOffsetY = reference->ShadowOffsetY;
            if (s.SameHeight != out.SameHeight)
                out.SameHeight = reference->SameHeight;
        }
    }
    // The fill rectangle is not compared between characters; it is that of the selection as a
    // whole.
    out.FillRect = SelectionBounds;
    return out;
}

void CArtfont::CopyFormat()
{
    CEnvParam& env = theEnvParam;
    if (!env.CurrentStyle)
        env.CurrentStyle = std::make_unique<CFontstyle>();
    // Besides filling the style, this sets the two flags in the settings object that tell whether
    // face and size are shared.
    GetSelectionStyle(*env.CurrentStyle);
    env.CurrentShapeId = ShapeId;
    env.CurrentLineAligns.Copy(LineAligns);
    env.CurrentTextDirection = TextDirection;
    env.CurrentLineSpacing = LineSpacing;
    env.CurrentMarginStart = MarginStart;
    env.CurrentMarginEnd = MarginEnd;
    env.CurrentFitToFrame = FitToFrame;
    // 1 directs fill, line and shadow to the characters when ApplyFormat runs, not to the text
    // box.
    env.StyleTarget = 1;
}

void CArtfont::ApplyFormat(BOOL rebuildOutline)
{
    CEnvParam& env = theEnvParam;
    // Compares old and new direction, so it has to stand before TextDirection is overwritten
    // below. Leaving direction 1 adds 90 degrees and leaving another takes 90 away, so going there
    // and back restores the angle.
    if (TextDirection != env.CurrentTextDirection)
        Angle += TextDirection == 1 ? 90.0 : -90.0;

    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    SnapSelection(lines);
    const CFontstyle* current = env.CurrentStyle.get();
    const bool userFace = current != nullptr && FaceOf(*current) == UserFontFace;
    // Word art has no shadow fade of its own.
    StyleChanges changes = RaisedStyleChanges(env);
    changes.ShadowFade = false;
    // Without a current style the characters are left alone, but the shape, alignment and spacing
    // settings further down still apply.
    for (int i = 0; current != nullptr && i < lines.GetSize(); ++i)
    {
        const int start = LineStartIndex(lines, i);
        for (int j = 0; j < lines[i].GetLength(); ++j)
        {
            if (IsCharSelected(j, i) == -1)
                continue;
            CFontstyle& s = *StyleAtIndex(start + j, true);
            // Fill, line and shadow go to the characters or to the text box behind them.
            CFontstyle& effects = env.StyleTarget == 1 ? s : BackgroundStyle;
            // A space keeps its face when the user font is chosen.
            StyleChanges charChanges = changes;
            charChanges.Face = changes.Face && !(userFace && lines[i][j] == ' ');
            ApplyStyleChanges(charChanges, *current, s, effects, StoredGlyphOnResize::ScaleWhenFaceMissing);
        }
    }
    // The changes were read into a local copy before the loop, so the flags can be lowered once
    // the characters are done; left raised, they would take effect again in the next call.
    env.SetStyleChangeFlags(0);

    ShapeId = env.CurrentShapeId;
    LineAligns.Copy(env.CurrentLineAligns);
    TextDirection = env.CurrentTextDirection;
    LineSpacing = env.CurrentLineSpacing;
    MarginStart = env.CurrentMarginStart;
    MarginEnd = env.CurrentMarginEnd;
    FitToFrame = env.CurrentFitToFrame;
    Dirty = TRUE;
    if (rebuildOutline)
    {
        // The text is laid out with its new styles first, so that SetShape works from the frame
        // that fits them.
        MeasuringRender();
        SetShape(ShapeId);
    }
}

void CArtfont::HitTestCaret(CaretInfo* caret, MeasuringContext* dc)
{
    if (caret == nullptr)
        return;
    MeasuringContext* context = dc != nullptr ? dc : &GetViewMeasuringContext();
    // The search runs on a copy, so a caret that is not found leaves the caller's record
    // untouched.
    CaretInfo search = *caret;
    PointF hit(search.HitX, search.HitY);
    // The layout knows nothing of the object's rotation, so the point is turned back to where it
    // would lie on the upright object.
    UnrotatePoint(hit);
    search.HitX = hit.X;
    search.HitY = hit.Y;

    if (!Text.IsEmpty())
    {
        if (search.Mode == 2)
        {
            CStringArray lines;
            SplitTextLines(Text, 0, lines);
            if (search.Line >= 0 && search.Line < lines.GetSize())
                search.Column = CharStartColumn(lines[search.Line], search.Column);
        }
        MeasureText(context, &search);
        if (!search.Found)
            return;
        caret->Column = search.Column;
        caret->Line = search.Line;
        caret->CellAdvance = search.CellAdvance;
        caret->CellX = search.CellX;
        caret->CellY = search.CellY;
        caret->Found = 1;
        // The page ends of the caret stroke are worked out in mode 2 alone; after a search by
        // point in a text that is not empty, TopX to BottomY keep their earlier values.
        if (search.Mode == 2)
        {
            const PointF cell(search.CellX, search.CellY);
            // Both ends are mapped separately, so the stroke leans with the path the text runs
            // along.
            PointF ends[2] = {
                MapPointToPath(search.CellAdvance, PointF(search.TopX, search.TopY), cell),
                MapPointToPath(search.CellAdvance, PointF(search.BottomX, search.BottomY), cell)};
            if (OutlineMatrix)
                OutlineMatrix->TransformPoints(ends, 2);
            caret->TopX = ends[0].X;
            caret->TopY = ends[0].Y;
            caret->BottomX = ends[1].X;
            caret->BottomY = ends[1].Y;
        }
        return;
    }

    // An empty text: the caret of an "A" at the start, placed by the first line's alignment.
    Text = "A";
    caret->Column = 0;
    caret->Line = 0;
    caret->CellAdvance = 0;
    const SizeF a = LayoutLine(0, context, Text);
    // Before any layout the natural size is zero; the letter's size stands in, which also gives
    // the stroke below its height.
    if (NaturalWidth == 0.0f && NaturalHeight == 0.0f)
    {
        NaturalWidth = a.Width;
        NaturalHeight = a.Height;
    }
    float x = 0.0f;
    float y = 0.0f;
    // A normalized copy is tested because the frame may have negative width or height; Frame keeps
    // its signs.
    RectF frame = Frame;
    NormalizeRectF(frame);
    if (frame.Contains(hit))
    {
        caret->Found = 1;
        if (!LineAligns.IsEmpty())
        {
            // The code holds the horizontal place in code % 3 and the vertical one in code / 3.
            // Code 5 is middle and right: in a frame 200 wide and 100 high, a letter 40 high gets
            // y = 30 and x = 200.
            const UINT code = LineAligns[0];
            if (!FitToFrame)
            {
                // Taking the larger height keeps y from turning negative in a frame lower than the
                // letter.
                const float h = std::max(a.Height, std::fabs(Frame.Height));
                if (code / 3 == 1)
                    y = (h - a.Height) / 2;
                else if (code / 3 == 2)
                    y = h - a.Height;
            }
            if (code % 3 == 1)
                x = Frame.Width / 2;
            else if (code % 3 == 2)
                x = Frame.Width;
        }
    }
    // The letter was put into the member itself, so it has to come out again before the method
    // ends.
    Text.Empty();
    caret->CellX = x;
    caret->CellY = y;
    const PointF top = MapPointToPath(caret->CellAdvance, PointF(x, y), PointF(0.0f, 0.0f));
    const PointF bottom =
        MapPointToPath(caret->CellAdvance, PointF(x, NaturalHeight + y), PointF(0.0f, 0.0f));
    caret->TopX = top.X;
    caret->TopY = top.Y;
    caret->BottomX = bottom.X;
    caret->BottomY = bottom.Y;
}

void CArtfont::ApplyAdjustDrag()
{
    // Here AdjustElement is an index into the outline elements; in glyph editing the same field
    // holds a text line.
    if (AdjustElement < 0 || AdjustElement >= OutlineElements.GetSize() || FreehandPoints.IsEmpty())
        return;
    Gdiplus::Matrix inverse;
    if (OutlineMatrix)
    {
        if (!OutlineMatrix->IsInvertible())
            return;
        inverse = *OutlineMatrix;
        inverse.Invert();
    }
    PointF raw = FreehandPoints[0];
    // The drag point lies on the fitted page while the track and the elements lie in the unfitted
    // frame, so the fitting matrix is undone first.
    if (OutlineMatrix && FitToFrame)
        raw = inverse.Map(raw);

    // The handle stays on its track; an axis along which the track has no extent is frozen.
    PointF c = raw;
    const PointF s = AdjustTrackStart;
    const PointF e = AdjustTrackEnd;
    // In a mirrored frame the track runs the other way, and the sign turns the comparisons round.
    // For a track from 10 to 60 with sign 1, 75 becomes 60 and 5 becomes 10; from 60 to 10 with
    // sign -1 the results are the same.
    const float sx = SignOrPlus(Frame.Width);
    const float sy = SignOrPlus(Frame.Height);
    if ((c.X - s.X) * sx < 0)
        c.X = s.X;
    else if ((c.X - e.X) * sx > 0)
        c.X = e.X;
    if ((c.Y - s.Y) * sy < 0)
        c.Y = s.Y;
    else if ((c.Y - e.Y) * sy > 0)
        c.Y = e.Y;
    // Has to follow the clamping, which would otherwise leave the coordinate on the track's start
    // and not at the handle's present position.
    if (std::fabs(e.X - s.X) < 1e-8f)
        c.X = AdjustPos.X;
    if (std::fabs(e.Y - s.Y) < 1e-8f)
        c.Y = AdjustPos.Y;

    CFontElement* dragged = OutlineElements[AdjustElement];
    // Linked elements share their adjustment, so the whole outline gets the same move of the same
    // handle.
    if (dragged->Linked)
    {
        for (const auto& element : OutlineElements)
            element->ApplyAdjust(Frame.X, Frame.Y, Frame.Width, Frame.Height, c.X, c.Y, AdjustPos.X,
                                 AdjustPos.Y, AdjustHandle);
        UpdateAdjustHandle();
        Dirty = TRUE;
        return;
    }

    // A free-form path: every other free-form element moves into page units of the frame first.
    const RectF others = NormalizeFreeFormElements(AdjustElement);
    if (!IsFreeForm(dragged))
    {
        UpdateAdjustHandle();
        Dirty = TRUE;
        return;
    }

    // The raw point is used, since a control point of a free path is not bound to a track. The
    // last argument is true when exactly one of width and height is negative; with both negative
    // the signs cancel.
    MoveFreeFormControlPoint(dragged, raw, others, SignOrPlus(Frame.Width) * SignOrPlus(Frame.Height) < 0);
    // Must be raised before the measuring pass, which does the refit; the handle is updated after
    // it because the frame may have changed.
    RefitPending = TRUE;
    MeasuringRender();
    UpdateAdjustHandle();
    Dirty = TRUE;
}

void CArtfont::FinishFreehandShape(int left, int top, int right, int bottom, float zoom, int closedMode)
{
    // Three points or fewer make no path, and the object keeps its shape, angle and frame.
    if (FreehandPoints.GetSize() <= 3)
        return;
    CRendImage::FinishFreehandShape(left, top, right, bottom, zoom, closedMode);
    // The text lies along the new path upright; the frame becomes the bounds of the text along it.
    Angle = 0.0;
    RefitPending = TRUE;
    MeasuringRender();
}

// Walks characters, not bytes, and ends early with false as soon as the visitor returns false.
template <typename Visit> bool CArtfont::ForEachEditedChar(Visit visit)
{
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const CString& line = lines[i];
        const int start = LineStartIndex(lines, i);
        for (int j = 0; j < line.GetLength();)
        {
            // A double-byte character at column 2 has its last byte at 3, so the walk goes on at
            // 4. Selection and style are both taken from that last byte.
            const TextChar c = CharAt(line, j);
            j = c.Last + 1;
            if (IsCharSelected(c.Last, i) == -1)
                continue;
            if (!visit(i, c.Last, *StyleAtIndex(start + c.Last, true)))
                return false;
        }
    }
    return true;
}

// Text space goes to the frame first and through the fitting matrix second; MoveCharByDrag undoes
// the same steps in reverse order, so a change to one must be made in the other. The object's
// Angle is not applied.
void CArtfont::GlyphPagePoints(const CFontstyle& style, CArray<PointF>& points)
{
    points.RemoveAll();
    style.GlyphOutlineToPoints(points);
    for (PointF& p : points)
    {
        p = TextPointToFrame(p, Frame.X, Frame.Y, Frame.Width, Frame.Height);
        if (FitToFrame && OutlineMatrix)
            p = OutlineMatrix->Map(p);
    }
}

int CArtfont::PtOnText(BOOL pickCharacter, BOOL pickPoint, float x, float y)
{
    int answer = 0;
    CArray<PointF> points;
    ForEachEditedChar(
        [&](int line, int column, CFontstyle& style)
        {
            GlyphPagePoints(style, points);
            // A character without control points cannot be hit, and the walk goes on to the next.
            if (points.IsEmpty())
                return true;
            auto record = [&]()
            {
                if (pickCharacter)
                {
                    // These two fields also name the outline element and its handle in
                    // ApplyAdjustDrag, so a pick here replaces what was recorded for an outline
                    // drag.
                    AdjustElement = line;
                    AdjustHandle = column;
                }
            };
            std::vector<POINT> polygon;
            polygon.reserve(static_cast<size_t>(points.GetSize()));
            for (int k = 0; k < points.GetSize(); ++k)
            {
                const POINT p{static_cast<LONG>(points[k].X), static_cast<LONG>(points[k].Y)};
                polygon.push_back(p);
                // The zone includes its low edge and excludes its high one: a point at 50 is hit
                // from 48 up to just below 52.
                if (x >= p.x - 2 && x < p.x + 2 && y >= p.y - 2 && y < p.y + 2)
                {
                    record();
                    if (pickPoint)
                    {
                        style.SelectedGlyphPoint = k;
                        style.GlyphPointPicked = 1;
                    }
                    answer = 1;
                    return false;
                }
                // A character whose points are all missed ends up with no picked point.
                style.GlyphPointPicked = 0;
            }
            CRgn region;
            // Reached when no control point of the character was hit, so points win over the
            // inside of the same glyph. The points are joined by straight lines, which makes the
            // test an approximation for curves, and the alternate mode leaves areas enclosed
            // twice, such as the hole of an "O", outside.
            region.CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), ALTERNATE);
            if (region.PtInRegion(static_cast<int>(x), static_cast<int>(y)))
            {
                record();
                answer = 2;
                return false;
            }
            return true;
        });
    return answer;
}

void CArtfont::DrawPathHandles(Gdiplus::Graphics* graphics, float x, float y, float w, float h)
{
    if (graphics == nullptr)
        return;
    // The handles follow the view whether or not the text fills its frame.
    const Gdiplus::Matrix view = FrameToView(Frame, x, y, w, h);
    const Gdiplus::SolidBrush picked(Gdiplus::Color(0xFF0000FF));
    const Gdiplus::SolidBrush plain(Gdiplus::Color(0xFFFFFF00));
    const Gdiplus::Pen pen(Gdiplus::Color(0xFFC8C800), 1.0f);
    CArray<PointF> points;
    ForEachEditedChar(
        [&](int, int, CFontstyle& style)
        {
            GlyphPagePoints(style, points);
            for (int k = 0; k < points.GetSize(); ++k)
            {
                const PointF p = view.Map(points[k]);
                // The index outlives the pick, so it counts just while the flag is set.
                const bool selected = k == style.SelectedGlyphPoint && style.GlyphPointPicked;
                // The marker is 6 units wide, so 3 are taken off to centre it on the point. The
                // size is in view units and does not grow with the zoom.
                graphics->FillEllipse(selected ? &picked : &plain, p.X - 3, p.Y - 3, 6.0f, 6.0f);
                graphics->DrawEllipse(&pen, p.X - 3, p.Y - 3, 6.0f, 6.0f);
            }
            return true;
        });
}

void CArtfont::MoveCharByDrag(BOOL wholeGlyph)
{
    if (FreehandPoints.GetSize() < 2)
        return;
    // Without an inverse the drag cannot be brought back to text space, so the glyph stays as it
    // is.
    if (OutlineMatrix && !OutlineMatrix->IsInvertible())
        return;
    PointF current = FreehandPoints[0];
    PointF previous = FreehandPoints[1];
    if (OutlineMatrix && FitToFrame)
    {
        Gdiplus::Matrix inverse = *OutlineMatrix;
        inverse.Invert();
        current = inverse.Map(current);
        previous = inverse.Map(previous);
    }
    // Stored glyph points are in text space, so this comes last, after the fitting matrix has been
    // undone.
    current = FramePointToText(current, Frame.X, Frame.Y, Frame.Width, Frame.Height);
    previous = FramePointToText(previous, Frame.X, Frame.Y, Frame.Width, Frame.Height);

    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    // The recorded character comes from an earlier pick and the text may have become shorter
    // since, so it is checked against the lines as they are now.
    if (AdjustElement < 0 || AdjustElement >= lines.GetSize() || AdjustHandle < 0 ||
        AdjustHandle >= lines[AdjustElement].GetLength())
        return;
    CFontstyle* style = StyleAtIndex(LineStartIndex(lines, AdjustElement) + AdjustHandle, true);
    // A whole glyph is shifted by the difference of the two positions: from (110, 85) to (120, 80)
    // in text space it moves by (10, -5). A single point is given its new position, so earlier
    // rounding does not add up.
    if (wholeGlyph)
        style->MoveGlyphPoint(TRUE, current.X - previous.X, current.Y - previous.Y);
    else
        style->MoveGlyphPoint(FALSE, current.X, current.Y);
    Dirty = TRUE;
}
