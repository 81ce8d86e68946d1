// Word-art rendering: the text box (shaped background with fill, outline and shadow from
// BackgroundStyle) and, character by character, the glyph outlines filled, outlined and shadowed with
// each character's own style. RenderText both measures (without a Graphics) and draws; the cached
// bitmap, the rotated direct drawing and the effect margins are built on it.
#include "Calendar/pageobjects/CArtfont.h"

#include "Calendar/pageobjects/CharFontMetrics.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/fonts/MeasuringContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace Gdiplus;

namespace
{

// The face of a character whose glyph is the stored, user-edited outline of its style.
const CString UserFontFace = "VelmoTessaro用户字体";
constexpr ARGB SelectionColor = 0xFFADD6FF;
// An opaque pen of the style's line.
Pen LinePen(const CFontstyle& style, float width)
{
    Pen pen(Color::FromCOLORREF(style.LineColor), width);
    if (style.LineStyle >= DashStyleSolid && style.LineStyle <= DashStyleDashDotDot)
        pen.SetDashStyle(DashStyle(style.LineStyle));
    return pen;
}

RectF BoundsOf(const GraphicsPath& path)
{
    RectF bounds;
    path.GetBounds(&bounds);
    return bounds;
}

bool IsEmptyRect(const RectF& r)
{
    return r.Width <= 0.0f || r.Height <= 0.0f;
}

// The union of two rectangles; an empty one adds nothing.
RectF UnionOf(const RectF& a, const RectF& b)
{
    if (IsEmptyRect(a))
        return b;
    if (IsEmptyRect(b))
        return a;
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const float right = std::max(a.X + a.Width, b.X + b.Width),
                bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return RectF(left, top, right - left, bottom - top);
}

bool Meets(const RectF& a, const RectF& b)
{
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// value x lineHeight / 500 in 64 bits: styles and line heights from documents are not bounded.
int PerMille2(int value, int lineHeight)
{
    const long long scaled = static_cast<long long>(value) * lineHeight / 500;
    return int(std::clamp<long long>(scaled, std::numeric_limits<int>::min() / 2,
                                     std::numeric_limits<int>::max() / 2));
}

// The shadow offset of a style at a scale: offsets grow with the frame's height.
PointF ShadowOffset(const CFontstyle& style, float scale, float frameHeight, float unit)
{
    const float k = scale * std::fabs(frameHeight) / unit / 10.0f;
    return PointF(style.ShadowOffsetX * k, style.ShadowOffsetY * k);
}

void Translate(GraphicsPath& path, float dx, float dy)
{
    const Matrix move(1.0f, 0.0f, 0.0f, 1.0f, dx, dy);
    path.Transform(&move);
}

void Scale(GraphicsPath& path, float scale)
{
    const Matrix zoom(scale, 0.0f, 0.0f, scale, 0.0f, 0.0f);
    path.Transform(&zoom);
}

} // namespace

Gdiplus::Bitmap* CArtfont::GetBitmap(int left, int top, int right, int bottom, float scale,
                                     Gdiplus::Bitmap* picture, int option)
{
    if (Rendering)
        return nullptr;
    const RenderingScope rendering(Rendering);
    const float change = std::fabs(RenderScale - scale);
    RenderScale = scale;
    if (!CacheBitmap || Dirty || change > 0.01f)
        RenderBitmap(option);
    Dirty = FALSE;
    return CacheBitmap.get();
}

void CArtfont::RenderBitmap(int option)
{
    CacheBitmap.reset();
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f, sy = Frame.Height > 0 ? 1.0f : -1.0f;
    const PointF centre(Frame.X + Frame.Width / 2, Frame.Y + Frame.Height / 2);

    RectF bounds;
    RenderText(nullptr, &bounds, option);
    RenderRect = bounds;
    Frame = RotateRectAboutPivot(Frame.X, Frame.Y, Frame.Width, Frame.Height, centre.X, centre.Y);
    const RectF placed = Frame;

    RectF normal = placed;
    NormalizeRectF(normal);
    float left = std::min(bounds.X - normal.X, 0.0f);
    float top = std::min(bounds.Y - normal.Y, 0.0f);
    float right = std::max(bounds.X + bounds.Width - (normal.X + normal.Width), 0.0f);
    float bottom = std::max(bounds.Y + bounds.Height - (normal.Y + normal.Height), 0.0f);
    // A mirrored axis has its two extensions on exchanged sides.
    if (sx < 0)
        std::tie(left, right) = std::pair(-right, -left);
    if (sy < 0)
        std::tie(top, bottom) = std::pair(-bottom, -top);
    RectF grown;
    GetEffectBounds(&grown, left, top, right, bottom);
    left = grown.X;
    top = grown.Y;
    right = grown.Width;
    bottom = grown.Height;

    RenderRect = RectF(placed.X + sx * left, placed.Y + sy * top, placed.Width + sx * (right - left),
                       placed.Height + sy * (bottom - top));
    // The frame in the bitmap's coordinates: its origin is the offset of the frame inside the render
    // rectangle (a mirrored frame starts from its far edge).
    Frame = RectF(-left + (sx < 0 ? std::fabs(placed.Width) : 0.0f),
                  -top + (sy < 0 ? std::fabs(placed.Height) : 0.0f), placed.Width, placed.Height);

    if (std::unique_ptr<Bitmap> bitmap = NewRenderBitmap(std::fabs(double(RenderScale) * RenderRect.Width),
                                                         std::fabs(double(RenderScale) * RenderRect.Height)))
    {
        std::unique_ptr<Matrix> remembered = std::move(OutlineMatrix);
        RectF unused;
        RenderText(nullptr, &unused, option);
        {
            Graphics g(bitmap.get());
            RenderText(&g, &unused, option);
        }
        OutlineMatrix = std::move(remembered);
        CacheBitmap = std::move(bitmap);
    }
    PictureScale = 1.0f;
    Frame = placed;
}

std::unique_ptr<Gdiplus::Matrix> CArtfont::CreateRotationMatrix(float centreX, float centreY)
{
    auto matrix = std::make_unique<Matrix>();
    matrix->Translate(centreX, centreY);
    matrix->Rotate(float(Angle));
    matrix->Translate(-centreX, -centreY);
    return matrix;
}

void CArtfont::DrawRotated(Gdiplus::Graphics* g, float scale, int option)
{
    if (!g)
        return;
    const GraphicsState state = g->Save();
    RenderScale = scale;
    const PointF centre(Frame.X + Frame.Width / 2, Frame.Y + Frame.Height / 2);
    RectF bounds;
    RenderText(nullptr, &bounds, option);
    Frame = RotateRectAboutPivot(Frame.X, Frame.Y, Frame.Width, Frame.Height, centre.X, centre.Y);
    const std::unique_ptr<Matrix> rotation =
        CreateRotationMatrix((Frame.X + Frame.Width / 2) * scale, (Frame.Y + Frame.Height / 2) * scale);
    g->SetTransform(rotation.get());
    RenderText(g, &bounds, option);
    RenderBitmap(option);
    g->Restore(state);
}

RectF* CArtfont::RenderText(Gdiplus::Graphics* g, RectF* bounds, int option)
{
    MeasuringContext& dc = GetViewMeasuringContext();
    // 1. The minimum box, and the natural size of the text.
    const SizeF minimum = LayoutLine(0, &dc, "AAAAAA");
    SizeF natural = MeasureText(&dc);

    // 2. Free word art without a path follows its text while the layout is pending.
    if (option != 0)
        LayoutPending = TRUE;
    if (OutlineElements.IsEmpty() && LayoutPending && FitToFrame && ParentCalendar == nullptr)
    {
        if (option != 0)
        {
            natural.Width = std::max(natural.Width, minimum.Width);
            natural.Height = std::max(natural.Height, minimum.Height);
        }
        else
            LayoutPending = FALSE;
        if (NaturalWidth == 0.0f && NaturalHeight == 0.0f)
        {
            NaturalWidth = natural.Width;
            NaturalHeight = natural.Height;
        }
        // An axis without natural extent keeps its frame size rather than collapsing it.
        if (NaturalWidth > 0.0f)
            Frame.Width *= natural.Width / NaturalWidth;
        if (NaturalHeight > 0.0f)
            Frame.Height *= natural.Height / NaturalHeight;
    }
    NaturalWidth = natural.Width;
    NaturalHeight = natural.Height;
    RectF out(0.0f, 0.0f, 0.0f, 0.0f);

    // 3. The text box.
    const float sy = Frame.Height > 0 ? 1.0f : -1.0f;
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f;
    RectF normal = Frame;
    NormalizeRectF(normal);
    GraphicsPath framePath, boundsPath;
    if (OutlineLayout == 2 && OutlineElements.GetSize() >= 2 && OutlineElements[0] && OutlineElements[1])
    {
        for (auto [path, rect] : {std::pair{&framePath, Frame}, std::pair{&boundsPath, normal}})
        {
            OutlineElements[0]->AddToPath(path, rect.X, rect.Y, rect.Width, rect.Height);
            GraphicsPath second;
            OutlineElements[1]->AddToPath(&second, rect.X, rect.Y, rect.Width, rect.Height);
            second.Reverse();
            path->AddPath(&second, TRUE);
            path->CloseFigure();
        }
    }
    else
    {
        if (FitToFrame || OutlineElements.IsEmpty() || !OutlineElements[0])
            framePath.AddRectangle(normal);
        else
            OutlineElements[0]->AddToPath(&framePath, Frame.X, Frame.Y, Frame.Width, Frame.Height);
        boundsPath.AddRectangle(normal);
    }
    out = BoundsOf(boundsPath);

    // 4. Drawing state.
    if (g)
    {
        g->SetInterpolationMode(InterpolationModeHighQualityBicubic);
        g->SetSmoothingMode(SmoothingModeHighQuality);
        if (OutlineMatrix && FitToFrame)
            framePath.Transform(OutlineMatrix.get());
        Scale(framePath, RenderScale);
    }

    const float unit = GetShadowUnit();
    const CFontstyle& box = BackgroundStyle;
    // 5. The text box's shadow.
    if (box.ShadowType != 0)
    {
        const PointF offset = ShadowOffset(box, RenderScale, Frame.Height, unit);
        if (g)
        {
            GraphicsPath shadow(framePath);
            Translate(shadow, offset.X, offset.Y);
            const SolidBrush brush(ShadowColorOf(box));
            g->FillPath(&brush, &shadow);
        }
        // The bounds are in page units: the offsets without the render scale, mirrored with the frame.
        const PointF page = ShadowOffset(box, 1.0f, Frame.Height, unit);
        const float ox = page.X * sx, oy = page.Y * sy;
        if (ox < 0)
        {
            out.X += ox;
            out.Width -= ox;
        }
        else
            out.Width += ox;
        if (oy < 0)
        {
            out.Y += oy;
            out.Height -= oy;
        }
        else
            out.Height += oy;
    }
    // 6. Its fill.
    if (g && box.FillType != -1)
    {
        const RectF scaled(normal.X * RenderScale, normal.Y * RenderScale, normal.Width * RenderScale,
                           normal.Height * RenderScale);
        if (std::unique_ptr<Brush> brush =
                CreateFillBrush(TRUE, box, RenderScale, scaled.X, scaled.Y, scaled.Width, scaled.Height))
        {
            g->SetClip(&framePath, ClipCombineMode(ClipMode));
            g->FillRectangle(brush.get(), scaled);
            g->ResetClip();
        }
    }
    // 7. Its outline.
    if (box.LineStyle != 5)
    {
        if (g)
        {
            const Pen pen = LinePen(box, box.LineWidth * RenderScale);
            g->DrawPath(&pen, &framePath);
        }
        const Pen pagePen = LinePen(box, box.LineWidth);
        RectF widened;
        boundsPath.GetBounds(&widened, nullptr, &pagePen);
        out = UnionOf(out, widened);
    }

    // 8. The characters.
    GraphicsPath allGlyphs(FillModeWinding), selectedGlyphs(FillModeWinding), cellBoxes;
    float y = 0.0f;
    if (!FitToFrame && !LineAligns.IsEmpty())
    {
        const float h = std::max(NaturalHeight, std::fabs(Frame.Height));
        const UINT vertical = LineAligns[0] / 3;
        if (vertical == 1)
            y = (h - NaturalHeight) / 2;
        else if (vertical == 2)
            y = h - NaturalHeight;
    }
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    CharFontMetrics metrics(dc);
    const MAT2 glyphMatrix = FlippedGlyphMatrix();
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const CString line = lines[i];
        // 9.1 Line size and spacing.
        const SizeF size = LayoutLine(i, &dc, line);
        const int lineHeight = GetLineHeight(&dc, i);
        const int gap = PerMille2(LineSpacing, lineHeight);
        // 9.2 Alignment; the last code stands for the lines after it and is recorded for them.
        UINT code = 0;
        if (i < LineAligns.GetSize())
            code = LineAligns[i];
        else if (!LineAligns.IsEmpty())
        {
            code = LineAligns[LineAligns.GetSize() - 1];
            LineAligns.Add(code);
        }
        // 9.3 Start of the line.
        float width = NaturalWidth;
        if (!FitToFrame && std::fabs(Frame.Width) > width)
            width = std::fabs(Frame.Width);
        float x = 0.0f;
        if (code % 3 == 1)
            x = (width - size.Width) / 2;
        else if (code % 3 == 2)
            x = width - size.Width;

        // 9.4 The characters of the line.
        for (int index = 0; index < line.GetLength();)
        {
            const auto lead = static_cast<unsigned char>(line.GetAt(index));
            const bool doubleByte = static_cast<signed char>(lead) <= 0 && index + 1 < line.GetLength();
            const int first = index, last = doubleByte ? index + 1 : index;
            const UINT charCode =
                doubleByte ? lead * 256u + static_cast<unsigned char>(line.GetAt(index + 1)) : UINT(lead);
            index = last + 1;
            CFontstyle* style = GetCharStyle(i, last);
            const int spacing = PerMille2(style->CharSpacing, lineHeight);
            const int selection = IsCharSelected(first, i);

            metrics.Select(*style);
            GLYPHMETRICS glyph{};
            const DWORD glyphSize = metrics.Query(charCode, glyph);
            if (glyphSize == GDI_ERROR || charCode == 10 || charCode == 13)
                continue;
            const int reference = metrics.TextMetrics().tmDescent + int(metrics.Reference().gmBlackBoxY);
            // The outline is refreshed from an installed face, so that documents carry what they need.
            if (metrics.UsesFont() || !style->GlyphBuffer)
            {
                auto buffer = std::make_unique<BYTE[]>(std::max<DWORD>(glyphSize, 1));
                GLYPHMETRICS fetched{};
                if (glyphSize > 0 && dc.GetGlyphOutline(charCode, GGO_NATIVE, &fetched, glyphSize,
                                                        buffer.get(), &glyphMatrix) == GDI_ERROR)
                    continue;
                style->GlyphBuffer = std::move(buffer);
                style->GlyphBufferSize = int(glyphSize);
                style->GlyphMetrics = glyphSize > 0 ? fetched : glyph;
                glyph = style->GlyphMetrics;
            }
            const CString face(style->LogFont.lfFaceName);
            const BOOL sameHeight = style->SameHeight && face != UserFontFace;
            const BOOL quarterTurn = TextDirection == 2 && doubleByte;

            GraphicsPath glyphPath(FillModeWinding);
            AddGlyphOutline(sameHeight, style->GlyphBuffer.get(), DWORD(style->GlyphBufferSize), glyph,
                            &glyphPath, reference, quarterTurn, size.Width, size.Height, x, y);

            const PointF cell(x, y);
            float cellWidth = 0.0f;
            int advance = 0;
            if (quarterTurn)
            {
                style->GlyphAxesSwapped = 1;
                style->GlyphOffsetX = float(glyph.gmBlackBoxY) + x;
                style->GlyphOffsetY = size.Height + y;
                style->GlyphScaleX = 1.0f;
                style->GlyphScaleY = -1.0f;
                cellWidth = float(glyph.gmBlackBoxY);
                advance = int(glyph.gmBlackBoxY) + spacing;
                x += float(glyph.gmBlackBoxY) + spacing;
            }
            else
            {
                style->GlyphAxesSwapped = 0;
                style->GlyphOffsetX = x;
                style->GlyphOffsetY = 0.85f * size.Height + y;
                style->GlyphScaleX = style->GlyphScaleY = 1.0f;
                cellWidth = float(glyph.gmCellIncX);
                advance = glyph.gmCellIncX;
                x += float(glyph.gmCellIncX) + spacing;
                y += float(glyph.gmCellIncY);
            }

            allGlyphs.AddPath(&glyphPath, FALSE);
            if (selection == 0 || selection == 1)
                selectedGlyphs.AddPath(&glyphPath, FALSE);

            // The cell box, its long edges in 15 steps so that it bends with a path.
            const float right = cell.X + cellWidth + spacing;
            std::vector<PointF> box;
            for (int k = 0; k <= 15; ++k)
                box.push_back(
                    MapPointToPath(advance, PointF(cell.X + float(advance * k / 15), cell.Y), cell));
            box.push_back(MapPointToPath(advance, PointF(right, cell.Y), cell));
            box.push_back(MapPointToPath(advance, PointF(right, cell.Y + size.Height), cell));
            for (int k = 15; k >= 0; --k)
                box.push_back(MapPointToPath(
                    advance, PointF(cell.X + float(advance * k / 15), cell.Y + size.Height), cell));
            GraphicsPath cellBox;
            cellBox.AddPolygon(box.data(), int(box.size()));
            cellBoxes.AddPath(&cellBox, FALSE);

            if (!g)
                continue;
            if (OutlineMatrix)
            {
                cellBox.Transform(OutlineMatrix.get());
                glyphPath.Transform(OutlineMatrix.get());
            }
            Scale(cellBox, RenderScale);
            Scale(glyphPath, RenderScale);
            if (selection == 1 && option != 0)
            {
                const SolidBrush highlight{Color(SelectionColor)};
                g->FillPath(&highlight, &cellBox);
            }
            if (style->ShadowType != 0)
            {
                const PointF offset = ShadowOffset(*style, RenderScale, Frame.Height, unit);
                GraphicsPath shadow(glyphPath);
                Translate(shadow, offset.X, offset.Y);
                const SolidBrush brush(ShadowColorOf(*style));
                g->FillPath(&brush, &shadow);
            }
            if (style->FillType != -1)
            {
                RectF fill = style->FillRect;
                TextRectToFrame(fill);
                if (OutlineMatrix)
                {
                    PointF corners[2] = {PointF(fill.X, fill.Y),
                                         PointF(fill.X + fill.Width, fill.Y + fill.Height)};
                    OutlineMatrix->TransformPoints(corners, 2);
                    fill = RectF(corners[0].X, corners[0].Y, corners[1].X - corners[0].X,
                                 corners[1].Y - corners[0].Y);
                }
                fill = RectF(fill.X * RenderScale, fill.Y * RenderScale, fill.Width * RenderScale,
                             fill.Height * RenderScale);
                RectF glyphBounds = BoundsOf(glyphPath);
                glyphBounds = RectF(glyphBounds.X - 1, glyphBounds.Y - 1, glyphBounds.Width + 2,
                                    glyphBounds.Height + 2);
                if (!Meets(fill, glyphBounds))
                {
                    // The fill's origin moves to this glyph: across always, down only for a single-byte
                    // character that starts its line.
                    RectF page = BoundsOf(glyphPath);
                    page = RectF(page.X / RenderScale, page.Y / RenderScale, page.Width / RenderScale,
                                 page.Height / RenderScale);
                    FrameRectToText(page);
                    const bool moveDown = !doubleByte && first == 0;
                    style->FillRect.X = page.X;
                    fill.X = glyphBounds.X;
                    if (moveDown)
                    {
                        style->FillRect.Y = page.Y;
                        fill.Y = glyphBounds.Y;
                    }
                }
                const RectF area = UnionOf(fill, glyphBounds);
                if (std::unique_ptr<Brush> brush =
                        CreateFillBrush(TRUE, *style, RenderScale, area.X, area.Y, area.Width, area.Height))
                    g->FillPath(brush.get(), &glyphPath);
            }
            if (style->LineStyle != 5)
            {
                const float penWidth = style->LineWidth * RenderScale;
                const Pen pen = LinePen(*style, penWidth);
                const GraphicsState state = g->Save();
                // A wide outline grows only outward, so the glyph keeps its shape.
                if (penWidth > 2.0f)
                    g->SetClip(&glyphPath, CombineModeExclude);
                g->DrawPath(&pen, &glyphPath);
                g->Restore(state);
            }
        }
        // 9.5 Next line.
        const bool lastLine = i == lines.GetSize() - 1;
        y += line.IsEmpty() || !lastLine ? float(gap + lineHeight) : size.Height;
    }

    // 10. Bounds of the glyphs and of the laid-out cells.
    out = UnionOf(out, BoundsOf(allGlyphs));
    RectF laidOut = UnionOf(normal, BoundsOf(cellBoxes));
    if (IsEmptyRect(laidOut))
        laidOut = BoundsOf(cellBoxes);

    // 11. Fitting: the next render squeezes what ran beyond the frame back into it, or the frame takes
    // the laid-out text after outline editing.
    float kx = 1.0f, ky = 1.0f, dx = 0.0f, dy = 0.0f;
    if (RefitPending)
    {
        const PointF oldCentre(Frame.X + Frame.Width / 2, Frame.Y + Frame.Height / 2);
        RefitPending = FALSE;
        if (normal.Width != 0.0f && normal.Height != 0.0f)
        {
            kx = laidOut.Width / normal.Width;
            ky = laidOut.Height / normal.Height;
            dx = laidOut.X - normal.X * kx;
            dy = laidOut.Y - normal.Y * ky;
        }
        Frame = RotateRectAboutPivot(laidOut.X, laidOut.Y, laidOut.Width, laidOut.Height, oldCentre.X,
                                     oldCentre.Y);
    }
    else if (laidOut.Width != 0.0f && laidOut.Height != 0.0f)
    {
        kx = normal.Width / laidOut.Width;
        ky = normal.Height / laidOut.Height;
        dx = normal.X - kx * laidOut.X;
        dy = normal.Y - ky * laidOut.Y;
    }
    OutlineMatrix = std::make_unique<Matrix>(kx, 0.0f, 0.0f, ky, dx, dy);

    // 12. The selected glyphs in text space.
    RectF selected = BoundsOf(selectedGlyphs);
    FrameRectToText(selected);
    SelectionBounds = selected;

    *bounds = out;
    return bounds;
}

RectF* CArtfont::GetEffectBounds(RectF* out, float left, float top, float right, float bottom)
{
    *out = RectF(left, top, right, bottom);
    MeasuringContext& dc = GetViewMeasuringContext();
    const float unit = GetShadowUnit();
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    float widest = 0.0f;
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const CString& line = lines[i];
        const float lineWidth = line.IsEmpty() ? 0.0f : LayoutLine(i, &dc, line).Width;
        for (int col = 0; col < line.GetLength(); ++col)
        {
            const CFontstyle* style = GetCharStyle(i, col);
            const PointF d =
                style->ShadowType != 0 ? ShadowOffset(*style, 1.0f, Frame.Height, unit) : PointF();
            const float p = style->LineStyle != 5 ? style->LineWidth : 0.0f;
            if (col == 0)
                out->X = std::min(out->X, std::min(d.X, -p));
            if (i == 0)
                out->Y = std::min(out->Y, std::min(d.Y, -p));
            if (i == lines.GetSize() - 1)
                out->Height = std::max(out->Height, d.Y + p);
            if (col == line.GetLength() - 1)
            {
                const float reach = lineWidth + d.X + p;
                if (out->Width + widest < reach)
                {
                    widest = std::max(widest, lineWidth);
                    if (reach - widest > 0.0f)
                        out->Width = reach - widest;
                }
            }
        }
    }
    if (BackgroundStyle.ShadowType != 0)
    {
        const PointF d = ShadowOffset(BackgroundStyle, 1.0f, Frame.Height, unit);
        if (d.X < 0)
            out->X += d.X;
        else
            out->Width += d.X;
        if (d.Y < 0)
            out->Y += d.Y;
        else
            out->Height += d.Y;
    }
    return out;
}
