// The delta-cycle engine: the update and process phases at one logic time, and the
// initialisation of a run.
#pragma once

#include <cstdint>

#include "kernel/logic/eventq.h"

// An event belongs to the logic time when it is closer than this.
constexpr double kSameTimeTolerance = 1e-15;
constexpr int32_t kDeltaCycleLimit = 5000;

struct T_LogicEngine {
    double mLogicTime;
    int32_t mDeltaCount; // of the delta cycle being run at the logic time
    int32_t mStamp;      // raised at each initialisation and handed to the compiled units
    // The design ended the simulation itself: a process stopping the logic side is no failure.
    int16_t mFinished;
};

extern T_LogicEngine gLogicEngine;

// Set the engine's values and their exported copies.
void logic_SetLogicTime(double inTime);
void logic_SetDeltaCount(int32_t inCount);

// 1 when a handler failed and the run must stop.
int16_t logic_UpdateSignals(double inTolerance, int32_t inDeltaCount, int16_t inNotify,
                            int16_t *outDraw, int16_t *outHistory);
// 1 when a process asked to stop.
int16_t logic_RunProcesses(double inTolerance, int32_t inDeltaCount, int16_t *outAnalogBreak);
int16_t logic_InitializeDeltaCycles();

int16_t logic_ResolveDrivers(int16_t inNotify, int16_t *outDraw, int16_t *outHistory);
int16_t logic_UpdateVariable(int16_t inNotify, int16_t *outDraw, int16_t *outHistory);
// 0 after a message when memory ran out: the run must stop.
int16_t logic_WakeSensitiveProcesses(T_LogicEvent *ioEvent, int16_t inNotify, int16_t *outDraw,
                                     int16_t *outHistory);
void logic_NoteSignalChange(int32_t inSignal, int16_t *outDraw, int16_t *outHistory);
// What the rooms above the engine do on its events, registered at start-up: each changed
// signal is handed to the toggle test, and the progress event shows how far the run is.
void logic_SetObservers(void (*inSignalChanged)(int32_t inSignal),
                        void (*inShowProgress)(double inStopTime));
void logic_ResetSignalValues();
void logic_ResetDriverValues();
