// Net resolution as the kernel calls it (the value resolved so far and one more driver) and the
// delay of each transition from min:typ:max triples.
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "verilog_delays.hpp"
#include "verilog_dt_basic.hpp"

namespace {

// The first argument is both input and output: a solver reads the value resolved so far from it
// and writes the new one back, while the driver comes by value. This lets one variable carry a
// whole list of drivers.
typedef int16_t (*T_Solve)(s_Z3AVValue *, s_Z3AVValue);

// The level gives the logic value and the two bounds the range it may lie in: negative bounds are
// the 0 side, positive ones the 1 side, and the magnitude is the strength. So (2, -7, -7) is a
// strong 0 and (1, -7, 7) an unknown between strong 0 and strong 1. Nothing here checks that level
// and range agree.
s_Z3AVValue sStrength(int32_t inLevel, int32_t inMin, int32_t inMax) {
    s_Z3AVValue value = {};
    value.mZ3AVType = Z3AV_STRENGTH;
    value._Z3AV_STRENGTHLEVEL = inLevel;
    value._Z3AV_STRENGTHMIN = inMin;
    value._Z3AV_STRENGTHMAX = inMax;
    return value;
}

std::string sShow(const s_Z3AVValue &inValue) {
    return "(" + std::to_string(inValue._Z3AV_STRENGTHLEVEL) + ", " +
           std::to_string(inValue._Z3AV_STRENGTHMIN) + ", " +
           std::to_string(inValue._Z3AV_STRENGTHMAX) + ")";
}

// The value resolved from the drivers in order, as the kernel starts from the first.
std::string sResolved(T_Solve inSolve, std::initializer_list<s_Z3AVValue> inDrivers) {
    // The list must not be empty, since its first element is read at once. That element is copied
    // as it stands, so a list of one would never reach the solver.
    s_Z3AVValue solved = *inDrivers.begin();
    // On a wire, {kZ, kPull1, kStrong0} takes two calls: (4, -1, 1) becomes (3, 6, 6), then (2,
    // -7, -7).
    for (auto driver = inDrivers.begin() + 1; driver != inDrivers.end(); ++driver)
        EXPECT_EQ(inSolve(&solved, *driver), 1);
    return sShow(solved);
}

const s_Z3AVValue kStrong0 = sStrength(2, -7, -7);
const s_Z3AVValue kStrong1 = sStrength(3, 7, 7);
const s_Z3AVValue kStrongX = sStrength(1, -7, 7);
const s_Z3AVValue kPull1 = sStrength(3, 6, 6);
const s_Z3AVValue kPullX = sStrength(1, -6, 6);
// All three floating values have level 4 and differ only in range. Joining the ranges of kHiZ0 and
// kHiZ1 gives exactly kZ.
const s_Z3AVValue kZ = sStrength(4, -1, 1);
const s_Z3AVValue kHiZ0 = sStrength(4, -1, -1);
const s_Z3AVValue kHiZ1 = sStrength(4, 1, 1);

// Opposite values of equal strength join to an unknown, while a stronger driver wins in either
// order. An unknown counts with its whole range: strong 1 at 7 beats a pull unknown that reaches
// only 6, but a pull 1 disappears inside a strong unknown.
TEST(Resolution, AWireKeepsTheStrongerAndJoinsRanges) {
    // An initializer_list only refers to its elements. Here they live as long as the cases array,
    // so the rows must be read in place while it exists.
    const struct {
        std::initializer_list<s_Z3AVValue> mDrivers;
        const char *mResolved;
    } cases[] = {
        {{kStrong0, kStrong1}, "(1, -7, 7)"},
        {{kStrong0, kPull1}, "(2, -7, -7)"},
        {{kPull1, kStrong0}, "(2, -7, -7)"},
        {{kHiZ0, kHiZ1}, "(4, -1, 1)"},
        {{kHiZ0, kStrong1}, "(3, 7, 7)"},
        {{kZ, kStrong1}, "(3, 7, 7)"},
        {{kZ, kZ}, "(4, -1, 1)"},
        {{kStrong1, kStrongX}, "(1, -7, 7)"},
        {{kPull1, kStrongX}, "(1, -7, 7)"},
        {{kStrong1, kPullX}, "(3, 7, 7)"},
        {{kPullX, kStrongX}, "(1, -7, 7)"},
        {{kZ, kPull1, kStrong0}, "(2, -7, -7)"},
    };
    // The message shows the first driver only. That still identifies the row, because rows with
    // the same first driver expect different results.
    for (const auto &c : cases)
        EXPECT_EQ(sResolved(vdtLogic::smSolveWireTri, c.mDrivers), c.mResolved)
            << sShow(*c.mDrivers.begin()) << " first";
}

TEST(Resolution, WiredLogicCombinesEqualStrengthsByItsTable) {
    // Two strong drivers that disagree would give an unknown on a wire. The wired-and table makes
    // 0 of them, the wired-or table 1, and the strength of 7 stays.
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWandTriand, {kStrong0, kStrong1}),
              "(2, -7, -7)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWorTrior, {kStrong0, kStrong1}), "(3, 7, 7)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWandTriand, {kStrong1, kStrong1}), "(3, 7, 7)");
    // An unknown result spans both sides of the strength.
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWorTrior, {kStrong0, sStrength(1, 7, 7)}),
              "(1, -7, 7)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWandTriand, {kHiZ0, kHiZ1}), "(4, -1, 1)");
    // A floating or weaker driver takes no part, as on a wire.
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWandTriand, {kZ, kStrong1}), "(3, 7, 7)");
    // The logic table applies to equal strengths only: the strong 0 beats the pull 1, although an
    // "or" of the two values would be 1.
    EXPECT_EQ(sResolved(vdtLogic::smSolveUnambiguousWorTrior, {kPull1, kStrong0}), "(2, -7, -7)");
}

// The net's own driver is merged inside the solver call: a pull of strength 6 for tri0 and tri1, a
// supply of strength 8 for supply0 and supply1. It shows when the others float or are weaker, and
// a supply 0 against supply1's own 8 ends as an unknown from -8 to 8.
TEST(Resolution, PullAndSupplyNetsMergeTheirOwnDriver) {
    EXPECT_EQ(sResolved(vdtLogic::smSolveTri0, {kZ, kZ}), "(2, -6, -6)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveTri0, {kStrong1, kZ}), "(3, 7, 7)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveTri1, {kZ, kHiZ0}), "(3, 6, 6)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveSupply0, {kStrong1, kStrong1}), "(2, -8, -8)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveSupply1, {kStrong0, kZ}), "(3, 8, 8)");
    EXPECT_EQ(sResolved(vdtLogic::smSolveSupply1, {sStrength(2, -8, -8), kZ}), "(1, -8, 8)");
}

TEST(Resolution, AValueThatIsNotAStrengthChangesNothing) {
    s_Z3AVValue solved = kStrong1;
    s_Z3AVValue driver = {};
    driver.mZ3AVType = Z3AV_LOG;
    driver._Z3AV_LOG = Z3AV_LOGIC_0;
    // The solver still returns 1 for a driver of the wrong type, so the message is the only sign
    // of the error. It is looked for in both streams together, whichever one it went to.
    auto [out, err] = captured([&] { EXPECT_EQ(vdtLogic::smSolveWireTri(&solved, driver), 1); });
    EXPECT_EQ(sShow(solved), "(3, 7, 7)");
    EXPECT_NE((out + err).find("Internal error in the Verilog run time"), std::string::npos);
}

class Delays : public testing::Test {
protected:
    // The selector is static and outlives a test. Tests that expect the typical delay, such as the
    // first check below, need it back at 1.
    void TearDown() override { vbtMTM::smIsMinTypMax = 1; }
};

TEST_F(Delays, TheSelectorPicksFromTheTriple) {
    vbtMTM triple(1.0, 2.0, 3.0);
    EXPECT_EQ(triple.mGetDelay(), 2.0);
    vbtMTM::smIsMinTypMax = 2;
    EXPECT_EQ(triple.mGetDelay(), 3.0);
    vbtMTM::smIsMinTypMax = 0;
    EXPECT_EQ(triple.mGetDelay(), 1.0);
    // 0, 1 and 2 select minimum, typical and maximum. Another selector is reported and yields a
    // delay of 0.
    vbtMTM::smIsMinTypMax = 5;
    auto [out, err] = captured([&] { EXPECT_EQ(triple.mGetDelay(), 0.0); });
    EXPECT_NE((out + err).find("selector"), std::string::npos);
}

TEST_F(Delays, EachTransitionTakesItsDelay) {
    vbtDelays_1 one(vbtMTM(4.0));
    vbtDelays_2 two(vbtMTM(2.0), vbtMTM(3.0));
    vbtDelays_3 three(vbtMTM(5.0), vbtMTM(3.0), vbtMTM(3.0));
    // The sets put the least delay in different places to show which one is taken. A change to X
    // uses the least of rise, fall and turn-off: 2 from (2, 3, 4), 1 from (5, 3, 1). With two
    // delays a change to Z also takes the smaller, with three it takes the third.
    vbtDelays_3 riseLeast(vbtMTM(2.0), vbtMTM(3.0), vbtMTM(4.0));
    vbtDelays_3 offLeast(vbtMTM(5.0), vbtMTM(3.0), vbtMTM(1.0));
    const vbtDelays *sets[] = {&one, &two, &three, &riseLeast, &offLeast};
    // Per transition index 0 to 13 (12 unused), the delays of the five sets.
    const double wanted[14][5] = {
        {4, 2, 5, 2, 5}, // 0 -> 1
        {4, 3, 3, 3, 3}, // 1 -> 0
        {4, 2, 3, 4, 1}, // 0 -> Z
        {4, 3, 3, 3, 3}, // Z -> 0
        {4, 2, 5, 2, 5}, // Z -> 1
        {4, 2, 3, 4, 1}, // 1 -> Z
        {4, 2, 3, 2, 1}, // 0 -> X
        {4, 3, 3, 3, 3}, // X -> 0
        {4, 2, 5, 2, 5}, // X -> 1
        {4, 2, 3, 2, 1}, // 1 -> X
        {4, 2, 3, 4, 1}, // X -> Z
        {4, 2, 3, 2, 1}, // Z -> X
        {4, 0, 0, 0, 0}, // unused: an internal error
        {4, 0, 0, 0, 0}, // no change
    };
    // The whole table runs inside the capture because it includes the unused index 12. The set
    // with one delay gives 4 for every index, even for 12 and 13, where the others give 0.
    auto [out, err] = captured([&] {
        for (int16_t index = 0; index < 14; index++)
            for (int set = 0; set < 5; set++)
                EXPECT_EQ(sets[set]->mGetDelay(index), wanted[index][set])
                    << "transition " << index << " of set " << set;
        EXPECT_EQ(two.mGetDelay(-1), 0.0);
    });
    EXPECT_NE((out + err).find("transition index that does not exist"), std::string::npos);
    // These indexes are the row numbers of the table above: X to X is no change, 13, and 1 to Z is
    // 5.
    EXPECT_EQ(vdtLogic::smGetTransition(vctLogicX, vctLogicX), 13);
    EXPECT_EQ(vctLogic1.mGetTransition(vctLogicZ), 5);
}

} // namespace
