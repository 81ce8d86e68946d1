/*
 * Implements GBK text on one std::string of bytes. Whether a byte is a lead or a trail byte
 * depends on the bytes before it, so the character searches walk forward with CharLengthAt and
 * expect to begin on a character boundary. Mid, Left, Right, Insert, Delete and SetAt count plain
 * bytes, so a caller's index can split a double-byte character. Conversion to and from UTF-16 goes
 * through iconv descriptors kept per thread.
 */
#include "CString.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace
{

// Tests 0x20 and 0x09 to 0x0D directly, so the result does not depend on the C locale as isspace
// would.
bool IsSpaceByte(unsigned char b)
{
    return b == ' ' || (b >= '\t' && b <= '\r');
}

// Length in bytes of the character that begins at index: 2 for a lead byte with a following byte.
int CharLengthAt(const std::string& s, size_t index)
{
    // A lead byte that ends the string counts as one byte, so a scan by this length stops exactly
    // at size() and never steps past it.
    if (CString::IsLeadByte(static_cast<unsigned char>(s[index])) && index + 1 < s.size())
        return 2;
    return 1;
}

int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// One iconv descriptor per direction and thread; iconv_open is far too slow to call per string.
class Converter
{
public:
    // If iconv_open fails, the descriptor is -1 and Run returns an empty string for every input.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in to out, skipping skipUnit bytes (or a whole surrogate pair) at every sequence the
    // target cannot hold or the source does not encode validly.
    std::string Run(const char* in, size_t inLength, size_t skipUnit) const
    {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1) || inLength == 0)
            return out;
        // The descriptor is reused between calls, so it is put back to its initial state before
        // new text.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Two bytes per input byte fits ASCII growing to UTF-16, so "AB" starts with 20 bytes. A
        // wrong guess costs another round through the E2BIG branch.
        out.resize(inLength * 2 + 16);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLength;
        size_t produced = 0;
        while (srcLeft > 0)
        {
            char* dst = out.data() + produced;
            size_t dstLeft = out.size() - produced;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // iconv moves its pointers even when it fails, so the output count is taken before the
            // error is examined and the part already converted is kept.
            produced = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
            {
                // Resizing can move the buffer. The loop recomputes dst from produced, and src
                // still points at the first unconverted byte.
                out.resize(out.size() * 2);
                continue;
            }
            if (errno == EINVAL) // incomplete sequence at the end
                break;
            size_t skip = std::min(skipUnit, srcLeft);
            // A skipUnit of 2 marks UTF-16 input. For U+1F600 the bytes 3D D8 00 DE read as units
            // D83D and DE00, a high and a low surrogate, so all four bytes are dropped in one
            // step.
            if (skipUnit == 2 && srcLeft >= 4)
            {
                const auto unitAt = [&](int i)
                {
                    return static_cast<unsigned>(static_cast<unsigned char>(src[i]) |
                                                 (static_cast<unsigned char>(src[i + 1]) << 8));
                };
                const unsigned unit = unitAt(0);
                const unsigned next = unitAt(2);
                if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
                    skip = 4;
            }
            src += skip;
            srcLeft -= skip;
        }
        out.resize(produced);
        return out;
    }

private:
    iconv_t m_cd;
};

const Converter& GbkToUtf16()
{
    // An iconv descriptor holds conversion state and must not be used by two threads at once,
    // hence one for each thread.
    thread_local Converter converter("UTF-16LE", "GBK");
    return converter;
}

const Converter& Utf16ToGbk()
{
    thread_local Converter converter("GBK", "UTF-16LE");
    return converter;
}

} // namespace

char CString::GetAt(int index) const
{
    // An index equal to the length also gives NUL, so loops that run up to the terminator work as
    // on a C string.
    if (index < 0 || index >= GetLength())
        return '\0';
    return m_bytes[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength())
        m_bytes[static_cast<size_t>(index)] = ch;
}

char* CString::GetBuffer(int minLength)
{
    // Grows but never shrinks. The added bytes are NUL, so a filler that writes a shorter text
    // without a terminator can still be measured by ReleaseBuffer(-1).
    if (minLength > GetLength())
        m_bytes.resize(static_cast<size_t>(minLength));
    return m_bytes.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        m_bytes.resize(std::strlen(m_bytes.c_str()));
    else
        m_bytes.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

CString& CString::operator=(const char* text)
{
    m_bytes = text ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    m_bytes += s.m_bytes;
    return *this;
}

CString& CString::operator+=(const char* s)
{
    if (s)
        m_bytes += s;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_bytes += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_bytes + b.m_bytes);
}
CString operator+(const CString& a, const char* b)
{
    return CString(a.m_bytes + (b ? b : ""));
}
CString operator+(const char* a, const CString& b)
{
    return CString((a ? std::string(a) : std::string()) + b.m_bytes);
}
CString operator+(const CString& a, char b)
{
    return CString(a.m_bytes + b);
}

int CString::Compare(const char* other) const
{
    // strcmp stops at the first NUL, while operator== compares all bytes, so the two can differ on
    // strings with embedded NULs.
    const int r = std::strcmp(m_bytes.c_str(), other ? other : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* other) const
{
    // Folding changes a string in place, so it is done on copies; a null other becomes an empty
    // string.
    CString a(*this);
    CString b(other);
    return a.MakeLower().Compare(b.MakeLower());
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // pass that writes.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0)
    {
        m_bytes.clear();
        return;
    }
    // One extra byte takes the terminator and is cut off below. Writing to a separate string lets
    // an argument point into this string's own text.
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    m_bytes = std::move(out);
}

void CString::AppendFormat(const char* format, ...)
{
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_bytes += tail.m_bytes;
}

bool CString::IsTrailByteAt(int index) const
{
    if (index <= 0 || index >= GetLength())
        return false;
    // Walks from the start, because a trail byte may itself lie in the lead byte range. With bytes
    // B0 A1 41, i goes from 0 to 2: index 1 is stepped over and is a trail byte, index 2 is hit
    // and is not.
    size_t i = 0;
    while (i < static_cast<size_t>(index))
        i += static_cast<size_t>(CharLengthAt(m_bytes, i));
    return i != static_cast<size_t>(index);
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    for (size_t i = static_cast<size_t>(start); i < m_bytes.size();
         i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        // The length test keeps a lead byte from matching. In 81 5C the step is 2, so the 5C is
        // never compared with a backslash.
        if (m_bytes[i] == ch && CharLengthAt(m_bytes, i) == 1)
            return static_cast<int>(i);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t subLength = std::strlen(sub);
    // An empty sub matches at start, even when start equals the length.
    if (subLength == 0)
        return start;
    for (size_t i = static_cast<size_t>(start); i + subLength <= m_bytes.size();
         i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        if (std::memcmp(m_bytes.data() + i, sub, subLength) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    // Character boundaries cannot be found reliably from the end, so this scans forward and
    // remembers the last match.
    int found = -1;
    for (size_t i = 0; i < m_bytes.size(); i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        if (m_bytes[i] == ch && CharLengthAt(m_bytes, i) == 1)
            found = static_cast<int>(i);
    }
    return found;
}

int CString::FindOneOf(const char* charSet) const
{
    if (!charSet)
        return -1;
    for (size_t i = 0; i < m_bytes.size(); i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        // strchr also finds the terminator of charSet, so a NUL byte in the text has to be
        // excluded first.
        if (CharLengthAt(m_bytes, i) == 1 && m_bytes[i] != '\0' && std::strchr(charSet, m_bytes[i]))
            return static_cast<int>(i);
    }
    return -1;
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // On "abcde", Mid(3, 10) clamps count to 2 and gives "de". Mid(-2, 3) moves first to 0 without
    // reducing count and gives "abc".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_bytes.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Clamped before the subtraction, so asking for more than the length returns the whole string.
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* charSet) const
{
    size_t i = 0;
    while (i < m_bytes.size() && charSet && m_bytes[i] != '\0' && std::strchr(charSet, m_bytes[i]))
        ++i;
    return Left(static_cast<int>(i));
}

CString CString::SpanExcluding(const char* charSet) const
{
    const int index = FindOneOf(charSet);
    return index < 0 ? *this : Left(index);
}

int CString::Replace(char oldCh, char newCh)
{
    int replaced = 0;
    for (size_t i = 0; i < m_bytes.size(); i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        if (m_bytes[i] == oldCh && CharLengthAt(m_bytes, i) == 1)
        {
            m_bytes[i] = newCh;
            ++replaced;
        }
    }
    return replaced;
}

int CString::Replace(const char* oldText, const char* newText)
{
    // An empty oldText would match without advancing i and the loop would never end.
    if (!oldText || !*oldText)
        return 0;
    const std::string replacement = newText ? newText : "";
    const size_t oldLength = std::strlen(oldText);
    std::string out;
    int replaced = 0;
    size_t i = 0;
    while (i < m_bytes.size())
    {
        if (i + oldLength <= m_bytes.size() && std::memcmp(m_bytes.data() + i, oldText, oldLength) == 0)
        {
            // Replacements go to a separate string and are not searched again: replacing "aa" with
            // "a" in "aaa" gives "aa" and a count of 1.
            out += replacement;
            i += oldLength;
            ++replaced;
            continue;
        }
        const size_t step = static_cast<size_t>(CharLengthAt(m_bytes, i));
        out.append(m_bytes, i, step);
        i += step;
    }
    if (replaced)
        m_bytes = std::move(out);
    return replaced;
}

int CString::Remove(char ch)
{
    std::string out;
    int removed = 0;
    for (size_t i = 0; i < m_bytes.size();)
    {
        const size_t step = static_cast<size_t>(CharLengthAt(m_bytes, i));
        // Double-byte characters are copied whole, so a trail byte equal to ch stays.
        if (step == 1 && m_bytes[i] == ch)
            ++removed;
        else
            out.append(m_bytes, i, step);
        i += step;
    }
    m_bytes = std::move(out);
    return removed;
}

int CString::Insert(int index, const char* text)
{
    index = Clamp(index, 0, GetLength());
    m_bytes.insert(static_cast<size_t>(index), text ? text : "");
    return GetLength();
}

int CString::Insert(int index, char ch)
{
    index = Clamp(index, 0, GetLength());
    m_bytes.insert(m_bytes.begin() + index, ch);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    // A negative index has become 0 with count unchanged, so Delete(-2, 3) on "abcde" leaves "de".
    // The count is limited to the bytes that remain.
    if (count > 0 && index < GetLength())
        m_bytes.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_bytes.size() && IsSpaceByte(static_cast<unsigned char>(m_bytes[i])))
        ++i;
    m_bytes.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char target)
{
    // A NUL target makes an empty list, which trims nothing.
    const char targets[2] = {target, '\0'};
    return TrimLeft(targets);
}

CString& CString::TrimLeft(const char* targets)
{
    size_t i = 0;
    while (i < m_bytes.size() && targets && m_bytes[i] != '\0' && CharLengthAt(m_bytes, i) == 1 &&
           std::strchr(targets, m_bytes[i]))
        ++i;
    m_bytes.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    // Trail bytes are never white space, so trimming from the end cannot split a character.
    size_t end = m_bytes.size();
    while (end > 0 && IsSpaceByte(static_cast<unsigned char>(m_bytes[end - 1])))
        --end;
    m_bytes.resize(end);
    return *this;
}

CString& CString::TrimRight(char target)
{
    const char targets[2] = {target, '\0'};
    return TrimRight(targets);
}

CString& CString::TrimRight(const char* targets)
{
    // Scans forward so that a trail byte equal to a target is kept with its character.
    size_t keep = 0;
    for (size_t i = 0; i < m_bytes.size();)
    {
        const size_t step = static_cast<size_t>(CharLengthAt(m_bytes, i));
        const bool isTarget = step == 1 && targets && m_bytes[i] != '\0' && std::strchr(targets, m_bytes[i]);
        i += step;
        // keep is the end of the last character that stays. Trimming '-' from "a--b--" sets it to
        // 1, then 4, leaving "a--b"; if every character is a target it stays 0.
        if (!isTarget)
            keep = i;
    }
    m_bytes.resize(keep);
    return *this;
}

CString& CString::Trim()
{
    TrimRight();
    return TrimLeft();
}

CString& CString::MakeUpper()
{
    for (size_t i = 0; i < m_bytes.size(); i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        // Changing a trail byte in the letter range would turn its character into another. A
        // folded letter is still one byte, so the loop's step afterwards is unaffected.
        if (CharLengthAt(m_bytes, i) == 1 && m_bytes[i] >= 'a' && m_bytes[i] <= 'z')
            m_bytes[i] = static_cast<char>(m_bytes[i] - 'a' + 'A');
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (size_t i = 0; i < m_bytes.size(); i += static_cast<size_t>(CharLengthAt(m_bytes, i)))
    {
        if (CharLengthAt(m_bytes, i) == 1 && m_bytes[i] >= 'A' && m_bytes[i] <= 'Z')
            m_bytes[i] = static_cast<char>(m_bytes[i] - 'A' + 'a');
    }
    return *this;
}

QString ToQString(const CString& text)
{
    // After an invalid sequence one byte is skipped and decoding resumes at the next. A lone lead
    // byte at the end is dropped.
    const std::string utf16 = GbkToUtf16().Run(text.GetString(), static_cast<size_t>(text.GetLength()), 1);
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size() / 2));
}

CString FromUtf16(const char16_t* units, size_t count)
{
    // The count becomes bytes for iconv, and skipping in twos keeps the input aligned on UTF-16
    // units.
    return CString(Utf16ToGbk().Run(reinterpret_cast<const char*>(units), count * 2, 2));
}

CString FromQString(const QString& text)
{
    // The length is passed explicitly, so embedded NUL characters do not end the text.
    return FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
