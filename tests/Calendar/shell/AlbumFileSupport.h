#pragma once
// An album of several pages holding the kinds of objects a user puts on pages (pictures, word art,
// shapes, a calendar block, a group), written as a ".cal" file by the document code, and what a ".cal"
// file holds page by page, read back by the document code.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"
#include "tests/Calendar/settings/SavedCalendarParams.h"
#include "tests/Calendar/shell/DocumentTestSupport.h"

#include <QColor>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// What the sample album puts where, in page units of a 400 x 200 page (200 x 100 mm).
namespace SampleAlbum
{
inline constexpr int PageCount = 3;
inline const RectF ShapeFrame(20.0f, 20.0f, 80.0f, 60.0f);
inline constexpr COLORREF ShapeColour = 0xFF0000; // blue: red is the low byte
inline constexpr int CalendarYear = 2015;
inline constexpr int CalendarMonth = 2;
} // namespace SampleAlbum

// The colour a COLORREF names, as Qt shows it.
inline QColor ColourOf(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A shape of the gallery's first preset (a rectangle) filled with one colour, without shadow.
inline std::unique_ptr<CShapeImage> SolidShape(RectF frame, COLORREF colour)
{
    auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET);
    shape->Frame = frame;
    shape->CropRect = frame;
    shape->CropBase = frame;
    shape->SourceWidth = frame.Width;
    shape->SourceHeight = frame.Height;
    CFontstyle& style = *shape->Styles[0];
    style.FillColor = colour;
    style.LineColor = colour;
    style.LineWidth = 1.0f;
    style.ShadowOffsetX = 0.0f;
    style.ShadowOffsetY = 0.0f;
    shape->Dirty = TRUE;
    return shape;
}

inline std::unique_ptr<CArtfont> WordArt(const char* text, RectF frame)
{
    auto art = std::make_unique<CArtfont>();
    art->InsertText(text);
    art->Frame = frame;
    art->Dirty = TRUE;
    return art;
}

// A calendar block of the month built from the calendar settings, as the calendar tool places one.
inline std::unique_ptr<CCalendarImage> CalendarBlock(int year, int month, PointF at)
{
    CEnvParam& env = theEnvParam;
    const SavedCalendarParams kept;
    env.CalendarParams.Year = year;
    env.CalendarParams.Month = month;
    for (int* flag = &env.CalendarChanges.TitleFill; flag <= &env.CalendarChanges.DayTexts; ++flag)
        *flag = 1;
    auto block = std::make_unique<CCalendarImage>();
    block->Frame.X = at.X;
    block->Frame.Y = at.Y;
    block->BuildContent(TRUE);
    block->CropRect = RectF(0.0f, 0.0f, block->Frame.Width, block->Frame.Height);
    block->CropBase = block->CropRect;
    block->SourceWidth = block->Frame.Width;
    block->SourceHeight = block->Frame.Height;
    return block;
}

// A page record of a 400 x 200 page holding the objects in paint order, with the focus on one of them.
inline std::unique_ptr<CCanvasUndo> PageRecord(std::vector<std::unique_ptr<CRendImage>> objects, int focus)
{
    auto page = std::make_unique<CCanvasUndo>();
    page->PageRect = RECT{0, 0, 400, 200};
    page->PageRect2 = RECT{0, 0, 400, 200};
    page->PageSizeX = 200.0f;
    page->PageSizeY = 100.0f;
    for (auto& object : objects)
        page->ZOrder.Add(static_cast<UINT>(page->Elements.Add(std::move(object))));
    page->FocusIndex = focus;
    return page;
}

// Writes the sample album to path: page 0 with a solid shape, a picture, word art, a calendar block of
// February 2015 (the focus object) and a group of two shapes; page 1 with a picture and word art; page 2
// with a shape.
inline void WriteSampleAlbum(const QString& path)
{
    const CString storageName = theEnvParam.TempStorageName;
    {
        DesignerDocument doc;
        doc.Album = MakeAlbumData();
        CAlbumData& album = *doc.Album;
        album.PageWidth = 200.0f;
        album.PageHeight = 100.0f;
        album.DpiX = album.DpiY = 100.0f;
        album.PageCount = SampleAlbum::PageCount;
        album.ResetPages();
        ASSERT_GE(album.LastSlot(), SampleAlbum::PageCount - 1);
        PutStream(doc, "photo1.png", EncodedPicture(Qt::red, "PNG", 32));
        PutStream(doc, "photo2.jpg", EncodedPicture(Qt::green, "JPG", 40));

        std::vector<std::vector<std::unique_ptr<CRendImage>>> pages(SampleAlbum::PageCount);
        pages[0].push_back(SolidShape(SampleAlbum::ShapeFrame, SampleAlbum::ShapeColour));
        auto picture = Picture("photo1.png", STORE_STREAM);
        picture->Frame = RectF(120.0f, 20.0f, 60.0f, 40.0f);
        pages[0].push_back(std::move(picture));
        pages[0].push_back(WordArt("你好", RectF(20.0f, 120.0f, 80.0f, 30.0f)));
        pages[0].push_back(
            CalendarBlock(SampleAlbum::CalendarYear, SampleAlbum::CalendarMonth, PointF(230.0f, 10.0f)));
        auto group = std::make_unique<CBlockImage>();
        group->Members.Add(
            std::make_unique<CBlockRImage>(SolidShape(RectF(120.0f, 120.0f, 30.0f, 30.0f), 0x00FF00).get()));
        group->Members.Add(
            std::make_unique<CBlockRImage>(SolidShape(RectF(160.0f, 130.0f, 30.0f, 30.0f), 0x0000FF).get()));
        group->UpdateBounds();
        group->CropRect = group->Frame;
        pages[0].push_back(std::move(group));
        auto second = Picture("photo2.jpg", STORE_STREAM);
        pages[1].push_back(std::move(second));
        pages[1].push_back(WordArt("第二页", RectF(100.0f, 100.0f, 120.0f, 40.0f)));
        pages[2].push_back(SolidShape(RectF(200.0f, 50.0f, 100.0f, 100.0f), 0x00FFFF));

        const int focus[SampleAlbum::PageCount] = {3, 1, -1};
        for (int slot = 0; slot < SampleAlbum::PageCount; ++slot)
        {
            std::unique_ptr<PageHistory> history = MakeEmptyHistory();
            history->SetAt(history->GetUpperBound(), PageRecord(std::move(pages[slot]), focus[slot]));
            album.SetPageHistory(slot, std::move(history));
        }
        int number = 0;
        ASSERT_TRUE(SaveCalFile(FromQString(path), doc, number, [](int, int) { return nullptr; }));
    }
    theEnvParam.TempStorageName = storageName;
}

// One line per object of each page, in paint order: its kind and what identifies its content (a
// picture's byte count, word art's text, a calendar's month, a group's member count).
using PageObjectList = std::vector<std::vector<std::string>>;

inline std::string DescribeObject(CRendImage& object, DesignerDocument& doc)
{
    std::string text = "kind " + std::to_string(object.Kind);
    switch (object.Kind)
    {
    case KIND_PICTURE:
        text += " picture of " + std::to_string(StreamBytes(doc, object.PictureName).size()) + " bytes";
        break;
    case KIND_ARTFONT:
        text += " text " + std::string(static_cast<CArtfont&>(object).Text.GetString());
        break;
    case KIND_CALENDAR:
    {
        auto& calendar = static_cast<CCalendarImage&>(object);
        text += " calendar " + std::to_string(calendar.Year) + "/" + std::to_string(calendar.Month);
        break;
    }
    case KIND_BLOCKIMAGE:
        text += " group of " + std::to_string(static_cast<CBlockImage&>(object).Members.GetSize());
        break;
    default:
        break;
    }
    return text;
}

// What the file at path holds, read as File > Open reads it; empty when it cannot be read.
inline PageObjectList PageObjectsOf(const QString& path)
{
    const CString storageName = theEnvParam.TempStorageName;
    PageObjectList pages;
    {
        DesignerDocument doc;
        doc.Album = MakeAlbumData();
        int number = 0;
        if (OpenCalFile(FromQString(path), doc, number) == CalLoadResult::Loaded)
            for (int slot = 0; slot <= doc.Album->LastSlot(); ++slot)
            {
                std::vector<std::string> objects;
                PageHistory* history = doc.Album->PageHistories[static_cast<size_t>(slot)].get();
                CCanvasUndo* page = history ? history->GetAt(history->GetUpperBound()) : nullptr;
                if (page)
                    for (UINT z : page->ZOrder)
                        if (z < static_cast<UINT>(page->Elements.GetSize()) && page->Elements[z])
                            objects.push_back(DescribeObject(*page->Elements[z], doc));
                pages.push_back(objects);
            }
    }
    theEnvParam.TempStorageName = storageName;
    return pages;
}

// The number of objects a page list holds over all its pages.
inline size_t ObjectCount(const PageObjectList& pages)
{
    size_t count = 0;
    for (const auto& page : pages)
        count += page.size();
    return count;
}

// A picture reference to a file that never exists: its object's record is the one WithFlaggedRecord
// replaces.
inline constexpr char FlaggedObjectName[] = "flagged-object-placeholder.png";

// A document of one page holding a red picture stream "photo1.png" and a second picture object.
inline std::unique_ptr<DesignerDocument> FlaggedRecordDocument()
{
    auto doc = std::make_unique<DesignerDocument>();
    doc->Album = MakeAlbumData();
    PutStream(*doc, "photo1.png", EncodedPicture(Qt::red, "PNG"));
    FillAlbum(*doc->Album, {{{"photo1.png", STORE_STREAM}, {FlaggedObjectName, STORE_FILE}}});
    return doc;
}

// The file of FlaggedRecordDocument with its second object written as an old record (version 4) under a
// class schema no writer used: its reader flags it and reads on, so the album is read to its end with
// the flag set. The schema travels with the first tag of the class, which the current record of the
// first picture ignores.
inline Bytes WithFlaggedRecord(const Bytes& file)
{
    const Bytes placeholder =
        PageObjectTest::Store([](CArchive& ar) { Picture(FlaggedObjectName, STORE_FILE)->Serialize(ar); });
    PageObjectTest::RecordFields fields;
    fields.ResName1 = "";
    fields.PictureName = "";
    // A deleted picture: it is never shown, so its missing source is no one's concern.
    fields.Kind = KIND_PICTURE;
    fields.Deleted = 1;
    const Bytes old = PageObjectTest::BuildRecord(4, 9, fields).Bytes();

    Bytes bytes = file;
    const auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
    EXPECT_NE(at, bytes.end()) << "the second object's record is in the file";
    if (at == bytes.end())
        return bytes;
    bytes.insert(bytes.erase(at, at + static_cast<std::ptrdiff_t>(placeholder.size())), old.begin(),
                 old.end());

    // The tag of a new class: 0xFFFF, the schema word, the name length word and the name.
    const std::string className = std::string("\x0A\0", 2) + "CRendImage";
    const auto tag = std::search(bytes.begin(), bytes.end(), className.begin(), className.end());
    EXPECT_NE(tag, bytes.end()) << "the class tag is in the file";
    if (tag != bytes.end())
        *(tag - 2) = 9;
    return bytes;
}
