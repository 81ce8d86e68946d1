/*
 * Ties calendar documents to the designer by writing a desktop entry and a MIME package into the
 * user's data folder. RegisterShellFileTypes builds both texts in memory, and WriteIfDifferent
 * compares them with the disk, so a repeated call with the same executable path finds nothing to
 * write. A changed MIME package then triggers the database tool, which has to run after the write
 * because it reads that file.
 */
#include "Calendar/shell/ShellRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
// Desktop-entry values escape backslashes, and an Exec argument with spaces or quotes is quoted.
QString QuoteExecArgument(const QString& path)
{
    // The text is unescaped twice, first as an entry value and then as a quoted argument. One
    // backslash therefore becomes four, and a quote becomes two backslashes and the quote.
    // Backslashes go first, or those added by the later steps would be multiplied too.
    QString quoted = path;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\\\""));
    quoted.replace(QLatin1Char('`'), QStringLiteral("\\\\`"));
    quoted.replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    // A single percent sign would start a field code, like the %f of the entry.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray DesktopEntry(const QString& executablePath)
{
    // Both values go into one arg call, so a path that contains "%2" is not taken for a place
    // marker. %f has no digit and stays as it is.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Velmo日历制作\n"
                                        "Exec=%1 %f\n"
                                        "MimeType=%2;\n"
                                        "Terminal=false\n"
                                        "Categories=Graphics;Office;\n")
                             .arg(QuoteExecArgument(executablePath), QLatin1String(CalendarMimeType));
    return text.toUtf8();
}

QByteArray MimePackage()
{
    // A ".cal" file begins with its format id as a length-prefixed string: the length byte 0x24 ("$").
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>Calendar Files</comment>\n"
                       "    <comment xml:lang=\"zh_CN\">日历文件</comment>\n"
                       "    <glob pattern=\"*.cal\"/>\n"
                       "    <magic priority=\"60\">\n"
                       "      <match type=\"string\" offset=\"0\" "
                       "value=\"$110000AA-FF00-FF00-F000-100000005599\"/>\n"
                       "    </magic>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(QLatin1String(CalendarMimeType));
    return text.toUtf8();
}

// Writes the file unless it holds these bytes already; "changed" tells whether it was written.
bool WriteIfDifferent(const QString& path, const QByteArray& content, bool& changed)
{
    changed = false;
    QFile existing(path);
    // A missing or unreadable file fails to open and falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes a temporary file and replaces the target at commit, so a failed write
    // leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return false;
    changed = true;
    return true;
}
} // namespace

QString UserDataHome()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path is ignored, as it would depend on the current folder.
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool RegisterShellFileTypes(const QString& executablePath, const QString& dataHome)
{
    const QDir home(dataHome);
    bool desktopChanged = false;
    bool mimeChanged = false;
    // The two writes are separate statements, so a failed desktop entry does not keep the MIME
    // package from being written.
    const bool desktopOk = WriteIfDifferent(home.filePath(QLatin1String(DesktopEntryFile)),
                                            DesktopEntry(executablePath), desktopChanged);
    const bool mimeOk =
        WriteIfDifferent(home.filePath(QLatin1String(MimePackageFile)), MimePackage(), mimeChanged);
    if (mimeChanged)
    {
        // The call waits for the tool. Neither a missing tool nor its exit code changes the
        // result.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!tool.isEmpty())
            QProcess::execute(tool, {home.filePath(QStringLiteral("mime"))});
    }
    return desktopOk && mimeOk;
}
