/*
 * Carries format edits from the settings object to a page object's styles in two steps: the
 * integer change flags become a StyleChanges value, then each flagged part is copied from the
 * current style. Font parts go to one target style and fill, line and shadow parts to the other.
 * The copies run in a fixed order, because some of them also adjust a neighbouring field that a
 * later copy may overwrite.
 */
#include "Calendar/settings/StyleChanges.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/fonts/FontDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

StyleChanges RaisedStyleChanges(const CEnvParam& settings)
{
    // The settings are only read, so the flags stay raised after this call and a second call gives
    // the same result.
    StyleChanges changes;
    changes.Spacing = settings.SpacingChanged != 0;
    changes.Bold = settings.BoldChanged != 0;
    changes.Italic = settings.ItalicChanged != 0;
    changes.Face = settings.FaceChanged != 0;
    changes.Size = settings.SizeChanged != 0;
    changes.Fill = settings.FillChanged != 0;
    changes.LineColor = settings.LineColorChanged != 0;
    changes.LineStyle = settings.LineStyleChanged != 0;
    changes.LineWidth = settings.LineWidthChanged != 0;
    changes.Transparency = settings.TransparencyChanged != 0;
    changes.ShadowColor = settings.ShadowColorChanged != 0;
    changes.ShadowType = settings.ShadowTypeChanged != 0;
    changes.ShadowOffsetX = settings.ShadowOffsetXChanged != 0;
    changes.ShadowOffsetY = settings.ShadowOffsetYChanged != 0;
    changes.ShadowTransparency = settings.ShadowTransparencyChanged != 0;
    changes.ShadowFade = settings.ShadowFadeChanged != 0;
    changes.SameHeight = settings.SameHeightChanged != 0;
    return changes;
}

namespace
{

// The new height is stored in either mode; the mode only decides whether the stored glyph is
// scaled first.
void ApplyHeight(const CFontstyle& current, CFontstyle& characters, StoredGlyphOnResize glyph)
{
    if (glyph == StoredGlyphOnResize::ScaleWhenFaceMissing)
    {
        // Heights compare by size: a negative height is an em height, not a mirror.
        const LONG oldHeight = std::abs(characters.LogFont.lfHeight);
        const bool faceInstalled =
            FontDatabase::Instance().IsFontInstalled(CString(characters.LogFont.lfFaceName));
        // A zero old height would divide by zero, and a new height of zero or below gives no
        // usable ratio, so both skip the scaling. With an old height of -40 and a new one of 60
        // the glyph is scaled by 60 / 40 = 1.5.
        if (!faceInstalled && current.LogFont.lfHeight > 0 && oldHeight != 0)
            characters.ScaleGlyph(static_cast<float>(current.LogFont.lfHeight) /
                                  static_cast<float>(oldHeight));
    }
    // Stored last, since the ratio above needs the old height.
    characters.LogFont.lfHeight = current.LogFont.lfHeight;
}

} // namespace

void ApplyStyleChanges(const StyleChanges& changes, const CFontstyle& current, CFontstyle& characters,
                       CFontstyle& effects, StoredGlyphOnResize glyph)
{
    if (changes.Spacing)
        characters.CharSpacing = current.CharSpacing;
    if (changes.Bold)
        characters.LogFont.lfWeight = current.LogFont.lfWeight;
    if (changes.Italic)
        characters.LogFont.lfItalic = current.LogFont.lfItalic;
    // The face goes before the height: whether a glyph is scaled depends on the new face.
    if (changes.Face)
        std::copy(std::begin(current.LogFont.lfFaceName), std::end(current.LogFont.lfFaceName),
                  std::begin(characters.LogFont.lfFaceName));
    if (changes.Size)
        ApplyHeight(current, characters, glyph);
    if (changes.Fill)
        current.CopyFillTo(&effects);
    if (changes.LineColor)
    {
        // Choosing a line colour for a style without an outline gives it a solid one.
        effects.LineColor = current.LineColor;
        if (effects.LineStyle == 5)
            effects.LineStyle = 0;
    }
    // Runs after the colour so that an explicitly chosen style wins: with both flags raised and a
    // current style of 5, the 0 set above is overwritten and the outline stays off.
    if (changes.LineStyle)
        effects.LineStyle = current.LineStyle;
    if (changes.LineWidth)
        effects.LineWidth = current.LineWidth;
    if (changes.Transparency)
        effects.FillTransparency = current.FillTransparency;
    if (changes.ShadowColor)
    {
        // Choosing a shadow colour for a style without a shadow turns the shadow on.
        effects.ShadowColor = current.ShadowColor;
        if (effects.ShadowType == 0)
            effects.ShadowType = 1;
    }
    // The same order as for lines: with colour and type both flagged and a current type of 0, the
    // shadow ends up off despite the 1 set above.
    if (changes.ShadowType)
        effects.ShadowType = current.ShadowType;
    if (changes.ShadowOffsetX)
        effects.ShadowOffsetX = current.ShadowOffsetX;
    if (changes.ShadowOffsetY)
        effects.ShadowOffsetY = current.ShadowOffsetY;
    if (changes.ShadowTransparency)
        effects.ShadowTransparency = current.ShadowTransparency;
    if (changes.ShadowFade)
        effects.ShadowFade = current.ShadowFade;
    if (changes.SameHeight)
        characters.SameHeight = current.SameHeight;
}
