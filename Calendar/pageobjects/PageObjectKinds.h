#pragma once
// Kind codes of page objects. The ribbon and the canvas and shell commands choose their behaviour by
// these numbers, and they are stored in every object record.

enum PageObjectKind
{
    KIND_PICTURE = 1,
    KIND_RESPICTURE = 2,
    KIND_TEXTIMAGE = 7,
    KIND_ARTFONT = 10,
    KIND_SHAPEIMAGE = 11,
    KIND_BLOCKIMAGE = 12,
    KIND_CARTOON = 15,
    KIND_SHAPEBLOCK = 16,
    KIND_CALENDAR = 17,
};
