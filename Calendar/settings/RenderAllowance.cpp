#include "Calendar/settings/RenderAllowance.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr Gdiplus::ARGB TransparentWhite = 0x00FFFFFF;

// Screen renders and output renders, each counted against its own target.
enum RenderUse
{
    ScreenRenders = 0,
    OutputRenders = 1
};

struct RenderAccount
{
    std::atomic<double> TargetPixels{0.0};
    // Pixels of the render bitmaps alive: added when one is made, taken off when Qt frees its pixels.
    std::atomic<qint64> LivePixels{0};
};

RenderAccount Accounts[2];
std::atomic<int> CurrentUse{ScreenRenders};
std::atomic<long long> RefusedBitmaps{0};
std::atomic<double> LastRefusedPixels{0.0};
std::atomic<long long> FailedBitmaps{0};

RenderAccount& CurrentAccount()
{
    return Accounts[CurrentUse.load()];
}

double Allowance(const RenderAccount& account)
{
    return std::max(RenderPixelFloor, RenderPixelFactor * account.TargetPixels.load());
}

// The pixel count and the account they are charged to are kept in a header in front of the pixels, so
// that the release needs nothing else; the header keeps the pixels 16-byte aligned.
constexpr size_t HeaderWords = 4;

void ReleaseRenderPixels(void* info)
{
    quint32* block = static_cast<quint32*>(info) - HeaderWords;
    Accounts[block[1]].LivePixels -= static_cast<qint64>(block[0]);
    std::free(block);
}

// The pixels of a w x h ARGB image whose release is counted to the account of the renders made now; a
// null image when they cannot be had.
QImage CountedImage(int w, int h)
{
    const size_t count = size_t(w) * size_t(h);
    auto* block = static_cast<quint32*>(std::malloc((count + HeaderWords) * sizeof(quint32)));
    if (!block)
        return {};
    const int use = CurrentUse.load();
    block[0] = static_cast<quint32>(count);
    block[1] = static_cast<quint32>(use);
    quint32* pixels = block + HeaderWords;
    Accounts[use].LivePixels += static_cast<qint64>(count);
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

double SetRenderTargetPixels(double pixels)
{
    return CurrentAccount().TargetPixels.exchange(std::isfinite(pixels) ? std::max(pixels, 0.0) : 0.0);
}

double LiveRenderPixels()
{
    return static_cast<double>(Accounts[ScreenRenders].LivePixels.load() +
                               Accounts[OutputRenders].LivePixels.load());
}

double FreeRenderPixels()
{
    const RenderAccount& account = CurrentAccount();
    return Allowance(account) - static_cast<double>(account.LivePixels.load());
}

std::unique_ptr<Gdiplus::Bitmap> NewRenderBitmap(double width, double height)
{
    if (!FitsRenderLimit(width, height))
    {
        if (width >= 1.0 && height >= 1.0)
            ++FailedBitmaps;
        return nullptr;
    }
    const int w = int(width);
    const int h = int(height);
    const double pixels = double(w) * double(h);
    if (pixels > FreeRenderPixels())
    {
        ++RefusedBitmaps;
        ++FailedBitmaps;
        LastRefusedPixels = pixels;
        return nullptr;
    }
    QImage image = CountedImage(w, h);
    if (image.isNull())
    {
        ++FailedBitmaps;
        return nullptr;
    }
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(image));
    bitmap->SetResolution(96.0f, 96.0f);
    bitmap->ClearTo(Gdiplus::Color(TransparentWhite));
    return bitmap;
}

long long RefusedRenderBitmaps()
{
    return RefusedBitmaps.load();
}

double LastRefusedRenderPixels()
{
    return LastRefusedPixels.load();
}

long long FailedRenderBitmaps()
{
    return FailedBitmaps.load() + Gdiplus::PictureDecodesRefusedForSize();
}

void CountFailedRenderBitmap()
{
    ++FailedBitmaps;
}

OutputRenderScope::OutputRenderScope(double outputPixels)
    : m_renderingOutput(theEnvParam.RenderingOutput), m_wasOutput(CurrentUse.load() == OutputRenders),
      m_outputTarget(Accounts[OutputRenders].TargetPixels.load())
{
    theEnvParam.RenderingOutput = 1;
    CurrentUse = OutputRenders;
    SetRenderTargetPixels(outputPixels);
}

OutputRenderScope::~OutputRenderScope()
{
    Accounts[OutputRenders].TargetPixels = m_outputTarget;
    CurrentUse = m_wasOutput ? OutputRenders : ScreenRenders;
    theEnvParam.RenderingOutput = m_renderingOutput;
}
