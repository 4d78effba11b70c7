// The delta-cycle engine. At one logic time each delta cycle first applies the transactions
// and variable updates that are due (update phase), then runs what they woke (process phase);
// changes made by processes land before the cursor and are seen in the next delta cycle.
#include "kernel/logic/delta.h"

#include <cmath>
#include <cstdio>

#include "kernel/compiled/hdlunit.h"
#include "kernel/compiled/verilog.h"
#include "kernel/core/circuit.h"
#include "kernel/core/cputime.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/mcd.h"
#include "kernel/logic/process.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "korva/vhdlgen.h"

// Runs one simulated instant as alternating passes over gEventQueue, steered by its shared cursor
// and by the delta number on each event. logic_UpdateSignals hands transactions to
// logic_ResolveDrivers and variable events to logic_UpdateVariable; when a value changed,
// logic_WakeSensitiveProcesses turns the event into a wake-up that stays queued.
// logic_RunProcesses then runs the code behind the wake-ups and removes them.
// logic_InitializeDeltaCycles has to come first in a run: it resets the values, queues the clocks
// and repeats both passes until nothing is left at time 0.
T_LogicEngine gLogicEngine;
double KORVA_SimulationLogicTime = 0.0;
int32_t KORVA_DeltaCycleCount = 0;

namespace {

// Null until logic_SetObservers is called. Both pointers are tested before use, so the engine also
// runs without them.
void (*sSignalChanged)(int32_t inSignal) = nullptr;
void (*sShowProgress)(double inStopTime) = nullptr;

// The walk must stop at mEnd whatever time that record carries, so the pointer is tested first.
// The distance counts both ways: an event slightly before the logic time belongs to it too.
bool atLogicTime(const T_LogicEvent *inEvent, double inTolerance) {
    return inEvent != gEventQueue.mEnd &&
           fabs(inEvent->mTime - gLogicEngine.mLogicTime) < inTolerance;
}

// One-sided, unlike atLogicTime: an event from before the logic time is due as well. The walks
// over a signal's list stop at the first event that is not due, so that list has to be in time
// order.
bool isDue(const T_LogicEvent *inEvent) {
    return inEvent->mTime - gLogicEngine.mLogicTime <= kEventEpsilon;
}

// Writes a value into the compiled object of a view; 1 when the object changed.
int16_t assignView(const T_LogicView &inView, const T_LogicSignal *inSignal,
                   const s_Z3AVValue &inValue) {
    // The two views of a signal may be in different languages, so the value is converted for each
    // view separately.
    const s_Z3AVValue converted = value_ForLanguage(inValue, inView.mLanguage);
    if (inView.mAssign != nullptr)
        return inView.mAssign(inView.mHandle, converted) != 0;
    // Without a hook, the change shows in the kernel's own copy.
    return !Z3AV_IsEqual(&inSignal->mValue, &inValue);
}

// Unlinks the handled event when it changed nothing; otherwise it stays as the wake-up of
// its signal's processes. The cursor moves past it either way.
void finishUpdate(T_LogicEvent *ioEvent, int16_t inChanged) {
    // An event kept here must already have become a kEventWake. Left as a transaction, it would be
    // applied again in the next delta cycle.
    if (inChanged)
        gEventQueue.mCursor = ioEvent->mNext;
    else
        gEventQueue.mCursor = eventq_Unlink(ioEvent);
}

// Takes the event at the cursor out of the queue after it ran (unless its process already
// removed it) and moves the cursor on.
void finishProcessEvent(T_LogicEvent *ioEvent) {
    // Only the address is compared. When the process removed its own event, the cursor already
    // stands elsewhere and the record must not be read.
    if (gEventQueue.mCursor == ioEvent)
        gEventQueue.mCursor = eventq_Unlink(ioEvent);
}

// One due transaction or variable update that changed its signal, and so reaches what is
// sensitive to it.
void countPropagation(const T_LogicEvent *inEvent, const T_LogicSignal *inSignal) {
    // No driver means a variable event. On a signal that is VHDL alone it is left out of the
    // counts; on a mixed signal it counts as Verilog.
    if (inEvent->mDriver == nullptr) {
        if (inSignal->mLanguages != LANG_VHDL)
            gLogicCounters.mEvents.mVerilogPropagatedVariableEvents++;
    } else if (inEvent->mDriver->mLanguage == LANG_VHDL) {
        gLogicCounters.mEvents.mVhdlPropagatedDriverEvents++;
    } else {
        gLogicCounters.mEvents.mVerilogPropagatedDriverEvents++;
    }
}

// Offers the value to the interface of the signal's language, VHDL first on a mixed signal. Only
// an accepted value reaches the driver, and the signal itself is not resolved here.
void handleInterfaceTransaction(T_LogicEvent *ioEvent) {
    const T_LogicSignal *signal = logic_GetSignal(ioEvent->mSignal);
    T_LogicDriver *driver = ioEvent->mDriver;
    int16_t accepted = 0;
    if ((signal->mLanguages & LANG_VHDL) != 0)
        accepted = itf_VhdlDriverTransaction(gLogicEngine.mLogicTime, driver, &ioEvent->mValue);
    else if ((signal->mLanguages & LANG_VERILOG) != 0)
        accepted = itf_VerilogDriverTransaction(gLogicEngine.mLogicTime, driver, &ioEvent->mValue);
    if (accepted) {
        Z3AV_CopyValue(&driver->mValue, &ioEvent->mValue);
        countPropagation(ioEvent, signal);
    }
}

// Runs the processes of a signal in list order; 0 when one of them asked to stop.
int16_t runSignalProcesses(const T_LogicSignal *inSignal) {
    // A record without code ends the list just as a null link does. The first process that returns
    // 0 keeps the ones after it from running.
    for (const T_LogicProcess *process = inSignal->mProcesses;
         process != nullptr && process->mCode != nullptr; process = process->mNext) {
        if (!process->mCode(process->mInstance))
            return 0;
    }
    return 1;
}

} // namespace

// The field and its exported copy must stay equal, so the time is set through here rather than by
// writing mLogicTime directly.
void logic_SetLogicTime(double inTime) {
    gLogicEngine.mLogicTime = inTime;
    KORVA_SimulationLogicTime = inTime;
}

void logic_SetDeltaCount(int32_t inCount) {
    gLogicEngine.mDeltaCount = inCount;
    KORVA_DeltaCycleCount = inCount;
}

int16_t logic_UpdateSignals(double inTolerance, int32_t inDeltaCount, int16_t inNotify,
                            int16_t *outDraw, int16_t *outHistory) {
    T_EventQueue &queue = gEventQueue;
    queue.mCursor = queue.mHead;
    // Each branch has to move the cursor itself, or the loop would stand still. The two handlers
    // do so through finishUpdate at their end.
    while (atLogicTime(queue.mCursor, inTolerance)) {
        T_LogicEvent *event = queue.mCursor;
        // In delta cycle 2 an event marked 3 is stepped over and stays queued, while one marked 1
        // or 2 is handled.
        if (event->mDelta > inDeltaCount) {
            queue.mCursor = event->mNext; // waits for a later delta cycle
            continue;
        }
        switch (event->mKind) {
        case kEventTransaction:
            if (!logic_ResolveDrivers(inNotify, outDraw, outHistory))
                return 1;
            break;
        case kEventVariableChanged:
        case kEventVariable:
            if (!logic_UpdateVariable(inNotify, outDraw, outHistory))
                return 1;
            break;
        case kEventInterfaceTransaction:
            // A refused transaction stays queued just like an accepted one; logic_RunProcesses
            // removes both.
            handleInterfaceTransaction(event);
            queue.mCursor = event->mNext; // its wake-up comes in the process phase
            break;
        default:
            queue.mCursor = event->mNext;
            break;
        }
    }
    return 0;
}

// Takes in the other due transactions of the signal, folds the active drivers into one value,
// writes it to the views and wakes processes only when a view reports a change. Returns 0 when the
// drivers cannot be resolved or a wake-up fails, which logic_UpdateSignals passes on as 1.
int16_t logic_ResolveDrivers(int16_t inNotify, int16_t *outDraw, int16_t *outHistory) {
    T_LogicEvent *event = gEventQueue.mCursor;
    T_LogicSignal *signal = logic_GetSignal(event->mSignal);
    T_LogicDriver *eventDriver = event->mDriver;

    // Every transaction due on the signal now is applied together.
    Z3AV_CopyValue(&eventDriver->mValue, &event->mValue);
    for (T_LogicEvent *due = signal->mEvents; due != nullptr && isDue(due);) {
        // Read before the unlinking below, which takes the record off this list.
        T_LogicEvent *next = due->mNextOnSignal;
        if (due != event && due->mDriver != nullptr) {
            Z3AV_CopyValue(&due->mDriver->mValue, &due->mValue);
            eventq_Unlink(due);
        }
        due = next;
    }

    const int32_t viewLanguage = signal->mView.mLanguage;
    // The event's own value is the starting point, so a signal with one active driver needs no
    // solve hook. With this event's driver A and active drivers B and C, the calls combine A with
    // B, then that result with C.
    s_Z3AVValue resolved = value_ForLanguage(event->mValue, viewLanguage);
    // A STR resolution works in a buffer of its own, never in the event's text.
    char text[kValueTextSize];
    if (resolved.mZ3AVType == Z3AV_STR && resolved._Z3AV_STR != nullptr) {
        snprintf(text, sizeof text, "%s", resolved._Z3AV_STR);
        resolved._Z3AV_STR = text;
    }
    // On a signal of one language the drivers that belong to an interface device take no part in
    // the resolution; on a mixed signal they do.
    const bool singleLanguage =
        signal->mLanguages == LANG_VERILOG || signal->mLanguages == LANG_VHDL;
    for (T_LogicDriver *driver = signal->mDrivers; driver != nullptr; driver = driver->mNext) {
        if (driver == eventDriver || (driver->mFlags & kDriverActive) == 0 ||
            (singleLanguage && driver->mInterfaceDevice != nullptr))
            continue;
        if (signal->mView.mSolve == nullptr) {
            KORVA_Error("unable to solve drivers on unresolved signal '%s'\n", signal->mName);
            return 0;
        }
        signal->mView.mSolve(&resolved, value_ForLanguage(driver->mValue, viewLanguage));
    }

    // A view's hook may write the kernel's copy itself: the code before is taken first.
    const int16_t before = logic_ValueCode(signal->mValue);
    // Both views are written even when the first already changed: the bitwise OR evaluates its
    // right side, where a logical one would leave the second view with the old value.
    int16_t changed = assignView(signal->mView, signal, resolved);
    if (signal->mSecondView != nullptr)
        changed =
            static_cast<int16_t>(changed | assignView(*signal->mSecondView, signal, resolved));
    if (changed)
        logic_NoteValueChange(signal, before, gLogicEngine.mLogicTime);
    // Stored after both assignments, because a view without a hook finds its change by comparing
    // with this copy. Storing earlier would hide the change and wake nobody.
    value_Store(&signal->mValue, &resolved);

    if (changed) {
        countPropagation(event, signal);
        if (inNotify)
            logic_NoteSignalChange(signal->mIndex, outDraw, outHistory);
        if (!logic_WakeSensitiveProcesses(event, inNotify, outDraw, outHistory))
            return 0;
    }
    finishUpdate(event, changed);
    return 1;
}

// Merges the signal's due variable events, so three of them pending give one wake-up.
// kEventVariableChanged counts as a change without writing anything; kEventVariable still carries
// a value to write through the view's hook.
int16_t logic_UpdateVariable(int16_t inNotify, int16_t *outDraw, int16_t *outHistory) {
    T_LogicEvent *event = gEventQueue.mCursor;
    T_LogicSignal *signal = logic_GetSignal(event->mSignal);
    int16_t changed = 0;
    for (T_LogicEvent *due = signal->mEvents; due != nullptr && isDue(due);) {
        T_LogicEvent *next = due->mNextOnSignal;
        if (due->mKind == kEventVariableChanged) {
            changed = 1;
        } else if (due->mKind == kEventVariable && signal->mView.mAssign != nullptr) {
            // The hook's answer can only raise the flag: one write that changed the object is
            // enough, even if a later one leaves it as it was.
            if (signal->mView.mAssign(signal->mView.mHandle, due->mValue))
                changed = 1;
        }
        // Only variable events are taken here; transactions wait for their own handling.
        if (due != event && (due->mKind == kEventVariableChanged || due->mKind == kEventVariable))
            eventq_Unlink(due);
        due = next;
    }
    if (changed) {
        countPropagation(event, signal);
        if (!logic_WakeSensitiveProcesses(event, inNotify, outDraw, outHistory))
            return 0;
        if (inNotify)
            logic_NoteSignalChange(signal->mIndex, outDraw, outHistory);
    }
    finishUpdate(event, changed);
    return 1;
}

// Turns the handled event itself into the wake-up, so it keeps its place and delta number and
// logic_RunProcesses meets it in the same delta cycle. Signals joined through mLink get wake-ups
// of their own.
int16_t logic_WakeSensitiveProcesses(T_LogicEvent *ioEvent, int16_t inNotify, int16_t *outDraw,
                                     int16_t *outHistory) {
    T_LogicSignal *signal = logic_GetSignal(ioEvent->mSignal);
    // Taken off the lists while the kind still tells what the event was. Left on the signal's
    // list, a wake-up with a driver would have its value applied again by the next walk over due
    // transactions.
    if (ioEvent->mDriver != nullptr &&
        (ioEvent->mKind == kEventTransaction || ioEvent->mKind == kEventInterfaceTransaction))
        eventq_RemoveFromDriverList(&ioEvent->mDriver->mTransactions, ioEvent);
    eventq_RemoveFromSignalList(&signal->mEvents, ioEvent);

    // A clock edge comes back one period later; a clock that stopped would leave a run that
    // reads as complete.
    if (ioEvent->mPeriod > kEventEpsilon &&
        !Z3AV_ScheduleDriverPeriodicEvent(ioEvent->mPeriod, TIME_REL, ioEvent->mDriver,
                                          ioEvent->mValue, ioEvent->mPeriod)) {
        KORVA_Error("unable to schedule the next edge of the clock on signal '%s' (out of "
                    "memory)\n",
                    signal->mName);
        return 0;
    }
    // With a 10 ns period, an edge at 3 ns has just queued its successor for 13 ns, carrying the
    // same period. This record is now a mere wake-up, so its own period is cleared.
    ioEvent->mKind = kEventWake;
    ioEvent->mPeriod = 0.0;

    // The chain ends where logic_GetSignal gives null for mLink, so the links must not form a
    // ring.
    for (T_LogicSignal *linked = logic_GetSignal(signal->mLink); linked != nullptr;
         linked = logic_GetSignal(linked->mLink)) {
        const T_LogicEvent *first = linked->mEvents;
        if (first != nullptr && fabs(first->mTime - ioEvent->mTime) < kSameTimeTolerance)
            continue; // already being woken
        T_LogicEvent *wake = eventq_NewEvent();
        if (wake == nullptr) {
            KORVA_Error("unable to allocate an event (out of memory)\n");
            return 0;
        }
        wake->mKind = kEventWake;
        wake->mSignal = linked->mIndex;
        wake->mTime = ioEvent->mTime;
        eventq_Insert(gEventQueue.mHead, wake, 0);
        // In front of the signal's pending events, which stay listed.
        wake->mNextOnSignal = linked->mEvents;
        linked->mEvents = wake;
        if (inNotify)
            logic_NoteSignalChange(linked->mIndex, outDraw, outHistory);
    }
    return 1;
}

// The two flags are only raised here, so a caller can collect them over a whole pass and must
// clear them itself beforehand. A null pointer means the caller does not want that flag; the
// observer hears of the change either way.
void logic_NoteSignalChange(int32_t inSignal, int16_t *outDraw, int16_t *outHistory) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (outDraw != nullptr && *outDraw == 0 && (signal->mFlags & kSignalShown) != 0)
        *outDraw = 1;
    if (outHistory != nullptr && *outHistory == 0 &&
        (signal->mFlags & (kSignalInHistory | kSignalInVhdlDump)) != 0)
        *outHistory = 1;
    if (sSignalChanged != nullptr)
        sSignalChanged(inSignal);
}

void logic_SetObservers(void (*inSignalChanged)(int32_t inSignal),
                        void (*inShowProgress)(double inStopTime)) {
    sSignalChanged = inSignalChanged;
    sShowProgress = inShowProgress;
}

// Goes over the same instant again from the head. A handled event is removed even when its process
// asked to stop, so it does not run a second time if the run goes on.
int16_t logic_RunProcesses(double inTolerance, int32_t inDeltaCount, int16_t *outAnalogBreak) {
    T_EventQueue &queue = gEventQueue;
    queue.mCursor = queue.mHead;
    int16_t stop = 0;
    while (!stop && atLogicTime(queue.mCursor, inTolerance)) {
        T_LogicEvent *event = queue.mCursor;
        if (event->mDelta > inDeltaCount) {
            queue.mCursor = event->mNext;
            continue;
        }
        cputime_Start(kActivityLogic);
        switch (event->mKind) {
        case kEventProcess:
            gLogicCounters.mEvents.mPropagatedProcesses++;
            stop = !event->mCallback(event->mUserData);
            finishProcessEvent(event);
            break;
        case kEventStop:
            KORVA_SimulationPause();
            stop = !event->mCallback(event->mUserData);
            finishProcessEvent(event);
            break;
        case kEventWake:
            stop = !runSignalProcesses(logic_GetSignal(event->mSignal));
            finishProcessEvent(event);
            break;
        case kEventInterfaceTransaction:
            // The analog side is already past this instant, say at 5.2 ns while the logic stands
            // at 5.0 ns, and the caller is told so. With both at the same time nothing is raised.
            if (outAnalogBreak != nullptr &&
                gCircuit.mTransient.mTime - gLogicEngine.mLogicTime > kEventEpsilon)
                *outAnalogBreak = 1;
            finishProcessEvent(event);
            break;
        case kEventProgress:
            if (sShowProgress != nullptr)
                sShowProgress(gRunState.mStopTime);
            finishProcessEvent(event);
            break;
        default: // transactions and variable events belong to the update phase
            // Such an event may have been queued by a process that just ran; it waits for the next
            // update phase.
            queue.mCursor = event->mNext;
            break;
        }
    }
    return stop;
}

void logic_ResetSignalValues() {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        T_LogicSignal *signal = signals.mSignals[i];
        // Signals that belong to neither language keep their value.
        if ((signal->mLanguages & (LANG_VERILOG | LANG_VHDL)) != 0)
            Z3AV_ResetValue(&signal->mValue);
    }
}

void logic_ResetDriverValues() {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        for (T_LogicDriver *driver = signals.mSignals[i]->mDrivers; driver != nullptr;
             driver = driver->mNext) {
            // logic_ResolveDrivers passes over inactive drivers, so after this a driver has no say
            // in another driver's transaction until it is made active again.
            driver->mFlags &= ~kDriverActive;
            Z3AV_ResetValue(&driver->mValue);
        }
    }
}

// Returns 1 when the run may go on, 0 when a unit failed to initialise, a process stopped the run
// or time 0 did not settle.
int16_t logic_InitializeDeltaCycles() {
    T_EventQueue &queue = gEventQueue;
    gLogicCounters.mEvents = {};
    gLogicEngine.mFinished = 0;
    runstate_SetAnalogTime(0.0);
    logic_SetLogicTime(0.0);
    logic_ResetSignalValues();
    logic_ResetDriverValues();
    logic_ResetValueChanges();
    mcd_CloseAll();

    queue.mCursor = queue.mHead;
    // The clock patterns are queued here only for a run that begins at 0.
    if (gRunState.mStartTime == 0.0)
        clock_StartAll();
    // Raised once, before the initialisers, so that all three are handed the same new number. The
    // first one to fail skips the rest.
    gLogicEngine.mStamp++;
    queue.mCursor = queue.mHead;
    if (!hdlunit_InitializeAll(gRunState.mSolution, gLogicEngine.mStamp) ||
        !VHDL_InitializeCircuit(gRunState.mSolution, gLogicEngine.mStamp) ||
        !vlg_InitializeTopLevel(gRunState.mSolution, gLogicEngine.mStamp))
        return 0;

    int16_t stopped = 0;
    logic_SetDeltaCount(0);
    while (!stopped && gLogicEngine.mDeltaCount < kDeltaCycleLimit) {
        logic_SetDeltaCount(gLogicEngine.mDeltaCount + 1);
        // A head later than 0 means nothing is left to do. If three cycles had work, the loop ends
        // here with the count at 4.
        if (queue.mHead->mTime != 0.0)
            break;
        // A failed update skips the processes. Notification is off, so start-up changes reach
        // neither the signal observer nor the draw and history flags.
        stopped = logic_UpdateSignals(kSameTimeTolerance, gLogicEngine.mDeltaCount, 0, nullptr,
                                      nullptr) ||
                  logic_RunProcesses(kSameTimeTolerance, gLogicEngine.mDeltaCount, nullptr);
    }
    // Reaching the limit is taken as activity without end at time 0, such as two processes that
    // keep changing each other's input with no delay.
    if (gLogicEngine.mDeltaCount == kDeltaCycleLimit) {
        KORVA_Error("logic engine reach iteration count (%d) limit at time %g sec\n",
                    kDeltaCycleLimit, gLogicEngine.mLogicTime);
        return 0;
    }
    // A stop is a failure unless Z3AV_Finish was called in the meantime.
    return !stopped || gLogicEngine.mFinished;
}

// Sets the flag and nothing else: the loop ends when a process returns 0, and the flag then lets
// that stop count as success.
void Z3AV_Finish() {
    gLogicEngine.mFinished = 1;
}
