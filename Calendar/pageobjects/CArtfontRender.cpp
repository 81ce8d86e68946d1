// Word-art rendering: the text box (shaped background with fill, outline and shadow from
// BackgroundStyle) and, character by character, the glyph outlines filled, outlined and shadowed with
// each character's own style. RenderText both measures (without a Graphics) and draws; the cached
// bitmap, the rotated direct drawing and the effect margins are built on it.
#include "Calendar/pageobjects/CArtfont.h"

#include "Calendar/pageobjects/ArtfontText.h"
#include "Calendar/pageobjects/CharFontMetrics.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RenderAllowance.h"
#include "platform/fonts/MeasuringContext.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace Gdiplus;
using ArtfontText::TextChar;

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
    RenderScale = scale;
    // Word art keeps its rendering through scale changes of up to a hundredth.
    if (!CacheFits(scale, 0.01f))
    {
        RenderBitmap(option);
        CacheRenderedFor(scale);
    }
    Dirty = FALSE;
    return CacheBitmap.get();
}

void CArtfont::RenderBitmap(int option)
{
    CacheBitmap.reset();
    const RectF placed = PlaceInBitmap(option);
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

RectF CArtfont::PlaceInBitmap(int option)
{
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f, sy = Frame.Height > 0 ? 1.0f : -1.0f;
    const PointF centre(Frame.X + Frame.Width / 2, Frame.Y + Frame.Height / 2);

    const RectF measuredFrame = Frame;
    RectF bounds;
    RenderText(nullptr, &bounds, option);
    RenderRect = bounds;
    KeepFrameInPlace(measuredFrame, centre);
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
    // rectangle. The text is drawn upright there: a mirrored frame is mirrored where the bitmap is placed
    // into its render rectangle, whose size keeps the frame's sign.
    Frame = RectF(-left, -top, std::fabs(placed.Width), std::fabs(placed.Height));
    return placed;
}

void CArtfont::KeepFrameInPlace(const RectF& measuredFrame, const PointF& centre)
{
    // A frame the pass left as it was already lies about that centre: turning it there and back would
    // only move it by rounding steps at every render (each zoom, each undo), and those steps would be
    // saved. Frames narrower than the smallest turned frame still take its size.
    constexpr float SmallestTurnedSide = 6.0f;
    if (Frame == measuredFrame && std::fabs(Frame.Width) >= SmallestTurnedSide &&
        std::fabs(Frame.Height) >= SmallestTurnedSide)
        return;
    Frame = RotateRectAboutPivot(Frame.X, Frame.Y, Frame.Width, Frame.Height, centre.X, centre.Y);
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
    const RectF measuredFrame = Frame;
    RectF bounds;
    RenderText(nullptr, &bounds, option);
    KeepFrameInPlace(measuredFrame, centre);
    const std::unique_ptr<Matrix> rotation =
        CreateRotationMatrix((Frame.X + Frame.Width / 2) * scale, (Frame.Y + Frame.Height / 2) * scale);
    g->SetTransform(rotation.get());
    RenderText(g, &bounds, option);
    RenderBitmap(option);
    g->Restore(state);
}

// What one render pass carries from step to step.
struct CArtfont::RenderPass
{
    RenderPass(Graphics* graphics, int option, MeasuringContext& dc) : G(graphics), Option(option), Dc(dc) {}

    Graphics* G; // null: measure and lay out only
    int Option;  // non-zero while the text is edited in place
    MeasuringContext& Dc;
    float ShadowUnit = 0; // the height of "A" in the default style, which shadow offsets are measured in
    RectF Normal;         // the frame with positive width and height
    GraphicsPath FramePath;
    GraphicsPath BoundsPath;
    RectF Out; // bounds of what is (or would be) drawn, in page units
    GraphicsPath AllGlyphs{FillModeWinding};
    GraphicsPath SelectedGlyphs{FillModeWinding};
    GraphicsPath CellBoxes;
    // A pass that draws nothing but reports the photo of every texture fill it would draw, each with the
    // rectangle the fill is given (once for each rectangle).
    std::vector<PictureNeed>* Needs = nullptr;
    std::vector<std::tuple<int, CString, float, float>> Reported;
};

// One character laid out on its line.
struct CArtfont::CharCell
{
    PointF Origin;      // the pen position before the character
    float Width = 0.0f; // the cell width without spacing
    int Advance = 0;    // the cell advance given to the path mapping
    bool QuarterTurn = false;
};

RectF* CArtfont::RenderText(Gdiplus::Graphics* g, RectF* bounds, int option)
{
    RenderPass pass(g, option, GetViewMeasuringContext());
    RunPass(pass);
    *bounds = pass.Out;
    return bounds;
}

void CArtfont::RunPass(RenderPass& pass)
{
    FollowTextSize(pass);
    BuildTextBoxPaths(pass);
    if (pass.G)
        PrepareGraphics(pass);
    pass.ShadowUnit = GetShadowUnit();
    DrawTextBox(pass);
    DrawCharacters(pass);
    pass.Out = UnionOf(pass.Out, BoundsOf(pass.AllGlyphs));
    FitOutlineMatrix(pass);
    // The selected glyphs in text space.
    RectF selected = BoundsOf(pass.SelectedGlyphs);
    FrameRectToText(selected);
    SelectionBounds = selected;
}

void CArtfont::CollectPicturesInFrame(float scale, const RectF& frame, std::vector<PictureNeed>& needs) const
{
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return;
    if (!IsPhotoTexture(BackgroundStyle) &&
        std::none_of(Styles.begin(), Styles.end(),
                     [](const auto& style) { return style && IsPhotoTexture(*style); }))
        return;
    // The fills' rectangles follow the layout of every glyph: a copy is laid out as RenderBitmap lays the
    // text out, and its last pass, in place of drawing, reports what each fill would ask for.
    std::unique_ptr<CRendImage> cloned = const_cast<CArtfont*>(this)->Clone();
    auto& copy = static_cast<CArtfont&>(*cloned);
    copy.Frame = frame;
    copy.RenderScale = scale;
    copy.RefitPending = RefitPending;
    copy.ParentCalendar = ParentCalendar;
    copy.PlaceInBitmap(0);
    // A bitmap beyond the render limit is refused, and nothing is drawn.
    if (!FitsRenderLimit(std::fabs(double(scale) * copy.RenderRect.Width),
                         std::fabs(double(scale) * copy.RenderRect.Height)))
        return;
    copy.OutlineMatrix.reset();
    RectF unused;
    copy.RenderText(nullptr, &unused, 0);
    RenderPass pass(nullptr, 0, GetViewMeasuringContext());
    pass.Needs = &needs;
    copy.RunPass(pass);
}

void CArtfont::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    CollectPicturesInFrame(scale, Frame, needs);
}

void CArtfont::FollowTextSize(RenderPass& pass)
{
    const SizeF minimum = LayoutLine(0, &pass.Dc, "AAAAAA");
    SizeF natural = MeasureText(&pass.Dc);
    // Free word art without a path follows its text while the layout is pending.
    if (pass.Option != 0)
        LayoutPending = TRUE;
    if (OutlineElements.IsEmpty() && LayoutPending && FitToFrame && ParentCalendar == nullptr)
    {
        if (pass.Option != 0)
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
}

void CArtfont::BuildTextBoxPaths(RenderPass& pass)
{
    pass.Normal = Frame;
    NormalizeRectF(pass.Normal);
    if (OutlineLayout == 2 && OutlineElements.GetSize() >= 2 && OutlineElements[0] && OutlineElements[1])
    {
        // The area between the two paths: the first, then the second backwards.
        for (auto [path, rect] :
             {std::pair{&pass.FramePath, Frame}, std::pair{&pass.BoundsPath, pass.Normal}})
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
            pass.FramePath.AddRectangle(pass.Normal);
        else
            OutlineElements[0]->AddToPath(&pass.FramePath, Frame.X, Frame.Y, Frame.Width, Frame.Height);
        pass.BoundsPath.AddRectangle(pass.Normal);
    }
    pass.Out = BoundsOf(pass.BoundsPath);
}

void CArtfont::PrepareGraphics(RenderPass& pass)
{
    pass.G->SetInterpolationMode(InterpolationModeHighQualityBicubic);
    pass.G->SetSmoothingMode(SmoothingModeHighQuality);
    if (OutlineMatrix && FitToFrame)
        pass.FramePath.Transform(OutlineMatrix.get());
    Scale(pass.FramePath, RenderScale);
}

void CArtfont::DrawTextBox(RenderPass& pass)
{
    Graphics* g = pass.G;
    const CFontstyle& box = BackgroundStyle;
    if (box.ShadowType != 0)
    {
        if (g)
        {
            const PointF offset = ShadowOffset(box, RenderScale, Frame.Height, pass.ShadowUnit);
            GraphicsPath shadow(pass.FramePath);
            Translate(shadow, offset.X, offset.Y);
            const SolidBrush brush(ShadowColorOf(box));
            g->FillPath(&brush, &shadow);
        }
        // The bounds are in page units: the offsets without the render scale, mirrored with the frame.
        const PointF page = ShadowOffset(box, 1.0f, Frame.Height, pass.ShadowUnit);
        const float ox = Frame.Width > 0 ? page.X : -page.X;
        const float oy = Frame.Height > 0 ? page.Y : -page.Y;
        RectF& out = pass.Out;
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
    if ((g || pass.Needs) && box.FillType != -1)
    {
        const RectF& normal = pass.Normal;
        const RectF scaled(normal.X * RenderScale, normal.Y * RenderScale, normal.Width * RenderScale,
                           normal.Height * RenderScale);
        if (!g)
            ReportFill(pass, box, scaled);
        else if (std::unique_ptr<Brush> brush =
                     CreateFillBrush(TRUE, box, RenderScale, scaled.X, scaled.Y, scaled.Width, scaled.Height))
        {
            g->SetClip(&pass.FramePath, ClipCombineMode(ClipMode));
            g->FillRectangle(brush.get(), scaled);
            g->ResetClip();
        }
    }
    if (box.LineStyle != 5)
    {
        if (g)
        {
            const Pen pen = LinePen(box, box.LineWidth * RenderScale);
            g->DrawPath(&pen, &pass.FramePath);
        }
        const Pen pagePen = LinePen(box, box.LineWidth);
        RectF widened;
        pass.BoundsPath.GetBounds(&widened, nullptr, &pagePen);
        pass.Out = UnionOf(pass.Out, widened);
    }
}

float CArtfont::TextBlockTop() const
{
    if (FitToFrame || LineAligns.IsEmpty())
        return 0.0f;
    const float h = std::max(NaturalHeight, std::fabs(Frame.Height));
    const UINT vertical = LineAligns[0] / 3;
    if (vertical == 1)
        return (h - NaturalHeight) / 2;
    if (vertical == 2)
        return h - NaturalHeight;
    return 0.0f;
}

UINT CArtfont::RenderedLineAlign(int line)
{
    if (line < LineAligns.GetSize())
        return LineAligns[line];
    if (LineAligns.IsEmpty())
        return 0;
    // The last code stands for the lines after it and is recorded for them.
    const UINT code = LineAligns[LineAligns.GetSize() - 1];
    LineAligns.Add(code);
    return code;
}

void CArtfont::DrawCharacters(RenderPass& pass)
{
    float y = TextBlockTop();
    CStringArray lines;
    SplitTextLines(Text, 0, lines);
    CharFontMetrics metrics(pass.Dc);
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const CString line = lines[i];
        const SizeF size = LayoutLine(i, &pass.Dc, line);
        const int lineHeight = GetLineHeight(&pass.Dc, i);
        const UINT code = RenderedLineAlign(i);
        float width = NaturalWidth;
        if (!FitToFrame && std::fabs(Frame.Width) > width)
            width = std::fabs(Frame.Width);
        float x = 0.0f;
        if (code % 3 == 1)
            x = (width - size.Width) / 2;
        else if (code % 3 == 2)
            x = width - size.Width;

        for (int index = 0; index < line.GetLength();)
        {
            const TextChar c = ArtfontText::CharAt(line, index);
            index = c.Last + 1;
            DrawCharacter(pass, metrics, i, c, lineHeight, size, x, y);
        }
        const bool lastLine = i == lines.GetSize() - 1;
        y += line.IsEmpty() || !lastLine ? float(PerMille2(LineSpacing, lineHeight) + lineHeight)
                                         : size.Height;
    }
}

void CArtfont::DrawCharacter(RenderPass& pass, CharFontMetrics& metrics, int line, const TextChar& c,
                             int lineHeight, SizeF lineSize, float& x, float& y)
{
    CFontstyle* style = GetCharStyle(line, c.Last);
    const int spacing = PerMille2(style->CharSpacing, lineHeight);
    const int selection = IsCharSelected(c.First, line);

    GLYPHMETRICS glyph{};
    int reference = 0;
    if (!LoadCharGlyph(pass.Dc, metrics, *style, c.Code, glyph, reference))
        return;
    const BOOL sameHeight = style->SameHeight && CString(style->LogFont.lfFaceName) != UserFontFace;
    CharCell cell;
    cell.Origin = PointF(x, y);
    cell.QuarterTurn = TextDirection == 2 && c.DoubleByte;

    GraphicsPath glyphPath(FillModeWinding);
    AddGlyphOutline(sameHeight, style->GlyphBuffer.get(), DWORD(style->GlyphBufferSize), glyph, &glyphPath,
                    reference, cell.QuarterTurn, lineSize.Width, lineSize.Height, x, y);
    PlaceCharacter(*style, glyph, lineSize.Height, spacing, cell, x, y);

    pass.AllGlyphs.AddPath(&glyphPath, FALSE);
    if (selection == 0 || selection == 1)
        pass.SelectedGlyphs.AddPath(&glyphPath, FALSE);
    GraphicsPath cellBox = CellBoxPath(cell, spacing, lineSize.Height);
    pass.CellBoxes.AddPath(&cellBox, FALSE);
    if (!pass.G && !pass.Needs)
        return;

    if (OutlineMatrix)
    {
        cellBox.Transform(OutlineMatrix.get());
        glyphPath.Transform(OutlineMatrix.get());
    }
    Scale(cellBox, RenderScale);
    Scale(glyphPath, RenderScale);
    const bool moveFillDown = !c.DoubleByte && c.First == 0;
    if (!pass.G)
    {
        if (style->FillType != -1)
            ReportFill(pass, *style, GlyphFillArea(*style, glyphPath, moveFillDown));
        return;
    }
    if (selection == 1 && pass.Option != 0)
    {
        const SolidBrush highlight{Color(SelectionColor)};
        pass.G->FillPath(&highlight, &cellBox);
    }
    if (style->ShadowType != 0)
    {
        const PointF offset = ShadowOffset(*style, RenderScale, Frame.Height, pass.ShadowUnit);
        GraphicsPath shadow(glyphPath);
        Translate(shadow, offset.X, offset.Y);
        const SolidBrush brush(ShadowColorOf(*style));
        pass.G->FillPath(&brush, &shadow);
    }
    if (style->FillType != -1)
        FillGlyph(*pass.G, *style, glyphPath, moveFillDown);
    if (style->LineStyle != 5)
        OutlineGlyph(*pass.G, *style, glyphPath);
}

bool CArtfont::LoadCharGlyph(MeasuringContext& dc, CharFontMetrics& metrics, CFontstyle& style, UINT code,
                             GLYPHMETRICS& glyph, int& reference)
{
    metrics.Select(style);
    const DWORD glyphSize = metrics.Query(code, glyph);
    if (glyphSize == GDI_ERROR || code == 10 || code == 13)
        return false;
    reference = metrics.TextMetrics().tmDescent + int(metrics.Reference().gmBlackBoxY);
    // The outline is refreshed from an installed face, so that documents carry what they need.
    if (metrics.UsesFont() || !style.GlyphBuffer)
    {
        const MAT2 glyphMatrix = FlippedGlyphMatrix();
        auto buffer = std::make_unique<BYTE[]>(std::max<DWORD>(glyphSize, 1));
        GLYPHMETRICS fetched{};
        if (glyphSize > 0 && dc.GetGlyphOutline(code, GGO_NATIVE, &fetched, glyphSize, buffer.get(),
                                                &glyphMatrix) == GDI_ERROR)
            return false;
        // The same outline keeps the bytes that undo states and copies of the style share.
        const bool unchanged = style.GlyphBuffer && style.GlyphBufferSize == int(glyphSize) &&
                               std::memcmp(style.GlyphBuffer.get(), buffer.get(), glyphSize) == 0;
        if (!unchanged)
        {
            style.GlyphBuffer = std::move(buffer);
            style.GlyphBufferSize = int(glyphSize);
        }
        style.GlyphMetrics = glyphSize > 0 ? fetched : glyph;
        glyph = style.GlyphMetrics;
    }
    return true;
}

void CArtfont::PlaceCharacter(CFontstyle& style, const GLYPHMETRICS& glyph, float lineLayoutHeight,
                              int spacing, CharCell& cell, float& x, float& y)
{
    if (cell.QuarterTurn)
    {
        style.GlyphAxesSwapped = 1;
        style.GlyphOffsetX = float(glyph.gmBlackBoxY) + x;
        style.GlyphOffsetY = lineLayoutHeight + y;
        style.GlyphScaleX = 1.0f;
        style.GlyphScaleY = -1.0f;
        cell.Width = float(glyph.gmBlackBoxY);
        cell.Advance = int(glyph.gmBlackBoxY) + spacing;
        x += float(glyph.gmBlackBoxY) + spacing;
    }
    else
    {
        style.GlyphAxesSwapped = 0;
        style.GlyphOffsetX = x;
        style.GlyphOffsetY = 0.85f * lineLayoutHeight + y;
        style.GlyphScaleX = style.GlyphScaleY = 1.0f;
        cell.Width = float(glyph.gmCellIncX);
        cell.Advance = glyph.gmCellIncX;
        x += float(glyph.gmCellIncX) + spacing;
        y += float(glyph.gmCellIncY);
    }
}

GraphicsPath CArtfont::CellBoxPath(const CharCell& cell, int spacing, float lineLayoutHeight)
{
    // The long edges in 15 steps, so that the box bends with a path.
    const PointF origin = cell.Origin;
    const int advance = cell.Advance;
    const float right = origin.X + cell.Width + spacing;
    const float bottom = origin.Y + lineLayoutHeight;
    std::vector<PointF> box;
    for (int k = 0; k <= 15; ++k)
        box.push_back(MapPointToPath(advance, PointF(origin.X + float(advance * k / 15), origin.Y), origin));
    box.push_back(MapPointToPath(advance, PointF(right, origin.Y), origin));
    box.push_back(MapPointToPath(advance, PointF(right, bottom), origin));
    for (int k = 15; k >= 0; --k)
        box.push_back(MapPointToPath(advance, PointF(origin.X + float(advance * k / 15), bottom), origin));
    GraphicsPath path;
    path.AddPolygon(box.data(), int(box.size()));
    return path;
}

RectF CArtfont::GlyphFillArea(CFontstyle& style, const GraphicsPath& glyphPath, bool moveFillDown)
{
    RectF fill = style.FillRect;
    TextRectToFrame(fill);
    if (OutlineMatrix)
    {
        PointF corners[2] = {PointF(fill.X, fill.Y), PointF(fill.X + fill.Width, fill.Y + fill.Height)};
        OutlineMatrix->TransformPoints(corners, 2);
        fill = RectF(corners[0].X, corners[0].Y, corners[1].X - corners[0].X, corners[1].Y - corners[0].Y);
    }
    fill = RectF(fill.X * RenderScale, fill.Y * RenderScale, fill.Width * RenderScale,
                 fill.Height * RenderScale);
    const RectF ink = BoundsOf(glyphPath);
    const RectF grown(ink.X - 1, ink.Y - 1, ink.Width + 2, ink.Height + 2);
    if (!Meets(fill, grown))
    {
        // The fill's origin moves to this glyph: across always, down only for a single-byte character
        // that starts its line.
        RectF page(ink.X / RenderScale, ink.Y / RenderScale, ink.Width / RenderScale,
                   ink.Height / RenderScale);
        FrameRectToText(page);
        style.FillRect.X = page.X;
        fill.X = grown.X;
        if (moveFillDown)
        {
            style.FillRect.Y = page.Y;
            fill.Y = grown.Y;
        }
    }
    return UnionOf(fill, grown);
}

void CArtfont::FillGlyph(Graphics& g, CFontstyle& style, const GraphicsPath& glyphPath, bool moveFillDown)
{
    const RectF area = GlyphFillArea(style, glyphPath, moveFillDown);
    if (std::unique_ptr<Brush> brush =
            CreateFillBrush(TRUE, style, RenderScale, area.X, area.Y, area.Width, area.Height))
        g.FillPath(brush.get(), &glyphPath);
}

void CArtfont::ReportFill(RenderPass& pass, const CFontstyle& style, const RectF& area)
{
    if (!IsPhotoTexture(style))
        return;
    // Characters alike in style and size ask for the same tile.
    auto key = std::make_tuple(style.Texture.StoreKind, style.Texture.Name, area.Width, area.Height);
    if (std::find(pass.Reported.begin(), pass.Reported.end(), key) != pass.Reported.end())
        return;
    pass.Reported.push_back(std::move(key));
    CollectTexturePicture(style, RenderScale, area.Width, area.Height, *pass.Needs);
}

void CArtfont::OutlineGlyph(Graphics& g, const CFontstyle& style, const GraphicsPath& glyphPath)
{
    const float penWidth = style.LineWidth * RenderScale;
    const Pen pen = LinePen(style, penWidth);
    const GraphicsState state = g.Save();
    // A wide outline grows only outward, so the glyph keeps its shape.
    if (penWidth > 2.0f)
        g.SetClip(&glyphPath, CombineModeExclude);
    g.DrawPath(&pen, &glyphPath);
    g.Restore(state);
}

void CArtfont::FitOutlineMatrix(const RenderPass& pass)
{
    // The frame and the laid-out cells.
    const RectF& normal = pass.Normal;
    RectF laidOut = UnionOf(normal, BoundsOf(pass.CellBoxes));
    if (IsEmptyRect(laidOut))
        laidOut = BoundsOf(pass.CellBoxes);
    // The next render squeezes what ran beyond the frame back into it, or the frame takes the laid-out
    // text after outline editing.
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
        // The frame takes the text's bounds in its own direction: a mirrored word art stays mirrored.
        RectF refit = laidOut;
        if (Frame.Width < 0.0f)
            refit = RectF(refit.X + refit.Width, refit.Y, -refit.Width, refit.Height);
        if (Frame.Height < 0.0f)
            refit = RectF(refit.X, refit.Y + refit.Height, refit.Width, -refit.Height);
        Frame = RotateRectAboutPivot(refit.X, refit.Y, refit.Width, refit.Height, oldCentre.X, oldCentre.Y);
    }
    else if (laidOut.Width != 0.0f && laidOut.Height != 0.0f)
    {
        kx = normal.Width / laidOut.Width;
        ky = normal.Height / laidOut.Height;
        dx = normal.X - kx * laidOut.X;
        dy = normal.Y - ky * laidOut.Y;
    }
    OutlineMatrix = std::make_unique<Matrix>(kx, 0.0f, 0.0f, ky, dx, dy);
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
