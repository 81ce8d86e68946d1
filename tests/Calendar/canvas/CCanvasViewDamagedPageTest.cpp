// Albums and pages with damaged numbers that become pixels: frames, page sizes, margins, resolutions,
// zoom factors and page rectangles. The readers refuse what no page renders (their message, the load-error
// flag); what they accept is laid out at every zoom, drawn, hit-tested, output, saved and read back,
// without undefined arithmetic and within the pixels the render bitmaps may hold together.

#include "CanvasTestSupport.h"

#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/calendar/CalendarBlockTestSupport.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace
{

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

std::unique_ptr<CRendImage> Picture(RectF frame)
{
    auto picture = std::make_unique<CRendImage>();
    picture->Frame = frame;
    picture->Styles.Add(std::make_unique<CFontstyle>());
    return picture;
}

// A group of two pictures side by side over the frame, made as the canvas makes one.
std::unique_ptr<CBlockImage> Group(RectF frame)
{
    std::vector<std::unique_ptr<CRendImage>> parts;
    for (int i = 0; i < 2; ++i)
    {
        parts.push_back(Picture(
            RectF(frame.X + frame.Width * 0.5f * float(i), frame.Y, frame.Width * 0.5f, frame.Height)));
        parts.back()->RenderRect = parts.back()->Frame;
    }
    return GroupOf(parts);
}

struct DamageCase
{
    const char* Name;
    // Damages the album or its first page before they are written.
    std::function<void(CAlbumData&, CCanvasUndo&)> Damage;
    // The reader's message; empty when the readers accept the record.
    CString Message;
};

class DamagedPageTest : public CanvasFixture, public ::testing::WithParamInterface<DamageCase>
{
protected:
    void SetUp() override
    {
        App();
        CanvasFixture::SetUp();
        m_savedVersion = theEnvParam.ProgramVersion;
        theEnvParam.ProgramVersion = "1.0.1";
        theEnvParam.LoadError = 0;
    }
    void TearDown() override
    {
        theEnvParam.ProgramVersion = m_savedVersion;
        theEnvParam.LoadError = 0;
        CanvasFixture::TearDown();
    }

    // A one-page album whose page holds a picture, a group and a calendar block.
    std::unique_ptr<CAlbumData, AlbumDeleter> SoundAlbum(CCanvasUndo*& page)
    {
        auto album = MakeAlbumData();
        album->PageWidth = 200.0f;
        album->PageHeight = 100.0f;
        album->PageCount = 1;
        album->SinglePage = TRUE;
        album->LayoutMode = 3;
        album->ResetPages();
        auto record = std::make_unique<CCanvasUndo>();
        record->PageRect = RECT{0, 0, 400, 200};
        record->PageRect2 = record->PageRect;
        record->PageSizeX = 200.0f;
        record->PageSizeY = 100.0f;
        record->ZoomLevel = 1;
        record->Elements.Add(Picture(RectF(10, 10, 60, 40)));
        record->Elements.Add(Group(RectF(100, 20, 80, 40)));
        record->Elements.Add(January2012Block(RectF(200, 20, 140, 120)));
        for (int i = 0; i < record->Elements.GetSize(); ++i)
            record->ZOrder.Add(static_cast<UINT>(i));
        page = record.get();
        auto history = MakeEmptyHistory();
        history->SetAt(history->GetUpperBound(), std::move(record));
        album->SetPageHistory(0, std::move(history));
        return album;
    }

    static std::vector<std::uint8_t> Write(CAlbumData& album)
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        album.Serialize(ar);
        ar.Close();
        return file.Bytes();
    }

    std::unique_ptr<CAlbumData, AlbumDeleter> Read(const std::vector<std::uint8_t>& bytes)
    {
        auto album = MakeAlbumData();
        theEnvParam.LoadError = 0;
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        album->Serialize(ar);
        return album;
    }

    // Opens the album's first page in the canvas as the main view does, and shows, hit-tests and outputs
    // it at every zoom level.
    void ShowEverywhere()
    {
        Document->CurrentPage = 0;
        Canvas->LoadUndoHistory(Album().PageHistories[0].get(), Album().PageFlags[0]);
        // Ends at the page's own level, at which it is saved.
        const int own = Canvas->ZoomLevel;
        for (const int level : {own, 1, 5, 6, own})
        {
            Canvas->ZoomLevel = level;
            Canvas->LayoutPage(&Album(), 0, TRUE);
            Canvas->UpdateScrollSizes();
            Canvas->RedrawPage(FALSE, TRUE, FALSE);
            ExpectWithinAllowance();
            Canvas->RefreshView(0);
            const float z = theEnvParam.ZoomFactors[std::clamp(level, 0, CEnvParam::ZoomLevelCount - 1)];
            for (const auto& element : Canvas->Elements)
                if (element)
                {
                    std::unique_ptr<CRgn> region = element->GetHitRegion(z, 3, 4);
                    RECT box{};
                    region->GetRgnBox(&box);
                }
            Canvas->HitTestElements(-1, 50.0f, 30.0f);
            Canvas->CanvasToClient(50.0f, 30.0f);
        }
        Canvas->RenderPageBitmap(200, 200, TRUE, FALSE);
        ExpectWithinAllowance();
        Canvas->RenderPageBitmap(2000, 2000, FALSE, TRUE);
        ExpectWithinAllowance();
    }

    void ExpectWithinAllowance()
    {
        const double target = Canvas->PageBitmap
                                  ? double(Canvas->PageBitmap->GetWidth()) * Canvas->PageBitmap->GetHeight()
                                  : 0.0;
        EXPECT_LE(LiveRenderPixels(),
                  std::max(RenderPixelFloor, RenderPixelFactor * std::max(target, 4.0e6)));
    }

    RecordingMessageBox Boxes;

private:
    CString m_savedVersion;
};

TEST_P(DamagedPageTest, IsRefusedWithTheReadersMessageOrShownSavedAndReadBack)
{
    const DamageCase& c = GetParam();
    CCanvasUndo* page = nullptr;
    auto sound = SoundAlbum(page);
    c.Damage(*sound, *page);
    const std::vector<std::uint8_t> written = Write(*sound);

    Document->Album = Read(written);
    if (!c.Message.IsEmpty())
    {
        EXPECT_EQ(Boxes.Texts(), std::vector<CString>{c.Message});
        EXPECT_EQ(theEnvParam.LoadError, 1);
        // What was read before the damage still shows.
        ShowEverywhere();
        return;
    }
    ASSERT_TRUE(Boxes.Texts().empty()) << Boxes.Texts().front().GetString();
    ASSERT_EQ(theEnvParam.LoadError, 0);
    ShowEverywhere();

    // Saved from the canvas as the document saves, the album reads back whole.
    int undoIndex = 0;
    Album().SetPageHistory(0, Canvas->SaveUndoHistory(&undoIndex));
    auto again = Read(Write(Album()));
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{});
    EXPECT_EQ(theEnvParam.LoadError, 0);
    const CCanvasUndo* reread = again->PageHistories[0]->GetAt(again->PageHistories[0]->GetUpperBound());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Elements.GetSize(), Canvas->Elements.GetSize());
    EXPECT_EQ(again->PageWidth, Album().PageWidth);
    EXPECT_EQ(again->CoverMargin, Album().CoverMargin);
}

const DamageCase Cases[] = {
    {"PictureFrameNotANumber", [](CAlbumData&, CCanvasUndo& p) { p.Elements[0]->Frame.Width = NaN; },
     "图片格式错误!"},
    {"PictureFrameBeyondAnyPage", [](CAlbumData&, CCanvasUndo& p) { p.Elements[0]->Frame.X = 4e28f; },
     "图片格式错误!"},
    {"GroupMemberFrameInfinite",
     [](CAlbumData&, CCanvasUndo& p)
     { static_cast<CBlockImage*>(p.Elements[1])->Members[0]->Child->Frame.Height = Infinity; },
     "图片格式错误!"},
    {"PageWidthBeyondAnyPage", [](CAlbumData& a, CCanvasUndo&) { a.PageWidth = 4e28f; }, "文件格式错误!"},
    {"PageWidthNotANumber", [](CAlbumData& a, CCanvasUndo&) { a.PageHeight = NaN; }, "文件格式错误!"},
    {"CoverMarginTwiceBeyondAnInt",
     [](CAlbumData& a, CCanvasUndo&)
     {
         a.LayoutMode = 1;
         a.CoverMarginAlt = INT_MAX;
     },
     "文件格式错误!"},
    {"CoverBeyondAnyPage",
     [](CAlbumData& a, CCanvasUndo&)
     {
         a.LayoutMode = 3;
         a.CoverMargin = 900000;
     },
     "文件格式错误!"},
    {"ResolutionInfinite", [](CAlbumData& a, CCanvasUndo&) { a.DpiX = Infinity; }, "文件格式错误!"},
    {"FreeZoomInfinite",
     [](CAlbumData&, CCanvasUndo& p)
     {
         p.ZoomLevel = 6;
         theEnvParam.ZoomFactors[6] = Infinity;
     },
     "页面格式错误!"},
    {"FreeZoomBeyondAnyPage",
     [](CAlbumData&, CCanvasUndo& p)
     {
         p.ZoomLevel = 6;
         theEnvParam.ZoomFactors[6] = 1e30f;
     },
     "页面格式错误!"},
    {"PageRectangleBeyondAnyView",
     [](CAlbumData&, CCanvasUndo& p) {
         p.PageRect = RECT{0, 0, 400, 100000};
     },
     "页面格式错误!"},
    {"ScrollPointNotANumber", [](CAlbumData&, CCanvasUndo& p) { p.ScrollX = NaN; }, "页面格式错误!"},
    // Accepted: large, but numbers a page can hold.
    {"HugeGroup", [](CAlbumData&, CCanvasUndo& p) { p.Elements[1]->Frame = RectF(0, 0, 30000, 30000); }, ""},
    {"HugeCalendarBlock",
     [](CAlbumData&, CCanvasUndo& p)
     {
         auto* block = p.Elements[2];
         block->Frame = block->CropRect = block->CropBase = RectF(0, 0, 16000, 16000);
     },
     ""},
    {"FarPicture",
     [](CAlbumData&, CCanvasUndo& p) { p.Elements[0]->Frame = RectF(-900000, 5, 900000, 999999); }, ""},
    {"ManyLargePictures",
     [](CAlbumData&, CCanvasUndo& p)
     {
         for (int i = 0; i < 12; ++i)
         {
             p.ZOrder.Add(static_cast<UINT>(p.Elements.GetSize()));
             p.Elements.Add(Picture(RectF(0, 0, 5000, 5000)));
         }
     },
     ""},
    {"WideCoverMargin",
     [](CAlbumData& a, CCanvasUndo&)
     {
         a.LayoutMode = 3;
         a.CoverMargin = 400000;
         a.SpineWidth = -400000;
     },
     ""},
    // A free factor that is not a number is left out: the view keeps its own.
    {"FreeZoomNotANumber",
     [](CAlbumData&, CCanvasUndo& p)
     {
         p.ZoomLevel = 6;
         theEnvParam.ZoomFactors[6] = NaN;
     },
     ""},
    {"TinyPageRectangleFarPicture",
     [](CAlbumData&, CCanvasUndo& p)
     {
         p.PageRect = RECT{0, 0, 2, 1};
         p.Elements[0]->Frame = RectF(900000, 0.5f, 0.2f, 0.2f);
     },
     ""},
    // A tiny free factor puts the view's centre far beyond the page; the page still saves and reads back.
    {"TinyFreeZoom",
     [](CAlbumData&, CCanvasUndo& p)
     {
         p.ZoomLevel = 6;
         theEnvParam.ZoomFactors[6] = 1e-20f;
     },
     ""},
    {"LargeFreeZoom",
     [](CAlbumData&, CCanvasUndo& p)
     {
         p.ZoomLevel = 6;
         theEnvParam.ZoomFactors[6] = 30000.0f;
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Damage, DamagedPageTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.Name; });

} // namespace
