// The fill-effects dialog through its real pages: opening by fill type, the tabs, OK and Cancel against
// the current style, the bars and edits of the gradient page, the variant and hatch cells, the texture
// thumbnails' scrolling, the sample, and the palettes' picks.

#include "Calendar/shell/dialogs/CFillmodeSet.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "DialogsTestSupport.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/system/RecordingMessageBox.h"
#include "platform/ui/FileDialog.h"
#include "tests/platform/graphics/ForeignPictures.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace
{
class CFillmodeSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        ResetStyleState();
    }
    // Opens the dialog on the current style and waits until it is on screen.
    void Open()
    {
        Dialog = std::make_unique<CFillmodeSet>();
        Dialog->OnInitDialog();
        Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    CFontstyle& Current() { return *theEnvParam.CurrentStyle; }
    std::unique_ptr<CFillmodeSet> Dialog;
};

// The pixels along the top edge of a frame that carry the frame colour, out of the edge's length.
int FramePixels(const QImage& image, int left, int top, int length, QRgb color)
{
    int count = 0;
    for (int x = left; x < left + length; ++x)
        if (Near(image.pixel(x, top), color, 40))
            ++count;
    return count;
}
} // namespace

TEST_F(CFillmodeSetTest, SolidFillOpensOnTheGradientTabAndOkLeavesAGradient)
{
    Current().FillType = 1;
    Open();
    EXPECT_EQ(Dialog->Tabs.currentIndex(), 0);
    EXPECT_TRUE(Dialog->GradientPage->isVisible());
    EXPECT_FALSE(Dialog->PatternPage->isVisible());
    EXPECT_FALSE(Dialog->TexturePage->isVisible());
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Current().FillType, 2);
    EXPECT_EQ(theEnvParam.FillChanged, 1);
    EXPECT_EQ(theEnvParam.StyleChanged, 1);
}

TEST_F(CFillmodeSetTest, EachTabShowsItsPageAndSetsItsFillType)
{
    struct Case
    {
        int openingFill;
        int openingTab;
    } opening[] = {{-1, 0}, {2, 0}, {3, 1}, {4, 2}};
    for (const Case& c : opening)
    {
        ResetStyleState();
        Current().FillType = c.openingFill;
        Open();
        EXPECT_EQ(Dialog->Tabs.currentIndex(), c.openingTab) << "fill " << c.openingFill;
    }
    const int fillOfTab[3] = {2, 3, 4};
    for (int tab : {2, 1, 0, 1})
    {
        QTest::mouseClick(&Dialog->Tabs, Qt::LeftButton, {}, Dialog->Tabs.tabRect(tab).center());
        EXPECT_EQ(Dialog->WorkStyle.FillType, fillOfTab[tab]) << "tab " << tab;
        EXPECT_EQ(Dialog->GradientPage->isVisible(), tab == 0);
        EXPECT_EQ(Dialog->TexturePage->isVisible(), tab == 1);
        EXPECT_EQ(Dialog->PatternPage->isVisible(), tab == 2);
    }
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Current().FillType, 3);
}

TEST_F(CFillmodeSetTest, CustomTextureOpensOnTheLastRowWithTheBarAtItsEnd)
{
    Current().FillType = 3;
    Current().Texture.Name = CString("/pictures/holiday/beach.png");
    Current().Texture.ResType = 24;
    Current().Texture.StoreKind = STORE_FILE;
    Current().Texture.PathMode = 2;
    Open();
    CTextureDlg& page = *Dialog->TexturePage;
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.FirstSlot, 12);
    EXPECT_EQ(page.ScrollRange, 120);
    EXPECT_EQ(page.ScrollBar.value(), 120);
    EXPECT_EQ(page.ScrollBar.maximum(), 120);
    EXPECT_TRUE(WaitUntil([&] { return ToQString(page.NameLabel.Text) == QStringLiteral("beach.png"); }))
        << ToQString(page.NameLabel.Text).toStdString();
}

TEST_F(CFillmodeSetTest, CancelAfterPalettePicksRestoresTheWholeStyle)
{
    Current().FillType = 2;
    Current().GradientColorMode = 2;
    Current().FillColor = RGB(1, 2, 3);
    Current().FillColor2 = RGB(4, 5, 6);
    Current().HatchForeColor = RGB(7, 8, 9);
    const auto before = Current().Clone();
    Open();
    CGradientSet& gradient = *Dialog->GradientPage;
    // First colour from the palette: the palette writes into the current style, the page takes it over.
    QTest::mouseClick(&gradient.FromColorButton, Qt::LeftButton);
    QPointer<CColorMenu> menu = gradient.FromColorMenu;
    ASSERT_TRUE(menu);
    QTest::mouseClick(&menu->StandardButtons[3], Qt::LeftButton);
    EXPECT_EQ(Current().FillColor, theEnvParam.StandardColors[3]);
    EXPECT_TRUE(WaitUntil([&] { return menu.isNull(); }));
    SendWindowMessage(Dialog.get(), WM_COLORMENUCLOSED);
    EXPECT_EQ(Dialog->WorkStyle.FillColor, theEnvParam.StandardColors[3]);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
    // Second colour.
    QTest::mouseClick(&gradient.ToColorButton, Qt::LeftButton);
    menu = gradient.ToColorMenu;
    ASSERT_TRUE(menu);
    QTest::mouseClick(&menu->StandardButtons[5], Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return menu.isNull(); }));
    SendWindowMessage(Dialog.get(), WM_COLORMENUCLOSED);
    EXPECT_EQ(Dialog->WorkStyle.FillColor2, theEnvParam.StandardColors[5]);
    // A pattern colour too, and a bar.
    QTest::mouseClick(&Dialog->Tabs, Qt::LeftButton, {}, Dialog->Tabs.tabRect(2).center());
    QTest::mouseClick(&Dialog->PatternPage->ForeButton, Qt::LeftButton);
    menu = Dialog->PatternPage->ForeColorMenu;
    ASSERT_TRUE(menu);
    QTest::mouseClick(&menu->StandardButtons[6], Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return menu.isNull(); }));
    SendWindowMessage(Dialog.get(), WM_COLORMENUCLOSED);
    EXPECT_EQ(Dialog->WorkStyle.HatchForeColor, theEnvParam.StandardColors[6]);

    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
    const CFontstyle& after = Current();
    EXPECT_EQ(after.FillType, before->FillType);
    EXPECT_EQ(after.FillColor, before->FillColor);
    EXPECT_EQ(after.FillColor2, before->FillColor2);
    EXPECT_EQ(after.HatchForeColor, before->HatchForeColor);
    EXPECT_EQ(after.HatchBackColor, before->HatchBackColor);
    EXPECT_EQ(after.HatchStyle, before->HatchStyle);
    EXPECT_EQ(after.GradientColorMode, before->GradientColorMode);
    EXPECT_EQ(after.GradientShade, before->GradientShade);
    EXPECT_EQ(after.FillTransparency, before->FillTransparency);
    EXPECT_EQ(after.LineColor, before->LineColor);
    EXPECT_EQ(after.ShadowType, before->ShadowType);
}

TEST_F(CFillmodeSetTest, PaletteCloseIsTakenOverOnlyWhileItsPageFillTypeHolds)
{
    Current().FillType = 2;
    Current().FillColor = RGB(1, 2, 3);
    Open();
    CGradientSet& gradient = *Dialog->GradientPage;
    QTest::mouseClick(&gradient.FromColorButton, Qt::LeftButton);
    QPointer<CColorMenu> menu = gradient.FromColorMenu;
    ASSERT_TRUE(menu);
    // Moving over the page hides the palette but keeps it.
    MovePointer(&gradient, QPoint(30, 180));
    EXPECT_TRUE(WaitUntil([&] { return !menu->isVisible(); }));
    ASSERT_TRUE(menu);
    QTest::mouseClick(&gradient.FromColorButton, Qt::LeftButton);
    EXPECT_EQ(gradient.FromColorMenu.data(), menu.data());
    EXPECT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    QTest::mouseClick(&menu->StandardButtons[2], Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return menu.isNull(); }));
    // The user went to the pattern page before the notice arrived: the gradient page leaves the pick.
    QTest::mouseClick(&Dialog->Tabs, Qt::LeftButton, {}, Dialog->Tabs.tabRect(2).center());
    SendWindowMessage(Dialog.get(), WM_COLORMENUCLOSED);
    EXPECT_EQ(Dialog->WorkStyle.FillColor, RGB(1, 2, 3));
    EXPECT_EQ(gradient.PickingColor, 1);
    EXPECT_TRUE(gradient.FromColorMenu.isNull());
    // The pattern page, whose fill type holds, took the notice without a pick of its own.
    EXPECT_EQ(Dialog->WorkStyle.HatchForeColor, Current().HatchForeColor);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
}

TEST_F(CFillmodeSetTest, BarsAndEditsOfTheGradientPage)
{
    Current().FillType = 2;
    Current().GradientColorMode = 1;
    Current().GradientShade = 25;
    Current().FillTransparencyEnd = 100;
    Open();
    CGradientSet& page = *Dialog->GradientPage;
    EXPECT_EQ(page.ShadeBar.value(), 20);
    EXPECT_EQ(page.ToAlphaBar.value(), 80);
    page.ShadeBar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Dialog->WorkStyle.GradientShade, 45);
    EXPECT_EQ(page.ShadeBar.value(), 36);
    page.ShadeBar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Dialog->WorkStyle.GradientShade, 43);
    EXPECT_EQ(page.ShadeBar.value(), 34);
    for (int i = 0; i < 4; ++i)
        page.ShadeBar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Dialog->WorkStyle.GradientShade, 100);
    EXPECT_EQ(page.ShadeBar.value(), 80);
    // The thumb let go at 40 means 50.
    page.FromAlphaBar.setSliderPosition(40);
    page.FromAlphaBar.triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(Dialog->WorkStyle.FillTransparency, 50);
    EXPECT_EQ(page.FromAlphaEdit.text(), QStringLiteral("50"));

    struct Case
    {
        const char* typed;
        const char* shown;
        int value;
    } cases[] = {{"150", "100", 100}, {"-5", "0", 0}, {"37", "37", 37}};
    for (const Case& c : cases)
    {
        page.FromAlphaEdit.selectAll();
        QTest::keyClicks(&page.FromAlphaEdit, QString::fromLatin1(c.typed));
        EXPECT_EQ(page.FromAlphaEdit.text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(Dialog->WorkStyle.FillTransparency, c.value) << c.typed;
        EXPECT_EQ(page.FromAlphaBar.value(), c.value * 80 / 100) << c.typed;
    }
}

TEST_F(CFillmodeSetTest, ColourModeOptionsShowTheirControls)
{
    Current().FillType = 2;
    Current().GradientColorMode = 1;
    Open();
    CGradientSet& page = *Dialog->GradientPage;
    EXPECT_TRUE(page.ShadeBar.isVisible());
    EXPECT_FALSE(page.ToColorButton.isVisible());
    QTest::mouseClick(&page.ColorModeButtons[1], Qt::LeftButton);
    EXPECT_EQ(Dialog->WorkStyle.GradientColorMode, 2);
    EXPECT_TRUE(page.ToColorButton.isVisible());
    EXPECT_FALSE(page.ShadeBar.isVisible());
    EXPECT_EQ(page.ColorModeButtons[1].GetCheck(), 1);
    EXPECT_EQ(page.ColorModeButtons[0].GetCheck(), 0);
    QTest::mouseClick(&page.ColorModeButtons[2], Qt::LeftButton);
    EXPECT_TRUE(page.PresetCombo.isVisible());
    EXPECT_FALSE(page.FromColorButton.isVisible());
    EXPECT_EQ(page.PresetCombo.itemText(15), QStringLiteral("彩虹出岫"));
    // From a corner is style 6, from the centre 5.
    QTest::mouseClick(&page.StyleButtons[4], Qt::LeftButton);
    EXPECT_EQ(Dialog->WorkStyle.GradientStyle, 6);
    QTest::mouseClick(&page.StyleButtons[5], Qt::LeftButton);
    EXPECT_EQ(Dialog->WorkStyle.GradientStyle, 5);
    EXPECT_EQ(page.StyleButtons[5].GetCheck(), 1);
    EXPECT_EQ(page.StyleButtons[4].GetCheck(), 0);
}

TEST_F(CFillmodeSetTest, TheChosenVariantHasTheDottedFrame)
{
    Current().FillType = 2;
    Current().GradientColorMode = 2;
    Current().FillColor = RGB(200, 0, 0);
    Current().FillColor2 = RGB(0, 0, 200);
    Current().GradientVariant = 1;
    Open();
    CGradientSet& page = *Dialog->GradientPage;
    const QRgb frame = qRgb(127, 157, 185);
    // Along the top edge, inside the corners: a solid frame covers nearly all of it, a dotted one about half.
    const int edge = page.VariantCell(1).width() - 6;
    const auto framePixels = [&](int v)
    {
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = page.VariantCell(v).topLeft();
        return FramePixels(image, origin.x() + 3, origin.y(), edge, frame);
    };
    EXPECT_LT(framePixels(1), edge * 9 / 10);
    EXPECT_GE(framePixels(2), edge - 2);
    QTest::mouseClick(&page, Qt::LeftButton, {}, page.VariantCell(4).center());
    EXPECT_EQ(Dialog->WorkStyle.GradientVariant, 4);
    EXPECT_TRUE(WaitUntil([&] { return framePixels(4) < edge * 9 / 10; }));
    EXPECT_GE(framePixels(1), edge - 2);
    // Between the cells nothing changes.
    const QRect first = page.VariantCell(1);
    ASSERT_LT(first.right() + 1, page.VariantCell(2).left());
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(first.right() + 1, first.center().y()));
    EXPECT_EQ(Dialog->WorkStyle.GradientVariant, 4);
}

TEST_F(CFillmodeSetTest, HatchCellsAndClicks)
{
    Current().FillType = 4;
    Current().HatchStyle = 6;
    Current().HatchForeColor = RGB(0, 0, 0);
    Current().HatchBackColor = RGB(255, 255, 255);
    Open();
    CHatchDlg& page = *Dialog->PatternPage;
    EXPECT_EQ(page.HatchStyles[0], 6);
    EXPECT_EQ(page.HatchStyles[42], 48);
    EXPECT_EQ(page.HatchStyles[43], 4);
    EXPECT_EQ(page.HatchStyles[47], 52);
    struct Case
    {
        int cell;
        int style;
        const char* name;
    } cases[] = {{7, 13, "60%"},
                 {30, 36, "之字形"},
                 {35, 41, "苏格兰方格呢"},
                 {43, 4, "大网格"},
                 {47, 52, "实心菱形"}};
    for (const Case& c : cases)
    {
        QTest::mouseClick(&page, Qt::LeftButton, {}, page.CellRect(c.cell).center());
        EXPECT_EQ(Dialog->WorkStyle.HatchStyle, c.style) << c.cell;
        EXPECT_TRUE(WaitUntil([&] { return ToQString(page.NameLabel.Text) == ToQString(CString(c.name)); }))
            << ToQString(page.NameLabel.Text).toStdString();
        // The chosen cell's frame is red somewhere along its top edge; the others blue-grey.
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect chosen = page.CellRect(c.cell);
        EXPECT_GT(FramePixels(image, chosen.x(), chosen.y(), chosen.width(), qRgb(255, 0, 0)), 4) << c.cell;
        const QRect other = page.CellRect(c.cell == 0 ? 1 : 0);
        EXPECT_EQ(FramePixels(image, other.x(), other.y(), other.width(), qRgb(255, 0, 0)), 0) << c.cell;
    }
    // Right and bottom edges belong to no cell; a point outside every cell changes nothing.
    const QRect first = page.CellRect(0);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(first.right() + 1, first.top()));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(first.left(), first.bottom() + 1));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(page.width() - 2, 1));
    EXPECT_EQ(Dialog->WorkStyle.HatchStyle, 52);
}

TEST_F(CFillmodeSetTest, ThumbnailScrollingSnaps)
{
    struct Case
    {
        bool custom;
        int start;  // position before, reached by thumb moves
        int action; // QAbstractSlider action
        int thumb;  // slider position for SliderMove
        int position;
        int firstSlot;
    } cases[] = {
        {false, 0, QAbstractSlider::SliderSingleStepAdd, 0, 50, 4},
        {false, 0, QAbstractSlider::SliderPageStepAdd, 0, 100, 8},
        {false, 0, QAbstractSlider::SliderMove, 30, 0, 0},
        {false, 0, QAbstractSlider::SliderMove, 31, 50, 4},
        {false, 0, QAbstractSlider::SliderMove, 71, 100, 8},
        {false, 0, QAbstractSlider::SliderSingleStepSub, 0, 0, 0},
        {true, 120, QAbstractSlider::SliderSingleStepSub, 0, 80, 8},
        {true, 120, QAbstractSlider::SliderPageStepSub, 0, 0, 0},
        {true, 120, QAbstractSlider::SliderMove, 45, 40, 4},
        {true, 120, QAbstractSlider::SliderMove, 61, 80, 8},
        {true, 120, QAbstractSlider::SliderToMinimum, 0, 120, 12},
    };
    for (const Case& c : cases)
    {
        ResetStyleState();
        Current().FillType = 3;
        if (c.custom)
        {
            Current().Texture.Name = CString("/nowhere/own.png");
            Current().Texture.ResType = 24;
        }
        Open();
        CTextureDlg& page = *Dialog->TexturePage;
        ASSERT_EQ(page.ScrollInfo.Position, c.start);
        if (c.action == QAbstractSlider::SliderMove)
            page.ScrollBar.setSliderPosition(c.thumb);
        page.ScrollBar.triggerAction(QAbstractSlider::SliderAction(c.action));
        EXPECT_EQ(page.ScrollInfo.Position, c.position) << c.action << " " << c.thumb;
        EXPECT_EQ(page.ScrollBar.value(), c.position) << c.action << " " << c.thumb;
        EXPECT_EQ(page.FirstSlot, c.firstSlot) << c.action << " " << c.thumb;
    }
}

TEST_F(CFillmodeSetTest, ThumbnailClicksAndTheBlankCell)
{
    Current().FillType = 3;
    Current().Texture.Name = CString("/nowhere/own.png");
    Current().Texture.ResType = 24;
    Current().Texture.StoreKind = STORE_FILE;
    Current().Texture.PathMode = 2;
    Open();
    CTextureDlg& page = *Dialog->TexturePage;
    // Row 3 shows slots 24 to 27: the custom picture, then blank cells.
    QTest::mouseClick(&page, Qt::LeftButton, {}, page.CellRect(3, 1).topLeft() + QPoint(20, 20));
    EXPECT_EQ(Dialog->WorkStyle.Texture.ResType, 24);
    EXPECT_EQ(ToQString(Dialog->WorkStyle.Texture.Name), QStringLiteral("/nowhere/own.png"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, page.CellRect(0, 2).topLeft() + QPoint(5, 5));
    EXPECT_EQ(Dialog->WorkStyle.Texture.ResType, 14);
    EXPECT_EQ(Dialog->WorkStyle.Texture.StoreKind, STORE_TEXTURE);
    EXPECT_EQ(Dialog->WorkStyle.Texture.PathMode, 1);
    EXPECT_EQ(ToQString(Dialog->WorkStyle.Texture.Name), QStringLiteral("system_texture_resource14"));
    EXPECT_TRUE(WaitUntil([&] { return ToQString(page.NameLabel.Text) == QStringLiteral("斜纹布"); }))
        << ToQString(page.NameLabel.Text).toStdString();
}

TEST_F(CFillmodeSetTest, SampleFallsBackWhenThereIsNothingToShow)
{
    Current().FillType = 3;
    Current().Texture.Name = CString("/nowhere/missing.png");
    Current().Texture.ResType = 24;
    Current().Texture.StoreKind = STORE_FILE;
    Current().Texture.PathMode = 2;
    Open();
    const QRect sample = Dialog->SampleRect();
    QImage image = Dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(At(image, sample.center().x(), sample.center().y()), Hex(Rgb(236, 233, 216)));
    EXPECT_EQ(At(image, sample.x(), sample.center().y()), "000000");
    // A two-colour gradient from red shows red at the start of a horizontal gradient.
    QTest::mouseClick(&Dialog->Tabs, Qt::LeftButton, {}, Dialog->Tabs.tabRect(0).center());
    Dialog->WorkStyle.GradientColorMode = 2;
    Dialog->WorkStyle.GradientStyle = 2;
    Dialog->WorkStyle.GradientVariant = 1;
    Dialog->WorkStyle.FillColor = RGB(250, 0, 0);
    Dialog->WorkStyle.FillColor2 = RGB(0, 0, 250);
    Dialog->repaint();
    image = Dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(At(image, sample.center().x(), sample.center().y()), Hex(Rgb(236, 233, 216)));
}

namespace
{
// Answers the open-file dialog of "其它纹理..." with Path, or cancels it while Path is empty.
struct TextureFileAnswer : FileDialogHandler
{
    CString Path;
    CString Filter;
    BOOL Run(FileDialogRequest& request) override
    {
        Filter = request.Filter;
        if (Path.IsEmpty())
            return FALSE;
        request.FileName = Path;
        return TRUE;
    }
};

// A one-colour PNG written by the test.
CString WritePicture(const QTemporaryDir& dir, const QString& name, QRgb color)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return FromQString(path);
}

CString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return FromQString(path);
}

// A PNG whose signature and header chunk are sound, with the size given and the body given as its one
// data chunk.
QByteArray PngWithBody(quint32 width, quint32 height, const QByteArray& body)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    picture_support::AppendChunk(png, "IHDR", header);
    picture_support::AppendChunk(png, "IDAT", body);
    picture_support::AppendChunk(png, "IEND", QByteArray());
    return png;
}
} // namespace

TEST_F(CFillmodeSetTest, OtherTextureTakesAPictureFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString wall = WritePicture(dir, QStringLiteral("wall.png"), qRgb(200, 40, 60));
    TextureFileAnswer answer;
    FileDialogHandler* previous = SetFileDialogHandler(&answer);
    RecordingMessageBox boxes;
    Current().FillType = 3;
    Open();
    CTextureDlg& page = *Dialog->TexturePage;
    QTest::mouseClick(&page.OtherButton, Qt::LeftButton);
    EXPECT_EQ(page.ScrollRange, 100);
    EXPECT_EQ(FileDialogFilterToQt(answer.Filter).count(QStringLiteral("*.pcx")), 1);
    EXPECT_FALSE(ToQString(answer.Filter).contains(QLatin1Char('\t')));
    answer.Path = wall;
    const long long decodes = Gdiplus::PictureDecodes();
    QTest::mouseClick(&page.OtherButton, Qt::LeftButton);
    SetFileDialogHandler(previous);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(page.ScrollRange, 120);
    EXPECT_EQ(page.ScrollBar.value(), 120);
    EXPECT_EQ(page.FirstSlot, 12);
    EXPECT_EQ(Dialog->WorkStyle.Texture.Name, wall);
    EXPECT_EQ(Dialog->WorkStyle.Texture.ResType, 24);
    EXPECT_EQ(Dialog->WorkStyle.Texture.StoreKind, STORE_FILE);
    EXPECT_EQ(Dialog->WorkStyle.Texture.PathMode, 2);
    EXPECT_TRUE(WaitUntil([&] { return ToQString(page.NameLabel.Text) == QStringLiteral("wall.png"); }))
        << ToQString(page.NameLabel.Text).toStdString();
    // The sample shows the picture.
    const QRect sample = Dialog->SampleRect();
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const QImage image = Dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return Near(image.pixel(sample.center()), qRgb(200, 40, 60), 8);
        }));
    // The thumbnail shows the picture, and it and the sample come of the one decode of the choice.
    const QRect cell = page.CellRect(3, 0);
    EXPECT_TRUE(Near(page.grab().toImage().pixel(cell.center()), qRgb(200, 40, 60), 8));
    EXPECT_EQ(Gdiplus::PictureDecodes() - decodes, 1);
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Current().FillType, 3);
    EXPECT_EQ(Current().Texture.Name, wall);
    EXPECT_EQ(Current().Texture.ResType, 24);
}

// A file that gives no pixels is refused however it fails: no picture, no bytes, a damaged body behind a
// sound header, a size beyond what is decoded, a format the designer does not read (SVG, WebP, TGA ...). It
// is decoded once, and the fill stays as it was.
TEST_F(CFillmodeSetTest, OtherTextureRefusesAFileThatGivesNoPixelsAndKeepsTheFill)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<CString> refused = {
        WriteFile(dir, QStringLiteral("notes.txt"), QByteArrayLiteral("Shopping list\nbread, milk\n")),
        WriteFile(dir, QStringLiteral("empty.png"), QByteArray()),
        WriteFile(dir, QStringLiteral("letter.jpg"), QByteArray(4096, 'x')),
        // A sound header, and 100 bytes of body that inflate to nothing.
        WriteFile(dir, QStringLiteral("broken.png"), PngWithBody(40, 30, QByteArray(100, '\x5a'))),
        // 69 bytes that claim 100000 x 100000 pixels, beyond what is decoded.
        WriteFile(
            dir, QStringLiteral("huge.png"),
            PngWithBody(100000, 100000, QByteArray("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01\x00\x00", 12))),
    };
    ASSERT_EQ(QFileInfo(ToQString(refused[4])).size(), 69);
    const CString bigPng = WriteFile(dir, QStringLiteral("big.png"), BlackPng(16000, 8000));
    int foreign = 0;
    for (const ForeignPicture& picture : ForeignPictures(ToQString(bigPng)))
        refused.push_back(WriteFile(dir, QStringLiteral("foreign%1.png").arg(foreign++), picture.Bytes));
    TextureFileAnswer answer;
    FileDialogHandler* previous = SetFileDialogHandler(&answer);
    // The current fill: built-in texture 5, "白色大理石".
    Current().FillType = 3;
    Current().Texture.Name = CString("system_texture_resource5");
    Current().Texture.ResType = 5;
    Current().Texture.StoreKind = STORE_TEXTURE;
    Current().Texture.PathMode = 1;
    Open();
    CTextureDlg& page = *Dialog->TexturePage;
    ASSERT_TRUE(WaitUntil([&] { return ToQString(page.NameLabel.Text) == QStringLiteral("白色大理石"); }));
    const QRect sample = Dialog->SampleRect();
    const QImage before = Dialog->grab(sample).toImage().convertToFormat(QImage::Format_RGB32);
    for (const CString& path : refused)
    {
        SCOPED_TRACE(ToQString(path).toStdString());
        RecordingMessageBox boxes;
        answer.Path = path;
        const long long decodes = Gdiplus::PictureDecodes();
        QTest::mouseClick(&page.OtherButton, Qt::LeftButton);
        // Decoded once at most (a file without bytes is not decoded).
        EXPECT_LE(Gdiplus::PictureDecodes() - decodes, 1);
        CString expected;
        expected.Format("无法读取图片文件：%s", path.GetString());
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{expected});
        EXPECT_EQ(Dialog->WorkStyle.FillType, 3);
        EXPECT_EQ(Dialog->WorkStyle.Texture.Name, CString("system_texture_resource5"));
        EXPECT_EQ(Dialog->WorkStyle.Texture.ResType, 5);
        EXPECT_EQ(Dialog->WorkStyle.Texture.StoreKind, STORE_TEXTURE);
        EXPECT_EQ(Dialog->WorkStyle.Texture.PathMode, 1);
        EXPECT_TRUE(page.Slots[24].Name.IsEmpty());
        EXPECT_TRUE(page.SlotNames[24].IsEmpty());
        EXPECT_EQ(page.ScrollRange, 100);
        EXPECT_EQ(page.ScrollBar.value(), 0);
        EXPECT_EQ(page.FirstSlot, 0);
        page.repaint();
        EXPECT_EQ(ToQString(page.NameLabel.Text), QStringLiteral("白色大理石"));
        EXPECT_EQ(Dialog->grab(sample).toImage().convertToFormat(QImage::Format_RGB32), before);
    }
    SetFileDialogHandler(previous);
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Current().FillType, 3);
    EXPECT_EQ(Current().Texture.Name, CString("system_texture_resource5"));
    EXPECT_EQ(Current().Texture.ResType, 5);
    EXPECT_EQ(Current().Texture.StoreKind, STORE_TEXTURE);
}

TEST_F(CFillmodeSetTest, PagesLeaveTheSampleAndButtonsFree)
{
    Open();
    for (const QWidget* page :
         {static_cast<QWidget*>(Dialog->GradientPage.get()), static_cast<QWidget*>(Dialog->PatternPage.get()),
          static_cast<QWidget*>(Dialog->TexturePage.get())})
    {
        EXPECT_FALSE(page->geometry().intersects(Dialog->SampleRect()));
        EXPECT_FALSE(page->geometry().intersects(Dialog->OkButton.geometry()));
        EXPECT_TRUE(Dialog->rect().contains(page->geometry()));
    }
    EXPECT_TRUE(Dialog->rect().contains(Dialog->SampleRect()));
}

namespace
{
// Columns of one device pixel each, black and white in turn: a picture that only a preview made of device
// pixels shows as it is; one made of logical pixels averages it to grey.
QString WriteDevicePixelStripes(const QTemporaryDir& dir, const QString& name, QSize size)
{
    QImage stripes(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QString path = dir.filePath(name);
    stripes.save(path, "PNG");
    return path;
}

// How many pixels along the middle row of the area (its edges left out) are neither near black nor near
// white, and how many are black.
std::pair<int, int> GreyAndBlackAcross(const QImage& image, const QRect& area)
{
    int grey = 0, black = 0;
    const int y = area.center().y();
    for (int x = area.left() + 3; x <= area.right() - 3; ++x)
    {
        const int level = qGray(image.pixel(x, y));
        grey += level > 40 && level < 215;
        black += level <= 40;
    }
    return {grey, black};
}
} // namespace

// On a screen of two device pixels per logical pixel, the sample and the texture thumbnails are made of
// the device pixels they cover: stripes one device pixel wide stay black and white. The test runs itself
// again in a process with that pixel ratio (it is fixed when the application starts).
TEST_F(CFillmodeSetTest, TexturePreviewsAreSharpAtTwoDevicePixelsPerPixel)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("2"))
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral(
                        "--gtest_filter=CFillmodeSetTest.TexturePreviewsAreSharpAtTwoDevicePixelsPerPixel")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    QTemporaryDir dir;
    Current().FillType = 3;
    Current().Texture.ResType = 24;
    Current().Texture.StoreKind = STORE_FILE;
    Current().Texture.PathMode = 2;
    // Sizes are known once the dialog has its font: the thumbnails are opened with a picture made for
    // them, the sample is then shown with one made for it.
    Current().Texture.Name = CString("/nowhere/none.png");
    Open();
    ASSERT_EQ(Dialog->devicePixelRatioF(), 2.0);
    const QSize cell = Dialog->TexturePage->CellRect(0, 0).size();
    const QSize sample = Dialog->SampleRect().size();
    Dialog.reset();
    Current().Texture.Name = FromQString(WriteDevicePixelStripes(dir, QStringLiteral("cell.png"), cell * 2));
    Open();
    Dialog->WorkStyle.Texture.Name =
        FromQString(WriteDevicePixelStripes(dir, QStringLiteral("sample.png"), sample * 2));
    Dialog->repaint();
    const CTextureDlg& page = *Dialog->TexturePage;

    const QImage shown = Dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), Dialog->size() * 2);
    const QRect sampleArea(Dialog->SampleRect().topLeft() * 2, sample * 2);
    // The custom picture's thumbnail: the first cell of the last row shown.
    const QRect cellArea(page.mapTo(Dialog.get(), page.CellRect(3, 0).topLeft()) * 2, cell * 2);
    for (const auto& [what, area] : {std::pair{"sample", sampleArea}, std::pair{"thumbnail", cellArea}})
    {
        const auto [grey, black] = GreyAndBlackAcross(shown, area);
        EXPECT_EQ(grey, 0) << what;
        EXPECT_GT(black, area.width() / 3) << what;
    }
}
