#pragma once
// CString: the model's text, a byte string in code page 936 (GBK). Searching is double-byte aware:
// a trail byte (which may equal '\\' or a letter) never matches a single-byte character.

#include "WinTypes.h"

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

class QString;

class CString
{
public:
    CString() = default;
    CString(const char* text) : m_bytes(text ? text : "") {}
    CString(const char* bytes, int length) : m_bytes(bytes, static_cast<size_t>(length < 0 ? 0 : length)) {}
    CString(char ch, int repeat = 1) : m_bytes(static_cast<size_t>(repeat < 0 ? 0 : repeat), ch) {}
    explicit CString(std::string bytes) : m_bytes(std::move(bytes)) {}
    explicit CString(std::string_view bytes) : m_bytes(bytes) {}

    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    bool IsEmpty() const { return m_bytes.empty(); }
    void Empty() { m_bytes.clear(); }
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }
    const char* GetString() const { return m_bytes.c_str(); }
    operator const char*() const { return m_bytes.c_str(); }
    const std::string& Bytes() const { return m_bytes; }

    // Writable access for C-style fillers: the buffer holds at least minLength bytes plus a terminator.
    char* GetBuffer(int minLength = 0);
    // Ends writable access; -1 takes the length up to the first NUL.
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* text);
    CString& operator+=(const CString& s);
    CString& operator+=(const char* s);
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);

    friend bool operator==(const CString& a, const CString& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator==(const CString& a, const char* b) { return a.m_bytes == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b)
    {
        return a.m_bytes <=> b.m_bytes;
    }

    // Byte-wise comparison: <0, 0 or >0.
    int Compare(const char* other) const;
    // Comparison with ASCII letters folded; double-byte characters compare as bytes.
    int CompareNoCase(const char* other) const;

    // printf semantics. The argument types must match the format, as with printf.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Index of the first match at or after start, or -1. Matches start only on character boundaries.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Replaces every match (left to right, not overlapping); returns the number replaced.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    // Removes every occurrence of a single-byte character; returns the number removed.
    int Remove(char ch);
    // Inserts at index (clamped to the string); returns the new length.
    int Insert(int index, const char* text);
    int Insert(int index, char ch);
    // Deletes count bytes from index; returns the new length.
    int Delete(int index, int count = 1);

    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    CString& TrimLeft(char target);
    CString& TrimRight(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight(const char* targets);

    CString& MakeUpper();
    CString& MakeLower();

    // Code page 936 lead byte test: 0x81..0xFE begins a double-byte character.
    static bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
    // True when index is the trail byte of a double-byte character.
    bool IsTrailByteAt(int index) const;

private:
    std::string m_bytes;
};

// Conversions between the model's code page 936 bytes and Qt's UTF-16. Characters that code page 936
// cannot hold are dropped, and so are byte sequences that are not valid code page 936.
QString ToQString(const CString& text);
CString FromQString(const QString& text);
// UTF-16 code units (as stored in archives' wide strings) to code page 936.
CString FromUtf16(const char16_t* units, size_t count);
