#include "Calendar/settings/FillBrush.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/ColorConversion.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/RenderAllowance.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/HatchBrush.h"
#include "platform/graphics/LinearGradientBrush.h"
#include "platform/graphics/PathGradientBrush.h"
#include "platform/graphics/SolidBrush.h"
#include "platform/graphics/TextureBrush.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Gdiplus;

namespace
{

// Fill kinds (CFontstyle::FillType).
constexpr int FillSolid = 1;
constexpr int FillGradient = 2;
constexpr int FillTexture = 3;
constexpr int FillHatch = 4;

// Gradient styles (CFontstyle::GradientStyle): 1 to 4 linear, then these two path gradients.
constexpr int StyleFromCentre = 5;
constexpr int StyleFromCorner = 6;

// Gradient colour modes (CFontstyle::GradientColorMode).
constexpr int OneColour = 1;
constexpr int PresetColours = 3;

// A gradient's stops never exceed this many entries; mirrored lists double a preset.
constexpr int MaxStops = 50;

// The rectangle's corners in the fixed order the gradient tables refer to.
struct Corners
{
    PointF P[4];
    Corners(float x, float y, float w, float h) : P{{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}} {}
};

// Start and end point of the linear styles 1 (top to bottom), 2 (left to right), 3 and 4 (diagonals).
void LinearLine(int style, const Corners& c, PointF& start, PointF& end)
{
    static constexpr int ends[4][2] = {{0, 1}, {0, 3}, {0, 2}, {3, 1}};
    start = c.P[ends[style - 1][0]];
    end = c.P[ends[style - 1][1]];
}

Color Argb(BYTE alpha, COLORREF color)
{
    return Color::FromCOLORREF(color, alpha);
}

// The second colour of a one-colour gradient: the colour lightened or darkened by shade (0 black,
// 50 the colour itself, 100 white).
COLORREF ShadeColor(COLORREF color, int shade)
{
    const HlsColor hls = RgbToHls(color);
    const double s = shade;
    const double l =
        s <= 50.0 ? hls.Lightness * s / 50.0 : hls.Lightness + (1.0 - hls.Lightness) * (s - 50.0) / 50.0;
    return HlsToRgb(hls.Hue, hls.Saturation, l);
}

struct StopList
{
    std::vector<Color> Colors;
    std::vector<REAL> Positions;
    void Add(DWORD color, REAL position)
    {
        Colors.emplace_back(color);
        Positions.push_back(position);
    }
    int Count() const { return int(Colors.size()); }
};

enum class StopOrder
{
    AsIs,
    Reversed,
    Mirrored,
    ReversedMirror,
};

StopList BuildStops(const PresetGradient& preset, StopOrder order)
{
    // The count is taken from the colour list; a shorter position list never makes us read past it.
    const int n = std::min({preset.Colors.GetSize(), preset.Positions.GetSize(), MaxStops});
    auto c = [&](int k) { return preset.Colors[k]; };
    auto p = [&](int k) { return preset.Positions[k]; };
    StopList stops;
    switch (order)
    {
    case StopOrder::AsIs:
        for (int k = 0; k < n; ++k)
            stops.Add(c(k), p(k));
        break;
    case StopOrder::Reversed:
        for (int k = 0; k < n; ++k)
            stops.Add(c(n - 1 - k), 1.0f - p(n - 1 - k));
        break;
    case StopOrder::Mirrored:
        for (int k = 0; k < n; ++k)
            stops.Add(c(k), p(k) / 2.0f);
        for (int k = 0; k < n; ++k)
            stops.Add(c(n - 1 - k), 1.0f - p(n - 1 - k) / 2.0f);
        break;
    case StopOrder::ReversedMirror:
        for (int k = 0; k < n; ++k)
            stops.Add(c(n - 1 - k), (1.0f - p(n - 1 - k)) / 2.0f);
        for (int k = 0; k < n; ++k)
            stops.Add(c(k), 0.5f + p(k) / 2.0f);
        break;
    }
    return stops;
}

std::unique_ptr<Brush> PresetBrush(const CFontstyle& style, Color colour1, const Corners& corners, float x,
                                   float y, float w, float h)
{
    const int index = style.GradientPreset;
    if (index < 0 || index >= CEnvParam::PresetGradientCount)
        return nullptr;
    const PresetGradient& preset = theEnvParam.PresetGradients[index];
    const int variant = style.GradientVariant;
    if (style.GradientStyle >= 1 && style.GradientStyle <= 4)
    {
        static constexpr StopOrder orders[4] = {StopOrder::AsIs, StopOrder::Reversed, StopOrder::Mirrored,
                                                StopOrder::ReversedMirror};
        if (variant < 1 || variant > 4)
            return nullptr;
        PointF start, end;
        LinearLine(style.GradientStyle, corners, start, end);
        auto brush = std::make_unique<LinearGradientBrush>(start, end, colour1, Color(Color::Black));
        const StopList stops = BuildStops(preset, orders[variant - 1]);
        brush->SetInterpolationColors(stops.Colors.data(), stops.Positions.data(), stops.Count());
        return brush;
    }
    if (style.GradientStyle == StyleFromCentre)
    {
        if (variant != 1 && variant != 2)
            return nullptr;
        GraphicsPath path;
        path.AddRectangle(RectF(x, y, w, h));
        auto brush = std::make_unique<PathGradientBrush>(&path);
        const StopList stops = BuildStops(preset, variant == 1 ? StopOrder::AsIs : StopOrder::Reversed);
        brush->SetInterpolationColors(stops.Colors.data(), stops.Positions.data(), stops.Count());
        return brush;
    }
    if (style.GradientStyle == StyleFromCorner)
    {
        static constexpr int centres[4] = {0, 3, 1, 2};
        if (variant < 1 || variant > 4)
            return nullptr;
        auto brush = std::make_unique<PathGradientBrush>(corners.P, 4, WrapModeClamp);
        const StopList stops = BuildStops(preset, StopOrder::Reversed);
        brush->SetInterpolationColors(stops.Colors.data(), stops.Positions.data(), stops.Count());
        brush->SetCenterPoint(corners.P[centres[variant - 1]]);
        return brush;
    }
    return nullptr;
}

std::unique_ptr<Brush> GradientBrush(const CFontstyle& style, BYTE alpha1, BYTE alpha2, float x, float y,
                                     float w, float h)
{
    const Corners corners(x, y, w, h);
    const Color colour1 = Argb(alpha1, style.FillColor);
    if (style.GradientColorMode == PresetColours)
        return PresetBrush(style, colour1, corners, x, y, w, h);
    // Any mode other than one colour or a preset takes the second colour as two-colour gradients do.
    const Color colour2 = style.GradientColorMode == OneColour
                              ? Argb(alpha2, ShadeColor(style.FillColor, style.GradientShade))
                              : Argb(alpha2, style.FillColor2);
    const int variant = style.GradientVariant;
    if (style.GradientStyle >= 1 && style.GradientStyle <= 4)
    {
        if (variant < 1 || variant > 4)
            return nullptr;
        PointF start, end;
        LinearLine(style.GradientStyle, corners, start, end);
        // Variants 2 and 4 are 1 and 3 seen from the other end.
        const bool swapped = variant == 2 || variant == 4;
        auto brush = std::make_unique<LinearGradientBrush>(start, end, swapped ? colour2 : colour1,
                                                           swapped ? colour1 : colour2);
        brush->SetWrapMode(WrapModeTile);
        if (variant <= 2)
        {
            const REAL factors[3] = {0.0f, variant == 1 ? 0.3f : 0.7f, 1.0f};
            const REAL positions[3] = {0.0f, 0.5f, 1.0f};
            brush->SetBlend(factors, positions, 3);
        }
        else
            brush->SetBlendBellShape(0.5f, 1.0f);
        return brush;
    }
    if (style.GradientStyle == StyleFromCentre)
    {
        if (variant != 1 && variant != 2)
            return nullptr;
        auto brush = std::make_unique<PathGradientBrush>(corners.P, 4, WrapModeClamp);
        const Color centre = variant == 1 ? colour1 : colour2;
        const Color edge = variant == 1 ? colour2 : colour1;
        const Color surround[4] = {edge, edge, edge, edge};
        brush->SetCenterColor(centre);
        int count = 4;
        brush->SetSurroundColors(surround, &count);
        return brush;
    }
    if (style.GradientStyle == StyleFromCorner)
    {
        static constexpr int centres[4] = {0, 3, 1, 2};
        if (variant < 1 || variant > 4)
            return nullptr;
        const int corner = centres[variant - 1];
        auto brush = std::make_unique<PathGradientBrush>(corners.P, 4, WrapModeClamp);
        brush->SetCenterColor(colour1);
        brush->SetCenterPoint(corners.P[corner]);
        Color surround[4] = {colour2, colour2, colour2, colour2};
        surround[corner] = colour1;
        int count = 4;
        brush->SetSurroundColors(surround, &count);
        const REAL factors[3] = {0.0f, 0.3f, 1.0f};
        const REAL positions[3] = {0.0f, 0.5f, 1.0f};
        brush->SetBlend(factors, positions, 3);
        return brush;
    }
    return nullptr;
}

// The tile of a picture of that pixel size in a rectangle of w x h pixels at the scale: a texture follows
// the zoom down but is never enlarged by it, keeps its aspect ratio and is no larger than the rectangle.
// Empty when the rectangle (or zoom) leaves less than a pixel.
SizeF TextureTileSize(QSize full, float scale, float w, float h)
{
    float pw = float(full.width()), ph = float(full.height());
    if (scale < 1.0f)
    {
        pw *= scale;
        ph *= scale;
    }
    float fit = 1.0f;
    if (w < pw)
        fit = w / pw;
    if (h < ph && h / ph < fit)
        fit = h / ph;
    pw *= fit;
    ph *= fit;
    if (!(pw >= 1.0f && ph >= 1.0f))
        return SizeF(0.0f, 0.0f);
    return SizeF(pw, ph);
}

std::unique_ptr<Brush> TextureFill(const CFontstyle& style, float scale, float w, float h)
{
    CResImage texture = style.Texture;
    // The picture is decoded at the level that fits its tile and kept for the renders that follow.
    ReferencePicture picture(texture, DocumentStorage(), theEnvParam.ProgramFolder);
    const QSize full = picture.FullSize();
    if (full.isEmpty())
        return nullptr;
    const SizeF size = TextureTileSize(full, scale, w, h);
    const float pw = size.Width, ph = size.Height;
    if (!(pw >= 1.0f && ph >= 1.0f))
        return nullptr;
    const std::unique_ptr<Bitmap> pixels =
        picture.DecodeToCover(QSize(int(std::ceil(pw)), int(std::ceil(ph))));
    if (!pixels)
        return nullptr;
    // The tile counts against the render allowance like every bitmap a render makes: one that cannot be
    // had is counted as a failed render, so an output fails rather than leaving the fill out.
    const std::unique_ptr<Bitmap> tile = NewRenderBitmap(pw, ph);
    if (!tile)
        return nullptr;
    {
        Graphics g(tile.get());
        // The decoded level is up to twice the tile each way (more for a JPEG photo past an eighth):
        // shrinking it averages every pixel, where bilinear sampling would alias fine detail.
        g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
        g.DrawImage(pixels.get(), RectF(0.0f, 0.0f, pw, ph));
    }
    return std::make_unique<TextureBrush>(tile.get(), WrapModeTile);
}

} // namespace

bool IsPhotoTexture(const CFontstyle& style)
{
    return style.FillType == FillTexture &&
           (style.Texture.StoreKind == STORE_FILE || style.Texture.StoreKind == STORE_STREAM);
}

void CollectTexturePicture(const CFontstyle& style, float scale, float w, float h,
                           std::vector<PictureNeed>& needs)
{
    if (!IsPhotoTexture(style))
        return;
    CResImage texture = style.Texture;
    CString name;
    int store = 0;
    if (!texture.LocatePicture(DocumentStorage(), theEnvParam.ProgramFolder, name, store))
        return;
    needs.push_back({name, store,
                     [scale, w, h](QSize full)
                     {
                         const SizeF tile = TextureTileSize(full, scale, w, h);
                         return QSize(int(std::ceil(tile.Width)), int(std::ceil(tile.Height)));
                     }});
}

BYTE TransparencyToAlpha(int transparency)
{
    return BYTE((100 - std::clamp(transparency, 0, 100)) * 255 / 100);
}

std::unique_ptr<Brush> CreateFillBrush(BOOL applyTransparency, const CFontstyle& style, float scale, float x,
                                       float y, float w, float h)
{
    const BYTE alpha1 = applyTransparency ? TransparencyToAlpha(style.FillTransparency) : 255;
    const BYTE alpha2 = applyTransparency ? TransparencyToAlpha(style.FillTransparencyEnd) : 255;
    switch (style.FillType)
    {
    case FillSolid:
        return std::make_unique<SolidBrush>(Argb(alpha1, style.FillColor));
    case FillGradient:
        return GradientBrush(style, alpha1, alpha2, x, y, w, h);
    case FillTexture:
        return TextureFill(style, scale, w, h);
    case FillHatch:
        // Hatches are always opaque.
        if (style.HatchStyle < HatchStyleMin || style.HatchStyle > HatchStyleMax)
            return nullptr;
        return std::make_unique<HatchBrush>(Gdiplus::HatchStyle(style.HatchStyle),
                                            Argb(255, style.HatchForeColor), Argb(255, style.HatchBackColor));
    default:
        return nullptr;
    }
}
