/*
 * Lays out, draws, saves and copies a group of page objects that acts as one picture. UpdateBounds
 * turns members placed in page coordinates into corners relative to the group, and from then on
 * those corners carry the layout. CropRect remembers the size the corners belong to, so Frame
 * measured against it is the stretch still to be applied. GetBitmap first has NormalizeFrame apply
 * that stretch, then draws each member's bitmap onto its corners and caches the result until the
 * group is dirty or another scale is asked for.
 */
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/GeometryHelpers.h"

#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

IMPLEMENT_RUNTIME_CLASS(CBlockImage, CRendImage, VERSIONABLE_SCHEMA | 8)

namespace
{

// The pixels of one side of the group's bitmap: one more than the scaled side covers.
double BitmapSide(float length, float scale)
{
    // The sign is dropped because a mirrored side is negative: -40.25 at scale 2 gives 80.5, cut
    // to 80, so 81 pixels. A zero length still gives one pixel.
    return std::trunc(std::fabs(static_cast<double>(length) * scale)) + 1.0;
}

// The factor from the size of the last rendering to the present one; 1 when there is no previous size.
float StretchFactor(float size, float previousSize)
{
    // Written as a negated comparison so that a NaN previous size also ends here with a factor of
    // 1.
    if (!(std::fabs(previousSize) > FLT_EPSILON))
        return 1.0f;
    // Only the amount of stretch counts, not the mirroring of the present frame: 150 and -150 over
    // a previous 100 both give 1.5.
    return (size > 0 ? size : -size) / previousSize;
}

// TRUE when the member frames that NormalizeFrame derives from the stored corners at the stored stretch
// (the frame against the crop of the last rendering) are numbers a page holds. A damaged stretch or corner
// would otherwise give frames of any size, even infinite ones, that the canvas draws and a save writes.
bool MemberFramesFitPage(const CBlockImage& group)
{
    const float fx = StretchFactor(group.Frame.Width, group.CropRect.Width);
    const float fy = StretchFactor(group.Frame.Height, group.CropRect.Height);
    for (const auto& member : group.Members)
    {
        if (!member)
            continue;
        PointF c[4];
        for (int i = 0; i < 4; ++i)
        {
            c[i] = PointF(member->FrameCorners[i].X * fx, member->FrameCorners[i].Y * fy);
            const PointF b(member->BoundsCorners[i].X * fx, member->BoundsCorners[i].Y * fy);
            if (!IsStoredExtent(c[i].X) || !IsStoredExtent(c[i].Y) || !IsStoredExtent(b.X) ||
                !IsStoredExtent(b.Y))
                return false;
        }
        // The same derivation as CBlockRImage::UpdateChildFrame: the edges from corner 0 give the
        // sides, and the midpoint of corners 1 and 2 is the centre. Corners (0,0), (100,0) and
        // (0,50) give 100 by 50 around (50,25). The two must change together.
        const float width = PointDistance(c[0].X, c[0].Y, c[1].X, c[1].Y);
        const float height = PointDistance(c[0].X, c[0].Y, c[2].X, c[2].Y);
        if (!IsStoredExtent(width) || !IsStoredExtent(height) ||
            !IsStoredExtent((c[1].X + c[2].X) / 2 - width / 2) ||
            !IsStoredExtent((c[1].Y + c[2].Y) / 2 - height / 2))
            return false;
    }
    return true;
}

} // namespace

CBlockImage::CBlockImage()
{
    // CBlockRImage writes this code ahead of a nested group's record and picks the class to create
    // from it when reading.
    Kind = KIND_BLOCKIMAGE;
    ShapeId = -1;
}

CBlockImage::~CBlockImage()
{
    Members.RemoveAll();
    ExtraObject.reset();
}

void CBlockImage::Serialize(CArchive& ar)
{
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
    {
        Members.Serialize(ar);
        // Only the size of the render rectangle is stored; NormalizeFrame works out its position
        // from the offsets and the frame.
        ar << RenderOffsetX << RenderOffsetY << RenderRect.Width << RenderRect.Height;
        ar << (ExtraObject ? 1 : 0);
        // The reader makes a plain page object of it, so only the base record is written.
        if (ExtraObject)
            ExtraObject->CRendImage::Serialize(ar);
        return;
    }

    ReadObjectArray(Members, ar, FormatMessage);
    ar >> RenderOffsetX >> RenderOffsetY >> RenderRect.Width >> RenderRect.Height;
    // Clears what an earlier load may have left, since the record can say that there is no extra
    // object.
    ExtraObject.reset();
    int hasExtra = 0;
    ar >> hasExtra;
    if (hasExtra != 0)
    {
        auto extra = std::make_unique<CRendImage>();
        extra->Serialize(ar);
        ExtraObject = std::move(extra);
    }
    if (!MemberFramesFitPage(*this))
        EndLoadAfterMessage(FormatMessage);
    // Forces the next GetBitmap to render, which also rebuilds the member frames and the position
    // of RenderRect.
    Dirty = TRUE;
}

void CBlockImage::UpdateBounds()
{
    // Null slots count here too; they are skipped only further down.
    if (Members.GetSize() < 2)
        return;
    std::vector<PointF> frameCorners;
    std::vector<PointF> boundsCorners;
    for (const auto& member : Members)
    {
        if (!member)
            continue;
        // Takes the corners from the child's present frame, which must still be in page
        // coordinates. After NormalizeFrame the child frames are relative to the group, so laying
        // out again then would move the group to that origin.
        member->UpdateCorners();
        frameCorners.insert(frameCorners.end(), std::begin(member->FrameCorners),
                            std::end(member->FrameCorners));
        boundsCorners.insert(boundsCorners.end(), std::begin(member->BoundsCorners),
                             std::end(member->BoundsCorners));
    }
    if (frameCorners.empty())
        return;
    Frame = TightBoundsOfPoints(frameCorners.data(), static_cast<int>(frameCorners.size()));
    RenderRect = TightBoundsOfPoints(boundsCorners.data(), static_cast<int>(boundsCorners.size()));
    // A second pass, because the origins are known only once all corners are collected. Frame
    // corners and bounds corners get different origins: with Frame at (100,50), a frame corner at
    // (120,80) becomes (20,30).
    for (const auto& member : Members)
    {
        if (!member)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            member->FrameCorners[i] =
                PointF(member->FrameCorners[i].X - Frame.X, member->FrameCorners[i].Y - Frame.Y);
            member->BoundsCorners[i] =
                PointF(member->BoundsCorners[i].X - RenderRect.X, member->BoundsCorners[i].Y - RenderRect.Y);
        }
    }

    RenderOffsetX = 0.0f;
    RenderOffsetY = 0.0f;
    if (Frame.Width > FLT_EPSILON && Frame.Height > FLT_EPSILON)
    {
        // With Frame.X 100, a width of 200 and RenderRect.X 90 the offset is -10 / 200 = -0.05. A
        // render rectangle that starts inside the frame gives 0.
        RenderOffsetX = std::min((RenderRect.X - Frame.X) / Frame.Width, 0.0f);
        RenderOffsetY = std::min((RenderRect.Y - Frame.Y) / Frame.Height, 0.0f);
    }
}

void CBlockImage::NormalizeFrame()
{
    const float sx = Frame.Width > 0 ? 1.0f : -1.0f;
    const float sy = Frame.Height > 0 ? 1.0f : -1.0f;
    // Both factors must be taken before CropRect is overwritten below, or the stretch would be
    // lost.
    const float fx = StretchFactor(Frame.Width, CropRect.Width);
    const float fy = StretchFactor(Frame.Height, CropRect.Height);

    CropRect = GroupNaturalRect(Frame);
    PictureScale = 1.0f;

    for (const auto& member : Members)
    {
        if (!member)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            member->FrameCorners[i] = PointF(member->FrameCorners[i].X * fx, member->FrameCorners[i].Y * fy);
            member->BoundsCorners[i] =
                PointF(member->BoundsCorners[i].X * fx, member->BoundsCorners[i].Y * fy);
        }
        // Needs the corners already stretched, as the child's new position and size come from
        // them.
        member->UpdateChildFrame();
        member->ChildDirty = TRUE;
    }

    Dirty = TRUE;
    // The fractions follow the resized frame: offset -0.05 with Frame.X 100 and width 400 gives
    // 80. With a negative width the same offset moves the other way, to 120.
    RenderRect.X = Frame.X + RenderOffsetX * Frame.Width;
    RenderRect.Y = Frame.Y + RenderOffsetY * Frame.Height;
    RenderRect.Width = sx * std::fabs(fx * RenderRect.Width);
    RenderRect.Height = sy * std::fabs(fy * RenderRect.Height);
}

Gdiplus::Bitmap* CBlockImage::GetBitmap(int left, int top, int right, int bottom, float scale,
                                        Gdiplus::Bitmap* picture, int option)
{
    // A group reached again while it is still rendering yields nothing instead of recursing
    // without end.
    if (Rendering)
        return nullptr;
    if (CacheFits(scale))
        return CacheBitmap.get();

    const RenderingScope rendering(Rendering);
    // Must come before the bitmap is sized, since it brings RenderRect to the present frame. It
    // also sets Dirty, so a failed allocation below leaves the group to be rendered at the next
    // call.
    NormalizeFrame();
    CacheBitmap.reset();
    // A group of a damaged document may be far larger than any page: it then renders nothing.
    auto bitmap = NewRenderBitmap(BitmapSide(RenderRect.Width, scale), BitmapSide(RenderRect.Height, scale));
    if (!bitmap)
        return nullptr;
    {
        // The inner block destroys the Graphics before the bitmap is moved into the cache and
        // handed out.
        Gdiplus::Graphics graphics(bitmap.get());
        for (const auto& member : Members)
        {
            if (!member || !member->Child)
                continue;
            CRendImage& child = *member->Child;
            // The member's flag replaces the child's own one, so code that wants a child redrawn
            // has to set ChildDirty.
            child.Dirty = member->ChildDirty;
            Gdiplus::Bitmap* memberBitmap = child.GetBitmap(left, top, right, bottom, scale, picture, option);
            member->ChildDirty = FALSE;
            if (!memberBitmap)
                continue;
            // The member's bitmap covers its render rectangle: its upper-left, upper-right and lower-left
            // corners go to the turned corners of that rectangle.
            const PointF destination[3] = {
                PointF(member->BoundsCorners[0].X * scale, member->BoundsCorners[0].Y * scale),
                PointF(member->BoundsCorners[1].X * scale, member->BoundsCorners[1].Y * scale),
                PointF(member->BoundsCorners[2].X * scale, member->BoundsCorners[2].Y * scale)};
            // The corners are relative to RenderRect, whose origin is the bitmap's, so scaling
            // them is enough. Later members cover earlier ones.
            graphics.DrawImage(memberBitmap, destination, 3);
        }
    }
    CacheBitmap = std::move(bitmap);
    CacheRenderedFor(scale);
    Dirty = FALSE;
    return CacheBitmap.get();
}

// Changes nothing in the group, so the stretch is only calculated here. A frame of 300 by 100 over
// a last size of 100 by 100 asks for pictures at three times the scale, and nested groups multiply
// their factors.
void CBlockImage::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    // The render stretches the members from the last rendering's size to the present frame first
    // (NormalizeFrame); the larger stretch covers both directions. The group draws nothing of its own.
    const float stretch =
        std::max(StretchFactor(Frame.Width, CropRect.Width), StretchFactor(Frame.Height, CropRect.Height));
    for (const auto& member : Members)
        if (member && member->Child)
            member->Child->CollectPictures(scale * stretch, needs);
}

std::unique_ptr<CRendImage> CBlockImage::Clone()
{
    auto copy = std::make_unique<CBlockImage>();
    CopyAttributesTo(copy.get());
    // The copy renders anew.
    copy->CacheBitmap.reset();
    copy->RenderOffsetX = RenderOffsetX;
    copy->RenderOffsetY = RenderOffsetY;
    if (ExtraObject)
        copy->ExtraObject = ExtraObject->Clone();
    // Member clones bring their relative corners along, so the copy needs no UpdateBounds. Null
    // slots are left out, so the copy may hold fewer entries.
    for (const auto& member : Members)
        if (member)
            copy->Members.Add(member->Clone());
    return copy;
}

void CBlockImage::WriteRuntimeState(CArchive& ar)
{
    CRendImage::WriteRuntimeState(ar);
    ar << RenderOffsetX << RenderOffsetY;
    // No count or marker is written for skipped members; the state is just the children's output
    // in drawing order.
    for (const auto& member : Members)
        if (member && member->Child)
            member->Child->WriteRuntimeState(ar);
    if (ExtraObject)
        ExtraObject->WriteRuntimeState(ar);
}

void CBlockImage::DropRenderings()
{
    CRendImage::DropRenderings();
    for (const auto& member : Members)
        if (member && member->Child)
        {
            member->Child->DropRenderings();
            // Keeps the flag in step with the dropped child, because GetBitmap copies it over the
            // child's Dirty.
            member->ChildDirty = TRUE;
        }
    if (ExtraObject)
        ExtraObject->DropRenderings();
}

void CBlockImage::CollectResources(CStringArray& names, CUIntArray& storeKinds)
{
    // A nested group passes the call on in turn, so its members are reached too. ExtraObject is
    // not visited.
    for (const auto& member : Members)
        if (member && member->Child)
            member->Child->CollectResources(names, storeKinds);
}

void CBlockImage::RenameResources(CStringArray& oldNames, CStringArray& newNames)
{
    for (const auto& member : Members)
        if (member && member->Child)
            member->Child->RenameResources(oldNames, newNames);
}

void CBlockImage::MakeLibraryNamesRelative(CString folder)
{
    for (const auto& member : Members)
        if (member && member->Child)
            member->Child->MakeLibraryNamesRelative(folder);
}
