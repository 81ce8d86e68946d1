#include "Calendar/settings/DecodedPictures.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/RenderAllowance.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

CompoundStorage* DocumentStorage()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->TempStorage.get() : nullptr;
}

namespace
{

// The bytes of the source file or stream, the first limit bytes of them when a limit is given; empty when
// there is none.
QByteArray SourceBytes(const CString& name, int store, CompoundStorage* storage, qint64 limit = -1)
{
    if (name.IsEmpty())
        return {};
    if (store == STORE_FILE)
    {
        // Only a regular file: a name from a document must not make the render read a device or a pipe.
        const QString path = QString::fromStdString(CFile::LocalPath(name));
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return {};
        return limit < 0 ? file.readAll() : file.read(limit);
    }
    std::unique_ptr<StorageStream> stream =
        store == STORE_STREAM && storage ? storage->OpenStream(name) : nullptr;
    if (!stream)
        return {};
    if (limit < 0)
        return stream->ReadAll();
    QByteArray head(qsizetype(std::min<ULONGLONG>(stream->GetSize(), ULONGLONG(limit))), Qt::Uninitialized);
    head.resize(qsizetype(stream->Read(head.data(), ULONG(head.size()))));
    return head;
}

qint64 Nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
}

// Where the source lies and what it is now, without reading it: a regular file by its path and status, a
// stream by its storage, name and write generation. No location when the source is not there.
PictureSourceData::Identity IdentifySource(const CString& name, int store, CompoundStorage* storage)
{
    PictureSourceData::Identity identity;
    if (name.IsEmpty())
        return identity;
    if (store == STORE_FILE)
    {
        const std::string path = CFile::LocalPath(name);
        struct stat status
        {
        };
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return identity;
        identity.Location = "file:" + path;
        identity.Device = quint64(status.st_dev);
        identity.Inode = quint64(status.st_ino);
        identity.Size = qint64(status.st_size);
        identity.ModifiedNanoseconds = Nanoseconds(status.st_mtim);
        identity.StatusChangedNanoseconds = Nanoseconds(status.st_ctim);
        return identity;
    }
    const unsigned long long generation =
        store == STORE_STREAM && storage ? storage->WriteGeneration(name) : 0;
    if (generation == 0)
        return identity;
    identity.Location = "stream:" + std::string(storage->GetPath().GetString()) + "|" +
                        ToQString(name).toUpper().toStdString();
    identity.Generation = generation;
    return identity;
}

// The decoded levels kept for rendering, each level of a source an entry of its own. The screen's and an
// output's are kept apart, each within the budget; beyond it the least recently used of the same kind go
// first, but for the levels a batch of decodes ahead counts on (pinned), which stay until it ends, and an
// output's all go when the output ends.
class DecodedPictureCache
{
public:
    // What the kept levels of a source tell without decoding: its header, with the full size the
    // decode found; false when none of it is kept, or what is kept is of a source since changed.
    bool Describe(const PictureSourceData::Identity& identity, Gdiplus::PictureHeader& header)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        DropChanged(identity);
        for (const Entry& entry : m_entries)
            if (entry.Identity == identity)
            {
                header = entry.Header;
                return true;
            }
        return false;
    }
    // The kept pixels of the level, or else those of the smallest kept level larger than it and no
    // larger than level lowest (level is then set to that one), sharing them; null when none is kept.
    std::unique_ptr<Gdiplus::Bitmap> Find(const PictureSourceData::Identity& identity, int& level, int lowest)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry* entry = Covering(identity, level, lowest);
        if (!entry)
            return nullptr;
        entry->LastUse = ++m_clock;
        level = entry->Level;
        return entry->Pixels->Clone();
    }
    // The level Find would take for the level: itself, or the smallest kept level larger than it and no
    // larger than level lowest; 0 when none is kept.
    int CoveringLevel(const PictureSourceData::Identity& identity, int level, int lowest)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const Entry* entry = Covering(identity, level, lowest);
        return entry ? entry->Level : 0;
    }
    // Pins the entry Find would take for the level, so that it stays kept until Unpin; its bytes, 0 when
    // none is kept. An entry pinned twice is counted once (pinned tells whether it was already).
    size_t Pin(const PictureSourceData::Identity& identity, int level, int lowest,
               std::vector<quint64>& pinned)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry* entry = Covering(identity, level, lowest);
        if (!entry)
            return 0;
        entry->LastUse = ++m_clock;
        if (std::find(pinned.begin(), pinned.end(), entry->Id) != pinned.end())
            return 0;
        ++entry->Pins;
        pinned.push_back(entry->Id);
        return entry->Bytes;
    }
    void Unpin(const std::vector<quint64>& pinned)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry& entry : m_entries)
            if (std::find(pinned.begin(), pinned.end(), entry.Id) != pinned.end())
                --entry.Pins;
        DropBeyondBudget(ScreenDecodes);
        DropBeyondBudget(OutputDecodes);
    }
    // Keeps the pixels (shared) as the level of the source, in place of what was kept of that level;
    // other levels stay.
    void Keep(const PictureSourceData::Identity& identity, int level, const Gdiplus::PictureHeader& header,
              const Gdiplus::Bitmap& pixels, bool forOutput)
    {
        if (identity.Location.empty())
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        DropChanged(identity);
        const int kind = forOutput ? OutputDecodes : ScreenDecodes;
        RemoveIf([&](const Entry& entry)
                 { return entry.Kind == kind && entry.Identity == identity && entry.Level == level; });
        const size_t bytes = size_t(pixels.Image().sizeInBytes());
        if (bytes > m_budget)
            return;
        m_entries.push_back({identity, level, header, pixels.Clone(), bytes, ++m_clock, kind, ++m_lastId, 0});
        m_bytes[kind] += bytes;
        DropBeyondBudget(kind);
    }
    // Drops the least recently used levels of the kind that no batch counts on until bytes more fit
    // the budget; the bytes the kind keeps then.
    size_t MakeRoom(size_t bytes, bool forOutput)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const int kind = forOutput ? OutputDecodes : ScreenDecodes;
        DropBeyondBudget(kind, m_budget - std::min(m_budget, bytes));
        return m_bytes[kind];
    }
    void DropOutputDecodes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        RemoveIf([](const Entry& entry) { return entry.Kind == OutputDecodes; });
    }
    void SetBudget(size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_budget = bytes;
        DropBeyondBudget(ScreenDecodes);
        DropBeyondBudget(OutputDecodes);
    }
    size_t Budget()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_budget;
    }
    size_t Bytes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes[ScreenDecodes] + m_bytes[OutputDecodes];
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
        m_bytes[ScreenDecodes] = m_bytes[OutputDecodes] = 0;
    }

private:
    enum
    {
        ScreenDecodes = 0,
        OutputDecodes = 1
    };
    struct Entry
    {
        PictureSourceData::Identity Identity;
        // 1 the full size, 2 a half each way, 4 a quarter ...
        int Level = 1;
        Gdiplus::PictureHeader Header;
        std::unique_ptr<Gdiplus::Bitmap> Pixels;
        size_t Bytes = 0;
        quint64 LastUse = 0;
        int Kind = ScreenDecodes;
        quint64 Id = 0;
        // The batches of decodes ahead that count on the entry now.
        int Pins = 0;
    };

    // The entry of the level, or else of the smallest level larger than it (a lower level number) and
    // no larger than level lowest.
    Entry* Covering(const PictureSourceData::Identity& identity, int level, int lowest)
    {
        DropChanged(identity);
        Entry* best = nullptr;
        for (Entry& entry : m_entries)
            if (entry.Identity == identity && entry.Level <= level && entry.Level >= lowest &&
                (!best || entry.Level > best->Level))
                best = &entry;
        return best;
    }
    // What is kept of the source's location for what it no longer is goes.
    void DropChanged(const PictureSourceData::Identity& identity)
    {
        RemoveIf([&](const Entry& entry)
                 { return entry.Identity.Location == identity.Location && !(entry.Identity == identity); });
    }
    // The least recently used of the kind that no batch counts on go until the rest takes no more than
    // the bytes (the budget).
    void DropBeyondBudget(int kind) { DropBeyondBudget(kind, m_budget); }
    void DropBeyondBudget(int kind, size_t bytes)
    {
        while (m_bytes[kind] > bytes)
        {
            Entry* oldest = nullptr;
            for (Entry& entry : m_entries)
                if (entry.Kind == kind && entry.Pins == 0 && (!oldest || entry.LastUse < oldest->LastUse))
                    oldest = &entry;
            if (!oldest)
                break;
            const quint64 id = oldest->Id;
            RemoveIf([&](const Entry& entry) { return entry.Id == id; });
        }
    }
    template <typename Predicate> void RemoveIf(Predicate predicate)
    {
        for (auto entry = m_entries.begin(); entry != m_entries.end();)
            if (predicate(*entry))
            {
                m_bytes[entry->Kind] -= entry->Bytes;
                entry = m_entries.erase(entry);
            }
            else
                ++entry;
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    size_t m_bytes[2] = {0, 0};
    size_t m_budget = DefaultDecodedPictureBudget();
    quint64 m_clock = 0;
    quint64 m_lastId = 0;
};

DecodedPictureCache& TheDecodedPictures()
{
    static DecodedPictureCache cache;
    return cache;
}

// The sources whose decode failed, by their identity, and what failed: not decoded again as far as the
// failure tells, until they change. The most recent ones, so that the list stays small whatever a
// session goes through.
class FailedPictureSources
{
public:
    struct Failure
    {
        PictureSourceData::Identity Identity;
        // The header as the failing decode knew it (with the full size a decode found).
        Gdiplus::PictureHeader Header;
        // Nothing decodes the bytes (no picture, or a damaged one): no level is decoded again.
        bool Damaged = false;
        // Of the levels refused for their size, the one whose decode holds the least: it and every level
        // whose decode holds at least as much are refused without a decode; a level that holds less may
        // decode. Which levels hold more depends on the decoder: a streamed one holds less for a smaller
        // level, one that decodes the whole picture holds more (the whole picture and the level made
        // from it) than for the full size alone.
        std::optional<Gdiplus::PictureLevel> LeastRefused;
        // Of the levels whose decode found no memory in the render ShortOfMemoryRender, the one that holds
        // the least: it and every level holding as much are not tried again in that render. Memory may be
        // back in the next.
        std::optional<Gdiplus::PictureLevel> LeastShortOfMemory;
        unsigned long long ShortOfMemoryRender = 0;

        // A decode of the level holds at least as much as one of the other level, as the header prices
        // them; while the full size is not known, by level order (the full size holding the most).
        bool HoldsAtLeast(Gdiplus::PictureLevel level, Gdiplus::PictureLevel other) const
        {
            if (!Header.Size.isValid())
                return level.Halvings <= other.Halvings;
            return Gdiplus::DecodeHoldsBytes(Header, level) >= Gdiplus::DecodeHoldsBytes(Header, other);
        }
        bool Refuses(Gdiplus::PictureLevel level) const
        {
            return LeastRefused && HoldsAtLeast(level, *LeastRefused);
        }
        bool ShortOfMemory(Gdiplus::PictureLevel level, unsigned long long render) const
        {
            return ShortOfMemoryRender == render && LeastShortOfMemory &&
                   HoldsAtLeast(level, *LeastShortOfMemory);
        }
        // What bars a decode of the level in the render; none when it may be tried.
        std::optional<Gdiplus::DecodeResult> Bars(Gdiplus::PictureLevel level,
                                                  unsigned long long render) const
        {
            if (Damaged)
                return Gdiplus::DecodeResult::Damaged;
            if (Refuses(level))
                return Gdiplus::DecodeResult::RefusedForSize;
            if (ShortOfMemory(level, render))
                return Gdiplus::DecodeResult::OutOfMemory;
            return std::nullopt;
        }
        void Refuse(Gdiplus::PictureLevel level)
        {
            if (!Refuses(level))
                LeastRefused = level;
        }
        void RunShortOfMemory(Gdiplus::PictureLevel level, unsigned long long render)
        {
            if (ShortOfMemoryRender != render)
                LeastShortOfMemory.reset();
            ShortOfMemoryRender = render;
            if (!ShortOfMemory(level, render))
                LeastShortOfMemory = level;
        }
    };
    // Changes what is remembered of the source as it is now (a failure of nothing yet when none is),
    // with its header as the failing decode knew it.
    template <typename Change>
    void Remember(const PictureSourceData::Identity& identity, const Gdiplus::PictureHeader& header,
                  Change change)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto found = std::find_if(m_failures.begin(), m_failures.end(),
                                  [&](const Failure& failure) { return failure.Identity == identity; });
        if (found == m_failures.end())
        {
            Forget(identity.Location);
            if (m_failures.size() >= MostRemembered)
                m_failures.pop_front();
            m_failures.emplace_back();
            found = std::prev(m_failures.end());
            found->Identity = identity;
        }
        found->Header = header;
        change(*found);
    }
    // The failure of the source as it is now; false when none is remembered. What is remembered of the
    // location for what it no longer is goes.
    bool Find(const PictureSourceData::Identity& identity, Failure& failure)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Failure& remembered : m_failures)
            if (remembered.Identity.Location == identity.Location)
            {
                if (!(remembered.Identity == identity))
                    break;
                failure = remembered;
                return true;
            }
        Forget(identity.Location);
        return false;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.clear();
    }

private:
    static constexpr size_t MostRemembered = 256;
    void Forget(const std::string& location)
    {
        std::erase_if(m_failures,
                      [&](const Failure& failure) { return failure.Identity.Location == location; });
    }
    std::mutex m_mutex;
    std::deque<Failure> m_failures;
};

// The render going on: each DecodePicturesAhead begins one. A decode short of memory is not tried again
// within the render it failed in.
std::atomic<unsigned long long> CurrentRender{1};

FailedPictureSources& TheFailedSources()
{
    static FailedPictureSources failures;
    return failures;
}

// A picture of the full size (known) has a level smaller than the level: one of fewer pixels.
bool HasSmallerLevel(QSize fullSize, int level)
{
    return fullSize.isValid() && level < (1 << 29) &&
           Gdiplus::PictureLevelSize(fullSize, level * 2) != Gdiplus::PictureLevelSize(fullSize, level);
}

// Sums of bytes that stop at the largest size instead of wrapping.
size_t SaturatingAdd(size_t a, size_t b)
{
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

std::atomic<int> OutputScopes{0};
std::atomic<long long> DecodesAhead{0};
DecodeThreadStarter ThreadStarter;

// The pixels of a kept level as a decode gives them: an opaque picture as RGB32, as the decodes give it.
// They are the bitmap's own, not copied: valid while the bitmap lives.
QImage AsDecoded(const Gdiplus::Bitmap& kept)
{
    const QImage& pixels = kept.Image();
    if (!kept.IsKnownOpaque())
        return pixels;
    return QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                  QImage::Format_RGB32);
}

// The picture halved, never sharing the pixels of picture (which may be another image's).
QImage HalvedCopy(const QImage& picture)
{
    QImage halved = Gdiplus::HalvePicture(picture);
    if (!halved.isNull() && halved.constBits() == picture.constBits())
        halved = halved.copy();
    return halved;
}

// The file of the source opened for reading, when it is still the regular file planned (its identity,
// checked on the opened file itself); false when it is not, or cannot be opened.
bool OpenPlannedFile(QFile& file, const PictureSourceData::Identity& planned)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    struct stat status
    {
    };
    if (::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return quint64(status.st_dev) == planned.Device && quint64(status.st_ino) == planned.Inode &&
           qint64(status.st_size) == planned.Size &&
           Nanoseconds(status.st_mtim) == planned.ModifiedNanoseconds &&
           Nanoseconds(status.st_ctim) == planned.StatusChangedNanoseconds;
}

} // namespace

PictureSourceData::PictureSourceData(const CString& name, int store, CompoundStorage* storage)
    : m_name(name), m_store(store), m_storage(storage)
{
    Describe();
}

void PictureSourceData::Describe()
{
    m_identity = IdentifySource(m_name, m_store, m_storage);
    m_header = {};
    m_exists = m_failed = false;
    if (m_identity.Location.empty())
        return;
    FailedPictureSources::Failure failure;
    if (TheFailedSources().Find(m_identity, failure))
    {
        m_exists = true;
        m_failed = failure.Damaged;
        m_header = failure.Header;
        return;
    }
    if (TheDecodedPictures().Describe(m_identity, m_header))
    {
        m_exists = true;
        return;
    }
    ReadHead();
}

void PictureSourceData::ReadHead()
{
    // The first bytes are all a header is read from, as the decoders read it; a picture whose size lies
    // further in is decoded whole, which tells it.
    const QByteArray head = SourceBytes(m_name, m_store, m_storage, Gdiplus::PictureHeadBytes);
    m_exists = !head.isEmpty();
    m_header = Gdiplus::ReadPictureHeader(head);
}

void PictureSourceData::ReadStream()
{
    if (m_readWhole || m_store == STORE_FILE)
        return;
    m_bytes = SourceBytes(m_name, m_store, m_storage);
    m_readWhole = true;
}

int PictureSourceData::LevelToCover(QSize needed) const
{
    // A JPEG photo down to the eighth its decoder makes by itself, other pictures any. A size not known
    // yet is decoded in full.
    int level = 1;
    const QSize full = m_header.Size;
    if (needed.isValid() && full.isValid())
    {
        const int most = m_header.ShrinksWhileDecoding ? 8 : 1 << 20;
        while (level < most && full.width() / (level * 2) >= std::max(needed.width(), 1) &&
               full.height() / (level * 2) >= std::max(needed.height(), 1))
            level *= 2;
    }
    return level;
}

QSize PictureSourceData::LevelSize(int level) const
{
    if (level <= 1 || !m_header.Size.isValid())
        return {};
    return Gdiplus::PictureLevelSize(m_header.Size, level);
}

size_t PictureSourceData::LevelBytes(int level) const
{
    if (!m_header.Size.isValid())
        return 0;
    const QSize size = Gdiplus::PictureLevelSize(m_header.Size, level);
    return size_t(size.width()) * size_t(size.height()) * 4;
}

qint64 PictureSourceData::SourceByteCount() const
{
    if (m_readWhole)
        return m_bytes.size();
    if (m_store == STORE_FILE)
        return std::max<qint64>(m_identity.Size, 0);
    const std::unique_ptr<StorageStream> stream = m_storage ? m_storage->OpenStream(m_name) : nullptr;
    return stream ? qint64(stream->GetSize()) : 0;
}

int PictureSourceData::DecoderLevel(int level) const
{
    // The decoder of a JPEG photo shrinks by itself down to an eighth.
    return m_header.ShrinksWhileDecoding ? std::min(level, 8) : 1;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::Decode(double fraction)
{
    const QSize full = m_header.Size;
    if (!(fraction < 1.0) || !full.isValid())
        return DecodeToCover(QSize());
    return DecodeToCover(
        QSize(int(std::ceil(full.width() * fraction)), int(std::ceil(full.height() * fraction))));
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::DecodeToCover(QSize needed)
{
    return PixelsForRender(LevelToCover(needed));
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::PixelsForRender(int level)
{
    const bool forOutput = DecodingForOutput();
    LevelFailure failure;
    if (std::unique_ptr<Gdiplus::Bitmap> pixels = PixelsAtLevel(level, true, forOutput, failure))
        return pixels;
    // The screen shows a picture refused for its size at the level from a smaller level rather than an
    // empty frame, and tells nothing of it; an output takes no smaller level: it stops with its message.
    const auto refusedForSize = [this](const LevelFailure& failed)
    { return failed.Result == Gdiplus::DecodeResult::RefusedForSize && !m_header.RefusedForSize; };
    if (!forOutput && refusedForSize(failure))
    {
        LevelFailure smallerFailure = failure;
        for (int smaller = level; refusedForSize(smallerFailure) && HasSmallerLevel(m_header.Size, smaller);)
        {
            smaller *= 2;
            smallerFailure = {};
            if (std::unique_ptr<Gdiplus::Bitmap> pixels = PixelsAtLevel(smaller, true, false, smallerFailure))
                return pixels;
        }
    }
    // A picture refused for its size or short of memory is a failed render: counted here, unless its
    // decoder counted it just now.
    if ((failure.Result == Gdiplus::DecodeResult::RefusedForSize ||
         failure.Result == Gdiplus::DecodeResult::OutOfMemory) &&
        !failure.DecodedNow)
        CountFailedRenderBitmap();
    return nullptr;
}

QImage PictureSourceData::Decoded(int level, bool readAllowed, int& decodedLevel,
                                  std::optional<Gdiplus::DecodeResult>& result)
{
    result.reset();
    QImage image;
    Gdiplus::DecodeResult decodeResult = Gdiplus::DecodeResult::Damaged;
    if (m_store == STORE_FILE)
    {
        // Opened here, on the thread that decodes, and read as the decoder needs it.
        QFile file(QString::fromStdString(CFile::LocalPath(m_name)));
        if (!OpenPlannedFile(file, m_identity))
            return {};
        image = Gdiplus::DecodePictureLevel(file, level, &decodeResult);
    }
    else
    {
        if (!m_readWhole && readAllowed)
            ReadStream();
        if (!m_readWhole)
            return {};
        image = Gdiplus::DecodePictureLevel(m_bytes, level, &decodeResult);
    }
    result = image.isNull() ? decodeResult : Gdiplus::DecodeResult::Decoded;
    if (image.isNull())
        return {};
    // The level asked for, or else the whole picture, to be halved to the level.
    if (level > 1 && image.size() == LevelSize(level))
        decodedLevel = level;
    else if (!m_header.Size.isValid() || image.size() == m_header.Size)
    {
        decodedLevel = 1;
        m_header.Size = image.size();
    }
    else
    {
        // Pixels of neither size: not the picture its header tells.
        result = Gdiplus::DecodeResult::Damaged;
        return {};
    }
    return image;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::PixelsAtLevel(int level, bool readAllowed, bool forOutput,
                                                                  LevelFailure& failure,
                                                                  const Gdiplus::Bitmap* larger,
                                                                  int largerLevel)
{
    failure = {};
    if (!Exists())
        return nullptr;
    // A picture that nothing decodes, or one too large to decode at any level, is not decoded (again).
    if (m_failed || m_header.RefusedForSize)
    {
        failure.Result = m_failed ? Gdiplus::DecodeResult::Damaged : Gdiplus::DecodeResult::RefusedForSize;
        return nullptr;
    }
    if (level > 1 && !m_header.Size.isValid())
        level = 1;
    // Where the level starts from: the nearest level of its chain (from DecoderLevel down to itself)
    // that is kept or was just made, or else a decode of the level itself.
    const int lowest = DecoderLevel(level);
    int from = level;
    std::unique_ptr<Gdiplus::Bitmap> kept = TheDecodedPictures().Find(m_identity, from, lowest);
    if (kept && from == level)
        return kept;
    // Pixels of a level before it, taken without copying them (AsDecoded), each step a new image.
    QImage pixels;
    if (larger && largerLevel >= lowest && largerLevel < level && (!kept || largerLevel > from))
    {
        pixels = AsDecoded(*larger);
        from = largerLevel;
    }
    else if (kept)
        pixels = AsDecoded(*kept);
    else if ((failure.Result = RememberedFailureAt(Gdiplus::PictureLevel::Of(level))))
        // Damaged, refused for its size before, or short of memory in this render: not tried (again).
        return nullptr;
    else
    {
        pixels = Decoded(level, readAllowed, from, failure.Result);
        if (!failure.Result && readAllowed && m_store == STORE_FILE)
        {
            // The file changed since this was made: the render takes it as it is now.
            Describe();
            return PixelsAtLevel(level, false, forOutput, failure);
        }
        failure.DecodedNow = failure.Result.has_value();
        if (pixels.isNull() && failure.Result)
            RememberFailure(Gdiplus::PictureLevel::Of(level), *failure.Result);
    }
    if (pixels.isNull())
        return nullptr;
    // Each level from the one twice as large, so that every way to the level gives the same pixels.
    for (; from < level && !pixels.isNull(); from *= 2)
        pixels = HalvedCopy(pixels);
    if (pixels.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(pixels));
    TheDecodedPictures().Keep(m_identity, level, m_header, *bitmap, forOutput);
    return bitmap;
}

std::optional<Gdiplus::DecodeResult> PictureSourceData::RememberedFailureAt(Gdiplus::PictureLevel level)
{
    FailedPictureSources::Failure failure;
    if (!TheFailedSources().Find(m_identity, failure))
        return std::nullopt;
    // Another decode of the source (a thread decoding ahead) may have found it damaged since.
    m_failed = m_failed || failure.Damaged;
    return failure.Bars(level, CurrentRender.load());
}

bool PictureSourceData::DecodeRefusedAt(int level) const
{
    const Gdiplus::PictureLevel at = Gdiplus::PictureLevel::Of(level);
    if (Gdiplus::DecodeRefused(m_header, at))
        return true;
    FailedPictureSources::Failure failure;
    return TheFailedSources().Find(m_identity, failure) && failure.Refuses(at);
}

void PictureSourceData::RememberFailure(Gdiplus::PictureLevel level, Gdiplus::DecodeResult result)
{
    using Failure = FailedPictureSources::Failure;
    switch (result)
    {
    case Gdiplus::DecodeResult::Decoded:
        return;
    case Gdiplus::DecodeResult::Damaged:
        m_failed = true;
        TheFailedSources().Remember(m_identity, m_header, [](Failure& failure) { failure.Damaged = true; });
        return;
    case Gdiplus::DecodeResult::RefusedForSize:
        TheFailedSources().Remember(m_identity, m_header,
                                    [level](Failure& failure) { failure.Refuse(level); });
        return;
    case Gdiplus::DecodeResult::OutOfMemory:
        // For this render only: neither a damaged picture nor one too large, it draws once memory is back.
        TheFailedSources().Remember(m_identity, m_header,
                                    [level, render = CurrentRender.load()](Failure& failure)
                                    { failure.RunShortOfMemory(level, render); });
        return;
    }
}

ReferencePicture::ReferencePicture(CResImage& reference, CompoundStorage* storage, const CString& folder)
{
    CString location;
    int store = 0;
    if (reference.LocatePicture(storage, folder, location, store))
        m_source.emplace(location, store, storage);
    else
        m_opened = reference.OpenBitmap(storage, folder);
}

ReferencePicture::~ReferencePicture() = default;

QSize ReferencePicture::FullSize()
{
    if (!m_source)
        return m_opened ? QSize(int(m_opened->GetWidth()), int(m_opened->GetHeight())) : QSize();
    if (!m_source->FullSize().isValid() && m_source->Exists())
        m_source->DecodeToCover(QSize());
    return m_source->FullSize();
}

std::unique_ptr<Gdiplus::Bitmap> ReferencePicture::DecodeToCover(QSize needed)
{
    if (!m_source)
        return m_opened ? m_opened->Clone() : nullptr;
    return m_source->DecodeToCover(needed);
}

size_t DecodedPictureBudgetFor(unsigned long long physicalMemoryBytes)
{
    return size_t(std::clamp<unsigned long long>(physicalMemoryBytes / 16, MinimumDecodedPictureBudget,
                                                 Gdiplus::MaxDecodeBytes));
}

size_t DefaultDecodedPictureBudget()
{
    static const size_t budget = []
    {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageBytes = ::sysconf(_SC_PAGESIZE);
        // Not told: the smallest budget.
        return DecodedPictureBudgetFor(
            pages > 0 && pageBytes > 0 ? (unsigned long long)(pages) * (unsigned long long)(pageBytes) : 0);
    }();
    return budget;
}

void SetDecodedPictureBudget(size_t bytes)
{
    TheDecodedPictures().SetBudget(bytes);
}

size_t DecodedPictureBytes()
{
    return TheDecodedPictures().Bytes();
}

DecodedPicturesForOutput::DecodedPicturesForOutput()
{
    ++OutputScopes;
}

DecodedPicturesForOutput::~DecodedPicturesForOutput()
{
    if (--OutputScopes == 0)
        TheDecodedPictures().DropOutputDecodes();
}

bool DecodingForOutput()
{
    return OutputScopes.load() > 0;
}

// The levels one source is needed at, made on any thread, the largest first, each as PixelsAtLevel makes
// it: kept, made from a kept level or the level before it in the job, or decoded (a file opened and read
// by the thread that decodes it, a stream from the bytes the calling thread read for it).
class PictureDecodeJob
{
public:
    PictureDecodeJob(std::unique_ptr<PictureSourceData> source, std::vector<int> levels, bool forOutput)
        : m_source(std::move(source)), m_levels(std::move(levels)), m_forOutput(forOutput)
    {
    }
    // What the job is to do, from what is kept now: whether it decodes a stream (whose bytes the calling
    // thread then reads), the bytes of the levels it keeps, and the most bytes it holds at once: a
    // decode as its header prices it (the decoder's own arrays, the pixels it gives and the levels it
    // makes on the way), or the levels made by halving a kept one, beside the level made before.
    void Plan()
    {
        ReadsStream = false;
        PeakBytes = NewBytes = 0;
        int previous = 0;
        size_t previousBytes = 0;
        for (const int level : m_levels)
        {
            const int lowest = m_source->DecoderLevel(level);
            int from = TheDecodedPictures().CoveringLevel(m_source->m_identity, level, lowest);
            const bool fromPrevious = previous >= lowest && previous > from;
            if (fromPrevious)
                from = previous;
            previous = level;
            if (from == level)
            {
                // Kept (and pinned): shared with the kept pixels, nothing more held.
                previousBytes = 0;
                continue;
            }
            size_t step = 0;
            if (from == 0)
            {
                step = Gdiplus::DecodeHoldsBytes(m_source->m_header, level);
                ReadsStream = ReadsStream || m_source->m_store != STORE_FILE;
            }
            else
                for (; from < level; from *= 2)
                    step = SaturatingAdd(step, m_source->LevelBytes(from * 2));
            PeakBytes = std::max(PeakBytes, SaturatingAdd(previousBytes, step));
            previousBytes = m_source->LevelBytes(level);
            NewBytes = SaturatingAdd(NewBytes, previousBytes);
        }
    }
    // On the calling thread: the stream's bytes, and how many.
    size_t ReadStream()
    {
        m_source->ReadStream();
        return size_t(m_source->m_bytes.size());
    }
    qint64 SourceByteCount() const { return m_source->SourceByteCount(); }
    void Run()
    {
        // The stream's bytes are given back however the job ends.
        struct GivesBackBytes
        {
            PictureSourceData& Source;
            ~GivesBackBytes() { Source.m_bytes = QByteArray(); }
        } const givesBack{*m_source};
        std::unique_ptr<Gdiplus::Bitmap> previous;
        int previousLevel = 0;
        for (const int level : m_levels)
        {
            PictureSourceData::LevelFailure failure;
            std::unique_ptr<Gdiplus::Bitmap> pixels =
                m_source->PixelsAtLevel(level, false, m_forOutput, failure, previous.get(), previousLevel);
            // A level refused or short of memory is left to the render; a smaller one whose decode holds
            // less may still decode, within the peak planned for it.
            if (!pixels)
                continue;
            previous = std::move(pixels);
            previousLevel = level;
        }
    }

    // Set by Plan.
    bool ReadsStream = false;
    size_t PeakBytes = 0;
    size_t NewBytes = 0;
    // The stream's bytes read for the job, counted among those held (DecodeRun).
    bool HoldsBytes = false;
    size_t HeldBytes = 0;

private:
    std::unique_ptr<PictureSourceData> m_source;
    // Ascending: the largest pixels first.
    std::vector<int> m_levels;
    bool m_forOutput;
};

namespace
{

void StartDetachedThread(std::function<void()> work)
{
    std::thread(std::move(work)).detach();
}

// One run of DecodePicturesAhead: the jobs, planned one after another by the calling thread (which reads
// the streams among them) and handed to whichever thread is free once they fit beside those running.
// Shared with the threads, which may start after the run returned, and then find nothing to do.
struct DecodeRun
{
    std::vector<std::unique_ptr<PictureDecodeJob>> Jobs;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<PictureDecodeJob*> Ready;
    // Jobs handed out and not yet ended.
    size_t Unfinished = 0;
    // Jobs whose stream is read and not yet decoded.
    size_t Holding = 0;
    // Against the limit: the kept decodes of the run's kind and the levels the ended jobs kept
    // (BytesKept), the stream bytes of the ready jobs (BytesWaiting), and what the running jobs hold at
    // their peak with their stream bytes (BytesInFlight).
    size_t BytesKept = 0;
    size_t BytesWaiting = 0;
    size_t BytesInFlight = 0;
    size_t Running = 0;
    size_t Limit = 0;
    bool AllHanded = false;

    size_t Held() const { return SaturatingAdd(SaturatingAdd(BytesKept, BytesWaiting), BytesInFlight); }
    // The job may start: nothing runs, or it fits beside what is kept and what the running and the ready
    // jobs hold.
    bool Fits(const PictureDecodeJob& job) const
    {
        return Running == 0 || SaturatingAdd(Held(), job.PeakBytes) <= Limit;
    }
    // The stream of the job, of that many bytes, may be read: no job waits for a thread, or the job
    // would fit beside the running and the waiting ones once read. Bytes read are not read far ahead of
    // the decodes that take them.
    bool MayRead(const PictureDecodeJob& job, size_t bytes) const
    {
        size_t waiting = 0;
        for (const PictureDecodeJob* ready : Ready)
            waiting = SaturatingAdd(waiting, ready->PeakBytes);
        return Ready.empty() ||
               SaturatingAdd(SaturatingAdd(Held(), waiting), SaturatingAdd(bytes, job.PeakBytes)) <= Limit;
    }

    // Runs the first ready job that fits; false when none does. Called with the lock held, which it
    // releases while the job runs.
    bool RunOne(std::unique_lock<std::mutex>& lock)
    {
        const auto found = std::find_if(Ready.begin(), Ready.end(),
                                        [this](const PictureDecodeJob* job) { return Fits(*job); });
        if (found == Ready.end())
            return false;
        PictureDecodeJob* job = *found;
        Ready.erase(found);
        // What the job holds is counted from here and given back however it ends.
        class Counted
        {
        public:
            Counted(DecodeRun& run, PictureDecodeJob& job, std::unique_lock<std::mutex>& lock)
                : m_run(run), m_job(job), m_lock(lock), m_held(SaturatingAdd(job.PeakBytes, job.HeldBytes))
            {
                m_run.BytesWaiting -= m_job.HeldBytes;
                m_run.BytesInFlight += m_held;
                ++m_run.Running;
            }
            ~Counted()
            {
                if (!m_lock.owns_lock())
                    m_lock.lock();
                m_run.BytesInFlight -= m_held;
                m_run.BytesKept = SaturatingAdd(m_run.BytesKept, m_job.NewBytes);
                --m_run.Running;
                --m_run.Unfinished;
                if (m_job.HoldsBytes)
                    --m_run.Holding;
                m_run.Changed.notify_all();
            }
            Counted(const Counted&) = delete;
            Counted& operator=(const Counted&) = delete;

        private:
            DecodeRun& m_run;
            PictureDecodeJob& m_job;
            std::unique_lock<std::mutex>& m_lock;
            size_t m_held;
        } const counted(*this, *job, lock);
        lock.unlock();
        try
        {
            job->Run();
        }
        catch (...)
        {
            // The render decodes the picture itself and reports what fails there.
        }
        return true;
    }
    // A thread: jobs until every job is handed out and none is left.
    void Work()
    {
        std::unique_lock<std::mutex> lock(Mutex);
        for (;;)
        {
            if (RunOne(lock))
                continue;
            if (AllHanded && Ready.empty())
                return;
            Changed.wait(lock);
        }
    }
};

// Whatever way the handing out ends, the threads are told that nothing more comes, so that none waits
// for a job that never will.
class HandingOutEnds
{
public:
    HandingOutEnds(DecodeRun& run, std::unique_lock<std::mutex>& lock) : m_run(run), m_lock(lock) {}
    ~HandingOutEnds()
    {
        if (!m_lock.owns_lock())
            m_lock.lock();
        m_run.AllHanded = true;
        m_run.Changed.notify_all();
    }
    HandingOutEnds(const HandingOutEnds&) = delete;
    HandingOutEnds& operator=(const HandingOutEnds&) = delete;

private:
    DecodeRun& m_run;
    std::unique_lock<std::mutex>& m_lock;
};

// Starts up to wanted threads working on the run; how many started. A thread that cannot be made ends
// the starting: the calling thread takes the rest.
size_t StartThreads(const std::shared_ptr<DecodeRun>& run, size_t wanted)
{
    size_t started = 0;
    for (; started < wanted; ++started)
        try
        {
            const DecodeThreadStarter& start = ThreadStarter ? ThreadStarter : StartDetachedThread;
            start([run] { run->Work(); });
        }
        catch (...)
        {
            break;
        }
    return started;
}

} // namespace

void SetDecodeThreadStarter(DecodeThreadStarter starter)
{
    ThreadStarter = std::move(starter);
}

long long PictureDecodesAhead()
{
    return DecodesAhead.load();
}

void DecodePicturesAhead(const std::vector<PictureNeed>& needs, CompoundStorage* storage)
{
    ++CurrentRender;
    const bool forOutput = DecodingForOutput();
    // The needs of each source together: its levels, from the largest.
    struct Source
    {
        std::unique_ptr<PictureSourceData> Data;
        std::set<int> Levels;
    };
    std::vector<Source> sources;
    std::map<std::pair<std::string, int>, size_t> byName;
    std::map<std::string, size_t> byLocation;
    for (const PictureNeed& need : needs)
    {
        if (!need.NeededFor)
            continue;
        const auto name = std::make_pair(std::string(need.Name.GetString()), need.Store);
        size_t index = sources.size();
        if (const auto found = byName.find(name); found != byName.end())
            index = found->second;
        else
        {
            auto data = std::make_unique<PictureSourceData>(need.Name, need.Store, storage);
            // Left to the render: a picture whose size its header does not tell, one too large to decode
            // at any level and one that nothing decodes.
            if (!data->Exists() || !data->FullSize().isValid() || data->Header().RefusedForSize ||
                data->FailedBefore())
                continue;
            const std::string& location = data->SourceIdentity().Location;
            if (const auto same = byLocation.find(location); same != byLocation.end())
                index = same->second;
            else
            {
                byLocation[location] = index;
                sources.push_back({std::move(data), {}});
            }
            byName[name] = index;
        }
        Source& source = sources[index];
        const QSize needed = need.NeededFor(source.Data->FullSize());
        if (needed.isValid() && !needed.isEmpty())
            source.Levels.insert(source.Data->LevelToCover(needed));
    }

    // A level refused for its size that no kept level makes is left to the render (which draws a smaller
    // level on the screen, and counts it in an output); the other levels are decoded.
    const auto refused = [](const PictureSourceData& data, int level)
    {
        return data.DecodeRefusedAt(level) &&
               TheDecodedPictures().CoveringLevel(data.SourceIdentity(), level, data.DecoderLevel(level)) ==
                   0;
    };
    // On the screen the render draws a level refused for its size from the largest smaller level that is
    // not: that level is the one decoded ahead.
    if (!forOutput)
        for (Source& source : sources)
        {
            std::set<int> drawn;
            for (int level : source.Levels)
            {
                while (refused(*source.Data, level) && HasSmallerLevel(source.Data->FullSize(), level))
                    level *= 2;
                drawn.insert(level);
            }
            source.Levels = std::move(drawn);
        }

    // The kept levels the batch counts on (each level kept, or the kept larger level it is made from)
    // stay kept until it ends, whatever its own new levels push out.
    struct Pins
    {
        std::vector<quint64> Ids;
        ~Pins() { TheDecodedPictures().Unpin(Ids); }
    } pins;
    // What the budget can keep until the render draws it: the levels counted on, then new levels in the
    // render's order while they fit; a level beyond is left to the render, which would otherwise decode
    // it again once the levels after it pushed it out.
    const size_t budget = TheDecodedPictures().Budget();
    size_t room = budget;
    for (const Source& source : sources)
        for (const int level : source.Levels)
            room -= std::min(room, TheDecodedPictures().Pin(source.Data->SourceIdentity(), level,
                                                            source.Data->DecoderLevel(level), pins.Ids));
    const auto kept = [](const PictureSourceData& data, int level)
    { return TheDecodedPictures().CoveringLevel(data.SourceIdentity(), level, level) == level; };
    auto run = std::make_shared<DecodeRun>();
    run->Limit = budget;
    size_t newBytes = 0;
    for (Source& source : sources)
    {
        std::vector<int> levels;
        bool anyNew = false;
        for (const int level : source.Levels)
            if (kept(*source.Data, level))
                levels.push_back(level);
            else if (refused(*source.Data, level))
                continue;
            else if (const size_t bytes = source.Data->LevelBytes(level); bytes <= room)
            {
                room -= bytes;
                newBytes += bytes;
                levels.push_back(level);
                anyNew = true;
            }
        if (anyNew)
            run->Jobs.push_back(
                std::make_unique<PictureDecodeJob>(std::move(source.Data), std::move(levels), forOutput));
    }
    if (run->Jobs.empty())
        return;
    // The kept decodes the new levels will push out go now, so that the decodes count only what stays.
    run->BytesKept = TheDecodedPictures().MakeRoom(newBytes, forOutput);

    Gdiplus::PrepareDecoders();
    const long long decodesBefore = Gdiplus::PictureDecodes();
    // A lone picture decodes here as fast as on a thread; more start threads, the calling thread taking
    // its share while it hands out the jobs and once every job is handed out.
    const size_t threads = size_t(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
    const size_t started = StartThreads(run, std::min(run->Jobs.size() - 1, threads));
    // The streams are read here, a few at a time: a job for each thread and one more.
    const size_t holdAtMost = started + 1;
    std::unique_lock<std::mutex> lock(run->Mutex);
    {
        const HandingOutEnds handingOutEnds(*run, lock);
        try
        {
            for (const auto& job : run->Jobs)
            {
                job->Plan();
                if (job->ReadsStream)
                {
                    const size_t bytes = size_t(std::max<qint64>(job->SourceByteCount(), 0));
                    while (run->Holding >= holdAtMost || !run->MayRead(*job, bytes))
                        if (!run->RunOne(lock))
                            run->Changed.wait(lock);
                    lock.unlock();
                    try
                    {
                        job->HeldBytes = job->ReadStream();
                    }
                    catch (...)
                    {
                        // Left to the render, which reads the stream itself.
                    }
                    lock.lock();
                    job->HoldsBytes = true;
                    ++run->Holding;
                    run->BytesWaiting += job->HeldBytes;
                }
                run->Ready.push_back(job.get());
                ++run->Unfinished;
                run->Changed.notify_all();
            }
        }
        catch (...)
        {
            // The jobs not handed out are left to the render.
            if (!lock.owns_lock())
                lock.lock();
        }
    }
    while (run->Unfinished > 0)
        if (!run->RunOne(lock))
            run->Changed.wait(lock);
    // A thread that starts only now finds nothing to do and holds nothing of the jobs.
    run->Jobs.clear();
    lock.unlock();
    DecodesAhead += Gdiplus::PictureDecodes() - decodesBefore;
}

void ReleaseDecodedPictures()
{
    TheDecodedPictures().Clear();
    TheFailedSources().Clear();
}

BOOL CanReadPictureSource(const CString& name, int store)
{
    // The header of a photo lies within its first bytes (after the metadata blocks of a JPEG), so a
    // document of many photos is checked without reading them whole. Formats whose size Qt cannot tell
    // from the header (PCX, WMF) are decoded.
    PictureSourceData source(name, store);
    if (!source.Exists())
        return FALSE;
    return source.FullSize().isValid() || source.Decode(1.0) != nullptr;
}
