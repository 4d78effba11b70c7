// Clock sources: logic signals driven by a list of timed values, optionally repeated.
#pragma once

#include <cstdint>

#include "korva/z3av.h"

struct T_LogicDriver;

struct T_ClockEdge {
    s_Z3AVValue mValue; // always a STRENGTH value
    double mTime;       // from the start of the run, or of each period
    T_ClockEdge *mNext;
};

struct T_Clock {
    int32_t mSignal;
    T_LogicDriver *mDriver;
    T_ClockEdge *mEdges;
    int32_t mEdgeCount;
    int32_t mEdgeCapacity; // edges that fit in the array; 0 when it holds exactly the count
    double mPeriod;        // 0 for a pattern that runs once
    // What the logic source dialog did to the clock since the load (0 nothing, 1 edited, 2 new,
    // 3 deleted); the kernel only copies it.
    int32_t mChangeState;
};

// Words of a split netlist line.
using T_NetlistWord = char[256];

// Reads one ".CLK signal time value ... [.REP period]" line; the scope resolves parameter names
// in the numbers. 16-bit flag.
int16_t clock_ReadDirective(const char *inScope, const char *inLine, const T_NetlistWord *inWords,
                            int32_t inWordCount);
int32_t clock_GetSignal(const char *inName);
int16_t clock_ParseValue(const char *inText, s_Z3AVValue *outValue);
void clock_StartAll();
void clock_ScaleTimes(double inFactor);
// Refuses, naming its line, a .CLK clock whose scaled edge times do not increase at the logic
// time resolution or whose period is not longer than its edges' span. 16-bit flag.
int16_t clock_CheckTimes();
T_Clock *clock_NewRecord();
// The signal of a stimulus: the logic signal of that name, which must have a Verilog view, or a
// new Verilog signal; -1 when there is none to be had.
int32_t clock_GetStimulusSignal(const char *inName);
// The record that drives the signal, or a new one with its own Verilog driver; null when memory
// is exhausted.
T_Clock *clock_GetStimulusRecord(int32_t inSignal);
// Appends an edge at the time unless the value equals that of the record's last edge; 0 when
// memory is exhausted.
int16_t clock_AppendEdge(T_Clock *ioClock, const s_Z3AVValue &inValue, double inTime);
T_ClockEdge *clock_AllocEdges(int32_t inCount);
void clock_FreeAll();
int32_t clock_GetCount();
T_Clock *clock_GetRecord(int32_t inIndex);
int16_t clock_CopyRecord(const T_Clock *inSource, T_Clock *outTarget);
T_Clock *clock_FindBySignal(int32_t inSignal);
int16_t clock_ExistsForSignal(int32_t inSignal);

// Hooks of a clock signal; the handle is the signal's index.
int16_t clock_Solve(s_Z3AVValue *ioResolved, s_Z3AVValue inDriver);
int16_t clock_Assign(T_Z3AVHandle inHandle, s_Z3AVValue inValue);
int16_t clock_GetValue(T_Z3AVHandle inHandle, s_Z3AVValue *outValue);
int16_t clock_GetStringValue(T_Z3AVHandle inHandle, char *outBuffer, int32_t inSize);
