// The ribbon's calendar panel, colour galleries, crop gallery, vertical alignment, "插入字符", the style
// dialogs and the messages the frame passes on, clicked on the real ribbon of the running designer over
// its real canvas.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CMainFrameCalendarSetup.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "Calendar/shell/dialogs/CSetfontLeading.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonGallery.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ModalDialogSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// The recent colours the commands write, put back after each test, and the format preview ended (the
// application fixture puts the calendar parameters back).
class SavedRecentColors
{
public:
    // Takes the whole array, not just the first RecentColorCount entries, so slots beyond the
    // count also come back unchanged. As a fixture member this runs before SetUp sets the count to
    // 0.
    SavedRecentColors()
    {
        const CEnvParam& env = theEnvParam;
        std::copy(std::begin(env.RecentColors), std::end(env.RecentColors), m_recent);
        m_recentCount = env.RecentColorCount;
    }
    // Runs when the fixture object is destroyed, after TearDown, and also when a test stopped at a
    // failed ASSERT. The preview flag is forced to 0 rather than restored, so a test that ends
    // mid-preview leaves nothing active for the next one.
    ~SavedRecentColors()
    {
        CEnvParam& env = theEnvParam;
        std::copy(std::begin(m_recent), std::end(m_recent), env.RecentColors);
        env.RecentColorCount = m_recentCount;
        env.FormatPreviewActive = 0;
    }
    // A copy would write the same colours back a second time when it is destroyed.
    SavedRecentColors(const SavedRecentColors&) = delete;
    SavedRecentColors& operator=(const SavedRecentColors&) = delete;

private:
    COLORREF m_recent[CEnvParam::PaletteSize] = {};
    int m_recentCount = 0;
};

// Records, in order, which watched objects a window message reached.
class MessageWatch : public QObject
{
public:
    explicit MessageWatch(UINT message) : m_message(message) {}
    // The object pointer is kept for comparison only and the name is not copied, so pass a string
    // literal. An object may be added while a modal dialog is already running, as the format
    // dialog is further down.
    void Watch(QObject* object, const char* name)
    {
        m_names.push_back({object, name});
        object->installEventFilter(this);
    }
    std::vector<std::string> Seen;
    std::vector<std::pair<WPARAM, LPARAM>> Parameters;

protected:
    // Seen and Parameters grow together, so entry i of one belongs to entry i of the other.
    // Delivery order across several objects shows because they all share this one filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (WindowMessageEvent::MessageOf(event) == m_message)
            for (const auto& [object, name] : m_names)
                if (object == watched)
                {
                    Seen.push_back(name);
                    // The cast is valid only because MessageOf has already matched the event to
                    // the watched message.
                    auto* message = static_cast<WindowMessageEvent*>(event);
                    Parameters.push_back({message->WParam, message->LParam});
                }
        // Returning false lets the event go on to its target, so watching does not change what the
        // program does.
        return false;
    }

private:
    UINT m_message;
    std::vector<std::pair<QObject*, const char*>> m_names;
};

class CalendarCommandsTest : public AppTest
{
protected:
    // The window is shown and exposed first because the tests click at real widget positions. The
    // shared settings are set after the designer has started, so nothing done at start can
    // overwrite them.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        m_frame->resize(1900, 900);
        m_frame->show();
        QApplication::setActiveWindow(m_frame);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));

        theEnvParam.SetCalendarDefaults();
        P().Year = 2012;
        P().Month = 1; // the 1st is a Sunday
        P().ShowLunar = 0;
        P().WeekLayout = 1;
        // Must come before the galleries are rebuilt below, since they show a group of recent
        // colours.
        theEnvParam.RecentColorCount = 0;
        theEnvParam.CurrentFitToFrame = 0;
        // Each gallery's "more colours" command has the id three above the gallery's own, which is
        // why id + 3 is passed. A change to the numbering in CommandIds.h breaks this loop.
        for (UINT id : {IDC_CALENDAR_MAIN_COLOR, IDC_WEEKEND_COLOR, IDC_HOLIDAY_COLOR})
            m_frame->BuildColorGallery(id, id + 3);
        // Cleared last, so that a later IsModified reflects the test's own commands and not this
        // setup.
        m_app->Document()->SetModifiedFlag(FALSE);
    }

    // A reference to the live settings: writing through it changes what the next command reads.
    static CalendarSettings& P() { return theEnvParam.CalendarParams; }
    // Gives null both for an unknown id and for an element of another type than T.
    template <class T = RibbonElement> T* Find(UINT id) { return qobject_cast<T*>(m_frame->FindByID(id)); }
    void Idle() { WaitForIdlePass(*m_frame); }

    // Waits for an idle pass first so that the enabled state is up to date. A failed ASSERT here
    // leaves only this helper, not the calling test, so the test's later checks still run.
    void ClickButton(UINT id)
    {
        Idle();
        RibbonElement* element = Find(id);
        ASSERT_NE(element, nullptr) << id;
        ASSERT_TRUE(element->IsEnabled()) << id;
        QWidget* widget = element->Widget();
        ASSERT_NE(widget, nullptr) << id;
        // The click lands 6 pixels from the left edge, which on a split button is the command part
        // and not the arrow at the right.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    }
    // Opens the menu of an element by its arrow and clicks one of its items.
    void ClickMenuItem(QToolButton* button, UINT id)
    {
        Idle();
        RibbonElement* item = Find(id);
        ASSERT_NE(item, nullptr) << id;
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr) << id;
        // Queued before the click because the click opens the menu and does not return until the
        // menu closes; the timer then fires inside the menu's own event loop. With the menu as
        // context object, the call is dropped if the menu is destroyed first.
        QTimer::singleShot(0, menu,
                           [menu, item]
                           {
                               ASSERT_TRUE(menu->isVisible());
                               QTest::mouseClick(menu, Qt::LeftButton, {},
                                                 menu->actionGeometry(item->Action()).center());
                           });
        // Four pixels from the right edge is the arrow part, which opens the menu instead of
        // running the button's own command.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    }
    void ClickMenuItem(UINT parentId, UINT id)
    {
        auto* button = qobject_cast<QToolButton*>(Find(parentId)->Widget());
        ASSERT_NE(button, nullptr);
        ClickMenuItem(button, id);
    }
    // The index counts through all groups in a row. In the colour galleries the theme colours
    // start at 0, the standard colours at 60 and the recent ones at 70, so 62 is
    // StandardColors[2].
    void PickGalleryItem(UINT id, int index)
    {
        Idle();
        auto* gallery = Find<RibbonGallery>(id);
        ASSERT_NE(gallery, nullptr);
        ASSERT_TRUE(gallery->IsEnabled());
        // Scheduled ahead of the click for the same reason as in ClickMenuItem: the opened palette
        // holds the click until something is picked.
        QTimer::singleShot(0, gallery->Menu(),
                           [gallery, index]
                           {
                               QWidget* palette = gallery->Palette();
                               ASSERT_TRUE(palette->isVisible());
                               QTest::mouseClick(palette, Qt::LeftButton, {},
                                                 gallery->ItemRect(index).center());
                           });
        QToolButton* button = gallery->Button();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    }
    // Clicks the left part of the split button, which runs the gallery's command without any item
    // being picked.
    void ClickGalleryButton(UINT id)
    {
        Idle();
        QToolButton* button = Find<RibbonGallery>(id)->Button();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    void ClickMoreColours(UINT galleryId, UINT moreId)
    {
        ClickMenuItem(Find<RibbonGallery>(galleryId)->Button(), moreId);
    }
    // Opens the combo's list and picks an item with the keyboard.
    void PickComboItem(UINT id, int index)
    {
        Idle();
        auto* element = Find<RibbonComboBox>(id);
        ASSERT_TRUE(element->IsEnabled());
        QComboBox* combo = element->ComboBox();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        // This only moves the highlight. The Return key then confirms it, so the combo reports a
        // choice made by the user, which a plain change of its index would not do.
        list->setCurrentIndex(combo->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
    }

    // "间距": "1.5倍行距" picked, then the dialog ended by one of its buttons.
    void RunSpacingDialog(CDlgButton CSetfontLeading::*button)
    {
        // The handler has to be registered before the button is clicked, since the click returns
        // only when the modal dialog has ended.
        WhenModalOpens(
            [button](QDialog* dialog)
            {
                auto* spacing = qobject_cast<CSetfontLeading*>(dialog);
                ASSERT_NE(spacing, nullptr);
                spacing->LineSpacingCombo.setCurrentIndex(1);
                // Setting the index from code does not emit activated, the signal a user's pick
                // gives, so it is emitted by hand.
                emit spacing->LineSpacingCombo.activated(1);
                (spacing->*button).click();
            });
        ClickButton(IDC_FONTGAP);
    }
    // "日历" then a click on the page: the new block is the focus object.
    CCalendarImage* InsertCalendar()
    {
        // The button only arms the tool; the block is made by the click on the canvas that
        // follows. Returns null if no calendar gets the focus in time, so callers that use the
        // pointer should check it.
        ClickButton(IDC_CALENDARINSERT);
        EXPECT_EQ(m_canvas->ToolMode, TOOL_CALENDAR);
        QTest::mouseClick(m_view->CanvasWindow()->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        EXPECT_TRUE(WaitFor([&] { return FocusCalendar() != nullptr; }));
        return FocusCalendar();
    }
    // Null when nothing is focused, the index is out of range or the focused object is no
    // calendar. Call it again after each command instead of keeping the old pointer, because a
    // rebuild or an undo step may put another object in its place.
    CCalendarImage* FocusCalendar()
    {
        if (m_canvas->FocusIndex < 0 || m_canvas->FocusIndex >= m_canvas->Elements.GetSize())
            return nullptr;
        return dynamic_cast<CCalendarImage*>(m_canvas->Elements[m_canvas->FocusIndex]);
    }
    // The returned pointer is a plain view of an object owned by Elements, valid only while that
    // element stays in place. The object becomes the sole selection and the focus, which the
    // ribbon commands act on.
    CArtfont* AddWordArt()
    {
        auto art = std::make_unique<CArtfont>();
        art->Text = "AB";
        // One style for each of the two characters of "AB".
        for (int i = 0; i < 2; ++i)
            art->Styles.Add(std::make_unique<CFontstyle>());
        art->Frame = RectF(20, 20, 120, 60);
        art->Dirty = TRUE;
        CArtfont* raw = art.get();
        const int index = m_canvas->Elements.Add(std::move(art));
        m_canvas->ZOrder.Add(static_cast<UINT>(index));
        m_canvas->Selection.RemoveAll();
        m_canvas->Selection.Add(static_cast<UINT>(index));
        m_canvas->FocusIndex = index;
        return raw;
    }
    // Red ink of day cells by column class (1 Sunday, 2 Saturday, 0 weekdays) in the rendered block.
    int RedInk(CCalendarImage* calendar, int columnClass)
    {
        // Forces a new rendering, so that the count reflects the present colours and not an
        // earlier bitmap.
        calendar->Dirty = TRUE;
        // Scale 1 lets the item frames below be used directly as pixel positions in the bitmap.
        Gdiplus::Bitmap* bitmap = calendar->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        EXPECT_NE(bitmap, nullptr);
        if (bitmap == nullptr)
            return 0;
        int ink = 0;
        for (int i = 0; i < calendar->Items.GetSize(); ++i)
        {
            CArtfont* item = calendar->Items[i];
            // Item kinds of day cells follow one another from ITEM_DAY, so the column class is
            // simply added. Cells without text, before the 1st or after the last day, are passed
            // over.
            if (item->ItemKind != ITEM_DAY + columnClass || item->Text.IsEmpty())
                continue;
            const RectF& f = item->Frame;
            // The frame is clipped to the bitmap, so a cell reaching past an edge never reads
            // outside it.
            for (int y = std::max(0, int(f.Y)); y < std::min(int(bitmap->GetHeight()), int(f.Y + f.Height));
                 ++y)
                for (int x = std::max(0, int(f.X)); x < std::min(int(bitmap->GetWidth()), int(f.X + f.Width));
                     ++x)
                {
                    const Gdiplus::ARGB argb = bitmap->Pixel(x, y);
                    // Only nearly opaque, pure red pixels count: 0xFFFF0000 does, while a soft
                    // glyph edge such as 0x80FF0000 has alpha 128 and does not. Red is the high
                    // colour byte here, unlike in a COLORREF, where it is the low one.
                    if ((argb >> 24) > 200 && (argb & 0xFFFFFF) == 0xFF0000)
                        ++ink;
                }
        }
        return ink;
    }

    SavedStyle m_savedStyle;
    // Constructed with the fixture, hence before SetUp changes the values it saves.
    SavedRecentColors m_savedColours;
};

} // namespace

TEST_F(CalendarCommandsTest, YearMonthAndWeeksRebuildTheFocusedCalendarInFull)
{
    CCalendarImage* calendar = InsertCalendar();
    ASSERT_NE(calendar, nullptr);
    m_app->Document()->SetModifiedFlag(FALSE);

    // A full rebuild takes groups whose flags are down too.
    P().TitleColor = RGB(1, 2, 3);
    // With every flag down, only a rebuild that ignores the flags can bring the new title colour
    // into the block, which the check on Items[0] below relies on.
    theEnvParam.CalendarChanges.SetAll(0);
    const int undoBefore = m_canvas->UndoIndex;
    PickComboItem(IDC_CALENDARYEAR, 0);
    EXPECT_EQ(P().Year, 1900);
    calendar = FocusCalendar();
    EXPECT_EQ(calendar->Year, 1900);
    // One pick in the list is exactly one undo step.
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore + 1);
    EXPECT_TRUE(m_app->Document()->IsModified());
    EXPECT_EQ(calendar->Items[0]->GetCharStyle(0, 0)->FillColor, RGB(1, 2, 3));

    // The list starts at 1900, so entry 200 is 2100. Months count from entry 0 as January, so
    // entry 1 below is month 2.
    PickComboItem(IDC_CALENDARYEAR, 200);
    EXPECT_EQ(P().Year, 2100);
    EXPECT_EQ(FocusCalendar()->Year, 2100);
    PickComboItem(IDC_CALENDARMONTH, 1);
    EXPECT_EQ(P().Month, 2);
    EXPECT_EQ(FocusCalendar()->Month, 2);

    // The order matters: the layout starts at 1, so beginning with 2 and ending with 1 makes every
    // click a real change.
    const struct
    {
        UINT Id;
        int Layout;
    } weeks[] = {{IDC_WEEK_TWO, 2}, {IDC_WEEK_ALL, 4}, {IDC_WEEK_THREE, 3}, {IDC_WEEK_SINGLE, 1}};
    for (const auto& week : weeks)
    {
        ClickMenuItem(IDC_CALENDAR_WEEK, week.Id);
        EXPECT_EQ(P().WeekLayout, week.Layout) << week.Id;
        EXPECT_EQ(FocusCalendar()->WeekLayout, week.Layout) << week.Id;
    }
}

TEST_F(CalendarCommandsTest, LunarToggleRebuildsOnlyTheFlaggedGroups)
{
    InsertCalendar();
    P().TitleColor = RGB(1, 2, 3);
    // Lowered after the title colour was written, so the toggle has no reason to carry that colour
    // into the block.
    theEnvParam.CalendarChanges.SetAll(0);
    const int undoBefore = m_canvas->UndoIndex;
    ClickButton(IDC_SIMPLECALENDAR);
    EXPECT_EQ(P().ShowLunar, 1);
    CCalendarImage* calendar = FocusCalendar();
    EXPECT_EQ(calendar->ShowLunar, 1);
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore + 1);
    // Day texts renewed with a lunar line; the unflagged title colour stays as it was.
    CArtfont* day = calendar->Items[calendar->Items.GetSize() - 1];
    // The last item is a day cell; its lunar text is a second line, so a line break shows that the
    // text was renewed.
    EXPECT_NE(day->Text.Find('\n'), -1);
    EXPECT_NE(calendar->Items[0]->GetCharStyle(0, 0)->FillColor, RGB(1, 2, 3));
    // The flags the rebuild has used must be down again, or the next partial rebuild would repeat
    // them.
    for (int i = 0; i < CalendarChangeFlags::Count; ++i)
        EXPECT_EQ(theEnvParam.CalendarChanges[i], 0) << i;

    // The second click takes the setting from 1 back to 0, so the command is a toggle and not a
    // switch that only turns on.
    ClickButton(IDC_SIMPLECALENDAR);
    EXPECT_EQ(P().ShowLunar, 0);
    EXPECT_EQ(FocusCalendar()->ShowLunar, 0);
}

TEST_F(CalendarCommandsTest, WithoutACalendarOnlyTheSettingsChange)
{
    CArtfont* art = AddWordArt();
    Idle();
    const int undoBefore = m_canvas->UndoIndex;
    // The ribbon keeps these disabled without a calendar; reached by id they still write the settings.
    auto* years = Find<RibbonComboBox>(IDC_CALENDARYEAR);
    years->SelectItem(3);
    // Invoke reaches the handler directly, without the enabled check a click would meet.
    m_frame->Invoke(CommandEvent{IDC_CALENDARYEAR, CommandCode::SelectionChanged});
    EXPECT_EQ(P().Year, 1903);
    for (UINT id : {IDC_WEEK_THREE, IDC_SIMPLECALENDAR})
        m_frame->Invoke(CommandEvent{id});
    // Unlike the year, these two settings stay as they were: the layout would read 3 and the lunar
    // flag 1 had the commands acted.
    EXPECT_EQ(P().WeekLayout, 1);
    EXPECT_EQ(P().ShowLunar, 0);
    // Writing the year alone takes no undo snapshot and does not mark the document as modified.
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore);
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_EQ(m_canvas->Elements[m_canvas->FocusIndex], art);
}

TEST_F(CalendarCommandsTest, ThemeColourPickedTwiceIsRecentOnceAndColoursTheCalendar)
{
    InsertCalendar();
    theEnvParam.CalendarChanges.SetAll(0);
    const COLORREF theme = theEnvParam.ThemeColors[3];
    PickGalleryItem(IDC_CALENDAR_MAIN_COLOR, 3);
    PickGalleryItem(IDC_CALENDAR_MAIN_COLOR, 3);
    // A colour already in the recent list is not added again when picked from the gallery.
    EXPECT_EQ(theEnvParam.RecentColorCount, 1);
    EXPECT_EQ(theEnvParam.RecentColors[0], theme);
    // The main colour drives both the weekday headings and the dates.
    EXPECT_EQ(P().WeekdayColor, theme);
    EXPECT_EQ(P().DateColor, theme);
    // Every colour gallery shows the recent group, and none keeps a selection.
    for (UINT id : {IDC_CALENDAR_MAIN_COLOR, IDC_WEEKEND_COLOR, IDC_HOLIDAY_COLOR})
    {
        // Theme, standard and recent. All three galleries are rebuilt, not just the one that was
        // clicked.
        EXPECT_EQ(Find<RibbonGallery>(id)->GetGroupCount(), 3) << id;
        EXPECT_EQ(Find<RibbonGallery>(id)->GetSelectedItem(), -1) << id;
    }
    CCalendarImage* calendar = FocusCalendar();
    for (int i = 0; i < calendar->Items.GetSize(); ++i)
    {
        CArtfont* item = calendar->Items[i];
        // ITEM_DAY itself is the weekday class; Saturdays and Sundays have kinds of their own and
        // take the weekend colour. One filled cell is enough for the check.
        if (item->ItemKind == ITEM_DAY && !item->Text.IsEmpty())
        {
            EXPECT_EQ(item->GetCharStyle(0, 0)->FillColor, theme);
            break;
        }
    }

    // A recent colour picked from the recent group applies its own colour; the list stays.
    PickGalleryItem(IDC_HOLIDAY_COLOR, 70);
    // Entry 70 is the first recent colour, the theme colour picked above, and it must reach the
    // holiday setting although another gallery put it there.
    EXPECT_EQ(P().HolidayColor, theme);
    EXPECT_EQ(theEnvParam.RecentColorCount, 1);
}

TEST_F(CalendarCommandsTest, EleventhRecentColourDropsTheOldest)
{
    InsertCalendar();
    // Each slot gets a distinct red value, 10 + i, so that a shift by one place can be seen.
    for (int i = 0; i < CEnvParam::PaletteSize; ++i)
        theEnvParam.RecentColors[i] = RGB(10 + i, 20, 30);
    theEnvParam.RecentColorCount = CEnvParam::PaletteSize;
    // The array was written directly, so the gallery has to be rebuilt to show it.
    m_frame->BuildColorGallery(IDC_WEEKEND_COLOR, IDC_WEEKEND_MORECOLOR);
    PickGalleryItem(IDC_WEEKEND_COLOR, 62);
    const COLORREF added = theEnvParam.StandardColors[2];
    EXPECT_EQ(theEnvParam.RecentColorCount, CEnvParam::PaletteSize);
    // Everything moves down one slot: the colour with red 10 is gone, slot 0 now holds 11, and the
    // last slot is free for the new colour.
    for (int i = 0; i < CEnvParam::PaletteSize - 1; ++i)
        EXPECT_EQ(theEnvParam.RecentColors[i], RGB(11 + i, 20, 30)) << i;
    EXPECT_EQ(theEnvParam.RecentColors[CEnvParam::PaletteSize - 1], added);
    // One weekend pick sets Sunday and Saturday together.
    EXPECT_EQ(P().SundayColor, added);
    EXPECT_EQ(P().SaturdayColor, added);
}

TEST_F(CalendarCommandsTest, MoreColoursAddsEveryChoiceAndCancelChangesNothing)
{
    InsertCalendar();
    RecordingColorDialog dialogs;
    const COLORREF chosen = RGB(12, 34, 56);
    // The answer is queued before the click, because the dialog takes it while it is open.
    dialogs.Confirm(chosen);
    ClickMoreColours(IDC_HOLIDAY_COLOR, IDC_HOLIDAY_MORECOLOR);
    dialogs.Confirm(chosen);
    ClickMoreColours(IDC_HOLIDAY_COLOR, IDC_HOLIDAY_MORECOLOR);
    // Black both times: the second opening does not start from the holiday colour chosen in the
    // first.
    EXPECT_EQ(dialogs.Shown, (std::vector<COLORREF>{RGB(0, 0, 0), RGB(0, 0, 0)}));
    // The dialog's choices are added without looking for duplicates, so the same colour is there
    // twice, unlike a pick from the gallery.
    EXPECT_EQ(theEnvParam.RecentColorCount, 2);
    EXPECT_EQ(theEnvParam.RecentColors[0], chosen);
    EXPECT_EQ(theEnvParam.RecentColors[1], chosen);
    EXPECT_EQ(P().HolidayColor, chosen);
    // 60 theme, 10 standard and 2 recent colours.
    EXPECT_EQ(Find<RibbonGallery>(IDC_HOLIDAY_COLOR)->GetCount(), 72);

    const int undoBefore = m_canvas->UndoIndex;
    ClickMoreColours(IDC_CALENDAR_MAIN_COLOR, IDC_CALENDAR_MAIN_MORECOLOR); // no answer: cancelled
    // The dialog did open a third time, so the unchanged values below come from the cancel and not
    // from a click that missed.
    EXPECT_EQ(dialogs.Shown.size(), 3u);
    EXPECT_EQ(theEnvParam.RecentColorCount, 2);
    EXPECT_NE(P().DateColor, chosen);
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore);
}

TEST_F(CalendarCommandsTest, WeekendButtonWithoutAPickColoursSundaysAndSaturdaysRed)
{
    // Blue at the start, so that any red found later comes from the button alone.
    P().SundayColor = RGB(0, 0, 255);
    P().SaturdayColor = RGB(0, 0, 255);
    CCalendarImage* calendar = InsertCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(RedInk(calendar, 1), 0);
    EXPECT_EQ(RedInk(calendar, 2), 0);

    ClickGalleryButton(IDC_WEEKEND_COLOR);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(P().SundayColor, 0x0000FFu);
    EXPECT_EQ(P().SaturdayColor, 0x0000FFu);
    calendar = FocusCalendar();
    // Twenty pixels over all cells of the class is well below what the digits fill, yet more than
    // a few stray ones.
    EXPECT_GT(RedInk(calendar, 1), 20);
    EXPECT_GT(RedInk(calendar, 2), 20);
    EXPECT_EQ(RedInk(calendar, 0), 0) << "weekdays keep their colour";
}

TEST_F(CalendarCommandsTest, CropGalleryGivesItsShapeAndTheButtonRemovesTheOutlineUndoably)
{
    CArtfont* art = AddWordArt();
    const int index = m_canvas->FocusIndex;
    // An inverted crop is set beforehand, so that its reset by the pick can be seen.
    art->ClipMode = 4;
    PickGalleryItem(IDC_PHOTOCLIP, 0);
    // Entries map to shape ids from 700 upward: entry 0 is 700 and entry 2 is 702.
    EXPECT_EQ(theEnvParam.CurrentShapeId, 700);
    EXPECT_EQ(art->ClipMode, 0) << "the first shape also ends an inverted crop";
    // The setting changes at once, but the text gets its shape only when the posted message
    // reaches the view.
    ASSERT_TRUE(WaitFor([&] { return art->ShapeId == 700; }));

    PickGalleryItem(IDC_PHOTOCLIP, 2);
    EXPECT_EQ(theEnvParam.CurrentShapeId, 702);
    EXPECT_EQ(Find<RibbonGallery>(IDC_PHOTOCLIP)->GetSelectedItem(), -1);
    // The main view gives the text the crop outline of the shape once the posted message arrives.
    ASSERT_TRUE(WaitFor([&] { return art->ShapeId == 702; }));
    EXPECT_GT(art->OutlineElements.GetSize(), 0);
    // "反向" inverts the crop through the canvas.
    ClickButton(IDC_PHOTOCLIPSWITCH);
    // Fetched by index again, since the command may have put another object in this place; the
    // index stays valid because nothing is added or removed.
    EXPECT_EQ(static_cast<CArtfont*>(m_canvas->Elements[index])->ClipMode, 4);
    art = static_cast<CArtfont*>(m_canvas->Elements[index]);

    m_app->Document()->SetModifiedFlag(FALSE);
    const int undoBefore = m_canvas->UndoIndex;
    // Both values are set to something the button has to undo; otherwise the zero checks below
    // would pass without it.
    theEnvParam.FillChanged = 1;
    art->ClipMode = 4;
    ClickGalleryButton(IDC_PHOTOCLIP);
    art = static_cast<CArtfont*>(m_canvas->Elements[index]);
    EXPECT_EQ(art->OutlineElements.GetSize(), 0);
    EXPECT_EQ(art->ClipMode, 0);
    EXPECT_EQ(theEnvParam.FillChanged, 0);
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore + 1);
    EXPECT_TRUE(m_app->Document()->IsModified());

    // The outline comes back only if the snapshot was taken before the removal.
    m_canvas->Undo();
    EXPECT_GT(static_cast<CArtfont*>(m_canvas->Elements[index])->OutlineElements.GetSize(), 0);
}

TEST_F(CalendarCommandsTest, VerticalAlignmentKeepsTheHorizontalPart)
{
    // The column of the code is kept and only the row changes: 5 becomes 8 at the bottom and 7
    // becomes 1 at the top, both moved by multiples of three. An empty list gains a single entry,
    // 3 for the middle.
    const struct
    {
        std::vector<UINT> Before;
        UINT Id;
        UINT First;
    } cases[] = {
        {{5}, IDC_TEXTALIGNMENT_BOTTOM, 8},
        {{}, IDC_TEXTALIGNMENT_MID, 3},
        {{7, 2}, IDC_TEXTALIGNMENT_TOP, 1},
    };
    // One object serves all the cases. The expected codes 8, 3 and 1 differ, so the wait in the
    // loop cannot be met by the value left from the case before.
    CArtfont* art = AddWordArt();
    for (const auto& c : cases)
    {
        theEnvParam.CurrentLineAligns.RemoveAll();
        for (UINT code : c.Before)
            theEnvParam.CurrentLineAligns.Add(code);
        // Raised so that the command's reset of it is visible.
        m_canvas->MorphFlag = 1;
        ClickMenuItem(IDC_TEXTALIGNMENT, c.Id);
        EXPECT_EQ(m_canvas->MorphFlag, 0);
        ASSERT_GE(theEnvParam.CurrentLineAligns.GetSize(), 1);
        EXPECT_EQ(theEnvParam.CurrentLineAligns[0], c.First) << c.Id;
        // The list keeps its length, so {7, 2} still has two entries, while an empty one grows to
        // one.
        EXPECT_EQ(theEnvParam.CurrentLineAligns.GetSize(), std::max<int>(1, int(c.Before.size())));
        // The view applies it to the text.
        ASSERT_TRUE(WaitFor([&] { return art->LineAligns.GetSize() > 0 && art->LineAligns[0] == c.First; }))
            << c.Id;
    }
}

TEST_F(CalendarCommandsTest, InsertCharacterEditsWordArtOrArmsTheCalendarItemTool)
{
    CArtfont* art = AddWordArt();
    ClickButton(IDC_FONTEDIT);
    EXPECT_EQ(m_canvas->TextEditState, 1);
    EXPECT_EQ(m_canvas->EditElement, m_canvas->FocusIndex);
    EXPECT_EQ(m_canvas->Elements[m_canvas->EditElement], art);
    // Ends the text editing by hand, so that the last check proves the calendar path did not start
    // it again.
    m_canvas->TextEditState = 0;

    InsertCalendar();
    ClickButton(IDC_FONTEDIT);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_CALENDARITEM);
    EXPECT_EQ(m_canvas->TextEditState, 0);
}

TEST_F(CalendarCommandsTest, FramePassesStyleMessagesOnQueuedAndPaletteClosesInOrder)
{
    MessageWatch styles(WM_CURRENTSTYLECHANGED);
    styles.Watch(m_view, "view");
    SendWindowMessage(m_frame, WM_CURRENTSTYLECHANGED, 702, 14);
    EXPECT_TRUE(styles.Seen.empty()) << "posted, not sent";
    ASSERT_TRUE(WaitFor([&] { return !styles.Seen.empty(); }));
    // The frame hands both parameters on unchanged.
    EXPECT_EQ(styles.Parameters[0], (std::pair<WPARAM, LPARAM>{702, 14}));

    InsertCalendar(); // a block with no selected item: "属性" formats it as a shape
    // The frame is its parent and deletes it, so the test must not.
    auto* calendarDialog = new CCalendarSetupDlg(m_frame); // the frame's own, as its command makes it
    ASSERT_EQ(CalendarSetupDialog(*m_frame), calendarDialog);
    MessageWatch closes(WM_COLORMENUCLOSED);
    closes.Watch(m_view, "view");
    closes.Watch(calendarDialog, "calendar");

    // No dialog open: only the view hears of it.
    SendWindowMessage(m_frame, WM_COLORMENUCLOSED, 3, 4);
    // The calendar dialog exists but is hidden, and a hidden dialog is left out.
    EXPECT_EQ(closes.Seen, (std::vector<std::string>{"view"}));

    closes.Seen.clear();
    calendarDialog->show();
    WhenModalOpens(
        [&](QDialog* dialog)
        {
            EXPECT_EQ(dialog, m_frame->FormatDialog.get());
            // Watched only from here, when the format dialog is known to be open; its entry would
            // otherwise be missing from the order checked below.
            closes.Watch(dialog, "format");
            SendWindowMessage(m_frame, WM_COLORMENUCLOSED, 3, 4);
            // Ends the modal loop, without which ClickButton below would never return.
            dialog->reject();
        });
    ClickButton(IDC_SHAPESTYLE);
    // The open format dialog hears first, then the view, then the visible calendar dialog. The
    // first and last parts drop out when those dialogs are not shown.
    EXPECT_EQ(closes.Seen, (std::vector<std::string>{"format", "view", "calendar"}));
    EXPECT_EQ(closes.Parameters.back(), (std::pair<WPARAM, LPARAM>{3, 4}));
    EXPECT_EQ(m_frame->FormatDialog->Mode, CArtfontstylesetDlg::ModeShape);
    calendarDialog->hide();
}

TEST_F(CalendarCommandsTest, ViewRunsTheFillEffectsDialogAndPassesPaletteClosesToIt)
{
    theEnvParam.CurrentStyle->FillType = 1;
    theEnvParam.CurrentStyle->FillColor = RGB(9, 8, 7);
    theEnvParam.StyleChanged = 0;
    MessageWatch closes(WM_COLORMENUCLOSED);
    closes.Watch(&m_view->FillEffectsDialog, "fill");

    // Cancel: the style as it was, no change reported.
    WhenModalOpens(
        [&](QDialog* dialog)
        {
            EXPECT_EQ(dialog, &m_view->FillEffectsDialog);
            SendWindowMessage(m_frame, WM_COLORMENUCLOSED);
            m_view->FillEffectsDialog.CancelButton.click();
        });
    // The view runs the dialog inside this call and returns once it has ended, so the handler
    // above must already be in place.
    EXPECT_EQ(SendWindowMessage(m_view, WM_FILLEFFECTS), 0);
    EXPECT_EQ(closes.Seen, (std::vector<std::string>{"fill"}));
    EXPECT_EQ(theEnvParam.CurrentStyle->FillType, 1);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, RGB(9, 8, 7));
    EXPECT_EQ(theEnvParam.StyleChanged, 0);

    // OK on a solid fill leaves a gradient.
    WhenModalOpens([&](QDialog*) { m_view->FillEffectsDialog.OkButton.click(); });
    SendWindowMessage(m_view, WM_FILLEFFECTS);
    // Type 1 is the solid fill set at the start and 2 the gradient. OK changes it even though
    // nothing in the dialog was touched.
    EXPECT_EQ(theEnvParam.CurrentStyle->FillType, 2);
    EXPECT_EQ(theEnvParam.StyleChanged, 1);
    theEnvParam.StyleChanged = 0;

    // Closed, the dialog hears nothing more.
    SendWindowMessage(m_frame, WM_COLORMENUCLOSED);
    // Still the single entry from the cancelled run; the view passes the message on only while the
    // dialog is open.
    EXPECT_EQ(closes.Seen.size(), 1u);
}

TEST_F(CalendarCommandsTest, SpacingCancelTakesNoUndoStepAndOkApplies)
{
    CArtfont* art = AddWordArt();
    // Known values in every field the dialog shows, so that a change by either button can be told
    // from what was there.
    theEnvParam.CurrentStyle->CharSpacing = 100;
    theEnvParam.CurrentLineSpacing = 100;
    theEnvParam.CurrentMarginStart = 50;
    theEnvParam.CurrentMarginEnd = 200;
    theEnvParam.SpacingChanged = 0;
    const int undoBefore = m_canvas->UndoIndex;
    m_app->Document()->SetModifiedFlag(FALSE);

    // The spacing is picked in the dialog before Cancel, so this shows that a pick alone writes
    // nothing to the shared settings.
    RunSpacingDialog(&CSetfontLeading::CancelButton);
    Idle(); // anything posted has arrived
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore);
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_EQ(theEnvParam.CurrentLineSpacing, 100);
    EXPECT_EQ(theEnvParam.SpacingChanged, 0);

    RunSpacingDialog(&CSetfontLeading::OkButton);
    // 1.5 lines are kept as a percentage, 150, both in the settings and in the text.
    EXPECT_EQ(theEnvParam.CurrentLineSpacing, 150);
    ASSERT_TRUE(WaitFor([&] { return art->LineSpacing == 150; }));
    EXPECT_EQ(m_canvas->UndoIndex, undoBefore + 1);
    EXPECT_TRUE(m_app->Document()->IsModified());
}

TEST_F(CalendarCommandsTest, FormatAndBackgroundCommandsOpenTheFormatDialogOnTheirStyle)
{
    CArtfont* art = AddWordArt();
    art->Styles[0]->FillColor = RGB(200, 10, 10);
    art->Styles[1]->FillColor = RGB(200, 10, 10);
    art->BackgroundStyle.FillType = 1;
    art->BackgroundStyle.FillColor = RGB(1, 200, 3);

    QString title;
    int mode = -1;
    COLORREF fill = 0;
    // Reads the values while the dialog is open, when the current style has been loaded for it,
    // and then cancels so that nothing is applied.
    const auto look = [&](QDialog* dialog)
    {
        title = dialog->windowTitle();
        mode = m_frame->FormatDialog->Mode;
        fill = theEnvParam.CurrentStyle->FillColor;
        dialog->reject();
    };
    WhenModalOpens(look);
    ClickButton(IDC_FONTSTYLE);
    EXPECT_EQ(mode, CArtfontstylesetDlg::ModeWordArt);
    EXPECT_EQ(title, u"设置艺术字格式"_s);
    EXPECT_EQ(fill, RGB(200, 10, 10));
    // 1 stands for the text itself; the background command below sets 0, and the two colours read
    // show which style was loaded.
    EXPECT_EQ(theEnvParam.StyleTarget, 1);

    WhenModalOpens(look);
    ClickButton(IDC_FONTBACKGRD);
    EXPECT_EQ(mode, CArtfontstylesetDlg::ModeBackground);
    EXPECT_EQ(title, u"设置艺术字背景格式"_s);
    EXPECT_EQ(fill, RGB(1, 200, 3));
    EXPECT_EQ(theEnvParam.StyleTarget, 0);
}

// "属性" on a shape filled with a photo: the fill palette still open when Esc ends the dialog goes with
// the dialog and a click on it picks nothing; the next "属性" shows the photo fill, and OK after a new
// outline colour leaves the photo on the shape.
TEST_F(CalendarCommandsTest, FillPaletteLeftOpenAtEscDoesNotReplaceThePhotoFill)
{
    const QString photo = m_dir.filePath(u"photo.png"_s);
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(20, 120, 220));
    ASSERT_TRUE(picture.save(photo));
    auto shape = std::make_unique<CShapeImage>(700);
    shape->Frame = RectF(40, 40, 120, 80);
    CFontstyle& style = *shape->Styles[0];
    // Type 3 is the picture fill, with the texture fields naming the photo file.
    style.FillType = 3;
    style.Texture.Name = FromQString(photo);
    style.Texture.ResType = 24;
    style.Texture.StoreKind = STORE_FILE;
    style.Texture.PathMode = 2;
    style.LineStyle = 0;
    style.LineColor = RGB(0, 0, 0);
    const int index = m_canvas->Elements.Add(std::move(shape));
    m_canvas->ZOrder.Add(static_cast<UINT>(index));
    // Looks the element up on each call, because applying a format may replace the object and
    // leave a stored reference dangling.
    const auto shapeStyle = [&]() -> const CFontstyle& { return *m_canvas->Elements[index]->Styles[0]; };
    const COLORREF outline = theEnvParam.StandardColors[2];
    // The new outline must differ from the black one set above, or the final wait would succeed
    // without any change.
    ASSERT_NE(outline, RGB(0, 0, 0));

    // Clicking the shape loads its format into the current style.
    const auto at = m_canvas->CanvasToClient(100.0f, 80.0f);
    // The point (100, 80) is the centre of the frame, which runs from 40 to 160 across and from 40
    // to 120 down.
    QTest::mouseClick(m_view->CanvasWindow()->viewport(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    ASSERT_TRUE(WaitFor([&] { return m_canvas->FocusIndex == index; }));
    ASSERT_EQ(theEnvParam.CurrentStyle->FillType, 3);

    // Becomes null by itself when the menu is deleted, so it can be tested safely after the dialog
    // has gone.
    QPointer<CColorMenu> palette;
    WhenModalOpens(
        [&](QDialog* dialog)
        {
            auto* format = qobject_cast<CArtfontstylesetDlg*>(dialog);
            ASSERT_NE(format, nullptr);
            QTest::mouseClick(&format->FillButton, Qt::LeftButton);
            palette = format->FillColorMenu;
            ASSERT_TRUE(palette);
            ASSERT_TRUE(palette->isVisible());
            // Esc goes to the widget that has the focus, as a real key press would, and to the
            // dialog itself if none has it.
            QWidget* focus = format->focusWidget();
            QTest::keyClick(focus ? focus : format, Qt::Key_Escape);
            EXPECT_FALSE(format->isVisible());
            EXPECT_TRUE(palette.isNull() || !palette->isVisible());
            // The hidden menu may still exist until its deletion is carried out. A late click on
            // it must not turn the photo fill into a plain colour.
            if (palette)
                palette->StandardButtons[3].click();
        });
    ClickButton(IDC_SHAPESTYLE);
    EXPECT_TRUE(WaitFor([&] { return palette.isNull(); }));
    EXPECT_EQ(theEnvParam.CurrentStyle->FillType, 3);
    EXPECT_EQ(theEnvParam.FillChanged, 0);
    EXPECT_EQ(shapeStyle().FillType, 3);

    int shownFill = -1;
    WhenModalOpens(
        [&](QDialog* dialog)
        {
            auto* format = qobject_cast<CArtfontstylesetDlg*>(dialog);
            ASSERT_NE(format, nullptr);
            // The dialog's working copy shows what it loaded on opening: still the photo, not a
            // colour left from the palette before.
            shownFill = format->WorkStyle.FillType;
            QTest::mouseClick(&format->LineColorButton, Qt::LeftButton);
            QPointer<CColorMenu> lines = format->LineColorMenu;
            ASSERT_TRUE(lines);
            QTest::mouseClick(&lines->StandardButtons[2], Qt::LeftButton);
            // OK is clicked only after the menu is gone and the dialog no longer counts a popup as
            // open, so that the click is not taken by the popup.
            ASSERT_TRUE(QTest::qWaitFor([&] { return lines.isNull() && format->OpenPopup == 0; }));
            QTest::mouseClick(&format->OkButton, Qt::LeftButton);
        });
    ClickButton(IDC_SHAPESTYLE);
    EXPECT_EQ(shownFill, 3);
    // The new outline reaches the shape some time after OK, hence the wait; the fill is checked
    // only after that.
    ASSERT_TRUE(WaitFor([&] { return shapeStyle().LineColor == outline; }));
    EXPECT_EQ(shapeStyle().FillType, 3);
    EXPECT_EQ(shapeStyle().Texture.Name, FromQString(photo));
}

TEST_F(CalendarCommandsTest, AutoAdjustIsReachedByIdAndTogglesFittingThroughTheView)
{
    CArtfont* art = AddWordArt();
    // Off in both the object and the settings, so the toggle can only go from 0 to 1.
    art->FitToFrame = 0;
    theEnvParam.CurrentFitToFrame = 0;
    Idle();
    EXPECT_TRUE(m_frame->ExecuteCommand(IDC_AUTOADJUST));
    EXPECT_EQ(theEnvParam.CurrentShapeId, 500);
    // The setting changes at once, while the text follows only after the view has handled the
    // message, together with shape id 500.
    EXPECT_EQ(theEnvParam.CurrentFitToFrame, 1);
    ASSERT_TRUE(WaitFor([&] { return art->FitToFrame == 1; }));
    EXPECT_EQ(art->ShapeId, 500);
}
