// The catalogue of compiled units: every Verilog (".vlg") and VHDL (".vhl") unit library that
// was loaded, checked against the kernel's release and asked for its names and callbacks. The
// circuit catalogue is freed with the circuit, the global one lives with the process.
#pragma once

#include <cstdint>

#include "kernel/compiled/libcatalog.h"
#include "korva/z3av.h"

enum : int16_t { CATALOG_LANGUAGE_SPICE = 0, CATALOG_VERILOG = 2, CATALOG_VHDL = 8 };
constexpr uint32_t CATALOG_IN_USE = 0x1;

struct T_CatalogEntry {
    uint8_t mLanguage;
    char mPath[1028];
    void *mLibrary;
    char mLibraryName[100];
    char mModelName[100];
    char mBodyName[100];
    T_Z3AVModelCallbacks mCallbacks;
    uint32_t mFlags;
};

// The tool chain's release string that every unit must report: "gcc_5_5_0".
const char *catalog_KernelRelease();
// Size of the name and release buffers a unit library writes into.
constexpr int32_t CATALOG_NAME_BUFFER = 1024;
// The release string a unit library reports into the buffer: 1 when it is the kernel's, 0 when
// it is another, -1 when the library exports no GetReleaseString.
int16_t catalog_UnitRelease(void *inLibrary, char *outRelease);
// The name of the first callback missing from the table ("GetGenericName"...), null when all are
// given; generic names are asked of Verilog units only.
const char *catalog_MissingCallback(const T_Z3AVModelCallbacks &inCallbacks,
                                    bool inNeedGenericNames);
// Loads, checks and catalogues one unit library; 1 when it is catalogued (or already was).
int16_t catalog_AddUnit(const char *inPath, int16_t inLanguage, int16_t inCatalogue);
int16_t catalog_IsCatalogued(const char *inPath);
T_CatalogEntry *catalog_NewEntry(int16_t inCatalogue);
T_CatalogEntry *catalog_GetEntry(int32_t inIndex);
int32_t catalog_GetModelCount();
int32_t catalog_GetListCount(int16_t inCatalogue);
const char *catalog_GetModelName(int32_t inIndex);
int16_t catalog_GetLanguage(int32_t inIndex);
int16_t catalog_IsInUse(int32_t inIndex);
// 1 when an entry of the circuit catalogue of those language bits is in use.
int16_t catalog_AnyInUse(int32_t inLanguageBits);
// The unit's own answers; 0 after a message when it does not export the function.
int16_t catalog_GetSourceFilePath(int32_t inIndex, char *outBuffer, int32_t inSize);
int16_t catalog_GetModelDependencies(int32_t inIndex, char *outBuffer, int32_t inSize);
// Releases the libraries of a catalogue, newest first, and empties it.
void catalog_FreeModelLibraries(int16_t inCatalogue);
// An entry through which an instance of a compiled unit calls a SPICE sub-circuit instead; its
// index, -1 after a message.
int32_t catalog_AddSpiceEntry(const char *inModel, const char *inPath);
