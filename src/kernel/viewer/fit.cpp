/*
 * Reads the stored samples of a kind's traces to set y ranges, x ranges and statistics, and to
 * find a sample inside a box. The functions walk the trace list in gResultLists and write their
 * results back into the traces, their graphs or the kind's x limits. Plain x, y pairs come through
 * T_SampleReader and are filtered by T_Interval; the x range reads the stream itself, because
 * other trace forms store values of other sizes. A sample stream opened here is put back in its
 * earlier state before the next trace is taken.
 */
#include "kernel/viewer/fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "kernel/core/runstate.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "platform/windowing.h"

// Remembers whether the stream was already open, so that the destructor can restore that state
// even when a loop is left early. After a failed open, next() returns false at once and the trace
// counts as having no samples.
T_SampleReader::T_SampleReader(ViewerTrace *ioTrace) : mTrace(ioTrace) {
    mOpen = viewer_OpenSamplesForReading(ioTrace, &mWasOpen) != 0;
}

T_SampleReader::~T_SampleReader() {
    if (mOpen)
        viewer_RestoreSamples(mTrace, mWasOpen);
}

bool T_SampleReader::next(double &outX, double &outY) {
    if (!mOpen)
        return false;
    // Refills the block when its pairs are used up. The count read may be smaller than the block,
    // so the index runs against mCount and not the block size.
    if (mIndex >= mCount) {
        mCount = stream_Read(mBlock, 2 * sizeof(double), kBlockPairs, &mTrace->mSamples);
        mIndex = 0;
        if (mCount == 0)
            return false;
    }
    outX = mBlock[2 * mIndex];
    outY = mBlock[2 * mIndex + 1];
    mIndex++;
    // A pair that isn't finite ends the reading like the end of the stream. The outputs are
    // already overwritten by then, so callers must not use them after false.
    return std::isfinite(outX) && std::isfinite(outY);
}

namespace {

bool fitInKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

bool fitVisible(const ViewerTrace *inTrace) {
    return (inTrace->mFlags & TRACE_HIDDEN) == 0;
}

// The traces a fit or a statistics reads: visible, with an output item, in the graph (or any),
// the one given (or any).
bool fitMatches(const ViewerTrace *inTrace, int32_t inGraph, const ViewerTrace *inWanted) {
    return inTrace->mOutput != nullptr && fitVisible(inTrace) &&
           (inGraph == -1 || inTrace->mGraph == inGraph) &&
           (inWanted == nullptr || inTrace == inWanted);
}

// Which abscissas an interval takes: both ends in either order, or one end only.
struct T_Interval {
    const double *mFrom;
    const double *mTo;
    double mTolerance;

    // With ends 5 and 2 and tolerance 0, x from 2 to 5 is taken, both ends included. A null end
    // leaves its side open, and two null ends take everything.
    bool takes(double inX) const {
        if (mFrom != nullptr && mTo != nullptr) {
            double low = std::min(*mFrom, *mTo);
            double high = std::max(*mFrom, *mTo);
            // Ends that coincide select every sample.
            if (high - low <= mTolerance)
                return true;
            return inX >= low - mTolerance && inX <= high + mTolerance;
        }
        if (mFrom != nullptr)
            return inX >= *mFrom - mTolerance;
        if (mTo != nullptr)
            return inX <= *mTo + mTolerance;
        return true;
    }
};

// The size of the value after x of a sample of the form; -1 when it cannot be skipped (a text
// longer than 1023 characters ends its trace).
int64_t fitValueSize(ViewerTrace *ioTrace) {
    switch (ioTrace->mForm) {
    case TRACE_ANALOG:
    case TRACE_VHDL_REAL:
        return sizeof(double);
    case TRACE_LOGIC:
        return 2 * sizeof(int32_t);
    case TRACE_BUS:
        return ioTrace->mBusWidth;
    case TRACE_VHDL_LOGIC:
    case TRACE_VHDL_INTEGER:
        return sizeof(int32_t);
    case TRACE_VHDL_ENUM:
    case TRACE_VHDL_STRING: {
        int32_t length = 0;
        // The length stands in the stream before the text. Reading it moves the stream on, so the
        // size returned covers just the characters still to be skipped.
        if (stream_Read(&length, sizeof length, 1, &ioTrace->mSamples) != 1 || length < 0 ||
            length > kTraceValueTextSize - 1)
            return -1;
        return length;
    }
    default:
        return -1;
    }
}

} // namespace

// Works in three passes: empty the ranges of the analog graphs in scope, widen them by their
// matching traces, then add margins. Given a single trace, its graph is fitted to that trace
// alone. The trace's own range is stored without a margin.
void viewer_FitGraphs(int32_t inKind, int32_t inGraph, const ViewerTrace *inTrace,
                      const double *inXFrom, const double *inXTo) {
    if (!fitInKind(inKind))
        return;
    platform_SetCursorShape(kCursorWait);
    int16_t count = viewer_GetGraphCount(inKind);
    auto inScope = [&](int16_t inNumber) {
        ViewerGraph *graph = viewer_GetGraph(inKind, inNumber);
        return graph != nullptr && (graph->mFlags & GRAPH_ANALOG) != 0 &&
               (inGraph == -1 || inNumber == inGraph);
    };
    for (int16_t g = 0; g < count; g++)
        if (inScope(g)) {
            // An inverted range stands for empty: the first sample replaces both ends, and a
            // minimum still at DBL_MAX later shows that nothing matched.
            viewer_GetGraph(inKind, g)->mYMin = DBL_MAX;
            viewer_GetGraph(inKind, g)->mYMax = -DBL_MAX;
        }
    T_Interval interval = {inXFrom, inXTo, kFitTolerance};
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (!fitMatches(trace, inGraph, inTrace) || !inScope(trace->mGraph))
            continue;
        double low = DBL_MAX;
        double high = -DBL_MAX;
        T_SampleReader reader(trace);
        double x = 0.0;
        double y = 0.0;
        while (reader.next(x, y)) {
            if (!interval.takes(x))
                continue;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // No sample fell in the interval. The trace gets a default range and leaves its graph
        // untouched, so it can't widen the fit of the others.
        if (low > high) {
            trace->mYMin = -1.0;
            trace->mYMax = 1.0;
            continue;
        }
        trace->mYMin = low;
        trace->mYMax = high;
        ViewerGraph *graph = viewer_GetGraph(inKind, trace->mGraph);
        graph->mYMin = std::min(graph->mYMin, low);
        graph->mYMax = std::max(graph->mYMax, high);
    }
    for (int16_t g = 0; g < count; g++) {
        if (!inScope(g))
            continue;
        ViewerGraph *graph = viewer_GetGraph(inKind, g);
        // Can overflow to infinity for finite ends of opposite sign near the limits of double,
        // which is why the height is tested as well.
        double height = graph->mYMax - graph->mYMin;
        if (graph->mYMin == DBL_MAX || !std::isfinite(graph->mYMin) ||
            !std::isfinite(graph->mYMax) || !std::isfinite(height)) {
            graph->mYMin = -1.0;
            graph->mYMax = 1.0;
            continue;
        }
        // A tenth of the height goes on each side: 0 to 5 becomes -0.5 to 5.5. A flat trace at 3
        // has no height, so it gets the fixed margin and shows 2.9 to 3.1, which keeps the range
        // from being empty.
        double margin = 0.1 * height;
        if (!(margin > kFitTolerance))
            margin = 0.1;
        graph->mYMin -= margin;
        graph->mYMax += margin;
    }
    platform_SetCursorShape(kCursorArrow);
}

// Graphs without a saved range keep their present one. The kind isn't checked here, unlike in the
// fit.
void viewer_RestoreSavedRange(int32_t inKind, int32_t inGraph) {
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++) {
        ViewerGraph *graph = viewer_GetGraph(inKind, g);
        if ((inGraph != -1 && g != inGraph) || (graph->mFlags & GRAPH_SAVED_RANGE) == 0)
            continue;
        graph->mYMin = graph->mSavedYMin;
        graph->mYMax = graph->mSavedYMax;
    }
}

// Takes in every visible trace in scope, whatever its form and even without an output item. The
// result goes to the whole kind, also when one graph or trace was asked for.
void viewer_ComputeXRange(int32_t inKind, int32_t inGraph, const ViewerTrace *inTrace) {
    if (!fitInKind(inKind))
        return;
    platform_SetCursorShape(kCursorWait);
    double start = DBL_MAX;
    double end = -DBL_MAX;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (!fitVisible(trace) || (inGraph != -1 && trace->mGraph != inGraph) ||
            (inTrace != nullptr && trace != inTrace))
            continue;
        int16_t wasOpen = 0;
        if (!viewer_OpenSamplesForReading(trace, &wasOpen))
            continue;
        double x = 0.0;
        // Each record is an x followed by a value whose size depends on the form, so the value
        // must be skipped exactly or the next read would take value bytes for an x. A size of 0,
        // such as an empty text, needs no seek; a failure ends this trace but keeps the abscissas
        // already seen.
        while (stream_Read(&x, sizeof x, 1, &trace->mSamples) == 1 && std::isfinite(x)) {
            start = std::min(start, x);
            end = std::max(end, x);
            int64_t size = fitValueSize(trace);
            if (size < 0 || (size > 0 && stream_Seek(&trace->mSamples, size, 1) != 0))
                break;
        }
        viewer_RestoreSamples(trace, wasOpen);
    }
    // No abscissa was read at all, so the kind gets the range 0 to 1.
    if (start > end) {
        start = 0.0;
        end = 1.0;
    }
    gResultLists.mXStart[inKind] = start;
    gResultLists.mXEnd[inKind] = end;
    platform_SetCursorShape(kCursorArrow);
}

namespace {

// The running sums of one trace's statistics; rms over frequency for small-signal and noise
// traces, over time for the others.
struct T_Statistics {
    bool mAbsoluteSteps; // arrays may run backwards: steps count by their length
    bool mFirst = true;
    double mMin = DBL_MAX;
    double mMax = -DBL_MAX;
    double mXAtMin = 0.0;
    double mXAtMax = 0.0;
    double mArea = 0.0;
    double mSquares = 0.0;
    double mFirstX = 0.0;
    double mPrevX = 0.0;
    double mPrevY = 0.0;

    // Samples must come in stored order, since each step is a trapezoid from the previous one. The
    // strict comparisons keep the first x at which an extreme occurs.
    void add(double inX, double inY) {
        if (inY < mMin) {
            mMin = inY;
            mXAtMin = inX;
        }
        if (inY > mMax) {
            mMax = inY;
            mXAtMax = inX;
        }
        if (mFirst) {
            mFirst = false;
            mFirstX = inX;
        } else {
            double dx = inX - mPrevX;
            // The step keeps its sign here: samples (2, 4) then (0, 0) give an area of -4 over a
            // span of -2, and the average is still 2.
            mArea += dx * (inY + mPrevY) / 2.0;
            mSquares += (mAbsoluteSteps ? std::fabs(dx) : dx) * (inY * inY + mPrevY * mPrevY) / 2.0;
        }
        mPrevX = inX;
        mPrevY = inY;
    }

    // For (0, 0) and (2, 4) the area is 4, the sum of squares 16 and the span 2. The average is 2
    // and the rms over time sqrt(16 / 2), about 2.83; over frequency the sum isn't divided by the
    // span, which gives 4.
    void store(ViewerTrace *ioTrace) const {
        ioTrace->mMin = mMin;
        ioTrace->mMax = mMax;
        ioTrace->mXAtMin = mXAtMin;
        ioTrace->mXAtMax = mXAtMax;
        ioTrace->mArea = mArea;
        double span = mFirst ? 0.0 : mPrevX - mFirstX;
        // Avoids dividing by zero. After a single sample average and rms are both 0; with none,
        // the extremes keep their starting values.
        if (span == 0.0) {
            ioTrace->mAverage = 0.0;
            ioTrace->mRms = mSquares;
            return;
        }
        ioTrace->mAverage = mArea / span;
        bool overFrequency = ioTrace->mKind == kAnalysisAc || ioTrace->mKind == kAnalysisNoise;
        ioTrace->mRms =
            overFrequency ? std::sqrt(std::fabs(mSquares)) : std::sqrt(std::fabs(mSquares / span));
    }
};

} // namespace

// The tolerance is 0 here, so the interval's ends are exact and just equal ends select every
// sample. Each matching trace gets its own sums and has its earlier statistics overwritten.
void viewer_ComputeTraceStatistics(int32_t inKind, int32_t inGraph, const ViewerTrace *inTrace,
                                   const double *inXFrom, const double *inXTo) {
    if (!fitInKind(inKind))
        return;
    platform_SetCursorShape(kCursorWait);
    T_Interval interval = {inXFrom, inXTo, 0.0};
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (!fitMatches(trace, inGraph, inTrace))
            continue;
        T_Statistics statistics{false};
        T_SampleReader reader(trace);
        double x = 0.0;
        double y = 0.0;
        while (reader.next(x, y))
            if (interval.takes(x))
                statistics.add(x, y);
        statistics.store(trace);
    }
    platform_SetCursorShape(kCursorArrow);
}

// Takes its samples from memory and not from the trace's stream. The trace receives the results,
// and its kind decides how the rms is formed. A value that isn't finite in either array ends the
// samples.
void viewer_ComputeArrayStatistics(const double *inXs, const double *inYs, int32_t inCount,
                                   ViewerTrace *ioTrace, const double *inXFrom,
                                   const double *inXTo) {
    if (ioTrace == nullptr || ioTrace->mOutput == nullptr)
        return;
    T_Interval interval = {inXFrom, inXTo, 0.0};
    T_Statistics statistics{true};
    for (int32_t i = 0; i < inCount; i++) {
        if (!std::isfinite(inXs[i]) || !std::isfinite(inYs[i]))
            break;
        if (interval.takes(inXs[i]))
            statistics.add(inXs[i], inYs[i]);
    }
    statistics.store(ioTrace);
}

// Returns the first hit in list and sample order, not the nearest one. On null the three outputs
// are left as they were.
ViewerTrace *viewer_FindSampleInBox(int32_t inKind, int16_t inGraph, double inX1, double inX2,
                                    double inYHigh, double inYLow, double *outX, double *outY,
                                    int32_t *outRuns) {
    if (!fitInKind(inKind))
        return nullptr;
    platform_SetCursorShape(kCursorWait);
    ViewerTrace *found = nullptr;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr && found == nullptr;
         trace = trace->mNext) {
        if (trace->mForm != TRACE_ANALOG || !fitMatches(trace, inGraph, nullptr))
            continue;
        T_SampleReader reader(trace);
        double x = 0.0;
        double y = 0.0;
        double previous = 0.0;
        bool first = true;
        bool directed = false;
        bool increasing = true;
        int32_t runs = 0;
        while (reader.next(x, y)) {
            if (first) {
                first = false;
                previous = x;
                continue;
            }
            bool up = x > previous;
            previous = x;
            // The first step fixes the trace's direction for good. Later steps against it are
            // jumps back to the start of another sweep: x going 0, 1, 2, 0, 1, 2 counts one run at
            // the second 0, and samples from there on report 1.
            if (!directed) {
                directed = true;
                increasing = up;
            } else if (up != increasing) {
                runs++;
            }
            // For a falling sweep the box's x limits are expected swapped, with inX1 the larger
            // one.
            bool inX = increasing ? inX1 <= x && x <= inX2 : inX2 <= x && x <= inX1;
            if (inX && inYLow <= y && y <= inYHigh) {
                *outX = x;
                *outY = y;
                *outRuns = runs;
                found = trace;
                break;
            }
        }
    }
    platform_SetCursorShape(kCursorArrow);
    return found;
}
