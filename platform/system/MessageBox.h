#pragma once
// Message boxes: every box of the programs goes through one installed handler, so that model code and
// worker threads can ask without a window of their own and tests can answer from a script. The Qt
// handler (QtMessageBoxHandler, library velmo_system_ui) shows the box on the user-interface thread.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

// Box types: the buttons in the low four bits, the icon above them.
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class MessageBoxHandler
{
public:
    virtual ~MessageBoxHandler() = default;
    // Shows the box and returns the answer (IDOK, IDCANCEL, IDYES or IDNO). Called on any thread.
    // caption is never empty: ShowMessageBox supplies the program's caption when the caller gives none.
    virtual int Show(const CString& text, const CString& caption, UINT type) = 0;
};

// Installs the handler every box goes through (not owned; nullptr removes it) and returns the previous
// one. Without a handler a box is written to standard error and answered with DefaultAnswer.
MessageBoxHandler* SetMessageBoxHandler(MessageBoxHandler* handler);
MessageBoxHandler* GetMessageBoxHandler();

// The caption of boxes shown without one: the program's title (code page 936).
void SetMessageBoxCaption(const CString& caption);
CString GetMessageBoxCaption();

// A box with the program's caption.
int ShowMessageBox(const CString& text, UINT type = MB_OK);
// A box with its own caption; an empty caption means the program's.
int ShowMessageBox(const CString& text, const CString& caption, UINT type);

// The answer that leaves things as they are: OK for an OK box, No for Yes/No, Cancel otherwise.
int DefaultAnswer(UINT type);
