// The digfn functions that work on the instance record alone: bus reads of internal signals
// and the inversion of values.
#include <gtest/gtest.h>

#include <string>

#include "zddllhdr"

namespace {

TEST(Digfn, InternalBusesReadAsNumbersUnlessABitIsUnknown) {
    // Signed values are the two's complement of the eight bits: 10000001 is 128 + 1 = 129 and 129
    // - 256 = -127. One X or Z bit makes both reads 0 and sets the unknown flag.
    const struct {
        const char *mBits; // bit 7 first
        int32_t mUnsigned;
        int32_t mSigned;
        int16_t mUnknown;
    } kCases[] = {
        {"10000001", 129, -127, 0}, {"10001001", 137, -119, 0}, {"1000X001", 0, 0, 1},
        {"0000Z000", 0, 0, 1},      {"11111111", 255, -1, 0},
    };
    for (const auto &c : kCases) {
        RKORVAUDG instance = {};
        // Slots 2..9 hold bits 7..0 of a bus declared [7:0].
        for (int bit = 0; bit < 8; bit++) {
            const char letter = c.mBits[bit];
            // Internal signals hold codes and not bits: 3 for one, 2 for zero, 4 for Z and 1 for
            // unknown.
            instance.internal[2 + bit] = letter == '1'   ? 3
                                         : letter == '0' ? 2
                                         : letter == 'Z' ? 4
                                                         : 1;
        }
        EXPECT_EQ(cudg_gsl(&instance, 2, 7, 7, 0), c.mUnsigned) << c.mBits;
        EXPECT_EQ(cudg_gsls(&instance, 2, 7, 7, 0), c.mSigned) << c.mBits;
        EXPECT_EQ(cudg_unks(&instance, 2, 7, 7, 0), c.mUnknown) << c.mBits;
        // Read from the other end, bit 0 is the most significant.
        EXPECT_EQ(cudg_gsl(&instance, 2, 7, 0, 7) == 0, c.mUnsigned == 0) << c.mBits;
    }
}

TEST(Digfn, NotInvertsLogicAndStrengthValues) {
    s_Z3AVValue one = {};
    one.mZ3AVType = Z3AV_STRENGTH;
    one._Z3AV_STRENGTHLEVEL = Z3AV_LOGIC_1;
    one._Z3AV_STRENGTHMIN = 7;
    one._Z3AV_STRENGTHMAX = 7;
    s_Z3AVValue zero = cudg_not(one);
    EXPECT_EQ(zero.mZ3AVType, Z3AV_STRENGTH);
    EXPECT_EQ(zero._Z3AV_STRENGTHLEVEL, Z3AV_LOGIC_0);
    // Inverting a strength value turns the sign of both limits along with the level.
    EXPECT_EQ(zero._Z3AV_STRENGTHMIN, -7);
    EXPECT_EQ(zero._Z3AV_STRENGTHMAX, -7);
    s_Z3AVValue logic = {};
    logic.mZ3AVType = Z3AV_LOG;
    // Codes 2 and 3 change places; 4, 1 and 0 all become 1.
    const int32_t kCodes[][2] = {{2, 3}, {3, 2}, {4, 1}, {1, 1}, {0, 1}};
    for (const auto &code : kCodes) {
        logic._Z3AV_LOG = code[0];
        EXPECT_EQ(cudg_not(logic)._Z3AV_LOG, code[1]) << code[0];
    }
}

TEST(Digfn, SchedulingSkipsPinsWithoutDriver) {
    // The zeroed record has null driver pointers. Both calls must return without following them or
    // creating a driver.
    RKORVAUDG instance = {};
    cudg_busevent(&instance, 0, 2, 2, 0, 5, 0.0);
    cudg_sethiz(&instance, 0, 1e-9);
    EXPECT_EQ(instance.driver[0], nullptr);
}

} // namespace
