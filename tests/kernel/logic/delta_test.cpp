// The delta cycles with compiled objects and processes played by the test.
#include <string>
#include <vector>

#include "harness.h"
#include "kernel/logic/itf.h"
#include "kernel/solver/transient.h"

namespace {

// Plays delta cycles in the logic engine: queued driver transactions update signals, then the
// processes woken by the changes run and may queue more. Small structs stand for compiled units
// and schedule their first events from an initialise callback or straight from the test. Some
// tests step one cycle by hand, others run the whole initialisation at time zero or a transient.
// Engine, event queue and circuit are global, so a test with a second half resets the queue in
// between.
constexpr double kDeltaNs = 1e-9;

using harness::hook;
using harness::logValue;
using harness::SignalObject;

// Any code other than 1 gives 1, so the result always differs from the present value and each
// transaction built from it is a real change.
int32_t inverse(const SignalObject &inObject) {
    return inObject.mValue._Z3AV_LOG == Z3AV_LOGIC_1 ? Z3AV_LOGIC_0 : Z3AV_LOGIC_1;
}

// Two processes that wake each other with zero delay: each one inverts the other's signal.
struct PingPong {
    // Both signals start at 0. The first 1 on A wakes InvertB, which sets B to 1; that wakes
    // InvertA, which sets A back to 0, and so on without end.
    SignalObject mA{logValue(Z3AV_LOGIC_0)};
    SignalObject mB{logValue(Z3AV_LOGIC_0)};
    T_Z3AVHandle mDriverA = nullptr;
    T_Z3AVHandle mDriverB = nullptr;
    // Time of the first transaction on A. Zero puts the loop into the initialisation, a later time
    // into the transient.
    double mStart = 0.0;
    // Calls of both processes together. Only one of them is woken per delta cycle, so this also
    // counts the cycles.
    int32_t mCalls = 0;

    // Woken by A. The zero delay puts the new value of B into the next delta cycle at the same
    // time, so time never advances.
    static int16_t InvertB(void *inSelf) {
        auto *self = static_cast<PingPong *>(inSelf);
        self->mCalls++;
        return Z3AV_ScheduleDriverEvent(0.0, TIME_REL, self->mDriverB, logValue(inverse(self->mB)),
                                        0.0, 0);
    }
    // The other half of the loop, woken by B.
    static int16_t InvertA(void *inSelf) {
        auto *self = static_cast<PingPong *>(inSelf);
        self->mCalls++;
        return Z3AV_ScheduleDriverEvent(0.0, TIME_REL, self->mDriverA, logValue(inverse(self->mA)),
                                        0.0, 0);
    }
    // Gives the loop its first change; without it neither process would ever be woken.
    static int16_t Initialize(T_Z3AVHandle inSelf, int32_t, double *) {
        auto *self = static_cast<PingPong *>(inSelf);
        return Z3AV_ScheduleDriverEvent(self->mStart, TIME_REL, self->mDriverA,
                                        logValue(Z3AV_LOGIC_1), 0.0, 0);
    }

    // The drivers have to exist before Initialize schedules on one of them. The unit keeps a
    // pointer to this object, which must therefore outlive the run.
    void elaborate() {
        const T_Z3AVSigIndex a = mA.instantiate("A", LANG_VHDL);
        const T_Z3AVSigIndex b = mB.instantiate("B", LANG_VHDL);
        mDriverA = Z3AV_InstantiateDriver(a, LANG_VHDL);
        mDriverB = Z3AV_InstantiateDriver(b, LANG_VHDL);
        // The wiring is crossed: the process that writes B listens to A, and the one that writes A
        // listens to B.
        ASSERT_EQ(Z3AV_InstantiateProcess(a, this, hook(InvertB)), 1);
        ASSERT_EQ(Z3AV_InstantiateProcess(b, this, hook(InvertA)), 1);
        T_HdlUnitInstance unit = {};
        unit.mInstance = this;
        unit.mCallbacks.mInitialize = Initialize;
        ASSERT_GE(hdlunit_Register(unit), 0);
    }
};

// A process that counts its calls.
struct Counter {
    int32_t mCalls = 0;
    static int16_t Run(void *inSelf) {
        static_cast<Counter *>(inSelf)->mCalls++;
        // A process returns 1 to let the run go on; 0 reports a failure.
        return 1;
    }
};

class DeltaCycles : public harness::LogicCircuit {
protected:
    // One delta cycle at the logic time: update phase, then process phase.
    static void cycle(int32_t inDelta) {
        // Both phases return 0 on success, unlike the scheduling calls, which return 1. The order
        // matters, because the update decides which processes are woken. A failed assertion leaves
        // only this helper, not the test that called it.
        ASSERT_EQ(logic_UpdateSignals(kSameTimeTolerance, inDelta, 1, nullptr, nullptr), 0);
        ASSERT_EQ(logic_RunProcesses(kSameTimeTolerance, inDelta, nullptr), 0);
    }
};

TEST_F(DeltaCycles, AZeroDelayLoopStopsTheInitialisationAfter5000Cycles) {
    PingPong loop;
    loop.elaborate();
    EXPECT_EQ(logic_InitializeDeltaCycles(), 0);
    EXPECT_EQ(KORVA_DeltaCycleCount, 5000);
    EXPECT_EQ(loop.mCalls, 5000); // one process per delta cycle, none after the limit
    // The report file is closed before its text is read back and compared.
    KORVA_CloseReportFile();
    EXPECT_EQ(report(), "ERROR: logic engine reach iteration count (5000) limit at time 0 sec\n");
}

TEST_F(DeltaCycles, AZeroDelayLoopStopsTheTransientAtItsTime) {
    PingPong loop;
    // At 5 ns the loop lies beyond the initialisation and well inside the 20 ns run, so it is the
    // transient that has to stop it.
    loop.mStart = 5 * kDeltaNs;
    loop.elaborate();
    gCircuit.mTransient.mDuration = 20 * kDeltaNs;
    EXPECT_EQ(transient_Run(0), 0);
    EXPECT_DOUBLE_EQ(gLogicEngine.mLogicTime, 5 * kDeltaNs);
    EXPECT_EQ(loop.mCalls, 5001); // delta cycles 0 to 5000
    KORVA_CloseReportFile();
    EXPECT_EQ(report(),
              "ERROR: logic engine reached iteration count (5000) limit at time 5e-09 sec\n");
}

// A process that fails at its time, after ending the simulation as the design's own end when
// told to.
struct Ending {
    // Chooses whether the design announces its own end before the process fails.
    bool mFinish = false;
    // Returns 0 in both cases, so only the earlier call of Z3AV_Finish can make the two runs end
    // differently.
    static int16_t Run(void *inSelf) {
        if (static_cast<Ending *>(inSelf)->mFinish)
            Z3AV_Finish();
        return 0;
    }
    // The scheduling call returns the event or null, which is turned here into the 1 or 0 of a
    // callback.
    static int16_t Initialize(T_Z3AVHandle inSelf, int32_t, double *) {
        return Z3AV_ScheduleProcessEvent(5 * kDeltaNs, TIME_REL, inSelf, hook(Run), 0,
                                         Z3AV_EVENT_LOGIC) != nullptr;
    }
};

TEST_F(DeltaCycles, AFailingProcessFailsTheRunAndAFinishedDesignEndsIt) {
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finished" : "failed");
        // A run has a logic side when it has logic signals.
        SignalObject object(logValue(Z3AV_LOGIC_0));
        // Each pass uses a new name, since nothing in the loop removes the signal of the pass
        // before.
        object.instantiate(finish ? "F" : "E", LANG_VERILOG);
        Ending process;
        process.mFinish = finish;
        T_HdlUnitInstance unit = {};
        unit.mInstance = &process;
        unit.mCallbacks.mInitialize = Ending::Initialize;
        ASSERT_GE(hdlunit_Register(unit), 0);
        gCircuit.mTransient.mDuration = 20 * kDeltaNs;
        EXPECT_EQ(transient_Run(0), finish ? 1 : 0);
        // Either way the run stops at 5 ns, short of its 20 ns; only the returned status tells a
        // finished design from a failed one.
        EXPECT_DOUBLE_EQ(gLogicEngine.mLogicTime, 5 * kDeltaNs);
        // The registered unit points at the local process, which dies with this pass. Left
        // registered, it would be initialised again by the next run.
        hdlunit_FreeAll();
    }
}

TEST_F(DeltaCycles, ASecondActiveDriverNeedsAResolution) {
    SignalObject object(logValue(Z3AV_LOGIC_0));
    const T_Z3AVSigIndex index = object.instantiate("U", LANG_VHDL);
    T_Z3AVHandle first = Z3AV_InstantiateDriver(index, LANG_VHDL);
    T_Z3AVHandle second = Z3AV_InstantiateDriver(index, LANG_VHDL);
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, first, logValue(Z3AV_LOGIC_1), 0.0, 0);
    // The second driver exists already but has scheduled nothing, so the first one alone sets the
    // signal and no resolution is needed.
    cycle(1);
    EXPECT_EQ(object.mValue._Z3AV_LOG, Z3AV_LOGIC_1);
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, second, logValue(Z3AV_LOGIC_0), 0.0, 0);
    // Calls the update phase directly because a failure is expected, which cycle would report as a
    // test error.
    EXPECT_EQ(logic_UpdateSignals(kSameTimeTolerance, 2, 1, nullptr, nullptr), 1);
    KORVA_CloseReportFile();
    EXPECT_EQ(report(), "ERROR: unable to solve drivers on unresolved signal 'U'\n");

    // With a resolution, the two drives give X.
    SignalObject resolved(logValue(Z3AV_LOGIC_0));
    const T_Z3AVSigIndex bus = resolved.instantiate("BUS", LANG_VHDL, true);
    T_Z3AVHandle one = Z3AV_InstantiateDriver(bus, LANG_VHDL);
    T_Z3AVHandle zero = Z3AV_InstantiateDriver(bus, LANG_VHDL);
    // Starts again with a fresh queue after the refused update.
    ASSERT_EQ(eventq_Reset(), 1);
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, one, logValue(Z3AV_LOGIC_1), 0.0, 0);
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, zero, logValue(Z3AV_LOGIC_0), 0.0, 0);
    cycle(1);
    // The drives 1 and 0 meet in one cycle, and both the object and the engine's own record of the
    // signal must hold the resulting X.
    EXPECT_EQ(resolved.mValue._Z3AV_LOG, Z3AV_LOGIC_X);
    EXPECT_EQ(signal(bus)->mValue._Z3AV_LOG, Z3AV_LOGIC_X);
}

TEST_F(DeltaCycles, EachLanguageViewSeesItsOwnKindOfValue) {
    SignalObject vhdl(logValue(Z3AV_LOGIC_U));
    SignalObject verilog(harness::strengthValue(Z3AV_LOGIC_X, -7, 7));
    const T_Z3AVSigIndex index = vhdl.instantiate("D", LANG_VHDL);
    // A second instantiation under the same name and another language returns the same index: one
    // signal with two views.
    ASSERT_EQ(verilog.instantiate("D", LANG_VERILOG), index);
    T_Z3AVHandle fromVerilog = Z3AV_InstantiateDriver(index, LANG_VERILOG);
    T_Z3AVHandle fromVhdl = Z3AV_InstantiateDriver(index, LANG_VHDL);

    // The strong range 7..7 reaches the Verilog view unchanged and the VHDL view as logic code 1.
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, fromVerilog, harness::strengthValue(3, 7, 7), 0.0, 0);
    cycle(1);
    EXPECT_EQ(vhdl.mValue.mZ3AVType, Z3AV_LOG);
    EXPECT_EQ(vhdl.mValue._Z3AV_LOG, Z3AV_LOGIC_1);
    EXPECT_EQ(verilog.mValue.mZ3AVType, Z3AV_STRENGTH);
    EXPECT_EQ(verilog.mValue._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_1);
    EXPECT_EQ(verilog.mValue._Z3AV_STRENGTHMIN, 7);

    ASSERT_EQ(eventq_Reset(), 1);
    // The driver values are reset as well as the queue, so that the earlier 1 from Verilog does
    // not compete with the 0 that VHDL drives next.
    logic_ResetDriverValues();
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, fromVhdl, logValue(Z3AV_LOGIC_0), 0.0, 0);
    cycle(1);
    EXPECT_EQ(vhdl.mValue._Z3AV_LOG, Z3AV_LOGIC_0);
    EXPECT_EQ(verilog.mValue.mZ3AVType, Z3AV_STRENGTH);
    // In the other direction the code 0 is widened to a strength: its level is logic 0 and its
    // range -7..-7.
    EXPECT_EQ(verilog.mValue._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_0);
    EXPECT_EQ(verilog.mValue._Z3AV_STRENGTHMIN, -7);
    EXPECT_EQ(verilog.mValue._Z3AV_STRENGTHMAX, -7);
}

// The signal holds 1 and is driven to 1. The object is assigned, but no signal event arises and
// the process sleeps on.
TEST_F(DeltaCycles, ATransactionThatChangesNothingWakesNobody) {
    SignalObject object(logValue(Z3AV_LOGIC_1));
    Counter process;
    const T_Z3AVSigIndex index = object.instantiate("Q", LANG_VHDL);
    Z3AV_InstantiateProcess(index, &process, hook(Counter::Run));
    T_Z3AVHandle driver = Z3AV_InstantiateDriver(index, LANG_VHDL);
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, driver, logValue(Z3AV_LOGIC_1), 0.0, 0);
    cycle(1);
    EXPECT_EQ(object.mAssigns, 1);
    EXPECT_EQ(process.mCalls, 0);
    EXPECT_EQ(signal(index)->mEvents, nullptr);
    EXPECT_EQ(queued().size(), 0u); // the tick ran too
}

TEST_F(DeltaCycles, TheInitialisationRunsOnlyFromTimeZero) {
    SignalObject object(logValue(Z3AV_LOGIC_0));
    Counter process;
    const T_Z3AVSigIndex index = object.instantiate("R", LANG_VHDL, true);
    Z3AV_InstantiateProcess(index, &process, hook(Counter::Run));
    T_Z3AVHandle now = Z3AV_InstantiateDriver(index, LANG_VHDL);
    T_Z3AVHandle later = Z3AV_InstantiateDriver(index, LANG_VHDL);
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, now, logValue(Z3AV_LOGIC_1), 0.0, 0);
    Z3AV_ScheduleDriverEvent(1 * kDeltaNs, TIME_REL, later, logValue(Z3AV_LOGIC_0), 0.0, 0);
    // Only the transaction at 0 is played, which wakes the process once. The one at 1 ns has to
    // stay queued for the transient.
    EXPECT_EQ(logic_InitializeDeltaCycles(), 1);
    EXPECT_EQ(process.mCalls, 1);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].second, 1 * kDeltaNs);
    EXPECT_EQ(gLogicEngine.mStamp, 1);

    // Nothing at exactly 0 (not even the tick): not a single delta cycle runs.
    ASSERT_EQ(eventq_Reset(), 1);
    // A reset queue starts with a tick at time 0. Taking it out leaves nothing that is due at 0.
    eventq_Unlink(gEventQueue.mHead);
    // Even 1e-20 s counts as later than 0, so the transaction stays queued and the process is not
    // called again.
    Z3AV_ScheduleDriverEvent(1e-20, TIME_REL, later, logValue(Z3AV_LOGIC_0), 0.0, 0);
    EXPECT_EQ(logic_InitializeDeltaCycles(), 1);
    EXPECT_EQ(process.mCalls, 1);
    EXPECT_EQ(queued().size(), 1u);
    // The stamp goes up with each initialisation, even one that plays no cycle.
    EXPECT_EQ(gLogicEngine.mStamp, 2);
}

TEST_F(DeltaCycles, APortChangeWakesItsChainOncePerTime) {
    SignalObject top(logValue(Z3AV_LOGIC_0));
    SignalObject middle(logValue(Z3AV_LOGIC_0));
    SignalObject port(logValue(Z3AV_LOGIC_0));
    const T_Z3AVSigIndex a = top.instantiate("A", LANG_VERILOG);
    // The last argument names the signal one level up, which chains the port to the middle signal
    // and that one to the top.
    const T_Z3AVSigIndex b = middle.instantiate("U1.A", LANG_VERILOG, false, a);
    const T_Z3AVSigIndex c = port.instantiate("U1.U2.A", LANG_VERILOG, false, b);
    Counter processes[3];
    // Counts on the three signals having consecutive indices, in the order of their creation.
    for (int i = 0; i < 3; i++)
        Z3AV_InstantiateProcess(a + i, &processes[i], hook(Counter::Run));
    int16_t draw = 0;
    int16_t history = 0;
    // Only the top signal is in the history, and neither transaction drives it directly. The
    // history flag can thus be raised only by following the chain upwards.
    signal(a)->mFlags |= kSignalInHistory;
    // The port changes first, then the middle signal in the same delta cycle.
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, Z3AV_InstantiateDriver(c, LANG_VERILOG),
                             logValue(Z3AV_LOGIC_1), 0.0, 0);
    // This second change would wake the middle and top processes again if the engine did not
    // remember that they are already due.
    Z3AV_ScheduleDriverEvent(0.0, TIME_REL, Z3AV_InstantiateDriver(b, LANG_VERILOG),
                             logValue(Z3AV_LOGIC_1), 0.0, 0);
    EXPECT_EQ(logic_UpdateSignals(kSameTimeTolerance, 0, 1, &draw, &history), 0);
    EXPECT_EQ(logic_RunProcesses(kSameTimeTolerance, 0, nullptr), 0);
    for (const Counter &process : processes)
        EXPECT_EQ(process.mCalls, 1);
    EXPECT_EQ(history, 1);
    // No signal of the chain was marked for drawing, so this flag stays at 0.
    EXPECT_EQ(draw, 0);
}

TEST_F(DeltaCycles, InterfaceTransactionsAskForAnAnalogBreakWhenTheAnalogSideIsAhead) {
    SignalObject object(logValue(Z3AV_LOGIC_0));
    const T_Z3AVSigIndex index = object.instantiate("I", LANG_VHDL);
    T_LogicDriver *feed = driver(Z3AV_InstantiateDriver(index, LANG_VHDL));
    ASSERT_EQ(itf_CreateDefaultVhdlModel(), 1);
    T_InterfaceDevice device{};
    device.mMode = ITF_MODE_LOGIC;
    // Tying the driver to a device and flagging its signal is what makes the next transaction an
    // interface one, as the check of the queued kind confirms.
    feed->mInterfaceDevice = &device;
    signal(index)->mFlags |= kSignalInterfaceDriven;
    // The analog side stands at 2 ns and the logic side at 1 ns, so a transaction at the present
    // logic time lies in the analog past.
    runstate_SetAnalogTime(2 * kDeltaNs);
    logic_SetLogicTime(1 * kDeltaNs);
    eventq_Unlink(gEventQueue.mHead); // the tick of time 0 is past
    ASSERT_EQ(Z3AV_ScheduleDriverEvent(0.0, TIME_REL, feed, logValue(Z3AV_LOGIC_1), 0.0, 0), 1);
    ASSERT_EQ(queued()[0].first, kEventInterfaceTransaction);
    int16_t analogBreak = 0;
    EXPECT_EQ(logic_UpdateSignals(kSameTimeTolerance, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(feed->mValue._Z3AV_LOG, Z3AV_LOGIC_1);
    // The update phase has already given the driver its value; the request for the break comes out
    // of the process phase.
    EXPECT_EQ(logic_RunProcesses(kSameTimeTolerance, 0, &analogBreak), 0);
    EXPECT_EQ(analogBreak, 1);
    itf_FreeVhdlModels();
}

TEST_F(DeltaCycles, ProcessEventsRunInTheProcessPhase) {
    Counter logic;
    Counter stop;
    Z3AV_ScheduleProcessEvent(0.0, TIME_REL, &logic, hook(Counter::Run), 0, Z3AV_EVENT_LOGIC);
    Z3AV_ScheduleProcessEvent(0.0, TIME_REL, &stop, hook(Counter::Run), 0, Z3AV_EVENT_STOP);
    // Same process and time as the first event. If the cancellation failed, the logic counter
    // would reach 2.
    void *cancelled =
        Z3AV_ScheduleProcessEvent(0.0, TIME_REL, &logic, hook(Counter::Run), 0, Z3AV_EVENT_LOGIC);
    Z3AV_RemoveEvent(cancelled);
    cycle(1);
    EXPECT_EQ(logic.mCalls, 1);
    EXPECT_EQ(stop.mCalls, 1);
    // Two events ran, but the one of the stop kind is left out of this count.
    EXPECT_EQ(gLogicCounters.mEvents.mPropagatedProcesses, 1);
    // The queue is empty after one cycle, so the cancelled event has not stayed behind either.
    EXPECT_EQ(gEventQueue.mEmpty, 1);
}

} // namespace
