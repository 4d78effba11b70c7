// The sine sources: the line and its defaults, the damped waveform, quarter periods as step
// hints and the SIN form of the waveform exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "models/sources/source_fixture.h"

namespace {

using driver::Params;
using Sine = driver::SourceTest;

// SIN vo va [freq [td [theta [phase]]]] after the nodes.
Params sineLine(const std::vector<double> &inValues) {
    // Values left off the end of the list are simply absent from the line, which is different from
    // writing 0: a frequency of 0 is a given value and is not replaced by the default.
    Params line;
    line.add(PARAM_CONSUMED, nullptr, "SIN");
    for (double value : inValues)
        line.value(value, std::to_string(value).c_str());
    return line;
}

// As with the pulse form, the head must name the size and the kind for the instance's letter
// before the call, or the read is refused and the test fails here.
T_SourceDataSin sinExchanged(const driver::Plugin &inPlugin, T_DeviceInstance *inInstance) {
    T_SourceDataSin data{};
    data.mHead = {sizeof(T_SourceDataSin),
                  inInstance->mKind == DEVICE_V ? SOURCE_V_SIN : SOURCE_I_SIN};
    EXPECT_EQ(inPlugin.ops().mSourceDataGet(inInstance, &data.mHead), 1);
    return data;
}

// The frequency left off the line is one period over the duration of the run, even when the
// duration is set after the line was read.
TEST_F(Sine, DefaultFrequencyFollowsTheTransientDuration) {
    const driver::Plugin &vsin = plugin("V", "SIN");
    const driver::Plugin &isin = plugin("I", "SIN");
    T_DeviceInstance *voltage = tryCreate(vsin, "SIN", "V1", sineLine({0.0, 1.0}));
    T_DeviceInstance *current = tryCreate(isin, "SIN", "I1", sineLine({0.0, 1.0, 50.0}));
    ASSERT_NE(voltage, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(voltage)->mHead.mWaveform, SOURCE_V_SIN);
    EXPECT_EQ(reinterpret_cast<T_ISourceInstance *>(current)->mHead.mWaveform, SOURCE_I_SIN);
    // The fixture starts with a duration of 100 ns, and one period over it gives 1 / 1e-7 = 10
    // MHz.
    EXPECT_DOUBLE_EQ(sinExchanged(vsin, voltage).mFrequency, 1e7);
    // Both sources are initialised again with 1 ms. The voltage source moves to 1 / 1e-3 = 1000
    // Hz, while the current source keeps the 50 Hz written on its line.
    kernel_double::gTransient.mDuration = 1e-3;
    vsin.ops().mInitInstance(voltage, 300.15);
    isin.ops().mInitInstance(current, 300.15);
    T_SourceDataSin data = sinExchanged(vsin, voltage);
    EXPECT_DOUBLE_EQ(data.mFrequency, 1000.0);
    EXPECT_EQ(data.mDelay, 0.0);
    EXPECT_EQ(data.mTheta, 0.0);
    EXPECT_EQ(data.mPhase, 0.0);
    EXPECT_EQ(values(voltage).mDcGiven, 0.0);
    EXPECT_EQ(sinExchanged(isin, current).mFrequency, 50.0);
    // Without a duration there is no frequency to take.
    kernel_double::gTransient.mDuration = 0.0;
    // The default is a division by the duration, so a duration of 0 needs its own case: the
    // frequency becomes 0 and no warning is given.
    vsin.ops().mInitInstance(voltage, 300.15);
    EXPECT_EQ(sinExchanged(vsin, voltage).mFrequency, 0.0);
    EXPECT_EQ(mReport.text(), "");
}

// VO = 1, VA = 2, FREQ = 1 kHz, TD = 0.5 ms, THETA = 100/s, PHASE = 30 degrees.
TEST_F(Sine, DampedWaveformAfterItsDelay) {
    const driver::Plugin &vsin = plugin("V", "SIN");
    const driver::Plugin &isin = plugin("I", "SIN");
    std::vector<double> line = {1.0, 2.0, 1e3, 0.5e-3, 100.0, 30.0};
    T_DeviceInstance *voltage = tryCreate(vsin, "SIN", "V1", sineLine(line));
    // M=3 on the line and the 2.0 passed to tryCreate multiply to the factor 6 used in the loop
    // below.
    T_DeviceInstance *current =
        tryCreate(isin, "SIN", "I1", sineLine(line).named("M", 3.0, "3"), 1, 0, 2.0);
    // Works out the waveform separately from the source. Until the delay has passed, the value is
    // 1 + 2 * sin(30 degrees) = 2. Afterwards damping and angle both count from the end of the
    // delay, and the phase enters as a fraction of a turn, 30 / 360. With no time elapsed the
    // formula also gives 2, so the curve has no jump there.
    auto expected = [](double time) {
        if (time <= 0.5e-3)
            return 2.0;
        double elapsed = time - 0.5e-3;
        return 1.0 + 2.0 * std::exp(-100.0 * elapsed) *
                         std::sin(2.0 * std::numbers::pi * (1e3 * elapsed + 30.0 / 360.0));
    };
    for (double time : {0.0, 0.25e-3, 0.5e-3, 0.6e-3, 0.75e-3, 1.1e-3, 2.0e-3}) {
        EXPECT_NEAR(delivered(vsin, voltage, time), expected(time), 1e-12) << "at " << time;
        EXPECT_NEAR(delivered(isin, current, time), 6.0 * expected(time), 1e-12) << "at " << time;
    }
    // The DC value is the value before the delay.
    EXPECT_DOUBLE_EQ(values(voltage).mDcGiven, 2.0);
    // A transient load at 0.75 ms would give about 2.69; the operating point ignores the time and
    // uses the DC value.
    EXPECT_DOUBLE_EQ(delivered(vsin, voltage, 0.75e-3, ANALYSIS_OP), 2.0);
    // With a phase of 90 degrees the value before the delay is the crest, 1 + 2 * 1 = 3, and it
    // becomes the DC value because the line gives none.
    T_DeviceInstance *quarter = tryCreate(vsin, "SIN", "V2", sineLine({1.0, 2.0, 1e3, 0, 0, 90}));
    EXPECT_DOUBLE_EQ(values(quarter).mDcGiven, 3.0);
    EXPECT_DOUBLE_EQ(delivered(vsin, quarter, 0.0), 3.0);
    // A DC value on the line stays.
    T_DeviceInstance *biased =
        tryCreate(vsin, "SIN", "V3", sineLine({1.0, 2.0}).named("DC", 7, "7"));
    EXPECT_EQ(values(biased).mDcGiven, 7.0);
}

// The source is built step by step here instead of through tryCreate, so that no mInitInstance
// runs before the checks. The warning and the corrected delay must therefore come from
// mCreateInstance itself.
TEST_F(Sine, NegativeDelayIsCorrectedWhenTheLineIsRead) {
    const driver::Plugin &vsin = plugin("V", "SIN");
    T_DeviceModel *model = vsin.ops().mLoadModel("SIN", 0, "SIN", nullptr);
    mModels.emplace_back(&vsin, model);
    T_DeviceInstance *source = driver::allocInstance(vsin, model, "V1");
    mInstances.emplace_back(&vsin, source);
    ASSERT_EQ(
        vsin.ops().mCreateInstance(source, nullptr, sineLine({0.0, 1.0, 1e3, -1e-3}).array(), 1.0),
        1);
    EXPECT_EQ(mReport.text(),
              "WARNING: Source V1: Delay time lower than 0.0s (TD = -1ms), set to 0.0s\n");
    // The delay reads back as 0 at this point, before any initialisation, so later steps do not
    // meet a negative one.
    EXPECT_EQ(sinExchanged(vsin, source).mDelay, 0.0);
}

// Quarter periods are step-size hints, not corners.
TEST_F(Sine, QuarterPeriodsAreStepHints) {
    const driver::Plugin &vsin = plugin("V", "SIN");
    T_DeviceInstance *source = tryCreate(vsin, "SIN", "V1", sineLine({0.0, 1.0, 1e3}));
    // At 1 kHz a quarter period is 0.25 ms, so hints fall on its multiples: 0.3 ms leads to 0.5 ms
    // and 2.8 ms to 3 ms. A time exactly on a multiple gives the following one, as 1 ms leads to
    // 1.25 ms; proposing the same time again would leave no step to take.
    const std::pair<double, double> hints[] = {
        {0.0, 0.25e-3},  {0.3e-3, 0.5e-3}, {0.5e-3, 0.75e-3},
        {0.99e-3, 1e-3}, {1e-3, 1.25e-3},  {2.8e-3, 3e-3},
    };
    for (auto [time, next] : hints) {
        auto proposal = nextBreak(vsin, source, time);
        EXPECT_EQ(proposal.mProposed, 1) << "after " << time;
        // A sine has no kinks at its quarter periods, so the proposal carries no corner flag,
        // unlike the breaks of the pulse and piece-wise linear sources.
        EXPECT_EQ(proposal.mCorner, 0) << "after " << time;
        EXPECT_NEAR(proposal.mTime, next, 1e-18) << "after " << time;
    }
    // A frequency of 0 on the line has no quarter periods, and the source then proposes nothing.
    T_DeviceInstance *still = tryCreate(vsin, "SIN", "V2", sineLine({0.0, 1.0, 0.0}));
    EXPECT_EQ(nextBreak(vsin, still, 0.0).mProposed, 0);
}

// One value is too few for either letter. V1 simply ends before va, while I1 has the name FAST in
// its place, and the error quotes what was found.
TEST_F(Sine, LineWithoutBothValuesIsRefusedWithTheSyntax) {
    const driver::Plugin &vsin = plugin("V", "SIN");
    const driver::Plugin &isin = plugin("I", "SIN");
    EXPECT_EQ(tryCreate(vsin, "SIN", "V1", sineLine({1.0})), nullptr);
    EXPECT_EQ(tryCreate(isin, "SIN", "I1", sineLine({1.0}).add(PARAM_NAME, nullptr, "FAST")),
              nullptr);
    EXPECT_EQ(mReport.text(),
              "ERROR: V1: missing va value\n"
              "\nValid syntax is:\n"
              "    Vxxx n+ n- [[DC=] DCVAL] SIN [(] VO VA [FREQ [TD [THETA [PHASE]]]] [)]\n"
              "    + [AC[=]ACMAG [,] [ACPHASE]]\n"
              "ERROR: I1: expected va value (found FAST instead)\n"
              "\nValid syntax is:\n"
              "    Ixxx n+ n- [[DC=] DCVAL] SIN [(] VO VA [FREQ [TD [THETA [PHASE]]]] [)]\n"
              "    + [AC[=]ACMAG [,] [ACPHASE]] [M=val]\n");
}

// The voltage source does not check the frequency and takes the value before the delay as its
// DC value; the current source checks the frequency and keeps its DC value.
TEST_F(Sine, WaveformExchangeOfEachLetter) {
    const driver::Plugin &vsin = plugin("V", "SIN");
    const driver::Plugin &isin = plugin("I", "SIN");
    // Offset 1, amplitude 2 and damping 5 are fixed; the cases vary only the fields that are
    // checked or that decide the DC value.
    auto form = [](int32_t kind, double frequency, double delay, double phase) {
        return T_SourceDataSin{
            {sizeof(T_SourceDataSin), kind}, 1.0, 2.0, frequency, delay, 5.0, phase};
    };
    struct Case {
        const char *mWhat;
        const driver::Plugin &mPlugin;
        T_SourceDataSin mData;
        const char *mRefusal; // null: accepted
    };
    // The same frequency of -1 is accepted for a voltage source and refused for a current source.
    // Zero passes for the current source, and so does a phase of exactly 360 degrees, as the
    // bounds belong to the range.
    const Case cases[] = {
        {"voltage, negative frequency", vsin, form(SOURCE_V_SIN, -1.0, 0.0, 0.0), nullptr},
        {"voltage, negative delay", vsin, form(SOURCE_V_SIN, 1.0, -1.0, 0.0),
         "Delay -1 must be positive"},
        {"voltage, phase beyond a turn", vsin, form(SOURCE_V_SIN, 1.0, 0.0, 400.0),
         "Phase 400 is out of bounds [0-360] degrees"},
        {"current, negative frequency", isin, form(SOURCE_I_SIN, -1.0, 0.0, 0.0),
         "Frequency -1 must be positive"},
        {"current, zero frequency", isin, form(SOURCE_I_SIN, 0.0, 0.0, 360.0), nullptr},
        {"current, negative phase", isin, form(SOURCE_I_SIN, 1.0, 0.0, -1.0),
         "Phase -1 is out of bounds [0-360] degrees"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *source = tryCreate(c.mPlugin, "SIN", "X1", sineLine({0.0, 1.0, 10.0}));
        T_SourceDataSin data = c.mData;
        char message[128] = "";
        int16_t accepted = c.mRefusal == nullptr;
        // The third argument 1 asks for a check alone. Accepted or refused, the source must keep
        // the 10 Hz and the DC value 0 of its line, which the next lines confirm.
        EXPECT_EQ(c.mPlugin.ops().mSourceDataSet(source, &data.mHead, 1, message, sizeof message),
                  accepted);
        EXPECT_STREQ(message, c.mRefusal != nullptr ? c.mRefusal : "");
        EXPECT_EQ(sinExchanged(c.mPlugin, source).mFrequency, 10.0);
        EXPECT_EQ(values(source).mDcGiven, 0.0);
    }

    T_DeviceInstance *voltage = tryCreate(vsin, "SIN", "V1", sineLine({0.0, 1.0}));
    T_DeviceInstance *current = tryCreate(isin, "SIN", "I1", sineLine({0.0, 1.0}));
    T_SourceDataSin voltageData = form(SOURCE_V_SIN, 50.0, 1e-3, 90.0);
    T_SourceDataSin currentData = form(SOURCE_I_SIN, 50.0, 1e-3, 90.0);
    char message[128] = "";
    ASSERT_EQ(vsin.ops().mSourceDataSet(voltage, &voltageData.mHead, 0, message, sizeof message),
              1);
    ASSERT_EQ(isin.ops().mSourceDataSet(current, &currentData.mHead, 0, message, sizeof message),
              1);
    // The applied record gives 1 + 2 * sin(90 degrees) = 3 before its delay. The voltage source
    // takes this over as its DC value; the current source keeps the 0 that it had from its line.
    EXPECT_DOUBLE_EQ(values(voltage).mDcGiven, 3.0);
    EXPECT_EQ(values(current).mDcGiven, 0.0);
    // The applied frequency stays through the next initialisation.
    vsin.ops().mInitInstance(voltage, 300.15);
    T_SourceDataSin read = sinExchanged(vsin, voltage);
    EXPECT_EQ(read.mOffset, 1.0);
    EXPECT_EQ(read.mAmplitude, 2.0);
    EXPECT_EQ(read.mFrequency, 50.0);
    EXPECT_EQ(read.mDelay, 1e-3);
    EXPECT_EQ(read.mTheta, 5.0);
    EXPECT_EQ(read.mPhase, 90.0);
    // The kind is right for this source but the size is that of the pulse form, which has one more
    // number than the sine form, so the read is refused.
    T_SourceDataPulse wrongForm{};
    wrongForm.mHead = {sizeof(T_SourceDataPulse), SOURCE_V_SIN};
    EXPECT_EQ(vsin.ops().mSourceDataGet(voltage, &wrongForm.mHead), 0);
}

} // namespace
