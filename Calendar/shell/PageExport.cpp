/*
 * Turns the first page into a picture file: the page size becomes pixels, the limits are checked,
 * the caller's renderer draws the bitmap and SavePictureFile writes it. ExportPageCommand puts the
 * name prompt in front of this.
 */
#include "Calendar/shell/PageExport.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/shell/DocumentCommands.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/ProcessMemory.h"

#include <QImage>

#include <cmath>

SIZE PageExportPixelSize(const CAlbumData& album)
{
    const SizeF size = album.GetPageCanvasSize(0);
    // Millimetres to pixels, 25.4 to the inch: 210 mm at 300 dpi gives 2480.3, cut to 2480.
    const double width = std::trunc(static_cast<double>(size.Width) * album.DpiX / 25.4);
    const double height = std::trunc(static_cast<double>(size.Height) * album.DpiY / 25.4);
    // Far beyond the limit stays beyond it without overflowing.
    const auto clamp = [](double v) { return static_cast<LONG>(std::fmax(-1.0, std::fmin(v, 1e9))); };
    return SIZE{clamp(width), clamp(height)};
}

BOOL ExportPage(const CAlbumData& album, const CString& path, const PageRenderer& render)
{
    // The page, its renders, its decodes and its encoding take tens of megabytes, free again once it is
    // written.
    const FreeMemoryReturnedAtEnd returnFreeMemory;
    const SIZE pixels = PageExportPixelSize(album);
    // Tested before rendering, so an oversized bitmap is never requested; the product is formed in
    // long long because two large sides can exceed a 32-bit LONG.
    if (pixels.cx > MaxExportSide || pixels.cy > MaxExportSide ||
        static_cast<long long>(pixels.cx) * pixels.cy > MaxExportPixels)
    {
        ShowPictureTooLarge(pixels.cx, pixels.cy);
        return FALSE;
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    // Without a renderer or with an empty size the bitmap stays null, and SavePictureFile receives
    // a null QImage.
    if (render && pixels.cx > 0 && pixels.cy > 0)
        bitmap = render(static_cast<int>(pixels.cx), static_cast<int>(pixels.cy));
    return SavePictureFile(bitmap ? bitmap->Image() : QImage(), path);
}

BOOL ExportPageCommand(const CAlbumData& album, const PageRenderer& render)
{
    CString path;
    if (!AskFileName(FALSE, PageExportFilter, PageExportExtension, CString(), path))
        return FALSE;
    return ExportPage(album, path, render);
}
