/*
 * Checks recovery points, which run a piece of work with floating-point traps on and return 0 when
 * a math error or an explicit jump abandons it. Points can be nested, and each one puts the
 * caller's floating-point environment back when it ends. An entry wrapper turns such an error into
 * a failure value, and a jump with no active point ends the process.
 */
#include <gtest/gtest.h>

#include <fenv.h>

#include <cmath>
#include <string>

#include "kernel/core/recovery.h"
#include "korva/devices.h"

namespace {

// Kept in memory so that the compiler cannot fold the faulting operations.
volatile double sZero = 0.0;
// Like sZero above, these operands and the result are volatile, so each operation really happens
// at run time and its store cannot be dropped.
volatile double sOne = 1.0;
volatile double sHuge = 1e308;
volatile double sTiny = 1e-308;
volatile double sResult = 0.0;

TEST(Recovery, TrappedExceptionsLandInTheGuardingPoint) {
    struct Case {
        const char *mName;
        void (*mFault)();
        const char *mReport;
    };
    const Case cases[] = {
        {"division by zero", [] { sResult = sOne / sZero; }, "division by zero"},
        {"invalid operation", [] { sResult = std::sqrt(-sOne); }, "invalid operation"},
        {"overflow", [] { sResult = sHuge * sHuge; }, "overflow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mName);
        // Stays false only if control leaves the work at the faulting operation and never returns
        // to the line after it.
        bool after = false;
        auto work = [&] {
            c.mFault();
            after = true;
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(recovery_Guard(work), 0);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(after);
        EXPECT_NE(errors.find(c.mReport), std::string::npos) << errors;
        // The point must be closed after a fault as well, or a later jump would go to a frame that
        // no longer exists.
        EXPECT_EQ(recovery_IsActive(), 0);
    }
}

TEST(Recovery, UnderflowAndInexactResultsDoNotTrap) {
    auto work = [] {
        // The exact product, 1e-616, is too small for a double and becomes zero, and 1/3 has to be
        // rounded. Both are ordinary in numeric work and must let it run on.
        sResult = sTiny * sTiny;
        sResult = sOne / 3.0;
    };
    EXPECT_EQ(recovery_Guard(work), 1);
    EXPECT_EQ(sResult, 1.0 / 3.0);
}

TEST(Recovery, AnExplicitJumpEndsOnlyTheInnermostPoint) {
    int reached = 0;
    int16_t inner = -1;
    auto innerWork = [&] {
        reached = 1;
        KORVA_MathErrorJump();
    };
    auto outerWork = [&] {
        inner = recovery_Guard(innerWork);
        // The inner jump has used up the inner point only, so the outer one is still active and
        // its work continues to the end.
        EXPECT_EQ(recovery_IsActive(), 1);
        reached = 2;
    };
    EXPECT_EQ(recovery_Guard(outerWork), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(reached, 2);
}

TEST(Recovery, TheCallersEnvironmentComesBackOnEveryExit) {
    // An unusual rounding mode makes it visible whether the guard passes the caller's environment
    // on to the work and restores it later.
    fesetround(FE_UPWARD);
    auto returns = [] { EXPECT_EQ(fegetround(), FE_UPWARD); };
    auto jumps = [] {
        // The mode is changed just before the jump, so the work has no chance to undo it and the
        // guard has to.
        fesetround(FE_DOWNWARD);
        KORVA_MathErrorJump();
    };
    EXPECT_EQ(recovery_Guard(returns), 1);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    EXPECT_EQ(recovery_Guard(jumps), 0);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    // Rounding is set back by hand because the mode would otherwise carry over into the tests that
    // follow.
    fesetround(FE_TONEAREST);
    // Outside every point the traps are off again.
    sResult = sOne / sZero;
    EXPECT_TRUE(std::isinf(sResult));
}

TEST(Recovery, AnEntryReportsAMathErrorAndFails) {
    testing::internal::CaptureStderr();
    // The math error makes the entry return the second argument, 7, instead of the work's own
    // result; without an error the 3 below comes through unchanged.
    int32_t result = recovery_RunEntry(
        []() -> int32_t {
            sResult = sOne / sZero;
            return 0;
        },
        7);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 7);
    EXPECT_NE(errors.find("ended by a math error"), std::string::npos) << errors;
    EXPECT_EQ(recovery_RunEntry([]() -> int32_t { return 3; }, 7), 3);
}

TEST(RecoveryDeathTest, AJumpWithoutAPointIsReportedAndStops) {
    // The statement runs in a child process, since it ends the process, and the text is matched
    // against what the child wrote to standard error.
    EXPECT_DEATH(KORVA_MathErrorJump(), "outside any recovery point");
}

} // namespace
