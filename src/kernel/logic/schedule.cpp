// The scheduling exports: driver transactions with transport and inertial delay, periodic
// transactions of clocks, variable updates and process wake-ups.
#include "kernel/logic/schedule.h"

#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "korva/messages.h"

namespace {

// Turns requests of compiled code into events and places them in the event queue relative to its
// cursor. An event in front of the cursor belongs to the next delta cycle, while later ones are
// sorted in by time behind it. Times are absolute with TIME_ABS and otherwise count from the
// current logic time. Driver transactions and variable events are also linked to their signal, and
// non-periodic driver transactions to their driver, where a newer transaction can cancel them. The
// scheduling calls fail while the queue has no cursor.
double dueTime(double inTime, int16_t inTimeMode) {
    return inTimeMode == TIME_ABS ? inTime : gLogicEngine.mLogicTime + inTime;
}

bool queueExists() {
    return gEventQueue.mCursor != nullptr;
}

// Inserts after the cursor, behind the events due within eps of the time and before the first
// one due later; with inStrict, behind every event due at or before the time.
void insertAfterCursor(T_LogicEvent *ioEvent, double inTime, bool inStrict) {
    T_LogicEvent *const end = gEventQueue.mEnd;
    // The search ends on the event that the new one goes in front of, at the latest the end
    // marker. With events at 1, 2 and 3 ns, a new one for 2 ns goes in front of the 3 ns event.
    // The time argument is compared, not mTime of the new event, which some callers fill in after
    // the insertion.
    T_LogicEvent *position = gEventQueue.mCursor == end ? end : gEventQueue.mCursor->mNext;
    while (position != end &&
           (inStrict ? position->mTime <= inTime : position->mTime - inTime < kEventEpsilon))
        position = position->mNext;
    eventq_Insert(position, ioEvent, 0);
}

void insertBeforeCursor(T_LogicEvent *ioEvent) {
    eventq_Insert(gEventQueue.mCursor, ioEvent, 0);
}

// Periodic transactions and variable updates: a zero delay goes to the next delta cycle.
void insertExactly(T_LogicEvent *ioEvent, double inDelay, double inTime) {
    // With TIME_ABS the callers pass the absolute time as inDelay, so zero then means time zero. A
    // time already behind the cursor cannot be sorted in after it and goes to the next delta cycle
    // too.
    if (inDelay == 0.0 || inTime < gEventQueue.mCursor->mTime)
        insertBeforeCursor(ioEvent);
    else
        insertAfterCursor(ioEvent, inTime, true);
}

// The kind also decides about linking: interface transactions are left out of the lists of the
// signal and the driver.
int32_t transactionKind(const T_LogicDriver *inDriver, const T_LogicSignal *inSignal) {
    return inDriver->mInterfaceDevice != nullptr && (inSignal->mFlags & kSignalInterfaceDriven) != 0
               ? kEventInterfaceTransaction
               : kEventTransaction;
}

// A transaction of the driver at the time, not yet in the queue; null when no event or no
// copy of the value can be had.
T_LogicEvent *newTransaction(T_LogicDriver *inDriver, const T_LogicSignal *inSignal,
                             const s_Z3AVValue &inValue, double inTime) {
    T_LogicEvent *event = eventq_NewEvent();
    if (event == nullptr)
        return nullptr;
    // An event whose value could not be set goes back to the queue's store here, as no caller sees
    // it.
    if (!eventq_SetValue(event, inValue)) {
        eventq_Release(event);
        return nullptr;
    }
    event->mKind = transactionKind(inDriver, inSignal);
    event->mTime = inTime;
    event->mSignal = inDriver->mSignal;
    event->mDriver = inDriver;
    return event;
}

void countDriverEvent(const T_LogicDriver *inDriver) {
    if (inDriver->mLanguage == LANG_VHDL)
        gLogicCounters.mEvents.mVhdlDriverEvents++;
    else
        gLogicCounters.mEvents.mVerilogDriverEvents++;
}

void countVariableEvent(const T_LogicSignal *inSignal) {
    // mLanguages is a set of bits, so the equality holds for a signal with a VHDL view alone; one
    // seen from both languages counts as Verilog.
    if (inSignal->mLanguages == LANG_VHDL)
        gLogicCounters.mEvents.mVhdlVariableEvents++;
    else
        gLogicCounters.mEvents.mVerilogVariableEvents++;
}

// A pure Verilog variable without processes needs no event unless someone down its chain
// listens or records it.
bool variableChangeMatters(const T_LogicSignal *inSignal) {
    // A signal with a VHDL view, or with processes of its own, needs the event in any case.
    if (inSignal->mLanguages != LANG_VERILOG || inSignal->mProcesses != nullptr)
        return true;
    constexpr uint32_t kRecorded = kSignalInHistory | kSignalToggleVerilog0 | kSignalToggleVerilog1;
    for (const T_LogicSignal *signal = inSignal; signal != nullptr;) {
        if ((signal->mFlags & kRecorded) != 0)
            return true;
        // Ends because newSignal accepts links to lower indices alone, so a chain cannot loop.
        const T_LogicSignal *next = logic_GetSignal(signal->mLink);
        if (next != nullptr && next->mProcesses != nullptr)
            return true;
        signal = next;
    }
    return false;
}

} // namespace

// With a new transaction at 10 ns and a window of 3 ns, pending ones at 10 and 12 ns go, one at 8
// ns goes if its value differs, and one at 5 ns stays. A limit of 0 leaves nothing but the first
// test, which is transport delay.
void logic_FilterTransactions(T_LogicDriver *ioDriver, const T_LogicEvent *inNew,
                              double inRejectLimit) {
    bool removing = false;
    T_LogicEvent *old = ioDriver->mTransactions;
    while (old != nullptr) {
        T_LogicEvent *next = old->mNextTransaction;
        if (inNew->mTime - old->mTime < kEventEpsilon) {
            eventq_Unlink(old);
        } else if (inNew->mTime - inRejectLimit - old->mTime < kEventEpsilon &&
                   (removing || !Z3AV_IsEqual(&old->mValue, &inNew->mValue))) {
            eventq_Unlink(old);
            // From here on equal values in the window go as well. If the list holds 1, 0, 1 inside
            // the window and the new value is 1, the first stays and the other two are removed.
            removing = true;
        }
        old = next;
    }
}

int16_t Z3AV_ScheduleDriverEvent(double inTime, int16_t inTimeMode, T_Z3AVHandle inDriver,
                                 s_Z3AVValue inValue, double inRejectLimit, int16_t inDelta) {
    auto *driver = static_cast<T_LogicDriver *>(inDriver);
    T_LogicSignal *signal = driver != nullptr ? logic_GetSignal(driver->mSignal) : nullptr;
    if (signal == nullptr || !queueExists())
        return 0;
    const double time = dueTime(inTime, inTimeMode);
    driver->mFlags |= kDriverActive;

    // A signal without a resolution hook can take one driver that has an interface device. The
    // first to schedule claims the signal; a different one ends the run.
    if (signal->mView.mSolve == nullptr && driver->mInterfaceDevice != nullptr) {
        if (signal->mSingleDriver == nullptr) {
            signal->mSingleDriver = driver;
        } else if (signal->mSingleDriver != driver) {
            KORVA_Error("more than one driver for unresolved signal '%s'.\n", signal->mName);
            KORVA_Message("conflict at time: %g s\n", time);
            gRunState.mRunning = 0;
            return 0;
        }
    }
    // At time 0 nothing is dropped, so that initial values always propagate.
    if (gLogicEngine.mLogicTime > 0.0 && driver->mTransactions == nullptr &&
        Z3AV_IsEqual(&inValue, &driver->mValue)) {
        if (driver->mLanguage == LANG_VHDL)
            gLogicCounters.mEvents.mVhdlUselessDriverEvents++;
        return 1;
    }

    T_LogicEvent *event = newTransaction(driver, signal, inValue, time);
    if (event == nullptr)
        return 0;
    event->mDelta = inDelta;
    // Also true for a time before the cursor's, so a late transaction is handled in the next delta
    // cycle.
    if (time - gEventQueue.mCursor->mTime <= kEventEpsilon)
        insertBeforeCursor(event); // handled in the next delta cycle
    else
        insertAfterCursor(event, time, false);
    // Must come before the new event joins the driver's list: its time difference to itself is 0,
    // so the filter would remove it.
    logic_FilterTransactions(driver, event, inRejectLimit);
    if (event->mKind == kEventTransaction) {
        eventq_AddToDriverList(&driver->mTransactions, event);
        eventq_AddToSignalList(&signal->mEvents, event);
    }
    countDriverEvent(driver);
    return 1;
}

// Periodic transactions do not join mTransactions, so logic_FilterTransactions neither removes
// them nor is run for them. A value equal to the present one is scheduled as well.
int16_t Z3AV_ScheduleDriverPeriodicEvent(double inTime, int16_t inTimeMode, T_Z3AVHandle inDriver,
                                         s_Z3AVValue inValue, double inPeriod) {
    auto *driver = static_cast<T_LogicDriver *>(inDriver);
    T_LogicSignal *signal = driver != nullptr ? logic_GetSignal(driver->mSignal) : nullptr;
    if (signal == nullptr || !queueExists())
        return 0;
    driver->mFlags |= kDriverActive;
    const double time = dueTime(inTime, inTimeMode);
    T_LogicEvent *event = newTransaction(driver, signal, inValue, time);
    if (event == nullptr)
        return 0;
    event->mPeriod = inPeriod;
    insertExactly(event, inTime, time);
    if (event->mKind == kEventTransaction)
        eventq_AddToSignalList(&signal->mEvents, event);
    countDriverEvent(driver);
    return 1;
}

int16_t Z3AV_ScheduleVariableEvent(double inTime, int16_t inTimeMode, T_Z3AVSigIndex inSignal,
                                   s_Z3AVValue inValue) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr || !queueExists())
        return 0;
    T_LogicEvent *event = eventq_NewEvent();
    if (event == nullptr)
        return 0;
    if (!eventq_SetValue(event, inValue)) {
        eventq_Release(event);
        return 0;
    }
    const double time = dueTime(inTime, inTimeMode);
    insertExactly(event, inTime, time);
    event->mKind = kEventVariable;
    event->mTime = time;
    event->mSignal = inSignal;
    eventq_AddToSignalList(&signal->mEvents, event);
    countVariableEvent(signal);
    return 1;
}

// Announces a change without carrying a value, unlike Z3AV_ScheduleVariableEvent. A result of 1
// can also mean that no event was needed.
int16_t Z3AV_AssignVariableEvent(T_Z3AVSigIndex inSignal) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr || !queueExists())
        return 0;
    // A pending event of the signal shows the change as well.
    if (signal->mEvents != nullptr || !variableChangeMatters(signal))
        return 1;
    T_LogicEvent *event = eventq_NewEvent();
    if (event == nullptr)
        return 0;
    insertBeforeCursor(event);
    event->mKind = kEventVariableChanged;
    event->mSignal = inSignal;
    event->mTime = gLogicEngine.mLogicTime;
    eventq_AddToSignalList(&signal->mEvents, event);
    countVariableEvent(signal);
    return 1;
}

// Returns the event, which Z3AV_RemoveEvent accepts for cancelling the wake-up, or null when
// nothing was scheduled.
void *Z3AV_ScheduleProcessEvent(double inTime, int16_t inTimeMode, T_Z3AVHandle inInstance,
                                T_Z3AVCbHandle inCallback, int16_t inImmediate,
                                int16_t inEventKind) {
    // Any other kind would be taken for a transaction without a driver.
    if (inCallback == nullptr || !queueExists() ||
        (inEventKind != Z3AV_EVENT_LOGIC && inEventKind != Z3AV_EVENT_STOP))
        return nullptr;
    T_LogicEvent *event = eventq_NewEvent();
    if (event == nullptr)
        return nullptr;
    const double time = dueTime(inTime, inTimeMode);
    event->mUserData = inInstance;
    event->mCallback = inCallback;
    event->mTime = time;
    event->mKind = inEventKind;
    T_LogicEvent *cursor = gEventQueue.mCursor;
    if (inImmediate && cursor != gEventQueue.mEnd)
        eventq_Insert(cursor, event, 1); // later in the same phase
    else if (inImmediate || inTime == 0.0 || cursor->mTime >= time + kEventEpsilon)
        insertBeforeCursor(event);
    else
        insertAfterCursor(event, time, false);
    gLogicCounters.mEvents.mAbstractEvents++;
    return event;
}

void *Z3AV_RemoveEvent(void *ioEvent) {
    auto *event = static_cast<T_LogicEvent *>(ioEvent);
    // Events already recycled, and the end marker, are not in the queue to be removed.
    if (event == nullptr || event->mKind == kEventFree || event == gEventQueue.mEnd)
        return nullptr;
    return eventq_Unlink(event);
}
