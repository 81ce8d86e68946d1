#pragma once
// A picture with detail down to single pixels (soft gradients under a fine grain), as a photo or a scan
// has: any two ways of shrinking it that are not the same give other pixels, and PNG barely compresses
// it. Each seed gives another grain.

#include <QImage>

#include <algorithm>

inline QImage DetailedPicture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 state = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < h; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 26) - 32;
            line[x] = qRgb(std::clamp(x * 255 / w + grain, 0, 255), std::clamp(y * 255 / h - grain, 0, 255),
                           std::clamp(128 + grain * 2, 0, 255));
        }
    }
    return image;
}
