#pragma once
// Helpers of the shape tests: records stored and read back, and pixel probes of rendered bitmaps.

#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"

#include <functional>
#include <vector>

namespace ShapeTest
{
using Bytes = std::vector<BYTE>;

inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Bytes();
}

inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    read(ar);
}

inline Gdiplus::Color Pixel(const Gdiplus::Bitmap* bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap->GetPixel(x, y, &c);
    return c;
}
} // namespace ShapeTest
