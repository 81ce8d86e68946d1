// A long editing session as a user works, driven through the canvas's own handlers: one page of ten
// photos of 6000 x 4000 pixels (JPEG streams of the document's storage), a calendar block, word art,
// vector shapes, a comic shape and a picture group, edited by moves, resizes, rotations, typing, calendar
// changes, bursts of undo and redo, zoom changes, copy and paste (as many deletes as pastes, so the page
// keeps its size), page switches and a save every 500 operations, with an undo ring of 100 levels.
//
// Printed series, one line per 250 operations: the resident size, the heap in use (mallinfo2), the decoded
// photos kept for rendering, the time those 250 operations took, on the clock and in processor time (also
// without the save a block may hold: the first block holds none), the objects of the page and the render
// bitmaps refused so far for want of allowance (a refused render leaves an object undrawn: the session
// fails unless it stays 0). Counters: the figures the session is judged by (growth of the resident size
// after the ring is full, its peak, the last block's time against the first's).
//
// A second benchmark times the release of one resize drag on a 24-megapixel photo, on the clock and in
// processor time, against decoding that photo at full size in the same run.
//
// Run: bench_editing_session --benchmark_filter=EditingSession [--operations=N] (2000 by default; shorter
// runs for development).

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "bench/canvas/CanvasBenchSupport.h"
#include "bench/canvas/SessionSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"
#include "platform/system/RecordingMessageBox.h"

#include <benchmark/benchmark.h>

#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace session;

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;
constexpr int BlockSize = 250;
constexpr int SaveEvery = 500;

// ---------------------------------------------------------------------------------------------------
// Hosts of the canvas as the main view gives them, doing nothing a headless run could show

class SessionHosts : public CanvasParent,
                     public CanvasCursors,
                     public CanvasStatusPanes,
                     public CanvasInput,
                     public CanvasTransfer
{
public:
    LRESULT SendMessage(UINT, WPARAM, LPARAM) override { return 0; }
    void PostMessage(UINT, WPARAM, LPARAM) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void SetCursor(int) override {}
    void SetCursorPosText(float, float) override {}
    void SetShapeSizeText(float, float, BOOL) override {}
    void SetPromptText(const CString&) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
    BOOL IsKeyDown(UINT key) const override { return key == VK_SHIFT && Shift ? TRUE : FALSE; }
    POINT ScreenToClient(POINT screen) const override { return screen; }
    void SetPromptText(const char*) override {}
    void SetClipboardData(std::unique_ptr<QMimeData> data) override { Clipboard = std::move(data); }
    const QMimeData* ClipboardData() const override { return Clipboard.get(); }
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData>, DROPEFFECT) override { return DROPEFFECT_NONE; }

    std::unique_ptr<QMimeData> Clipboard;
    bool Shift = false;
};

// The open document with its album of two pages, the canvas in a 1600 x 900 main view, and the main
// view's part of page switches and saves.
class Session
{
public:
    Session()
    {
        Document.Album = MakeAlbumData();
        CAlbumData& album = *Document.Album;
        album.PageWidth = 290.0f;
        album.PageHeight = 210.0f;
        album.SinglePage = TRUE;
        album.PageCount = 2;
        album.ResetPages();
        theEnvParam.CurrentDocument = &Document;
        CanvasHosts hosts{&Hosts, nullptr, &Window, &Hosts, &Hosts, nullptr, nullptr, &Hosts, &Hosts};
        Canvas = std::make_unique<CCanvasView>(hosts);
        Canvas->OnInitialUpdate();
        SavePath = Run.Folder.filePath(QStringLiteral("session.cal")).toLocal8Bit().constData();
    }
    ~Session()
    {
        Canvas.reset();
        theEnvParam.CurrentDocument = nullptr;
    }

    CCanvasView& C() { return *Canvas; }
    CAlbumData& Album() { return *Document.Album; }

    CRendImage* AddPhoto(const CString& name, RectF frame, int width, int height)
    {
        std::unique_ptr<CRendImage> photo = NewPhoto(name, frame, width, height);
        CRendImage* raw = photo.get();
        Canvas->AddElementOnTop(std::move(photo));
        return raw;
    }

    // Page units to the canvas window and back.
    POINT Client(PointF p) const { return Canvas->CanvasToClient(p.X, p.Y); }
    float PageW() const { return session::PageW(*Canvas); }
    float PageH() const { return session::PageH(*Canvas); }

    void Click(PointF p, UINT flags = 0) { session::Click(*Canvas, p, flags); }
    void Drag(PointF from, PointF to) { session::Drag(*Canvas, from, to); }
    void Type(const char* text) { session::Type(*Canvas, text); }

    // The main view's page switch: the page goes to the album with its history, the other one comes.
    void StorePage()
    {
        Canvas->TextEditState = 0;
        int undoIndex = 0;
        const int page = Document.CurrentPage;
        Album().SetPageHistory(page, Canvas->SaveUndoHistory(&undoIndex));
        Album().PageFlags[page] = static_cast<UINT>(undoIndex);
    }
    void ShowPage(int page)
    {
        Document.CurrentPage = page;
        Canvas->LoadUndoHistory(Album().PageHistories[page].get(), static_cast<int>(Album().PageFlags[page]));
        Canvas->LayoutPage(&Album(), page, TRUE);
        Canvas->RedrawPage(FALSE, FALSE, TRUE);
    }
    void SwitchPage(int page)
    {
        StorePage();
        ShowPage(page);
    }
    void Save()
    {
        StorePage();
        int formatNumber = CalFormatNumber;
        const BOOL saved = SaveCalFile(SavePath, Document, formatNumber,
                                       [this](int width, int height)
                                       { return Canvas->RenderPageBitmap(width, height, FALSE, FALSE); });
        if (!saved)
            std::fprintf(stderr, "the save failed\n");
        // The main view redraws the page the thumbnail left dirty.
        Canvas->RedrawPage(FALSE, TRUE, TRUE);
    }

    SessionFolder Run;
    DesignerDocument Document;
    HeadlessCanvasWindow Window{1600, 900};
    SessionHosts Hosts;
    RecordingMessageBox Boxes;
    std::unique_ptr<CCanvasView> Canvas;
    CString SavePath;
};

// The page of the session: page 1 with a little on it, page 0 with the 18 objects.
void BuildPages(Session& s, int photoWidth, int photoHeight)
{
    CCanvasView& c = s.C();
    AddSessionPhotos(s.Document, photoWidth, photoHeight);

    s.ShowPage(1);
    {
        const float w = s.PageW(), h = s.PageH();
        AddWordArt(c, PointF(w * 0.1f, h * 0.1f), "Page two");
        AddShape(c, CShapeImage::SHAPE_FIRST_PRESET + 3, PointF(w * 0.5f, h * 0.5f),
                 PointF(w * 0.7f, h * 0.7f));
    }
    s.SwitchPage(0);

    BuildPhotoPage(c, photoWidth, photoHeight, TRUE);
}

// One operation of the mix; returns what it was, for the log.
class SessionDriver
{
public:
    explicit SessionDriver(Session& session) : s(session) {}

    void Run(int n)
    {
        CCanvasView& c = s.C();
        // 250 operations: 120 edits, 100 undo and redo steps, 30 zoom, page, clipboard and typing steps.
        const int k = n % BlockSize;
        if (k >= 120 && k < 170)
            return Undo();
        if (k >= 170 && k < 220)
            return Redo();
        switch (k % 12)
        {
        case 0:
        case 1:
        case 2:
            return Move(KIND_PICTURE);
        case 3:
            return Move(k % 24 == 3 ? KIND_ARTFONT : KIND_SHAPEIMAGE);
        case 4:
        case 5:
            return Resize();
        case 6:
            return Rotate();
        case 7:
            return Typing();
        case 8:
            return CalendarChange();
        case 9:
            return k % 24 == 9 ? Zoom(k) : Move(k % 36 == 21 ? KIND_CARTOON : KIND_BLOCKIMAGE);
        case 10:
            return PasteStep();
        default:
            return k % 48 == 11 ? PageSwitch() : Move(KIND_CALENDAR);
        }
        (void)c;
    }

private:
    int Next(int kind, size_t count) { return count ? static_cast<int>(m_turn[kind]++ % count) : -1; }

    // A move there and, on the object's next turn, back.
    void Move(int kind)
    {
        CCanvasView& c = s.C();
        const std::vector<int> live = LiveOfKind(c, kind);
        if (live.empty())
            return;
        const int step = m_moves[kind]++;
        CRendImage& e = *c.Elements[live[(step / 2) % live.size()]];
        const float d = step % 2 == 0 ? 1.0f : -1.0f;
        const PointF from = InsidePoint(e);
        s.Drag(from, PointF(from.X + d * s.PageW() * 0.02f, from.Y + d * s.PageH() * 0.015f));
    }

    // A corner drag that grows a photo by a tenth and, the next time, shrinks it back.
    void Resize()
    {
        CCanvasView& c = s.C();
        const std::vector<int> live = LiveOfKind(c, KIND_PICTURE);
        if (live.empty())
            return;
        const int step = m_resizes++;
        CRendImage& e = *c.Elements[live[(step / 2) % live.size()]];
        s.Click(InsidePoint(e));
        const PointF corner = CornerBottomRight(e);
        const PointF c0 = Centre(e);
        const float f = step % 2 == 0 ? 0.1f : -1.0f / 11.0f;
        s.Drag(corner, PointF(corner.X + (corner.X - c0.X) * f, corner.Y + (corner.Y - c0.Y) * f));
    }

    void Rotate()
    {
        CCanvasView& c = s.C();
        const std::vector<int> live = LiveOfKind(c, KIND_PICTURE);
        if (live.empty())
            return;
        const int step = m_rotations++;
        CRendImage& e = *c.Elements[live[(step / 2 + 3) % live.size()]];
        s.Click(InsidePoint(e));
        c.RotateFocusElement(step % 2 == 0 ? 90 : -90);
    }

    // A double click into word art, two characters typed and taken back, and the edit left.
    void Typing()
    {
        CCanvasView& c = s.C();
        const std::vector<int> live = LiveOfKind(c, KIND_ARTFONT);
        if (live.empty())
            return;
        CRendImage& e = *c.Elements[live[static_cast<size_t>(Next(KIND_ARTFONT, live.size()))]];
        const POINT at = s.Client(Centre(e));
        c.OnLButtonDblClk(0, at);
        s.Type("xy");
        c.OnChar(VK_BACK, 1, 0);
        c.OnChar(VK_BACK, 1, 0);
        c.OnChar(VK_ESCAPE, 1, 0);
        c.ToolMode = TOOL_SELECT;
    }

    // The next or the previous month for the selected calendar block, as the ribbon's calendar commands
    // rebuild it.
    void CalendarChange()
    {
        CCanvasView& c = s.C();
        const std::vector<int> live = LiveOfKind(c, KIND_CALENDAR);
        if (live.empty())
            return;
        s.Click(InsidePoint(*c.Elements[live[0]]));
        auto* calendar = dynamic_cast<CCalendarImage*>(c.GetFocusElement());
        if (!calendar)
            return;
        int& month = theEnvParam.CalendarParams.Month;
        month = m_calendarSteps++ % 2 == 0 ? month % 12 + 1 : (month + 10) % 12 + 1;
        c.SaveUndoState(TRUE);
        calendar->BuildContent(TRUE);
        calendar->Dirty = TRUE;
        c.RedrawPage(TRUE, TRUE, TRUE);
    }

    void Undo()
    {
        s.C().Undo();
        s.C().ToolMode = TOOL_SELECT;
    }
    void Redo()
    {
        s.C().Redo();
        s.C().ToolMode = TOOL_SELECT;
    }

    // Zoom levels 2 (1.5x), 3 (2.5x) and back to 1, as the ribbon's zoom box sets them, by the place in
    // the block; the block's last zoom step goes back to 1, so that every block works at the zoom levels
    // of the first one and the blocks' times compare.
    void Zoom(int k)
    {
        static constexpr unsigned Levels[3] = {2, 3, 1};
        s.C().SetZoom(k == BlockSize - 1 ? 1 : Levels[(k / 24) % 3]);
    }

    // Copy of a photo and paste of it, then, the next time, the pasted copy deleted.
    void PasteStep()
    {
        CCanvasView& c = s.C();
        if (m_pasted)
        {
            m_pasted = false;
            const std::vector<int> live = LiveOfKind(c, KIND_PICTURE);
            if (live.empty())
                return;
            // The newest photo is the pasted one.
            s.Click(InsidePoint(*c.Elements[live.back()]));
            c.OnDeleteElement();
            return;
        }
        const std::vector<int> live = LiveOfKind(c, KIND_PICTURE);
        if (live.empty())
            return;
        s.Click(InsidePoint(*c.Elements[live[static_cast<size_t>(Next(KIND_PICTURE, live.size()))]]));
        c.OnEditCopy();
        c.OnEditPaste();
        m_pasted = true;
    }

    // To the other page, one move there, and back.
    void PageSwitch()
    {
        s.SwitchPage(1);
        Move(KIND_SHAPEIMAGE);
        s.SwitchPage(0);
    }

    Session& s;
    int m_turn[32] = {};
    int m_moves[32] = {};
    int m_resizes = 0;
    int m_rotations = 0;
    int m_calendarSteps = 0;
    bool m_pasted = false;
};

void EditingSession(benchmark::State& state)
{
    for (auto _ : state)
    {
        Session session;
        BuildPages(session, PhotoWidth, PhotoHeight);
        SessionDriver driver(session);
        ResetPeakResident();
        const int operations = OperationsOr(2000);

        std::vector<double> seconds, processor, processorWithoutSave, resident, heap;
        double peakSampled = ResidentBytes();
        double residentRingFull = 0.0;
        double saveProcessor = 0.0;
        const long long refusedBefore = RefusedRenderBitmaps();
        auto blockStart = std::chrono::steady_clock::now();
        double processorStart = ProcessorSeconds();
        std::printf("%10s %12s %10s %10s %10s %12s %12s %8s %8s\n", "operations", "resident_MB", "heap_MB",
                    "decoded_MB", "block_s", "block_cpu_s", "no_save_cpu", "objects", "refused");
        for (int n = 0; n < operations; ++n)
        {
            driver.Run(n);
            if ((n + 1) % SaveEvery == 0)
            {
                const double saveStart = ProcessorSeconds();
                session.Save();
                saveProcessor += ProcessorSeconds() - saveStart;
            }
            peakSampled = std::max(peakSampled, ResidentBytes());
            // The first block's 120 edits fill the ring's 100 levels.
            if (n + 1 == BlockSize)
                residentRingFull = ResidentBytes();
            if ((n + 1) % BlockSize == 0)
            {
                const auto now = std::chrono::steady_clock::now();
                seconds.push_back(std::chrono::duration<double>(now - blockStart).count());
                processor.push_back(ProcessorSeconds() - processorStart);
                processorWithoutSave.push_back(processor.back() - saveProcessor);
                resident.push_back(ResidentBytes());
                heap.push_back(HeapInUse());
                std::printf("%10d %12.1f %10.1f %10.1f %10.2f %12.2f %12.2f %8d %8lld\n", n + 1,
                            resident.back() / MiB, heap.back() / MiB, double(DecodedPictureBytes()) / MiB,
                            seconds.back(), processor.back(), processorWithoutSave.back(),
                            session.C().Elements.GetSize(), RefusedRenderBitmaps() - refusedBefore);
                std::fflush(stdout);
                saveProcessor = 0.0;
                blockStart = std::chrono::steady_clock::now();
                processorStart = ProcessorSeconds();
            }
        }
        if (RefusedRenderBitmaps() != refusedBefore)
        {
            state.SkipWithError("renders were refused: objects went undrawn");
            return;
        }
        if (seconds.empty())
        {
            state.SkipWithError("fewer operations than one block");
            return;
        }
        state.counters["first_block_s"] = seconds.front();
        state.counters["last_block_s"] = seconds.back();
        state.counters["last_vs_first_block"] = seconds.back() / seconds.front();
        state.counters["last_vs_first_block_cpu"] = processor.back() / processor.front();
        state.counters["last_vs_first_block_cpu_without_save"] =
            processorWithoutSave.back() / processorWithoutSave.front();
        state.counters["resident_end_MB"] = resident.back() / MiB;
        state.counters["heap_end_MB"] = heap.back() / MiB;
        state.counters["resident_peak_MB"] = std::max(peakSampled, PeakResidentBytes()) / MiB;
        if (residentRingFull > 0.0)
            state.counters["resident_growth_after_full_ring"] = resident.back() / residentRingFull - 1.0;
    }
}
BENCHMARK(EditingSession)->Unit(benchmark::kSecond)->Iterations(1);

// The release of a corner drag that grows a 24-megapixel photo by a tenth (and, the next time, shrinks it
// back), against decoding the photo at full size.
void ResizeReleaseOfLargePhoto(benchmark::State& state)
{
    Session session;
    const QByteArray bytes = MakePhoto(0, PhotoWidth, PhotoHeight);
    AddPhotoStream(session.Document, "photo.jpg", bytes);
    session.ShowPage(0);
    CCanvasView& c = session.C();
    const float w = session.PageW();
    CRendImage* photo = session.AddPhoto("photo.jpg", RectF(w * 0.1f, w * 0.05f, w * 0.3f, w * 0.2f),
                                         PhotoWidth, PhotoHeight);
    c.RedrawPage(FALSE, TRUE, TRUE);

    std::chrono::steady_clock::duration decode{};
    for (int i = 0; i < 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        QImage full = QImage::fromData(bytes, "JPEG");
        decode += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(full.bits());
    }

    int step = 0;
    std::chrono::steady_clock::duration total{};
    double processor = 0.0;
    for (auto _ : state)
    {
        session.Click(InsidePoint(*photo));
        const PointF corner = CornerBottomRight(*photo);
        const PointF centre = Centre(*photo);
        const float f = step++ % 2 == 0 ? 0.1f : -1.0f / 11.0f;
        const POINT a = session.Client(corner);
        const POINT b = session.Client(
            PointF(corner.X + (corner.X - centre.X) * f, corner.Y + (corner.Y - centre.Y) * f));
        c.OnLButtonDown(0, a);
        if (c.ToolMode != DRAG_CORNER_BR)
        {
            state.SkipWithError("the press did not take the corner handle");
            return;
        }
        c.OnMouseMove(MK_LBUTTON, b);
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ProcessorSeconds();
        c.OnLButtonUp(0, b);
        processor += ProcessorSeconds() - processorStart;
        total += std::chrono::steady_clock::now() - start;
    }
    const double release =
        std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
    state.counters["release_ms"] = release * 1000.0;
    state.counters["release_cpu_ms"] = processor * 1000.0 / static_cast<double>(state.iterations());
    state.counters["release_vs_full_decode"] =
        release / (std::chrono::duration<double>(decode).count() / 3.0);
}
BENCHMARK(ResizeReleaseOfLargePhoto)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
