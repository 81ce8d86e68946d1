#include "platform/core/CString.h"
#include "platform/fonts/FontConfiguration.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    // Before Qt reads the font list: the designer's aliases of the Windows faces documents name.
    LoadDesignerFontConfiguration();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(ToQString("Velmo日历制作"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
