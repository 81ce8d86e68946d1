#pragma once
// The message-box handler of the programs: a QMessageBox shown by the user-interface thread. A box asked
// for on another thread is handed to the user-interface thread, and the asking thread waits for the
// answer; the user-interface thread must therefore keep processing events while a worker may ask.

#include "MessageBox.h"

class QtMessageBoxHandler : public MessageBoxHandler
{
public:
    int Show(const CString& text, const CString& caption, UINT type) override;
};
