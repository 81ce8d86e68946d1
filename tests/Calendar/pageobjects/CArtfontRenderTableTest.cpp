// Word-art renders pinned: a table of word arts covering every step of the render (text box shadow, fill
// and outline, character shadows, fills, thin and wide outlines, the selection, vertical text, spacing,
// alignment, paths, mirrored frames, scales and rotated drawing). The layout a render leaves in the
// object is pinned exactly; its pixels are compared with a reference picture in artfont-renders/.
// Machines differ in the last bits of antialiased edges (exact hashes of these renders, made by one
// build, changed from one machine to another), so a pixel counts as changed only where it differs
// clearly, and a render passes while such pixels stay a few: moving a render by a quarter of a pixel
// changes fewer than ten of them, moving it by one pixel, or losing an outline, a shadow or a fill,
// changes from about seventy to thousands. When the drawing is changed on purpose, run the case with
// VELMO_TAKE_RENDERS=1 to write the new references, and look at them before committing.

#include "ArtfontTestSupport.h"

#include "Calendar/outlines/CFontPolyline.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Matrix.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace
{

const LOGFONT Song36 = MakeFont("宋体", 36);
const LOGFONT Arial30 = MakeFont("Arial", 30);

QString Rect(const RectF& r)
{
    return QStringLiteral("(%1 %2 %3 %4)")
        .arg(double(r.X), 0, 'f', 2)
        .arg(double(r.Y), 0, 'f', 2)
        .arg(double(r.Width), 0, 'f', 2)
        .arg(double(r.Height), 0, 'f', 2);
}

// The size of the bitmap and the layout a render leaves in the object.
std::string Layout(const CArtfont& art, const Gdiplus::Bitmap& bitmap)
{
    QString text = QStringLiteral("%1x%2 frame%3 render%4 natural(%5 %6) sel%7")
                       .arg(bitmap.GetWidth())
                       .arg(bitmap.GetHeight())
                       .arg(Rect(art.Frame), Rect(art.RenderRect))
                       .arg(double(art.NaturalWidth), 0, 'f', 2)
                       .arg(double(art.NaturalHeight), 0, 'f', 2)
                       .arg(Rect(art.SelectionBounds));
    return text.toStdString();
}

// Where the reference pictures are kept, with the separator.
QString ReferenceFolder()
{
    return QStringLiteral(VELMO_SOURCE_DIR "/tests/Calendar/pageobjects/artfont-renders/");
}

// A pixel differs clearly when a premultiplied channel is more than a quarter of its range away.
constexpr int ClearStep = 64;
// A few pixels, or one in a thousand of a larger render.
int AllowedClearlyDifferent(const QImage& picture)
{
    return std::max(16, int(picture.width() * picture.height() / 1000));
}

struct PixelComparison
{
    bool SameSize = false;
    int ClearlyDifferent = 0;
    int LargestStep = 0;
};

PixelComparison Compare(const QImage& picture, const QImage& reference)
{
    PixelComparison result;
    result.SameSize = picture.size() == reference.size();
    if (!result.SameSize)
        return result;
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
    {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
        {
            const int step = std::max(
                {std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x])), std::abs(qRed(rowA[x]) - qRed(rowB[x])),
                 std::abs(qGreen(rowA[x]) - qGreen(rowB[x])), std::abs(qBlue(rowA[x]) - qBlue(rowB[x]))});
            result.LargestStep = std::max(result.LargestStep, step);
            if (step > ClearStep)
                ++result.ClearlyDifferent;
        }
    }
    return result;
}

std::unique_ptr<CFontPolyline> PathLine(std::initializer_list<PointF> points, const RectF& design)
{
    const std::vector<PointF> list(points);
    auto line = std::make_unique<CFontPolyline>(list.data(), int(list.size()));
    line->DesignRect = design;
    return line;
}

struct RenderCase
{
    const char* Name;
    const char* Text;
    LOGFONT Font;
    std::function<void(CArtfont&)> Setup;
    float Scale;
    int Option;
    const char* Expected;
};

// What a case leaves: the layout, and the pictures drawn ("" for the cached bitmap, "rotated" for the
// direct drawing of a rotated case).
struct Rendered
{
    std::string Layout;
    std::vector<std::pair<std::string, QImage>> Pictures;
};

// Renders the case through the cached bitmap; a rotated case also draws straight into a bitmap.
Rendered Render(const RenderCase& c)
{
    CArtfont art;
    SetStyledText(art, c.Text, c.Font);
    art.Frame = RectF(10, 10, 160, 70);
    art.LineAligns.Add(0);
    if (c.Setup)
        c.Setup(art);
    Rendered result;
    Gdiplus::Bitmap* bitmap = art.GetBitmap(0, 0, 0, 0, c.Scale, nullptr, c.Option);
    if (bitmap == nullptr)
    {
        result.Layout = "no bitmap";
        return result;
    }
    result.Layout = Layout(art, *bitmap);
    result.Pictures.emplace_back("", bitmap->Image().copy());
    if (art.Angle != 0.0)
    {
        Gdiplus::Bitmap direct(260, 200, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&direct);
            art.DrawRotated(&g, c.Scale, c.Option);
        }
        result.Layout += " rotated " + Layout(art, direct);
        result.Pictures.emplace_back("rotated", direct.Image().copy());
    }
    return result;
}

const RenderCase Cases[] = {
    {"PlainSong", "Ab中文", Song36, nullptr, 1.0f, 0,
     "162x73 frame(10.00 10.00 160.00 70.00) render(9.00 7.96 162.00 73.04) natural(105.00 "
     "31.00) sel(2.46 -0.90 99.50 28.70)"},
    {"TwoLinesCentredArial", "ab\r\ncdefg", Arial30, [](CArtfont& a) { a.LineAligns[0] = 1; }, 1.0f, 0,
     "162x72 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 72.00) natural(69.00 "
     "63.00) sel(2.60 10.11 63.17 50.44)"},
    {"UnfittedBottomRight", "Hi\r\nyo", Arial30,
     [](CArtfont& a)
     {
         a.FitToFrame = FALSE;
         a.LineAligns[0] = 2 * 3 + 2;
         a.Frame = RectF(5, 5, 220, 160);
     },
     1.0f, 0,
     "222x162 frame(5.00 5.00 220.00 160.00) render(4.00 4.00 222.00 162.00) natural(29.00 "
     "63.00) sel(185.17 102.26 25.73 50.44)"},
    {"TextBoxShadowFillOutline", "框", Song36,
     [](CArtfont& a)
     {
         a.BackgroundStyle.FillType = 1;
         a.BackgroundStyle.FillColor = RGB(20, 200, 40);
         a.BackgroundStyle.LineStyle = 1;
         a.BackgroundStyle.LineWidth = 3.0f;
         a.BackgroundStyle.LineColor = RGB(0, 0, 255);
         a.BackgroundStyle.ShadowType = 1;
         a.BackgroundStyle.ShadowOffsetX = -6.0f;
         a.BackgroundStyle.ShadowOffsetY = 4.0f;
     },
     1.0f, 0,
     "165x75 frame(10.00 10.00 160.00 70.00) render(5.33 8.03 165.67 75.08) natural(34.00 "
     "31.00) sel(1.85 -0.87 30.30 28.77)"},
    {"TextBoxExcludedClip", "x", Arial30,
     [](CArtfont& a)
     {
         a.BackgroundStyle.FillType = 2;
         a.BackgroundStyle.FillColor = RGB(250, 0, 0);
         a.BackgroundStyle.FillColor2 = RGB(0, 0, 250);
         a.BackgroundStyle.LineStyle = 5;
         a.ClipMode = 4;
     },
     1.0f, 0,
     "162x72 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 72.00) natural(13.00 "
     "32.00) sel(0.57 13.31 12.28 12.77)"},
    {"CharacterShadowsAndOutlines", "AB", Arial30,
     [](CArtfont& a)
     {
         CFontstyle& first = *a.Styles[0];
         first.ShadowType = 1;
         first.ShadowColor = RGB(200, 0, 200);
         first.LineWidth = 4.0f;
         first.LineColor = RGB(0, 120, 0);
         CFontstyle& second = *a.Styles[1];
         second.LineStyle = 2;
         second.LineWidth = 2.0f;
         second.FillType = -1;
     },
     1.0f, 0,
     "166x79 frame(10.00 10.00 160.00 70.00) render(6.00 6.00 166.00 79.94) natural(37.00 "
     "32.00) sel(0.85 9.44 33.90 16.64)"},
    {"GradientAndHatchFills", "渐变ab", Song36,
     [](CArtfont& a)
     {
         for (int i = 0; i < 4; ++i)
         {
             a.Styles[i]->FillType = 2;
             a.Styles[i]->FillColor = RGB(255, 200, 0);
             a.Styles[i]->FillColor2 = RGB(0, 0, 160);
         }
         for (int i = 4; i < 6; ++i)
         {
             a.Styles[i]->FillType = 4;
             a.Styles[i]->HatchForeColor = RGB(255, 0, 0);
         }
     },
     1.0f, 0,
     "162x73 frame(10.00 10.00 160.00 70.00) render(9.00 7.96 162.00 73.04) natural(105.00 "
     "31.00) sel(4.09 -0.90 97.67 28.76)"},
    {"SelectionWhileEditing", "abc", Arial30,
     [](CArtfont& a)
     {
         a.SelStartCol = 1;
         a.SelEndCol = 3;
     },
     1.0f, 1,
     "162x72 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 72.00) natural(89.00 "
     "32.00) sel(18.91 8.56 25.80 17.76)"},
    {"VerticalMixed", "竖a排", Song36, [](CArtfont& a) { a.TextDirection = 2; }, 1.0f, 0,
     "162x72 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 72.00) natural(85.00 "
     "34.00) sel(5.25 2.56 80.67 28.72)"},
    {"SpacingAndEmptyLine", "ab\r\n\r\ncd\r\n", Arial30,
     [](CArtfont& a)
     {
         a.LineSpacing = 100;
         for (int i = 0; i < a.Styles.GetSize(); ++i)
             a.Styles[i]->CharSpacing = -100;
     },
     1.0f, 0,
     "162x71 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 71.00) natural(24.00 "
     "144.00) sel(1.62 14.16 20.72 82.56)"},
    {"SameHeight", "aL中", Song36,
     [](CArtfont& a)
     {
         for (int i = 0; i < a.Styles.GetSize(); ++i)
             a.Styles[i]->SameHeight = 1;
     },
     1.0f, 0,
     "162x72 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 72.00) natural(70.00 "
     "31.00) sel(2.62 1.72 62.74 23.30)"},
    {"OnePath", "Paths!", Arial30,
     [](CArtfont& a)
     {
         a.OutlineLayout = 1;
         a.OutlineElements.Add(
             PathLine({PointF(0, 60), PointF(80, 0), PointF(160, 60)}, RectF(0, 0, 160, 70)));
     },
     1.0f, 0,
     "162x106 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 106.87) natural(80.00 "
     "32.00) sel(14.94 8.14 56.36 40.26)"},
    {"BetweenTwoPaths", "Two", Arial30,
     [](CArtfont& a)
     {
         a.OutlineLayout = 2;
         const RectF design(0, 0, 160, 70);
         a.OutlineElements.Add(PathLine({PointF(0, 0), PointF(160, 20)}, design));
         a.OutlineElements.Add(PathLine({PointF(0, 70), PointF(160, 50)}, design));
     },
     1.0f, 0,
     "162x72 frame(10.00 10.00 160.00 70.00) render(9.00 9.00 162.00 72.00) natural(52.00 "
     "32.00) sel(3.15 9.67 45.18 15.43)"},
    {"MirroredFrame", "镜b", Song36,
     [](CArtfont& a)
     {
         a.Frame = RectF(170, 80, -160, -70);
         a.Styles[0]->ShadowType = 1;
     },
     1.0f, 0,
     "162x75 frame(170.00 80.00 -160.00 -70.00) render(171.00 82.08 -162.00 -75.02) "
     "natural(52.00 31.00) sel(2.32 -0.92 47.60 28.73)"},
    {"DoubleScale", "Zoom", Arial30, [](CArtfont& a) { a.Styles[0]->LineWidth = 1.5f; }, 2.0f, 0,
     "325x146 frame(10.00 10.00 160.00 70.00) render(8.50 8.50 162.50 73.00) natural(71.00 "
     "32.00) sel(2.37 9.44 65.74 16.88)"},
    {"RotatedDirect", "转a", Song36,
     [](CArtfont& a)
     {
         a.Angle = 30.0;
         a.BackgroundStyle.LineStyle = 0;
     },
     1.0f, 0,
     "163x75 frame(10.00 10.00 160.00 70.00) render(7.50 7.50 163.50 75.00) natural(52.00 "
     "31.00) sel(2.14 -0.96 47.86 28.99) rotated 260x200 frame(10.00 10.00 160.00 70.00) "
     "render(7.50 7.50 163.50 75.00) natural(52.00 31.00) sel(2.14 -0.96 47.86 28.99)"},
};

void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << c.Name;
}

class CArtfontRenderTableTest : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P(CArtfontRenderTableTest, RendersAsPinned)
{
    const RenderCase& c = GetParam();
    const Rendered first = Render(c);
    EXPECT_EQ(first.Layout, c.Expected) << c.Name;

    // Two renders of the same word art are the same, to the last bit.
    const Rendered second = Render(c);
    EXPECT_EQ(first.Layout, second.Layout);
    ASSERT_EQ(first.Pictures.size(), second.Pictures.size());
    for (size_t i = 0; i < first.Pictures.size(); ++i)
        EXPECT_TRUE(first.Pictures[i].second == second.Pictures[i].second) << first.Pictures[i].first;

    const bool take = qEnvironmentVariableIsSet("VELMO_TAKE_RENDERS");
    for (const auto& [kind, picture] : first.Pictures)
    {
        const QString name = QString::fromUtf8(c.Name) +
                             (kind.empty() ? QString() : QStringLiteral("-") + QString::fromStdString(kind));
        const QString referencePath = ReferenceFolder() + name + QStringLiteral(".png");
        if (take)
        {
            ASSERT_TRUE(picture.save(referencePath)) << referencePath.toStdString();
            continue;
        }
        const QImage reference(referencePath);
        ASSERT_FALSE(reference.isNull()) << "no reference picture " << referencePath.toStdString();
        const PixelComparison comparison = Compare(picture, reference);
        if (!comparison.SameSize || comparison.ClearlyDifferent > AllowedClearlyDifferent(reference))
        {
            const QString actualPath =
                QString::fromStdString(::testing::TempDir()) + name + QStringLiteral(".png");
            picture.save(actualPath);
            ADD_FAILURE() << name.toStdString() << ": " << comparison.ClearlyDifferent
                          << " pixels differ clearly from the reference (largest step "
                          << comparison.LargestStep << "), size "
                          << (comparison.SameSize ? "same" : "differs")
                          << "; this render: " << actualPath.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CArtfontRenderTableTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<RenderCase>& info)
                         { return std::string(info.param.Name); });

} // namespace
