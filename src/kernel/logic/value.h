// Logic values inside the kernel: strength pairs, letters, and the values the kernel's own
// records (signals, drivers) own.
#pragma once

#include <cstdint>

#include "korva/z3av.h"

// Size of every text buffer the kernel gives a STR value.
constexpr int32_t kValueTextSize = 1024;

// The range of strengths acting on a signal.
struct T_StrengthPair {
    int32_t mMin;
    int32_t mMax;
};

const char *logic_LogicCodeLetter(int32_t inCode);
int16_t logic_StrengthPairDiffers(const T_StrengthPair &inA, const T_StrengthPair &inB);
void logic_ValueFromStrengthPair(s_Z3AVValue *outValue, const T_StrengthPair &inPair);

// The pair and the first letter of a signal's operating-point snapshot (Get...) or of its
// value read through the signal's hook now (Read...).
void logic_GetSignalStrengthPair(int32_t inSignal, T_StrengthPair *ioPair);
void logic_ReadSignalStrengthPair(int32_t inSignal, T_StrengthPair *ioPair);
char logic_GetSignalText(int32_t inSignal);
// The signal's value read through its hook now (its stored value without one).
s_Z3AVValue logic_ReadSignalValue(int32_t inSignal);
char logic_ReadSignalText(int32_t inSignal);

// Makes a kernel-owned value take the kind and payload of another value; a STR text is copied
// into the owned value's own buffer (created when it has none).
void value_Store(s_Z3AVValue *ioOwned, const s_Z3AVValue *inValue);
// Frees the text buffer of a kernel-owned STR value.
void value_Release(s_Z3AVValue *ioOwned);
// A value converted to what a view of the language sees: STRENGTH becomes LOG for VHDL, LOG
// becomes STRENGTH for Verilog; other values pass unchanged.
s_Z3AVValue value_ForLanguage(const s_Z3AVValue &inValue, int32_t inLanguage);
// A STRENGTH value of the logic code and the strength range.
s_Z3AVValue value_Strength(int32_t inCode, int32_t inMin, int32_t inMax);
