/*
 * Draws a five-sided outline by placing vertices on the ellipse that fills the design rectangle,
 * then mapping the polygon into the target.
 */
#include "Calendar/outlines/CPentagon.h"

#include "platform/graphics/GraphicsPath.h"

#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CPentagon, CFontElement, VERSIONABLE_SCHEMA | 6)

CPentagon::CPentagon() : CFontElement(FE_PENTAGON)
{
    DesignRect = RectF(0, 0, 300, 300);
}

std::unique_ptr<CFontElement> CPentagon::Clone() const
{
    auto copy = std::make_unique<CPentagon>();
    CopyBaseFieldsTo(*copy, false, false);
    return copy;
}

void CPentagon::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    PointF vertices[5];
    int count = 0;
    // From -18 degrees in steps of 72: the vertex at 270 degrees is the top.
    for (int degrees = -18; degrees < 342; degrees += 72)
    {
        // Y grows downwards, so 270 degrees is up. In the 300 x 300 rectangle that vertex is (150,
        // 0), and those at 54 and 126 degrees form the base at y of about 271. Stopping before 342
        // avoids repeating the first vertex.
        const double t = degrees * OUTLINE_PI / 180;
        vertices[count++] = PointF(static_cast<float>(X + W / 2 + std::cos(t) * W / 2),
                                   static_cast<float>(Y + H / 2 + std::sin(t) * H / 2));
    }
    AddMappedPolygon(path, vertices, count, x, y, w, h);
}
