#pragma once
// Decoding of picture sources, shared by everything that draws a photo of the user's: picture objects,
// texture fills and the dialogs' texture previews. A source is a file on disk or a stream of the open
// document's temporary storage. It is decoded no larger than it is needed (a JPEG photo directly at a half,
// a quarter or an eighth of its size) and the decoded pixels are kept, within a budget, for the renders
// that follow, for as long as the file or stream is what it was when it was decoded.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QByteArray>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CompoundStorage;
class CResImage;
namespace Gdiplus
{
class Bitmap;
}

// The open document's temporary storage (theEnvParam.CurrentDocument), or null without a document.
CompoundStorage* DocumentStorage();

// The source read once: its pixel size from the header, and its pixels decoded at the size asked for.
// Decoded pixels are kept for the renders that follow (a resize, a zoom, an undo, a colour change redraw
// the same photo again and again): each source at the largest size recently needed. A source found
// there is not read again.
class PictureSourceData
{
public:
    // store is STORE_FILE (name is the path) or STORE_STREAM (name is a stream of storage).
    PictureSourceData(const CString& name, int store, CompoundStorage* storage = DocumentStorage());

    // The file or stream exists and holds bytes.
    bool Exists() const { return m_kept || !m_bytes.isEmpty(); }
    // The picture's own pixel size: from the header, or from the pixels once decoded; invalid before
    // that when the header does not tell it.
    QSize FullSize() const { return m_fullSize; }
    // A JPEG photo, which the decoder shrinks by a half, a quarter or an eighth while decoding.
    bool ShrinksWhileDecoding() const { return m_jpeg; }
    // The pixels, covering the whole picture at no less than fraction of its full size in each direction
    // (1 or more: the full size). A JPEG photo is decoded directly at a half, a quarter or an eighth of
    // its size where that suffices, any other picture at its full size. Null when they cannot be decoded.
    std::unique_ptr<Gdiplus::Bitmap> Decode(double fraction);
    // The pixels, covering the whole picture with at least needed pixels in each direction (at most the
    // full size; an invalid size asks for the full size). A JPEG photo is decoded directly at a half, a
    // quarter or an eighth of its size where that suffices; any other picture is decoded once at its full
    // size and reduced by halves as far as the need allows. Null when they cannot be decoded.
    std::unique_ptr<Gdiplus::Bitmap> DecodeToCover(QSize needed);
    // Readies DecodeToCover(needed) to run on another thread: reads the bytes now unless kept pixels
    // already cover the need, so that the decode touches neither the file nor the storage. False when
    // there is nothing to decode (covered already, or no bytes).
    bool ReadyToCover(QSize needed);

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
        // A stream (also a built-in texture, which is the stream of its number): its write generation in
        // the document storage.
        unsigned long long Generation = 0;
        bool operator==(const Identity&) const = default;
    };

private:
    void ReadBytes();
    // The largest reduction by halves that still leaves the needed pixels (DecodeToCover).
    int ReductionToCover(QSize needed) const;
    // What the pixels reduced by the factor measure, as the kept pixels are looked up: invalid (the
    // full size, whatever it is) for no reduction or a size not known yet.
    QSize ReducedSize(int reduction) const;
    // The pixels reduced by the factor (a power of two; 1 the full size).
    std::unique_ptr<Gdiplus::Bitmap> DecodeReduced(int reduction);

    CString m_name;
    int m_store = 0;
    CompoundStorage* m_storage = nullptr;
    Identity m_identity;
    QByteArray m_bytes;
    QSize m_fullSize;
    bool m_jpeg = false;
    // Decoded pixels of this source were kept from an earlier render.
    bool m_kept = false;
};

// The picture of a resource reference (CResImage), decoded through the kept decoded pictures: a file, a
// stream of the storage, or a built-in texture (its stream, unpacked from the pack in the resource folder
// the first time, as CResImage::OpenBitmap does). A bitmap built into the program is small and is opened
// as it is.
class ReferencePicture
{
public:
    // The reference may take its texture stream name, as with OpenBitmap.
    ReferencePicture(CResImage& reference, CompoundStorage* storage, const CString& folder);
    ~ReferencePicture();

    // The picture's own pixel size; decodes it when its header does not tell. Invalid when the picture
    // cannot be opened or decoded.
    QSize FullSize();
    // The whole picture with at least needed pixels in each direction (PictureSourceData::DecodeToCover);
    // null when it cannot be opened or decoded.
    std::unique_ptr<Gdiplus::Bitmap> DecodeToCover(QSize needed);

private:
    std::optional<PictureSourceData> m_source;
    std::unique_ptr<Gdiplus::Bitmap> m_opened;
};

// A picture that a render is about to draw (a file, or a stream of the document's storage), and the
// pixels it will need of it, given the picture's own pixel size.
struct PictureNeed
{
    CString Name;
    int Store = 0;
    std::function<QSize(QSize fullSize)> NeededFor;
};
// Decodes the JPEG photos among the pictures side by side on worker threads, each covering its need, into
// the kept decoded pictures, so that the render that follows finds them there instead of decoding them one
// after another. A photo kept at a size that covers its need is not decoded again; other formats are left
// to the render. The bytes are read on the calling thread (the storage is used by the user-interface
// thread alone), a few photos at a time. Returns when every decode has ended.
void DecodePicturesAhead(const std::vector<PictureNeed>& needs, CompoundStorage* storage = DocumentStorage());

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
