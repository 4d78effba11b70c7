// The capacitor family (C).
#include "kernel/devices/families.h"
#include "kernel/devices/steps.h"
#include "korva/devices.h"

namespace {

// The one table behind every function here; an index passed in is a position in it.
T_DeviceFamily sCapacitors = {};

// The capacitor's coefficients, or null.
double *coefficients(int32_t inIndex) {
    // family_Find gives null outside the table and the cast keeps it null, so the test below
    // covers a bad index.
    auto *capacitor =
        reinterpret_cast<T_CapacitorInstanceHead *>(family_Find(sCapacitors, inIndex));
    return capacitor != nullptr ? capacitor->mValues : nullptr;
}

// What device_CreateCompanion needs to know: the kind picks the default model, the letter also
// names the value parameter, and the arrangement appears in its messages.
constexpr T_CompanionTexts kParallel = {DEVICE_C, "C", "parallel"};

} // namespace

DEVICE_FAMILY_DEFINE_BASE(capacitor, sCapacitors)
DEVICE_FAMILY_DEFINE_INIT(capacitor, sCapacitors)
DEVICE_FAMILY_DEFINE_MATCH(capacitor, sCapacitors, DEVICE_C)
DEVICE_FAMILY_DEFINE_LOADS(capacitor, sCapacitors)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(capacitor, sCapacitors)
DEVICE_FAMILY_DEFINE_LINK(capacitor, sCapacitors)
DEVICE_FAMILY_DEFINE_LISTING(capacitor, sCapacitors, "* (C) Capacitors\n")

int16_t capacitor_GetValue(int32_t inIndex, double *outValue) {
    // A bad index arrives as null coefficients, which answers 0 and leaves outValue untouched.
    return device_GetFirstCoefficient(coefficients(inIndex), outValue);
}

// Writes into the live record only; no temperature update is run from here.
int16_t capacitor_SetValue(int32_t inIndex, double inValue) {
    return device_SetFirstCoefficient(coefficients(inIndex), inValue);
}

// The model name may be left out: device_OptionalModel then falls back to the default model.
int16_t capacitor_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_CreateTwoTerminal(sCapacitors, ioContext, ioLine, device_OptionalModel);
}

int16_t capacitor_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sCapacitors, ioContext, ioLine);
}

T_DeviceInstance *KORVA_CreateCapacitor(const char *inName, const char *inSuffix, int32_t inNode1,
                                        int32_t inNode2, double inValue) {
    return device_CreateCompanion(sCapacitors, kParallel, inName, inSuffix, inNode1, inNode2,
                                  inValue);
}
