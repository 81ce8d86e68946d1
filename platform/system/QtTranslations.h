#pragma once
// Qt's own texts (standard buttons of message boxes, file and print dialogs, the print preview) in
// Chinese, as the rest of the programs speak: each program loads Qt's zh_CN catalogue once at start.

#include <QString>

class QTranslator;

// Qt's installed translations (QLibraryInfo::TranslationsPath).
QString QtTranslationsFolder();

// Installs Qt's zh_CN catalogue from the folder on the running application; the application owns the
// translator returned (deleting it uninstalls it). Null, with Qt's English texts left, when no
// application runs or the folder has no such catalogue.
QTranslator* InstallQtTranslations(const QString& folder = QtTranslationsFolder());
