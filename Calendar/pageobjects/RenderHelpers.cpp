#include "Calendar/pageobjects/RenderHelpers.h"

#include "Calendar/settings/CFontstyle.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr Gdiplus::ARGB TransparentWhite = 0x00FFFFFF;

std::atomic<double> TargetPixels{0.0};
// Pixels of the render bitmaps alive: added when one is made, taken off when Qt frees its pixels.
std::atomic<qint64> LivePixels{0};
std::atomic<long long> RefusedBitmaps{0};

// The pixel count is kept in a header in front of the pixels, so that the release needs nothing else; the
// header keeps the pixels 16-byte aligned.
constexpr size_t HeaderWords = 4;

void ReleaseRenderPixels(void* info)
{
    quint32* block = static_cast<quint32*>(info) - HeaderWords;
    LivePixels -= static_cast<qint64>(block[0]);
    std::free(block);
}

// The pixels of a w x h ARGB image whose release is counted; a null image when they cannot be had.
QImage CountedImage(int w, int h)
{
    const size_t count = size_t(w) * size_t(h);
    auto* block = static_cast<quint32*>(std::malloc((count + HeaderWords) * sizeof(quint32)));
    if (!block)
        return {};
    block[0] = static_cast<quint32>(count);
    quint32* pixels = block + HeaderWords;
    LivePixels += static_cast<qint64>(count);
    QImage image(reinterpret_cast<uchar*>(pixels), w, h, qsizetype(w) * 4, QImage::Format_ARGB32,
                 ReleaseRenderPixels, pixels);
    if (image.isNull())
        ReleaseRenderPixels(pixels);
    return image;
}

} // namespace

bool FitsRenderLimit(double width, double height)
{
    return width >= 1.0 && height >= 1.0 && width < MaxRenderSide + 1.0 && height < MaxRenderSide + 1.0 &&
           std::trunc(width) * std::trunc(height) <= MaxRenderPixels;
}

bool IsStoredExtent(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MaxStoredExtent;
}

double SetRenderTargetPixels(double pixels)
{
    return TargetPixels.exchange(std::isfinite(pixels) ? std::max(pixels, 0.0) : 0.0);
}

double LiveRenderPixels()
{
    return static_cast<double>(LivePixels.load());
}

std::unique_ptr<Gdiplus::Bitmap> NewRenderBitmap(double width, double height)
{
    if (!FitsRenderLimit(width, height))
        return nullptr;
    const int w = int(width);
    const int h = int(height);
    const double allowance = std::max(RenderPixelFloor, RenderPixelFactor * TargetPixels.load());
    if (LiveRenderPixels() + double(w) * double(h) > allowance)
    {
        ++RefusedBitmaps;
        return nullptr;
    }
    QImage image = CountedImage(w, h);
    if (image.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(image));
    bitmap->SetResolution(96.0f, 96.0f);
    bitmap->ClearTo(Gdiplus::Color(TransparentWhite));
    return bitmap;
}

long long RefusedRenderBitmaps()
{
    return RefusedBitmaps.load();
}

Gdiplus::CombineMode ClipCombineMode(int clipMode)
{
    return clipMode >= Gdiplus::CombineModeReplace && clipMode <= Gdiplus::CombineModeComplement
               ? Gdiplus::CombineMode(clipMode)
               : Gdiplus::CombineModeReplace;
}

Gdiplus::Color ShadowColorOf(const CFontstyle& style)
{
    // In 64 bits: a damaged transparency may be any int.
    const long long alpha = 255LL - style.ShadowTransparency;
    return Gdiplus::Color::FromCOLORREF(style.ShadowColor, BYTE(std::clamp(alpha, 0LL, 255LL)));
}
