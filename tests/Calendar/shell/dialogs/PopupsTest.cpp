// The colour palette and the line-style popup driven through their real buttons: layout by
// configuration, what every command writes into the current style, the colour dialog and the recent
// colours, the shadow toggle, the fill-effects round trip through the main view, and the close notice.

#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/dialogs/CColorMenu.h"
#include "Calendar/shell/dialogs/CLinetypeMenu.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "DialogsTestSupport.h"
#include "platform/ui/ColorDialog.h"

#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <map>
#include <vector>

namespace
{
// Expected pixel colours for the layout test, which compares a grab of the popup with them row by
// row.
const QRgb PopupFace = Rgb(246, 246, 246);
const QRgb Separator = Rgb(106, 140, 203);

// The main window: counts the close notices and notes whether the palette was already gone.
class MainWindowRecorder : public QWidget
{
public:
    // Accumulates until a test clears it, so a palette closed without ExpectClosedOnce needs a
    // manual reset before the next one is opened.
    int Closed = 0;
    // Sticky: it is ANDed with every notice and not set back to true, so one early notice also
    // fails the later ExpectClosedOnce calls of the same test.
    bool PaletteGoneAtNotice = true;
    // Set by Open; the QPointer turns null by itself when the palette is destroyed, which is what
    // the notice check relies on.
    QPointer<CColorMenu> Watched;

protected:
    bool event(QEvent* event) override
    {
        if (WindowMessageEvent::MessageOf(event) == WM_COLORMENUCLOSED)
        {
            ++Closed;
            PaletteGoneAtNotice = PaletteGoneAtNotice && Watched.isNull();
            return true;
        }
        return QWidget::event(event);
    }
};

// The main view's part in the fill-effects round trip: it runs "the dialog" and confirms or cancels.
class FillEffectsView : public QObject, public DesignerView
{
public:
    // When false the view still consumes the message but leaves theEnvParam untouched, which is
    // how a cancelled dialog looks to the palette.
    bool Confirm = false;
    COLORREF DialogColor = RGB(12, 34, 56);
    int Calls = 0;
    bool PaletteAliveDuringCall = false;
    QPointer<CColorMenu> Watched;

protected:
    bool event(QEvent* event) override
    {
        if (WindowMessageEvent::MessageOf(event) != WM_FILLEFFECTS)
            return QObject::event(event);
        ++Calls;
        // Sampled while the message is being handled, so it shows whether the palette outlives the
        // call and does not destroy itself first.
        PaletteAliveDuringCall = !Watched.isNull();
        if (Confirm)
        {
            // Writes the fields and StyleChanged but raises no change flag. A "Fill" flag seen
            // after a confirmed round trip therefore comes from outside this view.
            theEnvParam.CurrentStyle->FillType = 2;
            theEnvParam.CurrentStyle->FillColor = DialogColor;
            theEnvParam.StyleChanged = 1;
        }
        return true;
    }
};

using Flags = std::vector<std::string>;

// By the layout table, the entries switch on, in order, the no-colour button, the automatic
// button, the theme block, the more-colours button and the fill-effects button. The standard row
// has no entry: it shows even with {1, 0, 0, 0, 0}.
constexpr int Full[5] = {1, 1, 1, 1, 1};
// Given to SetOptions as the automatic colour; it is expected back in AutoColor and in whichever
// field IDC_COLOR_AUTO writes.
const COLORREF Automatic = RGB(1, 2, 250);

// Holds two windows: m_owner is the popup's owner, whose paint count shows repaints, and m_main
// receives the close notices. Tests open a palette with Open, pick with Click and finish with
// ExpectClosedOnce.
class PopupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, because Qt widgets cannot be created before the application object
        // exists.
        TestApp();
        ResetStyleState();
        m_owner = std::make_unique<TestHost>();
        m_owner->ShowAndActivate();
        m_main = std::make_unique<MainWindowRecorder>();
        // The global main window is only borrowed from m_main, so TearDown takes it back before
        // the fixture's members are destroyed.
        SetMainWindow(m_main.get());
    }
    void TearDown() override
    {
        SetMainWindow(nullptr);
        // A test may have pointed this at a view local to its own body, which no longer exists
        // here.
        theEnvParam.CurrentView = nullptr;
        // Let a pending close notice go out before the recorder goes.
        QCoreApplication::processEvents();
    }

    // Returns a QPointer because a palette destroys itself after a pick; a raw pointer would
    // dangle. Null captions select the fill set, ordered as no colour, more colours, fill effects.
    QPointer<CColorMenu> Open(const int flags[5], int target, int height = 280,
                              const CString captions[3] = nullptr)
    {
        static const CString fillCaptions[3] = {CString("无填充颜色"), CString("其它颜色..."),
                                                CString("填充效果...")};
        auto* menu = new CColorMenu;
        menu->SetOptions(flags, captions ? captions : fillCaptions, Automatic, target);
        EXPECT_TRUE(menu->Create(m_owner.get()));
        menu->ShowAt(m_owner->mapToGlobal(QPoint(20, 20)), CColorMenu::Width, height);
        // Clicks and grabs need a window that is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        m_main->Watched = menu;
        return menu;
    }

    // Looks up by command id among visible children only, so a control that exists but is hidden
    // counts as absent. For the same reason it finds nothing once the popup itself is hidden.
    static CColorButton* Button(QWidget* popup, int id)
    {
        for (CColorButton* button : popup->findChildren<CColorButton*>())
            if (button->CommandId == id && button->isVisible())
                return button;
        return nullptr;
    }

    // A failed ASSERT leaves only this helper, not the calling test, so the checks after a missing
    // button still run and report too.
    void Click(QWidget* popup, int id)
    {
        CColorButton* button = Button(popup, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // The palette is gone and its close notice arrived exactly once, after it was gone.
    void ExpectClosedOnce(const QPointer<CColorMenu>& menu)
    {
        // Waits for both conditions, since the destruction and the notice may arrive in separate
        // turns of the event loop.
        EXPECT_TRUE(WaitUntil([&] { return menu.isNull() && m_main->Closed > 0; }));
        // One more turn lets a duplicate notice arrive, which the count of exactly one below would
        // then catch.
        QCoreApplication::processEvents();
        EXPECT_EQ(m_main->Closed, 1);
        EXPECT_TRUE(m_main->PaletteGoneAtNotice);
        // Ready for the next palette in the same test.
        m_main->Closed = 0;
    }

    std::unique_ptr<TestHost> m_owner;
    std::unique_ptr<MainWindowRecorder> m_main;
};

TEST_F(PopupsTest, PaletteLayoutByConfiguration)
{
    struct Case
    {
        const char* Name;
        // Passed to SetOptions unchanged; see Full for what the positions switch on.
        int Flags[5];
        // Number of recent colours; 0 leaves the row out and moves the buttons below it up by 28,
        // an 18-high row plus 10 for its separator.
        int Recent;
        // Top edges in client coordinates, -1 for an absent part.
        int NoColor, Auto, Standard, Theme, RecentRow, More, FillEffects;
        // A separator sits 5 below the block above it and 5 above the next block. With everything
        // on, the standard row runs from 51 to 69, the line is at 74 and the theme block starts at
        // 79. Its six rows of 18 end at 187, giving the next line at 192 and the following button
        // at 197.
        std::vector<int> Separators;
    } cases[] = {
        {"everything", {1, 1, 1, 1, 1}, 0, 5, 28, 51, 79, -1, 197, 217, {74, 192}},
        {"everything, recent colours", {1, 1, 1, 1, 1}, 3, 5, 28, 51, 79, 197, 225, 245, {74, 192, 220}},
        {"gradient page", {0, 0, 0, 1, 0}, 0, -1, -1, 5, -1, -1, 33, -1, {28}},
        {"gradient page, recent colours", {0, 0, 0, 1, 0}, 10, -1, -1, 5, -1, 33, 61, -1, {28, 56}},
        {"calendar colours", {0, 1, 1, 1, 0}, 0, -1, 5, 28, 56, -1, 174, -1, {51, 169}},
        {"calendar colours, recent colours", {0, 1, 1, 1, 0}, 1, -1, 5, 28, 56, 174, 202, -1, {51, 169, 197}},
        {"no colour only", {1, 0, 0, 0, 0}, 0, 5, -1, 28, -1, -1, -1, -1, {51}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Set before Open so that the palette is built with this many recent colours.
        theEnvParam.RecentColorCount = c.Recent;
        QPointer<CColorMenu> menu = Open(c.Flags, COLORTARGET_FILL, 300);
        // Checks a full-width button. The ASSERT inside leaves only the lambda, so the other parts
        // of the case are still checked.
        const auto expectWide = [&](int id, int top)
        {
            CColorButton* button = Button(menu, id);
            if (top < 0)
            {
                EXPECT_EQ(button, nullptr) << id;
                return;
            }
            ASSERT_NE(button, nullptr) << id;
            // The width of 180 equals ten cells of 18, so wide buttons and colour rows share both
            // edges.
            EXPECT_EQ(button->geometry(), StylePopup::ClientRect(3, top, 183, top + 20)) << id;
        };
        const auto expectRow = [&](int firstId, int count, int top)
        {
            for (int i = 0; i < count; ++i)
            {
                CColorButton* button = Button(menu, firstId + i);
                ASSERT_NE(button, nullptr) << firstId + i;
                // Cells touch without a gap: cell 0 spans x 3 to 21 and cell 9 spans 165 to 183.
                EXPECT_EQ(button->geometry(), StylePopup::ClientRect(3 + 18 * i, top, 21 + 18 * i, top + 18));
                EXPECT_EQ(button->SwatchMode, 1);
            }
        };
        // The no-colour button is 20 high at the top; the others by the table.
        if (c.NoColor >= 0)
            EXPECT_EQ(Button(menu, IDC_COLOR_NONE)->geometry(), StylePopup::ClientRect(3, 5, 183, 25));
        else
            EXPECT_EQ(Button(menu, IDC_COLOR_NONE), nullptr);
        expectWide(IDC_COLOR_AUTO, c.Auto);
        if (c.Auto >= 0)
        {
            EXPECT_EQ(Button(menu, IDC_COLOR_AUTO)->AutoMode, 1);
            EXPECT_EQ(Button(menu, IDC_COLOR_AUTO)->AutoColor, Automatic);
        }
        expectRow(IDC_COLOR_STANDARD, 10, c.Standard);
        // Command ids run in step with the colour array, so one cell from the middle is enough to
        // expose a shifted mapping.
        EXPECT_EQ(Button(menu, IDC_COLOR_STANDARD + 4)->SwatchColor, theEnvParam.StandardColors[4]);
        if (c.Theme >= 0)
        {
            for (int row = 0; row < 6; ++row)
                expectRow(IDC_COLOR_THEME + 10 * row, 10, c.Theme + 18 * row);
            // Theme ids run row by row, ten to a row: 37 is the eighth cell of the fourth row.
            EXPECT_EQ(Button(menu, IDC_COLOR_THEME + 37)->SwatchColor, theEnvParam.ThemeColors[37]);
        }
        else
            EXPECT_EQ(Button(menu, IDC_COLOR_THEME), nullptr);
        if (c.RecentRow >= 0)
        {
            // Here the count comes from the case, as the row holds only as many cells as there are
            // colours.
            expectRow(IDC_COLOR_RECENT, c.Recent, c.RecentRow);
            if (c.Recent < 10)
            {
                // The cell just past the last colour must be absent. A full row of ten is skipped
                // because it has no unused cell.
                EXPECT_EQ(Button(menu, IDC_COLOR_RECENT + c.Recent), nullptr);
            }
            EXPECT_EQ(Button(menu, IDC_COLOR_RECENT + c.Recent - 1)->SwatchColor,
                      theEnvParam.RecentColors[c.Recent - 1]);
        }
        else
            EXPECT_EQ(Button(menu, IDC_COLOR_RECENT), nullptr);
        expectWide(IDC_COLOR_MORE, c.More);
        expectWide(IDC_COLOR_FILLEFFECTS, c.FillEffects);

        // Separators from x 1 to 183 (client), beside the cells at x 183; nothing on the rows between.
        const QImage image = Grab(menu);
        // Scans every row down to 279, so an extra line fails as surely as a missing one.
        for (int y = 0; y < 280; ++y)
        {
            const bool expected =
                std::find(c.Separators.begin(), c.Separators.end(), y) != c.Separators.end();
            // Client x 183 is the first column right of the cells and wide buttons, so only the
            // face or a separator can show there. The added 1 turns client coordinates into image
            // coordinates.
            EXPECT_EQ(At(image, 1 + 183, 1 + y), Hex(expected ? Separator : PopupFace)) << "row " << y;
            if (expected)
            {
                EXPECT_EQ(At(image, 1 + 1, 1 + y), Hex(Separator));
            }
        }
        // No command was picked, so the test ends the palette itself, then drains the events and
        // clears the count to keep its notice out of the next case.
        delete menu;
        QCoreApplication::processEvents();
        m_main->Closed = 0;
    }
}

TEST_F(PopupsTest, EveryCommandAgainstEveryTarget)
{
    // These point into the live arrays and are read when Change runs, which is after the case has
    // reset the style state.
    const COLORREF* standard = theEnvParam.StandardColors;
    const COLORREF* theme = theEnvParam.ThemeColors;
    const COLORREF* recent = theEnvParam.RecentColors;
    struct Case
    {
        const char* Name;
        int Target;
        // Prepares the style before the expected fields are captured; null keeps the reset style.
        std::function<void(CFontstyle&)> Before;
        int Command;
        // Edits a copy of the fields as the command should. Null means that the command must leave
        // every compared field as it was.
        std::function<void(StyleFields&)> Change;
        // Compared as an ordered list, so names must stand in the order RaisedStyleFlags returns
        // them.
        Flags Raised;
        // Whether the owner must have been painted by the time the click returns. In this table
        // that goes with the fill, line and shadow targets, not with the gradient and pattern
        // colours.
        bool Repaint;
    } cases[] = {
        {"fill: theme colour on a texture fill",
         COLORTARGET_FILL,
         [](CFontstyle& s) { s.FillType = 3; },
         IDC_COLOR_THEME + 13,
         [&](StyleFields& f)
         {
             // A plain colour replaces the texture fill, so the type has to become 1 along with
             // the colour.
             f.FillColor = theme[13];
             f.FillType = 1;
         },
         {"Fill"},
         true},
        {"fill: no colour",
         COLORTARGET_FILL,
         nullptr,
         IDC_COLOR_NONE,
         [](StyleFields& f) { f.FillType = -1; },
         {"Fill"},
         true},
        {"fill: automatic",
         COLORTARGET_FILL,
         [](CFontstyle& s) { s.FillType = 4; },
         IDC_COLOR_AUTO,
         [](StyleFields& f)
         {
             f.FillColor = Automatic;
             f.FillType = 1;
         },
         {"Fill"},
         true},
        {"fill: standard colour",
         COLORTARGET_FILL,
         nullptr,
         IDC_COLOR_STANDARD + 3,
         [&](StyleFields& f) { f.FillColor = standard[3]; },
         {"Fill"},
         true},
        {"fill: recent colour",
         COLORTARGET_FILL,
         nullptr,
         IDC_COLOR_RECENT + 2,
         [&](StyleFields& f) { f.FillColor = recent[2]; },
         {"Fill"},
         true},
        {"line: no colour",
         COLORTARGET_LINE,
         [](CFontstyle& s) { s.LineStyle = 2; },
         IDC_COLOR_NONE,
         [](StyleFields& f) { f.LineStyle = 5; },
         {"LineColor", "LineStyle"},
         true},
        {"line: colour on no line",
         COLORTARGET_LINE,
         [](CFontstyle& s) { s.LineStyle = 5; },
         IDC_COLOR_STANDARD + 1,
         [&](StyleFields& f)
         {
             // Line style 5 means no line here, so picking a colour must also bring back style 0.
             // The dashed case below keeps its style 1 and raises only LineColor.
             f.LineColor = standard[1];
             f.LineStyle = 0;
         },
         {"LineColor", "LineStyle"},
         true},
        {"line: colour on a dashed line",
         COLORTARGET_LINE,
         [](CFontstyle& s) { s.LineStyle = 1; },
         IDC_COLOR_THEME + 59,
         [&](StyleFields& f) { f.LineColor = theme[59]; },
         {"LineColor"},
         true},
        {"shadow: no shadow",
         COLORTARGET_SHADOW,
         [](CFontstyle& s) { s.ShadowType = 2; },
         IDC_COLOR_NONE,
         [](StyleFields& f) { f.ShadowType = 0; },
         {"ShadowType"},
         true},
        {"shadow: colour on no shadow",
         COLORTARGET_SHADOW,
         [](CFontstyle& s) { s.ShadowType = 0; },
         IDC_COLOR_THEME + 8,
         [&](StyleFields& f)
         {
             // A colour picked while the shadow is off turns it on as type 1; an existing type,
             // such as 3 in the next case, is kept.
             f.ShadowColor = theme[8];
             f.ShadowType = 1;
         },
         {"ShadowColor", "ShadowType"},
         true},
        {"shadow: automatic on a shadow",
         COLORTARGET_SHADOW,
         [](CFontstyle& s) { s.ShadowType = 3; },
         IDC_COLOR_AUTO,
         [](StyleFields& f) { f.ShadowColor = Automatic; },
         {"ShadowColor"},
         true},
        {"gradient first colour",
         COLORTARGET_FILLCOLOR,
         [](CFontstyle& s) { s.FillType = 2; },
         IDC_COLOR_STANDARD + 5,
         [&](StyleFields& f) { f.FillColor = standard[5]; },
         {},
         false},
        {"gradient second colour",
         COLORTARGET_FILLCOLOR2,
         nullptr,
         IDC_COLOR_STANDARD + 6,
         [&](StyleFields& f) { f.FillColor2 = standard[6]; },
         {},
         false},
        {"pattern foreground",
         COLORTARGET_HATCHFORE,
         nullptr,
         IDC_COLOR_RECENT,
         [&](StyleFields& f) { f.HatchForeColor = recent[0]; },
         {},
         false},
        {"pattern background",
         COLORTARGET_HATCHBACK,
         nullptr,
         IDC_COLOR_AUTO,
         [](StyleFields& f) { f.HatchBackColor = Automatic; },
         {},
         false},
        {"gradient first colour: no colour",
         COLORTARGET_FILLCOLOR,
         nullptr,
         IDC_COLOR_NONE,
         nullptr,
         {},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetStyleState();
        theEnvParam.RecentColorCount = 4;
        if (c.Before)
            c.Before(*theEnvParam.CurrentStyle);
        // Captured after Before, so the comparison covers the command alone and also catches
        // writes to fields it should not touch.
        StyleFields expected = Fields();
        if (c.Change)
            c.Change(expected);
        QPointer<CColorMenu> menu = Open(Full, c.Target);
        // Taken after the palette is open, so painting caused by opening it does not count.
        const int paints = m_owner->Paints;
        Click(menu, c.Command);
        EXPECT_EQ(Fields(), expected);
        EXPECT_EQ(RaisedStyleFlags(), c.Raised);
        // Expected even for no colour on a gradient colour, where no field changes and no flag is
        // raised.
        EXPECT_EQ(theEnvParam.StyleChanged, 1);
        EXPECT_EQ(m_owner->Paints > paints, c.Repaint);
        // Right after the click the palette may be gone already or still waiting to be destroyed;
        // if it still exists it must at least be hidden.
        if (menu)
        {
            EXPECT_FALSE(menu->isVisible());
        }
        ExpectClosedOnce(menu);
    }
}

TEST_F(PopupsTest, NoLineColourThenAColour)
{
    QPointer<CColorMenu> menu = Open(Full, COLORTARGET_LINE);
    Click(menu, IDC_COLOR_NONE);
    EXPECT_EQ(theEnvParam.CurrentStyle->LineStyle, 5);
    ExpectClosedOnce(menu);
    // The first pick raised the same two flags that the second must raise, so without clearing
    // them the check below could pass on leftovers.
    theEnvParam.SetStyleChangeFlags(0);
    theEnvParam.StyleChanged = 0;

    menu = Open(Full, COLORTARGET_LINE);
    Click(menu, IDC_COLOR_STANDARD + 9);
    EXPECT_EQ(theEnvParam.CurrentStyle->LineStyle, 0);
    EXPECT_EQ(theEnvParam.CurrentStyle->LineColor, theEnvParam.StandardColors[9]);
    EXPECT_EQ(RaisedStyleFlags(), (Flags{"LineColor", "LineStyle"}));
    ExpectClosedOnce(menu);
}

TEST_F(PopupsTest, MoreColoursAddsToTheRecentColours)
{
    struct Case
    {
        const char* Name;
        int RecentBefore;
    } cases[] = {{"list full", 10}, {"room left", 3}, {"empty", 0}};
    const COLORREF picked = RGB(77, 88, 99);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetStyleState();
        theEnvParam.RecentColorCount = c.RecentBefore;
        std::vector<COLORREF> expected(theEnvParam.RecentColors, theEnvParam.RecentColors + c.RecentBefore);
        // Models the list as oldest first with room for ten: a full list drops its first entry
        // before the new one is appended, so 10 stays 10, 3 becomes 4 and 0 becomes 1.
        if (expected.size() == 10)
            expected.erase(expected.begin());
        expected.push_back(picked);

        // Must exist before the click, which opens the colour dialog and needs its answer ready.
        RecordingColorDialog dialog;
        dialog.Confirm(picked);
        QPointer<CColorMenu> menu = Open(Full, COLORTARGET_FILL);
        Click(menu, IDC_COLOR_MORE);
        // One entry, so the dialog was shown once, and with black rather than the current fill
        // colour.
        EXPECT_EQ(dialog.Shown, std::vector<COLORREF>{RGB(0, 0, 0)});
        EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, picked);
        EXPECT_EQ(theEnvParam.CurrentStyle->FillType, 1);
        EXPECT_EQ(RaisedStyleFlags(), Flags{"Fill"});
        // Fatal on purpose: the comparison below reads as many entries as expected and means
        // nothing if the count differs.
        ASSERT_EQ(theEnvParam.RecentColorCount, int(expected.size()));
        EXPECT_EQ(std::vector<COLORREF>(theEnvParam.RecentColors, theEnvParam.RecentColors + expected.size()),
                  expected);
        ExpectClosedOnce(menu);

        // The next palette shows the new order.
        menu = Open(Full, COLORTARGET_FILL);
        // Positions follow the array, so the new colour appears in the last occupied cell.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Button(menu, IDC_COLOR_RECENT + int(i))->SwatchColor, expected[i]);
        if (expected.size() < 10)
        {
            EXPECT_EQ(Button(menu, IDC_COLOR_RECENT + int(expected.size())), nullptr);
        }
        delete menu;
        QCoreApplication::processEvents();
        m_main->Closed = 0;
    }
}

TEST_F(PopupsTest, CancelledColourDialogChangesNothing)
{
    theEnvParam.RecentColorCount = 10;
    // A copy, because the live array is what might change.
    const std::vector<COLORREF> recent(theEnvParam.RecentColors, theEnvParam.RecentColors + 10);
    const StyleFields before = Fields();
    RecordingColorDialog dialog; // no answer: the dialog is cancelled
    QPointer<CColorMenu> menu = Open(Full, COLORTARGET_LINE);
    const int paints = m_owner->Paints;
    Click(menu, IDC_COLOR_MORE);
    EXPECT_EQ(dialog.Shown.size(), 1u);
    EXPECT_EQ(Fields(), before);
    EXPECT_EQ(RaisedStyleFlags(), Flags{});
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
    EXPECT_EQ(theEnvParam.RecentColorCount, 10);
    EXPECT_EQ(std::vector<COLORREF>(theEnvParam.RecentColors, theEnvParam.RecentColors + 10), recent);
    // Exact equality: a cancelled dialog must not repaint the owner, although the palette still
    // closes and sends its notice.
    EXPECT_EQ(m_owner->Paints, paints);
    ExpectClosedOnce(menu);
}

TEST_F(PopupsTest, SemiTransparentShadowToggle)
{
    // For the shadow target the third caption labels the fill-effects button, which works as a
    // toggle there.
    static const CString shadowCaptions[3] = {CString("无阴影"), CString("其它颜色..."),
                                              CString("半透明阴影")};
    CFontstyle& style = *theEnvParam.CurrentStyle;
    style.ShadowType = 1;
    style.ShadowColor = RGB(90, 80, 70);
    struct Step
    {
        int Before;
        bool ShowsChecked;
        int After;
    } steps[] = {{128, true, 0}, {0, false, 128}, {64, true, 0}};
    // Any non-zero transparency counts as on: 128 and 64 both go to 0, while 0 goes to 128. The
    // earlier value 64 is not restored.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.Before);
        // The style is not reset between steps, so flags from the previous toggle would otherwise
        // remain.
        theEnvParam.SetStyleChangeFlags(0);
        style.ShadowTransparency = step.Before;
        QPointer<CColorMenu> menu = Open(Full, COLORTARGET_SHADOW, 280, shadowCaptions);
        CColorButton* toggle = Button(menu, IDC_COLOR_FILLEFFECTS);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(), QStringLiteral(u"半透明阴影"));
        EXPECT_EQ(toggle->CheckMode, 1);
        // Samples a point near the button's corner, clear of the caption, to tell the checked
        // background from the plain popup face.
        EXPECT_EQ(At(Grab(toggle), 5, 3), Hex(step.ShowsChecked ? Rgb(255, 178, 92) : PopupFace));
        Click(menu, IDC_COLOR_FILLEFFECTS);
        EXPECT_EQ(style.ShadowTransparency, step.After);
        EXPECT_EQ(style.ShadowColor, RGB(90, 80, 70));
        EXPECT_EQ(style.ShadowType, 1);
        // ShadowColor is raised although the colour itself stays the same, as checked above.
        EXPECT_EQ(RaisedStyleFlags(), (Flags{"ShadowColor", "ShadowTransparency"}));
        ExpectClosedOnce(menu);
    }
}

TEST_F(PopupsTest, FillEffectsThroughTheMainView)
{
    struct Case
    {
        const char* Name;
        int Target;
        bool HasView;
        bool Confirm;
        Flags Raised;
        int StyleChanged;
    } cases[] = {
        {"fill, confirmed", COLORTARGET_FILL, true, true, {"Fill"}, 1},
        {"fill, cancelled", COLORTARGET_FILL, true, false, {}, 0},
        {"gradient colour, confirmed", COLORTARGET_FILLCOLOR, true, true, {}, 1},
        {"no main view", COLORTARGET_FILL, false, true, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetStyleState();
        // Lives for one case only, which is why CurrentView is cleared at the end of the loop
        // body.
        FillEffectsView view;
        view.Confirm = c.Confirm;
        if (c.HasView)
            theEnvParam.CurrentView = &view;
        StyleFields expected = Fields();
        // The case without a view has Confirm set too, yet must change nothing, since nobody
        // receives the message.
        if (c.HasView && c.Confirm)
        {
            expected.FillType = 2;
            expected.FillColor = view.DialogColor;
        }
        QPointer<CColorMenu> menu = Open(Full, c.Target);
        view.Watched = menu;
        const int paints = m_owner->Paints;
        Click(menu, IDC_COLOR_FILLEFFECTS);
        EXPECT_EQ(view.Calls, c.HasView ? 1 : 0);
        if (c.HasView)
        {
            EXPECT_TRUE(view.PaletteAliveDuringCall);
        }
        EXPECT_EQ(Fields(), expected);
        // The confirmed gradient case changes the same fields but raises no flag; its StyleChanged
        // of 1 is what the view wrote.
        EXPECT_EQ(RaisedStyleFlags(), c.Raised);
        EXPECT_EQ(theEnvParam.StyleChanged, c.StyleChanged);
        // The owner repaints exactly in the case that raises the Fill flag.
        EXPECT_EQ(m_owner->Paints > paints, c.Raised == Flags{"Fill"});
        ExpectClosedOnce(menu);
        theEnvParam.CurrentView = nullptr;
    }
}

TEST_F(PopupsTest, ACommandWithoutAControlIsLeftAlone)
{
    QPointer<CColorMenu> menu = Open(Full, COLORTARGET_FILL);
    // With false as the second argument the command is refused: no flag is raised and the palette
    // stays open.
    EXPECT_FALSE(menu->OnCommand(IDC_COLOR_STANDARD, false));
    EXPECT_EQ(RaisedStyleFlags(), Flags{});
    EXPECT_TRUE(menu->isVisible());
    // Hiding keeps the palette alive; the owner shows it again.
    menu->hide();
    QCoreApplication::processEvents();
    // Fatal because the palette is used again below; only a pick, not hiding, may end it.
    ASSERT_FALSE(menu.isNull());
    menu->ShowAt(m_owner->mapToGlobal(QPoint(20, 20)), CColorMenu::Width, 244);
    Click(menu, IDC_COLOR_STANDARD);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, theEnvParam.StandardColors[0]);
    ExpectClosedOnce(menu);
}

TEST_F(PopupsTest, LineStylePopupWritesTheDashValue)
{
    auto* popup = new CLinetypeMenu;
    ASSERT_TRUE(popup->Create(m_owner.get()));
    QPointer<CLinetypeMenu> alive = popup;
    QSignalSpy hidden(popup, &StylePopup::Hidden);
    // Dash value by button position. The order is not the identity: the second button writes 2 and
    // the third writes 1.
    const int written[5] = {0, 2, 1, 3, 4};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.StyleChanged = 0;
        // No button writes 5, so a pick that did nothing would be noticed, even on the first
        // button, which writes 0.
        theEnvParam.CurrentStyle->LineStyle = 5;
        // The same popup object is shown again for each pick, unlike the palettes, which are
        // created anew.
        popup->ShowAt(m_owner->mapToGlobal(QPoint(30, 30)), CLinetypeMenu::Width, CLinetypeMenu::Height);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        CColorButton* button = Button(popup, 10 + i);
        ASSERT_NE(button, nullptr);
        // Rows of 20 stacked from y 5 without gaps: the fifth button runs from 85 to 105.
        EXPECT_EQ(button->geometry(), StylePopup::ClientRect(3, 5 + 20 * i, 127, 25 + 20 * i));
        EXPECT_EQ(button->LineMode, 1);
        EXPECT_EQ(button->DashStyle, written[i]);
        const int paints = m_owner->Paints;
        const int hiddenBefore = int(hidden.count());
        Click(popup, 10 + i);
        EXPECT_EQ(theEnvParam.CurrentStyle->LineStyle, written[i]);
        EXPECT_EQ(RaisedStyleFlags(), Flags{"LineStyle"});
        EXPECT_EQ(theEnvParam.StyleChanged, 1);
        EXPECT_GT(m_owner->Paints, paints);
        EXPECT_FALSE(popup->isVisible());
        // One Hidden signal per pick; the spy's count keeps growing over the loop, hence the
        // comparison with the earlier count.
        EXPECT_EQ(hidden.count(), hiddenBefore + 1);
        QCoreApplication::processEvents();
        // The popup must outlive its own pick, as the next round uses it again.
        ASSERT_FALSE(alive.isNull());
    }
    // Hiding this popup sends no palette close notice to the main window.
    EXPECT_EQ(m_main->Closed, 0);
    // Picks only hide it, so the test has to end it itself.
    delete popup;
}
} // namespace
