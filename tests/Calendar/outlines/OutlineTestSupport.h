#pragma once
// Helpers of the outline tests: archive bytes written by hand from the format description, element
// arrays stored and read back, and the points of a drawn path.

#include "Calendar/outlines/CFontElement.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CArchive.h"
#include "platform/core/CArray.h"
#include "platform/core/CFile.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OutlineTest
{

using Bytes = std::vector<BYTE>;

class RecordBytes
{
public:
    RecordBytes& Int(std::int32_t v) { return Raw(&v, 4); }
    RecordBytes& UInt(std::uint32_t v) { return Raw(&v, 4); }
    RecordBytes& Word(std::uint16_t v) { return Raw(&v, 2); }
    RecordBytes& Float(float v) { return Raw(&v, 4); }
    RecordBytes& Double(double v) { return Raw(&v, 8); }
    RecordBytes& Point(float x, float y) { return Float(x).Float(y); }
    // A class tag seen for the first time: 0xFFFF, schema, name length and the name.
    RecordBytes& NewClass(const std::string& name, std::uint16_t schema)
    {
        Word(0xFFFF).Word(schema).Word(static_cast<std::uint16_t>(name.size()));
        return Raw(name.data(), name.size());
    }
    RecordBytes& Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    RecordBytes& Append(const RecordBytes& other) { return Raw(other.m_bytes.data(), other.m_bytes.size()); }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Bytes();
}

inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    read(ar);
}

inline Bytes StoreArray(COwnedObArray<CFontElement>& elements)
{
    return Store([&](CArchive& ar) { elements.Serialize(ar); });
}

inline COwnedObArray<CFontElement> LoadArray(const Bytes& bytes)
{
    COwnedObArray<CFontElement> elements;
    Load(bytes, [&](CArchive& ar) { elements.Serialize(ar); });
    return elements;
}

// Reads one record as the element would read it from an object array, under the given schema.
inline void LoadRecord(CFontElement& element, const Bytes& bytes, UINT schema)
{
    Load(bytes,
         [&](CArchive& ar)
         {
             ar.SetObjectSchema(schema);
             element.Serialize(ar);
         });
}

// Reads a damaged record: the reader ends the load with an archive error of the cause none (its message
// was shown where it failed). Fails the test when the load goes on or ends otherwise.
inline void LoadDamagedRecord(CFontElement& element, const Bytes& bytes, UINT schema)
{
    try
    {
        LoadRecord(element, bytes, schema);
        ADD_FAILURE() << "a damaged record did not end the load";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::none);
    }
}

// The 64-byte base record in the current layout.
struct BaseFields
{
    RectF Design{0, 0, 300, 300};
    int HandleIndex = -1;
    int TypeId = 1;
    int Side = 1;
    PointF TrackStart, TrackEnd, HandleOffset;
    int Linked = 1;
    int FigureMode = 10;
    int HandlesEnabled = 1;
};
inline RecordBytes BaseRecord(const BaseFields& f)
{
    RecordBytes b;
    b.Float(f.Design.X).Float(f.Design.Y).Float(f.Design.Width).Float(f.Design.Height);
    b.Int(f.HandleIndex).Int(f.TypeId).Int(f.Side);
    b.Point(f.TrackStart.X, f.TrackStart.Y).Point(f.TrackEnd.X, f.TrackEnd.Y);
    b.Point(f.HandleOffset.X, f.HandleOffset.Y);
    b.Int(f.Linked).Int(f.FigureMode).Int(f.HandlesEnabled);
    return b;
}

// Every point of a path with its GDI+ type.
struct PathPoint
{
    PointF P;
    BYTE Type;
};
inline std::vector<PathPoint> PathPoints(const Gdiplus::GraphicsPath& path)
{
    std::vector<PathPoint> out;
    for (size_t i = 0; i < path.Points().size(); ++i)
        out.push_back({path.Points()[i], path.Types()[i]});
    return out;
}
inline std::vector<PointF> Points(const Gdiplus::GraphicsPath& path)
{
    return path.Points();
}
inline int FigureCount(const Gdiplus::GraphicsPath& path)
{
    int figures = 0;
    for (BYTE t : path.Types())
        if ((t & Gdiplus::PathPointTypePathTypeMask) == Gdiplus::PathPointTypeStart)
            ++figures;
    return figures;
}

inline ::testing::AssertionResult Near(const PointF& actual, const PointF& expected, float tolerance = 1e-3f)
{
    if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.X << ", " << actual.Y << ") is not near ("
                                         << expected.X << ", " << expected.Y << ")";
}

// Answers the format-error boxes and clears the load-error flag around a test.
class OutlineFixture : public ::testing::Test
{
protected:
    void SetUp() override { theEnvParam.LoadError = 0; }
    void TearDown() override { theEnvParam.LoadError = 0; }
    RecordingMessageBox Boxes;
};

} // namespace OutlineTest
