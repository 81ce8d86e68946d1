#pragma once
// CSelectImage: page objects copied from the canvas. The copy command fills one with clones of the
// selected objects and writes it into the clipboard file; the paste command reads it back. Written
// directly (no class tag precedes it).

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"

class CSelectImage : public CObject
{
    DECLARE_RUNTIME_CLASS(CSelectImage)
public:
    CSelectImage() = default;
    ~CSelectImage() override = default;
    CSelectImage(const CSelectImage&) = delete;
    CSelectImage& operator=(const CSelectImage&) = delete;

    // The page rectangle, the stamp, the program version and the objects. Reading stores the version
    // into theEnvParam.DataVersion. File and archive errors end a reading without a message of its own
    // and without touching the load-error flag; the objects read so far stay (an object's own record
    // reports its errors). Errors while storing pass on to the caller.
    void Serialize(CArchive& ar) override;

    // Time of the copy ("%y%m%d%H%M%S"); the paste names the pasted picture streams after it.
    CString Stamp;
    // The canvas's page rectangle at the time of the copy.
    RECT PageRect{};
    COwnedObArray<CRendImage> Objects;
};
