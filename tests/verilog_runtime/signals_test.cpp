// Signals by themselves, without a kernel signal: edges, the assign hook, procedural holds,
// views and bits of vectors, initial values and driver arrays.
#include <gtest/gtest.h>

#include <string>

#include "values.h"
#include "verilog_dt_signal.hpp"

namespace {

using Logic = vprSignal<vdtLogic>;
using Vector = vprSignalLogicVector<vdtLogic>;

// The simulation time is a global in seconds, which signals read when they record a change or test
// for an edge. Tests move it by hand through at(), in nanoseconds, and it goes back to 0 after
// each one.
class Signals : public testing::Test {
protected:
    void TearDown() override { KORVA_SimulationLogicTime = 0.0; }
    static void at(double inNs) { KORVA_SimulationLogicTime = inNs * 1e-9; }
};

TEST_F(Signals, EdgesFollowTheIeeeTableWithZAsX) {
    const vdtLogic values[4] = {vctLogic0, vctLogic1, vctLogicX, vctLogicZ};
    // Bit n of a table entry below stands for codes[n]. 0x83 for 0 to 1 has bits 0, 1 and 7:
    // vpiNoEdge, vpiEdge01 and vpiPosedge. X to Z is 0x1, so vpiNoEdge holds for any change of
    // value, even one that is no edge.
    const long codes[] = {vpiNoEdge, vpiEdge01, vpiEdge10,  vpiEdge0x, vpiEdgex1,
                          vpiEdge1x, vpiEdgex0, vpiPosedge, vpiNegedge};
    // By old and new value (0, 1, X, Z), the codes that name the change, as bits of codes[].
    const unsigned named[4][4] = {{0, 0x83, 0x89, 0x89},
                                  {0x105, 0, 0x121, 0x121},
                                  {0x141, 0x91, 0, 0x1},
                                  {0x141, 0x91, 0x1, 0}};
    for (int from = 0; from < 4; from++)
        for (int to = 0; to < 4; to++) {
            // A new signal for each pair keeps changes of earlier pairs out. The old value is set
            // at 1 ns and the new one at 2, so that only the second assignment can count as a
            // change now; when both are equal, no code may match.
            Logic signal(Z3AV_NETTYPE_REG);
            at(1);
            signal.mBlockingAssign(values[from]);
            at(2);
            signal.mBlockingAssign(values[to]);
            for (int code = 0; code < 9; code++)
                EXPECT_EQ(signal.mEdge(codes[code]), ((named[from][to] >> code) & 1) != 0)
                    << values[from].mToChar() << " -> " << values[to].mToChar() << " code "
                    << codes[code];
            at(3);
            EXPECT_FALSE(signal.mEdge(vpiNoEdge)) << "an earlier change is no edge now";
        }
}

TEST_F(Signals, TheAssignHookTakesOnlyAChange) {
    Logic signal(Z3AV_NETTYPE_WIRE);
    EXPECT_TRUE(signal.mIsZ()) << "nothing drives the net";
    at(1);
    // The hook returns 1 when the visible value changed and 0 when it did not. Only a change moves
    // the old value to mPrevValue and stamps mLastEventTime, so a repeated value cannot look like
    // a new event.
    EXPECT_EQ(Logic::smAssignHook(&signal, vctLogic1.mToZ3AVValue()), 1);
    EXPECT_TRUE(signal.mIs1());
    EXPECT_TRUE(signal.mPrevValue.mIsZ());
    EXPECT_EQ(signal.mLastEventTime, 1e-9);
    at(2);
    EXPECT_EQ(Logic::smAssignHook(&signal, vctLogic1.mToZ3AVValue()), 0);
    EXPECT_TRUE(signal.mPrevValue.mIsZ()) << "kept";
    EXPECT_EQ(signal.mLastEventTime, 1e-9) << "kept";
    // Without a signal the hook does nothing and reports no change.
    EXPECT_EQ(Logic::smAssignHook(nullptr, vctLogic0.mToZ3AVValue()), 0);
    s_Z3AVValue value = {};
    EXPECT_EQ(Logic::smGetValueHook(&signal, &value), 1);
    EXPECT_EQ(value.mZ3AVType, Z3AV_STRENGTH);
    // The level of a strength value uses the same codes as plain logic values, so it can be
    // compared with Z3AV_LOGIC_1.
    EXPECT_EQ(value._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_1);
    char text[8];
    EXPECT_EQ(Logic::smGetStringHook(&signal, text, sizeof text), 1);
    EXPECT_STREQ(text, "1");
    vprSignal<vdtInteger> number(Z3AV_NETTYPE_VAR);
    number.mBlockingAssign(vdtInteger(-123));
    EXPECT_EQ(vprSignal<vdtInteger>::smGetStringHook(&number, text, sizeof text), 1)
        << "written, whatever its length";
}

TEST_F(Signals, RunsStartFromTheInitialValueOfTheKind) {
    struct {
        int16_t mNetType;
        const char *mStrength;
    } cases[] = {{Z3AV_NETTYPE_WIRE, "HiZ"},    {Z3AV_NETTYPE_REG, "StX"},
                 {Z3AV_NETTYPE_TRI0, "Pu0"},    {Z3AV_NETTYPE_TRI1, "Pu1"},
                 {Z3AV_NETTYPE_SUPPLY0, "Su0"}, {Z3AV_NETTYPE_SUPPLY1, "Su1"}};
    for (const auto &c : cases) {
        Logic scalar(c.mNetType);
        // Assigns a 1 first, so that the expected text can only come from mInitialize.
        scalar.mBlockingAssign(vctLogic1);
        scalar.mInitialize();
        EXPECT_STREQ(scalar.mGetStr(Z3AV_STRENGTH_STR), c.mStrength) << c.mNetType;
        Vector vector(c.mNetType, false, 1, 0);
        vector.mInitialize();
        // A vector's strength text lists its elements with underscores between them, such as
        // "Pu0_Pu0" for two.
        EXPECT_EQ(std::string(vector.mGetStr(Z3AV_STRENGTH_STR)),
                  std::string(c.mStrength) + "_" + c.mStrength);
        EXPECT_STREQ(vector[0L].mGetStr(Z3AV_STRENGTH_STR), c.mStrength) << "its bit too";
    }
    vprSignal<vdtInteger> number(Z3AV_NETTYPE_VAR);
    vprSignal<vdtReal> real(Z3AV_NETTYPE_VAR);
    vprSignal<vdtEvent> event;
    // Each signal first leaves its start value, otherwise the zeros and the false below would
    // prove nothing.
    number.mBlockingAssign(vdtInteger(4));
    real.mBlockingAssign(vdtReal(1.5));
    event.mTrigger();
    EXPECT_TRUE(event.mValue);
    number.mInitialize();
    real.mInitialize();
    event.mInitialize();
    EXPECT_EQ(number.mValue, 0);
    EXPECT_EQ(real.mValue, 0.0);
    EXPECT_FALSE(event.mValue);
}

TEST_F(Signals, AssignmentsConvertTheValueToTheSignal) {
    vprSignal<vdtInteger> number(Z3AV_NETTYPE_VAR);
    // The outer V marks the four bits as signed: 1110 is then -2, not 14, and keeps its sign in
    // the wider integer.
    number.mBlockingAssign(V(V("1110"), true));
    EXPECT_EQ(number.mValue, -2);
    number.mBlockingAssign(vdtReal(2.5));
    EXPECT_EQ(number.mValue, 3);
    Logic scalar(Z3AV_NETTYPE_REG);
    scalar.mBlockingAssign(vdtInteger(6));
    EXPECT_TRUE(scalar.mIs0()) << "bit 0 of 6";
    Vector vector(Z3AV_NETTYPE_REG, false, 7, 0);
    // The real is rounded away from zero to -3 first, then written in two's complement as
    // 11111101.
    vector.mBlockingAssign(vdtReal(-2.5));
    EXPECT_EQ(bits(vector), "11111101");
    vector.mBlockingAssign(scalar);
    EXPECT_EQ(bits(vector), "00000000");
    vector.mSchedule(0.0, V("1z"));
    EXPECT_EQ(bits(vector), "0000001z") << "without a kernel signal the update cannot wait";
}

TEST_F(Signals, ViewsAndBitsWriteTheirVector) {
    Vector r(Z3AV_NETTYPE_REG, false, 7, 0);
    r.mBlockingAssign(V("00000000"));
    // The view has no elements of its own: assigning to this temporary changes r[5] to r[2]. With
    // true as the last argument the indexes are those of the vector underneath.
    Vector(5, 2, r, true).mBlockingAssign(V("1111"));
    EXPECT_EQ(bits(r), "00111100");
    EXPECT_TRUE(r[3L].mIs1()) << "the bit reads the vector's element";
    // The leftmost bit of the value goes to the view's left index: r[1] and r[2] take 0 and r[3]
    // takes 1.
    Vector(1, 3, r, true).mBlockingAssign(V("001"));
    EXPECT_EQ(bits(r), "00111000") << "against the vector's direction: r[1] takes the first";
    // The writes so far happened at time 0. Moving on makes the next one the only change that the
    // edge checks can see, which is why r[2] reports none.
    at(4);
    r[0L].mBlockingAssign(vctLogic1);
    EXPECT_EQ(bits(r), "00111001");
    EXPECT_TRUE(r.mEdge(vpiPosedge)) << "the least significant element rose";
    EXPECT_TRUE(r[0L].mEdge(vpiEdge01));
    EXPECT_FALSE(r[2L].mEdge(vpiNoEdge));
    // A write outside the range is dropped, and reading there gives X.
    r[9L].mBlockingAssign(vctLogic1);
    EXPECT_TRUE(r[9L].mIsX()) << "outside the range";
    EXPECT_EQ(bits(r), "00111001");
    Vector upper(7, 4, r, true);
    // With false the port has its own indexes, 3 to 0, laid over those of the view: port[3] is
    // r[7] and port[0] is r[4].
    Vector port(3, 0, upper, false);
    port.mBlockingAssign(V("1001"));
    EXPECT_EQ(bits(r), "10011001") << "a port over a part select";
    EXPECT_EQ(port[3L].mIndex, -1);
    // Copying a view does not copy the bits, so writing 0000 to the copy clears r[7] to r[4].
    Vector copy(upper);
    copy.mBlockingAssign(V("0000"));
    EXPECT_EQ(bits(r), "00001001") << "a view's copy is the view";
    EXPECT_EQ(bits(r[0L].mPrevValue), "0") << "what the bit was before its change";
}

TEST_F(Signals, AssignAndForceHoldASignalUntilReleased) {
    // Only the addresses of these two matter: they identify the statement that holds the signal. A
    // null pointer, as used with mIsForced below, asks whether anyone holds it.
    short assigner = 0;
    short forcer = 0;
    Logic reg(Z3AV_NETTYPE_REG);
    reg.mBlockingAssign(vctLogic0);
    reg.mBlockingAssign(vctLogic1, MODE_ASSIGN, &assigner);
    reg.mBlockingAssign(vctLogic0);
    EXPECT_TRUE(reg.mIs1()) << "procedural assignments wait for the deassign";
    EXPECT_TRUE(reg.mIsAssigned(&assigner));
    EXPECT_FALSE(reg.mIsAssigned(&forcer));
    reg.mBlockingAssign(vctLogicZ, MODE_FORCE, &forcer);
    // The assign arrives while the force is on, so the signal goes on showing Z.
    reg.mBlockingAssign(vctLogic1, MODE_ASSIGN, &assigner);
    EXPECT_TRUE(reg.mIsZ()) << "a force outranks an assign";
    EXPECT_TRUE(reg.mIsForced(nullptr));
    EXPECT_TRUE(reg.mIsForced(&forcer));
    EXPECT_FALSE(reg.mIsForced(&assigner));
    reg.mRelease();
    EXPECT_TRUE(reg.mIsZ()) << "a register keeps the forced value";
    // With the force released and the assign undone, an ordinary assignment takes effect again.
    reg.mDeassign();
    reg.mBlockingAssign(vctLogic0);
    EXPECT_TRUE(reg.mIs0());

    Logic net(Z3AV_NETTYPE_WIRE);
    Logic::smAssignHook(&net, vctLogic0.mToZ3AVValue());
    net.mBlockingAssign(vctLogic1, MODE_FORCE, &forcer);
    // The hook returns 0 because the force hides the new value and nothing visible changes. The X
    // is still remembered, and mRelease brings it out.
    EXPECT_EQ(Logic::smAssignHook(&net, vctLogicX.mToZ3AVValue()), 0);
    EXPECT_TRUE(net.mIs1());
    net.mRelease();
    EXPECT_TRUE(net.mIsX()) << "a net goes back to what its drivers gave meanwhile";

    Vector vector(Z3AV_NETTYPE_WIRE, false, 3, 0);
    vector.mBlockingAssign(V("1111"), MODE_FORCE, &forcer);
    // The bit is driven through its own hook, yet it respects the force on the whole vector. Its 0
    // is kept for the release, while the three bits without a driver go back to z.
    Logic::smAssignHook(&vector[1L], vctLogic0.mToZ3AVValue());
    EXPECT_EQ(bits(vector), "1111");
    vector.mRelease();
    EXPECT_EQ(bits(vector), "zz0z") << "what the drivers give: one bit driven meanwhile";
}

TEST_F(Signals, DriverArraysAndTheirViewsShareSlots) {
    vdtBaseArray<T_Z3AVHandle> drivers(7, 0);
    // The addresses serve as eight distinct handles; the integers are never read.
    int handles[8];
    for (long index = 0; index < 8; index++)
        drivers[index] = &handles[index];
    vdtBaseArray<T_Z3AVHandle> slice(5, 2, drivers, true);
    vdtBaseArray<T_Z3AVHandle> reversed(2, 5, drivers, true);
    // A view of a view still uses the indexes of the array at the bottom, so inner[4] is the slot
    // of drivers[4].
    vdtBaseArray<T_Z3AVHandle> inner(4, 3, slice, true);
    EXPECT_EQ(slice.LENGTH(), 4);
    EXPECT_EQ(slice[3], &handles[3]);
    EXPECT_EQ(reversed[5], &handles[5]);
    // mSlot counts positions from the right end instead of using indexes. In the range 2 to 5 the
    // right end is 5.
    EXPECT_EQ(reversed.mSlot(0).mHandle, &handles[5]) << "position 0 is the right index";
    EXPECT_EQ(inner[4], &handles[4]);
    EXPECT_EQ(drivers[8], nullptr);
    // A view checks its own range: drivers[1] holds a handle, but 1 lies outside 5 to 2 and gives
    // null.
    EXPECT_EQ(slice[1], nullptr);
}

TEST_F(Signals, MemoriesAndNumberVectorsByIndex) {
    // The third argument is the model for each word: here a register of four bits.
    vprSignalArray<Vector> memory(3, 0, Vector(Z3AV_NETTYPE_REG, false, 3, 0));
    memory[2].mBlockingAssign(V("1010"));
    // The write to a missing word must not stick or reach another word. Reading it back gives x in
    // the width of a word.
    memory[7].mBlockingAssign(V("1111"));
    EXPECT_EQ(bits(memory[2]), "1010");
    EXPECT_EQ(bits(memory[7]), "xxxx");
    EXPECT_EQ(memory.LENGTH(), 4);
    EXPECT_EQ(memory[2][1L].mToChar(), '1') << "a bit of a word";
    // The memory is now the model for each plane, so the first index picks a plane and the second
    // a word in it. The range may also ascend.
    vprSignalArray<vprSignalArray<Vector>> planes(0, 1, memory);
    planes[1][3].mBlockingAssign(vdtInteger(5));
    EXPECT_EQ(bits(planes[1][3]), "0101");
    vprSignalArithVector<vdtReal> reals(Z3AV_NETTYPE_VAR, 0, 2);
    reals[2].mBlockingAssign(vdtInteger(3));
    EXPECT_EQ(reals[2].mValue, 3.0);
    // A real has no unknown value, so an index outside the range reads as 0.
    EXPECT_EQ(reals[-1].mValue, 0.0);
}

} // namespace
