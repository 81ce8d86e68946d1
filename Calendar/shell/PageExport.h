#pragma once
// Export of the current document's first page as a picture file at the album's resolution. The format
// follows the name's extension (png; jpg and jpeg at quality 75; bmp; tif and tiff); a name with any other
// extension gets ".png" appended. The file is replaced only once the whole picture is written.

#include "Calendar/settings/PictureFile.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

class CAlbumData;

inline constexpr char PageExportFilter[] = "图像文件|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff|所有文件(*)|*||";
inline constexpr char PageExportExtension[] = "png";

// The largest page picture made: a side of at most 32767 pixels and at most 2^28 pixels in all.
inline constexpr long long MaxExportSide = MaxPictureSide;
inline constexpr long long MaxExportPixels = MaxPicturePixels;

using PageExportTarget = PictureFileTarget;

// The file written for the chosen path and the format it is written in.
inline PageExportTarget PageExportTargetFor(const CString& path)
{
    return PictureFileTargetFor(path);
}

// The pixel size of page 0 at the album's resolution, truncated toward zero.
SIZE PageExportPixelSize(const CAlbumData& album);

// Renders page 0 and writes it for path; a page too large to render, a failed render or a failed write
// shows its message and returns FALSE, leaving no file behind.
BOOL ExportPage(const CAlbumData& album, const CString& path, const PageRenderer& render);

// The export command: asks for a name (cancel ends it) and exports.
BOOL ExportPageCommand(const CAlbumData& album, const PageRenderer& render);
