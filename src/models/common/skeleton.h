// The frame every device-model plug-in shares: its two block pools and their use count, the
// version operations, the .MODEL card readers and instance allocation. A plug-in describes
// itself once (gPlugin) and registers the common exports with KORVA_PLUGIN_SKELETON(letter);
// its own source then holds only its device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korva/plugin.h"
#include "models/common/cards.h"
#include "models/common/release.h"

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

// How a plug-in's table-driven card reading departs from the common one.
struct T_CardReading {
    // An unknown keyword is named by its name alone in the warning, not by its display text.
    bool mUnknownByName;
    // Called after each value stored through the table (range checks and the like); may be null.
    void (*mStored)(T_DeviceModel *ioModel, const T_ModelParameter &inEntry,
                    const T_ParamValue *inValue);
};

T_DeviceModel *skeleton_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                                  T_ParamValueArray *inParams);
// The table-driven LoadModel with the plug-in's departures from the common reading.
T_DeviceModel *skeleton_LoadModelWith(const char *inName, int16_t inPolarity, const char *inLevel,
                                      T_ParamValueArray *inParams, const T_CardReading &inReading);
// The LoadModel of a plug-in with keyword rules of its own: the record, its defaults, the card
// through the plug-in's keyword reader, then the values derived from it.
T_DeviceModel *skeleton_LoadKeywordModel(const char *inName, int16_t inPolarity,
                                         const char *inLevel, T_ParamValueArray *inParams,
                                         void (*inDefaults)(T_DeviceModel *ioModel),
                                         T_KeywordReader inReader);
// The LoadModel of a plug-in that reads its whole card itself: the record, then inRead.
T_DeviceModel *skeleton_LoadOwnCardModel(const char *inName, int16_t inPolarity,
                                         const char *inLevel, T_ParamValueArray *inParams,
                                         void (*inRead)(T_DeviceModel *ioModel,
                                                        const T_ParamValueArray *inParams));
void skeleton_FreeModel(T_DeviceModel *ioModel);
T_DeviceInstance *skeleton_AllocInstance();

// The version exports, with the plug-in's name and a release date in the version text.
#define KORVA_PLUGIN_DATED_VERSION_EXPORTS(letter, name, date)                                     \
    KORVA_PLUGIN_EXPORT double letter##_GetVersion() {                                             \
        return KORVA_PLUGIN_VERSION;                                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT int16_t letter##_GetRevision() {                                           \
        return KORVA_PLUGIN_REVISION;                                                              \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT const char *letter##_GetVersionString() {                                  \
        static char sVersion[256];                                                                 \
        return release_FormatVersion(sVersion, sizeof sVersion, name, date);                       \
    }

// The version exports, with the plug-in's name and the build date in the version text.
#define KORVA_PLUGIN_VERSION_EXPORTS(letter, name)                                                 \
    KORVA_PLUGIN_DATED_VERSION_EXPORTS(letter, name, __DATE__)

// The pools' side of models and instances: FreeModel and AllocInstance.
#define KORVA_PLUGIN_POOLS(letter)                                                                 \
    KORVA_PLUGIN_EXPORT void letter##_FreeModel(T_DeviceModel *ioModel) {                          \
        skeleton_FreeModel(ioModel);                                                               \
    }                                                                                              \
    KORVA_PLUGIN_EXPORT T_DeviceInstance *letter##_AllocInstance(T_DeviceModel *, int32_t) {       \
        return skeleton_AllocInstance();                                                           \
    }

// The exports of a plug-in that reads its cards itself.
#define KORVA_PLUGIN_FRAME(letter)                                                                 \
    KORVA_PLUGIN_VERSION_EXPORTS(letter, gPlugin.mKindName)                                        \
    KORVA_PLUGIN_POOLS(letter)

// The exports of a plug-in with keyword rules of its own: the frame, and LoadModel through the
// plug-in's defaults and keyword reader.
#define KORVA_PLUGIN_KEYWORD_SKELETON(letter, defaults, reader)                                    \
    KORVA_PLUGIN_FRAME(letter)                                                                     \
    KORVA_PLUGIN_EXPORT T_DeviceModel *letter##_LoadModel(const char *inName, int16_t inPolarity,  \
                                                          const char *inLevel,                     \
                                                          T_ParamValueArray *inParams) {           \
        return skeleton_LoadKeywordModel(inName, inPolarity, inLevel, inParams, defaults, reader); \
    }

// The exports every plug-in with a table-driven or parameterless card has in common, under the
// plug-in's letter.
#define KORVA_PLUGIN_SKELETON(letter)                                                              \
    KORVA_PLUGIN_FRAME(letter)                                                                     \
    KORVA_PLUGIN_EXPORT T_DeviceModel *letter##_LoadModel(const char *inName, int16_t inPolarity,  \
                                                          const char *inLevel,                     \
                                                          T_ParamValueArray *inParams) {           \
        return skeleton_LoadModel(inName, inPolarity, inLevel, inParams);                          \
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

// The clean-up of instances that own nothing.
inline void skeleton_KeepInstance(T_DeviceInstance *) {}
