// The document in the running designer: every way a document arrives reaches the canvas before anything
// can store, save or draw the page; what looks selected, the ribbon and the undo commands follow the page
// taken; a save ends text editing as the user would.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/HandOverListener.h"
#include "Calendar/shell/ServerAccess.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Folders.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/RibbonComboBox.h"
#include "shared/ProductLocks.h"
#include "tests/Calendar/shell/AlbumFileSupport.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"
#include "tests/shared/TestPacks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{
class ViewDocumentTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_album = m_dir.filePath(u"album.cal"_s);
        ASSERT_NO_FATAL_FAILURE(WriteSampleAlbum(m_album));
        m_albumObjects = PageObjectsOf(m_album);
        ASSERT_EQ(m_albumObjects.size(), static_cast<size_t>(SampleAlbum::PageCount));
        ASSERT_EQ(m_albumObjects[0].size(), 5u);
        ASSERT_EQ(ObjectCount(m_albumObjects), 8u);
    }
    // A fresh designer started with the command line given (its first, new document without one).
    void RestartDesigner(const QStringList& arguments = {})
    {
        m_app.reset();
        m_app = std::make_unique<TestApplication>();
        ASSERT_NO_FATAL_FAILURE(StartDesigner(arguments));
    }
    QString CopyOfAlbum(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(m_album, path));
        return path;
    }
    void Execute(UINT id)
    {
        m_frame->Router().Execute(CommandEvent{id, CommandCode::Command, CommandSource::Code});
    }
    // The ribbon's undo, once the canvas's notice has enabled it.
    void Undo()
    {
        ASSERT_TRUE(WaitFor([] { return theEnvParam.CanUndo == 1; }));
        Execute(ID_EDIT_UNDO);
    }
    void NewDocument()
    {
        if (m_app->Document()->IsModified())
            m_boxes.Answer({IDNO});
        Execute(IDD_FILE_NEW);
    }
    // The colour of the page bitmap (page objects at the zoom) at a page point.
    QColor InPageBitmap(PointF point)
    {
        const float z = theEnvParam.ZoomFactors[m_canvas->ZoomLevel];
        const QImage& image = m_canvas->PageBitmap->Image();
        return QColor(image.pixel(static_cast<int>(point.X * z), static_cast<int>(point.Y * z)));
    }
    // The designer restarted on the album with a shape placed, so that its close asks to save; the
    // designer and the installer it would start at the exit record their starts in the files given
    // (WriteStartRecorder).
    void StartEditedAlbumRecordingExitStarts(const QString& album, const QString& started,
                                             const QString& installed);

    QString m_album;
    PageObjectList m_albumObjects;
    SavedStyle m_savedStyle;
};
} // namespace

// After the designer shows its first document, each way of opening the album, and New, hands the
// document to the canvas at once: a save right after it, with no event in between, writes every object of
// every page (and nothing of the page shown before), and the opened page is on the screen.
TEST_F(ViewDocumentTest, EveryWayADocumentArrivesReachesTheCanvasBeforeTheNextSave)
{
    ScriptedFileDialogs dialogs;
    const struct
    {
        const char* What;
        std::function<void(const QString& path)> Arrive;
        bool New;
    } routes[] = {
        {"File > Open",
         [&](const QString& path)
         {
             dialogs.Answers.push_back(FromQString(path));
             Execute(IDD_FILE_OPEN);
         },
         false},
        {"a recent file",
         [&](const QString& path)
         {
             m_app->RecentFiles()->Add(FromQString(path));
             Execute(ID_FILE_MRU_FILE1);
         },
         false},
        {"a dropped file",
         [&](const QString& path)
         {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(path)});
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(m_frame, &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(m_frame, &drop);
         },
         false},
        {"a second start's path",
         [&](const QString& path)
         {
             {
                 TestApplication second;
                 EXPECT_FALSE(second.InitInstance({path}));
             }
             ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(path); }));
         },
         false},
        {"File > New after the album was shown", [&](const QString&) { NewDocument(); }, true},
    };
    int number = 0;
    for (const auto& route : routes)
    {
        SCOPED_TRACE(route.What);
        ASSERT_NO_FATAL_FAILURE(RestartDesigner());
        const QString path = CopyOfAlbum(u"album%1.cal"_s.arg(++number));
        QString saved = path;
        if (route.New)
        {
            // The album is shown first; New must not keep its page.
            ASSERT_TRUE(m_app->OpenDocumentFile(FromQString(path)));
            QCoreApplication::processEvents();
            ASSERT_EQ(m_canvas->Elements.GetSize(), 5);
            saved = m_dir.filePath(u"new%1.cal"_s.arg(number));
        }
        ASSERT_NO_FATAL_FAILURE(route.Arrive(path));
        const CString arrived = m_app->Document()->GetPathName();
        ASSERT_TRUE(route.New ? arrived.Find("无标题") >= 0 : arrived == FromQString(path))
            << arrived.GetString();
        // The album is saved over its own file without a question; the new document asks for a name.
        const size_t asked = dialogs.Requests.size();
        if (route.New)
            dialogs.Answers.push_back(FromQString(saved));
        Execute(IDD_FILE_SAVE);
        EXPECT_EQ(dialogs.Requests.size(), asked + (route.New ? 1 : 0));
        const PageObjectList written = PageObjectsOf(saved);
        if (route.New)
        {
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(ObjectCount(written), 0u);
            continue;
        }
        EXPECT_EQ(written, m_albumObjects);
        // One pass of events after it: the opened page is what the canvas shows.
        QCoreApplication::processEvents();
        ASSERT_EQ(m_canvas->Elements.GetSize(), 5);
        EXPECT_EQ(OnScreen(Centre(m_canvas->Elements[0]->Frame)), ColourOf(SampleAlbum::ShapeColour));
    }
}

namespace
{
// The save question as the designer's box asks it: while it is up, its own event loop runs, here until
// what WhileShown waits for (the first question only); it then answers from the script. Questions asked
// while another is still up are counted.
class BoxWithEventLoop : public RecordingMessageBox
{
public:
    std::function<void()> WhileShown;
    int Answered = 0;
    int MostUpAtOnce = 0;

    int Show(const CString& text, const CString& caption, UINT type) override
    {
        MostUpAtOnce = std::max(MostUpAtOnce, ++m_up);
        if (WhileShown)
            std::exchange(WhileShown, nullptr)();
        const int answer = RecordingMessageBox::Show(text, caption, type);
        --m_up;
        ++Answered;
        return answer;
    }

private:
    int m_up = 0;
};

bool InRecentFiles(RecentFileList& recent, const QString& path)
{
    for (int i = 0; i < recent.GetSize(); ++i)
        if (recent.GetAt(i) == FromQString(path))
            return true;
    return false;
}
} // namespace

// A second start hands its file over while the open album has unsaved changes. The sender writes its
// path and ends, and its connection is deleted, while the save question is up; the answer is then
// carried out and the designer goes on.
TEST_F(ViewDocumentTest, AFileHandedOverIsOpenedAsTheSaveQuestionIsAnswered)
{
    const struct
    {
        const char* What;
        int Answer;
        bool Saved;  // the album's file holds the change
        bool Opened; // the handed file is the open document
    } rows[] = {
        {"Yes: saved, then the handed file opened", IDYES, true, true},
        {"No: the handed file opened without saving", IDNO, false, true},
        {"Cancel: the album kept with its change", IDCANCEL, false, false},
    };
    int number = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        const QString album = CopyOfAlbum(u"open%1.cal"_s.arg(++number));
        const QString handed = MakeCalFile(u"handed%1.cal"_s.arg(number));
        ASSERT_NO_FATAL_FAILURE(RestartDesigner({album}));
        const Bytes before = ReadBytes(album);
        ASSERT_NE(PlaceShape(), nullptr);
        ASSERT_TRUE(m_app->Document()->IsModified());
        ASSERT_EQ(m_canvas->Elements.GetSize(), 6);

        BoxWithEventLoop box;
        box.Answer({row.Answer});
        HandOverConnections connections(*m_app);
        box.WhileShown = [&] { EXPECT_TRUE(RunLoopUntil([&] { return connections.Gone(1); })); };
        ASSERT_TRUE(HandOverFromSecondStart(handed));
        ASSERT_TRUE(WaitFor(
            [&] {
                return box.Answered == 1 &&
                       (!row.Opened || m_app->Document()->GetPathName() == FromQString(handed));
            }));

        EXPECT_EQ(box.Texts(), std::vector<CString>{"文件已修改，是否保存?"});
        EXPECT_TRUE(m_frame->isVisible());
        const QString open = row.Opened ? handed : album;
        EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(open));
        EXPECT_EQ(m_view->FilePath, FromQString(open));
        EXPECT_EQ(bool(m_app->Document()->IsModified()), !row.Opened);
        EXPECT_EQ(m_canvas->Elements.GetSize(), row.Opened ? 0 : 6);
        EXPECT_EQ(InRecentFiles(*m_app->RecentFiles(), handed), row.Opened);
        const PageObjectList written = PageObjectsOf(album);
        ASSERT_EQ(written.size(), m_albumObjects.size());
        EXPECT_EQ(written[0].size(), row.Saved ? 6u : 5u);
        if (!row.Saved)
        {
            EXPECT_EQ(ReadBytes(album), before);
        }
    }
}

// Two more second starts hand their files over while the first one's save question is up: each waits for
// its turn and gets its own question, never one inside another. The first question is cancelled, so the
// second file asks again; No opens it, and the first file is never opened.
TEST_F(ViewDocumentTest, FilesHandedOverDuringTheSaveQuestionAreOpenedOneAfterAnother)
{
    const QString first = MakeCalFile(u"first.cal"_s);
    const QString second = MakeCalFile(u"second.cal"_s);
    ASSERT_NO_FATAL_FAILURE(StartDesigner({m_album}));
    ASSERT_NE(PlaceShape(), nullptr);

    BoxWithEventLoop box;
    box.Answer({IDCANCEL, IDNO});
    HandOverConnections connections(*m_app);
    box.WhileShown = [&]
    {
        EXPECT_TRUE(HandOverFromSecondStart(second));
        EXPECT_TRUE(RunLoopUntil([&] { return connections.Gone(2); }));
        EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(m_album));
    };
    ASSERT_TRUE(HandOverFromSecondStart(first));
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(second); }));

    EXPECT_EQ(box.Texts(), (std::vector<CString>{"文件已修改，是否保存?", "文件已修改，是否保存?"}));
    EXPECT_EQ(box.MostUpAtOnce, 1);
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_FALSE(InRecentFiles(*m_app->RecentFiles(), first));
    EXPECT_EQ(PageObjectsOf(m_album), m_albumObjects);
}

namespace
{
// The pointer as the window system reports it to the designer's window: pressed buttons are the
// application's, a release outside the window goes to the window that took the press.
class Pointer
{
public:
    Pointer(QWidget& frame, QWidget& viewport) : m_frame(frame), m_viewport(viewport) {}
    // A test that stops half-way leaves no button held for the tests after it.
    ~Pointer()
    {
        if (m_pressed)
            Release(QPoint());
    }
    void Press(QPoint inViewport)
    {
        QTest::mousePress(Window(), Qt::LeftButton, {}, At(inViewport));
        m_pressed = true;
    }
    void Move(QPoint inViewport) { QTest::mouseMove(Window(), At(inViewport)); }
    void Release(QPoint inViewport)
    {
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, At(inViewport));
        m_pressed = false;
    }
    // A point outside the window, right of it.
    QPoint Outside() const { return m_viewport.mapFrom(&m_frame, QPoint(m_frame.width() + 60, 40)); }

private:
    QWindow* Window() const { return m_frame.windowHandle(); }
    QPoint At(QPoint inViewport) const { return m_viewport.mapTo(&m_frame, inViewport); }

    QWidget& m_frame;
    QWidget& m_viewport;
    bool m_pressed = false;
};

// A program standing in for one started at the exit (the designer, the installer): it keeps a copy of
// the settings file as it finds it beside the record ("<record>.env") and notes whether the designer's
// lock was free and its socket there ("<record>.lock": "free" or "held", then "socket" when it was there),
// then writes each argument on a line of the record.
QString WriteStartRecorder(const QString& script, const QString& record)
{
    const QByteArray folder = QFileInfo(script).absolutePath().toUtf8();
    const QByteArray lock = (ToQString(GetTempFolder()) + u"Calendar.lock"_s).toUtf8();
    const QByteArray socket = CGlimmarkApp::ShellOpenSocketPath().toUtf8();
    const QByteArray lockRecord = record.toUtf8() + ".lock";
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nif flock -n \"" + lock + "\" true; then echo free; else echo held; fi > \"" +
               lockRecord + "\"\nif [ -e \"" + socket + "\" ]; then echo socket >> \"" + lockRecord +
               "\"; fi\ncp \"" + folder + "/Calendar.env\" \"" + record.toUtf8() +
               ".env\"\nprintf '%s\\n' \"$@\" >> \"" + record.toUtf8() + "\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return script;
}

} // namespace

void ViewDocumentTest::StartEditedAlbumRecordingExitStarts(const QString& album, const QString& started,
                                                           const QString& installed)
{
    ASSERT_NO_FATAL_FAILURE(RestartDesigner({album}));
    m_app->DesignerProgram = WriteStartRecorder(m_dir.filePath(u"designer"_s), started);
    WriteStartRecorder(m_dir.filePath(u"sorvane"_s), installed);
    theEnvParam.SystemInfo = tagSYSTEMINFO{};
    ASSERT_NE(PlaceShape(), nullptr);
}

namespace
{

QByteArray ReadRecord(const QString& record)
{
    QFile file(record);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many times the save question has been asked (a save may add a message of its own).
int SaveQuestions(const RecordingMessageBox& box)
{
    const std::vector<CString> texts = box.Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), CString("文件已修改，是否保存?")));
}
} // namespace

// A second start hands its file over while a shape of the modified album is being dragged: nothing is
// asked while the button is held, the drag goes on and ends where the pointer lets go, also outside the
// window; the save question comes after the release, and afterwards a move without a button moves
// nothing.
TEST_F(ViewDocumentTest, AFileHandedOverDuringADragWaitsForTheRelease)
{
    const struct
    {
        const char* What;
        int Answer;
        bool ReleasedOutside;
        bool Opened; // the handed file is the open document
    } rows[] = {
        {"released on the page, Cancel: the shape stays where it was dropped", IDCANCEL, false, false},
        {"released outside the window, No: the handed file opened", IDNO, true, true},
    };
    int number = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        const QString album = CopyOfAlbum(u"dragged%1.cal"_s.arg(++number));
        const QString handed = MakeCalFile(u"handed%1.cal"_s.arg(number));
        ASSERT_NO_FATAL_FAILURE(RestartDesigner({album}));
        ASSERT_NE(PlaceShape(), nullptr);
        m_canvas->ToolMode = TOOL_SELECT;
        const RectF placed = m_canvas->GetFocusElement()->Frame;
        QWidget* viewport = m_view->CanvasWindow()->viewport();
        Pointer pointer(*m_frame, *viewport);
        const auto centre = m_canvas->CanvasToClient(Centre(placed).X, Centre(placed).Y);
        const QPoint from(centre.x, centre.y);

        pointer.Press(from);
        ASSERT_EQ(m_canvas->ToolMode, DRAG_MOVE);
        pointer.Move(from + QPoint(10, 5));
        BoxWithEventLoop box;
        box.Answer({row.Answer});
        HandOverConnections connections(*m_app);
        auto* retry = m_app->findChild<QTimer*>(u"HandOverRetry"_s);
        ASSERT_NE(retry, nullptr);
        int retries = 0;
        QObject::connect(retry, &QTimer::timeout, m_app.get(), [&] { ++retries; });
        ASSERT_TRUE(HandOverFromSecondStart(handed));
        // The path has arrived and been put off a few times while the button is held.
        ASSERT_TRUE(WaitFor([&] { return connections.Gone(1) && retries >= 3; }));
        EXPECT_TRUE(box.Texts().empty());
        EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(album));
        EXPECT_EQ(m_canvas->Elements.GetSize(), 6);
        EXPECT_EQ(m_canvas->GetFocusElement()->Frame, placed);
        EXPECT_EQ(m_canvas->ToolMode, DRAG_MOVE);

        const QPoint to = row.ReleasedOutside ? pointer.Outside() : from + QPoint(40, 20);
        pointer.Move(to);
        pointer.Release(to);
        ASSERT_TRUE(WaitFor(
            [&] {
                return box.Answered == 1 &&
                       (!row.Opened || m_app->Document()->GetPathName() == FromQString(handed));
            }));
        EXPECT_EQ(box.Texts(), std::vector<CString>{"文件已修改，是否保存?"});
        EXPECT_FALSE(m_canvas->MouseCaptured);
        EXPECT_EQ(m_canvas->ToolMode, TOOL_SELECT);
        if (row.Opened)
        {
            EXPECT_EQ(m_canvas->Elements.GetSize(), 0);
            EXPECT_FALSE(m_app->Document()->IsModified());
            pointer.Move(from);
            EXPECT_FALSE(m_canvas->MouseCaptured);
            continue;
        }
        EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(album));
        const float z = m_canvas->ZoomFactor();
        CRendImage* dropped = m_canvas->GetFocusElement();
        ASSERT_NE(dropped, nullptr);
        EXPECT_NEAR(dropped->Frame.X, placed.X + 40.0f / z, 1.0f);
        EXPECT_NEAR(dropped->Frame.Y, placed.Y + 20.0f / z, 1.0f);
        // Nothing follows the pointer now the button is up.
        const RectF afterDrop = dropped->Frame;
        pointer.Move(to + QPoint(-60, 30));
        pointer.Move(from);
        EXPECT_EQ(m_canvas->GetFocusElement()->Frame, afterDrop);
        EXPECT_FALSE(m_canvas->MouseCaptured);
    }
}

// A second start hands its file over while the close's save question is up, and another sender that had
// connected writes its path only once the close is decided, as one may while the exit still waits for a
// download; an update waits (the installer is there). Cancel keeps the designer, which opens the files after
// the question as it always does, and its exit starts the installer. Yes and No end the designer: nothing
// more is opened into the closing window and nothing more is asked; the socket and the lock are kept until
// the exit has written the settings. The exit then starts one designer for both paths: the first on its
// command line, the other handed to it once it listens. The installer waits for a later exit.
TEST_F(ViewDocumentTest, FilesHandedOverWhileTheDesignerClosesGoToOneNewDesignerBeforeTheInstaller)
{
    const struct
    {
        const char* What;
        int Answer;
        bool Closes;
        bool Saved;
    } rows[] = {
        {"Cancel: the designer stays and opens the files", IDCANCEL, false, false},
        {"Yes: saved, a new designer opens the files", IDYES, true, true},
        {"No: a new designer opens the files", IDNO, true, false},
    };
    int number = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        const QString album = CopyOfAlbum(u"closing%1.cal"_s.arg(++number));
        const QString handed = MakeCalFile(u"handed%1.cal"_s.arg(number));
        const QString late = MakeCalFile(u"late%1.cal"_s.arg(number));
        const QString started = m_dir.filePath(u"started%1.txt"_s.arg(number));
        const QString installed = m_dir.filePath(u"installed%1.txt"_s.arg(number));
        ASSERT_NO_FATAL_FAILURE(StartEditedAlbumRecordingExitStarts(album, started, installed));

        BoxWithEventLoop box;
        box.Answer({row.Answer, IDNO});
        HandOverConnections connections(*m_app);
        QLocalSocket lateSender;
        box.WhileShown = [&]
        {
            EXPECT_TRUE(HandOverFromSecondStart(handed));
            EXPECT_TRUE(RunLoopUntil([&] { return connections.Gone(1); }));
            lateSender.connectToServer(CGlimmarkApp::ShellOpenSocketPath());
            EXPECT_TRUE(lateSender.waitForConnected(3000));
            EXPECT_TRUE(RunLoopUntil([&] { return connections.Accepted() == 2; }));
        };
        // The close comes from the designer's own event loop, as the window's close button sends it, so
        // the question's loop runs inside that one.
        bool closed = false, closeDone = false;
        QTimer::singleShot(0, m_frame,
                           [&]
                           {
                               closed = m_frame->close();
                               closeDone = true;
                           });
        ASSERT_TRUE(RunLoopUntil([&] { return closeDone; }));
        EXPECT_EQ(closed, row.Closes);
        lateSender.write(QByteArray::number(late.toUtf8().size()) + ':' + late.toUtf8() + ',');
        ASSERT_TRUE(lateSender.waitForBytesWritten(3000));
        // The designer takes the late path and answers.
        ASSERT_TRUE(lateSender.waitForReadyRead(3000));
        EXPECT_EQ(lateSender.readAll(), QByteArray("5:taken,"));
        lateSender.disconnectFromServer();
        const PageObjectList written = PageObjectsOf(album);
        ASSERT_EQ(written.size(), m_albumObjects.size());
        EXPECT_EQ(written[0].size(), row.Saved ? 6u : 5u);

        if (!row.Closes)
        {
            // The late path asks again once the handed file is open and unchanged: no question.
            ASSERT_TRUE(WaitFor([&] { return m_app->Document()->GetPathName() == FromQString(late); }));
            EXPECT_EQ(box.Texts(), (std::vector<CString>{"文件已修改，是否保存?", "文件已修改，是否保存?"}));
            EXPECT_TRUE(InRecentFiles(*m_app->RecentFiles(), handed));
            m_app->ExitInstance();
            ASSERT_TRUE(WaitFor([&] { return ReadRecord(installed) == "10,\n"; }));
            EXPECT_TRUE(ReadRecord(started).isEmpty());
            continue;
        }
        // Both senders' connections end here while the window is gone; nothing is opened or asked.
        ASSERT_TRUE(WaitFor([&] { return connections.Gone(2); }));
        EXPECT_EQ(SaveQuestions(box), 1);
        EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(album));
        EXPECT_FALSE(m_frame->isVisible());
        // The settings are not written yet: the lock is kept and the designer still listens, so that a
        // later start hands its path over rather than becoming a designer of its own.
        {
            QLocalSocket probe;
            probe.connectToServer(CGlimmarkApp::ShellOpenSocketPath());
            EXPECT_TRUE(probe.waitForConnected(1000));
            SingleInstanceLock lock(CString("Calendar"));
            EXPECT_FALSE(lock.TryLock());
        }

        // The view writes the page size into the settings as it goes.
        const float pageWidth = 150.0f + number;
        m_app->Document()->Album->PageWidth = pageWidth;
        // The new designer comes to listen once it has started (its record is written).
        HandOverListener newDesigner;
        QTimer listens;
        QObject::connect(&listens, &QTimer::timeout, &listens,
                         [&]
                         {
                             if (ReadRecord(started).isEmpty())
                                 return;
                             listens.stop();
                             newDesigner.Listen(CGlimmarkApp::ShellOpenSocketPath());
                         });
        listens.start(10);
        m_app->ExitInstance();
        newDesigner.Finish();
        EXPECT_EQ(ReadRecord(started), handed.toUtf8() + '\n');
        EXPECT_EQ(newDesigner.TakePaths(), std::deque<CString>{FromQString(late)});
        // The designer was started after the settings were written.
        CEnvParam seen;
        seen.ProgramFolder = FromQString(m_dir.path()) + "/";
        QFile::remove(m_dir.filePath(u"Calendar.env"_s));
        ASSERT_TRUE(QFile::rename(started + u".env"_s, m_dir.filePath(u"Calendar.env"_s)));
        ASSERT_EQ(seen.LoadEnvFile(), 1);
        EXPECT_EQ(seen.CanvasWidth, pageWidth);
        EXPECT_FALSE(QFileInfo::exists(installed));
        EXPECT_EQ(SaveQuestions(box), 1);
    }
}

// The page width in the settings file of the test's folder (0 when it cannot be read).
float PageWidthInSettings(const QString& settingsFile)
{
    const QString folder = QFileInfo(settingsFile).absolutePath();
    const QString kept = folder + u"/Calendar.env"_s;
    CEnvParam seen;
    seen.ProgramFolder = FromQString(folder) + "/";
    if (settingsFile != kept)
    {
        QFile::remove(kept + u".saved"_s);
        QFile::rename(kept, kept + u".saved"_s);
        QFile::copy(settingsFile, kept);
    }
    const float width = seen.LoadEnvFile() == 1 ? seen.CanvasWidth : 0.0f;
    if (settingsFile != kept)
    {
        QFile::remove(kept);
        QFile::rename(kept + u".saved"_s, kept);
    }
    return width;
}

// A start with a path comes after the close is decided and before the exit has written the settings: it
// hands its path over and never becomes a designer of its own, and nothing is opened into the closing
// window. The exit writes the settings while it holds the lock. A start that comes once the socket has
// gone, the lock still held, waits until the lock is given up, just before the exit starts the one new
// designer, with the handed path on its command line. With nothing handed over, the installer is started
// once the lock is free and the socket gone.
TEST_F(ViewDocumentTest, AStartDuringTheCloseHandsItsPathToTheDesignerStartedAtTheExit)
{
    const struct
    {
        const char* What;
        bool HandsOver;
    } rows[] = {
        {"a start hands its path over: one new designer, no installer", true},
        {"no start: the installer", false},
    };
    int number = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        const QString album = CopyOfAlbum(u"closing%1.cal"_s.arg(++number));
        const QString handed = MakeCalFile(u"during close %1.cal"_s.arg(number));
        const QString started = m_dir.filePath(u"designer%1.txt"_s.arg(number));
        const QString installed = m_dir.filePath(u"installer%1.txt"_s.arg(number));
        ASSERT_NO_FATAL_FAILURE(StartEditedAlbumRecordingExitStarts(album, started, installed));
        m_boxes.Answer({IDNO});
        ASSERT_TRUE(m_frame->close());

        // The close is decided, the settings not written: the designer keeps its lock.
        {
            SingleInstanceLock lock(CString("Calendar"));
            EXPECT_FALSE(lock.TryLock());
        }
        if (row.HandsOver)
        {
            HandOverConnections connections(*m_app);
            TestApplication second;
            EXPECT_FALSE(second.InitInstance({handed}));
            EXPECT_EQ(second.MainFrame(), nullptr);
            ASSERT_TRUE(WaitFor([&] { return connections.Gone(1); }));
            EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(album));
        }

        // The view writes the page size into the settings as it goes.
        const float pageWidth = 170.0f + number;
        m_app->Document()->Album->PageWidth = pageWidth;
        float widthAtStart = 0.0f;
        bool lockHeldAtStart = false, listeningAtStart = true;
        // A start with a path that comes as the exit is about to start the designer, on a thread of its
        // own as another process would run it.
        std::atomic<bool> triedTheLock{false};
        bool lockedAtOnce = true, taken = true, lockedAfterWaiting = false;
        std::unique_ptr<QThread> waitingStart(QThread::create(
            [&, path = FromQString(MakeCalFile(u"waiting%1.cal"_s.arg(number)))]
            {
                SingleInstanceLock lock(CString("Calendar"));
                lockedAtOnce = lock.TryLock();
                triedTheLock = true;
                if (lockedAtOnce)
                    return;
                taken = HandOverPathOnceListening(CGlimmarkApp::ShellOpenSocketPath(), path,
                                                  [&] { return lock.TryLock(); });
                lockedAfterWaiting = lock.IsLocked();
            }));
        m_app->WhenTheExitStartsADesigner = [&]
        {
            widthAtStart = PageWidthInSettings(m_dir.filePath(u"Calendar.env"_s));
            SingleInstanceLock lock(CString("Calendar"));
            lockHeldAtStart = !lock.TryLock();
            QLocalSocket probe;
            probe.connectToServer(CGlimmarkApp::ShellOpenSocketPath());
            listeningAtStart = probe.waitForConnected(1000);
            waitingStart->start();
            EXPECT_TRUE(WaitFor([&] { return triedTheLock.load(); }));
        };
        m_app->ExitInstance();

        if (!row.HandsOver)
        {
            ASSERT_TRUE(WaitFor([&] { return ReadRecord(installed) == "10,\n"; }));
            EXPECT_EQ(ReadRecord(installed + u".lock"_s), "free\n");
            EXPECT_EQ(PageWidthInSettings(installed + u".env"_s), pageWidth);
            EXPECT_FALSE(QFileInfo::exists(started));
            continue;
        }
        ASSERT_TRUE(waitingStart->wait(10000));
        EXPECT_EQ(widthAtStart, pageWidth);
        EXPECT_TRUE(lockHeldAtStart);
        EXPECT_FALSE(listeningAtStart);
        // The start that came meanwhile waited and took the lock only once it was given up.
        EXPECT_FALSE(lockedAtOnce);
        EXPECT_FALSE(taken);
        EXPECT_TRUE(lockedAfterWaiting);
        ASSERT_TRUE(WaitFor([&] { return !ReadRecord(started).isEmpty(); }));
        EXPECT_EQ(ReadRecord(started), handed.toUtf8() + '\n');
        EXPECT_EQ(PageWidthInSettings(started + u".env"_s), pageWidth);
        EXPECT_FALSE(QFileInfo::exists(installed));
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"文件已修改，是否保存?"});
    }
}

namespace
{
// An update waiting for the installer, as the updater leaves it: "UPDATED" set, the product folder named
// and a pack that replaces the file "program" there. Removed again at the end.
class WaitingUpdate
{
public:
    explicit WaitingUpdate(const QString& productFolder) : m_program(productFolder + u"/program"_s)
    {
        QDir().mkpath(productFolder);
        RegistryKey path;
        EXPECT_EQ(path.Create(PathKey), ERROR_SUCCESS);
        EXPECT_EQ(path.SetStringValue("PATH", FromQString(productFolder)), ERROR_SUCCESS);
        SetWaiting("1");
        QFile pack(PackPath());
        EXPECT_TRUE(pack.open(QIODevice::WriteOnly));
        pack.write(MakePack({{"program", "new program"}}));
    }
    ~WaitingUpdate()
    {
        QFile::remove(PackPath());
        RegistryKey record;
        if (record.Create(RecordKey) == ERROR_SUCCESS)
            record.DeleteValue("UPDATED");
        RegistryKey path;
        if (path.Create(PathKey) == ERROR_SUCCESS)
            path.DeleteValue("PATH");
    }
    WaitingUpdate(const WaitingUpdate&) = delete;
    WaitingUpdate& operator=(const WaitingUpdate&) = delete;

    void SetWaiting(const char* value)
    {
        RegistryKey record;
        EXPECT_EQ(record.Create(RecordKey), ERROR_SUCCESS);
        EXPECT_EQ(record.SetStringValue("UPDATED", value), ERROR_SUCCESS);
    }
    // "UPDATED" as it is now.
    CString Waiting() const
    {
        RegistryKey record;
        CString value;
        if (record.Open(RecordKey) != ERROR_SUCCESS ||
            record.QueryStringValue("UPDATED", value) != ERROR_SUCCESS)
            return "<missing>";
        return value;
    }
    // True once the pack has been unpacked into the product folder.
    bool Installed() const { return QFileInfo::exists(m_program); }

private:
    static constexpr char PathKey[] = "VelmoCalendar\\path";
    static constexpr char RecordKey[] = "VelmoSoftware\\CalendarRecord";
    static QString PackPath() { return ToQString(GetTempFolder()) + u"CAupdatepack.pak"_s; }
    QString m_program;
};

QByteArray LockFileOf(const CString& lockName)
{
    return (ToQString(GetTempFolder()) + ToQString(lockName) + u".lock"_s).toUtf8();
}

// The installer program as the exit starts it, behind a gate: it starts only once the test gives the gate
// lock up, and "ended <exit code>" is written into the record when it has ended. A run that went wrong is
// ended after a while, so that no installer is left waiting for an answer.
QString WriteGatedInstaller(const QString& script, const QString& record, const CString& gate)
{
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nflock \"" + LockFileOf(gate) +
               "\" true\ntimeout 30 \"" SORVANE_PROGRAM "\" \"$@\"\necho \"ended $?\" >> \"" +
               record.toUtf8() + "\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return script;
}

// A stand-in for the installer that keeps to its locks without asking: it takes its own lock, then the
// designer's. With both it writes "installing" into the record, holds them until the test gives the
// lock "hold" up, and writes "installed"; while a designer holds the designer's lock it writes
// "designer runs" and installs nothing.
QString WriteInstallerStandIn(const QString& script, const QString& record, const CString& hold)
{
    const QByteArray into = " >> \"" + record.toUtf8() + "\"\n";
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec 8>>\"" + LockFileOf(InstallerLockName(DesignerProductCode)) +
               "\"\nflock -n 8 || exit 0\nexec 9>>\"" + LockFileOf(CalendarDesignerLock) +
               "\"\nif flock -n 9; then\n  echo installing" + into + "  flock \"" + LockFileOf(hold) +
               "\" true\n  echo installed" + into + "else\n  echo \"designer runs\"" + into + "fi\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return script;
}
} // namespace

// A start with a path at each moment of the exit of a designer whose close question was answered No,
// with an update waiting: before the settings are written it hands its path over, and the exit starts
// the one new designer for it instead of the installer. Once the socket has gone, the lock still held,
// it waits and takes the lock once given up; the installer started then finds it held and installs
// nothing. Between the lock given up and the installer's start it is the designer at once, with its
// file, and the installer installs nothing. While the installer holds the lock it waits past the few
// seconds it gives a designer to listen, and becomes the designer with its file once the installer has
// ended; so does a start without a path. The installer (the program itself where it does not ask) never
// installs beside a designer.
TEST_F(ViewDocumentTest, AStartAtAnyMomentOfTheExitIsTheOneDesignerAndNoInstallRunsBesideIt)
{
    enum class Moment
    {
        BeforeTheSettings,
        SocketGoneLockHeld,
        InstallerStarting,
        InstallerInstalling
    };
    const struct
    {
        const char* What;
        Moment When;
        bool WithPath = true;
    } rows[] = {
        {"before the settings are written: handed over", Moment::BeforeTheSettings},
        {"the socket gone, the lock held: waits for the lock", Moment::SocketGoneLockHeld},
        {"the lock given up, the installer starting: the designer at once", Moment::InstallerStarting},
        {"the installer installing: waits until it has ended", Moment::InstallerInstalling},
        {"the installer installing, a start without a path: waits as well", Moment::InstallerInstalling,
         false},
    };
    int number = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        const QString album = CopyOfAlbum(u"exiting%1.cal"_s.arg(++number));
        const QString path = MakeCalFile(u"started during the exit %1.cal"_s.arg(number));
        const QStringList arguments = row.WithPath ? QStringList{path} : QStringList{};
        const QString started = m_dir.filePath(u"designer%1.txt"_s.arg(number));
        const QString installerRecord = m_dir.filePath(u"installer%1.txt"_s.arg(number));
        ASSERT_NO_FATAL_FAILURE(StartEditedAlbumRecordingExitStarts(album, started, installerRecord));
        WaitingUpdate update(m_dir.filePath(u"product%1"_s.arg(number)));
        const CString runName = FromQString(QFileInfo(m_dir.path()).fileName() + QString::number(number));
        SingleInstanceLock gate("installer-gate-" + runName);
        ASSERT_TRUE(gate.TryLock());
        if (row.When == Moment::InstallerInstalling)
            WriteInstallerStandIn(m_dir.filePath(u"sorvane"_s), installerRecord, "installer-gate-" + runName);
        else
            WriteGatedInstaller(m_dir.filePath(u"sorvane"_s), installerRecord, "installer-gate-" + runName);

        m_boxes.Clear();
        m_boxes.Answer({IDNO});
        ASSERT_TRUE(m_frame->close());
        if (row.When == Moment::BeforeTheSettings)
        {
            ASSERT_TRUE(HandOverFromSecondStart(path));
            m_app->ExitInstance();
            ASSERT_TRUE(WaitFor([&] { return !ReadRecord(started).isEmpty(); }));
            EXPECT_EQ(ReadRecord(started), path.toUtf8() + '\n');
            gate.Unlock();
            EXPECT_FALSE(QFileInfo::exists(installerRecord));
            EXPECT_EQ(update.Waiting(), CString("1"));
            continue;
        }

        // A start on a thread of its own, as another process would run it, once the socket has gone.
        SingleInstanceLock startsLock{CString(CalendarDesignerLock)};
        bool lockedAtOnce = true, handedOver = true;
        std::atomic<bool> triedTheLock{false};
        std::unique_ptr<QThread> waitingStart(QThread::create(
            [&]
            {
                lockedAtOnce = startsLock.TryLock();
                triedTheLock = true;
                if (!lockedAtOnce)
                    handedOver = CGlimmarkApp::HandOverOrTakeTheLock(startsLock, FromQString(path));
            }));
        if (row.When == Moment::SocketGoneLockHeld)
            m_app->WhenTheExitStartsTheInstaller = [&]
            {
                waitingStart->start();
                EXPECT_TRUE(WaitFor([&] { return triedTheLock.load(); }));
            };
        m_app->ExitInstance();
        EXPECT_FALSE(QFileInfo::exists(started));

        if (row.When == Moment::SocketGoneLockHeld)
        {
            ASSERT_TRUE(waitingStart->wait(10000));
            EXPECT_FALSE(lockedAtOnce);
            EXPECT_FALSE(handedOver);
            EXPECT_TRUE(startsLock.IsLocked());
            // The installer starts now, with the lock taken by the start.
            gate.Unlock();
            ASSERT_TRUE(WaitFor([&] { return ReadRecord(installerRecord) == "ended 0\n"; }));
            EXPECT_FALSE(update.Installed());
            EXPECT_EQ(update.Waiting(), CString("1"));
            continue;
        }

        TestApplication start;
        if (row.When == Moment::InstallerStarting)
        {
            // The installer has been started and has not come to take the lock yet.
            ASSERT_TRUE(start.InitInstance(arguments));
            gate.Unlock();
            ASSERT_TRUE(WaitFor([&] { return ReadRecord(installerRecord) == "ended 0\n"; }));
            EXPECT_FALSE(update.Installed());
            EXPECT_EQ(update.Waiting(), CString("1"));
        }
        else
        {
            ASSERT_TRUE(WaitFor([&] { return ReadRecord(installerRecord) == "installing\n"; }));
            EXPECT_TRUE(CGlimmarkApp::InstallerRuns());
            // The installer ends once the start has waited longer than it waits for a designer to listen.
            QElapsedTimer waited;
            waited.start();
            QTimer installerEnds;
            QObject::connect(&installerEnds, &QTimer::timeout, &installerEnds,
                             [&]
                             {
                                 if (waited.elapsed() <= ListenerWaitMs + 500)
                                     return;
                                 installerEnds.stop();
                                 gate.Unlock();
                             });
            installerEnds.start(20);
            ASSERT_TRUE(start.InitInstance(arguments));
            EXPECT_GT(waited.elapsed(), ListenerWaitMs + 500);
            // It became the designer only once the installer had ended.
            EXPECT_EQ(ReadRecord(installerRecord), "installing\ninstalled\n");
        }
        ASSERT_NE(start.MainFrame(), nullptr);
        EXPECT_TRUE(start.MainFrame()->isVisible());
        if (row.WithPath)
        {
            EXPECT_EQ(start.Document()->GetPathName(), FromQString(path));
        }
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"文件已修改，是否保存?"});
    }
}

// A designer started without a path while another holds the lock runs beside it. The exit of the one
// holding the lock starts the installer (the program), which installs nothing while the designer beside
// runs and leaves the update waiting.
TEST_F(ViewDocumentTest, ADesignerBesideKeepsTheInstallerFromInstalling)
{
    ASSERT_NO_FATAL_FAILURE(StartDesigner({m_album}));
    // The product folder is the program folder, as the designer beside reads it from the registry.
    WaitingUpdate update(m_dir.path());
    const QString installerRecord = m_dir.filePath(u"installer.txt"_s);
    // The gate is open: the installer starts at once.
    WriteGatedInstaller(m_dir.filePath(u"sorvane"_s), installerRecord,
                        "installer-gate-" + FromQString(QFileInfo(m_dir.path()).fileName()));
    TestApplication beside;
    ASSERT_TRUE(beside.InitInstance({}));
    ASSERT_NE(beside.MainFrame(), nullptr);
    EXPECT_TRUE(beside.MainFrame()->isVisible());

    ASSERT_TRUE(m_frame->close());
    m_app->ExitInstance();
    ASSERT_TRUE(WaitFor([&] { return ReadRecord(installerRecord) == "ended 0\n"; }));
    EXPECT_FALSE(update.Installed());
    EXPECT_EQ(update.Waiting(), CString("1"));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(beside.MainFrame()->isVisible());
}

// A designer that cannot be started is named in a message, for each path it was to open.
TEST_F(ViewDocumentTest, ADesignerThatCannotBeStartedAtTheExitNamesThePath)
{
    const QString handed = MakeCalFile(u"handed.cal"_s);
    ASSERT_NO_FATAL_FAILURE(StartDesigner({m_album}));
    m_app->DesignerProgram = m_dir.filePath(u"no-such-designer"_s);
    const QString installed = m_dir.filePath(u"installed.txt"_s);
    WriteStartRecorder(m_dir.filePath(u"sorvane"_s), installed);
    BoxWithEventLoop box;
    box.Answer({IDNO});
    box.WhileShown = [&] { EXPECT_TRUE(HandOverFromSecondStart(handed)); };
    m_app->Document()->SetModifiedFlag(TRUE);
    EXPECT_TRUE(m_frame->close());
    m_app->ExitInstance();
    EXPECT_EQ(box.Texts(),
              (std::vector<CString>{"文件已修改，是否保存?", FromQString(u"无法打开文件："_s + handed)}));
    EXPECT_FALSE(QFileInfo::exists(installed));
}

// Redraws after which the page is laid out again keep the selected objects in the page bitmap; only a
// drag preview leaves them out.
TEST_F(ViewDocumentTest, SelectedObjectsStayDrawnAfterARelayout)
{
    ScriptedFileDialogs dialogs;
    const QString reopened = m_dir.filePath(u"selected.cal"_s);
    const struct
    {
        const char* What;
        std::function<void()> Act;
    } cases[] = {
        {"a window resize",
         [&]
         {
             PlaceShape();
             const LONG width = m_canvas->PageParams.PageRect.Width();
             m_frame->resize(m_frame->width() + 160, m_frame->height() + 80);
             ASSERT_TRUE(WaitFor([&] { return m_canvas->PageParams.PageRect.Width() != width; }));
         }},
        {"opening a file whose page kept the object in focus",
         [&]
         {
             PlaceShape();
             dialogs.Answers.push_back(FromQString(reopened));
             Execute(IDD_FILE_SAVE_AS);
             NewDocument();
             dialogs.Answers.push_back(FromQString(reopened));
             Execute(IDD_FILE_OPEN);
         }},
        {"New",
         [&]
         {
             PlaceShape();
             NewDocument();
             PlaceShape();
         }},
        {"zoom to a rectangle",
         [&]
         {
             PlaceShape();
             theEnvParam.ZoomFactors[6] = 2.0f;
             m_view->SendMessage(WM_COMMAND, IDC_ZOOM_FIT, 0);
             ASSERT_EQ(m_canvas->ZoomLevel, 6);
         }},
        {"undo back to another zoom level",
         [&]
         {
             PlaceShape();
             m_canvas->SetZoom(3);
             Undo();
             ASSERT_EQ(m_canvas->ZoomLevel, 1);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        ASSERT_NO_FATAL_FAILURE(RestartDesigner());
        ASSERT_NO_FATAL_FAILURE(c.Act());
        CRendImage* focus = m_canvas->GetFocusElement();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->Kind, KIND_SHAPEIMAGE);
        EXPECT_TRUE(m_canvas->IsInSelection(m_canvas->FocusIndex));
        ASSERT_TRUE(m_canvas->PageBitmap);
        EXPECT_EQ(InPageBitmap(Centre(focus->Frame)), ColourOf(focus->Styles[0]->FillColor));
    }
}

// Saving while a word art is being edited ends the edit as the user ends it: an emptied word art is
// gone from the file, glyph editing and the editing state end.
TEST_F(ViewDocumentTest, SaveEndsTextEditing)
{
    ScriptedFileDialogs dialogs;
    const struct
    {
        const char* What;
        bool EraseText;
        std::vector<std::string> Saved;
    } cases[] = {
        {"the text typed, then deleted", true, {}},
        {"the text typed, glyph editing on", false, {"kind 10 text ab"}},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        ASSERT_NO_FATAL_FAILURE(RestartDesigner());
        CCanvasWidget* canvas = m_view->CanvasWindow();
        m_canvas->ToolMode = TOOL_TEXT;
        const auto at = m_canvas->CanvasToClient(40.0f, 40.0f);
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
        ASSERT_EQ(m_canvas->TextEditState, 1);
        QTest::keyClicks(canvas, u"ab"_s);
        if (c.EraseText)
        {
            QTest::keyClick(canvas, Qt::Key_Backspace);
            QTest::keyClick(canvas, Qt::Key_Backspace);
        }
        else
            m_canvas->MorphFlag = 1;
        CRendImage* art = m_canvas->GetFocusElement();
        ASSERT_NE(art, nullptr);
        ASSERT_EQ(art->Kind, KIND_ARTFONT);
        ASSERT_EQ(static_cast<CArtfont*>(art)->Text, CString(c.EraseText ? "" : "ab"));
        ASSERT_EQ(m_canvas->TextEditState, 1);

        const QString saved = m_dir.filePath(u"edited%1.cal"_s.arg(++number));
        dialogs.Answers.push_back(FromQString(saved));
        Execute(IDD_FILE_SAVE);
        const PageObjectList written = PageObjectsOf(saved);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written[0], c.Saved);
        EXPECT_EQ(m_canvas->TextEditState, 0);
        EXPECT_EQ(m_canvas->MorphFlag, 0);
    }
}

// After a load the ribbon's undo and redo follow the history the canvas took, not the session's last
// page: a file keeps no undo steps, so both are off until the next edit, and undo then goes back to the
// page as loaded.
TEST_F(ViewDocumentTest, UndoAndRedoFollowTheLoadedHistory)
{
    ScriptedFileDialogs dialogs;
    const struct
    {
        const char* What;
        std::function<void()> Load;
        int Objects;
    } loads[] = {
        {"File > Open",
         [&]
         {
             dialogs.Answers.push_back(FromQString(m_album));
             Execute(IDD_FILE_OPEN);
         },
         5},
        {"File > New", [&] { NewDocument(); }, 0},
    };
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.What);
        ASSERT_NO_FATAL_FAILURE(RestartDesigner());
        // Two edits and one undo: both commands are on for the page of the session.
        PlaceShape();
        PlaceShape();
        ASSERT_NO_FATAL_FAILURE(Undo());
        ASSERT_TRUE(WaitFor([] { return theEnvParam.CanUndo == 1 && theEnvParam.CanRedo == 1; }));
        m_app->Document()->SetModifiedFlag(FALSE);

        load.Load();
        QCoreApplication::processEvents();
        WaitForIdlePass(*m_frame);
        EXPECT_EQ(theEnvParam.CanUndo, 0);
        EXPECT_EQ(theEnvParam.CanRedo, 0);
        EXPECT_FALSE(m_frame->ExecuteCommand(ID_EDIT_REDO));
        ASSERT_EQ(m_canvas->Elements.GetSize(), load.Objects);

        PlaceShape();
        ASSERT_TRUE(WaitFor([] { return theEnvParam.CanUndo == 1; }));
        WaitForIdlePass(*m_frame);
        EXPECT_TRUE(m_frame->ExecuteCommand(ID_EDIT_UNDO));
        EXPECT_EQ(m_canvas->Elements.GetSize(), load.Objects);
    }
}

// File > New and Open keep nothing of the document they replace: neither the page shown before nor its
// renderings stay for a switch back to a page that is gone. Once the page taken lets go of its own
// renderings, no render pixel is left alive.
TEST_F(ViewDocumentTest, NewAndOpenKeepNoRenderingOfTheDocumentTheyReplace)
{
    ScriptedFileDialogs dialogs;
    const struct
    {
        const char* What;
        std::function<void()> Arrive;
        int Objects;
    } routes[] = {
        {"File > New", [&] { NewDocument(); }, 0},
        {"File > Open",
         [&]
         {
             dialogs.Answers.push_back(FromQString(CopyOfAlbum(u"other.cal"_s)));
             Execute(IDD_FILE_OPEN);
         },
         5},
    };
    for (const auto& route : routes)
    {
        SCOPED_TRACE(route.What);
        ASSERT_NO_FATAL_FAILURE(RestartDesigner());
        ASSERT_TRUE(m_app->OpenDocumentFile(FromQString(CopyOfAlbum(u"shown.cal"_s))));
        QCoreApplication::processEvents();
        ASSERT_EQ(m_canvas->Elements.GetSize(), 5);
        // The page drawn and stored, as a save or a preview stores it: its objects rendered in the state
        // the album holds for them.
        m_canvas->RedrawPage(FALSE, TRUE, FALSE);
        m_view->StorePage();
        ASSERT_GT(LiveRenderPixels(), 0.0);

        route.Arrive();
        QCoreApplication::processEvents();
        ASSERT_EQ(m_canvas->Elements.GetSize(), route.Objects);
        for (const auto& element : m_canvas->Elements)
            if (element)
                element->DropRenderings();
        EXPECT_EQ(LiveRenderPixels(), 0.0);
    }
}

// A page switch of the open document loads through the main view as Open does, but keeps what it left:
// back on the page, the same live objects come back with their renderings, and nothing renders anew.
TEST_F(ViewDocumentTest, APageSwitchBackTakesThePagesLiveObjectsWithTheirRenderings)
{
    ASSERT_NO_FATAL_FAILURE(RestartDesigner());
    ASSERT_TRUE(m_app->OpenDocumentFile(FromQString(CopyOfAlbum(u"switched.cal"_s))));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_canvas->Elements.GetSize(), 5);
    m_canvas->RedrawPage(FALSE, TRUE, FALSE);
    // Each object and the rendering it holds, known by the key of its pixels: Qt never gives two images one
    // key in a process, so an object that comes back holding that key holds the rendering that was shown,
    // kept, where one made anew would have rendered anew. An address alone could not tell: once an object
    // is freed, the one made after it may take its place. A picture whose file is gone holds no rendering:
    // there is nothing to keep of it, and the page makes it anew.
    struct Shown
    {
        const CRendImage* Object;
        qint64 Rendering;
    };
    std::vector<Shown> shown;
    for (const auto& element : m_canvas->Elements)
    {
        ASSERT_NE(element, nullptr);
        shown.push_back({element.get(), element->CacheBitmap ? element->CacheBitmap->Image().cacheKey() : 0});
    }
    ASSERT_GE(std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.Rendering != 0; }), 4);
    const auto switchTo = [&](int page)
    {
        m_view->StorePage();
        m_app->Document()->CurrentPage = page;
        m_app->Document()->SetLoadOrigin(2);
        m_view->TakePendingDocument();
        QCoreApplication::processEvents();
    };
    switchTo(1);
    ASSERT_EQ(static_cast<size_t>(m_canvas->Elements.GetSize()), m_albumObjects[1].size());
    switchTo(0);
    ASSERT_EQ(static_cast<size_t>(m_canvas->Elements.GetSize()), shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (shown[i].Rendering == 0)
            continue;
        const CRendImage* element = m_canvas->Elements[static_cast<int>(i)];
        ASSERT_NE(element->CacheBitmap, nullptr);
        ASSERT_EQ(element->CacheBitmap->Image().cacheKey(), shown[i].Rendering);
        // Holding the rendering shown, the object was kept alive: its address is its own.
        EXPECT_EQ(element, shown[i].Object);
    }
}

// A reopened page selects its focus object and loads its format as a press on it would: the ribbon shows
// the focused calendar's month, and picking another month changes that calendar within its own year.
TEST_F(ViewDocumentTest, ReopenedCalendarIsSelectedAndShownOnTheRibbon)
{
    ScriptedFileDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(RestartDesigner());
    theEnvParam.CalendarParams.Year = 2026;
    theEnvParam.CalendarParams.Month = 12;
    dialogs.Answers.push_back(FromQString(m_album));
    Execute(IDD_FILE_OPEN);
    QCoreApplication::processEvents();

    CRendImage* focus = m_canvas->GetFocusElement();
    ASSERT_NE(focus, nullptr);
    ASSERT_EQ(focus->Kind, KIND_CALENDAR);

    EXPECT_EQ(m_canvas->Selection.GetSize(), 1);
    EXPECT_TRUE(m_canvas->IsInSelection(m_canvas->FocusIndex));
    auto* years = qobject_cast<RibbonComboBox*>(m_frame->FindByID(IDC_CALENDARYEAR));
    auto* months = qobject_cast<RibbonComboBox*>(m_frame->FindByID(IDC_CALENDARMONTH));
    ASSERT_NE(years, nullptr);
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(years->GetEditText(), u"2015年"_s);
    EXPECT_EQ(months->GetEditText(), u"2月"_s);

    WaitForIdlePass(*m_frame);
    QComboBox* combo = months->ComboBox();
    RibbonBar* bar = m_frame->GetRibbonBar();
    for (int tab = 0; tab < bar->GetCategoryCount() && !combo->isVisible(); ++tab)
        bar->SetActiveCategory(tab);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(combo->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);

    auto* calendar = static_cast<CCalendarImage*>(m_canvas->GetFocusElement());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->Month, 3);
    EXPECT_EQ(calendar->Year, SampleAlbum::CalendarYear);
}
