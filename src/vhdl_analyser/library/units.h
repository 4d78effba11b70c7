// What changes a library's units: obsolete marks, deletion and purging, the stored source text,
// and the script of recompilations that brings a library up to date.
#pragma once

#include <cstdio>
#include <string>

void lib_MarkObsolete(size_t inIndex);
// 0 done, -1 unknown unit, 1 when a file could not be removed.
int lib_DeleteUnit(const std::string &inName, bool inWithSecondaries);
void lib_RemoveUnitSlot(size_t inIndex);
void lib_PurgeObsolete();
// The unit's stored source text up to its end, "No text" when its file cannot be read.
std::string lib_ReadStoredSource(const std::string &inLibrary, const std::string &inUnit);
// Writes one recompile line per out-of-date unit to the script (none in check mode); 1 when
// anything needs recompiling.
int lib_UpdateLibrary(const std::string &inLibrary, const std::string &inUnit, FILE *inScript,
                      bool inCheckOnly);
