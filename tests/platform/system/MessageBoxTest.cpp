/*
 * Sends boxes through ShowMessageBox and checks who answers them, on which thread and with what
 * result. The first tests use RecordingMessageBox, which answers without a window and keeps what
 * it was asked. The others install a QtMessageBoxHandler and let a timer press a button in the
 * real box. The handler and the caption are shared by the process, so tests that set them also put
 * them back.
 */
#include "platform/system/MessageBox.h"

#include "platform/system/QtMessageBoxHandler.h"
#include "platform/system/RecordingMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace
{

TEST(MessageBoxTest, WorkerBoxIsAnsweredThroughTheRecording)
{
    // The second box below is shown without a caption and has to pick up this one.
    SetMessageBoxCaption("Velmo日历制作");
    int first = 0;
    int second = 0;
    std::thread::id worker;
    {
        RecordingMessageBox recording;
        // One answer for two boxes: the first takes IDYES, and the second finds none left and gets
        // the default for MB_OK.
        recording.Answer({IDYES});
        std::thread thread(
            [&]
            {
                worker = std::this_thread::get_id();
                first = ShowMessageBox("系统已经为您准备了升级文件，是否安装?", "系统升级提示", MB_YESNO);
                second = ShowMessageBox("文件格式错误!");
            });
        // The join must come before the checks, because the worker writes first, second and worker
        // without a lock.
        thread.join();

        EXPECT_EQ(first, IDYES);
        EXPECT_EQ(second, IDOK);
        const auto records = recording.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].Text, "系统已经为您准备了升级文件，是否安装?");
        EXPECT_EQ(records[0].Caption, "系统升级提示");
        EXPECT_EQ(records[0].Type, MB_YESNO);
        EXPECT_EQ(records[0].Thread, worker);
        EXPECT_EQ(records[1].Caption, "Velmo日历制作");
        EXPECT_EQ(records[1].Type, MB_OK);
    }
    // The recording was destroyed at the end of the block, and with it its place as the handler.
    EXPECT_EQ(GetMessageBoxHandler(), nullptr);
    SetMessageBoxCaption(CString());
}

TEST(MessageBoxTest, UnscriptedBoxesGetTheAnswerThatChangesNothing)
{
    RecordingMessageBox recording;
    // Cancel goes before No where a box offers both, as in MB_YESNOCANCEL. The icon bits in the
    // third case must not disturb the choice.
    const std::pair<UINT, int> cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
    };
    for (const auto& [type, answer] : cases)
        EXPECT_EQ(ShowMessageBox("文件已修改，是否保存?", type), answer) << type;
}

TEST(MessageBoxTest, QtBoxOfAWorkerIsShownByTheUserInterfaceThread)
{
    int argc = 1;
    // QApplication keeps references to argc and argv, so they are locals declared before it and
    // outlive it.
    char name[] = "system_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtMessageBoxHandler handler;
    MessageBoxHandler* previous = SetMessageBoxHandler(&handler);

    QString shownText;
    QString shownTitle;
    bool shownOnUserInterfaceThread = false;
    QTimer answerer;
    // The timer belongs to this thread and also fires inside the box's own event loop, which is
    // what lets it press a button while the box blocks its caller. Ticks with no box on screen do
    // nothing.
    QObject::connect(&answerer, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box)
                             return;
                         shownText = box->text();
                         shownTitle = box->windowTitle();
                         shownOnUserInterfaceThread = QThread::currentThread() == app.thread();
                         box->button(QMessageBox::No)->click();
                     });
    answerer.start(20);

    std::atomic<int> answer{0};
    std::thread worker(
        [&]
        {
            answer = ShowMessageBox("文件已修改，是否保存(Y/N)?", "提示", MB_YESNOCANCEL);
            // Posted to the application's thread once the box has been answered, which ends exec
            // below.
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit); // never hang the test run
    // The event loop has to run before the join: the worker's box is shown by this thread, so
    // joining first would wait for a worker that cannot go on.
    app.exec();
    worker.join();
    // The handler is a local object and must be taken out of use before it is destroyed.
    SetMessageBoxHandler(previous);

    EXPECT_EQ(answer.load(), IDNO);
    EXPECT_EQ(shownText, QStringLiteral(u"文件已修改，是否保存(Y/N)?"));
    EXPECT_EQ(shownTitle, QStringLiteral(u"提示"));
    EXPECT_TRUE(shownOnUserInterfaceThread);
}

// A box asked for while the program shows the wait cursor (a document that cannot be opened at start-up)
// is answered with the arrow, and the wait cursor is back once it closes.
TEST(MessageBoxTest, QtBoxShowsTheArrowOverTheWaitCursor)
{
    int argc = 1;
    char name[] = "system_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtMessageBoxHandler handler;
    MessageBoxHandler* previous = SetMessageBoxHandler(&handler);

    // The override cursor while each box was up; none when there was none.
    std::vector<std::optional<Qt::CursorShape>> shapesWhileShown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box)
                             return;
                         // Sampled before the click, while the box is still up. An empty optional
                         // records that no override was set, which differs from an override with
                         // the arrow shape.
                         shapesWhileShown.push_back(
                             QApplication::overrideCursor()
                                 ? std::optional(QApplication::overrideCursor()->shape())
                                 : std::nullopt);
                         box->button(QMessageBox::Ok)->click();
                     });
    answerer.start(20);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Called on the application's own thread, so no exec is needed: the box's event loop runs the
    // timer.
    EXPECT_EQ(ShowMessageBox("无法打开文件：a.cal", MB_OK | MB_ICONWARNING), IDOK);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Override cursors form a stack. Taking off the one set above must leave it empty, which shows
    // that the box removed its arrow again.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Without a wait cursor the box leaves the cursor alone.
    EXPECT_EQ(ShowMessageBox("无法打开文件：a.cal", MB_OK), IDOK);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetMessageBoxHandler(previous);

    // The size is asserted first because the next lines index both entries.
    ASSERT_EQ(shapesWhileShown.size(), 2u);
    EXPECT_EQ(shapesWhileShown[0], Qt::ArrowCursor);
    EXPECT_EQ(shapesWhileShown[1], std::nullopt);
}

} // namespace
