// The zip archive of a circuit's files (.ARCHIVE): the netlist, the pattern file, the library
// and include files and the load report.
#pragma once

#include <cstdint>

struct T_Archive;

// The archive created at the path, or null after a warning.
T_Archive *archive_Create(const char *inPath);
// Adds a file under its path relative to the circuit directory; a null archive does nothing.
void archive_AddFile(T_Archive *ioArchive, const char *inPath, const char *inDescription,
                     const char *inPassword);
// Closes and frees the archive.
void archive_Close(T_Archive *ioArchive);
