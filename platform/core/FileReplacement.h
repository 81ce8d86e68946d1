#pragma once
// Replacing a file by a new one written in full beside it. The new file is created as any new file is, so
// that the umask and the folder's default access rules give it its permissions; it is written through its
// descriptor and takes the old name in one rename only once complete. A file it replaces hands on all its
// permission bits. The data reach the disk before the rename and the folder's new entry after it, so that
// after a crash the name holds either the old file or the whole new one.
//
// Folders are open folder descriptors, or AT_FDCWD with names that are paths.

#include <optional>
#include <string>
#include <sys/types.h>

// Creates the new file called name in folder: exclusively, never through a link, with mode 0666 before the
// umask. Whatever an earlier attempt left under the name (anything but a folder) is removed first. The
// descriptor, open for writing, or -1 with errno set.
int CreateReplacementFile(int folder, const std::string& name);

// Creates the new file under a name that nothing in the folder has: prefix followed by six random letters
// and digits, given back in name. The descriptor, open for writing, or -1 with errno set.
int CreateUniqueReplacementFile(int folder, const std::string& prefix, std::string& name);

// The permission bits a file taking the place of name keeps: all of them (setuid, setgid and sticky
// included) when a regular file is there; none for a free name or anything else, such as a link, which
// the rename replaces itself rather than what it points to.
std::optional<mode_t> ReplacedFileMode(int folder, const std::string& name);

// Moves the complete new file (open as newFile, called newName in newFolder) over targetName in
// targetFolder. keptMode, when given, becomes the new file's mode first; a file under a new name keeps the
// permissions it was created with. newFile is closed in every case. False with errno set when a step
// before the rename fails: the new file then still has its own name and the target is untouched.
bool ReplaceFileKeepingMode(int newFile, int newFolder, const std::string& newName, int targetFolder,
                            const std::string& targetName, std::optional<mode_t> keptMode);

// The same, keeping the permissions of the file that is at targetName now.
bool ReplaceFileKeepingMode(int newFile, int newFolder, const std::string& newName, int targetFolder,
                            const std::string& targetName);
