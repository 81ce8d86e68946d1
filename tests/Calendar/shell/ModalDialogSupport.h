#pragma once
// Answering the designer's modal dialogs from a test: code that runs inside a dialog's own event loop
// once the dialog is up, as a user acts on a dialog that has come up.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The waits of WhenModalOpens; one still active waits for its dialog.
inline std::vector<QPointer<QTimer>>& ModalWaits()
{
    static std::vector<QPointer<QTimer>> waits;
    return waits;
}

// A dialog a test waited for that never came up fails that test, and the wait ends with it instead of
// answering a later test's dialog. Called as each test ends.
inline void ExpectEveryModalAnswered()
{
    for (const QPointer<QTimer>& wait : std::exchange(ModalWaits(), {}))
        if (wait && wait->isActive())
        {
            ADD_FAILURE() << "a modal dialog the test waited for never opened";
            delete wait.data();
        }
}

// Runs code once a modal dialog is shown (it must close the dialog); the test then opens the dialog.
// With untilActive the code waits until the dialog is also the active window, holding the keyboard as
// a dialog a user answers does.
inline void WhenModalOpens(std::function<void(QDialog*)> inside, bool untilActive = false)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, inside, deadline, untilActive]
                     {
                         auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                         const bool up = dialog != nullptr && (!untilActive || dialog->isActiveWindow());
                         if (!up && !deadline->hasExpired())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         ASSERT_NE(dialog, nullptr) << "no modal dialog opened";
                         EXPECT_TRUE(up) << "the dialog never became the active window";
                         inside(dialog);
                         // A dialog the code left open would hold the test in its loop.
                         if (dialog->isVisible())
                         {
                             ADD_FAILURE() << "the dialog stayed open";
                             dialog->reject();
                         }
                     });
    poll->start();
    ModalWaits().emplace_back(poll);
}
