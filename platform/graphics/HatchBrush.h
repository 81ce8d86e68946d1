#pragma once
// A hatch brush: one of the 53 GDI+ hatch styles as an 8 x 8 pattern of device pixels, anchored at the
// device origin (the pattern does not move, turn or scale with the world transform).

#include "platform/graphics/Brush.h"

#include <QImage>

namespace Gdiplus
{

enum HatchStyle
{
    HatchStyleHorizontal = 0,
    HatchStyleVertical = 1,
    HatchStyleForwardDiagonal = 2,
    HatchStyleBackwardDiagonal = 3,
    HatchStyleCross = 4,
    HatchStyleDiagonalCross = 5,
    HatchStyle05Percent = 6,
    HatchStyle10Percent = 7,
    HatchStyle20Percent = 8,
    HatchStyle25Percent = 9,
    HatchStyle30Percent = 10,
    HatchStyle40Percent = 11,
    HatchStyle50Percent = 12,
    HatchStyle60Percent = 13,
    HatchStyle70Percent = 14,
    HatchStyle75Percent = 15,
    HatchStyle80Percent = 16,
    HatchStyle90Percent = 17,
    HatchStyleLightDownwardDiagonal = 18,
    HatchStyleLightUpwardDiagonal = 19,
    HatchStyleDarkDownwardDiagonal = 20,
    HatchStyleDarkUpwardDiagonal = 21,
    HatchStyleWideDownwardDiagonal = 22,
    HatchStyleWideUpwardDiagonal = 23,
    HatchStyleLightVertical = 24,
    HatchStyleLightHorizontal = 25,
    HatchStyleNarrowVertical = 26,
    HatchStyleNarrowHorizontal = 27,
    HatchStyleDarkVertical = 28,
    HatchStyleDarkHorizontal = 29,
    HatchStyleDashedDownwardDiagonal = 30,
    HatchStyleDashedUpwardDiagonal = 31,
    HatchStyleDashedHorizontal = 32,
    HatchStyleDashedVertical = 33,
    HatchStyleSmallConfetti = 34,
    HatchStyleLargeConfetti = 35,
    HatchStyleZigZag = 36,
    HatchStyleWave = 37,
    HatchStyleDiagonalBrick = 38,
    HatchStyleHorizontalBrick = 39,
    HatchStyleWeave = 40,
    HatchStylePlaid = 41,
    HatchStyleDivot = 42,
    HatchStyleDottedGrid = 43,
    HatchStyleDottedDiamond = 44,
    HatchStyleShingle = 45,
    HatchStyleTrellis = 46,
    HatchStyleSphere = 47,
    HatchStyleSmallGrid = 48,
    HatchStyleSmallCheckerBoard = 49,
    HatchStyleLargeCheckerBoard = 50,
    HatchStyleOutlinedDiamond = 51,
    HatchStyleSolidDiamond = 52,
    HatchStyleTotal = 53,
    HatchStyleLargeGrid = HatchStyleCross,
    HatchStyleMin = HatchStyleHorizontal,
    HatchStyleMax = HatchStyleSolidDiamond,
};

class HatchBrush : public Brush
{
public:
    HatchBrush(HatchStyle hatchStyle, const Color& foreColor, const Color& backColor = Color(Color::Black));

    std::unique_ptr<Brush> Clone() const override { return std::make_unique<HatchBrush>(*this); }
    BrushType GetType() const override { return BrushTypeHatchFill; }
    QBrush ToQBrush(const BrushContext& context) const override;
    bool DeviceAnchored() const override { return true; }
    bool Opaque() const override { return m_fore.GetA() == 255 && m_back.GetA() == 255; }

    HatchStyle GetHatchStyle() const { return m_style; }
    Status GetForegroundColor(Color* color) const;
    Status GetBackgroundColor(Color* color) const;

    // The 8 x 8 tile of a style: row y is byte y, the leftmost pixel in the high bit; a set bit is
    // foreground. An unknown style gives the horizontal pattern.
    static const BYTE* Pattern(int hatchStyle);
    QImage Tile() const;

private:
    HatchStyle m_style;
    Color m_fore;
    Color m_back;
};

} // namespace Gdiplus
