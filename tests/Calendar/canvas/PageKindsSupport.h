#pragma once
// A canvas fixture whose pages hold real page objects of every kind (a photo of the document's storage,
// word art, a vector shape, a compound shape, a group, a comic shape, a calendar), and probes of the
// renderings those objects and the objects they hold keep.

#include "CanvasTestSupport.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QBuffer>
#include <QImage>

#include <functional>

// Calls visit for the object and for every object it holds that renders on its own: the members of a
// group (and its extra object), the parts of a compound shape, the texts of a comic's parts and the items
// of a calendar, at every depth.
inline void ForEachNestedObject(CRendImage& object, const std::function<void(CRendImage&)>& visit)
{
    visit(object);
    if (auto* group = dynamic_cast<CBlockImage*>(&object))
    {
        for (const auto& member : group->Members)
            if (member && member->Child)
                ForEachNestedObject(*member->Child, visit);
        if (group->ExtraObject)
            ForEachNestedObject(*group->ExtraObject, visit);
    }
    if (auto* block = dynamic_cast<CShapeBlock*>(&object))
        for (const auto& element : block->Elements)
            if (element && element->Child)
                ForEachNestedObject(*element->Child, visit);
    if (auto* comic = dynamic_cast<CCartoonImage*>(&object))
        for (const auto& part : comic->Parts)
            if (part && part->Text)
                ForEachNestedObject(*part->Text, visit);
    if (auto* calendar = dynamic_cast<CCalendarImage*>(&object))
        for (const auto& item : calendar->Items)
            if (item)
                ForEachNestedObject(*item, visit);
}

// The pixels the renderings of the page's objects (templates included) and of every object they hold keep.
inline double PixelsHeldByPage(CCanvasView& canvas)
{
    double pixels = 0.0;
    const auto add = [&pixels](CRendImage& object)
    {
        if (object.CacheBitmap)
            pixels += double(object.CacheBitmap->GetWidth()) * double(object.CacheBitmap->GetHeight());
    };
    for (const auto& element : canvas.Elements)
        if (element)
            ForEachNestedObject(*element, add);
    for (const auto& object : canvas.TemplateObjects)
        if (object)
            ForEachNestedObject(*object, add);
    return pixels;
}

class PageKindsFixture : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        theEnvParam.SetCalendarDefaults();
        Album().ResetPages();
        Layout();
        // A photo of the document's storage, drawn here.
        QImage photo(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, (x / 40 + y / 40) % 2 ? 200 : 40));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 90);
        Document->TempStorage->CreateStream("photo.jpg")->Write(bytes.constData(), ULONG(bytes.size()));
    }

    CRendImage* Place(std::unique_ptr<CRendImage> object, RectF frame)
    {
        object->Frame = frame;
        if (object->CropRect.Width <= 0.0f)
        {
            object->CropRect = RectF(0.0f, 0.0f, frame.Width, frame.Height);
            object->SourceWidth = frame.Width;
            object->SourceHeight = frame.Height;
        }
        object->CropBase = object->CropRect;
        if (object->Styles.IsEmpty())
            object->Styles.Add(std::make_unique<CFontstyle>());
        object->Dirty = TRUE;
        CRendImage* raw = object.get();
        Canvas->AddElementOnTop(std::move(object));
        return raw;
    }
    CRendImage* AddPhoto(RectF frame)
    {
        auto photo = std::make_unique<CRendImage>();
        photo->PictureName = "photo.jpg";
        photo->PicStore = STORE_STREAM;
        photo->CropRect = RectF(0.0f, 0.0f, 640.0f, 480.0f);
        photo->SourceWidth = 640.0f;
        photo->SourceHeight = 480.0f;
        return Place(std::move(photo), frame);
    }
    void AddObjectOfKind(int kind)
    {
        switch (kind)
        {
        case KIND_PICTURE:
            AddPhoto(RectF(40, 30, 120, 90));
            break;
        case KIND_ARTFONT:
        {
            auto art = std::make_unique<CArtfont>();
            art->Text = "Ring 12";
            Place(std::move(art), RectF(40, 30, 150, 40));
            break;
        }
        case KIND_SHAPEIMAGE:
            Place(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + 2), RectF(40, 30, 100, 70));
            break;
        case KIND_CALENDAR:
            Canvas->InsertCalendarAt(Canvas->CanvasToClient(30, 20).x, Canvas->CanvasToClient(30, 20).y);
            break;
        case KIND_CARTOON:
        {
            auto comic = std::make_unique<CCartoonImage>();
            auto part = std::make_unique<CCartoonElement>();
            part->Shape = CreateShapeByType(453, OWNER_KIND_CARTOON);
            part->TextBox = RectF(5, 5, 90, 50);
            part->Text->Text = "Hi!";
            comic->Parts.Add(std::move(part));
            Place(std::move(comic), RectF(40, 30, 100, 60));
            break;
        }
        case KIND_SHAPEBLOCK:
            // A compound shape of two shapes.
            Place(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + 2), RectF(40, 30, 100, 70));
            Place(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET), RectF(120, 60, 60, 40));
            SelectTheTwoPlacedLast();
            Canvas->GroupSelection(0);
            break;
        default:
        {
            // A group of a photo and a shape.
            AddPhoto(RectF(40, 30, 100, 75));
            Place(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET), RectF(120, 60, 60, 40));
            SelectTheTwoPlacedLast();
            Canvas->GroupSelection(3);
            break;
        }
        }
        Canvas->FocusIndex = static_cast<int>(Canvas->ZOrder[Canvas->ZOrder.GetSize() - 1]);
        Canvas->SelectElement(Canvas->FocusIndex, FALSE);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }
    // Selects the two objects on top of the page for the group commands.
    void SelectTheTwoPlacedLast()
    {
        const int count = Canvas->ZOrder.GetSize();
        ASSERT_GE(count, 2);
        Canvas->SelectElement(static_cast<int>(Canvas->ZOrder[count - 2]), FALSE);
        Canvas->SelectElement(static_cast<int>(Canvas->ZOrder[count - 1]), TRUE);
    }
};
