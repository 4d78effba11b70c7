// Directories: listing, kinds of entries and the working directory.
#pragma once

#include <string>
#include <vector>

// The names of a directory's entries other than "." and "..", in byte order; false when the
// directory cannot be read.
bool platform_ListDirectory(const std::string &inDir, std::vector<std::string> &outNames);
bool platform_IsDirectory(const std::string &inPath);
// Size in bytes, -1 when the path does not exist.
long long platform_FileSize(const std::string &inPath);
// The path with every symbolic link resolved; false when it does not exist.
bool platform_ResolvePath(const std::string &inPath, std::string &outPath);

bool platform_GetWorkingDir(std::string &outDir);
bool platform_SetWorkingDir(const std::string &inDir);

// The directory of that relative path under the user's runtime directory ($XDG_RUNTIME_DIR),
// each level made when missing and required to be the user's own, which only the user may
// enter: the place of sockets between the user's programs. False with the reason otherwise.
bool platform_PrivateRuntimeDir(const std::string &inRelative, std::string &outDir,
                                std::string &outReason);
