#pragma once
// A picture of fine lines: black and white columns, each stripe pixels wide. Drawn much smaller than it is,
// it is an even grey when every pixel is averaged, and a coarse false pattern (aliasing) when the pixels are
// sampled.

#include <QImage>

inline QImage StripedPicture(int width, int height, int stripe)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (x / stripe) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return image;
}
