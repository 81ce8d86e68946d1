#pragma once
// An opened font file (one face of it), shared by every size of that face. Internal to the fonts layer.

#include <ft2build.h>
#include FT_FREETYPE_H

struct FontFile
{
    FT_Face Face = nullptr;

    explicit FontFile(FT_Face face) : Face(face) {}
    ~FontFile()
    {
        if (Face != nullptr)
            FT_Done_Face(Face);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
};
