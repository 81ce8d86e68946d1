// The document-file tests: a GUI application for the image codecs, and the settings environment.
#include "tests/Calendar/settings/SettingsTestEnvironment.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);
    return RUN_ALL_TESTS();
}
