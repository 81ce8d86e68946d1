/*
 * Builds picture pages for the benchmarks, drives the canvas as a user would and measures the
 * memory and processor time of the process. Photos are generated, compressed as JPEG and stored in
 * the document's temporary storage under a name, and page elements refer to them by that name
 * alone. Clicks, drags and typing go through the canvas's own message handlers, steered by its
 * tool mode and by settings in the shared theEnvParam. The main function takes out its own option,
 * then creates the Qt application before any benchmark runs.
 */
#include "bench/canvas/SessionSupport.h"

#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace session
{
namespace
{
constexpr double Pi = 3.14159265359;
// Zero means that no count was given; main stores at least 1, so OperationsOr can tell the two
// apart.
int g_operations = 0;

QByteArray Jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}
} // namespace

// The three variables are overwritten for the whole process and theEnvParam is shared, so a later
// SessionFolder redirects both to its own folder.
SessionFolder::SessionFolder()
{
    const QString root = Folder.path();
    ::setenv("VELMO_TEMP_DIR", (root + QStringLiteral("/private")).toUtf8().constData(), 1);
    ::setenv("VELMO_REGISTRY_FILE", (root + QStringLiteral("/registry.ini")).toUtf8().constData(), 1);
    ::setenv("VELMO_PROFILE_FILE", (root + QStringLiteral("/profile.ini")).toUtf8().constData(), 1);
    theEnvParam.ProgramFolder = FromQString(root) + "/";
    theEnvParam.TempFolder = GetTempFolder();
    theEnvParam.UndoLevels = 100;
    theEnvParam.ShowRulers = 0;
    theEnvParam.ShowGrid = 0;
    theEnvParam.ViewClientRect = RECT{0, 0, 1600, 900};
    theEnvParam.SetCalendarDefaults();
}

int OperationsOr(int fallback)
{
    return g_operations > 0 ? g_operations : fallback;
}

// The second field of statm is the resident size in pages: 25000 pages of 4096 bytes give
// 102400000 bytes. If the file can't be read the result is 0.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The kernel gives the peak in units of 1024 bytes. atof skips the blanks after the colon and
// stops at the unit, so "VmHWM:  2048 kB" gives 2097152. Without such a line the result is 0.
double PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}

// The kernel's high-water mark of the resident size starts again from the current size.
void ResetPeakResident()
{
    // The temporary stream closes at the end of the statement, which flushes the write, so the
    // mark is reset before the function returns. A failed write is not reported.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are not part of uordblks; hblkhd adds them, or
    // big pixel buffers would be missing from the sum.
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Processor time summed over all threads of the process, so with several threads at work it can
// grow faster than the clock on the wall.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The same seed and size always give the same pixels, and the mask wraps each channel at 256. With
// seed 1, the pixel at x 70, y 50 gets red 10 + 23 = 33, green 10 + 41 = 51 and blue 120 / 11 =
// 10.
QByteArray MakePhoto(int seed, int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 7 + seed * 23) & 0xFF, (y / 5 + seed * 41) & 0xFF, ((x + y) / 11) & 0xFF);
    }
    return Jpeg(photo);
}

QByteArray MakePlainPhoto(QColor colour, int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    photo.fill(colour);
    return Jpeg(photo);
}

// Spreads the hues evenly round the colour circle: photo 5 of 20 gets hue 90. A count of zero is
// taken as 1 to keep the division valid.
QColor PhotoColour(int i, int count)
{
    return QColor::fromHsv(360 * i / std::max(count, 1), 255, 190);
}

// Adds up the differences of the three channels, leaving room for the loss of JPEG compression: 15
// off in each channel makes 45 and passes, 16 in each makes 48 and fails.
bool ShowsColour(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <
           48;
}

// Only the name ties the element to its bytes, which AddPhotoStream stores separately. The width
// and height must be those of the stored photo, since the crop covers the whole source in its
// pixels.
std::unique_ptr<CRendImage> NewPhoto(const CString& name, RectF frame, int width, int height)
{
    auto photo = std::make_unique<CRendImage>();
    photo->Frame = frame;
    photo->PictureName = name;
    photo->PicStore = STORE_STREAM;
    photo->SourceWidth = static_cast<float>(width);
    photo->SourceHeight = static_cast<float>(height);
    photo->CropRect = RectF(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    photo->CropBase = photo->CropRect;
    photo->Styles.Add(std::make_unique<CFontstyle>());
    photo->Dirty = TRUE;
    return photo;
}

std::unique_ptr<CCartoonImage> NewComic(RectF frame, const char* text)
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Frame = frame;
    comic->CropRect = RectF(0.0f, 0.0f, frame.Width, frame.Height);
    comic->CropBase = comic->CropRect;
    comic->SourceWidth = frame.Width;
    comic->SourceHeight = frame.Height;
    comic->Styles.Add(std::make_unique<CFontstyle>());
    auto part = std::make_unique<CCartoonElement>();
    part->Shape = CreateShapeByType(453, OWNER_KIND_CARTOON);
    // Inset by 4 on each side: a frame of 100 x 50 leaves a box of 92 x 42. The frame must be
    // larger than 8 both ways.
    part->TextBox = RectF(4.0f, 4.0f, frame.Width - 8.0f, frame.Height - 8.0f);
    part->Text->Text = text;
    comic->Parts.Add(std::move(part));
    comic->Dirty = TRUE;
    return comic;
}

// Returns indexes in list order, skipping empty slots and deleted elements. They hold only until
// the list changes.
std::vector<int> LiveOfKind(CCanvasView& canvas, int kind)
{
    std::vector<int> found;
    for (int i = 0; i < canvas.Elements.GetSize(); ++i)
    {
        const CRendImage* e = canvas.Elements[i];
        if (e && !e->Deleted && e->Kind == kind)
            found.push_back(i);
    }
    return found;
}

PointF Centre(const CRendImage& e)
{
    return PointF(e.Frame.X + e.Frame.Width / 2.0f, e.Frame.Y + e.Frame.Height / 2.0f);
}

// Turns the point with the element, so it stays inside at any angle. A 100 x 100 frame at the
// origin gives (30, 35) unturned and (70, 65) at 180 degrees.
PointF InsidePoint(const CRendImage& e)
{
    const PointF c = Centre(e);
    return RotatePointF(c.X, c.Y, e.Angle * Pi / 180.0,
                        PointF(e.Frame.X + e.Frame.Width * 0.3f, e.Frame.Y + e.Frame.Height * 0.35f));
}

PointF CornerBottomRight(const CRendImage& e)
{
    const PointF c = Centre(e);
    return RotatePointF(c.X, c.Y, e.Angle * Pi / 180.0,
                        PointF(e.Frame.X + e.Frame.Width, e.Frame.Y + e.Frame.Height));
}

void Click(CCanvasView& canvas, PointF p, UINT flags)
{
    const POINT c = canvas.CanvasToClient(p.X, p.Y);
    canvas.OnLButtonDown(flags, c);
    canvas.OnLButtonUp(flags, c);
}

// The button flag on the moves marks them as a drag. There are two moves, one halfway and one at
// the end, so the release comes where the last move already was.
void Drag(CCanvasView& canvas, PointF from, PointF to)
{
    const POINT a = canvas.CanvasToClient(from.X, from.Y), b = canvas.CanvasToClient(to.X, to.Y);
    canvas.OnLButtonDown(0, a);
    canvas.OnMouseMove(MK_LBUTTON, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
    canvas.OnMouseMove(MK_LBUTTON, b);
    canvas.OnLButtonUp(0, b);
}

void Type(CCanvasView& canvas, const char* text)
{
    // The cast keeps bytes above 127 from arriving as negative numbers. Each byte is sent as one
    // character.
    for (const char* c = text; *c; ++c)
        canvas.OnChar(static_cast<unsigned char>(*c), 1, 0);
}

void AddWordArt(CCanvasView& canvas, PointF at, const char* text)
{
    canvas.ToolMode = TOOL_TEXT;
    Click(canvas, at);
    Type(canvas, text);
    // Escape goes to the canvas while the text tool is still set; the select tool comes back only
    // afterwards.
    canvas.OnChar(VK_ESCAPE, 1, 0);
    canvas.ToolMode = TOOL_SELECT;
}

void AddShape(CCanvasView& canvas, int shapeId, PointF from, PointF to)
{
    // The shape to draw is passed through the shared settings, so it is set before the drag and
    // stays set after it.
    theEnvParam.CurrentShapeId = shapeId;
    canvas.ToolMode = TOOL_SHAPE;
    Drag(canvas, from, to);
    canvas.ToolMode = TOOL_SELECT;
}

void AddCalendar(CCanvasView& canvas, PointF at, int month)
{
    theEnvParam.CalendarParams.Month = month;
    canvas.ToolMode = TOOL_CALENDAR;
    Click(canvas, at);
    canvas.ToolMode = TOOL_SELECT;
}

void AddPhotoStream(DesignerDocument& document, const CString& name, const QByteArray& bytes)
{
    document.TempStorage->CreateStream(name)->Write(bytes.constData(), static_cast<ULONG>(bytes.size()));
}

// The index is both the seed and the number in the name. BuildPhotoPage forms the same names, so
// both formats must change together, and both calls need the same photo size.
void AddSessionPhotos(DesignerDocument& document, int width, int height)
{
    for (int i = 0; i < SessionPhotoCount; ++i)
    {
        CString name;
        name.Format("photo%02d.jpg", i);
        AddPhotoStream(document, name, MakePhoto(i, width, height));
    }
}

void BuildPhotoPage(CCanvasView& c, int photoWidth, int photoHeight, BOOL withCalendar)
{
    const float w = PageW(c), h = PageH(c);
    // The height follows the photo's proportions: on a page 1000 wide, a 4000 x 3000 photo is
    // shown at 170 x 127.5.
    const float pw = w * 0.17f, ph = pw * static_cast<float>(photoHeight) / static_cast<float>(photoWidth);
    for (int i = 0; i < SessionPhotoCount; ++i)
    {
        CString name;
        name.Format("photo%02d.jpg", i);
        // Five photos to a row: photo 7 falls in column 2 of row 1, at 0.41 of the page width and
        // 0.30 of its height.
        const float x = w * (0.02f + 0.195f * static_cast<float>(i % 5));
        const float y = h * (0.03f + 0.27f * static_cast<float>(i / 5));
        c.AddElementOnTop(NewPhoto(name, RectF(x, y, pw, ph), photoWidth, photoHeight));
    }
    if (withCalendar)
        AddCalendar(c, PointF(w * 0.02f, h * 0.58f), theEnvParam.CalendarParams.Month);

    const char* texts[2] = {"Velmo 2024", "Summer"};
    for (int i = 0; i < 2; ++i)
        AddWordArt(c, PointF(w * 0.45f, h * (0.6f + 0.1f * static_cast<float>(i))), texts[i]);
    for (int i = 0; i < 5; ++i)
    {
        // A step of 0.07 against a width of 0.05 leaves gaps between the shapes, so a click inside
        // one does not land on its neighbour.
        const float x = w * (0.62f + 0.07f * static_cast<float>(i));
        AddShape(c, CShapeImage::SHAPE_FIRST_PRESET + i, PointF(x, h * 0.6f),
                 PointF(x + w * 0.05f, h * 0.6f + h * 0.08f));
    }
    c.AddElementOnTop(NewComic(RectF(w * 0.45f, h * 0.82f, w * 0.15f, h * 0.12f), "Hello!"));

    // The group: the last two shapes, picked by a click and a shift-click.
    const std::vector<int> shapes = LiveOfKind(c, KIND_SHAPEIMAGE);
    // The list must hold at least two shapes. The plain click comes first and the shift-click adds
    // to it, so GroupSelection finds both selected.
    Click(c, InsidePoint(*c.Elements[shapes[shapes.size() - 2]]));
    Click(c, InsidePoint(*c.Elements[shapes[shapes.size() - 1]]), MK_SHIFT);
    c.GroupSelection(3);
    c.RedrawPage(FALSE, TRUE, TRUE);
}

float PageW(const CCanvasView& canvas)
{
    return static_cast<float>(canvas.PageParams.PageRect.Width());
}

float PageH(const CCanvasView& canvas)
{
    return static_cast<float>(canvas.PageParams.PageRect.Height());
}
} // namespace session

int main(int argc, char** argv)
{
    // --operations=N is ours; the rest goes to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
    {
        // A value of zero or one that isn't a number becomes 1. The program name fails the
        // comparison too and so stays first in the list, where the benchmark library expects it.
        if (std::strncmp(argv[i], "--operations=", 13) == 0)
            session::g_operations = std::max(1, std::atoi(argv[i] + 13));
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    // The designer's main view is a widget: the whole application type, shown on the offscreen platform
    // unless another one is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform variable while the application is constructed, so it must be set by
    // now. The object lives until main returns, as widgets need it throughout the benchmarks.
    QApplication app(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
