// In-place text editing from the keyboard: typed characters, the editing and arrow keys (which nudge the
// selection or scroll the page when no text is edited), the blinking caret, the focus handlers, the caret
// record for the ribbon and the text-delete command.
//
// Text is code page 936: a double-byte character is two bytes with a style each, and arrives as two
// characters. The caret's line and column are byte positions; every edit keeps them off the second byte
// of a character.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"

#include <algorithm>
#include <compare>
#include <utility>

namespace
{
bool IsTextKind(int kind)
{
    return kind == KIND_ARTFONT || kind == KIND_CALENDAR || kind == KIND_CARTOON;
}

struct TextPosition
{
    int Line = 0;
    int Column = 0;
    auto operator<=>(const TextPosition&) const = default;
};

TextPosition SelectionStart(const CArtfont& text)
{
    return {text.SelStartLine, text.SelStartCol};
}

TextPosition SelectionEnd(const CArtfont& text)
{
    return {text.SelEndLine, text.SelEndCol};
}

void SetSelection(CArtfont& text, TextPosition start, TextPosition end)
{
    text.SelStartLine = start.Line;
    text.SelStartCol = start.Column;
    text.SelEndLine = end.Line;
    text.SelEndCol = end.Column;
}

bool HasSelection(const CArtfont& text)
{
    return SelectionStart(text) != SelectionEnd(text);
}

bool IsOnText(const CStringArray& lines, int line, int column)
{
    return line >= 0 && line < lines.GetSize() && column >= 0 && column <= lines[line].GetLength();
}

// The column one character before column: a caret never stands between the two bytes of a character.
int PreviousCharColumn(const CString& line, int column)
{
    int moved = column - 1;
    if (moved > 0 && !IsCharEnd(line, moved - 1))
        --moved;
    return moved;
}

int NextCharColumn(const CString& line, int column)
{
    int moved = column + 1;
    if (moved < line.GetLength() && !IsCharEnd(line, moved - 1))
        ++moved;
    return moved;
}

// The column a caret keeps when it moves to another line: the line's end when it reaches past it, else
// the start of the character it would split.
int ColumnOnLine(const CString& line, int column)
{
    if (column >= line.GetLength())
        return line.GetLength();
    if (column > 0 && !IsCharEnd(line, column - 1))
        return column - 1;
    return column;
}

// Each line keeps its alignment when lines are split or joined, as pasted lines do.
void SplitLineAlign(CArtfont& text, int line)
{
    if (line >= 0 && line < text.LineAligns.GetSize())
        text.LineAligns.InsertAt(line + 1, text.LineAligns[line]);
}

void JoinLineAlign(CArtfont& text, int removedLine)
{
    if (removedLine >= 1 && removedLine < text.LineAligns.GetSize())
        text.LineAligns.RemoveAt(removedLine);
}

// Backspace without a selection: the character before the caret goes, or at a line's start the line
// joins the one above.
void EraseBefore(CArtfont& text, int& line, int& column)
{
    CStringArray lines;
    SplitTextLines(text.Text, 0, lines);
    if (!IsOnText(lines, line, column))
        return;
    if (column >= 1)
    {
        CString left = lines[line].Left(column);
        const CString right = lines[line].Mid(column);
        const int length = left.GetLength();
        const int bytes = column >= 2 && !IsCharEnd(left, length - 2) ? 2 : 1;
        for (int i = 1; i <= bytes; ++i)
            text.InsertCharStyle(line, length - i, FALSE);
        lines[line] = left.Left(length - bytes) + right;
        column -= bytes;
    }
    else if (line >= 1)
    {
        column = lines[line - 1].GetLength();
        lines[line - 1] += lines[line];
        lines.RemoveAt(line);
        JoinLineAlign(text, line);
        --line;
    }
    else
        return;
    text.Text = JoinTextLines(lines);
}

// Delete without a selection: the character after the caret goes, or at a line's end the next line
// joins it.
void EraseAfter(CArtfont& text, int line, int column)
{
    CStringArray lines;
    SplitTextLines(text.Text, 0, lines);
    if (!IsOnText(lines, line, column))
        return;
    CString& current = lines[line];
    if (column < current.GetLength())
    {
        const int bytes = column + 1 < current.GetLength() && !IsCharEnd(current, column) ? 2 : 1;
        for (int i = 0; i < bytes; ++i)
            text.InsertCharStyle(line, column, FALSE);
        current.Delete(column, bytes);
    }
    else if (line + 1 < lines.GetSize())
    {
        current += lines[line + 1];
        lines.RemoveAt(line + 1);
        JoinLineAlign(text, line + 1);
    }
    else
        return;
    text.Text = JoinTextLines(lines);
}

// Enter: the line is cut at the caret, which goes to the start of the new line.
void BreakLine(CArtfont& text, int& line, int& column)
{
    CStringArray lines;
    SplitTextLines(text.Text, 0, lines);
    if (!IsOnText(lines, line, column))
        return;
    lines.InsertAt(line + 1, lines[line].Mid(column));
    lines[line] = lines[line].Left(column);
    SplitLineAlign(text, line);
    ++line;
    column = 0;
    text.Text = JoinTextLines(lines);
}

// A typed byte at the caret with its style. FALSE when the byte is the first of a double-byte character,
// which its second byte completes.
bool InsertByte(CArtfont& text, int line, int& column, char byte)
{
    CStringArray lines;
    SplitTextLines(text.Text, 0, lines);
    if (!IsOnText(lines, line, column))
        return true;
    lines[line].Insert(column, byte);
    text.InsertCharStyle(line, column, TRUE);
    ++column;
    text.Text = JoinTextLines(lines);
    return IsCharEnd(lines[line], column - 1) ? true : false;
}
} // namespace

BOOL CCanvasView::KeysEditText()
{
    return TextEditState == 1 && EditElement >= 0 && IsElementValid(EditElement) &&
           IsTextKind(GetFocusElementType());
}

CArtfont* CCanvasView::KeyboardText()
{
    return KeysEditText() ? EditedTextOf(Elements[EditElement]) : nullptr;
}

void CCanvasView::FinishTextChange(CArtfont& text, bool endEdit)
{
    CaretTicks = 10;
    Elements[EditElement]->Dirty = TRUE;
    text.Dirty = TRUE;
    SetSelection(text, {Caret.Line, Caret.Column}, {Caret.Line, Caret.Column});
    if (endEdit)
        EndTextEdit();
    else
        RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnChar(UINT byte, UINT repeat, UINT flags)
{
    // Of the control codes only Backspace, Enter and Escape edit; the others (Tab, Ctrl with a letter)
    // would be stored as invisible bytes.
    if (byte > 0xFF || byte == 0x7F ||
        (byte < 0x20 && byte != VK_BACK && byte != VK_RETURN && byte != VK_ESCAPE))
        return;
    CArtfont* text = KeyboardText();
    if (!text)
        return;
    int& line = Caret.Line;
    int& column = Caret.Column;
    const auto deleteSelection = [&]
    {
        if (!text->DeleteSelection(FALSE))
            return false;
        line = text->SelStartLine;
        column = text->SelStartCol;
        return true;
    };

    switch (byte)
    {
    case VK_BACK:
        if (!deleteSelection())
            EraseBefore(*text, line, column);
        break;
    case VK_RETURN:
        deleteSelection();
        BreakLine(*text, line, column);
        break;
    case VK_ESCAPE:
        // Escape ends the edit as leaving the object does: an emptied word art goes.
        FinishTextChange(*text, true);
        return;
    default:
        deleteSelection();
        // The screen changes once the character is complete.
        if (!InsertByte(*text, line, column, static_cast<char>(byte)))
            return;
        break;
    }
    FinishTextChange(*text);
}

void CCanvasView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN && key != VK_DELETE)
        return;
    if (KeysEditText())
    {
        if (CArtfont* text = KeyboardText())
            OnTextKey(*text, key);
        return;
    }
    // Deleting objects is a command of its own.
    if (key == VK_DELETE)
        return;
    if (GetFocusElement())
    {
        NudgeSelection(key);
        return;
    }
    const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    const bool back = key == VK_LEFT || key == VK_UP;
    ScrollBy(horizontal ? SB_HORZ : SB_VERT, back ? SB_LINELEFT : SB_LINERIGHT, 0);
}

void CCanvasView::OnTextKey(CArtfont& text, UINT key)
{
    const bool shift = m_hosts.Input && m_hosts.Input->IsKeyDown(VK_SHIFT);
    int& line = Caret.Line;
    int& column = Caret.Column;
    const bool selected = HasSelection(text);

    if (key == VK_DELETE)
    {
        if (!shift && selected)
        {
            text.DeleteSelection(FALSE);
            line = text.SelStartLine;
            column = text.SelStartCol;
        }
        else
            EraseAfter(text, line, column);
        FinishTextChange(text);
        return;
    }

    bool redraw = false;
    if (!shift && selected)
    {
        const TextPosition end = key == VK_LEFT || key == VK_UP ? SelectionStart(text) : SelectionEnd(text);
        line = end.Line;
        column = end.Column;
        SetSelection(text, end, end);
        CaretTicks = 10;
        redraw = true;
    }

    CStringArray lines;
    SplitTextLines(text.Text, 0, lines);
    const TextPosition before{line, column};
    TextPosition after = before;
    if (IsOnText(lines, line, column) && !(redraw && (key == VK_LEFT || key == VK_RIGHT)))
    {
        const CString& current = lines[line];
        if (key == VK_LEFT && column > 0)
            after.Column = PreviousCharColumn(current, column);
        else if (key == VK_RIGHT && column < current.GetLength())
            after.Column = NextCharColumn(current, column);
        else if (key == VK_UP && line > 0)
            after = {line - 1, ColumnOnLine(lines[line - 1], column)};
        else if (key == VK_DOWN && line + 1 < lines.GetSize())
            after = {line + 1, ColumnOnLine(lines[line + 1], column)};
    }

    if (after != before)
    {
        line = after.Line;
        column = after.Column;
        CaretTicks = 10;
        if (shift)
        {
            // The end of the selection the caret stood on follows it; the other end stays.
            TextPosition start = SelectionStart(text), end = SelectionEnd(text);
            if (end < start)
                std::swap(start, end);
            if (start != end && before == start)
                start = after;
            else
                end = after;
            if (end < start)
                std::swap(start, end);
            SetSelection(text, start, end);
            redraw = true;
        }
        else
            SetSelection(text, after, after);
    }
    if (!redraw)
        return;
    Elements[EditElement]->Dirty = TRUE;
    text.Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::NudgeSelection(UINT key)
{
    // The move in page units: with the grid shown half a cell (one more forwards), so that the release's
    // snapping lands the selection on the neighbouring grid line; otherwise the nudge step.
    float dx = 0.0f, dy = 0.0f;
    const int cell = theEnvParam.ShowGrid ? GridStep() : 0;
    const float back =
        cell >= 1 ? 0.5f * static_cast<float>(cell) : static_cast<float>(std::max(theEnvParam.NudgeStep, 1));
    const float forth = cell >= 1 ? back + 1.0f : back;
    switch (key)
    {
    case VK_LEFT:
        dx = -back;
        break;
    case VK_UP:
        dy = -back;
        break;
    case VK_RIGHT:
        dx = forth;
        break;
    default:
        dy = forth;
        break;
    }
    ToolMode = DRAG_MOVE;
    const POINT target = CanvasToClient(DragStartX + dx, DragStartY + dy);
    // The release measures from the drag start to the target pixel's page point. A pixel is not a whole
    // page unit above zoom 1, so the start is set back from that point by exactly the move.
    const PointF landed = ClientToCanvas(target.x, target.y);
    DragStartX = landed.X - dx;
    DragStartY = landed.Y - dy;
    OnLButtonUp(0, target);
    const PointF next = ClientToCanvas(target.x, target.y);
    DragStartX = next.X;
    DragStartY = next.Y;
}

void CCanvasView::OnTimer(UINT id)
{
    if (id != IDT_CARETBLINK)
        return;
    CRendImage* focus = GetFocusElement();
    if ((TextEditState == 1 || TextEditState == 3) && focus && IsTextKind(focus->Kind))
    {
        // Shown from the measurement for five ticks, hidden from the fifth until the next measurement.
        if (CaretTicks >= 10)
        {
            Caret.Mode = 2;
            if (LocateCaret(focus, TRUE))
            {
                RefreshView(TRUE);
                CaretTicks = 0;
            }
        }
        else if (++CaretTicks == 5)
            RefreshView(FALSE);
        return;
    }
    if (TextEditState == 0 && m_hosts.Input)
        m_hosts.Input->KillTimer(IDT_CARETBLINK);
}

void CCanvasView::OnSetFocus()
{
    if (TextEditState != 1)
        return;
    StartCaretTimer();
    CaretTicks = 10;
}

void CCanvasView::OnKillFocus()
{
    if (TextEditState == 1 && m_hosts.Input)
        m_hosts.Input->KillTimer(IDT_CARETBLINK);
}

CaretInfo* CCanvasView::GetCaretInfo(CaretInfo* out)
{
    if (!out)
        return nullptr;
    out->HitX = out->HitY = 0.0f;
    out->TopX = out->TopY = out->BottomX = out->BottomY = 0.0f;
    out->CellX = out->CellY = 0.0f;
    out->Found = 0;
    const CRendImage* focus = GetFocusElement();
    if ((TextEditState == 1 || TextEditState == 3) && focus && IsTextKind(focus->Kind))
        CopyCaretInfo(out, &Caret);
    return out;
}

void CCanvasView::OnTextDelete()
{
    CArtfont* text = EditedText();
    if (!text)
        return;
    SaveUndoState(TRUE);
    if (!text->DeleteSelection(FALSE))
        return;
    Caret.Line = text->SelStartLine;
    Caret.Column = text->SelStartCol;
    CaretTicks = 10;
    text->Dirty = TRUE;
    Elements[FocusIndex]->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}
