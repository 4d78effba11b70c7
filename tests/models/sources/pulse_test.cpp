// The pulse sources: the line, the defaults and corrections taken from the transient settings,
// the waveform, its corners as breaks and the PULSE form of the waveform exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/sources/source_fixture.h"

namespace {

using driver::Params;
using Pulse = driver::SourceTest;

// PULSE v1 v2 [td [tr [tf [pw [per]]]]] after the nodes.
Params pulseLine(const std::vector<double> &inValues) {
    // The text beside each number comes from std::to_string, which keeps six decimals, so 1e-9
    // carries the text 0.000000. The expected warnings still read -1ns or 100fs, so they must be
    // made from the number and not from this text.
    Params line;
    line.add(PARAM_CONSUMED, nullptr, "PULSE");
    for (double value : inValues)
        line.value(value, std::to_string(value).c_str());
    return line;
}

// Reads the waveform back through mSourceDataGet. The caller of that operation fills in the head
// first: the size of the record and the kind that fits the letter of the instance, since a record
// with another size or kind is refused with 0. A refusal here marks the test as failed but still
// returns the record, so later comparisons may fail as well.
T_SourceDataPulse exchanged(const driver::Plugin &inPlugin, T_DeviceInstance *inInstance) {
    T_SourceDataPulse data{};
    data.mHead = {sizeof(T_SourceDataPulse),
                  inInstance->mKind == DEVICE_V ? SOURCE_V_PULSE : SOURCE_I_PULSE};
    EXPECT_EQ(inPlugin.ops().mSourceDataGet(inInstance, &data.mHead), 1);
    return data;
}

// Compares with EXPECT_EQ and no tolerance, so a time has to come back with exactly the bits that
// were on the line or in the transient settings. A source that rescaled or recomputed its times
// would fail here even if the difference were only rounding.
void expectTimes(const T_SourceDataPulse &inData, double inTd, double inTr, double inTf,
                 double inPw, double inPer) {
    EXPECT_EQ(inData.mDelay, inTd);
    EXPECT_EQ(inData.mRise, inTr);
    EXPECT_EQ(inData.mFall, inTf);
    EXPECT_EQ(inData.mWidth, inPw);
    EXPECT_EQ(inData.mPeriod, inPer);
}

// PULSE 0 5 alone rises in one display step and stays at 5 up to the end of the run; values
// left off the line follow later transient settings.
TEST_F(Pulse, DefaultsFollowTheTransientSettings) {
    const driver::Plugin &vpulse = plugin("V", "PULSE");
    T_DeviceInstance *source = tryCreate(vpulse, "PULSE", "V1", pulseLine({0.0, 5.0}));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(source)->mHead.mWaveform, SOURCE_V_PULSE);
    EXPECT_EQ(values(source).mDcGiven, 0.0);
    T_SourceDataPulse data = exchanged(vpulse, source);
    EXPECT_EQ(data.mInitial, 0.0);
    EXPECT_EQ(data.mPulsed, 5.0);
    // TR and TF were left off and take the display step of 1 ns; PW and PER take the run's
    // duration of 100 ns. Rise plus width therefore ends beyond the run, which is why the value is
    // still 5 at 100 ns below.
    expectTimes(data, 0.0, 1e-9, 1e-9, 1e-7, 1e-7);
    for (auto [time, value] : {std::pair{0.0, 0.0}, std::pair{0.5e-9, 2.5}, std::pair{1e-9, 5.0},
                               std::pair{50e-9, 5.0}, std::pair{100e-9, 5.0}})
        EXPECT_DOUBLE_EQ(delivered(vpulse, source, time), value) << "at " << time;

    // The fields are, in order, the duration, the display step and the minimum step. Changing them
    // has no effect on an existing source until mInitInstance runs again, so the next call must
    // come before the values are read back.
    kernel_double::gTransient = {1e-6, 2e-9, 1e-15};
    vpulse.ops().mInitInstance(source, 300.15);
    expectTimes(exchanged(vpulse, source), 0.0, 2e-9, 2e-9, 1e-6, 1e-6);
    // Values on the line stay.
    T_DeviceInstance *given = tryCreate(vpulse, "PU", "V2", pulseLine({0, 5, 1e-9, 3e-9, 4e-9}));
    // TD, TR and TF come from the line. PW and PER were left off, so both take the new duration of
    // 1 us. The keyword PU creates the same source as PULSE.
    expectTimes(exchanged(vpulse, given), 1e-9, 3e-9, 4e-9, 1e-6, 1e-6);
    EXPECT_EQ(mReport.text(), "");
}

// V1 = 1, V2 = 5, TD = 2 ns, TR = 1 ns, TF = 2 ns, PW = 3 ns, PER = 10 ns.
TEST_F(Pulse, WaveformOfBothLetters) {
    const driver::Plugin &vpulse = plugin("V", "PULSE");
    const driver::Plugin &ipulse = plugin("I", "PULSE");
    Params line = pulseLine({1, 5, 2e-9, 1e-9, 2e-9, 3e-9, 10e-9});
    T_DeviceInstance *voltage = tryCreate(vpulse, "PULSE", "V1", line);
    // The last argument, 2.0, scales what the current source delivers, so the same line gives
    // twice the value of the voltage source at each point below.
    T_DeviceInstance *current = tryCreate(
        ipulse, "PULSE", "I1", pulseLine({1, 5, 2e-9, 1e-9, 2e-9, 3e-9, 10e-9}), 1, 0, 2.0);
    ASSERT_NE(voltage, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(reinterpret_cast<T_ISourceInstance *>(current)->mHead.mWaveform, SOURCE_I_PULSE);
    // The first period rises from 2 to 3 ns, stays at 5 until 6 ns and falls until 8 ns. At 7 ns
    // the fall is half done: 5 - 4 * 0.5 = 3. Later times are folded back by the period after the
    // delay is taken off: 12.5 ns is 10.5 ns after the delay, 0.5 ns into the second period,
    // halfway up the rise, so 3 again. For 27 ns the remainder is 25 - 20 = 5 ns, halfway down the
    // fall.
    const std::pair<double, double> points[] = {
        {0.0, 1.0},  {2e-9, 1.0},  {2.5e-9, 3.0}, {3e-9, 5.0},    {6e-9, 5.0},  {7e-9, 3.0},
        {8e-9, 1.0}, {10e-9, 1.0}, {12e-9, 1.0},  {12.5e-9, 3.0}, {27e-9, 3.0}, // e = 5 ns into the
                                                                                // third period
    };
    for (auto [time, value] : points) {
        EXPECT_NEAR(delivered(vpulse, voltage, time), value, 1e-12) << "at " << time;
        EXPECT_NEAR(delivered(ipulse, current, time), 2.0 * value, 1e-12) << "at " << time;
    }
    // Outside the matrix-loading transient loads the source is its DC value, V1.
    EXPECT_EQ(delivered(vpulse, voltage, 2.5e-9, ANALYSIS_OP), 1.0);
    // The scale applies to the DC value too: V1 = 1 times 2.0. The time passed lies in the middle
    // of the rise, where a transient load would give 2.0 * 3 = 6.
    EXPECT_EQ(delivered(ipulse, current, 2.5e-9, ANALYSIS_DC), 2.0);
}

// The next break is the first corner strictly after the given time: end of delay, end of rise,
// start of fall, end of fall, then the start of the next period's rise.
TEST_F(Pulse, CornersAreBreaks) {
    const driver::Plugin &vpulse = plugin("V", "PULSE");
    T_DeviceInstance *source =
        tryCreate(vpulse, "PULSE", "V1", pulseLine({1, 5, 2e-9, 1e-9, 2e-9, 3e-9, 10e-9}));
    // A time only 1e-17 s before the 2 ns corner counts as being on it, so the answer is 3 ns;
    // otherwise the simulator would be asked for a step of 1e-17 s. After 8 ns the next corner is
    // the second rise at 2 + 10 = 12 ns. At 27 ns the third period, begun at 22 ns, is still
    // falling and ends its fall at 22 + 6 = 28 ns.
    const std::pair<double, double> breaks[] = {
        {0.0, 2e-9},   {2e-9 - 1e-17, 3e-9}, {2e-9, 3e-9},   {3e-9, 6e-9},   {6e-9, 8e-9},
        {8e-9, 12e-9}, {11e-9, 12e-9},       {12e-9, 13e-9}, {27e-9, 28e-9},
    };
    for (auto [time, next] : breaks) {
        auto proposal = nextBreak(vpulse, source, time);
        EXPECT_EQ(proposal.mProposed, 1) << "after " << time;
        EXPECT_EQ(proposal.mCorner, 1) << "after " << time;
        // The tolerance has to stay far below the 1e-17 s offset used in the table, or a break
        // returned at the wrong side of that offset could pass unnoticed.
        EXPECT_NEAR(proposal.mTime, next, 1e-21) << "after " << time;
    }
}

// Each case creates a source from a faulty or borderline line and checks both the exact warning
// and the times that are in force afterwards. The source is still created: a bad time is
// corrected, whereas a missing level refuses the line.
TEST_F(Pulse, InitialisationCorrectsTheTimes) {
    const driver::Plugin &vpulse = plugin("V", "PULSE");
    const driver::Plugin &ipulse = plugin("I", "PULSE");
    // Duration 100 ns, display step 1 ns and minimum step 1 ps. They differ from each other so
    // that the expected times show which setting a correction or default came from. They must be
    // set before tryCreate, which applies them.
    kernel_double::gTransient = {1e-7, 1e-9, 1e-12};
    struct Case {
        const char *mWhat;
        const driver::Plugin &mPlugin;
        std::vector<double> mLine;
        double mTimes[5]; // TD TR TF PW PER after the corrections
        const char *mReport;
    };
    // A zero fall time written on the line is a given value below the minimum, so it becomes 1 ps
    // with a warning, while a fall time left off becomes 1 ns silently. The rise limit is strict:
    // exactly 1 ps passes. A period of 5 ns is shorter than 4 + 1 + 1 = 6 ns and is replaced by
    // the duration. A period equal to the duration is kept even with a width of 200 ns.
    const Case cases[] = {
        {"negative delay",
         vpulse,
         {0, 5, -1e-9},
         {0, 1e-9, 1e-9, 1e-7, 1e-7},
         "WARNING: Source X1: Delay time lower than 0.0s (TD = -1ns), set to 0.0s\n"},
        {"rise below the minimum step",
         vpulse,
         {0, 5, 0, 1e-13},
         {0, 1e-12, 1e-9, 1e-7, 1e-7},
         "WARNING: Source X1: Rise time lower than the minimum time step (TR = 100fs), set to the "
         "minimum time step 1ps\n"},
        {"rise at the minimum step", vpulse, {0, 5, 0, 1e-12}, {0, 1e-12, 1e-9, 1e-7, 1e-7}, ""},
        {"fall below the minimum step",
         vpulse,
         {0, 5, 0, 1e-9, 0},
         {0, 1e-9, 1e-12, 1e-7, 1e-7},
         "WARNING: Source X1: Fall time lower than the minimum time step (TF = 0s), set to the "
         "minimum time step 1ps\n"},
        {"fall below the minimum step, current",
         ipulse,
         {0, 5, 0, 1e-9, 0},
         {0, 1e-9, 1e-12, 1e-7, 1e-7},
         "WARNING: Source X1: Fall time lower than he minimum time step (TF = 0s), set to the "
         "minimum time step 1ps\n"},
        {"negative width",
         vpulse,
         {0, 5, 0, 1e-9, 1e-9, -2e-9, 50e-9},
         {0, 1e-9, 1e-9, 0, 50e-9},
         "WARNING: Source X1: Pulse width lower than 0.0s (PW = -2ns), set to 0.0s\n"},
        {"negative period",
         vpulse,
         {0, 5, 0, 1e-9, 1e-9, 2e-9, -5e-9},
         {0, 1e-9, 1e-9, 2e-9, 1e-7},
         "WARNING: Source X1: Pulse repetition period lower than 0.0s (PER = -5ns), set to the "
         "transient time duration 100ns\n"},
        {"period below the pulse",
         vpulse,
         {0, 5, 0, 1e-9, 1e-9, 4e-9, 5e-9},
         {0, 1e-9, 1e-9, 4e-9, 1e-7},
         "WARNING: Source X1: Pulse repetition period (PER = 5ns) < Pulse width + Fall time + "
         "Rise time (PW + TF + TR = 6ns)\n"
         "  Pulse repetition period should be higher than Pulse width + Fall time + Rise time, "
         "set to the transient time duration 100ns\n"},
        {"a period of the run's duration is not checked",
         vpulse,
         {0, 5, 0, 1e-9, 1e-9, 2e-7, 1e-7},
         {0, 1e-9, 1e-9, 2e-7, 1e-7},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The report gathers text from successive calls, so without clearing it a case would also
        // see the warnings of the cases before it.
        mReport.clear();
        T_DeviceInstance *source = tryCreate(c.mPlugin, "PULSE", "X1", pulseLine(c.mLine));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(mReport.text(), c.mReport);
        expectTimes(exchanged(c.mPlugin, source), c.mTimes[0], c.mTimes[1], c.mTimes[2],
                    c.mTimes[3], c.mTimes[4]);
    }
}

// The two errors tell a value that is absent from an item of the wrong sort in its place: V1 ends
// before v2, while I1 has the name HIGH where v1 should stand. Both are followed by the syntax for
// their own letter, and only the current source lists M=val.
TEST_F(Pulse, LineWithoutBothLevelsIsRefusedWithTheSyntax) {
    const driver::Plugin &vpulse = plugin("V", "PULSE");
    const driver::Plugin &ipulse = plugin("I", "PULSE");
    EXPECT_EQ(tryCreate(vpulse, "PULSE", "V1", pulseLine({1.0})), nullptr);
    EXPECT_EQ(
        tryCreate(ipulse, "PULSE", "I1",
                  Params().add(PARAM_CONSUMED, nullptr, "PULSE").add(PARAM_NAME, nullptr, "HIGH")),
        nullptr);
    EXPECT_EQ(mReport.text(),
              "ERROR: V1: missing v2 value\n"
              "\nValid syntax is:\n"
              "    Vxxx n+ n- [[DC=] DCVAL] PU[LSE] [(] V1 V2 [TD [TR [TF [PW [PER]]]]] [)]\n"
              "    + [AC[=]ACMAG [,] [ACPHASE]]\n"
              "ERROR: I1: expected v1 value (found HIGH instead)\n"
              "\nValid syntax is:\n"
              "    Ixxx n+ n- [[DC=] DCVAL] PU[LSE] [(] V1 V2 [TD [TR [TF [PW [PER]]]]] [)]\n"
              "    + [AC[=]ACMAG [,] [ACPHASE]] [M=val]\n");
}

// The same sequence runs for both letters: refused records, a cut message, a check without effect,
// an applied record, a new initialisation, and finally records of the wrong form or kind.
TEST_F(Pulse, WaveformExchange) {
    const driver::Plugin &vpulse = plugin("V", "PULSE");
    const driver::Plugin &ipulse = plugin("I", "PULSE");
    struct Refusal {
        T_SourceDataPulse mData;
        const char *mVoltageText;
        // Null means that the current source gives the same text as the voltage source.
        const char *mCurrentText;
    };
    // The kind is left at 0 here because the table serves both letters; the loop below fills in
    // the right one before each call.
    auto form = [](double v1, double v2, double td, double tr, double tf, double pw, double per) {
        return T_SourceDataPulse{{sizeof(T_SourceDataPulse), 0}, v1, v2, td, tr, tf, pw, per};
    };
    // Each record breaks one rule. The last one has a period of 2.5 against 1 + 1 + 1 = 3 for
    // rise, width and fall.
    const Refusal refusals[] = {
        {form(1, 1, 0, 1, 1, 1, 5), "V1 and V2 voltage values must be different",
         "I1 and I2 current values must be different"},
        {form(0, 1, -1, 1, 1, 1, 5), "Delay -1 before change must be positive", nullptr},
        {form(0, 1, 0, 0, 1, 1, 5), "Rise time 0 must be greater than zero", nullptr},
        {form(0, 1, 0, 1, -2, 1, 5), "Fall time -2 must be greater than zero", nullptr},
        {form(0, 1, 0, 1, 1, -1, 5), "Pulse width -1 must be positive", nullptr},
        {form(0, 1, 0, 1, 1, 1, 2.5),
         "Period 2.5 must be greater than sum of rise time, pulse width and fall time", nullptr},
    };
    for (const driver::Plugin *pulse : {&vpulse, &ipulse}) {
        T_DeviceInstance *source = tryCreate(*pulse, "PULSE", "X1", pulseLine({0, 5, 0, 1e-9}));
        bool current = source->mKind == DEVICE_I;
        int32_t kind = current ? SOURCE_I_PULSE : SOURCE_V_PULSE;
        for (const Refusal &refusal : refusals) {
            T_SourceDataPulse data = refusal.mData;
            data.mHead.mKind = kind;
            char message[128] = "";
            // The third argument is 0, which asks for the record to be applied and not just
            // checked; an invalid record is still refused with a message.
            EXPECT_EQ(pulse->ops().mSourceDataSet(source, &data.mHead, 0, message, sizeof message),
                      0);
            EXPECT_STREQ(message, current && refusal.mCurrentText != nullptr
                                      ? refusal.mCurrentText
                                      : refusal.mVoltageText);
        }
        // A refusal is cut to the buffer.
        T_SourceDataPulse flat = form(1, 1, 0, 1, 1, 1, 5);
        flat.mHead.mKind = kind;
        // Six bytes hold five characters and the terminating zero, hence the five-letter texts
        // expected below.
        char small[6] = "";
        EXPECT_EQ(pulse->ops().mSourceDataSet(source, &flat.mHead, 0, small, sizeof small), 0);
        EXPECT_STREQ(small, current ? "I1 an" : "V1 an");

        // A period of exactly the pulse is accepted; checking alone changes nothing.
        T_SourceDataPulse accepted = form(1, 2, 1, 2, 3, 4, 9);
        accepted.mHead.mKind = kind;
        char message[128] = "untouched";
        EXPECT_EQ(pulse->ops().mSourceDataSet(source, &accepted.mHead, 1, message, sizeof message),
                  1);
        // The period of 9 equals 2 + 4 + 3, so the check succeeds, but with the third argument set
        // to 1 the source keeps the 5 V or 5 A of its line.
        EXPECT_EQ(exchanged(*pulse, source).mPulsed, 5.0);
        EXPECT_EQ(pulse->ops().mSourceDataSet(source, &accepted.mHead, 0, message, sizeof message),
                  1);
        EXPECT_STREQ(message, "untouched");
        T_SourceDataPulse read = exchanged(*pulse, source);
        EXPECT_EQ(read.mInitial, 1.0);
        EXPECT_EQ(read.mPulsed, 2.0);
        expectTimes(read, 1, 2, 3, 4, 9);
        // The given flags stay those of the line: TR was on it, the others follow the
        // transient settings again at the next initialisation.
        pulse->ops().mInitInstance(source, 300.15);
        // TD and TR were both written on the line, so the exchanged 1 and 2 survive. TF, PW and
        // PER were not, so initialisation replaces the exchanged 3, 4 and 9 with the display step
        // and the duration.
        expectTimes(exchanged(*pulse, source), 1, 2, 1e-9, 1e-7, 1e-7);

        // Records of another form or kind are refused silently.
        T_SourceDataDc dc{{sizeof(T_SourceDataDc), kind}, 1.0};
        T_SourceDataPulse otherKind = accepted;
        otherKind.mHead.mKind = current ? SOURCE_V_PULSE : SOURCE_I_PULSE;
        // The first record has the right kind but the size of the DC form; the second has the
        // right size but the other letter's kind. Either mismatch is enough for both operations to
        // return 0, and the message buffer is left as it was.
        for (T_SourceData *refused : {&dc.mHead, &otherKind.mHead}) {
            EXPECT_EQ(pulse->ops().mSourceDataGet(source, refused), 0);
            EXPECT_EQ(pulse->ops().mSourceDataSet(source, refused, 0, message, sizeof message), 0);
        }
        EXPECT_STREQ(message, "untouched");
    }
}

} // namespace
