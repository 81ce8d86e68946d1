#pragma once
// How a nested record (a style, a picture reference) ends a document load that it cannot read: it shows
// its own message once, sets theEnvParam.LoadError and raises an archive error with the cause none, which
// the enclosing readers pass on without a message of their own. Reading on from the middle of a damaged
// record would only misread everything after it. Also the bound beyond which a stored coordinate or extent
// is damage, which the readers of page objects and outline elements check alike.

#include "platform/core/CArchive.h"
#include "platform/core/CArray.h"
#include "platform/core/CString.h"

// A stored coordinate, extent, page size or margin whose magnitude exceeds this is damage: no page of the
// designer comes near it, and at any zoom it would only make pixel sizes beyond the render limit.
constexpr double MaxStoredExtent = 1.0e6;
// TRUE for a finite value within +-MaxStoredExtent.
bool IsStoredExtent(double value);

// Shows message (when not empty), sets theEnvParam.LoadError and throws CArchiveException(none).
[[noreturn]] void EndLoadAfterMessage(const CString& message);

// Reads an object array in which every entry must be an object. No writer stores a null entry there, and
// everything that uses such an array relies on real objects: an array holding one is damaged and the load
// ends after message. The null entries are dropped first, so that nothing ever meets one in the partly
// read object.
template <typename T> void ReadObjectArray(COwnedObArray<T>& items, CArchive& ar, const CString& message)
{
    items.Serialize(ar);
    bool damaged = false;
    for (int i = items.GetSize() - 1; i >= 0; --i)
    {
        if (!items[i])
        {
            items.RemoveAt(i);
            damaged = true;
        }
    }
    if (damaged)
        EndLoadAfterMessage(message);
}
