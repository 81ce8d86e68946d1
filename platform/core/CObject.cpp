/*
 * Looks up runtime classes by name in one shared map, and answers kind and creation questions from
 * the static CRuntimeClass records and their base links.
 */
#include "CObject.h"

#include <cstring>
#include <map>
#include <string>

namespace
{
std::map<std::string, const CRuntimeClass*>& Registry()
{
    // Built on first use, since classes register during static initialisation, whose order across
    // sources is unspecified.
    static std::map<std::string, const CRuntimeClass*> registry;
    return registry;
}
} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    {
        if (c == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    const auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* runtimeClass)
{
    // A later class with the same name replaces the earlier entry.
    Registry()[runtimeClass->m_lpszClassName] = runtimeClass;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}
