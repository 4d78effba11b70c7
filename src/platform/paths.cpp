/*
 * Turns path text into a common '/' form, splits and joins it, and builds the file-system
 * operations on those helpers. The home, configuration and temporary directories come from
 * environment variables with fixed fallbacks, read anew at each call. Making a path absolute works
 * on text apart from reading the working directory, while creating directories and the lookup
 * without regard to case consult the disk. No state is kept between calls.
 */
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An unset variable and an empty one look alike to the callers, so both lead to the next fallback.
std::string environmentValue(const char *inName) {
    const char *value = getenv(inName);
    return value != nullptr ? value : "";
}

bool pathExists(const std::string &inPath) {
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as missing.
    return stat(inPath.c_str(), &info) == 0;
}

} // namespace

bool platform_IsSeparator(char inChar) {
    return inChar == '/' || inChar == '\\';
}

std::string platform_NormalizeSeparators(const char *inPath) {
    std::string path = inPath;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool platform_IsBareName(const char *inPath) {
    for (const char *p = inPath; *p != '\0'; p++)
        if (platform_IsSeparator(*p))
            return false;
    return true;
}

size_t platform_FileNameStart(const std::string &inPath) {
    // "a/b" gives 2. "a/" gives 2 as well, which is its size, so the file-name part is then empty.
    size_t separator = inPath.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

std::string platform_ParentDir(const std::string &inPath) {
    size_t start = platform_FileNameStart(inPath);
    if (start == 0)
        return ".";
    // "/x" has its name at 1 and keeps the "/"; "a/b" has it at 2 and gives "a".
    return start == 1 ? inPath.substr(0, 1) : inPath.substr(0, start - 1);
}

std::string platform_JoinPath(const std::string &inDir, const std::string &inName) {
    if (!inDir.empty() && platform_IsSeparator(inDir.back()))
        return inDir + inName;
    return inDir + "/" + inName;
}

std::string platform_GetHomeDir() {
    std::string home = environmentValue("HOME");
    if (!home.empty())
        return home;
    const passwd *entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

bool platform_GetUserHomeDir(const char *inUser, std::string &outDir) {
    const passwd *entry = getpwnam(inUser);
    if (entry == nullptr || entry->pw_dir == nullptr)
        return false;
    outDir = entry->pw_dir;
    return true;
}

std::string platform_GetConfigDir() {
    // This directory is used as it stands, while the XDG one is a base that gets a "korva" folder
    // of its own.
    std::string dir = environmentValue("KORVA_CONFIG_DIR");
    if (!dir.empty())
        return dir;
    dir = environmentValue("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (!dir.empty() && dir[0] == '/')
        return platform_JoinPath(dir, "korva");
    return platform_JoinPath(platform_GetHomeDir(), ".config/korva");
}

std::string platform_GetTempDir() {
    std::string dir = environmentValue("TMPDIR");
    return dir.empty() ? "/tmp" : dir;
}

bool platform_MakeAbsolute(const char *inPath, std::string &outPath) {
    std::string path = platform_NormalizeSeparators(inPath);
    // Noted before the split below, which drops empty parts and with them the final separator.
    bool trailingSeparator = !path.empty() && path.back() == '/';
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(4096);
        // ERANGE means the buffer is too small, so it doubles (4096, 8192 and so on); other errors
        // end the attempt.
        while (getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE)
                return false;
            cwd.resize(cwd.size() * 2);
        }
        path = std::string(cwd.data()) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // ".." removes the part before it, and at the root it has nothing to remove. With "/w" as
        // working directory, "a/../b/" becomes "/w/a/../b/", leaves the parts "w" and "b", and
        // ends as "/w/b/".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    outPath.clear();
    for (const std::string &part : parts)
        outPath += "/" + part;
    // With no parts left the result is the root, and a single "/" is added even when the input
    // also ended in one.
    if (outPath.empty() || trailingSeparator)
        outPath += "/";
    return true;
}

bool platform_CreateDirectories(const std::string &inPath) {
    if (inPath.empty())
        return false;
    struct stat info;
    // Something that exists settles the answer: true for a directory, false for a file in its
    // place.
    if (stat(inPath.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Parents are made first, each call cutting one component, until an existing directory, a
    // relative first component or the root is reached.
    size_t slash = inPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !platform_CreateDirectories(inPath.substr(0, slash)))
        return false;
    // EEXIST counts as success: another process may have made the directory since the stat, and
    // for "x/y/" the recursion has already made "x/y".
    return mkdir(inPath.c_str(), 0777) == 0 || errno == EEXIST;
}

bool platform_FindFileIgnoringCase(const char *inPath, std::string &outPath) {
    std::string path = platform_NormalizeSeparators(inPath);
    if (pathExists(path)) {
        outPath = path;
        return true;
    }
    std::string name = path.substr(platform_FileNameStart(path));
    if (name.empty())
        return false;
    DIR *stream = opendir(platform_ParentDir(path).c_str());
    if (stream == nullptr)
        return false;
    std::string best;
    while (const dirent *entry = readdir(stream)) {
        // Keeping the smallest name in byte order makes the choice independent of the order
        // readdir gives: "DATA.TXT" wins over "Data.txt".
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    closedir(stream);
    if (best.empty())
        return false;
    // The directory part is kept as written, so a bare name stays bare and does not gain a "./".
    outPath = path.substr(0, platform_FileNameStart(path)) + best;
    return true;
}
