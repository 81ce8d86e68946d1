/*
 * Fills a new document from the settings object, which must exist first, and carries on without a
 * storage if none could be created.
 */
#include "Calendar/settings/CGlimmarkDoc.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DocumentStreams.h"
#include "platform/storage/CompoundStorage.h"

CGlimmarkDoc::CGlimmarkDoc() : TempStorage(CompoundStorage::CreateTemporary())
{
    if (TempStorage)
    {
        theEnvParam.TempStorageName = TempStorage->GetPath();
        RegisterTempCompoundFile(theEnvParam.TempStorageName, CString(), 0);
    }
    for (int i = 0; i < CEnvParam::DocumentStringCount; ++i)
        DocumentStrings[i] = theEnvParam.DocumentStrings[i];
}

// Defined where CompoundStorage is complete, as unique_ptr needs for deletion.
CGlimmarkDoc::~CGlimmarkDoc() = default;
