/*
 * Builds a document around its own temporary storage and copies the header strings once, so later
 * changes in the settings do not reach it.
 */
#include "Calendar/settings/DesignerDocument.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DocumentStreams.h"
#include "platform/storage/CompoundStorage.h"

DesignerDocument::DesignerDocument() : TempStorage(CompoundStorage::CreateTemporary())
{
    // On failure TempStorageName keeps its earlier value.
    if (TempStorage)
    {
        theEnvParam.TempStorageName = TempStorage->GetPath();
        RegisterTempCompoundFile(theEnvParam.TempStorageName, CString(), 0);
    }
    // DocumentStringCount must not exceed seven, the size of DocumentStrings.
    for (int i = 0; i < CEnvParam::DocumentStringCount; ++i)
        DocumentStrings[i] = theEnvParam.DocumentStrings[i];
}

DesignerDocument::~DesignerDocument() = default;
