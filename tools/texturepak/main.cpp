// texture_pak_gen writes "texture.pak", the designer's built-in fill textures: 24 seamless pictures drawn
// here from simple formulas (weaves, grains, stones, papers, patterns). The pack is a class-library
// archive: the count, then per texture its number as decimal text and its PNG file as a data block
// (uint32 length, then the bytes).
//
// Usage: texture_pak_gen OUTPUT   (the repository keeps the result in Calendar/res/texture.pak)

#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace
{

// Edge length in pixels. To tile, each pattern must repeat a whole number of times across it, and
// two-colour patterns need an even number of cells: checks of 12 give 96 / 12 = 8, while a cell of
// 32 would give 3 and put equal colours side by side at the seam.
constexpr int Size = 96;
constexpr double Pi = 3.14159265358979;

// A repeatable hash noise in 0..1 for a lattice point; the lattice wraps so that textures tile.
double Lattice(int x, int y, int period, std::uint32_t seed)
{
    // The remainder of a negative number is negative in C++, so the period is added before the
    // second remainder: -1 with period 4 gives 3. The far edge wraps too: 4 gives 0.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Unsigned arithmetic wraps on overflow by definition, so a given point and seed hash to the
    // same value on every run.
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 16 bits, so both 0 and 1 can be returned.
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smooth value noise that tiles every Size pixels.
double Noise(double x, double y, int cells, std::uint32_t seed)
{
    // Pixel to lattice units: with 4 cells, x = 30 gives 1.25, that is lattice column 1 and a
    // fraction of 0.25.
    const double fx = x * cells / Size;
    const double fy = y * cells / Size;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const double tx = fx - ix;
    const double ty = fy - iy;
    // Eases the fraction so that the slope is zero at lattice points; plain linear blending would
    // show creases along the cell edges. A fraction of 0.25 becomes 0.15625.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double a = Lattice(ix, iy, cells, seed);
    const double b = Lattice(ix + 1, iy, cells, seed);
    const double c = Lattice(ix, iy + 1, cells, seed);
    const double d = Lattice(ix + 1, iy + 1, cells, seed);
    // Blends the upper and lower pairs of corners along x, then the two results along y.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Adds coarse, middle and fine noise. The weights sum to 1, which keeps the result in 0..1, and
// each cell count divides Size.
double Turbulence(double x, double y, std::uint32_t seed)
{
    return (Noise(x, y, 4, seed) * 0.5 + Noise(x, y, 8, seed + 1) * 0.3 + Noise(x, y, 16, seed + 2) * 0.2);
}

// Blends from a at t = 0 to b at t = 1; t outside that range is clamped, and the result is opaque.
QColor Mix(QColor a, QColor b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

using Shader = std::function<QColor(int x, int y)>;

QImage Paint(const Shader& shader)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            image.setPixelColor(x, y, shader(x, y));
    return image;
}

// The shaders capture by value because they are called from Paint long after the function that
// made them has returned.
Shader Grain(QColor dark, QColor light, std::uint32_t seed)
{
    return [=](int x, int y) { return Mix(dark, light, Turbulence(x, y, seed)); };
}

Shader Wood(QColor dark, QColor light, std::uint32_t seed)
{
    return [=](int x, int y)
    {
        // Six rings of 16 pixels, bent by up to 24 pixels of turbulence. Six whole periods bring
        // the sine back to its start at the lower edge.
        const double rings = std::sin((y + Turbulence(x, y, seed) * 24) * 2 * Pi * 6 / Size);
        return Mix(dark, light, 0.5 + 0.5 * rings);
    };
}

Shader Marble(QColor vein, QColor stone, std::uint32_t seed)
{
    return [=](int x, int y)
    {
        // The absolute sine touches zero at every 24 pixels of x + y, and each zero is the middle
        // of a vein.
        const double v = std::fabs(std::sin((x + y + Turbulence(x, y, seed) * 48) * 2 * Pi * 2 / Size));
        // The small exponent lifts all but the lowest values towards the stone colour, which keeps
        // veins thin: 0.1 becomes about 0.45 and 0.5 about 0.78.
        return Mix(vein, stone, std::pow(v, 0.35));
    };
}

Shader Weave(QColor warp, QColor weft, int cell)
{
    return [=](int x, int y)
    {
        const bool over = ((x / cell) + (y / cell)) % 2 == 0;
        // Position across the visible thread, which shades it darker at its edges than in its
        // middle: for a cell of 4 the shade runs 0.85, 0.98, 0.98, 0.85.
        const int inCell = over ? x % cell : y % cell;
        const double shade = 0.75 + 0.25 * std::sin(Pi * (inCell + 0.5) / cell);
        return Mix(QColor(0, 0, 0), over ? warp : weft, shade);
    };
}

Shader Checks(QColor a, QColor b, int cell)
{
    return [=](int x, int y) { return ((x / cell) + (y / cell)) % 2 == 0 ? a : b; };
}

Shader Stripes(QColor a, QColor b, int width)
{
    return [=](int x, int y) { return ((x + y) / width) % 2 == 0 ? a : b; };
}

Shader Dots(QColor dot, QColor ground, int cell)
{
    return [=](int x, int y)
    {
        // Distance from the cell's centre, taken at pixel centres: a cell of 16 runs from -7.5 to
        // 7.5, so the dot is symmetric.
        const double dx = (x % cell) - cell / 2.0 + 0.5;
        const double dy = (y % cell) - cell / 2.0 + 0.5;
        return std::hypot(dx, dy) < cell * 0.3 ? dot : ground;
    };
}

Shader Bricks(QColor brick, QColor mortar, std::uint32_t seed)
{
    return [=](int x, int y)
    {
        const int row = y / 12;
        // Odd rows move by half a brick: joints fall at x = 0, 24, 48 in row 0 and at 12, 36, 60
        // in row 1. The 8 rows are an even number, so the bond continues across the seam.
        const int shifted = x + (row % 2) * 12;
        if (y % 12 == 0 || shifted % 24 == 0)
            return mortar;
        return Mix(brick, QColor(0, 0, 0), Turbulence(x, y, seed) * 0.3);
    };
}

Shader Waves(QColor a, QColor b)
{
    return [=](int x, int y)
    {
        // Waves 16 pixels high, swayed by up to half a wavelength, twice across the width.
        const double v = std::sin(2 * Pi * (y / 16.0 + 0.5 * std::sin(2 * Pi * x / Size * 2)));
        return Mix(a, b, 0.5 + 0.5 * v);
    };
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    // The position in this array is the number stored with the texture, so inserting or reordering
    // entries renumbers those that follow.
    const Shader textures[] = {
        Weave(QColor(0xE8, 0xDE, 0xC8), QColor(0xD8, 0xCC, 0xB0), 4),   // canvas
        Weave(QColor(0x3A, 0x5A, 0x8C), QColor(0x2A, 0x44, 0x70), 3),   // denim
        Grain(QColor(0xE6, 0xDF, 0xCF), QColor(0xFA, 0xF6, 0xEC), 11),  // paper
        Grain(QColor(0xA8, 0x8E, 0x64), QColor(0xD2, 0xBC, 0x92), 12),  // parchment
        Wood(QColor(0x7A, 0x4A, 0x22), QColor(0xB0, 0x7C, 0x48), 13),   // walnut
        Wood(QColor(0xC0, 0x94, 0x5C), QColor(0xE6, 0xC8, 0x96), 14),   // oak
        Marble(QColor(0x50, 0x50, 0x58), QColor(0xF0, 0xF0, 0xF2), 15), // white marble
        Marble(QColor(0x20, 0x40, 0x30), QColor(0x70, 0xA0, 0x84), 16), // green marble
        Grain(QColor(0x60, 0x60, 0x60), QColor(0xA0, 0xA0, 0xA0), 17),  // granite
        Grain(QColor(0x30, 0x60, 0xA0), QColor(0x90, 0xC0, 0xF0), 18),  // water
        Grain(QColor(0xC0, 0xC8, 0xD8), QColor(0xFF, 0xFF, 0xFF), 19),  // clouds
        Grain(QColor(0x50, 0x80, 0x30), QColor(0x90, 0xC0, 0x60), 20),  // grass
        Bricks(QColor(0xA0, 0x40, 0x30), QColor(0xD0, 0xC8, 0xB8), 21), // bricks
        Checks(QColor(0xFF, 0xFF, 0xFF), QColor(0xD0, 0xD8, 0xE8), 12), // small checks
        Checks(QColor(0xF8, 0xE0, 0xE0), QColor(0xE0, 0x90, 0x90), 24), // gingham
        Stripes(QColor(0xFF, 0xF4, 0xD0), QColor(0xF0, 0xC8, 0x60), 8), // diagonal stripes
        Stripes(QColor(0xE0, 0xF0, 0xFF), QColor(0x90, 0xB8, 0xE0), 6), // blue stripes
        Dots(QColor(0xE0, 0x50, 0x60), QColor(0xFF, 0xF0, 0xF0), 16),   // polka dots
        Dots(QColor(0x40, 0x60, 0xA0), QColor(0xE8, 0xF0, 0xFF), 12),   // blue dots
        Waves(QColor(0x20, 0x70, 0xB0), QColor(0xA0, 0xD8, 0xF0)),      // waves
        Waves(QColor(0xC8, 0xA0, 0x30), QColor(0xF8, 0xE8, 0xA0)),      // sand ripples
        Weave(QColor(0x90, 0x70, 0x40), QColor(0xB0, 0x90, 0x58), 6),   // wicker
        Grain(QColor(0x40, 0x28, 0x18), QColor(0x70, 0x50, 0x30), 22),  // cork
        Marble(QColor(0x80, 0x20, 0x30), QColor(0xE8, 0xC0, 0xC8), 23), // rose marble
    };
    const int count = static_cast<int>(std::size(textures));

    CFile file;
    if (!file.Open(argv[1], CFile::modeCreate | CFile::modeWrite))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    CArchive ar(&file, CArchive::store);
    ar << count;
    for (int i = 0; i < count; ++i)
    {
        const QByteArray png = Png(Paint(textures[i]));
        CString number;
        number.Format("%d", i);
        // The length goes directly before the bytes, as a reader needs it to know where the
        // picture ends.
        ar << number << static_cast<UINT>(png.size());
        ar.Write(png.constData(), static_cast<UINT>(png.size()));
    }
    // The archive writes through the file, so it is closed first.
    ar.Close();
    file.Close();
    return 0;
}
