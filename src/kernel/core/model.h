// Model entries: the kernel's record of every .MODEL card (and of each letter's default
// model), the plug-in model built for it, and the lot and dev models derived from it in Monte
// Carlo runs.
#pragma once

#include <cstdint>

#include "kernel/core/modellib.h"
#include "korva/hash.h"
#include "korva/plugin.h"

struct T_DeviceFamily;

// Flags of a model entry.
constexpr int32_t MODEL_IN_USE = 0x1;      // an instance uses it
constexpr int32_t MODEL_CARD = 0x2;        // read from a card: owns its dispersion lists
constexpr int32_t MODEL_BINNABLE = 0x4;    // MOS
constexpr int32_t MODEL_BINNED = 0x8;      // the name carries a bin suffix
constexpr int32_t MODEL_GROUP_HEAD = 0x10; // first bin of its group

// Flags of a dispersion specification.
constexpr int32_t DISPERSION_LOT = 0x1; // else DEV
constexpr int32_t DISPERSION_GAUSSIAN = 0x2;
constexpr int32_t DISPERSION_ABSOLUTE = 0x4;
constexpr int32_t DISPERSION_DRAWN = 0x8; // the lot draw is stored

// Flags of a dispersion list.
constexpr int32_t DISPERSIONS_LOT = 0x1;
constexpr int32_t DISPERSIONS_DEV = 0x2;

struct T_Dispersion {
    uint32_t mKind; // of the value
    int32_t mFlags;
    const char *mTarget; // interned parameter name
    const char *mText;
    double mValue; // the spread
    double mDraw;  // the stored lot draw
};

struct T_InstancePattern {
    int16_t mWildcard;
    const char *mText;
};

struct T_DispersionList {
    int32_t mFlags;
    int32_t mPatternCount;
    int32_t mCount;
    T_InstancePattern *mPatterns;
    T_Dispersion *mItems;
    T_DispersionList *mNext;
};

struct T_DeviceModelEntry {
    int32_t mPosition;
    int32_t mKind;     // T_DeviceKind
    int16_t mPolarity; // +1 N-type, -1 P-type, 0 none
    int32_t mFlags;
    const char *mName;
    const char *mBinName;
    const char *mKey;
    const char *mBinKey;
    const char *mLevel;
    T_ParamValueArray *mParams;
    T_DispersionList *mCardDispersions;
    T_DispersionList *mInstanceDispersions;
    T_DispersionList *mGroupDispersions; // shared by every bin of the group
    T_DeviceModel *mModel;
    T_DeviceModelLibrary *mLibrary;
    T_DeviceModelEntry *mNextInGroup;
    T_DeviceModelEntry *mDerived; // base: its lot model; dev model: the model it came from
    T_DeviceModelEntry *mBase;    // derived: the card model it descends from
};

struct T_ModelStore {
    T_DeviceModelEntry **mEntries;
    int32_t mCapacity;
    int32_t mCount;
    T_LibraryTable mLibraries;
    T_HashTable *mKeyIndex; // key to entry position
};

// Geometry argument of model_Find that asks for no bin selection.
constexpr double kNoGeometry = -1.0;

// Frees every entry with its plug-in model and library use, then the store's tables.
void model_FreeAll(T_ModelStore *ioStore);
// A zeroed entry appended to the store, or null.
T_DeviceModelEntry *model_AllocEntry(T_ModelStore *ioStore, int32_t inKind);
// Gives a failed entry's slot back and frees it.
void model_ReleaseEntry(T_ModelStore *ioStore, T_DeviceModelEntry *ioEntry);
void dispersion_FreeLists(T_DispersionList *ioLists);

// A new model of a card or a default model; the values are moved into it, and it owns the
// dispersion list whatever the outcome.
T_DeviceModelEntry *model_Create(int32_t inKind, const char *inScope, const char *inName,
                                 const char *inType, T_ParamValueArray *ioParams,
                                 T_DispersionList *inDispersions);
// The model an instance uses: scoped name first, then global, then the model libraries; the
// bin that fits the width and length; in Monte Carlo runs its lot and dev models.
T_DeviceModelEntry *model_Find(T_ModelStore *ioStore, int32_t inKind, const char *inScope,
                               const char *inName, const char *inInstance, double inWidth,
                               double inLength);
int32_t model_ReportMissing(T_ModelStore *inStore, int32_t inKind, const char *inScope,
                            const char *inName);
T_DeviceModelEntry *model_GetDefault(int32_t inKind, const char *inLetter);
// Sorts the entries by key and renumbers them.
void model_Sort(T_ModelStore *ioStore);
void model_InitAll(T_ModelStore *ioStore, int32_t inIgnoredKind, double inKelvin);
// Names the instance and its model with a trap in the instance's temperature update at
// inKelvin, and the value the error follows from when one alone does: of the instance's own
// line first, then of its model's card.
void model_SetInstanceTrapSubject(const T_DeviceFamily &inFamily, T_DeviceInstance *inInstance,
                                  double inKelvin);

// What the device families and the netlist's libraries offer the model store, registered at
// start-up: the instance trials behind model_SetInstanceTrapSubject (device_FindTrapValue,
// device_TryOnModel), and the loading of a model that no card defines from the libraries the
// netlist names (library_LoadModel; 1 when it loaded one).
struct T_ModelServices {
    const char *(*mFindTrapValue)(const T_DeviceFamily &inFamily,
                                  const T_DeviceInstance *inInstance, double inKelvin);
    int16_t (*mTryOnModel)(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                           T_DeviceModel *inModel, double inKelvin);
    int16_t (*mLoadFromLibrary)(const char *inName);
};
void model_SetServices(const T_ModelServices &inServices);
void model_DumpParameters(T_ModelStore *inStore);
void model_ListLibraries(T_ModelStore *inStore);
// Kind of the first model whose name matches the wildcard pattern, 0 when none.
int32_t model_FindKindByPattern(T_ModelStore *inStore, const char *inPattern);
