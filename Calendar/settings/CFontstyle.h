#pragma once
// CFontstyle: the one style record of the designer: font, fill (solid, gradient, texture picture, hatch),
// outline pen, drop shadow, character spacing and optionally one stored glyph outline that the user can
// reshape point by point. Every page object carries styles; documents and "calparam.env" store them.

#include "Calendar/settings/CResImage.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/Geometry.h"
#include "platform/fonts/FontTypes.h"

#include <memory>

class CFontstyle : public CObject
{
    DECLARE_RUNTIME_CLASS(CFontstyle)

public:
    // The default style; its face is theEnvParam.DefaultFaceName.
    CFontstyle();
    ~CFontstyle() override;
    CFontstyle(const CFontstyle&) = delete;
    CFontstyle& operator=(const CFontstyle&) = delete;

    // Every field of the source except GlyphAxesSwapped; the glyph outline's bytes are shared.
    void Copy(const CFontstyle& source);
    // A new style with every field of this one, GlyphAxesSwapped included.
    std::unique_ptr<CFontstyle> Clone() const;
    // Copies the fill group (fill kind, colours, transparencies, gradient, fill rectangle, hatch and the
    // texture reference) into destination; nothing else of it changes.
    void CopyFillTo(CFontstyle* destination) const;

    // Writes the record in its newest form (v5); reads v1 to v5, the schema-2 form and faces without a
    // version word. A record that fails to read shows its message once, sets theEnvParam.LoadError and
    // raises CArchiveException with the cause none (see RecordErrors.h). Errors while storing pass on.
    void Serialize(CArchive& ar) override;
    // Writes what Copy carries beyond the record: the font fields the record leaves out, the whole text
    // metrics, the glyph's placement on its line and the picked glyph point (for the digest of the state
    // of the object that holds the style). GlyphAxesSwapped, which only Clone carries, is not written.
    void WriteRuntimeState(CArchive& ar) const;

    // A stored glyph point in page units: offset + scale x value, with x and y exchanged when
    // GlyphAxesSwapped is set.
    PointF GlyphPointToFloat(FIXED x, FIXED y) const;
    // The inverse of GlyphPointToFloat, clamped to what a FIXED can hold; the outputs are left alone when
    // a scale is (nearly) zero.
    void FloatToGlyphPoint(float x, float y, FIXED* fixedX, FIXED* fixedY) const;
    // Appends every control point of the stored glyph (in running-index order) in page units.
    void GlyphOutlineToPoints(CArray<PointF>& points) const;
    // With allPoints, moves every control point by (x, y); otherwise puts the point SelectedGlyphPoint at
    // (x, y).
    void MoveGlyphPoint(BOOL allPoints, float x, float y);
    // Scales the stored glyph and its metrics by factor.
    void ScaleGlyph(float factor);

    // Sets the face name, cut to 31 bytes without splitting a double-byte character.
    void SetFaceName(const CString& face);
    // The face up to its first NUL byte, cut to 31 bytes without splitting a double-byte character: a lead
    // byte without its trail byte at the end is left out, so that nothing written after the face can be
    // taken for its trail.
    static CString WholeFaceName(const CString& face);

    LOGFONT LogFont;
    int FillType = 1;
    COLORREF FillColor = 0xFFFFFF;
    COLORREF FillColor2 = 0xE3E0BB;
    int FillTransparency = 0;
    int FillTransparencyEnd = 0;
    int GradientShade = 25;
    int GradientColorMode = 1;
    int GradientStyle = 1;
    int GradientVariant = 1;
    int GradientPreset = 0;
    RectF FillRect;
    int HatchStyle = 6;
    COLORREF HatchForeColor = 0xE3E0BB;
    COLORREF HatchBackColor = 0xFFFFFF;
    CResImage Texture;
    int LineStyle = 0;
    float LineWidth = 1.0f;
    COLORREF LineColor = 0;
    int ShadowType = 0;
    int ShadowTransparency = 128;
    COLORREF ShadowColor = 0x818181;
    float ShadowOffsetX = 5.0f;
    float ShadowOffsetY = 5.0f;
    int ShadowFade = 5;
    int CharSpacing = 20;
    // The stored glyph outline in the native outline layout; null, and GlyphBufferSize 0, without one.
    // Copies of a style share the bytes: a word art and its undo states hold one outline per character,
    // and a style that changes its outline takes its own bytes first (OwnGlyphBuffer).
    std::shared_ptr<BYTE[]> GlyphBuffer;
    int GlyphBufferSize = 0;
    GLYPHMETRICS GlyphMetrics;
    TEXTMETRIC TextMetrics;
    int SameHeight = 0;
    float GlyphOffsetX = 0.0f;
    float GlyphOffsetY = 0.0f;
    float GlyphScaleX = 1.0f;
    float GlyphScaleY = 1.0f;
    int SelectedGlyphPoint = -1;
    int GlyphPointPicked = 0;
    int GlyphAxesSwapped = 0;

private:
    // The glyph outline's bytes, copied first when another style shares them.
    BYTE* OwnGlyphBuffer();
    void SerializeGradientWords(CArchive& ar);
};

// Writes every field of a logical font, for the digest of the state of an object that carries one.
void WriteLogFontState(CArchive& ar, const LOGFONT& font);
