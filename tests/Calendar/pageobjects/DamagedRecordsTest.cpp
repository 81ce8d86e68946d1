// Damaged and unusual page-object records, as documents and pasted objects bring them: each one is read
// without a crash and with its reader's message and the load error where it cannot be read; what was read
// is copied and rendered; and a record that loads is saved and read back to the same record.

#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CModelArea.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/CartoonTestSupport.h"
#include "tests/Calendar/pageobjects/GroupTestSupport.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"
#include "tests/Calendar/settings/DocumentFixture.h"
#include "tests/Calendar/settings/StyleBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace
{

using GroupTest::Bytes;
using GroupTest::NewClassTag;
using GroupTest::StoreObject;
using PageObjectTest::BuildRecord;
using PageObjectTest::RecordFields;

// Read puts this word behind each record. Finding it right after Serialize shows that the reader
// took exactly the bytes of the record.
constexpr std::int32_t Sentinel = PageObjectTest::Sentinel;

// Boxes collects the message texts the readers show. It lives as long as the test, so the loop
// over the cases clears it before each read.
class DamagedRecordsTest : public DocumentFixture
{
protected:
    RecordingMessageBox Boxes;
};

// Base-record values without picture references, so that nothing looks for a picture file.
RecordFields Fields(int kind, RectF frame)
{
    RecordFields f;
    f.ResName1 = "";
    f.PictureName = "";
    f.Kind = kind;
    f.Deleted = 0;
    f.FlipFlags = 0;
    f.Angle = 0;
    f.SkewX = f.SkewY = f.SkewBase = f.SkewZ = 0;
    f.PictureScale = 1.0f;
    f.Frame = frame;
    // The crop rectangle has the size of the frame, so the ratio between the two is 1 and
    // stretches nothing unless a case changes it.
    f.CropRect = RectF(0, 0, frame.Width, frame.Height);
    f.ShapeId = -1;
    return f;
}

std::unique_ptr<CShapeImage> Rectangle(RectF frame)
{
    auto shape = std::make_unique<CShapeImage>();
    shape->Frame = frame;
    return shape;
}

// Takes over the child. A caller that passes an empty rectangle calls UpdateBounds on the block
// afterwards, as TwoRectangles does; the others give the rectangle themselves.
std::unique_ptr<CShapeElement> Element(std::unique_ptr<CRendImage> child, RectF childRect)
{
    auto element = std::make_unique<CShapeElement>();
    element->Child = std::move(child);
    element->ChildRect = childRect;
    return element;
}

// A compound shape of two rectangles, laid out as the canvas lays it out.
std::unique_ptr<CShapeBlock> TwoRectangles()
{
    auto block = std::make_unique<CShapeBlock>();
    block->Elements.Add(Element(Rectangle(RectF(0, 0, 60, 40)), RectF()));
    block->Elements.Add(Element(Rectangle(RectF(30, 20, 60, 40)), RectF()));
    // Comes after both elements are in, since the bounds depend on them: the rectangles overlap
    // and together span 90 by 60.
    block->UpdateBounds();
    return block;
}

std::unique_ptr<CCartoonImage> OnePartComic()
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Frame = RectF(20, 10, 100, 75);
    comic->Parts.Add(CartoonTest::Part(RectF(0, 0, 100, 60), {PointF(25, 75)}));
    // The index names the part added just above, so this call cannot come earlier.
    comic->ApplyPartDrag(0);
    return comic;
}

std::unique_ptr<CArtfont> WordArt()
{
    auto art = std::make_unique<CArtfont>();
    art->Frame = RectF(10, 10, 120, 40);
    art->InsertText("年历AB");
    return art;
}

// Word art of version 8, whose tail carries the styles and the outline.
Bytes Version8WordArt(const ArchiveBytes& styles, const ArchiveBytes& outline)
{
    ArchiveBytes b = BuildRecord(8, 8, Fields(KIND_ARTFONT, RectF(10, 10, 120, 40)));
    // Both arrays come in as raw bytes with their count in front, so a case can write what a
    // normal array would not hold: Word(1).Word(0) is a count of one followed by the tag of a null
    // object.
    b.Append(styles).Append(outline).Int(511);
    b.Str("年历").Float(80.0f).Float(30.0f).Int(0).UInt(0).Int(1).Int(20);
    return b.Bytes();
}

// A compound shape with one part: its rectangle, the kind word and the part's record as given.
Bytes CompoundWithPart(int kindWord, const ArchiveBytes& partRecord)
{
    ArchiveBytes b = BuildRecord(19, 8, Fields(KIND_SHAPEBLOCK, RectF(0, 0, 80, 60)));
    // One element follows, introduced by the tag of a new class with its name and schema 6, as an
    // object array stores the first object of a class.
    b.Int(0).Word(1).Append(NewClassTag("CShapeElement", 6));
    // The element's rectangle covers the whole 80 by 60 frame. The kind word comes before the
    // part's record and decides which class reads it, so a case can let the two disagree.
    b.Float(0).Float(0).Float(80).Float(60).Int(kindWord);
    return b.Append(partRecord).Bytes();
}

ArchiveBytes Recorded(CObject& object)
{
    // These bytes begin with the record itself and not with a class tag, which is why they can be
    // set into another record here and why Read can pass them straight to Serialize.
    const Bytes bytes = StoreObject(object);
    return ArchiveBytes().Raw(bytes.data(), bytes.size());
}

// A vector shape's record whose style record comes as given.
ArchiveBytes ShapeWithStyle(const ArchiveBytes& style)
{
    RecordFields f = Fields(KIND_SHAPEIMAGE, RectF(5, 5, 50, 30));
    ArchiveBytes arrays;
    // The first array holds one style, made of count, class tag with schema 3 and the given
    // record; the second array is empty.
    arrays.Word(1).Append(NewClassTag("CFontstyle", 3)).Append(style).Word(0);
    f.Arrays = arrays.Bytes();
    // The closing number is read as the Closed field. It lies behind the style, so a style read
    // with the wrong length shows up there.
    return BuildRecord(19, 8, f).Int(1);
}

// The object is kept even when the load ends early, because it is copied and rendered in that
// state too. Both flags stay false until the step they stand for has succeeded.
struct ReadResult
{
    std::unique_ptr<CObject> object;
    bool loaded = false;
    bool inStep = false;
};

// Reads the record into a new object of the class as an object array would hand it over (the class schema
// with the tag), then the word after it.
ReadResult Read(const CRuntimeClass* runtimeClass, Bytes bytes)
{
    // The record was passed by value, so the extra word does not reach the caller's bytes.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&Sentinel);
    bytes.insert(bytes.end(), p, p + 4);
    ReadResult result;
    result.object = CreateObjectOf<CObject>(runtimeClass);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Serialize is called directly and no class tag is read, so the schema that would come with
    // the tag is set by hand first.
    ar.SetObjectSchema(runtimeClass->SchemaNumber());
    try
    {
        result.object->Serialize(ar);
        // Set before the next word is read. A reader that takes too many bytes therefore leaves
        // loaded true and inStep false, even if the archive runs out at that word.
        result.loaded = true;
        std::int32_t next = 0;
        ar >> next;
        result.inStep = next == Sentinel;
    }
    catch (const CArchiveException& e)
    {
        // Running out of bytes would throw with another cause. Cause none stands for a reader that
        // refused the record by itself.
        EXPECT_EQ(e.m_cause, CArchiveException::none)
            << "the reader's message comes once, then the load ends";
    }
    return result;
}

// Copies and renders what was read, whatever it holds.
void CopyAndRender(CObject& object)
{
    // Borrowed pointers: the object passed in keeps its parts, and the list ends with this call.
    std::vector<CRendImage*> objects;
    if (auto* page = dynamic_cast<CCanvasUndo*>(&object))
    {
        // A page that was refused half way may hold empty slots, so these are passed over.
        for (const auto& element : page->Elements)
            if (element)
                objects.push_back(element.get());
        page->LinkModelAreas();
        page->Clone();
    }
    else if (auto* area = dynamic_cast<CModelArea*>(&object))
        area->Clone();
    else if (auto* pageObject = dynamic_cast<CRendImage*>(&object))
        objects.push_back(pageObject);
    for (CRendImage* pageObject : objects)
    {
        // The copy is made before the original is rendered, so it starts from the state the reader
        // left.
        std::unique_ptr<CRendImage> copy = pageObject->Clone();
        // Original and copy are rendered in turn, so a field that Clone fails to carry over can
        // show up in drawing the copy.
        for (CRendImage* rendered : {pageObject, copy.get()})
        {
            rendered->Dirty = TRUE;
            rendered->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        }
    }
}

// One row of the table: how to make the bytes, which class reads them and what must come of it. A
// null message means that the record loads, and the loop then also saves it and reads it back.
struct RecordCase
{
    const char* what;
    const CRuntimeClass* runtimeClass;
    // A function and not ready bytes, so each record is built when its turn comes, after the load
    // error and the messages have been reset.
    std::function<Bytes()> record;
    // The message of a record that cannot be read; null for one that loads.
    const char* message;
    // The load error after the first read (a record may load and still be flagged).
    int loadError;
    // Called after the first read and again after saving and reading back, so it must hold for
    // both objects. It is not called for a record that is refused.
    std::function<void(CObject&)> check;
};

TEST_F(DamagedRecordsTest, EachRecordReadsRendersAndWhatLoadsReadsBackAfterSaving)
{
    const std::function<void(CObject&)> noCheck = [](CObject&) {};
    // The picture the picture records below show.
    PutStream("shown.png", PictureBytes(8, 6, qRgb(30, 60, 90)));
    // The rows share no objects: each builds its own record from the helpers above. The picture
    // stream has to be in place before the loop starts, since a row refers to it by name.
    const RecordCase cases[] = {
        // Null entries where an object belongs.
        {"compound shape with an empty part slot", RUNTIME_CLASS(CShapeBlock),
         []
         {
             // The empty slot goes between the two rectangles, so the reader meets it after one
             // good part and with another still to come.
             auto block = TwoRectangles();
             block->Elements.InsertAt(1, std::unique_ptr<CShapeElement>());
             return StoreObject(*block);
         },
         "图片格式错误!", 1,
         [](CObject& o) { EXPECT_EQ(static_cast<CShapeBlock&>(o).Elements.GetSize(), 2); }},
        {"compound shape of an empty part slot only", RUNTIME_CLASS(CShapeBlock),
         []
         {
             // Here the empty slot is the sole entry, so there is no good part on either side of
             // it.
             CShapeBlock block;
             block.Elements.Add(std::unique_ptr<CShapeElement>());
             return StoreObject(block);
         },
         "图片格式错误!", 1, noCheck},
        {"comic with an empty part slot", RUNTIME_CLASS(CCartoonImage),
         []
         {
             // The empty slot has a good part before it and another after it, the latter without
             // leader points.
             auto comic = OnePartComic();
             comic->Parts.Add(std::unique_ptr<CCartoonElement>());
             comic->Parts.Add(CartoonTest::Part(RectF(0, 70, 80, 40), {}));
             return StoreObject(*comic);
         },
         "图片格式错误!", 1, noCheck},
        {"word art of version 8 with an empty style slot", RUNTIME_CLASS(CArtfont),
         [] { return Version8WordArt(ArchiveBytes().Word(1).Word(0), ArchiveBytes().Word(0)); },
         "图片格式错误!", 1, noCheck},
        {"word art of version 8 with an empty outline slot", RUNTIME_CLASS(CArtfont),
         []
         {
             // The style array is valid, so the reader gets past it and meets the empty slot in
             // the outline array.
             ArchiveBytes styles;
             styles.Word(1).Append(NewClassTag("CFontstyle", 3)).Append(DefaultStyleRecord());
             return Version8WordArt(styles, ArchiveBytes().Word(1).Word(0));
         },
         "图片格式错误!", 1, noCheck},
        {"model area with an empty style slot", RUNTIME_CLASS(CModelArea),
         []
         {
             // A good style comes first, so the reader must look at the later slots as well.
             CModelArea area;
             area.Styles.Add(std::make_unique<CFontstyle>());
             area.Styles.Add(std::unique_ptr<CFontstyle>());
             return StoreObject(area);
         },
         "文件格式错误!", 1, noCheck},
        {"model area with an empty outline slot", RUNTIME_CLASS(CModelArea),
         []
         {
             // No styles at all, so the outline array is the first place where anything can go
             // wrong.
             CModelArea area;
             area.OutlineElements.Add(std::unique_ptr<CFontElement>());
             return StoreObject(area);
         },
         "文件格式错误!", 1, noCheck},

        // Parts whose own record names another kind than the kind word they were read by.
        {"compound part whose record names a picture", RUNTIME_CLASS(CShapeBlock),
         []
         {
             auto part = Rectangle(RectF(0, 0, 80, 60));
             // Changes what the part says about itself, while the kind word put before it below
             // still says vector shape.
             part->Kind = KIND_PICTURE;
             return CompoundWithPart(KIND_SHAPEIMAGE, Recorded(*part));
         },
         nullptr, 0,
         [](CObject& o)
         {
             const auto& block = static_cast<CShapeBlock&>(o);
             ASSERT_EQ(block.Elements.GetSize(), 1);
             // The class follows the kind word in front of the part, not the kind inside its
             // record.
             EXPECT_NE(dynamic_cast<CShapeImage*>(block.Elements[0]->Child.get()), nullptr);
         }},
        {"nested compound part whose record names a vector shape", RUNTIME_CLASS(CShapeBlock),
         []
         {
             auto inner = TwoRectangles();
             // Here the outer block writes the kind word itself. The child must still come back as
             // a compound shape, although its own record says vector shape.
             inner->Kind = KIND_SHAPEIMAGE;
             CShapeBlock outer;
             outer.Elements.Add(Element(std::move(inner), RectF(0, 0, 80, 60)));
             return StoreObject(outer);
         },
         nullptr, 0,
         [](CObject& o)
         {
             const auto& block = static_cast<CShapeBlock&>(o);
             ASSERT_EQ(block.Elements.GetSize(), 1);
             EXPECT_NE(dynamic_cast<CShapeBlock*>(block.Elements[0]->Child.get()), nullptr);
         }},
        {"comic part whose outline record names another type", RUNTIME_CLASS(CCartoonImage),
         []
         {
             // The part's type word makes the outline's class; the outline's own record names a type no
             // reader knows.
             auto comic = OnePartComic();
             CFontElement& outline = *comic->Parts[0]->Shape;
             const std::int32_t typeWord = outline.TypeId;
             const std::int32_t unknown = 0x0002000F;
             // The type is stored twice, once as the part's type word and once in the outline's
             // own record. Setting it before storing puts the unknown value into both.
             outline.TypeId = unknown;
             Bytes bytes = StoreObject(*comic);
             const auto* u = reinterpret_cast<const std::uint8_t*>(&unknown);
             // The first match is the part's type word, which the reader needs before it can make
             // the outline. Putting the real type back there leaves the unknown value in the
             // outline's own record alone.
             const auto at = std::search(bytes.begin(), bytes.end(), u, u + 4);
             std::memcpy(&*at, &typeWord, 4);
             return bytes;
         },
         nullptr, 0,
         [](CObject& o)
         {
             const auto& comic = static_cast<CCartoonImage&>(o);
             ASSERT_EQ(comic.Parts.GetSize(), 1);
             EXPECT_NE(comic.Parts[0]->Shape, nullptr);
         }},

        {"page with a comic part of a negative version word", RUNTIME_CLASS(CCanvasUndo),
         []
         {
             // The version word of the comic's part (600 + leader type) follows its four box floats.
             CCanvasUndo page;
             // The one message expected is the page's, 页面格式错误!, and not the 图片格式错误! that a refused
             // comic gives when it is read alone.
             page.PageRect = RECT{0, 0, 400, 300};
             page.Elements.Add(OnePartComic());
             page.ZOrder.Add(0);
             Bytes bytes = StoreObject(page);
             const std::int32_t word = 600 + LEADER_STRAIGHT;
             // The leader type is added to both words alike, so just the version part changes,
             // from 600 to -100.
             const std::int32_t negative = -100 + LEADER_STRAIGHT;
             const auto* w = reinterpret_cast<const std::uint8_t*>(&word);
             const auto at = std::search(bytes.begin(), bytes.end(), w, w + 4);
             std::memcpy(&*at, &negative, 4);
             return bytes;
         },
         "页面格式错误!", 1, noCheck},
        {"legacy text whose face holds a NUL after a lead byte", RUNTIME_CLASS(CTextImage),
         []
         {
             // The face is the last field of the record.
             CTextImage text;
             text.Kind = KIND_TEXTIMAGE;
             text.Text = "AB";
             std::strcpy(text.Font.lfFaceName, "Fa");
             Bytes bytes = StoreObject(text);
             // The face "Fa" ends the record as three bytes, a length and two characters. They are
             // cut off and replaced by a longer face.
             bytes.resize(bytes.size() - 3);
             // The length 5 has to be given, because the text holds a NUL and would otherwise end
             // there. The byte before that NUL is a lead byte without its second half, and the
             // check expects it to be dropped, leaving "Fa".
             const ArchiveBytes face = ArchiveBytes().Str(CString("Fa\xE9\0x", 5));
             bytes.insert(bytes.end(), face.Bytes().begin(), face.Bytes().end());
             return bytes;
         },
         nullptr, 0,
         [](CObject& o) { EXPECT_EQ(CString(static_cast<CTextImage&>(o).Font.lfFaceName), "Fa"); }},

        // An old part (before version 7) is read with its own class schema, not its element's: the vector
        // shape's schema is one no old writer used, so the record carries none of the words that depend
        // on it and is flagged.
        {"compound part of version 5", RUNTIME_CLASS(CShapeBlock),
         []
         {
             // The part's record has version 5 while the compound shape around it has version 19,
             // so one load goes through both layouts.
             return CompoundWithPart(KIND_SHAPEIMAGE,
                                     BuildRecord(5, 8, Fields(KIND_SHAPEIMAGE, RectF(1, 2, 30, 40))));
         },
         nullptr, 1,
         [](CObject& o)
         {
             const auto& block = static_cast<CShapeBlock&>(o);
             ASSERT_EQ(block.Elements.GetSize(), 1);
             // The record is flagged with load error 1 but shows no message, and what was read,
             // such as the frame, must still be right.
             EXPECT_EQ(block.Elements[0]->Child->Frame, RectF(1, 2, 30, 40));
         }},

        // Style faces ending in a lone lead byte.
        {"style record whose face ends in a lone lead byte", RUNTIME_CLASS(CShapeImage),
         []
         {
             StyleRecordValues v;
             // 0x81 opens a two-byte character whose second byte is missing. Left in place it
             // would pair with whatever follows, the closing NUL included, so the reader is
             // expected to cut it off.
             v.face = "Face\x81";
             return ShapeWithStyle(DefaultStyleRecord(v)).Bytes();
         },
         nullptr, 0,
         [](CObject& o)
         {
             const auto& shape = static_cast<CShapeImage&>(o);
             ASSERT_EQ(shape.Styles.GetSize(), 1);
             EXPECT_EQ(CString(shape.Styles[0]->LogFont.lfFaceName), "Face");
             // Closed is stored after the style, so its value also shows that the shortened face
             // did not shift the reading.
             EXPECT_EQ(shape.Closed, TRUE);
         }},
        {"page whose legacy text has a face ending in a lone lead byte", RUNTIME_CLASS(CCanvasUndo),
         []
         {
             CCanvasUndo page;
             page.PageRect = RECT{0, 0, 400, 300};
             auto text = std::make_unique<CTextImage>();
             text->Kind = KIND_TEXTIMAGE;
             text->Text = "AB";
             text->Frame = RectF(10, 10, 80, 30);
             // Seven bytes: the five letters, the lone lead byte and the closing NUL.
             std::memcpy(text->Font.lfFaceName, "Arial\xB0", 7);
             page.Elements.Add(std::move(text));
             page.ZOrder.Add(0);
             return StoreObject(page);
         },
         nullptr, 0,
         [](CObject& o)
         {
             const auto& page = static_cast<CCanvasUndo&>(o);
             ASSERT_EQ(page.Elements.GetSize(), 1);
             // The page turns legacy text into word art while loading, so the element has another
             // class than the one that was stored. After saving it is word art already, and the
             // same check holds again.
             const auto* art = dynamic_cast<const CArtfont*>(page.Elements[0]);
             ASSERT_NE(art, nullptr);
             ASSERT_FALSE(art->Styles.IsEmpty());
             EXPECT_EQ(CString(art->Styles[0]->LogFont.lfFaceName), "Arial");
         }},

        // Stored numbers that never fit an integer.
        {"picture whose stored pixel size is beyond any integer", RUNTIME_CLASS(CRendImage),
         []
         {
             CRendImage picture;
             picture.Kind = KIND_PICTURE;
             picture.PictureName = "shown.png";
             picture.PicStore = STORE_STREAM;
             picture.Frame = RectF(0, 0, 40, 30);
             picture.CropRect = picture.CropBase = RectF(0, 0, 8, 6);
             picture.SourceWidth = 8;
             picture.SourceHeight = 6;
             // The largest int is about 2.1e9, and C++ leaves the conversion of a larger float or
             // of NaN to an integer undefined. The record still has to load and render; the real
             // picture is 8 by 6.
             picture.BitmapWidth = 2.9e29f;
             picture.BitmapHeight = std::numeric_limits<float>::quiet_NaN();
             return StoreObject(picture);
         },
         nullptr, 0, noCheck},

        {"group whose stretch makes its members' frames infinite", RUNTIME_CLASS(CBlockImage),
         []
         {
             auto picture = std::make_unique<CRendImage>();
             picture->Kind = KIND_PICTURE;
             picture->Frame = RectF(10, 20, 40, 30);
             // The unnamed rectangle is destroyed at the end of this statement, while the group is
             // stored after it.
             auto group = GroupTest::MakeGroup({picture.get(), Rectangle(RectF(60, 20, 30, 30)).get()});
             // The members are 30 high, so a crop height of 1e-6 stretches them by about 30 / 1e-6
             // = 3e7. Their own stored frames are ordinary numbers; the trouble comes from the
             // ratio.
             group->CropRect.Height = 1e-6f;
             return StoreObject(*group);
         },
         "图片格式错误!", 1, noCheck},
        {"group member with a corner beyond any page", RUNTIME_CLASS(CBlockImage),
         []
         {
             auto picture = std::make_unique<CRendImage>();
             picture->Kind = KIND_PICTURE;
             picture->Frame = RectF(10, 20, 40, 30);
             auto group = GroupTest::MakeGroup({picture.get()});
             // 3e30 is still a finite float, as the largest is about 3.4e38. A test for infinity
             // or NaN alone would let it through, so the reader needs a limit on the size as well.
             group->Members[0]->FrameCorners[1].X = 3e30f;
             return StoreObject(*group);
         },
         "图片格式错误!", 1, noCheck},
        {"comic whose leader point is not a number", RUNTIME_CLASS(CCartoonImage),
         []
         {
             auto comic = OnePartComic();
             // NaN compares false with any bound, so a check written as "greater than the limit"
             // does not catch it.
             comic->Parts[0]->Points[0].X = std::numeric_limits<float>::quiet_NaN();
             return StoreObject(*comic);
         },
         "图片格式错误!", 1, noCheck},
        {"comic whose text box is beyond any page", RUNTIME_CLASS(CCartoonImage),
         []
         {
             auto comic = OnePartComic();
             // As with the group corner above, the value is finite and must be refused for its
             // size.
             comic->Parts[0]->TextBox.Height = 4e28f;
             return StoreObject(*comic);
         },
         "图片格式错误!", 1, noCheck},
        // Rotations and skews that are no number turn every point of the object into none.
        {"comic whose rotation is not a number", RUNTIME_CLASS(CCartoonImage),
         []
         {
             auto comic = OnePartComic();
             // The angle is a double and belongs to the base record, not to the parts, which stay
             // ordinary here.
             comic->Angle = std::numeric_limits<double>::quiet_NaN();
             return StoreObject(*comic);
         },
         "图片格式错误!", 1, noCheck},
        {"picture of version 11 whose rotation is infinite", RUNTIME_CLASS(CRendImage),
         []
         {
             // Built by hand because storing an object writes the current layout, and this case
             // needs the one of version 11. The negative sign makes sure that both ends of the
             // range are tested.
             RecordFields f = Fields(KIND_PICTURE, RectF(0, 0, 40, 30));
             f.Angle = -std::numeric_limits<double>::infinity();
             return BuildRecord(11, 7, f).Bytes();
         },
         "图片格式错误!", 1, noCheck},
        {"vector shape whose skew is not a number", RUNTIME_CLASS(CShapeImage),
         []
         {
             auto shape = Rectangle(RectF(0, 0, 50, 40));
             shape->SkewX = std::numeric_limits<double>::quiet_NaN();
             return StoreObject(*shape);
         },
         "图片格式错误!", 1, noCheck},
        {"word art whose skew base is infinite", RUNTIME_CLASS(CArtfont),
         []
         {
             auto art = WordArt();
             // The text, frame and angle stay ordinary, so the refusal can come from the skew base
             // alone.
             art->SkewBase = std::numeric_limits<double>::infinity();
             return StoreObject(*art);
         },
         "图片格式错误!", 1, noCheck},
        {"picture whose skew y and z are not numbers", RUNTIME_CLASS(CRendImage),
         []
         {
             RecordFields f = Fields(KIND_PICTURE, RectF(0, 0, 40, 30));
             // Angle and SkewX stay 0 from Fields, so a reader that looked at just those two would
             // accept this record.
             f.SkewY = f.SkewZ = std::numeric_limits<double>::quiet_NaN();
             return BuildRecord(19, 7, f).Bytes();
         },
         "图片格式错误!", 1, noCheck},
        // An outline's design rectangle and corner radius place its handles: the outline's reader refuses
        // them with its own message, the comic passes the refusal on without one.
        {"comic part whose outline's design rectangle is beyond any page", RUNTIME_CLASS(CCartoonImage),
         []
         {
             auto comic = OnePartComic();
             auto outline = std::make_unique<CRoundRectangle>(10.0f);
             // The radius of 10 is ordinary, so the refusal has to come from the rectangle. Its
             // numbers are finite but far too large.
             outline->DesignRect = RectF(0, 6.9e22f, 4.5e30f, 6e28f);
             comic->Parts[0]->Shape = std::move(outline);
             return StoreObject(*comic);
         },
         "文件格式错误!", 1, noCheck},
        {"comic part whose round rectangle's corner radius is beyond any page", RUNTIME_CLASS(CCartoonImage),
         []
         {
             auto comic = OnePartComic();
             // The reverse of the case before: an ordinary rectangle of 300 by 300 and a radius
             // that is finite but far too large.
             auto outline = std::make_unique<CRoundRectangle>(6e28f);
             outline->DesignRect = RectF(0, 0, 300, 300);
             comic->Parts[0]->Shape = std::move(outline);
             return StoreObject(*comic);
         },
         "文件格式错误!", 1, noCheck},
        {"vector shape whose outline's design rectangle is not a number", RUNTIME_CLASS(CShapeImage),
         []
         {
             auto shape = Rectangle(RectF(0, 0, 50, 40));
             auto outline = std::make_unique<CRoundRectangle>(10.0f);
             // One bad number among four is enough: the origin and the height are ordinary.
             outline->DesignRect = RectF(0, 0, std::numeric_limits<float>::quiet_NaN(), 300);
             shape->OutlineElements.Add(std::move(outline));
             return StoreObject(*shape);
         },
         "文件格式错误!", 1, noCheck},
        {"word art whose shadow transparency is the least int", RUNTIME_CLASS(CArtfont),
         []
         {
             auto art = WordArt();
             for (const auto& style : art->Styles)
             {
                 style->ShadowType = 1;
                 // The least int has no positive counterpart: negating it overflows, and so does
                 // 100 minus it, which would be 2147483748 against a maximum of 2147483647. The
                 // record loads without a message, so copying and rendering have to cope with the
                 // value.
                 style->ShadowTransparency = std::numeric_limits<std::int32_t>::min();
             }
             return StoreObject(*art);
         },
         nullptr, 0, noCheck},

        // Records as the writers make them, one of each kind.
        {"picture", RUNTIME_CLASS(CRendImage),
         []
         {
             CRendImage picture;
             picture.Kind = KIND_PICTURE;
             picture.Frame = RectF(0, 0, 40, 30);
             return StoreObject(picture);
         },
         nullptr, 0, noCheck},
        {"word art", RUNTIME_CLASS(CArtfont), [] { return StoreObject(*WordArt()); }, nullptr, 0, noCheck},
        {"vector shape", RUNTIME_CLASS(CShapeImage),
         [] { return StoreObject(*Rectangle(RectF(0, 0, 50, 40))); }, nullptr, 0, noCheck},
        {"compound shape in a compound shape", RUNTIME_CLASS(CShapeBlock),
         []
         {
             auto outer = TwoRectangles();
             // The nested block is added after TwoRectangles has updated the bounds, so its
             // rectangle is given here and not left empty.
             outer->Elements.Add(Element(TwoRectangles(), RectF(0, 0, 30, 30)));
             return StoreObject(*outer);
         },
         nullptr, 0, noCheck},
        {"comic", RUNTIME_CLASS(CCartoonImage), [] { return StoreObject(*OnePartComic()); }, nullptr, 0,
         noCheck},
        {"comic with a round rectangle turned and skewed", RUNTIME_CLASS(CCartoonImage),
         []
         {
             auto comic = OnePartComic();
             // More than two full turns, as -725.5 is -720 - 5.5. The check asks for exactly this
             // value back, so the reader must neither refuse it nor reduce it to one turn.
             comic->Angle = -725.5;
             comic->SkewX = comic->SkewY = 30;
             comic->Parts[0]->Shape = std::make_unique<CRoundRectangle>(20.0f);
             // Large and partly negative, yet accepted: it marks the other side of the limit that
             // refuses the rectangles of 1e28 and more above.
             comic->Parts[0]->Shape->DesignRect = RectF(-1e6f, -5e5f, 1e6f, 1e6f);
             return StoreObject(*comic);
         },
         nullptr, 0,
         [](CObject& o)
         {
             const auto& comic = static_cast<CCartoonImage&>(o);
             EXPECT_EQ(comic.Angle, -725.5);
             ASSERT_EQ(comic.Parts.GetSize(), 1);
             EXPECT_EQ(comic.Parts[0]->Shape->DesignRect, RectF(-1e6f, -5e5f, 1e6f, 1e6f));
             EXPECT_EQ(static_cast<CRoundRectangle&>(*comic.Parts[0]->Shape).CornerRadius, 20.0f);
         }},
        {"group of every kind", RUNTIME_CLASS(CBlockImage),
         []
         {
             auto legacy = std::make_unique<CTextImage>();
             // The kind is set by hand here, as for the other legacy texts and the pictures of
             // this table.
             legacy->Kind = KIND_TEXTIMAGE;
             legacy->Text = "T";
             legacy->Frame = RectF(0, 50, 30, 20);
             auto picture = std::make_unique<CRendImage>();
             picture->Kind = KIND_PICTURE;
             picture->Frame = RectF(50, 0, 20, 20);
             // The unnamed members are destroyed when this statement ends, so nothing after it may
             // reach them through the pointers passed in.
             auto group =
                 GroupTest::MakeGroup({picture.get(), WordArt().get(), Rectangle(RectF(0, 0, 30, 30)).get(),
                                       TwoRectangles().get(), OnePartComic().get(), legacy.get()});
             return StoreObject(*group);
         },
         nullptr, 0, noCheck},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The load error is global and outlasts a case. Without the reset, a flagged record would
        // make the next one look flagged too.
        theEnvParam.LoadError = 0;
        Boxes.Clear();
        ReadResult first = Read(c.runtimeClass, c.record());
        EXPECT_EQ(first.loaded, c.message == nullptr);
        EXPECT_EQ(theEnvParam.LoadError, c.loadError);
        if (c.message)
            EXPECT_EQ(Boxes.Texts(), std::vector<CString>{CString(c.message)});
        else
        {
            EXPECT_TRUE(Boxes.Texts().empty());
            // A record can load without a complaint and still leave bytes over or take some too
            // many. This is what catches it.
            EXPECT_TRUE(first.inStep) << "the record was read out of step";
            c.check(*first.object);
        }

        // Refused objects go through this too: whatever state the reader left them in must bear
        // copying, rendering and destruction.
        CopyAndRender(*first.object);
        if (!first.loaded)
            continue;

        // Saved, it reads back to the same record, without a flag.
        const Bytes saved = StoreObject(*first.object);
        theEnvParam.LoadError = 0;
        Boxes.Clear();
        ReadResult again = Read(c.runtimeClass, saved);
        EXPECT_TRUE(again.loaded);
        EXPECT_TRUE(again.inStep);
        // This holds even for a case that was flagged at first, such as the version 5 part: saving
        // writes the current layout, and that has to read without a flag.
        EXPECT_EQ(theEnvParam.LoadError, 0);
        EXPECT_TRUE(Boxes.Texts().empty());
        // The expectations above do not end the test, so a failed case is left here and the
        // remaining ones still run.
        if (!again.loaded)
            continue;
        c.check(*again.object);
        // Saving once may change the bytes, but saving again must not: a difference here means
        // that a field is lost or altered between writing and reading.
        EXPECT_EQ(StoreObject(*again.object), saved);
        CopyAndRender(*again.object);
    }
}

TEST_F(DamagedRecordsTest, AComicOfNextToNoCropRectangleRenders)
{
    // The parts follow the frame by the ratio of frame to crop rectangle: their text boxes grow beyond any
    // float, and the empty part's hint takes its height from one.
    auto comic = OnePartComic();
    // A frame about 100 wide over 1e-38 gives a ratio of about 1e40, past the largest float of
    // about 3.4e38, so sizes turn infinite during layout although each stored number is finite.
    comic->CropRect = RectF(0, 0, 1e-38f, 1e-38f);
    ReadResult read = Read(RUNTIME_CLASS(CCartoonImage), StoreObject(*comic));
    // The record must load, since the stored numbers themselves are in range. That makes rendering
    // the step that meets the infinite sizes.
    ASSERT_TRUE(read.loaded);
    CopyAndRender(*read.object);
}

} // namespace
