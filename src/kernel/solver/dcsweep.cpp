/*
 * Changes device values for a sweep and can put them back. The first change of a field stores the
 * value it had in a private list, and later changes keep that entry until the field returns to
 * that value, so a restore goes back to the state before the sweep and not to the previous point.
 * Both directions write through the device family's setter and then, except for sources, recompute
 * the instances at the present temperature. The entries outlive the calls, so a finished sweep has
 * to restore what it changed.
 */
#include "kernel/solver/dcsweep.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/model.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/solver/relax.h"

namespace {

// Only names that dcsweep_GetDeviceValue has accepted are stored; the longest of them is LENGTH,
// so nothing is cut off.
constexpr int kFieldSize = 21; // 20 characters

// The value a field had before its first change.
struct T_SavedValue {
    T_SavedValue *mNext;
    int32_t mKind;
    char mField[kFieldSize];
    int32_t mIndex;
    double mValue;
};

// Holds at most one entry for a kind, index and field, because one is added only when findSaved
// finds none.
T_SavedValue *sSaved = nullptr; // newest first

// The option is in degrees Celsius: 27 gives 300.15. It is read anew on each call, so a changed
// temperature is followed.
double kelvin() {
    return gCircuit.mOptions.mTemperature.mValue + 273.15;
}

bool isField(const char *inField, const char *inName) {
    return strcasecmp(inField, inName) == 0;
}

// Returns the address of the pointer that leads to the entry, which lets forget unlink the first
// entry and a later one in the same way.
T_SavedValue **findSaved(int32_t inKind, int32_t inIndex, const char *inField) {
    for (T_SavedValue **link = &sSaved; *link != nullptr; link = &(*link)->mNext) {
        const T_SavedValue *saved = *link;
        if (saved->mKind == inKind && saved->mIndex == inIndex && isField(saved->mField, inField))
            return link;
    }
    return nullptr;
}

void forget(T_SavedValue **ioLink) {
    T_SavedValue *saved = *ioLink;
    *ioLink = saved->mNext;
    free(saved);
}

// The relaxation node table holds capacitances that a changed device value may move.
int16_t rebuildRelaxationTable() {
    // A failed rebuild is passed on as the failure of the value change; with relaxation off there
    // is nothing to do and the answer is 1.
    return gCircuit.mRelax.mEnabled ? relax_InitNodeTable() : 1;
}

} // namespace

int16_t dcsweep_GetDeviceValue(int32_t inKind, int32_t inIndex, const char *inField,
                               double *outValue) {
    bool value = isField(inField, "VALUE");
    switch (inKind) {
    case DEVICE_C:
        return value && capacitor_GetValue(inIndex, outValue);
    case DEVICE_I:
        return value && isource_GetValue(inIndex, outValue);
    case DEVICE_K:
        return value && coupling_GetValue(inIndex, outValue);
    case DEVICE_L:
        return value && inductor_GetValue(inIndex, outValue);
    case DEVICE_R:
        return value && resistor_GetValue(inIndex, outValue);
    case DEVICE_V:
        return value && vsource_GetValue(inIndex, outValue);
    case DEVICE_M:
        if (isField(inField, "WIDTH"))
            *outValue = mos_GetWidth(inIndex);
        else if (isField(inField, "LENGTH"))
            *outValue = mos_GetLength(inIndex);
        else
            return 0;
        return 1;
    default:
        return 0;
    }
}

// Gives the value from before the first change, not the present one. With a null outValue it only
// tells whether the field has a saved value.
int16_t dcsweep_FindDeviceValue(int32_t inKind, int32_t inIndex, const char *inField,
                                double *outValue) {
    T_SavedValue **link = findSaved(inKind, inIndex, inField);
    if (link == nullptr)
        return 0;
    if (outValue != nullptr)
        *outValue = (*link)->mValue;
    return 1;
}

// For a resistor at 100, setting 150 saves 100, setting 200 keeps that entry, and setting 100
// drops it; the device is written in all three cases.
int16_t dcsweep_SetDeviceValue(int32_t inKind, int32_t inIndex, const char *inField,
                               double inValue) {
    T_SavedValue **link = findSaved(inKind, inIndex, inField);
    if (link != nullptr) {
        // Back at the value it had: nothing is left to restore.
        if (!((*link)->mValue < inValue) && !((*link)->mValue > inValue))
            forget(link);
    } else {
        double present = 0.0;
        // Reading the present value also checks the kind and field, so a wrong pairing returns
        // before anything is stored or changed.
        if (!dcsweep_GetDeviceValue(inKind, inIndex, inField, &present))
            return 0;
        // Allocated with calloc because forget releases it with free.
        auto *saved = static_cast<T_SavedValue *>(calloc(1, sizeof(T_SavedValue)));
        if (saved == nullptr)
            return 0;
        saved->mKind = inKind;
        snprintf(saved->mField, sizeof saved->mField, "%s", inField);
        saved->mIndex = inIndex;
        saved->mValue = present;
        saved->mNext = sSaved;
        sSaved = saved;
    }

    double temperature = kelvin();
    switch (inKind) {
    case DEVICE_C:
        if (!capacitor_SetValue(inIndex, inValue))
            return 0;
        // Models come first, then the capacitors, and the relaxation table last because it holds
        // capacitances taken from them.
        model_InitAll(&gCircuit.mModels, 0, temperature);
        capacitor_InitInstances(temperature);
        return rebuildRelaxationTable();
    case DEVICE_I:
        return isource_SetValue(inIndex, inValue);
    case DEVICE_V:
        return vsource_SetValue(inIndex, inValue);
    case DEVICE_K:
    case DEVICE_L:
        if (!(inKind == DEVICE_K ? coupling_SetValue(inIndex, inValue)
                                 : inductor_SetValue(inIndex, inValue)))
            return 0;
        model_InitAll(&gCircuit.mModels, 0, temperature);
        (inKind == DEVICE_K ? coupling_InitInstances : inductor_InitInstances)(temperature);
        return 1;
    case DEVICE_M:
        if (isField(inField, "WIDTH"))
            mos_SetWidth(inIndex, inValue);
        else if (isField(inField, "LENGTH"))
            mos_SetLength(inIndex, inValue);
        else
            return 0;
        model_InitAll(&gCircuit.mModels, 0, temperature);
        mos_InitInstances(temperature);
        return 1;
    case DEVICE_R:
        // Loads stamp the conductance with temperature and multiplicity applied.
        if (!resistor_SetValue(inIndex, inValue))
            return 0;
        resistor_InitInstances(temperature);
        return 1;
    default:
        return 0;
    }
}

// Drops the entry before the device is written, so a second call for the same field returns 0. The
// same 0 comes back for a field that has no entry because it was not changed or had already
// returned to its old value.
int16_t dcsweep_RestoreDeviceValue(int32_t inKind, int32_t inIndex, const char *inField) {
    T_SavedValue **link = findSaved(inKind, inIndex, inField);
    if (link == nullptr)
        return 0;
    double value = (*link)->mValue;
    forget(link);

    double temperature = kelvin();
    switch (inKind) {
    case DEVICE_C:
        if (!capacitor_SetValue(inIndex, value))
            return 0;
        capacitor_InitInstances(temperature);
        return rebuildRelaxationTable();
    case DEVICE_I:
        return isource_SetValue(inIndex, value);
    case DEVICE_V:
        return vsource_SetValue(inIndex, value);
    case DEVICE_K:
    case DEVICE_L:
        if (!(inKind == DEVICE_K ? coupling_SetValue(inIndex, value)
                                 : inductor_SetValue(inIndex, value)))
            return 0;
        (inKind == DEVICE_K ? coupling_InitInstances : inductor_InitInstances)(temperature);
        return 1;
    case DEVICE_M:
        if (isField(inField, "WIDTH"))
            mos_SetWidth(inIndex, value);
        else if (isField(inField, "LENGTH"))
            mos_SetLength(inIndex, value);
        mos_InitInstances(temperature);
        return 1;
    case DEVICE_R:
        if (!resistor_SetValue(inIndex, value))
            return 0;
        resistor_InitInstances(temperature);
        return 1;
    default:
        return 0;
    }
}

// Each pass takes the newest entry off the list even when its device refuses the value, so the
// loop ends and one failure does not hold up the rest; it only makes the result 0. An empty list
// gives 1.
int16_t dcsweep_RestoreAll() {
    int16_t all = 1;
    while (sSaved != nullptr)
        if (!dcsweep_RestoreDeviceValue(sSaved->mKind, sSaved->mIndex, sSaved->mField))
            all = 0;
    return all;
}
