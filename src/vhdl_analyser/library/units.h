// What changes a library's units: obsolete marks, deletion and purging, the stored source text,
// and the script of recompilations that brings a library up to date.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files.h"

// A unit file being written into the working library: the new text goes beside the old file,
// which is replaced only once the new one is complete.
struct T_UnitWrite {
    T_FileReplacement mFile;
    std::string mUnit;
    int mKind = 0;
};

// The file to write the unit's new text to; null after a message when it cannot be made.
FILE *lib_BeginUnitFile(const std::string &inUnit, int inKind, T_UnitWrite &outWrite);
// Puts the complete file in place and enters the unit: a replaced primary unit's secondaries
// become obsolete, and the unit's file of another kind or obsolete state goes. False after a
// message; the library is then as it was.
bool lib_CommitUnitFile(T_UnitWrite &ioWrite);
void lib_AbandonUnitFile(T_UnitWrite &ioWrite);
// Copies the unit's file to its backup "__" name in the same directory; 0 when done.
int lib_BackupUnitFile(const std::string &inUnit, int inKind);
// While on, a "__" name that is not a unit finds the backup copy of the unit named without
// the prefix, under that unit's kind and obsolete state.
extern bool gLibBackupLookup;
void lib_EnableBackupLookup();
void lib_DisableBackupLookup();

void lib_MarkObsolete(size_t inIndex);
// 0 done, -1 unknown unit, 1 when a file could not be removed.
int lib_DeleteUnit(const std::string &inName, bool inWithSecondaries);
void lib_RemoveUnitSlot(size_t inIndex);
void lib_PurgeObsolete();
// The unit's stored source text and its terminator, followed by the run of one attribute byte
// per character and its terminator when the unit keeps one; "No text" when its file cannot be
// read.
std::string lib_ReadStoredSource(const std::string &inLibrary, const std::string &inUnit);
// Writes one recompile line per out-of-date unit to the script (none in check mode); 1 when
// anything needs recompiling.
int lib_UpdateLibrary(const std::string &inLibrary, const std::string &inUnit, FILE *inScript,
                      bool inCheckOnly);
