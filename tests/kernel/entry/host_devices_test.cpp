// The device instance exports as a C host sees them: before a load, on a divider with a diode
// at its operating point, and driving a source through a transient run.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "host_devices.h"
#include "korva/shell.h"
#include "support/scratch.h"

namespace {

// Runs the C host's readers on small netlists and compares their records with values worked out by
// hand or by formula. Each test opens a kernel context, lets the host load and read, checks the
// plain record and closes the context. The record outlives the run, so the checks need no loaded
// circuit. Values of -7.0 are markers the host placed beforehand, and finding them again means the
// call left that output alone.
TEST(HostDevices, WithoutACircuitNothingIsRead) {
    void *context = KORVA_InitPraxo(0);
    T_HostDeviceRecord seen;
    host_DevicesWithoutCircuit(&seen);
    EXPECT_EQ(seen.mRangeResult, 1);
    EXPECT_EQ(seen.mMinR, -7.0);
    EXPECT_EQ(seen.mWalkResult, 1);
    EXPECT_STREQ(seen.mWalk, "");
    EXPECT_EQ(seen.mIndexResult, -1);
    EXPECT_EQ(seen.mDataResult, 1);
    EXPECT_STREQ(seen.mName, "");
    KORVA_FinalizePraxo(context);
}

// Covers both the answers for existing instances and the replies for unknown names, indices past
// the end and empty families.
TEST(HostDevices, ADiodeDividerReadsBackItsInstancesAtTheOperatingPoint) {
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* diode divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\nD1 OUT 0 DM\n"
                       ".MODEL DM D(IS=1e-14)\n.TRAN 1n 10n\n.END\n");
    void *context = KORVA_InitPraxo(0);
    T_HostDeviceRecord seen;
    ASSERT_EQ(host_ReadDiodeDivider(netlist.c_str(), &seen), 1);
    // Solved on the host side: (5 - V) / 1k = V / 3k + IS (exp(V / Vt) - 1).
    EXPECT_NEAR(seen.mOut, 0.691455, 1e-6);
    // The thermal voltage kT/q at 27 degrees Celsius, about 0.025864 V. With V(OUT) at 0.691455 V
    // the diode carries about 4.078 mA, which matches 4.3085 mA through R1 less 0.2305 mA through
    // R2.
    double vt = 8.617086918058125e-5 * 300.15;
    EXPECT_NEAR(seen.mDiodeCurrent, 1e-14 * std::expm1(seen.mOut / vt), 1e-6);
    EXPECT_EQ(seen.mUnknownVariable, 0.0);
    // The second resistor, in a circuit with one diode.
    EXPECT_NEAR(seen.mResistance2, 3e3, 1e-9);

    EXPECT_EQ(seen.mDataResult, 0);
    EXPECT_STREQ(seen.mName, "R1");
    EXPECT_EQ(seen.mN1, seen.mIn);
    EXPECT_EQ(seen.mN2, seen.mOutNode);
    EXPECT_NEAR(seen.mVn1, 5.0, 1e-12);
    // Compared exactly, because both numbers should come from the same solved node voltage.
    EXPECT_EQ(seen.mVn2, seen.mOut);
    EXPECT_NEAR(seen.mValue, 1e3, 1e-9);

    EXPECT_EQ(seen.mMosIndexOfR2, 1);
    EXPECT_EQ(seen.mBeyondDataResult, 1);
    EXPECT_EQ(seen.mBipolarResult, 1);
    EXPECT_EQ(seen.mVnextB, -7.0);
    EXPECT_GE(seen.mModelIndex, 0);
    EXPECT_EQ(seen.mDataModelIndex, seen.mModelIndex);
    EXPECT_STREQ(seen.mModelName, "DM");
    EXPECT_EQ(seen.mMissingModelIndex, -1);

    EXPECT_EQ(seen.mResistorRangeResult, 0);
    EXPECT_NEAR(seen.mMinR, 1e3, 1e-9);
    EXPECT_NEAR(seen.mMaxR, 3e3, 1e-9);
    EXPECT_EQ(seen.mCapacitorRangeResult, 0);
    // With no capacitor the call still succeeds, and the range comes back inverted, with the
    // minimum above the maximum. A caller can recognise an empty family by that.
    EXPECT_EQ(seen.mMinC, DBL_MAX);
    EXPECT_EQ(seen.mMaxC, -DBL_MAX);
    // The MOS ranges mark an empty family in the same inverted way, but with 1e99 in place of
    // DBL_MAX.
    EXPECT_EQ(seen.mMos[0], 1e99);
    EXPECT_EQ(seen.mMos[1], -1e99);
    EXPECT_EQ(seen.mMos[2], 1e99);
    EXPECT_EQ(seen.mMos[3], -1e99);

    EXPECT_EQ(seen.mFirstNode, 0);
    EXPECT_STREQ(seen.mGroundName, "0");
    EXPECT_STREQ(seen.mWalk, "0:0;1:IN;2:OUT;");
    // Only R1 appears, because the callback returns 0 after its first call; 0.001 is the
    // conductance of 1k.
    EXPECT_STREQ(seen.mResistorWalk, "0:R1:1:2:0.001;");

    EXPECT_TRUE(seen.mSetGFound);
    EXPECT_TRUE(seen.mSetGBeyondNull);
    // By now the host has set R2's conductance to zero: asking for its value fails but still gives
    // the name, and leaving the value out succeeds.
    EXPECT_EQ(seen.mZeroResult, 1);
    EXPECT_STREQ(seen.mZeroName, "R2");
    EXPECT_EQ(seen.mZeroWithoutValueResult, 0);
    KORVA_FinalizePraxo(context);
}

// The netlist has one Q, M, J, C and L each, so index 0 is the sole instance and every minimum
// equals its maximum.
TEST(HostDevices, EachFamilyGivesItsNodesValuesAndWalk) {
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* families\nV1 IN 0 5\nRC IN C 1k\nRB IN B 100k\nQ1 C B 0 QN\n"
                       "M1 IN B 0 0 NM W=10u L=2u\nJ1 IN 0 0 JN\nC1 IN 0 2n\nL1 IN X 1u\n"
                       "RX X 0 1k\n.MODEL QN NPN IS=1e-16 BF=100\n.MODEL NM NMOS VTO=0.7\n"
                       ".MODEL JN NJF VTO=-2 BETA=1e-4\n.TRAN 1n 10n\n.END\n");
    void *context = KORVA_InitPraxo(0);
    T_HostFamiliesRecord seen;
    ASSERT_EQ(host_ReadFamilies(netlist.c_str(), &seen), 1);
    // Nodes in creation order: IN 1, C 2, B 3, X 4.
    EXPECT_EQ(seen.mBipolarResult, 0);
    // Q1 is written as C B 0, which gives collector 2, base 3 and emitter 0.
    EXPECT_EQ(seen.mBipolarNodes[0], 2);
    EXPECT_EQ(seen.mBipolarNodes[2], 0);
    EXPECT_EQ(seen.mVnextB, -7.0);
    // The collector is fed from 5 V through RC, so a conducting transistor holds it strictly
    // between ground and the supply.
    EXPECT_GT(seen.mVnc, 0.0);
    EXPECT_LT(seen.mVnc, 5.0);
    EXPECT_EQ(seen.mMosResult, 0);
    EXPECT_EQ(seen.mMosNodes[0], 1);
    EXPECT_EQ(seen.mMosNodes[1], 3);
    EXPECT_STREQ(seen.mMosModel, "NM");
    EXPECT_EQ(seen.mJfetResult, 0);
    EXPECT_STREQ(seen.mJfetName, "J1");
    // Neither Q1 nor J1 states an area in the netlist, so both are expected to read 1.
    EXPECT_EQ(seen.mAreas[0], 1.0);
    EXPECT_EQ(seen.mAreas[1], 1.0);
    EXPECT_EQ(seen.mAreas[2], 0.0); // no diode
    EXPECT_DOUBLE_EQ(seen.mWidth, 10e-6);
    EXPECT_DOUBLE_EQ(seen.mLength, 2e-6);
    EXPECT_DOUBLE_EQ(seen.mMosRange[0], 10e-6);
    EXPECT_DOUBLE_EQ(seen.mMosRange[1], 10e-6);
    EXPECT_DOUBLE_EQ(seen.mMosRange[2], 2e-6);
    EXPECT_DOUBLE_EQ(seen.mMosRange[3], 2e-6);
    EXPECT_DOUBLE_EQ(seen.mCapacitorRange[0], 2e-9);
    EXPECT_DOUBLE_EQ(seen.mCapacitorRange[1], 2e-9);
    EXPECT_EQ(seen.mInductorResult, 0);
    EXPECT_DOUBLE_EQ(seen.mInductance, 1e-6);
    // The substrate of Q1 reads as ground and the unused fifth node of M1 as -1, though neither is
    // named in the netlist.
    EXPECT_STREQ(seen.mWalks,
                 "Q0:Q1:2:3:0:0;M0:M1:1:3:0:0:-1;J0:J1:1:0:0;0:C1:1:0:2e-09;0:L1:1:4:1e-06;");
    KORVA_FinalizePraxo(context);
}

// The netlist's source is 0 V, so the capacitor starts empty and charges only because the host
// raises the source to 1 V.
TEST(HostDevices, AHostSteppedSourceChargesTheCapacitor) {
    std::string netlist = tempPath(".cir");
    writeFile(netlist, "* stepped rc\nV1 IN 0 0\nR1 IN OUT 1k\nC1 OUT 0 1n\n"
                       ".TRAN 10n 3u\n.H 1n 1f 10n\n.END\n");
    void *context = KORVA_InitPraxo(0);
    const double times[] = {1e-6, 2e-6};
    double voltages[2] = {};
    ASSERT_EQ(host_StepSource(netlist.c_str(), times, 2, voltages), 1);
    // Each pause reads the point the run has reached, not an older buffer.
    for (int i = 0; i < 2; i++) {
        // The step response 1 - exp(-t/RC), with RC = 1k * 1n = 1 us: 0.632121 at 1 us and
        // 0.864665 at 2 us. The tolerance is 0.1 percent of each.
        double expected = -std::expm1(-times[i] / 1e-6);
        EXPECT_NEAR(voltages[i], expected, 0.001 * expected) << "at " << times[i];
    }
    KORVA_FinalizePraxo(context);
}

} // namespace
