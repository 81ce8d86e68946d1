/*
 * Finds, starts and looks for programs under their Linux names. Each of these calls passes its
 * argument through MapProgramName first, so callers can keep using the ".exe" name. Testing and
 * starting work on a path, while the running check compares bare file names read from the links in
 * /proc.
 */
#include "Processes.h"

#include "platform/core/CFile.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

CString MapProgramName(const CString& programFile)
{
    const int length = programFile.GetLength();
    if (length >= 4 && programFile.Right(4).CompareNoCase(".exe") == 0)
        return programFile.Left(length - 4);
    return programFile;
}

BOOL ProgramFileExists(const CString& programFile)
{
    const std::string path = CFile::LocalPath(MapProgramName(programFile));
    struct stat st
    {
    };
    // The regular-file test matters because a folder can pass the X_OK check too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

BOOL StartProgram(const CString& programFile, const std::vector<CString>& arguments)
{
    const QString program =
        QFile::decodeName(QByteArray::fromStdString(CFile::LocalPath(MapProgramName(programFile))));
    QStringList list;
    for (const CString& argument : arguments)
        list.append(ToQString(argument));
    return QProcess::startDetached(program, list);
}

BOOL IsProcessRunning(const CString& programFileName)
{
    const QByteArray wanted = QFile::encodeName(ToQString(MapProgramName(programFileName)));
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return TRUE;
    BOOL running = FALSE;
    while (dirent* entry = ::readdir(proc))
    {
        // Process folders are named by their number; entries such as "self" are skipped.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        char link[300];
        std::snprintf(link, sizeof link, "/proc/%s/exe", entry->d_name);
        char target[4096];
        // readlink adds no terminating zero, so the returned length alone bounds the text.
        const ssize_t length = ::readlink(link, target, sizeof target - 1);
        if (length <= 0)
            continue; // another user's process, a kernel thread or one that has just ended
        QByteArray path(target, static_cast<int>(length));
        // A program whose file was replaced while it runs still counts under its name.
        if (path.endsWith(" (deleted)"))
            path.chop(10);
        // "/opt/velmo/sorvane (deleted)" has been cut to "/opt/velmo/sorvane" and compares as
        // "sorvane"; a wanted name that contains a folder therefore never matches.
        if (path.mid(path.lastIndexOf('/') + 1) == wanted)
        {
            running = TRUE;
            break;
        }
    }
    ::closedir(proc);
    return running;
}
