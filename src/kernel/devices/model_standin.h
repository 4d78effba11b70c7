// STANDIN: the model store and the binding of device-model plug-ins are not built yet. These
// are the entries and operations the device families use, under their own names: default and
// level models are bound to their plug-ins, .MODEL cards are not read, and tests may register
// entries of their own.
#pragma once

#include <cstdint>

#include "kernel/core/circuit.h"
#include "korva/plugin.h"

// Flags of a model entry.
constexpr int32_t MODEL_USED = 0x1;
constexpr int32_t MODEL_BINNED = 0x8;

struct T_DeviceModelLibrary {
    int32_t mPosition;
    const char *mLetter;
    const char *mPath;
    void *mModule;
    int32_t mUseCount;
    T_DeviceModelOperations mOperations;
};

struct T_DeviceModelEntry {
    int32_t mPosition;
    int32_t mKind;
    int16_t mPolarity;
    int32_t mFlags;
    const char *mName;
    const char *mScope; // instance path of a model local to a sub-circuit instance, else null
    const char *mLevel;
    T_DeviceModel *mPluginModel;
    T_DeviceModelLibrary *mLibrary;
};

// The entry to use for an instance (width and length below 0: no binning), or null.
T_DeviceModelEntry *model_Find(T_ModelStore *ioStore, int32_t inKind, const char *inScope,
                               const char *inName, const char *inInstance, double inWidth,
                               double inLength);
// Lists the bins of a name that no bin fitted; -1 when the name is unknown.
int32_t model_ReportMissing(T_ModelStore *ioStore, int32_t inKind, const char *inScope,
                            const char *inName);
// The default model of a letter, created on first use; null after a message.
T_DeviceModelEntry *model_GetDefault(int32_t inKind, const char *inLetter);
// A new model bound to its plug-in; null after a message.
T_DeviceModelEntry *model_Create(int32_t inKind, const char *inScope, const char *inName,
                                 const char *inType, T_ParamValueArray *inParams,
                                 void *inDispersions);
// The library path of a letter's level key; 1 when one was found.
int16_t model_GetLibraryIniValue(const char *inLetter, const char *inKey, char *outPath,
                                 int32_t inSize);

// InitModel of every model in use at the temperature.
void model_InitAll(double inKelvin);
// Sorts the entries by key once the directives are read.
void model_Sort(T_ModelStore *ioStore);

// STANDIN: until the store exists, what tests put in it; the store forgets them (and frees the
// models it bound itself) when the circuit tables are freed.
void model_RegisterEntry(T_DeviceModelEntry *inEntry);
void model_ForgetEntries();
