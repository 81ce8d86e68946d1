#include "Calendar/settings/PictureEffects.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Gdiplus;

namespace
{

// Direct access to the pixels of a bitmap (detached once for writing). Every effect stays inside the
// bitmap by construction, so the single-pixel calls' bounds checks are not repeated per pixel here.
class PixelAccess
{
public:
    explicit PixelAccess(Bitmap* bitmap)
        : m_image(bitmap->ImageForWriting()), m_width(m_image.width()), m_height(m_image.height()),
          m_bits(m_width > 0 && m_height > 0 ? reinterpret_cast<ARGB*>(m_image.bits()) : nullptr),
          m_stride(m_width > 0 ? int(m_image.bytesPerLine() / 4) : 0)
    {
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_bits == nullptr; }
    ARGB& At(int x, int y) { return m_bits[ptrdiff_t(y) * m_stride + x]; }
    int Alpha(int x, int y) { return int(At(x, y) >> 24); }
    // Outside the bitmap counts as fully transparent.
    int AlphaOrZero(int x, int y)
    {
        return x < 0 || y < 0 || x >= m_width || y >= m_height ? 0 : Alpha(x, y);
    }
    void LowerAlpha(int x, int y, int alpha)
    {
        ARGB& p = At(x, y);
        if (int(p >> 24) > alpha)
            p = (p & 0x00FFFFFFu) | (ARGB(alpha) << 24);
    }

private:
    QImage& m_image;
    int m_width;
    int m_height;
    ARGB* m_bits;
    int m_stride;
};

class SoftEdge
{
public:
    SoftEdge(PixelAccess& pixels, int64_t depth) : m_pixels(pixels), m_depth(int(depth))
    {
        // No ramp reaches further than the bitmap's larger side, whatever the depth.
        const int64_t used = std::min<int64_t>(depth, std::max(pixels.Width(), pixels.Height()));
        m_ramp.resize(size_t(used));
        for (int64_t k = 0; k < used; ++k)
            m_ramp[size_t(k)] = int(255 * (k + 1) / depth);
        m_threshold = std::min(m_ramp[0], 50);
    }

    void Run()
    {
        const int w = m_pixels.Width(), h = m_pixels.Height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Visit(x, y);
    }

private:
    bool Clear(int x, int y) { return m_pixels.AlphaOrZero(x, y) < m_threshold; }

    void Visit(int x, int y)
    {
        if (m_pixels.Alpha(x, y) < m_ramp[0])
            return;
        const bool nw = Clear(x - 1, y - 1), n = Clear(x, y - 1), ne = Clear(x + 1, y - 1);
        const bool w = Clear(x - 1, y), e = Clear(x + 1, y);
        const bool sw = Clear(x - 1, y + 1), s = Clear(x, y + 1), se = Clear(x + 1, y + 1);
        if (nw && n && w)
            Radial(x, y, 1, 1);
        else if (ne && n && e)
            Radial(x, y, -1, 1);
        else if (se && e && s)
            Radial(x, y, -1, -1);
        else if (sw && s && w)
            Radial(x, y, 1, -1);
        else if (w)
            Straight(x, y, 1, 0);
        else if (n)
            Straight(x, y, 0, 1);
        else if (e)
            Straight(x, y, -1, 0);
        else if (s)
            Straight(x, y, 0, -1);
        else if (nw)
            Radial(x, y, 1, 1);
        else if (ne)
            Radial(x, y, -1, 1);
        else if (se)
            Radial(x, y, -1, -1);
        else if (sw)
            Radial(x, y, 1, -1);
    }

    // Room from (x, y) in a direction; leftward and upward it stops short of column 0 and row 0.
    int RoomX(int x, int dx) const { return dx > 0 ? m_pixels.Width() - x : x; }
    int RoomY(int y, int dy) const { return dy > 0 ? m_pixels.Height() - y : y; }

    void Straight(int x, int y, int dx, int dy)
    {
        const int room = dx != 0 ? RoomX(x, dx) : RoomY(y, dy);
        const int n = std::min(m_depth, room);
        for (int k = 0; k < n; ++k)
            m_pixels.LowerAlpha(x + dx * k, y + dy * k, m_ramp[size_t(k)]);
    }

    void Radial(int x, int y, int dx, int dy)
    {
        const int n = std::min({m_depth, RoomX(x, dx), RoomY(y, dy)});
        for (int kx = 0; kx < n; ++kx)
            for (int ky = 0; ky < n; ++ky)
            {
                const int r = int(std::sqrt(float(kx * kx + ky * ky)));
                if (r > n - 1)
                    break;
                m_pixels.LowerAlpha(x + dx * kx, y + dy * ky, m_ramp[size_t(r)]);
            }
    }

    PixelAccess& m_pixels;
    int m_depth;
    std::vector<int> m_ramp;
    int m_threshold = 0;
};

} // namespace

void ApplySoftEdge(Bitmap* bitmap, int percent)
{
    if (!bitmap)
        return;
    const int w = int(bitmap->GetWidth()), h = int(bitmap->GetHeight());
    const int64_t depth = int64_t(std::min(w, h)) * percent / 100;
    if (depth <= 1)
        return;
    PixelAccess pixels(bitmap);
    if (pixels.Empty())
        return;
    SoftEdge(pixels, std::min<int64_t>(depth, INT32_MAX)).Run();
}

void ApplyLuminanceMask(Bitmap* bitmap, Bitmap* mask)
{
    if (!bitmap || !mask)
        return;
    const int w = int(bitmap->GetWidth()), h = int(bitmap->GetHeight());
    if (w <= 0 || h <= 0)
        return;
    Bitmap stretched(w, h);
    stretched.ClearTo(Color(Color::Black));
    {
        Graphics g(&stretched);
        g.SetInterpolationMode(InterpolationModeDefault);
        g.DrawImage(mask, RectF(0.0f, 0.0f, REAL(w), REAL(h)));
    }
    PixelAccess pixels(bitmap);
    const QImage& grey = stretched.Image();
    for (int y = 0; y < h; ++y)
    {
        const auto* line = reinterpret_cast<const ARGB*>(grey.constScanLine(y));
        for (int x = 0; x < w; ++x)
        {
            const ARGB m = line[x];
            const int level = int(((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
            pixels.LowerAlpha(x, y, level);
        }
    }
}

void DrawBitmapOver(Bitmap* bitmap, Bitmap* overlay)
{
    if (!bitmap || !overlay)
        return;
    Graphics g(bitmap);
    g.SetInterpolationMode(InterpolationModeDefault);
    g.DrawImage(overlay, RectF(0.0f, 0.0f, REAL(bitmap->GetWidth()), REAL(bitmap->GetHeight())));
}

void ApplyTransparencyTint(Bitmap* bitmap, float offset, int transparency)
{
    if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return;
    transparency = std::clamp(transparency, 0, 100);
    ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    matrix.m[3][3] = REAL(100 - transparency) / 100.0f;
    matrix.m[4][0] = matrix.m[4][1] = matrix.m[4][2] = offset;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    // The picture is drawn 1:1 through the matrix over transparent white. Drawn onto fully transparent
    // pixels, source-over leaves each pixel exactly as the matrix made it, except that a pixel the matrix
    // leaves fully transparent keeps the transparent white below. Doing that here directly avoids the
    // premultiplied round trip of the painter, which would coarsen the colours of faint pixels.
    QImage result = attributes.Apply(bitmap->Image());
    for (int y = 0; y < result.height(); ++y)
    {
        auto* line = reinterpret_cast<ARGB*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] >> 24) == 0)
                line[x] = Color::Transparent;
    }
    bitmap->ImageForWriting() = result;
}

void ApplyTransparency(Bitmap* bitmap, int transparency)
{
    ApplyTransparencyTint(bitmap, 0.0f, transparency);
}

void ApplyAlphaMask(Bitmap* bitmap, Bitmap* mask, float x, float y)
{
    if (!bitmap || !mask || std::isnan(x) || std::isnan(y))
        return;
    // Offsets beyond any bitmap size place the mask outside; clamping first keeps the conversion defined.
    const int64_t dx = int64_t(std::clamp(x, -1.0e9f, 1.0e9f));
    const int64_t dy = int64_t(std::clamp(y, -1.0e9f, 1.0e9f));
    const int64_t bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
    const int64_t mw = mask->GetWidth(), mh = mask->GetHeight();
    // Bitmap columns i with 0 <= i + dx < mw, rows j with 0 <= j + dy < mh.
    const int64_t i0 = std::max<int64_t>(0, -dx), i1 = std::min(bw, mw - dx);
    const int64_t j0 = std::max<int64_t>(0, -dy), j1 = std::min(bh, mh - dy);
    if (i0 >= i1 || j0 >= j1)
        return;
    const QImage& maskImage = mask->Image();
    PixelAccess pixels(bitmap);
    for (int64_t j = j0; j < j1; ++j)
    {
        const auto* maskLine = reinterpret_cast<const ARGB*>(maskImage.constScanLine(int(j + dy)));
        for (int64_t i = i0; i < i1; ++i)
            pixels.LowerAlpha(int(i), int(j), int(maskLine[i + dx] >> 24));
    }
}
