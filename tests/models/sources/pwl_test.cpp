// The piece-wise linear sources: the pair list in either order, delay and repetition, the
// points as breaks, the segment cache and the PWL form of the waveform exchange.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "models/sources/source_fixture.h"

namespace {

using driver::Params;

// <keyword> t1 v1 t2 v2 ... after the nodes (value first for PL).
Params pwlLine(const std::vector<double> &inValues, const char *inKeyword = "PWL") {
    // The values are added in the order given, so the caller has to write them value first when
    // the keyword is PL. The result is returned by value, which lets a test append named items
    // such as TD or R to it directly.
    Params line;
    line.add(PARAM_CONSUMED, nullptr, inKeyword);
    for (double value : inValues)
        line.value(value, std::to_string(value).c_str());
    return line;
}

// Adds a check over a list of times to the shared source fixture. The order of the list matters: a
// source remembers the segment it last used, so a time that goes backwards tests that the search
// recovers.
class PieceWise : public driver::SourceTest {
protected:
    // What the source delivers at each of the times, in the order given.
    void expectValues(const driver::Plugin &inPlugin, T_DeviceInstance *inSource,
                      const std::vector<std::pair<double, double>> &inPoints) {
        for (auto [time, value] : inPoints)
            EXPECT_NEAR(delivered(inPlugin, inSource, time), value, 1e-12) << "at " << time;
    }
};

TEST_F(PieceWise, PairsAreInterpolated) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    const driver::Plugin &ipwl = plugin("I", "PWL");
    T_DeviceInstance *voltage = tryCreate(vpwl, "PWL", "V1", pwlLine({0, 0, 1e-9, 1}));
    // The M=2 on the line and the 3.0 passed to tryCreate multiply, so the current source delivers
    // 6 times the interpolated value.
    T_DeviceInstance *current =
        tryCreate(ipwl, "PWL", "I1", pwlLine({0, 0, 1e-9, 1}).named("M", 2.0, "2"), 1, 0, 3.0);
    ASSERT_NE(voltage, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(voltage)->mHead.mWaveform, SOURCE_V_PWL);
    EXPECT_EQ(reinterpret_cast<T_ISourceInstance *>(current)->mHead.mWaveform, SOURCE_I_PWL);
    EXPECT_EQ(values(voltage).mDcGiven, 0.0);
    // Beyond the last point the last value holds, so 5 ns gives 1. The final time, 0.25 ns, goes
    // back to the first segment after the list had been left behind.
    for (auto [time, value] : {std::pair{0.0, 0.0}, std::pair{0.5e-9, 0.5}, std::pair{1e-9, 1.0},
                               std::pair{5e-9, 1.0}, std::pair{0.25e-9, 0.25}}) {
        EXPECT_NEAR(delivered(vpwl, voltage, time), value, 1e-12) << "at " << time;
        EXPECT_NEAR(delivered(ipwl, current, time), 6.0 * value, 1e-12) << "at " << time;
    }
    // Equal times make a step.
    T_DeviceInstance *step =
        tryCreate(vpwl, "PWL", "V2", pwlLine({0, 0, 1e-9, 0, 1e-9, 1, 2e-9, 1}));
    ASSERT_NE(step, nullptr);
    // On the step itself the earlier pair wins: exactly at 1 ns the value is still 0, and just
    // after it, at 1.001 ns, it is 1. The third time then goes back before the step.
    for (auto [time, value] : {std::pair{1e-9, 0.0}, std::pair{1.001e-9, 1.0},
                               std::pair{0.5e-9, 0.0}, std::pair{1.5e-9, 1.0}})
        EXPECT_NEAR(delivered(vpwl, step, time), value, 1e-12) << "at " << time;
    EXPECT_EQ(mReport.text(), "");
}

// PWL 1n 5 TD=2n: before the delay and outside the waveform's loads the DC value, the first
// pair's value; after the delay a ramp from 0 up to the first point.
TEST_F(PieceWise, DelayAndARampToTheFirstPoint) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    T_DeviceInstance *source =
        tryCreate(vpwl, "PWL", "V1", pwlLine({1e-9, 5}).named("TD", 2e-9, "2N"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(values(source).mDcGiven, 5.0);
    // With a delay of 2 ns the point at 1 ns lies at 3 ns of simulation time. The ramp starts from
    // 0 just after 2 ns, so 2.5 ns gives 5 * 0.5 = 2.5. Exactly at 2 ns the DC value 5 still
    // applies, which makes the delay's end a jump.
    for (auto [time, value] : {std::pair{0.0, 5.0}, std::pair{1e-9, 5.0}, std::pair{2e-9, 5.0},
                               std::pair{2.5e-9, 2.5}, std::pair{3e-9, 5.0}, std::pair{9e-9, 5.0}})
        EXPECT_NEAR(delivered(vpwl, source, time), value, 1e-12) << "at " << time;
    EXPECT_EQ(delivered(vpwl, source, 2.5e-9, ANALYSIS_OP), 5.0);
}

// R 1n replays the stretch from 1 ns to the end (period 1 ns); .REP 5n restarts the whole list
// every 5 ns, holding the last value until then. Times are visited out of order, as rejected
// steps do.
TEST_F(PieceWise, Repetitions) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    // The stretch between R and the last point is 2 - 1 = 1 ns long. Times past the end are moved
    // back by whole periods into it: 3.25 ns becomes 1.25 ns, on the way from 1 down to 0, giving
    // 0.75. Exactly at 2 ns the list's last value 0 still holds, and the replay begins after it.
    T_DeviceInstance *repeat = tryCreate(
        vpwl, "PWL", "V1",
        pwlLine({0, 0, 1e-9, 1, 2e-9, 0}).add(PARAM_NAME, nullptr, "R").value(1e-9, "1N"));
    T_DeviceInstance *period =
        tryCreate(vpwl, "PWL", "V2",
                  pwlLine({0, 0, 1e-9, 1}).add(PARAM_NAME, nullptr, ".rep").value(5e-9, "5N"));
    ASSERT_NE(repeat, nullptr);
    ASSERT_NE(period, nullptr);
    for (auto [time, value] : {std::pair{1.5e-9, 0.5}, std::pair{2e-9, 0.0}, std::pair{2.5e-9, 0.5},
                               std::pair{3.25e-9, 0.75}, std::pair{0.5e-9, 0.5},
                               std::pair{3.75e-9, 0.25}, std::pair{10.5e-9, 0.5}})
        EXPECT_NEAR(delivered(vpwl, repeat, time), value, 1e-12) << "at " << time;
    // The whole list restarts at 5 ns, so 5.5 ns reads as 0.5 ns and 10.75 ns as 0.75 ns. At 3 ns
    // and 9 ns the list has ended and its last value 1 is held. The name .rep is accepted in lower
    // case.
    for (auto [time, value] : {std::pair{0.5e-9, 0.5}, std::pair{3e-9, 1.0}, std::pair{5.5e-9, 0.5},
                               std::pair{6e-9, 1.0}, std::pair{9e-9, 1.0}, std::pair{0.25e-9, 0.25},
                               std::pair{10.75e-9, 0.75}})
        EXPECT_NEAR(delivered(vpwl, period, time), value, 1e-12) << "at " << time;
}

// The delay and every point, in each repetition; past the list's end the next repetition's
// start. The accepted time moves the segment cache on, from which the search starts.
TEST_F(PieceWise, PointsAreBreaks) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    T_DeviceInstance *delayed =
        tryCreate(vpwl, "PWL", "V1", pwlLine({0, 0, 1e-9, 1, 3e-9, 0}).named("TD", 2e-9, "2N"));
    T_DeviceInstance *repeat = tryCreate(
        vpwl, "PWL", "V2",
        pwlLine({0, 0, 1e-9, 1, 2e-9, 0}).add(PARAM_NAME, nullptr, "R").value(1e-9, "1N"));
    T_DeviceInstance *period =
        tryCreate(vpwl, "PWL", "V3",
                  pwlLine({0, 0, 1e-9, 1}).add(PARAM_NAME, nullptr, ".REP").value(5e-9, "5N"));
    // A case stands for one accepted time of one source. Cases that share a source build on each
    // other, since the segment found for one is where the search for the next begins.
    struct Case {
        T_DeviceInstance *mSource;
        double mTime;
        double mBreak; // negative: none
    };
    // The delay shifts the points of the first source to 2, 3 and 5 ns, and nothing follows 5 ns.
    // With R the points 1 and 2 ns come again one period later, so breaks are 1 ns apart. With
    // .REP the held value ends at the restart: after 1 ns comes 5 ns, after 6 ns comes 10 ns, and
    // 10.2 ns leads to the point at 10 + 1 = 11 ns.
    const Case cases[] = {
        {delayed, 0.0, 2e-9},  {delayed, 2e-9, 3e-9},  {delayed, 3.5e-9, 5e-9},
        {delayed, 5e-9, -1.0}, {repeat, 0.0, 1e-9},    {repeat, 1e-9, 2e-9},
        {repeat, 2e-9, 3e-9},  {repeat, 2.5e-9, 3e-9}, {repeat, 3e-9, 4e-9},
        {period, 0.0, 1e-9},   {period, 1e-9, 5e-9},   {period, 3e-9, 5e-9},
        {period, 5e-9, 6e-9},  {period, 6e-9, 10e-9},  {period, 10.2e-9, 11e-9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mSource->mName << " after " << c.mTime);
        // mShiftTemporalParameters is passed the instance but no time, so the accepted time has to
        // be in this global before the call.
        KORVA_SimulationAnalogTime = c.mTime;
        vpwl.ops().mShiftTemporalParameters(c.mSource);
        auto proposal = nextBreak(vpwl, c.mSource, c.mTime);
        // A negative entry in the table means that no break may be proposed at all, as for the
        // delayed source once its last point is reached.
        EXPECT_EQ(proposal.mProposed, c.mBreak >= 0.0);
        if (c.mBreak >= 0.0) {
            EXPECT_EQ(proposal.mCorner, 1);
            EXPECT_NEAR(proposal.mTime, c.mBreak, 1e-21);
        }
    }
    // A new run starts its search from the first pair.
    vpwl.ops().mAssignTemporalParameters(delayed, 0, nullptr);
    // The last case of this source left its segment at the end of the list, at 5 ns. After the
    // reset, 2.5 ns is 0.5 ns into the list and finds the point at 2 + 1 = 3 ns.
    EXPECT_NEAR(nextBreak(vpwl, delayed, 2.5e-9).mTime, 3e-9, 1e-21);
    // The global outlives this test, so it is put back to 0 for whichever test runs next.
    KORVA_SimulationAnalogTime = 0.0;
}

// The list 0 0 1 1n reads as value 0 at 0 s and value 1 at 1 ns; read time first it would put the
// second point at 1 s. The order is also reflected in the error text, which names vi before ti.
// The keyword is matched in lower case as well.
TEST_F(PieceWise, ValueFirstPairsOfThePlKeyword) {
    const driver::Plugin &vpwl = plugin("V", "PL");
    T_DeviceInstance *source = tryCreate(vpwl, "PL", "V1", pwlLine({0, 0, 1, 1e-9}, "PL"));
    ASSERT_NE(source, nullptr);
    EXPECT_NEAR(delivered(vpwl, source, 1e-9), 1.0, 1e-12);
    EXPECT_NEAR(delivered(vpwl, source, 0.5e-9), 0.5, 1e-12);
    EXPECT_EQ(tryCreate(vpwl, "pl", "V2", pwlLine({0, 0, 1}, "PL")), nullptr);
    EXPECT_EQ(mReport.text(), "ERROR: V2: expected vi ti pairs (found 3 parameters)\n");
}

// A line needs at least one complete pair, no negative time and no time smaller than the one
// before it. Unlike for the pulse lines, the error stands alone, without the valid syntax. Equal
// times are not refused: PairsAreInterpolated uses them for a step.
TEST_F(PieceWise, RefusedLines) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    struct Case {
        std::vector<double> mPairs;
        const char *mError;
    };
    const Case cases[] = {
        {{0, 0, 1e-9}, "ERROR: V1: expected ti vi pairs (found 3 parameters)\n"},
        {{}, "ERROR: V1: expected ti vi pairs (found 0 parameters)\n"},
        {{0, 0, -1e-9, 1}, "ERROR: V1: expected positive ti values (found -1.000000e-09)\n"},
        {{0, 0, 2e-9, 1, 1e-9, 0},
         "ERROR: V1: expected increasing ti values (found 1.000000e-09 <= 2.000000e-09)\n"},
    };
    for (const Case &c : cases) {
        mReport.clear();
        EXPECT_EQ(tryCreate(vpwl, "PWL", "V1", pwlLine(c.mPairs)), nullptr);
        EXPECT_EQ(mReport.text(), c.mError);
    }
}

TEST_F(PieceWise, NamedAndKeywordItems) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    const driver::Plugin &ipwl = plugin("I", "PWL");
    // R=1n and TD=1n by name; the last of several wins; .REP without a value is ignored.
    T_DeviceInstance *source = tryCreate(vpwl, "PWL", "V1",
                                         pwlLine({0, 0, 1e-9, 1, 2e-9, 0})
                                             .named("TD", 5e-9, "5N")
                                             .named("R", 1e-9, "1N")
                                             .named("td", 1e-9, "1N")
                                             .add(PARAM_NAME, nullptr, ".REP")
                                             .named("M", 2.0, "2"));
    ASSERT_NE(source, nullptr);
    // The voltage source warns about M and ignores it, while the current source further down uses
    // it as a factor. Neither warning stops the source from being created.
    EXPECT_EQ(mReport.text(), "WARNING: V1: expected value for .REP parameter (found '.REP')\n"
                              "WARNING: V1: unexpected instance parameter 'M=2' ignored\n");
    // The second TD replaces the first, so the delay is 1 ns. 3.5 ns is 2.5 ns into the list,
    // which R folds back to 1.5 ns, giving 0.5. In the same way 4.25 ns becomes 3.25 ns and then
    // 1.25 ns, giving 0.75.
    expectValues(vpwl, source, {{1e-9, 0.0}, {2e-9, 1.0}, {3.5e-9, 0.5}, {4.25e-9, 0.75}});
    // R alone repeats the whole list.
    T_DeviceInstance *whole =
        tryCreate(ipwl, "PWL", "I1",
                  pwlLine({0, 0, 1e-9, 1}).add(PARAM_NAME, nullptr, "R").named("M", 2, "2"));
    // R without a value repeats from time 0, so the period is the full 1 ns of the list. 1.5 ns
    // and 2.5 ns both fold back to 0.5 ns, where the ramp gives 0.5, doubled by M.
    expectValues(ipwl, whole, {{1.5e-9, 1.0}, {2.5e-9, 1.0}});
}

TEST_F(PieceWise, WaveformExchange) {
    const driver::Plugin &vpwl = plugin("V", "PWL");
    const driver::Plugin &ipwl = plugin("I", "PWL");
    T_DeviceInstance *repeat = tryCreate(
        vpwl, "PWL", "V1",
        pwlLine({0, 0, 1e-9, 1, 2e-9, 0}).add(PARAM_NAME, nullptr, "R").value(1e-9, "1N"));
    T_DeviceInstance *period = tryCreate(
        ipwl, "PL", "I1",
        pwlLine({0, 0, 1, 1e-9}, "PL").add(PARAM_NAME, nullptr, ".REP").value(5e-9, "5N"));
    // The -1.0 entries show that the call really writes these fields: a repeat, period or delay
    // that is not in use has to come back as 0.
    T_SourceDataPwl data{{sizeof(T_SourceDataPwl), SOURCE_V_PWL}, -1.0, -1.0, -1.0, nullptr, 0};
    ASSERT_EQ(vpwl.ops().mSourceDataGet(repeat, &data.mHead), 1);
    EXPECT_EQ(data.mRepeat, 1e-9);
    EXPECT_EQ(data.mPeriod, 0.0);
    EXPECT_EQ(data.mDelay, 0.0);
    ASSERT_EQ(data.mPairCount, 3);
    // One pair takes two doubles, time then value, so three pairs span six entries.
    EXPECT_EQ(std::vector<double>(data.mPairs, data.mPairs + 6),
              (std::vector<double>{0, 0, 1e-9, 1, 2e-9, 0}));
    // The list handed out by mSourceDataGet belongs to the caller, who must release it with free
    // and not with delete.
    free(data.mPairs);
    T_SourceDataPwl other{{sizeof(T_SourceDataPwl), SOURCE_I_PWL}, -1.0, -1.0, -1.0, nullptr, 0};
    ASSERT_EQ(ipwl.ops().mSourceDataGet(period, &other.mHead), 1);
    EXPECT_EQ(other.mRepeat, 0.0);
    EXPECT_EQ(other.mPeriod, 5e-9);
    // The line gave these pairs value first, but the record holds them time first whatever the
    // keyword was.
    EXPECT_EQ(std::vector<double>(other.mPairs, other.mPairs + 4),
              (std::vector<double>{0, 0, 1e-9, 1}));
    free(other.mPairs);

    struct Refusal {
        std::vector<double> mPairs; // empty: no array
        int32_t mCount;
        double mRepeat;
        double mPeriod;
        const char *mMessage; // null: accepted
    };
    // The limits differ at the last point, here 2: a repeat of 2 is refused because it would leave
    // an empty stretch to replay, while a period of 2 is accepted because the list just fits.
    // Equal times, which a line accepts as a step, are refused in a record.
    const Refusal refusals[] = {
        {{}, 1, 0, 1, "At least one time / value pair is required"},
        {{0, 1}, 0, 0, 1, "At least one time / value pair is required"},
        {{0, 1}, -3, 0, 1, "At least one time / value pair is required"},
        {{-1, 0, 1, 1}, 2, 0, 1, "Time must be positive (pair 0 has negative time)\n"},
        {{0, 0, 1, 1, 1, 2},
         3,
         0,
         2,
         "Time must be strictly increasing (pair 2 has time less than or equal to pair 1)"},
        {{0, 0, 2, 1}, 2, 2, 0, "Repeat 2 must be less than last pwl time point 2"},
        {{0, 0, 2, 1}, 2, 0, 1, "Period 1 must be greater or equal to last pwl time point 2"},
        {{0, 0, 2, 1}, 2, 0, 2, nullptr},
        {{-5, 1}, 1, 0, 0, nullptr},
    };
    for (const Refusal &refusal : refusals) {
        // The record takes a pointer through which the list could be changed, so each case works
        // on its own copy of the constant table. An empty list is passed as a null pointer.
        std::vector<double> pairs = refusal.mPairs;
        T_SourceDataPwl form{
            {sizeof(T_SourceDataPwl), SOURCE_V_PWL}, refusal.mRepeat, refusal.mPeriod, 0.0,
            pairs.empty() ? nullptr : pairs.data(),  refusal.mCount};
        char message[128] = "";
        EXPECT_EQ(vpwl.ops().mSourceDataSet(repeat, &form.mHead, 1, message, sizeof message),
                  refusal.mMessage == nullptr);
        EXPECT_STREQ(message, refusal.mMessage != nullptr ? refusal.mMessage : "");
    }
    // Checking alone changed nothing; applying takes a copy of the list.
    expectValues(vpwl, repeat, {{2.5e-9, 0.5}});
    std::vector<double> pairs = {0, 2, 4e-9, 6};
    T_SourceDataPwl applied{
        {sizeof(T_SourceDataPwl), SOURCE_V_PWL}, 0.0, 8e-9, 1e-9, pairs.data(), 2};
    char message[128] = "";
    ASSERT_EQ(vpwl.ops().mSourceDataSet(repeat, &applied.mHead, 0, message, sizeof message), 1);
    // Overwriting the caller's list after the call shows that the source does not keep the
    // pointer; otherwise the values below would be 0.
    pairs.assign(4, 0.0);
    // The delay is 1 ns and the period 8 ns. 3 ns is halfway along the ramp from 2 to 6, giving 4.
    // 10 ns is 9 ns after the delay, which folds back to 1 ns and gives 2 + 4 * 0.25 = 3.
    expectValues(vpwl, repeat, {{3e-9, 4.0}, {5e-9, 6.0}, {10e-9, 3.0}});
    // R from the record: the period runs from R to the last point.
    std::vector<double> repeated = {0, 0, 1e-9, 1, 2e-9, 0};
    T_SourceDataPwl withRepeat{
        {sizeof(T_SourceDataPwl), SOURCE_I_PWL}, 1e-9, 0.0, 0.0, repeated.data(), 3};
    // The record replaces the .REP of the line by a repeat from 1 ns. Its period field stays 0,
    // since the length of the replay follows from the list: 2 - 1 = 1 ns.
    ASSERT_EQ(ipwl.ops().mSourceDataSet(period, &withRepeat.mHead, 0, message, sizeof message), 1);
    expectValues(ipwl, period, {{2.5e-9, 0.5}, {3.25e-9, 0.75}});
    T_SourceDataPwl wrongKind{{sizeof(T_SourceDataPwl), SOURCE_V_PWL}, 0, 1, 0, repeated.data(), 1};
    EXPECT_EQ(ipwl.ops().mSourceDataSet(period, &wrongKind.mHead, 0, message, sizeof message), 0);
}

} // namespace
