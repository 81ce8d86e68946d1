#include "Calendar/shell/PageExport.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/DocumentStreams.h"
#include "Calendar/shell/DocumentCommands.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/MessageBox.h"

#include <QImageWriter>
#include <QSaveFile>

#include <cmath>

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

PageExportTarget PageExportTargetFor(const CString& path)
{
    const CString name = FileNameFromPath(path);
    const int dot = name.ReverseFind('.');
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

SIZE PageExportPixelSize(const CAlbumData& album)
{
    const SizeF size = album.GetPageCanvasSize(0);
    const double width = std::trunc(static_cast<double>(size.Width) * album.DpiX / 25.4);
    const double height = std::trunc(static_cast<double>(size.Height) * album.DpiY / 25.4);
    // Far beyond the limit stays beyond it without overflowing.
    const auto clamp = [](double v) { return static_cast<LONG>(std::fmax(-1.0, std::fmin(v, 1e9))); };
    return SIZE{clamp(width), clamp(height)};
}

BOOL ExportPage(const CAlbumData& album, const CString& path, const PageRenderer& render)
{
    const PageExportTarget target = PageExportTargetFor(path);
    const SIZE pixels = PageExportPixelSize(album);
    if (pixels.cx > MaxExportSide || pixels.cy > MaxExportSide ||
        static_cast<long long>(pixels.cx) * pixels.cy > MaxExportPixels)
    {
        CString text;
        text.Format("页面尺寸过大，无法生成图片（%d×%d像素）。", static_cast<int>(pixels.cx),
                    static_cast<int>(pixels.cy));
        ShowMessageBox(text, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    if (render && pixels.cx > 0 && pixels.cy > 0)
        bitmap = render(static_cast<int>(pixels.cx), static_cast<int>(pixels.cy));
    if (!bitmap || bitmap->Image().isNull())
    {
        ShowSaveFailed(target.Path);
        return FALSE;
    }

    QSaveFile file(ToQString(target.Path));
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved)
    {
        QImageWriter writer(&file, target.Format);
        if (target.Quality >= 0)
            writer.setQuality(target.Quality);
        saved = writer.write(bitmap->Image()) && file.commit();
        if (!saved)
            file.cancelWriting();
    }
    if (!saved)
    {
        ShowSaveFailed(target.Path);
        return FALSE;
    }
    return TRUE;
}

BOOL ExportPageCommand(const CAlbumData& album, const PageRenderer& render)
{
    CString path;
    if (!AskFileName(FALSE, PageExportFilter, PageExportExtension, CString(), path))
        return FALSE;
    return ExportPage(album, path, render);
}
