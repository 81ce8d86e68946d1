/*
 * Routes each box to the installed handler or, when there is none, prints it to standard error and
 * answers it without asking. The handler pointer is atomic and the default caption sits behind a
 * mutex, since boxes may come from several threads.
 */
#include "MessageBox.h"

#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace
{

std::atomic<MessageBoxHandler*> g_handler{nullptr};
std::mutex g_captionMutex;
CString g_caption;

} // namespace

MessageBoxHandler* SetMessageBoxHandler(MessageBoxHandler* handler)
{
    return g_handler.exchange(handler);
}

MessageBoxHandler* GetMessageBoxHandler()
{
    return g_handler.load();
}

void SetMessageBoxCaption(const CString& caption)
{
    std::lock_guard lock(g_captionMutex);
    g_caption = caption;
}

CString GetMessageBoxCaption()
{
    std::lock_guard lock(g_captionMutex);
    return g_caption;
}

int ShowMessageBox(const CString& text, UINT type)
{
    return ShowMessageBox(text, CString(), type);
}

int ShowMessageBox(const CString& text, const CString& caption, UINT type)
{
    const CString shownCaption = caption.IsEmpty() ? GetMessageBoxCaption() : caption;
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // removes the handler in between.
    if (MessageBoxHandler* handler = g_handler.load())
        return handler->Show(text, shownCaption, type);
    const int answer = DefaultAnswer(type);
    std::fprintf(stderr, "[%s] %s (answered %d)\n", ToQString(shownCaption).toUtf8().constData(),
                 ToQString(text).toUtf8().constData(), answer);
    return answer;
}

int DefaultAnswer(UINT type)
{
    // MB_YESNO | MB_ICONWARNING is 0x34; the mask leaves 0x04, so the answer is IDNO.
    switch (type & MB_TYPEMASK)
    {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}
