/*
 * Prepares a process for fuzzing the calendar designer and builds the sample objects, pages and
 * albums for it. Initialize comes first: it points settings and temporary files at a sandbox,
 * creates the Qt application and seeds an empty corpus folder. A Designer then borrows one of two
 * kept documents, gives it a new album and sets a canvas on stub hosts, which ShowPage takes
 * through layout, drawing, hit tests and saving. Much state is global in theEnvParam; each
 * Designer saves its current document and zoom factors and restores them at the end. Require turns
 * a broken invariant into an abort.
 */
#include "tools/fuzz/FuzzSupport.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CModelArea.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace Fuzz
{

namespace
{

// Answers message boxes at once from their type, so a run does not stop to wait for a user.
class SilentBoxes : public MessageBoxHandler
{
public:
    // With VELMO_FUZZ_MESSAGES set, each box's text goes to standard error (code page 936), to tell
    // which reader refused a finding.
    int Show(const CString& text, const CString&, UINT type) override
    {
        if (std::getenv("VELMO_FUZZ_MESSAGES"))
            std::fprintf(stderr, "message: %s\n", text.GetString());
        return DefaultAnswer(type);
    }
};

// A path that cannot be opened as a folder counts as not empty, so a single input file named on
// the command line is left alone.
bool EmptyFolder(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    bool empty = true;
    // readdir also returns "." and ".." for an empty folder, so these two do not count.
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            empty = false;
    ::closedir(dir);
    return empty;
}

void WriteSeeds(const std::string& folder, const std::vector<Bytes>& seeds)
{
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const std::string path = folder + "/seed-" + std::to_string(i);
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
            std::fclose(f);
        }
    }
}

Bytes PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // At 16 by 12 the highest values are 15 * 16 = 240 for red and 11 * 20 = 220 for green, so
    // neither wraps. qRgba keeps the low eight bits, so a wider or higher picture would repeat its
    // gradient.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 16, y * 20, 128, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(bytes.begin(), bytes.end());
}

std::unique_ptr<CFontstyle> Style(COLORREF fill)
{
    auto style = std::make_unique<CFontstyle>();
    style->FillColor = fill;
    return style;
}

constexpr char SamplePictureName[] = "photo.png";

// The picture the sample objects show, as a stream of the document's storage.
void PutSamplePicture(DesignerDocument& doc)
{
    // The picture is encoded on the first call and reused for later documents.
    static const Bytes png = PngBytes(16, 12);
    if (doc.TempStorage)
        if (std::unique_ptr<StorageStream> stream = doc.TempStorage->CreateStream(SamplePictureName))
            stream->Write(png.data(), static_cast<ULONG>(png.size()));
}

// The object carries only the stream's name; the pixels are those PutSamplePicture stored. The 16
// by 12 source and bitmap sizes must therefore match the size passed to PngBytes there, and the
// crop covers the whole picture.
std::unique_ptr<CRendImage> StreamPicture(DesignerDocument& doc, RectF frame)
{
    const CString name = SamplePictureName;
    auto object = std::make_unique<CRendImage>();
    object->PictureName = name;
    object->PicStore = STORE_STREAM;
    object->Frame = frame;
    object->SourceWidth = 16.0f;
    object->SourceHeight = 12.0f;
    object->CropRect = RectF(0.0f, 0.0f, 16.0f, 12.0f);
    object->CropBase = object->CropRect;
    object->BitmapWidth = 16.0f;
    object->BitmapHeight = 12.0f;
    object->Styles.Add(Style(0x336699));
    object->Dirty = TRUE;
    return object;
}

std::unique_ptr<CShapeImage> Rectangle(RectF frame)
{
    auto shape = std::make_unique<CShapeImage>();
    shape->Frame = frame;
    shape->Styles.Add(Style(0x2288CC));
    return shape;
}

std::unique_ptr<CShapeBlock> Compound(RectF at)
{
    auto block = std::make_unique<CShapeBlock>();
    // Each rectangle takes 60% of the width and height, from opposite corners, so they overlap in
    // the middle. For (120, 10, 60, 40) they are (120, 10, 36, 24) and (144, 26, 36, 24), which
    // share an area of 12 by 8.
    for (const RectF& r :
         {RectF(at.X, at.Y, at.Width * 0.6f, at.Height * 0.6f),
          RectF(at.X + at.Width * 0.4f, at.Y + at.Height * 0.4f, at.Width * 0.6f, at.Height * 0.6f)})
    {
        auto element = std::make_unique<CShapeElement>();
        element->Child = Rectangle(r);
        block->Elements.Add(std::move(element));
    }
    block->UpdateBounds();
    return block;
}

std::unique_ptr<CCartoonImage> Comic(RectF frame)
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Frame = frame;
    auto part = std::make_unique<CCartoonElement>();
    part->Shape = CreateShapeByType(453, OWNER_KIND_CARTOON);
    // Part coordinates start at the frame's corner, not the page's. In a 60 by 40 frame the text
    // box is 60 by 32 and the leader's point is (15, 40), 8 below the box.
    part->TextBox = RectF(0, 0, frame.Width, frame.Height * 0.8f);
    part->Points.Add(PointF(frame.Width * 0.25f, frame.Height));
    part->LeaderType = LEADER_STRAIGHT;
    part->LeaderWidth = 12.0f;
    comic->Parts.Add(std::move(part));
    // The argument is an index into Parts, so the part has to be added first.
    comic->ApplyPartDrag(0);
    return comic;
}

std::unique_ptr<CArtfont> WordArt(RectF frame)
{
    auto art = std::make_unique<CArtfont>();
    art->Frame = frame;
    art->InsertText("年历AB");
    return art;
}

std::unique_ptr<CBlockImage> Group(DesignerDocument& doc, RectF frame)
{
    auto group = std::make_unique<CBlockImage>();
    for (int i = 0; i < 2; ++i)
    {
        // The members lie side by side: the frame (100, 20, 80, 40) gives two pictures 40 wide, at
        // x = 100 and x = 140.
        std::unique_ptr<CRendImage> part = StreamPicture(
            doc, RectF(frame.X + frame.Width * 0.5f * float(i), frame.Y, frame.Width * 0.5f, frame.Height));
        // Set before the member is built from the part, which itself lives only until the end of
        // this pass.
        part->RenderRect = part->Frame;
        group->Members.Add(std::make_unique<CBlockRImage>(part.get()));
    }
    group->UpdateBounds();
    group->CropRect = group->Frame;
    group->Styles.Add(Style(0xFFFFFF));
    group->Dirty = TRUE;
    return group;
}

std::unique_ptr<CCalendarImage> Calendar(RectF frame)
{
    // The defaults go first, as they could overwrite the year and month set below. A fixed month
    // keeps the sample independent of today's date. These settings are global and stay changed
    // after the call.
    theEnvParam.SetCalendarDefaults();
    theEnvParam.CalendarParams.Year = 2012;
    theEnvParam.CalendarParams.Month = 1;
    theEnvParam.CalendarParams.ShowLunar = 1;
    auto block = std::make_unique<CCalendarImage>();
    block->BuildContent(TRUE);
    block->Frame = frame;
    block->CropRect = frame;
    block->CropBase = frame;
    return block;
}

std::unique_ptr<CModelArea> TemplateArea(RectF frame)
{
    auto area = std::make_unique<CModelArea>();
    area->Frame = frame;
    area->Styles.Add(Style(0x808080));
    const PointF points[] = {{0, 0}, {300, 150}, {0, 300}};
    // The count must match the number of points in the array, since the pointer does not carry it.
    area->OutlineElements.Add(std::make_unique<CFontPolyline>(points, 3));
    return area;
}

} // namespace

void Initialize(int* argc, char*** argv, const std::function<std::vector<Bytes>()>& seeds)
{
    char folder[] = "/tmp/velmo-fuzz-XXXXXX";
    // mkdtemp writes the chosen name into the array, which is why folder is not a constant. If it
    // fails, /tmp itself serves as the sandbox.
    const std::string sandbox = ::mkdtemp(folder) ? folder : "/tmp";
    ::mkdir((sandbox + "/tmp").c_str(), 0700);
    ::setenv("VELMO_REGISTRY_FILE", (sandbox + "/registry.ini").c_str(), 1);
    ::setenv("VELMO_PROFILE_FILE", (sandbox + "/profile.ini").c_str(), 1);
    ::setenv("VELMO_TEMP_DIR", (sandbox + "/tmp").c_str(), 1);
    ::setenv("VELMO_DATABASE_CONFIG", (sandbox + "/database.conf").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (sandbox + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("FONTCONFIG_FILE", VELMO_SOURCE_DIR "/Calendar/res/fonts.conf", 0);
    // QApplication keeps references to its argument count and array, so both must live as long as
    // it does. The fuzzer's own arguments are not passed to Qt.
    static int appArgc = 1;
    static char appName[] = "velmo_fuzz";
    static char* appArgv[] = {appName, nullptr};
    new QApplication(appArgc, appArgv);
    static SilentBoxes boxes;
    SetMessageBoxHandler(&boxes);
    theEnvParam.TempFolder = GetTempFolder();
    theEnvParam.ProgramVersion = "1.0.1";
    theEnvParam.UndoLevels = 3;
    theEnvParam.ShowRulers = 0;

    // Arguments that start with a dash are libFuzzer options. The first other one is the corpus
    // folder that libFuzzer adds new inputs to, so the loop ends there and further folders are not
    // seeded. The seeds are built only if that folder is empty.
    for (int i = 1; i < *argc; ++i)
    {
        const std::string arg = (*argv)[i];
        if (arg.empty() || arg[0] == '-')
            continue;
        if (EmptyFolder(arg))
            WriteSeeds(arg, seeds());
        break;
    }
}

// Runs the writer on an archive in memory and returns the bytes. Close flushes what the archive
// still buffers, so the bytes are taken only after it.
Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Bytes();
}

std::vector<std::unique_ptr<CRendImage>> SampleObjects(DesignerDocument& doc)
{
    std::vector<std::unique_ptr<CRendImage>> objects;
    // The plain picture must stay first if it is to get the template area, because PageOf ties the
    // area to element 0.
    objects.push_back(StreamPicture(doc, RectF(10, 10, 60, 40)));
    objects.push_back(Rectangle(RectF(80, 10, 30, 20)));
    objects.push_back(Compound(RectF(120, 10, 60, 40)));
    objects.push_back(Comic(RectF(20, 55, 60, 40)));
    objects.push_back(WordArt(RectF(90, 60, 80, 30)));
    objects.push_back(Group(doc, RectF(100, 20, 80, 40)));
    objects.push_back(Calendar(RectF(200, 20, 140, 120)));
    return objects;
}

std::unique_ptr<CCanvasUndo> EmptyPage()
{
    auto page = std::make_unique<CCanvasUndo>();
    // The rectangle has twice the page size, 400 by 200 for a page of 200 by 100, the size
    // EmptyAlbum also uses.
    page->PageRect = RECT{0, 0, 400, 200};
    page->PageRect2 = page->PageRect;
    page->PageSizeX = 200.0f;
    page->PageSizeY = 100.0f;
    page->ZoomLevel = 1;
    return page;
}

void PutPage(CAlbumData& album, int slot, std::unique_ptr<CCanvasUndo> page)
{
    auto history = MakeEmptyHistory();
    // The page replaces the last entry of the new history instead of being appended, so it becomes
    // the newest state.
    history->SetAt(history->GetUpperBound(), std::move(page));
    album.SetPageHistory(slot, std::move(history));
}

namespace
{

std::unique_ptr<CCanvasUndo> PageOf(std::vector<std::unique_ptr<CRendImage>> objects, bool withArea)
{
    std::unique_ptr<CCanvasUndo> page = EmptyPage();
    if (withArea)
        page->ModelAreas.Add(TemplateArea(RectF(5, 5, 90, 90)));
    for (std::unique_ptr<CRendImage>& object : objects)
        page->Elements.Add(std::move(object));
    // The index refers to the area added above. The size check covers a page built from no
    // objects.
    if (withArea && page->Elements.GetSize() > 0)
        page->Elements[0]->ModelAreaIndex = 0;
    // Lists each element once, in the order of insertion; three elements give 0, 1, 2.
    for (int i = 0; i < page->Elements.GetSize(); ++i)
        page->ZOrder.Add(static_cast<UINT>(i));
    return page;
}

} // namespace

std::unique_ptr<CCanvasUndo> SamplePage(DesignerDocument& doc)
{
    return PageOf(SampleObjects(doc), true);
}

std::vector<std::unique_ptr<CCanvasUndo>> SamplePages(DesignerDocument& doc)
{
    std::vector<std::unique_ptr<CCanvasUndo>> pages;
    for (std::unique_ptr<CRendImage>& object : SampleObjects(doc))
    {
        std::vector<std::unique_ptr<CRendImage>> one;
        one.push_back(std::move(object));
        // pages is still empty when the first page is built, so only that one gets a template
        // area.
        pages.push_back(PageOf(std::move(one), pages.empty()));
    }
    return pages;
}

std::unique_ptr<CAlbumData, AlbumDeleter> EmptyAlbum(int pageCount)
{
    auto album = MakeAlbumData();
    album->PageWidth = 200.0f;
    album->PageHeight = 100.0f;
    album->PageCount = pageCount;
    album->SinglePage = TRUE;
    album->LayoutMode = 3;
    // Comes after the fields because it takes no arguments and can only go by what the album
    // holds.
    album->ResetPages();
    return album;
}

struct Designer::Hosts
{
    class Parent : public CanvasParent
    {
    public:
        LRESULT SendMessage(UINT, WPARAM, LPARAM) override { return 0; }
        void PostMessage(UINT, WPARAM, LPARAM) override {}
    } parent;
    class Document : public CanvasDocument
    {
    public:
        int LoadOrigin() const override { return -1; }
        void SetModifiedFlag(BOOL) override {}
    } document;
    class Window : public CanvasWindow
    {
    public:
        RECT GetClientRect() const override { return RECT{0, 0, 400, 300}; }
        void MoveWindow(const RECT&, BOOL) override {}
        void Invalidate() override {}
        void SetScrollSizes(SIZE total, SIZE, SIZE) override
        {
            m_max[0] = total.cx - 1;
            m_max[1] = total.cy - 1;
        }
        void SetScrollRange(int bar, int, int max, BOOL) override { m_max[bar & 1] = max; }
        int SetScrollPos(int bar, int position, BOOL) override
        {
            const int previous = m_position[bar & 1];
            // A total width of 1000 gives a maximum of 999, so a request for 1200 is stored as
            // 999. An empty page gives -1, and the inner max keeps the bounds valid for
            // std::clamp, which needs low <= high.
            m_position[bar & 1] = std::clamp(position, 0, std::max(0, m_max[bar & 1]));
            return previous;
        }
        int GetScrollPos(int bar) const override { return m_position[bar & 1]; }
        int ScrollBarExtent(int bar) const override { return 16; }

    private:
        int m_max[2] = {0, 0};
        int m_position[2] = {0, 0};
    } window;
    // The global zoom factors as they were before the designer, for its destructor to put back.
    float zoom[CEnvParam::ZoomLevelCount] = {};
};

namespace
{

// The kept documents: one for each designer alive at the same time (a reader and the one it reads back
// into).
struct KeptDocument
{
    std::unique_ptr<DesignerDocument> Document;
    // The document's strings as they were right after construction, copied back each time the
    // document is taken.
    std::vector<CString> Strings;
};
KeptDocument KeptDocuments[2];
int DesignersAlive = 0;

DesignerDocument& TakeDocument()
{
    Require(DesignersAlive < 2, "more than two designers at once");
    // The count doubles as the index, so designers must end in the reverse order of their
    // creation; otherwise the next one would be given a document still in use.
    KeptDocument& kept = KeptDocuments[DesignersAlive++];
    if (!kept.Document)
    {
        kept.Document = std::make_unique<DesignerDocument>();
        kept.Strings.assign(std::begin(kept.Document->DocumentStrings),
                            std::end(kept.Document->DocumentStrings));
        PutSamplePicture(*kept.Document);
    }
    DesignerDocument& doc = *kept.Document;
    std::copy(kept.Strings.begin(), kept.Strings.end(), std::begin(doc.DocumentStrings));
    doc.CurrentPage = 0;
    doc.ClipboardStamp = CString();
    // Streams left by an earlier input are removed so that runs do not affect each other. The
    // sample picture stays, because it is written only when the document is created.
    if (doc.TempStorage)
        for (const CString& name : doc.TempStorage->EnumElements())
            if (name != SamplePictureName)
                doc.TempStorage->DestroyElement(name);
    doc.Album = EmptyAlbum(4);
    return doc;
}

} // namespace

Designer::Designer() : m_hosts(std::make_unique<Hosts>())
{
    std::copy(std::begin(theEnvParam.ZoomFactors), std::end(theEnvParam.ZoomFactors), m_hosts->zoom);
    m_savedDocument = theEnvParam.CurrentDocument;
    m_document = &TakeDocument();
    theEnvParam.CurrentDocument = m_document;
    // The same size as the stub window's GetClientRect reports.
    theEnvParam.ViewClientRect = RECT{0, 0, 400, 300};
    m_canvas = std::make_unique<CCanvasView>(
        CanvasHosts{&m_hosts->parent, &m_hosts->document, &m_hosts->window, nullptr});
    m_canvas->OnInitialUpdate();
}

Designer::~Designer()
{
    // The canvas goes first, while the hosts and the album it was given still exist.
    m_canvas.reset();
    m_document->Album.reset();
    --DesignersAlive;
    theEnvParam.CurrentDocument = m_savedDocument;
    std::copy(std::begin(m_hosts->zoom), std::end(m_hosts->zoom), theEnvParam.ZoomFactors);
    ResetLoadState();
}

namespace
{

void RequireWithinAllowance(const CCanvasView& canvas)
{
    // The width becomes a double before the multiplication, so a huge bitmap cannot overflow an
    // int. An 800 by 800 page has 640,000 pixels, below 4.0e6, so the allowance is then
    // RenderPixelFactor * 4.0e6 or the floor, whichever is larger.
    const double target =
        canvas.PageBitmap ? double(canvas.PageBitmap->GetWidth()) * canvas.PageBitmap->GetHeight() : 0.0;
    Require(LiveRenderPixels() <= std::max(RenderPixelFloor, RenderPixelFactor * std::max(target, 4.0e6)),
            "the object renders hold more pixels than their allowance");
}

} // namespace

void Designer::ShowPage(int page)
{
    CAlbumData& album = *m_document->Album;
    if (page < 0 || page >= static_cast<int>(album.PageHistories.size()))
        return;
    m_document->CurrentPage = page;
    // A page without a flag entry starts at undo index 0.
    const int undoIndex = page < album.PageFlags.GetSize() ? static_cast<int>(album.PageFlags[page]) : 0;
    m_canvas->LoadUndoHistory(album.PageHistories[static_cast<size_t>(page)].get(), undoIndex);
    // The list is built before the first pass, so it holds the zoom level the page was loaded
    // with, even though the loop changes ZoomLevel.
    for (const int level : {m_canvas->ZoomLevel, 1, 6})
    {
        m_canvas->ZoomLevel = level;
        m_canvas->LayoutPage(&album, page, TRUE);
        m_canvas->UpdateScrollSizes();
        m_canvas->RedrawPage(FALSE, TRUE, FALSE);
        RequireWithinAllowance(*m_canvas);
        m_canvas->RefreshView(0);
        // The level may come from the loaded page and lie outside the table, so it is clamped
        // before it is used as an index.
        const float z = theEnvParam.ZoomFactors[std::clamp(level, 0, CEnvParam::ZoomLevelCount - 1)];
        for (const auto& element : m_canvas->Elements)
            if (element)
            {
                std::unique_ptr<CRgn> region = element->GetHitRegion(z, 3, 4);
                RECT box{};
                if (region)
                    region->GetRgnBox(&box);
            }
        m_canvas->HitTestElements(-1, 50.0f, 30.0f);
        m_canvas->CanvasToClient(50.0f, 30.0f);
    }
    m_canvas->RenderPageBitmap(200, 200, TRUE, FALSE);
    RequireWithinAllowance(*m_canvas);
    m_canvas->RenderPageBitmap(800, 800, FALSE, TRUE);
    RequireWithinAllowance(*m_canvas);
    int index = 0;
    // Puts the canvas's state back into the album in place of the history it was loaded from, so a
    // later store writes the page as it is after drawing.
    album.SetPageHistory(page, m_canvas->SaveUndoHistory(&index));
}

void Designer::ShowAlbum()
{
    CAlbumData& album = *m_document->Album;
    int shown = 0;
    // Shows at most three pages, which bounds the time spent on one input. Slots without a newest
    // state do not count: if slot 0 is empty and slots 1 to 4 are filled, 1, 2 and 3 are shown.
    for (size_t slot = 0; slot < album.PageHistories.size() && shown < 3; ++slot)
    {
        const PageHistory* history = album.PageHistories[slot].get();
        if (!history || history->GetSize() == 0 || !history->GetAt(history->GetSize() - 1))
            continue;
        ShowPage(static_cast<int>(slot));
        ++shown;
    }
}

// LoadFailed reads the same global error, so it must be cleared before a load or an earlier
// failure would be reported again.
void ResetLoadState()
{
    theEnvParam.LoadError = 0;
    theEnvParam.ClearStreamRenames();
}

bool LoadFailed()
{
    return theEnvParam.LoadError != 0;
}

// Works in builds without assertions too. The abort raises SIGABRT, which libFuzzer reports as a
// crash and for which it saves the input.
void Require(bool invariant, const char* what)
{
    if (invariant)
        return;
    std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
    std::abort();
}

} // namespace Fuzz
