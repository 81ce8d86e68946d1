/*
 * Turns the stored colour into a Qt brush on request and passes the status of its accessors
 * through Result.
 */
#include "platform/graphics/SolidBrush.h"

namespace Gdiplus
{

QBrush SolidBrush::ToQBrush(const BrushContext&) const
{
    return QBrush(m_color.ToQColor());
}

Status SolidBrush::GetColor(Color* color) const
{
    // On a null pointer nothing is written.
    if (!color)
        return Result(InvalidParameter);
    *color = m_color;
    return Result(Ok);
}

Status SolidBrush::SetColor(const Color& color)
{
    m_color = color;
    return Result(Ok);
}

} // namespace Gdiplus
