// The sub-circuit store: every .SUBCKT definition read during a load, entry 0 standing for
// the top level. While an instance is expanded its definition doubles as the instance
// context (instance path, multiplicity, actual nets of the pins), so the hierarchical-name
// operations work on the current instance of a definition.
#pragma once

struct T_LineOrigin;

#include <cstdint>
#include <cstdio>

#include "kernel/core/circuit.h"
#include "korva/files.h"
#include "korva/hierarchy.h"
#include "korva/plugin.h"

// A device line of a body (or of the top level), parsed by the netlist grammar.
struct T_DeviceLine {
    int32_t mKind; // T_DeviceKind
    const char *mName;
    int32_t mWordCapacity;
    int32_t mWordCount;
    const char **mWords; // the nets in line order, then the model name where the kind has one
    T_ParamValueArray mParams;
    const char *mOriginFile; // where the line was read, for the messages of its elaboration
    int32_t mOriginLine;     // 0 when not known
};

struct T_SubcktDefinition {
    int32_t mPosition;
    const char *mInstancePath;         // the instance being expanded; null at top level and before
    const char *mName;                 // null for the top level
    char mSourcePath[KORVA_PATH_SIZE]; // for a mapped definition, the name it is mapped under
    char mModulePath[KORVA_PATH_SIZE]; // the generated Verilog module file
    int16_t mHasVerilog;
    int16_t mIsVordModule;
    int16_t mMapped; // read from a .MAP library
    int32_t mPinCount;
    int32_t mDefaultsGiven; // 0: parameter names without defaults (the "\" form)
    int32_t mParamCount;
    int32_t mDeviceLineCount;
    int32_t mDeviceLineCapacity;
    int32_t mModelLineCount;
    int32_t mOtherLineCount;
    double mMultiplicity; // M of the current instance
    const char **mPinNames;
    const char **mActualNets; // per pin, the net of the current instance
    const char **mParamNames;
    const char **mParamDefaults;
    T_ParamValueArray mBodyParams; // the body's .PARAM lines, evaluated per instance
    T_DeviceLine *mDeviceLines;
    char **mModelLines; // .MODEL lines, parsed per instance
    char **mOtherLines; // X lines, behavioural lines and the rest, processed per instance
    // Where each stored line starts in the body's file (0 when not counted), so that a line
    // that fails for an instance is reported where it stands.
    char mBodyFile[KORVA_PATH_SIZE];
    int32_t *mModelLineNumbers;
    int32_t *mOtherLineNumbers;
};

struct T_SubcktStore {
    T_SubcktDefinition **mEntries;
    int32_t mCapacity;
    int32_t mCount;
};

extern T_SubcktStore gSubckts;

T_SubcktDefinition *subckt_AllocEntry();
void subckt_FreeEntry(T_SubcktDefinition *ioEntry);
// Frees every definition and the device lines kept below.
void subckt_FreeAll();
// Frees the definitions once a load has used them, keeping their device lines (by definition
// position and line) until the circuit is closed: a trapped temperature update is retried on
// copies of an instance made from its line.
void subckt_FreeAllKeepingLines();
// A device line kept by the above, or null.
const T_DeviceLine *subckt_GetKeptLine(int32_t inDefinition, int32_t inLine);
int32_t subckt_GetCount();
T_SubcktDefinition *subckt_GetEntry(int32_t inPosition);

T_SubcktDefinition *subckt_CreateTopLevel();
T_SubcktDefinition *subckt_GetTopLevel();

// Reads one definition whose header line has been read from the file; the file is left after
// its .ENDS. With the origin of the reader (or null) the body's lines are counted on from the
// header. Null after an error message; a half-read definition stays in the store.
T_SubcktDefinition *subckt_ReadDefinitions(const char *inHeader, FILE *ioFile,
                                           T_LineOrigin *ioOrigin, const char *inPath,
                                           const char *inModuleDirectory, int16_t inSkipNameCheck,
                                           const char *inOrigin, int16_t inDollar);

// The next device line of the entry, with a word array of that size when above 0.
T_DeviceLine *subckt_AddDeviceLine(T_SubcktDefinition *ioEntry, int32_t inWordCount);
int16_t subckt_CreateDevices(T_SubcktDefinition *ioEntry);
int16_t subckt_ElaborateDevices(T_SubcktDefinition *ioEntry);

// The first unmapped definition of that name, or null (the name stays interned).
T_SubcktDefinition *subckt_FindDefinition(const char *inName);
// The first definition read from the mapped library of that name (its source path), or null.
T_SubcktDefinition *subckt_FindMappedDefinition(const char *inMappedName);
// The definition whose current instance has that path, or null.
T_SubcktDefinition *subckt_FindByInstance(const char *inPath);
int32_t subckt_FindParam(const T_SubcktDefinition *inEntry, const char *inName);

// The node name a net of the entry's current instance stands for, interned in the node index.
const char *hier_BuildNetName(const T_SubcktDefinition *inEntry, const char *inNet);

// Registers the netlist's records of a circuit (the sub-circuit store, maps, node histories, set
// values, macros) with the circuit's reset.
void netlist_RegisterCircuitTables();

// How a device line of a kind becomes an instance: created when its scope is read, elaborated
// once every line of the scope exists (null context: the top level). 1 done, 0 failed.
using T_DeviceStep = int16_t (*)(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
// The rooms that own the device kinds register their steps at start-up; a line of a kind
// without steps is refused as unhandled.
void subckt_RegisterDeviceSteps(int32_t inKind, T_DeviceStep inCreate, T_DeviceStep inElaborate);
