#pragma once
// CaretInfo: the caret and hit-test record passed between the canvas and the text-bearing page objects
// (word art, calendar blocks, comic shapes). The canvas fills in the request; the text object answers
// with the caret's line, column and end points. Fourteen 32-bit words, copied as a whole.

#include <cstdint>

struct CaretInfo
{
    int32_t Column = 0;   // byte column of the caret in its line: the caret stands before this byte
    int32_t Line = 0;     // caret line; -1 after a search by point that found nothing
    int32_t Spare = 0;    // carried along, never read by the text objects
    float HitX = 0.0f;    // point to locate, in the object's frame space
    float HitY = 0.0f;
    float TopX = 0.0f;    // top end of the caret line
    float TopY = 0.0f;
    float BottomX = 0.0f; // bottom end of the caret line
    float BottomY = 0.0f;
    float CellX = 0.0f;   // text-space origin of the character cell at the caret
    float CellY = 0.0f;
    int32_t CellAdvance = 0; // cell width when caret points are mapped along a text path
    int32_t Mode = 0;        // 1 locate by point (HitX, HitY), 2 locate by Line and Column
    int32_t Found = 0;       // 1 when the request was satisfied
};
static_assert(sizeof(CaretInfo) == 14 * 4, "the caret record is fourteen 32-bit words");

// Copies the fourteen words unchanged and returns destination.
inline CaretInfo* CopyCaretInfo(CaretInfo* destination, const CaretInfo* source)
{
    *destination = *source;
    return destination;
}
