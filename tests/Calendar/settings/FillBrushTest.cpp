#include "Calendar/settings/FillBrush.h"

#include "FillsTestSupport.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/DecodedPictures.h"
#include "platform/core/CString.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/HatchBrush.h"
#include "platform/graphics/LinearGradientBrush.h"
#include "platform/graphics/PathGradientBrush.h"
#include "platform/graphics/SolidBrush.h"
#include "platform/graphics/TextureBrush.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace
{

constexpr ARGB Red = 0xFFFF0000, Lime = 0xFF00FF00, Blue = 0xFF0000FF, Black = 0xFF000000, White = 0xFFFFFFFF;

// The test's gradients fill this square; a pixel centre at 0.5 lies 0.5 % into a ramp, the centre pixel
// (50, 50) exactly halfway.
constexpr int Side = 101;

ARGB Mix(ARGB a, ARGB b, double t)
{
    ARGB out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ARGB(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

Bitmap Render(const Brush* brush, int w = Side, int h = Side, RectF area = RectF(0, 0, Side, Side))
{
    Bitmap b = Filled(w, h, 0x00FFFFFF);
    Graphics g(&b);
    g.FillRectangle(brush, area);
    return b;
}

std::unique_ptr<CFontstyle> GradientStyle(int mode, int style, int variant)
{
    auto s = std::make_unique<CFontstyle>();
    s->FillType = 2;
    s->GradientColorMode = mode;
    s->GradientStyle = style;
    s->GradientVariant = variant;
    s->FillColor = RGB(255, 0, 0);
    s->FillColor2 = RGB(0, 0, 255);
    s->FillTransparency = 0;
    s->FillTransparencyEnd = 0;
    return s;
}

std::unique_ptr<Brush> Create(const CFontstyle& s, BOOL transparency = TRUE)
{
    return CreateFillBrush(transparency, s, 1.0f, 0, 0, Side, Side);
}

// Pixels at the start and the end of each linear style's gradient line.
struct LinearEnds
{
    int sx, sy, ex, ey;
};
constexpr LinearEnds Ends[5] = {{}, {50, 0, 50, 100}, {0, 50, 100, 50}, {0, 0, 100, 100}, {100, 0, 0, 100}};

// Corner pixels in the order P0 (x, y), P1 (x, y + h), P2 (x + w, y + h), P3 (x + w, y).
constexpr int CornerPixel[4][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

TEST(FillBrushTest, SolidAlphaFollowsTheTransparency)
{
    struct Case
    {
        int transparency;
        BOOL apply;
        int alpha;
    };
    const Case cases[] = {{30, TRUE, 178}, {30, FALSE, 255}, {0, TRUE, 255},   {50, TRUE, 127},
                          {100, TRUE, 0},  {150, TRUE, 0},   {-10, TRUE, 255}, {100, FALSE, 255}};
    for (const Case& c : cases)
    {
        CFontstyle s;
        s.FillType = 1;
        s.FillColor = RGB(10, 200, 30);
        s.FillTransparency = c.transparency;
        const auto brush = Create(s, c.apply);
        ASSERT_NE(brush, nullptr);
        Color color;
        static_cast<SolidBrush*>(brush.get())->GetColor(&color);
        EXPECT_EQ(color.GetValue(), Color::MakeARGB(BYTE(c.alpha), 10, 200, 30)) << c.transparency;
    }
}

TEST(FillBrushTest, UnsupportedKindsStylesVariantsAndTableIndexesGiveNoBrush)
{
    struct Case
    {
        int fillType, mode, style, variant, preset, hatch;
    };
    const Case cases[] = {
        {-1, 1, 1, 1, 0, 6},
        {0, 1, 1, 1, 0, 6},
        {5, 1, 1, 1, 0, 6},
        // From the centre with variant 3 or 4, in every colour mode.
        {2, 1, 5, 3, 0, 6},
        {2, 2, 5, 4, 0, 6},
        {2, 3, 5, 3, 0, 6},
        {2, 3, 5, 4, 0, 6},
        {2, 7, 5, 3, 0, 6},
        // Linear and corner styles outside variants 1..4, unknown styles.
        {2, 1, 1, 0, 0, 6},
        {2, 2, 4, 5, 0, 6},
        {2, 3, 2, 5, 0, 6},
        {2, 2, 6, 0, 0, 6},
        {2, 1, 0, 1, 0, 6},
        {2, 2, 7, 1, 0, 6},
        {2, 3, 7, 1, 0, 6},
        // Presets and hatch styles outside their tables.
        {2, 3, 1, 1, -1, 6},
        {2, 3, 1, 1, 24, 6},
        {4, 1, 1, 1, 0, -1},
        {4, 1, 1, 1, 0, 53},
    };
    for (const Case& c : cases)
    {
        auto s = GradientStyle(c.mode, c.style, c.variant);
        s->FillType = c.fillType;
        s->GradientPreset = c.preset;
        s->HatchStyle = c.hatch;
        EXPECT_EQ(Create(*s), nullptr) << c.fillType << " " << c.mode << " " << c.style << " " << c.variant
                                       << " " << c.preset << " " << c.hatch;
    }
}

TEST(FillBrushTest, LinearStylesAndVariantsPutTheirColoursWhereTheTablesSay)
{
    // Two-colour mode: colour1 red, colour2 blue.
    struct Variant
    {
        ARGB start, middle, end;
    };
    const Variant variants[5] = {
        {},
        {Red, Mix(Red, Blue, 0.3), Blue},
        {Blue, Mix(Blue, Red, 0.7), Red},
        {Red, Blue, Red},
        {Blue, Red, Blue},
    };
    for (int style = 1; style <= 4; ++style)
        for (int variant = 1; variant <= 4; ++variant)
        {
            const auto brush = Create(*GradientStyle(2, style, variant));
            ASSERT_NE(brush, nullptr);
            ASSERT_EQ(brush->GetType(), BrushTypeLinearGradient);
            const Bitmap b = Render(brush.get());
            const LinearEnds& e = Ends[style];
            const Variant& v = variants[variant];
            EXPECT_TRUE(Near(b.Pixel(e.sx, e.sy), v.start, 3)) << style << "/" << variant << " start";
            EXPECT_TRUE(Near(b.Pixel(50, 50), v.middle, 3)) << style << "/" << variant << " middle";
            EXPECT_TRUE(Near(b.Pixel(e.ex, e.ey), v.end, 3)) << style << "/" << variant << " end";
        }
}

TEST(FillBrushTest, CentreGradientsPutColour1OrColour2InTheCentre)
{
    for (int variant : {1, 2})
    {
        const auto brush = Create(*GradientStyle(2, 5, variant));
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->GetType(), BrushTypePathGradient);
        const Bitmap b = Render(brush.get());
        const ARGB centre = variant == 1 ? Red : Blue, edge = variant == 1 ? Blue : Red;
        EXPECT_TRUE(Near(b.Pixel(50, 50), centre, 3)) << variant;
        // Linear from the edge to the centre.
        EXPECT_TRUE(Near(b.Pixel(25, 50), Mix(edge, centre, 0.5), 4)) << variant;
        for (auto [x, y] : {std::pair{50, 0}, {0, 50}, {100, 50}, {50, 100}, {0, 0}, {100, 100}})
            EXPECT_TRUE(Near(b.Pixel(x, y), edge, 4)) << variant << " at " << x << "," << y;
    }
}

TEST(FillBrushTest, CornerGradientsStartAtTheirCorner)
{
    // Centre corners of variants 1..4: P0, P3, P1, P2.
    const int centreCorner[5] = {-1, 0, 3, 1, 2};
    for (int variant = 1; variant <= 4; ++variant)
    {
        const auto brush = Create(*GradientStyle(2, 6, variant));
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->GetType(), BrushTypePathGradient);
        const Bitmap b = Render(brush.get());
        const int c = centreCorner[variant], opposite = (c + 2) % 4;
        EXPECT_TRUE(Near(b.Pixel(CornerPixel[c][0], CornerPixel[c][1]), Red, 4)) << variant;
        EXPECT_TRUE(Near(b.Pixel(CornerPixel[opposite][0], CornerPixel[opposite][1]), Blue, 4)) << variant;
        // Halfway along the diagonal the blend gives 30 % of the centre colour.
        EXPECT_TRUE(Near(b.Pixel(50, 50), Mix(Blue, Red, 0.3), 4)) << variant;
    }
}

TEST(FillBrushTest, GradientTransparencyRunsFromStartToEnd)
{
    auto s = GradientStyle(2, 2, 1);
    s->FillTransparency = 100;
    s->FillTransparencyEnd = 0;
    const auto brush = Create(*s);
    Color colors[2];
    static_cast<LinearGradientBrush*>(brush.get())->GetLinearColors(colors);
    EXPECT_EQ(colors[0].GetValue(), 0x00FF0000u);
    EXPECT_EQ(colors[1].GetValue(), Blue);
    const Bitmap b = Render(brush.get());
    EXPECT_LE(AlphaAt(b, 0, 50), 3);
    EXPECT_GE(AlphaAt(b, 100, 50), 252);
    EXPECT_TRUE(Near(b.Pixel(100, 50), Blue, 3));

    // The previews ask for no transparency.
    const auto opaque = Create(*s, FALSE);
    static_cast<LinearGradientBrush*>(opaque.get())->GetLinearColors(colors);
    EXPECT_EQ(colors[0].GetValue(), Red);
    EXPECT_EQ(colors[1].GetValue(), Blue);
}

TEST(FillBrushTest, OneColourGradientShadesTheColour)
{
    struct Case
    {
        COLORREF color;
        int shade;
        ARGB second;
        int tolerance;
    };
    const Case cases[] = {
        {RGB(200, 100, 50), 50, 0xFFC86432, 1},
        {RGB(200, 100, 50), 0, Black, 0},
        {RGB(200, 100, 50), 100, White, 0},
        {RGB(200, 100, 50), 25, 0xFF643219, 1},
        // A grey keeps hue -1 and stays grey rather than turning black.
        {RGB(128, 128, 128), 25, 0xFF404040, 1},
        {RGB(128, 128, 128), 75, 0xFFBFBFBF, 1},
        {RGB(128, 128, 128), 50, 0xFF808080, 1},
    };
    for (const Case& c : cases)
    {
        auto s = GradientStyle(1, 1, 1);
        s->FillColor = c.color;
        s->GradientShade = c.shade;
        s->FillTransparencyEnd = 30;
        const auto brush = Create(*s);
        Color colors[2];
        static_cast<LinearGradientBrush*>(brush.get())->GetLinearColors(colors);
        EXPECT_EQ(colors[0].GetValue(), Color::FromCOLORREF(c.color).GetValue());
        EXPECT_TRUE(Near(colors[1].GetValue(), (c.second & 0x00FFFFFF) | 0xB2000000, c.tolerance))
            << std::hex << c.color << " " << std::dec << c.shade;
    }
}

TEST(FillBrushTest, OtherColourModesTakeTheSecondColour)
{
    for (int mode : {0, 4, -1})
    {
        const auto brush = Create(*GradientStyle(mode, 2, 1));
        ASSERT_NE(brush, nullptr) << mode;
        Color colors[2];
        static_cast<LinearGradientBrush*>(brush.get())->GetLinearColors(colors);
        EXPECT_EQ(colors[1].GetValue(), Blue) << mode;
    }
}

// Preset 0 replaced by red at 0, lime at 0.5 and blue at 1 for the test.
class PresetFillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved.Colors.Copy(theEnvParam.PresetGradients[0].Colors);
        m_saved.Positions.Copy(theEnvParam.PresetGradients[0].Positions);
        SetMiddle(0.5f);
    }
    static void SetMiddle(float middle)
    {
        PresetGradient& p = theEnvParam.PresetGradients[0];
        p.Colors.RemoveAll();
        p.Positions.RemoveAll();
        for (auto [color, position] : {std::pair{Red, 0.0f}, {Lime, middle}, {Blue, 1.0f}})
        {
            p.Colors.Add(color);
            p.Positions.Add(position);
        }
    }
    void TearDown() override
    {
        theEnvParam.PresetGradients[0].Colors.Copy(m_saved.Colors);
        theEnvParam.PresetGradients[0].Positions.Copy(m_saved.Positions);
    }
    static std::unique_ptr<CFontstyle> Preset(int style, int variant)
    {
        auto s = GradientStyle(3, style, variant);
        s->GradientPreset = 0;
        // Presets keep their own alpha.
        s->FillTransparency = 60;
        s->FillTransparencyEnd = 60;
        return s;
    }

private:
    PresetGradient m_saved;
};

TEST_F(PresetFillTest, LinearVariantsBuildTheirStopLists)
{
    struct Case
    {
        float middle;
        int variant;
        std::vector<ARGB> colors;
        std::vector<float> positions;
    };
    const Case cases[] = {
        {0.5f, 1, {Red, Lime, Blue}, {0, 0.5f, 1}},
        {0.5f, 2, {Blue, Lime, Red}, {0, 0.5f, 1}},
        {0.5f, 3, {Red, Lime, Blue, Blue, Lime, Red}, {0, 0.25f, 0.5f, 0.5f, 0.75f, 1}},
        {0.5f, 4, {Blue, Lime, Red, Red, Lime, Blue}, {0, 0.25f, 0.5f, 0.5f, 0.75f, 1}},
        // A stop off the middle shows which end each half is measured from.
        {0.2f, 1, {Red, Lime, Blue}, {0, 0.2f, 1}},
        {0.2f, 2, {Blue, Lime, Red}, {0, 0.8f, 1}},
        {0.2f, 3, {Red, Lime, Blue, Blue, Lime, Red}, {0, 0.1f, 0.5f, 0.5f, 0.9f, 1}},
        {0.2f, 4, {Blue, Lime, Red, Red, Lime, Blue}, {0, 0.4f, 0.5f, 0.5f, 0.6f, 1}},
    };
    for (const Case& c : cases)
    {
        SetMiddle(c.middle);
        const auto brush = Create(*Preset(2, c.variant));
        ASSERT_NE(brush, nullptr);
        auto* linear = static_cast<LinearGradientBrush*>(brush.get());
        ASSERT_EQ(linear->GetInterpolationColorCount(), int(c.colors.size())) << c.variant;
        std::vector<Color> colors(c.colors.size());
        std::vector<REAL> positions(c.colors.size());
        linear->GetInterpolationColors(colors.data(), positions.data(), int(colors.size()));
        for (size_t k = 0; k < colors.size(); ++k)
        {
            EXPECT_EQ(colors[k].GetValue(), c.colors[k]) << c.middle << "/" << c.variant << " stop " << k;
            EXPECT_FLOAT_EQ(positions[k], c.positions[k]) << c.middle << "/" << c.variant << " stop " << k;
        }
    }
}

TEST_F(PresetFillTest, LinearPresetsAreDrawnOpaqueAlongEachStyle)
{
    for (int style = 1; style <= 4; ++style)
        for (int variant = 1; variant <= 4; ++variant)
        {
            const auto brush = Create(*Preset(style, variant));
            ASSERT_NE(brush, nullptr);
            const Bitmap b = Render(brush.get());
            const LinearEnds& e = Ends[style];
            const ARGB first = variant == 1 || variant == 3 ? Red : Blue;
            const ARGB middle = variant <= 2 ? Lime : (variant == 3 ? Blue : Red);
            const ARGB last = variant == 1 || variant == 4 ? Blue : Red;
            EXPECT_TRUE(Near(b.Pixel(e.sx, e.sy), first, 6)) << style << "/" << variant;
            EXPECT_TRUE(Near(b.Pixel(50, 50), middle, 6)) << style << "/" << variant;
            EXPECT_TRUE(Near(b.Pixel(e.ex, e.ey), last, 6)) << style << "/" << variant;
        }
}

TEST_F(PresetFillTest, CentrePresetsPutTheFirstStopOnTheEdgeOrInTheCentre)
{
    for (int variant : {1, 2})
    {
        const auto brush = Create(*Preset(5, variant));
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->GetType(), BrushTypePathGradient);
        const Bitmap b = Render(brush.get());
        const ARGB edge = variant == 1 ? Red : Blue, centre = variant == 1 ? Blue : Red;
        EXPECT_TRUE(Near(b.Pixel(50, 50), centre, 6)) << variant;
        EXPECT_TRUE(Near(b.Pixel(25, 50), Lime, 6)) << variant;
        for (auto [x, y] : {std::pair{50, 0}, {0, 50}, {100, 100}})
            EXPECT_TRUE(Near(b.Pixel(x, y), edge, 6)) << variant << " at " << x << "," << y;
    }
}

TEST_F(PresetFillTest, CornerPresetsRunFromTheFirstStopAtTheCorner)
{
    const int centreCorner[5] = {-1, 0, 3, 1, 2};
    for (int variant = 1; variant <= 4; ++variant)
    {
        const auto brush = Create(*Preset(6, variant));
        ASSERT_NE(brush, nullptr);
        const Bitmap b = Render(brush.get());
        const int c = centreCorner[variant], opposite = (c + 2) % 4;
        EXPECT_TRUE(Near(b.Pixel(CornerPixel[c][0], CornerPixel[c][1]), Red, 6)) << variant;
        EXPECT_TRUE(Near(b.Pixel(50, 50), Lime, 6)) << variant;
        EXPECT_TRUE(Near(b.Pixel(CornerPixel[opposite][0], CornerPixel[opposite][1]), Blue, 6)) << variant;
    }
}

TEST(FillBrushTest, HatchIsAlwaysOpaque)
{
    CFontstyle s;
    s.FillType = 4;
    s.HatchStyle = HatchStyleLargeCheckerBoard;
    s.HatchForeColor = RGB(255, 0, 0);
    s.HatchBackColor = RGB(0, 0, 255);
    s.FillTransparency = 50;
    const auto brush = Create(s);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->GetType(), BrushTypeHatchFill);
    const auto* hatch = static_cast<HatchBrush*>(brush.get());
    EXPECT_EQ(hatch->GetHatchStyle(), HatchStyleLargeCheckerBoard);
    const Bitmap b = Render(brush.get(), 16, 16, RectF(0, 0, 16, 16));
    EXPECT_EQ(b.Pixel(0, 0), Red);
    EXPECT_EQ(b.Pixel(4, 0), Blue);
    EXPECT_EQ(b.Pixel(4, 4), Red);
}

class TextureFillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 400 x 200: left half red, right half blue.
        QImage picture(400, 200, QImage::Format_ARGB32);
        picture.fill(QColor(255, 0, 0));
        for (int y = 0; y < 200; ++y)
            for (int x = 200; x < 400; ++x)
                picture.setPixel(x, y, 0xFF0000FF);
        const QString path = m_dir.path() + QStringLiteral(u"/tile.png");
        ASSERT_TRUE(picture.save(path));
        m_style.FillType = 3;
        m_style.FillTransparency = 70;
        m_style.Texture.StoreKind = STORE_FILE;
        m_style.Texture.PathMode = 0;
        m_style.Texture.Name = FromQString(path);
    }

    QTemporaryDir m_dir;
    CFontstyle m_style;
};

TEST_F(TextureFillTest, TileKeepsItsAspectAndShrinksWithTheZoomOnly)
{
    struct Case
    {
        float scale, w, h;
        int tileW, tileH;
    };
    const Case cases[] = {
        {1.0f, 100, 100, 100, 50}, {0.5f, 300, 300, 200, 100}, {2.0f, 1000, 1000, 400, 200},
        {1.0f, 1000, 40, 80, 40},  {0.5f, 50, 400, 50, 25},    {1.0f, 400, 200, 400, 200},
    };
    for (const Case& c : cases)
    {
        const auto brush = CreateFillBrush(TRUE, m_style, c.scale, 0, 0, c.w, c.h);
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->GetType(), BrushTypeTextureFill);
        const QImage& tile = static_cast<TextureBrush*>(brush.get())->TileImage();
        EXPECT_EQ(tile.width(), c.tileW) << c.scale << " " << c.w << "x" << c.h;
        EXPECT_EQ(tile.height(), c.tileH) << c.scale << " " << c.w << "x" << c.h;
    }
}

TEST_F(TextureFillTest, TilesStartAtTheOriginAndIgnoreTheTransparency)
{
    // A 100 x 50 tile: red for x mod 100 below 50, blue above.
    const auto brush = CreateFillBrush(TRUE, m_style, 1.0f, 30, 10, 100, 100);
    ASSERT_NE(brush, nullptr);
    const Bitmap b = Render(brush.get(), 200, 200, RectF(30, 10, 100, 100));
    EXPECT_EQ(b.Pixel(40, 20), Red);
    EXPECT_EQ(b.Pixel(60, 20), Blue);
    EXPECT_EQ(b.Pixel(110, 80), Red);
    EXPECT_EQ(b.Pixel(20, 20), 0x00FFFFFFu);
}

TEST_F(TextureFillTest, MissingPictureOrEmptyTileGivesNoBrush)
{
    EXPECT_EQ(CreateFillBrush(TRUE, m_style, 1.0f, 0, 0, 0, 100), nullptr);
    EXPECT_EQ(CreateFillBrush(TRUE, m_style, 0.001f, 0, 0, 100, 100), nullptr);
    m_style.Texture.Name = FromQString(m_dir.path() + QStringLiteral(u"/missing.png"));
    EXPECT_EQ(CreateFillBrush(TRUE, m_style, 1.0f, 0, 0, 100, 100), nullptr);
}

// A photo-like picture whose colours change slowly across it (and, with alpha, whose opacity ramps from
// left to right), so that shrinking it by averaging and by sampling agree up to rounding.
QImage SmoothPicture(int w, int h, bool alpha)
{
    constexpr double Pi = 3.14159265358979;
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x)
        {
            const double u = (x + 0.5) / w;
            line[x] = qRgba(int(std::lround(128 + 100 * std::sin(2 * Pi * (1.2 * u + 0.3 * v)))),
                            int(std::lround(40 + 170 * v)),
                            int(std::lround(128 + 90 * std::cos(2 * Pi * (0.8 * v - 0.5 * u)))),
                            alpha ? int(std::lround(90 + 165 * u)) : 255);
        }
    }
    return image;
}

// The tile as it is drawn from the picture decoded whole: the whole picture stretched over the drawn size,
// on a tile of its whole pixels.
QImage TileFromFullDecode(const QString& path, QSizeF drawn)
{
    const std::unique_ptr<Bitmap> picture = Bitmap::FromQString(path);
    if (!picture)
        return {};
    Bitmap tile{int(drawn.width()), int(drawn.height())};
    Graphics g(&tile);
    g.DrawImage(picture.get(), RectF(0.0f, 0.0f, float(drawn.width()), float(drawn.height())));
    return tile.Image();
}

// How far two pictures of the same size differ: the largest difference of any channel of any pixel, and
// the mean over all channels of all pixels. A largest difference of -1 tells different sizes.
struct Difference
{
    int Largest = -1;
    double Mean = 0.0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size())
        return d;
    d.Largest = 0;
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int channel : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))})
            {
                d.Largest = std::max(d.Largest, channel);
                sum += channel;
            }
        }
    d.Mean = sum / (4.0 * a.width() * a.height());
    return d;
}

// A photo much larger than its tile is decoded only as large as the tile needs (a JPEG directly at a
// fraction of its size, other formats shrunk by halves); the tile drawn from those pixels is the tile drawn
// from the whole picture, up to rounding, for every format, zoom and rectangle. A photo smaller than its tile
// is drawn as before.
TEST(TextureFillScaledDecodeTest, TileFromTheScaledDecodeEqualsTheTileFromTheFullDecode)
{
    QTemporaryDir dir;
    struct Drawn
    {
        float Scale, W, H;
    };
    const std::array<Drawn, 6> drawings = {{{1.0f, 200, 150},
                                            {0.5f, 300, 300},
                                            {1.5f, 250, 400},
                                            {0.25f, 1000, 1000},
                                            {2.0f, 120, 500},
                                            {1.0f, 640, 480}}};
    // The size each drawing draws a picture of each size at: a zoom below 1 shrinks the picture (a larger
    // one leaves it), then the rectangle bounds it keeping its aspect. The tile holds its whole pixels.
    // 1203 x 797 in 200 x 150: 200 x 797 * 200 / 1203; at a quarter in 1000 x 1000: 300.75 x 199.25.
    using Drawings = std::array<QSizeF, 6>;
    const Drawings at1600x1200 = {{{200, 150}, {300, 225}, {250, 187.5}, {400, 300}, {120, 90}, {640, 480}}};
    const Drawings at1203x797 = {{{200, 132.502078},
                                  {300, 198.753117},
                                  {250, 165.627598},
                                  {300.75, 199.25},
                                  {120, 79.501247},
                                  {640, 424.00665}}};
    const Drawings at1000x640 = {{{200, 128}, {300, 192}, {250, 160}, {250, 160}, {120, 76.8}, {640, 409.6}}};
    // Smaller than every rectangle: only a zoom below 1 changes it.
    const Drawings at90x60 = {{{90, 60}, {45, 30}, {90, 60}, {22.5, 15}, {90, 60}, {90, 60}}};
    struct Picture
    {
        const char* Format;
        int Width, Height;
        bool Alpha;
        // The largest difference allowed in one channel: rounding for pictures stored without loss (each
        // halving of a level rounds once); a JPEG's own coding error besides, which the whole picture
        // sampled pixel by pixel shows and the picture decoded at a fraction of its size averages away.
        int Largest;
        const Drawings& Sizes;
    };
    const Picture pictures[] = {
        {"JPEG", 1600, 1200, false, 6, at1600x1200}, {"JPEG", 1203, 797, false, 6, at1203x797},
        {"PNG", 1600, 1200, true, 4, at1600x1200},   {"PNG", 1203, 797, true, 4, at1203x797},
        {"BMP", 1000, 640, false, 4, at1000x640},    {"JPEG", 90, 60, false, 6, at90x60},
        {"PNG", 90, 60, true, 4, at90x60},
    };
    for (const Picture& p : pictures)
    {
        const QString path =
            dir.filePath(QStringLiteral("%1x%2.%3").arg(p.Width).arg(p.Height).arg(QLatin1String(p.Format)));
        ASSERT_TRUE(SmoothPicture(p.Width, p.Height, p.Alpha).save(path, p.Format, 95));
        CFontstyle style;
        style.FillType = 3;
        style.Texture.StoreKind = STORE_FILE;
        style.Texture.PathMode = 2;
        style.Texture.Name = FromQString(path);
        for (size_t i = 0; i < drawings.size(); ++i)
        {
            const Drawn& d = drawings[i];
            SCOPED_TRACE(::testing::Message() << p.Format << " " << p.Width << "x" << p.Height << " at "
                                              << d.Scale << " in " << d.W << "x" << d.H);
            // Decoded afresh for this tile, not served by the pixels kept for a larger one.
            ReleaseDecodedPictures();
            const auto brush = CreateFillBrush(TRUE, style, d.Scale, 0, 0, d.W, d.H);
            ASSERT_NE(brush, nullptr);
            ASSERT_EQ(brush->GetType(), BrushTypeTextureFill);
            const QImage& tile = static_cast<TextureBrush*>(brush.get())->TileImage();
            const QSizeF drawn = p.Sizes[i];
            ASSERT_EQ(tile.size(), QSize(int(drawn.width()), int(drawn.height())));
            const QImage expected = TileFromFullDecode(path, drawn);
            const Difference difference = Compare(tile, expected);
            EXPECT_GE(difference.Largest, 0);
            EXPECT_LE(difference.Largest, p.Largest);
            EXPECT_LE(difference.Mean, 1.25);
        }
    }
}

// Page objects can be squeezed to nothing or mirrored: every gradient still makes a brush that paints
// without fault.
TEST(FillBrushTest, DegenerateAndMirroredRectanglesStillPaint)
{
    const RectF rects[] = {RectF(5, 5, 0, 0), RectF(5, 5, 0, 20), RectF(20, 20, -15, -10)};
    for (const RectF& r : rects)
        for (int mode = 1; mode <= 3; ++mode)
            for (int style = 1; style <= 6; ++style)
                for (int variant = 1; variant <= 4; ++variant)
                {
                    auto s = GradientStyle(mode, style, variant);
                    const auto brush = CreateFillBrush(TRUE, *s, 1.0f, r.X, r.Y, r.Width, r.Height);
                    if (!brush)
                        continue;
                    Bitmap b = Filled(30, 30, 0x00FFFFFF);
                    Graphics g(&b);
                    g.FillRectangle(brush.get(), RectF(0, 0, 30, 30));
                }
}

} // namespace
