#include "QtMessageBoxHandler.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace
{

int RunBox(const CString& text, const CString& caption, UINT type)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    default:
        break;
    }
    QMessageBox box(icon, ToQString(caption), ToQString(text), buttons, QApplication::activeWindow());
    // A box asked for during work under the wait cursor (a document that cannot be opened) is answered
    // with the arrow; the wait cursor comes back when it closes.
    struct ArrowWhileShown
    {
        const bool Pushed = QApplication::overrideCursor() != nullptr;
        ArrowWhileShown()
        {
            if (Pushed)
                QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        ~ArrowWhileShown()
        {
            if (Pushed)
                QApplication::restoreOverrideCursor();
        }
    } const arrow;
    switch (box.exec())
    {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closed without a button: what Escape would answer.
        return DefaultAnswer(type);
    }
}

} // namespace

int QtMessageBoxHandler::Show(const CString& text, const CString& caption, UINT type)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
    {
        // No widgets to show it with (a program without a user interface): leave the text on the console.
        std::fprintf(stderr, "[%s] %s\n", ToQString(caption).toUtf8().constData(),
                     ToQString(text).toUtf8().constData());
        return DefaultAnswer(type);
    }
    if (QThread::currentThread() == app->thread())
        return RunBox(text, caption, type);
    int answer = DefaultAnswer(type);
    QMetaObject::invokeMethod(
        app, [&] { answer = RunBox(text, caption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}
