#pragma once
// The least of the designer's document that the settings, the styles and the picture references need:
// the seven header strings of the open document. The application shell's document class takes its place.

#include "platform/core/CString.h"

class CGlimmarkDoc
{
public:
    // Takes its header strings from the settings object.
    CGlimmarkDoc();
    virtual ~CGlimmarkDoc();
    CGlimmarkDoc(const CGlimmarkDoc&) = delete;
    CGlimmarkDoc& operator=(const CGlimmarkDoc&) = delete;

    CString DocumentStrings[7];
    // Index of the page shown in the canvas.
    int CurrentPage = 0;
};
