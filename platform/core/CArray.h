#pragma once
// The class library's arrays: CArray of values (a point array travels as a count and the raw elements),
// CStringArray, and COwnedObArray, an array that owns its objects and stores them tagged by class.

#include "CArchive.h"
#include "CString.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

template <typename T> class CArray
{
public:
    CArray() = default;
    CArray(std::initializer_list<T> values) : m_items(values) {}

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // Resizes; new elements are value-initialised.
    void SetSize(int newSize) { m_items.resize(static_cast<size_t>(std::max(newSize, 0))); }

    const T& GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }
    T& ElementAt(int index) { return m_items.at(static_cast<size_t>(index)); }
    void SetAt(int index, const T& value) { m_items.at(static_cast<size_t>(index)) = value; }
    const T& operator[](int index) const { return GetAt(index); }
    T& operator[](int index) { return ElementAt(index); }
    const T* GetData() const { return m_items.data(); }
    T* GetData() { return m_items.data(); }

    int Add(const T& value)
    {
        m_items.push_back(value);
        return GetSize() - 1;
    }
    int Append(const CArray& other)
    {
        const int first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    void InsertAt(int index, const T& value, int count = 1)
    {
        index = std::clamp(index, 0, GetSize());
        m_items.insert(m_items.begin() + index, static_cast<size_t>(std::max(count, 0)), value);
    }
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || index >= GetSize() || count <= 0)
            return;
        const int last = std::min(index + count, GetSize());
        m_items.erase(m_items.begin() + index, m_items.begin() + last);
    }
    void RemoveAll() { m_items.clear(); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool operator==(const CArray& other) const = default;

    // The count, then the elements' bytes as they lie in memory (for plain values such as points).
    void Serialize(CArchive& ar)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values travel as raw elements");
        if (ar.IsStoring())
        {
            ar.WriteCount(m_items.size());
            if (!m_items.empty())
                ar.Write(m_items.data(), static_cast<UINT>(m_items.size() * sizeof(T)));
        }
        else
        {
            const ULONGLONG count = ar.ReadCount(sizeof(T));
            std::vector<T> items(static_cast<size_t>(count));
            ar.ReadExact(items.data(), items.size() * sizeof(T));
            m_items = std::move(items);
        }
    }

private:
    std::vector<T> m_items;
};

using CUIntArray = CArray<UINT>;
using CDWordArray = CArray<DWORD>;
using CByteArray = CArray<BYTE>;

class CStringArray : public CArray<CString>
{
public:
    using CArray<CString>::CArray;

    // The count, then each string in the archive's string form.
    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<ULONGLONG>(GetSize()));
            for (const CString& s : *this)
                ar << s;
        }
        else
        {
            const ULONGLONG count = ar.ReadCount(1);
            RemoveAll();
            for (ULONGLONG i = 0; i < count; ++i)
            {
                CString s;
                ar >> s;
                Add(s);
            }
        }
    }
};

// An array of objects held through Pointer (std::unique_ptr: the array owns them; std::shared_ptr: copies
// of the array share them). Stored as the count and each object tagged by class; reading accepts only
// objects of T's class or classes derived from it.
template <typename T, typename Pointer> class CObjectPointerArray
{
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    T* GetAt(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    T* operator[](int index) const { return GetAt(index); }

    int Add(Pointer item)
    {
        m_items.push_back(std::move(item));
        return GetSize() - 1;
    }
    void InsertAt(int index, Pointer item)
    {
        index = std::clamp(index, 0, GetSize());
        m_items.insert(m_items.begin() + index, std::move(item));
    }
    // Replaces (and lets go of) the object at index.
    void SetAt(int index, Pointer item) { m_items.at(static_cast<size_t>(index)) = std::move(item); }
    // Takes the object at index out of the array, leaving a null slot.
    Pointer Release(int index) { return std::move(m_items.at(static_cast<size_t>(index))); }
    // Removes the slot at index and lets go of its object.
    void RemoveAt(int index)
    {
        if (index >= 0 && index < GetSize())
            m_items.erase(m_items.begin() + index);
    }
    void RemoveAll() { m_items.clear(); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(m_items.size());
            for (const auto& item : m_items)
                ar.WriteObject(item.get());
        }
        else
        {
            // Every object takes at least its two-byte tag.
            const ULONGLONG count = ar.ReadCount(2);
            RemoveAll();
            for (ULONGLONG i = 0; i < count; ++i)
                m_items.push_back(ar.ReadObjectOf<T>());
        }
    }

protected:
    std::vector<Pointer> m_items;
};

// An array that owns its objects.
template <typename T> class COwnedObArray : public CObjectPointerArray<T, std::unique_ptr<T>>
{
};

// An array of shared objects: copies of the array refer to the same objects. Holders treat a shared
// object as frozen; whoever must change one replaces it in its own array by a copy first.
template <typename T> class CSharedObArray : public CObjectPointerArray<T, std::shared_ptr<T>>
{
public:
    // The object at index, shared with the caller.
    const std::shared_ptr<T>& Share(int index) const { return this->m_items.at(static_cast<size_t>(index)); }
};
