#pragma once
// Styles for the tests of the format exchange and of the style record.

#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

#include <vector>

// The bytes of the style's record as it writes it.
inline std::vector<BYTE> StoredStyle(CFontstyle& style)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    style.Serialize(ar);
    ar.Close();
    return file.Bytes();
}

// Gives the style a value other than the default in every part a format change can carry.
inline void MakeEveryPartDifferent(CFontstyle& c)
{
    c.CharSpacing = 77;
    c.LogFont.lfWeight = 700;
    c.LogFont.lfItalic = 1;
    c.SetFaceName("黑体");
    c.LogFont.lfHeight = -48;
    c.FillType = 3;
    c.FillColor = 0x0000FF;
    c.FillColor2 = 0x00FF00;
    c.FillTransparency = 30;
    c.FillTransparencyEnd = 60;
    c.GradientStyle = 4;
    c.HatchStyle = 9;
    c.Texture.Name = "wood.png";
    c.LineStyle = 2;
    c.LineWidth = 6.5f;
    c.LineColor = 0xABCDEF;
    c.ShadowType = 3;
    c.ShadowTransparency = 10;
    c.ShadowColor = 0x112233;
    c.ShadowOffsetX = -9.0f;
    c.ShadowOffsetY = 11.0f;
    c.ShadowFade = 2;
    c.SameHeight = 1;
}
