/*
 * Keeps one picture object of a page: its record, its cached rendering, its style and the names of
 * the resources it uses. Loading reads a version tag and then either the current layout or an
 * older one, which may carry the picture's own bytes into the document's storage. Drawing and hit
 * testing both turn RenderRect about the centre of Frame by Angle, so the two have to change
 * together. The cached bitmap is reusable only while Dirty is clear and CacheKey matches the
 * requested scale and output mode. Formats travel between objects through theEnvParam, which also
 * holds the stream renames of a load.
 */
#include "Calendar/pageobjects/CRendImage.h"

#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/DocumentStreams.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "Calendar/settings/StyleChanges.h"
#include "platform/core/CTime.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"

#include <algorithm>
#include <cmath>

// The schema matters only to records older than version 7; later layouts are told apart by the
// tag. It also stands in for a missing stored schema, so raising it would put such old records
// outside the range 1 to 7 that ReadLegacyRecord knows.
IMPLEMENT_RUNTIME_CLASS(CRendImage, CObject, VERSIONABLE_SCHEMA | 7)

namespace
{

// Degrees to radians with the value of pi the page objects have always used, so that stored geometry
// turns exactly as it did.
constexpr double PageObjectPi = 3.14159265359;
double DegreesToRadians(double degrees)
{
    return degrees * PageObjectPi / 180.0;
}

// The tag of the one layout the writer produces.
constexpr const char* CurrentRecordTag = "ver19";

// Gives a borrowed pointer that the document still owns, or null when no document is current.
CompoundStorage* CurrentStorage()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->TempStorage.get() : nullptr;
}

// The number of a version tag: "ver" followed by at least one digit at the start of the text; -1 for any
// other text, which an untagged record holds in this place (its picture name, such as "D:\cover\a.jpg").
int VersionOfTag(const CString& tag)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (tag.GetLength() < 4 || tag.Left(3) != "ver" || !isDigit(tag[3]))
        return -1;
    int version = 0;
    // Stops at the first character that is no digit, so "ver19" gives 1, then 19. The cap keeps a
    // long run of digits from overflowing: the largest value before the cap is 10000009.
    for (int i = 3; i < tag.GetLength() && isDigit(tag[i]); ++i)
        version = std::min(version * 10 + (tag[i] - '0'), 1000000);
    return version;
}

// The first index at which oldNames holds name and newNames a name to use instead; -1 when there is none.
int FindRename(const CStringArray& oldNames, const CStringArray& newNames, const CString& name)
{
    // An old name without a usable counterpart does not end the search. With old names a, a and
    // new names "", b, the name a yields index 1.
    for (int j = 0; j < oldNames.GetSize(); ++j)
        if (oldNames[j] == name && j < newNames.GetSize() && !newNames[j].IsEmpty())
            return j;
    return -1;
}

void ReadRect(CArchive& ar, RectF& rect)
{
    ar >> rect.X >> rect.Y >> rect.Width >> rect.Height;
}

void WriteRect(CArchive& ar, const RectF& rect)
{
    ar << rect.X << rect.Y << rect.Width << rect.Height;
}

} // namespace

CRendImage::CRendImage() = default;
CRendImage::~CRendImage() = default;

void CRendImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ResImage1.Serialize(ar);
        ResImage2.Serialize(ar);
        // The tag comes after the two resource images, and the reader relies on that position. A
        // change to the fields below needs a new tag and a matching version test in the reading
        // branch.
        ar << CurrentRecordTag << PictureName << SourceWidth << SourceHeight;
        WriteRect(ar, Frame);
        WriteRect(ar, CropRect);
        WriteRect(ar, CropBase);
        ar << BitmapWidth << BitmapHeight << Angle << SkewX << SkewY << SkewBase << SkewZ << PictureScale;
        ar << Transparency << BackdropFlag << ModelAreaIndex << Kind << Deleted << FlipFlags << StyleFlag
           << Spare1 << PageSide << LayerKey << PicStore;
        ar << Memo << QuarterTurns << ShapeId << ClipMode;
        Styles.Serialize(ar);
        OutlineElements.Serialize(ar);
        return;
    }

    // The schema stored with the class name; an object read without one (a member that a group or a
    // compound shape stores behind a kind code) has the schema of its own class.
    const UINT storedSchema = ar.GetObjectSchema();
    const int schema = storedSchema == static_cast<UINT>(-1)
                           ? static_cast<int>(GetRuntimeClass()->SchemaNumber())
                           : static_cast<int>(storedSchema);
    try
    {
        // Both resource images precede the tag in all layouts, so they can be read before the
        // version is known.
        ResImage1.Serialize(ar);
        ResImage2.Serialize(ar);
        // 0 stands for a record without a tag. The rendering is not part of the record, so one
        // left from earlier use is dropped and the object marked for a new one.
        ObjectVersion = 0;
        CacheBitmap.reset();
        Dirty = TRUE;

        CString tag;
        ar >> tag;
        const int version = VersionOfTag(tag);
        // An untagged record has its picture name in this place. The name has then been consumed
        // already, which is why ReadLegacyRecord does not read it again for version 0.
        if (version < 0)
            PictureName = tag;
        else
            ObjectVersion = version;

        // Versions 0 to 11 take the legacy path, and 12 and up the layout below. Versions 12 to 15
        // carry no ClipMode, which then keeps its value.
        if (ObjectVersion <= 11)
            ReadLegacyRecord(ar, schema);
        else
        {
            ar >> PictureName >> SourceWidth >> SourceHeight;
            ReadRect(ar, Frame);
            ReadRect(ar, CropRect);
            ReadRect(ar, CropBase);
            ar >> BitmapWidth >> BitmapHeight >> Angle;
            // Version 12 kept the rotation alone; the skew came with version 13.
            if (ObjectVersion >= 13)
                ar >> SkewX >> SkewY >> SkewBase >> SkewZ;
            ar >> PictureScale;
            ar >> Transparency >> BackdropFlag >> ModelAreaIndex >> Kind >> Deleted >> FlipFlags >>
                StyleFlag >> Spare1 >> PageSide >> LayerKey >> PicStore;
            ar >> Memo >> QuarterTurns >> ShapeId;
            if (ObjectVersion >= 16)
                ar >> ClipMode;
            ReadObjectArray(Styles, ar, FormatMessage);
            ReadObjectArray(OutlineElements, ar, FormatMessage);
        }
        // The frame becomes pixels at every render and hit test, and the rotation and skew turn every
        // point of them.
        if (!IsStoredExtent(Frame.X) || !IsStoredExtent(Frame.Y) || !IsStoredExtent(Frame.Width) ||
            !IsStoredExtent(Frame.Height) || !std::isfinite(Angle) || !std::isfinite(SkewX) ||
            !std::isfinite(SkewY) || !std::isfinite(SkewBase) || !std::isfinite(SkewZ))
            ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        // The original name is not stored. After a load it equals the picture name, including a
        // name that the legacy path changed, and ApplyFormat later returns to it.
        OriginalName = PictureName;
    }
    catch (const CArchiveException& e)
    {
        // Failures of nested records arrive here with the cause none, having been reported where
        // they occurred. The range check above ends here too, so a frame out of range counts as a
        // damaged record.
        EndLoadAfterMessage(e.m_cause != CArchiveException::none ? FormatMessage : "");
    }
}

// Reads the layouts of versions 0 to 11. Fields have no markers of their own, so one word too many
// or too few shifts everything after it. The fixed words come first, then the embedded picture
// bytes, then, from version 9, the styles and outline elements.
void CRendImage::ReadLegacyRecord(CArchive& ar, int schema)
{
    const int version = ObjectVersion;
    if (version != 0)
        ar >> PictureName;
    ar >> SourceWidth >> SourceHeight;
    ReadRect(ar, Frame);
    ReadRect(ar, CropRect);
    ReadRect(ar, CropBase);
    ar >> BitmapWidth >> BitmapHeight >> Angle >> PictureScale;
    // Nonzero means that the bytes of the picture follow the fixed words; ReadLegacyPicture
    // consumes them.
    int embedded = 0;
    ar >> embedded >> Transparency >> BackdropFlag >> ModelAreaIndex >> Kind >> Deleted >> FlipFlags;
    // Versions before 10 have two values here that no member keeps. They are read only to move the
    // archive on to the next field.
    if (version < 10)
    {
        int droppedWord = 0;
        float droppedFloat = 0.0f;
        ar >> droppedWord >> droppedFloat;
    }
    else
        ar >> StyleFlag;

    // Each schema from 3 to 5 adds one word, and 7 adds PicStore. A record of schema 4, for
    // example, supplies Spare1 and PageSide and leaves LayerKey and PicStore as they were.
    if (version < 7)
    {
        // Before version 7 the class schema alone told which of these words a record carries. A schema
        // no older writer used carries none of them: the record is flagged and read on.
        const bool knownSchema = schema >= 1 && schema <= 7;
        if (!knownSchema)
            theEnvParam.LoadError = 1;
        if (knownSchema && schema >= 3)
            ar >> Spare1;
        if (knownSchema && schema >= 4)
            ar >> PageSide;
        if (knownSchema && schema >= 5)
            ar >> LayerKey;
        if (schema == 7)
            ar >> PicStore;
    }
    else
    {
        ar >> Spare1 >> PageSide >> LayerKey >> PicStore;
        // The tail does not simply grow with the version: 7 has Memo alone, 8 adds QuarterTurns, 9
        // and 11 have Memo, QuarterTurns and ShapeId, and 10 has the last two without Memo.
        if (version == 10)
            ar >> QuarterTurns >> ShapeId;
        else
        {
            ar >> Memo;
            if (version >= 8)
                ar >> QuarterTurns;
            if (version >= 9)
                ar >> ShapeId;
        }
    }

    // The oldest pictures stored only the centre of their frame; the size followed from the crop and
    // the scale.
    if (version < 7 && schema == 1)
    {
        // The centre is taken before Frame is replaced. With X 100, Width 40, a crop width of 200
        // and a scale of 0.5, the centre is 120, the new width 100 and the new X 70.
        const float centreX = Frame.X + Frame.Width / 2.0f;
        const float centreY = Frame.Y + Frame.Height / 2.0f;
        const float width = CropRect.Width * PictureScale;
        const float height = CropRect.Height * PictureScale;
        Frame = RectF(centreX - width / 2.0f, centreY - height / 2.0f, width, height);
    }

    // Resource pictures of schemas 1 to 5 before version 7 have no embedded part to read;
    // ReloadPicture takes their name from ResImage1 instead. This has to run before the arrays are
    // read, because the bytes lie in front of them.
    if (Kind == KIND_PICTURE || (Kind == KIND_RESPICTURE && (version >= 7 || schema < 1 || schema > 5)))
        ReadLegacyPicture(ar, embedded);

    if (version < 7 && schema >= 0 && schema <= 5)
        ReloadPicture();
    if (version >= 9)
    {
        ReadObjectArray(Styles, ar, FormatMessage);
        ReadObjectArray(OutlineElements, ar, FormatMessage);
    }
}

// Settles where a legacy picture lives. Embedded bytes are copied into a stream of the document's
// storage. A record with a name only is pointed at the stream which an earlier record of the same
// load created, if there is one.
void CRendImage::ReadLegacyPicture(CArchive& ar, int embedded)
{
    CompoundStorage* storage = CurrentStorage();
    if (embedded == 0)
    {
        // An empty answer means that no rename is known for the name, and the record keeps its
        // name and PicStore as read.
        const CString renamed = theEnvParam.GetRenamedStreamName(PictureName);
        if (!renamed.IsEmpty())
        {
            PictureName = renamed;
            PicStore = STORE_STREAM;
        }
        return;
    }

    // Kept because PictureName may change below, while later records still refer to the picture by
    // the name stored in the file.
    const CString oldName = PictureName;
    if (StreamExists(storage, PictureName))
    {
        // Another picture of this document already has the name: this one gets a free name of its own.
        PictureName = MakeUniqueStreamName(storage, "overlapfile");
        ReadArchiveToStream(PictureName, storage, ar);
    }
    else
    {
        CString streamName = PictureName;
        // A picture recorded as an outside file gets a stream name built from the current time,
        // twelve digits and ".jpg". For another PicStore the stored name serves as it is, since
        // the test above found it free.
        if (PicStore == STORE_FILE)
            streamName =
                MakeUniqueStreamName(storage, CTime::GetCurrentTime().Format("%y%m%d%H%M%S") + ".jpg");
        ReadArchiveToStream(streamName, storage, ar);
        PicStore = STORE_STREAM;
        // Assigned only after the bytes are in the stream, so an exception during the copy leaves
        // the old name in place.
        PictureName = streamName;
    }
    // Later records of the same load that name the picture without carrying it find it here.
    theEnvParam.SetStreamRename(PictureName, oldName);
}

BOOL CRendImage::IsEditable()
{
    return !Deleted && !Rendering;
}

// Builds the turned outline of the object in device pixels as a region that the caller owns.
// RenderRect supplies the corners but the centre of Frame is the pivot, as in Draw. Scaling comes
// before the offset: with scale 2, dx 10 and RenderRect.X 5, the left edge lies at 20 before
// turning.
std::unique_ptr<CRgn> CRendImage::GetHitRegion(float scale, int dx, int dy)
{
    const double angle = DegreesToRadians(Angle);
    const float centreX = (Frame.X + Frame.Width * 0.5f) * scale + static_cast<float>(dx);
    const float centreY = (Frame.Y + Frame.Height * 0.5f) * scale + static_cast<float>(dy);
    const float left = static_cast<float>(dx) + scale * RenderRect.X;
    const float top = static_cast<float>(dy) + scale * RenderRect.Y;
    const float right = static_cast<float>(dx) + scale * (RenderRect.X + RenderRect.Width);
    const float bottom = static_cast<float>(dy) + scale * (RenderRect.Y + RenderRect.Height);
    // The corners run round the rectangle in sequence. Swapping two neighbours would make the
    // polygon cross itself and leave parts of the object out of the region.
    const PointF corners[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    POINT polygon[4];
    for (int i = 0; i < 4; ++i)
    {
        const PointF turned = RotatePointF(centreX, centreY, angle, corners[i]);
        polygon[i].x = TruncateToLong(turned.X);
        polygon[i].y = TruncateToLong(turned.Y);
    }
    auto region = std::make_unique<CRgn>();
    region->CreatePolygonRgn(polygon, 4, ALTERNATE);
    return region;
}

// Marks the object for a new rendering. For a resource picture it also moves the name from
// ResImage1 into PictureName, with PathMode 2 meaning a stream of the document. ResImage1 has no
// name afterwards.
void CRendImage::ReloadPicture()
{
    if (Kind == KIND_PICTURE)
        Dirty = TRUE;
    else if (Kind == KIND_RESPICTURE)
    {
        Dirty = TRUE;
        if (ResImage1.PathMode == 1)
            PictureName = ResImage1.Name;
        else if (ResImage1.PathMode == 2)
        {
            PictureName = ResImage1.Name;
            PicStore = STORE_STREAM;
        }
        ResImage1.Name.Empty();
    }
}

// Copies member by member, so a new field has to be added here to reach Clone. Plain fields
// overwrite the target's, while outline elements and styles are appended; a target that already
// has some keeps them in front. Null entries are skipped, so positions can move up.
void CRendImage::CopyAttributesTo(CRendImage* target)
{
    target->Deleted = Deleted;
    target->Frame = Frame;
    target->CropRect = CropRect;
    target->CropBase = CropBase;
    target->CropAnchorX = CropAnchorX;
    target->CropAnchorY = CropAnchorY;
    target->Angle = Angle;
    target->SkewX = SkewX;
    target->SkewY = SkewY;
    target->SkewBase = SkewBase;
    target->SkewZ = SkewZ;
    target->FlipFlags = FlipFlags;
    target->QuarterTurns = QuarterTurns;
    target->CropRecenter = CropRecenter;
    target->StyleFlag = StyleFlag;
    target->BitmapWidth = BitmapWidth;
    target->BitmapHeight = BitmapHeight;
    target->PictureScale = PictureScale;
    target->ModelAreaIndex = ModelAreaIndex;
    target->PictureName = PictureName;
    target->Memo = Memo;
    target->OriginalName = OriginalName;
    target->ResImage1 = ResImage1;
    target->ResImage2 = ResImage2;
    target->Kind = Kind;
    target->SourceWidth = SourceWidth;
    target->SourceHeight = SourceHeight;
    target->PicStore = PicStore;
    target->PlacePending = PlacePending;
    target->Transparency = Transparency;
    target->Dirty = Dirty;
    target->BackdropFlag = BackdropFlag;
    target->Spare1 = Spare1;
    target->PageSide = PageSide;
    target->LayerKey = LayerKey;
    target->ClipMode = ClipMode;
    target->RenderRect = RenderRect;
    target->ShapeId = ShapeId;

    for (const auto& element : OutlineElements)
        if (element)
            if (std::unique_ptr<CFontElement> copy = element->Clone())
                target->OutlineElements.Add(std::move(copy));
    for (const auto& style : Styles)
        if (style)
            target->Styles.Add(style->Clone());

    // Without a matrix here, the target keeps the one it has.
    if (OutlineMatrix)
        target->OutlineMatrix = OutlineMatrix->Clone();
    // The copy shares the pixels until one of the two renders again.
    target->CacheBitmap = CacheBitmap ? CacheBitmap->Clone() : nullptr;
    // The key has to travel with the bitmap and Dirty, or CacheFits would judge the copied pixels
    // by another scale or output mode.
    target->CacheKey = CacheKey;
}

// Writes state that Serialize leaves out, such as the crop anchors, RenderRect and the outline
// matrix. The order of the values is the format, as nothing names them.
void CRendImage::WriteRuntimeState(CArchive& ar)
{
    ar << CropAnchorX << CropAnchorY << CropRecenter << OriginalName << PlacePending << SourceUnreadable;
    ar << RenderRect.X << RenderRect.Y << RenderRect.Width << RenderRect.Height;
    // Six numbers are written even without a matrix, so the length stays the same. The flag before
    // them tells a missing matrix from one that is all zeros.
    Gdiplus::REAL matrix[6] = {};
    if (OutlineMatrix)
        OutlineMatrix->GetElements(matrix);
    ar << BOOL(OutlineMatrix != nullptr);
    for (const Gdiplus::REAL element : matrix)
        ar << element;
    // The styles and outline elements as their clones carry them.
    ar << Styles.GetSize();
    for (const auto& style : Styles)
        if (style)
        {
            style->WriteRuntimeState(ar);
            ar << style->GlyphAxesSwapped;
        }
    ar << OutlineElements.GetSize();
    for (const auto& element : OutlineElements)
        if (element)
            element->WriteRuntimeState(ar);
}

void CRendImage::DropRenderings()
{
    CacheBitmap.reset();
    // Whatever holds no rendering makes a new one when it is drawn: a frozen copy and the copies made of
    // it are alike whether the object was waiting for a render or not.
    Dirty = TRUE;
}

// The tolerance is an absolute difference of scales: a bitmap made at 1.0 serves a request for
// 1.05 with tolerance 0.1, but not with 0.01. RenderingOutput is reduced to 0 or 1, so all nonzero
// modes share a cache.
bool CRendImage::CacheFits(float scale, float tolerance) const
{
    return CacheBitmap && !Dirty && std::fabs(CacheKey.Scale - scale) <= tolerance &&
           CacheKey.Output == (theEnvParam.RenderingOutput != 0 ? 1 : 0);
}

// Records what the present bitmap was made for, in the same reduced form that CacheFits compares.
// It leaves Dirty alone, so the cache is not accepted until that flag is cleared as well.
void CRendImage::CacheRenderedFor(float scale)
{
    CacheKey = RenderKey{scale, theEnvParam.RenderingOutput != 0 ? 1 : 0};
}

std::unique_ptr<CRendImage> CRendImage::Clone()
{
    auto copy = std::make_unique<CRendImage>();
    // The qualified name keeps the call to this class's copying even if the object is of a derived
    // type, matching the plain CRendImage created above.
    CRendImage::CopyAttributesTo(copy.get());
    // CopyAttributesTo hands the outline matrix on, but a clone starts without one.
    copy->OutlineMatrix.reset();
    return copy;
}

// Returns the GDI+ status of the drawing call. The result 0 is ambiguous: it is Gdiplus::Ok, but
// also what comes back when there is no bitmap and nothing was drawn.
int CRendImage::Draw(Gdiplus::Graphics* graphics, float scale, Gdiplus::Bitmap* picture, BOOL markDirty)
{
    if (markDirty)
        Dirty = TRUE;
    Gdiplus::Bitmap* bitmap = GetBitmap(0, 0, 0, 0, scale, picture, 0);
    if (!bitmap)
        return 0;
    const RectF destination(RenderRect.X * scale, RenderRect.Y * scale, RenderRect.Width * scale,
                            RenderRect.Height * scale);
    const float centreX = (Frame.X + Frame.Width / 2.0f) * scale;
    const float centreY = (Frame.Y + Frame.Height / 2.0f) * scale;
    // The transform belongs to the caller's graphics, so it is saved and put back. GDI+ prepends
    // each step by default: a point is first moved by the last translation, then rotated, then
    // moved back, which turns the picture about the centre of Frame.
    const Gdiplus::GraphicsState state = graphics->Save();
    graphics->TranslateTransform(centreX, centreY);
    graphics->RotateTransform(static_cast<float>(Angle));
    graphics->TranslateTransform(-centreX, -centreY);
    const Gdiplus::Status status = graphics->DrawImage(bitmap, destination);
    graphics->Restore(state);
    return static_cast<int>(status);
}

// Puts this object's style, shape and style flag into theEnvParam, where ApplyFormat of another
// object picks them up. The object itself changes if it has no first style, because a default one
// is then installed.
void CRendImage::CopyFormat()
{
    if (Styles.IsEmpty() || !Styles[0])
    {
        auto style = std::make_unique<CFontstyle>();
        // In GetEffectBounds fill type -1 gives a picture no pen margin, and line style 5 counts
        // as no outline for the other kinds too.
        style->FillType = -1;
        style->FillColor = theEnvParam.StandardColors[7];
        style->LineStyle = 5;
        style->LineWidth = 10.0f;
        style->ShadowOffsetX = 20.0f;
        style->ShadowOffsetY = 20.0f;
        // SetAt needs an existing slot, so an empty array grows by one while a null first entry is
        // replaced in place.
        if (Styles.IsEmpty())
            Styles.Add(std::move(style));
        else
            Styles.SetAt(0, std::move(style));
    }
    if (!theEnvParam.CurrentStyle)
        theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    theEnvParam.CurrentStyle->Copy(*Styles[0]);
    theEnvParam.CurrentShapeId = ShapeId;
    theEnvParam.CurrentStyleFlag = StyleFlag;
}

// Takes over the style held in theEnvParam, limited to the changes raised there. Both this
// object's first style and the current style must exist, otherwise it throws before altering
// anything.
void CRendImage::ApplyFormat(BOOL rebuildOutline)
{
    if (Styles.IsEmpty() || !Styles[0] || !theEnvParam.CurrentStyle)
        ThrowInvalidArgException();
    CFontstyle& target = *Styles[0];
    const CFontstyle& current = *theEnvParam.CurrentStyle;
    CEnvParam& env = theEnvParam;

    ApplyStyleChanges(RaisedStyleChanges(env), current, target, target);
    if (env.StyleFlagChanged)
    {
        StyleFlag = env.CurrentStyleFlag;
        // A changed style flag also brings back the original picture name and resets the
        // transparency.
        PictureName = OriginalName;
        Transparency = 0;
    }

    // Has to follow ApplyStyleChanges and the StyleFlagChanged test, which both depend on the
    // raised flags. The shape is taken over whether or not a change was raised.
    env.SetStyleChangeFlags(0);
    ShapeId = env.CurrentShapeId;
    if (rebuildOutline)
        SetShape(ShapeId);
}

// Adds nothing at this level. GetEffectBounds then finds a path without points and stays with
// margins derived from the pen width.
void CRendImage::AddCombinedPath(Gdiplus::GraphicsPath* path, const RectF& rect) {}

// Widens the given margins to make room for outline and shadow. The result is four margins, not a
// rectangle: X and Y hold the left and top ones, negative when pointing outwards, and Width and
// Height hold the right and bottom ones. The same pointer is returned for convenience in
// expressions.
RectF* CRendImage::GetEffectBounds(RectF* out, float left, float top, float right, float bottom)
{
    if (Styles.IsEmpty() || !Styles[0])
    {
        *out = RectF(left, top, right, bottom);
        return out;
    }
    const CFontstyle& style = *Styles[0];
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f;
    const float sy = Frame.Height > 0 ? 1.0f : -1.0f;

    const bool outlined = style.LineStyle != 5;
    const bool penMargin = (Kind == KIND_PICTURE && style.FillType != -1 && outlined) ||
                           ((Kind == KIND_SHAPEIMAGE || Kind == KIND_SHAPEBLOCK) && outlined);
    if (penMargin)
    {
        // Turns a mirrored frame into one with positive size: X 100 and Width -40 become X 60 and
        // Width 40.
        const RectF rect(sx < 0 ? Frame.X + Frame.Width : Frame.X, sy < 0 ? Frame.Y + Frame.Height : Frame.Y,
                         Frame.Width * sx, Frame.Height * sy);
        Gdiplus::GraphicsPath path;
        if (Kind == KIND_SHAPEBLOCK)
            AddCombinedPath(&path, rect);
        else if (OutlineElements.IsEmpty())
            path.AddRectangle(rect);
        else
            for (const auto& element : OutlineElements)
            {
                path.StartFigure();
                element->AddToPath(&path, rect.X, rect.Y, rect.Width, rect.Height);
            }
        path.CloseFigure();

        const float penWidth = style.LineWidth + 1.0f;
        // Default margins of one pen width on each side: a line width of 10 gives -11 and 11. The
        // measured bounds replace them for each direction separately.
        float dl = -penWidth, dt = -penWidth, dr = penWidth, db = penWidth;
        const Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), penWidth);
        RectF bounds;
        // An empty path (a compound shape without parts) has nothing to measure.
        if (path.GetPointCount() > 0 && path.GetBounds(&bounds, nullptr, &pen) == Gdiplus::Ok)
        {
            // Narrow objects keep the default margins: the widened bounds of a sliver say little.
            if (rect.Width > 6)
            {
                dl = bounds.X - rect.X;
                dr = (bounds.X + bounds.Width) - (rect.X + rect.Width);
            }
            if (rect.Height > 6)
            {
                dt = bounds.Y - rect.Y;
                db = (bounds.Y + bounds.Height) - (rect.Y + rect.Height);
            }
        }
        // Margins only grow here. Left and top point to the negative side, so the smaller value is
        // the wider margin, and whatever the caller passed in remains the minimum.
        left = std::min(left, dl);
        top = std::min(top, dt);
        right = std::max(right, dr);
        bottom = std::max(bottom, db);
    }

    if (style.ShadowType != 0)
    {
        // Shadow offsets are tenths of the height of "A" in word art, scaled to the object's height.
        const float unit = GetShadowUnit();
        const float height = std::fabs(Frame.Height);
        // With an offset of 20, a height of 100 and a unit of 50, the shadow moves by 4. It is
        // added after the pen margin because it starts from the outlined edge, and widens only the
        // side it falls on.
        const float sdx = style.ShadowOffsetX * height / unit / 10.0f;
        const float sdy = style.ShadowOffsetY * height / unit / 10.0f;
        if (sdx < 0)
            left += sdx;
        else
            right += sdx;
        if (sdy < 0)
            top += sdy;
        else
            bottom += sdy;
    }
    *out = RectF(left, top, right, bottom);
    return out;
}

// Adds to two parallel lists: an entry of names and the entry of storeKinds at the same index
// belong together. A deleted object, or one without a picture name, contributes nothing.
void CRendImage::CollectResources(CStringArray& names, CUIntArray& storeKinds)
{
    if (Deleted || PictureName.IsEmpty())
        return;
    ResImage1.CollectResource(names, storeKinds);
    ResImage2.CollectResource(names, storeKinds);
    for (const auto& style : Styles)
        if (style)
            style->Texture.CollectResource(names, storeKinds);
    // A name already listed is not added again, and the store kind listed with it stands.
    for (const CString& name : names)
        if (name == PictureName)
            return;
    names.Add(PictureName);
    storeKinds.Add(static_cast<UINT>(PicStore));
}

void CRendImage::RenameResources(CStringArray& oldNames, CStringArray& newNames)
{
    if (Deleted || PictureName.IsEmpty())
        return;
    ResImage1.RenameResource(oldNames, newNames);
    ResImage2.RenameResource(oldNames, newNames);
    for (const auto& style : Styles)
        if (style)
            style->Texture.RenameResource(oldNames, newNames);

    // The name kept for undoing a replacement follows its own rename: the stream it named before may
    // now hold another picture of the opened document.
    const int originalIndex = FindRename(oldNames, newNames, OriginalName);
    // Both lookups finish before either name changes, so renames do not chain. With a to b and b
    // to c in the lists, a picture named a ends as b, and an original name b ends as c.
    const int index = FindRename(oldNames, newNames, PictureName);
    if (index >= 0)
    {
        PictureName = newNames[index];
        // The new name denotes a stream of the document, whatever kind of place the old one named.
        PicStore = STORE_STREAM;
    }
    if (originalIndex >= 0)
        OriginalName = newNames[originalIndex];
    else if (index >= 0 && OriginalName.IsEmpty())
        OriginalName = PictureName;
}

void CRendImage::MakeLibraryNamesRelative(CString folder)
{
    ResImage1.MakeLibraryNameRelative(folder);
    ResImage2.MakeLibraryNameRelative(folder);
}

// Finds the unturned frame which, turned by Angle about its own centre, covers the given rectangle
// after its turn about the pivot. With Angle 180, pivot 0,0 and the rectangle 10,0 of size 20 by
// 10, the centre moves from 20,5 to -20,-5 and the result is -30,-10 of the same size.
RectF CRendImage::RotateRectAboutPivot(float x, float y, float w, float h, float pivotX, float pivotY)
{
    const double angle = DegreesToRadians(Angle);
    PointF corners[4] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    for (PointF& corner : corners)
        corner = RotatePointF(pivotX, pivotY, angle, corner);
    // Opposite corners give the centre. Turning back about it removes the angle but keeps the new
    // position.
    const float centreX = (corners[0].X + corners[2].X) / 2.0f;
    const float centreY = (corners[0].Y + corners[2].Y) / 2.0f;
    for (PointF& corner : corners)
        corner = RotatePointF(centreX, centreY, -angle, corner);
    RectF result = BoundsOf4Points(corners[0], corners[1], corners[2], corners[3]);
    // A mirrored frame keeps its sign.
    if (w < 0)
    {
        // The bounds always have positive size, so the sign of the input is restored: X 10 and
        // Width 20 become X 30 and Width -20, the same area.
        result.X += result.Width;
        result.Width = -result.Width;
    }
    if (h < 0)
    {
        result.Y += result.Height;
        result.Height = -result.Height;
    }
    return result;
}

// Undoes the object's rotation for a point in page units, in place, so that it can be compared
// with the unturned Frame.
void CRendImage::UnrotatePoint(PointF& point)
{
    point = RotatePointF(Frame.X + Frame.Width / 2.0f, Frame.Y + Frame.Height / 2.0f,
                         -DegreesToRadians(Angle), point);
}
