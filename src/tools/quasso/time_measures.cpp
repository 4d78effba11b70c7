// The time family: rise and fall times, delays between edges of two signals, and the minimum,
// maximum and integral of a signal over a time window.
#include <algorithm>

#include "tools/quasso/measures.h"
#include "tools/quasso/report.h"
#include "tools/quasso/waveforms.h"

namespace {

// A window as times and as indices of the points found for them. Edge measures search from
// mStartIndex and compare with mEnd, while extremes and integrals run over the two indices.
struct T_Window {
    double mStart;
    double mEnd;
    long mStartIndex;
    long mEndIndex;
};

// The AFTER to BEFORE window; false after the reason. Rise and fall times word some of their
// messages their own way.
bool timeWindow(const T_QuassoVariable &inVariable, T_Window &outWindow) {
    const std::string &name = inVariable.mName;
    bool edge =
        inVariable.mFunction == FUNCTION_FALLTIME || inVariable.mFunction == FUNCTION_RISETIME;
    if (!QuassoTimeReference(inVariable.mAfter, name, true, outWindow.mStart) ||
        !QuassoTimeReference(inVariable.mBefore, name, false, outWindow.mEnd))
        return false;
    double start = outWindow.mStart;
    double end = outWindow.mEnd;
    // The last point's time is the end of the simulation, so the waves must hold at least one
    // point.
    double last = gQuassoWaves.mX.back();
    // Once all these checks are passed, 0 <= start < end <= last holds. Times outside the
    // simulation are errors; reversed or equal times are only warnings, but they end the
    // measurement just the same.
    if (start < 0.0) {
        QuassoMeasureError(LINE_NOT_POSSIBLE, name,
                           edge ? "Start time %f is a negative value."
                                : "Start time %f is negative value.",
                           start);
        return false;
    }
    if (start > last) {
        QuassoMeasureError(LINE_NOT_POSSIBLE, name,
                           "Start time %f is greater than end of simulation.", start);
        return false;
    }
    if (end < 0.0) {
        QuassoMeasureError(
            LINE_NOT_POSSIBLE, name,
            edge ? "End time %f is a negative value." : "End time %f is negative value.", end);
        return false;
    }
    if (end > last) {
        QuassoMeasureError(LINE_NOT_POSSIBLE, name,
                           "End time %f is greater than end of simulation.", end);
        return false;
    }
    if (start > end) {
        if (edge)
            QuassoMeasureWarning(LINE_NOT_POSSIBLE, name,
                                 "Start time %f is greater than end time %f.", start, end);
        else
            QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start time is greater than end time.");
        return false;
    }
    if (start == end) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start and end times are equal.");
        return false;
    }
    // A negative index means that no point was found for the time. The callers use the indices to
    // address samples without another test, so both must be checked here.
    outWindow.mStartIndex = QuassoPointIndex(start);
    if (outWindow.mStartIndex < 0) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start time not reached.");
        return false;
    }
    outWindow.mEndIndex = QuassoPointIndex(end);
    if (outWindow.mEndIndex < 0) {
        QuassoMeasureWarning(inVariable.mFunction == FUNCTION_INTEGR ? LINE_BARE_NOT_POSSIBLE
                                                                     : LINE_NOT_POSSIBLE,
                             name, "End time not reached.");
        return false;
    }
    return true;
}

// The low, threshold and high levels of the node; false after the message.
bool timeLevels(const T_QuassoVariable &inVariable, int inNode, double &outLow,
                double &outThreshold, double &outHigh) {
    const T_QuassoLevels &levels = inVariable.mLevels[inNode];
    // Each row ties a level's text to the output it fills and to the clause its message names.
    // Rows are read in order and the first bad one stops the loop, so on failure the earlier
    // outputs may already be set.
    const struct {
        const std::string &mText;
        double &mValue;
        const char *mClause;
    } read[] = {{levels.mLow, outLow, "LOWLEVEL"},
                {levels.mThreshold, outThreshold, "THRESHOLD"},
                {levels.mHigh, outHigh, "HIGHLEVEL"}};
    for (const auto &level : read) {
        if (!QuassoReadLevel(level.mText, level.mValue)) {
            QuassoError("'%s': postfix is wrong in %s clause", inVariable.mName.c_str(),
                        level.mClause);
            return false;
        }
    }
    return true;
}

// Relies on at least one point being present, which timeWindow needs too; both callers run that
// first.
bool timeOutside(double inTime) {
    return inTime < 0.0 || inTime > gQuassoWaves.mX.back();
}

bool timeRiseFall(const T_QuassoVariable &inVariable, int inSignal) {
    const std::string &name = inVariable.mName;
    double low = 0.0;
    double threshold = 0.0;
    double high = 0.0;
    T_Window window = {};
    // The levels are read before the window, so a bad level is reported even when the window is
    // impossible as well.
    if (!timeLevels(inVariable, 0, low, threshold, high) || !timeWindow(inVariable, window))
        return false;
    bool rising = inVariable.mFunction == FUNCTION_RISETIME;
    long position = window.mStartIndex;
    T_QuassoEdge edge = {};
    // A rising edge runs from the low to the high level and a falling one from high to low, so the
    // outer levels change places while the threshold stays in the middle. mStart and mEnd then
    // follow the direction of the edge.
    if (!QuassoFindEdge(rising ? low : high, threshold, rising ? high : low, inSignal, name, false,
                        position, edge))
        return false;
    const struct {
        double mTime;
        const char *mWhich;
    } times[] = {{edge.mStart, "Initial"}, {edge.mEnd, "Final"}, {edge.mThreshold, "Threshold"}};
    for (const auto &time : times) {
        if (timeOutside(time.mTime)) {
            QuassoMeasureError(LINE_NOT_POSSIBLE, name, "%s time %f is negative.", time.mWhich,
                               time.mTime);
            return false;
        }
    }
    // The search is given only the window's start, so the end is enforced here. The whole edge
    // must fit: with a window up to 10 ns, an edge from 8 ns to 11 ns is refused.
    if (edge.mEnd > window.mEnd) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "No edge in the mentionned interval.");
        return false;
    }
    // The time between the two outer levels: an edge that starts at 2 ns and ends at 5 ns gives 3
    // ns. The threshold time is checked above but does not enter the result.
    double value = edge.mEnd - edge.mStart;
    if (value < 0.0) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Negative value.");
        return false;
    }
    return QuassoStoreValue(name, QuassoResultName(name), value);
}

// The delay from the threshold time of an edge of the FROM node to that of the TO node.
bool timeDelay(const T_QuassoVariable &inVariable, int inFrom) {
    const std::string &name = inVariable.mName;
    // Node 0 is the FROM node, found by QuassoExtractTimeFamily, and node 1 the TO node. The
    // arrays below keep this order, with index 0 for FROM and 1 for TO.
    int to = QuassoFindSignal(inVariable.mNode[1], MISSING_TIME);
    if (to < 0)
        return false;
    double levels[2][3] = {};
    if (!timeLevels(inVariable, 1, levels[1][0], levels[1][1], levels[1][2]) ||
        !timeLevels(inVariable, 0, levels[0][0], levels[0][1], levels[0][2]))
        return false;
    T_Window window = {};
    if (!timeWindow(inVariable, window))
        return false;
    T_QuassoFunction function = inVariable.mFunction;
    // Depends on the order of the T_QuassoFunction values: those from FUNCTION_PD_R_R to
    // FUNCTION_TP_H_L have a rising FROM edge and the others a falling one. Reordering them or
    // adding one in between changes the direction searched. FUNCTION_TP_H_L, for example, has a
    // rising FROM edge and, not being listed below, a falling TO edge.
    bool fromRising = function >= FUNCTION_PD_R_R && function <= FUNCTION_TP_H_L;
    bool toRising = function == FUNCTION_PD_R_R || function == FUNCTION_TP_H_H ||
                    function == FUNCTION_PD_F_R || function == FUNCTION_TP_L_H;
    const int signals[2] = {inFrom, to};
    const bool rising[2] = {fromRising, toRising};
    T_QuassoEdge edges[2] = {};
    for (int n = 0; n < 2; n++) {
        const double *level = levels[n];
        // Both searches start at the window's start; the TO edge is not looked for from the FROM
        // edge onwards. It can therefore come first, which the test for a negative value catches.
        long position = window.mStartIndex;
        if (!QuassoFindEdge(rising[n] ? level[0] : level[2], level[1],
                            rising[n] ? level[2] : level[0], signals[n], name, false, position,
                            edges[n]))
            return false;
    }
    const struct {
        double mFrom;
        double mTo;
        const char *mWhich;
    } times[] = {{edges[0].mStart, edges[1].mStart, "Initial"},
                 {edges[0].mEnd, edges[1].mEnd, "Final"},
                 {edges[0].mThreshold, edges[1].mThreshold, "Threshold"}};
    for (const auto &time : times) {
        if (timeOutside(time.mFrom) || timeOutside(time.mTo)) {
            QuassoMeasureError(LINE_SIGNAL_NOT_POSSIBLE, name, "%s time (%f %f) is negative.",
                               time.mWhich, time.mFrom, time.mTo);
            return false;
        }
    }
    // Only the threshold times must lie within the window, as only they make up the delay; an edge
    // may reach its final level after the window's end. FROM is tested first, so its node is named
    // when both are late.
    for (int n = 0; n < 2; n++) {
        if (edges[n].mThreshold > window.mEnd) {
            QuassoMeasureWarning(LINE_SIGNAL_NOT_POSSIBLE, name,
                                 "No edge on signal '%s' in the mentionned interval.",
                                 inVariable.mNode[n].c_str());
            return false;
        }
    }
    // With thresholds crossed at 3 ns on FROM and 7 ns on TO the delay is 4 ns; with the TO
    // crossing at 2 ns it would be -1 ns and is refused.
    double value = edges[1].mThreshold - edges[0].mThreshold;
    if (value < 0.0) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Negative value.");
        return false;
    }
    return QuassoStoreValue(name, QuassoResultName(name), value);
}

// The smallest or largest sample from the window's start up to, not including, its end.
bool timeExtreme(const T_QuassoVariable &inVariable, int inSignal) {
    T_Window window = {};
    if (!timeWindow(inVariable, window))
        return false;
    const std::vector<double> &v = gQuassoWaves.mValues[static_cast<size_t>(inSignal)];
    auto first = v.begin() + window.mStartIndex;
    // Two different times can share one point index, and an empty range would have no element to
    // dereference, so at least the start sample is taken. Indices 4 and 7 give samples 4, 5 and 6;
    // indices 4 and 4 give sample 4.
    auto last = v.begin() + std::max(window.mEndIndex, window.mStartIndex + 1);
    double value = inVariable.mFunction == FUNCTION_MINIMUM ? *std::min_element(first, last)
                                                            : *std::max_element(first, last);
    return QuassoStoreValue(inVariable.mName, QuassoResultName(inVariable.mName), value);
}

// The integral of the piecewise-linear signal over the whole segments of the window; a segment
// that changes sign is split at its zero.
bool timeIntegral(const T_QuassoVariable &inVariable, int inSignal) {
    T_Window window = {};
    if (!timeWindow(inVariable, window))
        return false;
    const std::vector<double> &v = gQuassoWaves.mValues[static_cast<size_t>(inSignal)];
    const std::vector<double> &x = gQuassoWaves.mX;
    double sum = 0.0;
    // Segment i joins points i and i + 1, so the last one ends at mEndIndex. If both indices are
    // equal, the loop does not run and the integral is 0.
    for (auto i = static_cast<size_t>(window.mStartIndex);
         i < static_cast<size_t>(window.mEndIndex); i++) {
        double a = v[i];
        double b = v[i + 1];
        // Areas below zero count as negative. For values -1 and 3 at times 0 and 4 the zero lies
        // at 1, and the two triangles give 3 / 2 * 3 - 1 / 2 * 1 = 4. When one end is exactly 0
        // there is nothing to split and the other branch takes the segment.
        if ((a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0)) {
            double zero = QuassoInterpolate(a, b, 0.0, x[i], x[i + 1]);
            sum += b / 2.0 * (x[i + 1] - zero) + a / 2.0 * (zero - x[i]);
        } else {
            sum += (a + b) / 2.0 * (x[i + 1] - x[i]);
        }
    }
    return QuassoStoreValue(inVariable.mName, QuassoResultName(inVariable.mName), sum);
}

} // namespace

bool QuassoExtractTimeFamily(const T_QuassoVariable &inVariable) {
    // Every function of the family needs the first node's signal, so it is found once here. The
    // negative result must be stopped at this point, since the measures cast the index to size_t.
    int signal = QuassoFindSignal(inVariable.mNode[0], MISSING_TIME);
    if (signal < 0)
        return false;
    switch (inVariable.mFunction) {
    case FUNCTION_FALLTIME:
    case FUNCTION_RISETIME:
        return timeRiseFall(inVariable, signal);
    case FUNCTION_MINIMUM:
    case FUNCTION_MAXIMUM:
        return timeExtreme(inVariable, signal);
    case FUNCTION_INTEGR:
        return timeIntegral(inVariable, signal);
    // Every function not named above is treated as a delay, so a new measure of another kind needs
    // its own case.
    default:
        return timeDelay(inVariable, signal);
    }
}
