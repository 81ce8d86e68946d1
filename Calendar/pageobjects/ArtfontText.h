#pragma once
// Byte-level helpers of word-art text shared by its layout and its editing: the character at a byte, the
// flat style index of a line, and the style word art gives a byte that has none.

#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CArray.h"
#include "platform/core/CString.h"

#include <algorithm>
#include <memory>

namespace ArtfontText
{

// The per-character style word art creates where a style is missing: black, without outline.
inline std::unique_ptr<CFontstyle> NewCharStyle()
{
    auto style = std::make_unique<CFontstyle>();
    style->FillColor = 0;
    style->LineStyle = 5;
    return style;
}

// Sum of the byte lengths of the lines before the given one: the flat style index of its first byte.
inline int LineStartIndex(const CStringArray& lines, int line)
{
    int index = 0;
    const int end = std::min(line, lines.GetSize());
    for (int i = 0; i < end; ++i)
        index += lines[i].GetLength();
    return index;
}

// One character of a line: a byte whose signed value is 0 or below opens a double-byte character.
struct TextChar
{
    int First = 0;
    int Last = 0;
    UINT Code = 0;
    bool DoubleByte = false;
};

inline TextChar CharAt(const CString& text, int index)
{
    TextChar c;
    c.First = c.Last = index;
    const auto lead = static_cast<unsigned char>(text.GetAt(index));
    c.Code = lead;
    if (static_cast<signed char>(lead) <= 0 && index + 1 < text.GetLength())
    {
        c.DoubleByte = true;
        c.Last = index + 1;
        c.Code = lead * 256u + static_cast<unsigned char>(text.GetAt(index + 1));
    }
    return c;
}

// The column clamped to the line and moved back to the start of the character it falls in, so that a
// position never stands between the two bytes of a double-byte character.
inline int CharStartColumn(const CString& line, int column)
{
    const int length = line.GetLength();
    if (column <= 0)
        return 0;
    if (column >= length)
        return length;
    for (int i = 0; i < length;)
    {
        const TextChar c = CharAt(line, i);
        if (column <= c.Last)
            return c.First;
        i = c.Last + 1;
    }
    return length;
}

} // namespace ArtfontText
