/*
 * Keeps its own count of uses over dlopen, dlsym and dlclose. A load turns its name into one or
 * two candidate paths and opens them in order until one succeeds; the handle then enters a map
 * that freeing and symbol lookup consult before they call the loader. Failed loads and frees leave
 * their text in one string, which a later success does not clear. The module path queries stand
 * apart: they ask about objects already in the process and leave the counts alone.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

#include "platform/paths.h"

namespace {

// Uses per open handle. An entry appears with the first load and is erased at the last free, so a
// handle found here has a count of at least 1.
std::map<void *, int> sUseCounts;
std::string sLastError;

void keepError(const char *inText) {
    sLastError = inText != nullptr ? inText : "";
}

bool hasDllExtension(const std::string &inPath) {
    // The size test wants at least one character before the ending: "a.dll" passes, a bare ".dll"
    // does not.
    return inPath.size() > 4 && strcasecmp(inPath.c_str() + inPath.size() - 4, ".dll") == 0;
}

void *openOne(const std::string &inPath) {
    std::string path = inPath;
    std::string found;
    // A bare name goes to dlopen unchanged, which then searches the library path for it; a name
    // with a directory part is opened at that place.
    if (!platform_IsBareName(path.c_str()) && platform_FindFileIgnoringCase(path.c_str(), found))
        path = found;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

void *platform_LoadLibrary(const char *inPath) {
    if (inPath == nullptr || inPath[0] == '\0') {
        keepError("no library name given");
        return nullptr;
    }
    std::string path = platform_NormalizeSeparators(inPath);
    std::vector<std::string> candidates{path};
    // "dir/Foo.DLL" also yields "dir/Foo.so". When both fail, the error kept is that of the
    // second.
    if (hasDllExtension(path))
        candidates.push_back(path.substr(0, path.size() - 4) + ".so");
    for (const std::string &candidate : candidates) {
        void *handle = openOne(candidate);
        if (handle != nullptr) {
            // The loader counts every open; ours are the counted uses, so that one close
            // at the last use unloads the library.
            if (sUseCounts[handle]++ > 0)
                dlclose(handle);
            return handle;
        }
        keepError(dlerror());
    }
    return nullptr;
}

int platform_FreeLibrary(void *inHandle) {
    auto use = sUseCounts.find(inHandle);
    if (use == sUseCounts.end()) {
        keepError("invalid library handle");
        return 0;
    }
    // After two loads of one library the count is 2: the first free lowers it to 1 and stops here,
    // the second reaches 0 and closes.
    if (--use->second > 0)
        return 1;
    // The entry goes before the close, so the handle is no longer ours even when dlclose fails.
    sUseCounts.erase(use);
    if (dlclose(inHandle) != 0) {
        keepError(dlerror());
        return 0;
    }
    return 1;
}

void *platform_FindSymbol(void *inHandle, const char *inName) {
    if (inHandle == nullptr || sUseCounts.count(inHandle) == 0)
        return nullptr;
    return dlsym(inHandle, inName);
}

const std::string &platform_GetLibraryError() {
    return sLastError;
}

std::string platform_GetOwnModulePath() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&platform_GetOwnModulePath), &info) == 0 ||
        info.dli_fname == nullptr)
        return "";
    return info.dli_fname;
}

namespace {

// The base of a module name: its file-name part without a ".so" or ".dll" ending.
std::string libraryModuleBase(const std::string &inName) {
    // "lib\Foo.DLL" gives "Foo". One ending at most is removed, so "a.dll.so" gives "a.dll".
    std::string base = inName.substr(platform_FileNameStart(inName));
    for (const char *ending : {".so", ".dll"}) {
        size_t length = strlen(ending);
        if (base.size() > length && strcasecmp(base.c_str() + base.size() - length, ending) == 0)
            return base.substr(0, base.size() - length);
    }
    return base;
}

} // namespace

std::string platform_GetModulePath(const char *inName) {
    if (inName != nullptr && *inName != '\0') {
        std::string wanted = libraryModuleBase(inName);
        std::string found;
        // Captures nothing, so that it converts to the plain function pointer dl_iterate_phdr
        // takes; the wanted and found names travel through ioData. Returning 0 goes on to the next
        // object, 1 ends the walk.
        auto visit = [](dl_phdr_info *inInfo, size_t, void *ioData) -> int {
            auto *search = static_cast<std::pair<std::string *, std::string *> *>(ioData);
            if (inInfo->dlpi_name == nullptr || *inInfo->dlpi_name == '\0')
                return 0;
            if (libraryModuleBase(inInfo->dlpi_name) != *search->first)
                return 0;
            *search->second = inInfo->dlpi_name;
            return 1;
        };
        std::pair<std::string *, std::string *> search(&wanted, &found);
        dl_iterate_phdr(visit, &search);
        if (!found.empty())
            return found;
    }
    char path[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}
