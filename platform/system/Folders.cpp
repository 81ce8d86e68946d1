/*
 * Works out which folders and files the program uses, and creates files without opening ones that
 * already exist. Program files are looked up first in the user's data folder and then in the
 * program's own. Temporary files go to a folder that CheckTempFolder creates or tests on each
 * request. Folder results end in a separator, so a name can be appended directly, while an empty
 * result from the temporary folder and file functions means refusal or failure.
 */
#include "Folders.h"

#include "RegistryKey.h"
#include "platform/core/CFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

CString FromLocalPath(const QByteArray& path)
{
    return FromQString(QFile::decodeName(path));
}

} // namespace

CString AppendSeparator(const CString& folder)
{
    if (!folder.IsEmpty())
    {
        const char last = folder[folder.GetLength() - 1];
        // A backslash can also be the second byte of a double-byte character, and then it does not
        // end the path.
        if (last == '/' || (last == '\\' && !folder.IsTrailByteAt(folder.GetLength() - 1)))
            return folder;
    }
    return folder + "/";
}

CString ExecutableFolder()
{
    char buffer[4096];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return GetDocumentFolder();
    QByteArray path(buffer, static_cast<int>(length));
    // Keeps the text up to and including the last slash: "/opt/app/bin/prog" becomes
    // "/opt/app/bin/".
    path.truncate(path.lastIndexOf('/') + 1);
    return AppendSeparator(FromLocalPath(path));
}

CString GetUserDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an empty one, since its meaning would change with
    // the current folder.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = base + QStringLiteral("/velmo");
    QDir().mkpath(folder);
    return AppendSeparator(FromQString(folder));
}

CString WritableProgramFile(const CString& programFolder, const char* name)
{
    // Once a copy lives in the data folder it stays the one in use, so reads and writes agree.
    const CString userCopy = GetUserDataFolder() + name;
    if (QFileInfo::exists(QString::fromStdString(CFile::LocalPath(userCopy))))
        return userCopy;
    const std::string folder = CFile::LocalPath(programFolder);
    // An empty folder is ruled out first, because AppendSeparator would turn it into the root
    // folder.
    if (!programFolder.IsEmpty() && ::access(folder.c_str(), W_OK) == 0)
        return AppendSeparator(programFolder) + name;
    return userCopy;
}

// Looks for the user's copy first, as WritableProgramFile does, so a saved copy is the one read
// back. Until it exists the program's own file is named, without a check that it is there.
CString ReadableProgramFile(const CString& programFolder, const char* name)
{
    const CString userCopy = GetUserDataFolder() + name;
    if (QFileInfo::exists(QString::fromStdString(CFile::LocalPath(userCopy))))
        return userCopy;
    return AppendSeparator(programFolder) + name;
}

CString GetProgramFolder(const CString& pathKey)
{
    RegistryKey key;
    CString path;
    // The key must open and hold a PATH value; if either fails, the executable's folder stands in.
    if (key.Open(pathKey) == ERROR_SUCCESS && key.QueryStringValue("PATH", path, 260) == ERROR_SUCCESS)
        return AppendSeparator(path);
    return ExecutableFolder();
}

CString GetDocumentFolder()
{
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer))
        return CString("./");
    return AppendSeparator(FromLocalPath(QByteArray(buffer)));
}

namespace
{

// The private temporary folder's path (without a trailing separator), created with mode 0700 when
// missing, and why it cannot be used: empty when it can.
CString CheckTempFolder(QByteArray& path)
{
    // The variable names the folder itself, whereas TMPDIR names only its parent. With neither
    // set, user 1000 gets /tmp/velmo-1000.
    path = qgetenv("VELMO_TEMP_DIR");
    if (path.isEmpty())
    {
        QByteArray base = qgetenv("TMPDIR");
        if (base.isEmpty())
            base = "/tmp";
        path = base + "/velmo-" + QByteArray::number(static_cast<qulonglong>(::geteuid()));
    }
    // With a trailing slash lstat would follow a link to its target, and the link test below would
    // not see it. A lone "/" is kept.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    // A folder that already exists is no failure here, but it must pass the same tests below as a
    // new one.
    if (::mkdir(path.constData(), 0700) == 0)
        ::chmod(path.constData(), 0700); // a folder made here is private whatever the umask
    else if (errno != EEXIST)
    {
        CString problem;
        problem.Format("无法创建（%s）",
                       FromQString(QString::fromLocal8Bit(std::strerror(errno))).GetString());
        return problem;
    }
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return "无法读取";
    if (S_ISLNK(st.st_mode))
        return "它是一个链接";
    if (!S_ISDIR(st.st_mode))
        return "它不是文件夹";
    if (st.st_uid != ::geteuid())
        return "它属于另一个用户";
    // Exactly 0700: the owner alone may enter, list and write.
    if ((st.st_mode & 0777) != 0700)
    {
        CString problem;
        problem.Format("它的权限是 %04o，应为 0700", static_cast<unsigned>(st.st_mode & 0777));
        return problem;
    }
    return CString();
}

} // namespace

// Applies the type, owner and mode tests of CheckTempFolder to a given folder without creating it.
// A link fails, because lstat describes the link and not its target.
bool IsPrivateFolder(const CString& folder)
{
    std::string path = CFile::LocalPath(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// Creates the folder when it is missing and repeats the tests on each call. Callers must check for
// an empty result before appending a name; TempFolderRefusal gives the reason.
CString GetTempFolder()
{
    QByteArray path;
    if (!CheckTempFolder(path).IsEmpty())
        return CString();
    return AppendSeparator(FromLocalPath(path));
}

CString TempFolderRefusal()
{
    QByteArray path;
    const CString problem = CheckTempFolder(path);
    if (problem.IsEmpty())
        return CString();
    CString message;
    message.Format("临时文件夹“%s”不能使用：%s。", FromLocalPath(path).GetString(), problem.GetString());
    return message;
}

bool IsNameInsideFolder(const CString& name)
{
    if (name.IsEmpty())
        return false;
    QString text = ToQString(name);
    // The replacement works on decoded characters, so the trail byte of a double-byte character is
    // not mistaken for a separator.
    text.replace(QChar(u'\\'), QChar(u'/'));
    if (text.isEmpty() || text.startsWith(QChar(u'/')))
        return false;
    // Refuses drive names such as "C:file", which have no leading slash.
    if (text.size() >= 2 && text[1] == QChar(u':'))
        return false;
    const QStringList components = text.split(QChar(u'/'));
    for (const QString& component : components)
    {
        // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it
        // would end up inside.
        if (component == QStringLiteral(u".."))
            return false;
    }
    return true;
}

// Gives an empty string for a refused name. Folder "/tmp/x" and name "pic\a.png" give
// "/tmp/x/pic/a.png"; nothing is created.
CString MapNameIntoFolder(const CString& folder, const CString& name)
{
    if (folder.IsEmpty() || !IsNameInsideFolder(name))
        return CString();
    CString mapped = name;
    // Replace only separators, never the trail byte of a double-byte character.
    for (int i = 0; i < mapped.GetLength(); ++i)
    {
        if (mapped[i] == '\\' && !mapped.IsTrailByteAt(i))
            mapped.SetAt(i, '/');
    }
    return AppendSeparator(folder) + mapped;
}

BOOL CreateNewFile(const CString& path)
{
    const std::string local = CFile::LocalPath(path);
    // O_EXCL makes the call fail when the name exists in any form, a link included, so an existing
    // file is neither opened nor emptied. Mode 0600 limits the new file to its owner.
    const int fd = ::open(local.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return FALSE;
    ::close(fd);
    return TRUE;
}

BOOL ReplaceWithNewFile(const CString& path)
{
    const std::string local = CFile::LocalPath(path);
    struct stat st
    {
    };
    if (::lstat(local.c_str(), &st) == 0)
    {
        // unlink removes a link itself and leaves its target alone; a folder is refused. Should
        // the name be taken again before the creation below, that call fails and FALSE is
        // returned.
        if (S_ISDIR(st.st_mode) || ::unlink(local.c_str()) != 0)
            return FALSE;
    }
    return CreateNewFile(path);
}

CString CreateNewFileBeside(const CString& path)
{
    std::string name = CFile::LocalPath(path) + ".XXXXXX";
    // mkostemp replaces the six X characters in name with a unique ending and creates the file, so
    // the name must be writable and is read back afterwards.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return CString();
    ::close(fd);
    return CString(name.c_str());
}
