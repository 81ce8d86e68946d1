#include "Calendar/shell/CGlimmarkApp.h"
#include "platform/core/CString.h"
#include "platform/fonts/FontConfiguration.h"
#include "platform/system/MessageBox.h"
#include "platform/system/ProcessMemory.h"
#include "platform/system/QtMessageBoxHandler.h"
#include "platform/system/QtTranslations.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/FileDialog.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before any other thread allocates: what worker threads free can then be given back.
    ShareOneHeapAmongThreads();
    // Before Qt reads the font list: the designer's aliases of the Windows faces documents name.
    LoadDesignerFontConfiguration();
    QApplication application(argc, argv);
    InstallQtTranslations();
    SetMessageBoxCaption("Velmo日历制作");
    QtMessageBoxHandler messageBoxes;
    SetMessageBoxHandler(&messageBoxes);
    QtFileDialogHandler fileDialogs;
    SetFileDialogHandler(&fileDialogs);
    QtColorDialogHandler colorDialogs;
    SetColorDialogHandler(&colorDialogs);

    int result = 0;
    {
        CGlimmarkApp app;
        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        if (app.InitInstance(arguments))
            result = application.exec();
        app.ExitInstance();
    }
    SetColorDialogHandler(nullptr);
    SetFileDialogHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    return result;
}
