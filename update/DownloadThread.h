#pragma once
// The download worker: fetches the product's main update pack into the private temporary folder and the
// pending resource packs into the product folder, unpacks the resources and records each one that was
// unpacked completely in "Resource.ini". It ends by posting the end notice to the frame.

#include "CEnvParam.h"

class CMainFrame;
class CftpOp;

// The worker's body; runs on its own thread.
void DownloadThreadProc(CMainFrame* frame);

// Writes "UPDATED" = "1" under the product's record key.
void SetUpdatedFlag(const char* recordKey);

// True when the resource's category, local folder and pack name all stay inside the product folder.
bool IsResourceInsideProgramFolder(const tagRESPARAM& resource);

// The name under which the main pack is written while it arrives; renamed to the pack name when whole.
CString PartialPackName(const CString& packName);
