#pragma once
// The least of the designer's document that the settings, the styles and the picture references need:
// the temporary storage that holds the open document's pictures and the seven header strings. The
// application shell's document class takes its place.

#include "platform/core/CString.h"

#include <memory>

class CompoundStorage;

class CGlimmarkDoc
{
public:
    // Creates the temporary storage (deleted again with the document), records its path in the settings
    // object and in the temporary-file list, and takes the header strings from the settings object.
    CGlimmarkDoc();
    virtual ~CGlimmarkDoc();
    CGlimmarkDoc(const CGlimmarkDoc&) = delete;
    CGlimmarkDoc& operator=(const CGlimmarkDoc&) = delete;

    // The document's temporary compound storage; null when it could not be created.
    std::unique_ptr<CompoundStorage> TempStorage;
    CString DocumentStrings[7];
    // Index of the page shown in the canvas.
    int CurrentPage = 0;
};
