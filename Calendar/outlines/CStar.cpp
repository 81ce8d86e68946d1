/*
 * Draws a star as a polygon of alternating outer and inner vertices, stores its point count and
 * ratio, and lets a handle change the ratio. PointCount stays fixed during a drag; ApplyAdjust
 * rewrites only InnerRatio, which AddToPath and GetAdjustHandles then read. Both values are
 * checked when read from an archive, and AddToPath checks the count again because the constructor
 * takes any number. AddAdjustedPath applies the drag to a temporary star and draws that one.
 */
#include "Calendar/outlines/CStar.h"

#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_RUNTIME_CLASS(CStar, CFontElement, VERSIONABLE_SCHEMA | 6)

CStar::CStar() : CFontElement(FE_STAR) {}

CStar::CStar(int points, float ratio) : CFontElement(FE_STAR), PointCount(points), InnerRatio(ratio) {}

void CStar::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << PointCount << InnerRatio;
        return;
    }
    // Each value goes through a local and reaches its member only after its check. A count of zero
    // or below is accepted here, and AddToPath then draws nothing.
    ReadGuarded(ar,
                [&]
                {
                    int count = 0;
                    ar >> count;
                    // Drawing allocates two vertices a point: a damaged count must not reach it.
                    if (count > MaxPointCount)
                        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
                    PointCount = count;
                    float ratio = 0;
                    ar >> ratio;
                    // The inner vertices of a negative ratio lie beyond the centre: every edge crosses many
                    // others, and a star of many points then takes the path outline of a comic minutes, or
                    // its whole stack. No edit makes a ratio below zero.
                    if (!(ratio >= 0 && std::isfinite(ratio)))
                        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
                    InnerRatio = ratio;
                });
}

std::unique_ptr<CFontElement> CStar::Clone() const
{
    auto copy = std::make_unique<CStar>(PointCount, InnerRatio);
    CopyBaseFieldsTo(*copy, false, true);
    return copy;
}

void CStar::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const int n = PointCount;
    if (n <= 0 || n > MaxPointCount)
        return;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    const double cx = X + W / 2;
    const double cy = Y + H / 2;
    // Half the angle between neighbouring points, as outer and inner vertices take turns. Four
    // points give 45 degrees: with ratio 0.4 in a 300 x 300 design the first outer vertex is (300,
    // 150) and the first inner one, 60 from the centre, about (192.4, 192.4).
    const double step = OUTLINE_PI / n;
    // Five points stand on two of them with one straight up; other stars start to the right.
    double t = n == 5 ? -0.314159265359 : 0.0;
    std::vector<PointF> vertices;
    vertices.reserve(static_cast<size_t>(2 * n));
    for (int k = 0; k < n; ++k)
    {
        vertices.emplace_back(static_cast<float>(cx + std::cos(t) * W / 2),
                              static_cast<float>(cy + std::sin(t) * H / 2));
        t += step;
        vertices.emplace_back(static_cast<float>(cx + std::cos(t) * InnerRatio * W / 2),
                              static_cast<float>(cy + std::sin(t) * InnerRatio * H / 2));
        t += step;
    }
    AddMappedPolygon(path, vertices.data(), static_cast<int>(vertices.size()), x, y, w, h);
}

BOOL CStar::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                             float x, float y, float w, float h)
{
    if (!HandlesEnabled)
        return FALSE;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    // Stands at mid-height, as far in from the left edge as the ratio falls short of 1: ratio 0.4
    // in a width of 300 gives 0.6 * 150 = 90. ApplyAdjust reverses this.
    PointF handle = MapPoint(X + (1 - InnerRatio) * W / 2, Y + H / 2, x, y, w, h);
    handle.X += w > 0 ? 8.0f : -8.0f;
    handles.Add(handle);
    trackStarts.Add(MapPoint(X, Y, x, y, w, h));
    trackEnds.Add(MapPoint(X + W / 2, Y, x, y, w, h));
    return TRUE;
}

void CStar::ApplyAdjust(float x, float y, float w, float h, float curX, float, float, float, int)
{
    const float aw = std::fabs(w);
    if (aw == 0.0f)
        return;
    const float sx = w > 0 ? 1.0f : -1.0f;
    // The limit of 0.49 * aw keeps the ratio at about 0.02 or more, so a drag cannot collapse the
    // inner vertices into the centre or push them past it. With x = 0, w = 200 and curX = 60 the
    // ratio is 1 - 120 / 200 = 0.4.
    InnerRatio = 1 - 2 * std::clamp(sx * (curX - x), 0.0f, 0.49f * aw) / aw;
}

void CStar::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                            float curY, float startX, float startY, int handle)
{
    CStar preview(PointCount, InnerRatio);
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.ApplyAdjust(x, y, w, h, curX, curY, startX, startY, handle);
    preview.AddToPath(path, x, y, w, h);
}
