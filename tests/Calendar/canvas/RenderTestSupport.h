#pragma once
// A page object that renders as one solid colour over its RenderRect, counting its renders, for pixel
// probes of the page renderers; small probes of images; photo objects; and render bitmaps that use up the
// render allowance.

#include "CanvasTestSupport.h"

#include "Calendar/pageobjects/RenderHelpers.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>

constexpr QRgb Red = 0xFF0000;
constexpr QRgb Green = 0x00FF00;
constexpr QRgb Blue = 0x0000FF;
constexpr QRgb Black = 0x000000;
constexpr QRgb White = 0xFFFFFF;

class SolidObject : public CRendImage
{
public:
    SolidObject(QRgb colour, RectF frame, int kind = KIND_PICTURE) : Colour(colour)
    {
        Frame = frame;
        RenderRect = frame;
        Kind = kind;
        Styles.Add(std::make_unique<CFontstyle>());
    }
    Gdiplus::Bitmap* GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int option) override
    {
        ++Renders()[Colour];
        if (theEnvParam.RenderingOutput)
            ++OutputRenders()[Colour];
        LastScale = scale;
        LastOption = option;
        RenderRect = Frame;
        const int w = std::max(1, static_cast<int>(std::abs(RenderRect.Width) * scale));
        const int h = std::max(1, static_cast<int>(std::abs(RenderRect.Height) * scale));
        CacheBitmap = std::make_unique<Gdiplus::Bitmap>(w, h);
        CacheBitmap->ImageForWriting().fill(QColor(Colour));
        Dirty = FALSE;
        return CacheBitmap.get();
    }
    std::unique_ptr<CRendImage> Clone() override
    {
        auto copy = std::make_unique<SolidObject>(Colour, Frame, Kind);
        copy->Angle = Angle;
        copy->SkewX = SkewX;
        copy->SkewBase = SkewBase;
        copy->PageSide = PageSide;
        copy->Memo = Memo;
        return copy;
    }
    // Renders by colour since the last reset.
    static std::map<QRgb, int>& Renders()
    {
        static std::map<QRgb, int> renders;
        return renders;
    }
    // Of those, the renders of the output form.
    static std::map<QRgb, int>& OutputRenders()
    {
        static std::map<QRgb, int> renders;
        return renders;
    }

    QRgb Colour;
    float LastScale = 0.0f;
    int LastOption = -1;
};

inline QRgb Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// Pixels of the colour (RGB only) inside the rectangle, clipped to the image.
inline int CountColour(const QImage& image, QRect area, QRgb colour)
{
    area = area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += Rgb(image, x, y) == (colour & 0xFFFFFF);
    return count;
}

// A photo object of the picture (its name, and STORE_FILE or STORE_STREAM) over the frame, showing the
// whole source of the size, with no fill, outline or shadow of its own; dirty.
inline std::unique_ptr<CRendImage> WholePhoto(const CString& name, int store, RectF frame, float sourceWidth,
                                              float sourceHeight)
{
    auto photo = std::make_unique<CRendImage>();
    photo->PictureName = name;
    photo->PicStore = store;
    photo->Frame = frame;
    photo->SourceWidth = photo->BitmapWidth = sourceWidth;
    photo->SourceHeight = photo->BitmapHeight = sourceHeight;
    photo->CropRect = RectF(0.0f, 0.0f, sourceWidth, sourceHeight);
    photo->CropBase = photo->CropRect;
    auto style = std::make_unique<CFontstyle>();
    style->FillType = -1;
    style->LineStyle = 5;
    style->ShadowType = 0;
    photo->Styles.Add(std::move(style));
    photo->Dirty = TRUE;
    return photo;
}

// Render bitmaps taking every pixel the render allowance leaves (all but less than a row of them), held
// until the vector is cleared. Within an OutputRenderScope they take the output's allowance.
inline std::vector<std::unique_ptr<Gdiplus::Bitmap>> TakeAllRenderMemory()
{
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> held;
    constexpr double Row = 4096.0;
    while (FreeRenderPixels() >= Row)
    {
        std::unique_ptr<Gdiplus::Bitmap> bitmap =
            NewRenderBitmap(Row, std::min(1024.0, std::floor(FreeRenderPixels() / Row)));
        if (!bitmap)
            break;
        held.push_back(std::move(bitmap));
    }
    return held;
}

// A canvas fixture whose page is laid out (400 x 200 view pixels for the 200 x 100 mm page), with helpers
// that put solid objects on it.
class RenderFixture : public CanvasFixture
{
protected:
    void SetUp() override
    {
        App();
        CanvasFixture::SetUp();
        m_savedGrid = theEnvParam.ShowGrid;
        m_savedSpacing = theEnvParam.GridSpacing;
        SolidObject::Renders().clear();
        SolidObject::OutputRenders().clear();
        Layout();
        ASSERT_EQ(Canvas->PageParams.PageRect, (RECT{0, 0, 400, 200}));
    }
    void TearDown() override
    {
        theEnvParam.ShowGrid = m_savedGrid;
        theEnvParam.GridSpacing = m_savedSpacing;
        CanvasFixture::TearDown();
    }
    SolidObject* AddSolid(QRgb colour, RectF frame, int kind = KIND_PICTURE)
    {
        auto object = std::make_unique<SolidObject>(colour, frame, kind);
        SolidObject* raw = object.get();
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
        return raw;
    }
    const QImage& PageImage() const { return Canvas->PageBitmap->Image(); }

private:
    int m_savedGrid = 0;
    int m_savedSpacing = 0;
};
