/*
 * Lays out, measures and hit-tests styled text, and fits it into a frame or along outline paths.
 * Text is split into lines, and a character's style is found in Styles at its line's start index
 * plus its column. LayoutRun walks one run of characters; MeasureText calls it line by line for
 * the size and the caret. Points in text space then go through MapPointToPathWith, which chooses
 * frame scaling, one path or two; glyph outlines reach it through MapGlyphPointWith. NaturalWidth
 * and NaturalHeight scale these mappings, so they have to match the text before points are mapped.
 */
#include "Calendar/pageobjects/CArtfont.h"

#include "Calendar/pageobjects/ArtfontText.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/pageobjects/CharFontMetrics.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/Exceptions.h"
#include "platform/fonts/GlyphOutlineReader.h"
#include "platform/fonts/MeasuringContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

IMPLEMENT_RUNTIME_CLASS(CArtfont, CRendImage, VERSIONABLE_SCHEMA | 8)

using ArtfontText::CharAt;
using ArtfontText::LineStartIndex;
using ArtfontText::NewCharStyle;
using ArtfontText::TextChar;

// Callers that pass no context share this one, so they set the text alignment themselves before
// measuring instead of relying on what the previous user left.
MeasuringContext& GetViewMeasuringContext()
{
    if (theEnvParam.CurrentView != nullptr)
        return theEnvParam.CurrentView->Measuring;
    // Never destroyed: it may hold a font until the very end of the process.
    static MeasuringContext* const own = new MeasuringContext;
    return *own;
}

namespace
{

// a / b, or 0 where b is 0: a text block without extent on an axis puts every point at the start of that
// axis instead of dividing by zero.
float Ratio(float a, float b)
{
    return b == 0.0f ? 0.0f : a / b;
}

// Spacing arithmetic in 64 bits: styles and line heights from documents are not bounded.
int ScaledSpacing(int value, int lineHeight)
{
    // The value counts in 1/500 of the line height: 50 at a line height of 200 gives 20. Clamping
    // to half the int range leaves room to add a glyph's extent or a line height to the result
    // without overflow.
    const long long scaled = static_cast<long long>(value) * lineHeight / 500;
    return static_cast<int>(std::clamp<long long>(scaled, std::numeric_limits<int>::min() / 2,
                                                  std::numeric_limits<int>::max() / 2));
}

// Pads for the caret search beside a line never need more cells than this; a damaged natural width
// cannot make the search lay out millions of them.
constexpr double MaxPadCells = 4096.0;

int PadCellCount(double span, double cellWidth)
{
    // A span of 25 with cells of 10 gives 2.5, cut to 2, plus 1: three cells, enough to cover the
    // span. A span of -30 is clamped to -1 and gives none.
    const double cells = span / cellWidth;
    // Converting NaN to int is undefined, and clamp would let it through.
    if (std::isnan(cells))
        return 0;
    return static_cast<int>(std::clamp(cells, -1.0, MaxPadCells)) + 1;
}

} // namespace

// The lengths of the first two outline elements, taken once for many mapped points.
struct CArtfont::PathLengths
{
    // An element that is absent keeps length 0.
    float Length[2] = {0.0f, 0.0f};
};

CArtfont::CArtfont()
{
    Kind = KIND_ARTFONT;
    ShapeId = 500;
    BackgroundStyle.FillType = -1;
    BackgroundStyle.LineStyle = 5;
    BackgroundStyle.LineWidth = 5.0f;
    BackgroundStyle.ShadowType = 0;
    BackgroundStyle.ShadowOffsetX = 20.0f;
    BackgroundStyle.ShadowOffsetY = 20.0f;
}

// Converts a legacy text picture: its one font, colour and transparency are spread over
// per-character styles, and its frame and transformation are taken over. The legacy object is only
// read.
CArtfont::CArtfont(const CTextImage* legacy) : CArtfont()
{
    const CFontstyle plain;
    // Replaces the background values that the delegated constructor has just set with those of a
    // fresh style.
    BackgroundStyle.Copy(plain);

    Text = legacy->Text;
    TextDirection = legacy->Direction;
    LineAligns.RemoveAll();
    // One code is enough for the whole text, because MeasureText uses the last code for lines
    // beyond the array.
    LineAligns.Add(static_cast<UINT>(legacy->FirstLineCode));

    Styles.RemoveAll();
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    // The start index of the line after the last one is the number of styles needed; for the lines
    // "abc" and "de" that is 5.
    const int bytes = LineStartIndex(lines, lines.GetSize());
    for (int i = 0; i < bytes; ++i)
    {
        auto style = std::make_unique<CFontstyle>();
        style->LineStyle = 5;
        style->ShadowType = 0;
        style->LogFont = legacy->Font;
        style->FillColor = legacy->TextColor;
        style->FillTransparency = legacy->Transparency;
        Styles.Add(std::move(style));
    }

    // Text and Styles have to be complete here, since the size depends on both. Without a caret
    // the measurement does not look at Frame, so the frame can be copied afterwards.
    const SizeF size = MeasureText(&GetViewMeasuringContext());
    NaturalWidth = size.Width;
    NaturalHeight = size.Height;

    Frame = legacy->Frame;
    CropRect = legacy->CropRect;
    CropBase = legacy->CropBase;
    Angle = legacy->Angle;
    SkewX = legacy->SkewX;
    SkewY = legacy->SkewY;
    SkewBase = legacy->SkewBase;
    SkewZ = legacy->SkewZ;
    // Text with code 2 is turned back a quarter: a legacy angle of 30 becomes -60.
    if (LineAligns[0] == 2)
        Angle = legacy->Angle - 90.0;
}

CArtfont::~CArtfont() = default;

std::unique_ptr<CRendImage> CArtfont::Clone()
{
    auto copy = std::make_unique<CArtfont>();
    // The base attributes come first, so that the resets below are not overwritten by them. A
    // field added to this class needs its own line further down, or copies lose its value.
    CopyAttributesTo(copy.get());
    // Fields of pictures that word art does not carry over into its copies.
    copy->OriginalName.Empty();
    copy->StyleFlag = 0;
    copy->BackdropFlag = 0;
    copy->CropAnchorX = 0.0f;
    copy->CropAnchorY = 0.0f;
    copy->CropRecenter = -1;

    copy->BackgroundStyle.Copy(BackgroundStyle);
    copy->OutlineLayout = OutlineLayout;
    copy->Text = Text;
    copy->NaturalWidth = NaturalWidth;
    copy->NaturalHeight = NaturalHeight;
    copy->MarginStart = MarginStart;
    copy->MarginEnd = MarginEnd;
    copy->FitToFrame = FitToFrame;
    copy->ItemKind = ItemKind;
    copy->LineAligns.Copy(LineAligns);
    copy->TextDirection = TextDirection;
    copy->LineSpacing = LineSpacing;
    copy->SelStartLine = SelStartLine;
    copy->SelEndLine = SelEndLine;
    copy->SelStartCol = SelStartCol;
    copy->SelEndCol = SelEndCol;
    copy->LayoutPending = LayoutPending;
    return copy;
}

// Unlike the stored record of WriteTail, this state includes the selection and LayoutPending.
void CArtfont::WriteRuntimeState(CArchive& ar)
{
    CRendImage::WriteRuntimeState(ar);
    ar << OutlineLayout << NaturalWidth << NaturalHeight << MarginStart << MarginEnd << FitToFrame << ItemKind
       << TextDirection << LineSpacing << SelStartLine << SelEndLine << SelStartCol << SelEndCol
       << LayoutPending;
    BackgroundStyle.WriteRuntimeState(ar);
}

CFontstyle* CArtfont::GetCharStyle(int line, int col)
{
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    const int index = LineStartIndex(lines, line) + col;
    if (line < 0 || index < 0)
        ThrowInvalidArgException();
    return StyleAtIndex(index, true);
}

// The index must not be negative; GetCharStyle checks that before calling. Past the end, the
// result is null without create.
CFontstyle* CArtfont::StyleAtIndex(int index, bool create)
{
    if (index < Styles.GetSize())
        return Styles[index];
    if (!create)
        return nullptr;
    // Fills the gap as well: with 3 styles and index 5, three default styles are added, so that
    // Styles has no holes.
    while (Styles.GetSize() <= index)
        Styles.Add(NewCharStyle());
    return Styles[index];
}

void CArtfont::Serialize(CArchive& ar)
{
    // The base record comes first in both directions, and ReadTail needs a valid ObjectVersion to
    // choose its layout.
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
        WriteTail(ar);
    else
        ReadTail(ar);
}

// Order and types have to mirror the branch for version 18 and up in ReadTail; a change here needs
// a new version number there.
void CArtfont::WriteTail(CArchive& ar)
{
    ar << Text << NaturalWidth << NaturalHeight << OutlineLayout << TextDirection << LineSpacing << FitToFrame
       << MarginStart << MarginEnd << ItemKind;
    ar << static_cast<int>(LineAligns.GetSize());
    for (UINT code : LineAligns)
        ar << code;
    BackgroundStyle.Serialize(ar);
}

void CArtfont::ReadTail(CArchive& ar)
{
    const int version = ObjectVersion;
    // Older records hold a single alignment code for the whole text; it becomes the only entry of
    // LineAligns at the end.
    UINT align = 0;
    if (version >= 18)
    {
        ar >> Text >> NaturalWidth >> NaturalHeight >> OutlineLayout >> TextDirection >> LineSpacing >>
            FitToFrame >> MarginStart >> MarginEnd >> ItemKind;
        int count = 0;
        ar >> count;
        // Checked before the cast below, which would turn -1 into an enormous unsigned count.
        if (count < 0)
            ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        // A damaged count is tested against the archive before the loop starts adding entries.
        ar.CheckAvailable(static_cast<ULONGLONG>(count), sizeof(UINT));
        for (int i = 0; i < count; ++i)
        {
            UINT code = 0;
            ar >> code;
            LineAligns.Add(code);
        }
        BackgroundStyle.Serialize(ar);
    }
    else
    {
        if (version <= 8)
        {
            // The oldest records carry the styles and the outline here instead of in the base record.
            ReadObjectArray(Styles, ar, FormatMessage);
            ReadObjectArray(OutlineElements, ar, FormatMessage);
            ar >> ShapeId;
        }
        ar >> Text >> NaturalWidth >> NaturalHeight >> OutlineLayout >> align >> TextDirection >> LineSpacing;
        // Only version 17 has the margins in this layout; from 18 on they are read in the branch
        // above. Earlier records leave both margins as they were.
        if (version == 17)
            ar >> MarginStart >> MarginEnd;
        // Records before 15 have no background style, so the object keeps the one it was
        // constructed with.
        if (version >= 15)
            BackgroundStyle.Serialize(ar);
    }
    // Guarantees at least one code after loading, even when a newer record stores a count of 0.
    if (LineAligns.IsEmpty())
        LineAligns.Add(version >= 18 ? 0u : align);
}

int CArtfont::GetLineHeight(MeasuringContext* dc, int line)
{
    MeasuringContext& context = dc != nullptr ? *dc : GetViewMeasuringContext();
    context.SetTextAlign(TA_TOP | TA_LEFT);
    CharFontMetrics metrics(context);
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    return LineHeightOf(lines, line, metrics);
}

// The tallest font among the line's characters sets the height, taken from tmHeight, not from the
// glyphs. A line index out of range gives 0.
int CArtfont::LineHeightOf(const CStringArray& lines, int line, CharFontMetrics& metrics)
{
    if (line < 0 || line >= lines.GetSize())
        return 0;
    // An empty line has no characters to measure and borrows the height of the line above. This
    // goes back one line only, so an empty line below another empty one gets 0, as does an empty
    // first line.
    if (line > 0 && lines[line].IsEmpty())
        --line;
    const int first = LineStartIndex(lines, line);
    int height = 0;
    for (int col = 0; col < lines[line].GetLength(); ++col)
    {
        // Missing styles are created here, so measuring a height can extend Styles.
        metrics.Select(*StyleAtIndex(first + col, true));
        height = std::max<int>(height, metrics.TextMetrics().tmHeight);
    }
    return height;
}

// The line number selects the styles and the line height, while the characters come from the text
// argument, which need not equal the line's own text.
SizeF CArtfont::LayoutLine(int line, MeasuringContext* dc, const CString& text, CaretInfo* caret, float x0,
                           float y0)
{
    MeasuringContext& context = dc != nullptr ? *dc : GetViewMeasuringContext();
    context.SetTextAlign(TA_TOP | TA_LEFT);
    CharFontMetrics metrics(context);
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    const int lineHeight = LineHeightOf(lines, line, metrics);
    return LayoutRun(LineStartIndex(lines, line), lineHeight, text, caret, x0, y0, metrics, true);
}

// Advances a pen from (x0, y0) over the characters and returns the summed advances and the
// greatest height; x0 is not part of the width. Caret mode 1 looks for the cell under HitX and
// HitY, mode 2 for the position of Column. With createStyles false, Styles is not extended, which
// the pad runs of MeasureText need because they can be longer than the text.
SizeF CArtfont::LayoutRun(int firstStyle, int lineHeight, const CString& text, CaretInfo* caret, float x0,
                          float y0, CharFontMetrics& metrics, bool createStyles)
{
    SizeF size;
    float penX = x0;
    float penY = y0;
    if (caret != nullptr)
        caret->TopX = caret->BottomX = 0.0f;
    const int length = text.GetLength();
    PointF lastCell;
    int lastAdvance = 0;
    const bool locatePoint = caret != nullptr && caret->Mode == 1;
    const bool locateColumn = caret != nullptr && caret->Mode == 2;
    PathLengths paths;
    if (locatePoint)
        paths = MeasurePaths();
    // Stands in for styles past the end where the run may not add any.
    std::unique_ptr<CFontstyle> missingStyle;

    for (int i = 0; i < length;)
    {
        const TextChar c = CharAt(text, i);
        // Moves on before the continue below, which would otherwise repeat the same character
        // forever. A two-byte character at 4 and 5 continues at 6.
        i = c.Last + 1;
        // A two-byte character takes the style of its second byte.
        CFontstyle* style = StyleAtIndex(firstStyle + c.Last, createStyles);
        if (style == nullptr)
        {
            if (!missingStyle)
                missingStyle = NewCharStyle();
            style = missingStyle.get();
        }
        // The last character gets no spacing, so the line's width ends with its cell and alignment
        // is not shifted by trailing space.
        const int spacing = c.Last == length - 1 ? 0 : ScaledSpacing(style->CharSpacing, lineHeight);
        metrics.Select(*style);
        GLYPHMETRICS glyph;
        // Line breaks and characters without metrics take no width and cannot be hit.
        if (metrics.Query(c.Code, glyph) == GDI_ERROR || c.Code == 10 || c.Code == 13)
            continue;

        const PointF cell(penX, penY);
        int advance = 0;
        // Two-byte characters in direction 2 are turned a quarter, so their black box height moves
        // the pen and their cell width counts towards the line's height.
        if (TextDirection == 2 && c.DoubleByte)
        {
            advance = static_cast<int>(glyph.gmBlackBoxY) + spacing;
            size.Height = std::max<float>(size.Height, glyph.gmCellIncX);
        }
        else
        {
            penY += glyph.gmCellIncY;
            advance = glyph.gmCellIncX + spacing;
            size.Height =
                std::max<float>(size.Height, metrics.TextMetrics().tmDescent +
                                                 static_cast<float>(metrics.Reference().gmBlackBoxY));
        }
        size.Width += advance;
        penX += advance;

        if (locatePoint)
        {
            // The cell is split in the middle so that a click lands on the nearer side. For a
            // two-byte character at 4 and 5 the left half gives column 4 and the right half column
            // 6. The division is in integers: an advance of 15 puts the middle at 7.
            const float half = cell.X + advance / 2;
            const PointF halves[2][4] = {{cell, PointF(cell.X, cell.Y + lineHeight),
                                          PointF(half, cell.Y + lineHeight), PointF(half, cell.Y)},
                                         {PointF(half, cell.Y), PointF(half, cell.Y + lineHeight),
                                          PointF(penX, cell.Y + lineHeight), PointF(penX, cell.Y)}};
            for (int side = 0; side < 2; ++side)
            {
                POINT corners[4];
                for (int k = 0; k < 4; ++k)
                {
                    // The corners take the same route as drawn points, through the path mapping
                    // and then OutlineMatrix, so the hit point is compared with the cell where it
                    // appears, even on a curved path.
                    PointF p = MapPointToPathWith(paths, advance, halves[side][k], cell);
                    if (OutlineMatrix)
                        OutlineMatrix->TransformPoints(&p, 1);
                    corners[k] = POINT{static_cast<LONG>(p.X), static_cast<LONG>(p.Y)};
                }
                CRgn region;
                region.CreatePolygonRgn(corners, 4, ALTERNATE);
                if (!region.PtInRegion(static_cast<int>(caret->HitX), static_cast<int>(caret->HitY)))
                    continue;
                // The walk goes on after a hit, so where mapped cells overlap the last one wins.
                caret->Found = 1;
                if (side == 0)
                {
                    caret->Column = c.First;
                    const bool lineStart = !c.DoubleByte && c.First == 0;
                    caret->TopX = caret->BottomX = cell.X - (lineStart ? 0 : spacing / 2);
                }
                else
                {
                    caret->Column = c.Last + 1;
                    caret->TopX = caret->BottomX = penX + spacing / 2;
                }
                caret->CellAdvance = advance;
                caret->CellX = cell.X;
                caret->CellY = cell.Y;
            }
        }
        else if (locateColumn && c.First == caret->Column)
        {
            caret->TopX = caret->BottomX = caret->CellX = cell.X;
            caret->CellY = cell.Y;
            caret->CellAdvance = advance;
        }
        lastCell = cell;
        lastAdvance = advance;
    }

    // The position after the last character matches no character's First, so it is answered here
    // with the pen's end position and the last measured cell. For an empty run the pen is still at
    // x0.
    if (locateColumn && caret->Column == length)
    {
        caret->TopX = caret->BottomX = penX;
        caret->CellX = lastCell.X;
        caret->CellY = lastCell.Y;
        caret->CellAdvance = lastAdvance;
    }
    return size;
}

// Returns the widest line and the bottom of the last one. With a caret, each line is laid out
// twice: first for its width, which alignment needs, then at its aligned position to locate the
// caret. The vertical position then starts at TextBlockTop instead of 0, and the returned height
// includes that start.
SizeF CArtfont::MeasureText(MeasuringContext* dc, CaretInfo* caret)
{
    MeasuringContext& context = dc != nullptr ? *dc : GetViewMeasuringContext();
    context.SetTextAlign(TA_TOP | TA_LEFT);
    CharFontMetrics metrics(context);
    CStringArray lines;
    SplitTextLines(Text, 0, lines);

    float width = 0.0f;
    float top = 0.0f;
    if (caret != nullptr)
    {
        caret->Found = 0;
        top = TextBlockTop();
        // Marks a miss for a point search; the line is set again once a line or the space beside
        // it is hit.
        if (!FitToFrame && !LineAligns.IsEmpty() && caret->Mode == 1)
            caret->Line = -1;
    }

    int firstStyle = 0;
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const CString& line = lines[i];
        const int lineHeight = LineHeightOf(lines, i, metrics);
        const int gap = ScaledSpacing(LineSpacing, lineHeight);
        const SizeF size = LayoutRun(firstStyle, lineHeight, line, nullptr, 0.0f, 0.0f, metrics, true);
        width = std::max(width, size.Width);
        const bool last = i == lines.GetSize() - 1;
        // The last line adds its measured height, not line height plus gap. Two lines with height
        // 100, gap 20 and a last measured height of 90 give 120 + 90 = 210. An empty last line
        // still adds the full step.
        const float next =
            top + (line.IsEmpty() || !last ? static_cast<float>(gap + lineHeight) : size.Height);

        if (caret != nullptr)
        {
            UINT code = 0;
            if (i < LineAligns.GetSize())
                code = LineAligns[i];
            else if (!LineAligns.IsEmpty())
                code = LineAligns[LineAligns.GetSize() - 1];
            // Alignment uses the natural width, or the frame's width if that is larger and the
            // text is not stretched to the frame.
            float w = NaturalWidth;
            if (!FitToFrame && std::fabs(Frame.Width) > w)
                w = std::fabs(Frame.Width);
            float offset = 0.0f;
            // The remainder picks start, centre or end: with w at 300 and a line of 200 the
            // offsets are 0, 50 and 100.
            if (code % 3 == 1)
                offset = (w - size.Width) / 2;
            else if (code % 3 == 2)
                offset = w - size.Width;

            // Works on a copy because LayoutRun clears TopX and BottomX at its start, and a miss
            // on this line must not erase an earlier hit.
            CaretInfo located = *caret;
            located.Found = 0;
            LayoutRun(firstStyle, lineHeight, line, &located, offset, top, metrics, true);
            auto take = [&](const CaretInfo& from)
            {
                caret->Column = from.Column;
                caret->TopX = from.TopX;
                caret->BottomX = from.BottomX;
                caret->CellX = from.CellX;
                caret->CellY = from.CellY;
                caret->CellAdvance = from.CellAdvance;
            };
            auto place = [&]()
            {
                caret->Line = i;
                caret->Found = 1;
                caret->TopY = top;
                caret->BottomY = next;
            };
            if ((caret->Mode == 1 && located.Found) || (caret->Mode == 2 && caret->Line == i))
            {
                take(located);
                place();
            }
            else if (caret->Mode == 1)
            {
                // Beside the line: runs of "a" left of it and right of it catch the point.
                const SizeF a = LayoutRun(firstStyle, lineHeight, "a", nullptr, 0.0f, 0.0f, metrics, false);
                // PadCellCount divides by this width, so the search cannot continue without one.
                if (a.Width < 1e-8f)
                    return SizeF(width, next);
                // Covers the space from 0 to the line's start; a hit there puts the caret before
                // the first character.
                CaretInfo pad = *caret;
                pad.Found = 0;
                LayoutRun(firstStyle, lineHeight, CString('a', PadCellCount(offset, a.Width)), &pad, 0.0f,
                          top, metrics, false);
                float at = offset;
                int column = 0;
                if (!pad.Found)
                {
                    // Starts again from the caller's caret, this time from the end of the text; a
                    // hit puts the caret after the last character.
                    pad = *caret;
                    pad.Found = 0;
                    at = offset + size.Width;
                    LayoutRun(firstStyle, lineHeight,
                              CString('a', PadCellCount(NaturalWidth - offset - size.Width, a.Width)), &pad,
                              at, top, metrics, false);
                    column = line.GetLength();
                }
                if (pad.Found)
                {
                    caret->Column = column;
                    caret->TopX = caret->BottomX = caret->CellX = at;
                    caret->CellY = top;
                    // The caret stands beside the text, where there is no character cell.
                    caret->CellAdvance = 0;
                    place();
                }
            }
        }
        top = next;
        firstStyle += line.GetLength();
    }
    return SizeF(width, top);
}

// Scales a point of the text block into a frame, inside the margins. With FitToFrame, a natural
// width of 400, a frame of width 200 at x 10 and no margins, x 100 becomes 60. Without FitToFrame
// the divisor is the frame's own absolute size, so only the margins shrink the text, and a
// negative frame width mirrors it.
PointF CArtfont::TextPointToFrame(PointF point, float fx, float fy, float fw, float fh) const
{
    const float sx = FitToFrame ? NaturalWidth : std::fabs(fw);
    const float sy = FitToFrame ? NaturalHeight : std::fabs(fh);
    if (sx == 0.0f && sy == 0.0f)
        return point;
    // Both margins are taken from the frame height.
    const float mx = MarginStart * fh * 0.0005f;
    // A margin value of 100 at a frame height of 200 gives 10 on each side.
    const float my = fh * MarginEnd * 0.0005f;
    return PointF(Ratio(fw - 2 * mx, sx) * point.X + (mx + fx), Ratio(fh - 2 * my, sy) * point.Y + (my + fy));
}

// The inverse of TextPointToFrame: with the same frame, x 60 becomes 100 again.
PointF CArtfont::FramePointToText(PointF point, float fx, float fy, float fw, float fh) const
{
    const float sx = FitToFrame ? NaturalWidth : std::fabs(fw);
    const float sy = FitToFrame ? NaturalHeight : std::fabs(fh);
    const float mx = MarginStart * fh * 0.0005f;
    const float my = fh * MarginEnd * 0.0005f;
    // Margins that use up the frame leave nothing to divide by; the point is returned unchanged.
    if (std::fabs(fw - 2 * mx) < 1e-7f || std::fabs(fh - 2 * my) < 1e-7f)
        return point;
    return PointF((point.X - fx - mx) * sx / (fw - 2 * mx), (point.Y - fy - my) * sy / (fh - 2 * my));
}

// Converts in place with Frame and leaves the margins out, unlike TextPointToFrame.
void CArtfont::TextRectToFrame(RectF& rect) const
{
    const float sx = FitToFrame ? NaturalWidth : std::fabs(Frame.Width);
    const float sy = FitToFrame ? NaturalHeight : std::fabs(Frame.Height);
    if (sx == 0.0f && sy == 0.0f)
        return;
    const float kx = Ratio(Frame.Width, sx);
    const float ky = Ratio(Frame.Height, sy);
    rect = RectF(kx * rect.X + Frame.X, ky * rect.Y + Frame.Y, kx * rect.Width, ky * rect.Height);
}

void CArtfont::FrameRectToText(RectF& rect) const
{
    constexpr float epsilon = 1.1920929e-7f;
    // A frame without positive extent, including a mirrored one, leaves the rectangle as it is.
    if (Frame.Width <= epsilon || Frame.Height <= epsilon)
        return;
    const float sx = FitToFrame ? NaturalWidth : std::fabs(Frame.Width);
    const float sy = FitToFrame ? NaturalHeight : std::fabs(Frame.Height);
    const float kx = sx / Frame.Width;
    const float ky = sy / Frame.Height;
    rect = RectF((rect.X - Frame.X) * kx, (rect.Y - Frame.Y) * ky, rect.Width * kx, rect.Height * ky);
}

// The result holds only while OutlineElements stays unchanged, so it is taken anew for each run or
// glyph.
CArtfont::PathLengths CArtfont::MeasurePaths()
{
    PathLengths lengths;
    for (int k = 0; k < 2 && k < OutlineElements.GetSize(); ++k)
        lengths.Length[k] = OutlineElements[k]->GetPathLength();
    return lengths;
}

PointF CArtfont::MapPointToPath(int advance, PointF point, PointF cellOrigin)
{
    return MapPointToPathWith(MeasurePaths(), advance, point, cellOrigin);
}

// Without an outline, or when the text is not fitted, this is plain frame scaling. Otherwise the
// point is first placed in the coordinates of the outline and then mapped into Frame by the first
// element. The advance and the cell origin matter for layouts 1 and 3, where a character moves as
// a whole.
PointF CArtfont::MapPointToPathWith(const PathLengths& lengths, int advance, PointF point, PointF cellOrigin)
{
    if (OutlineElements.IsEmpty() || !FitToFrame)
        return TextPointToFrame(point, Frame.X, Frame.Y, Frame.Width, Frame.Height);
    if (NaturalWidth == 0.0f && NaturalHeight == 0.0f)
        return cellOrigin;

    CFontElement* path = OutlineElements[0];
    PointF mapped;
    if (OutlineLayout == 2 && OutlineElements.GetSize() >= 2)
    {
        // Between two paths: the same relative distance along each, then across from the first to the
        // second by the relative height.
        PointF along[2];
        // MarginStart 100 leaves 5% of the path free at each end and 90% for the text; the middle
        // of the text gives 0.45 + 0.05, the middle of the path.
        const float startShare = MarginStart / 2000.0f;
        for (int k = 0; k < 2; ++k)
        {
            const float length = lengths.Length[k];
            const float distance =
                length * Ratio(point.X * (1.0f - MarginStart / 1000.0f), NaturalWidth) + length * startShare;
            along[k] = OutlineElements[k]->GetPointAtLength(distance, nullptr);
        }
        // The margin works the same way across: 0 lies on the first path and 1 on the second.
        const float q = Ratio((1.0f - MarginEnd / 1000.0f) * point.Y, NaturalHeight) + MarginEnd / 2000.0f;
        mapped =
            PointF(along[0].X + (along[1].X - along[0].X) * q, along[0].Y + (along[1].Y - along[0].Y) * q);
    }
    else if (OutlineLayout == 1 || OutlineLayout == 3)
    {
        // Along one path: each character is placed rigidly at its centre's position on the path and turned
        // with it; the line at 1.07 of the block height lies on the path.
        const float k = Ratio(lengths.Length[0], NaturalWidth);
        const float centre = cellOrigin.X + advance / 2;
        PointF normal;
        const PointF at = path->GetPointAtLength(centre * k, &normal);
        // The offsets from the character's centre use one factor for both axes, so glyphs keep
        // their proportions: a path of 600 for a natural width of 300 doubles them.
        const float u = k * (point.X - centre);
        const float v = k * (point.Y - 1.07f * NaturalHeight);
        // Turns the offsets by the path's normal. For the normal (0, 1) this is at.X + u and at.Y
        // + v, an upright character.
        mapped = PointF(at.X + u * normal.Y + v * normal.X, at.Y - u * normal.X + v * normal.Y);
    }
    return path->MapPoint(mapped, Frame.X, Frame.Y, Frame.Width, Frame.Height);
}

PointF CArtfont::MapGlyphPointToPath(const GLYPHMETRICS& metrics, int referenceHeight, BOOL quarterTurn,
                                     BOOL sameHeight, POINTFX point, float lineHeight, float cellX,
                                     float cellY)
{
    return MapGlyphPointWith(MeasurePaths(), metrics, referenceHeight, quarterTurn, sameHeight, point,
                             lineHeight, cellX, cellY);
}

// Converts a fixed-point glyph coordinate into text space, relative to the cell's origin and the
// line height, and then maps it like any other text point.
PointF CArtfont::MapGlyphPointWith(const PathLengths& lengths, const GLYPHMETRICS& metrics,
                                   int referenceHeight, BOOL quarterTurn, BOOL sameHeight, POINTFX point,
                                   float lineHeight, float cellX, float cellY)
{
    if (NaturalWidth == 0.0f && NaturalHeight == 0.0f)
        return PointF(cellX, cellY);
    const auto fx = static_cast<float>(FixedToDouble(point.x));
    const auto fy = static_cast<float>(FixedToDouble(point.y));
    PointF text;
    // The quarter turn swaps the axes: the glyph's y runs along the line and its x across it,
    // shifted by the black box height by which LayoutRun advances.
    if (TextDirection == 2 && quarterTurn)
        text = PointF(cellX + fy + metrics.gmBlackBoxY, cellY - fx + lineHeight);
    else
    {
        // The baseline lies at 0.85 of the line's layout height; characters of equal height are scaled to
        // 0.85 of the reference height.
        const float scale =
            sameHeight && metrics.gmBlackBoxY != 0 ? 0.85f * referenceHeight / metrics.gmBlackBoxY : 1.0f;
        // With a reference height of 100 and a black box of 50 the scale is 1.7, making the glyph
        // 85 high. A glyph with no black box height keeps scale 1, which avoids a division by
        // zero.
        const float lift = sameHeight ? metrics.gmptGlyphOrigin.y * scale : 0.0f;
        text = PointF(cellX + fx, cellY + scale * fy + 0.85f * lineHeight - lift);
    }
    return MapPointToPathWith(lengths, metrics.gmCellIncX, text, PointF(cellX, cellY));
}

// Decodes one glyph's outline, maps it to its place on the page and appends it to the path. The
// mapping is passed to GlyphOutlineToPath, so the elements that come back need no further
// conversion.
void CArtfont::AddGlyphOutline(BOOL sameHeight, const BYTE* buffer, DWORD bufferSize,
                               const GLYPHMETRICS& metrics, Gdiplus::GraphicsPath* path, int referenceHeight,
                               BOOL quarterTurn, float lineWidth, float lineHeight, float cellX, float cellY)
{
    std::vector<GlyphPolygon> polygons;
    ReadGlyphOutline(buffer, bufferSize, polygons);
    // Measured once for the glyph, because the callback below runs for many points.
    const PathLengths lengths = MeasurePaths();
    const std::vector<GlyphPathElement> elements =
        GlyphOutlineToPath(polygons,
                           [&](const POINTFX& p)
                           {
                               return MapGlyphPointWith(lengths, metrics, referenceHeight, quarterTurn,
                                                        sameHeight, p, lineHeight, cellX, cellY);
                           });

    // Collects connected line points so they go into the path in one call; its last entry is the
    // current point of the figure.
    std::vector<PointF> run;
    auto flushLines = [&]()
    {
        // A single point is no line yet. After adding, the last point stays as the start of the
        // next segment.
        if (run.size() > 1)
            path->AddLines(run.data(), static_cast<int>(run.size()));
        if (!run.empty())
            run.erase(run.begin(), run.end() - 1);
    };
    for (const GlyphPathElement& e : elements)
    {
        switch (e.Op)
        {
        case GlyphPathOp::MoveTo:
            // Discards what the run holds, so the previous figure has to be closed first.
            run.assign(1, e.Points[0]);
            break;
        case GlyphPathOp::LineTo:
            run.push_back(e.Points[0]);
            break;
        case GlyphPathOp::BezierTo:
            // Pending lines go in before the curve to keep the outline's order. The curve starts
            // at the point left in the run, so a MoveTo must have come before.
            flushLines();
            path->AddBezier(run.back(), e.Points[0], e.Points[1], e.Points[2]);
            run.assign(1, e.Points[2]);
            break;
        case GlyphPathOp::Close:
            // The remaining lines have to join the figure before it is closed; clearing the run
            // keeps the next figure separate.
            flushLines();
            path->CloseFigure();
            run.clear();
            break;
        }
    }
}
