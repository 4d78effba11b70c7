// File-system paths: separators, the user's directories, absolute names and the lookup of
// names that reached us upper-cased.
#pragma once

#include <string>

// Paths read from netlists, pattern files and ini files may use '\' as well as '/'.
bool platform_IsSeparator(char inChar);
std::string platform_NormalizeSeparators(const char *inPath);
// True when the name has no directory part.
bool platform_IsBareName(const char *inPath);
// Index of the file-name part: just after the last separator, 0 when there is none.
size_t platform_FileNameStart(const std::string &inPath);
// The directory part without its final separator: "." for a bare name, "/" at the root.
std::string platform_ParentDir(const std::string &inPath);
std::string platform_JoinPath(const std::string &inDir, const std::string &inName);

// $HOME, else the password database.
std::string platform_GetHomeDir();
// The home directory of a named user; false when there is no such user.
bool platform_GetUserHomeDir(const char *inUser, std::string &outDir);
// $KORVA_CONFIG_DIR, else $XDG_CONFIG_HOME/korva, else ~/.config/korva.
std::string platform_GetConfigDir();
// $TMPDIR, else /tmp.
std::string platform_GetTempDir();

// Makes a path absolute against the working directory and removes "." and ".." lexically:
// no symbolic link is resolved and the file need not exist. False when the working directory
// cannot be read.
bool platform_MakeAbsolute(const char *inPath, std::string &outPath);
// Creates a directory and its missing parents.
bool platform_CreateDirectories(const std::string &inPath);

// The path itself when it exists, else the entry of its directory whose name matches the last
// component without regard to case (the first in name order). False when neither exists.
bool platform_FindFileIgnoringCase(const char *inPath, std::string &outPath);
