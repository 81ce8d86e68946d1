/*
 * Moves values, strings, counts and class-tagged objects between memory and a CFile through one
 * buffer, in a direction fixed at construction. When storing, values gather in the buffer until
 * FlushBuffer hands them to the file. When loading, FillBuffer refills it and m_fileRemaining
 * tracks what the file still holds, so stored lengths can be checked before memory is taken.
 * Classes and objects share one running index, which writer and reader must advance in the same
 * order, or later tags would name the wrong entry. Storing ends with Close, which lets a write
 * error reach the caller, while the destructor swallows it.
 */
#include "CArchive.h"

#include "CFile.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr WORD NullTag = 0x0000;
constexpr WORD NewClassTag = 0xFFFF;
constexpr WORD ClassTag = 0x8000;
constexpr DWORD BigClassTag = 0x80000000u;
constexpr WORD BigObjectTag = 0x7FFF;
constexpr UINT MaxMapCount = 0x3FFFFFFE;
// The class library keeps class names in a 64-byte buffer; a longer stored name is not a class of ours.
constexpr WORD MaxClassNameLength = 63;
} // namespace

// The 128-byte minimum means a single number always fits an empty buffer, so WriteValue can fall
// back on Write without a number ever taking its unbuffered path.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_loading((mode & load) != 0), m_buffer(static_cast<size_t>(std::max(bufferSize, 128)))
{
    if (m_file)
        m_strFileName = m_file->GetFilePath();
    m_loadArray.push_back(nullptr); // index 0 is the null tag
}

CArchive::~CArchive()
{
    if (!m_closed && !m_loading)
    {
        try
        {
            FlushBuffer();
        }
        catch (...)
        {
            // A destructor must not throw; Close reports write errors.
        }
    }
}

void CArchive::Close()
{
    if (!m_closed && !m_loading)
        FlushBuffer();
    m_closed = true;
}

void CArchive::Abort()
{
    // Emptying the buffer discards pending output, and m_closed keeps the destructor from
    // flushing.
    m_bufferPosition = m_bufferEnd = 0;
    m_closed = true;
}

void CArchive::Flush()
{
    if (!m_loading)
    {
        FlushBuffer();
        return;
    }
    // The file is ahead of the reader by the unread bytes. With 4096 bytes buffered and 100
    // consumed, the file moves back 3996.
    const size_t unread = m_bufferEnd - m_bufferPosition;
    if (unread > 0)
        m_file->Seek(-static_cast<LONGLONG>(unread), CFile::current);
    m_bufferPosition = m_bufferEnd = 0;
    // The caller may now move or use the file directly, so the remembered remainder is dropped and
    // BytesRemaining measures it again.
    m_fileRemaining = -1;
}

void CArchive::CheckStoring() const
{
    if (m_loading)
        ThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

void CArchive::CheckLoading() const
{
    if (!m_loading)
        ThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::FlushBuffer()
{
    if (m_bufferEnd > 0)
    {
        m_file->Write(m_buffer.data(), static_cast<UINT>(m_bufferEnd));
        // Reset only after Write returns; if it throws, the bytes still count as buffered.
        m_bufferEnd = 0;
    }
}

void CArchive::FillBuffer()
{
    m_bufferPosition = 0;
    m_bufferEnd = m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    // A negative value means the remainder was never measured, and it must stay negative until
    // BytesRemaining does so. The clamp at 0 covers a file that yields more than was measured.
    if (m_fileRemaining >= 0)
        m_fileRemaining = std::max<LONGLONG>(0, m_fileRemaining - static_cast<LONGLONG>(m_bufferEnd));
}

// Serves buffered bytes first, then refills or reads directly. A short result means the file
// ended; it is not an error here, and ReadExact turns it into one.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count)
    {
        if (m_bufferPosition == m_bufferEnd)
        {
            // Large reads go straight to the file once the buffer is drained.
            if (count - done >= m_buffer.size())
            {
                const UINT n = m_file->Read(out + done, count - done);
                if (m_fileRemaining >= 0)
                    m_fileRemaining = std::max<LONGLONG>(0, m_fileRemaining - static_cast<LONGLONG>(n));
                done += n;
                break;
            }
            FillBuffer();
            if (m_bufferEnd == 0)
                break;
        }
        const size_t n = std::min<size_t>(count - done, m_bufferEnd - m_bufferPosition);
        std::memcpy(out + done, m_buffer.data() + m_bufferPosition, n);
        m_bufferPosition += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, size_t count)
{
    auto* out = static_cast<char*>(buffer);
    while (count > 0)
    {
        // Read takes a 32-bit count, so larger requests are split into chunks of at most 1 GiB.
        const UINT chunk = static_cast<UINT>(std::min<size_t>(count, 0x40000000));
        if (Read(out, chunk) != chunk)
            ThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
        out += chunk;
        count -= chunk;
    }
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    const auto* in = static_cast<const char*>(buffer);
    if (count >= m_buffer.size())
    {
        // Earlier small writes must reach the file before this block, or the stored order would
        // change.
        FlushBuffer();
        m_file->Write(in, count);
        return;
    }
    // With a 4096-byte buffer holding 4090 bytes, a 10-byte write flushes first and then lands at
    // offset 0, so a block is never split between two flushes.
    if (m_bufferEnd + count > m_buffer.size())
        FlushBuffer();
    std::memcpy(m_buffer.data() + m_bufferEnd, in, count);
    m_bufferEnd += count;
}

ULONGLONG CArchive::BytesRemaining() const
{
    // The file does not change while an archive reads it, so its length is asked for once.
    if (m_fileRemaining < 0)
    {
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG position = m_file->GetPosition();
        m_fileRemaining = static_cast<LONGLONG>(length > position ? length - position : 0);
    }
    // The file position lies behind the buffered data, so the unread part of the buffer is added
    // to the file's own remainder.
    return (m_bufferEnd - m_bufferPosition) + static_cast<ULONGLONG>(m_fileRemaining);
}

void CArchive::CheckAvailable(ULONGLONG count, ULONGLONG elementSize) const
{
    const ULONGLONG remaining = BytesRemaining();
    // Dividing avoids the overflow that count * elementSize could cause with a damaged count. With
    // 10 bytes left and 4-byte elements, 2 pass and 3 raise endOfFile. An element size of 0 skips
    // the check.
    if (elementSize != 0 && count > remaining / elementSize)
        ThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// The length takes the smallest form that fits, with an all-ones value announcing the next wider
// one. A length of 254 is the byte FE, while 300 is FF followed by the word 012C.
CArchive& CArchive::operator<<(const CString& s)
{
    const ULONGLONG length = static_cast<ULONGLONG>(s.GetLength());
    if (length < 0xFF)
        *this << static_cast<BYTE>(length);
    else
    {
        *this << static_cast<BYTE>(0xFF);
        // 0xFFFE is not written as a word length because the reader takes it for the mark of the
        // wide form; a string of that length uses the 32-bit form.
        if (length < 0xFFFE)
            *this << static_cast<WORD>(length);
        else
        {
            *this << static_cast<WORD>(0xFFFF);
            *this << static_cast<DWORD>(length);
        }
    }
    Write(s.GetString(), static_cast<UINT>(length));
    return *this;
}

// Undoes the length prefix and sets charSize to the bytes per character, 1 or 2. The result is
// unchecked, so the caller must compare it with what the file holds before allocating.
ULONGLONG CArchive::ReadStringLength(int& charSize)
{
    charSize = 1;
    BYTE byteLength = 0;
    *this >> byteLength;
    if (byteLength < 0xFF)
        return byteLength;
    WORD wordLength = 0;
    *this >> wordLength;
    if (wordLength == 0xFFFE)
    {
        // The wide form: the length in characters follows in the same scheme.
        charSize = 2;
        *this >> byteLength;
        if (byteLength < 0xFF)
            return byteLength;
        *this >> wordLength;
    }
    // In the wide form this is the second word read, where 0xFFFE is an ordinary length; only
    // 0xFFFF leads on to the 32-bit field.
    if (wordLength < 0xFFFF)
        return wordLength;
    DWORD dwordLength = 0;
    *this >> dwordLength;
    if (dwordLength < 0xFFFFFFFFu)
        return dwordLength;
    ULONGLONG longLength = 0;
    *this >> longLength;
    return longLength;
}

CArchive& CArchive::operator>>(CString& s)
{
    int charSize = 1;
    const ULONGLONG length = ReadStringLength(charSize);
    // Must come before either allocation below, since a damaged length could otherwise request an
    // enormous block.
    CheckAvailable(length, static_cast<ULONGLONG>(charSize));
    if (charSize == 1)
    {
        std::string bytes(static_cast<size_t>(length), '\0');
        ReadExact(bytes.data(), bytes.size());
        s = CString(std::move(bytes));
    }
    else
    {
        std::vector<char16_t> units(static_cast<size_t>(length));
        ReadExact(units.data(), units.size() * 2);
        s = FromUtf16(units.data(), units.size());
    }
    return *this;
}

void CArchive::WriteCount(ULONGLONG count)
{
    if (count < 0xFFFF)
        *this << static_cast<WORD>(count);
    else
    {
        *this << static_cast<WORD>(0xFFFF);
        *this << static_cast<DWORD>(count);
    }
}

ULONGLONG CArchive::ReadCount(ULONGLONG minElementSize)
{
    WORD wordCount = 0;
    *this >> wordCount;
    ULONGLONG count = wordCount;
    if (wordCount == 0xFFFF)
    {
        DWORD dwordCount = 0;
        *this >> dwordCount;
        count = dwordCount;
    }
    // Array readers size their storage from this count, so it is tested against the file first.
    // The caller passes the fewest bytes one element can take, such as 2 for a tagged object.
    CheckAvailable(count, minElementSize);
    return count;
}

UINT CArchive::NextMapIndex()
{
    if (m_mapCount >= MaxMapCount)
        ThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    // Returns the index before advancing, so the first class gets 1 and its first object 2; index
    // 0 stays reserved for null.
    return m_mapCount++;
}

void CArchive::WriteIndexTag(DWORD index, bool isClass)
{
    // The short form stops below 0x7FFF because that value announces a 32-bit tag, and with the
    // class bit added it would equal NewClassTag. Index 5 is stored as 0x0005 for an object and
    // 0x8005 for a class.
    if (index < BigObjectTag)
        *this << static_cast<WORD>(isClass ? (index | ClassTag) : index);
    else
    {
        *this << BigObjectTag;
        *this << static_cast<DWORD>(isClass ? (index | BigClassTag) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    CheckStoring();
    const auto it = m_storeMap.find(runtimeClass);
    if (it != m_storeMap.end())
    {
        WriteIndexTag(it->second, true);
        return;
    }
    *this << NewClassTag;
    const WORD nameLength = static_cast<WORD>(std::strlen(runtimeClass->m_lpszClassName));
    *this << static_cast<WORD>(runtimeClass->m_wSchema) << nameLength;
    Write(runtimeClass->m_lpszClassName, nameLength);
    // The index is taken after the class record and before the object's own, the order ReadClass
    // and ReadObject repeat.
    m_storeMap[runtimeClass] = NextMapIndex();
}

void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (!object)
    {
        *this << NullTag;
        return;
    }
    const auto it = m_storeMap.find(object);
    if (it != m_storeMap.end())
    {
        WriteIndexTag(it->second, false);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // Registered before Serialize, so nested objects get later indexes and a reference back to
    // this object becomes a tag instead of endless recursion.
    m_storeMap[object] = NextMapIndex();
    const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schemaOut)
{
    CheckLoading();
    WORD tag = 0;
    *this >> tag;
    DWORD objectTag = 0;
    if (tag == BigObjectTag)
        *this >> objectTag;
    else
        objectTag = (static_cast<DWORD>(tag & ClassTag) << 16) | (tag & ~ClassTag);

    const CRuntimeClass* runtimeClass = nullptr;
    UINT schema = 0;
    // Tested before the class bit, because NewClassTag has that bit set as well and would pass for
    // a back-reference.
    if (tag == NewClassTag)
    {
        WORD storedSchema = 0;
        WORD nameLength = 0;
        *this >> storedSchema >> nameLength;
        if (nameLength > MaxClassNameLength)
            ThrowArchiveException(CArchiveException::badClass, m_strFileName);
        // The zero-filled extra byte terminates the name, which is stored without a terminator.
        char name[MaxClassNameLength + 1] = {};
        ReadExact(name, nameLength);
        runtimeClass = CRuntimeClass::FromName(name);
        if (!runtimeClass || !runtimeClass->m_pfnCreateObject)
            ThrowArchiveException(CArchiveException::badClass, m_strFileName);
        // A versionable class accepts a differing schema and can ask for the stored number through
        // GetObjectSchema.
        if (runtimeClass->SchemaNumber() != storedSchema && !runtimeClass->IsVersionable())
            ThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        schema = storedSchema;
        m_loadedSchemas[runtimeClass] = schema;
        // Resizing to the new index makes push_back place the class exactly there, filling skipped
        // slots with null.
        m_loadArray.resize(NextMapIndex());
        m_loadArray.push_back(runtimeClass);
    }
    else if (objectTag & BigClassTag)
    {
        const DWORD classIndex = objectTag & ~BigClassTag;
        if (classIndex == 0 || classIndex >= m_loadArray.size() || !m_loadArray[classIndex])
            ThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        runtimeClass = m_loadArray[classIndex];
        // Back-references carry no schema, so the one stored with the class's first tag is reused.
        schema = m_loadedSchemas[runtimeClass];
    }
    else
    {
        // Null or a reference to an object read before.
        if (objectTag != 0)
        {
            if (objectTag >= m_mapCount)
                ThrowArchiveException(CArchiveException::badIndex, m_strFileName);
            // Every object of our files has exactly one owner, so no file refers to one twice.
            ThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        }
        return nullptr;
    }

    if (expected && !runtimeClass->IsDerivedFrom(expected))
        ThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (schemaOut)
        *schemaOut = schema;
    else
        m_objectSchema = schema;
    return runtimeClass;
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* expected)
{
    UINT schema = 0;
    const CRuntimeClass* runtimeClass = ReadClass(expected, &schema);
    if (!runtimeClass)
        return nullptr;
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object)
        ThrowArchiveException(CArchiveException::badClass, m_strFileName);
    // The object takes its index before its members are read, as in WriteObject. The null entry
    // makes a class tag naming this index fail.
    m_loadArray.resize(NextMapIndex());
    m_loadArray.push_back(nullptr);
    // Nested ReadObject calls replace m_objectSchema, so the outer object's value is put back
    // afterwards, also when Serialize throws.
    const UINT savedSchema = m_objectSchema;
    m_objectSchema = schema;
    try
    {
        object->Serialize(*this);
    }
    catch (...)
    {
        m_objectSchema = savedSchema;
        throw;
    }
    m_objectSchema = savedSchema;
    return object;
}

UINT CArchive::GetObjectSchema()
{
    const UINT schema = m_objectSchema;
    // Clearing the value on reading makes a second call return the largest UINT instead of a stale
    // schema.
    m_objectSchema = static_cast<UINT>(-1);
    return schema;
}
