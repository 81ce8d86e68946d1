#pragma once
// What the canvas and start-up benchmarks share: a main-view window of a fixed size that shows nothing,
// photo-like pictures made by the benchmark, an open document of one page shown by the canvas, and the
// rectangles the texture benchmarks fill with photos.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/core/CString.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <memory>

// The canvas's window as a headless run has it: a client area of the size, no scroll bars to move and
// nothing to paint.
class HeadlessCanvasWindow : public CanvasWindow
{
public:
    HeadlessCanvasWindow(int width, int height) : m_width(width), m_height(height) {}

    RECT GetClientRect() const override { return RECT{0, 0, m_width, m_height}; }
    void MoveWindow(const RECT&, BOOL) override {}
    void Invalidate() override {}
    void SetScrollSizes(SIZE, SIZE, SIZE) override {}
    void SetScrollRange(int, int, int, BOOL) override {}
    int SetScrollPos(int, int, BOOL) override { return 0; }
    int GetScrollPos(int) const override { return 0; }
    int ScrollBarExtent(int) const override { return 16; }

private:
    int m_width;
    int m_height;
};

// How much grain a photo-like picture has, which sets how much its JPEG file holds and so how long its
// decoding takes, however small it is decoded.
enum class PhotoWeight
{
    // A little grain: a 6000 x 4000 picture takes about 1.6 MB as a JPEG of quality 90, about as light as
    // the photos with which the texture page was first measured.
    Light = 0,
    // As much as a camera's photograph: about 7 MB for 6000 x 4000 at quality 90.
    Camera = 1
};

inline const char* PhotoWeightName(PhotoWeight weight)
{
    return weight == PhotoWeight::Camera ? "camera" : "light";
}

// A photo-like picture: smooth colour fields with grain of the weight. Each seed gives other colours.
inline QImage GrainyPhoto(int width, int height, int seed, PhotoWeight weight)
{
    const int shift = weight == PhotoWeight::Camera ? 28 : 30;
    const int centre = 1 << (31 - shift);
    const int blue = weight == PhotoWeight::Camera ? 4 : 2;
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> shift) - centre;
            line[x] =
                qRgb(std::clamp(x * 255 / width + grain + seed * 40, 0, 255),
                     std::clamp(y * 255 / height + grain, 0, 255), std::clamp(128 + grain * blue, 0, 255));
        }
    }
    return image;
}

// The open document of one single page of the size in a 1000 x 700 view, laid out by its canvas at zoom
// level 1, with the objects the benchmark adds.
struct SinglePageCanvas
{
    SinglePageCanvas(float pageWidth, float pageHeight)
    {
        Document.Album = MakeAlbumData();
        Document.Album->PageWidth = pageWidth;
        Document.Album->PageHeight = pageHeight;
        Document.Album->SinglePage = TRUE;
        Activate();
        Canvas = std::make_unique<CCanvasView>(CanvasHosts{nullptr, nullptr, &Window, nullptr});
        Canvas->OnInitialUpdate();
        Canvas->LayoutPage(Document.Album.get(), 0, TRUE);
    }
    ~SinglePageCanvas() { theEnvParam.CurrentDocument = nullptr; }
    SinglePageCanvas(const SinglePageCanvas&) = delete;
    SinglePageCanvas& operator=(const SinglePageCanvas&) = delete;

    // This document is the one open (several pages take turns in one benchmark).
    void Activate()
    {
        theEnvParam.CurrentDocument = &Document;
        theEnvParam.ViewClientRect = RECT{0, 0, 1000, 700};
    }
    void Add(std::unique_ptr<CRendImage> object)
    {
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
    }
    void MarkDirty()
    {
        for (const auto& element : Canvas->Elements)
            element->Dirty = TRUE;
    }
    // Every object drawn anew with nothing decoded before.
    void DrawCold()
    {
        ReleaseDecodedPictures();
        MarkDirty();
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }

    DesignerDocument Document;
    HeadlessCanvasWindow Window{1000, 700};
    std::unique_ptr<CCanvasView> Canvas;
};

// A rectangle shape over the frame, shown whole.
inline std::unique_ptr<CShapeImage> RectangleShape(const RectF& frame)
{
    auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET);
    shape->Frame = frame;
    shape->CropRect = RectF(0.0f, 0.0f, frame.Width, frame.Height);
    shape->CropBase = shape->CropRect;
    shape->SourceWidth = frame.Width;
    shape->SourceHeight = frame.Height;
    return shape;
}

// Rectangle i (0 to 3) of the four that fill an 800 x 600 page two by two, shown whole.
inline std::unique_ptr<CShapeImage> QuarterRectangle(int i)
{
    return RectangleShape(
        RectF(20.0f + 390.0f * float(i % 2), 20.0f + 290.0f * float(i / 2), 370.0f, 270.0f));
}

// The style fills with the picture file as texture, as the texture dialog's "other texture" sets it: a
// file of the user's.
inline void FillWithPictureFile(CFontstyle& style, const CString& path)
{
    style.FillType = 3;
    style.Texture.Name = path;
    style.Texture.StoreKind = STORE_FILE;
    style.Texture.PathMode = 2;
    style.Texture.ResType = 24;
}
