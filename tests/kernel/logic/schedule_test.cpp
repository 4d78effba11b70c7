// Driver transactions, periodic transactions, variable updates and process wake-ups as
// compiled code schedules them.
#include <vector>

#include "harness.h"

namespace {

// Simulation times here are doubles in seconds, so this is one nanosecond.
constexpr double kScheduleNs = 1e-9;

using harness::logValue;
using harness::SignalObject;

// Each test starts with one VHDL signal S that holds X and one driver on it. The base class sets
// up the rest of the circuit.
class Scheduling : public harness::LogicCircuit {
protected:
    SignalObject mObject{logValue(Z3AV_LOGIC_X)};
    T_Z3AVSigIndex mSignal = -1;
    T_Z3AVHandle mDriver = nullptr;

    // The order matters: the base circuit comes first, then the signal, because the driver is made
    // from the signal's index.
    void SetUp() override {
        LogicCircuit::SetUp();
        mSignal = mObject.instantiate("S", LANG_VHDL);
        mDriver = Z3AV_InstantiateDriver(mSignal, LANG_VHDL);
        ASSERT_NE(mDriver, nullptr);
    }

    // The delay counts from the current logic time. A reject limit of 0 leaves the earlier
    // transactions to transport rules.
    int16_t schedule(double inDelay, int32_t inCode, double inReject = 0.0) {
        return Z3AV_ScheduleDriverEvent(inDelay, TIME_REL, mDriver, logValue(inCode), inReject, 0);
    }

    // The driver's pending transactions as (time, code).
    std::vector<std::pair<double, int32_t>> pending() const {
        std::vector<std::pair<double, int32_t>> transactions;
        // The walk follows the driver's own chain, mNextTransaction, and not the global queue, so
        // an event that lost its driver link would be missing here even if it were still queued.
        for (const T_LogicEvent *event = driver(mDriver)->mTransactions; event != nullptr;
             event = event->mNextTransaction)
            transactions.emplace_back(event->mTime, event->mValue._Z3AV_LOG);
        return transactions;
    }
};

TEST_F(Scheduling, AUselessTransactionIsDroppedAfterTimeZeroOnly) {
    // X equals the driver's unset value: still scheduled at time 0.
    EXPECT_EQ(schedule(0.0, Z3AV_LOGIC_X), 1);
    EXPECT_EQ(pending().size(), 1u);
    // The reset also empties the driver's chain, so the check for an empty chain below sees only
    // what the second schedule does.
    ASSERT_EQ(eventq_Reset(), 1);
    logic_SetLogicTime(1 * kScheduleNs);
    // A dropped transaction still reports success with 1, and the driver still counts as active.
    EXPECT_EQ(schedule(2 * kScheduleNs, Z3AV_LOGIC_X), 1);
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(queued().size(), 1u); // the tick alone
    EXPECT_EQ(driver(mDriver)->mFlags & kDriverActive, kDriverActive);
}

TEST_F(Scheduling, TransportDelayReplacesOnlyLaterTransactions) {
    logic_SetLogicTime(1 * kScheduleNs);
    // From 1 ns the three calls aim at 3, 11 and 6 ns. The last one removes the transaction at 11
    // ns, which is later than its own, and keeps the one at 3 ns.
    schedule(2 * kScheduleNs, Z3AV_LOGIC_1);
    schedule(10 * kScheduleNs, Z3AV_LOGIC_0);
    schedule(5 * kScheduleNs, Z3AV_LOGIC_0);
    // The doubles are compared exactly, so the expected times are written as now plus delay. A
    // literal such as 3e-9 could round differently.
    EXPECT_EQ(pending(), (std::vector<std::pair<double, int32_t>>{
                             {kScheduleNs + 2 * kScheduleNs, Z3AV_LOGIC_1},
                             {kScheduleNs + 5 * kScheduleNs, Z3AV_LOGIC_0}}));
}

// mKept is what must remain on the driver once the third transaction, at 4 ns, has been added.
struct InertialCase {
    int32_t mFirst;  // value of the transaction at 2 ns
    int32_t mSecond; // value at 3 ns
    std::vector<std::pair<double, int32_t>> mKept;
};

TEST_F(Scheduling, InertialDelayRejectsInsideTheWindow) {
    // A new transaction at 4 ns with value 1 and a reject limit of 4 ns.
    const InertialCase cases[] = {
        {Z3AV_LOGIC_1,
         Z3AV_LOGIC_0,
         {{2 * kScheduleNs, Z3AV_LOGIC_1}, {4 * kScheduleNs, Z3AV_LOGIC_1}}},
        {Z3AV_LOGIC_0, Z3AV_LOGIC_1, {{4 * kScheduleNs, Z3AV_LOGIC_1}}},
    };
    for (const InertialCase &c : cases) {
        ASSERT_EQ(eventq_Reset(), 1);
        schedule(2 * kScheduleNs, c.mFirst);
        schedule(3 * kScheduleNs, c.mSecond);
        // The window runs from 4 - 4 = 0 ns, so both earlier transactions lie inside it. In the
        // first case the 1 at 2 ns stays and the 0 at 3 ns goes. In the second case only the new
        // transaction is left.
        schedule(4 * kScheduleNs, Z3AV_LOGIC_1, 4 * kScheduleNs);
        EXPECT_EQ(pending(), c.mKept) << c.mFirst;
        // The extra one is the tick, which is queued but belongs to no driver.
        EXPECT_EQ(queued().size(), c.mKept.size() + 1); // removed ones left the queue too
    }
}

TEST_F(Scheduling, ASecondInterfaceFedDriverOfAnUnresolvedSignalStopsTheRun) {
    T_Z3AVHandle second = Z3AV_InstantiateDriver(mSignal, LANG_VHDL);
    // Stand-ins for interface devices: only the link matters here.
    int device = 0;
    driver(mDriver)->mInterfaceDevice = reinterpret_cast<T_InterfaceDevice *>(&device);
    driver(second)->mInterfaceDevice = reinterpret_cast<T_InterfaceDevice *>(&device);
    // Set by hand so that the stop shows as a change from 1 to 0.
    gRunState.mRunning = 1;
    logic_SetLogicTime(3 * kScheduleNs);
    EXPECT_EQ(schedule(0.0, Z3AV_LOGIC_1), 1);
    // A second transaction from the same driver is no conflict; only a second driver is.
    EXPECT_EQ(schedule(1 * kScheduleNs, Z3AV_LOGIC_0), 1);
    EXPECT_EQ(
        Z3AV_ScheduleDriverEvent(1 * kScheduleNs, TIME_REL, second, logValue(Z3AV_LOGIC_1), 0, 0),
        0);
    EXPECT_EQ(gRunState.mRunning, 0);
    // The report file is closed before its text is read back.
    KORVA_CloseReportFile();
    // The time reported is that of the refused transaction, 3 ns + 1 ns, and not the current time.
    EXPECT_EQ(
        report(),
        "ERROR: more than one driver for unresolved signal 'S'.\nconflict at time: 4e-09 s\n");
}

TEST_F(Scheduling, ProcessEventsGoAfterOrBeforeTheRunningProcess) {
    T_LogicEvent *running = gEventQueue.mCursor; // stands for the running process's event
    // The fifth argument picks the side of the running event: 1 places the new event right after
    // it, 0 right before it.
    auto *immediate = static_cast<T_LogicEvent *>(Z3AV_ScheduleProcessEvent(
        0.0, TIME_REL, this, harness::hook(SignalObject::GetValue), 1, Z3AV_EVENT_STOP));
    auto *next = static_cast<T_LogicEvent *>(Z3AV_ScheduleProcessEvent(
        0.0, TIME_REL, this, harness::hook(SignalObject::GetValue), 0, Z3AV_EVENT_LOGIC));
    auto *later = static_cast<T_LogicEvent *>(
        Z3AV_ScheduleProcessEvent(7 * kScheduleNs, TIME_ABS, this,
                                  harness::hook(SignalObject::GetValue), 0, Z3AV_EVENT_LOGIC));
    EXPECT_EQ(running->mNext, immediate);
    EXPECT_EQ(running->mPrevious, next);
    // The event at 7 ns is linked behind the one for the current time.
    EXPECT_EQ(immediate->mNext, later);
    EXPECT_EQ(immediate->mKind, kEventStop);
    EXPECT_EQ(Z3AV_ScheduleProcessEvent(0.0, TIME_REL, this, nullptr, 0, Z3AV_EVENT_LOGIC),
              nullptr);
    // A driver transaction is not a kind that a process may schedule, so nothing is returned even
    // though the hook is valid.
    EXPECT_EQ(Z3AV_ScheduleProcessEvent(0.0, TIME_REL, this, harness::hook(SignalObject::GetValue),
                                        0, kEventTransaction),
              nullptr);
}

TEST_F(Scheduling, TextValuesTravelAsCopies) {
    const T_Z3AVSigIndex text =
        Z3AV_InstantiateSignal("T", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, 2);
    char message[] = "hello";
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_STR;
    value._Z3AV_STR = message;
    ASSERT_EQ(Z3AV_ScheduleVariableEvent(2 * kScheduleNs, TIME_REL, text, value), 1);
    // Changing the caller's buffer after the call shows whether the event holds its own text or
    // only the pointer.
    message[0] = 'j';
    // A variable update hangs on the signal's own event list, as no driver is involved.
    const T_LogicEvent *event = signal(text)->mEvents;
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mKind, kEventVariable);
    EXPECT_STREQ(event->mValue._Z3AV_STR, "hello");
    EXPECT_EQ(gLogicCounters.mEvents.mVerilogVariableEvents, 1);
}

} // namespace
