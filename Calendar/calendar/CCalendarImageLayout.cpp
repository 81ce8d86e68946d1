#include "Calendar/calendar/CCalendarImage.h"

#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
// Grid lines drawn along one axis are capped; closer lines than a pixel add nothing.
constexpr int MaxGridLines = 32768;

bool IsMirrored(float extent)
{
    return extent < 0.0f;
}

// The scale factor that fits a natural extent into the frame's extent; an axis without natural extent
// keeps its sizes.
float FitFactor(float frameExtent, float naturalExtent)
{
    return naturalExtent != 0.0f ? std::fabs(frameExtent) / naturalExtent : 1.0f;
}

bool HasTextSelection(const CArtfont* item)
{
    return item->SelStartLine != item->SelEndLine || item->SelStartCol != item->SelEndCol;
}

// The rectangles the block's fills cover in its bitmap at the scale s: the whole bitmap, and the title,
// weekday and day bands across the block (down a vertical one). The title and weekday bands are as deep
// as their heights times bandStretch, and take no room while hidden.
struct BlockFillRects
{
    RectF Block;
    RectF Title;
    RectF Weekday;
    RectF Days;
};
BlockFillRects FillRectsOf(const CCalendarImage& block, float s, float bandStretch = 1.0f)
{
    const float width = std::fabs(block.Frame.Width);
    const float height = std::fabs(block.Frame.Height);
    const float margin = block.GridStyle != 0 ? static_cast<float>(block.GridWidth) + 1.0f : 1.0f;
    const float g = margin - 1.0f;
    const bool horizontal = block.Horizontal != 0;
    const float wp = width * s;
    const float hp = height * s;
    const float gp = g * s;
    const float titleDepth = block.MonthNameStyle != 5 ? block.TitleHeight * bandStretch * s : 0.0f;
    const float weekdayDepth = block.WeekdayNameStyle != 4 ? block.WeekdayHeight * bandStretch * s : 0.0f;
    BlockFillRects rects;
    rects.Block = RectF(0.0f, 0.0f, static_cast<float>(std::trunc((static_cast<double>(width) + margin) * s)),
                        static_cast<float>(std::trunc((static_cast<double>(height) + margin) * s)));
    const auto band = [&](float from, float depth)
    { return horizontal ? RectF(0.0f, from, wp + gp, depth) : RectF(from, 0.0f, depth, hp + gp); };
    rects.Title = band(0.0f, titleDepth);
    rects.Weekday = band(titleDepth, weekdayDepth);
    const float daysFrom = titleDepth + weekdayDepth;
    rects.Days = band(daysFrom, (horizontal ? hp : wp) - daysFrom);
    return rects;
}

// Calls fill with each fill the block draws and its rectangle, bottom first: the block's own format over
// the whole bitmap, then the bands shown.
template <class Fill> void ForEachFill(const CCalendarImage& block, const BlockFillRects& rects, Fill fill)
{
    if (block.Styles.GetSize() > 0 && block.Styles[0] != nullptr)
        fill(*block.Styles[0], rects.Block);
    if (block.MonthNameStyle != 5)
        fill(block.TitleFill, rects.Title);
    if (block.WeekdayNameStyle != 4)
        fill(block.WeekdayFill, rects.Weekday);
    fill(block.DateFill, rects.Days);
}

// Whether the render draws item i: not a blank cell, nor the title or a weekday header while they are
// hidden.
bool DrawsItem(const CCalendarImage& block, int i)
{
    const CArtfont* item = block.Items[i];
    if (item == nullptr || item->ItemKind == ITEM_BLANK)
        return false;
    const int group = item->ItemKind / 10;
    return !((i == 0 && block.MonthNameStyle == 5) || (group == 2 && block.WeekdayNameStyle == 4));
}

// The factors by which the cells stretch to fill the frame (across and down the block's rows).
SizeF CellFitFactors(const CCalendarImage& block, SizeF natural)
{
    const float width = std::fabs(block.Frame.Width);
    const float height = std::fabs(block.Frame.Height);
    const bool horizontal = block.Horizontal != 0;
    return SizeF(horizontal ? FitFactor(width, natural.Width) : FitFactor(height, natural.Height),
                 horizontal ? FitFactor(height, natural.Height) : FitFactor(width, natural.Width));
}

bool Contains(const RectF& r, float x, float y)
{
    return r.X <= x && x < r.X + r.Width && r.Y <= y && y < r.Y + r.Height;
}
} // namespace

SizeF CCalendarImage::GetNaturalSize() const
{
    const int count = Items.GetSize();
    float height = 0.0f;
    if (WeekdayNameStyle != 4)
        height += WeekdayHeight;
    if (MonthNameStyle != 5)
        height += TitleHeight;

    float width = 0.0f;
    int dayRows = 0;
    switch (WeekLayout)
    {
    case 1:
        width = 7.0f * CellWidth;
        dayRows = count < 37 ? 4 : (count >= 44 && SixthWeekMode == 2) ? 6 : 5;
        break;
    case 2:
        width = 14.0f * CellWidth;
        dayRows = count >= 44 ? 3 : 2;
        break;
    case 3:
        width = 21.0f * CellWidth;
        dayRows = 2;
        break;
    case 4:
        width = static_cast<float>(DaysOfMonth()) * CellWidth;
        dayRows = 1;
        break;
    default:
        break;
    }
    height += static_cast<float>(dayRows) * CellHeight;
    if (Horizontal == 0)
        return SizeF(height, width);
    return SizeF(width, height);
}

CCalendarImage::GridRows CCalendarImage::GetGridRows() const
{
    const int count = Items.GetSize();
    GridRows grid;
    switch (WeekLayout)
    {
    case 2:
        grid.Weeks = 2;
        break;
    case 3:
        grid.Weeks = 3;
        break;
    case 4:
        // The weeks per row the build chose, recovered from the item count.
        grid.Weeks = std::max(1, ((count - 1) / 2 + 5) / 7);
        break;
    default:
        grid.Weeks = 1;
        break;
    }
    const int length = grid.RowLength();
    grid.Rows = (length + count - 2) / length;
    if (grid.Rows > 6)
        grid.Rows = 6;
    else if (WeekLayout == 4)
        grid.Rows = 2;
    return grid;
}

bool CCalendarImage::SharesSixthWeekCell(int index, int count) const
{
    // Only the one-week rows overflow. The count is passed in because a build asks before it has cut the
    // array to its new length.
    if (SixthWeekMode != 0 || WeekLayout != 1)
        return false;
    const int length = 7;
    const int rows = std::min(6, (length + count - 2) / length);
    const int firstOverflow = rows * length + 1;
    if (index >= firstOverflow)
        return index < count;
    // The day above an overflow cell shares its cell with it.
    return index >= firstOverflow - length && index + length < count;
}

void CCalendarImage::LayoutCells()
{
    const SizeF natural = GetNaturalSize();
    if (natural.Width == 0.0f && natural.Height == 0.0f)
        return;

    const float width = std::fabs(Frame.Width);
    const float height = std::fabs(Frame.Height);
    const bool horizontal = Horizontal != 0;
    const SizeF factors = CellFitFactors(*this, natural);
    const float fx = factors.Width;
    const float fy = factors.Height;
    CellWidth *= fx;
    if (MonthNameStyle != 5)
        TitleHeight *= fy;
    if (WeekdayNameStyle != 4)
        WeekdayHeight *= fy;
    CellHeight *= fy;
    const bool rescaled = std::fabs(fx - 1.0f) > 0.01f || std::fabs(fy - 1.0f) > 0.01f;

    const int count = Items.GetSize();
    if (count < 36)
        return;

    // Places an item; a rescaled block re-renders every item it places.
    const auto place = [rescaled](CArtfont* item, float x, float y, float w, float h)
    {
        item->Frame = RectF(x, y, w, h);
        if (rescaled)
            item->Dirty = TRUE;
    };
    // The long side of the block: the width of a horizontal block, the height of a vertical one.
    const float along = horizontal ? width : height;

    CArtfont* title = Items[0];
    place(title, 0.0f, 0.0f, along, TitleHeight);
    float y = MonthNameStyle == 5 ? 0.0f : TitleHeight;

    const GridRows grid = GetGridRows();
    const int length = grid.RowLength();
    const float headerHeight = WeekdayNameStyle == 4 ? 0.0f : WeekdayHeight;
    std::vector<CArtfont*> placed;
    placed.reserve(static_cast<size_t>(count));
    for (int r = 0; r < grid.Rows; ++r)
    {
        float x = 0.0f;
        const float rowHeight = r == 0 ? headerHeight : CellHeight;
        for (int j = 0; j < length; ++j)
        {
            const int index = r * length + j + 1;
            if (index >= count)
                break;
            CArtfont* item = Items[index];
            // In the one-row layout the blank cells and the headers over no day take no room, so that
            // day 1 and its header start at the left edge.
            if (item == nullptr || (WeekLayout == 4 && item->ItemKind == ITEM_BLANK))
                continue;
            place(item, x, y, CellWidth, rowHeight);
            placed.push_back(item);
            x += CellWidth;
        }
        y += rowHeight;
    }

    // Days that fall into a sixth week row.
    for (int i = 0; i < length; ++i)
    {
        const int index = grid.Rows * length + i + 1;
        if (index >= count)
            break;
        CArtfont* item = Items[index];
        if (item == nullptr)
            continue;
        const float x = static_cast<float>(i) * CellWidth;
        if (SixthWeekMode == 1)
        {
            // The cell of the same column in the first day row, a leading blank.
            const RectF& blank = Items[length + i + 1]->Frame;
            place(item, blank.X, blank.Y, blank.Width, blank.Height);
        }
        else if (SixthWeekMode == 0)
        {
            // The two days share the cell diagonally: the one above in the upper left, this one shifted by
            // half a cell right and a third down. Their smaller characters are set when the block is built.
            CArtfont* above = Items[(grid.Rows - 1) * length + i + 1];
            place(above, above->Frame.X, above->Frame.Y, CellWidth * 0.5f, CellHeight * 2.0f / 3.0f);
            place(item, above->Frame.X + above->Frame.Width, above->Frame.Y + CellHeight / 3.0f,
                  CellWidth * 0.5f, CellHeight * 2.0f / 3.0f);
        }
        else
        {
            place(item, x, y, CellWidth, CellHeight);
        }
        placed.push_back(item);
    }

    if (horizontal)
    {
        title->Angle = 0.0;
        return;
    }
    // A vertical block: rows become columns. The title, turned by 90 degrees about its centre, covers the
    // strip (0, 0, T, |H|) on the left.
    title->Angle = 90.0;
    const float t = TitleHeight;
    title->Frame = RectF((t - height) / 2.0f, (height - t) / 2.0f, height, t);
    for (CArtfont* item : placed)
    {
        const RectF f = item->Frame;
        item->Frame = RectF(f.Y, f.X, f.Height, f.Width);
    }
}

int CCalendarImage::HitTestItem(float x, float y)
{
    const bool titleShown = MonthNameStyle != 5;
    for (int i = 0; i < Items.GetSize(); ++i)
    {
        CArtfont* item = Items[i];
        if (item == nullptr || item->ItemKind / 10 == 0)
            continue;
        RectF rect = item->Frame;
        if (i == 0)
        {
            // A hidden title is neither drawn nor editable; its frame lies over the header row.
            if (!titleShown)
                continue;
            if (Horizontal == 0)
                rect = RectF(0.0f, 0.0f, TitleHeight, std::fabs(Frame.Height));
        }
        if (Contains(rect, x, y))
            return i;
    }
    return -1;
}

void CCalendarImage::SearchItemCaret(CArtfont* item, CaretInfo* caret, MeasuringContext* dc)
{
    item->HitTestCaret(caret, dc);
}

void CCalendarImage::HitTestCaret(CaretInfo* caret, MeasuringContext* dc, BOOL reselect)
{
    if (caret == nullptr || dc == nullptr)
        return;
    CaretInfo local;
    CopyCaretInfo(&local, caret);
    const float sx = IsMirrored(Frame.Width) ? -1.0f : 1.0f;
    const float sy = IsMirrored(Frame.Height) ? -1.0f : 1.0f;
    PointF hit(local.HitX, local.HitY);
    UnrotatePoint(hit);
    local.HitX = (hit.X - Frame.X) * sx;
    local.HitY = (hit.Y - Frame.Y) * sy;

    if (local.Mode == 1 && reselect)
        SelectedItem = HitTestItem(local.HitX, local.HitY);
    CArtfont* item = GetSelectedItem();
    if (item == nullptr)
        return;
    SearchItemCaret(item, &local, dc);
    if (local.Found == 0)
        return;

    caret->Column = local.Column;
    caret->Line = local.Line;
    caret->CellX = local.CellX;
    caret->CellY = local.CellY;
    caret->CellAdvance = local.CellAdvance;
    caret->Found = 1;
    PointF ends[2] = {PointF(local.TopX, local.TopY), PointF(local.BottomX, local.BottomY)};
    for (PointF& end : ends)
    {
        if (SelectedItem == 0)
        {
            const RectF& f = item->Frame;
            end = RotatePointF(f.X + f.Width / 2.0f, f.Y + f.Height / 2.0f,
                               item->Angle * 3.14159265359 / 180.0, end);
        }
        end = PointF(end.X * sx + Frame.X, end.Y * sy + Frame.Y);
    }
    caret->TopX = ends[0].X;
    caret->TopY = ends[0].Y;
    caret->BottomX = ends[1].X;
    caret->BottomY = ends[1].Y;
}

Gdiplus::Bitmap* CCalendarImage::GetBitmap(int left, int top, int right, int bottom, float scale,
                                           Gdiplus::Bitmap* picture, int option)
{
    // Text selections show only in the item being edited; every other item drops its selection.
    for (int i = 0; i < Items.GetSize(); ++i)
    {
        CArtfont* item = Items[i];
        if (item == nullptr || item->ItemKind == ITEM_BLANK || (i == 0 && MonthNameStyle == 5))
            continue;
        if (!(i == SelectedItem && option != 0) && HasTextSelection(item))
        {
            item->SelStartLine = item->SelEndLine;
            item->SelStartCol = item->SelEndCol;
            item->Dirty = TRUE;
        }
        if (item->Dirty)
            Dirty = TRUE;
    }
    if (CacheFits(scale))
        return CacheBitmap.get();

    LayoutCells();

    // The crop bookkeeping follows the frame, as the canvas set it to the frame when it placed the block.
    // An axis without crop extent is left alone.
    const auto follow = [](float frameExtent, float& cropExtent, std::initializer_list<float*> values)
    {
        if (cropExtent == 0.0f)
            return;
        const float k = std::fabs(frameExtent) / cropExtent;
        for (float* value : values)
            *value *= k;
        cropExtent *= k;
    };
    follow(Frame.Width, CropRect.Width, {&CropRect.X, &CropBase.X, &CropBase.Width, &SourceWidth});
    follow(Frame.Height, CropRect.Height, {&CropRect.Y, &CropBase.Y, &CropBase.Height, &SourceHeight});
    PictureScale = 1.0f;
    RenderRect = Frame;

    CacheBitmap = RenderBlock(std::move(CacheBitmap), left, top, right, bottom, scale, picture, option);
    if (!CacheBitmap)
        return nullptr;
    CacheRenderedFor(scale);
    Dirty = FALSE;
    return CacheBitmap.get();
}

void CCalendarImage::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return;
    // The render first fits the cells, and the title and weekday bands with them, to the present frame.
    const SizeF natural = GetNaturalSize();
    const SizeF factors =
        natural.Width == 0.0f && natural.Height == 0.0f ? SizeF(1.0f, 1.0f) : CellFitFactors(*this, natural);
    ForEachFill(*this, FillRectsOf(*this, scale, factors.Height),
                [&](const CFontstyle& style, const RectF& area)
                { CollectTexturePicture(style, scale, area.Width, area.Height, needs); });
    // The items' cells stretch with the factors (not at all once the cells fit the frame), and the items
    // render at the block's scale.
    for (int i = 0; i < Items.GetSize(); ++i)
        if (DrawsItem(*this, i))
        {
            const RectF& cell = Items[i]->Frame;
            Items[i]->CollectPicturesInFrame(scale,
                                             RectF(cell.X * factors.Width, cell.Y * factors.Height,
                                                   cell.Width * factors.Width, cell.Height * factors.Height),
                                             needs);
        }
}

std::unique_ptr<Gdiplus::Bitmap> CCalendarImage::RenderBlock(std::unique_ptr<Gdiplus::Bitmap> old, int left,
                                                             int top, int right, int bottom, float s,
                                                             Gdiplus::Bitmap* picture, int option)
{
    using namespace Gdiplus;
    const float width = std::fabs(Frame.Width);
    const float height = std::fabs(Frame.Height);
    const bool gridShown = GridStyle != 0;
    const float margin = gridShown ? static_cast<float>(GridWidth) + 1.0f : 1.0f;
    const float g = margin - 1.0f;

    const double pixelsX = std::trunc((static_cast<double>(width) + margin) * s);
    const double pixelsY = std::trunc((static_cast<double>(height) + margin) * s);
    // A block beyond the render limit cannot be drawn: NewRenderBitmap refuses it and counts the failure,
    // so that an output needing the block fails rather than leaving it out.
    if (!FitsRenderLimit(pixelsX, pixelsY))
        return NewRenderBitmap(pixelsX, pixelsY);
    // A bitmap of the same size is drawn over again: a large one costs more to allocate than to clear.
    std::unique_ptr<Bitmap> bitmap = std::move(old);
    if (!bitmap || bitmap->GetWidth() != static_cast<UINT>(pixelsX) ||
        bitmap->GetHeight() != static_cast<UINT>(pixelsY))
    {
        bitmap.reset();
        bitmap = NewRenderBitmap(pixelsX, pixelsY);
        if (!bitmap)
            return nullptr;
    }
    bitmap->ClearTo(Color(0x00FFFFFF));
    Graphics graphics(bitmap.get());

    // Bands across the block: title, weekday headers, days. A vertical block stacks them from the left.
    const BlockFillRects rects = FillRectsOf(*this, s);
    ForEachFill(*this, rects,
                [&](const CFontstyle& style, const RectF& area)
                {
                    if (auto brush = CreateFillBrush(TRUE, style, s, area.X, area.Y, area.Width, area.Height))
                        graphics.FillRectangle(brush.get(), area);
                });
    const bool horizontal = Horizontal != 0;
    const float wp = width * s;
    const float hp = height * s;
    const float gp = g * s;
    const float y0 = horizontal ? rects.Days.Y : rects.Days.X;

    // Items, nudged by the grid width so that they sit inside its lines.
    for (int i = 0; i < Items.GetSize(); ++i)
    {
        if (!DrawsItem(*this, i))
            continue;
        CArtfont* item = Items[i];
        item->Frame.X += g / 2.0f;
        item->Frame.Y -= g / 8.0f;
        Bitmap* rendered =
            item->GetBitmap(left, top, right, bottom, s, picture, i == SelectedItem ? option : 0);
        if (rendered != nullptr)
        {
            const RectF& r = item->RenderRect;
            const RectF target(r.X * s, r.Y * s, r.Width * s, r.Height * s);
            if (i == 0 && !horizontal)
            {
                const GraphicsState state = graphics.Save();
                const RectF& f = item->Frame;
                const float cx = (f.X + f.Width / 2.0f) * s;
                const float cy = (f.Y + f.Height / 2.0f) * s;
                graphics.TranslateTransform(cx, cy);
                graphics.RotateTransform(static_cast<REAL>(item->Angle));
                graphics.TranslateTransform(-cx, -cy);
                graphics.DrawImage(rendered, target);
                graphics.Restore(state);
            }
            else
            {
                graphics.DrawImage(rendered, target);
            }
        }
        item->Frame.X -= g / 2.0f;
        item->Frame.Y += g / 8.0f;
    }

    if (GridStyle < 1 || GridStyle > 4)
        return bitmap;
    Pen pen(Color::FromCOLORREF(GridColor, 255), static_cast<REAL>(GridWidth) * s);
    const float h = gp / 2.0f;
    // In block terms: "along" runs with the weekday columns, "across" with the rows. A horizontal block
    // has its columns along x; a vertical one along y.
    const float alongEnd = horizontal ? wp : hp;
    const float acrossEnd = horizontal ? hp : wp;
    const auto line = [&](float a1, float b1, float a2, float b2)
    {
        if (horizontal)
            graphics.DrawLine(&pen, a1, b1, a2, b2);
        else
            graphics.DrawLine(&pen, b1, a1, b2, a2);
    };
    // Lines at start, start + step, ... while within limit; a step that does not advance draws one line.
    const auto repeat = [](float start, float step, float limit, const auto& draw)
    {
        float at = start;
        for (int n = 0; n < MaxGridLines && at <= limit; ++n)
        {
            draw(at);
            if (!(step > 0.0f))
                break;
            at = start + static_cast<float>(n + 1) * step;
        }
    };
    if (GridStyle == 1 || GridStyle == 3)
        repeat(h, CellWidth * s, alongEnd + gp + 1.0f, [&](float a) { line(a, y0 - h, a, acrossEnd + h); });
    if (GridStyle == 1 || GridStyle == 4)
    {
        const float rowEnd = GridStyle == 1 ? alongEnd + h : alongEnd + gp;
        repeat(y0, CellHeight * s, acrossEnd + gp + 1.0f, [&](float b) { line(0.0f, b, rowEnd, b); });
    }
    if (GridStyle == 2)
    {
        line(h, y0 - h, h, acrossEnd + h);
        line(alongEnd + h, y0 - h, alongEnd + h, acrossEnd + h);
    }
    if (GridStyle == 2 || GridStyle == 3)
    {
        line(0.0f, y0, alongEnd + h, y0);
        line(0.0f, acrossEnd, alongEnd + h, acrossEnd);
    }
    return bitmap;
}
