// Temporary files and whole-file replacement.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Creates a new, empty file with a unique name "<dir>/<prefix>XXXXXX<suffix>" (mkstemps) and
// returns its path; false when none could be made.
bool platform_CreateTempFile(const std::string &inDir, const char *inPrefix, const char *inSuffix,
                             std::string &outPath);

// A file being rewritten: the new contents go to a temporary file beside the target, which is
// renamed over the target only once it is completely written, so a failure never loses the
// original.
struct T_FileReplacement {
    std::string mTarget;
    std::string mTemporary;
    FILE *mFile;
};

// Opens the temporary file for binary writing; false (errno set) when it cannot be made.
bool platform_BeginReplacement(const char *inTarget, T_FileReplacement &outReplacement);
// A file that has no earlier version to keep: it is created for binary writing under its own
// name, exclusively (false with errno EEXIST when it exists), and committing it closes it; a
// failure or an abandon removes it again.
bool platform_BeginNewFile(const char *inTarget, T_FileReplacement &outReplacement);
// Flushes and closes the temporary file, gives it the target's permission bits (or the
// default ones for a new file) and renames it over the target. On failure the temporary file
// is deleted, the target stays as it was and errno tells why.
bool platform_CommitReplacement(T_FileReplacement &ioReplacement);
// Deletes the temporary file; the target stays as it was.
void platform_AbandonReplacement(T_FileReplacement &ioReplacement);

// Netlist, pattern and library text is read from regular files of at most this size.
constexpr int64_t kPlatformMaximumTextSize = 1024LL * 1024 * 1024;
// Opens such a file for reading: the descriptor, or -1 with errno set, or with the reason for
// the refusal of a device, a pipe or a larger file ("not a regular file", "larger than 1 GB").
int platform_OpenTextFile(const char *inPath, const char **outRefusal);
