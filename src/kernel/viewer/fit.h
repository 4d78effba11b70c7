// The ranges and numbers the graph commands take from the traces' samples: graph ranges fitted
// to their traces, a kind's x range, the saved ranges of the pattern file and the statistics of
// a trace (minimum, maximum, average, rms and area).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/core/stream.h"

struct ViewerTrace;

// Abscissas compared with an interval's ends may miss them by this much.
constexpr double kFitTolerance = 2.220446049250313e-16;

// The (x, y) samples of an analog trace read in blocks: its stream is made readable from its
// start when the reader is made and put back (an open one to its end, another closed) when it
// goes. Reading stops at the first pair whose x or y is not finite.
class T_SampleReader {
public:
    explicit T_SampleReader(ViewerTrace *ioTrace);
    ~T_SampleReader();
    T_SampleReader(const T_SampleReader &) = delete;
    T_SampleReader &operator=(const T_SampleReader &) = delete;
    bool isOpen() const { return mOpen; }
    bool next(double &outX, double &outY);

private:
    static constexpr size_t kBlockPairs = 512;
    ViewerTrace *mTrace;
    bool mOpen = false;
    int16_t mWasOpen = 0;
    double mBlock[2 * kBlockPairs];
    size_t mCount = 0;
    size_t mIndex = 0;
};

// Fits the value range of every analog graph of the kind (graph -1) or of one graph to its
// visible traces that have an output item (or to one trace of them), over the x interval (null
// ends are open; ends given in either order): 10 % of the height added on both sides, 0.1 for
// a flat range, -1 to 1 without data. Each trace fitted keeps its own range.
void viewer_FitGraphs(int32_t inKind, int32_t inGraph, const ViewerTrace *inTrace,
                      const double *inXFrom, const double *inXTo);
// The range a trace directive gave a graph (Min=, Max=) back into its current range, for one
// graph or all (-1); graphs without one are left to the caller.
void viewer_RestoreSavedRange(int32_t inKind, int32_t inGraph);
// The kind's full x range from the samples of its visible traces of any form (one graph or
// all, or one trace): 0 to 1 when there are none.
void viewer_ComputeXRange(int32_t inKind, int32_t inGraph, const ViewerTrace *inTrace);
// The statistics of every matching visible trace that has an output item, over the interval.
void viewer_ComputeTraceStatistics(int32_t inKind, int32_t inGraph, const ViewerTrace *inTrace,
                                   const double *inXFrom, const double *inXTo);
// The same over arrays, into the trace (nothing for a trace without output item).
void viewer_ComputeArrayStatistics(const double *inXs, const double *inYs, int32_t inCount,
                                   ViewerTrace *ioTrace, const double *inXFrom,
                                   const double *inXTo);
// The first sample of the kind's shown analog traces (of one graph, or -1 all) inside the box
// x1 ... x2 (taken backwards for traces whose first step goes back) and yLow ... yHigh: its
// trace, x and y, and the runs before it (the steps against the first step's direction).
// Null when none lies there.
ViewerTrace *viewer_FindSampleInBox(int32_t inKind, int16_t inGraph, double inX1, double inX2,
                                    double inYHigh, double inYLow, double *outX, double *outY,
                                    int32_t *outRuns);
