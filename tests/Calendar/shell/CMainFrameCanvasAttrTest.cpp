// The canvas attribute command through the real frame, view and document: OK leaves an empty page of
// the new size with no file name and the document unmodified; a modified document is saved or given up
// first, and a "Yes" whose save is cancelled or fails ends the command.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/dialogs/CCanvasAttr.h"
#include "platform/ui/RibbonElement.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{
// Acts on the canvas attribute dialog as soon as the command shows it (the command runs it modally and
// returns only once it is closed). A dialog the action leaves open is cancelled, so a test never hangs.
class CanvasAttrDriver
{
public:
    explicit CanvasAttrDriver(std::function<void(CCanvasAttr&)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             auto* dialog = qobject_cast<CCanvasAttr*>(QApplication::activeModalWidget());
                             if (dialog == nullptr || !dialog->isVisible() || dialog == m_last)
                                 return;
                             m_last = dialog;
                             ++Shown;
                             m_action(*dialog);
                             if (dialog->isVisible())
                             {
                                 ADD_FAILURE() << "the dialog stayed open";
                                 dialog->reject();
                             }
                         });
        m_timer.start();
    }
    int Shown = 0;

private:
    std::function<void(CCanvasAttr&)> m_action;
    QTimer m_timer;
    CCanvasAttr* m_last = nullptr;
};

void Type(QLineEdit& edit, const char* text)
{
    edit.selectAll();
    QTest::keyClicks(&edit, QString::fromLatin1(text));
}

class CanvasAttrCommandTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        m_album = m_app->Document()->Album.get();
        m_album->PageWidth = 290.0f;
        m_album->PageHeight = 210.0f;
        m_album->DpiX = 300.0f;
        m_album->DpiY = 300.0f;
        m_view->RelayoutCanvas();
        // A page with an object, bound to a file.
        auto art = std::make_unique<CArtfont>();
        art->Kind = KIND_ARTFONT;
        m_canvas->Elements.Add(std::move(art));
        m_canvas->ZOrder.Add(0u);
        m_canvas->FocusIndex = 0;
        m_canvas->Selection.Add(0u);
        m_oldPath = FromQString(m_dir.filePath(QStringLiteral("old.cal")));
        m_view->FilePath = m_oldPath;
    }
    bool Run() { return m_app->MainFrame()->Router().Execute(IDC_CANVASATTR, CommandSource::Click); }
    void ExpectPageKept()
    {
        EXPECT_EQ(m_canvas->Elements.GetSize(), 1);
        EXPECT_EQ(m_album->PageWidth, 290.0f);
        EXPECT_EQ(m_album->PageHeight, 210.0f);
        EXPECT_EQ(m_album->DpiX, 300.0f);
    }
    QString CanvasSizePane() { return m_app->MainFrame()->FindByID(ID_STATUS_CANVASSIZE)->GetText(); }

    CAlbumData* m_album = nullptr;
    CString m_oldPath;
};
} // namespace

TEST_F(CanvasAttrCommandTest, OkLeavesAnEmptyUnnamedUnmodifiedPageOfTheNewSize)
{
    m_app->Document()->SetModifiedFlag(FALSE);
    CanvasAttrDriver driver(
        [](CCanvasAttr& dialog)
        {
            // The dialog opens on the album's size and resolution.
            EXPECT_EQ(dialog.Edits[0].text(), QStringLiteral("290"));
            EXPECT_EQ(dialog.Edits[1].text(), QStringLiteral("210"));
            EXPECT_EQ(dialog.Edits[2].text(), QStringLiteral("300"));
            Type(dialog.Edits[0], "100");
            Type(dialog.Edits[1], "150");
            Type(dialog.Edits[2], "200");
            QTest::mouseClick(&dialog.OkButton, Qt::LeftButton);
        });
    ASSERT_TRUE(Run());
    EXPECT_EQ(driver.Shown, 1);
    EXPECT_TRUE(m_boxes.Texts().empty());

    EXPECT_EQ(m_album->PageWidth, 100.0f);
    EXPECT_EQ(m_album->PageHeight, 150.0f);
    EXPECT_EQ(m_album->DpiX, 200.0f);
    EXPECT_EQ(m_album->DpiY, 200.0f);
    // An empty page, laid out upright at the new aspect.
    EXPECT_EQ(m_canvas->Elements.GetSize(), 0);
    EXPECT_EQ(m_canvas->Selection.GetSize(), 0);
    EXPECT_EQ(m_canvas->FocusIndex, -1);
    const RECT page = m_canvas->PageParams.PageRect;
    EXPECT_NEAR(double(page.Height()) / page.Width(), 1.5, 0.02);
    for (const auto& history : m_album->PageHistories)
        for (int i = 0; history && i < history->GetSize(); ++i)
            EXPECT_EQ((*history)[i], nullptr);
    // No file name, unmodified, and the size is the default of new documents.
    EXPECT_TRUE(m_view->FilePath.IsEmpty());
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_EQ(theEnvParam.CanvasWidth, 100.0f);
    EXPECT_EQ(theEnvParam.CanvasHeight, 150.0f);
    EXPECT_EQ(theEnvParam.CanvasDpi, 200.0f);
    EXPECT_EQ(CanvasSizePane(), QStringLiteral(u"100,150毫米,200dpi"));

    // The next save asks for a name.
    ScriptedFileDialogs files;
    m_app->MainFrame()->Router().Execute(IDD_FILE_SAVE, CommandSource::Click);
    ASSERT_EQ(files.Requests.size(), 1u);
    EXPECT_FALSE(files.Requests[0].Open);
}

TEST_F(CanvasAttrCommandTest, OkInPixelsGivesThePageInMillimetres)
{
    m_app->Document()->SetModifiedFlag(FALSE);
    CanvasAttrDriver driver(
        [](CCanvasAttr& dialog)
        {
            QTest::mouseClick(&dialog.PixelButton, Qt::LeftButton, {},
                              QPoint(6, dialog.PixelButton.height() / 2));
            EXPECT_EQ(dialog.Edits[0].text(), QStringLiteral("3425"));
            QTest::mouseClick(&dialog.OkButton, Qt::LeftButton);
        });
    ASSERT_TRUE(Run());
    EXPECT_EQ(driver.Shown, 1);
    EXPECT_NEAR(m_album->PageWidth, 289.98, 0.005);
    EXPECT_NEAR(m_album->PageHeight, 209.97, 0.005);
    EXPECT_EQ(CanvasSizePane(), QStringLiteral(u"289,209毫米,300dpi"));
}

TEST_F(CanvasAttrCommandTest, CancelChangesNothing)
{
    m_app->Document()->SetModifiedFlag(FALSE);
    const QString pane = CanvasSizePane();
    CanvasAttrDriver driver(
        [](CCanvasAttr& dialog)
        {
            Type(dialog.Edits[0], "100");
            QTest::mouseClick(&dialog.CancelButton, Qt::LeftButton);
        });
    ASSERT_TRUE(Run());
    EXPECT_EQ(driver.Shown, 1);
    ExpectPageKept();
    EXPECT_EQ(m_view->FilePath, m_oldPath);
    EXPECT_EQ(CanvasSizePane(), pane);
}

TEST_F(CanvasAttrCommandTest, ModifiedDocumentIsSavedOrGivenUpFirst)
{
    enum Save
    {
        NoSave,
        SaveCancelled,
        SaveFails,
        SaveWritten
    };
    const struct
    {
        int answer;
        Save save;
        bool dialogShown;
    } cases[] = {
        {IDCANCEL, NoSave, false}, {IDNO, NoSave, true},       {IDYES, SaveCancelled, false},
        {IDYES, SaveFails, false}, {IDYES, SaveWritten, true},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(index);
        const QString written = m_dir.filePath(QStringLiteral("saved%1.cal").arg(index++));
        m_boxes.Clear();
        ScriptedFileDialogs files;
        // The view's file is bound to no name (a dialog asks) or to one in a folder that does not exist.
        m_view->FilePath =
            c.save == SaveFails ? FromQString(m_dir.filePath(QStringLiteral("missing/x.cal"))) : CString();
        if (c.save == SaveWritten)
            files.Answers.push_back(FromQString(written));
        m_app->Document()->SetModifiedFlag(TRUE);
        m_boxes.Answer({c.answer});
        CanvasAttrDriver driver([](CCanvasAttr& dialog) { dialog.reject(); });

        ASSERT_TRUE(Run());
        ASSERT_FALSE(m_boxes.Texts().empty());
        EXPECT_EQ(m_boxes.Texts()[0], CString("文件已修改，是否保存(Y/N)?"));
        EXPECT_EQ(m_boxes.Records()[0].Type & 0xF, UINT(MB_YESNOCANCEL));
        EXPECT_EQ(driver.Shown, c.dialogShown ? 1 : 0);
        EXPECT_EQ(files.Requests.size(), c.save == SaveCancelled || c.save == SaveWritten ? 1u : 0u);
        EXPECT_EQ(QFileInfo::exists(written), c.save == SaveWritten);
        // Only a written save leaves the document unmodified; the page stays in every case.
        EXPECT_EQ(m_app->Document()->IsModified(), c.save != SaveWritten);
        if (c.save == SaveFails)
        {
            EXPECT_EQ(m_boxes.Texts().size(), 2u);
        }
        ExpectPageKept();
    }
}

// The page given up is not kept for a switch back: once the new page lets go of its own renderings, no
// render pixel is left alive.
TEST_F(CanvasAttrCommandTest, OkKeepsNoRenderingOfThePageGivenUp)
{
    auto* art = static_cast<CArtfont*>(m_canvas->Elements[0]);
    art->Text = "Kept?";
    art->Frame = RectF(20.0f, 20.0f, 120.0f, 40.0f);
    art->Styles.Add(std::make_unique<CFontstyle>());
    art->Dirty = TRUE;
    m_app->Document()->SetModifiedFlag(FALSE);
    // The page as the designer holds it once drawn and stored: its object rendered, its state frozen.
    m_canvas->RedrawPage(FALSE, TRUE, FALSE);
    m_view->StorePage();
    ASSERT_NE(art->CacheBitmap, nullptr);
    ASSERT_GT(LiveRenderPixels(), 0.0);

    CanvasAttrDriver driver([](CCanvasAttr& dialog) { QTest::mouseClick(&dialog.OkButton, Qt::LeftButton); });
    ASSERT_TRUE(Run());
    EXPECT_EQ(driver.Shown, 1);
    ASSERT_EQ(m_canvas->Elements.GetSize(), 0);
    EXPECT_EQ(LiveRenderPixels(), 0.0);
}

// A file handed over by a second start while the dialog is up waits until the command has ended: the new
// size goes to the album the dialog was opened for, and the handed file opens after it.
TEST_F(CanvasAttrCommandTest, AFileHandedOverWhileTheDialogIsUpOpensAfterTheCommand)
{
    m_app->Document()->SetModifiedFlag(FALSE);
    const QString handed = MakeCalFile(QStringLiteral("handed.cal"));
    HandOverConnections connections(*m_app);
    CanvasAttrDriver driver(
        [&](CCanvasAttr& dialog)
        {
            ASSERT_TRUE(HandOverFromSecondStart(handed));
            ASSERT_TRUE(RunLoopUntil([&] { return connections.Gone(1); }));
            EXPECT_EQ(m_app->Document()->Album.get(), m_album);
            EXPECT_NE(m_app->Document()->GetPathName(), FromQString(handed));
            Type(dialog.Edits[0], "100");
            QTest::mouseClick(&dialog.OkButton, Qt::LeftButton);
        });
    ASSERT_TRUE(Run());
    EXPECT_EQ(driver.Shown, 1);
    EXPECT_EQ(m_app->Document()->Album.get(), m_album);
    EXPECT_EQ(m_album->PageWidth, 100.0f);
    EXPECT_NE(m_app->Document()->GetPathName(), FromQString(handed));

    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(handed); }));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_app->View()->FilePath, FromQString(handed));
}
