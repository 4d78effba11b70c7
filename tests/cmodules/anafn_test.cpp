// The time functions of anafn on hand-made solution vectors and histories.
#include <gtest/gtest.h>

#include <vector>

#include "zadllhdr"

namespace {

// One signal (index 1) with a kept history: values v(t) = 10 t at the times 0.9, 0.8, ...
// newest first.
struct AnafnHistory {
    // The times run from 0.9 down to -9.0 and the values from 9 down to -90. hist[1] points into
    // this same object, so a copy would still read the original's values.
    AnafnHistory() {
        for (int k = 0; k < 100; k++) {
            times[k] = 0.9 - 0.1 * k;
            values[k] = 10.0 * times[k];
        }
        hist[1] = values;
    }
    double times[100] = {};
    double values[100] = {};
    // Signals are numbered from 1, so element 0 of each array is only a placeholder.
    double *hist[2] = {nullptr, nullptr};
    short histreq[2] = {0, 1};
    double vt[2] = {0.0, 10.0};
    double vtm1[2] = {0.0, 9.0};
};

TEST(Anafn, DerivativeAndPreviousValue) {
    double vt[2] = {0.0, 3.0};
    double vtm1[2] = {0.0, 1.0};
    struct Case {
        int32_t mode;
        double h;
        double derivative;
        double previousValue;
    };
    // (3 - 1) / 0.5 = 4 in the transient. A zero step gives 0 instead of a division by zero, and
    // outside the time domain the previous value is the present one, 3.
    const Case cases[] = {{ANALYSIS_TRAN, 0.5, 4.0, 1.0},
                          {ANALYSIS_POWERUP, 2.0, 1.0, 1.0},
                          {ANALYSIS_TRAN, 0.0, 0.0, 1.0},
                          {ANALYSIS_DC, 0.5, 0.0, 3.0},
                          {ANALYSIS_OP, 0.5, 0.0, 3.0}};
    for (const Case &c : cases) {
        EXPECT_EQ(gettimederivative(1, vt, vtm1, c.h, c.mode), c.derivative) << c.mode;
        EXPECT_EQ(previous(1, c.mode, vt, vtm1), c.previousValue) << c.mode;
    }
}

TEST(Anafn, PastValueInterpolatesAndExtrapolates) {
    AnafnHistory s;
    double h = 0.05;
    double now = 1.0;
    struct Case {
        int32_t mode;
        double delay;
        short kept;
        double expected;
    };
    // The delay counts back from now - h, not from now: 1.0 - 0.05 - 0.3 = 0.65, midway between
    // the points at 0.7 and 0.6, and 0.95 - 20 = -19.05 for the last case. The history lies on a
    // straight line, so interpolation and extrapolation both give 10 t.
    const Case cases[] = {
        {ANALYSIS_AC, 0.3, 1, 10.0},              // outside the time domain: the present value
        {ANALYSIS_TRAN, 0.05, 1, 9.0},            // within the step: the previous point
        {ANALYSIS_TRAN, 0.3, 0, 10.0},            // no history kept: the present value
        {ANALYSIS_TRAN, 0.3, 1, 10.0 * 0.65},     // between two kept points
        {ANALYSIS_TRAN, 20.0, 1, 10.0 * -19.05}}; // beyond the oldest: points 98 and 99
    for (const Case &c : cases) {
        s.histreq[1] = c.kept;
        EXPECT_NEAR(
            pastval(1, c.delay, c.mode, now, 0.0, s.vt, s.hist, s.histreq, s.times, h, s.vtm1),
            c.expected, 1e-9)
            << c.mode << " " << c.delay;
    }
}

TEST(Anafn, LevelsOverAWindow) {
    AnafnHistory s;
    struct Case {
        int32_t mode;
        double delay;
        double duration;
        double level;
        short high;
    };
    // The window [0.45, 0.65] holds the points at 0.5 and 0.6, values 5 and 6.
    const Case cases[] = {{ANALYSIS_DC, 0.0, 0.0, 5.0, 1}, // the present value against the level
                          {ANALYSIS_TRAN, 0.45, 0.2, 4.0, 1},
                          {ANALYSIS_TRAN, 0.45, 0.2, 5.5, 0},
                          {ANALYSIS_TRAN, 0.42, 0.01, 100.0, 1}}; // a window without a point
    for (const Case &c : cases) {
        EXPECT_EQ(highlevel(1, c.delay, c.duration, c.level, c.mode, 0.9, 0.0, s.vt, s.hist,
                            s.histreq, s.times),
                  c.high)
            << c.delay << " " << c.level;
    }
    // Both 5 and 6 lie under 6.5, but 6 exceeds 5.5, so the second call returns 0.
    EXPECT_EQ(
        lowlevel(1, 0.45, 0.2, 6.5, ANALYSIS_TRAN, 0.9, 0.0, s.vt, s.hist, s.histreq, s.times), 1);
    EXPECT_EQ(
        lowlevel(1, 0.45, 0.2, 5.5, ANALYSIS_TRAN, 0.9, 0.0, s.vt, s.hist, s.histreq, s.times), 0);
}

TEST(Anafn, EdgesWithoutWindow) {
    struct Case {
        int32_t mode;
        double before;
        double now;
        short rising;
        short falling;
    };
    // Arriving exactly at the threshold 2.5 counts as an edge, leaving it does not, so a signal
    // that pauses there is counted once. Outside the transient there are no edges.
    const Case cases[] = {{ANALYSIS_TRAN, 1.0, 2.5, 1, 0}, {ANALYSIS_TRAN, 2.5, 3.0, 0, 0},
                          {ANALYSIS_TRAN, 4.0, 2.5, 0, 1}, {ANALYSIS_TRAN, 2.5, 1.0, 0, 0},
                          {ANALYSIS_AC, 1.0, 4.0, 0, 0},   {ANALYSIS_DC, 4.0, 1.0, 0, 0}};
    for (const Case &c : cases) {
        double vt[2] = {0.0, c.now};
        double vtm1[2] = {0.0, c.before};
        // With a zero window the edge is decided from vt and vtm1 alone, which is why the history
        // pointers may be null.
        EXPECT_EQ(posedge(1, 2.5, 0.0, c.mode, 1.0, 0.0, 0.1, vt, vtm1, nullptr, nullptr, nullptr),
                  c.rising)
            << c.before << " " << c.now;
        EXPECT_EQ(negedge(1, 2.5, 0.0, c.mode, 1.0, 0.0, 0.1, vt, vtm1, nullptr, nullptr, nullptr),
                  c.falling)
            << c.before << " " << c.now;
    }
}

TEST(Anafn, BusesReadAsTwosComplementAndWritten) {
    struct Case {
        std::vector<double> inputs;
        int32_t word;
    };
    // The first value is bit 0 and the eighth carries the sign. A level exactly at 2.5 takes the
    // side of the sign bit: with the others low the word is 0, and with the others high it is -1,
    // not -2.
    const Case cases[] = {{{0, 0, 0, 0, 0, 0, 0, 5}, -128},
                          {{5, 5, 5, 5, 5, 5, 5, 5}, -1},
                          {{5, 0, 0, 0, 0, 0, 0, 0}, 1},
                          {{2.5, 0, 0, 0, 0, 0, 0, 0}, 0},
                          {{2.5, 5, 5, 5, 5, 5, 5, 5}, -1}};
    for (const Case &c : cases) {
        std::vector<double> values = c.inputs;
        EXPECT_EQ(readbusin(1, 7, 0, values.data(), 2.5), c.word);
        EXPECT_EQ(readbusout(1, 7, 0, values.data(), 2.5), c.word);
    }
    // The fill of -1 is neither bus level, so an element left unwritten would show. 5 is binary
    // 0101, written lowest bit first.
    double out[4] = {-1, -1, -1, -1};
    setbus(1, 3, 0, 5, out, 5.0, 0.0);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{5.0, 0.0, 5.0, 0.0}));
    double untouched[2] = {-1, -1};
    // The upper index 0 is below the lower index 1, so the range is empty and nothing is written.
    setbus(1, 0, 1, 5, untouched, 5.0, 0.0);
    EXPECT_EQ(untouched[0], -1.0);
}

} // namespace
