/*
 * Builds the colour swatches of the three palettes from settings of the test's own and checks them
 * pixel by pixel. The fixture fills every palette with colours that depend on the index and leaves
 * the recent count at 0. One test then raises that count and samples the fill, frame and margin of
 * the images; the other checks that a refused request returns 0 and keeps the caller's list.
 */
#include "Calendar/shell/SwatchImages.h"

#include "Calendar/settings/CEnvParam.h"
#include "tests/Calendar/shell/MainFrameTestSupport.h"

#include <QImage>
#include <QPixmap>

namespace
{

// Converted to a format with alpha, so that the transparent margin can be told from painted
// pixels.
QImage Pixels(const QIcon& icon, int width, int height)
{
    return icon.pixmap(width, height).toImage().convertToFormat(QImage::Format_ARGB32);
}

class SwatchImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QPixmap needs a running GUI application.
        TestApp();
        for (int i = 0; i < CEnvParam::ThemeColorCount; ++i)
            m_settings.ThemeColors[i] = RGB(i, 100 + i, 200 - i);
        for (int i = 0; i < CEnvParam::PaletteSize; ++i)
        {
            m_settings.StandardColors[i] = RGB(255 - i, i * 10, 7);
            m_settings.RecentColors[i] = RGB(3, 5 + i, 250 - i);
        }
        m_settings.RecentColorCount = 0;
    }
    CEnvParam m_settings;
};

} // namespace

TEST_F(SwatchImagesTest, OneFramedSwatchPerColour)
{
    // All the recent colours are filled in, but only the first four count, so the list must follow
    // the count and not the array.
    m_settings.RecentColorCount = 4;
    const struct
    {
        int Palette;
        const COLORREF* Colors;
        int Count;
    } palettes[] = {{SWATCH_THEME, m_settings.ThemeColors, 60},
                    {SWATCH_STANDARD, m_settings.StandardColors, 10},
                    {SWATCH_RECENT, m_settings.RecentColors, 4}};
    for (const auto& p : palettes)
    {
        SwatchImageList images;
        images.append(QIcon()); // emptied first
        ASSERT_EQ(BuildSwatchImages(&m_settings, &images, p.Palette, 18, 18), 1);
        ASSERT_EQ(images.size(), p.Count) << p.Palette;
        for (int i = 0; i < p.Count; i += 3)
        {
            const QImage image = Pixels(images[i], 18, 18);
            ASSERT_EQ(image.size(), QSize(18, 18));
            // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the channels are
            // moved one by one. qRgb also sets full alpha, so the fill must be opaque.
            const QRgb color = qRgb(GetRValue(p.Colors[i]), GetGValue(p.Colors[i]), GetBValue(p.Colors[i]));
            // Inside the rectangle (2, 2, 12, 12), off its frame lines.
            for (QPoint inside : {QPoint(3, 3), QPoint(8, 8), QPoint(13, 13)})
                EXPECT_EQ(image.pixel(inside), color) << p.Palette << " " << i;
            // A frame of width 12 starting at 2 has its far line at 2 + 12 = 14, which leaves 3 to
            // 13 for the fill.
            for (QPoint frame : {QPoint(2, 8), QPoint(14, 8), QPoint(8, 2), QPoint(8, 14)})
                EXPECT_EQ(image.pixel(frame), qRgb(197, 197, 197)) << p.Palette << " " << i;
            for (QPoint outside : {QPoint(0, 0), QPoint(17, 17), QPoint(16, 8), QPoint(8, 1)})
                EXPECT_EQ(qAlpha(image.pixel(outside)), 0) << p.Palette << " " << i;
        }
    }
}

// SWATCH_RECENT is refused because the fixture leaves its count at 0; the others have a side that
// is not positive or an unknown palette. The one icon put in beforehand shows that the list is not
// emptied until the request is accepted.
TEST_F(SwatchImagesTest, RefusesWhatItCannotBuild)
{
    SwatchImageList images;
    images.append(QIcon());
    const struct
    {
        int Palette, Width, Height;
    } refused[] = {{SWATCH_RECENT, 18, 18},   {SWATCH_THEME, 0, 18}, {SWATCH_THEME, 18, 0},
                   {SWATCH_STANDARD, -4, 18}, {3, 18, 18},           {-1, 18, 18}};
    for (const auto& r : refused)
    {
        EXPECT_EQ(BuildSwatchImages(&m_settings, &images, r.Palette, r.Width, r.Height), 0)
            << r.Palette << " " << r.Width << "x" << r.Height;
        EXPECT_EQ(images.size(), 1) << "the list is left alone";
    }
    EXPECT_EQ(BuildSwatchImages(&m_settings, nullptr, SWATCH_THEME, 18, 18), 0);
}
