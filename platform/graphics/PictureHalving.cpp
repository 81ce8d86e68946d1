#include "platform/graphics/PictureHalving.h"

#include "platform/graphics/ImageCodec.h"

#include <cstring>

namespace Gdiplus
{

namespace
{

// The average of n (2 or 4) pixels, rounded to nearest with halves up.
template <int n> QRgb Average(const QRgb (&p)[n], bool opaque)
{
    constexpr unsigned half = n / 2;
    const auto channel = [&](int shift)
    {
        unsigned sum = 0;
        for (QRgb c : p)
            sum += (c >> shift) & 0xFF;
        return sum;
    };
    unsigned alphaSum = 0;
    for (QRgb c : p)
        alphaSum += qAlpha(c);
    // Equal weights when every pixel is opaque: the same as weighting by alpha, without dividing.
    if (opaque || alphaSum == 255u * n)
        return 0xFF000000u | (((channel(16) + half) / n) << 16) | (((channel(8) + half) / n) << 8) |
               ((channel(0) + half) / n);
    // All transparent: the colours still average, so that transparent white stays white.
    if (alphaSum == 0)
        return (((channel(16) + half) / n) << 16) | (((channel(8) + half) / n) << 8) |
               ((channel(0) + half) / n);
    const auto weighted = [&](int shift)
    {
        unsigned sum = 0;
        for (QRgb c : p)
            sum += ((c >> shift) & 0xFF) * qAlpha(c);
        return (sum + alphaSum / 2) / alphaSum;
    };
    return (((alphaSum + half) / n) << 24) | (weighted(16) << 16) | (weighted(8) << 8) | weighted(0);
}

} // namespace

void HalveRowPair(const QRgb* top, const QRgb* bottom, int width, bool opaque, QRgb* out)
{
    if (width == 1)
    {
        const QRgb column[2] = {top[0], bottom[0]};
        out[0] = top == bottom ? top[0] : Average(column, opaque);
        return;
    }
    const int halfWidth = width / 2;
    if (top == bottom)
    {
        for (int x = 0; x < halfWidth; ++x)
        {
            const QRgb pair[2] = {top[2 * x], top[2 * x + 1]};
            out[x] = Average(pair, opaque);
        }
        return;
    }
    for (int x = 0; x < halfWidth; ++x)
    {
        const QRgb box[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
        out[x] = Average(box, opaque);
    }
}

QImage HalvePictureTimes(QImage picture, int halvings)
{
    if (picture.isNull() || halvings <= 0)
        return picture;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    HalvingChain chain(picture.size(), halvings, picture.format());
    if (chain.IsNull())
        return {};
    for (int y = 0; y < picture.height(); ++y)
        chain.AddRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)));
    return chain.TakeLevel();
}

HalvingChain::HalvingChain(QSize fullSize, int halvings, QImage::Format format)
    : m_opaque(format == QImage::Format_RGB32)
{
    QSize size = fullSize;
    for (int i = 0; i < halvings; ++i)
    {
        Stage stage;
        stage.InputSize = size;
        size = PictureLevelSize(size, 2);
        m_stages.push_back(std::move(stage));
    }
    m_level = QImage(size, format);
    if (m_level.isNull())
        return;
    for (Stage& stage : m_stages)
    {
        stage.Waiting.resize(size_t(stage.InputSize.width()));
        stage.Halved.resize(size_t(PictureLevelSize(stage.InputSize, 2).width()));
    }
}

size_t HalvingChain::RowBytes(QSize fullSize, int halvings)
{
    size_t bytes = 0;
    for (int i = 0; i < halvings; ++i)
    {
        bytes += size_t(fullSize.width()) * 4 + size_t(PictureLevelSize(fullSize, 2).width()) * 4;
        fullSize = PictureLevelSize(fullSize, 2);
    }
    return bytes;
}

void HalvingChain::AddRow(const QRgb* row)
{
    if (m_level.isNull())
        return;
    if (m_stages.empty())
        Emit(row);
    else
        Feed(0, row);
}

void HalvingChain::Feed(size_t index, const QRgb* row)
{
    Stage& stage = m_stages[index];
    const int width = stage.InputSize.width();
    const int y = stage.RowsIn++;
    const QRgb* halved = nullptr;
    if (stage.InputSize.height() == 1)
    {
        if (y == 0)
        {
            HalveRowPair(row, row, width, m_opaque, stage.Halved.data());
            halved = stage.Halved.data();
        }
    }
    else if (y % 2 == 0)
    {
        // A last odd row has no pair and is dropped.
        if (y + 1 < stage.InputSize.height())
            std::memcpy(stage.Waiting.data(), row, size_t(width) * sizeof(QRgb));
    }
    else
    {
        HalveRowPair(stage.Waiting.data(), row, width, m_opaque, stage.Halved.data());
        halved = stage.Halved.data();
    }
    if (!halved)
        return;
    if (index + 1 < m_stages.size())
        Feed(index + 1, halved);
    else
        Emit(halved);
}

void HalvingChain::Emit(const QRgb* row)
{
    if (m_levelRows >= m_level.height())
        return;
    std::memcpy(m_level.scanLine(m_levelRows++), row, size_t(m_level.width()) * sizeof(QRgb));
}

} // namespace Gdiplus
