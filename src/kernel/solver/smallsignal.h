// The state of the small-signal point being solved, shared by the AC and noise analyses, the
// kernel's own small-signal stamps and the current functions of the plug-ins.
#pragma once

#include <cstdint>

#include "kernel/core/number.h"
#include "kernel/core/unknowns.h"

// Degrees Celsius to kelvin.
constexpr double kKelvinOffset = 273.15;

struct T_DeviceInstance;

// An internal variable of the plug-ins of a family walk, looked up by name once per plug-in and
// reused while consecutive devices share their plug-in.
struct T_VariableLookup {
    const char *mName;
    const void *mLibrary = nullptr;
    int16_t mIndex = -1;
};

// The index of the variable in the instance's plug-in, -1 when the plug-in has none.
int16_t smallsignal_VariableIndex(T_VariableLookup &ioLookup, const T_DeviceInstance *inInstance);
