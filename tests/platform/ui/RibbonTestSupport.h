#pragma once
// The application and a ribbon window built from the test layout (every kind of element), for the
// ribbon kit's tests.

#include "platform/ui/ApplicationLook.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonFrame.h"
#include "platform/ui/RibbonStatusBar.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main has returned is not safe.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Lets the event loop run until it goes idle and the frame's update pass has run.
inline void WaitForIdlePass(RibbonFrame& frame)
{
    QEventLoop loop;
    QObject::connect(&frame, &RibbonFrame::IdleUpdated, &loop, &QEventLoop::quit);
    QTimer guard; // only against a hang; an idle pass comes as soon as the queue is empty
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(10000);
    loop.exec();
    EXPECT_TRUE(guard.isActive()) << "no idle pass";
}

inline const QString TestLayoutPath = QStringLiteral(u":/test/RibbonTestLayout.xml");

class RibbonTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        TestApp();
        ApplicationLook::Apply(ApplicationLook::Office2007Blue);
        m_frame = MakeFrame();
    }

    static std::unique_ptr<RibbonFrame> MakeFrame()
    {
        auto frame = std::make_unique<RibbonFrame>();
        QString error;
        EXPECT_TRUE(frame->LoadLayout(TestLayoutPath, &error)) << error.toStdString();
        frame->resize(1400, 500);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        return frame;
    }

    RibbonFrame& Frame() { return *m_frame; }
    RibbonBar& Bar() { return *m_frame->GetRibbonBar(); }

    template <class T = RibbonElement> T* Find(UINT id) { return qobject_cast<T*>(m_frame->FindByID(id)); }

    void WaitForIdlePass() { ::WaitForIdlePass(*m_frame); }

    std::unique_ptr<RibbonFrame> m_frame;
};
