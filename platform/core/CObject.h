#pragma once
// CObject and runtime classes: every class that a file stores by name has a CRuntimeClass with its
// class name, schema number (with VERSIONABLE_SCHEMA when older schemas are read), base class and
// factory. Class names and schema numbers are part of the file formats.

#include "WinTypes.h"

#include <memory>

class CArchive;
class CObject;

constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new default-constructed object, or null for a class without dynamic creation.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    UINT SchemaNumber() const { return m_wSchema & ~VERSIONABLE_SCHEMA; }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }

    // The registered class of that exact name, or null.
    static const CRuntimeClass* FromName(const char* className);
    // Called by the registration objects of IMPLEMENT_RUNTIME_CLASS.
    static void Register(const CRuntimeClass* runtimeClass);
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;
    bool IsSerializable() const { return GetRuntimeClass()->m_pfnCreateObject != nullptr; }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(className) (&className::class##className)

// In the class body: the runtime class and its accessor.
#define DECLARE_RUNTIME_CLASS(className)                                                                     \
public:                                                                                                      \
    static const CRuntimeClass class##className;                                                             \
    static const CRuntimeClass* GetThisClass()                                                               \
    {                                                                                                        \
        return &class##className;                                                                            \
    }                                                                                                        \
    const CRuntimeClass* GetRuntimeClass() const override;                                                   \
    static CObject* CreateObject();

// In the source: defines and registers the runtime class. The schema may carry VERSIONABLE_SCHEMA.
#define IMPLEMENT_RUNTIME_CLASS(className, baseClassName, schema)                                            \
    CObject* className::CreateObject()                                                                       \
    {                                                                                                        \
        return new className;                                                                                \
    }                                                                                                        \
    const CRuntimeClass className::class##className = {#className, (schema), &className::CreateObject,       \
                                                       RUNTIME_CLASS(baseClassName)};                        \
    const CRuntimeClass* className::GetRuntimeClass() const                                                  \
    {                                                                                                        \
        return RUNTIME_CLASS(className);                                                                     \
    }                                                                                                        \
    namespace                                                                                                \
    {                                                                                                        \
    const bool registered##className = (CRuntimeClass::Register(RUNTIME_CLASS(className)), true);            \
    }

// A class that reports the runtime class of another (so it is stored and read back as that class).
#define IMPLEMENT_RUNTIME_CLASS_AS(className, reportedClassName)                                             \
    const CRuntimeClass* className::GetRuntimeClass() const                                                  \
    {                                                                                                        \
        return RUNTIME_CLASS(reportedClassName);                                                             \
    }

template <typename T> std::unique_ptr<T> CreateObjectOf(const CRuntimeClass* runtimeClass)
{
    return std::unique_ptr<T>(static_cast<T*>(runtimeClass->CreateObject()));
}
