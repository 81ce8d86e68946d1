#pragma once
// The source photo of a picture object: a file on disk (store 1) or a stream of the open document's
// temporary storage (store 2). Rendering decodes it; opening a document checks that each picture can
// still be read, so that the one message about unreadable pictures comes with the load and never from
// painting, printing or exporting.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QByteArray>
#include <QSize>

#include <memory>
#include <string>

class CompoundStorage;
class CRendImage;
namespace Gdiplus
{
class Bitmap;
}

// The open document's temporary storage (theEnvParam.CurrentDocument), or null without a document.
CompoundStorage* DocumentStorage();

// The source read once: its pixel size from the header, and its pixels at full size or, for a JPEG photo
// that is needed much smaller than it is, decoded directly at a half, a quarter or an eighth of it.
// Decoded pixels are kept for the renders that follow (a resize, a zoom, an undo redraw the same photo
// again and again): each source at the largest scale recently needed, for as long as the file or stream
// is what it was when it was decoded. A source found there is not read again.
class PictureSourceData
{
public:
    PictureSourceData(const CString& name, int store);

    // The file or stream exists and holds bytes.
    bool Exists() const { return m_kept || !m_bytes.isEmpty(); }
    // The picture's own pixel size: from the header, or from the pixels once decoded; invalid before
    // that when the header does not tell it.
    QSize FullSize() const { return m_fullSize; }
    // The pixels, covering the whole picture at no less than fraction of its full size in each direction
    // (1 or more: the full size); null when they cannot be decoded.
    std::unique_ptr<Gdiplus::Bitmap> Decode(double fraction);

    // Where the source lies and what it is now: a changed file or stream is decoded anew.
    struct Identity
    {
        std::string Location;
        // A file: its device, inode, size, and times of last modification and status change in
        // nanoseconds; a rewrite in place, a replacement or a move onto the path changes one of them.
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Size = -1;
        qint64 ModifiedNanoseconds = 0;
        qint64 StatusChangedNanoseconds = 0;
        // A stream: its write generation in the document storage.
        unsigned long long Generation = 0;
        bool operator==(const Identity&) const = default;
    };

private:
    void ReadBytes();

    CString m_name;
    int m_store = 0;
    Identity m_identity;
    QByteArray m_bytes;
    QSize m_fullSize;
    bool m_jpeg = false;
    // Decoded pixels of this source were kept from an earlier render.
    bool m_kept = false;
};

// The decoded pictures kept for rendering take at most this many bytes in all by default; beyond the
// budget the least recently used go first.
inline constexpr size_t DefaultDecodedPictureBudget = size_t(256) << 20;
void SetDecodedPictureBudget(size_t bytes);
// The bytes the kept decoded pictures take now.
size_t DecodedPictureBytes();
// Gives back every kept decoded picture (an album closes).
void ReleaseDecodedPictures();

// TRUE when the picture exists and its format is recognised, judged from its header where the format
// allows (without decoding the pixels).
BOOL CanReadPictureSource(const CString& name, int store);

// Checks the pictures of a freshly loaded document: every object that shows a picture of its own is
// tested (CRendImage::CheckPictureSource) and, when any cannot be read, the message about pictures that
// could not be loaded is shown once. Returns the number of unreadable pictures.
int ReportUnreadablePictures(CRendImage* const* objects, int count);
