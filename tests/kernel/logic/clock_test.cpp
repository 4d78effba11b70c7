// Clock sources: .CLK lines, clock values, their resolution and the edges they give in a run.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "kernel/solver/statistics.h"
#include "kernel/solver/transient.h"
#include "korva/preferences.h"

namespace {

constexpr double kNs = 1e-9;

using harness::strengthValue;

// Records the letter of a signal at every change, with the logic time.
struct Recorder {
    T_Z3AVSigIndex mSignal = -1;
    std::vector<std::pair<double, char>> mChanges;

    static int16_t Run(void *inSelf) {
        auto *self = static_cast<Recorder *>(inSelf);
        self->mChanges.emplace_back(gLogicEngine.mLogicTime, logic_ReadSignalText(self->mSignal));
        return 1;
    }
    void watch(const char *inName) {
        mSignal = KORVA_HashGetData(gCircuit.mLogicSignals.mNames, "%s", inName);
        ASSERT_GE(mSignal, 0);
        ASSERT_EQ(Z3AV_InstantiateProcess(mSignal, this, harness::hook(Run)), 1);
    }
};

class Clocks : public harness::LogicCircuit {
protected:
    // Splits a line into the 256-character words of the netlist reader.
    static int16_t read(const std::string &inLine) {
        std::vector<T_NetlistWord> words(32);
        int32_t count = 0;
        size_t start = 0;
        while (start < inLine.size()) {
            const size_t end = inLine.find(' ', start);
            const std::string word = inLine.substr(start, end - start);
            strncpy(words[count++], word.c_str(), sizeof(T_NetlistWord) - 1);
            start = end == std::string::npos ? inLine.size() : end + 1;
        }
        return clock_ReadDirective(nullptr, inLine.c_str(), words.data(), count);
    }

    // The changes of the signal in a purely logic transient from 0 to the stop time.
    static std::vector<std::pair<double, char>> run(const char *inSignal, double inStop) {
        Recorder recorder;
        recorder.watch(inSignal);
        gCircuit.mTransient.mDuration = inStop;
        EXPECT_EQ(transient_Run(0), 1);
        return recorder.mChanges;
    }

    static void expectChanges(const std::vector<std::pair<double, char>> &inChanges,
                              const std::vector<std::pair<double, char>> &inExpected) {
        ASSERT_EQ(inChanges.size(), inExpected.size());
        for (size_t i = 0; i < inChanges.size(); i++) {
            EXPECT_NEAR(inChanges[i].first, inExpected[i].first, 1e-18) << i;
            EXPECT_EQ(inChanges[i].second, inExpected[i].second) << i;
        }
    }
};

const std::vector<std::pair<double, char>> kSquareWave = {
    {0, '0'},        {5 * kNs, '1'},  {10 * kNs, '0'}, {15 * kNs, '1'},
    {20 * kNs, '0'}, {25 * kNs, '1'}, {30 * kNs, '0'}};

TEST_F(Clocks, ARepeatedPatternGivesASquareWave) {
    ASSERT_EQ(read(".CLK CK 0 0 5N 1 .REP 10N"), 1);
    const T_Clock *clock = clock_GetRecord(0);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->mEdgeCount, 2);
    EXPECT_DOUBLE_EQ(clock->mPeriod, 10 * kNs);
    EXPECT_EQ(clock->mEdges[0].mTime, 0.0);
    const s_Z3AVValue supply0 = strengthValue(2, -8, -8);
    EXPECT_TRUE(Z3AV_IsEqual(&clock->mEdges[0].mValue, &supply0));
    EXPECT_DOUBLE_EQ(clock->mEdges[1].mTime, 5 * kNs);
    expectChanges(run("CK", 30 * kNs), kSquareWave);
}

// The run statistics count the logic times of the run and sum the advances between them.
TEST_F(Clocks, TheRunCountsItsLogicTimePoints) {
    ASSERT_EQ(read(".CLK CK 0 0 5N 1 .REP 10N"), 1);
    run("CK", 30 * kNs);
    EXPECT_GE(gRunStatistics.mLogicPoints, 6.0);
    EXPECT_NEAR(gRunStatistics.mLogicTimeSum, 30 * kNs, 1e-20);
    EXPECT_EQ(gRunStatistics.mPointsBacktracked, 0.0);
}

// A VHDL process that follows the clock: at each of its changes it schedules the follower's
// present value again (useless after time 0, so dropped), the clock's value 1 ns later, and a
// wake-up of its own 2 ns later, which it logs when it runs.
struct Follower {
    harness::SignalObject mObject{harness::logValue(Z3AV_LOGIC_X)};
    T_Z3AVSigIndex mClock = -1;
    T_Z3AVSigIndex mSignal = -1;
    T_Z3AVHandle mDriver = nullptr;
    int32_t mCalls = 0;
    int32_t mCallsAfterZero = 0;
    int32_t mWakes = 0;

    static int16_t Follow(void *inSelf) {
        auto *self = static_cast<Follower *>(inSelf);
        self->mCalls++;
        if (gLogicEngine.mLogicTime > 0.0)
            self->mCallsAfterZero++;
        const int32_t code =
            logic_ReadSignalText(self->mClock) == '1' ? Z3AV_LOGIC_1 : Z3AV_LOGIC_0;
        return Z3AV_ScheduleDriverEvent(0.0, TIME_REL, self->mDriver,
                                        static_cast<T_LogicDriver *>(self->mDriver)->mValue, 0.0,
                                        0) &&
               Z3AV_ScheduleDriverEvent(1 * kNs, TIME_REL, self->mDriver, harness::logValue(code),
                                        0.0, 0) &&
               Z3AV_ScheduleProcessEvent(2 * kNs, TIME_REL, self, harness::hook(Wake), 0,
                                         Z3AV_EVENT_LOGIC) != nullptr;
    }
    static int16_t Wake(void *inSelf) {
        static_cast<Follower *>(inSelf)->mWakes++;
        return 1;
    }
    void follow(const char *inClock) {
        mClock = KORVA_HashGetData(gCircuit.mLogicSignals.mNames, "%s", inClock);
        ASSERT_GE(mClock, 0);
        mSignal = mObject.instantiate("F", LANG_VHDL);
        mDriver = Z3AV_InstantiateDriver(mSignal, LANG_VHDL);
        ASSERT_NE(mDriver, nullptr);
        ASSERT_EQ(Z3AV_InstantiateProcess(mClock, this, harness::hook(Follow)), 1);
    }
};

// The run's event counts are the events its processes saw: every change of the clock and of
// the follower, every useless transaction dropped, every wake-up scheduled and run; the
// clock's transactions still queued at the end were scheduled but never propagated. The
// statistics print them.
TEST_F(Clocks, TheRunCountsTheEventsItsProcessesSaw) {
    ASSERT_EQ(read(".CLK CK 0 0 5N 1 .REP 10N"), 1);
    Follower follower;
    follower.follow("CK");
    Recorder followed;
    followed.mSignal = follower.mSignal;
    ASSERT_EQ(Z3AV_InstantiateProcess(follower.mSignal, &followed, harness::hook(Recorder::Run)),
              1);
    ASSERT_EQ(KORVA_SetKernelCpuTimes(1), 1);
    const std::vector<std::pair<double, char>> clock = run("CK", 30 * kNs);
    KORVA_SetKernelCpuTimes(0);
    ASSERT_EQ(clock.size(), kSquareWave.size());
    ASSERT_GE(followed.mChanges.size(), 6u);

    const T_LogicEventCounters &events = gLogicCounters.mEvents;
    int32_t queuedClockEdges = 0;
    for (const T_LogicEvent *event = gEventQueue.mHead; event != gEventQueue.mEnd;
         event = event->mNext)
        if (event->mKind == kEventTransaction && event->mSignal == follower.mClock)
            queuedClockEdges++;
    EXPECT_EQ(events.mVerilogPropagatedDriverEvents, static_cast<int32_t>(clock.size()));
    EXPECT_EQ(events.mVerilogDriverEvents,
              events.mVerilogPropagatedDriverEvents + queuedClockEdges);
    EXPECT_EQ(events.mVhdlPropagatedDriverEvents, static_cast<int32_t>(followed.mChanges.size()));
    EXPECT_EQ(events.mVhdlUselessDriverEvents, follower.mCallsAfterZero);
    EXPECT_EQ(events.mVhdlDriverEvents, 2 * follower.mCalls - follower.mCallsAfterZero);
    EXPECT_EQ(events.mAbstractEvents, follower.mCalls);
    EXPECT_EQ(events.mPropagatedProcesses, follower.mWakes);

    const std::string text = report();
    for (const auto &[label, value] :
         {std::pair{"Number of Verilog propagated node event",
                    events.mVerilogPropagatedDriverEvents},
          {"Number of Verilog scheduled abstract event", events.mAbstractEvents},
          {"Number of VHDL propagated driver events", events.mVhdlPropagatedDriverEvents},
          {"Number of VHDL useless driver events", events.mVhdlUselessDriverEvents}}) {
        char line[128];
        snprintf(line, sizeof line, "%-60s: %d\n", label, value);
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
}

TEST_F(Clocks, TimesAreInTimeScaleUnits) {
    ASSERT_EQ(read(".CLK CK 0 0 5 1 .rep 10"), 1);
    clock_ScaleTimes(1e-9);
    expectChanges(run("CK", 30 * kNs), kSquareWave);
}

TEST_F(Clocks, APatternWithoutRepetitionRunsOnce) {
    ASSERT_EQ(read(".CLK EN 0 Z 2N ST1 4N PU0"), 1);
    expectChanges(run("EN", 30 * kNs), {{0, 'Z'}, {2 * kNs, '1'}, {4 * kNs, '0'}});
}

TEST_F(Clocks, ALaterStartLeavesTheClocksAlone) {
    ASSERT_EQ(read(".CLK CK 0 0 5N 1 .REP 10N"), 1);
    gRunState.mStartTime = 1e-6;
    ASSERT_EQ(logic_InitializeDeltaCycles(), 1);
    for (const auto &[kind, time] : queued())
        EXPECT_NE(kind, kEventTransaction) << time;
}

TEST_F(Clocks, TwoSourcesOnOneSignalResolve) {
    ASSERT_EQ(read(".CLK CK 0 ST0"), 1);
    ASSERT_EQ(read(".CLK CK 0 ST1"), 1);
    EXPECT_EQ(gCircuit.mLogicSignals.mCount, 1);
    ASSERT_EQ(logic_InitializeDeltaCycles(), 1);
    const s_Z3AVValue &value = signal(0)->mValue;
    EXPECT_EQ(value._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_X);
    EXPECT_EQ(value._Z3AV_STRENGTHMIN, -7);
    EXPECT_EQ(value._Z3AV_STRENGTHMAX, 7);
    EXPECT_EQ(logic_ReadSignalText(0), 'X');
}

TEST_F(Clocks, WrongLinesAreRefused) {
    EXPECT_EQ(read(".CLK CK 0 0 5N"), 0);
    EXPECT_EQ(read(".CLK CK 0 2"), 0);
    EXPECT_EQ(read(".CLK CK 0 0 .REP TEN"), 0);
    EXPECT_EQ(read(".CLK CK ABC 0"), 0);
    KORVA_CloseReportFile();
    EXPECT_EQ(report(), "ERROR: clock specification is wrong...\n.CLK CK 0 0 5N\n"
                        "ERROR: unable to interpret the clock value '2'\n.CLK CK 0 2\n"
                        "ERROR: .REP: unable to interpret the value 'TEN' of the clock period "
                        "(unknown parameter or signal 'TEN' in formula 'TEN')\n"
                        ".CLK CK 0 0 .REP TEN\n"
                        "ERROR: unable to interpret the time value 'ABC' (unknown parameter or "
                        "signal 'ABC' in formula 'ABC')\n"
                        ".CLK CK ABC 0\n");
}

// A clock edge that cannot be scheduled again for lack of memory fails the run: the clock
// would otherwise stop and the run read as complete.
TEST_F(Clocks, AClockThatCannotGoOnFailsTheRun) {
    // Memory runs out as the clock's signal takes its first edge, before the edge is
    // scheduled again.
    struct Exhausting : harness::SignalObject {
        using SignalObject::SignalObject;
        static void *Refuse(size_t, size_t) { return nullptr; }
        static int16_t Assign(T_Z3AVHandle inHandle, s_Z3AVValue inValue) {
            gEventBlockCalloc = Refuse;
            while (eventq_NewEvent() != nullptr)
                continue;
            return SignalObject::Assign(inHandle, inValue);
        }
    } object(harness::logValue(Z3AV_LOGIC_U));
    ASSERT_GE(Z3AV_InstantiateSignal(
                  "CK", &object, harness::hook(harness::SignalObject::Solve),
                  harness::hook(Exhausting::Assign), harness::hook(harness::SignalObject::GetValue),
                  harness::hook(harness::SignalObject::GetStringValue), -1, 0, LANG_VHDL),
              0);
    ASSERT_EQ(read(".CLK CK 0 0 5N 1 .REP 10N"), 1);
    gCircuit.mTransient.mDuration = 30 * kNs;
    EXPECT_EQ(transient_Run(0), 0);
    gEventBlockCalloc = calloc;
    KORVA_CloseReportFile();
    EXPECT_NE(report().find("ERROR: unable to schedule the next edge of the clock on signal 'CK' "
                            "(out of memory)\n"),
              std::string::npos)
        << report();
}

// An exported clock is checked with the .CLK ones once the load has scaled them: a period
// below the logic time resolution would play its edges at one time without end. A refused
// value leaves no clock behind.
TEST_F(Clocks, AnExportedClockIsCheckedAsALineIs) {
    harness::SignalObject object(harness::logValue(Z3AV_LOGIC_U));
    const T_Z3AVSigIndex index = object.instantiate("CLK", LANG_VHDL, true);
    EXPECT_EQ(KORVA_InstantiateClock(index, 0.0, "0", 4 * kNs, "H", 8 * kNs), 0);
    EXPECT_EQ(clock_ExistsForSignal(index), 0);
    EXPECT_EQ(KORVA_InstantiateClock(index, 0.0, "0", 1 * kNs, "1", 5e-16), 1);
    EXPECT_EQ(clock_CheckTimes(), 0);
    KORVA_CloseReportFile();
    EXPECT_EQ(report(), "ERROR: unable to interpret the clock value 'H'\n"
                        "ERROR: clock period of 5e-16 s is shorter than the logic time resolution "
                        "(1e-15 s)\n"
                        "clock of signal 'CLK' instantiated by a compiled unit\n");
}

// Once the load has scaled and checked the clocks, an exported clock is scaled and checked at
// its call: one refused there never plays, one taken plays at the scaled times.
TEST_F(Clocks, AnExportedClockAfterTheLoadIsCheckedAtOnce) {
    harness::SignalObject object(harness::logValue(Z3AV_LOGIC_U));
    const T_Z3AVSigIndex index = object.instantiate("CLK", LANG_VHDL, true);
    clock_ScaleTimes(1e-9);
    ASSERT_EQ(clock_CheckTimes(), 1);
    EXPECT_EQ(KORVA_InstantiateClock(index, 0.0, "0", 1.0, "1", 5e-7), 0);
    EXPECT_EQ(clock_ExistsForSignal(index), 0);
    ASSERT_EQ(KORVA_InstantiateClock(index, 0.0, "0", 1.0, "1", 2.0), 1);
    const T_Clock *clock = clock_FindBySignal(index);
    ASSERT_NE(clock, nullptr);
    EXPECT_DOUBLE_EQ(clock->mEdges[1].mTime, 1 * kNs);
    EXPECT_DOUBLE_EQ(clock->mPeriod, 2 * kNs);
    KORVA_CloseReportFile();
    EXPECT_EQ(report(), "ERROR: clock period of 5e-16 s is shorter than the logic time resolution "
                        "(1e-15 s)\n"
                        "clock of signal 'CLK' instantiated by a compiled unit\n");
}

struct ValueText {
    const char *mText;
    int32_t mLevel;
    int32_t mMin;
    int32_t mMax;
};

TEST_F(Clocks, ValueTexts) {
    const ValueText cases[] = {{"0", 2, -8, -8},   {"su0", 2, -8, -8}, {"1", 3, 8, 8},
                               {"S1", 3, 8, 8},    {"st1", 3, 7, 7},   {"St1", 3, 7, 7},
                               {"ST0", 2, -7, -7}, {"pu1", 3, 6, 6},   {"WE0", 2, -4, -4},
                               {"hiz", 4, -1, 1},  {"x", 1, -8, 8},    {"X", 1, -8, 8},
                               {"STX", 1, -7, 7},  {"wex", 1, -4, 4}};
    for (const ValueText &c : cases) {
        s_Z3AVValue value{};
        ASSERT_EQ(clock_ParseValue(c.mText, &value), 1) << c.mText;
        EXPECT_EQ(value.mZ3AVType, Z3AV_STRENGTH);
        EXPECT_EQ(value._Z3AV_STRENGTHLEVEL, c.mLevel) << c.mText;
        EXPECT_EQ(value._Z3AV_STRENGTHMIN, c.mMin) << c.mText;
        EXPECT_EQ(value._Z3AV_STRENGTHMAX, c.mMax) << c.mText;
    }
    s_Z3AVValue value{};
    for (const char *text : {"2", "S", "ST", "0 ", "STRONG1"})
        EXPECT_EQ(clock_ParseValue(text, &value), 0) << text;
}

struct Resolution {
    s_Z3AVValue mResolved;
    s_Z3AVValue mDriver;
    s_Z3AVValue mResult;
};

TEST_F(Clocks, StrengthRangesResolve) {
    const Resolution cases[] = {
        // opposite equal strengths
        {strengthValue(2, -7, -7), strengthValue(3, 7, 7), strengthValue(1, -7, 7)},
        {strengthValue(4, -1, -1), strengthValue(4, 1, 1), strengthValue(4, -1, 1)},
        // the stronger drive wins, whichever comes first
        {strengthValue(3, 6, 6), strengthValue(2, -7, -7), strengthValue(2, -7, -7)},
        {strengthValue(2, -7, -7), strengthValue(3, 6, 6), strengthValue(2, -7, -7)},
        // high impedance against a weak 1
        {strengthValue(4, -1, 1), strengthValue(3, 4, 4), strengthValue(3, 4, 4)},
        {strengthValue(3, 4, 4), strengthValue(4, -1, 1), strengthValue(3, 4, 4)},
        // two ranges widen
        {strengthValue(1, -4, 4), strengthValue(1, -6, 2), strengthValue(1, -6, 4)},
        {strengthValue(4, -1, 1), strengthValue(3, 2, 6), strengthValue(3, -1, 6)},
        // a strong 0 against an unknown pull range
        {strengthValue(2, -7, -7), strengthValue(1, -6, 6), strengthValue(2, -7, -7)},
    };
    for (const Resolution &c : cases) {
        s_Z3AVValue resolved = c.mResolved;
        EXPECT_EQ(clock_Solve(&resolved, c.mDriver), 1);
        EXPECT_EQ(resolved._Z3AV_STRENGTHLEVEL, c.mResult._Z3AV_STRENGTHLEVEL)
            << c.mResolved._Z3AV_STRENGTHMIN << ".." << c.mResolved._Z3AV_STRENGTHMAX << " with "
            << c.mDriver._Z3AV_STRENGTHMIN << ".." << c.mDriver._Z3AV_STRENGTHMAX;
        EXPECT_EQ(resolved._Z3AV_STRENGTHMIN, c.mResult._Z3AV_STRENGTHMIN);
        EXPECT_EQ(resolved._Z3AV_STRENGTHMAX, c.mResult._Z3AV_STRENGTHMAX);
    }
}

TEST_F(Clocks, AnExportedClockDrivesAnExistingSignal) {
    harness::SignalObject object(harness::logValue(Z3AV_LOGIC_U));
    const T_Z3AVSigIndex index = object.instantiate("CLK", LANG_VHDL, true);
    EXPECT_EQ(KORVA_InstantiateClock(index, 0.0, "0", 4 * kNs, "1", 8 * kNs), 1);
    EXPECT_EQ(KORVA_InstantiateClock(index, 0.0, "0", 4 * kNs, "H", 8 * kNs), 0);
    EXPECT_EQ(KORVA_InstantiateClock(7, 0.0, "0", 4 * kNs, "1", 8 * kNs), 0);
    EXPECT_EQ(clock_ExistsForSignal(index), 1);
    // A .CLK on the same name drives the VHDL signal itself.
    ASSERT_EQ(read(".CLK CLK 2N Z"), 1);
    EXPECT_EQ(signal(index)->mLanguages, LANG_VHDL);
    gCircuit.mTransient.mDuration = 12 * kNs;
    ASSERT_EQ(transient_Run(0), 1);
    // Resolved by the VHDL object's own rule, the VHDL object sees logic codes.
    EXPECT_EQ(object.mValue.mZ3AVType, Z3AV_LOG);
}

} // namespace
