// What the Verilog and VHDL interface models share: their keys in the model-key index, the
// reading of a model card's parameters, the defaults, checks and listing of their delays,
// levels and thresholds, and the small-signal stamp of a device.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/logic/itf.h"
#include "korva/hash.h"
#include "korva/messages.h"

// The model's key interned in the model-key index, null after the error (also for a key some
// model has already).
const char *itf_InternModelKey(const char *inScope, const char *inName);
// Sets the key's data to the table index; false after the error naming the letter.
bool itf_SetModelKeyData(const char *inKey, int32_t inIndex, const char *inLetter);
// A model by scoped name, then plain name, then from the model libraries.
int32_t itf_FindModelScoped(const char *inScope, const char *inName,
                            int32_t (*inFind)(const char *inKey));

// A parameter setter: false for a name the model does not know.
using T_ItfSetter = bool (*)(void *ioModel, const char *inName, double inValue);
// Reads the card's parameters in order into the model; false after the error of a
// time-dependent formula. Unknown names warn when inWarnUnsupported is set.
bool itf_ReadModelParams(const char *inScope, const char *inKey, T_ParamValueArray *ioParams,
                         T_ItfSetter inSetter, void *ioModel, bool inWarnUnsupported);
// The timing, level and threshold field of that name (VINMIN and VINMAX set their flag).
double *itf_TimingField(T_ItfTimings *ioTimings, const char *inName);

void itf_DefaultTimings(T_ItfTimings *outTimings);
void itf_CheckModelTimings(const char *inName, const T_ItfTimings &inTimings);
void itf_PrintModelTimings(bool inDefault, const T_ItfTimings &inTimings);

// Pull-up and pull-down conductances and susceptances of a device at the present frequency.
void itf_StampSmallSignal(T_InterfaceDevice *ioDevice, double inHigh, double inLow,
                          double inHighSusceptance, double inLowSusceptance);

// The interface models of one language: entry 0 the default model, explicit ones after it.
template <typename T> struct T_ItfModelTable {
    T *mItems = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

// Room for inCount models in a table that grows by chunks of 20 zeroed entries.
template <typename T> bool itf_ReserveModels(T_ItfModelTable<T> &ioTable, int32_t inCount) {
    constexpr int32_t kChunk = 20;
    if (inCount <= ioTable.mCapacity)
        return true;
    int32_t capacity = ioTable.mCapacity + kChunk;
    auto *grown =
        static_cast<T *>(realloc(ioTable.mItems, static_cast<size_t>(capacity) * sizeof(T)));
    if (grown == nullptr)
        return false;
    memset(static_cast<void *>(grown + ioTable.mCapacity), 0, kChunk * sizeof(T));
    ioTable.mItems = grown;
    ioTable.mCapacity = capacity;
    return true;
}

// The explicit model (entries from 1 up) of the key, or -1.
template <typename T>
int32_t itf_FindModelIn(const T_ItfModelTable<T> &inTable, const char *inKey) {
    for (int32_t i = 1; inKey != nullptr && i < inTable.mCount; i++)
        if (inTable.mItems[i].mName != nullptr && strcmp(inTable.mItems[i].mName, inKey) == 0)
            return i;
    return -1;
}

template <typename T> T *itf_ModelAt(const T_ItfModelTable<T> &inTable, int32_t inIndex) {
    return inIndex >= 0 && inIndex < inTable.mCount ? &inTable.mItems[inIndex] : nullptr;
}

// The default model (entry 0) under its key: the language's defaults, then an output swing of a
// fifth of the output range; 0 after the out-of-memory error naming the language.
template <typename T>
int16_t itf_CreateDefaultModel(T_ItfModelTable<T> &ioTable, const char *inKey,
                               const char *inLanguage, void (*inDefaults)(T *outModel)) {
    if (ioTable.mCount == 0) {
        if (!itf_ReserveModels(ioTable, 1)) {
            KORVA_Error("unable to create default %s/analog interface model (out of memory)\n",
                        inLanguage);
            return 0;
        }
        ioTable.mCount = 1;
    }
    T *model = &ioTable.mItems[0];
    model->mName = KORVA_HashString(gCircuit.mModels.mKeyIndex, nullptr, "%s", inKey);
    inDefaults(model);
    model->mTimings.mSwing = (model->mTimings.mVoutHigh - model->mTimings.mVoutLow) * 0.2;
    return 1;
}

template <typename T> void itf_CheckModels(const T_ItfModelTable<T> &inTable) {
    for (int32_t i = 0; i < inTable.mCount; i++)
        if (inTable.mItems[i].mName != nullptr)
            itf_CheckModelTimings(inTable.mItems[i].mName, inTable.mItems[i].mTimings);
}

// Lists every model under its type ("ITF", "VHDLITF"); the number of entries.
template <typename T>
int32_t itf_PrintModels(const T_ItfModelTable<T> &inTable, const char *inType) {
    for (int32_t i = 0; i < inTable.mCount; i++) {
        const T &m = inTable.mItems[i];
        if (m.mName == nullptr)
            continue;
        KORVA_Message("\nModel name: %s, Type: %s %s\n\n", m.mName, inType,
                      i == 0 ? "(Default model)" : "(Explicit model)");
        itf_PrintModelTimings(i == 0, m.mTimings);
    }
    return inTable.mCount;
}

template <typename T> void itf_FreeModels(T_ItfModelTable<T> &ioTable) {
    free(ioTable.mItems);
    ioTable = {};
}
