// The keyboard after a dialog of the running designer: once a dialog (a file dialog, a style dialog, a
// file dialog inside a style dialog) has closed, the next key reaches the page at once: Ctrl+Z and
// Ctrl+Y act without a click on the page first. Where the user was typing in a ribbon box before the
// dialog, the keyboard goes back there instead.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/dialogs/CFillmodeSet.h"
#include "Calendar/shell/dialogs/CTextureDlg.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/WindowMessage.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ModalDialogSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

class DialogFocusTest : public AppTest
{
protected:
    void Click(UINT id)
    {
        m_frame->Router().Execute(CommandEvent{id, CommandCode::Command, CommandSource::Click});
    }
    // The widget the next key goes to once the dialogs have gone and the window system has handed the
    // keyboard back, as a key the user presses then arrives after the window system's own events; null
    // when no widget of the designer has the keyboard.
    static QWidget* KeyboardAfterDialogs()
    {
        WaitFor(
            [] {
                return QApplication::activeModalWidget() == nullptr && QApplication::focusWidget() != nullptr;
            });
        return QApplication::focusWidget();
    }
    // A word art typed on the page with the text tool and left with Esc, as a user writes one: selected and
    // in focus, so that the text commands are enabled.
    CRendImage* PlaceWordArt()
    {
        CCanvasWidget* canvas = m_view->CanvasWindow();
        m_canvas->ToolMode = TOOL_TEXT;
        const auto at = m_canvas->CanvasToClient(30.0f, 30.0f);
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
        QTest::keyClicks(canvas, u"ab"_s);
        QTest::keyClick(canvas, Qt::Key_Escape);
        CRendImage* art = m_canvas->GetFocusElement();
        EXPECT_TRUE(art != nullptr && art->Kind == KIND_ARTFONT);
        EXPECT_EQ(m_canvas->TextEditState, 0);
        return art;
    }
    // A calendar placed on the page with the calendar tool, as a click places it: selected and in focus.
    CRendImage* PlaceCalendar()
    {
        m_canvas->ToolMode = TOOL_CALENDAR;
        const auto at = m_canvas->CanvasToClient(30.0f, 30.0f);
        QTest::mouseClick(m_view->CanvasWindow()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(at.x, at.y));
        CRendImage* calendar = m_canvas->GetFocusElement();
        EXPECT_TRUE(calendar != nullptr && calendar->Kind == KIND_CALENDAR);
        return calendar;
    }
    // A style dialog run by its command and closed with Esc once it has the keyboard.
    void CancelStyleDialog(UINT id)
    {
        WhenModalOpens([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, true);
        Click(id);
    }

    ScriptedFileDialogs m_dialogs;
    SavedStyle m_savedStyle;
};

} // namespace

// An edit on the page, a dialog, then a key pressed on whatever has the keyboard: Ctrl+Z (a key of the
// window) undoes the edit, seen in the page's objects and on the screen; an arrow (a key of the page
// alone) moves the selected object.
TEST_F(DialogFocusTest, KeysActOnThePageRightAfterADialogCloses)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"saved"_s));
    const QString saved = m_dir.filePath(u"saved/album.cal"_s);
    const QString opened = m_dir.filePath(u"saved/to-open.cal"_s);
    const struct
    {
        const char* What;
        // Runs the dialog as a user does, from the frame.
        std::function<void()> Run;
        // Ctrl+Z, else the right arrow.
        bool Undo;
        // The object the dialog's command needs selected: a shape unless told.
        std::function<CRendImage*()> Place = {};
    } rows[] = {
        {"Save As",
         [&]
         {
             m_dialogs.ShowsWindow = true;
             m_dialogs.Answers = {FromQString(saved)};
             Click(IDD_FILE_SAVE_AS);
             EXPECT_TRUE(QFileInfo::exists(saved));
         },
         true},
        {"Open, cancelled",
         [&]
         {
             m_boxes.Answer({IDNO});
             m_dialogs.ShowsWindow = true;
             m_dialogs.Answers = {CString()};
             Click(IDD_FILE_OPEN);
         },
         true},
        {"Open a file",
         [&]
         {
             m_dialogs.Answers = {FromQString(opened)};
             Click(IDD_FILE_SAVE_AS);
             m_dialogs.ShowsWindow = true;
             m_dialogs.Answers = {FromQString(opened)};
             Click(IDD_FILE_OPEN);
             ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
             EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(opened));
         },
         false},
        {"Other texture inside the fill effects",
         [&]
         {
             WhenModalOpens(
                 [&](QDialog* dialog)
                 {
                     CFillmodeSet& fill = m_view->FillEffectsDialog;
                     fill.Tabs.setCurrentIndex(1);
                     m_dialogs.ShowsWindow = true;
                     m_dialogs.Answers = {CString()};
                     QTest::mouseClick(&fill.TexturePage->OtherButton, Qt::LeftButton);
                     EXPECT_EQ(m_dialogs.Requests.size(), 1u);
                     // The keyboard goes back to the fill effects, not past it to the page.
                     EXPECT_TRUE(WaitFor([&] { return dialog->isActiveWindow(); }));
                     QTest::keyClick(dialog, Qt::Key_Escape);
                 },
                 true);
             SendWindowMessage(m_view, WM_FILLEFFECTS);
         },
         true},
        {"Format (shapes)", [&] { CancelStyleDialog(IDC_SHAPESTYLE); }, false},
        {"Line and letter spacing", [&] { CancelStyleDialog(IDC_FONTGAP); }, false,
         [&] { return PlaceWordArt(); }},
        {"Calendar parameters", [&] { CancelStyleDialog(IDC_CALENDARSETUP); }, false,
         [&] { return PlaceCalendar(); }},
        {"Canvas attributes",
         [&]
         {
             m_boxes.Answer({IDNO});
             CancelStyleDialog(IDC_CANVASATTR);
         },
         true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        m_app.reset();
        m_app = std::make_unique<TestApplication>();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        m_dialogs.ShowsWindow = false;
        m_dialogs.Requests.clear();
        m_frame->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return m_frame->isActiveWindow(); }));

        const QImage blank = m_view->CanvasWindow()->grab().toImage();
        const CRendImage* placed = row.Place ? row.Place() : PlaceShape();
        ASSERT_NE(placed, nullptr);
        m_canvas->ToolMode = TOOL_SELECT;
        const PointF centre = Centre(placed->Frame);
        const auto at = m_canvas->CanvasToClient(centre.X, centre.Y);
        const QColor empty(blank.pixel(at.x, at.y));
        if (row.Undo)
        {
            ASSERT_NE(OnScreen(centre), empty);
        }
        ASSERT_TRUE(WaitFor([] { return theEnvParam.CanUndo == 1; }));

        row.Run();
        QWidget* keyboard = KeyboardAfterDialogs();
        EXPECT_EQ(keyboard, m_view->CanvasWindow())
            << (keyboard ? keyboard->metaObject()->className() : "none");
        ASSERT_NE(keyboard, nullptr) << "no widget has the keyboard";
        if (row.Undo)
        {
            QTest::keyClick(keyboard, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(m_canvas->Elements.GetSize(), 0);
            EXPECT_EQ(OnScreen(centre), empty);
        }
        else
        {
            const CRendImage* selected = m_canvas->GetFocusElement();
            ASSERT_NE(selected, nullptr);
            const float left = selected->Frame.X;
            QTest::keyClick(keyboard, Qt::Key_Right);
            EXPECT_GT(selected->Frame.X, left);
        }
    }
}

// Typing in the ribbon's font size box, the user clicks a ribbon button whose dialog comes up, and
// cancels it: the keyboard goes back to the box, not to the page.
TEST_F(DialogFocusTest, ADialogOpenedWhileTypingInARibbonBoxGivesTheKeyboardBackToTheBox)
{
    ASSERT_NO_FATAL_FAILURE(StartDesigner());
    m_frame->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return m_frame->isActiveWindow(); }));
    // The font size box and the spacing dialog act on the selected text.
    ASSERT_NE(PlaceWordArt(), nullptr);
    m_canvas->ToolMode = TOOL_SELECT;
    auto* size = qobject_cast<RibbonComboBox*>(m_frame->FindByID(ID_COMBO3));
    ASSERT_NE(size, nullptr);
    QLineEdit* edit = size->ComboBox()->lineEdit();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, u"3"_s);

    CancelStyleDialog(IDC_FONTGAP);
    QWidget* keyboard = KeyboardAfterDialogs();
    // The box's edit hands its focus to the box, which passes the keys on to the edit.
    EXPECT_EQ(keyboard, size->ComboBox()) << (keyboard ? keyboard->metaObject()->className() : "none");
    EXPECT_TRUE(edit->hasFocus());
}
