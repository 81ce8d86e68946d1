// The post-update installer: "sorvane <product code>,<update date>".

#include "CsorvaneApp.h"
#include "platform/system/QtTranslations.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    // The command line as one text, as the programs that start the installer write it.
    QString arguments;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            arguments += QLatin1Char(' ');
        arguments += QFile::decodeName(argv[i]);
    }
    const CString commandLine = FromQString(arguments);
    // An empty command line ends the program before any window system is needed.
    if (commandLine.IsEmpty())
        return 0;

    QApplication application(argc, argv);
    InstallQtTranslations();
    CsorvaneApp app;
    app.InitInstance(commandLine);
    return 0;
}
