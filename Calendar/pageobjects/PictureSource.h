#pragma once
// The source photo of a picture object: a file on disk (store 1) or a stream of the open document's
// temporary storage (store 2). Rendering decodes it; opening a document checks that each picture can
// still be read, so that the one message about unreadable pictures comes with the load and never from
// painting, printing or exporting.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <memory>

class CRendImage;
namespace Gdiplus
{
class Bitmap;
}

// The decoded picture, or null when it is missing or cannot be decoded.
std::unique_ptr<Gdiplus::Bitmap> DecodePictureSource(const CString& name, int store);

// TRUE when the picture exists and its format is recognised, judged from its header where the format
// allows (without decoding the pixels).
BOOL CanReadPictureSource(const CString& name, int store);

// Checks the pictures of a freshly loaded document: every object that shows a picture of its own is
// tested (CRendImage::CheckPictureSource) and, when any cannot be read, the message about pictures that
// could not be loaded is shown once. Returns the number of unreadable pictures.
int ReportUnreadablePictures(CRendImage* const* objects, int count);
