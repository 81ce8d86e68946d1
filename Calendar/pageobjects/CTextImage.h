#pragma once
// CTextImage: the plain text object of older documents, one text in one font and one colour. The page
// reader turns each into word art; a group read from an old document keeps its legacy members as they
// are, so the record is still written.

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/fonts/FontTypes.h"

class CTextImage : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CTextImage)
public:
    CTextImage();
    ~CTextImage() override;

    // The base record, then the text, colour, first-line code, font and direction.
    void Serialize(CArchive& ar) override;
    // The base state and every field of the font, of which the record holds only some.
    void WriteRuntimeState(CArchive& ar) override;

    CString Text;
    // Only height, weight, italic, underline, strike-out and face are stored.
    LOGFONT Font;
    COLORREF TextColor = 0;
    int Direction = 1;
    // The alignment code of the converted word art; 2 also turns it by -90 degrees.
    int FirstLineCode = 0;
    int Extra = 0;
};

// Whether a legacy text record read with that base-record version carries its first-line code. Records
// of the present writer (version 19 and later) always do; older ones follow the version of the data being
// read (theEnvParam.DataVersion, set by a clipboard read): it does when that version is newer than "1.1".
bool LegacyTextHasFirstLineCode(int objectVersion);
