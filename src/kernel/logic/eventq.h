// The time-ordered queue of logic events, with the driver and signal lists that transactions
// are also kept on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korva/z3av.h"

struct T_LogicDriver;

// Event kinds beyond the two process kinds of compiled code.
enum T_LogicEventKind : int32_t {
    kEventProcess = Z3AV_EVENT_LOGIC, // call a process
    kEventStop = Z3AV_EVENT_STOP,     // pause, then call the process
    kEventTransaction = 2,            // a driver takes its value; the signal is resolved
    kEventVariableChanged = 3,        // the compiled object already changed
    kEventVariable = 4,               // write the value through the signal's Assign hook
    kEventWake = 5,                   // run the processes sensitive to the signal
    kEventInterfaceTransaction = 6,   // transaction of a driver that feeds an interface device
    kEventProgress = 7,               // progress tick of a purely logic transient
    kEventFree = -1                   // on the free list
};

// Times within this distance are one time in the queue and the event lists.
constexpr double kEventEpsilon = 2.220446049250313e-16;

struct T_LogicEvent {
    int32_t mKind;
    int32_t mSignal;
    double mTime;
    double mPeriod; // above kEventEpsilon: returns at time + period when unlinked
    int16_t mDelta; // first delta cycle in which it may be handled
    T_Z3AVHandle mUserData;
    T_Z3AVCbHandle mCallback;
    s_Z3AVValue mValue; // a STR value owns its text copy
    T_LogicDriver *mDriver;
    T_LogicEvent *mNextTransaction; // the driver's list
    T_LogicEvent *mNextOnSignal;    // the signal's list
    T_LogicEvent *mNext;            // the queue, and the free list
    T_LogicEvent *mPrevious;
};

struct T_EventQueue {
    T_LogicEvent *mHead;
    T_LogicEvent *mEnd;    // last event, at time 1e37; kept until the queue is freed
    T_LogicEvent *mCursor; // where the delta cycles are; insertions search from here
    T_LogicEvent *mFreeList;
    T_LogicEvent **mBlocks;
    int32_t mBlockCount;
    int32_t mBlockCapacity;
    int16_t mEmpty; // 1 while the queue holds only the end marker
};

extern T_EventQueue gEventQueue;
// Allocates the blocks of events; tests replace it to run out of memory.
extern void *(*gEventBlockCalloc)(size_t inCount, size_t inSize);

T_LogicEvent *eventq_NewEvent();
// Gives back an event that never went into the queue.
void eventq_Release(T_LogicEvent *ioEvent);
// Mode 0 puts the event just before the position, mode 1 just after it.
void eventq_Insert(T_LogicEvent *ioPosition, T_LogicEvent *ioEvent, int16_t inMode);
// Takes the event out of the queue and its lists; a periodic event returns one period later,
// a one-off event is recycled. Returns the event that followed it.
T_LogicEvent *eventq_Unlink(T_LogicEvent *ioEvent);
void eventq_AddToDriverList(T_LogicEvent **ioList, T_LogicEvent *ioEvent);
void eventq_AddToSignalList(T_LogicEvent **ioList, T_LogicEvent *ioEvent);
int16_t eventq_RemoveFromDriverList(T_LogicEvent **ioList, T_LogicEvent *inEvent);
int16_t eventq_RemoveFromSignalList(T_LogicEvent **ioList, T_LogicEvent *inEvent);
int16_t eventq_Reset();
// True when the queue holds an event other than the progress tick that every reset queues.
bool eventq_HoldsWork();
void eventq_FreeAll();
void eventq_LinkBlock(T_LogicEvent *ioBlock);

// Gives the event a copy of the value; a STR text is duplicated. 0 when the copy fails.
int16_t eventq_SetValue(T_LogicEvent *ioEvent, const s_Z3AVValue &inValue);
