#include "Calendar/shell/CGlimmarkApp.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/shell/CAboutDlg.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/system/Folders.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/RecentFileList.h"
#include "tests/Calendar/shell/AlbumFileSupport.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <deque>
#include <functional>
#include <future>
#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST_F(AppTest, OfflineStartShowsTheSplashThenTheWindowWithTheCanvas)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    EXPECT_TRUE(m_app->SplashVisible);
    EXPECT_EQ(m_app->SplashText, ToQString("正在初始化Velmo日历制作系统......."));
    EXPECT_FALSE(m_app->FrameShownDuringSplash);
    EXPECT_EQ(m_app->Splash(), nullptr);
    EXPECT_EQ(theEnvParam.SystemInfo.Valid, 0);
    CMainFrame* frame = m_app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->centralWidget(), m_app->View());
    EXPECT_EQ(theEnvParam.CurrentView, m_app->View());
    EXPECT_EQ(theEnvParam.CurrentDocument, m_app->Document());
    // The canvas takes the new document at its first paint and shows the page.
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
    EXPECT_TRUE(m_app->View()->CanvasWindow()->isVisible());
    EXPECT_GT(m_app->View()->CanvasWindow()->width(), 100);
}

TEST_F(AppTest, ViewAndDocumentLeaveTheGlobalPointersWhenTheyGo)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    UseProgramFolder();
    m_app.reset();
    EXPECT_EQ(theEnvParam.CurrentView, nullptr);
    EXPECT_EQ(theEnvParam.CurrentDocument, nullptr);
}

TEST_F(AppTest, AboutBoxShowsTheProductAndVersion)
{
    theEnvParam.ProgramVersion = "1.2.9";
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), ToQString("联系我们"));
    EXPECT_EQ(dialog.VersionLabel()->text(), ToQString("Velmo日历制作 1.2.9"));
}

TEST_F(AppTest, ExitStartsTheInstallerWithTheProductAndEmptyDate)
{
    const QString script = m_dir.filePath(QStringLiteral("sorvane"));
    const QString record = m_dir.filePath(QStringLiteral("arguments.txt"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" +
                   record.toUtf8() + "\"\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    UseProgramFolder();
    theEnvParam.SystemInfo = tagSYSTEMINFO{};
    m_app->ExitInstance();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("1\n10,\n"));
}

TEST_F(AppTest, ExitWithoutTheInstallerStartsNothing)
{
    UseProgramFolder();
    EXPECT_EQ(m_app->ExitInstance(), 0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(AppTest, PathOnTheCommandLineIsOpenBeforeTheFirstPaint)
{
    const QString path = MakeCalFile(QStringLiteral("album.cal"));
    ASSERT_TRUE(m_app->InitInstance({path}));
    CGlimmarkDoc* document = m_app->Document();
    EXPECT_EQ(document->GetPathName(), FromQString(path));
    EXPECT_EQ(document->GetTitle(), CString("album"));
    // The opened document is handed to the view at once, not at a paint.
    EXPECT_EQ(document->LoadOrigin(), -1);
    EXPECT_EQ(m_app->View()->FilePath, FromQString(path));
    EXPECT_EQ(m_app->RecentFiles()->GetAt(0), FromQString(path));
}

TEST_F(AppTest, PrintOnTheCommandLinePrintsOnceAndEnds)
{
    const QString path = MakeCalFile(QStringLiteral("print.cal"));
    EXPECT_FALSE(m_app->InitInstance({QStringLiteral("/p"), path}));
    EXPECT_FALSE(m_app->MainFrame()->isVisible());
    QFile printed(m_app->PrinterOutput);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
}

// Only the class library's switches are switches: every other argument is the file to open, whatever it
// starts with, and one that is missing is named in the open's message, after which the start ends.
TEST_F(AppTest, CommandLineOpensItsFileAndNamesAMissingOne)
{
    const QString album = MakeCalFile(u"album.cal"_s);
    const QString dashed = MakeCalFile(u"-dashed.cal"_s);
    const QString missing = m_dir.filePath(u"gone/missing.cal"_s);
    // Relative paths are read from the test's folder; the current folder is put back however the test ends.
    struct CurrentFolder
    {
        const QString Kept = QDir::currentPath();
        ~CurrentFolder() { QDir::setCurrent(Kept); }
    } const restore;
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const struct
    {
        const char* What;
        QStringList Arguments;
        bool Starts; // the window is shown and the event loop runs
        std::vector<CString> Messages;
        QString Opened; // the document's file; empty: a new document
    } table[] = {
        {"a missing absolute path", {missing}, false, {FromQString(u"无法打开文件："_s + missing)}, {}},
        {"a missing relative path", {u"missing.cal"_s}, false, {CString("无法打开文件：missing.cal")}, {}},
        {"a switch the class library does not know", {u"/P"_s}, false, {CString("无法打开文件：/P")}, {}},
        {"a switch alone", {u"/dde"_s}, true, {}, {}},
        {"switches around the file",
         {u"-nologo"_s, u"/Embedding"_s, album, u"/REGSERVER"_s},
         true,
         {},
         album},
        {"print-to with its printer",
         {u"/pt"_s, album, u"Printer"_s, u"driver"_s, u"port"_s},
         true,
         {},
         album},
        {"a relative file that starts with a dash", {u"-dashed.cal"_s}, true, {}, u"-dashed.cal"_s},
        {"the first of two files", {album, dashed}, true, {}, album},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.What);
        m_app = std::make_unique<TestApplication>();
        m_boxes.Clear();
        EXPECT_EQ(bool(m_app->InitInstance(row.Arguments)), row.Starts);
        EXPECT_EQ(m_boxes.Texts(), row.Messages);
        ASSERT_NE(m_app->MainFrame(), nullptr);
        EXPECT_EQ(m_app->MainFrame()->isVisible(), row.Starts);
        if (!row.Starts)
            continue;
        ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
        const CString pathName = m_app->Document()->GetPathName();
        if (row.Opened.isEmpty())
            EXPECT_GE(pathName.Find("无标题"), 0) << pathName.GetString();
        else
        {
            EXPECT_EQ(pathName, FromQString(row.Opened));
            EXPECT_EQ(m_app->View()->FilePath, FromQString(row.Opened));
        }
    }
}

TEST_F(AppTest, AcceleratorsReachTheirCommands)
{
    ScriptedFileDialogs dialogs;
    ASSERT_TRUE(m_app->InitInstance({}));
    CMainFrame* frame = m_app->MainFrame();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Requests.size(), 1u);
    EXPECT_TRUE(dialogs.Requests[0].Open);
    EXPECT_EQ(dialogs.Requests[0].DefaultExtension, CString("cal"));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Requests.size(), 2u);
    EXPECT_FALSE(dialogs.Requests[1].Open);
    QTest::keyClick(frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.PrinterDialogs, 1);
    m_app->Document()->SetPathName("/nowhere/old.cal");
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(m_app->Document()->GetPathName().Find("无标题") >= 0);
}

TEST_F(AppTest, ExitWithAModifiedDocumentAsksFirst)
{
    ScriptedFileDialogs dialogs;
    ASSERT_TRUE(m_app->InitInstance({}));
    UseProgramFolder();
    CMainFrame* frame = m_app->MainFrame();
    m_app->Document()->SetModifiedFlag(TRUE);
    // Cancel, and Yes whose save dialog is cancelled, keep the window; No closes it.
    m_boxes.Answer({IDCANCEL, IDYES, IDNO});
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(dialogs.Requests.size(), 1u);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    const std::vector<CString> texts = m_boxes.Texts();
    ASSERT_EQ(texts.size(), 3u);
    for (const CString& text : texts)
        EXPECT_EQ(text, CString("文件已修改，是否保存?"));
}

TEST_F(AppTest, ClosingWritesThePageSizeAsTheNewDefaults)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    UseProgramFolder();
    CAlbumData* album = m_app->Document()->Album.get();
    album->PageWidth = 150.0f;
    album->PageHeight = 100.0f;
    album->DpiX = 200.0f;
    m_app.reset();
    ASSERT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("Calendar.env"))));
    CEnvParam loaded;
    loaded.ProgramFolder = FromQString(m_dir.path()) + "/";
    ASSERT_EQ(loaded.LoadEnvFile(), 1);
    EXPECT_EQ(loaded.CanvasWidth, 150.0f);
    EXPECT_EQ(loaded.CanvasHeight, 100.0f);
    EXPECT_EQ(loaded.CanvasDpi, 200.0f);
}

TEST_F(AppTest, SecondStartHandsItsPathToTheRunningDesigner)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    const QString path = MakeCalFile(QStringLiteral("handed.cal"));
    {
        TestApplication second;
        EXPECT_FALSE(second.InitInstance({path}));
        EXPECT_EQ(second.MainFrame(), nullptr);
    }
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(path); }));
}

// A second start comes while the first one opens the document of its command line, which takes long and
// handles no event meanwhile: the window is up with the wait cursor, the designer already listens and
// takes the path, and the second start ends at once. The handed file opens after the first document.
TEST_F(AppTest, SecondStartDuringASlowOpenHandsItsPathOverAndItOpensAfterTheFirstDocument)
{
    const QString album = MakeCalFile(u"album.cal"_s);
    const QString handed = MakeCalFile(u"handed.cal"_s);
    bool shownWhileOpening = false, waitCursor = false, handedOver = false;
    CString openWhileHeld;
    m_app->WhileCommandLineFileOpens = [&]
    {
        shownWhileOpening = m_app->MainFrame()->isVisible();
        const QCursor* cursor = QApplication::overrideCursor();
        waitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        handedOver = HandOverFromSecondStart(handed);
        openWhileHeld = m_app->Document()->GetPathName();
    };
    ASSERT_TRUE(m_app->InitInstance({album}));
    EXPECT_TRUE(shownWhileOpening);
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(handedOver);
    EXPECT_NE(openWhileHeld, FromQString(handed));
    EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(album));
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(handed); }));
    EXPECT_TRUE(m_boxes.Texts().empty());
    RecentFileList* recent = m_app->RecentFiles();
    EXPECT_EQ(recent->GetAt(0), FromQString(handed));
    EXPECT_EQ(recent->GetAt(1), FromQString(album));
}

// A start that finds the designer's lock held and nobody listening yet tries again for a while: it hands
// its path to a designer that comes to listen, and becomes the designer itself when the lock is given up.
TEST_F(AppTest, StartWhileTheDesignerDoesNotListenYetWaitsForIt)
{
    const QString path = MakeCalFile(u"waiting.cal"_s);
    const struct
    {
        const char* What;
        bool Listens; // the lock's holder comes to listen; else it gives the lock up
    } rows[] = {
        {"the holder comes to listen: the path is handed over", true},
        {"the holder gives the lock up: this start becomes the designer", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        m_app = std::make_unique<TestApplication>();
        SingleInstanceLock holder(CString("Calendar"));
        ASSERT_TRUE(holder.TryLock());
        HandOverListener listener;
        // Runs only while the start waits between its tries: its first try found nobody.
        QTimer::singleShot(0, m_app.get(),
                           [&]
                           {
                               if (row.Listens)
                                   listener.Listen(CGlimmarkApp::ShellOpenSocketPath());
                               else
                                   holder.Unlock();
                           });
        EXPECT_EQ(bool(m_app->InitInstance({path})), !row.Listens);
        listener.Finish();
        const std::deque<CString> taken = listener.TakePaths();
        if (row.Listens)
        {
            EXPECT_EQ(m_app->MainFrame(), nullptr);
            EXPECT_EQ(taken, std::deque<CString>{FromQString(path)});
            continue;
        }
        EXPECT_TRUE(taken.empty());
        ASSERT_NE(m_app->MainFrame(), nullptr);
        EXPECT_TRUE(m_app->MainFrame()->isVisible());
        EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(path));
        // It listens in its turn.
        EXPECT_FALSE(holder.TryLock());
        EXPECT_TRUE(HandOverFromSecondStart(MakeCalFile(u"next.cal"_s)));
    }
}

// A designer that accepts the connection and ends before it reads the path (here a stand-in that cuts the
// connection off at once, stops listening and gives its lock up) has not taken it: the second start waits
// for the lock, becomes the designer and opens the file itself.
TEST_F(AppTest, StartWhosePathIsNotTakenOpensTheFileItself)
{
    const QString path = MakeCalFile(u"cut.cal"_s);
    SingleInstanceLock holder(CString("Calendar"));
    ASSERT_TRUE(holder.TryLock());
    const QString socketPath = CGlimmarkApp::ShellOpenSocketPath();
    std::promise<bool> listening;
    std::unique_ptr<QThread> standIn(QThread::create(
        [&]
        {
            QLocalServer server;
            listening.set_value(server.listen(socketPath));
            if (server.waitForNewConnection(10000))
                server.nextPendingConnection()->abort();
            server.close();
            holder.Unlock();
        }));
    standIn->start();
    const bool listens = listening.get_future().get();
    const bool started = m_app->InitInstance({path});
    standIn->wait();
    ASSERT_TRUE(listens);
    EXPECT_TRUE(started);
    ASSERT_NE(m_app->MainFrame(), nullptr);
    EXPECT_TRUE(m_app->MainFrame()->isVisible());
    EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(path));
    // It holds the lock and listens in its turn.
    EXPECT_FALSE(holder.TryLock());
    EXPECT_TRUE(HandOverFromSecondStart(MakeCalFile(u"next.cal"_s)));
}

// Paths with spaces at either end or line breaks are handed over whole: the running designer opens that
// very file, not another one whose name is the path trimmed or one of its lines.
TEST_F(AppTest, PathsWithSpacesAtTheEndsOrLineBreaksAreHandedOverWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartDesigner());
    // The files a trimmed or split path would name.
    for (const QString& decoy : {u"album.cal"_s, u"line"_s, u"break.cal"_s, u"two"_s})
        MakeCalFile(decoy);
    const QString names[] = {u"album.cal "_s, u" album.cal"_s, u"line\nbreak.cal"_s, u" two\n\nlines \n"_s,
                             u"\r\n"_s};
    for (const QString& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        const QString path = MakeCalFile(name);
        ASSERT_TRUE(QFileInfo::exists(path));
        ASSERT_TRUE(HandOverFromSecondStart(path));
        ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(path); }));
        EXPECT_EQ(m_app->View()->FilePath, FromQString(path));
        EXPECT_EQ(m_app->RecentFiles()->GetAt(0), FromQString(path));
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// A start that hands its path over ends without the exit steps: the installer is started by the designer
// that runs, when it ends, and never by the start that only passed a file on.
TEST_F(AppTest, StartThatHandsItsPathOverEndsWithoutStartingTheInstaller)
{
    const QString record = m_dir.filePath(QStringLiteral("starts.txt"));
    {
        QFile file(m_dir.filePath(QStringLiteral("sorvane")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record.toUtf8() + "\"\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    ASSERT_TRUE(m_app->InitInstance({}));
    UseProgramFolder();
    const QString path = MakeCalFile(QStringLiteral("handed.cal"));
    {
        TestApplication second;
        theEnvParam.SystemInfo = tagSYSTEMINFO{};
        theEnvParam.SystemInfo.PressDate = "second";
        EXPECT_FALSE(second.InitInstance({path}));
        EXPECT_EQ(second.ExitInstance(), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(path); }));

    // The running designer's exit starts it, once; the record then holds that start alone.
    theEnvParam.SystemInfo.PressDate = "first";
    m_app->ExitInstance();
    QFile file(record);
    ASSERT_TRUE(WaitFor([&] { return file.exists() && file.size() >= 9; }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("10,first\n"));
    theEnvParam.SystemInfo = tagSYSTEMINFO{};
}

TEST_F(AppTest, DroppedFileOpens)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    const QString path = MakeCalFile(QStringLiteral("dropped.cal"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    CMainFrame* frame = m_app->MainFrame();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(path));
    EXPECT_EQ(m_app->Document()->LoadOrigin(), -1);
}

TEST_F(AppTest, RecentFileThatFailsToOpenLeavesTheList)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    const QString kept = MakeCalFile(QStringLiteral("kept.cal"));
    const CString gone = FromQString(m_dir.filePath(QStringLiteral("gone.cal")));
    RecentFileList* recent = m_app->RecentFiles();
    recent->Add(FromQString(kept));
    recent->Add(gone);
    ASSERT_EQ(recent->GetAt(0), gone);
    m_app->MainFrame()->Router().Execute(
        CommandEvent{ID_FILE_MRU_FILE1, CommandCode::Command, CommandSource::Code});
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(recent->GetAt(0), FromQString(kept));
}

TEST_F(AppTest, WindowShowsTheRibbonAndThePageOnTheViewBackground)
{
    ASSERT_TRUE(m_app->InitInstance({}));
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
    QCoreApplication::processEvents();
    CGlimmarkView* view = m_app->View();
    const QImage image = view->grab().toImage();
    if (qEnvironmentVariableIsSet("VELMO_SHELL_GRAB"))
        m_app->MainFrame()->grab().save(qEnvironmentVariable("VELMO_SHELL_GRAB"));
    // The view's background beside the canvas, the white page inside it.
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(212, 220, 235));
    const QRect canvas = view->CanvasWindow()->geometry();
    EXPECT_EQ(QColor(image.pixel(canvas.center())), QColor(Qt::white));
}

namespace
{
// A square page of 100 x 100 mm in one colour, with a square of its own colour in each corner and one in
// the centre, each a fifth of the page wide.
struct ProbePage
{
    static constexpr float Side = 200.0f; // page units of the stored page
    static constexpr COLORREF Ground = 0x60C0E0;
    static constexpr COLORREF Corners[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF}; // TL, TR, BL, BR
    static constexpr COLORREF Centre = 0xFFFF00;

    // The colour the page shows at a point given as fractions of its width and height.
    static COLORREF ColourAt(double fx, double fy)
    {
        const bool left = fx<0.2, right = fx> 0.8, top = fy<0.2, bottom = fy> 0.8;
        if ((left || right) && (top || bottom))
            return Corners[(bottom ? 2 : 0) + (right ? 1 : 0)];
        if (fx > 0.4 && fx < 0.6 && fy > 0.4 && fy < 0.6)
            return Centre;
        return Ground;
    }

    static void Write(const QString& path)
    {
        const CString storageName = theEnvParam.TempStorageName;
        {
            DesignerDocument doc;
            doc.Album = MakeAlbumData();
            CAlbumData& album = *doc.Album;
            album.PageWidth = 100.0f;
            album.PageHeight = 100.0f;
            album.DpiX = album.DpiY = 100.0f;
            album.PageCount = 1;
            album.ResetPages();
            std::vector<std::unique_ptr<CRendImage>> objects;
            const float part = Side / 5.0f;
            objects.push_back(SolidShape(RectF(0.0f, 0.0f, Side, Side), Ground));
            for (int corner = 0; corner < 4; ++corner)
                objects.push_back(SolidShape(
                    RectF(corner % 2 ? Side - part : 0.0f, corner / 2 ? Side - part : 0.0f, part, part),
                    Corners[corner]));
            objects.push_back(SolidShape(RectF(2 * part, 2 * part, part, part), Centre));
            std::unique_ptr<CCanvasUndo> page = PageRecord(std::move(objects), -1);
            page->PageRect = page->PageRect2 = RECT{0, 0, static_cast<int>(Side), static_cast<int>(Side)};
            page->PageSizeX = page->PageSizeY = 100.0f;
            std::unique_ptr<PageHistory> history = MakeEmptyHistory();
            history->SetAt(history->GetUpperBound(), std::move(page));
            album.SetPageHistory(0, std::move(history));
            int number = 0;
            ASSERT_TRUE(SaveCalFile(FromQString(path), doc, number, [](int, int) { return nullptr; }));
        }
        theEnvParam.TempStorageName = storageName;
    }
};

// What the main window shows on the screen now (not a fresh rendering of its widgets).
QImage OnScreen(QWidget* window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
}

// The points of the page, and beside it, whose colour differs from what the window should show; empty
// when the whole page is drawn as it was designed and the view's background lies around it.
QStringList WrongPixels(CGlimmarkView* view)
{
    QWidget* window = view->window();
    const QImage screen = OnScreen(window);
    QStringList wrong;
    const auto check = [&](QPoint at, QColor expected, const QString& where)
    {
        const QColor shown = screen.rect().contains(at) ? screen.pixelColor(at) : QColor();
        if (shown != expected)
            wrong << u"%1 at (%2, %3): %4 instead of %5"_s.arg(where).arg(at.x()).arg(at.y()).arg(
                shown.name(), expected.name());
    };
    const QRect page(view->CanvasWindow()->mapTo(window, QPoint(0, 0)), view->CanvasWindow()->size());
    constexpr int Steps = 10;
    for (int i = 0; i < Steps; ++i)
        for (int j = 0; j < Steps; ++j)
        {
            const double fx = (i + 0.5) / Steps, fy = (j + 0.5) / Steps;
            const QPoint at(page.left() + static_cast<int>(fx * page.width()),
                            page.top() + static_cast<int>(fy * page.height()));
            check(at, ColourOf(ProbePage::ColourAt(fx, fy)), u"page"_s);
        }
    // The view's background on both sides of the page.
    const QRect viewRect(view->mapTo(window, QPoint(0, 0)), view->size());
    const int middle = page.center().y();
    check(QPoint((viewRect.left() + page.left()) / 2, middle), QColor(212, 220, 235), u"left of the page"_s);
    check(QPoint((page.right() + viewRect.right()) / 2, middle), QColor(212, 220, 235),
          u"right of the page"_s);
    return wrong;
}
} // namespace

// A document given on the command line is drawn whole, on the view's background, at the first show, and
// again after the window is resized while it is shown or while it is hidden.
TEST_F(AppTest, PathOnTheCommandLineIsDrawnWholeAtTheFirstShowAndAfterAResize)
{
    const QString path = m_dir.filePath(u"probe.cal"_s);
    ASSERT_NO_FATAL_FAILURE(ProbePage::Write(path));
    ASSERT_NO_FATAL_FAILURE(StartDesigner({path}));
    ASSERT_EQ(m_canvas->Elements.GetSize(), 6);
    const struct
    {
        const char* What;
        std::function<void()> Act;
    } steps[] = {
        {"the first show", [] {}},
        {"a resize while shown", [&] { m_frame->resize(m_frame->width() - 260, m_frame->height() + 90); }},
        {"a resize while hidden",
         [&]
         {
             m_frame->hide();
             m_frame->resize(m_frame->width() + 400, m_frame->height() - 150);
             m_frame->show();
         }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.What);
        step.Act();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        // The view lays the page out for the size it is shown at before anything is checked.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                const RECT& client = theEnvParam.ViewClientRect;
                const RECT& laidOut = m_canvas->PageParams.PageRect2;
                return client.Width() == m_view->width() && client.Height() == m_view->height() &&
                       m_view->CanvasWindow()->geometry() ==
                           QRect(laidOut.left, laidOut.top, laidOut.Width(), laidOut.Height());
            }));
        QStringList wrong;
        WaitFor([&] { return (wrong = WrongPixels(m_view)).isEmpty(); });
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
    }
}

namespace
{
// The designer started while its private temporary folder cannot be used (here: open to others), as a
// program start finds it.
class UnusablePrivateFolderTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_savedVariable = qgetenv("VELMO_TEMP_DIR");
        m_savedFolder = theEnvParam.TempFolder;
        m_folder = QFile::encodeName(m_dir.filePath(u"private"_s));
        ASSERT_EQ(::mkdir(m_folder.constData(), 0700), 0);
        ASSERT_EQ(::chmod(m_folder.constData(), 0755), 0);
        qputenv("VELMO_TEMP_DIR", m_folder);
        // The settings object takes the folder when the program starts.
        theEnvParam.TempFolder = GetTempFolder();
        m_refusal = TempFolderRefusal();
        ASSERT_FALSE(m_refusal.IsEmpty());
    }
    void TearDown() override
    {
        AppTest::TearDown();
        qputenv("VELMO_TEMP_DIR", m_savedVariable);
        theEnvParam.TempFolder = m_savedFolder;
    }
    // An installer in the program folder that adds its command line to a record of its starts.
    QString InstallRecordingInstaller()
    {
        const QString record = m_dir.filePath(u"starts.txt"_s);
        QFile file(m_dir.filePath(u"sorvane"_s));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record.toUtf8() + "\"\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return record;
    }

    QByteArray m_savedVariable;
    CString m_savedFolder;
    QByteArray m_folder;
    CString m_refusal;
};
} // namespace

// The refusal is told once, at start-up: the exit does not start the installer, which could find neither
// its pack nor its list there and would only say it again.
TEST_F(UnusablePrivateFolderTest, IsToldOnceAndTheExitStartsNoInstaller)
{
    const QString record = InstallRecordingInstaller();
    ASSERT_FALSE(record.isEmpty());
    ASSERT_NO_FATAL_FAILURE(StartDesigner());
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{m_refusal});
    theEnvParam.SystemInfo = tagSYSTEMINFO{};
    theEnvParam.SystemInfo.PressDate = "unusable";
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(m_app->ExitInstance(), 0);
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{m_refusal});

    // Once the folder is mended, an exit starts it; the record then holds that start alone.
    ASSERT_EQ(::chmod(m_folder.constData(), 0700), 0);
    theEnvParam.SystemInfo.PressDate = "usable";
    m_app->ExitInstance();
    QFile file(record);
    ASSERT_TRUE(WaitFor([&] { return file.exists() && file.size() >= 9; }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("10,usable\n"));
    theEnvParam.SystemInfo = tagSYSTEMINFO{};
}

// Copy and cut need the folder for the transfer file: they say what is wrong with it, and the objects and
// the clipboard stay as they were.
TEST_F(UnusablePrivateFolderTest, CopyAndCutNameTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(StartDesigner());
    auto shape = std::make_unique<CShapeImage>(700);
    shape->Frame = RectF(10, 10, 40, 20);
    shape->Styles.Add(std::make_unique<CFontstyle>());
    CShapeImage* raw = shape.get();
    m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.Add(std::move(shape))));
    m_canvas->Selection.RemoveAll();
    m_canvas->Selection.Add(static_cast<UINT>(m_canvas->Elements.GetSize() - 1));
    m_canvas->FocusIndex = m_canvas->Elements.GetSize() - 1;
    QGuiApplication::clipboard()->setText(u"kept"_s);
    QApplication::setActiveWindow(m_frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));

    for (const Qt::Key key : {Qt::Key_C, Qt::Key_X})
    {
        SCOPED_TRACE(key == Qt::Key_C ? "copy" : "cut");
        m_boxes.Clear();
        QTest::keyClick(m_frame, key, Qt::ControlModifier);
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{m_refusal});
        EXPECT_FALSE(raw->Deleted);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_s);
    }
    QGuiApplication::clipboard()->clear();
}
