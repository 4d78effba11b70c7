// Signals against the kernel's logic engine: a unit of the probe's cases is instantiated from a
// netlist and run by the embedded kernel; what its processes logged is compared.
#include "probe_run.h"

namespace {

using KernelSignals = ProbeRun;

TEST_F(KernelSignals, NamesJoinTheInstanceAndVectorsNameTheirBits) {
    EXPECT_EQ(run(1, 2), "1:top.u1.n p x.y X1.r X1.r[3] X1.r[0] X1.a[0] X1.a[2] X1.i(genvar) "
                         "top.u1 sub ")
        << mOutput;
    // The lookups come after run, which brings in the netlist that defines these names. X1.a[1]
    // must resolve too, although the log above lists only X1.a[0] and X1.a[2].
    for (const char *name : {"top.u1.n", "p", "x.y", "X1.r", "X1.r[3]", "X1.r[0]", "X1.a[1]"})
        EXPECT_GE(KORVA_GetLogicSignalIndex(name), 0) << name;
}

TEST_F(KernelSignals, DriversResolveByTheNetType) {
    EXPECT_EQ(run(2, 5), "2:X1.w=StX 2:X1.t0=Pu0 2:X1.s0=Su0 2:X1.wa=St0 2:X1.wo=St1 "
                         "2:X1.single=Pu0 4:w=St0 ")
        << mOutput;
}

TEST_F(KernelSignals, ANetDelayTakesTheRiseOrFallOfTheTransition) {
    EXPECT_EQ(run(3, 30), "3:y=0 13:y=1 24:y=0 ") << mOutput;
}

// A pulse that got through would add another y entry, so comparing the whole log also proves that
// nothing extra happened.
TEST_F(KernelSignals, ADelayedAssignmentSwallowsPulsesShorterThanItsDelay) {
    EXPECT_EQ(run(4, 30), "2:y=0 22:y=1 25:y=0 ") << mOutput;
}

TEST_F(KernelSignals, ARegisterUpdateWakesTheVectorOnceAndABitOnlyWhenItChanges) {
    // Bit 2 is logged at 3 and 5 only, after its first entry: 0101 to 0111 leaves it at 1, 0111 to
    // 0011 clears it, 0011 to 1000 leaves it at 0, and 0110 sets it again.
    EXPECT_EQ(run(5, 10), "1:r=0101 1:r[2]=1 2:r=0111 3:r=0011 3:r[2]=0/neg 4:now 1000 "
                          "4:r=1000 5:r=0110 5:r[2]=1 ")
        << mOutput;
}

// At 7 a holds 1100 and b holds 0011, and at 17 they are swapped back. An update that became
// visible before the other register was read would leave both with the same value.
TEST_F(KernelSignals, NonBlockingUpdatesOnOneClockExchangeRegisters) {
    EXPECT_EQ(run(6, 20), "0:a=0011 c=0 7:a=1100 b=0011 c=1 d=0 17:a=0011 b=1100 c=0 d=1 ")
        << mOutput;
}

TEST_F(KernelSignals, DriverArraysDriveVectorsPartsAndBits) {
    EXPECT_EQ(run(7, 5), "1:z=1x0011xx 1:w=0100 1:w[0]=0 2:z=0x1010xx 2:w=1011 2:w[0]=1 ")
        << mOutput;
}

TEST_F(KernelSignals, MemoryWordsAndArrayElementsShareOneKernelSignal) {
    EXPECT_EQ(run(8, 5), "1:mem=xxxxxxxx,xxxxxxxx,10101011,xxxxxxxx 1:n=0,-5 "
                         "2:outside=xxxxxxxx 2:mem=xxxxxxxx,00010010,10101011,xxxxxxxx 2:n=3,-5 ")
        << mOutput;
}

TEST_F(KernelSignals, AForcedNetKeepsItsValueUntilReleased) {
    EXPECT_EQ(run(9, 10), "0:w=0 5:w=1 6:forced yes 7:w=z ") << mOutput;
}

TEST_F(KernelSignals, ConcatenationsReadAndWriteTheirParts) {
    EXPECT_EQ(run(10, 5), "1:s,r,q=1,0101,0101 1:port=0101 2:still 0101,0101,1 2:port=0000 "
                          "3:s,r,q=0,0001,0100 3:n,w=1,1001 ")
        << mOutput;
}

} // namespace
