// Device-model plug-in libraries: found by device letter and level key in the level map,
// loaded once per path, their operations bound by name, shared by use count.
#pragma once

#include <cstdint>

#include "korva/hash.h"
#include "korva/plugin.h"

struct T_DeviceModelLibrary {
    int32_t mPosition;
    const char *mLetter; // the operations are exported as <letter>_<operation>
    const char *mPath;   // expanded, as written; the key of the path index
    void *mModule;
    int32_t mUseCount; // model entries using the library
    T_DeviceModelOperations mOps;
};

struct T_LibraryTable {
    T_DeviceModelLibrary **mRecords;
    int32_t mCapacity;
    int32_t mCount;
    T_HashTable *mPathIndex; // path to record position
};

// The path that the level map gives a letter and level key, into the buffer; 1 when one is
// found. The user's preference file wins over the dialect section, which wins over the plain
// section.
int16_t model_GetLibraryIniValue(const char *inLetter, const char *inLevel, char *outBuffer,
                                 int32_t inSize);
// The level key of a card: "default" without LEVEL, else the first key of the level map made of
// its LEVEL and VERSION values (or the LEVEL text when none is mapped). The LEVEL value is
// marked consumed.
const char *model_GetLevelKey(const char *inLetter, const char *inScope,
                              T_ParamValueArray *ioParams);
// The library of a letter and level with one more use, loaded and bound on first use; null
// after the error.
T_DeviceModelLibrary *model_BindLibrary(const char *inLetter, const char *inModelName,
                                        const char *inLevel);
// One use fewer; the last one frees the library and its record.
void model_ReleaseLibrary(T_LibraryTable *ioTable, T_DeviceModelLibrary *ioLibrary);
// Frees the records that remain, their libraries, and the path index.
void model_FreeLibraryTable(T_LibraryTable *ioTable);
