// The updater program "update": started with a product code, optionally "," and a flag.
#include "CupdateApp.h"
#include "platform/system/QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallQtTranslations();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    return RunUpdater(arguments);
}
