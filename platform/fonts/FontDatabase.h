#pragma once
// The installed fonts as the designer sees them: faces chosen for a LOGFONT through fontconfig (with
// the designer's aliases), the installed-face test, the list of scalable families, and the caches of
// opened font files, sized fonts and their glyphs. One instance per process; safe to use from any
// thread.

#include "platform/core/CArray.h"
#include "platform/core/CString.h"
#include "platform/fonts/FontTypes.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class FontInstance;
struct FontFile;
typedef struct FT_LibraryRec_* FT_Library;

// The face fontconfig chose for a LOGFONT.
struct FontMatch
{
    bool Installed = false; // the face is an installed family or an alias of the designer's configuration
    std::string File;       // font file and face index in it
    int Index = 0;
    QString Family;   // the chosen font's family
    int Weight = 400; // the chosen face's weight (100..900)
    bool Italic = false;
    bool SyntheticBold = false;   // bold asked for, the family has no bold face
    bool SyntheticItalic = false; // italic asked for, the family has no italic face
};

class FontDatabase
{
public:
    static FontDatabase& Instance();

    FontDatabase(const FontDatabase&) = delete;
    FontDatabase& operator=(const FontDatabase&) = delete;

    // True when the face (code page 936) is an installed font family or aliased to one.
    bool IsFontInstalled(const CString& faceName);
    // The face chosen for the logical font; Installed is false for a face that is neither installed nor
    // aliased (File then names fontconfig's fallback, which is not used).
    FontMatch MatchFont(const LOGFONT& logFont);
    // The font of the logical font at its size (at most 16384 pixels); null when its face is missing or
    // cannot be opened.
    std::shared_ptr<FontInstance> CreateFont(const LOGFONT& logFont);
    // The scalable families for a font list, each once, in code page 936 byte order: the installed
    // families (their Chinese name where they have one) and the designer's aliases.
    CStringArray GetScalableFamilies();

    // Forgets every cached face, size and glyph (fonts still held elsewhere stay usable).
    void ClearCaches();

private:
    FontDatabase();
    ~FontDatabase() = default;

    FontMatch MatchLocked(const LOGFONT& logFont);
    std::shared_ptr<FontFile> OpenFileLocked(const std::string& file, int index);
    // The face that stands in for a character the logical font's face lacks (see
    // FontInstance::FallbackFont); File is empty when no installed face has it.
    FontMatch FallbackMatchLocked(const LOGFONT& logFont, char32_t character, const CString& preferredFace);
    bool FileHasCharacterLocked(const FontMatch& match, char32_t character);
    std::shared_ptr<FontInstance> CreateFallbackFontLocked(const LOGFONT& logFont, char32_t character,
                                                           const CString& preferredFace);
    // The font of a chosen face at the logical font's size, cached under key.
    std::shared_ptr<FontInstance> InstanceLocked(const std::string& key, const FontMatch& match,
                                                 const LOGFONT& logFont);

    friend class FontInstance;
    std::recursive_mutex m_mutex;
    FT_Library m_library = nullptr;
    std::map<std::pair<std::string, int>, std::shared_ptr<FontFile>> m_files;
    std::unordered_map<std::string, FontMatch> m_matches;
    std::unordered_map<std::string, FontMatch> m_fallbackMatches;
    std::map<std::string, std::shared_ptr<FontInstance>> m_instances;
};
