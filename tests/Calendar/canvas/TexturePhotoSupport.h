#pragma once
// Shapes filled with photos as picture textures, as the texture dialog's "other texture" sets them, and
// photo files made by the test.

#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CString.h"

#include <QImage>
#include <QString>

#include <memory>

// The style fills with the picture file as its texture.
inline void FillWithPictureFile(CFontstyle& style, const QString& path)
{
    style.FillType = 3;
    style.Texture.Name = FromQString(path);
    style.Texture.StoreKind = STORE_FILE;
    style.Texture.PathMode = 2;
}

// A rectangle shape over the frame filled with the picture file as its texture, with no outline.
inline std::unique_ptr<CShapeImage> TextureShape(const QString& path, RectF frame)
{
    auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET);
    shape->Frame = frame;
    shape->RenderRect = frame;
    shape->CropRect = RectF(0.0f, 0.0f, frame.Width, frame.Height);
    shape->CropBase = shape->CropRect;
    shape->SourceWidth = frame.Width;
    shape->SourceHeight = frame.Height;
    CFontstyle& style = *shape->Styles[0];
    FillWithPictureFile(style, path);
    style.LineStyle = 5;
    style.ShadowType = 0;
    shape->Dirty = TRUE;
    return shape;
}

// A picture of one colour.
inline QImage FilledImage(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
