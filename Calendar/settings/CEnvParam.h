#pragma once
// CEnvParam: the designer's one settings and shared-state object. Every subsystem reads and writes its
// fields directly; it has no accessors. One global instance lives for the whole process (theEnvParam);
// further instances (a settings file read into a temporary one) have the same defaults and leave the
// global one alone.

#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"

class CGlimmarkDoc;
class CGlimmarkView;

class CEnvParam : public CObject
{
    DECLARE_RUNTIME_CLASS(CEnvParam)

public:
    CEnvParam();
    ~CEnvParam() override;
    CEnvParam(const CEnvParam&) = delete;
    CEnvParam& operator=(const CEnvParam&) = delete;

    // The stream-rename map of the document being loaded: older records that carried their pictures
    // inline record here under which stream each picture now lives. New names are keys.
    void SetStreamRename(const CString& newName, const CString& oldName);
    // The new name recorded for oldName (the first pair recorded), or empty.
    CString GetRenamedStreamName(const CString& oldName) const;
    // Empties the map. A document load calls it before reading, so that the pairs of an earlier load
    // cannot answer the lookups of this one.
    void ClearStreamRenames();

    // Shared failure flag of the record readers: a reader that fails sets it after its message.
    int LoadError = 0;

    // The one document and the one main view; set when the main view is created, never owned.
    CGlimmarkDoc* CurrentDocument = nullptr;
    CGlimmarkView* CurrentView = nullptr;

    // Face name of every new style, and the fallback for missing faces.
    CString DefaultFaceName;
    // Folders, each ending in the path separator.
    CString DocumentFolder;
    CString ProgramFolder;
    CString TempFolder;
    // Full path of the document's temporary compound file.
    CString TempStorageName;

    CStringArray RenameNewNames;
    CStringArray RenameOldNames;
};

// The process's settings object, constructed before any start-up code runs.
extern CEnvParam theEnvParam;

// The folder text with the path separator appended when it does not already end in one.
CString WithTrailingSeparator(const CString& folder);
