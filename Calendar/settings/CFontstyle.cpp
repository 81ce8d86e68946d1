/*
 * Copies, stores and reshapes one text style, including a glyph outline held as raw bytes in the
 * TTPOLYGONHEADER layout. Walks over that outline go through ForEachGlyphPoint, which hands a
 * callback the address and running index of a point; the callback loads it, changes it if needed
 * and stores it back. Copied styles share the outline, so the editing methods walk the result of
 * OwnGlyphBuffer, while GlyphOutlineToPoints reads the shared bytes. Serialize writes one layout
 * but reads several, picking the optional groups by a version word that travels behind the face
 * name.
 */
#include "Calendar/settings/CFontstyle.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

IMPLEMENT_RUNTIME_CLASS(CFontstyle, CObject, VERSIONABLE_SCHEMA | 3)

namespace
{

constexpr int PresetGradientLimit = CEnvParam::PresetGradientCount;

// Copies the bytes out instead of casting the address, because a byte buffer promises no alignment
// for a POINTFX.
POINTFX LoadPoint(const BYTE* at)
{
    POINTFX p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

void StorePoint(BYTE* at, const POINTFX& p)
{
    std::memcpy(at, &p, sizeof p);
}

// Walks the control points of a native glyph outline in running-index order: each polygon's start point,
// then the points of its line and spline records; records of other types are stepped over uncounted.
// visit(point address, index) returns false to stop. The buffer comes from documents, so every record is
// checked against its polygon and the buffer before it is used.
template <typename Visit> void ForEachGlyphPoint(BYTE* buffer, size_t size, Visit visit)
{
    size_t polygon = 0;
    int index = 0;
    // A null buffer, or a remainder shorter than a polygon header, ends the walk, so a style
    // without an outline visits nothing.
    while (buffer && polygon + sizeof(TTPOLYGONHEADER) <= size)
    {
        DWORD byteCount = 0;
        std::memcpy(&byteCount, buffer + polygon, sizeof byteCount);
        // A count below the header size must end the walk: with 0, polygon would never advance.
        // The subtraction cannot wrap, since the loop condition keeps polygon below size.
        if (byteCount < sizeof(TTPOLYGONHEADER) || byteCount > size - polygon)
            return;
        const size_t end = polygon + byteCount;
        // The start point lies behind the two DWORDs of the header, hence the 8. It takes a
        // running index too, so the first polygon's start is index 0 and its first curve point is
        // index 1.
        if (!visit(buffer + polygon + 8, index++))
            return;
        size_t curve = polygon + sizeof(TTPOLYGONHEADER);
        while (curve + TTPOLYCURVE_HEADER_SIZE <= end)
        {
            WORD type = 0;
            WORD count = 0;
            std::memcpy(&type, buffer + curve, 2);
            std::memcpy(&count, buffer + curve + 2, 2);
            // With the native 4-byte record header and 8-byte points, a count of 3 gives 4 + 24 =
            // 28 bytes. A count of 0 still gives the header size, so the inner loop moves on.
            const size_t recordSize = TTPOLYCURVE_HEADER_SIZE + size_t(count) * sizeof(POINTFX);
            // A record that reaches past its polygon ends the whole walk, not just this polygon;
            // points visited before it keep what the callback did to them.
            if (recordSize > end - curve)
                return;
            if (type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE || type == TT_PRIM_CSPLINE)
            {
                for (WORD i = 0; i < count; ++i)
                {
                    if (!visit(buffer + curve + TTPOLYCURVE_HEADER_SIZE + size_t(i) * sizeof(POINTFX),
                               index++))
                        return;
                }
            }
            curve += recordSize;
        }
        polygon = end;
    }
}

// value x 65536 truncated toward zero, clamped to what 32 bits hold.
LONG ToFixedBits(double value)
{
    // 1.5 becomes 98304 and -1.5 becomes -98304.
    const double scaled = value * 65536.0;
    // NaN would pass both range tests below, and converting it to an integer is undefined.
    if (std::isnan(scaled))
        return 0;
    // The limits are applied before the cast because converting an out-of-range double is
    // undefined. An input of 32768.0 scales to 2147483648 and comes back as 2147483647.
    if (scaled >= double(std::numeric_limits<LONG>::max()))
        return std::numeric_limits<LONG>::max();
    if (scaled <= double(std::numeric_limits<LONG>::min()))
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(scaled);
}

// value x factor + 0.5 truncated toward zero, held within the metric's type.
template <typename T> T ScaledMetric(T value, float factor)
{
    // The added half rounds positive values to the nearest whole number, while negative ones lean
    // toward zero: 7 x 1.5 gives 11, and -7 x 1.5 gives -10.
    const double scaled = std::trunc(static_cast<double>(value) * factor + 0.5);
    if (std::isnan(scaled))
        return T(0);
    // For an unsigned metric the lower limit is 0, so a negative result becomes 0 instead of
    // wrapping to a huge size.
    return static_cast<T>(
        std::clamp(scaled, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
}

} // namespace

CFontstyle::CFontstyle()
{
    LogFont.lfHeight = 20;
    LogFont.lfWeight = 400;
    LogFont.lfCharSet = 1;
    // Reads the settings object, which must therefore exist before a style is built, the fresh one
    // in Clone included.
    SetFaceName(theEnvParam.DefaultFaceName);
}

CFontstyle::~CFontstyle() = default;

CString CFontstyle::WholeFaceName(const CString& face)
{
    // At most 31 bytes and the terminator; a double-byte character that would not fit whole is left out.
    // The face ends at a NUL byte, as the font field keeps it.
    const int end = static_cast<int>(strnlen(face.GetString(), static_cast<size_t>(face.GetLength())));
    // The walk starts at the first byte because a lead byte cannot be told from a trail byte when
    // looking at the end of the name alone.
    int length = 0;
    while (length < end)
    {
        const int charLength = CString::IsLeadByte(static_cast<unsigned char>(face[length])) ? 2 : 1;
        // With 30 bytes taken, a two-byte character would make 32 and is left out, while a single
        // byte still fits. The second test drops a lead byte that is the last byte of the face.
        if (length + charLength > LF_FACESIZE - 1 || length + charLength > end)
            break;
        length += charLength;
    }
    return face.Left(length);
}

void CFontstyle::SetFaceName(const CString& face)
{
    const CString whole = WholeFaceName(face);
    // Clearing the whole field supplies the terminator, since the copy below brings no NUL, and
    // removes the tail of a longer earlier name.
    std::memset(LogFont.lfFaceName, 0, sizeof LogFont.lfFaceName);
    std::memcpy(LogFont.lfFaceName, whole.GetString(), static_cast<size_t>(whole.GetLength()));
}

// The members are listed by hand: a field added to the class reaches copies and clones only when
// it is added here, and CopyFillTo needs it as well if it belongs to the fill.
void CFontstyle::Copy(const CFontstyle& source)
{
    if (&source == this)
        return;
    LogFont = source.LogFont;
    FillType = source.FillType;
    FillColor = source.FillColor;
    FillColor2 = source.FillColor2;
    FillTransparency = source.FillTransparency;
    FillTransparencyEnd = source.FillTransparencyEnd;
    GradientShade = source.GradientShade;
    GradientColorMode = source.GradientColorMode;
    GradientStyle = source.GradientStyle;
    GradientVariant = source.GradientVariant;
    GradientPreset = source.GradientPreset;
    FillRect = source.FillRect;
    HatchStyle = source.HatchStyle;
    HatchForeColor = source.HatchForeColor;
    HatchBackColor = source.HatchBackColor;
    Texture = source.Texture;
    LineStyle = source.LineStyle;
    LineWidth = source.LineWidth;
    LineColor = source.LineColor;
    ShadowType = source.ShadowType;
    ShadowTransparency = source.ShadowTransparency;
    ShadowColor = source.ShadowColor;
    ShadowOffsetX = source.ShadowOffsetX;
    ShadowOffsetY = source.ShadowOffsetY;
    ShadowFade = source.ShadowFade;
    CharSpacing = source.CharSpacing;
    // Buffer and size are kept as a pair. A source with a null buffer or a size of 0 or less gives
    // null and 0 here. Otherwise the assignment raises the use count that OwnGlyphBuffer tests.
    const bool hasGlyph = source.GlyphBuffer && source.GlyphBufferSize > 0;
    GlyphBuffer = hasGlyph ? source.GlyphBuffer : nullptr;
    GlyphBufferSize = hasGlyph ? source.GlyphBufferSize : 0;
    GlyphMetrics = source.GlyphMetrics;
    TextMetrics = source.TextMetrics;
    SameHeight = source.SameHeight;
    GlyphOffsetX = source.GlyphOffsetX;
    GlyphOffsetY = source.GlyphOffsetY;
    GlyphScaleX = source.GlyphScaleX;
    GlyphScaleY = source.GlyphScaleY;
    SelectedGlyphPoint = source.SelectedGlyphPoint;
    GlyphPointPicked = source.GlyphPointPicked;
}

std::unique_ptr<CFontstyle> CFontstyle::Clone() const
{
    auto clone = std::make_unique<CFontstyle>();
    clone->Copy(*this);
    // Copy leaves the target's flag alone, so the new style would otherwise keep 0 and map its
    // points with x and y unexchanged.
    clone->GlyphAxesSwapped = GlyphAxesSwapped;
    return clone;
}

void CFontstyle::CopyFillTo(CFontstyle* destination) const
{
    if (!destination || destination == this)
        return;
    destination->FillType = FillType;
    destination->FillColor = FillColor;
    destination->FillColor2 = FillColor2;
    destination->FillTransparency = FillTransparency;
    destination->FillTransparencyEnd = FillTransparencyEnd;
    destination->GradientShade = GradientShade;
    destination->GradientColorMode = GradientColorMode;
    destination->GradientStyle = GradientStyle;
    destination->GradientVariant = GradientVariant;
    destination->GradientPreset = GradientPreset;
    destination->FillRect = FillRect;
    destination->HatchStyle = HatchStyle;
    destination->HatchForeColor = HatchForeColor;
    destination->HatchBackColor = HatchBackColor;
    // The texture goes over as the same four members that CResImage::Serialize stores, so both
    // styles refer to one picture and no picture data is duplicated.
    destination->Texture.Name = Texture.Name;
    destination->Texture.ResType = Texture.ResType;
    destination->Texture.StoreKind = Texture.StoreKind;
    destination->Texture.PathMode = Texture.PathMode;
}

// Serves loading alone. The storing branch of Serialize writes these four words itself, so a
// change of order or type must be made in both places.
void CFontstyle::SerializeGradientWords(CArchive& ar)
{
    ar >> GradientShade >> GradientStyle >> GradientVariant >> GradientPreset;
    // The preset indexes the settings object's table; a value outside it would read past the table.
    if (GradientPreset < 0 || GradientPreset >= PresetGradientLimit)
        GradientPreset = 0;
}

void CFontstyle::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The texture precedes the face and its version word in both branches, so it is read
        // before the style's level is known; it carries a version mark of its own.
        Texture.Serialize(ar);
        // The face as a reader keeps it: a name set into LogFont directly may fill all 32 bytes or end
        // in a lone lead byte, which would swallow the comma for a double-byte-aware reader.
        const CString face =
            WholeFaceName(
                CString(LogFont.lfFaceName, static_cast<int>(strnlen(LogFont.lfFaceName, LF_FACESIZE)))) +
            ",v5";
        // A face Song goes out as "Song,v5". The fields have no tags, so their order and types are
        // the format and must match the loading branch.
        ar << LogFont.lfHeight << LogFont.lfWeight << LogFont.lfItalic << face;
        ar << FillType << FillColor << FillColor2 << FillTransparency;
        ar << ShadowType << ShadowTransparency << ShadowColor << ShadowOffsetX << ShadowOffsetY;
        ar << FillTransparencyEnd << GradientColorMode;
        ar << LineStyle << LineWidth << LineColor << CharSpacing;
        ar << GradientShade << GradientStyle << GradientVariant << GradientPreset;
        ar << HatchStyle << HatchForeColor << HatchBackColor;
        ar << FillRect.X << FillRect.Y << FillRect.Width << FillRect.Height;
        // Without a buffer the size goes out as 0 whatever GlyphBufferSize holds, so a reader does
        // not wait for bytes that are not there.
        const int glyphSize = GlyphBuffer ? GlyphBufferSize : 0;
        ar << glyphSize << GlyphMetrics.gmBlackBoxX << GlyphMetrics.gmptGlyphOrigin.x
           << GlyphMetrics.gmptGlyphOrigin.y << GlyphMetrics.gmBlackBoxY << GlyphMetrics.gmCellIncX
           << GlyphMetrics.gmCellIncY;
        ar << ShadowFade << TextMetrics.tmHeight << TextMetrics.tmDescent << SameHeight;
        if (GlyphBuffer && glyphSize > 0)
            ar.Write(GlyphBuffer.get(), static_cast<UINT>(glyphSize));
        return;
    }

    // The schema comes with the class name when the style is read through an object array; a style
    // read directly has none. It is put back at once: a style read directly inside another object's
    // record must not take that object's schema away from it.
    const UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    // A read that fails part way leaves the fields read so far overwritten and the rest as they
    // were, so a style whose load threw holds a mixture.
    try
    {
        Texture.Serialize(ar);
        CString face;
        ar >> LogFont.lfHeight >> LogFont.lfWeight >> LogFont.lfItalic >> face;
        ar >> FillType >> FillColor >> FillColor2 >> FillTransparency;
        ar >> ShadowType >> ShadowTransparency >> ShadowColor >> ShadowOffsetX >> ShadowOffsetY;
        ar >> FillTransparencyEnd >> GradientColorMode;
        ar >> LineStyle >> LineWidth >> LineColor >> CharSpacing;

        // The writer puts the comma right after the face's bytes and no comma in the version word: the
        // separator is the last comma byte, found without regard to double-byte characters, since a face
        // may end in a lead byte that a double-byte-aware search would pair with the comma.
        const size_t separator = face.Bytes().rfind(',');
        const int comma = separator == std::string::npos ? -1 : static_cast<int>(separator);
        // "A,B,v3" gives the face "A,B" and the version "v3". Without a comma the whole string is
        // the face and the version is empty.
        SetFaceName(comma < 0 ? face : face.Left(comma));
        const CString version = comma < 0 ? CString() : face.Mid(comma + 1);

        // These words stand before the groups chosen by the version word. If the record also has a
        // known version, the set read further down replaces them.
        if (schema == 2)
            SerializeGradientWords(ar);

        int level = 0;
        if (version == "v1")
            level = 1;
        else if (version == "v2")
            level = 2;
        else if (version == "v3")
            level = 3;
        else if (version == "v4")
            level = 4;
        else if (version == "v5")
            level = 5;
        // A missing or unknown version word ends the record here. Hatch, fill rectangle and glyph
        // members keep the values they had before the call.
        if (level == 0)
            return;

        SerializeGradientWords(ar);
        ar >> HatchStyle >> HatchForeColor >> HatchBackColor;
        ar >> FillRect.X >> FillRect.Y >> FillRect.Width >> FillRect.Height;
        if (level == 1)
            return;

        // Dropped before the size is read, so a later failure cannot leave the old outline beside
        // new metrics. Other styles that share the bytes keep them.
        GlyphBuffer.reset();
        GlyphBufferSize = 0;
        int glyphSize = 0;
        ar >> glyphSize >> GlyphMetrics.gmBlackBoxX;
        // Takes the origin as one block, matching the x and y that the writer puts out one after
        // the other between the two black box sizes.
        ar.ReadExact(&GlyphMetrics.gmptGlyphOrigin, sizeof GlyphMetrics.gmptGlyphOrigin);
        ar >> GlyphMetrics.gmBlackBoxY >> GlyphMetrics.gmCellIncX >> GlyphMetrics.gmCellIncY;
        // The fields of the higher levels lie between the glyph metrics and the outline bytes: v2
        // has none, v3 adds ShadowFade, v4 two text metrics and v5 SameHeight. Reading one too
        // many or too few would shift the start of the outline.
        if (level >= 3)
            ar >> ShadowFade;
        if (level >= 4)
            ar >> TextMetrics.tmHeight >> TextMetrics.tmDescent;
        if (level >= 5)
            ar >> SameHeight;
        // Tested before the casts below, which would turn -1 into an enormous unsigned size.
        if (glyphSize < 0)
            ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        if (glyphSize > 0)
        {
            // The size claimed by the record is checked against the archive before memory of that
            // size is requested.
            ar.CheckAvailable(static_cast<ULONGLONG>(glyphSize));
            // The outline is filled in a local buffer and handed over when complete, so a short
            // read leaves GlyphBuffer null and GlyphBufferSize 0.
            auto buffer = std::make_unique<BYTE[]>(static_cast<size_t>(glyphSize));
            ar.ReadExact(buffer.get(), static_cast<size_t>(glyphSize));
            GlyphBuffer = std::move(buffer);
            GlyphBufferSize = glyphSize;
        }
    }
    catch (const CFileException& e)
    {
        EndLoadAfterMessage(e.m_cause == CFileException::diskFull ? "硬盘空间不足!"
                                                                  : "文件格式出错，请确认后再试。");
    }
    catch (const CArchiveException& e)
    {
        // The cause none marks an error whose message has already been shown, such as one from the
        // nested texture read, so no second text is passed on.
        EndLoadAfterMessage(e.m_cause != CArchiveException::none ? "文件格式错误!" : "");
    }
}

void WriteLogFontState(CArchive& ar, const LOGFONT& font)
{
    // Field by field: the padding of the structure holds no state.
    ar << font.lfHeight << font.lfWidth << font.lfEscapement << font.lfOrientation << font.lfWeight
       << font.lfItalic << font.lfUnderline << font.lfStrikeOut << font.lfCharSet << font.lfOutPrecision
       << font.lfClipPrecision << font.lfQuality << font.lfPitchAndFamily;
    // The full field is written, including the bytes behind the NUL. Equal names therefore give
    // equal output only if those bytes match too, which SetFaceName ensures by zeroing them.
    ar.Write(font.lfFaceName, sizeof font.lfFaceName);
}

void CFontstyle::WriteRuntimeState(CArchive& ar) const
{
    WriteLogFontState(ar, LogFont);
    const TEXTMETRIC& t = TextMetrics;
    ar << t.tmHeight << t.tmAscent << t.tmDescent << t.tmInternalLeading << t.tmExternalLeading
       << t.tmAveCharWidth << t.tmMaxCharWidth << t.tmWeight << t.tmOverhang << t.tmDigitizedAspectX
       << t.tmDigitizedAspectY << t.tmFirstChar << t.tmLastChar << t.tmDefaultChar << t.tmBreakChar
       << t.tmItalic << t.tmUnderlined << t.tmStruckOut << t.tmPitchAndFamily << t.tmCharSet;
    ar << GlyphOffsetX << GlyphOffsetY << GlyphScaleX << GlyphScaleY << SelectedGlyphPoint
       << GlyphPointPicked;
}

PointF CFontstyle::GlyphPointToFloat(FIXED x, FIXED y) const
{
    const double vx = FixedToDouble(x);
    const double vy = FixedToDouble(y);
    // Offsets and scales belong to the page axes; only the stored values trade places. With offset
    // (10, 20), scale (2, 3) and stored point (1, 4), the result is (12, 32) normally and (18, 23)
    // when swapped.
    if (GlyphAxesSwapped)
        return PointF(static_cast<float>(GlyphOffsetX + GlyphScaleX * vy),
                      static_cast<float>(GlyphOffsetY + GlyphScaleY * vx));
    return PointF(static_cast<float>(GlyphOffsetX + GlyphScaleX * vx),
                  static_cast<float>(GlyphOffsetY + GlyphScaleY * vy));
}

void CFontstyle::FloatToGlyphPoint(float x, float y, FIXED* fixedX, FIXED* fixedY) const
{
    // Both scales are divisors below. Callers must have set the outputs beforehand, as
    // MoveGlyphPoint does by loading the point first.
    if (std::fabs(GlyphScaleX) < 1e-8f || std::fabs(GlyphScaleY) < 1e-8f)
        return;
    // The page offset and scale are undone before the axes are exchanged. Page point (18, 23) with
    // offset (10, 20) and scale (2, 3) gives fx 4 and fy 1, which swapped becomes the stored point
    // (1, 4).
    const float fx = (x - GlyphOffsetX) / GlyphScaleX;
    const float fy = (y - GlyphOffsetY) / GlyphScaleY;
    *fixedX = LongToFixed(ToFixedBits(GlyphAxesSwapped ? fy : fx));
    *fixedY = LongToFixed(ToFixedBits(GlyphAxesSwapped ? fx : fy));
}

void CFontstyle::GlyphOutlineToPoints(CArray<PointF>& points) const
{
    // If points is empty at the start, a position in it equals the running index that
    // SelectedGlyphPoint uses; earlier entries are kept and would shift it.
    ForEachGlyphPoint(GlyphBuffer.get(), static_cast<size_t>(GlyphBufferSize),
                      [&](BYTE* at, int)
                      {
                          const POINTFX p = LoadPoint(at);
                          points.Add(GlyphPointToFloat(p.x, p.y));
                          return true;
                      });
}

BYTE* CFontstyle::OwnGlyphBuffer()
{
    // A sole owner edits its bytes in place. A shared outline is duplicated first, so the other
    // styles keep their shape. Without an outline the result is null, which the walk treats as
    // empty.
    if (GlyphBuffer && GlyphBuffer.use_count() > 1 && GlyphBufferSize > 0)
    {
        std::shared_ptr<BYTE[]> own(new BYTE[static_cast<size_t>(GlyphBufferSize)]);
        std::memcpy(own.get(), GlyphBuffer.get(), static_cast<size_t>(GlyphBufferSize));
        GlyphBuffer = std::move(own);
    }
    return GlyphBuffer.get();
}

void CFontstyle::MoveGlyphPoint(BOOL allPoints, float x, float y)
{
    // OwnGlyphBuffer may replace the buffer but never changes its size, so the order in which
    // these arguments are evaluated does not matter.
    ForEachGlyphPoint(OwnGlyphBuffer(), static_cast<size_t>(GlyphBufferSize),
                      [&](BYTE* at, int index)
                      {
                          POINTFX p = LoadPoint(at);
                          if (allPoints)
                          {
                              // The shift is in page units, so the point makes a round trip: with
                              // GlyphScaleX 2 and unswapped axes, an x of 10 moves the stored
                              // value by 5.
                              const PointF moved = GlyphPointToFloat(p.x, p.y) + PointF(x, y);
                              FloatToGlyphPoint(moved.X, moved.Y, &p.x, &p.y);
                              StorePoint(at, p);
                              return true;
                          }
                          // A selection of -1 matches no index, so nothing moves.
                          if (index != SelectedGlyphPoint)
                              return true;
                          FloatToGlyphPoint(x, y, &p.x, &p.y);
                          StorePoint(at, p);
                          // Running indexes are unique, so the walk can stop at the selected
                          // point.
                          return false;
                      });
}

void CFontstyle::ScaleGlyph(float factor)
{
    // Without an outline the metrics stay unscaled as well, which keeps the two in step.
    if (!GlyphBuffer || GlyphBufferSize <= 0)
        return;
    GlyphMetrics.gmBlackBoxX = ScaledMetric(GlyphMetrics.gmBlackBoxX, factor);
    GlyphMetrics.gmBlackBoxY = ScaledMetric(GlyphMetrics.gmBlackBoxY, factor);
    GlyphMetrics.gmptGlyphOrigin.x = ScaledMetric(GlyphMetrics.gmptGlyphOrigin.x, factor);
    GlyphMetrics.gmptGlyphOrigin.y = ScaledMetric(GlyphMetrics.gmptGlyphOrigin.y, factor);
    GlyphMetrics.gmCellIncX = ScaledMetric(GlyphMetrics.gmCellIncX, factor);
    GlyphMetrics.gmCellIncY = ScaledMetric(GlyphMetrics.gmCellIncY, factor);
    // Of the text metrics, the two that the record stores are scaled; the others keep their
    // values.
    TextMetrics.tmHeight = ScaledMetric(TextMetrics.tmHeight, factor);
    TextMetrics.tmDescent = ScaledMetric(TextMetrics.tmDescent, factor);
    ForEachGlyphPoint(OwnGlyphBuffer(), static_cast<size_t>(GlyphBufferSize),
                      [&](BYTE* at, int)
                      {
                          POINTFX p = LoadPoint(at);
                          // Works on the stored values, not on page units, so offset, scale and
                          // axis exchange play no part. A stored 1.5 with factor 2 becomes 3.0, or
                          // 196608 in fixed-point bits.
                          p.x = LongToFixed(ToFixedBits(static_cast<float>(FixedToDouble(p.x) * factor)));
                          p.y = LongToFixed(ToFixedBits(static_cast<float>(FixedToDouble(p.y) * factor)));
                          StorePoint(at, p);
                          return true;
                      });
}
