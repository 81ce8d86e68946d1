// The document-file tests: a GUI application for the image codecs, and the settings environment.
#include "tests/Calendar/settings/SettingsTestEnvironment.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);
    return RUN_ALL_TESTS();
}
