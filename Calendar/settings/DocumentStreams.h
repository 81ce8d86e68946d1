#pragma once
// Moving pictures between the document's temporary storage, files on disk and document archives.
// Inside an archive a picture travels as a data block: a uint32 length n, then exactly n bytes of the
// picture file. The storage is normally the open document's (theEnvParam.CurrentDocument); every routine
// takes it as an argument and accepts null.

#include "platform/core/CArchive.h"
#include "platform/core/CString.h"

class CompoundStorage;
namespace Gdiplus
{
class Bitmap;
struct CLSID;
} // namespace Gdiplus

// TRUE when the storage holds an element of that name (compared without regard to case).
BOOL StreamExists(CompoundStorage* storage, const CString& name);

// The name itself when the storage does not hold it; otherwise a free name made by counting up the
// decimal digits (at most six) at the end of the part before the first dot: x09.png -> x10.png,
// photo.jpg -> photo0.jpg, a7.b.c -> a8.b.c.
CString MakeUniqueStreamName(CompoundStorage* storage, const CString& name);

// Reads one data block from a loading archive into the stream of that name (created or replaced). A
// block that the archive cannot hold whole raises the archive's end-of-file error before anything is
// created. A block that the storage cannot take (no storage, a name it refuses, a full disk, a write
// that fails) raises CFileException, with the cause diskFull when the disk is full, and leaves no stream
// of that name; when there is no storage because the private temporary folder cannot be used, the
// folder's message is shown and the load ends as a nested record's does (RecordErrors.h).
void ReadArchiveToStream(const CString& streamName, CompoundStorage* storage, CArchive& ar);

// Writes the file as one data block: 1 on success. A file that cannot be opened gives a block of length
// 0 and 0; a file that fails part way is completed with zeros after its message, and gives 0. Errors of
// the archive itself pass on to the caller.
int WriteFileToArchive(const CString& path, CArchive& ar);

// Copies a stream into the archive: as a data block when withLength is non-zero (a block of length 0
// when the stream cannot be opened), as bare bytes otherwise. 1 on success, 0 otherwise. Errors of the
// archive itself pass on to the caller.
int WriteStreamToArchive(const CString& streamName, int withLength, CompoundStorage* storage, CArchive& ar);

// Encodes the bitmap with the encoder of the MIME type (JPEG quality 75 for "image/jpeg") and writes it
// as one data block: 1 on success; 0 with a block of length 0 when there is no such encoder or the
// encoding fails. Errors of the archive itself pass on to the caller.
int WriteBitmapToArchive(CArchive& ar, const Gdiplus::Bitmap* bitmap, const char* mimeType);

// The index of the first image encoder whose MIME type equals the text exactly, its class id copied
// out; -1 when there is none.
int GetEncoderClsid(const char* mimeType, Gdiplus::CLSID* clsid);

// The text after the last path separator ("\" or "/"), or the whole path when it has none.
CString FileNameFromPath(const CString& path);

// Adds the entry "path,text,number" of a temporary compound file to the temporary-file list
// "~tempcompfile.~tdl" in the temporary folder, replacing the entry of the same path. Never reports.
void RegisterTempCompoundFile(const CString& path, const CString& text, int number);
