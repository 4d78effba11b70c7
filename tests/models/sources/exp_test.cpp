// The exponential sources: the line and the delays and time constants that follow the display
// step, the two exponentials, the delays as breaks and the header-only exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/sources/source_fixture.h"

namespace {

using driver::Params;
using Exponential = driver::SourceTest;

// EXP v1 v2 [td1 [tau1 [td2 [tau2]]]] after the nodes.
Params expLine(const std::vector<double> &inValues) {
    Params line;
    line.add(PARAM_CONSUMED, nullptr, "EXP");
    for (double value : inValues)
        line.value(value, std::to_string(value).c_str());
    return line;
}

// The breaks after 0, one after the other until none is left, are the expected corners.
void expectBreaks(const driver::Plugin &inPlugin, T_DeviceInstance *inInstance,
                  const std::vector<double> &inExpected) {
    std::vector<double> times;
    double time = 0.0;
    for (;;) {
        auto proposal = driver::nextBreak(inPlugin, inInstance, time);
        if (proposal.mProposed == 0)
            break;
        EXPECT_EQ(proposal.mCorner, 1);
        times.push_back(proposal.mTime);
        time = proposal.mTime;
    }
    ASSERT_EQ(times.size(), inExpected.size());
    for (size_t i = 0; i < times.size(); i++)
        EXPECT_NEAR(times[i], inExpected[i], 1e-21) << "break " << i;
}

TEST_F(Exponential, TwoExponentialsAfterTheirDelays) {
    const driver::Plugin &vexp = plugin("V", "EXP");
    const driver::Plugin &iexp = plugin("I", "EXP");
    // V1 = 1, V2 = 3, TD1 = 2 ns, TAU1 = 1 ns, TD2 = 5 ns, TAU2 = 2 ns.
    T_DeviceInstance *voltage =
        tryCreate(vexp, "EXP", "V1", expLine({1, 3, 2e-9, 1e-9, 5e-9, 2e-9}));
    T_DeviceInstance *current =
        tryCreate(iexp, "EXP", "I1", expLine({1, 3, 2e-9, 1e-9, 5e-9, 2e-9}), 1, 0, 2.0);
    ASSERT_NE(voltage, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(voltage)->mHead.mWaveform, SOURCE_V_EXP);
    EXPECT_EQ(reinterpret_cast<T_ISourceInstance *>(current)->mHead.mWaveform, SOURCE_I_EXP);
    auto expected = [](double time) {
        double value = 1.0;
        if (time > 2e-9)
            value += 2.0 * (1.0 - std::exp(-(time - 2e-9) / 1e-9));
        if (time > 5e-9)
            value -= 2.0 * (1.0 - std::exp(-(time - 5e-9) / 2e-9));
        return value;
    };
    for (double time : {0.0, 2e-9, 3e-9, 5e-9, 6e-9, 20e-9}) {
        EXPECT_NEAR(delivered(vexp, voltage, time), expected(time), 1e-12) << "at " << time;
        EXPECT_NEAR(delivered(iexp, current, time), 2.0 * expected(time), 1e-12) << "at " << time;
    }
    EXPECT_EQ(values(voltage).mDcGiven, 1.0);
    expectBreaks(vexp, voltage, {2e-9, 5e-9});
    EXPECT_EQ(mReport.text(), "");
}

// EXP 0 1 alone: TD1 0 and the rest one display step, read at every initialisation; its only
// break is TD2.
TEST_F(Exponential, DelaysAndTimeConstantsFollowTheDisplayStep) {
    const driver::Plugin &vexp = plugin("V", "EXP");
    T_DeviceInstance *bare = tryCreate(vexp, "EXP", "V1", expLine({0, 1}));
    T_DeviceInstance *delayed = tryCreate(vexp, "EXP", "V2", expLine({0, 1, 5e-9}));
    T_DeviceInstance *slow = tryCreate(vexp, "EXP", "V3", expLine({0, 1, 0, 4e-9, 8e-9, 4e-9}));
    expectBreaks(vexp, bare, {1e-9});
    EXPECT_NEAR(delivered(vexp, bare, 0.5e-9), 1.0 - std::exp(-0.5), 1e-12);
    expectBreaks(vexp, delayed, {5e-9, 6e-9});
    kernel_double::gTransient.mDisplayStep = 2e-9;
    for (T_DeviceInstance *source : {bare, delayed, slow})
        vexp.ops().mInitInstance(source, 300.15);
    expectBreaks(vexp, bare, {2e-9});
    EXPECT_NEAR(delivered(vexp, bare, 1e-9), 1.0 - std::exp(-0.5), 1e-12);
    expectBreaks(vexp, delayed, {5e-9, 7e-9});
    // Values on the line stay.
    expectBreaks(vexp, slow, {8e-9});
    EXPECT_NEAR(delivered(vexp, slow, 4e-9), 1.0 - std::exp(-1.0), 1e-12);
    EXPECT_EQ(mReport.text(), "");
}

// A TD2 before TD1 is corrected with a warning and from then on follows TD1 and the display
// step as a TD2 left off the line does.
TEST_F(Exponential, SecondDelayBeforeTheFirstIsCorrected) {
    const driver::Plugin &vexp = plugin("V", "EXP");
    T_DeviceInstance *source = tryCreate(vexp, "EXP", "V1", expLine({0, 1, 10e-9, 1e-9, 5e-9}));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(mReport.text(),
              "WARNING: Source V1: Delay time TD2 lower than TD1 (TD1 = 10ns < TD2 = 5ns),\n"
              "  TD2 should be higher than TD1, TD2 is set to 11ns\n");
    expectBreaks(vexp, source, {10e-9, 11e-9});
    kernel_double::gTransient.mDisplayStep = 2e-9;
    vexp.ops().mInitInstance(source, 300.15);
    expectBreaks(vexp, source, {10e-9, 12e-9});
    // Equal delays are no fault: both terms start together and cancel.
    mReport.clear();
    T_DeviceInstance *equal = tryCreate(vexp, "EXP", "V2", expLine({0, 1, 5e-9, 1e-9, 5e-9, 1e-9}));
    EXPECT_EQ(mReport.text(), "");
    EXPECT_NEAR(delivered(vexp, equal, 6e-9), 0.0, 1e-15);
}

// A negative TD1 starts the rise before time 0, which the DC value shows.
TEST_F(Exponential, DcValueIsTheWaveformAtTimeZero) {
    const driver::Plugin &vexp = plugin("V", "EXP");
    T_DeviceInstance *early = tryCreate(vexp, "EXP", "V1", expLine({0, 1, -1e-9, 1e-9}));
    ASSERT_NE(early, nullptr);
    EXPECT_DOUBLE_EQ(values(early).mDcGiven, 1.0 - std::exp(-1.0));
    EXPECT_EQ(nextBreak(vexp, early, 0.0).mProposed, 0);
    T_DeviceInstance *plain = tryCreate(vexp, "EXP", "V2", expLine({2, 1}));
    EXPECT_EQ(values(plain).mDcGiven, 2.0);
}

TEST_F(Exponential, LineWithoutBothLevelsIsRefusedWithTheSyntax) {
    const driver::Plugin &vexp = plugin("V", "EXP");
    const driver::Plugin &iexp = plugin("I", "EXP");
    EXPECT_EQ(tryCreate(vexp, "EXP", "V1", expLine({})), nullptr);
    EXPECT_EQ(tryCreate(iexp, "EXP", "I1", expLine({1.0})), nullptr);
    EXPECT_EQ(mReport.text(),
              "ERROR: V1: missing v1 value\n"
              "\nValid syntax is:\n"
              "    Vxxx n+ n- [[DC=] DCVAL] EXP [(] V1 V2 [TD1 [TAU1 [TD2 [TAU2]]]] [)]\n"
              "    + [AC=ACMAG [,] [ACPHASE]]\n"
              "ERROR: I1: missing v2 value\n"
              "\nValid syntax is:\n"
              "    Ixxx n+ n- [[DC=] DCVAL] EXP [(] V1 V2 [TD1 [TAU1 [TD2 [TAU2]]]] [)]\n"
              "    + [AC[=]ACMAG [,] [ACPHASE]] [M=val]\n");
}

// The dialogs can neither read nor change the waveform: the record is its head alone.
TEST_F(Exponential, WaveformExchangeIsTheHeadAlone) {
    const driver::Plugin &vexp = plugin("V", "EXP");
    const driver::Plugin &iexp = plugin("I", "EXP");
    T_DeviceInstance *voltage = tryCreate(vexp, "EXP", "V1", expLine({0, 1}));
    T_DeviceInstance *current = tryCreate(iexp, "EXP", "I1", expLine({0, 1}));
    T_SourceData voltageForm{sizeof(T_SourceData), SOURCE_V_EXP};
    T_SourceData currentForm{sizeof(T_SourceData), SOURCE_I_EXP};
    char message[16] = "untouched";
    EXPECT_EQ(vexp.ops().mSourceDataGet(voltage, &voltageForm), 1);
    EXPECT_EQ(vexp.ops().mSourceDataSet(voltage, &voltageForm, 0, message, sizeof message), 1);
    EXPECT_EQ(iexp.ops().mSourceDataSet(current, &currentForm, 0, message, sizeof message), 1);
    EXPECT_EQ(iexp.ops().mSourceDataGet(current, &voltageForm), 0);
    T_SourceDataDc larger{{sizeof(T_SourceDataDc), SOURCE_V_EXP}, 1.0};
    EXPECT_EQ(vexp.ops().mSourceDataGet(voltage, &larger.mHead), 0);
    EXPECT_EQ(vexp.ops().mSourceDataSet(voltage, &larger.mHead, 0, message, sizeof message), 0);
    EXPECT_STREQ(message, "untouched");
    expectBreaks(vexp, voltage, {1e-9});
}

} // namespace
