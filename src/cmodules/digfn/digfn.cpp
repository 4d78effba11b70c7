// The functions digital C modules call: pin values, edges and change times read through the
// kernel, buses packed into integers, values scheduled on the module's output drivers. The
// library keeps no state.
#include <cstdlib>

#include "korva/devices.h"
#include "korva/messages.h"
#include "zddllhdr"

namespace {

// The callers here use the range 7 to 7 for a driven 1, -7 to -7 for a driven 0, -7 to 7 for
// unknown and -1 to 1 for high impedance.
s_Z3AVValue digfnStrength(int32_t inLevel, int32_t inMin, int32_t inMax) {
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_STRENGTH;
    value._Z3AV_STRENGTHLEVEL = inLevel;
    value._Z3AV_STRENGTHMIN = inMin;
    value._Z3AV_STRENGTHMAX = inMax;
    return value;
}

// Every output of this library passes through here. The delay counts from the present time, and a
// pin without a driver is skipped, so callers need not check for one.
void digfnSchedule(RKORVAUDG *inInstance, int32_t inPin, s_Z3AVValue inValue, double inDelay) {
    void *driver = inInstance->driver[inPin];
    if (driver != nullptr)
        Z3AV_ScheduleDriverEvent(inDelay, TIME_REL, driver, inValue, 0.0, 0);
}

// The pin or slot of bit i of a bus: first + |i - ref|.
int32_t digfnBit(int16_t inFirst, int16_t inRef, int32_t inBit) {
    // The absolute difference serves buses numbered in either direction: with first 8 and ref 7,
    // bit 7 is pin 8 and bit 0 is pin 15.
    return inFirst + std::abs(inBit - inRef);
}

// Reads the bits from u towards v; the first one is a sign bit when asked. Any bit other than
// 0 or 1 gives 0.
template <typename Code>
int32_t digfnRead(Code inCodeOf, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV,
                  bool inSigned) {
    const int32_t step = inU <= inV ? 1 : -1;
    int32_t result = 0;
    // The loop has no condition of its own because inV must be read too; a bus with u equal to v
    // gives one bit.
    for (int32_t bit = inU;; bit += step) {
        const int32_t code = inCodeOf(digfnBit(inFirst, inRef, bit));
        if (code != Z3AV_LOGIC_0 && code != Z3AV_LOGIC_1)
            return 0;
        const int32_t one = code == Z3AV_LOGIC_1 ? 1 : 0;
        // Giving the first bit the weight -1 makes the later doublings yield two's complement: 1,
        // 1, 0 goes -1, -1, -2 when signed and 1, 3, 6 when not.
        result = bit == inU ? (inSigned ? -one : one) : result * 2 + one;
        if (bit == inV)
            return result;
    }
}

// The caller supplies the test, since pins and internal slots judge a code differently. The walk
// matches digfnRead and stops at the first hit.
template <typename Code>
int16_t digfnAnyUnknown(Code inUnknown, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    const int32_t step = inU <= inV ? 1 : -1;
    for (int32_t bit = inU;; bit += step) {
        if (inUnknown(digfnBit(inFirst, inRef, bit)))
            return 1;
        if (bit == inV)
            return 0;
    }
}

} // namespace

void DISPLAY(const char *inText) {
    // The text is passed as an argument and not as the format, so percent signs in it are not
    // taken as conversions.
    KORVA_Message("DMD: %s\n", inText);
}

void MEMERROR(void) {
    KORVA_MessageOK("DMD:", "Memory (ALLOCATE_MEMORY?) error. Exit...");
    // The analysis that called the module fails; the process goes on.
    KORVA_MathErrorJump();
}

s_Z3AVValue cudg_not(s_Z3AVValue inValue) {
    // Starting from a copy means that a value of any other type comes back unchanged.
    s_Z3AVValue result = inValue;
    if (inValue.mZ3AVType == Z3AV_LOG) {
        const int32_t code = inValue._Z3AV_LOG;
        result._Z3AV_LOG = code == Z3AV_LOGIC_0   ? Z3AV_LOGIC_1
                           : code == Z3AV_LOGIC_1 ? Z3AV_LOGIC_0
                                                  : Z3AV_LOGIC_X;
    } else if (inValue.mZ3AVType == Z3AV_STRENGTH) {
        // Only the level is looked at; the input's own strength range is dropped and the result is
        // driven at full strength.
        const int32_t code = inValue._Z3AV_STRENGTHLEVEL;
        result = code == Z3AV_LOGIC_0   ? digfnStrength(Z3AV_LOGIC_1, 7, 7)
                 : code == Z3AV_LOGIC_1 ? digfnStrength(Z3AV_LOGIC_0, -7, -7)
                                        : digfnStrength(Z3AV_LOGIC_X, -7, 7);
    }
    return result;
}

void cudg_event(RKORVAUDG *inInstance, int16_t inPin, s_Z3AVValue inValue) {
    digfnSchedule(inInstance, inPin, inValue, 0.0);
}

void cudg_sethiz(RKORVAUDG *inInstance, int16_t inPin, double inDelay) {
    digfnSchedule(inInstance, inPin, digfnStrength(Z3AV_LOGIC_Z, -1, 1), inDelay);
}

void cudg_busevent(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV,
                   int32_t inValue, double inDelay) {
    // Walks from v to u, the reverse of digfnRead, because the value is taken apart from its
    // lowest bit. In dmod_multiplier88, bit 0 lands on pin 48 and bit 16 on pin 32. Value bits
    // beyond the bus width are dropped.
    const int32_t step = inV <= inU ? 1 : -1;
    uint32_t bits = static_cast<uint32_t>(inValue);
    for (int32_t bit = inV;; bit += step) {
        const s_Z3AVValue value = (bits & 1U) != 0 ? digfnStrength(Z3AV_LOGIC_1, 7, 7)
                                                   : digfnStrength(Z3AV_LOGIC_0, -7, -7);
        digfnSchedule(inInstance, digfnBit(inFirst, inRef, bit), value, inDelay);
        bits >>= 1;
        if (bit == inU)
            return;
    }
}

int16_t cudg_wasstable(RKORVAUDG *inInstance, int16_t inPin, double inDuration) {
    // A duration met exactly counts as stable: with a time of 10 and a duration of 5, the answer
    // turns to 1 at 15.
    return KORVA_VERILOG_GetTime1(inInstance->node[inPin]) + inDuration <= KORVA_SimulationLogicTime
               ? 1
               : 0;
}

double cudg_pulsewidth(RKORVAUDG *inInstance, int16_t inPin) {
    const int32_t signal = inInstance->node[inPin];
    // The current logic time does not enter here, unlike in cudg_wasstable.
    return KORVA_VERILOG_GetTime1(signal) - KORVA_VERILOG_GetTime2(signal);
}

int16_t cudg_edge(RKORVAUDG *inInstance, int16_t inPin, int16_t inFrom, int16_t inTo) {
    const int32_t signal = inInstance->node[inPin];
    // Both codes must match exactly, so a 0 that reaches 1 by way of X matches neither step as a 0
    // to 1 edge. dmod_sine asks for 2 to 3 as its rising clock edge.
    return KORVA_VERILOG_GetValueOld(signal) == inFrom && KORVA_VERILOG_GetValue(signal) == inTo
               ? 1
               : 0;
}

int16_t cudg_change(RKORVAUDG *inInstance, int16_t inPin) {
    const int32_t signal = inInstance->node[inPin];
    // Any difference in code counts, including a move to or from X or Z.
    return KORVA_VERILOG_GetValueOld(signal) != KORVA_VERILOG_GetValue(signal) ? 1 : 0;
}

// A result of 0 may also mean that some bit was not a clean 0 or 1; cudg_unk tells whether an X or
// Z was the cause.
int32_t cudg_gbl(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    auto code = [inInstance](int32_t inPin) {
        return KORVA_VERILOG_GetValue(inInstance->node[inPin]);
    };
    return digfnRead(code, inFirst, inRef, inU, inV, false);
}

// Bit inU is the sign, so callers must name the most significant bit first, as dmod_multiplier88
// does with 7 and 0.
int32_t cudg_gbls(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    auto code = [inInstance](int32_t inPin) {
        return KORVA_VERILOG_GetValue(inInstance->node[inPin]);
    };
    return digfnRead(code, inFirst, inRef, inU, inV, true);
}

int32_t cudg_gsl(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    // Slots are read straight from the instance's internal array, with no call to the kernel.
    auto code = [inInstance](int32_t inSlot) { return inInstance->internal[inSlot]; };
    return digfnRead(code, inFirst, inRef, inU, inV, false);
}

int32_t cudg_gsls(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    auto code = [inInstance](int32_t inSlot) { return inInstance->internal[inSlot]; };
    return digfnRead(code, inFirst, inRef, inU, inV, true);
}

int16_t cudg_unk(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    auto unknown = [inInstance](int32_t inPin) {
        const int16_t code = KORVA_VERILOG_GetValue(inInstance->node[inPin]);
        return code == Z3AV_LOGIC_X || code == Z3AV_LOGIC_Z;
    };
    return digfnAnyUnknown(unknown, inFirst, inRef, inU, inV);
}

int16_t cudg_unks(RKORVAUDG *inInstance, int16_t inFirst, int16_t inRef, int16_t inU, int16_t inV) {
    auto unknown = [inInstance](int32_t inSlot) {
        const int32_t code = inInstance->internal[inSlot];
        // This is the same test that makes digfnRead give up, so a 0 from here means that cudg_gsl
        // and cudg_gsls return the real value of the same bits.
        return code != Z3AV_LOGIC_0 && code != Z3AV_LOGIC_1;
    };
    return digfnAnyUnknown(unknown, inFirst, inRef, inU, inV);
}
