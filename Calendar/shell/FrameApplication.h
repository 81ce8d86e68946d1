#pragma once
// What the main frame keeps in the application object and reads from it: the application look, the
// clipboard format of copied page objects, the application profile and the printer set-up. The
// designer's application object derives from it; tests make one of their own.

#include "Calendar/canvas/CanvasHosts.h"
#include "platform/core/WinTypes.h"

#include <QString>

#include <memory>

class AppProfile;
class QPrinter;

class FrameApplication
{
public:
    FrameApplication();
    virtual ~FrameApplication();
    FrameApplication(const FrameApplication&) = delete;
    FrameApplication& operator=(const FrameApplication&) = delete;

    // The current look, a command id 215 to 219; the frame reads it from the profile and writes it back.
    UINT AppLook = 215;
    // The clipboard format under which the canvas copies page objects.
    QString AlbumImageFormat = QString::fromLatin1(AlbumImageMimeType);
    // The application profile (look, ribbon state); null: nothing is read or written.
    AppProfile* Profile = nullptr;

    // The printer every print, quick print and print preview uses, with the printer, paper and
    // orientation last chosen in the printer set-up or the printer dialog; made at its first use.
    QPrinter& Printer();

private:
    std::unique_ptr<QPrinter> m_printer;
};
