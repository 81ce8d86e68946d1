#pragma once
// The source photo of a picture object: a file on disk (store 1) or a stream of the open document's
// temporary storage (store 2). Rendering decodes it through the kept decoded pictures (DecodedPictures.h);
// opening a document checks that each picture can still be read, so that the one message about unreadable
// pictures comes with the load and never from painting, printing or exporting.

#include "Calendar/settings/DecodedPictures.h"

#include <QSize>

#include <functional>
#include <vector>

class CRendImage;
class CResImage;

// Checks the pictures of a freshly loaded document: every object that shows a picture of its own is
// tested (CRendImage::CheckPictureSource) and, when any cannot be read, the message about pictures that
// could not be loaded is shown once. Returns the number of unreadable pictures.
int ReportUnreadablePictures(CRendImage* const* objects, int count);

// Adds the picture of a resource reference (a mask, an overlay, a page background) with the pixels a render
// will need of it, given its full size, when it is a picture of the user's: a file or a stream of the
// document's storage. The program's own bitmaps and the built-in textures are small and add nothing.
void CollectReferencePicture(const CResImage& reference, std::function<QSize(QSize fullSize)> neededFor,
                             std::vector<PictureNeed>& needs);
