/*
 * Defines the plain values that the drawing classes pass around: status codes, modes, flags,
 * integer geometry and encoder ids. The enumerations are unscoped, so their names sit directly in
 * the namespace and convert to int without a cast. Code relies on the numbers themselves:
 * Bitmap::RotateFlip splits its type into bits, and image flags are joined with OR.
 */
#pragma once
// The enumerations, status codes and small values of the drawing layer. Numbers are those of GDI+,
// because documents and settings store them (hatch styles, dash styles, combine modes, rotate-flip types).

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus
{

using ::PointF;
using ::RectF;
using ::SizeF;

using ARGB = DWORD;
using REAL = float;
using GraphicsState = UINT;
using GraphicsContainer = UINT;

enum Status
{
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
};

// These numbers differ from the modes CRgn takes, where ALTERNATE is 1 and WINDING is 2.
// FillModeWinding passed to CreatePolygonRgn unchanged would mean ALTERNATE.
enum FillMode
{
    FillModeAlternate = 0,
    FillModeWinding = 1,
};

// Not interchangeable with the RGN_ modes: 1 to 4 agree, but 5 is complement here and RGN_COPY
// there, and 0 is no valid mode for CombineRgn.
enum CombineMode
{
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

enum MatrixOrder
{
    MatrixOrderPrepend = 0,
    MatrixOrderAppend = 1,
};

enum Unit
{
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

enum DashStyle
{
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};

enum LineCap
{
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
};

// Shares the numbers of the matching LineCap entries; 1 is left out because there is no square
// dash cap.
enum DashCap
{
    DashCapFlat = 0,
    DashCapRound = 2,
    DashCapTriangle = 3,
};

enum LineJoin
{
    LineJoinMiter = 0,
    LineJoinBevel = 1,
    LineJoinRound = 2,
    LineJoinMiterClipped = 3,
};

enum PenAlignment
{
    PenAlignmentCenter = 0,
    PenAlignmentInset = 1,
};

// For the tiling modes bit 0 is the X flip and bit 1 the Y flip, so 3 is both; 4 stands apart.
enum WrapMode
{
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4,
};

enum BrushType
{
    BrushTypeSolidColor = 0,
    BrushTypeHatchFill = 1,
    BrushTypeTextureFill = 2,
    BrushTypePathGradient = 3,
    BrushTypeLinearGradient = 4,
};

enum LinearGradientMode
{
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};

enum SmoothingMode
{
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum InterpolationMode
{
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum CompositingMode
{
    CompositingModeSourceOver = 0,
    CompositingModeSourceCopy = 1,
};

enum PixelOffsetMode
{
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};

// Values 0 to 7 are the distinct results: the low two bits are clockwise quarter turns, and 4 adds
// a horizontal mirror afterwards.
enum RotateFlipType
{
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7,
    // The remaining names repeat those eight values, since a vertical flip equals a half turn plus
    // a horizontal one: 6 takes (x, y) to (w-1-x, h-1-y), then to (x, h-1-y). A switch cannot list
    // both names of a pair.
    RotateNoneFlipY = Rotate180FlipX,
    Rotate90FlipY = Rotate270FlipX,
    Rotate180FlipY = RotateNoneFlipX,
    Rotate270FlipY = Rotate90FlipX,
    RotateNoneFlipXY = Rotate180FlipNone,
    Rotate90FlipXY = Rotate270FlipNone,
    Rotate180FlipXY = RotateNoneFlipNone,
    Rotate270FlipXY = Rotate90FlipNone,
};

// Pixel formats: only the 32-bit ARGB format is kept in memory; the others are accepted where a caller
// names them and read as 32-bit ARGB.
using PixelFormat = int;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Image flags: a decoded picture reports at least one of them.
enum ImageFlags
{
    // Bitmap::GetFlags joins 0x0002, 0x0010 and 0x2000 into 0x2012 for a picture; 0 means there is
    // none.
    ImageFlagsNone = 0,
    ImageFlagsHasAlpha = 0x0002,
    ImageFlagsColorSpaceRGB = 0x0010,
    ImageFlagsHasRealDPI = 0x1000,
    ImageFlagsHasRealPixelSize = 0x2000,
    ImageFlagsReadOnly = 0x00010000,
};

enum PathPointType
{
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    // Masks the segment kind out of a type byte that may carry flags: 0x83 & 0x07 is 3, a Bezier
    // point that also closes its subpath.
    PathPointTypePathTypeMask = 0x07,
    PathPointTypeCloseSubpath = 0x80,
};

// Integer point and rectangle of the drawing calls that take whole pixels.
struct Point
{
    int X = 0;
    int Y = 0;
    constexpr Point() = default;
    constexpr Point(int x, int y) : X(x), Y(y) {}
    constexpr bool operator==(const Point& o) const = default;
};

struct Rect
{
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    constexpr Rect() = default;
    constexpr Rect(int x, int y, int w, int h) : X(x), Y(y), Width(w), Height(h) {}
    constexpr int GetLeft() const { return X; }
    constexpr int GetTop() const { return Y; }
    // Right and bottom are exclusive: X 2 with Width 5 gives 7, while the last column is 6.
    constexpr int GetRight() const { return X + Width; }
    constexpr int GetBottom() const { return Y + Height; }
    constexpr bool operator==(const Rect& o) const = default;
};

// Class id of an image encoder.
struct CLSID
{
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
    // Equal only when the three numbers and all eight bytes of Data4 match.
    bool operator==(const CLSID& o) const = default;
};

} // namespace Gdiplus
