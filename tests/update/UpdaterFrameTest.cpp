// The updater's window, icon, popup and worker in this process: texts, progress, the pending list, a stop
// in the middle of a download, and a resource pack that cannot be unpacked.
#include "UpdaterTestFixture.h"

#include "update/CChildView.h"
#include "update/CMainFrame.h"
#include "update/CdownloadDlg.h"
#include "update/CupdateApp.h"

#include "platform/db/CDbRecordset.h"
#include "platform/system/MessageBox.h"
#include "platform/system/RecordingMessageBox.h"

#include "tests/shared/FtpTestServers.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

QApplication& App()
{
    static int argc = 1;
    static char name[] = "updater_app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main has returned is not safe.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Dispatches events until the condition holds; false when it did not within ms.
bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Pause(int ms)
{
    WaitFor([] { return false; }, ms);
}

} // namespace

class UpdaterFrameTest : public UpdaterFixture
{
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (HasFatalFailure())
            return;
        App();
        QApplication::setQuitOnLastWindowClosed(false);
        RegisterProduct(2);
        UseDatabase(TestBackend::SQLite);
        if (HasFatalFailure())
            return;
        WriteFile(Path(u"server/update/GKupdatepack.pak"_s), QByteArray(kMainPackBytes, 'p'));
        WriteFile(Path(u"server/resdata/frame.pak"_s), MakePack({{"gold.txt", "gold frame"}}));
        // Says it holds 100 bytes and ends after 10.
        QByteArray broken = MakePack({{"blue.txt", QByteArray(100, 'b')}});
        broken.chop(90);
        WriteFile(Path(u"server/resdata/broken.pak"_s), broken);
        AddSystemInfo(2, "2012/03/05", "127.0.0.1", "127.0.0.1");
        AddResource("画框", "金边", "金色", "frame.pak", 2, 0, "2012/01/01");
        AddResource("背景", "坏包", "蓝", "broken.pak", 1, 0, "2012/01/01");
    }

    // The FTP server, sending at most bytesPerSecond when given.
    void StartServer(int bytesPerSecond = 0)
    {
        QStringList arguments{Path(u"server"_s), QString::fromLatin1(kFtpUser),
                              QString::fromLatin1(kFtpPassword)};
        if (bytesPerSecond)
            arguments << u"--slow"_s << QString::number(bytesPerSecond);
        m_server = std::make_unique<PythonServer>(u"ftp_server.py"_s, arguments);
        ASSERT_NE(m_server->Port(), 0);
        qputenv("VELMO_FTP_PORT", QByteArray::number(m_server->Port()));
    }

    // 下载次数 of the resource row of that name; -1 when there is none.
    LONG DownloadCount(const char* name) const
    {
        CDbRecordset recordset(*m_db);
        recordset.Open("SELECT [下载次数] FROM [RESOURCEMAN] WHERE [资源名称] = ?", {name});
        return recordset.IsEOF() ? -1 : recordset.GetFieldValue("下载次数").GetLong();
    }

    static constexpr int kMainPackBytes = 2000000;
    std::unique_ptr<PythonServer> m_server;
};

TEST_F(UpdaterFrameTest, TrayPopupListAndStopInTheMiddle)
{
    StartServer(100000); // the main pack takes 20 seconds
    ASSERT_FALSE(HasFatalFailure());
    RecordingMessageBox boxes;
    CEnvParam env;
    CupdateApp app(env);
    ASSERT_TRUE(app.InitInstance({u"2"_s}));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    bool closed = false;
    QObject::connect(frame, &CMainFrame::Closed, [&closed] { closed = true; });
    EXPECT_FALSE(frame->isVisible());

    // Started with an argument: tip and balloon say what is being updated.
    TrayIcon& tray = frame->Tray();
    EXPECT_TRUE(tray.IsVisible());
    EXPECT_EQ(tray.ToolTip(), ToQString("正在进行Velmo艺术字升级数据......"));
    EXPECT_EQ(tray.BalloonText(), ToQString("正在进行Velmo艺术字升级数据......"));
    EXPECT_EQ(tray.BalloonTitle(), ToQString("Velmo艺术字"));

    // The worker counts the bytes of a block before it writes the state text of it: the wait is for both.
    const QRegularExpression status(u"^已下载升级文件：(\\d+)k/(\\d+)k\\.\\.\\.\\.\\.\\.$"_s);
    ASSERT_TRUE(WaitFor(
        [&] {
            return env.DownloadedBytes > 100000 &&
                   status.match(ToQString(env.GetDownloadStatusText())).hasMatch();
        },
        15000));

    // Hovering shows the download state; another icon id is not ours.
    EXPECT_EQ(frame->OnTrayNotify(129, TrayIcon::MouseMove), 1);
    EXPECT_EQ(frame->OnTrayNotify(IDR_MAINFRAME, TrayIcon::MouseMove), 0);
    const QRegularExpressionMatch match = status.match(tray.ToolTip());
    ASSERT_TRUE(match.hasMatch()) << tray.ToolTip().toStdString();
    EXPECT_GT(match.captured(1).toInt(), 0);
    EXPECT_EQ(match.captured(2).toInt(), (kMainPackBytes + 3 * 1024) / 1024);

    // A click shows the popup at the bottom of the work area, with the progress.
    QCursor::setPos(QGuiApplication::primaryScreen()->availableGeometry().bottomRight() - QPoint(2, 2));
    frame->OnTrayNotify(IDR_MAINFRAME, TrayIcon::LeftButtonDown);
    CdownloadDlg* popup = frame->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->PinnedRect.size(), QSize(250, 100));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(popup->PinnedRect));
    popup->resize(400, 300);
    EXPECT_EQ(popup->geometry(), popup->PinnedRect);
    Pause(250);
    EXPECT_GT(popup->ProgressPosition(), 0);
    EXPECT_LT(popup->ProgressPosition(), 200);

    // The pending list.
    ASSERT_TRUE(WaitFor([&] { return env.PendingResources.GetSize() == 2; }, 5000));
    const auto texts = frame->ViewWindow()->Texts();
    ASSERT_GE(texts.size(), 11u);
    EXPECT_EQ(texts[0].Text, "主程序下载： 下载重要更新");
    EXPECT_EQ(texts[3].Text, "金边");
    EXPECT_EQ(texts[3].Y, 90);
    EXPECT_EQ(texts[4].Text, "画框");
    EXPECT_EQ(texts[4].X, 120);
    EXPECT_EQ(texts[7].Text, "坏包");
    EXPECT_EQ(texts[7].Y, 110);

    // The menu: the list window shows; a close request only hides it.
    QMenu* menu = frame->TrayMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    menu->actions()[0]->trigger();
    ASSERT_TRUE(WaitFor([&] { return frame->isVisible(); }, 2000));
    EXPECT_FALSE(popup->isVisible());
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(closed);

    // "退出下载" in the middle of the main pack: the transfer ends at once, nothing half-done remains.
    QAction* stop = menu->actions()[2];
    EXPECT_EQ(stop->text(), ToQString("退出下载"));
    QElapsedTimer timer;
    timer.start();
    stop->trigger();
    ASSERT_TRUE(WaitFor([&] { return closed; }, 15000));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(frame->WorkerThread.joinable());
    EXPECT_EQ(frame->ThreadRunning.load(), 0);
    EXPECT_LT(env.DownloadedBytes.load(), static_cast<std::uint32_t>(kMainPackBytes));
    EXPECT_EQ(env.MainPackDone.load(), 0);
    EXPECT_EQ(QDir(TempFolder()).entryList({u"*.pak"_s, u"*.part"_s}, QDir::Files), QStringList());
    EXPECT_EQ(RegistryValue("VelmoSoftware\\GlimmarkRecord", "UPDATED"), "<missing>");
    EXPECT_TRUE(ReadFile(ProductFolder() + u"Resource.ini"_s).isEmpty());
    EXPECT_FALSE(FileExists(ProductFolder() + u"frame.pak"_s));
    // The worker's own end notice, arriving after the user's hand-off, starts nothing more.
    Pause(300);
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});
    EXPECT_TRUE(boxes.Texts().empty());
    app.ExitInstance();
}

// Flag 0 and resource packs that cannot be placed (one cut short, one naming a folder that does not
// exist): the first one's error is shown, and every downloaded pack is recorded, so that the next run
// fetches none of them again and the server's download counts rise once; no pack file remains.
TEST_F(UpdaterFrameTest, DownloadedPackIsRecordedWhateverItsUnpacking)
{
    WriteFile(Path(u"server/resdata/nested.pak"_s), MakePack({{"nosuch\\green.txt", "green"}}));
    AddResource("背景", "嵌套", "绿", "nested.pak", 1, 0, "2012/01/01");
    StartServer();
    ASSERT_FALSE(HasFatalFailure());
    RecordingMessageBox boxes;
    const auto run = [&](CEnvParam& env)
    {
        CupdateApp app(env);
        ASSERT_TRUE(app.InitInstance({u"2,0"_s}));
        CMainFrame* frame = app.MainFrame();
        bool closed = false;
        QObject::connect(frame, &CMainFrame::Closed, [&closed] { closed = true; });
        EXPECT_EQ(frame->Tray().ToolTip(), ToQString("正在进行Velmo艺术字升级数据......"));
        EXPECT_EQ(frame->ViewWindow()->Texts()[0].Text, "主程序下载： 无更新");
        ASSERT_TRUE(WaitFor([&] { return closed; }, 20000));
        app.ExitInstance();
    };

    CEnvParam first;
    run(first);
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"文件格式错误!"});
    EXPECT_EQ(ReadFile(ProductFolder() + u"Resource.ini"_s),
              QByteArray("menu画框=金边,金色,2012/01/01\r\nmenu背景=坏包,蓝,2012/01/01\r\n"
                         "menu背景=嵌套,绿,2012/01/01\r\n"));
    EXPECT_EQ(ReadFile(ProductFolder() + u"画框/金色/gold.txt"_s), "gold frame");
    EXPECT_FALSE(FileExists(ProductFolder() + u"背景/蓝/blue.txt"_s));
    EXPECT_FALSE(FileExists(ProductFolder() + u"背景/绿/nosuch/green.txt"_s));
    for (const char* pack : {"frame.pak", "broken.pak", "nested.pak"})
        EXPECT_FALSE(FileExists(ProductFolder() + QString::fromLatin1(pack))) << pack;
    EXPECT_FALSE(FileExists(TempFolder() + u"GKupdatepack.pak"_s));
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});

    boxes.Clear();
    CEnvParam second;
    run(second);
    EXPECT_EQ(second.PendingResources.GetSize(), 0);
    EXPECT_TRUE(boxes.Texts().empty());
    for (const char* name : {"金边", "坏包", "嵌套"})
        EXPECT_EQ(DownloadCount(name), 1) << name;
}

// "退出下载" chosen from the tray while the worker waits for the answer to its message box (the broken
// pack's error, shown by the program's own box): once the box is answered the worker stops, and the
// hand-off follows.
TEST_F(UpdaterFrameTest, StopChosenWhileTheWorkersMessageBoxIsUpEndsOnceItIsAnswered)
{
    StartServer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(GetMessageBoxHandler(), nullptr);
    CEnvParam env;
    CupdateApp app(env);
    ASSERT_TRUE(app.InitInstance({u"2,0"_s}));
    CMainFrame* frame = app.MainFrame();
    bool closed = false;
    QObject::connect(frame, &CMainFrame::Closed, [&closed] { closed = true; });

    QString shown;
    bool stopChosen = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box || !box->isVisible())
                             return;
                         if (!stopChosen)
                         {
                             // The command is queued: it runs inside the box's event loop.
                             shown = box->text();
                             stopChosen = true;
                             frame->TrayMenu()->actions()[2]->trigger();
                             return;
                         }
                         box->button(QMessageBox::Ok)->click();
                     });
    user.start(20);
    ASSERT_TRUE(WaitFor([&] { return closed; }, 20000));
    EXPECT_EQ(shown, ToQString("文件格式错误!"));
    EXPECT_FALSE(frame->WorkerThread.joinable());
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});
    app.ExitInstance();
}

// Without an argument product 1 is served; the tip shows the download state from the start.
TEST_F(UpdaterFrameTest, NoArgumentServesProductOne)
{
    RegisterProduct(1);
    RecordingMessageBox boxes;
    CEnvParam env;
    CupdateApp app(env);
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.MainFrame();
    bool closed = false;
    QObject::connect(frame, &CMainFrame::Closed, [&closed] { closed = true; });
    EXPECT_EQ(env.ProductCode, 1);
    EXPECT_EQ(frame->Tray().ToolTip(), ToQString("已下载升级文件：0k......"));
    EXPECT_EQ(frame->Tray().BalloonText(), ToQString("正在下载VelmoTessaro升级数据......"));
    EXPECT_EQ(frame->Tray().BalloonTitle(), ToQString("VelmoTessaro"));
    // Without a notification area the stand-in window shows the balloon's text as well.
    ASSERT_NE(frame->Tray().StandIn(), nullptr);
    QString shown;
    for (const QLabel* label : frame->Tray().StandIn()->findChildren<QLabel*>())
        shown += label->text();
    EXPECT_TRUE(shown.contains(ToQString("正在下载VelmoTessaro升级数据......"))) << shown.toStdString();
    // No SYSTEMINFO row for product 1: no server to fetch from, the hand-off follows at once.
    ASSERT_TRUE(WaitFor([&] { return closed; }, 10000));
    EXPECT_EQ(InstallerStarts(), QStringList{u"1,"_s});
    app.ExitInstance();
}

// The designer starts the updater with "10": tip and balloon name the calendar designer.
TEST_F(UpdaterFrameTest, CalendarDesignerTexts)
{
    RegisterProduct(10);
    RecordingMessageBox boxes;
    CEnvParam env;
    CupdateApp app(env);
    ASSERT_TRUE(app.InitInstance({u"10"_s}));
    CMainFrame* frame = app.MainFrame();
    bool closed = false;
    QObject::connect(frame, &CMainFrame::Closed, [&closed] { closed = true; });
    EXPECT_EQ(frame->Tray().ToolTip(), ToQString("正在进行Velmo日历制作升级数据......"));
    EXPECT_EQ(frame->Tray().BalloonText(), ToQString("正在进行Velmo日历制作升级数据......"));
    EXPECT_EQ(frame->Tray().BalloonTitle(), ToQString("Velmo日历制作"));
    ASSERT_TRUE(WaitFor([&] { return closed; }, 10000));
    app.ExitInstance();
}

// A private temporary folder that is refused ends the updater with one message that names the folder and
// the reason; nothing is started.
TEST_F(UpdaterFrameTest, RefusedTemporaryFolderIsReported)
{
    ASSERT_TRUE(QFile::setPermissions(TempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadGroup | QFile::ExeGroup));
    RecordingMessageBox boxes;
    CEnvParam env;
    {
        CupdateApp app(env);
        EXPECT_FALSE(app.InitInstance({u"2"_s}));
        EXPECT_EQ(app.MainFrame(), nullptr);
    }
    QString folder = TempFolder();
    folder.chop(1);
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"临时文件夹“" + FromQString(folder) +
                                                  "”不能使用：它的权限是 0750，应为 0700。"});
    EXPECT_TRUE(InstallerStarts().isEmpty());
    QFile::setPermissions(TempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
