#include "Calendar/settings/DecodedPictures.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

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
// first, and an output's all go when the output ends.
class DecodedPictureCache
{
public:
    // What the kept levels of a source tell without decoding: its full size and whether it is a JPEG
    // photo; false when none of it is kept, or what is kept is of a source since changed.
    bool Describe(const PictureSourceData::Identity& identity, QSize& fullSize, bool& jpeg)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        DropChanged(identity);
        for (const Entry& entry : m_entries)
            if (entry.Identity == identity)
            {
                fullSize = entry.FullSize;
                jpeg = entry.Jpeg;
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
    // Keeps the pixels (shared) as the level of the source, in place of what was kept of that level;
    // other levels stay.
    void Keep(const PictureSourceData::Identity& identity, int level, QSize fullSize, bool jpeg,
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
        m_entries.push_back({identity, level, fullSize, jpeg, pixels.Clone(), bytes, ++m_clock, kind});
        m_bytes[kind] += bytes;
        DropBeyondBudget(kind);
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
        QSize FullSize;
        bool Jpeg = false;
        std::unique_ptr<Gdiplus::Bitmap> Pixels;
        size_t Bytes = 0;
        quint64 LastUse = 0;
        int Kind = ScreenDecodes;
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
    // The least recently used of the kind go until the rest fits the budget.
    void DropBeyondBudget(int kind)
    {
        while (m_bytes[kind] > m_budget)
        {
            Entry* oldest = nullptr;
            for (Entry& entry : m_entries)
                if (entry.Kind == kind && (!oldest || entry.LastUse < oldest->LastUse))
                    oldest = &entry;
            if (!oldest)
                break;
            const quint64 use = oldest->LastUse;
            RemoveIf([&](const Entry& entry) { return entry.Kind == kind && entry.LastUse == use; });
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
    size_t m_budget = DefaultDecodedPictureBudget;
    quint64 m_clock = 0;
};

DecodedPictureCache& TheDecodedPictures()
{
    static DecodedPictureCache cache;
    return cache;
}

// The first bytes read of a source: enough for the header of a photo after its metadata blocks.
constexpr qint64 HeadBytes = 256 * 1024;

std::atomic<int> OutputScopes{0};
std::atomic<long long> DecodesAhead{0};
std::atomic<size_t> PeakInFlight{0};
DecodeThreadStarter ThreadStarter;

// The pixels of a kept level as a decode gives them: an opaque picture as RGB32, which Qt reduces without
// premultiplying each pixel. They are the bitmap's own, not copied: valid while the bitmap lives.
QImage AsDecoded(const Gdiplus::Bitmap& kept)
{
    const QImage& pixels = kept.Image();
    if (!kept.IsKnownOpaque())
        return pixels;
    return QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                  QImage::Format_RGB32);
}

// The pixels reduced to the size, never sharing those of picture (which may be another image's).
QImage ReducedCopy(const QImage& picture, QSize size)
{
    QImage reduced = Gdiplus::ReducePicture(picture, size);
    if (!reduced.isNull() && reduced.constBits() == picture.constBits())
        reduced = reduced.copy();
    return reduced;
}

} // namespace

PictureSourceData::PictureSourceData(const CString& name, int store, CompoundStorage* storage)
    : m_name(name), m_store(store), m_storage(storage), m_identity(IdentifySource(name, store, storage))
{
    if (m_identity.Location.empty())
        return;
    if (TheDecodedPictures().Describe(m_identity, m_fullSize, m_jpeg))
    {
        m_kept = true;
        return;
    }
    ReadHead();
}

void PictureSourceData::ReadHead()
{
    m_head = SourceBytes(m_name, m_store, m_storage, HeadBytes);
    if (m_head.isEmpty())
        return;
    if (m_head.size() < HeadBytes)
    {
        // The whole source.
        m_bytes = m_head;
        m_readWhole = true;
    }
    Gdiplus::PictureHeader header = Gdiplus::ReadPictureHeader(m_head);
    // A header further in than the first bytes: read whole, which the decode needs anyway.
    if (!header.Size.isValid() && !m_readWhole)
    {
        ReadWhole();
        header = Gdiplus::ReadPictureHeader(m_bytes);
    }
    m_fullSize = header.Size;
    m_jpeg = header.ShrinksWhileDecoding;
}

void PictureSourceData::ReadWhole()
{
    if (m_readWhole)
        return;
    m_bytes = SourceBytes(m_name, m_store, m_storage);
    m_readWhole = true;
}

int PictureSourceData::LevelToCover(QSize needed) const
{
    // A JPEG photo down to the eighth its decoder makes by itself, other pictures any. A size not known
    // yet is decoded in full.
    int level = 1;
    if (needed.isValid() && m_fullSize.isValid())
    {
        const int most = m_jpeg ? 8 : 1 << 20;
        while (level < most && m_fullSize.width() / (level * 2) >= std::max(needed.width(), 1) &&
               m_fullSize.height() / (level * 2) >= std::max(needed.height(), 1))
            level *= 2;
    }
    return level;
}

QSize PictureSourceData::LevelSize(int level) const
{
    // Sizes that the level divides evenly, as the JPEG decoder's own scaling gives them. Halving such a
    // size again gives the next level's (floor(floor(w / 2) / 2) is floor(w / 4)).
    if (level <= 1 || !m_fullSize.isValid())
        return {};
    return QSize(std::max(1, m_fullSize.width() / level), std::max(1, m_fullSize.height() / level));
}

size_t PictureSourceData::LevelBytes(int level) const
{
    if (!m_fullSize.isValid())
        return 0;
    const QSize size = level <= 1 ? m_fullSize : LevelSize(level);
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
    return m_jpeg ? std::min(level, 8) : 1;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::Decode(double fraction)
{
    if (!(fraction < 1.0) || !m_fullSize.isValid())
        return DecodeToCover(QSize());
    return DecodeToCover(
        QSize(int(std::ceil(m_fullSize.width() * fraction)), int(std::ceil(m_fullSize.height() * fraction))));
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::DecodeToCover(QSize needed)
{
    return PixelsAtLevel(LevelToCover(needed), true, DecodingForOutput());
}

QImage PictureSourceData::Decoded(int level, bool readAllowed, int& decodedLevel)
{
    if (!m_readWhole)
    {
        if (!readAllowed)
            return {};
        ReadWhole();
    }
    if (m_bytes.isEmpty())
        return {};
    const int asked = DecoderLevel(level);
    QImage image = Gdiplus::DecodePictureLevel(m_bytes, asked);
    if (image.isNull())
        return {};
    decodedLevel = asked > 1 && image.size() == LevelSize(asked) ? asked : 1;
    if (decodedLevel == 1 && asked == 1)
        m_fullSize = image.size();
    return image;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::PixelsAtLevel(int level, bool readAllowed, bool forOutput,
                                                                  const Gdiplus::Bitmap* larger,
                                                                  int largerLevel)
{
    if (!Exists())
        return nullptr;
    if (level > 1 && !m_fullSize.isValid())
        level = 1;
    // Where the level starts from: the nearest level of its chain (from DecoderLevel down to itself)
    // that is kept or was just made, or else a decode.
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
    else
        pixels = Decoded(level, readAllowed, from);
    if (pixels.isNull())
        return nullptr;
    // Each level from the one twice as large, so that every way to the level gives the same pixels.
    for (; from < level && !pixels.isNull(); from *= 2)
        pixels = ReducedCopy(pixels, LevelSize(from * 2));
    if (pixels.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(pixels));
    TheDecodedPictures().Keep(m_identity, level, m_fullSize, m_jpeg, *bitmap, forOutput);
    return bitmap;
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

// The levels one source is needed at, made on any thread from the bytes read before, the largest first,
// each as PixelsAtLevel makes it: kept, made from a kept level or the level before it in the job, or
// decoded.
class PictureDecodeJob
{
public:
    PictureDecodeJob(std::unique_ptr<PictureSourceData> source, std::vector<int> levels, bool forOutput)
        : m_source(std::move(source)), m_levels(std::move(levels)), m_forOutput(forOutput)
    {
    }
    // What the job is to do, from what is kept now: whether it decodes (and so needs the source's
    // bytes), and the bytes of every picture it makes, the decode and each level, which bound what it
    // holds at once.
    void Plan()
    {
        NeedsBytes = false;
        DecodeBytes = 0;
        int previous = 0;
        for (const int level : m_levels)
        {
            const int lowest = m_source->DecoderLevel(level);
            int from = TheDecodedPictures().CoveringLevel(m_source->m_identity, level, lowest);
            if (previous >= lowest)
                from = std::max(from, previous);
            previous = level;
            if (from == level)
                continue;
            if (from == 0)
            {
                NeedsBytes = true;
                from = lowest;
                DecodeBytes += m_source->LevelBytes(from);
            }
            for (; from < level; from *= 2)
                DecodeBytes += m_source->LevelBytes(from * 2);
        }
    }
    // On the user-interface thread: the source's bytes, and how many.
    size_t ReadBytes()
    {
        m_source->ReadWhole();
        return size_t(m_source->m_bytes.size());
    }
    qint64 SourceByteCount() const { return m_source->SourceByteCount(); }
    void Run()
    {
        std::unique_ptr<Gdiplus::Bitmap> previous;
        int previousLevel = 0;
        for (const int level : m_levels)
        {
            std::unique_ptr<Gdiplus::Bitmap> pixels =
                m_source->PixelsAtLevel(level, false, m_forOutput, previous.get(), previousLevel);
            if (!pixels)
                break;
            previous = std::move(pixels);
            previousLevel = level;
        }
        m_source->m_bytes = QByteArray();
    }

    // Set by Plan.
    bool NeedsBytes = false;
    size_t DecodeBytes = 0;
    // The source's bytes read for the job, counted among those held (DecodeRun).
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

// One run of DecodePicturesAhead: the jobs, read one after another by the calling thread and handed to
// whichever thread is free once they fit beside those running. Shared with the threads, which may start
// after the run returned, and then find nothing to do.
struct DecodeRun
{
    std::vector<std::unique_ptr<PictureDecodeJob>> Jobs;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<PictureDecodeJob*> Ready;
    // Jobs handed out and not yet ended.
    size_t Unfinished = 0;
    // Jobs whose bytes are read and not yet decoded.
    size_t Holding = 0;
    // The source bytes of the ready jobs, and what the running jobs hold (their source bytes and
    // pictures), against the limit.
    size_t BytesWaiting = 0;
    size_t BytesInFlight = 0;
    size_t Running = 0;
    size_t Limit = 0;
    size_t PeakInFlight = 0;
    bool AllHanded = false;

    // The job may start: nothing runs, or it fits beside what the running and the ready jobs hold.
    bool Fits(const PictureDecodeJob& job) const
    {
        return Running == 0 || BytesInFlight + BytesWaiting + job.DecodeBytes <= Limit;
    }
    // The source of the job, of that many bytes, may be read: no job waits for a thread, or the job
    // would fit beside the running and the waiting ones once read. Bytes read are not read far ahead of
    // the decodes that take them.
    bool MayRead(const PictureDecodeJob& job, size_t bytes) const
    {
        size_t waiting = 0;
        for (const PictureDecodeJob* ready : Ready)
            waiting += ready->HeldBytes + ready->DecodeBytes;
        return Ready.empty() || BytesInFlight + waiting + bytes + job.DecodeBytes <= Limit;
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
        const size_t held = job->DecodeBytes + job->HeldBytes;
        BytesWaiting -= job->HeldBytes;
        BytesInFlight += held;
        PeakInFlight = std::max(PeakInFlight, BytesInFlight);
        ++Running;
        lock.unlock();
        try
        {
            job->Run();
        }
        catch (...)
        {
            // The render decodes the picture itself and reports what fails there.
        }
        lock.lock();
        BytesInFlight -= held;
        --Running;
        --Unfinished;
        if (job->HoldsBytes)
            --Holding;
        Changed.notify_all();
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

size_t PeakDecodeBytesInFlight()
{
    return PeakInFlight.load();
}

void DecodePicturesAhead(const std::vector<PictureNeed>& needs, CompoundStorage* storage)
{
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
            // A picture whose size its header does not tell is left to the render.
            if (!data->Exists() || !data->FullSize().isValid())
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

    // What the budget can keep until the render draws it: the levels kept already, then new levels in
    // the render's order while they fit; a level beyond is left to the render, which would otherwise
    // decode it again once the levels after it pushed it out.
    const size_t budget = TheDecodedPictures().Budget();
    const auto kept = [](const PictureSourceData& data, int level)
    { return TheDecodedPictures().CoveringLevel(data.SourceIdentity(), level, level) == level; };
    size_t room = budget;
    for (const Source& source : sources)
        for (const int level : source.Levels)
            if (kept(*source.Data, level))
                room -= std::min(room, source.Data->LevelBytes(level));
    auto run = std::make_shared<DecodeRun>();
    run->Limit = budget;
    for (Source& source : sources)
    {
        std::vector<int> levels;
        bool anyNew = false;
        for (const int level : source.Levels)
            if (kept(*source.Data, level))
                levels.push_back(level);
            else if (const size_t bytes = source.Data->LevelBytes(level); bytes <= room)
            {
                room -= bytes;
                levels.push_back(level);
                anyNew = true;
            }
        if (anyNew)
            run->Jobs.push_back(
                std::make_unique<PictureDecodeJob>(std::move(source.Data), std::move(levels), forOutput));
    }
    PeakInFlight = 0;
    if (run->Jobs.empty())
        return;

    Gdiplus::PrepareDecoders();
    const long long decodesBefore = Gdiplus::PictureDecodes();
    // A lone picture decodes here as fast as on a thread; more start threads, the calling thread taking
    // its share while it hands out the jobs and once every job is handed out.
    const size_t threads = size_t(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
    const size_t started = StartThreads(run, std::min(run->Jobs.size() - 1, threads));
    // The bytes are read here, a few sources at a time: a job for each thread and one more.
    const size_t holdAtMost = started + 1;
    std::unique_lock<std::mutex> lock(run->Mutex);
    {
        const HandingOutEnds handingOutEnds(*run, lock);
        try
        {
            for (const auto& job : run->Jobs)
            {
                job->Plan();
                if (job->NeedsBytes)
                {
                    const size_t bytes = size_t(std::max<qint64>(job->SourceByteCount(), 0));
                    while (run->Holding >= holdAtMost || !run->MayRead(*job, bytes))
                        if (!run->RunOne(lock))
                            run->Changed.wait(lock);
                    lock.unlock();
                    try
                    {
                        job->HeldBytes = job->ReadBytes();
                    }
                    catch (...)
                    {
                        // Left to the render, which reads the bytes itself.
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
    PeakInFlight = run->PeakInFlight;
    // A thread that starts only now finds nothing to do and holds nothing of the jobs.
    run->Jobs.clear();
    lock.unlock();
    DecodesAhead += Gdiplus::PictureDecodes() - decodesBefore;
}

void ReleaseDecodedPictures()
{
    TheDecodedPictures().Clear();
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
