#pragma once
// The designer's application object started as the program starts it, with a test's own printer and a
// view of the splash, and the global settings (the calendar parameters whole) put back afterwards.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/CGlimmarkApp.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/HandOverListener.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/settings/SavedCalendarParams.h"
#include "tests/Calendar/shell/ModalDialogSupport.h"
#include "tests/platform/ui/RibbonTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

class TestApplication : public CGlimmarkApp
{
public:
    // What the splash showed while the server would be read.
    QString SplashText;
    bool SplashVisible = false;
    bool FrameShownDuringSplash = false;
    // Where "/p" prints: a PDF file.
    QString PrinterOutput;
    // The program a new designer is started from for paths handed over while the designer closed (a
    // test's own script; a start fails while empty).
    QString DesignerProgram;
    // Runs as the exit asks which program to start for the paths handed over while the designer closed:
    // the settings are written, the socket has gone and the lock is still held.
    std::function<void()> WhenTheExitStartsADesigner;
    // Runs as the exit is about to start the installer, with nothing handed over: the settings are
    // written, the socket has gone and the lock is still held.
    std::function<void()> WhenTheExitStartsTheInstaller;
    // Runs while the command line's file opens, in the middle of the open: the window is shown, the
    // document not yet read, and no event is handled meanwhile, as while a large document opens.
    std::function<void()> WhileCommandLineFileOpens;

protected:
    void ReadServerInfo() override
    {
        if (QWidget* splash = Splash())
        {
            SplashVisible = splash->isVisible();
            if (auto* label = splash->findChild<QLabel*>(QStringLiteral("158")))
                SplashText = label->text();
        }
        FrameShownDuringSplash = MainFrame() != nullptr;
    }
    std::unique_ptr<QPrinter> CreateDefaultPrinter() override
    {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(PrinterOutput);
        return printer;
    }
    CString DesignerProgramFile() override
    {
        if (WhenTheExitStartsADesigner)
            std::exchange(WhenTheExitStartsADesigner, nullptr)();
        return FromQString(DesignerProgram);
    }
    BOOL StartInstaller() override
    {
        if (WhenTheExitStartsTheInstaller)
            std::exchange(WhenTheExitStartsTheInstaller, nullptr)();
        return CGlimmarkApp::StartInstaller();
    }
    BOOL OpenCommandLineFile(const CString& path) override
    {
        if (WhileCommandLineFileOpens)
            std::exchange(WhileCommandLineFileOpens, nullptr)();
        return CGlimmarkApp::OpenCommandLineFile(path);
    }
};

// Runs the event loop until the condition holds (at most ten seconds, only against a hang).
inline bool WaitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition())
    {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs an event loop of its own until the condition holds, as a modal box or dialog runs one while it is
// up (at most ten seconds, only against a hang).
inline bool RunLoopUntil(const std::function<bool()>& condition)
{
    if (condition())
        return true;
    QDeadlineTimer deadline(10000);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]
                     {
                         if (condition() || deadline.hasExpired())
                             loop.quit();
                     });
    poll.start(5);
    loop.exec();
    return condition();
}

// A second start of the designer with a path, as a double-click on a ".cal" file makes it: it hands the
// path to the running designer, which answers from its listening thread, and ends.
inline bool HandOverFromSecondStart(const QString& path)
{
    TestApplication second;
    return !second.InitInstance({path}) && second.MainFrame() == nullptr;
}

// The connections of second starts that the running designer has accepted from now on: Gone tells when
// that many have been accepted and every one of them has ended and been deleted.
class HandOverConnections
{
public:
    explicit HandOverConnections(CGlimmarkApp& app)
        : m_listener(app.findChild<HandOverListener*>()),
          m_before(m_listener ? m_listener->AcceptedConnections() : 0)
    {
    }
    bool Gone(int count) const
    {
        return m_listener && Accepted() >= count && m_listener->OpenConnections() == 0;
    }
    int Accepted() const { return m_listener ? m_listener->AcceptedConnections() - m_before : 0; }

private:
    HandOverListener* m_listener;
    int m_before;
};

class SavedEnvironment
{
public:
    SavedEnvironment()
        : m_programFolder(theEnvParam.ProgramFolder), m_width(theEnvParam.CanvasWidth),
          m_height(theEnvParam.CanvasHeight), m_dpi(theEnvParam.CanvasDpi),
          m_version(theEnvParam.ProgramVersion), m_undo(theEnvParam.CanUndo), m_redo(theEnvParam.CanRedo)
    {
    }
    ~SavedEnvironment()
    {
        CEnvParam& env = theEnvParam;
        env.ProgramFolder = m_programFolder;
        env.CanvasWidth = m_width;
        env.CanvasHeight = m_height;
        env.CanvasDpi = m_dpi;
        env.ProgramVersion = m_version;
        env.CanUndo = m_undo;
        env.CanRedo = m_redo;
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    CString m_programFolder;
    float m_width, m_height, m_dpi;
    CString m_version;
    int m_undo, m_redo;
};

// The current style, its text settings, tool and view fields the ribbon's commands write, put back
// after each test with the change flags cleared.
class SavedStyle
{
public:
    SavedStyle()
        : m_font(theEnvParam.CurrentStyle->LogFont), m_sameHeight(theEnvParam.CurrentStyle->SameHeight),
          m_direction(theEnvParam.CurrentTextDirection), m_shape(theEnvParam.CurrentShapeId),
          m_fit(theEnvParam.CurrentFitToFrame), m_grid(theEnvParam.ShowGrid), m_rulers(theEnvParam.ShowRulers)
    {
        m_aligns.Copy(theEnvParam.CurrentLineAligns);
        std::memcpy(m_zoom, theEnvParam.ZoomFactors, sizeof m_zoom);
        m_whole.Copy(*theEnvParam.CurrentStyle);
    }
    ~SavedStyle()
    {
        CEnvParam& env = theEnvParam;
        env.CurrentStyle->Copy(m_whole);
        env.CurrentLineSpacing = m_spacing;
        env.CurrentMarginStart = m_marginStart;
        env.CurrentMarginEnd = m_marginEnd;
        env.CurrentStyle->LogFont = m_font;
        env.CurrentStyle->SameHeight = m_sameHeight;
        env.CurrentTextDirection = m_direction;
        env.CurrentShapeId = m_shape;
        env.CurrentFitToFrame = m_fit;
        env.ShowGrid = m_grid;
        env.ShowRulers = m_rulers;
        env.CurrentLineAligns.Copy(m_aligns);
        std::memcpy(env.ZoomFactors, m_zoom, sizeof m_zoom);
        env.SetStyleChangeFlags(0);
        env.StyleChanged = 0;
    }
    SavedStyle(const SavedStyle&) = delete;
    SavedStyle& operator=(const SavedStyle&) = delete;

private:
    LOGFONT m_font;
    int m_sameHeight, m_direction, m_shape, m_fit, m_grid, m_rulers;
    CUIntArray m_aligns;
    float m_zoom[CEnvParam::ZoomLevelCount];
    CFontstyle m_whole;
    int m_spacing = theEnvParam.CurrentLineSpacing;
    int m_marginStart = theEnvParam.CurrentMarginStart;
    int m_marginEnd = theEnvParam.CurrentMarginEnd;
};

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<TestApplication>();
        m_app->PrinterOutput = m_dir.filePath(QStringLiteral("printed.pdf"));
    }
    void TearDown() override
    {
        ExpectEveryModalAnswered();
        m_app.reset();
    }
    // A file the document can open.
    QString MakeCalFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        // A complete container of an empty album: the format id and number, seven empty header strings, no
        // thumbnail, the album record and no resources.
        CFile file(FromQString(path).GetString(), CFile::modeWrite | CFile::modeCreate);
        CArchive ar(&file, CArchive::store);
        ar << CString("110000AA-FF00-FF00-F000-100000005599") << 3;
        for (int i = 0; i < 7; ++i)
            ar << CString();
        ar << 0u;
        CAlbumData album;
        album.ResetPages();
        album.Serialize(ar);
        ar << 0;
        ar.Close();
        return path;
    }
    // A shape placed on the page with the shape tool, as a click places it: selected and in focus. The
    // test keeps the current style (SavedStyle), whose shape and tool fields this writes.
    CRendImage* PlaceShape()
    {
        theEnvParam.CurrentShapeId = CShapeImage::SHAPE_FIRST_PRESET;
        m_canvas->ToolMode = TOOL_SHAPE;
        const auto at = m_canvas->CanvasToClient(30.0f, 30.0f);
        QTest::mouseClick(m_view->CanvasWindow()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(at.x, at.y));
        CRendImage* shape = m_canvas->GetFocusElement();
        EXPECT_NE(shape, nullptr);
        return shape;
    }
    // The canvas's window as it shows now, the colour at a page point of the open page.
    QColor OnScreen(PointF point)
    {
        const QImage image = m_view->CanvasWindow()->grab().toImage();
        const auto p = m_canvas->CanvasToClient(point.X, point.Y);
        return QColor(image.pixel(p.x, p.y));
    }
    static PointF Centre(const RectF& frame)
    {
        return PointF(frame.X + frame.Width / 2, frame.Y + frame.Height / 2);
    }
    // Settings are saved into the test's folder when the view closes.
    void UseProgramFolder() { theEnvParam.ProgramFolder = FromQString(m_dir.path()) + "/"; }
    // Starts the designer with the command line given (a new document without one), waits until the view
    // has taken the document and keeps the designer's main frame, view and canvas.
    void StartDesigner(const QStringList& arguments = {})
    {
        ASSERT_TRUE(m_app->InitInstance(arguments));
        UseProgramFolder();
        ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
        m_frame = m_app->MainFrame();
        m_view = m_app->View();
        m_canvas = m_view->CanvasView;
    }

    SavedEnvironment m_saved;
    SavedCalendarParams m_savedCalendar;
    RecordingMessageBox m_boxes;
    QTemporaryDir m_dir;
    std::unique_ptr<TestApplication> m_app;
    // Set by StartDesigner.
    CMainFrame* m_frame = nullptr;
    CGlimmarkView* m_view = nullptr;
    CCanvasView* m_canvas = nullptr;
};
