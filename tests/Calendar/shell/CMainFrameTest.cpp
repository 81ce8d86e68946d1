/*
 * Drives a whole main frame and checks what it shows and stores apart from the selection rules:
 * initial combos, galleries and status panes, pane texts, zoom, looks, ribbon minimising, print
 * preview and the layout definition. Input arrives as key and mouse events, triggered actions,
 * executed commands or direct calls to the frame, and results are read back from ribbon elements,
 * panes, the canvas and theEnvParam. Some states change in the idle pass, so those tests call
 * WaitForIdlePass before they look; others call UpdateCommandUI to get the states at once.
 */
#include "tests/Calendar/shell/MainFrameTestSupport.h"

#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonLayout.h"

#include <QAction>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace
{

// The colour a palette cell shows at its centre.
QRgb CellColor(RibbonGallery& gallery, const QImage& palette, int item)
{
    // The rectangle is in the palette widget's coordinates and is used on the grabbed image
    // unscaled, which fits a device pixel ratio of 1.
    const QRect cell = gallery.ItemRect(item);
    // Alpha is forced to 255 so that the result can be compared with the values of Rgb, whatever
    // alpha the image format delivers.
    return palette.pixel(cell.center()) | 0xFF000000;
}

QRgb Rgb(COLORREF color)
{
    // COLORREF keeps red in its lowest byte, QRgb in bits 16 to 23, so copying the number would
    // swap red and blue. Pure red 0x000000FF becomes 0xFFFF0000 here.
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

TEST_F(MainFrameTest, CreationFillsTheCombosGalleriesAndPanes)
{
    auto* sizes = Find<RibbonComboBox>(ID_COMBO3);
    ASSERT_NE(sizes, nullptr);
    // The order matters as much as the values: the size combo is selected by index, and the
    // selection tests count on 36 being at index 13.
    const QStringList expectedSizes = {u"8"_s,  u"9"_s,  u"10"_s, u"11"_s, u"12"_s, u"14"_s,
                                       u"16"_s, u"18"_s, u"20"_s, u"22"_s, u"24"_s, u"26"_s,
                                       u"28"_s, u"36"_s, u"48"_s, u"72"_s, u"96"_s};
    ASSERT_EQ(sizes->GetCount(), expectedSizes.size());
    for (int i = 0; i < sizes->GetCount(); ++i)
        EXPECT_EQ(sizes->GetItem(i), expectedSizes[i]);
    EXPECT_EQ(sizes->GetItem(sizes->GetCurSel()), u"20"_s);

    auto* faces = Find<RibbonComboBox>(ID_COMBO2);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->GetEditText(), u"宋体"_s);
    EXPECT_EQ(faces->GetItem(faces->GetCurSel()), u"宋体"_s) << "the alias is offered as a face";

    auto* years = Find<RibbonComboBox>(IDC_CALENDARYEAR);
    ASSERT_NE(years, nullptr);
    // Both end years are included: 2100 - 1900 + 1 = 201 entries, so a year's index is the year
    // minus 1900, 127 for 2027.
    ASSERT_EQ(years->GetCount(), 201);
    EXPECT_EQ(years->GetItem(0), u"1900年"_s);
    EXPECT_EQ(years->GetItem(200), u"2100年"_s);
    EXPECT_EQ(years->GetCurSel(), 2027 - 1900);
    auto* months = Find<RibbonComboBox>(IDC_CALENDARMONTH);
    ASSERT_NE(months, nullptr);
    ASSERT_EQ(months->GetCount(), 12);
    // Year and month come from the fixture, as nothing in this test sets them. Reading the entry
    // by its index checks the selection and the label together.
    EXPECT_EQ(months->GetItem(months->GetCurSel()), u"5月"_s);

    auto* shapes = Find<RibbonGallery>(IDC_SHAPEINSERT);
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->GetCount(), 26);
    EXPECT_EQ(shapes->GetIconsInRow(), 4);
    // -1 means that no cell is marked. The gallery offers shapes to insert and has no current one
    // to show.
    EXPECT_EQ(shapes->GetSelectedItem(), -1);
    auto* crop = Find<RibbonGallery>(IDC_PHOTOCLIP);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->GetGroupCount(), 1);
    EXPECT_EQ(crop->GetCount(), 24);
    EXPECT_EQ(crop->GetIconsInRow(), 6);
    EXPECT_EQ(crop->GetSelectedItem(), -1);

    EXPECT_EQ(PaneText(ID_STATUS_CURSORPOS), u"光标："_s);
    EXPECT_EQ(PaneText(ID_STATUS_SHAPESIZE), u"尺寸："_s);
    // The casts drop the fractions just as the pane does, so the comparison also holds for canvas
    // sizes that aren't whole numbers.
    EXPECT_EQ(PaneText(ID_STATUS_CANVASSIZE), u"%1,%2毫米,%3dpi"_s.arg(int(theEnvParam.CanvasWidth))
                                                  .arg(int(theEnvParam.CanvasHeight))
                                                  .arg(int(theEnvParam.CanvasDpi)));
    EXPECT_EQ(PaneText(ID_STATUS_PROMPT), QString());
    EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"100%"_s);
    auto* slider = Find<RibbonSlider>(ID_STATUS_ZOOMSLIDER);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(slider->GetRangeMin(), 0);
    EXPECT_EQ(slider->GetRangeMax(), 50);
}

TEST_F(MainFrameTest, ColourGalleriesNumberThemeStandardAndRecentColours)
{
    for (UINT id : {IDC_CALENDAR_MAIN_COLOR, IDC_WEEKEND_COLOR, IDC_HOLIDAY_COLOR})
    {
        auto* gallery = Find<RibbonGallery>(id);
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->GetGroupCount(), 2) << "no recent group while the list is empty";
        EXPECT_EQ(gallery->GetCount(), 70);
        EXPECT_EQ(gallery->GetIconsInRow(), 10);
        EXPECT_EQ(gallery->GetSelectedItem(), -1);
        ASSERT_EQ(gallery->GetSubItems().size(), 1);
        // The button for more colours has the id of its gallery plus 3. The three galleries depend
        // on this spacing, so renumbering one id alone breaks the match.
        EXPECT_EQ(gallery->GetSubItems()[0]->GetID(), id + 3);
        EXPECT_EQ(gallery->GetSubItems()[0]->GetText(), u"其它颜色(&C)"_s);
    }

    // The gallery reads the count while it is built, so it has to be rebuilt to gain the third
    // group: 70 + 3 = 73 cells.
    theEnvParam.RecentColorCount = 3;
    Frame().BuildColorGallery(IDC_WEEKEND_COLOR, IDC_WEEKEND_MORECOLOR);
    auto& gallery = *Find<RibbonGallery>(IDC_WEEKEND_COLOR);
    EXPECT_EQ(gallery.GetGroupCount(), 3);
    ASSERT_EQ(gallery.GetCount(), 73);
    EXPECT_EQ(gallery.GetSubItems().size(), 1) << "rebuilding replaces the more-colours button";

    QWidget* palette = gallery.Palette();
    // The palette is brought to its full size first, so that the grab covers the last row as well.
    palette->adjustSize();
    const QImage image = palette->grab().toImage();
    // Cells are numbered through the groups: 0 to 59 theme, 60 to 69 standard, from 70 recent. The
    // loops check the ends of each range, so an offset error shows: cell 69 must be
    // StandardColors[9] and cell 72 RecentColors[2].
    for (int item : {0, 9, 10, 59})
        EXPECT_EQ(CellColor(gallery, image, item), Rgb(theEnvParam.ThemeColors[item])) << item;
    for (int item : {60, 69})
        EXPECT_EQ(CellColor(gallery, image, item), Rgb(theEnvParam.StandardColors[item - 60])) << item;
    for (int item : {70, 72})
        EXPECT_EQ(CellColor(gallery, image, item), Rgb(theEnvParam.RecentColors[item - 70])) << item;
}

TEST_F(MainFrameTest, PaneSettersFormatMillimetresAndPrompts)
{
    // The negative value tells the two ways of cutting apart: rounding down would give -4, not -3.
    Frame().SetCursorPosText(12.9f, -3.7f);
    EXPECT_EQ(PaneText(ID_STATUS_CURSORPOS), u"12,-3毫米"_s) << "truncated toward zero";
    Frame().SetShapeSizeText(5.5f, 7.99f, TRUE);
    EXPECT_EQ(PaneText(ID_STATUS_SHAPESIZE), u"5,7毫米"_s);
    // FALSE empties the pane. The sizes passed with it are ignored, and the earlier text doesn't
    // stay.
    Frame().SetShapeSizeText(5.5f, 7.99f, FALSE);
    EXPECT_EQ(PaneText(ID_STATUS_SHAPESIZE), QString());
    Frame().SetPromptText("单击鼠标左键确定起点");
    EXPECT_EQ(PaneText(ID_STATUS_PROMPT), u"提示：单击鼠标左键确定起点"_s);
    // An empty prompt also drops the 提示： prefix, so no bare label is left in the pane.
    Frame().SetPromptText("");
    EXPECT_EQ(PaneText(ID_STATUS_PROMPT), QString());

    theEnvParam.CanvasWidth = 148.9f;
    theEnvParam.CanvasHeight = 105.0f;
    // Close enough to 300 that rounding would show 300; the pane must cut it to 299.
    theEnvParam.CanvasDpi = 299.99f;
    Frame().UpdateCanvasSizePane();
    EXPECT_EQ(PaneText(ID_STATUS_CANVASSIZE), u"148,105毫米,299dpi"_s);
}

TEST_F(MainFrameTest, ZoomSliderMovedByTheUserSetsLevelFactorPaneAndCanvas)
{
    auto* slider = Find<RibbonSlider>(ID_STATUS_ZOOMSLIDER);
    ASSERT_NE(slider, nullptr);
    // Starts away from 5 so that the write made by the slider command can be seen.
    theEnvParam.ZoomFactors[6] = 3.75f;

    // The key goes to the inner Qt slider, so the change takes the same path as a user's and runs
    // the zoom command. The end position 50 means level 6 with factor 50 / 10 = 5.
    QTest::keyClick(slider->Slider(), Qt::Key_End);
    EXPECT_EQ(slider->GetPos(), 50);
    EXPECT_EQ(m_canvas.ZoomLevel, 6);
    EXPECT_EQ(theEnvParam.ZoomFactors[6], 5.0f);
    EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"500%"_s);

    QTest::keyClick(slider->Slider(), Qt::Key_Home);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(m_canvas.ZoomLevel, 1);
    EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"100%"_s);

    // A click on the zoom-in button is a step of 10: level 2.
    QTest::mouseClick(slider->ZoomInButton(), Qt::LeftButton);
    EXPECT_EQ(slider->GetPos(), 10);
    EXPECT_EQ(m_canvas.ZoomLevel, 2);
    EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"150%"_s) << "level 2's factor is 1.5";
}

TEST_F(MainFrameTest, ZoomPanesFollowTheLevelWithoutZoomingTheCanvas)
{
    auto* slider = Find<RibbonSlider>(ID_STATUS_ZOOMSLIDER);
    ASSERT_NE(slider, nullptr);
    m_canvas.ZoomLevel = 6;
    theEnvParam.ZoomFactors[6] = 3.75f;
    // The opposite direction to the slider test: the level is given and the panes follow. Level 6
    // takes its position from the factor, 3.75 x 10 = 37.5, cut to 37. Had the slider's command
    // run, the factor would have become 3.7.
    Frame().UpdateZoomPanes(6);
    EXPECT_EQ(slider->GetPos(), 37);
    EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"375%"_s);
    EXPECT_EQ(m_canvas.ZoomLevel, 6) << "the slider's command did not run";
    EXPECT_EQ(theEnvParam.ZoomFactors[6], 3.75f);

    // Below level 6 the position goes by level, 10 x (3 - 1) = 20, while the percentage comes from
    // the level's factor, 2.5.
    Frame().UpdateZoomPanes(3);
    EXPECT_EQ(slider->GetPos(), 20);
    EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"250%"_s);
    // Levels outside the table are ignored: the position 20 and the text 250% are left over from
    // level 3.
    for (int level : {7, -1})
    {
        Frame().UpdateZoomPanes(level);
        EXPECT_EQ(slider->GetPos(), 20) << level;
        EXPECT_EQ(PaneText(ID_STATUS_ZOOM), u"250%"_s) << level;
    }
}

TEST_F(MainFrameTest, LookMenuSwitchesRadioProfileAndColours)
{
    // The radio mark is set by the idle pass, so it can't be checked straight after creation.
    WaitForIdlePass();
    EXPECT_EQ(m_application.AppLook, ID_VIEW_APPLOOK_OFF_2007_BLUE);
    EXPECT_TRUE(Find(ID_VIEW_APPLOOK_OFF_2007_BLUE)->IsRadio());

    RibbonElement* silver = Find(ID_VIEW_APPLOOK_OFF_2007_SILVER);
    ASSERT_NE(silver, nullptr);
    ASSERT_NE(silver->Action(), nullptr);
    silver->Action()->trigger();
    WaitForIdlePass();

    EXPECT_EQ(m_application.AppLook, ID_VIEW_APPLOOK_OFF_2007_SILVER);
    EXPECT_EQ(ApplicationLook::Current(), ID_VIEW_APPLOOK_OFF_2007_SILVER);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              ApplicationLook::Palette(ID_VIEW_APPLOOK_OFF_2007_SILVER).color(QPalette::Window));
    EXPECT_TRUE(silver->IsRadio());
    EXPECT_FALSE(Find(ID_VIEW_APPLOOK_OFF_2007_BLUE)->IsRadio());
    // A second profile object opened on the same file shows that the look has reached the disk and
    // not just the memory of m_profile.
    AppProfile reread(m_dir.filePath(u"profile.ini"_s));
    EXPECT_EQ(reread.GetProfileInt("Workspace", "ApplicationLook", 0), ID_VIEW_APPLOOK_OFF_2007_SILVER);

    // The next frame starts in the stored look.
    CreateFrame();
    // The new frame has to read the stored look. Without that, it would start in blue, as the
    // frame at the top of this test did.
    EXPECT_EQ(m_application.AppLook, ID_VIEW_APPLOOK_OFF_2007_SILVER);
    EXPECT_EQ(ApplicationLook::Current(), ID_VIEW_APPLOOK_OFF_2007_SILVER);
}

TEST_F(MainFrameTest, StoredLookOutsideTheLooksStartsBlue)
{
    for (int stored : {205, 210, 220, 9999})
    {
        // Written before CreateFrame, because the frame reads the stored look while it is created.
        // A number that isn't one of the looks must not reach AppLook.
        m_profile->WriteProfileInt("Workspace", "ApplicationLook", stored);
        CreateFrame();
        EXPECT_EQ(m_application.AppLook, ID_VIEW_APPLOOK_OFF_2007_BLUE) << stored;
        EXPECT_EQ(ApplicationLook::Current(), ID_VIEW_APPLOOK_OFF_2007_BLUE) << stored;
    }
}

TEST_F(MainFrameTest, ToggleMinimisesTheRibbonAndTellsItsTexts)
{
    WaitForIdlePass();
    RibbonElement* toggle = Find(IDC_TOGGLEPANEL);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->IsEnabled());
    // The text names what the next click will do, not the present state, so it changes when the
    // ribbon is minimised.
    EXPECT_EQ(toggle->GetText(), u"功能区最小化"_s);
    EXPECT_EQ(toggle->GetDescription(), u"仅显示功能区上选项卡的名称。"_s);

    auto* button = qobject_cast<QToolButton*>(toggle->Widget());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The click changes the ribbon, but the button's text follows in the idle pass.
    WaitForIdlePass();
    EXPECT_TRUE(Frame().GetRibbonBar()->IsMinimized());
    EXPECT_EQ(toggle->GetText(), u"展开功能区"_s);
    EXPECT_EQ(toggle->GetDescription(), u"显示功能区，以便它始终展开，甚至在单击命令后也展开。"_s);

    QTest::mouseClick(button, Qt::LeftButton);
    WaitForIdlePass();
    EXPECT_FALSE(Frame().GetRibbonBar()->IsMinimized());
    EXPECT_EQ(toggle->GetText(), u"功能区最小化"_s);
}

namespace
{

// The main view's part in printing: the preview command opens the frame's preview window with its page.
class FakePrintingView : public CommandTarget
{
public:
    // Both handlers capture this, and the preview handler also holds the frame by reference. The
    // view must therefore stay where it is, and the frame must outlive it.
    explicit FakePrintingView(CMainFrame& frame)
    {
        OnCommand(ID_FILE_PRINT, [this] { ++Prints; });
        OnCommand(ID_FILE_PRINT_PREVIEW,
                  [this, &frame]
                  {
                      ++Previews;
                      // ShowPrintPreview is given the page renderer as a callback, so the view
                      // draws the pages while the frame owns the window.
                      frame.ShowPrintPreview([this](QPrinter*) { ++PagesRendered; });
                  });
    }
    int Prints = 0;
    int Previews = 0;
    int PagesRendered = 0;
};

} // namespace

TEST_F(MainFrameTest, PrintPreviewIsCheckedWhileOpenAndPrintingClosesIt)
{
    FakePrintingView view(Frame());
    // Stands in for the main view, so the commands that the frame passes on arrive at the
    // counters.
    Frame().Router().SetTarget(CommandRouter::View, &view);

    // The ribbon's IDC_ command is handled by the frame, which passes it on to the view as
    // ID_FILE_PRINT_PREVIEW; the view then calls back into the frame to open the window.
    EXPECT_TRUE(Frame().ExecuteCommand(IDC_FILE_PRINT_PREVIEW, CommandSource::Click));
    EXPECT_EQ(view.Previews, 1);
    ASSERT_TRUE(Frame().IsPrintPreviewShown());
    Frame().UpdateCommandUI();
    EXPECT_EQ(Find(IDC_FILE_PRINT_PREVIEW)->GetCheck(), 1);

    EXPECT_TRUE(Frame().ExecuteCommand(IDC_FILE_PRINT_DIRECT, CommandSource::Click));
    EXPECT_EQ(view.Prints, 1) << "one print, through the view";
    EXPECT_FALSE(Frame().IsPrintPreviewShown());
    Frame().UpdateCommandUI();
    EXPECT_EQ(Find(IDC_FILE_PRINT_PREVIEW)->GetCheck(), 0);

    // Printing has closed the preview, so the first call opens one and the second replaces it. The
    // command isn't a toggle: both calls reach the view, which brings the count from 1 to 3.
    Frame().ExecuteCommand(IDC_FILE_PRINT_PREVIEW, CommandSource::Click);
    Frame().ExecuteCommand(IDC_FILE_PRINT_PREVIEW, CommandSource::Click);
    EXPECT_EQ(view.Previews, 3);
    EXPECT_TRUE(Frame().IsPrintPreviewShown()) << "the old preview closed, a new one open";
    // view is a local object, so the router has to let go of it before the test ends.
    Frame().Router().SetTarget(CommandRouter::View, nullptr);
}

TEST_F(MainFrameTest, LayoutHoldsTheTabsPanelsAndKeyTips)
{
    RibbonBar& bar = *Frame().GetRibbonBar();
    ASSERT_EQ(bar.GetCategoryCount(), 2);
    EXPECT_EQ(bar.GetCategoryLabel(0), u"主页"_s);
    EXPECT_EQ(bar.GetCategoryLabel(1), u"查看"_s);
    EXPECT_EQ(bar.ApplicationButton()->text(), u"文件"_s);

    RibbonLayout layout;
    // Loaded a second time from the resource, because key tips and the recent list's settings are
    // checked on the definition, not on the built bar. The assertion guards the indexing of Tabs
    // and Panels below.
    ASSERT_TRUE(layout.Load(u":/shell/MainFrameRibbon.xml"_s)) << layout.ErrorText().toStdString();
    EXPECT_EQ(layout.Application.KeyTip, u"F"_s);
    EXPECT_TRUE(layout.Application.HasRecentList);
    EXPECT_EQ(layout.Application.RecentLabel, u"最近使用的文档"_s);
    EXPECT_EQ(layout.Application.RecentWidth, 300);
    EXPECT_EQ(layout.Tabs[0].KeyTip, u"H"_s);
    EXPECT_EQ(layout.Tabs[0].Panels[0].Label, u"剪贴板"_s);
    EXPECT_EQ(layout.Tabs[0].Panels[0].KeyTip, u"D"_s);
    // An empty KeyTip stands for an element without one. Labels keep their & mnemonics, so the
    // comparison is with the raw text of the definition.
    const struct
    {
        UINT Id;
        const char16_t* Label;
        const char16_t* KeyTip;
    } elements[] = {
        {ID_FILE_PRINT, u"打印", u"P"},
        {IDC_TOGGLEPANEL, u"功能区最小化", u"T"},
        {ID_EDIT_PASTE, u"粘贴", u"V"},
        {ID_EDIT_CUT, u"剪切", u"X"},
        {ID_EDIT_COPY, u"复制", u"C"},
        {ID_EDIT_SELECT_ALL, u"全选", u"A"},
        {IDC_SHAPEINSERT, u"图形", u"S"},
        {59393, u"状态栏", u"S"},
        {IDD_FILLMODEALTERNATE, u"按翼边方式组合", u""},
        {IDC_ROTATE180, u"旋转180度(&T)", u""},
        {IDD_ALIGNCROSS, u"横向等距(&S)", u""},
        {IDC_WEEK_ALL, u"全部排列", u""},
        {IDC_TEXTALIGNMENT_BOTTOM, u"置于底部(&B)", u""},
        {IDC_ZOOMOUT, u"放大", u""},
        {IDC_ZOOMIN, u"缩小", u""},
        {ID_VIEW_APPLOOK_WINDOWS_7, u"Windows 7(&D)", u""},
        {ID_APP_EXIT, u"退出(&X)", u""},
    };
    for (const auto& expected : elements)
    {
        const RibbonElementDef* definition = layout.FindElement(expected.Id);
        // Ends the test on a missing id, since the next two lines dereference the definition.
        ASSERT_NE(definition, nullptr) << expected.Id;
        EXPECT_EQ(definition->Label, QString::fromUtf16(expected.Label)) << expected.Id;
        EXPECT_EQ(definition->KeyTip, QString::fromUtf16(expected.KeyTip)) << expected.Id;
    }
    const QList<UINT> quick = bar.GetQuickAccessCommands();
    EXPECT_EQ(quick, (QList<UINT>{IDD_FILE_NEW, IDD_FILE_OPEN, IDD_FILE_SAVE, ID_EDIT_UNDO, ID_EDIT_REDO}));
    // Redo belongs to the quick access commands but is hidden at first, so being in the list and
    // being shown are two separate properties.
    EXPECT_FALSE(bar.IsQuickAccessShown(ID_EDIT_REDO));
    EXPECT_TRUE(bar.IsQuickAccessShown(ID_EDIT_UNDO));
}
