/*
 * Turns a chosen path into a target path, Qt format name and quality, then encodes the picture
 * into a QSaveFile, so an existing file is replaced only after the encoder has succeeded. A null
 * picture, a failed open and a failed write all end in one message, which names the target path
 * rather than the chosen one.
 */
#include "Calendar/settings/PictureFile.h"

#include "Calendar/settings/DocumentStreams.h"
#include "platform/system/MessageBox.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace
{

struct FormatOfExtension
{
    const char* Extension;
    const char* Format;
    int Quality;
};

constexpr FormatOfExtension Formats[] = {
    {"png", "PNG", -1}, {"jpg", "JPEG", 75}, {"jpeg", "JPEG", 75},
    {"bmp", "BMP", -1}, {"tif", "TIFF", -1}, {"tiff", "TIFF", -1},
};

void ShowSaveFailed(const CString& path)
{
    CString text;
    text.Format("保存图片失败：%s", path.GetString());
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
}

} // namespace

PictureFileTarget PictureFileTargetFor(const CString& path)
{
    const CString name = FileNameFromPath(path);
    const int dot = name.ReverseFind('.');
    // Only the last dot counts: "a.b.JPG" is written as JPEG under its own name, while "plan.v2"
    // matches no entry and becomes "plan.v2.png".
    if (dot >= 0)
    {
        CString extension = name.Mid(dot + 1);
        extension.MakeLower();
        for (const FormatOfExtension& format : Formats)
            if (extension == format.Extension)
                return {path, format.Format, format.Quality};
    }
    return {path + ".png", "PNG", -1};
}

BOOL FitsPictureLimit(long long width, long long height)
{
    // The sides are checked before the product, which therefore cannot overflow. Both limits
    // matter: 20000 x 20000 passes the side check but its 400,000,000 pixels exceed 268,435,456.
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

void ShowPictureTooLarge(long long width, long long height)
{
    CString text;
    text.Format("页面尺寸过大，无法生成图片（%lld×%lld像素）。", width, height);
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
}

BOOL SavePictureFile(const QImage& image, const CString& path)
{
    const PictureFileTarget target = PictureFileTargetFor(path);
    bool saved = false;
    if (!image.isNull())
    {
        QSaveFile file(ToQString(target.Path));
        saved = file.open(QIODevice::WriteOnly);
        if (saved)
        {
            QImageWriter writer(&file, target.Format);
            if (target.Quality >= 0)
                writer.setQuality(target.Quality);
            // The short circuit keeps a half-encoded picture from being committed over the old
            // file.
            saved = writer.write(image) && file.commit();
            if (!saved)
                file.cancelWriting();
        }
    }
    if (!saved)
    {
        ShowSaveFailed(target.Path);
        return FALSE;
    }
    return TRUE;
}
