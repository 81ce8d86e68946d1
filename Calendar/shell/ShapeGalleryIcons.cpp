/*
 * Turns shape ids into gallery icons by drawing the factory's outline of each id into a
 * transparent image. An id without a shape still yields a transparent icon, so the index in the
 * list stays equal to id - firstId.
 */
#include "Calendar/shell/ShapeGalleryIcons.h"

#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <QImage>
#include <QPixmap>

namespace
{

QIcon RenderShapeIcon(int id, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(0x00FFFFFF);
    std::unique_ptr<CFontElement> shape = CreateShapeByType(id, KIND_SHAPEIMAGE);
    if (shape != nullptr)
    {
        Gdiplus::GraphicsPath path;
        const float inset = 2.0f;
        // The margin keeps the stroke inside the image: size 32 gives the box (2, 2, 28, 28).
        shape->AddToPath(&path, inset, inset, size - 2 * inset, size - 2 * inset);
        Gdiplus::Graphics graphics(&image);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        const bool open = id == 698 || id == 699;
        // Filling would join the ends of an open path and show an area that the line does not
        // enclose.
        if (!open)
        {
            const Gdiplus::SolidBrush fill(Gdiplus::Color(255, 0x9F, 0xC3, 0xEE));
            graphics.FillPath(&fill, &path);
        }
        const Gdiplus::Pen outline(Gdiplus::Color(255, 0x1F, 0x3F, 0x6F), open ? 1.5f : 1.0f);
        graphics.DrawPath(&outline, &path);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QList<QIcon> RenderShapeGalleryIcons(int firstId, int count, int size)
{
    QList<QIcon> icons;
    for (int i = 0; i < count; ++i)
        icons.append(RenderShapeIcon(firstId + i, size));
    return icons;
}
