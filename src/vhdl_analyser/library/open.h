// Open libraries: their records, mapping tables and unit tables, and the report callback through
// which an opened library names its logical libraries and units.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using T_Mapping = std::pair<std::string, std::string>;

struct T_UnitEntry {
    uint32_t mIndex;
    T_UnitEntry *mNext;
    T_UnitEntry *mNextSecondary;
};

constexpr int kLibraryBuckets = 1023;

struct T_LibraryEntry {
    std::string mLogicalName;
    std::string mPath;
    T_LibraryEntry *mAliasTarget = nullptr;
    std::vector<std::string> mUnitNames;
    std::vector<std::string> mPrimaryNames;
    std::vector<int8_t> mKinds;
    T_UnitEntry *mBuckets[kLibraryBuckets] = {};
    uint32_t mLibraryWord = 0;
    std::vector<T_Mapping> mMappings;
    size_t mGlobalCount = 0; // leading pairs copied from the setting file
    bool mDirty = false;
    // What the mappings give, kept until they change: the earlier name a name shares its
    // directory with (lib_FindSameLibraryName; empty: none) and the absolute directories of
    // logical names (lib_LogicalLibraryPath).
    std::map<std::string, std::string> mTwins;
    std::map<std::string, std::string> mDirectories;
};

// Name, second text (primary, or physical path for "L"), kind text.
using T_LibraryReport = void (*)(const char *inName, const char *inSecond, const char *inKind);

extern std::vector<T_LibraryEntry *> gOpenLibraries;
extern std::vector<T_Mapping> gGlobalMappings;
extern std::string gSettingFilePath;

T_LibraryEntry *lib_OpenLibrary(const std::string &inLogicalName, const std::string &inPath,
                                T_LibraryReport inReport, bool inIsWork, bool inRegister,
                                bool inScanUnits, bool inGrouped);
T_LibraryEntry *lib_OpenWorkLibrary(const std::string &inPath, T_LibraryReport inReport);
T_LibraryEntry *lib_OpenWorkLibraryGrouped(const std::string &inPath, T_LibraryReport inReport);
T_LibraryEntry *lib_OpenWorkLibraryQuiet(const std::string &inPath);
T_LibraryEntry *lib_OpenLibraryByName(const std::string &inName, T_LibraryReport inReport);
// The working library for "WORK", else the library opened by name without a report.
T_LibraryEntry *lib_OpenLibraryQuiet(const std::string &inName);
// The unit's kind without its obsolete sign; 0 when the library or the unit is unknown.
int lib_UnitKindOf(const std::string &inLibrary, const std::string &inUnit);
// The merged mapping table of a library, read without registering it; false when refused.
bool lib_ReadLibraryMappings(const std::string &inPath, std::vector<T_Mapping> &outMappings);
T_LibraryEntry *lib_FindOpenLibrary(const std::string &inLogicalName, T_LibraryReport inReport);
T_LibraryEntry *lib_WorkLibrary();
int lib_CloseAllLibraries();
void lib_RewriteIndex(T_LibraryEntry *inLibrary, bool inIsWork);
void lib_SaveWorkIndex();
int lib_CloseWorkLibrary();
bool lib_CheckStamps(const std::string &inPath, uint32_t inVersion, uint32_t inLanguage,
                     uint32_t inCompilerKind);
T_UnitEntry *lib_FindUnitEntry(const T_LibraryEntry *inLibrary, const std::string &inName);
// Enters a unit at the end of the table, or after its primary's secondaries when grouped.
uint32_t lib_AddUnit(T_LibraryEntry *inLibrary, const std::string &inName,
                     const std::string &inPrimary, int8_t inKind, bool inGrouped);
// The working library's unit matching the name; -1, or -(n + 1) for an ambiguous prefix.
int lib_FindUnit(const char *inName, std::string &outName);
// The last analysed architecture of the entity, empty when there is none.
std::string lib_LastCompiledArchitecture(const std::string &inLibrary, const std::string &inEntity);

// Mapping tables and the setting file.
// While the loader loads the dependencies of a unit of another library, "WORK" in them means
// that library: the WORK alias.
extern std::string gLibWorkAlias;
std::string lib_ResolveWorkName(const std::string &inName);
// The name under which a library that shares its directory with the working library ("WORK")
// or with an earlier mapping of its table is known; false when it has no such twin.
bool lib_FindSameLibraryName(const std::string &inName, std::string &outCanonical);
std::string lib_PhysicalNameOf(const std::string &inName);
// The absolute directory of a logical name the working library knows ("WORK" is its own);
// fatal for any other name.
std::string lib_LogicalLibraryPath(const std::string &inName);
// "WORK" and the logical names the working library maps.
bool lib_IsKnownLibraryName(const std::string &inName);
// The working library among the open ones, its mappings and units reported.
T_LibraryEntry *lib_FindOpenWorkLibrary(T_LibraryReport inReport);
void lib_SetMapping(const std::string &inName, const std::string &inPath);
int lib_AddReference(const std::string &inBase, const std::string &inName,
                     const std::string &inPath);
int lib_RemoveMapping(const std::string &inName);
void lib_SetGlobalMapping(const std::string &inName, const std::string &inPath);
int lib_RemoveGlobalMapping(const std::string &inName);
void lib_LoadSettings(std::string &outWorkLibrary);
int lib_ReadSettingFile(const std::string &inPath, std::string &outWorkLibrary);
bool lib_SaveSettings(const std::string &inWorkPath);
bool lib_SaveSettingsAll();
bool lib_WriteSettingFile(const std::string &inPath, const std::string &inWorkPath,
                          bool inMustExist, bool inFull);
