#include "Calendar/settings/DecodedPictures.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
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

// What a picture's header tells: its pixel size (invalid when it tells none) and whether it is a JPEG
// photo that the decoder can shrink while decoding.
struct PictureHeader
{
    QSize Size;
    bool ShrinksWhileDecoding = false;
};

PictureHeader ReadHeader(QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return {size, reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)};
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

// The decoded pictures kept for rendering, one per source, each at the largest size recently needed;
// beyond the budget the least recently used go first.
class DecodedPictureCache
{
public:
    // What the kept pictures of a source tell without decoding: its full size and whether it is a JPEG
    // photo; false when none of it is kept, or what is kept is of a source since changed.
    bool Describe(const PictureSourceData::Identity& identity, QSize& fullSize, bool& jpeg)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const Entry* entry = Lookup(identity);
        if (!entry)
            return false;
        fullSize = entry->FullSize;
        jpeg = entry->Jpeg;
        return true;
    }
    // The kept pixels of the source when they cover the needed size (as many pixels or more in each
    // direction; an invalid size needs the full size), sharing them; null otherwise.
    std::unique_ptr<Gdiplus::Bitmap> Find(const PictureSourceData::Identity& identity, QSize needed)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry* entry = Lookup(identity);
        if (!entry)
            return nullptr;
        if (!needed.isValid())
            needed = entry->FullSize;
        const QSize kept(int(entry->Pixels->GetWidth()), int(entry->Pixels->GetHeight()));
        if (!needed.isValid() || kept.width() < needed.width() || kept.height() < needed.height())
            return nullptr;
        entry->LastUse = ++m_clock;
        return entry->Pixels->Clone();
    }
    // Keeps the pixels (shared) in place of what was kept of the source.
    void Keep(const PictureSourceData::Identity& identity, QSize fullSize, bool jpeg,
              const Gdiplus::Bitmap& pixels)
    {
        if (identity.Location.empty())
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        Remove(identity.Location);
        const size_t bytes = size_t(pixels.Image().sizeInBytes());
        if (bytes > m_budget)
            return;
        m_entries.push_back({identity, fullSize, jpeg, pixels.Clone(), bytes, ++m_clock});
        m_bytes += bytes;
        DropBeyondBudget();
    }
    void SetBudget(size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_budget = bytes;
        DropBeyondBudget();
    }
    size_t Bytes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
        m_bytes = 0;
    }

private:
    struct Entry
    {
        PictureSourceData::Identity Identity;
        QSize FullSize;
        bool Jpeg = false;
        std::unique_ptr<Gdiplus::Bitmap> Pixels;
        size_t Bytes = 0;
        quint64 LastUse = 0;
    };

    // The entry of the source's location; one kept for what the source no longer is goes.
    Entry* Lookup(const PictureSourceData::Identity& identity)
    {
        const auto found =
            std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& entry) { return entry.Identity.Location == identity.Location; });
        if (found == m_entries.end())
            return nullptr;
        if (found->Identity == identity)
            return &*found;
        Remove(identity.Location);
        return nullptr;
    }
    // The least recently used go until the rest fits the budget.
    void DropBeyondBudget()
    {
        while (m_bytes > m_budget && !m_entries.empty())
        {
            const auto oldest =
                std::min_element(m_entries.begin(), m_entries.end(),
                                 [](const Entry& a, const Entry& b) { return a.LastUse < b.LastUse; });
            Remove(oldest->Identity.Location);
        }
    }
    void Remove(const std::string& location)
    {
        const auto found =
            std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& entry) { return entry.Identity.Location == location; });
        if (found == m_entries.end())
            return;
        m_bytes -= found->Bytes;
        m_entries.erase(found);
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    size_t m_bytes = 0;
    size_t m_budget = DefaultDecodedPictureBudget;
    quint64 m_clock = 0;
};

DecodedPictureCache& TheDecodedPictures()
{
    static DecodedPictureCache cache;
    return cache;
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
    ReadBytes();
}

void PictureSourceData::ReadBytes()
{
    m_bytes = SourceBytes(m_name, m_store, m_storage);
    if (m_bytes.isEmpty())
        return;
    const PictureHeader header = ReadHeader(m_bytes);
    m_fullSize = header.Size;
    m_jpeg = header.ShrinksWhileDecoding;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::Decode(double fraction)
{
    // The largest reduction the JPEG decoder makes by itself (1/2, 1/4, 1/8) that still leaves at least
    // the needed fraction of the pixels; other pictures at their full size.
    int reduction = 1;
    while (reduction < 8 && fraction * reduction * 2 <= 1.0)
        reduction *= 2;
    return DecodeReduced(m_jpeg ? reduction : 1);
}

int PictureSourceData::ReductionToCover(QSize needed) const
{
    // For a JPEG photo the decoder's own reductions (down to an eighth), for other pictures any. A size
    // not known yet is decoded in full.
    int reduction = 1;
    if (needed.isValid() && m_fullSize.isValid())
    {
        const int most = m_jpeg ? 8 : 1 << 20;
        while (reduction < most && m_fullSize.width() / (reduction * 2) >= std::max(needed.width(), 1) &&
               m_fullSize.height() / (reduction * 2) >= std::max(needed.height(), 1))
            reduction *= 2;
    }
    return reduction;
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::DecodeToCover(QSize needed)
{
    return DecodeReduced(ReductionToCover(needed));
}

bool PictureSourceData::ReadyToCover(QSize needed)
{
    if (!Exists())
        return false;
    const int reduction = ReductionToCover(needed);
    if (TheDecodedPictures().Find(m_identity, ReducedSize(reduction)))
        return false;
    if (m_bytes.isEmpty())
        ReadBytes();
    return !m_bytes.isEmpty();
}

QSize PictureSourceData::ReducedSize(int reduction) const
{
    // Sizes that the reduction divides evenly, so the JPEG decoder's output needs no further scaling.
    if (reduction <= 1 || !m_fullSize.isValid())
        return {};
    return QSize(std::max(1, m_fullSize.width() / reduction), std::max(1, m_fullSize.height() / reduction));
}

std::unique_ptr<Gdiplus::Bitmap> PictureSourceData::DecodeReduced(int reduction)
{
    if (!Exists())
        return nullptr;
    if (reduction > 1 && !m_fullSize.isValid())
        reduction = 1;
    if (std::unique_ptr<Gdiplus::Bitmap> kept = TheDecodedPictures().Find(m_identity, ReducedSize(reduction)))
        return kept;
    if (m_bytes.isEmpty())
        ReadBytes();
    if (m_bytes.isEmpty())
        return nullptr;

    std::unique_ptr<Gdiplus::Bitmap> decoded;
    if (reduction > 1 && m_jpeg)
    {
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false);
        reader.setScaledSize(ReducedSize(reduction));
        QImage image;
        if (reader.read(&image) && !image.isNull())
        {
            // As every decoded picture: no colour management, opaque pictures stay RGB32.
            image.setColorSpace(QColorSpace());
            if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
                image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            decoded = std::make_unique<Gdiplus::Bitmap>(std::move(image));
        }
    }
    if (!decoded)
    {
        QImage image = Gdiplus::DecodePicture(m_bytes);
        if (image.isNull())
            return nullptr;
        m_fullSize = image.size();
        // A picture the decoder cannot shrink is shrunk once here, averaging every pixel, so that what is
        // kept and drawn afterwards is no larger than needed.
        if (reduction > 1 && ReducedSize(reduction) != image.size())
        {
            image = image.scaled(ReducedSize(reduction), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
                image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        }
        decoded = std::make_unique<Gdiplus::Bitmap>(std::move(image));
    }
    TheDecodedPictures().Keep(m_identity, m_fullSize, m_jpeg, *decoded);
    return decoded;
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

void DecodePicturesAhead(const std::vector<PictureNeed>& needs, CompoundStorage* storage)
{
    // One photo is decoded by the render itself as fast as here.
    if (needs.size() < 2)
        return;
    struct Job
    {
        std::unique_ptr<PictureSourceData> Source;
        QSize Needed;
    };
    const size_t threads = std::max<size_t>(1, std::min(std::thread::hardware_concurrency(), 8u));
    // A batch of photos at a time, a photo for each thread: the bytes of a page of many photos are not all
    // held at once.
    for (size_t first = 0; first < needs.size(); first += threads)
    {
        std::vector<Job> jobs;
        for (size_t i = first; i < std::min(needs.size(), first + threads); ++i)
        {
            auto source = std::make_unique<PictureSourceData>(needs[i].Name, needs[i].Store, storage);
            if (!source->Exists() || !source->ShrinksWhileDecoding() || !source->FullSize().isValid())
                continue;
            const QSize needed = needs[i].NeededFor ? needs[i].NeededFor(source->FullSize()) : QSize();
            if (needed.isValid() && !needed.isEmpty() && source->ReadyToCover(needed))
                jobs.push_back({std::move(source), needed});
        }
        std::atomic<size_t> next{0};
        const auto work = [&jobs, &next]
        {
            for (size_t i = next++; i < jobs.size(); i = next++)
            {
                try
                {
                    jobs[i].Source->DecodeToCover(jobs[i].Needed);
                }
                catch (...)
                {
                    // The render decodes the photo itself and reports what fails there.
                }
            }
        };
        std::vector<std::thread> workers;
        workers.reserve(jobs.size());
        for (size_t t = 0; t < jobs.size(); ++t)
            try
            {
                workers.emplace_back(work);
            }
            catch (const std::system_error&)
            {
                break; // the threads started take every photo
            }
        if (workers.empty())
            work();
        for (std::thread& worker : workers)
            worker.join();
    }
}

void ReleaseDecodedPictures()
{
    TheDecodedPictures().Clear();
}

BOOL CanReadPictureSource(const CString& name, int store)
{
    // The header of a photo lies within its first bytes (after the metadata blocks of a JPEG), so a
    // document of many photos is checked without reading them whole.
    QByteArray head = SourceBytes(name, store, DocumentStorage(), 256 * 1024);
    if (head.isEmpty())
        return FALSE;
    if (ReadHeader(head).Size.isValid())
        return TRUE;
    // Formats whose size Qt cannot tell from the header (PCX, WMF), and headers further in, are decoded.
    PictureSourceData source(name, store);
    return source.Exists() && source.Decode(1.0) != nullptr;
}
