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
#include <QThreadPool>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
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
    // The kept pixels of the level, or else those of the smallest kept level larger than it (level is
    // then set to that one), sharing them; null when neither is kept.
    std::unique_ptr<Gdiplus::Bitmap> Find(const PictureSourceData::Identity& identity, int& level)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry* entry = Covering(identity, level);
        if (!entry)
            return nullptr;
        entry->LastUse = ++m_clock;
        level = entry->Level;
        return entry->Pixels->Clone();
    }
    // The level itself is kept.
    bool HasLevel(const PictureSourceData::Identity& identity, int level)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        DropChanged(identity);
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&](const Entry& entry)
                           { return entry.Identity == identity && entry.Level == level; });
    }
    // The level is kept, or a larger one of the source.
    bool HasCovering(const PictureSourceData::Identity& identity, int level)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return Covering(identity, level) != nullptr;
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

    // The entry of the level, or else of the smallest level larger than it (a lower level number).
    Entry* Covering(const PictureSourceData::Identity& identity, int level)
    {
        DropChanged(identity);
        Entry* best = nullptr;
        for (Entry& entry : m_entries)
            if (entry.Identity == identity && entry.Level <= level && (!best || entry.Level > best->Level))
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
std::function<void()> ThreadStartHook;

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
    // Sizes that the level divides evenly, as the JPEG decoder's own scaling gives them.
    if (level <= 1 || !m_fullSize.isValid())
        return {};
    return QSize(std::max(1, m_fullSize.width() / level), std::max(1, m_fullSize.height() / level));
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

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::KeptAtLevel(int level, bool forOutput)
{
    int found = level;
    std::unique_ptr<Gdiplus::Bitmap> kept = TheDecodedPictures().Find(m_identity, found);
    if (!kept || found == level)
        return kept;
    return ReduceToLevel(level, *kept, forOutput);
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::DecodedAtLevel(int level, bool readAllowed,
                                                                   bool forOutput)
{
    if (!m_readWhole)
    {
        if (!readAllowed)
            return nullptr;
        ReadWhole();
    }
    if (m_bytes.isEmpty())
        return nullptr;
    QImage image = Gdiplus::DecodePicture(m_bytes, LevelSize(level));
    if (image.isNull())
        return nullptr;
    if (level == 1)
        m_fullSize = image.size();
    auto decoded = std::make_unique<Gdiplus::Bitmap>(std::move(image));
    TheDecodedPictures().Keep(m_identity, level, m_fullSize, m_jpeg, *decoded, forOutput);
    return decoded;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::PixelsAtLevel(int level, bool readAllowed, bool forOutput)
{
    if (!Exists())
        return nullptr;
    if (level > 1 && !m_fullSize.isValid())
        level = 1;
    if (std::unique_ptr<Gdiplus::Bitmap> kept = KeptAtLevel(level, forOutput))
        return kept;
    return DecodedAtLevel(level, readAllowed, forOutput);
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::ReduceToLevel(int level, const Gdiplus::Bitmap& larger,
                                                                  bool forOutput)
{
    // An opaque picture is reduced as RGB32, which Qt averages without premultiplying each pixel.
    const QImage& pixels = larger.Image();
    const QImage source = larger.IsKnownOpaque() ? QImage(pixels.constBits(), pixels.width(), pixels.height(),
                                                          pixels.bytesPerLine(), QImage::Format_RGB32)
                                                 : pixels;
    QImage reduced = Gdiplus::ReducePicture(source, LevelSize(level));
    if (reduced.isNull())
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::move(reduced));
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

// The levels one source is needed at, made on any thread from the bytes read before: the largest level
// decoded (or found kept), each smaller one made from the one before it unless it is kept.
class PictureDecodeJob
{
public:
    PictureDecodeJob(std::unique_ptr<PictureSourceData> source, std::vector<int> levels, bool forOutput)
        : m_source(std::move(source)), m_levels(std::move(levels)), m_forOutput(forOutput)
    {
    }
    // The largest level is neither kept nor made from a kept one: the source is to be read and decoded.
    bool NeedsBytes() const
    {
        return !TheDecodedPictures().HasCovering(m_source->m_identity, m_levels.front());
    }
    bool LevelKept(int level) const { return TheDecodedPictures().HasLevel(m_source->m_identity, level); }
    // On the user-interface thread.
    void ReadBytes() { m_source->ReadWhole(); }
    // The job's bytes are read and count among those held at once (DecodeRun).
    bool HoldsBytes = false;
    void Run()
    {
        std::unique_ptr<Gdiplus::Bitmap> previous;
        for (const int level : m_levels)
        {
            std::unique_ptr<Gdiplus::Bitmap> pixels = m_source->KeptAtLevel(level, m_forOutput);
            if (!pixels)
                pixels = previous ? m_source->ReduceToLevel(level, *previous, m_forOutput)
                                  : m_source->DecodedAtLevel(level, false, m_forOutput);
            if (!pixels)
                break;
            previous = std::move(pixels);
        }
        m_source->m_bytes.clear();
    }

private:
    std::unique_ptr<PictureSourceData> m_source;
    // Ascending: the largest pixels first.
    std::vector<int> m_levels;
    bool m_forOutput;
};

namespace
{

// The threads that decode ahead, made once; the calling thread decodes beside them.
QThreadPool& DecodeThreads()
{
    static QThreadPool pool;
    static const bool sized = []
    {
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
        return true;
    }();
    (void)sized;
    return pool;
}

// One run of DecodePicturesAhead: the jobs, read one after another by the calling thread and handed to
// whichever thread is free. Shared with the threads, which may still be waiting to start after the run
// returned.
struct DecodeRun
{
    std::vector<std::unique_ptr<PictureDecodeJob>> Jobs;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<PictureDecodeJob*> Ready;
    size_t Unfinished = 0;
    // Jobs whose bytes are read and not yet decoded.
    size_t Holding = 0;
    bool AllHanded = false;

    // Runs one ready job; false when none is ready. Called with the lock held, which it releases while
    // the job runs.
    bool RunOne(std::unique_lock<std::mutex>& lock)
    {
        if (Ready.empty())
            return false;
        PictureDecodeJob* job = Ready.front();
        Ready.pop_front();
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
        --Unfinished;
        if (job->HoldsBytes)
            --Holding;
        Changed.notify_all();
        return true;
    }
    // A thread of the pool: jobs until none is left to hand out.
    void Work()
    {
        std::unique_lock<std::mutex> lock(Mutex);
        for (;;)
        {
            if (RunOne(lock))
                continue;
            if (AllHanded)
                return;
            Changed.wait(lock);
        }
    }
};

} // namespace

void SetDecodeThreadStartHook(std::function<void()> hook)
{
    ThreadStartHook = std::move(hook);
}

long long PictureDecodesAhead()
{
    return DecodesAhead.load();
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

    auto run = std::make_shared<DecodeRun>();
    for (Source& source : sources)
    {
        if (source.Levels.empty())
            continue;
        auto job = std::make_unique<PictureDecodeJob>(
            std::move(source.Data), std::vector<int>(source.Levels.begin(), source.Levels.end()), forOutput);
        bool allKept = true;
        for (const int level : source.Levels)
            allKept = allKept && job->LevelKept(level);
        if (!allKept)
            run->Jobs.push_back(std::move(job));
    }
    if (run->Jobs.empty())
        return;

    Gdiplus::PrepareDecoders();
    const long long decodesBefore = Gdiplus::PictureDecodes();
    run->Unfinished = run->Jobs.size();
    // A lone picture decodes here as fast as on a thread; more start threads, the calling thread taking
    // its share once every job is handed out.
    size_t started = 0;
    const size_t wanted = std::min(run->Jobs.size() - 1, size_t(DecodeThreads().maxThreadCount()));
    for (; started < wanted; ++started)
        try
        {
            if (ThreadStartHook)
                ThreadStartHook();
            DecodeThreads().start([run] { run->Work(); });
        }
        catch (...)
        {
            break; // the calling thread takes what the threads started leave
        }
    // The bytes are read here, a few sources at a time: a job for each thread and one more.
    const size_t holdAtMost = started + 1;
    std::unique_lock<std::mutex> lock(run->Mutex);
    for (const auto& job : run->Jobs)
    {
        if (job->NeedsBytes())
        {
            while (run->Holding >= holdAtMost)
                if (!run->RunOne(lock))
                    run->Changed.wait(lock);
            lock.unlock();
            try
            {
                job->ReadBytes();
            }
            catch (...)
            {
                // Left to the render, which reads the bytes itself.
            }
            lock.lock();
            job->HoldsBytes = true;
            ++run->Holding;
        }
        run->Ready.push_back(job.get());
        run->Changed.notify_one();
    }
    run->AllHanded = true;
    run->Changed.notify_all();
    while (run->Unfinished > 0)
        if (!run->RunOne(lock))
            run->Changed.wait(lock);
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
