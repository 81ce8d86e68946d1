/*
 * Turns a LOGFONT into a sized font in steps: MatchLocked asks fontconfig for a face,
 * OpenFileLocked opens its file with FreeType, and InstanceLocked makes the font at its size.
 * Results are kept in maps, and one mutex guards the maps and the FreeType library. Methods whose
 * names end in Locked expect the caller to hold that mutex. A character the face lacks takes
 * another route, FallbackMatchLocked, which searches for a face that has it and joins the first
 * route at InstanceLocked. The family list is gathered from fontconfig and then widened by the
 * aliases.
 */
#include "platform/fonts/FontDatabase.h"

#include "platform/fonts/FontConfiguration.h"
#include "platform/fonts/FontFile.h"
#include "platform/fonts/FontInstance.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace
{

// Family names compare as fontconfig compares them: ASCII case and blanks do not count.
std::string FamilyKey(const char* name)
{
    std::string key;
    for (const char* p = name; *p != '\0'; ++p)
    {
        const char c = *p;
        if (c == ' ')
            continue;
        // Only ASCII letters are folded; the bytes of a UTF-8 Chinese name pass unchanged.
        // "Microsoft YaHei" gives "microsoftyahei".
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

std::string FaceNameUtf8(const LOGFONT& logFont)
{
    const size_t length = strnlen(logFont.lfFaceName, LF_FACESIZE);
    return ToQString(CString(logFont.lfFaceName, static_cast<int>(length))).trimmed().toStdString();
}

bool IsBold(LONG weight)
{
    return weight >= FW_SEMIBOLD;
}

// Families with a strong binding after substitution: the face asked for and what aliases put
// before or beside it; generic fallbacks are weak.
std::set<std::string> StrongFamilies(FcPattern* pattern)
{
    std::set<std::string> families;
    FcValue value;
    FcValueBinding binding;
    // The index walks the pattern's family values until one is missing. Weak entries are skipped,
    // or a generic fallback would make an unknown face look installed.
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (value.type == FcTypeString && binding == FcValueBindingStrong)
            families.insert(FamilyKey(reinterpret_cast<const char*>(value.u.s)));
    return families;
}

LONG RequestedWeight(const LOGFONT& logFont)
{
    // A weight of 0 means no preference and becomes 400; others are held to the 1 to 1000 that the
    // OpenType scale allows.
    return logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(logFont.lfWeight, 1, 1000);
}

// A pattern asking for a scalable face of the family, weight (1..1000) and slant.
FcPattern* NewFacePattern(const std::string& family, LONG weight, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

// The face a font of the font set is, for a request of that weight and slant (Installed left false).
FontMatch MatchOf(FcPattern* font, LONG weight, bool italic)
{
    // Strings are copied out of the pattern, so the match outlives the font set it was read from.
    FontMatch match;
    FcChar8* text = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch)
        match.Family = QString::fromUtf8(reinterpret_cast<const char*>(text));
    if (FcPatternGetString(font, FC_FILE, 0, &text) == FcResultMatch)
        match.File = reinterpret_cast<const char*>(text);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        match.Index = index;
    double faceWeight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(font, FC_WEIGHT, 0, &faceWeight) == FcResultMatch)
        match.Weight = static_cast<int>(FcWeightToOpenTypeDouble(faceWeight));
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    match.Italic = slant != FC_SLANT_ROMAN;
    // A request for 700 answered by a face of 400 sets this, and the font is emboldened later; a
    // face of 600 already counts as bold and is left as it is.
    match.SyntheticBold = IsBold(weight) && !IsBold(match.Weight);
    match.SyntheticItalic = italic && !match.Italic;
    return match;
}

} // namespace

FontDatabase& FontDatabase::Instance()
{
    // Never destroyed: fonts may still be released by other objects' destructors at exit.
    static FontDatabase* instance = new FontDatabase;
    return *instance;
}

FontDatabase::FontDatabase()
{
    // The designer's configuration has to be current before FcInit, which would otherwise load the
    // default one.
    LoadDesignerFontConfiguration();
    FcInit();
    // Without the library OpenFileLocked returns null, so no font can be made, while matching
    // still works.
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
}

FontMatch FontDatabase::MatchFont(const LOGFONT& logFont)
{
    std::lock_guard lock(m_mutex);
    return MatchLocked(logFont);
}

// Size plays no part in choosing a face, so the cache key holds the family, the weight and the
// slant: Arial at 700 in italic becomes "Arial", a line break and "700i".
FontMatch FontDatabase::MatchLocked(const LOGFONT& logFont)
{
    const std::string family = FaceNameUtf8(logFont);
    const LONG weight = RequestedWeight(logFont);
    const bool italic = logFont.lfItalic != 0;
    const std::string key = family + '\n' + std::to_string(weight) + (italic ? "i" : "r");
    if (auto it = m_matches.find(key); it != m_matches.end())
        return it->second;

    FontMatch match;
    if (!family.empty())
    {
        FcPattern* pattern = NewFacePattern(family, weight, italic);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        // Read after the substitution, since that is what adds the aliases' target families to the
        // pattern.
        const std::set<std::string> wanted = StrongFamilies(pattern);
        // The best font as the font set holds it: matching proper would also apply the configuration's
        // rendering edits (synthetic emboldening and slant), hiding the face's own weight and slant.
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPattern* font = sorted != nullptr && sorted->nfont > 0 ? sorted->fonts[0] : nullptr;
        if (font != nullptr)
        {
            match = MatchOf(font, weight, italic);
            FcChar8* text = nullptr;
            // A font can carry several family names, for example one per language, and a hit on
            // any of them counts. Without a hit the font is a mere fallback and Installed stays
            // false.
            for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &text) == FcResultMatch; ++i)
                if (wanted.contains(FamilyKey(reinterpret_cast<const char*>(text))))
                    match.Installed = true;
            if (match.File.empty())
                match.Installed = false;
        }
        if (sorted != nullptr)
            FcFontSetDestroy(sorted);
        FcPatternDestroy(pattern);
    }
    // Misses are stored as well, so an absent face costs one search until ClearCaches.
    m_matches.emplace(key, match);
    return match;
}

bool FontDatabase::FileHasCharacterLocked(const FontMatch& match, char32_t character)
{
    const std::shared_ptr<FontFile> file = OpenFileLocked(match.File, match.Index);
    return file && FT_Get_Char_Index(file->Face, character) != 0;
}

// The preferred face wins if it is installed and has the character; otherwise fontconfig's ranking
// decides. The key contains the character's code, so two characters may end up with different
// faces.
FontMatch FontDatabase::FallbackMatchLocked(const LOGFONT& logFont, char32_t character,
                                            const CString& preferredFace)
{
    const std::string family = FaceNameUtf8(logFont);
    const LONG weight = RequestedWeight(logFont);
    const bool italic = logFont.lfItalic != 0;
    const std::string key = family + '\n' + ToQString(preferredFace).toStdString() + '\n' +
                            std::to_string(weight) + (italic ? "i" : "r") + std::to_string(character);
    if (auto it = m_fallbackMatches.find(key); it != m_fallbackMatches.end())
        return it->second;

    FontMatch match;
    LOGFONT preferred = logFont;
    // At most 31 bytes are copied over a zeroed array, which leaves the terminator in place.
    const int length = std::min(preferredFace.GetLength(), LF_FACESIZE - 1);
    std::memset(preferred.lfFaceName, 0, sizeof preferred.lfFaceName);
    std::memcpy(preferred.lfFaceName, preferredFace.GetString(), static_cast<size_t>(length));
    if (const FontMatch chosen = MatchLocked(preferred);
        length > 0 && chosen.Installed && FileHasCharacterLocked(chosen, character))
        match = chosen;
    else
    {
        // Fontconfig's ranking for the face asked for, each font tried for the character in turn.
        FcPattern* pattern = NewFacePattern(family, weight, italic);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        for (int f = 0; sorted != nullptr && f < sorted->nfont; ++f)
        {
            // Fontconfig's character set is consulted first because it needs no file; the
            // candidates that pass are then opened, and the face's own character map confirms the
            // glyph.
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[f], FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, character))
                continue;
            FontMatch candidate = MatchOf(sorted->fonts[f], weight, italic);
            if (!candidate.File.empty() && FileHasCharacterLocked(candidate, character))
            {
                match = candidate;
                match.Installed = true;
                break;
            }
        }
        if (sorted != nullptr)
            FcFontSetDestroy(sorted);
        FcPatternDestroy(pattern);
    }
    m_fallbackMatches.emplace(key, match);
    return match;
}

std::shared_ptr<FontInstance> FontDatabase::CreateFallbackFontLocked(const LOGFONT& logFont,
                                                                     char32_t character,
                                                                     const CString& preferredFace)
{
    const FontMatch match = FallbackMatchLocked(logFont, character, preferredFace);
    if (match.File.empty())
        return nullptr;
    // One font per face file and size, whichever faces it stands in for.
    const std::string key = '\x01' + match.File + '\n' + std::to_string(match.Index) + '\n' +
                            std::to_string(logFont.lfHeight) + '\n' + std::to_string(logFont.lfWeight) +
                            (logFont.lfItalic ? "i" : "r");
    // The byte 1 at the front of the key keeps these entries apart from those CreateFont puts in
    // the same map under a face name.
    return InstanceLocked(key, match, logFont);
}

bool FontDatabase::IsFontInstalled(const CString& faceName)
{
    LOGFONT logFont;
    const int length = std::min(faceName.GetLength(), LF_FACESIZE - 1);
    std::memcpy(logFont.lfFaceName, faceName.GetString(), static_cast<size_t>(length));
    logFont.lfWeight = FW_NORMAL;
    return MatchFont(logFont).Installed;
}

std::shared_ptr<FontFile> FontDatabase::OpenFileLocked(const std::string& file, int index)
{
    const auto key = std::make_pair(file, index);
    if (auto it = m_files.find(key); it != m_files.end())
        return it->second;
    if (m_library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, file.c_str(), index, &face) != 0)
        return nullptr;
    // Characters are looked up by Unicode value and glyphs are used as outlines, so a face lacking
    // either is refused.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(face))
    {
        FT_Done_Face(face);
        return nullptr;
    }
    auto opened = std::make_shared<FontFile>(face);
    m_files.emplace(key, opened);
    return opened;
}

std::shared_ptr<FontInstance> FontDatabase::CreateFont(const LOGFONT& requested)
{
    // Outline coordinates are 16.16 fixed point and advances 16-bit: heights from a damaged document
    // are bounded so that every glyph stays representable.
    constexpr LONG MaxFontHeight = 16384;
    LOGFONT logFont = requested;
    // The sign survives the limit: -20000 becomes -16384. It matters because ComputeTextMetrics
    // reads a positive height as the cell and a negative one as the em.
    logFont.lfHeight = std::clamp(logFont.lfHeight, -MaxFontHeight, MaxFontHeight);
    std::lock_guard lock(m_mutex);
    const FontMatch match = MatchLocked(logFont);
    if (!match.Installed)
        return nullptr;
    const std::string key = FaceNameUtf8(logFont) + '\n' + std::to_string(logFont.lfHeight) + '\n' +
                            std::to_string(logFont.lfWeight) + (logFont.lfItalic ? "i" : "r");
    return InstanceLocked(key, match, logFont);
}

std::shared_ptr<FontInstance> FontDatabase::InstanceLocked(const std::string& key, const FontMatch& match,
                                                           const LOGFONT& logFont)
{
    if (auto it = m_instances.find(key); it != m_instances.end())
        return it->second;
    std::shared_ptr<FontFile> file = OpenFileLocked(match.File, match.Index);
    if (!file)
        return nullptr;
    auto font = std::make_shared<FontInstance>(std::move(file), match, logFont);
    // A font that failed to set up is destroyed on this return, and its destructor takes the mutex
    // the caller already holds; this works because the mutex is recursive.
    if (!font->IsValid())
        return nullptr;
    // Word art uses a handful of sizes at a time; sizes nobody holds are dropped once many have piled up.
    constexpr size_t MaxCachedSizes = 256;
    // A use count of 1 means that the map is the sole holder. Fonts in use stay, so the map can
    // grow past 256 when all are held.
    if (m_instances.size() >= MaxCachedSizes)
        std::erase_if(m_instances, [](const auto& entry) { return entry.second.use_count() == 1; });
    m_instances.emplace(key, font);
    return font;
}

CStringArray FontDatabase::GetScalableFamilies()
{
    std::set<CString> names;
    {
        std::lock_guard lock(m_mutex);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
        for (int f = 0; fonts != nullptr && f < fonts->nfont; ++f)
        {
            // A family with a Chinese name is listed under it, as a Chinese system lists it.
            FcChar8* name = nullptr;
            FcChar8* chosen = nullptr;
            // The first name serves until one tagged zh-cn turns up: a font named SimSun in
            // English and 宋体 in Chinese is listed as 宋体.
            for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &name) == FcResultMatch; ++i)
            {
                FcChar8* lang = nullptr;
                const bool chinese =
                    FcPatternGetString(fonts->fonts[f], FC_FAMILYLANG, i, &lang) == FcResultMatch &&
                    FcStrCmpIgnoreCase(lang, reinterpret_cast<const FcChar8*>("zh-cn")) == 0;
                if (chosen == nullptr || chinese)
                    chosen = name;
                if (chinese)
                    break;
            }
            if (chosen == nullptr)
                continue;
            const QString family = QString::fromUtf8(reinterpret_cast<const char*>(chosen));
            const CString face = FromQString(family);
            // A listed name must fit lfFaceName with its terminator, at most 31 bytes, and convert
            // to the code page and back unchanged, so that it can be asked for later.
            if (!face.IsEmpty() && face.GetLength() < LF_FACESIZE && ToQString(face) == family)
                names.insert(face);
        }
        if (fonts != nullptr)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    const CStringArray aliases = GetDesignerFaceAliases();
    // An alias is listed if it leads to an installed font; the set drops names already present.
    for (const CString& alias : aliases)
        if (alias.GetLength() < LF_FACESIZE && IsFontInstalled(alias))
            names.insert(alias);
    CStringArray result;
    for (const CString& name : names)
        result.Add(name);
    return result;
}

void FontDatabase::ClearCaches()
{
    std::lock_guard lock(m_mutex);
    // Destroying the fonts here runs their destructors, which lock the same recursive mutex. Files
    // still used by a font held elsewhere stay open through its shared pointer.
    m_instances.clear();
    m_files.clear();
    m_matches.clear();
    m_fallbackMatches.clear();
}
