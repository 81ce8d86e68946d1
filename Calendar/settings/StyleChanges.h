#pragma once
// The format exchange between the ribbon and the page objects: the ribbon, the format dialogs and the
// colour popups edit theEnvParam.CurrentStyle and raise a change flag for each part they touched; a page
// object takes exactly the flagged parts into its own styles.

#include "Calendar/settings/CFontstyle.h"

class CEnvParam;

// The parts of the current style a format change carries, one per change flag of the settings object.
struct StyleChanges
{
    bool Spacing = false;
    bool Bold = false;
    bool Italic = false;
    bool Face = false;
    bool Size = false;
    bool Fill = false;
    bool LineColor = false;
    bool LineStyle = false;
    bool LineWidth = false;
    bool Transparency = false;
    bool ShadowColor = false;
    bool ShadowType = false;
    bool ShadowOffsetX = false;
    bool ShadowOffsetY = false;
    bool ShadowTransparency = false;
    bool ShadowFade = false;
    bool SameHeight = false;
};

// The parts whose change flag is raised in settings.
StyleChanges RaisedStyleChanges(const CEnvParam& settings);

// What a new font height does to a stored glyph outline.
enum class StoredGlyphOnResize
{
    // The glyph is left as it is.
    Keep,
    // A character drawn from its stored glyph (its face is not installed) keeps its look at the new size:
    // the glyph is scaled by the ratio of the heights.
    ScaleWhenFaceMissing,
};

// Takes the changed parts of current: the font parts (spacing, weight, italic, face, height, equal
// height) into characters, the fill, line and shadow parts into effects. Both may be the same style;
// word art passes its text box as effects when the box, not the characters, takes the format.
void ApplyStyleChanges(const StyleChanges& changes, const CFontstyle& current, CFontstyle& characters,
                       CFontstyle& effects, StoredGlyphOnResize glyph = StoredGlyphOnResize::Keep);
