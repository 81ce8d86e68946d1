/*
 * Tests CRendImage, the picture object of a calendar page: its defaults, copying, style exchange,
 * effect margins, geometry, resource names and drawing. One table of fields drives both the
 * default and the copy tests, so a single row states a field's default, a changed value and
 * whether a copy carries it. Most of the other tests run small tables of literal input and
 * expected output through a fresh object per row. Style tests pass data through the global
 * theEnvParam: CopyFormat writes an object's style into it, and ApplyFormat reads the flagged
 * parts back and clears the flags. The fixture therefore saves and restores the parts of that
 * global the tests write. Small subclasses override one virtual method each to record a call or
 * supply an outline or bitmap.
 */
#include "Calendar/pageobjects/CRendImage.h"

#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "tests/Calendar/settings/StyleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace
{

// The Text overloads turn values of different types into strings, so that one table can compare
// all fields with the same EXPECT_EQ and print a readable mismatch.
std::string Text(const RectF& r)
{
    std::ostringstream s;
    s << r.X << "," << r.Y << "," << r.Width << "," << r.Height;
    return s.str();
}
std::string Text(const PointF& p)
{
    std::ostringstream s;
    s << p.X << "," << p.Y;
    return s.str();
}
// Also serves the int, BOOL and float fields, which convert to double implicitly. The stream
// prints six significant digits, so a test value must differ from its default within those digits
// to be told apart.
std::string Text(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}
std::string Text(const CString& v)
{
    return std::string(v.GetString());
}
// Joins the four parts with a bar, so a mismatch in one part of a resource reference shows up in
// the compared text.
std::string Text(const CResImage& r)
{
    return Text(r.Name) + "|" + Text(r.ResType) + "|" + Text(r.StoreKind) + "|" + Text(r.PathMode);
}

::testing::AssertionResult RectNear(const RectF& actual, const RectF& expected, float tolerance = 1e-3f)
{
    // Compares each component on its own, so the tolerance is per edge or size and not a total. A
    // NaN in one of them makes its comparison false and the result a failure.
    if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance &&
        std::fabs(actual.Width - expected.Width) <= tolerance &&
        std::fabs(actual.Height - expected.Height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Text(actual) << " is not near " << Text(expected);
}

// One base field: how to give it a value other than its default, how to read it, and whether
// CopyAttributesTo carries it.
struct FieldCase
{
    // Printed with each failed expectation, since the loops over the table would otherwise not
    // show which field was wrong.
    const char* Name;
    // The expected text of the field in a newly built object. It is also what a copy must show
    // when Copied is false, so the target of a copy has to start with its defaults.
    std::string Default;
    std::function<void(CRendImage&)> Set;
    std::function<std::string(const CRendImage&)> Get;
    // False means that the field must keep its default in the target, although the source holds
    // another value.
    bool Copied;
};

// Builds one row from a member name: #name gives the text for messages, and the two lambdas write
// and read that same member. The lambdas capture nothing, so the value must be an expression that
// needs no local variable. A new base field needs one line in the table below.
#define FIELD(name, def, value, copied)                                                                      \
    FieldCase                                                                                                \
    {                                                                                                        \
#name, Text(def),                                                                                    \
            [](CRendImage & o) { o.name = value; }, [](const CRendImage& o) { return Text(o.name); }, copied \
    }

std::vector<FieldCase> FieldTable()
{
    // Differs from the reference value below in all four parts, so a copy that drops one of them
    // is noticed.
    CResImage changed;
    changed.Name = "mask.png";
    changed.ResType = 8;
    changed.StoreKind = 2;
    changed.PathMode = 2;
    // The state of both resource references in a new object: ResType 3, StoreKind 1 and PathMode
    // 1, with the name left as CResImage sets it.
    CResImage reference;
    reference.ResType = 3;
    reference.StoreKind = 1;
    reference.PathMode = 1;
    // The two ResImage rows are written out because their setters need the local variable. They
    // capture it by value, as the functions are called after this function has returned. The rows
    // with false at the end are fields that must stay behind when attributes are copied.
    return {
        FIELD(PictureName, CString(""), "photo.jpg", true),
        FIELD(OriginalName, CString(""), "source.jpg", true),
        FIELD(Memo, CString(""), "a note", true),
        FieldCase{"ResImage1", Text(reference), [changed](CRendImage& o) { o.ResImage1 = changed; },
                  [](const CRendImage& o) { return Text(o.ResImage1); }, true},
        FieldCase{"ResImage2", Text(reference), [changed](CRendImage& o) { o.ResImage2 = changed; },
                  [](const CRendImage& o) { return Text(o.ResImage2); }, true},
        FIELD(SourceWidth, 0.0, 640.0f, true),
        FIELD(SourceHeight, 0.0, 480.0f, true),
        FIELD(Frame, RectF(), RectF(1, 2, 3, 4), true),
        FIELD(CropRect, RectF(), RectF(5, 6, 7, 8), true),
        FIELD(CropBase, RectF(), RectF(9, 10, 11, 12), true),
        FIELD(BitmapWidth, 0.0, 13.0f, true),
        FIELD(BitmapHeight, 0.0, 14.0f, true),
        FIELD(RenderRect, RectF(), RectF(-1, -2, 30, 40), true),
        FIELD(CropAnchorX, 0.0, 15.0f, true),
        FIELD(CropAnchorY, 0.0, 16.0f, true),
        FIELD(CropRecenter, -1, 1, true),
        FIELD(Angle, 0.0, 45.5, true),
        FIELD(SkewX, 0.0, 1.5, true),
        FIELD(SkewY, 0.0, 2.5, true),
        FIELD(SkewBase, 0.0, 3.5, true),
        FIELD(SkewZ, 0.0, 4.5, true),
        FIELD(PictureScale, 1.0, 2.0f, true),
        FIELD(ModelAreaIndex, -1, 3, true),
        FIELD(Kind, 1, KIND_SHAPEIMAGE, true),
        FIELD(Deleted, 0, TRUE, true),
        FIELD(FlipFlags, 0, 3, true),
        FIELD(QuarterTurns, 0, 2, true),
        FIELD(ClipMode, 0, 4, true),
        FIELD(StyleFlag, 0, 7, true),
        FIELD(Transparency, 0, 40, true),
        FIELD(PicStore, 1, 2, true),
        FIELD(PlacePending, 0, TRUE, true),
        FIELD(Dirty, 0, TRUE, true),
        FIELD(BackdropFlag, 0, 1, true),
        FIELD(Spare1, -1, 9, true),
        FIELD(PageSide, 1, 2, true),
        FIELD(LayerKey, -1, 5, true),
        FIELD(ShapeId, -1, 700, true),
        FIELD(AdjustHandle, -1, 4, false),
        FIELD(AdjustElement, -1, 1, false),
        FIELD(OutlineLayout, 0, 2, false),
        FIELD(AdjustPos, PointF(), PointF(1, 1), false),
        FIELD(AdjustTrackStart, PointF(), PointF(2, 2), false),
        FIELD(AdjustTrackEnd, PointF(), PointF(3, 3), false),
        FIELD(ObjectVersion, 0, 19, false),
        FIELD(Rendering, 0, TRUE, false),
    };
}

// The change flags as pointers to members, so a test can loop over them. They are the same twenty
// flags, in the same order, as the rows of the ApplyFormat table further down; a new flag belongs
// in both places.
int CEnvParam::*const ChangeFlags[] = {
    &CEnvParam::AlignChanged,
    &CEnvParam::DirectionChanged,
    &CEnvParam::SpacingChanged,
    &CEnvParam::FaceChanged,
    &CEnvParam::SizeChanged,
    &CEnvParam::BoldChanged,
    &CEnvParam::ItalicChanged,
    &CEnvParam::FillChanged,
    &CEnvParam::LineColorChanged,
    &CEnvParam::LineStyleChanged,
    &CEnvParam::LineWidthChanged,
    &CEnvParam::TransparencyChanged,
    &CEnvParam::ShadowColorChanged,
    &CEnvParam::ShadowTypeChanged,
    &CEnvParam::ShadowOffsetXChanged,
    &CEnvParam::ShadowOffsetYChanged,
    &CEnvParam::ShadowTransparencyChanged,
    &CEnvParam::ShadowFadeChanged,
    &CEnvParam::StyleFlagChanged,
    &CEnvParam::SameHeightChanged,
};

// Isolates the tests from each other: theEnvParam is global, and both CopyFormat and ApplyFormat
// change it.
class CRendImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A flag left set by an earlier test would make ApplyFormat copy more than the test at
        // hand asks for. StyleChanged is reset separately, as ApplyFormat does not clear it.
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.StyleChanged = 0;
        m_savedShapeId = theEnvParam.CurrentShapeId;
        m_savedStyleFlag = theEnvParam.CurrentStyleFlag;
        // The copy below and many tests dereference CurrentStyle, so one is created when there is
        // none. It stays in place after the test.
        if (!theEnvParam.CurrentStyle)
            theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
        // Saves the contents and not the pointer, because the tests write into the current style
        // object itself.
        m_savedStyle = std::make_unique<CFontstyle>();
        m_savedStyle->Copy(*theEnvParam.CurrentStyle);
    }
    void TearDown() override
    {
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.StyleChanged = 0;
        theEnvParam.CurrentShapeId = m_savedShapeId;
        theEnvParam.CurrentStyleFlag = m_savedStyleFlag;
        // Writes the saved values back into the existing object. This needs CurrentStyle to be
        // non-null at the end of each test.
        theEnvParam.CurrentStyle->Copy(*m_savedStyle);
    }
    int m_savedShapeId = 0;
    int m_savedStyleFlag = 0;
    std::unique_ptr<CFontstyle> m_savedStyle;
};

// Reads each table field from an untouched object, then checks what the table cannot express: the
// owned pointers are null and the lists are empty.
TEST_F(CRendImageTest, NewObjectHasTheDefaultOfEveryField)
{
    CRendImage object;
    for (const FieldCase& field : FieldTable())
        EXPECT_EQ(field.Get(object), field.Default) << field.Name;
    EXPECT_EQ(object.CacheBitmap, nullptr);
    EXPECT_EQ(object.OutlineMatrix, nullptr);
    EXPECT_TRUE(object.Styles.IsEmpty());
    EXPECT_TRUE(object.OutlineElements.IsEmpty());
    EXPECT_TRUE(object.FreehandPoints.IsEmpty());
    EXPECT_TRUE(object.IsEditable());
    // Rendering and Deleted are set one at a time, to show that either of them alone makes the
    // object not editable.
    object.Rendering = TRUE;
    EXPECT_FALSE(object.IsEditable());
    object.Rendering = FALSE;
    object.Deleted = TRUE;
    EXPECT_FALSE(object.IsEditable());
}

// A source with every field changed, one style, one outline element, an outline matrix and a cached
// bitmap; returned with the table used to change it.
std::unique_ptr<CRendImage> FullSource()
{
    // The table also sets Deleted and Rendering, so the copy tests show that copying works from an
    // object that is not editable, too.
    auto source = std::make_unique<CRendImage>();
    for (const FieldCase& field : FieldTable())
        field.Set(*source);
    auto style = std::make_unique<CFontstyle>();
    style->FillColor = 0x123456;
    source->Styles.Add(std::move(style));
    // Two points are enough to recognise the polyline in the copy, where the point count is
    // checked again.
    const PointF points[] = {{0, 0}, {300, 300}};
    source->OutlineElements.Add(std::make_unique<CFontPolyline>(points, 2));
    // An identity matrix with offset 7, 8. A copied matrix is recognised by the offset 7, which a
    // fresh identity matrix would not have.
    source->OutlineMatrix = std::make_unique<Gdiplus::Matrix>(1.0f, 0.0f, 0.0f, 1.0f, 7.0f, 8.0f);
    source->CacheBitmap = std::make_unique<Gdiplus::Bitmap>(4, 3);
    // One opaque green pixel off the diagonal in a 4 by 3 bitmap: a copy with the right size but
    // without its pixels, or with x and y swapped, would fail.
    source->CacheBitmap->SetPixel(2, 1, Gdiplus::Color(0xFF00FF00));
    // Gives the source a freehand point, so that the empty list expected in the copy really shows
    // that the points are left behind.
    source->FreehandPoints.Add(PointF(1, 2));
    return source;
}

// Shared by the CopyAttributesTo and Clone tests, which differ only in the outline matrix. Styles
// and outline elements are left to the callers, since their number depends on what the target held
// before.
void ExpectCopied(const CRendImage& source, const CRendImage& copy, bool withMatrix)
{
    // A copied field must equal the source's value, and one that is not copied must still show the
    // default. ModelAreaIndex, for example, goes from -1 to 3, while AdjustHandle stays -1
    // although the source has 4.
    for (const FieldCase& field : FieldTable())
        EXPECT_EQ(field.Get(copy), field.Copied ? field.Get(source) : field.Default) << field.Name;
    EXPECT_TRUE(copy.FreehandPoints.IsEmpty());
    // A failed ASSERT leaves only this helper, not the calling test. It stands here because the
    // next lines dereference the bitmap.
    ASSERT_TRUE(copy.CacheBitmap);
    EXPECT_NE(copy.CacheBitmap.get(), source.CacheBitmap.get());
    EXPECT_EQ(copy.CacheBitmap->GetWidth(), 4u);
    EXPECT_EQ(copy.CacheBitmap->GetHeight(), 3u);
    EXPECT_EQ(copy.CacheBitmap->Pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(copy.OutlineMatrix != nullptr, withMatrix);
    if (withMatrix)
    {
        EXPECT_EQ(copy.OutlineMatrix->OffsetX(), 7.0f);
    }
}

TEST_F(CRendImageTest, CopyAttributesCarriesTheBaseFieldsAndAppendsOutlineAndStyles)
{
    std::unique_ptr<CRendImage> source = FullSource();
    CRendImage target;
    // A style already in the target, which shows that copying appends to the list and does not
    // replace it.
    target.Styles.Add(std::make_unique<CFontstyle>());
    source->CopyAttributesTo(&target);
    ExpectCopied(*source, target, true);
    // What the target held stays in front; the copies are its own objects.
    ASSERT_EQ(target.Styles.GetSize(), 2);
    EXPECT_EQ(target.Styles[0]->FillColor, CFontstyle().FillColor);
    EXPECT_EQ(target.Styles[1]->FillColor, 0x123456u);
    // Different pointers with equal content: each object owns its styles, so a shared pointer
    // would be deleted twice.
    EXPECT_NE(target.Styles[1], source->Styles[0]);
    ASSERT_EQ(target.OutlineElements.GetSize(), 1);
    EXPECT_NE(target.OutlineElements[0], source->OutlineElements[0]);
    EXPECT_EQ(static_cast<CFontPolyline*>(target.OutlineElements[0])->Points.GetSize(), 2);

    // The copy's pixels are its own once either side changes.
    target.CacheBitmap->SetPixel(0, 0, Gdiplus::Color(0xFFFF0000));
    // The write went to the target, so the source's pixel, which was never set, still reads as 0.
    EXPECT_EQ(source->CacheBitmap->Pixel(0, 0), 0u);
}

// Clone gives the same fields, bitmap, styles and outline elements as CopyAttributesTo into a new
// object. The matrix is the difference, which is why false is passed to the helper.
TEST_F(CRendImageTest, CloneIsAPictureWithTheSameAttributesButNoOutlineMatrix)
{
    std::unique_ptr<CRendImage> source = FullSource();
    std::unique_ptr<CRendImage> copy = source->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CRendImage));
    ExpectCopied(*source, *copy, false);
    EXPECT_EQ(copy->Styles.GetSize(), 1);
    EXPECT_EQ(copy->OutlineElements.GetSize(), 1);

    // The cached bitmap is optional: a source without one must still clone, with a null bitmap in
    // the result.
    source->CacheBitmap.reset();
    EXPECT_EQ(source->Clone()->CacheBitmap, nullptr);
}

// CopyFormat works in two steps: it makes sure that the object has a style, then publishes that
// style with the shape id and style flag in theEnvParam. Both the object and the global are
// checked.
TEST_F(CRendImageTest, CopyFormatGivesAnObjectWithoutStyleTheFormatStyle)
{
    CRendImage object;
    object.ShapeId = 705;
    object.StyleFlag = 3;
    object.CopyFormat();
    ASSERT_EQ(object.Styles.GetSize(), 1);
    const CFontstyle& style = *object.Styles[0];
    // The style made for an object without one has FillType -1, LineStyle 5, LineWidth 10 and
    // shadow offsets of 20. The same width and fill type must then appear in the current style.
    EXPECT_EQ(style.FillType, -1);
    EXPECT_EQ(style.FillColor, theEnvParam.StandardColors[7]);
    EXPECT_EQ(style.LineStyle, 5);
    EXPECT_EQ(style.LineWidth, 10.0f);
    EXPECT_EQ(style.ShadowOffsetX, 20.0f);
    EXPECT_EQ(style.ShadowOffsetY, 20.0f);
    EXPECT_EQ(theEnvParam.CurrentStyle->LineWidth, 10.0f);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillType, -1);
    EXPECT_EQ(theEnvParam.CurrentShapeId, 705);
    EXPECT_EQ(theEnvParam.CurrentStyleFlag, 3);

    // A second copy keeps the style the object has.
    object.Styles[0]->LineWidth = 2.0f;
    object.CopyFormat();
    EXPECT_EQ(object.Styles.GetSize(), 1);
    EXPECT_EQ(theEnvParam.CurrentStyle->LineWidth, 2.0f);
}

// Puts the compared style fields into one string, so a single expectation finds a change in the
// flagged field as well as an unwanted change elsewhere. A texture is represented by its name
// alone. A style field missing here goes unnoticed in the ApplyFormat test.
std::string StyleText(const CFontstyle& s)
{
    std::ostringstream t;
    // lfItalic is a byte and would be written as a character, so it is converted to int to appear
    // as a number.
    t << s.CharSpacing << "|" << s.LogFont.lfWeight << "|" << int(s.LogFont.lfItalic) << "|"
      << s.LogFont.lfFaceName << "|" << s.LogFont.lfHeight << "|" << s.FillType << "|" << s.FillColor << "|"
      << s.FillColor2 << "|" << s.FillTransparency << "|" << s.FillTransparencyEnd << "|" << s.GradientStyle
      << "|" << s.HatchStyle << "|" << s.Texture.Name.GetString() << "|" << s.LineStyle << "|" << s.LineWidth
      << "|" << s.LineColor << "|" << s.ShadowType << "|" << s.ShadowTransparency << "|" << s.ShadowColor
      << "|" << s.ShadowOffsetX << "|" << s.ShadowOffsetY << "|" << s.ShadowFade << "|" << s.SameHeight;
    return t.str();
}

// Sets one flag at a time and compares the whole style with an expectation built by hand. Because
// the current style differs everywhere, a part copied without its flag changes the text and fails
// the row.
TEST_F(CRendImageTest, ApplyFormatCopiesOnlyTheFlaggedPartOfTheCurrentStyle)
{
    // The current style differs from the object's in every field.
    CFontstyle& current = *theEnvParam.CurrentStyle;
    MakeEveryPartDifferent(current);
    theEnvParam.CurrentStyleFlag = 6;
    theEnvParam.CurrentShapeId = 712;

    // Expected changes a copy of the object's style, its first argument, in the way that
    // ApplyFormat should for this flag. The second argument is the current style.
    struct Row
    {
        int CEnvParam::*Flag;
        std::function<void(CFontstyle&, const CFontstyle&)> Expected;
    };
    // An empty function means that the flag leaves the style as it was. This holds for alignment
    // and direction, and for the style flag, whose effect is on the object and is checked
    // separately below.
    const Row rows[] = {
        {&CEnvParam::AlignChanged, [](CFontstyle&, const CFontstyle&) {}},
        {&CEnvParam::DirectionChanged, [](CFontstyle&, const CFontstyle&) {}},
        {&CEnvParam::SpacingChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.CharSpacing = c.CharSpacing; }},
        {&CEnvParam::FaceChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.SetFaceName(c.LogFont.lfFaceName); }},
        {&CEnvParam::SizeChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.LogFont.lfHeight = c.LogFont.lfHeight; }},
        {&CEnvParam::BoldChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.LogFont.lfWeight = c.LogFont.lfWeight; }},
        {&CEnvParam::ItalicChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.LogFont.lfItalic = c.LogFont.lfItalic; }},
        {&CEnvParam::FillChanged, [](CFontstyle& e, const CFontstyle& c) { c.CopyFillTo(&e); }},
        {&CEnvParam::LineColorChanged,
         [](CFontstyle& e, const CFontstyle& c)
         {
             e.LineStyle = 0; // an object without an outline gets a solid one
             e.LineColor = c.LineColor;
         }},
        {&CEnvParam::LineStyleChanged, [](CFontstyle& e, const CFontstyle& c) { e.LineStyle = c.LineStyle; }},
        {&CEnvParam::LineWidthChanged, [](CFontstyle& e, const CFontstyle& c) { e.LineWidth = c.LineWidth; }},
        {&CEnvParam::TransparencyChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.FillTransparency = c.FillTransparency; }},
        {&CEnvParam::ShadowColorChanged,
         [](CFontstyle& e, const CFontstyle& c)
         {
             e.ShadowColor = c.ShadowColor;
             e.ShadowType = 1; // a colour chosen for no shadow turns the shadow on
         }},
        {&CEnvParam::ShadowTypeChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.ShadowType = c.ShadowType; }},
        {&CEnvParam::ShadowOffsetXChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.ShadowOffsetX = c.ShadowOffsetX; }},
        {&CEnvParam::ShadowOffsetYChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.ShadowOffsetY = c.ShadowOffsetY; }},
        {&CEnvParam::ShadowTransparencyChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.ShadowTransparency = c.ShadowTransparency; }},
        {&CEnvParam::ShadowFadeChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.ShadowFade = c.ShadowFade; }},
        {&CEnvParam::StyleFlagChanged, [](CFontstyle&, const CFontstyle&) {}},
        {&CEnvParam::SameHeightChanged,
         [](CFontstyle& e, const CFontstyle& c) { e.SameHeight = c.SameHeight; }},
    };
    // Makes a change to the number of rows visible: a flag added or dropped needs this count
    // changed as well.
    ASSERT_EQ(std::size(rows), 20u);
    for (const Row& row : rows)
    {
        // A new object for each row, so the result of one flag cannot hide that of the next.
        CRendImage object;
        object.PictureName = "effect.png";
        object.OriginalName = "source.png";
        object.Transparency = 25;
        object.StyleFlag = 1;
        auto style = std::make_unique<CFontstyle>();
        // No outline and no shadow at the start, so that the side effects of the two colour flags
        // can be seen: a line colour moves LineStyle from 5 to 0, and a shadow colour moves
        // ShadowType from 0 to 1.
        style->LineStyle = 5;
        style->ShadowType = 0;
        CFontstyle expected;
        // The expectation starts as a copy of the object's style and is taken before the move,
        // after which the local pointer is empty.
        expected.Copy(*style);
        object.Styles.Add(std::move(style));
        row.Expected(expected, current);

        theEnvParam.StyleChanged = 1;
        // The dot binds more tightly than the pointer-to-member operator, so row.Flag is read
        // first and then selects the member of theEnvParam.
        theEnvParam.*row.Flag = 1;
        object.ApplyFormat(FALSE);

        const bool styleFlagRow = row.Flag == &CEnvParam::StyleFlagChanged;
        SCOPED_TRACE(testing::Message() << "flag row " << (&row - rows));
        EXPECT_EQ(StyleText(*object.Styles[0]), StyleText(expected));
        // The style flag row alone changes the object's own fields: StyleFlag goes from 1 to 6,
        // the picture returns from effect.png to its original source.png, and the transparency of
        // 25 is reset to 0.
        EXPECT_EQ(object.StyleFlag, styleFlagRow ? 6 : 1);
        EXPECT_EQ(object.PictureName, styleFlagRow ? CString("source.png") : CString("effect.png"));
        EXPECT_EQ(object.Transparency, styleFlagRow ? 0 : 25);
        // The shape id is taken over in every row, so it depends on no flag.
        EXPECT_EQ(object.ShapeId, 712);
        // ApplyFormat uses up the flag but leaves StyleChanged at 1; resetting that one is left to
        // the caller.
        EXPECT_EQ(theEnvParam.*row.Flag, 0);
        EXPECT_EQ(theEnvParam.StyleChanged, 1);
    }
}

TEST_F(CRendImageTest, ApplyFormatClearsAllTwentyFlagsAndRefusesAnObjectWithoutStyle)
{
    CRendImage object;
    theEnvParam.SetStyleChangeFlags(1);
    theEnvParam.CurrentShapeId = 720;
    // The exception must come before anything is changed: the object keeps shape id -1 and an
    // empty style list, and the flag read afterwards is still 1, so the pending change is not
    // lost.
    EXPECT_THROW(object.ApplyFormat(FALSE), CInvalidArgException);
    EXPECT_TRUE(object.Styles.IsEmpty());
    EXPECT_EQ(object.ShapeId, -1);
    EXPECT_EQ(theEnvParam.LineColorChanged, 1);

    // With a style added, the same pending flags go through. All twenty are then zero, and the
    // shape id is the current one, 720.
    object.Styles.Add(std::make_unique<CFontstyle>());
    object.ApplyFormat(FALSE);
    for (int CEnvParam::*flag : ChangeFlags)
        EXPECT_EQ(theEnvParam.*flag, 0);
    EXPECT_EQ(object.ShapeId, 720);
}

// Records the outline rebuilds that ApplyFormat asks for.
class RecordingShape : public CRendImage
{
public:
    // Replaces the real rebuild, so the test sees only whether ApplyFormat called it and with
    // which id.
    BOOL SetShape(int shapeId) override
    {
        Rebuilt.push_back(shapeId);
        return TRUE;
    }
    std::vector<int> Rebuilt;
};

// The argument of ApplyFormat decides about the rebuild. The first call already sets the shape id
// to 733, and the second still rebuilds, so an unchanged id is no reason to skip it. One entry in
// the list also rules out a double rebuild.
TEST_F(CRendImageTest, ApplyFormatRebuildsTheOutlineOnlyWhenAsked)
{
    RecordingShape shape;
    shape.Styles.Add(std::make_unique<CFontstyle>());
    theEnvParam.CurrentShapeId = 733;
    shape.ApplyFormat(FALSE);
    EXPECT_TRUE(shape.Rebuilt.empty());
    shape.ApplyFormat(TRUE);
    EXPECT_EQ(shape.Rebuilt, std::vector<int>{733});
}

// Checks the line colour with literal values, apart from the table. StyleChanged is 0 here, as
// SetUp left it, which shows that ApplyFormat goes by the single flags.
TEST_F(CRendImageTest, LineColourGivesAnObjectWithoutOutlineASolidLine)
{
    CRendImage object;
    auto style = std::make_unique<CFontstyle>();
    style->LineStyle = 5;
    object.Styles.Add(std::move(style));
    theEnvParam.CurrentStyle->LineColor = 0x00FF00;
    theEnvParam.CurrentShapeId = 701;
    theEnvParam.LineColorChanged = 1;
    object.ApplyFormat(FALSE);
    EXPECT_EQ(object.Styles[0]->LineStyle, 0);
    EXPECT_EQ(object.Styles[0]->LineColor, 0x00FF00u);
    EXPECT_EQ(object.ShapeId, 701);
}

// A compound-shape stand-in whose combined outline is a rectangle inside the target.
class CombinedShape : public CRendImage
{
public:
    void AddCombinedPath(Gdiplus::GraphicsPath* path, const RectF& rect) override
    {
        // Insets the outline by 10 on each side: a frame of 0, 0, 100, 100 gives the rectangle 10,
        // 10, 80, 80.
        path->AddRectangle(RectF(rect.X + 10, rect.Y + 10, rect.Width - 20, rect.Height - 20));
    }
};

// Covers which objects get a margin for the pen and how large it is. With a line width of 3 a
// measured side gets 2 and an unmeasured side keeps the default of 4. A picture gets a margin only
// with both a fill and an outline, while a shape needs just the outline.
TEST_F(CRendImageTest, EffectBoundsOfThePenByKindAndOutline)
{
    struct Row
    {
        const char* Name;
        int Kind;
        RectF Frame;
        int FillType;
        int LineStyle;
        float LineWidth;
        bool InsetOutline; // a polyline narrower than the frame
        // A RectF used as four margins: X and Y are zero or negative and reach left and up, Width
        // and Height are zero or positive and reach right and down.
        RectF Expected;    // left, top, right, bottom margins
    };
    // In the narrow rows the frame is 5 wide and 50 high: left and right keep the default of 4,
    // even with an inset outline, while top and bottom are measured as 2. The mirrored frame must
    // give the same margins as the upright one.
    const Row rows[] = {
        {"picture without fill", KIND_PICTURE, {0, 0, 100, 50}, -1, 0, 3.0f, false, {0, 0, 0, 0}},
        {"picture with outline", KIND_PICTURE, {0, 0, 100, 50}, 1, 0, 3.0f, false, {-2, -2, 2, 2}},
        {"picture without outline", KIND_PICTURE, {0, 0, 100, 50}, 1, 5, 3.0f, false, {0, 0, 0, 0}},
        {"shape", KIND_SHAPEIMAGE, {0, 0, 100, 50}, -1, 0, 3.0f, false, {-2, -2, 2, 2}},
        {"mirrored shape", KIND_SHAPEIMAGE, {100, 50, -100, -50}, -1, 0, 3.0f, false, {-2, -2, 2, 2}},
        {"narrow shape keeps the default",
         KIND_SHAPEIMAGE,
         {0, 0, 5, 50},
         -1,
         0,
         3.0f,
         false,
         {-4, -2, 4, 2}},
        {"narrow shape with any outline", KIND_SHAPEIMAGE, {0, 0, 5, 50}, -1, 0, 3.0f, true, {-4, -2, 4, 2}},
        {"outline inside the frame", KIND_SHAPEIMAGE, {0, 0, 100, 100}, -1, 0, 3.0f, true, {0, -2, 0, 2}},
        {"word art has no pen margin here", KIND_ARTFONT, {0, 0, 100, 50}, 1, 0, 3.0f, false, {0, 0, 0, 0}},
        {"shape without outline", KIND_SHAPEIMAGE, {0, 0, 100, 50}, 1, 5, 3.0f, false, {0, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        CRendImage object;
        object.Kind = row.Kind;
        object.Frame = row.Frame;
        auto style = std::make_unique<CFontstyle>();
        style->FillType = row.FillType;
        style->LineStyle = row.LineStyle;
        style->LineWidth = row.LineWidth;
        object.Styles.Add(std::move(style));
        if (row.InsetOutline)
        {
            // The points use x from 75 to 225 in a design width of 300. In a frame 100 wide that
            // is 25 to 75, so the pen stays inside at left and right. The full height is used, so
            // top and bottom still get 2.
            const PointF points[] = {{75, 0}, {225, 0}, {225, 300}, {75, 300}};
            auto line = std::make_unique<CFontPolyline>(points, 4);
            line->DesignRect = RectF(0, 0, 300, 300);
            object.OutlineElements.Add(std::move(line));
        }
        // Starts with values that no row expects, so a margin that is not written is noticed even
        // where zero is the answer.
        RectF out(9, 9, 9, 9);
        // The method returns the pointer it was given, so callers can use the result within an
        // expression.
        EXPECT_EQ(object.GetEffectBounds(&out, 0, 0, 0, 0), &out);
        EXPECT_TRUE(RectNear(out, row.Expected));
    }
}

TEST_F(CRendImageTest, EffectBoundsKeepTheLargerOfKnownAndPenMargins)
{
    CRendImage object;
    object.Kind = KIND_SHAPEIMAGE;
    object.Frame = RectF(0, 0, 100, 50);
    auto style = std::make_unique<CFontstyle>();
    style->LineWidth = 3.0f;
    object.Styles.Add(std::move(style));
    RectF out;
    // The known margins are merged side by side with the pen's -2, -2, 2, 2: the smaller value
    // wins at left and top, the larger at right and bottom. So -5 and 7 stay, while -1 and 1
    // become -2 and 2.
    object.GetEffectBounds(&out, -5, -1, 1, 7);
    EXPECT_TRUE(RectNear(out, RectF(-5, -2, 2, 7)));

    // Without a style there is no pen to consider, so the known margins come back exactly as
    // passed in.
    CRendImage bare;
    bare.GetEffectBounds(&out, -1, -2, 3, 4);
    EXPECT_EQ(out, RectF(-1, -2, 3, 4));
}

// A compound shape is measured by the path that AddCombinedPath supplies and not by its outline
// elements, of which this object has none.
TEST_F(CRendImageTest, EffectBoundsOfACompoundShapeMeasureItsCombinedOutline)
{
    CombinedShape shape;
    shape.Kind = KIND_SHAPEBLOCK;
    shape.Frame = RectF(0, 0, 100, 100);
    auto style = std::make_unique<CFontstyle>();
    style->LineWidth = 3.0f;
    shape.Styles.Add(std::move(style));
    RectF out;
    shape.GetEffectBounds(&out, 0, 0, 0, 0);
    // The combined outline lies 10 inside the frame: the pen does not reach past it.
    EXPECT_TRUE(RectNear(out, RectF(0, 0, 0, 0)));

    // Without a combined outline there is nothing to measure: the default margins hold.
    CRendImage empty;
    empty.Kind = KIND_SHAPEBLOCK;
    empty.Frame = RectF(0, 0, 100, 100);
    empty.Styles.Add(std::make_unique<CFontstyle>());
    empty.Styles[0]->LineWidth = 3.0f;
    empty.GetEffectBounds(&out, 0, 0, 0, 0);
    EXPECT_TRUE(RectNear(out, RectF(-4, -4, 4, 4)));
}

// A shadow widens only the side it falls on: a negative X offset the left, a positive one the
// right, and likewise for top and bottom with Y. The distance grows with the height of the frame,
// so the width plays no part.
TEST_F(CRendImageTest, ShadowMarginFollowsTheOffsetSignsAndTheFrameHeight)
{
    const float unit = GetShadowUnit();
    // The expected distance is divided by this unit, so the test stops here if it is not positive.
    ASSERT_GT(unit, 0.0f);
    struct Row
    {
        float OffsetX, OffsetY;
        RectF Frame;
        int ShadowType;
        RectF Expected;
    };
    // The offset times the frame height, divided by the unit and by 10. For offset 5 and height
    // 100 this is 50 / unit.
    const float d = 5.0f * 100.0f / unit / 10.0f;
    // The rows cover an upright frame, one with negative height, one with negative width, one of
    // height 0 and one without a shadow. Sizes count by their absolute value, so d is the same in
    // the first three. Height 0 gives no margin.
    const Row rows[] = {
        {-5, 5, {0, 0, 40, 100}, 1, {-d, 0, 0, d}},  {-5, 5, {0, 100, 40, -100}, 1, {-d, 0, 0, d}},
        {5, -5, {0, 0, -40, 100}, 2, {0, -d, d, 0}}, {-5, 5, {0, 0, 40, 0}, 1, {0, 0, 0, 0}},
        {-5, 5, {0, 0, 40, 100}, 0, {0, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        CRendImage object;
        object.Frame = row.Frame;
        auto style = std::make_unique<CFontstyle>();
        // With this fill type the row without a shadow yields zero margins, so the other rows show
        // the shadow's share alone.
        style->FillType = -1;
        style->ShadowType = row.ShadowType;
        style->ShadowOffsetX = row.OffsetX;
        style->ShadowOffsetY = row.OffsetY;
        object.Styles.Add(std::move(style));
        RectF out;
        object.GetEffectBounds(&out, 0, 0, 0, 0);
        EXPECT_TRUE(RectNear(out, row.Expected)) << "row " << (&row - rows);
        // Catches infinite or NaN margins, above all for the frame of height 0.
        EXPECT_TRUE(std::isfinite(out.X) && std::isfinite(out.Height));
    }
}

// The rectangle is 100 by 50 about the centre (50, 25). A quarter turn swaps the half sizes, which
// gives x from 25 to 75 and y from -25 to 75.
TEST_F(CRendImageTest, HitRegionIsTheRenderRectangleTurnedAboutTheFrameCentre)
{
    CRendImage object;
    object.Frame = RectF(0, 0, 100, 50);
    object.RenderRect = RectF(0, 0, 100, 50);
    object.Angle = 90.0;
    std::unique_ptr<CRgn> region = object.GetHitRegion(1.0f, 0, 0);
    ASSERT_TRUE(region && region->IsValid());
    RECT box;
    region->GetRgnBox(&box);
    // Corners are truncated to whole pixels after turning: allow one pixel.
    EXPECT_NEAR(box.left, 25, 1);
    EXPECT_NEAR(box.top, -25, 1);
    EXPECT_NEAR(box.right, 75, 1);
    EXPECT_NEAR(box.bottom, 75, 1);
    // This point lies inside only after the turn, and the next one, (10, 25), only before it.
    // Together they show that the region itself is turned and not just its bounding box.
    EXPECT_TRUE(region->PtInRegion(50, -20));
    EXPECT_FALSE(region->PtInRegion(10, 25));

    // Scale and offset move the region on the screen.
    object.Angle = 0.0;
    // Scaling comes before the offset: the right edge is 100 * 2 + 10 = 210 and the bottom edge 50
    // * 2 + 20 = 120. At angle 0 the edges are exact, so no tolerance is needed.
    region = object.GetHitRegion(2.0f, 10, 20);
    region->GetRgnBox(&box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 210);
    EXPECT_EQ(box.bottom, 120);
}

// The method moves the centre of the rectangle around the pivot and puts a rectangle of the same
// size there; the sides themselves are not turned. In the second row the new centre (-5, 20) less
// the half size (10, 5) gives the corner (-15, 15).
TEST_F(CRendImageTest, RotateRectAboutPivot)
{
    struct Row
    {
        double Angle;
        RectF Rect;
        PointF Pivot;
        RectF Expected;
    };
    // In the last row the centre is (-10, 5), because the width is negative. Half a turn about the
    // origin brings it to (10, -5), and taking off half of -20 and half of 10 gives the corner
    // (20, -10). The minimum width of 6 changes only the width: X stays 10.
    const Row rows[] = {
        {30.0, {10, 20, 40, 60}, {30, 50}, {10, 20, 40, 60}},     // pivot at the centre
        {90.0, {10, 0, 20, 10}, {0, 0}, {-15, 15, 20, 10}},       // centre (20, 5) turns to (-5, 20)
        {0.0, {10, 20, 3, 40}, {0, 0}, {10, 20, 6, 40}},          // at least 6 wide
        {0.0, {50, 20, -40, 30}, {0, 0}, {50, 20, -40, 30}},      // a mirrored frame keeps its sign
        {90.0, {50, 60, -40, -30}, {30, 45}, {50, 60, -40, -30}}, // mirrored about its own centre
        {180.0, {0, 0, -20, 10}, {0, 0}, {20, -10, -20, 10}},
    };
    for (const Row& row : rows)
    {
        CRendImage object;
        object.Angle = row.Angle;
        const RectF result = object.RotateRectAboutPivot(row.Rect.X, row.Rect.Y, row.Rect.Width,
                                                         row.Rect.Height, row.Pivot.X, row.Pivot.Y);
        EXPECT_TRUE(RectNear(result, row.Expected)) << "row " << (&row - rows);
    }
}

// Tests the step from a screen position back to the object's own unturned coordinates.
// UnrotatePoint changes its argument in place and works about the centre of Frame.
TEST_F(CRendImageTest, UnrotatePointTurnsBackAboutTheFrameCentre)
{
    struct Row
    {
        RectF Frame;
        double Angle;
        PointF Point;
        PointF Expected;
    };
    // In the first row the point lies 50 to the right of the centre (50, 50). Turning it back by
    // 90 degrees puts it 50 above, at (50, 0), as y grows downwards. The second row describes the
    // same frame from its opposite corner and must give the same result.
    const Row rows[] = {
        {{0, 0, 100, 100}, 90.0, {100, 50}, {50, 0}},
        {{100, 100, -100, -100}, 90.0, {100, 50}, {50, 0}}, // mirrored frame, same centre
        {{0, 0, 100, 100}, 0.0, {12, 34}, {12, 34}},
        {{0, 0, 200, 100}, 180.0, {0, 0}, {200, 100}},
    };
    for (const Row& row : rows)
    {
        CRendImage object;
        object.Frame = row.Frame;
        object.Angle = row.Angle;
        PointF p = row.Point;
        object.UnrotatePoint(p);
        EXPECT_NEAR(p.X, row.Expected.X, 1e-3) << "row " << (&row - rows);
        EXPECT_NEAR(p.Y, row.Expected.Y, 1e-3) << "row " << (&row - rows);
    }
    // Unrotating undoes the rotation of the hit region.
    CRendImage object;
    object.Frame = RectF(10, 10, 80, 40);
    object.Angle = 37.0;
    PointF p(70, 15);
    object.UnrotatePoint(p);
    // Turning back by 37 and then by 323 degrees makes one full turn, so the point must return to
    // (70, 15) apart from rounding.
    object.Angle = 360.0 - 37.0;
    object.UnrotatePoint(p);
    EXPECT_NEAR(p.X, 70, 1e-3);
    EXPECT_NEAR(p.Y, 15, 1e-3);
}

// For a KIND_RESPICTURE object the name in ResImage1 becomes the picture, and the reference is
// emptied. The other two kinds keep both names.
TEST_F(CRendImageTest, ReloadPictureByKind)
{
    struct Row
    {
        int Kind;
        int PathMode;
        CString Picture;
        int PicStore;
        bool Dirty;
        CString ResName;
    };
    // For KIND_RESPICTURE the PathMode decides: 1 takes the name with store 1, 2 takes it with
    // store 2, and 3 keeps the old picture but still empties the reference. KIND_SHAPEIMAGE is the
    // one row in which Dirty stays unset.
    const Row rows[] = {
        {KIND_PICTURE, 2, "old.jpg", 1, true, "res.png"},     {KIND_RESPICTURE, 1, "res.png", 1, true, ""},
        {KIND_RESPICTURE, 2, "res.png", 2, true, ""},         {KIND_RESPICTURE, 3, "old.jpg", 1, true, ""},
        {KIND_SHAPEIMAGE, 2, "old.jpg", 1, false, "res.png"},
    };
    for (const Row& row : rows)
    {
        CRendImage object;
        object.Kind = row.Kind;
        object.PictureName = "old.jpg";
        object.ResImage1.Name = "res.png";
        object.ResImage1.PathMode = row.PathMode;
        object.ReloadPicture();
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(object.PictureName, row.Picture);
        EXPECT_EQ(object.PicStore, row.PicStore);
        EXPECT_EQ(object.Dirty != 0, row.Dirty);
        EXPECT_EQ(object.ResImage1.Name, row.ResName);
    }
}

// The two arrays run in parallel: names holds each picture once, and kinds holds its storage at
// the same index. The order checked is references first, then style textures, then the object's
// own picture.
TEST_F(CRendImageTest, CollectResourcesListsReferencesStyleTexturesAndThePictureOnce)
{
    CRendImage object;
    object.PictureName = "photo.jpg";
    object.PicStore = 2;
    object.ResImage1.Name = "mask.png";
    object.ResImage1.PathMode = 2;
    object.ResImage1.StoreKind = STORE_STREAM;
    object.ResImage2.Name = "library\\frame.png"; // a library picture: never embedded
    object.ResImage2.PathMode = 1;
    object.Styles.Add(std::make_unique<CFontstyle>());
    object.Styles[0]->Texture.Name = "D:\\wood.jpg";
    // The texture has path mode 0 and is listed, while the reference with mode 1 above is left
    // out.
    object.Styles[0]->Texture.PathMode = 0;
    object.Styles[0]->Texture.StoreKind = STORE_FILE;

    CStringArray names;
    CUIntArray kinds;
    object.CollectResources(names, kinds);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], CString("mask.png"));
    EXPECT_EQ(kinds[0], 2u);
    EXPECT_EQ(names[1], CString("D:\\wood.jpg"));
    EXPECT_EQ(kinds[1], 1u);
    EXPECT_EQ(names[2], CString("photo.jpg"));
    EXPECT_EQ(kinds[2], 2u);

    // A second object with the same pictures adds nothing.
    object.CollectResources(names, kinds);
    // Both counts are checked, since a kind added without its name would shift all later pairs.
    EXPECT_EQ(names.GetSize(), 3);
    EXPECT_EQ(kinds.GetSize(), 3);

    // A deleted object and an object without a picture add nothing, not even their textures.
    CStringArray none;
    CUIntArray noKinds;
    object.Deleted = TRUE;
    object.CollectResources(none, noKinds);
    object.Deleted = FALSE;
    // An empty picture name is enough to skip the whole object, although its reference and its
    // texture are still set.
    object.PictureName.Empty();
    object.CollectResources(none, noKinds);
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(noKinds.GetSize(), 0);
}

// Entry i of the old list is renamed to entry i of the new list. A successful rename of the
// picture also sets PicStore to 2; otherwise it stays 1.
TEST_F(CRendImageTest, RenameResourcesMovesThePictureAndItsOriginalNameTogether)
{
    struct Row
    {
        const char* Name;
        CString Original;
        CStringArray Old;
        CStringArray New;
        CString Picture;
        CString ExpectedOriginal;
        int PicStore;
    };
    // An empty new name, or an index past the end of the new list, does not count as a rename, and
    // the search goes on to the next match. With old names a.jpg, a.jpg and new names empty,
    // a2.jpg, the picture becomes a2.jpg. An empty original takes over the picture's new name.
    const Row rows[] = {
        {"renamed", "a.jpg", {"x.jpg", "a.jpg"}, {"y.jpg", "a1.jpg"}, "a1.jpg", "a1.jpg", 2},
        {"empty new name", "a.jpg", {"a.jpg"}, {""}, "a.jpg", "a.jpg", 1},
        {"new list too short", "a.jpg", {"b.jpg", "a.jpg"}, {"b1.jpg"}, "a.jpg", "a.jpg", 1},
        {"first usable rename", "a.jpg", {"a.jpg", "a.jpg"}, {"", "a2.jpg"}, "a2.jpg", "a2.jpg", 2},
        // The source of an effect picture follows its own rename.
        {"original of its own",
         "src.jpg",
         {"a.jpg", "src.jpg"},
         {"a1.jpg", "src1.jpg"},
         "a1.jpg",
         "src1.jpg",
         2},
        {"original unchanged", "src.jpg", {"a.jpg"}, {"a1.jpg"}, "a1.jpg", "src.jpg", 2},
        {"no original yet", "", {"a.jpg"}, {"a1.jpg"}, "a1.jpg", "a1.jpg", 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        CRendImage object;
        object.PictureName = "a.jpg";
        object.OriginalName = row.Original;
        object.ResImage1.Name = "a.jpg";
        object.ResImage1.PathMode = 2;
        object.ResImage1.StoreKind = STORE_STREAM;
        CStringArray oldNames = row.Old;
        CStringArray newNames = row.New;
        object.RenameResources(oldNames, newNames);
        EXPECT_EQ(object.PictureName, row.Picture);
        EXPECT_EQ(object.OriginalName, row.ExpectedOriginal);
        EXPECT_EQ(object.PicStore, row.PicStore);
    }

    // After a rename, taking the format back points the picture at its own renamed stream.
    CRendImage object;
    object.PictureName = "a.jpg";
    object.OriginalName = "a.jpg";
    object.Styles.Add(std::make_unique<CFontstyle>());
    CStringArray oldNames{"a.jpg"};
    CStringArray newNames{"a1.jpg"};
    object.RenameResources(oldNames, newNames);
    // This flag makes ApplyFormat restore the picture from OriginalName. Had the rename changed
    // PictureName alone, the picture would fall back to a.jpg here.
    theEnvParam.StyleFlagChanged = 1;
    object.ApplyFormat(FALSE);
    EXPECT_EQ(object.PictureName, CString("a1.jpg"));

    // Deleted objects and objects without a picture are left alone, references included.
    CRendImage deleted;
    deleted.Deleted = TRUE;
    deleted.PictureName = "a.jpg";
    // The reference matches the rename list and has the path mode used in the rows above, so only
    // the Deleted flag keeps it from being renamed.
    deleted.ResImage1.Name = "a.jpg";
    deleted.ResImage1.PathMode = 2;
    deleted.RenameResources(oldNames, newNames);
    EXPECT_EQ(deleted.PictureName, CString("a.jpg"));
    EXPECT_EQ(deleted.ResImage1.Name, CString("a.jpg"));
}

TEST_F(CRendImageTest, MakeLibraryNamesRelativeTouchesOnlyTheTwoReferences)
{
    CRendImage object;
    object.ResImage1.Name = "/opt/calendar/res/mask.png";
    object.ResImage2.Name = "/opt/calendar/res/frame.png";
    object.ResImage2.PathMode = 1;
    object.Styles.Add(std::make_unique<CFontstyle>());
    object.Styles[0]->Texture.Name = "/opt/calendar/res/wood.png";
    object.Styles[0]->Texture.PathMode = 1;
    // The prefix ends with a slash, so the remaining names start with res and not with a
    // separator. ResImage1 keeps its default PathMode of 1, the same value that is set on the
    // other reference and on the texture, so path mode is not what spares the texture.
    object.MakeLibraryNamesRelative("/opt/calendar/");
    EXPECT_EQ(object.ResImage1.Name, CString("res/mask.png"));
    EXPECT_EQ(object.ResImage2.Name, CString("res/frame.png"));
    EXPECT_EQ(object.Styles[0]->Texture.Name, CString("/opt/calendar/res/wood.png"));
}

// A picture whose rendering is a plain red bitmap covering its render rectangle.
class RedPicture : public CRendImage
{
public:
    // Ignores the requested size and scale and returns the same 10 by 10 bitmap each time; Draw
    // has to stretch it to the render rectangle. CacheBitmap keeps ownership, so the returned
    // pointer is valid only as long as the object holds it.
    Gdiplus::Bitmap* GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int) override
    {
        ++Calls;
        if (!CacheBitmap)
        {
            CacheBitmap = std::make_unique<Gdiplus::Bitmap>(10, 10);
            CacheBitmap->ClearTo(Gdiplus::Color(0xFFFF0000));
        }
        return CacheBitmap.get();
    }
    // Lets the test check that one Draw asks for the rendering once.
    int Calls = 0;
};

TEST_F(CRendImageTest, DrawTurnsTheRenderingAboutTheFrameCentre)
{
    RedPicture picture;
    // The centre is (50, 50), and the sides differ in length, so a quarter turn can be told from
    // no turn by looking at a few pixels.
    picture.Frame = RectF(20, 40, 60, 20);
    picture.RenderRect = picture.Frame;
    picture.Angle = 90.0;
    Gdiplus::Bitmap page(100, 100);
    page.ClearTo(Gdiplus::Color(0xFFFFFFFF));
    {
        Gdiplus::Graphics graphics(&page);
        EXPECT_EQ(picture.Draw(&graphics, 1.0f, nullptr, TRUE), 0);
    }
    // Dirty starts at 0, so a set flag shows that Draw itself raised it.
    EXPECT_TRUE(picture.Dirty);
    EXPECT_EQ(picture.Calls, 1);
    // Turned upright about (50, 50): x 40..60, y 20..80.
    EXPECT_EQ(page.Pixel(50, 25), 0xFFFF0000u);
    EXPECT_EQ(page.Pixel(50, 75), 0xFFFF0000u);
    EXPECT_EQ(page.Pixel(25, 50), 0xFFFFFFFFu);
    EXPECT_EQ(page.Pixel(75, 50), 0xFFFFFFFFu);

    // Nothing to draw: status 0 and the page untouched.
    CRendImage empty;
    Gdiplus::Graphics graphics(&page);
    // An object without a picture is not an error for Draw: it returns the same status 0 as a
    // successful drawing.
    EXPECT_EQ(empty.Draw(&graphics, 1.0f, nullptr, FALSE), 0);
}

} // namespace
