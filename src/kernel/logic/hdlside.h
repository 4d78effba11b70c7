// HDL-side lookups that the formula code makes before it creates a net, and the values of HDL
// signals that result writers read.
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
int32_t vhdl_GetPortCount();

// The present value of an HDL signal: a logic code (1, X, without a value), an integer
// (INT32_MIN for another type), a double (-DBL_MAX for another type) or its text ("unknown"
// and 0 when the text is unavailable).
int32_t logic_GetSignalLogicValue(int32_t inSignal);
int32_t logic_GetSignalIntegerValue(int32_t inSignal);
double logic_GetSignalRealValue(int32_t inSignal);
int16_t logic_GetSignalStringValue(int32_t inSignal, char *outText, int32_t inSize);

// The source-quantity mode that the VHDL-AMS part set, 0 after each load.
int16_t hdlside_GetSourceQuantityMode();
// Empties the port table and the source-quantity mode with the circuit tables.
void hdlside_FreeTables();

// The load checks between the VHDL, Verilog and analog sides; 0 after the error.
int16_t logic_CheckVhdlVerilogTypes();
int16_t logic_CheckAnalogVhdlVerilog();
