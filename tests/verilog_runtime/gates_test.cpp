// Gates, switches, user-defined primitives and timing checks: their value and strength rules
// as tables, and their behaviour in a run of the embedded kernel (the probe unit's cases).
#include <gtest/gtest.h>

#include "mixcomp.hpp"
#include "probe_run.h"
#include "support/captured.h"

namespace {

// The levels are signed: those below zero belong to the 0 side and those above it to the 1 side,
// so -4 is WEAK0 and 6 is PULL1. The cast checks no range.
T_Z3AVStrengthValue level(int inLevel) {
    return static_cast<T_Z3AVStrengthValue>(inLevel);
}

// Sets the pair independently of the value, so a case can start from a 1 that is weaker than
// strong, such as 1(4,4).
vdtLogic withStrength(eLogVal inValue, int inMin, int inMax) {
    return vdtLogic(inValue, level(inMin), level(inMax));
}

// Shows a value as its character and its two levels. L and H come out as 0 and 1 and are
// recognised only by a range, as in 0(-7,-1) for L.
std::string pair(const vdtLogic &inValue) {
    return std::string(1, inValue.mToChar()) + "(" + std::to_string(inValue.mStrength.mMin) + "," +
           std::to_string(inValue.mStrength.mMax) + ")";
}

TEST(GateStrength, DriveStrengthRewritesThePairByTheValueAndItsAmbiguity) {
    // The drive's first level serves a 0 and its second a 1. With (-4,6), a 1 becomes (6,6), a 0
    // becomes (-4,-4) and an x spans both as (-4,6). L and H keep the end next to high impedance,
    // and z ignores the drive. The last row shows that the input's own level 4 is replaced, not
    // combined.
    const struct {
        vdtLogic mIn;
        vdtStrength mDrive;
        const char *mOut;
    } cases[] = {
        {vctLogic0, {}, "0(-7,-7)"},
        {vctLogic1, {level(-4), level(6)}, "1(6,6)"},
        {vctLogic0, {level(-4), level(6)}, "0(-4,-4)"},
        {vctLogicL, {}, "0(-7,-1)"},
        {vctLogicH, {}, "1(1,7)"},
        {vctLogicX, {level(-4), level(6)}, "x(-4,6)"},
        {vctLogicZ, {level(-4), level(6)}, "z(-1,1)"},
        {withStrength(eLog1, 4, 4), {}, "1(7,7)"},
    };
    for (const auto &c : cases) {
        // The call rewrites its argument in place, so it gets a copy and the failure message can
        // still show the input.
        vdtLogic value = c.mIn;
        vprDrive::smDriveStrength(c.mDrive, &value);
        EXPECT_EQ(pair(value), c.mOut) << pair(c.mIn);
    }
}

TEST(GateStrength, AddStrengthTakesTheLevelsInEitherOrder) {
    T_GATE_buf a, b;
    // The two calls differ only in argument order. The gate has to sort the levels by side, or the
    // second one would drive a 1 with the level meant for a 0.
    a.mAddStrength(Z3AV_STRENGTH_WEAK0, Z3AV_STRENGTH_PULL1);
    b.mAddStrength(Z3AV_STRENGTH_PULL1, Z3AV_STRENGTH_WEAK0);
    for (T_GATE_buf *gate : {&a, &b}) {
        vdtLogic one = vctLogic1, zero = vctLogic0;
        gate->mDriveStrength(&one);
        gate->mDriveStrength(&zero);
        EXPECT_EQ(pair(one), "1(6,6)");
        EXPECT_EQ(pair(zero), "0(-4,-4)");
    }
}

TEST(GateFunctions, ThreeStateTablesByDataAndControl) {
    // Each string: the results for control 0, 1, X, Z.
    const char *rows[4][4] = {{"0zLL", "1zHH", "xzxx", "xzxx"},
                              {"z0LL", "z1HH", "zxxx", "zxxx"},
                              {"1zHH", "0zLL", "xzxx", "xzxx"},
                              {"z1HH", "z0LL", "zxxx", "zxxx"}};
    // Both the data and the control index walk this array, so its order must match the rows and
    // columns of the tables above.
    const vdtLogic values[4] = {vctLogic0, vctLogic1, vctLogicX, vctLogicZ};
    // The kind is cast from the row number, which ties the tables to the order of the enumeration.
    // Kinds 0 and 1 pass the data on control 0 and 1 respectively; kinds 2 and 3 do the same with
    // the data inverted. An unknown control gives L or H: either the driven value or z.
    for (int kind = 0; kind < 4; kind++)
        for (int data = 0; data < 4; data++)
            for (int control = 0; control < 4; control++) {
                const vdtLogic &out = T_GATE_3STATES::smThreeState(
                    static_cast<vprThreeStateKind>(kind), values[data], values[control]);
                char expected = rows[kind][data][control];
                char got = out.mToChar();
                // The character alone can't tell L from 0 or H from 1, so a 0 or 1 with an
                // ambiguous strength is turned into its letter. An x stays as it is because the
                // value must also be 0 or 1.
                if (out.mIsAmbiguous() && out.mIs01())
                    got = out.mIs0() ? 'L' : 'H';
                EXPECT_EQ(got, expected) << kind << " " << data << " " << control;
            }
}

TEST(GateFunctions, MosAndCmosSwitchesPassStrengthsByTheirControls) {
    vdtLogic strong0 = vctLogic0, strong1 = vctLogic1, x = vctLogicX,
             supply1(eLog1, level(8), level(8));
    // The first flag of the MOS function selects conduction on control 0 instead of 1, the second
    // a resistive switch. Resistive switches weaken the signal, 7 to 6 and 4 to 3, while a plain
    // one only brings supply 8 down to 7. An unknown control stretches the range towards z, as in
    // 0(-6,-1). The CMOS function takes the control that conducts on 1 first, then the one that
    // conducts on 0; one side surely on is enough, so controls 1 and x still give an exact
    // 0(-6,-6).
    const struct {
        vdtLogic mOut;
        const char *mExpected;
    } cases[] = {
        {T_SWITCHES_MOS::mGetMOSOutput(strong0, vctLogic1, false, false), "0(-7,-7)"},
        {T_SWITCHES_MOS::mGetMOSOutput(strong0, vctLogic1, false, true), "0(-6,-6)"},
        {T_SWITCHES_MOS::mGetMOSOutput(strong1, x, false, false), "1(1,7)"},
        {T_SWITCHES_MOS::mGetMOSOutput(strong1, vctLogic0, false, false), "z(-1,1)"},
        {T_SWITCHES_MOS::mGetMOSOutput(strong1, vctLogic0, true, false), "1(7,7)"},
        {T_SWITCHES_MOS::mGetMOSOutput(supply1, vctLogic0, true, false), "1(7,7)"},
        {T_SWITCHES_MOS::mGetMOSOutput(withStrength(eLog1, 4, 4), vctLogic0, true, true), "1(3,3)"},
        {T_SWITCHES_MOS::mGetMOSOutput(strong0, vctLogicZ, true, true), "0(-6,-1)"},
        {T_SWITCHES_CMOS::mGetCMOSOutput(strong1, vctLogic0, vctLogic1, false), "z(-1,1)"},
        {T_SWITCHES_CMOS::mGetCMOSOutput(strong0, x, vctLogic1, false), "0(-7,-1)"},
        {T_SWITCHES_CMOS::mGetCMOSOutput(strong0, vctLogic1, x, true), "0(-6,-6)"},
        {T_SWITCHES_CMOS::mGetCMOSOutput(x, x, x, true), "x(-6,6)"},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++)
        EXPECT_EQ(pair(cases[k].mOut), cases[k].mExpected) << k;
}

TEST(GateFunctions, PullSourcesTakeOnlyLevelsOfTheirSide) {
    vprSignal<vdtLogic> net(Z3AV_NETTYPE_WIRE);
    // Level 0 belongs to neither side and -9 lies beyond the strongest one. A refused level
    // returns 0 and leaves the default pull strength in place.
    for (short bad : {-9, 0, 1}) {
        T_GATE_pulldown down;
        EXPECT_EQ(down.mElaborate(&net, bad), 0) << bad;
        EXPECT_EQ(down.mStrength, vdtStrength(Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_PULL0));
    }
    for (short bad : {-1, 0, 9}) {
        T_GATE_pullup up;
        EXPECT_EQ(up.mElaborate(&net, bad), 0) << bad;
    }
    T_GATE_pullup up;
    // The missing net makes the call return 0, yet the valid level 4 has been stored by then. A
    // result of 0 therefore doesn't imply an unchanged strength.
    EXPECT_EQ(up.mElaborate(nullptr, 4), 0);
    EXPECT_EQ(up.mStrength, vdtStrength(level(4), level(4)));
}

TEST(GateDelays, TwoDelaysGiveTurnOffTheLesserAndNoChangeNothing) {
    // A gate without delays answers 0. After adding 2 and 3, a change to 1 takes the first and a
    // change to 0 the second; turning off to z takes the lesser, 2. An unchanged value costs
    // nothing whatever the delays are.
    T_GATE_bufif1 gate;
    EXPECT_EQ(gate.mGetDelay(vctLogic0, vctLogic1), 0.0);
    gate.mAddDelays(vbtMTM(2.0), vbtMTM(3.0));
    EXPECT_EQ(gate.mGetDelay(vctLogic0, vctLogic1), 2.0);
    EXPECT_EQ(gate.mGetDelay(vctLogic1, vctLogic0), 3.0);
    EXPECT_EQ(gate.mGetDelay(vctLogic1, vctLogicZ), 2.0);
    EXPECT_EQ(gate.mGetDelay(vctLogic1, vctLogic1), 0.0);
}

// ---- User-defined primitives ----

class Primitive : public testing::Test {
protected:
    // The static slots hold plain pointers to values owned by the tests. One left filled would
    // hand the next primitive a pointer to a local variable that no longer exists.
    void TearDown() override {
        vprUDP::smStrength = nullptr;
        vprUDP::smFirstDelay = nullptr;
        vprUDP::smSecondDelay = nullptr;
    }
};

TEST_F(Primitive, GenericsAreTakenByNameInAnyCaseAndClearedByTheNextInstance) {
    vdtStrength weak(Z3AV_STRENGTH_WEAK0, Z3AV_STRENGTH_WEAK1);
    vbtMTM rise(1, 2, 3), fall(4, 5, 6);
    // Each accepted call returns 1 and parks the pointer in a static slot until a primitive is
    // constructed. The locals must therefore outlive the constructor call.
    EXPECT_EQ(UdpSetGeneric("top.u", "strength", "", 0, 0.0, &weak), 1);
    EXPECT_EQ(UdpSetGeneric("top.u", "DELAY0", "", 0, 0.0, &rise), 1);
    EXPECT_EQ(UdpSetGeneric("top.u", "Delay1", "", 0, 0.0, &fall), 1);
    vprUDP first("top.u");
    EXPECT_EQ(first.mStrength, weak);
    // The middle figure of each triple applies: 2 from 1:2:3 for the rise and 5 from 4:5:6 for the
    // fall. The change to X takes the lesser of the two.
    EXPECT_EQ(first.mGetDelay(vctLogic0, vctLogic1), 2.0);
    EXPECT_EQ(first.mGetDelay(vctLogic1, vctLogic0), 5.0);
    EXPECT_EQ(first.mGetDelay(vctLogic1, vctLogicX), 2.0);
    EXPECT_TRUE(first.mReg.mIsX());
    // The caller deletes its values after the instance: the next one must not see them.
    EXPECT_EQ(vprUDP::smStrength, nullptr);
    EXPECT_EQ(vprUDP::smFirstDelay, nullptr);
    EXPECT_EQ(vprUDP::smSecondDelay, nullptr);
    vprUDP second("top.v");
    EXPECT_EQ(second.mStrength, vdtStrength());
    EXPECT_EQ(second.mDelays, nullptr);

    // With only the first delay handed over, it serves rise, fall and turn-off alike.
    EXPECT_EQ(UdpSetGeneric("top.w", "DELAY0", "", 0, 0.0, &rise), 1);
    vprUDP third("top.w");
    for (const vdtLogic &to : {vctLogic1, vctLogic0, vctLogicZ})
        EXPECT_EQ(third.mGetDelay(vctLogic0, to), 2.0);
}

TEST_F(Primitive, NullValuesAndOtherNamesAreRefused) {
    auto [out, err] = captured([] {
        EXPECT_EQ(UdpSetGeneric("top.u", "STRENGTH", "", 0, 0.0, nullptr), 0);
        EXPECT_EQ(UdpSetGeneric("top.u", "DELAY1", "", 0, 0.0, nullptr), 0);
    });
    // Both streams are searched together, so the test doesn't depend on which one carries the
    // message.
    EXPECT_NE((out + err).find("top.u: cannot create strength of UDP"), std::string::npos);
    EXPECT_NE((out + err).find("top.u: cannot create delay of UDP"), std::string::npos);
    vbtMTM delay(1.0);
    // An unknown name is refused by the result alone, without a message, even though its value is
    // valid.
    auto [otherOut, otherErr] =
        captured([&] { EXPECT_EQ(UdpSetGeneric("top.u", "WIDTH", "", 0, 0.0, &delay), 0); });
    EXPECT_EQ(otherOut + otherErr, "");
}

// ---- In a run ----

using GatesRun = ProbeRun;

TEST_F(GatesRun, FoldsThreeStateNetsPullsAndSwitches) {
    // Each group is a time and the nets printed at it. St and Pu are strong and pull strength, HiZ
    // is an undriven net, and a final H means 1 or z.
    EXPECT_EQ(run(11, 5), "2:X1.and3=StX,X1.w=St1,X1.p=Pu0,X1.h=StH,X1.up=Pu1,X1.weak=Pu1,X1.n=StH,"
                          "X1.rn=Pu0,X1.cm=HiZ,X1.inv=St0, 3:w=StX and3=St0 4:w=HiZ ")
        << mOutput;
}

TEST_F(GatesRun, RiseAndFallDelaysAreInertial) {
    // The whole text is compared, so a pulse that an inertial delay must swallow would show up as
    // an extra entry.
    EXPECT_EQ(run(12, 50), "2:y=1 13:y=0 32:y=1 36:y=0 ") << mOutput;
}

TEST_F(GatesRun, PrimitivesTakeTheirHandedOverDriveAndDelays) {
    // y1 trails y2 and is weak where y2 is strong. The fall at 0 arrives at 5, the rise at 10
    // arrives at 12, and the change to X at 20 arrives at 22, which is the lesser of delays 5 and
    // 2.
    EXPECT_EQ(run(14, 50), "0:y2=St0 5:y1=We0 10:y2=St1 12:y1=We1 20:y2=StX 22:y1=WeX "
                           "30:y2=St1 32:y1=We1 ")
        << mOutput;
}

TEST_F(GatesRun, TimingChecksReportViolationsAndToggleTheNotifier) {
    // The notifier changes at 11 and 40.5, the times of the two setup violations expected below.
    EXPECT_EQ(run(13, 50), "11:n=0 40.5:n=1 ") << mOutput;
    // Kernel messages of a run carry the language's prefix in the report.
    std::string report;
    for (size_t at = 0, next; at < mReport.size(); at = next + 1) {
        next = mReport.find('\n', at);
        // A last line without a newline ends at the end of the text. Without this, adding 1 to
        // npos would wrap to 0 and restart the loop.
        if (next == std::string::npos)
            next = mReport.size();
        std::string line = mReport.substr(at, next - at);
        // Lines without the prefix are dropped; 9 is its length including the blank.
        if (line.rfind("VERILOG> ", 0) == 0)
            report += line.substr(9) + "\n";
    }
    // Setup, width and period report an interval below the limit: data at 10 and clock at 11 leave
    // 1 ns where 2 are required. Fragments may span several lines, so they rely on the prefix
    // being stripped first.
    const char *expected[] = {
        "** probe.v(5):\nTiming check violation in: X1\n"
        "$setup:  d: 10 ns, posedge clk: 11 ns, checked: 1 ns, limit: 2 ns\n",
        "$setup:  d: 40 ns, posedge clk: 40.5 ns, checked: 0.5 ns, limit: 2 ns\n",
        "** probe.v(6):\nTiming check violation in: X1\n"
        "$width: posedge w: 20 ns / 23 ns, checked: 3 ns, limit: 5 ns\n",
        "$period: posedge c: 0 ns / 8 ns, checked: 8 ns, limit: 10 ns\n",
        "$period: posedge c: 8 ns / 16 ns, checked: 8 ns, limit: 10 ns\n",
    };
    for (const char *text : expected)
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n---\n" << report;
    // These times would appear only if an event that keeps its limit were reported. None of them
    // is part of an expected fragment, so a plain search is enough.
    for (const char *absent : {"22 ns", "10.5 ns", "35 ns", "/ 30 ns"})
        EXPECT_EQ(report.find(absent), std::string::npos) << absent << "\n---\n" << report;
}

} // namespace

// ---- Timing checks event by event ----

// Each event at its time, on the reference or the data side; what the check reported, each
// report's heading left out.
struct T_Event {
    double mNs;
    bool mReference;
};

// Plays the events through the check's static entry points and returns its report lines. The
// caller sets the limits beforehand; the names, the line and the reference edge are filled in
// here.
template <class C> std::string checkEvents(C &ioCheck, std::initializer_list<T_Event> inEvents) {
    // The check keeps this pointer after the call, so the module has to outlive it.
    static vprModule module("t.v", "t", "top", 9, 12);
    ioCheck.mModule = &module;
    ioCheck.mLine = 3;
    ioCheck.mDataName = "top.d";
    ioCheck.mRefName = "top.clk";
    ioCheck.mRefEdge = vpiPosedge;
    auto [out, err] = captured([&] {
        for (const T_Event &event : inEvents) {
            // The kernel clock counts in seconds, as do the limits. It must be set before the
            // event is computed, since the event's time is taken from it.
            KORVA_SimulationLogicTime = event.mNs * 1e-9;
            if (event.mReference)
                C::smComputeRefEvent(&ioCheck);
            else
                C::smComputeDataEvent(&ioCheck);
        }
    });
    // The clock is global, so it goes back to zero before other tests run.
    KORVA_SimulationLogicTime = 0.0;
    std::string lines;
    for (size_t at = 0, next; at < out.size(); at = next + 1) {
        next = out.find('\n', at);
        std::string line = out.substr(at, next - at);
        if (line.rfind("$", 0) == 0)
            lines += line + "\n";
    }
    // Anything written to the error stream is added, so unexpected messages fail the comparison
    // too.
    return lines + err;
}

const bool REF = true, DATA = false;

TEST(TimingCheckEvents, HoldRecoveryAndSkewMeasureFromTheReferenceStamp) {
    // An interval equal to the limit is accepted: data at 21 follows the reference at 20 by
    // exactly 1 ns and isn't reported, unlike the 0.5 ns before it.
    vprTchkHold hold;
    hold.mLimit = 1e-9;
    EXPECT_EQ(checkEvents(hold, {{10, REF}, {10.5, DATA}, {20, REF}, {21, DATA}}),
              "$hold:  d: 10.5 ns, posedge clk: 10 ns, checked: 0.5 ns, limit: 1 ns\n");
    vprTchkRecovery recovery;
    recovery.mLimit = 1e-9;
    EXPECT_EQ(checkEvents(recovery, {{10, REF}, {10.25, DATA}}),
              "$recovery:  d: 10.25 ns, posedge clk: 10 ns, checked: 0.25 ns, limit: 1 ns\n");
    // Skew works the other way round and reports an interval above the limit: 2 ns is too long,
    // 0.5 ns is fine.
    vprTchkSkew skew;
    skew.mLimit = 1e-9;
    EXPECT_EQ(checkEvents(skew, {{10, REF}, {12, DATA}, {20, REF}, {20.5, DATA}}),
              "$skew:  d: 12 ns, posedge clk: 10 ns, checked: 2 ns, limit: 1 ns\n");
}

TEST(TimingCheckEvents, NothingIsMeasuredFromAReferenceThatNeverCame) {
    // A reference stamp still at zero must not count as an event. Otherwise data at 0.5 would
    // break the hold limit of 1 ns, data at 5 the skew limit, and the width check would see a
    // pulse of 2 ns where 5 are required.
    vprTchkHold hold;
    hold.mLimit = 1e-9;
    EXPECT_EQ(checkEvents(hold, {{0.5, DATA}}), "");
    vprTchkSkew skew;
    skew.mLimit = 1e-9;
    EXPECT_EQ(checkEvents(skew, {{5, DATA}}), "");
    vprTchkWidth width;
    width.mLimit = 5e-9;
    EXPECT_EQ(checkEvents(width, {{2, DATA}}), "");
}

TEST(TimingCheckEvents, NothingIsCheckedAtTimeZero) {
    // Both events at zero give an interval of 0, below the limit of 2 ns. It would be a violation
    // at any later time.
    vprTchkSetup setup;
    setup.mLimit = 2e-9;
    EXPECT_EQ(checkEvents(setup, {{0, DATA}, {0, REF}}), "");
    vprTchkHold hold;
    hold.mLimit = 2e-9;
    EXPECT_EQ(checkEvents(hold, {{0, REF}, {0, DATA}}), "");
}

TEST(TimingCheckEvents, SetupholdChecksTheSecondEventOfEachPair) {
    // A reference event is checked against the last data event and a data event against the last
    // reference. The reference at 20 is 11 ns after the data, so it passes setup; the data at 20.5
    // then breaks hold.
    vprTchkSetuphold check;
    check.mSetupLimit = 2e-9;
    check.mHoldLimit = 1e-9;
    EXPECT_EQ(checkEvents(check, {{9, DATA}, {10, REF}, {20, REF}, {20.5, DATA}}),
              "$setup:  d: 9 ns, posedge clk: 10 ns, checked: 1 ns, limit: 2 ns\n"
              "$hold:  d: 20.5 ns, posedge clk: 20 ns, checked: 0.5 ns, limit: 1 ns\n");
}

TEST(TimingCheckEvents, NochangeReportsDataInsideTheReferencePulse) {
    // The reference event at 10 opens the pulse and the one at 15 closes it. Data at 12 falls
    // inside and is reported, data at 17 isn't.
    vprTchkNochange check;
    check.mExpectedRefEdge = vpiPosedge;
    EXPECT_EQ(checkEvents(check, {{10, REF}, {12, DATA}, {15, REF}, {17, DATA}}),
              "$nochange: posedge clk,  d\n");
}
