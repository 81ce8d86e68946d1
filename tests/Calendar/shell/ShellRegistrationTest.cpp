/*
 * Registers the program under a temporary data folder and reads back the desktop entry and MIME
 * package written there. The tests cover the contents, the replacement of an entry that names
 * another program path, and the escaping of special characters in that path.
 */
#include "Calendar/shell/ShellRegistration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A file that cannot be opened gives an empty array, so the content checks that follow fail
// instead of crashing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The path has a space, so it must stand in quotes to remain one argument; %f, which the desktop
// replaces with the opened file, stays outside them.
TEST(ShellRegistration, WritesTheDesktopEntryAndTheMimePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(RegisterShellFileTypes(QStringLiteral("/opt/velmo calendar/Calendar"), dir.path()));
    const QByteArray desktop = ReadAll(QDir(dir.path()).filePath(QLatin1String(DesktopEntryFile)));
    EXPECT_TRUE(desktop.contains("Exec=\"/opt/velmo calendar/Calendar\" %f\n"));
    EXPECT_TRUE(desktop.contains("MimeType=application/x-velmo-calendar;\n"));
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    const QByteArray mime = ReadAll(QDir(dir.path()).filePath(QLatin1String(MimePackageFile)));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.cal\"/>"));
    EXPECT_TRUE(mime.contains("value=\"$110000AA-FF00-FF00-F000-100000005599\""));
}

TEST(ShellRegistration, StaleEntryIsRewrittenAndACurrentOneKept)
{
    QTemporaryDir dir;
    const QString desktop = QDir(dir.path()).filePath(QLatin1String(DesktopEntryFile));
    ASSERT_TRUE(RegisterShellFileTypes(QStringLiteral("/old/Calendar"), dir.path()));
    ASSERT_TRUE(RegisterShellFileTypes(QStringLiteral("/new/Calendar"), dir.path()));
    EXPECT_TRUE(ReadAll(desktop).contains("Exec=\"/new/Calendar\" %f"));
    // An unchanged entry is left alone: a read-only file would fail to be rewritten.
    QFile::setPermissions(desktop, QFileDevice::ReadOwner);
    EXPECT_TRUE(RegisterShellFileTypes(QStringLiteral("/new/Calendar"), dir.path()));
}

// Both characters have a meaning in an Exec line. The $ is escaped with a backslash, which is
// itself doubled in the stored string, so the file holds two backslashes before it; % starts a
// field code and is written twice.
TEST(ShellRegistration, ArgumentCharactersAreEscaped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(RegisterShellFileTypes(QStringLiteral("/a$b/100%/Cal"), dir.path()));
    const QByteArray desktop = ReadAll(QDir(dir.path()).filePath(QLatin1String(DesktopEntryFile)));
    EXPECT_TRUE(desktop.contains("Exec=\"/a\\\\$b/100%%/Cal\" %f")) << desktop.constData();
}
