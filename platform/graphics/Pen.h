#pragma once
// A pen: width in world units, a colour or a brush, flat caps, miter joins with limit 10 and the GDI+
// dash patterns (dash 3,1; dot 1,1; dash-dot 3,1,1,1; dash-dot-dot 3,1,1,1,1,1), scaled by the width.

#include "platform/graphics/Color.h"

#include <QPainterPathStroker>
#include <QPen>
#include <memory>
#include <vector>

namespace Gdiplus
{

class Brush;
struct BrushContext;

class Pen
{
public:
    explicit Pen(const Color& color, REAL width = 1.0f);
    explicit Pen(const Brush* brush, REAL width = 1.0f);
    Pen(const Pen& other);
    Pen& operator=(const Pen& other);
    ~Pen();

    std::unique_ptr<Pen> Clone() const { return std::make_unique<Pen>(*this); }

    REAL GetWidth() const { return m_width; }
    Status SetWidth(REAL width);
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    // The brush the pen paints with (a solid brush for a colour pen); owned by the pen.
    const Brush* GetBrush() const { return m_brush.get(); }
    Status SetBrush(const Brush* brush);

    DashStyle GetDashStyle() const { return m_dashStyle; }
    Status SetDashStyle(DashStyle dashStyle);
    Status SetDashPattern(const REAL* dashArray, int count);
    std::vector<REAL> GetDashPattern() const;
    REAL GetDashOffset() const { return m_dashOffset; }
    Status SetDashOffset(REAL offset);
    Status SetDashCap(DashCap cap);

    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    Status SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap);
    LineJoin GetLineJoin() const { return m_lineJoin; }
    Status SetLineJoin(LineJoin lineJoin);
    REAL GetMiterLimit() const { return m_miterLimit; }
    Status SetMiterLimit(REAL miterLimit);
    PenAlignment GetAlignment() const { return m_alignment; }
    Status SetAlignment(PenAlignment alignment);

    // The Qt pen for drawing (its brush mapped for the given drawing state).
    QPen ToQPen(const BrushContext& context) const;
    // Sets a stroker up to produce the outline this pen paints, in the pen's own world units.
    void SetUpStroker(QPainterPathStroker& stroker) const;
    // The outline this pen paints along a path (winding fill).
    QPainterPath Stroke(const QPainterPath& path) const;

private:
    void ApplyShape(QPen& pen) const;

    REAL m_width = 1.0f;
    std::unique_ptr<Brush> m_brush;
    DashStyle m_dashStyle = DashStyleSolid;
    std::vector<REAL> m_customDashes;
    REAL m_dashOffset = 0.0f;
    LineCap m_startCap = LineCapFlat;
    LineCap m_endCap = LineCapFlat;
    LineJoin m_lineJoin = LineJoinMiter;
    REAL m_miterLimit = 10.0f;
    PenAlignment m_alignment = PenAlignmentCenter;
};

} // namespace Gdiplus
