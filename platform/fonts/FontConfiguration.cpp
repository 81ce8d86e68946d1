/*
 * Finds the designer's fontconfig file, makes it current in fontconfig and reads the alias names
 * out of it. Loading and alias reading both go through FindDesignerFontConfiguration, so they look
 * for the file by the same rules. Loading runs at most once per process and its result is
 * remembered; the alias list is parsed anew from the file on each call.
 */
#include "platform/fonts/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <QFile>
#include <QXmlStreamReader>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace
{

bool IsFile(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The link /proc/self/exe gives the program's own path whatever the working directory is; an empty
// path means it could not be read.
std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

std::string FindDesignerFontConfiguration()
{
    if (const char* env = std::getenv("FONTCONFIG_FILE"); env != nullptr && *env != '\0' && IsFile(env))
        return env;
    const std::filesystem::path folder = ProgramFolder();
    if (folder.empty())
        return {};
    for (const char* name : {"fonts.conf", "res/fonts.conf"})
        if (IsFile(folder / name))
            return (folder / name).string();
    return {};
}

bool LoadDesignerFontConfiguration()
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(
        once,
        []
        {
            const std::string path = FindDesignerFontConfiguration();
            if (path.empty())
                return;
            // The new configuration is parsed and its font list built before it becomes current,
            // so a failure there leaves the one in use untouched.
            FcConfig* config = FcConfigCreate();
            if (config == nullptr)
                return;
            if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
                !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config))
            {
                FcConfigDestroy(config);
                return;
            }
            FcConfigDestroy(config); // the current configuration holds its own reference
            setenv("FONTCONFIG_FILE", path.c_str(), 0);
            loaded = true;
        });
    return loaded;
}

CStringArray GetDesignerFaceAliases()
{
    CStringArray aliases;
    const std::string path = FindDesignerFontConfiguration();
    if (path.empty())
        return aliases;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return aliases;
    QXmlStreamReader xml(&file);
    int aliasDepth = -1; // element depth of the open <alias>, -1 outside one
    // Counts the open elements: in fontconfig/alias/family the alias is at 2 and its family at 3.
    // Families nested deeper, such as those inside prefer, fail the depth test and are passed
    // over.
    int depth = 0;
    bool haveFamily = false;
    // A parse error also ends the loop, so the aliases read up to it are returned.
    while (!xml.atEnd())
    {
        xml.readNext();
        if (xml.isStartElement())
        {
            ++depth;
            if (xml.name() == u"alias")
            {
                aliasDepth = depth;
                haveFamily = false;
            }
            else if (aliasDepth >= 0 && depth == aliasDepth + 1 && xml.name() == u"family" && !haveFamily)
            {
                haveFamily = true;
                const QString name = xml.readElementText().trimmed();
                --depth; // readElementText consumed the end element
                const CString face = FromQString(name);
                if (!name.isEmpty() && ToQString(face) == name)
                    aliases.Add(face);
            }
        }
        else if (xml.isEndElement())
        {
            if (depth == aliasDepth)
                aliasDepth = -1;
            --depth;
        }
    }
    return aliases;
}
