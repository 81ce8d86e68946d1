/*
 * Keeps a line's width, paint, dashes, caps and join in GDI+ terms and translates them into Qt's.
 * ToQPen gives a pen for direct drawing, while Stroke gives the painted outline as a path; both
 * use the same cap, join, miter and dash conversions, so a change to those affects both. Each pen
 * owns its own brush, cloned from the one passed in, and the methods use m_brush without a null
 * check, so every constructor and setter has to leave one there.
 */
#include "platform/graphics/Pen.h"

#include "platform/graphics/SolidBrush.h"

namespace Gdiplus
{

Pen::Pen(const Color& color, REAL width) : m_width(width), m_brush(std::make_unique<SolidBrush>(color)) {}

Pen::Pen(const Brush* brush, REAL width) : m_width(width)
{
    // A null brush becomes solid black, which keeps m_brush set.
    m_brush = brush ? brush->Clone() : std::make_unique<SolidBrush>(Color(Color::Black));
}

Pen::Pen(const Pen& other)
    : m_width(other.m_width), m_brush(other.m_brush->Clone()), m_dashStyle(other.m_dashStyle),
      m_customDashes(other.m_customDashes), m_dashOffset(other.m_dashOffset), m_startCap(other.m_startCap),
      m_endCap(other.m_endCap), m_lineJoin(other.m_lineJoin), m_miterLimit(other.m_miterLimit),
      m_alignment(other.m_alignment)
{
}

Pen& Pen::operator=(const Pen& other)
{
    if (this != &other)
    {
        // The copy is made before anything changes, so if cloning the brush throws, this pen stays
        // as it was. The old brush is freed along with the copy.
        Pen copy(other);
        std::swap(m_width, copy.m_width);
        std::swap(m_brush, copy.m_brush);
        std::swap(m_dashStyle, copy.m_dashStyle);
        std::swap(m_customDashes, copy.m_customDashes);
        std::swap(m_dashOffset, copy.m_dashOffset);
        std::swap(m_startCap, copy.m_startCap);
        std::swap(m_endCap, copy.m_endCap);
        std::swap(m_lineJoin, copy.m_lineJoin);
        std::swap(m_miterLimit, copy.m_miterLimit);
        std::swap(m_alignment, copy.m_alignment);
    }
    return *this;
}

// Defined here because the header only declares Brush, and destroying the unique_ptr needs the
// complete type.
Pen::~Pen() = default;

Status Pen::SetWidth(REAL width)
{
    m_width = width;
    return Ok;
}

Status Pen::GetColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    // The type test is what makes the cast below valid.
    if (m_brush->GetType() != BrushTypeSolidColor)
        return WrongState;
    return static_cast<const SolidBrush*>(m_brush.get())->GetColor(color);
}

Status Pen::SetColor(const Color& color)
{
    m_brush = std::make_unique<SolidBrush>(color);
    return Ok;
}

Status Pen::SetBrush(const Brush* brush)
{
    if (!brush)
        return InvalidParameter;
    m_brush = brush->Clone();
    return Ok;
}

Status Pen::SetDashStyle(DashStyle dashStyle)
{
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
        return InvalidParameter;
    m_dashStyle = dashStyle;
    return Ok;
}

Status Pen::SetDashPattern(const REAL* dashArray, int count)
{
    if (!dashArray || count <= 0)
        return InvalidParameter;
    // The negated comparison also refuses NaN. All entries are checked before the assignment, so a
    // refused array leaves the old pattern and style untouched.
    for (int i = 0; i < count; ++i)
        if (!(dashArray[i] > 0.0f))
            return InvalidParameter;
    m_customDashes.assign(dashArray, dashArray + count);
    m_dashStyle = DashStyleCustom;
    return Ok;
}

// Lengths alternate between dash and gap in multiples of the pen width: at width 2, {3, 1} draws 6
// units and skips 2. An empty result means a solid line, which is also what the custom style gives
// until a pattern has been set.
std::vector<REAL> Pen::GetDashPattern() const
{
    switch (m_dashStyle)
    {
    case DashStyleDash:
        return {3, 1};
    case DashStyleDot:
        return {1, 1};
    case DashStyleDashDot:
        return {3, 1, 1, 1};
    case DashStyleDashDotDot:
        return {3, 1, 1, 1, 1, 1};
    case DashStyleCustom:
        return m_customDashes;
    default:
        return {};
    }
}

Status Pen::SetDashOffset(REAL offset)
{
    m_dashOffset = offset;
    return Ok;
}

Status Pen::SetDashCap(DashCap)
{
    return Ok;
}

Status Pen::SetStartCap(LineCap cap)
{
    m_startCap = cap;
    return Ok;
}

Status Pen::SetEndCap(LineCap cap)
{
    m_endCap = cap;
    return Ok;
}

Status Pen::SetLineCap(LineCap startCap, LineCap endCap, DashCap)
{
    m_startCap = startCap;
    m_endCap = endCap;
    return Ok;
}

Status Pen::SetLineJoin(LineJoin lineJoin)
{
    m_lineJoin = lineJoin;
    return Ok;
}

Status Pen::SetMiterLimit(REAL miterLimit)
{
    // Smaller limits are raised to 1, so 0.5 is stored as 1.
    m_miterLimit = miterLimit < 1.0f ? 1.0f : miterLimit;
    return Ok;
}

Status Pen::SetAlignment(PenAlignment alignment)
{
    m_alignment = alignment;
    return Ok;
}

static Qt::PenCapStyle QtCap(LineCap cap)
{
    switch (cap)
    {
    case LineCapSquare:
        return Qt::SquareCap;
    case LineCapRound:
        return Qt::RoundCap;
    default:
        return Qt::FlatCap;
    }
}

// GDI+ limits the miter length (inner corner to outer tip) to limit x width. Qt's SVG miter join uses
// the same measure; its clipped miter join measures from the join point, which is half of it.
static qreal QtMiterLimit(LineJoin join, REAL limit)
{
    // At limit 10 and width 2 the miter may be 20 long from corner to tip; the clipped join gets
    // 5, which is 10 from the join point.
    return join == LineJoinMiterClipped ? limit / 2.0 : limit;
}

static Qt::PenJoinStyle QtJoin(LineJoin join)
{
    switch (join)
    {
    case LineJoinBevel:
        return Qt::BevelJoin;
    case LineJoinRound:
        return Qt::RoundJoin;
    case LineJoinMiterClipped:
        return Qt::MiterJoin;
    default:
        // A GDI+ miter join turns into a bevel beyond the limit, as an SVG miter join does.
        return Qt::SvgMiterJoin;
    }
}

void Pen::ApplyShape(QPen& pen) const
{
    // Width 0 is GDI+'s one-pixel line, which Qt calls a cosmetic pen.
    pen.setWidthF(m_width > 0.0f ? m_width : 0.0);
    // A cosmetic pen ignores the world scale; negative widths are treated like 0.
    pen.setCosmetic(m_width <= 0.0f);
    // QPen has one cap style for both ends, and the start cap supplies it.
    pen.setCapStyle(QtCap(m_startCap));
    pen.setJoinStyle(QtJoin(m_lineJoin));
    pen.setMiterLimit(QtMiterLimit(m_lineJoin, m_miterLimit));
    const std::vector<REAL> dashes = GetDashPattern();
    if (!dashes.empty())
    {
        QList<qreal> pattern;
        for (REAL d : dashes)
            pattern.append(d);
        // Qt also measures dashes in pen widths, so the numbers pass unscaled. Setting a pattern
        // switches the pen to a custom dash style by itself.
        pen.setDashPattern(pattern);
        pen.setDashOffset(m_dashOffset);
    }
    else
        pen.setStyle(Qt::SolidLine);
}

QPen Pen::ToQPen(const BrushContext& context) const
{
    // The width of 1.0 is provisional; ApplyShape replaces it.
    QPen pen(m_brush->ToQBrush(context), 1.0);
    ApplyShape(pen);
    return pen;
}

void Pen::SetUpStroker(QPainterPathStroker& stroker) const
{
    // A stroker has no cosmetic mode, so a pen of width 0 is outlined one world unit wide.
    stroker.setWidth(m_width > 0.0f ? m_width : 1.0f);
    stroker.setCapStyle(QtCap(m_startCap));
    stroker.setJoinStyle(QtJoin(m_lineJoin));
    stroker.setMiterLimit(QtMiterLimit(m_lineJoin, m_miterLimit));
    const std::vector<REAL> dashes = GetDashPattern();
    // A solid pen sets no pattern, so the stroker should arrive without one, as the new one in
    // Stroke does.
    if (!dashes.empty())
    {
        QList<qreal> pattern;
        for (REAL d : dashes)
            pattern.append(d);
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(m_dashOffset);
    }
}

QPainterPath Pen::Stroke(const QPainterPath& path) const
{
    QPainterPathStroker stroker;
    SetUpStroker(stroker);
    QPainterPath stroke = stroker.createStroke(path);
    // Parts of an outline can overlap where the line crosses itself; QPainterPath's default
    // odd-even rule would leave holes there.
    stroke.setFillRule(Qt::WindingFill);
    return stroke;
}

} // namespace Gdiplus
