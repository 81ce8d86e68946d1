#pragma once
// The ".cal" document file: the format id and number, the seven header strings, a 200 x 200 JPEG
// thumbnail of the current page, the album record and every embedded picture. Writing goes through a
// temporary file in the target's folder that replaces the target only once it is complete, so a failed
// save never damages the previous file; a failed read leaves the open document exactly as it was.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <functional>
#include <memory>

class CArchive;
class DesignerDocument;
namespace Gdiplus
{
class Bitmap;
}

inline constexpr char CalFormatId[] = "110000AA-FF00-FF00-F000-100000005599";
inline constexpr int CalFormatNumber = 3;
inline constexpr char ThumbnailStreamName[] = "~thumbnailtmpfile";
inline constexpr int ThumbnailSize = 200;

// Resource kinds of the file's resource list: a picture file on disk named by its path, and a stream of
// the document's temporary storage.
inline constexpr int CalResourceFile = 1;
inline constexpr int CalResourceStream = 2;

// Renders the document's current page into a bitmap of width x height pixels; null when it cannot.
using PageRenderer = std::function<std::unique_ptr<Gdiplus::Bitmap>(int width, int height)>;

// Writes the whole container for the document into a storing archive whose file can seek. A picture
// file on disk is embedded only when its bytes decode as a picture; any other stays the reference it
// was. A picture stream that cannot be read is written as an empty entry, so that the container stays
// readable; the result is the number of those. formatNumber becomes 3. Errors of the archive and its
// file pass on to the caller.
int WriteCalContainer(CArchive& ar, DesignerDocument& doc, int& formatNumber, const PageRenderer& render);

enum class CalLoadResult
{
    // Everything was read.
    Loaded,
    // The whole file was read, but records of the album flagged damage: the album and its pictures are
    // open, but the document must not stay bound to the file, so that saving never overwrites it with a
    // partial album.
    Partial,
    // Nothing of the file was taken; the document is as it was. A file cut short anywhere, a damaged
    // album header, a page whose reader had to stop and a damaged resource list all end here.
    Failed
};

// Reads a container from a loading archive into the document: a new album, the header strings, the
// format number, the pictures as streams of the document's storage (a picture file of another machine
// becomes a stream named after the load time). A failed read shows its message by cause, puts the old
// album, strings and number back and removes every stream it added.
CalLoadResult ReadCalContainer(CArchive& ar, DesignerDocument& doc, int& formatNumber);

// Saves the document to path through a temporary file in the same folder, renamed over the old file
// (whose permissions it keeps) once complete; a new file gets the permissions the umask and the folder
// give new files. A symbolic link is saved through and stays. A read-only
// file is not replaced. When pictures could not be read the user is asked whether to save without them.
// Shows the message of a failure and returns FALSE; the old file is then untouched and no temporary
// file is left.
BOOL SaveCalFile(const CString& path, DesignerDocument& doc, int& formatNumber, const PageRenderer& render);

// Opens path and reads the container from it; a file that cannot be opened shows its message.
CalLoadResult OpenCalFile(const CString& path, DesignerDocument& doc, int& formatNumber);

// The message of a file that cannot be opened, naming it.
void ShowCannotOpenMessage(const CString& path);

// The file's name without its folder and its last extension: "/a/b/我的日历.cal" -> "我的日历".
CString FileTitleFromPath(const CString& path);
