#pragma once
// The shape factory: a shape-gallery or comic-shape id becomes a new outline element with its default
// geometry in a 300 x 300 design rectangle.

#include "Calendar/outlines/CFontElement.h"

#include <memory>

// A new element for the gallery ids 698 to 723 and the comic ids 450 to 457 and 470 to 477 (id and
// id + 20 give the same shape), owned by ownerKind's page object; null for any other id.
std::unique_ptr<CFontElement> CreateShapeByType(int id, int ownerKind);
