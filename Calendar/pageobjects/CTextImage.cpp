#include "Calendar/pageobjects/CTextImage.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CArchive.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_RUNTIME_CLASS(CTextImage, CRendImage, 7)

bool LegacyTextHasFirstLineCode(int objectVersion)
{
    // The present writer always stores the code; deciding by the data version alone would misread its
    // records whenever the last clipboard read came from an older program.
    if (objectVersion >= 19)
        return true;
    CString version = theEnvParam.DataVersion;
    if (version.Find("Version") >= 0)
        version = version.Mid(7);
    version.TrimLeft();
    return version.Compare("1.1") > 0;
}

CTextImage::CTextImage()
{
    Kind = KIND_TEXTIMAGE;
}

CTextImage::~CTextImage() = default;

void CTextImage::WriteRuntimeState(CArchive& ar)
{
    CRendImage::WriteRuntimeState(ar);
    WriteLogFontState(ar, Font);
}

void CTextImage::Serialize(CArchive& ar)
{
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << Text << TextColor << FirstLineCode << Font.lfHeight << Font.lfWeight << Font.lfItalic
           << Font.lfUnderline << Font.lfStrikeOut << Extra << Direction
           << CString(Font.lfFaceName, static_cast<int>(strnlen(Font.lfFaceName, LF_FACESIZE)));
        return;
    }
    ar >> Text >> TextColor;
    if (LegacyTextHasFirstLineCode(ObjectVersion))
        ar >> FirstLineCode;
    CString face;
    ar >> Font.lfHeight >> Font.lfWeight >> Font.lfItalic >> Font.lfUnderline >> Font.lfStrikeOut >> Extra >>
        Direction >> face;
    // Cut without splitting a double-byte character: the face moves into word-art styles when the page
    // is read, and their records must read back.
    face = CFontstyle::WholeFaceName(face);
    std::memset(Font.lfFaceName, 0, sizeof Font.lfFaceName);
    std::memcpy(Font.lfFaceName, face.GetString(), static_cast<size_t>(face.GetLength()));
}
