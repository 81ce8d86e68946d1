// The format dialog through its real buttons, popups and edits, with a probe in place of the main view
// that applies the flagged fields of the current style to a selection the way the view does.

#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "Calendar/settings/DesignerView.h"
#include "DialogsTestSupport.h"

namespace
{
// Copies a field only when its flag is raised, so a value missing from Selection means that the
// dialog forgot the flag, even if the current style itself is right.
class ProbeView : public QObject, public DesignerView
{
public:
    CFontstyle Selection;
    // Counts style messages, which lets tests tell one preview from two and prove that none was
    // sent.
    int Calls = 0;

protected:
    bool event(QEvent* event) override
    {
        if (WindowMessageEvent::MessageOf(event) != WM_CURRENTSTYLECHANGED)
            return QObject::event(event);
        ++Calls;
        const CFontstyle& style = *theEnvParam.CurrentStyle;
        if (theEnvParam.FillChanged)
            style.CopyFillTo(&Selection);
        // Transparency has a flag of its own beside the fill's, so typing a transparency alone
        // still reaches the selection.
        if (theEnvParam.TransparencyChanged)
            Selection.FillTransparency = style.FillTransparency;
        if (theEnvParam.LineColorChanged)
            Selection.LineColor = style.LineColor;
        if (theEnvParam.LineStyleChanged)
            Selection.LineStyle = style.LineStyle;
        if (theEnvParam.LineWidthChanged)
            Selection.LineWidth = style.LineWidth;
        if (theEnvParam.ShadowColorChanged)
            Selection.ShadowColor = style.ShadowColor;
        if (theEnvParam.ShadowTypeChanged)
            Selection.ShadowType = style.ShadowType;
        // The flags are consumed here. Left standing, they would make the next message apply old
        // changes again and hide a flag the dialog failed to raise.
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.StyleChanged = 0;
        return true;
    }
};

class CArtfontstylesetDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        ResetStyleState();
        theEnvParam.FormatPreviewActive = 0;
        theEnvParam.CurrentView = &View;
        // Fill, line and shadow get three different colours, so a mix-up between them shows. The
        // selection starts as a copy, which gives the cancel test a known state to return to.
        CFontstyle& style = *theEnvParam.CurrentStyle;
        style.FillType = 1;
        style.FillColor = RGB(1, 1, 1);
        style.LineColor = RGB(2, 2, 2);
        style.LineStyle = 0;
        style.ShadowType = 1;
        style.ShadowColor = RGB(3, 3, 3);
        View.Selection.Copy(style);
    }
    // View dies with the fixture, and the global must not keep pointing at it.
    void TearDown() override { theEnvParam.CurrentView = nullptr; }
    // Mode is set before OnInitDialog because title, label and enabled edits depend on it. A
    // second call replaces the earlier dialog, and the new one reads the current style afresh.
    void Open(int mode = CArtfontstylesetDlg::ModeWordArt)
    {
        Dialog = std::make_unique<CArtfontstylesetDlg>();
        Dialog->Mode = mode;
        Dialog->OnInitDialog();
        Dialog->show();
        QApplication::setActiveWindow(Dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    // Opens a palette through its button and picks a standard colour, or the no-colour button (-1).
    void Pick(CComboButton& button, QPointer<CColorMenu>& menu, int standard)
    {
        QTest::mouseClick(&button, Qt::LeftButton);
        // The menu argument refers to the dialog's own pointer, which is filled by the click
        // above. The copy turns null when the palette is deleted, so the wait below notices its
        // end.
        QPointer<CColorMenu> open = menu;
        ASSERT_TRUE(open);
        QTest::mouseClick(standard < 0 ? &open->NoColorButton : &open->StandardButtons[standard],
                          Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return open.isNull() && Dialog->OpenPopup == 0; }));
    }
    // Selecting the old text first makes the first key replace it; the rest arrive key by key, as
    // from a user.
    void Type(QLineEdit& edit, const char* text)
    {
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromLatin1(text));
    }
    ProbeView View;
    std::unique_ptr<CArtfontstylesetDlg> Dialog;
};
} // namespace

TEST_F(CArtfontstylesetDlgTest, EnabledStatesAtOpeningAndAfterPicks)
{
    // These three values switch line, shadow and fill off. The edits follow: 0 is the fill
    // transparency, 1 the line width, 2 and 3 the shadow offsets, 4 the shadow fade.
    CFontstyle& style = *theEnvParam.CurrentStyle;
    style.LineStyle = 5;
    style.ShadowType = 0;
    style.FillType = -1;
    Open();
    EXPECT_FALSE(Dialog->DashButton.isEnabled());
    EXPECT_FALSE(Dialog->Edits[1].isEnabled());
    EXPECT_FALSE(Dialog->Edits[0].isEnabled());
    EXPECT_FALSE(Dialog->Edits[2].isEnabled());
    EXPECT_FALSE(Dialog->Edits[3].isEnabled());
    EXPECT_FALSE(Dialog->Edits[4].isEnabled());
    // An outline colour brings the line back.
    Pick(Dialog->LineColorButton, Dialog->LineColorMenu, 2);
    EXPECT_TRUE(Dialog->DashButton.isEnabled());
    EXPECT_TRUE(Dialog->Edits[1].isEnabled());
    EXPECT_EQ(Dialog->WorkStyle.LineStyle, 0);
    // The dash button draws from a style of its own, which has to follow the working style.
    EXPECT_EQ(Dialog->DashButton.Style.LineStyle, 0);
    // A shadow colour enables the offsets, "无阴影" disables them again.
    Pick(Dialog->ShadowButton, Dialog->ShadowColorMenu, 4);
    EXPECT_TRUE(Dialog->Edits[2].isEnabled());
    EXPECT_TRUE(Dialog->Edits[3].isEnabled());
    Pick(Dialog->ShadowButton, Dialog->ShadowColorMenu, -1);
    EXPECT_FALSE(Dialog->Edits[2].isEnabled());
    EXPECT_FALSE(Dialog->Edits[3].isEnabled());
}

TEST_F(CArtfontstylesetDlgTest, TitlesAndFadeEditByMode)
{
    struct Case
    {
        int mode;
        const char* title;
        const char* label;
        bool fade;
    } cases[] = {{CArtfontstylesetDlg::ModeWordArt, "设置艺术字格式", "线条", false},
                 {CArtfontstylesetDlg::ModeBackground, "设置艺术字背景格式", "边框", false},
                 {CArtfontstylesetDlg::ModeShape, "设置图形格式", "线条", true}};
    for (const Case& c : cases)
    {
        Open(c.mode);
        EXPECT_EQ(Dialog->windowTitle(), ToQString(CString(c.title)));
        EXPECT_EQ(ToQString(Dialog->Labels[1].Text), ToQString(CString(c.label)));
        // The fade edit opens only for shapes; the other two modes keep it disabled with the same
        // style.
        EXPECT_EQ(Dialog->Edits[4].isEnabled(), c.fade);
    }
}

TEST_F(CArtfontstylesetDlgTest, OutOfRangeTypingTakesTheBoundAndSurvivesRepaints)
{
    Open(CArtfontstylesetDlg::ModeShape);
    // Typing 250 into the width ends at 100, -300 into the offset at -100, and 12 into the fade at
    // 10, while 42 lies within range and stays. The text is compared again after a repaint because
    // drawing must not bring the typed number back.
    struct Case
    {
        int edit;
        const char* typed;
        const char* shown;
    } cases[] = {{1, "250", "100"}, {4, "-5", "0"}, {2, "-300", "-100"}, {4, "12", "10"}, {0, "42", "42"}};
    for (const Case& c : cases)
    {
        Type(Dialog->Edits[c.edit], c.typed);
        EXPECT_EQ(Dialog->Edits[c.edit].text(), QString::fromLatin1(c.shown)) << c.typed;
        Dialog->repaint();
        QApplication::processEvents();
        EXPECT_EQ(Dialog->Edits[c.edit].text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_EQ(theEnvParam.LineWidthChanged, 1);
    EXPECT_EQ(theEnvParam.ShadowFadeChanged, 1);
    // Only edit 2, the horizontal offset, was typed into, so the vertical one must not be flagged.
    EXPECT_EQ(theEnvParam.ShadowOffsetYChanged, 0);
}

TEST_F(CArtfontstylesetDlgTest, PreviewThenCancelGivesTheSelectionItsStyleBack)
{
    Open();
    Pick(Dialog->FillButton, Dialog->FillColorMenu, 1);
    Pick(Dialog->LineColorButton, Dialog->LineColorMenu, 2);
    Pick(Dialog->ShadowButton, Dialog->ShadowColorMenu, 3);
    Type(Dialog->Edits[0], "40");
    QTest::mouseClick(&Dialog->PreviewButton, Qt::LeftButton);
    // Picks and typing alone send nothing; the preview button sends one message for the four
    // changes together.
    EXPECT_EQ(View.Calls, 1);
    EXPECT_EQ(theEnvParam.FormatPreviewActive, 1);
    EXPECT_EQ(View.Selection.FillColor, theEnvParam.StandardColors[1]);
    EXPECT_EQ(View.Selection.LineColor, theEnvParam.StandardColors[2]);
    EXPECT_EQ(View.Selection.ShadowColor, theEnvParam.StandardColors[3]);
    EXPECT_EQ(View.Selection.FillTransparency, 40);

    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    // Cancel after a preview needs a second message with the changed fields flagged again, as the
    // probe would otherwise keep the previewed values.
    EXPECT_EQ(View.Calls, 2);
    EXPECT_EQ(View.Selection.FillColor, RGB(1, 1, 1));
    EXPECT_EQ(View.Selection.LineColor, RGB(2, 2, 2));
    EXPECT_EQ(View.Selection.ShadowColor, RGB(3, 3, 3));
    EXPECT_EQ(View.Selection.FillTransparency, 0);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, RGB(1, 1, 1));
    EXPECT_EQ(theEnvParam.FormatPreviewActive, 0);
}

TEST_F(CArtfontstylesetDlgTest, CancelWithoutPreviewSendsNothingAndRestoresTheFlags)
{
    // A flag raised before the dialog opens belongs to someone else and has to survive Cancel,
    // while the flags raised inside are dropped.
    theEnvParam.BoldChanged = 1;
    Open();
    Pick(Dialog->FillButton, Dialog->FillColorMenu, 1);
    Type(Dialog->Edits[1], "7");
    EXPECT_EQ(theEnvParam.FillChanged, 1);
    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    // Without a preview the selection was never touched, so there is nothing to undo.
    EXPECT_EQ(View.Calls, 0);
    EXPECT_EQ(theEnvParam.FillChanged, 0);
    EXPECT_EQ(theEnvParam.LineWidthChanged, 0);
    EXPECT_EQ(theEnvParam.BoldChanged, 1);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, RGB(1, 1, 1));
}

TEST_F(CArtfontstylesetDlgTest, TwoPreviewsThenOkKeepTheSecond)
{
    Open();
    Type(Dialog->Edits[0], "30");
    QTest::mouseClick(&Dialog->PreviewButton, Qt::LeftButton);
    EXPECT_EQ(View.Selection.FillTransparency, 30);
    Type(Dialog->Edits[0], "60");
    QTest::mouseClick(&Dialog->PreviewButton, Qt::LeftButton);
    EXPECT_EQ(View.Selection.FillTransparency, 60);
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    // Two previews and the final OK make three messages.
    EXPECT_EQ(View.Calls, 3);
    EXPECT_EQ(View.Selection.FillTransparency, 60);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillTransparency, 60);
    EXPECT_EQ(theEnvParam.FormatPreviewActive, 0);
}

TEST_F(CArtfontstylesetDlgTest, UntouchedFractionalNumbersStay)
{
    // The edits show whole numbers, so 1.5 appears as "1". Writing the shown text back on OK would
    // turn 1.5 into 1; an untouched edit therefore must not be written.
    theEnvParam.CurrentStyle->LineWidth = 1.5f;
    theEnvParam.CurrentStyle->ShadowOffsetX = 2.5f;
    Open();
    EXPECT_EQ(Dialog->Edits[1].text(), QStringLiteral("1"));
    EXPECT_EQ(theEnvParam.LineWidthChanged, 0);
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(theEnvParam.CurrentStyle->LineWidth, 1.5f);
    EXPECT_FLOAT_EQ(theEnvParam.CurrentStyle->ShadowOffsetX, 2.5f);

    Open();
    // Once typed into, the edit does replace the fraction: 1.5 becomes 3.
    Type(Dialog->Edits[1], "3");
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(theEnvParam.CurrentStyle->LineWidth, 3.0f);
    EXPECT_EQ(View.Selection.LineWidth, 3.0f);
}
