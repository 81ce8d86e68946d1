// The designer's main view (CGlimmarkView, its canvas and the document's album, shown at 1600 x 900 on the
// offscreen platform) through a long session whose pages stay bounded but are never emptied at once, and
// two checks that every photo is drawn on screen and in the output page.
//
// LongSession: three pages, each keeping an undo ring of 100 levels: a year page of twelve calendar blocks
// with a title and two shapes, a page of ten photos of 6000 x 4000 pixels with word art, shapes, a comic
// and a group, and a page of one calendar with a word art and a shape. The user visits the pages in turn,
// 25 operations a visit (ten visits a block: year, photo and calendar page in turn): the page switch (the
// main view stores the page into the album and loads the next one from it), 17 edits (moves, resizes,
// rotations, month changes, typing that lengthens the text, copy and paste that keeps at most three pasted
// objects a page), three undo and three redo steps, and a zoom step (each page cycles through its own levels
// up to 4, never reset between blocks); every 500 operations the document is saved as the main view saves it.
// One line per block of 250 operations is printed; the counters are the figures the session is judged by,
// each with its ratio to its target
// ("_vs_target" at most 1 passes):
//   resident_peak_MB            the resident size's high-water mark (target 600 MB);
//   heap_growth_after_full_rings the heap's growth from the block in which every ring became full to the
//                               end (target 10 %);
//   last_vs_first_block_cpu     the last block's processor time against the first's (target 1.2);
//   undo_move_vs_cold_redraw    an undo of a word-art move on the year page against a redraw of that page
//                               with every object rendered again (target 0.1);
//   switch_to_year_vs_one_calendar a page switch from the photo page to the year page against one to the
//                               page of one calendar (target 2).
//
// CollageMissingPhotos: ten overlapping photos of half the page each, shown at every zoom level and printed
// at 300 dpi at each: the photos missing on screen and in the printed page (probes on a part of each photo
// no other covers). AlbumMissingPhotos: an album of 31 pages of one full-page photo each, every page shown
// again in turn at zoom levels 1 and 4 and printed at 300 dpi: the pages whose photo is missing on screen
// and in the printed page. Both must count 0.
//
// Run: bench_editing_session --benchmark_filter='LongSession|MissingPhotos' [--operations=N] (the session
// runs 1000 operations by default, the rings full after the second block; --operations=500 gives a short
// run without the heap's growth).

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "bench/canvas/SessionSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/RecordingMessageBox.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace session;

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;
constexpr int UndoLevels = 100;
constexpr int BlockSize = 250;
constexpr int SaveEvery = 500;
constexpr int VisitLength = 25;
constexpr int PastesKept = 3;
constexpr double OutputDpi = 300.0;

constexpr int YearPage = 0;
constexpr int PhotoPage = 1;
constexpr int CalendarPage = 2;
constexpr int SessionPages = 3;
// The pages of a block's ten visits: every block visits them alike.
constexpr std::array<int, BlockSize / VisitLength> VisitedPages = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
// Each page's zoom levels, one a visit; a block's visits of a page run through its cycle whole, so that
// every block starts at the zoom levels the one before started at.
const std::array<std::vector<unsigned>, SessionPages> ZoomCycles = {
    std::vector<unsigned>{2, 4, 1, 3}, std::vector<unsigned>{4, 2, 3}, std::vector<unsigned>{3, 4, 2}};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The processor time of a call.
double ProcessorTimeOf(const std::function<void()>& call)
{
    const double start = ProcessorSeconds();
    call();
    return ProcessorSeconds() - start;
}

// The designer's document and main view with an album of the pages, the view shown at 1600 x 900, and what
// the main view does for a page switch, a save and a print.
class Designer
{
public:
    explicit Designer(int pages)
    {
        CAlbumData& album = *Document.Album;
        album.PageWidth = 290.0f;
        album.PageHeight = 210.0f;
        album.SinglePage = TRUE;
        album.PageCount = pages;
        album.ResetPages();
        Document.SetLoadOrigin(1);
        View = std::make_unique<CGlimmarkView>(Document, nullptr);
        View->resize(1600, 900);
        View->show();
        Pump();
        View->TakePendingDocument();
        Pump();
        SavePath = FromQString(Run.Folder.filePath(QStringLiteral("session.cal")));
    }
    ~Designer() { View.reset(); }

    CCanvasView& C() { return *View->CanvasView; }
    CAlbumData& Album() { return *Document.Album; }
    int Page() const { return Document.CurrentPage; }

    // The events the operation left for the event loop: posted notices, the canvas's repaint.
    static void Pump() { QCoreApplication::processEvents(); }

    // The main view stores the page with its history into the album and takes the other page from it.
    void SwitchPage(int page)
    {
        View->StorePage();
        Document.CurrentPage = page;
        Document.SetLoadOrigin(2);
        View->OnDocumentLoaded();
    }
    void Save()
    {
        // As the Save command saves: the page stored, then the file written with the page's thumbnail.
        View->StorePage();
        if (!SaveCalFile(SavePath, Document, Document.FormatNumber,
                         [this](int width, int height) { return View->RenderThumbnail(width, height); }))
            std::fprintf(stderr, "the save failed\n");
    }
    // The page printed at the resolution on a device of the page's size.
    QImage Print(double dpi)
    {
        const double dotsPerMm = dpi / 25.4;
        QImage page(static_cast<int>(Album().PageWidth * dotsPerMm),
                    static_cast<int>(Album().PageHeight * dotsPerMm), QImage::Format_RGB32);
        page.setDotsPerMeterX(static_cast<int>(dotsPerMm * 1000.0 + 0.5));
        page.setDotsPerMeterY(static_cast<int>(dotsPerMm * 1000.0 + 0.5));
        page.fill(Qt::white);
        if (!View->OnPrint(page))
            page.fill(Qt::white);
        return page;
    }
    // Zoom as the ribbon's zoom steps set it.
    void Zoom(unsigned level) { C().SetZoom(level); }
    // Undo and redo as the ribbon's commands run them: a step to another zoom level lays the page out anew.
    void UndoOrRedo(bool redo)
    {
        CCanvasView& c = C();
        const int level = c.ZoomLevel;
        if (redo)
            c.Redo();
        else
            c.Undo();
        if (c.ZoomLevel != level)
            View->RelayoutCanvas();
        c.ToolMode = TOOL_SELECT;
    }
    // An object added as the ribbon's insert commands add one: an undo step first.
    void Insert(std::unique_ptr<CRendImage> object)
    {
        C().SaveUndoState(TRUE);
        C().AddElementOnTop(std::move(object));
        C().RedrawPage(FALSE, TRUE, TRUE);
    }

    SessionFolder Run;
    RecordingMessageBox Boxes;
    CGlimmarkDoc Document;
    std::unique_ptr<CGlimmarkView> View;
    CString SavePath;
};

// Whether each probe point (fractions of the page) shows its colour on screen (the canvas's page bitmap)
// and in a printed page.
int MissingOnScreen(CCanvasView& canvas, const std::vector<PointF>& probes,
                    const std::vector<QColor>& colours)
{
    const Gdiplus::Bitmap* page = canvas.PageBitmap.get();
    if (!page)
        return static_cast<int>(probes.size());
    const QImage& image = page->Image();
    int missing = 0;
    for (size_t i = 0; i < probes.size(); ++i)
    {
        const int x = static_cast<int>(probes[i].X * static_cast<float>(image.width()));
        const int y = static_cast<int>(probes[i].Y * static_cast<float>(image.height()));
        if (!ShowsColour(image.pixel(x, y), colours[i]))
            ++missing;
    }
    return missing;
}

int MissingInOutput(const QImage& page, const std::vector<PointF>& probes, const std::vector<QColor>& colours)
{
    int missing = 0;
    for (size_t i = 0; i < probes.size(); ++i)
        if (!ShowsColour(page.pixel(static_cast<int>(probes[i].X * static_cast<float>(page.width())),
                                    static_cast<int>(probes[i].Y * static_cast<float>(page.height()))),
                         colours[i]))
            ++missing;
    return missing;
}

// ---------------------------------------------------------------------------------------------------
// The long session

// The session's calendar blocks: small enough for twelve on a page (about a fifth of the page's width).
void UseYearPageCalendarSize()
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    p.TitleHeight = 22.0f;
    p.WeekdayHeight = 16.0f;
    p.DateHeight = 20.0f;
    p.DateWidth = 26.0f;
    p.TitleSize = 14;
    p.WeekdaySize = 9;
    p.DateSize = 11;
}

void BuildYearPage(CCanvasView& c)
{
    const float w = PageW(c), h = PageH(c);
    AddWordArt(c, PointF(w * 0.4f, h * 0.02f), "2025");
    for (int month = 1; month <= 12; ++month)
    {
        const int column = (month - 1) % 4, row = (month - 1) / 4;
        AddCalendar(c,
                    PointF(w * (0.02f + 0.245f * static_cast<float>(column)),
                           h * (0.1f + 0.3f * static_cast<float>(row))),
                    month);
    }
    AddShape(c, CShapeImage::SHAPE_FIRST_PRESET + 1, PointF(w * 0.03f, h * 0.01f),
             PointF(w * 0.08f, h * 0.07f));
    AddShape(c, CShapeImage::SHAPE_FIRST_PRESET + 2, PointF(w * 0.9f, h * 0.01f),
             PointF(w * 0.96f, h * 0.07f));
    c.RedrawPage(FALSE, TRUE, TRUE);
}

void BuildCalendarPage(CCanvasView& c)
{
    const float w = PageW(c), h = PageH(c);
    AddCalendar(c, PointF(w * 0.35f, h * 0.3f), 1);
    AddWordArt(c, PointF(w * 0.1f, h * 0.1f), "January");
    AddShape(c, CShapeImage::SHAPE_FIRST_PRESET + 3, PointF(w * 0.7f, h * 0.7f), PointF(w * 0.8f, h * 0.8f));
    c.RedrawPage(FALSE, TRUE, TRUE);
}

// The three pages, each at the zoom level its cycle ends with, and the year page shown.
void BuildSessionPages(Designer& d)
{
    UseYearPageCalendarSize();
    AddSessionPhotos(d.Document, PhotoWidth, PhotoHeight);
    BuildYearPage(d.C());
    d.Zoom(ZoomCycles[YearPage].back());
    d.SwitchPage(PhotoPage);
    BuildPhotoPage(d.C(), PhotoWidth, PhotoHeight, FALSE);
    d.Zoom(ZoomCycles[PhotoPage].back());
    d.SwitchPage(CalendarPage);
    BuildCalendarPage(d.C());
    d.Zoom(ZoomCycles[CalendarPage].back());
    d.SwitchPage(YearPage);
    d.Pump();
}

enum class Edit
{
    Move,
    Resize,
    Rotate,
    MonthChange,
    Typing,
    Paste,
};

struct EditStep
{
    Edit What;
    int Kind;
};

// A page's six edits, run in turn.
const std::array<std::array<EditStep, 6>, SessionPages> PageEdits = {{
    {{{Edit::Move, KIND_CALENDAR},
      {Edit::Move, KIND_SHAPEIMAGE},
      {Edit::MonthChange, KIND_CALENDAR},
      {Edit::Move, KIND_CALENDAR},
      {Edit::Move, KIND_ARTFONT},
      {Edit::Typing, KIND_ARTFONT}}},
    {{{Edit::Move, KIND_PICTURE},
      {Edit::Resize, KIND_PICTURE},
      {Edit::Move, KIND_SHAPEIMAGE},
      {Edit::Rotate, KIND_PICTURE},
      {Edit::Move, KIND_ARTFONT},
      {Edit::Typing, KIND_ARTFONT}}},
    {{{Edit::Move, KIND_CALENDAR},
      {Edit::MonthChange, KIND_CALENDAR},
      {Edit::Move, KIND_ARTFONT},
      {Edit::Move, KIND_SHAPEIMAGE},
      {Edit::Move, KIND_CALENDAR},
      {Edit::Typing, KIND_ARTFONT}}},
}};
// What each page copies and pastes.
constexpr std::array<int, SessionPages> PastedKinds = {KIND_SHAPEIMAGE, KIND_PICTURE, KIND_SHAPEIMAGE};

class LongSessionDriver
{
public:
    explicit LongSessionDriver(Designer& designer) : d(designer) {}

    // Operation n of the session.
    void Run(int n)
    {
        const int visit = n / VisitLength;
        const int page = VisitedPages[static_cast<size_t>(visit) % VisitedPages.size()];
        const int j = n % VisitLength;
        if (j == 0)
            return SwitchTo(page);
        if (j <= 17)
        {
            ++m_snapshots[page];
            // The second of a visit's three turns through the edits pastes instead of typing.
            const EditStep step = PageEdits[page][static_cast<size_t>(j - 1) % 6];
            if (step.What == Edit::Typing && (j - 1) / 6 == 1)
                return Paste(page);
            return RunEdit(page, step);
        }
        if (j <= 20)
            return d.UndoOrRedo(false);
        if (j <= 23)
            return d.UndoOrRedo(true);
        ++m_snapshots[page];
        const std::vector<unsigned>& cycle = ZoomCycles[page];
        d.Zoom(cycle[m_zoomSteps[page]++ % cycle.size()]);
    }

    // Every page has taken more snapshots than its ring holds.
    bool RingsFull() const
    {
        return std::all_of(m_snapshots.begin(), m_snapshots.end(), [](int n) { return n > UndoLevels; });
    }

    // The processor time of the page switches to each page.
    std::array<std::vector<double>, SessionPages> SwitchTimes;

private:
    void SwitchTo(int page)
    {
        if (page == d.Page())
            return;
        SwitchTimes[page].push_back(ProcessorTimeOf([&] { d.SwitchPage(page); }));
    }

    CRendImage* Pick(int page, int kind, int& turn)
    {
        const std::vector<int> live = LiveOfKind(d.C(), kind);
        if (live.empty())
            return nullptr;
        return d.C().Elements[live[static_cast<size_t>(turn++ / 2) % live.size()]];
    }

    void RunEdit(int page, EditStep step)
    {
        CCanvasView& c = d.C();
        int& turn = m_turns[page][step.Kind][static_cast<int>(step.What)];
        const bool there = turn % 2 == 0;
        CRendImage* e = Pick(page, step.Kind, turn);
        if (!e)
            return;
        switch (step.What)
        {
        case Edit::Move:
        {
            // There and, on the object's next turn, back.
            const float sign = there ? 1.0f : -1.0f;
            const PointF from = InsidePoint(*e);
            Drag(c, from, PointF(from.X + sign * PageW(c) * 0.02f, from.Y + sign * PageH(c) * 0.015f));
            break;
        }
        case Edit::Resize:
        {
            // A tenth larger by the corner, and back.
            Click(c, InsidePoint(*e));
            const PointF corner = CornerBottomRight(*e), centre = Centre(*e);
            const float f = there ? 0.1f : -1.0f / 11.0f;
            Drag(c, corner,
                 PointF(corner.X + (corner.X - centre.X) * f, corner.Y + (corner.Y - centre.Y) * f));
            break;
        }
        case Edit::Rotate:
            Click(c, InsidePoint(*e));
            c.RotateFocusElement(there ? 90 : -90);
            break;
        case Edit::MonthChange:
        {
            // The next month, as the ribbon's month box rebuilds the selected block, and its own month back.
            auto* calendar = dynamic_cast<CCalendarImage*>(e);
            Click(c, InsidePoint(*e));
            if (!calendar || c.GetFocusElement() != e)
                return;
            const int own = there ? calendar->Month : (calendar->Month + 10) % 12 + 1;
            theEnvParam.CalendarParams.Month = there ? own % 12 + 1 : own;
            c.SaveUndoState(TRUE);
            calendar->BuildContent(TRUE);
            calendar->Dirty = TRUE;
            c.RedrawPage(TRUE, TRUE, TRUE);
            break;
        }
        case Edit::Typing:
        {
            // Two more characters; every sixth time a new line first.
            c.OnLButtonDblClk(0, c.CanvasToClient(Centre(*e).X, Centre(*e).Y));
            if (turn % 12 == 11)
                c.OnChar(VK_RETURN, 1, 0);
            Type(c, "ab");
            c.OnChar(VK_ESCAPE, 1, 0);
            c.ToolMode = TOOL_SELECT;
            break;
        }
        case Edit::Paste:
            break;
        }
    }

    // A copy of an object pasted while the page holds fewer than PastesKept pasted ones, else the newest
    // object of that kind (a pasted one) deleted.
    void Paste(int page)
    {
        CCanvasView& c = d.C();
        const int kind = PastedKinds[page];
        const std::vector<int> live = LiveOfKind(c, kind);
        if (live.empty())
            return;
        if (m_pasted[page] < PastesKept)
        {
            Click(c, InsidePoint(*c.Elements[live[static_cast<size_t>(m_copies[page]++) % live.size()]]));
            c.OnEditCopy();
            c.OnEditPaste();
            ++m_pasted[page];
        }
        else
        {
            Click(c, InsidePoint(*c.Elements[live.back()]));
            c.OnDeleteElement();
            --m_pasted[page];
        }
    }

    Designer& d;
    std::array<int, SessionPages> m_snapshots = {};
    std::array<size_t, SessionPages> m_zoomSteps = {};
    std::array<int, SessionPages> m_pasted = {};
    std::array<int, SessionPages> m_copies = {};
    // Per page, object kind and edit: how often it ran.
    int m_turns[SessionPages][32][8] = {};
};

// The page redrawn with every object and every calendar item rendered anew, as after the page is read.
void ColdRedraw(CCanvasView& c)
{
    for (int i = 0; i < c.Elements.GetSize(); ++i)
    {
        CRendImage* e = c.Elements[i];
        if (!e)
            continue;
        e->Dirty = TRUE;
        if (auto* calendar = dynamic_cast<CCalendarImage*>(e))
            for (int k = 0; k < calendar->Items.GetSize(); ++k)
                if (CArtfont* item = calendar->Items[k])
                    item->Dirty = TRUE;
    }
    c.RedrawPage(FALSE, TRUE, TRUE);
}

// Undo of a word-art move on the year page against a redraw of that page with every object rendered
// again; medians of five.
double UndoOfMoveAgainstColdRedraw(Designer& d, double& undoSeconds, double& coldSeconds)
{
    if (d.Page() != YearPage)
        d.SwitchPage(YearPage);
    CCanvasView& c = d.C();
    std::vector<double> undo, cold;
    for (int i = 0; i < 5; ++i)
    {
        const std::vector<int> titles = LiveOfKind(c, KIND_ARTFONT);
        if (titles.empty())
            return 0.0;
        const PointF from = InsidePoint(*c.Elements[titles.front()]);
        Drag(c, from, PointF(from.X + PageW(c) * 0.02f, from.Y));
        d.Pump();
        undo.push_back(ProcessorTimeOf([&] { d.UndoOrRedo(false); }));
        d.Pump();
        cold.push_back(ProcessorTimeOf([&] { ColdRedraw(c); }));
        d.Pump();
    }
    undoSeconds = Median(undo);
    coldSeconds = Median(cold);
    return coldSeconds > 0.0 ? undoSeconds / coldSeconds : 0.0;
}

// Switches from the photo page to the year page against switches from it to the page of one calendar;
// medians of three each.
double SwitchToYearAgainstOneCalendar(Designer& d, double& yearSeconds, double& oneSeconds)
{
    std::vector<double> year, one;
    for (int i = 0; i < 3; ++i)
        for (const int target : {YearPage, CalendarPage})
        {
            if (d.Page() != PhotoPage)
                d.SwitchPage(PhotoPage);
            d.Pump();
            (target == YearPage ? year : one).push_back(ProcessorTimeOf([&] { d.SwitchPage(target); }));
            d.Pump();
        }
    yearSeconds = Median(year);
    oneSeconds = Median(one);
    return oneSeconds > 0.0 ? yearSeconds / oneSeconds : 0.0;
}

void SetTargetCounter(benchmark::State& state, const char* name, double value, double target)
{
    state.counters[name] = value;
    state.counters[std::string(name) + "_vs_target"] = value / target;
}

void LongSession(benchmark::State& state)
{
    for (auto _ : state)
    {
        Designer d(SessionPages);
        BuildSessionPages(d);
        LongSessionDriver driver(d);
        ResetPeakResident();
        const int operations = OperationsOr(1000);
        const long long refusedBefore = RefusedRenderBitmaps();

        std::vector<double> seconds, processor, heap, resident;
        double saveProcessor = 0.0;
        double heapRingsFull = 0.0;
        auto blockStart = std::chrono::steady_clock::now();
        double processorStart = ProcessorSeconds();
        std::printf("%10s %12s %10s %10s %10s %12s %12s %10s %8s\n", "operations", "resident_MB", "heap_MB",
                    "decoded_MB", "block_s", "block_cpu_s", "save_cpu_s", "rings", "refused");
        for (int n = 0; n < operations; ++n)
        {
            driver.Run(n);
            d.Pump();
            if ((n + 1) % SaveEvery == 0)
                saveProcessor += ProcessorTimeOf([&] { d.Save(); });
            if ((n + 1) % BlockSize != 0)
                continue;
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - blockStart).count());
            processor.push_back(ProcessorSeconds() - processorStart);
            heap.push_back(HeapInUse());
            resident.push_back(ResidentBytes());
            const bool full = driver.RingsFull();
            if (full && heapRingsFull == 0.0)
                heapRingsFull = heap.back();
            std::printf("%10d %12.1f %10.1f %10.1f %10.2f %12.2f %12.2f %10s %8lld\n", n + 1,
                        resident.back() / MiB, heap.back() / MiB, double(DecodedPictureBytes()) / MiB,
                        seconds.back(), processor.back(), saveProcessor, full ? "full" : "filling",
                        RefusedRenderBitmaps() - refusedBefore);
            std::fflush(stdout);
            saveProcessor = 0.0;
            blockStart = std::chrono::steady_clock::now();
            processorStart = ProcessorSeconds();
        }
        if (processor.empty())
        {
            state.SkipWithError("fewer operations than one block");
            return;
        }
        const double peak =
            std::max(PeakResidentBytes(), *std::max_element(resident.begin(), resident.end()));
        SetTargetCounter(state, "resident_peak_MB", peak / MiB, 600.0);
        if (heapRingsFull > 0.0)
            SetTargetCounter(state, "heap_growth_after_full_rings", heap.back() / heapRingsFull - 1.0, 0.10);
        SetTargetCounter(state, "last_vs_first_block_cpu", processor.back() / processor.front(), 1.2);
        state.counters["first_block_cpu_s"] = processor.front();
        state.counters["last_block_cpu_s"] = processor.back();
        state.counters["slowest_vs_first_block_cpu"] =
            *std::max_element(processor.begin(), processor.end()) / processor.front();
        state.counters["heap_end_MB"] = heap.back() / MiB;
        state.counters["refused_renders"] = double(RefusedRenderBitmaps() - refusedBefore);
        for (int page : {YearPage, CalendarPage})
            state.counters[page == YearPage ? "session_switch_to_year_ms"
                                            : "session_switch_to_one_calendar_ms"] =
                Median(driver.SwitchTimes[page]) * 1000.0;

        double undo = 0.0, cold = 0.0;
        SetTargetCounter(state, "undo_move_vs_cold_redraw", UndoOfMoveAgainstColdRedraw(d, undo, cold), 0.1);
        state.counters["undo_move_ms"] = undo * 1000.0;
        state.counters["cold_redraw_ms"] = cold * 1000.0;
        double year = 0.0, one = 0.0;
        SetTargetCounter(state, "switch_to_year_vs_one_calendar",
                         SwitchToYearAgainstOneCalendar(d, year, one), 2.0);
        state.counters["switch_to_year_ms"] = year * 1000.0;
        state.counters["switch_to_one_calendar_ms"] = one * 1000.0;
    }
}
BENCHMARK(LongSession)->Unit(benchmark::kSecond)->Iterations(1);

// ---------------------------------------------------------------------------------------------------
// Photos in the output page

// Ten photos of half the page, each a tenth of the half further right and down than the one below it: the
// left strip of each stays uncovered. Probes in those strips, at every zoom level, on screen and printed.
void CollageMissingPhotos(benchmark::State& state)
{
    constexpr int Photos = 10;
    for (auto _ : state)
    {
        Designer d(1);
        const long long refusedBefore = RefusedRenderBitmaps();
        CCanvasView& c = d.C();
        const float w = PageW(c), h = PageH(c);
        std::vector<PointF> probes;
        std::vector<QColor> colours;
        for (int i = 0; i < Photos; ++i)
        {
            CString name;
            name.Format("collage%02d.jpg", i);
            colours.push_back(PhotoColour(i, Photos));
            AddPhotoStream(d.Document, name, MakePlainPhoto(colours.back(), 2900, 2100));
            const float x = 0.05f * static_cast<float>(i), y = 0.05f * static_cast<float>(i);
            d.Insert(NewPhoto(name, RectF(w * x, h * y, w * 0.5f, h * 0.5f), 2900, 2100));
            probes.push_back(PointF(x + 0.025f, y + 0.25f));
        }
        int onScreen = 0, inOutput = 0;
        for (unsigned level = 1; level <= 6; ++level)
        {
            d.Zoom(level);
            d.Pump();
            const int screen = MissingOnScreen(c, probes, colours);
            const int output = MissingInOutput(d.Print(OutputDpi), probes, colours);
            onScreen += screen;
            inOutput += output;
            state.counters["missing_on_screen_zoom" + std::to_string(level)] = screen;
            state.counters["missing_in_output_zoom" + std::to_string(level)] = output;
            d.Pump();
        }
        state.counters["missing_on_screen"] = onScreen;
        state.counters["missing_in_output"] = inOutput;
        state.counters["refused_renders"] = double(RefusedRenderBitmaps() - refusedBefore);
    }
}
BENCHMARK(CollageMissingPhotos)->Unit(benchmark::kSecond)->Iterations(1);

// 31 pages of one full-page photo each, each page stored and shown again in turn at zoom levels 1 and 4,
// probed on screen and printed.
void AlbumMissingPhotos(benchmark::State& state)
{
    constexpr int Pages = 31;
    for (auto _ : state)
    {
        Designer d(Pages);
        const long long refusedBefore = RefusedRenderBitmaps();
        std::vector<QColor> colours;
        for (int page = 0; page < Pages; ++page)
        {
            if (page > 0)
                d.SwitchPage(page);
            CString name;
            name.Format("page%02d.jpg", page);
            colours.push_back(PhotoColour(page, Pages));
            AddPhotoStream(d.Document, name, MakePlainPhoto(colours.back(), 1450, 1050));
            d.Insert(NewPhoto(name, RectF(0.0f, 0.0f, PageW(d.C()), PageH(d.C())), 1450, 1050));
            d.Pump();
        }
        const std::vector<PointF> probes = {PointF(0.5f, 0.5f), PointF(0.1f, 0.1f), PointF(0.9f, 0.9f)};
        for (unsigned level : {1u, 4u})
        {
            int onScreen = 0, inOutput = 0;
            for (int page = 0; page < Pages; ++page)
            {
                d.SwitchPage(page);
                d.Zoom(level);
                d.Pump();
                const std::vector<QColor> expected(probes.size(), colours[static_cast<size_t>(page)]);
                onScreen += MissingOnScreen(d.C(), probes, expected) > 0 ? 1 : 0;
                inOutput += MissingInOutput(d.Print(OutputDpi), probes, expected) > 0 ? 1 : 0;
                d.Pump();
            }
            state.counters["pages_missing_on_screen_zoom" + std::to_string(level)] = onScreen;
            state.counters["pages_missing_in_output_zoom" + std::to_string(level)] = inOutput;
        }
        state.counters["refused_renders"] = double(RefusedRenderBitmaps() - refusedBefore);
    }
}
BENCHMARK(AlbumMissingPhotos)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
