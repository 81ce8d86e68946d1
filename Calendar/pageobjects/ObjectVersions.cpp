/*
 * Shares frozen copies of page objects by comparing digests of their state. DigestOfState stores
 * an object through an archive into a file that merely hashes the bytes; FreezeVersion uses the
 * digest to decide whether the last version can be reused, and ThawVersion to decide whether a
 * live copy may be bound to the version it came from. The link between the two is the pair
 * SnapshotVersion and SnapshotDigest, which must be set together.
 */
#include "Calendar/pageobjects/ObjectVersions.h"

#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

#include <cstring>
#include <random>

namespace
{

// A file that keeps only a 128-bit digest of what is written to it. Two lanes mix 64-bit words with
// different multipliers; both are seeded at random once per process, so that no document can be made to
// give two different objects one digest on purpose.
class DigestFile : public CFile
{
public:
    DigestFile()
    {
        // A static local is initialised once, so digests can be compared throughout the process,
        // but the same state gives another digest in the next run. They are no use as stored
        // values.
        static const auto seeds = []
        {
            std::random_device device;
            return std::pair<unsigned long long, unsigned long long>(
                (static_cast<unsigned long long>(device()) << 32) ^ device(),
                (static_cast<unsigned long long>(device()) << 32) ^ device());
        }();
        m_high = seeds.first;
        m_low = seeds.second;
    }

    BOOL Open(const char*, UINT, CFileException* = nullptr) override { return TRUE; }
    UINT Read(void*, UINT) override { return 0; }
    void Write(const void* buffer, UINT count) override
    {
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        m_length += count;
        while (count > 0)
        {
            // Bytes are gathered into 8-byte words across calls, so the digest depends on the byte
            // stream and not on how the archive splits it. Eleven bytes mix one word and leave 3
            // pending.
            const UINT take = std::min<UINT>(count, 8 - m_pending);
            std::memcpy(m_word + m_pending, bytes, take);
            m_pending += take;
            bytes += take;
            count -= take;
            if (m_pending == 8)
                MixPending();
        }
    }
    ULONGLONG Seek(LONGLONG, UINT) override { return m_length; }
    ULONGLONG GetLength() const override { return m_length; }
    void SetLength(ULONGLONG) override {}
    ULONGLONG GetPosition() const override { return m_length; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    bool IsOpen() const override { return true; }

    ObjectStateDigest Finish()
    {
        if (m_pending > 0)
        {
            std::memset(m_word + m_pending, 0, 8 - m_pending);
            MixPending();
        }
        // The length separates real trailing zeros from the padding above: 3 bytes and the same 3
        // followed by a zero fill the same word but end with lengths 3 and 4.
        Mix(m_length);
        return ObjectStateDigest{Avalanche(m_high), Avalanche(m_low ^ m_high)};
    }

private:
    static unsigned long long Rotate(unsigned long long value, int bits)
    {
        return (value << bits) | (value >> (64 - bits));
    }
    static unsigned long long Avalanche(unsigned long long value)
    {
        value ^= value >> 33;
        value *= 0xff51afd7ed558ccdULL;
        value ^= value >> 33;
        value *= 0xc4ceb9fe1a85ec53ULL;
        return value ^ (value >> 33);
    }
    void Mix(unsigned long long word)
    {
        m_high = Rotate(m_high ^ (word * 0x87c37b91114253d5ULL), 31) * 0x4cf5ad432745937fULL + 0x52dce729;
        // The low lane takes in the high lane's new value, so the order of these two statements is
        // part of the digest.
        m_low = Rotate(m_low + (word * 0x9e3779b97f4a7c15ULL), 27) * 0xff51afd7ed558ccdULL ^ m_high;
    }
    void MixPending()
    {
        unsigned long long word = 0;
        std::memcpy(&word, m_word, 8);
        Mix(word);
        m_pending = 0;
    }

    unsigned long long m_high = 0;
    unsigned long long m_low = 0;
    unsigned long long m_length = 0;
    unsigned char m_word[8] = {};
    UINT m_pending = 0;
};

} // namespace

ObjectStateDigest DigestOfState(CRendImage& object)
{
    DigestFile file;
    {
        // The archive buffers its output. It has to be closed before Finish, or the last bytes
        // would be missing from the digest.
        CArchive ar(&file, CArchive::store, 16384);
        ar.WriteObject(&object);
        object.WriteRuntimeState(ar);
        ar.Close();
    }
    return file.Finish();
}

std::shared_ptr<CRendImage> FreezeVersion(CRendImage& object)
{
    const ObjectStateDigest digest = DigestOfState(object);
    // The digest is taken afresh on each call, so a change counts even if nobody reported it, and
    // an edit that was undone by hand finds its version again.
    if (object.SnapshotVersion && object.SnapshotDigest == digest)
        return object.SnapshotVersion;
    std::shared_ptr<CRendImage> version = object.Clone();
    // Renderings are dropped from the copy alone; the live object keeps its own.
    version->DropRenderings();
    version->SnapshotDigest = digest;
    object.SnapshotVersion = version;
    object.SnapshotDigest = digest;
    return version;
}

std::unique_ptr<CRendImage> ThawVersion(const std::shared_ptr<CRendImage>& version)
{
    if (!version)
        return nullptr;
    // A version read from a document has no digest yet; it is its own state's.
    if (version->SnapshotDigest == ObjectStateDigest{})
        version->SnapshotDigest = DigestOfState(*version);
    std::unique_ptr<CRendImage> live = version->Clone();
    if (!live)
        return nullptr;
    // The copy is digested again instead of inheriting the version's digest, because cloning might
    // not reproduce the state exactly. A copy that differs stays unbound, and the next
    // FreezeVersion makes a new version for it.
    const ObjectStateDigest digest = DigestOfState(*live);
    if (digest == version->SnapshotDigest)
    {
        live->SnapshotVersion = version;
        live->SnapshotDigest = digest;
    }
    return live;
}
