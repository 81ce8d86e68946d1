#pragma once
// Shared pieces of the page-record and album tests: a document with an album as the open document, a
// page object that carries an id of its own after the base record (so that a test can tell objects apart
// after a round trip), and the page and album records written by hand from their format.

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"
#include "tests/Calendar/settings/ArchiveBytes.h"
#include "tests/Calendar/settings/StyleBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A page object that appends its id to the base record.
class TaggedObject : public CRendImage
{
    DECLARE_RUNTIME_CLASS(TaggedObject)
public:
    TaggedObject() = default;
    explicit TaggedObject(int id) : Id(id) {}
    void Serialize(CArchive& ar) override
    {
        CRendImage::Serialize(ar);
        if (ar.IsStoring())
            ar << Id;
        else
            ar >> Id;
    }
    std::unique_ptr<CRendImage> Clone() override
    {
        auto copy = std::make_unique<TaggedObject>(Id);
        CopyAttributesTo(copy.get());
        copy->Kind = Kind;
        copy->Deleted = Deleted;
        copy->Frame = Frame;
        return copy;
    }
    int Id = 0;
};

inline int IdOf(const CRendImage* object)
{
    const auto* tagged = dynamic_cast<const TaggedObject*>(object);
    return tagged ? tagged->Id : -1;
}

// The global state the page and album readers use, put back after each test; an open document with an
// album; every message box recorded.
class AlbumFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDocument = theEnvParam.CurrentDocument;
        m_savedUndoLevels = theEnvParam.UndoLevels;
        m_savedVersion = theEnvParam.ProgramVersion;
        m_savedFolder = theEnvParam.ProgramFolder;
        m_savedRulers = theEnvParam.ShowRulers;
        std::copy(std::begin(theEnvParam.ZoomFactors), std::end(theEnvParam.ZoomFactors), m_savedZoom);
        m_document = std::make_unique<DesignerDocument>();
        m_document->Album = MakeAlbumData();
        theEnvParam.CurrentDocument = m_document.get();
        theEnvParam.UndoLevels = 3;
        theEnvParam.ProgramVersion = "1.0.1";
        theEnvParam.ProgramFolder = "/opt/velmo/";
        theEnvParam.ShowRulers = 0;
        theEnvParam.LoadError = 0;
        theEnvParam.Progress = 0;
        theEnvParam.ClearStreamRenames();
    }
    void TearDown() override
    {
        theEnvParam.CurrentDocument = m_savedDocument;
        theEnvParam.UndoLevels = m_savedUndoLevels;
        theEnvParam.ProgramVersion = m_savedVersion;
        theEnvParam.ProgramFolder = m_savedFolder;
        theEnvParam.ShowRulers = m_savedRulers;
        std::copy(std::begin(m_savedZoom), std::end(m_savedZoom), theEnvParam.ZoomFactors);
        theEnvParam.LoadError = 0;
        theEnvParam.ClearStreamRenames();
    }
    CAlbumData& Album() { return *m_document->Album; }

    RecordingMessageBox Boxes;
    std::unique_ptr<DesignerDocument> m_document;

private:
    DesignerDocument* m_savedDocument = nullptr;
    int m_savedUndoLevels = 0;
    CString m_savedVersion;
    CString m_savedFolder;
    int m_savedRulers = 0;
    float m_savedZoom[CEnvParam::ZoomLevelCount] = {};
};

// What Serialize writes of the object.
template <typename T> std::vector<std::uint8_t> StoreBytes(T& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return file.Bytes();
}

// Reads the bytes with read(archive) and expects the load to end as a nested record ends it: exactly the
// one message, the load-error flag, and an archive error without a cause passed on (so that no enclosing
// reader shows a second message).
template <typename Read>
void ExpectLoadEnds(RecordingMessageBox& boxes, const std::vector<std::uint8_t>& bytes,
                    const CString& message, Read read)
{
    boxes.Clear();
    theEnvParam.LoadError = 0;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try
    {
        read(ar);
        ADD_FAILURE() << "the load goes on";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::none);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{message});
    EXPECT_EQ(theEnvParam.LoadError, 1);
}

// An object array with no entries, and the two empty template slots.
inline ArchiveBytes EmptyArray()
{
    return ArchiveBytes().Word(0);
}
inline ArchiveBytes EmptyTemplates()
{
    return ArchiveBytes().Word(2).Word(0).Word(0);
}

// Rows 14 to 18 of a page without objects, areas or template objects.
inline ArchiveBytes EmptyPageTail()
{
    return ArchiveBytes().Append(EmptyArray()).Int(0).Append(EmptyArray()).Append(EmptyTemplates());
}

// A "$$V3" page record without objects.
inline ArchiveBytes EmptyV3Page(std::int32_t zoomLevel = 1, float zoomFactor = 1.0f)
{
    ArchiveBytes b;
    b.Str("$$V3").Int(3).Int(0).Int(-1).Int(1).Int(zoomLevel);
    b.Float(0).Float(0).Int(0).Int(0).Int(300).Int(200).Float(150).Float(100);
    b.Float(zoomFactor).Int(0);
    b.Append(PageObjectTest::ResRecord()).Append(DefaultStyleRecord());
    return b.Append(EmptyPageTail());
}

// A "$$V2" page record without objects, as the older albums carry them.
inline ArchiveBytes EmptyV2Page(const CString& background = "")
{
    ArchiveBytes b;
    b.Str("$$V2").Str(background).Int(0).Int(-1).Int(1).Int(1);
    b.Float(0).Float(0).Int(0).Int(0).Int(300).Int(200).Float(150).Float(100);
    b.UInt(0xFF000000).Float(1.0f).Int(0);
    return b.Append(EmptyPageTail());
}

// A page record whose object array names a class no program has: the page fails to read.
inline ArchiveBytes BrokenPage()
{
    ArchiveBytes b;
    b.Str("$$V2").Str("").Int(0).Int(-1).Int(1).Int(1);
    b.Float(0).Float(0).Int(0).Int(0).Int(300).Int(200).Float(150).Float(100);
    b.UInt(0xFF000000).Float(1.0f).Int(0);
    b.Word(1).Word(0xFFFF).Word(1).Word(13).Raw("CNoSuchObject", 13);
    return b.Append(EmptyPageTail());
}
