#pragma once
// The wait cursor over the whole program for the life of the scope, however the scope ends: for work the
// user waits on (opening or saving a document, changing the look). A message box shown meanwhile has the
// arrow (QtMessageBoxHandler).

#include <QApplication>

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
