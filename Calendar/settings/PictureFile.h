#pragma once
// Writing a rendered picture to a file of the user's choice (the page export and the selection saved as a
// picture). The format follows the name's extension: png; jpg and jpeg at quality 75; bmp; tif and tiff.
// A name with any other extension gets ".png" appended. The file is replaced only once the whole picture
// is written. Pictures are limited to what the page output accepts.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

class QImage;

// The largest picture made: a side of at most 32767 pixels and at most 2^28 pixels in all.
inline constexpr long long MaxPictureSide = 32767;
inline constexpr long long MaxPicturePixels = 1LL << 28;

struct PictureFileTarget
{
    CString Path;
    // Qt's format name: "PNG", "JPEG", "BMP" or "TIFF".
    const char* Format = "PNG";
    // Quality for JPEG; -1 the encoder's default.
    int Quality = -1;
};

// The file written for the chosen path and the format it is written in.
PictureFileTarget PictureFileTargetFor(const CString& path);

// TRUE when a picture of that many pixels may be made (both sides above 0 and within the limit).
BOOL FitsPictureLimit(long long width, long long height);

// The message of a picture beyond the limit, with its size.
void ShowPictureTooLarge(long long width, long long height);

// Writes the picture for path (PictureFileTargetFor). A null picture or a failed write shows
// "保存图片失败：%s" with the path written and returns FALSE, leaving no file behind.
BOOL SavePictureFile(const QImage& image, const CString& path);
