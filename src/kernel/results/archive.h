// The zip archive of a circuit's files (.ARCHIVE): the netlist, the pattern file, the library
// and include files and the load report.
#pragma once

#include <cstdint>
#include <string>

struct T_Archive;

// A new archive at the path (it replaces a file of that name when it is closed), or null after
// a warning.
T_Archive *archive_Create(const char *inPath);
// The existing archive at the path, opened to add entries, or null after a warning.
T_Archive *archive_OpenForAppend(const char *inPath);
// Adds a file, named after its path (or after the entry path when one is given) relative to
// the circuit's directory, encrypted when a password is given; 1 when added, 0 after a warning
// (or for a null archive).
int16_t archive_AddFile(T_Archive *ioArchive, const char *inPath, const char *inDescription,
                        const char *inPassword, const char *inEntryPath = nullptr);
// Closes the archive, puts it in place and frees the record.
void archive_Close(T_Archive *ioArchive);

// The entry name of a file: relative to the circuit's directory when it lies below it, and
// never absolute nor with a ".." component.
std::string archive_EntryName(const char *inCircuit, const char *inPath);
// The absolute path as a path from the directory, with ".." steps for what lies above it.
std::string archive_PathFrom(const std::string &inDirectory, const std::string &inPath);
