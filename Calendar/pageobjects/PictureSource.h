#pragma once
// The source photo of a picture object: a file on disk (store 1) or a stream of the open document's
// temporary storage (store 2). Rendering decodes it through the kept decoded pictures (DecodedPictures.h);
// opening a document checks that each picture can still be read, so that the one message about unreadable
// pictures comes with the load and never from painting, printing or exporting.

#include "Calendar/settings/DecodedPictures.h"

class CRendImage;

// Checks the pictures of a freshly loaded document: every object that shows a picture of its own is
// tested (CRendImage::CheckPictureSource) and, when any cannot be read, the message about pictures that
// could not be loaded is shown once. Returns the number of unreadable pictures.
int ReportUnreadablePictures(CRendImage* const* objects, int count);
