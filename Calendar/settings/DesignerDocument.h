#pragma once
// DesignerDocument: what the settings, the styles, the picture references, the page geometry and the canvas
// see of the open document: the temporary storage that holds its pictures, the seven header strings, the
// current page and the album. The application shell's document derives from it; tests use it directly.

#include "platform/core/CString.h"

#include <memory>

class CAlbumData;
class CompoundStorage;

// Deletes the document's album. The album's class lives in the page-object layer above this one, so the
// pointer carries the deleting function, set where the class is complete (MakeAlbumData).
struct AlbumDeleter
{
    void (*Destroy)(CAlbumData*) = nullptr;
    void operator()(CAlbumData* album) const
    {
        if (Destroy)
            Destroy(album);
    }
};

class DesignerDocument
{
public:
    // Creates the temporary storage (deleted again with the document), records its path in the settings
    // object and in the temporary-file list, and takes the header strings from the settings object.
    DesignerDocument();
    virtual ~DesignerDocument();
    DesignerDocument(const DesignerDocument&) = delete;
    DesignerDocument& operator=(const DesignerDocument&) = delete;

    // The document's temporary compound storage; null when it could not be created.
    std::unique_ptr<CompoundStorage> TempStorage;
    CString DocumentStrings[7];
    // Index of the page shown in the canvas.
    int CurrentPage = 0;
    // The stamp of the last copy of page objects made from this document: a paste with the same stamp
    // comes from this document, whose storage already holds the pictures under their names.
    CString ClipboardStamp;
    // The document's content; null until the document makes one.
    std::unique_ptr<CAlbumData, AlbumDeleter> Album;
};
