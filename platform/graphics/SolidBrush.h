/*
 * Keeps a single colour by value and builds the Qt brush from it at each ToQBrush call, so a
 * changed colour shows in the next brush made.
 */
#pragma once
// A brush of one colour.

#include "platform/graphics/Brush.h"

namespace Gdiplus
{

class SolidBrush : public Brush
{
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}

    std::unique_ptr<Brush> Clone() const override { return std::make_unique<SolidBrush>(*this); }
    BrushType GetType() const override { return BrushTypeSolidColor; }
    QBrush ToQBrush(const BrushContext& context) const override;

    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);

private:
    Color m_color;
};

} // namespace Gdiplus
