/*
 * Wraps POSIX calls for directories, paths and the working directory, reporting success through
 * the return value and handing text back through reference parameters. The functions do not call
 * one another and keep no state of their own, though the working directory they read and change
 * belongs to the whole process. Only the private runtime directory takes several steps: it walks a
 * relative path level by level and checks one level before making the next.
 */
#include "platform/directories.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

bool platform_ListDirectory(const std::string &inDir, std::vector<std::string> &outNames) {
    outNames.clear();
    DIR *stream = opendir(inDir.c_str());
    if (stream == nullptr)
        return false;
    while (const dirent *entry = readdir(stream))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            outNames.emplace_back(entry->d_name);
    closedir(stream);
    std::sort(outNames.begin(), outNames.end());
    return true;
}

bool platform_IsDirectory(const std::string &inPath) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts as one; a failed lookup reads
    // as false.
    return stat(inPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

long long platform_FileSize(const std::string &inPath) {
    struct stat info;
    return stat(inPath.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool platform_ResolvePath(const std::string &inPath, std::string &outPath) {
    // Given a null buffer, realpath allocates the result itself, hence the free once it is copied.
    char *resolved = realpath(inPath.c_str(), nullptr);
    if (resolved == nullptr)
        return false;
    outPath = resolved;
    free(resolved);
    return true;
}

bool platform_GetWorkingDir(std::string &outDir) {
    std::string buffer(PATH_MAX, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    // Going through the C string drops the zero padding behind the path.
    outDir = buffer.c_str();
    return true;
}

bool platform_SetWorkingDir(const std::string &inDir) {
    return chdir(inDir.c_str()) == 0;
}

bool platform_PrivateRuntimeDir(const std::string &inRelative, std::string &outDir,
                                std::string &outReason) {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        outReason = "XDG_RUNTIME_DIR does not name the user's runtime directory";
        return false;
    }
    outDir = runtime;
    size_t start = 0;
    while (start < inRelative.size()) {
        size_t end = inRelative.find('/', start);
        if (end == std::string::npos)
            end = inRelative.size();
        // Empty pieces are skipped, so "a//b/" yields just the levels "a" and "b".
        if (end > start) {
            outDir += "/" + inRelative.substr(start, end - start);
            // The result is ignored because an existing level is normal; the check below judges
            // new and old levels alike.
            mkdir(outDir.c_str(), 0700);
            struct stat status;
            // lstat does not follow a link, so a symbolic link fails the directory test. Mode 0700
            // passes the mask, 0750 does not.
            if (lstat(outDir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
                status.st_uid != getuid() || (status.st_mode & 0077) != 0) {
                outReason = "'" + outDir + "' is not a directory that only you may enter";
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}
