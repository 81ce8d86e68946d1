#pragma once
// Frozen versions of page objects. An undo state and a stored page refer to one frozen copy for each
// state an object had, so that an edit copies only the objects it changes: states that left an object
// alone share its copy. A frozen copy holds no rendering and is never changed; the page shown works on
// live copies of its own.

#include "Calendar/pageobjects/CRendImage.h"

#include <memory>

// The digest of the object's record and of the state a copy of it carries beyond the record.
ObjectStateDigest DigestOfState(CRendImage& object);

// A frozen copy of the object as it is now: its SnapshotVersion while it is still in that version's
// state, else a new copy without renderings, which becomes its SnapshotVersion.
std::shared_ptr<CRendImage> FreezeVersion(CRendImage& object);

// A live copy of a frozen version, bound to it (SnapshotVersion) when the copy is in the version's state.
std::unique_ptr<CRendImage> ThawVersion(const std::shared_ptr<CRendImage>& version);
