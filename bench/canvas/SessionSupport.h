#pragma once
// What the editing-session benchmarks share: the process's memory and processor figures, photos made by
// the benchmark, page objects built as the designer builds them, and a user's mouse and keyboard input
// on the canvas in page units. The benchmarks' main() (SessionSupport.cpp) takes --operations=N, the
// length of the long sessions.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CString.h"

#include <QByteArray>
#include <QColor>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class DesignerDocument;

namespace session
{
constexpr double MiB = 1024.0 * 1024.0;

// The run's folder, and the settings the designer reads and writes kept in it, with an undo ring of 100
// levels, no rulers or grid, a 1600 x 900 main view and the default calendar settings. Made before the
// document, whose picture storage goes into the private folder.
class SessionFolder
{
public:
    SessionFolder();

    QTemporaryDir Folder;
};

// The operations a long session runs: --operations=N, else the session's own default.
int OperationsOr(int fallback);

// The resident size of the process now and its high-water mark since ResetPeakResident.
double ResidentBytes();
double PeakResidentBytes();
void ResetPeakResident();
// The heap in use (mallinfo2).
double HeapInUse();
// Processor time of the process: on a shared machine the wall clock also counts other programs' turns.
double ProcessorSeconds();

// A JPEG photo of the size, its pattern different for each seed.
QByteArray MakePhoto(int seed, int width, int height);
// A JPEG photo of one colour: a probe tells it from the page and from the other photos.
QByteArray MakePlainPhoto(QColor colour, int width, int height);
// The colour of photo i of count: hues apart, none near white.
QColor PhotoColour(int i, int count);
// TRUE when the pixel shows the colour, within what JPEG and resampling change.
bool ShowsColour(QRgb pixel, QColor colour);

// A photo of the document's storage (stream name) in the frame, fitted whole as an opened album holds it.
std::unique_ptr<CRendImage> NewPhoto(const CString& name, RectF frame, int width, int height);
// A comic shape of one balloon holding the text.
std::unique_ptr<CCartoonImage> NewComic(RectF frame, const char* text);

// The live objects of a kind, in element order.
std::vector<int> LiveOfKind(CCanvasView& canvas, int kind);
PointF Centre(const CRendImage& e);
// A point inside the object off its centre (a picture's centre marker starts another drag), turned with
// the object.
PointF InsidePoint(const CRendImage& e);
PointF CornerBottomRight(const CRendImage& e);

// The user's input on the canvas, at page points.
void Click(CCanvasView& canvas, PointF p, UINT flags = 0);
void Drag(CCanvasView& canvas, PointF from, PointF to);
void Type(CCanvasView& canvas, const char* text);
// A text or shape tool's drag, a word art typed at a point and a calendar placed at a point, as the
// ribbon's tools make them.
void AddWordArt(CCanvasView& canvas, PointF at, const char* text);
void AddShape(CCanvasView& canvas, int shapeId, PointF from, PointF to);
void AddCalendar(CCanvasView& canvas, PointF at, int month);
// A picture stream in the document's storage, where an opened album keeps its photos.
void AddPhotoStream(DesignerDocument& document, const CString& name, const QByteArray& bytes);
// The session's ten photos "photo00.jpg" to "photo09.jpg" of the size in the document's storage.
constexpr int SessionPhotoCount = 10;
void AddSessionPhotos(DesignerDocument& document, int width, int height);
// The session's photo page on the canvas: its ten photos in two rows, a calendar block (withCalendar),
// two word arts, five shapes, a comic shape and a group of the last two shapes.
void BuildPhotoPage(CCanvasView& canvas, int photoWidth, int photoHeight, BOOL withCalendar);
// The page's extent in page units.
float PageW(const CCanvasView& canvas);
float PageH(const CCanvasView& canvas);
} // namespace session
