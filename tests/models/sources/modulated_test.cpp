// The FM and AM sources: their refused lines (without usage lines), the DC value they take,
// the defaulted frequencies, the carrier's quarter periods as corners and the header-only
// exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/sources/source_fixture.h"

namespace {

using driver::Params;
using Modulated = driver::SourceTest;

Params line(const char *inKeyword, const std::vector<double> &inValues) {
    Params result;
    result.add(PARAM_CONSUMED, nullptr, inKeyword);
    for (double value : inValues)
        result.value(value, std::to_string(value).c_str());
    return result;
}

TEST_F(Modulated, ShortLinesAreRefusedWithoutUsage) {
    const driver::Plugin &vam = plugin("V", "AM");
    const driver::Plugin &isffm = plugin("I", "SFFM");
    EXPECT_EQ(tryCreate(vam, "AM", "V1", line("AM", {1.0, 0.5, 1e3})), nullptr);
    EXPECT_EQ(tryCreate(vam, "AM", "V2", line("AM", {})), nullptr);
    EXPECT_EQ(tryCreate(isffm, "SFFM", "I1", line("SFFM", {1.0})), nullptr);
    EXPECT_EQ(mReport.text(), "ERROR: V1: missing carrier frequency value\n"
                              "ERROR: V2: missing signal amplitude value\n"
                              "ERROR: I1: missing va value\n");
}

// The FM source's frequencies left off follow the run's duration at every InitInstance; its DC
// value is VO.
TEST_F(Modulated, SffmDefaultsFollowTheDuration) {
    const driver::Plugin &vsffm = plugin("V", "SFFM");
    kernel_double::gTransient.mDuration = 1e-6;
    T_DeviceInstance *source = tryCreate(vsffm, "SFFM", "V1", line("SFFM", {0.5, 1.0}));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(values(source).mDcGiven, 0.5);
    EXPECT_NEAR(delivered(vsffm, source, 0.25e-6), 1.5, 1e-12);
    kernel_double::gTransient.mDuration = 2e-6;
    vsffm.ops().mInitInstance(source, 300.15);
    EXPECT_NEAR(delivered(vsffm, source, 0.5e-6), 1.5, 1e-12);
    EXPECT_EQ(driver::nextBreak(vsffm, source, 0.0).mProposed, 0);
    T_SourceData head = {sizeof(T_SourceData), SOURCE_V_SFFM};
    EXPECT_EQ(vsffm.ops().mSourceDataGet(source, &head), 1);
}

// AM 1 0.5 1k 1meg 1.1u: the DC value is the formula at time 0; quarter periods of the carrier,
// counted from the delay, are corners.
TEST_F(Modulated, AmBreaksAtCarrierQuarters) {
    const driver::Plugin &iam = plugin("I", "AM");
    T_DeviceInstance *source =
        tryCreate(iam, "AM", "I1", line("AM", {1.0, 0.5, 1e3, 1e6, 1.1e-6}), 1, 0, 3.0);
    ASSERT_NE(source, nullptr);
    constexpr double kTwoPi = 6.283185307179586;
    EXPECT_NEAR(values(source).mDcGiven,
                (0.5 + std::sin(-kTwoPi * 1.1e-3)) * std::sin(-kTwoPi * 1.1), 1e-12);
    const std::pair<double, double> hints[] = {
        {1.1e-6, 1.35e-6}, {1.3e-6, 1.35e-6}, {5.9e-6, 6.1e-6}, {0.0, 0.35e-6}};
    for (auto [time, next] : hints) {
        auto proposal = driver::nextBreak(iam, source, time);
        EXPECT_EQ(proposal.mProposed, 1) << time;
        EXPECT_EQ(proposal.mCorner, 1) << time;
        EXPECT_NEAR(proposal.mTime, next, 1e-18) << time;
    }
    T_SourceDataAm data{{sizeof(T_SourceDataAm), SOURCE_I_AM}, {}};
    EXPECT_EQ(iam.ops().mSourceDataGet(source, &data.mHead), 1);
    data.mHead.mKind = SOURCE_V_AM;
    EXPECT_EQ(iam.ops().mSourceDataGet(source, &data.mHead), 0);
}

} // namespace
