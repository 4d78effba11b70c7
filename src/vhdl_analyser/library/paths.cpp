// Path forms of the library manager: expansion, absolute paths and the relative form in which
// a library stores the path of a library it references.
#include "vhdl_analyser/library/paths.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "vhdl_analyser/semantics_sm/messages.h"

namespace {

// Brings library paths to one absolute form, so that two spellings of a directory can be compared
// as strings. Text passes through variable expansion, separator normalization, a cut at the first
// control character and finally this step, which drops trailing slashes but keeps a lone "/", and
// returns its input unchanged when the platform cannot make it absolute. Joining and making
// relative are opposite operations, both measured from the parent directory of the base path.
std::string paths_Normalize(const std::string &inPath) {
    std::string absolute;
    if (!platform_MakeAbsolute(inPath.c_str(), absolute))
        return inPath;
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

std::vector<std::string> paths_Components(const std::string &inPath) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < inPath.size()) {
        size_t end = inPath.find('/', start);
        if (end == std::string::npos)
            end = inPath.size();
        if (end > start)
            parts.push_back(inPath.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string paths_DirectoryOf(const std::string &inBase) {
    std::string base = lib_MakeAbsolutePath(inBase.c_str());
    return platform_ParentDir(base);
}

} // namespace

std::string lib_ExpandPathVariables(const char *inText) {
    std::string result;
    const char *scan = inText;
    // Only variables and a leading "~" are expanded: nothing in a path is ever evaluated.
    if (scan[0] == '~' && (scan[1] == '\0' || scan[1] == '/' || scan[1] == '\\')) {
        result = platform_GetHomeDir();
        scan++;
    }
    while (*scan != '\0') {
        if (*scan != '$') {
            result += *scan++;
            continue;
        }
        const char *end = scan + 1;
        // The name ends at any of these characters, so "$LIBS/ieee" looks up LIBS. An unset
        // variable, or a "$" with no name after it, is copied as written, and an inserted value is
        // not scanned again.
        while (*end != '\0' && strchr(".$ /\\\t\n", *end) == nullptr)
            end++;
        std::string name(scan + 1, end);
        const char *value = name.empty() ? nullptr : getenv(name.c_str());
        result += value != nullptr ? std::string(value) : std::string(scan, end);
        scan = end;
    }
    return result;
}

std::string lib_MakeAbsolutePath(const char *inName) {
    if (inName == nullptr || inName[0] == '\0')
        return std::string();
    std::string name = platform_NormalizeSeparators(lib_ExpandPathVariables(inName).c_str());
    size_t control = 0;
    // The unsigned comparison keeps bytes above 0x7F, as in UTF-8 names; only a control character
    // such as a line end cuts the name.
    while (control < name.size() && static_cast<unsigned char>(name[control]) >= ' ')
        control++;
    return paths_Normalize(name.substr(0, control));
}

std::string lib_JoinPath(const char *inName, const std::string &inBase) {
    if (inName == nullptr || inName[0] == '\0')
        return std::string();
    if (inName[0] == '$' || inName[0] == '/' || inName[0] == '\\' || inName[0] == '~')
        return lib_MakeAbsolutePath(inName);
    std::string joined = paths_DirectoryOf(inBase) + "/" + platform_NormalizeSeparators(inName);
    return lib_MakeAbsolutePath(joined.c_str());
}

std::string lib_MakeRelativePath(const std::string &inPath, const std::string &inBase) {
    // Paths still to be expanded stay as written; absolute ones are re-expressed.
    if (inPath.empty() || inPath[0] == '~' || inPath[0] == '$')
        return inPath;
    std::string target = lib_MakeAbsolutePath(inPath.c_str());
    std::vector<std::string> from = paths_Components(paths_DirectoryOf(inBase));
    std::vector<std::string> to = paths_Components(platform_ParentDir(target));
    std::string last = target.substr(platform_FileNameStart(target));
    // For "/p/libs/ieee" and base "/p/work/main" only "p" is shared: one "../" leaves "work", then
    // "libs/" and "ieee" follow, giving "../libs/ieee". The last component is held apart, so it is
    // not counted as shared.
    size_t shared = 0;
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared])
        shared++;
    std::string relative;
    for (size_t i = shared; i < from.size(); i++)
        relative += "../";
    for (size_t i = shared; i < to.size(); i++)
        relative += to[i] + "/";
    return relative + last;
}
