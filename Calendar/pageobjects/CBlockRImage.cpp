#include "Calendar/pageobjects/CBlockRImage.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/Matrix.h"

#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CBlockRImage, CObject, VERSIONABLE_SCHEMA | 6)

namespace
{

constexpr double DegreesToRadians = 3.14159265359 / 180.0;

// The message of a page-object record that cannot be read.
constexpr const char* FormatMessage = "图片格式错误!";

// Groups nest in documents; a damaged or hostile file must not nest them deeper than the stack can
// follow. Real documents nest a few levels.
constexpr int MaxNesting = 64;
thread_local int readNesting = 0;

struct NestingLevel
{
    NestingLevel()
    {
        if (readNesting >= MaxNesting)
            EndLoadAfterMessage(FormatMessage);
        ++readNesting;
    }
    ~NestingLevel() { --readNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// The class of a member's object by its kind code; null for a kind without one. Classes on later layers of
// the program (calendar blocks, comics) are looked up by name: they are found only when the program holds
// them.
const CRuntimeClass* ClassOfKind(int kind)
{
    const CRuntimeClass* runtimeClass = nullptr;
    switch (kind)
    {
    case KIND_PICTURE:
    case KIND_RESPICTURE:
        return RUNTIME_CLASS(CRendImage);
    case KIND_TEXTIMAGE:
        // A group keeps a legacy text member as it is; only page objects are turned into word art.
        return RUNTIME_CLASS(CTextImage);
    case KIND_ARTFONT:
        return RUNTIME_CLASS(CArtfont);
    case KIND_SHAPEIMAGE:
        return RUNTIME_CLASS(CShapeImage);
    case KIND_BLOCKIMAGE:
        return RUNTIME_CLASS(CBlockImage);
    case KIND_SHAPEBLOCK:
        return RUNTIME_CLASS(CShapeBlock);
    case KIND_CARTOON:
        runtimeClass = CRuntimeClass::FromName("CCartoonImage");
        break;
    case KIND_CALENDAR:
        runtimeClass = CRuntimeClass::FromName("CCalendarImage");
        break;
    default:
        return nullptr;
    }
    return runtimeClass && runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CRendImage)) ? runtimeClass : nullptr;
}

// A whole number of units, truncated towards zero. An offset that is a whole number but for rounding noise
// of the turn (an unrotated corner at -50 comes out as -49.99999999) keeps that number: truncating the
// noise would shrink every grouped object by a unit.
double TruncateOffset(double offset)
{
    const double nearest = std::round(offset);
    return std::fabs(offset - nearest) < 1e-6 ? nearest : std::trunc(offset);
}

// The point turned about (cx, cy) by angle, its offsets from the centre truncated to whole units.
PointF TurnPoint(float cx, float cy, float x, float y, double angle)
{
    const double dx = static_cast<double>(x) - cx;
    const double dy = static_cast<double>(y) - cy;
    if (std::sqrt(dx * dx + dy * dy) < 0.00001)
        return PointF(x, y);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return PointF(static_cast<float>(cx + TruncateOffset(dx * c - dy * s)),
                  static_cast<float>(cy + TruncateOffset(dx * s + dy * c)));
}

void TurnCorners(PointF corners[4], const RectF& rect, float cx, float cy, double angle)
{
    const float right = rect.X + rect.Width;
    const float bottom = rect.Y + rect.Height;
    corners[0] = TurnPoint(cx, cy, rect.X, rect.Y, angle);
    corners[1] = TurnPoint(cx, cy, right, rect.Y, angle);
    corners[2] = TurnPoint(cx, cy, rect.X, bottom, angle);
    corners[3] = TurnPoint(cx, cy, right, bottom, angle);
}

// A copy of a member's object. A legacy text has no copy operation of its own (the base one would turn it
// into a plain picture still marked as text, whose record the reader then misreads), so it is copied here.
std::unique_ptr<CRendImage> CloneMemberObject(CRendImage& object)
{
    if (object.GetRuntimeClass() != RUNTIME_CLASS(CTextImage))
        return object.Clone();
    const auto& text = static_cast<const CTextImage&>(object);
    auto copy = std::make_unique<CTextImage>();
    object.CopyAttributesTo(copy.get());
    copy->OutlineMatrix.reset();
    copy->Text = text.Text;
    copy->Font = text.Font;
    copy->TextColor = text.TextColor;
    copy->Direction = text.Direction;
    copy->FirstLineCode = text.FirstLineCode;
    copy->Extra = text.Extra;
    return copy;
}

} // namespace

CBlockRImage::CBlockRImage() = default;

CBlockRImage::CBlockRImage(CRendImage* object)
{
    if (!object)
        return;
    Child = CloneMemberObject(*object);
    if (Child)
        Child->ModelAreaIndex = -1;
}

CBlockRImage::~CBlockRImage() = default;

std::unique_ptr<CRendImage> CBlockRImage::CreateChildOfKind(int kind)
{
    const CRuntimeClass* runtimeClass = ClassOfKind(kind);
    return runtimeClass ? CreateObjectOf<CRendImage>(runtimeClass) : nullptr;
}

void CBlockRImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        if (!Child)
            Child = std::make_unique<CRendImage>();
        for (int i = 0; i < 4; ++i)
            ar << FrameCorners[i].X << FrameCorners[i].Y << BoundsCorners[i].X << BoundsCorners[i].Y;
        ar << Child->Kind;
        Child->Serialize(ar);
        return;
    }

    // The member's own schema; the child's record, which has no class tag, must not take it for its own.
    ar.GetObjectSchema();
    Child.reset();
    for (int i = 0; i < 4; ++i)
        ar >> FrameCorners[i].X >> FrameCorners[i].Y >> BoundsCorners[i].X >> BoundsCorners[i].Y;
    int kind = 0;
    ar >> kind;
    std::unique_ptr<CRendImage> child = CreateChildOfKind(kind);
    if (!child)
        EndLoadAfterMessage(FormatMessage);
    {
        const NestingLevel level;
        child->Serialize(ar);
    }
    // The kind code is written from the object's own kind. A damaged record whose kind names another
    // class than the one read would be written back as a record no reader can follow: the code that was
    // read, which made this class, is kept instead.
    if (ClassOfKind(child->Kind) != child->GetRuntimeClass())
        child->Kind = kind;
    Child = std::move(child);
}

void CBlockRImage::UpdateCorners()
{
    if (!Child)
        return;
    const RectF& frame = Child->Frame;
    const float cx = frame.X + frame.Width / 2;
    const float cy = frame.Y + frame.Height / 2;
    const double angle = Child->Angle * DegreesToRadians;
    TurnCorners(FrameCorners, frame, cx, cy, angle);
    TurnCorners(BoundsCorners, Child->RenderRect, cx, cy, angle);
}

void CBlockRImage::UpdateChildFrame()
{
    if (!Child)
        return;
    const PointF& f0 = FrameCorners[0];
    const PointF& f1 = FrameCorners[1];
    const PointF& f2 = FrameCorners[2];
    RectF& frame = Child->Frame;
    const float width = PointDistance(f0.X, f0.Y, f1.X, f1.Y);
    const float height = PointDistance(f0.X, f0.Y, f2.X, f2.Y);
    frame.Width = frame.Width > 0 ? width : -width;
    frame.Height = frame.Height > 0 ? height : -height;
    frame.X = (f1.X + f2.X) / 2 - frame.Width / 2;
    frame.Y = (f1.Y + f2.Y) / 2 - frame.Height / 2;
}

std::unique_ptr<CBlockRImage> CBlockRImage::Clone() const
{
    auto copy = std::make_unique<CBlockRImage>();
    copy->ChildDirty = ChildDirty;
    for (int i = 0; i < 4; ++i)
    {
        copy->FrameCorners[i] = FrameCorners[i];
        copy->BoundsCorners[i] = BoundsCorners[i];
    }
    if (Child)
        copy->Child = CloneMemberObject(*Child);
    return copy;
}
