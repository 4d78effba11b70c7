// The frame every device-model plug-in shares: its two block pools and their use count, the
// version operations, the .MODEL card readers and instance allocation. A plug-in describes
// itself once (gPlugin) and registers the common exports with KORVA_PLUGIN_SKELETON(letter);
// its own source then holds only its device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korva/plugin.h"

#define KORVA_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// No value slot or given flag in a parameter table entry.
constexpr ptrdiff_t kNoSlot = -1;

// One model-card parameter of the table-driven reader. Tables end with an entry whose name is
// null.
struct T_ModelParameter {
    const char *mName; // upper case, as written on cards
    double mDefault;
    int16_t mAlias;        // shares the value slot of the entry before; its default is not applied
    ptrdiff_t mSlot;       // offset of the double in the model record, or kNoSlot
    ptrdiff_t mGiven;      // offset of a one-byte flag set when the card gives it, or kNoSlot
    const char *mInterned; // the kernel's interned name, filled at the first card
};

struct T_PluginDescription {
    const char *mLetter;   // in the allocation messages
    const char *mKindName; // the version text's name ("RESISTOR")
    int32_t mKind;         // T_DeviceKind written into every new instance
    int16_t mModelSize;
    int16_t mInstanceSize;
    T_ModelParameter *mParameters; // null: the card takes no parameters
    // Model values computed from the card once it is read, or null.
    void (*mDeriveModel)(T_DeviceModel *ioModel);
};

// Defined by each plug-in.
extern const T_PluginDescription gPlugin;

double skeleton_GetVersion();
int16_t skeleton_GetRevision();
const char *skeleton_GetVersionString();
T_DeviceModel *skeleton_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                                  T_ParamValueArray *inParams);
void skeleton_FreeModel(T_DeviceModel *ioModel);
T_DeviceInstance *skeleton_AllocInstance();

// The exports every plug-in has in common, under the plug-in's letter.
#define KORVA_PLUGIN_SKELETON(letter)                                                              \
    KORVA_PLUGIN_EXPORT double letter##_GetVersion() {                                             \
        return skeleton_GetVersion();                                                              \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT int16_t letter##_GetRevision() {                                           \
        return skeleton_GetRevision();                                                             \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT const char *letter##_GetVersionString() {                                  \
        return skeleton_GetVersionString();                                                        \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT T_DeviceModel *letter##_LoadModel(const char *inName, int16_t inPolarity,  \
                                                          const char *inLevel,                     \
                                                          T_ParamValueArray *inParams) {           \
        return skeleton_LoadModel(inName, inPolarity, inLevel, inParams);                          \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_FreeModel(T_DeviceModel *ioModel) {                          \
        skeleton_FreeModel(ioModel);                                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT T_DeviceInstance *letter##_AllocInstance(T_DeviceModel *, int32_t) {       \
        return skeleton_AllocInstance();                                                           \
    }

// FreeInstance and DestroyInstance, both running the plug-in's clean-up of what an instance
// owns (its formulas and the like); the record itself stays in the pool.
#define KORVA_PLUGIN_FREE_INSTANCE(letter, cleanup)                                                \
    KORVA_PLUGIN_EXPORT void letter##_FreeInstance(T_DeviceInstance *ioInstance) {                 \
        cleanup(ioInstance);                                                                       \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT void letter##_DestroyInstance(T_DeviceInstance *ioInstance) {              \
        cleanup(ioInstance);                                                                       \
    }

// Items of kind 0 (empty) and 2 (taken by the kernel) are no parameters of the plug-in.
bool skeleton_Skipped(const T_ParamValue *inValue);
// The item's name is inName, in any case.
bool skeleton_Named(const T_ParamValue *inValue, const char *inName);
// A positional item written as the keyword inKeyword, in any case.
bool skeleton_IsKeyword(const T_ParamValue *inValue, const char *inKeyword);

// The clean-up of instances that own nothing.
inline void skeleton_KeepInstance(T_DeviceInstance *) {}
