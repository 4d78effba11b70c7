// HDL-side lookups that the formula code makes before it creates a net.
#pragma once

#include <cstdint>

// Value types of logic signals.
constexpr int16_t SIGNAL_TYPE_INTEGER = 5;
constexpr int16_t SIGNAL_TYPE_REAL = 6;

constexpr int32_t VHDLPORT_HIDDEN = 0x2;

struct T_VhdlPort {
    const char *mName;
    int32_t mSignal;
    int32_t mFlags;
};

// Index of a signal with a VHDL view, or -1.
int32_t logic_FindHdlSignal(const char *inName);
// Value type of a signal that has its own value callbacks, else 0.
int16_t logic_GetHdlSignalType(int32_t inSignal);
T_VhdlPort *vhdl_FindPort(const char *inName);
