/*
 * Finds the database configuration file, checks it and parses it into a CDbConfig. Load refuses a
 * file with loose permissions before reading any of it, then lays the lines over the struct's
 * defaults and validates only after the last line, so the order of keys does not matter. Each
 * refusal gives nullopt and a reason that names the path but no value from the file.
 */
#include "CDbConfig.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>

QString CDbConfig::DefaultPath()
{
    const QByteArray overridePath = qgetenv("VELMO_DATABASE_CONFIG");
    // A variable that is set but empty counts as not set.
    if (!overridePath.isEmpty())
        return QString::fromLocal8Bit(overridePath);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmo/database.conf");
}

std::optional<CDbConfig> CDbConfig::LoadDefault(QString* error)
{
    return Load(DefaultPath(), error);
}

namespace
{

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

std::optional<CDbConfig> CDbConfig::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        SetError(
            error,
            QStringLiteral("cannot read the database configuration %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // The file holds the database password: like a pgpass file, it is refused while anybody but its
    // owner may read or change it.
    struct stat st
    {
    };
    // The open descriptor is checked rather than the path, so the file examined is the one read
    // below even if the path is replaced meanwhile. Mode 0640 leaves 0040 after the mask and is
    // refused; 0600 leaves 0 and passes.
    if (::fstat(file.handle(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        SetError(error, QStringLiteral("the database configuration %1 must be readable by its owner only "
                                       "(chmod 600)")
                            .arg(path));
        return std::nullopt;
    }

    CDbConfig config;
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(QLatin1Char('\n')))
    {
        // Trimming also removes the carriage return that a file with CRLF line ends leaves on each
        // line.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips a line without "=" (-1) and one with nothing before it (0), without reporting an
        // error.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // The driver name is put in upper case because the check below and CDbConnection compare
        // it exactly, so "qpsql" works too. Unknown keys are ignored, and of a repeated key the
        // last line wins.
        if (key.compare(u"Driver", Qt::CaseInsensitive) == 0)
            config.Driver = value.toUpper();
        else if (key.compare(u"Server", Qt::CaseInsensitive) == 0)
            config.Server = value;
        else if (key.compare(u"Port", Qt::CaseInsensitive) == 0)
            config.Port = value.toInt();
        else if (key.compare(u"Database", Qt::CaseInsensitive) == 0)
            config.Database = value;
        else if (key.compare(u"User", Qt::CaseInsensitive) == 0)
            config.User = value;
        else if (key.compare(u"Password", Qt::CaseInsensitive) == 0)
            config.Password = value;
        else if (key.compare(u"OdbcDriver", Qt::CaseInsensitive) == 0)
            config.OdbcDriver = value;
        else if (key.compare(u"ConnectTimeout", Qt::CaseInsensitive) == 0)
            config.ConnectTimeout = value.toInt();
    }

    // A missing Driver line ends here too, since the default is an empty string.
    if (config.Driver != u"QODBC" && config.Driver != u"QPSQL" && config.Driver != u"QSQLITE")
    {
        SetError(error, QStringLiteral("the database configuration %1 names no known driver "
                                       "(QODBC, QPSQL or QSQLITE)")
                            .arg(path));
        return std::nullopt;
    }
    if (config.Database.isEmpty())
    {
        SetError(error, QStringLiteral("the database configuration %1 names no database").arg(path));
        return std::nullopt;
    }
    // toInt gives 0 for text that is not a number, so "abc", 0 and negative values all become 15
    // seconds.
    if (config.ConnectTimeout <= 0)
        config.ConnectTimeout = 15;
    return config;
}
