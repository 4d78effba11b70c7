/*
 * Tests files by stat and by extension, derives output names from the session's netlist and builds
 * absolute paths. The tests of file kind go through hasOneOf to file_HasExtension.
 * platform_GetKernelPath asks the dynamic loader for a file name and lets platform_GetFullPath
 * complete it. Paths are handled as text with '/' as the separator, and links are not resolved.
 */
#include "kernel/core/files_standin.h"

#include <dlfcn.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/shell/session.h"

// STANDIN: these arrive with the platform layer and the kernel core's path services.

namespace {

constexpr char kSeparator = '/';

bool hasOneOf(const char *inPath, std::initializer_list<const char *> inExtensions) {
    for (const char *extension : inExtensions)
        if (file_HasExtension(inPath, extension) >= 0)
            return true;
    return false;
}

} // namespace

int16_t file_Exists(const char *inPath) {
    struct stat status;
    return stat(inPath, &status) == 0 && !S_ISDIR(status.st_mode);
}

int16_t file_IsDirectory(const char *inPath) {
    struct stat status;
    return stat(inPath, &status) == 0 && S_ISDIR(status.st_mode);
}

int32_t file_GetModificationTime(const char *inPath) {
    struct stat status;
    return stat(inPath, &status) == 0 ? static_cast<int32_t>(status.st_mtime) : -1;
}

int16_t file_EnsureDirectory(const char *inPath) {
    // mkdir makes one level only and fails when a file has the name, which gives 0.
    return file_IsDirectory(inPath) || mkdir(inPath, 0777) == 0;
}

int16_t file_HasExtension(const char *inPath, const char *inExtension) {
    if (inPath == nullptr)
        return -1;
    const char *dot = strrchr(inPath, '.');
    // The extension is compared with its dot and without regard to case: "A.CIR" matches ".cir" at
    // position 1.
    if (dot == nullptr || strcasecmp(dot, inExtension) != 0)
        return -1;
    return static_cast<int16_t>(dot - inPath);
}

int16_t file_IsNetlist(const char *inPath) {
    return hasOneOf(inPath, {".nsx", ".cir", ".sp"});
}
int16_t file_IsNsxNetlist(const char *inPath) {
    return hasOneOf(inPath, {".nsx"});
}
int16_t file_IsPatternFile(const char *inPath) {
    return hasOneOf(inPath, {".pat"});
}
int16_t file_IsWaveformFile(const char *inPath) {
    return hasOneOf(inPath,
                    {".tmf", ".amf", ".nmf", ".omf", ".dmf", ".dat", ".icd", ".spi3", ".raw"});
}
int16_t file_IsBinaryHistoryFile(const char *inPath) {
    return hasOneOf(inPath, {".bhf"});
}

void file_BuildOutputFileName(char *outPath, const char *inSuffix) {
    std::string netlist = gSession.mNetlist;
    size_t dot = netlist.rfind('.');
    size_t slash = netlist.rfind(kSeparator);
    // A dot before the last slash belongs to a directory and is kept.
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? netlist.substr(0, dot)
                           : netlist;
    std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    // The netlist "/w/amp.cir" with ".tmf" gives "/w/amp-korva/amp.tmf". outPath must hold 1024
    // bytes; a longer name is cut to fit.
    snprintf(outPath, 1024, "%s-korva%c%s%s", stem.c_str(), kSeparator, base.c_str(), inSuffix);
}

int16_t platform_GetFullPath(const char *inPath, char *outPath, int32_t inSize) {
    std::string path;
    // An absolute path skips the working directory. The separator added below then doubles its
    // first one, which the loop drops as an empty part.
    if (inPath[0] != kSeparator) {
        char directory[4096];
        if (getcwd(directory, sizeof directory) == nullptr)
            return 0;
        path = directory;
    }
    path += kSeparator;
    path += inPath;
    std::string result;
    size_t start = 0;
    // Takes one part per pass: "/w/a/../b.cir" grows to "/w", then "/w/a", shrinks to "/w" and
    // ends as "/w/b.cir". The last part sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find(kSeparator, start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // At the root the result is empty, so ".." erases nothing and cannot climb higher.
            size_t last = result.rfind(kSeparator);
            result.erase(last == std::string::npos ? 0 : last);
        } else if (!part.empty() && part != ".") {
            result += kSeparator;
            result += part;
        }
        start = end + 1;
    }
    if (result.empty())
        result = kSeparator;
    // Equal length is refused too, which leaves strcpy room for the terminator.
    if (result.size() >= static_cast<size_t>(inSize))
        return 0;
    strcpy(outPath, result.c_str());
    return 1;
}

// The string belongs to the environment or to getpwuid's own storage: the caller must not free it,
// and later calls may change it.
const char *platform_GetHomeDirectory() {
    const char *home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    const struct passwd *entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : "/";
}

int16_t platform_GetKernelPath(char *outPath, int32_t inSize) {
    Dl_info info;
    // Looks up the function's own address, which finds the library or program that holds this
    // code.
    if (dladdr(reinterpret_cast<void *>(&platform_GetKernelPath), &info) == 0 ||
        info.dli_fname == nullptr)
        return 0;
    return platform_GetFullPath(info.dli_fname, outPath, inSize);
}
