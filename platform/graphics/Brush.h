#pragma once
// The base of the five GDI+ brush kinds. A brush becomes a QBrush for one drawing call: the drawing
// state decides where hatch patterns are anchored (device pixels) and where a path gradient is
// rasterised.

#include "platform/graphics/Color.h"

#include <QBrush>
#include <QRect>
#include <QTransform>
#include <memory>

namespace Gdiplus
{

// What a brush needs of the drawing call it paints for.
struct BrushContext
{
    QTransform World; // world to device
    QRect DeviceArea; // device pixels the call can touch (its bounds within the clip and the target)
};

class Brush
{
public:
    virtual ~Brush() = default;
    virtual std::unique_ptr<Brush> Clone() const = 0;
    virtual BrushType GetType() const = 0;
    Status GetLastStatus() const { return m_lastStatus; }

    // The brush for QPainter. A device-anchored brush paints with the painter in device coordinates
    // (the caller maps the shape itself), so that no rounding of the world transform and its inverse
    // moves or resamples its pixels; the others paint in world coordinates (context.World).
    virtual QBrush ToQBrush(const BrushContext& context) const = 0;
    virtual bool DeviceAnchored() const { return false; }
    // Every pixel the brush paints is fully opaque: a fill with it cannot leave a pixel at alpha 0, so
    // the drawing calls need not keep the pixels below to put transparent ones back.
    virtual bool Opaque() const { return false; }

protected:
    Brush() = default;
    Brush(const Brush&) = default;
    Brush& operator=(const Brush&) = default;
    Status Result(Status s) const
    {
        m_lastStatus = s;
        return s;
    }

private:
    mutable Status m_lastStatus = Ok;
};

} // namespace Gdiplus
