#pragma once
// Decoding of picture sources, shared by everything that draws a photo of the user's: picture objects,
// texture fills and the dialogs' texture previews. A source is a file on disk or a stream of the open
// document's temporary storage. It is decoded at the level that fits the size drawn: its full size, or a
// half, a quarter, an eighth ... of it each way. Each level is the same pixels however it is made: a JPEG
// photo's levels down to an eighth are its decoder's own scaling, every other level the level twice as
// large halved (Gdiplus::HalvePicture), whether the decoder gives it (halving the rows as they come) or
// it is made from a kept larger level. The decoded levels are kept, within a budget, for the renders that
// follow, for as long as the file or stream is what it was when it was decoded, so the same page at the
// same zoom is drawn from the same pixels whatever was drawn before it.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"
#include "platform/graphics/ImageCodec.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CompoundStorage;
class CResImage;
class PictureDecodeJob;
namespace Gdiplus
{
class Bitmap;
}

// The open document's temporary storage (theEnvParam.CurrentDocument), or null without a document.
CompoundStorage* DocumentStorage();

// The source as its header tells it: its format, its pixel size and what decoding it holds, parsed from
// its first bytes, which are not kept; and its pixels decoded at the level asked for. Decoded levels are
// kept for the renders that follow (a resize, a zoom, an undo, a colour change redraw the same photo
// again and again), each level of a source an entry of its own. A level made by averaging is made from a
// kept larger level it descends from, when there is one, without reading the source again; a level of a
// JPEG photo's decoder is always decoded. A file is read as the decoder needs its bytes, on the thread
// that decodes it; a stream of the storage is read whole for its decode, on the calling thread. What came
// of a decode that failed is remembered until the source changes: a damaged source is not decoded again;
// a level refused for its size is not decoded again, nor any level whose decode holds at least as much
// (Gdiplus::DecodeHoldsBytes), while a level that holds less still is, and kept levels are still given;
// a level whose decode found no memory at that moment is not tried again in the same render (see
// DecodePicturesAhead), nor one that holds as much, and is tried again in the next. So whether a level
// draws does not depend on which levels were asked for before it.
class PictureSourceData
{
public:
    // store is STORE_FILE (name is the path) or STORE_STREAM (name is a stream of storage).
    PictureSourceData(const CString& name, int store, CompoundStorage* storage = DocumentStorage());

    // The file or stream exists and holds bytes.
    bool Exists() const { return m_exists; }
    // The picture's own pixel size: from the header, or from the pixels once decoded; invalid before
    // that when the header does not tell it.
    QSize FullSize() const { return m_header.Size; }
    // A JPEG photo, which the decoder shrinks by a half, a quarter or an eighth while decoding.
    bool ShrinksWhileDecoding() const { return m_header.ShrinksWhileDecoding; }
    // What the header tells: the format, the size, what a decode holds, whether it is refused for its size.
    const Gdiplus::PictureHeader& Header() const { return m_header; }
    // Nothing could decode the source before (no picture, or a damaged one) and the source is what it
    // was then: it is not decoded again.
    bool FailedBefore() const { return m_failed; }
    // A decode of the level would be refused for its size: the header refuses it (its size, or what the
    // decode would hold), or a level whose decode holds no more than this one's was refused before (by
    // level order, the full size holding the most, while the full size is not known).
    bool DecodeRefusedAt(int level) const;
    // The pixels, covering the whole picture at no less than fraction of its full size in each direction
    // (1 or more: the full size): the smallest level that does. On the screen, a picture refused for its
    // size at that level is given at the largest smaller level that is not (kept, or decoded), to be
    // scaled up where it is drawn; an output is given nothing for it. Null when no pixels can be had; a
    // picture refused for its size, or short of memory, is then counted as a failed render bitmap
    // (CountFailedRenderBitmap), whether it was decoded now or failed before, so that an output stops
    // with its message.
    std::unique_ptr<Gdiplus::Bitmap> Decode(double fraction);
    // The pixels, covering the whole picture with at least needed pixels in each direction (at most the
    // full size; an invalid size asks for the full size): the smallest level that does, a JPEG photo no
    // smaller than an eighth. On the screen maybe a smaller level, and null, as for Decode.
    std::unique_ptr<Gdiplus::Bitmap> DecodeToCover(QSize needed);
    // The level (1 the full size, 2 a half each way, 4 a quarter ...) whose pixels are the fewest that
    // cover the need (a JPEG photo's no smaller than an eighth); 1 while the full size is not known.
    int LevelToCover(QSize needed) const;
    // The bytes the level's pixels take; 0 while the full size is not known.
    size_t LevelBytes(int level) const;
    // The largest level the level is made from by halving (itself when it is not): a JPEG photo's
    // levels down to an eighth are its decoder's own, any other picture's are halvings of its full size. A
    // kept level from this one to the level itself makes it.
    int DecoderLevel(int level) const;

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
    // What the source was when this was made: its decodes are kept and found by it.
    const Identity& SourceIdentity() const { return m_identity; }

private:
    friend class PictureDecodeJob;

    void Describe();
    void ReadHead();
    // A stream's whole bytes, read for its decode (on the calling thread).
    void ReadStream();
    // Why a level gave no pixels: what came of a decode of it, now or remembered from before (none when
    // no decode was tried: the stream was not read). DecodedNow: the decoder ran now, and counted a
    // refusal for size or a want of memory itself (Gdiplus::PictureDecodesRefusedForSize).
    struct LevelFailure
    {
        std::optional<Gdiplus::DecodeResult> Result;
        bool DecodedNow = false;
    };
    // The pixels of the level: kept, made from a kept larger level or from larger (the pixels of level
    // largerLevel, made just before) where the level is made by averaging, or else decoded (a stream
    // only when it was read or readAllowed, as it is not on a worker thread). Null when they cannot be
    // had, with why in failure. The level is kept, among an output's decodes when forOutput. A decode
    // that fails is remembered.
    std::unique_ptr<Gdiplus::Bitmap> PixelsAtLevel(int level, bool readAllowed, bool forOutput,
                                                   LevelFailure& failure,
                                                   const Gdiplus::Bitmap* larger = nullptr,
                                                   int largerLevel = 0);
    // The level's pixels for a render, as DecodeToCover gives them: on the screen, from a smaller level
    // when the level is refused for its size; a failure counted.
    std::unique_ptr<Gdiplus::Bitmap> PixelsForRender(int level);
    // What bars a decode of the level, as remembered of the source: found damaged (also by another decode
    // of it since this was made), refused for its size at a level whose decode holds no more, or short of
    // memory in this render at such a level. None when it may be tried.
    std::optional<Gdiplus::DecodeResult> RememberedFailureAt(Gdiplus::PictureLevel level);
    // Remembers what came of a decode of the level that gave no pixels.
    void RememberFailure(Gdiplus::PictureLevel level, Gdiplus::DecodeResult result);
    // The pixels the decoder gives for the level; decodedLevel tells which level they are (the full
    // size when the decoder gave the whole picture). Not kept. Null when the decode did not succeed,
    // and then what came of it in result, which stays empty when nothing was tried (the file is no
    // longer the one planned, or the stream was not read).
    QImage Decoded(int level, bool readAllowed, int& decodedLevel,
                   std::optional<Gdiplus::DecodeResult>& result);
    // What the level's pixels measure: invalid (the full size, whatever it is) for level 1.
    QSize LevelSize(int level) const;
    // The bytes of the whole source, read or not.
    qint64 SourceByteCount() const;

    CString m_name;
    int m_store = 0;
    CompoundStorage* m_storage = nullptr;
    Identity m_identity;
    Gdiplus::PictureHeader m_header;
    bool m_exists = false;
    // A stream's whole bytes, read for a decode and given back after it.
    QByteArray m_bytes;
    bool m_readWhole = false;
    bool m_failed = false;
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
// Decodes the pictures into the kept decoded pictures ahead of a render, so that the render finds them
// there instead of decoding them one after another: the needs of one source are taken together and the
// source is decoded once for the levels made by averaging (a JPEG photo once for each level its decoder
// makes). Planned from the headers: a level already kept (or made from a kept larger one) is not decoded
// again, and the kept levels counted on stay kept until the decodes end; a source whose size its header
// does not tell, one too large to decode at any level and one that nothing decodes are left to the
// render, and so are a level refused for its size (PictureSourceData::DecodeRefusedAt; for the screen,
// the largest smaller level that is not is decoded in its place, the one the render draws) and a level
// the budget cannot keep until the render draws it (larger than the budget, or beyond what the budget
// holds of the levels before it in the render's order), so that nothing is decoded twice.
// Several sources are decoded side by side on threads of their own, a file opened and read by the thread
// that decodes it, within the budget for what the process holds of pictures: the kept decoded pictures of
// the same kind (screen or output) together with what each running decode holds at its peak, as its
// header prices it (Gdiplus::DecodeHoldsBytes: the decoder's own arrays, the pixels it gives, the levels
// made) and the bytes of a stream read for it; one decode however large always allowed. A stream is read
// whole on the calling thread (the storage is used by the user-interface thread alone), a few at a time,
// and the calling thread decodes beside the threads, so that it ends the work alone when no thread
// starts. A decode that fails leaves its picture to the render; one refused for its size or short of
// memory only its level and those whose decode holds as much, the others still decoded. Each call begins a
// render: a decode that found no memory in an earlier render is tried again, once, in this one (ahead or by
// the render itself). Returns when every decode has ended.
void DecodePicturesAhead(const std::vector<PictureNeed>& needs, CompoundStorage* storage = DocumentStorage());
// How many of the decodes (Gdiplus::PictureDecodes) DecodePicturesAhead made so far.
long long PictureDecodesAhead();
// Starts work on a thread that nothing waits for at exit; throws when no thread can be made. By default a
// detached thread of its own; for tests, a starter may keep the work and run it late or never, as when
// the system makes no thread and nothing tells. An empty function restores the default.
using DecodeThreadStarter = std::function<void(std::function<void()> work)>;
void SetDecodeThreadStarter(DecodeThreadStarter starter);

// Marks the decodes of its lifetime as an output's (an export, a print, a preview page): they are kept
// apart from the screen's, under a budget of their own, for the output's render alone, and given back
// when the last such scope ends, so that after an output the screen keeps the decodes it kept before.
class DecodedPicturesForOutput
{
public:
    DecodedPicturesForOutput();
    ~DecodedPicturesForOutput();
    DecodedPicturesForOutput(const DecodedPicturesForOutput&) = delete;
    DecodedPicturesForOutput& operator=(const DecodedPicturesForOutput&) = delete;
};
// True while a DecodedPicturesForOutput lives.
bool DecodingForOutput();

// The decoded pictures kept for rendering take at most the budget: the screen's as many bytes, and apart
// from them an output's as many again; beyond the budget the least recently used of the same kind go
// first. Decoding ahead holds, together with the kept pictures of its kind, no more than the budget at
// once either (what each decode holds at its peak, as its header prices it, with a stream's bytes), but
// for one decode started alone beyond it. What a render decodes for itself is held beside the budget
// while it decodes.
// The budget follows the machine: a sixteenth of its physical memory, so that the decodes of a page of
// large photos (a progressive JPEG's decoder holds tens of megabytes) run on every core where memory
// allows, and no less than MinimumDecodedPictureBudget nor more than what one decode may hold
// (Gdiplus::MaxDecodeBytes).
inline constexpr size_t MinimumDecodedPictureBudget = size_t(256) << 20;
size_t DecodedPictureBudgetFor(unsigned long long physicalMemoryBytes);
// The budget for this machine's physical memory: the one the kept decoded pictures start with.
size_t DefaultDecodedPictureBudget();
void SetDecodedPictureBudget(size_t bytes);
// The bytes the kept decoded pictures take now, the screen's and an output's together.
size_t DecodedPictureBytes();
// Gives back every kept decoded picture (an album closes).
void ReleaseDecodedPictures();

// TRUE when the picture exists and its format is recognised, judged from its header where the format
// allows (without decoding the pixels).
BOOL CanReadPictureSource(const CString& name, int store);
