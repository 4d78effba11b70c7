// The working clock table of the logic source dialogs: the selection dialog copies the kernel's
// clocks into it, the editor rewrites one record, and Close puts the table back.
#pragma once

#include <cstdint>

#include "kernel/logic/clock.h"

enum : int32_t { kClockUnchanged = 0, kClockEdited = 1, kClockNew = 2, kClockDeleted = 3 };
enum : int32_t {
    kWaveClock,
    kWaveNClock,
    kWavePulse,
    kWaveNPulse,
    kWaveReset,
    kWaveNReset,
    kWaveSupplyLow,
    kWaveSupplyHigh,
    kWaveCustom
};

constexpr int32_t kClockTableSize = 1000;

struct T_WorkingClock {
    T_Clock mClock; // mChangeState: kClock*
    int32_t mType;  // kWave*
    int32_t mWiredTotal;
    int32_t mWiredNumber;
    int16_t mWritten;
};

// The table (null while no selection dialog is open) and its records in use.
extern T_WorkingClock *gWorkingClocks;
extern int32_t gWorkingClockCount;

// The text of an edge's state (with its leading blank), by level and low strength; empty for
// a combination without one.
const char *logicsource_EdgeSymbol(const s_Z3AVValue &inValue);
// The logic time unit in which the dialogs show and write times (1n without one).
double logicsource_TimeUnit();
// The name of a logic signal, "" for none.
const char *logicsource_SignalName(int32_t inSignal);
