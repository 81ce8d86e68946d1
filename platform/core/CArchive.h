#pragma once
// CArchive reads and writes the class library's binary archive format, little-endian: integers and
// floats as stored, length-prefixed strings, counts, and objects tagged with their class name and schema
// (one index sequence of classes and objects per archive). Reading is bounded by what the file still
// holds, so a damaged file raises CArchiveException instead of allocating or reading past its end.

#include "CObject.h"
#include "CString.h"
#include "Exceptions.h"
#include "Geometry.h"

#include <bit>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

class CFile;

class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2
    };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }
    // Writes what is buffered; the archive can no longer be used.
    void Close();
    // Drops what is buffered without writing.
    void Abort();
    // Storing: writes what is buffered. Loading: moves the file back to the archive's logical position and
    // empties the buffer, so that the file can be used directly before the archive reads on.
    void Flush();

    // Reads up to count bytes; fewer only at the end of the file.
    UINT Read(void* buffer, UINT count);
    // Reads exactly count bytes or raises endOfFile.
    void ReadExact(void* buffer, size_t count);
    void Write(const void* buffer, UINT count);

    // Bytes a reader can still take: buffered plus what the file holds after its position.
    ULONGLONG BytesRemaining() const;
    // Raises endOfFile unless count elements of at least elementSize bytes each can still be read.
    void CheckAvailable(ULONGLONG count, ULONGLONG elementSize = 1) const;

    CArchive& operator<<(char v) { return WriteValue(v); }
    CArchive& operator<<(signed char v) { return WriteValue(v); }
    CArchive& operator<<(unsigned char v) { return WriteValue(v); }
    CArchive& operator<<(short v) { return WriteValue(v); }
    CArchive& operator<<(unsigned short v) { return WriteValue(v); }
    CArchive& operator<<(int v) { return WriteValue(v); }
    CArchive& operator<<(unsigned int v) { return WriteValue(v); }
    CArchive& operator<<(long long v) { return WriteValue(v); }
    CArchive& operator<<(unsigned long long v) { return WriteValue(v); }
    CArchive& operator<<(float v) { return WriteValue(v); }
    CArchive& operator<<(double v) { return WriteValue(v); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    CArchive& operator<<(const RECT& r) { return *this << r.left << r.top << r.right << r.bottom; }
    CArchive& operator<<(const POINT& p) { return *this << p.x << p.y; }
    CArchive& operator<<(const SIZE& s) { return *this << s.cx << s.cy; }
    // Widths differ between platforms for these: write a fixed-width type.
    CArchive& operator<<(bool) = delete;
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;

    CArchive& operator>>(char& v) { return ReadValue(v); }
    CArchive& operator>>(signed char& v) { return ReadValue(v); }
    CArchive& operator>>(unsigned char& v) { return ReadValue(v); }
    CArchive& operator>>(short& v) { return ReadValue(v); }
    CArchive& operator>>(unsigned short& v) { return ReadValue(v); }
    CArchive& operator>>(int& v) { return ReadValue(v); }
    CArchive& operator>>(unsigned int& v) { return ReadValue(v); }
    CArchive& operator>>(long long& v) { return ReadValue(v); }
    CArchive& operator>>(unsigned long long& v) { return ReadValue(v); }
    CArchive& operator>>(float& v) { return ReadValue(v); }
    CArchive& operator>>(double& v) { return ReadValue(v); }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(RECT& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }
    CArchive& operator>>(POINT& p) { return *this >> p.x >> p.y; }
    CArchive& operator>>(SIZE& s) { return *this >> s.cx >> s.cy; }
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;

    // Array counts: a uint16 below 0xFFFF, else 0xFFFF and a uint32.
    void WriteCount(ULONGLONG count);
    // Reads a count and checks that count elements of at least minElementSize bytes can follow.
    ULONGLONG ReadCount(ULONGLONG minElementSize = 1);

    // Writes a tagged object: null, a back-reference, or its class (first time) and its record.
    void WriteObject(const CObject* object);
    // Reads a tagged object the caller owns; null for the null tag. The class must derive from
    // expected (when given). A back-reference to an object read before is refused (badIndex):
    // every object of the system's files is owned by exactly one array or pointer.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass* expected);
    template <typename T> std::unique_ptr<T> ReadObjectOf()
    {
        return std::unique_ptr<T>(static_cast<T*>(ReadObject(T::GetThisClass()).release()));
    }

    void WriteClass(const CRuntimeClass* runtimeClass);
    // Reads a class tag; the schema stored with it becomes the object schema.
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, UINT* schema = nullptr);

    // The schema of the object being read, once: afterwards -1 until the next object tag.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_objectSchema = schema; }

    CString m_strFileName;

private:
    // Values go through the buffer inline while it has room (records are mostly small numbers, and a
    // call per field dominated reading and writing them); the out-of-line paths refill, flush and check
    // the mode.
    template <typename T> CArchive& WriteValue(T v)
    {
        static_assert(std::endian::native == std::endian::little);
        if (!m_loading && m_buffer.size() - m_bufferEnd >= sizeof v)
        {
            std::memcpy(m_buffer.data() + m_bufferEnd, &v, sizeof v);
            m_bufferEnd += sizeof v;
            return *this;
        }
        Write(&v, sizeof v);
        return *this;
    }
    template <typename T> CArchive& ReadValue(T& v)
    {
        if (m_loading && m_bufferEnd - m_bufferPosition >= sizeof v)
        {
            std::memcpy(&v, m_buffer.data() + m_bufferPosition, sizeof v);
            m_bufferPosition += sizeof v;
            return *this;
        }
        ReadExact(&v, sizeof v);
        return *this;
    }

    void FillBuffer();
    void FlushBuffer();
    void CheckStoring() const;
    void CheckLoading() const;
    void WriteIndexTag(DWORD index, bool isClass);
    ULONGLONG ReadStringLength(int& charSize);
    UINT NextMapIndex();

    CFile* m_file;
    bool m_loading;
    bool m_closed = false;
    std::vector<char> m_buffer;
    size_t m_bufferPosition = 0;
    size_t m_bufferEnd = 0;
    // Loading: bytes left in the file after what was read into the buffer; -1 until first needed.
    mutable LONGLONG m_fileRemaining = -1;

    UINT m_objectSchema = static_cast<UINT>(-1);
    UINT m_mapCount = 1;
    // Storing: index of each class and object written.
    std::unordered_map<const void*, DWORD> m_storeMap;
    // Loading: entry i is the class read at index i, or null for an object index.
    std::vector<const CRuntimeClass*> m_loadArray;
    std::unordered_map<const CRuntimeClass*, UINT> m_loadedSchemas;
};
