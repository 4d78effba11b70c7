/*
 * Cuts paths at the file name and its dot, and takes directories from FullPath, whose failure
 * DirectoryOf passes on as empty text.
 */
#include "kit_paths.h"

#include "platform/directories.h"
#include "platform/paths.h"

std::string ChangeExtension(const std::string &inPath, const std::string &inExtension) {
    size_t name = platform_FileNameStart(inPath);
    size_t dot = inPath.rfind('.');
    // A dot before the file name belongs to a directory: "a.b/c" with ".x" gives "a.b/c.x".
    if (dot == std::string::npos || dot < name)
        return inPath + inExtension;
    return inPath.substr(0, dot) + inExtension;
}

std::string FileNamePart(const std::string &inPath) {
    return inPath.substr(platform_FileNameStart(inPath));
}

std::string FullPath(const std::string &inPath) {
    std::string full;
    if (inPath.empty() ||
        !platform_MakeAbsolute(platform_NormalizeSeparators(inPath.c_str()).c_str(), full))
        return "";
    return full;
}

std::string DirectoryOf(const std::string &inPath) {
    std::string full = FullPath(inPath);
    return full.empty() ? "" : platform_ParentDir(full);
}

bool ChangeToDirectoryOf(const std::string &inPath) {
    // A bare name already refers to the working directory.
    if (platform_IsBareName(inPath.c_str()))
        return true;
    return platform_SetWorkingDir(DirectoryOf(inPath));
}
