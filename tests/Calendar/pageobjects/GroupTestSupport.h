#pragma once
// Helpers of the group tests: a member whose rendering is known pixel for pixel, groups made the way the
// canvas makes them, and the bytes of member records as the format describes them.

#include "Calendar/pageobjects/CBlockImage.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "tests/Calendar/settings/ArchiveBytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace GroupTest
{

using Bytes = std::vector<std::uint8_t>;

// A page object that renders its render rectangle (taken from its frame) in two colours: the left half
// in Left, the right half in Right, so that a test sees where and which way round it was placed.
class TwoColourObject : public CRendImage
{
public:
    TwoColourObject(RectF frame, std::uint32_t left, std::uint32_t right) : Left(left), Right(right)
    {
        Frame = frame;
        RenderRect = frame;
    }
    Gdiplus::Bitmap* GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int) override
    {
        ++Calls;
        if (CacheBitmap && !Dirty)
            return CacheBitmap.get();
        if (Blank)
            return nullptr;
        RenderRect = Frame;
        const int width = static_cast<int>(std::fabs(RenderRect.Width * scale)) + 1;
        const int height = static_cast<int>(std::fabs(RenderRect.Height * scale)) + 1;
        CacheBitmap = std::make_unique<Gdiplus::Bitmap>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                CacheBitmap->SetPixel(x, y, Gdiplus::Color(x < width / 2 ? Left : Right));
        Dirty = FALSE;
        return CacheBitmap.get();
    }
    std::unique_ptr<CRendImage> Clone() override
    {
        auto copy = std::make_unique<TwoColourObject>(Frame, Left, Right);
        CopyAttributesTo(copy.get());
        copy->Blank = Blank;
        return copy;
    }

    std::uint32_t Left;
    std::uint32_t Right;
    // Renders nothing (a member that cannot render).
    bool Blank = false;
    int Calls = 0;
};

inline TwoColourObject* ChildOf(const CBlockImage& group, int index)
{
    return static_cast<TwoColourObject*>(group.Members[index]->Child.get());
}

// A group of the objects, made as the canvas makes one: members, layout, the frame as the size of the
// last rendering, dirty.
inline std::unique_ptr<CBlockImage> MakeGroup(std::initializer_list<CRendImage*> objects)
{
    auto group = std::make_unique<CBlockImage>();
    for (CRendImage* object : objects)
        group->Members.Add(std::make_unique<CBlockRImage>(object));
    group->UpdateBounds();
    group->CropRect = group->Frame;
    group->Dirty = TRUE;
    return group;
}

inline Bytes StoreObject(CObject& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    return file.Bytes();
}

// Reads the record into the object and returns how many bytes were left after it.
inline size_t LoadObject(CObject& object, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    return static_cast<size_t>(ar.BytesRemaining());
}

// The first tag of an object of a class not seen before in the archive.
inline ArchiveBytes NewClassTag(const char* className, std::uint16_t schema)
{
    ArchiveBytes b;
    b.Word(0xFFFF).Word(schema).Word(static_cast<std::uint16_t>(std::strlen(className)));
    return b.Raw(className, std::strlen(className));
}

// A member record: the eight corners (frame and bounds corner i interleaved), the kind, the child's record.
inline ArchiveBytes MemberRecord(const PointF frameCorners[4], const PointF boundsCorners[4], int kind,
                                 const ArchiveBytes& child)
{
    ArchiveBytes b;
    for (int i = 0; i < 4; ++i)
        b.Float(frameCorners[i].X)
            .Float(frameCorners[i].Y)
            .Float(boundsCorners[i].X)
            .Float(boundsCorners[i].Y);
    return b.Int(kind).Append(child);
}

} // namespace GroupTest
